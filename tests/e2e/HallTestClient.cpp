// The end-to-end tests' client: the framework's application with the framework's connection and
// a bare main window in place of the game's frame. The hall starts it with its '|' command line;
// it connects and checks its version (the framework's start-up), reports its window ready, takes
// the hall's enter data, sends the enter request, asks the hall for the login signature, and
// ends when its window closes or the hall's
// window has gone (checked every second). It says what happens on stdout, one line each,
// beginning "test client <user>:", and also every text the wait dialog shows.
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/CGameCommThread.h"
#include "framework/CGameConnection.h"
#include "framework/protocol/HallBlocks.h"
#include "framework/protocol/HallCipher.h"
#include "plat/process.h"

namespace {

const UINT_PTR kHallWatchTimer = 1;

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));

int g_nUser = 0;

// Field 5 of the hall's list, for the lines said before the framework has parsed it.
int UserOfCommandLine(const char* line)
{
  for (int field = 0; *line && field < 5; line++)
    field += *line == '|';
  return atoi(line);
}

void Say(const char* format, ...)
{
  char line[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof(line), format, ap);
  va_end(ap);
  printf("test client %d: %s\n", g_nUser, line);
  fflush(stdout);
}

// Reads the wait dialog's texts from the outside, as a player would see them.
class WaitTextWatcher {
public:
  void Start()
  {
    m_thread = std::thread([this] { Watch(); });
  }
  void Stop()
  {
    m_bStop = true;
    if (m_thread.joinable())
      m_thread.join();
  }

private:
  static BOOL CALLBACK CollectText(HWND hwnd, LPARAM lParam)
  {
    char text[256];
    if (GetWindowTextA(hwnd, text, sizeof(text)) > 0)
      *reinterpret_cast<std::string*>(lParam) += text;
    return TRUE;
  }
  void Watch()
  {
    std::string last;
    while (!m_bStop) {
      CGameCommThread* thread = GetCommThread();
      HWND dialog = thread ? thread->GetWaitDialogWnd() : NULL;
      if (dialog && IsWindow(dialog) && IsWindowVisible(dialog)) {
        std::string text;
        CollectText(dialog, LPARAM(&text));
        EnumChildWindows(dialog, CollectText, LPARAM(&text));
        if (!text.empty() && text != last)
          Say("wait text: %s", text.c_str());
        last = text;
      }
      Sleep(20);
    }
  }
  std::thread m_thread;
  std::atomic<bool> m_bStop{false};
};

class CTestFrame : public CFrameWnd {
protected:
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  afx_msg LRESULT OnHallEnter(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnClose();
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()

  BOOL m_bEntered = FALSE;
};

class CTestApp : public CGameApp {
public:
  CTestApp() : CGameApp("vrak", VRAK_DEFAULT_SERVER_PORT, 1, 3), m_connection(LoadKey(), 128, 0, 0) {}

  CGameConnection* GetConnection() override { return &m_connection; }
  BYTE* GetGameStateBuffer() override { return m_gameState; }

  BOOL InitInstance() override
  {
    g_nUser = UserOfCommandLine(GetCommandLineA());
    m_watcher.Start();
    if (!CGameApp::InitInstance()) {
      Say("start failed");
      m_watcher.Stop();
      return FALSE;
    }
    g_nUser = GetUserId();
    Say("connected: room [%s]", (LPCTSTR)GetRoomName());
    auto* frame = new CTestFrame;
    if (!frame->Create(NULL, GetRoomName(), WS_OVERLAPPEDWINDOW)) {
      Say("no main window");
      return FALSE;
    }
    m_pMainWnd = frame;
    frame->SetTimer(kHallWatchTimer, 1000, NULL);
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
  BYTE m_gameState[GAME_STATE_BUFFER_SIZE] = {};
  WaitTextWatcher m_watcher;
};

CTestApp theApp;

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
  ON_WM_COPYDATA()
  ON_MESSAGE(WM_GAME_HALL_ENTER, OnHallEnter)
  ON_WM_TIMER()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CTestFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
  // The hall's blocks come enciphered; each is deciphered into a fresh buffer of its length.
  int nLength = int(pCopyDataStruct->cbData);
  std::vector<BYTE> plain(size_t(nLength > 0 ? nLength : 0));
  if (plain.empty() || !DecodeHallData(nLength, plain.data(), static_cast<const BYTE*>(pCopyDataStruct->lpData))) {
    Say("hall data of type %lu refused: %d bytes", (unsigned long)pCopyDataStruct->dwData, nLength);
    return CFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
  }
  switch (pCopyDataStruct->dwData) {
  case COPYDATA_ENTER_INFO:
    if (theApp.OnHallEnterInfo(plain.data(), nLength)) {
      Say("enter data: own record at table %d chair %d", theApp.GetTableNo(), theApp.GetChairNo());
      PostMessage(WM_GAME_HALL_ENTER, 0, 0);
    } else {
      Say("enter data: no own record");
    }
    break;
  case COPYDATA_LOOKON_ENTER:
    Say("looker-on entered: slot %d", theApp.OnHallLookOnEnter(plain.data(), nLength));
    break;
  default:
    Say("hall data of type %lu, %d bytes", (unsigned long)pCopyDataStruct->dwData, nLength);
    break;
  }
  return CFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
}

LRESULT CTestFrame::OnHallEnter(WPARAM, LPARAM)
{
  if (m_bEntered)
    return 0;
  CString error;
  if (theApp.GetConnection()->EnterGame(error)) {
    m_bEntered = TRUE;
    Say("entered the game: %d seats known", theApp.GetTableInfo().nSeatCount);
    // The signature a web link would carry: asked of the hall, answered to the wait dialog.
    DWORD asked = GetTickCount();
    CString sign = theApp.GetHallSign();
    Say("sign after %u ms: [%s]", unsigned(GetTickCount() - asked), (LPCTSTR)sign);
  } else {
    Say("enter failed: %s", (LPCTSTR)error);
  }
  return 0;
}

void CTestFrame::OnTimer(UINT nIDEvent)
{
  if (nIDEvent == kHallWatchTimer && !::IsWindow(theApp.GetHallWnd())) {
    Say("the hall has gone");
    PostMessage(WM_CLOSE, 0, 0);
  }
}

void CTestFrame::OnClose()
{
  KillTimer(kHallWatchTimer);
  if (m_bEntered)
    theApp.LeaveAndDisconnect();
  // Nothing is sent to a hall window that has gone; the send would otherwise wait 5 s.
  theApp.NotifyHallState(GetSafeHwnd());
  Say("closing");
  DestroyWindow();
}

}  // namespace

int main(int argc, char** argv)
{
  plat::set_command_line(argc, argv);
  return AfxWinMain(NULL, NULL, GetCommandLineA(), SW_SHOW);
}
