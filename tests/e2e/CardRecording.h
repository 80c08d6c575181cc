// What vrak-server's recording (--record) says each connection was sent, read back, and the check
// that no connection was sent a card it may not see: a player its own hand; the partner's hand
// only in the table record once its own hand is empty; a watched hand only after the player
// allowed it; every hand at the game's end; thrown cards once thrown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testutil {

struct SentRecord {
  int nConnection = 0;
  int nUserID = 0;
  int nTable = -1;
  int nChair = -1;
  bool bLookOn = false;
  bool bReply = false;
  int nCode = 0;    // the notification's code, or the request's for a reply
  int nResult = 0;  // replies only
  int nLength = 0;
  std::vector<uint8_t> body;  // empty where the recording leaves it out

  // The record at the offset, zero-filled where the body ends.
  template <class T>
  T as(size_t nOffset = 0) const
  {
    T t{};
    if (nOffset < body.size())
      memcpy(&t, body.data() + nOffset, std::min(sizeof(T), body.size() - nOffset));
    return t;
  }
};

// The lines of a recording; a line that does not parse is reported in errors.
std::vector<SentRecord> ReadRecording(const std::string& path, std::vector<std::string>* errors);
std::vector<SentRecord> ParseRecording(const std::string& text, std::vector<std::string>* errors);

// Every card sent where its receiver may not see it, one text each (empty: no leak). Also a
// card that the records give to two chairs in one game.
std::vector<std::string> FindHandLeaks(const std::vector<SentRecord>& records);

}  // namespace testutil
