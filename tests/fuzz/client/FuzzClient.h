// The client of the fuzz targets: the game's application with its main frame, table pane and
// right column built on the headless display, in a private home beside the project's skins,
// with no hall and no server. Made once per process; each input starts from a cleared table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/CCardApp.h"
#include "game/CMainFrame.h"
#include "game/CTableView.h"

namespace fuzzclient {

// The bytes of one input, read front to back; past the end every read answers 0.
class Input {
public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_at >= m_size; }
  size_t remaining() const { return m_size - m_at; }
  uint8_t u8() { return m_at < m_size ? m_data[m_at++] : 0; }
  uint16_t u16()
  {
    uint16_t low = u8();
    return uint16_t(low | (u8() << 8));
  }
  int32_t i32()
  {
    uint32_t v = u16();
    v |= uint32_t(u16()) << 16;
    return int32_t(v);
  }
  // Up to n bytes from here; n becomes what there was.
  const uint8_t* take(size_t& n)
  {
    if (n > remaining())
      n = remaining();
    const uint8_t* at = m_data + m_at;
    m_at += n;
    return at;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

class FuzzCardApp : public CCardApp {
public:
  // The command line of a seat at table 7 of room 7; the four seats filled by name.
  void Seat(int nChair, BOOL bLookOn, int nRoomFlags2);
  using CGameApp::OnHallEnterInfo;
};

// Builds the client on the first call; later calls answer it.
FuzzCardApp& App();
CMainFrame& Frame();
CTableView& Table();

// Back to the given seat with the records of four players and no lookers-on or rooms, no
// extra windows and none of the frame's timers.
void ResetSeats(int nChair, BOOL bLookOn, int nRoomFlags2);
// ResetSeats, and an idle table: no game, no queue, empty chat.
void Reset(int nChair, BOOL bLookOn, int nRoomFlags2);
// Handles what the UI thread has queued. The frame is never closed: a box that goes away asks
// it to close, and the harness keeps it; the enter request, which needs a server, is dropped.
void Drain();
// Ends the boxes that the input opened and hides the popups it showed.
void CloseNewWindows();
// A top-level window of the target's own, kept by CloseNewWindows.
void KeepWindow(HWND hwnd);
// The private home folder (no trailing slash).
const char* Home();
// The frame stays hidden between paints; this shows it, paints all of it and hides it again.
void Paint();

}  // namespace fuzzclient
