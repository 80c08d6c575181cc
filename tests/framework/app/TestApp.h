// A game application for the framework's tests: the hall is never really started, the table
// pane's clock is a flag, and the game-state buffer has guard bytes after it.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/CGameApp.h"

namespace testutil {

// The using declarations at the end make CGameApp's enter, table, seat and looker-on records
// public, so a test can fill or compare them without going through a hall message.
class TestApp : public CGameApp {
public:
  // 0xEE marks bytes nobody has written. The 64 bytes beyond GAME_STATE_BUFFER_SIZE must keep it
  // after a table state is stored.
  TestApp() : CGameApp("vrak", 31624, 1, 3) { std::memset(state, 0xEE, sizeof state); }

  void StartHall() override { hallStarts++; }
  BOOL IsPlaying() override { return playing; }
  BYTE* GetGameStateBuffer() override { return state; }

  int hallStarts = 0;
  BOOL playing = FALSE;
  BYTE state[GAME_STATE_BUFFER_SIZE + 64];

  using CGameApp::m_enterInfo;
  using CGameApp::m_lookOns;
  using CGameApp::m_seats;
  using CGameApp::m_tableInfo;
};

// A seat or looker-on record of the hall.
inline UserRecord MakeUser(int id, int chair, int lookOn = 0, int state = 0)
{
  UserRecord r{};
  r.nUserID = id;
  r.nChair = chair;
  r.nLookOn = lookOn;
  r.nState = state;
  // Ids that differ by a multiple of 5 share a portrait: users 1 and 6 both get number 1.
  r.nPortrait = id % 5;
  std::snprintf(r.szName, sizeof r.szName, "user%d", id);
  return r;
}

// The hall's enter data, plain.
struct EnterData {
  GameEnterInfo enter{};
  TableInfo table{};
  std::vector<UserRecord> seats, lookOns;
  char levels[LEVEL_AREA_SIZE] = {};
  RoomListHead roomHead{};
  std::vector<RoomListEntry> rooms;

  std::vector<BYTE> bytes() const
  {
    // Works on copies, so one EnterData can be altered and serialised again. A count left at 0 is
    // taken from its list; a count set by the test is sent as it stands, even if it contradicts
    // the records.
    GameEnterInfo e = enter;
    TableInfo t = table;
    if (!t.nSeatCount)
      t.nSeatCount = int(seats.size());
    if (!t.nLookOnCount)
      t.nLookOnCount = int(lookOns.size());
    if (!e.nRoomCount)
      e.nRoomCount = int(rooms.size());
    std::vector<BYTE> out;
    auto put = [&out](const void* p, size_t n) {
      out.insert(out.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    };
    put(&e, sizeof e);
    put(&t, sizeof t);
    for (const UserRecord& r : seats)
      put(&r, sizeof r);
    for (const UserRecord& r : lookOns)
      put(&r, sizeof r);
    put(levels, sizeof levels);
    // Without rooms the whole block is left out, its head included.
    if (!rooms.empty()) {
      RoomListHead h = roomHead;
      if (!h.nCount)
        h.nCount = int(rooms.size());
      put(&h, sizeof h);
      for (const RoomListEntry& r : rooms)
        put(&r, sizeof r);
    }
    return out;
  }
};

inline RoomListEntry MakeRoom(int id, int silverMin, int silverMax, int scoreMin, int scoreMax)
{
  RoomListEntry e{};
  e.nRoomID = id;
  e.nSilverMin = silverMin;
  e.nSilverMax = silverMax;
  e.nScoreMin = scoreMin;
  e.nScoreMax = scoreMax;
  return e;
}

}  // namespace testutil
