// The frame tests' client: the framework's application with the framework's main frame and one
// table pane, for the end-to-end tests before the game exists. The hall starts it with its '|'
// command line; it connects, opens its frame, hands the frame to the communication thread and
// reports its window ready; from there on the frame does the work (enter data, enter request,
// notifications, closing). It says what happens on stdout, one line each, beginning
// "frame client <user>:": the notifications the handler is given, what the table pane is told,
// the countdown boxes it shows and the questions it is asked.
//
// VRAK_FRAME_CLIENT_START=1 makes it ask the server to start the game once it has entered; the
// game's start notification (a code the framework leaves to the game) starts the table's clock.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/CGameCommThread.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameNotifyHandler.h"
#include "framework/CGameTableView.h"
#include "framework/protocol/GameCodes.h"
#include "plat/process.h"
#include "res/resource.h"

namespace {

// The game's start notification, which only the game knows.
const int kGameStartCode = 211040;

std::atomic<int> g_nUser{0};

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...)
{
  char line[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof(line), format, ap);
  va_end(ap);
  printf("frame client %d: %s\n", g_nUser.load(), line);
  fflush(stdout);
}

// Reads the countdown boxes of the UI thread from the outside, as a player would see them.
class BoxWatcher {
public:
  void Start(DWORD dwThread)
  {
    m_dwThread = dwThread;
    m_thread = std::thread([this] { Watch(); });
  }
  void Stop()
  {
    m_bStop = true;
    if (m_thread.joinable())
      m_thread.join();
  }

private:
  static BOOL CALLBACK Collect(HWND hwnd, LPARAM lParam)
  {
    HWND text = ::GetDlgItem(hwnd, IDC_MSG_TEXT);
    if (text && ::IsWindowVisible(hwnd)) {
      char buffer[512] = {};
      ::GetWindowTextA(text, buffer, sizeof buffer);
      static_cast<std::set<std::string>*>(reinterpret_cast<void*>(lParam))->insert(buffer);
    }
    return TRUE;
  }
  void Watch()
  {
    std::set<std::string> said;
    while (!m_bStop) {
      std::set<std::string> shown;
      ::EnumThreadWindows(m_dwThread, Collect, LPARAM(&shown));
      for (const std::string& text : shown) {
        if (said.insert(text).second) {
          std::string line = text;
          for (size_t at; (at = line.find("\r\n")) != std::string::npos;)
            line.replace(at, 2, "\\n");
          Say("box: %s", line.c_str());
        }
      }
      ::Sleep(20);
    }
  }
  DWORD m_dwThread = 0;
  std::thread m_thread;
  std::atomic<bool> m_bStop{false};
};

class CTestHandler : public CGameNotifyHandler {
public:
  BOOL DispatchNotify(int nCode, const void* pData, int nLength) override;
};

class CTestTable : public CGameTableView {
  DECLARE_DYNCREATE(CTestTable)

public:
  CTestTable() : CGameTableView(IDD_TABLE_VIEW) {}
  void OnPlayerEnterTable(const UserRecord* pRecord) override;
  void OnPlayerLeaveTable(const UserRecord* pRecord) override
  {
    Say("table: user %d left chair %d", pRecord->nUserID, pRecord->nChair);
  }
  void ClearTable() override
  {
    StopClockTimer();
    Say("table: cleared");
  }
};
IMPLEMENT_DYNCREATE(CTestTable, CGameTableView)

class CTestFrame : public CGameFrameWnd {
public:
  CGameTableView* GetTableView() override { return m_pTable; }
  BOOL ConfirmExit() override
  {
    Say("asked to confirm the exit");
    return TRUE;
  }

protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override
  {
    m_pTable = new CTestTable;
    if (!m_pTable->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 480), this, AFX_IDW_PANE_FIRST))
      return FALSE;
    m_pTable->OnInitialUpdate();
    return TRUE;
  }
  afx_msg LRESULT OnEntered(WPARAM, LPARAM);
  afx_msg void OnClose()
  {
    Say("closing");
    CGameFrameWnd::OnClose();
  }
  DECLARE_MESSAGE_MAP()

  CTestTable* m_pTable = nullptr;
};

class CTestApp : public CGameApp {
public:
  CTestApp() : CGameApp("vrak", VRAK_DEFAULT_SERVER_PORT, 1, 3), m_connection(LoadKey(), 128, 0, 0) {}

  CGameConnection* GetConnection() override { return &m_connection; }
  CGameNotifyHandler* GetNotifyHandler() override { return &m_handler; }
  BYTE* GetGameStateBuffer() override { return m_gameState; }

  BOOL InitInstance() override
  {
    m_watcher.Start(::GetCurrentThreadId());
    if (!CGameApp::InitInstance()) {
      Say("start failed");
      return FALSE;
    }
    g_nUser = GetUserId();
    auto* frame = new CTestFrame;
    if (!frame->Create(NULL, GetRoomName(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600))) {
      Say("no main window");
      return FALSE;
    }
    m_pMainWnd = frame;
    if (CGameCommThread* thread = GetCommThread())
      ::PostThreadMessage(thread->m_nThreadID, WM_GAME_COMM_TARGET, WPARAM(frame->GetSafeHwnd()), 0);
    NotifyWindowReady(frame->GetSafeHwnd());
    Say("ready: window %u", unsigned(reinterpret_cast<uintptr_t>(frame->GetSafeHwnd())));
    return TRUE;
  }
  int ExitInstance() override
  {
    m_watcher.Stop();
    Say("exit");
    return CGameApp::ExitInstance();
  }

private:
  static const BYTE* LoadKey()
  {
    static BYTE key[VRAK_SERVER_KEY_BYTES];
    LoadServerKey(key);
    return key;
  }

  CGameConnection m_connection;
  CTestHandler m_handler;
  BYTE m_gameState[GAME_STATE_BUFFER_SIZE] = {};
  BoxWatcher m_watcher;
};

CTestApp theApp;

BOOL CTestHandler::DispatchNotify(int nCode, const void* pData, int nLength)
{
  Say("notification %d, %d bytes", nCode, nLength);
  if (nCode == kGameStartCode) {
    // What the game's table does when the throwing starts.
    if (CGameFrameWnd* frame = GetMainFrame(); frame && frame->GetTableView())
      frame->GetTableView()->StartClockTimer();
    Say("game started: playing %d", theApp.IsPlaying());
    return TRUE;
  }
  return CGameNotifyHandler::DispatchNotify(nCode, pData, nLength);
}

void CTestTable::OnPlayerEnterTable(const UserRecord* pRecord)
{
  const UserRecord* seat = theApp.GetSeatRecord(pRecord->nChair);
  Say("table: user %d sat down at chair %d, seat record of user %d", pRecord->nUserID, pRecord->nChair,
      seat ? seat->nUserID : 0);
}

BEGIN_MESSAGE_MAP(CTestFrame, CGameFrameWnd)
  ON_MESSAGE(WM_GAME_ENTERED, OnEntered)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

LRESULT CTestFrame::OnEntered(WPARAM, LPARAM)
{
  Say("entered the game at table %d chair %d", theApp.GetTableNo(), theApp.GetChairNo());
  const char* start = getenv("VRAK_FRAME_CLIENT_START");
  if (start && *start == '1') {
    CString error;
    BOOL started = theApp.GetConnection()->StartGame(error);
    Say("start request: %d %s", started, (LPCTSTR)error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  plat::set_command_line(argc, argv);
  g_nUser = 0;
  return AfxWinMain(NULL, NULL, GetCommandLineA(), SW_SHOW);
}
