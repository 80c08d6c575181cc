// The application the pane tests run under: user 1001 at table 5, chair 2 of room 7 in game 1,
// with seat and looker-on records the tests fill, a connection that records the chat and call
// requests instead of sending them, and a main window that holds the panes. One per process.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "plat/display_test.h"

namespace testutil {

class RecordingConnection : public CGameConnection {
public:
  RecordingConnection() : CGameConnection(nullptr, 0, 0, 0) {}
  BOOL SendChat(const char* text) override
  {
    if (m_pForward)
      return m_pForward->SendChat(text);
    sent.push_back(std::string("chat:") + text);
    return TRUE;
  }
  BOOL SendRoomChat(const char* text) override
  {
    sent.push_back(std::string("room:") + text);
    return TRUE;
  }
  BOOL CallPlayer(int target) override
  {
    sent.push_back("call:" + std::to_string(target));
    return TRUE;
  }
  std::vector<std::string> sent;
  CGameConnection* m_pForward = nullptr;
};

class PanesTestApp : public CGameApp {
public:
  PanesTestApp() : CGameApp("vrak", 31624, 1, 3) { Reset(); }
  CGameConnection* GetConnection() override { return m_pConnection ? m_pConnection : &m_recording; }
  BOOL IsSafeBoxAllowed() override { return TRUE; }

  void Reset(int roomFlags2 = 0, int roomOptions = 0, int lookOn = 0)
  {
    memset(m_seats, 0, sizeof m_seats);
    memset(m_lookOns, 0, sizeof m_lookOns);
    m_enterInfo = {};
    m_enterInfo.nRoomFlags2 = roomFlags2;
    m_enterInfo.nRoomOptions = roomOptions;
    snprintf(m_enterInfo.szAreaName, sizeof m_enterInfo.szAreaName, "%s", "休闲区");
    snprintf(m_enterInfo.szPlaceName, sizeof m_enterInfo.szPlaceName, "%s", "双扣新手房");
    snprintf(m_szRoomName, sizeof m_szRoomName, "%s", "新手房");
    m_nGameID = 1;
    m_nRoomID = 7;
    m_nUserID = 1001;
    m_nTableNo = 5;
    m_nChairNo = 2;
    m_nLookOn = lookOn;
    m_recording.sent.clear();
  }
  UserRecord* Seat(int chair, int id, const char* name, int silver = 0, int score = 0)
  {
    UserRecord& r = m_seats[chair];
    r = {};
    r.nUserID = id;
    snprintf(r.szName, sizeof r.szName, "%s", name);
    r.nChair = chair;
    r.nTableNo = 5;
    r.nSilver = silver;
    r.nScore = score;
    snprintf(r.szLevelName, sizeof r.szLevelName, "%s", "新手");
    return &r;
  }
  UserRecord* LookOn(int index, int id, const char* name, int chair)
  {
    UserRecord& r = m_lookOns[index];
    r = {};
    r.nUserID = id;
    snprintf(r.szName, sizeof r.szName, "%s", name);
    r.nChair = chair;
    r.nTableNo = 5;
    r.nLookOn = 1;
    return &r;
  }

  void SetUserIdForTest(int id) { m_nUserID = id; }

  RecordingConnection m_recording;
  CGameConnection* m_pConnection = nullptr;
};

PanesTestApp& app();

// Runs the calling thread's messages for about ms milliseconds of host time.
void pump_for(int ms);
// Runs messages until done() or about ms milliseconds have passed.
bool pump_until(const std::function<bool()>& done, int ms = 3000);
std::string png_path(const std::string& name);
// Writes the window's pixels to a PNG (path printed by the test) and answers them.
plat::display_test::Pixels snapshot(HWND hWnd, const std::string& name);
void write_file(const std::string& path, const std::string& bytes);
// A 20 x 20 bitmap file of one colour.
std::string bmp_bytes(int width, int height, COLORREF color);

// The application's main window the panes live in: a frame that answers the chat and player
// panes the test gives it.
class PanesFrame : public CGameFrameWnd {
public:
  CGameChatView* GetChatView() override { return pChat; }
  CGamePlayerView* GetPlayerView() override { return pPlayers; }
  CGameChatView* pChat = nullptr;
  CGamePlayerView* pPlayers = nullptr;
  // Whether every notice download thread has let go of its task (the frame holds the rest).
  bool NoticeThreadsEnded() const
  {
    for (const NoticeTask* pTask : m_noticeTasks)
      if (pTask->nRefs.load() > 1)
        return false;
    return true;
  }
};

class MainWindow {
public:
  MainWindow(int width = 400, int height = 300);
  ~MainWindow();
  PanesFrame& wnd() { return *m_pFrame; }

private:
  PanesFrame* m_pFrame;
  HWND m_hWnd = NULL;
};

}  // namespace testutil
