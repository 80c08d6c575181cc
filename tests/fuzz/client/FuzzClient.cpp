#include "tests/fuzz/client/FuzzClient.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "afx/CDocument.h"
#include "framework/CGameDoc.h"
#include "framework/CGameTableView.h"
#include "framework/GameMessages.h"
#include "plat/path.h"
#include "res/resource.h"

namespace fs = std::filesystem;

// The client lives until the process ends and its windows are never destroyed, so the leak
// check at exit would list every window's state; these targets look for memory errors and
// undefined behaviour. Short allocation stacks keep the many small allocations cheap.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:malloc_context_size=8"; }

namespace fuzzclient {

namespace {

struct Client {
  std::string root;
  FuzzCardApp* app = nullptr;
  CMainFrame* frame = nullptr;
  std::set<HWND> baseline;  // the top-level windows the client made for itself
};

std::string MakeFolder(const char* name)
{
  std::string pattern = (fs::temp_directory_path() / (std::string("vrak-fuzz-") + name + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    abort();
  }
  return pattern;
}

BOOL CALLBACK Collect(HWND hwnd, LPARAM lParam)
{
  reinterpret_cast<std::set<HWND>*>(lParam)->insert(hwnd);
  return TRUE;
}

std::set<HWND> TopLevelWindows()
{
  std::set<HWND> windows;
  ::EnumThreadWindows(::GetCurrentThreadId(), Collect, LPARAM(&windows));
  return windows;
}

void DrainFor(HWND main);

Client& Build()
{
  static Client* s_client = [] {
    auto* c = new Client;
    // Everything the client reads from its surroundings is private to this process.
    setenv("VRAK_DISPLAY", "headless", 1);
    setenv("VRAK_SCREEN", "1024x768", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Addresses come from the input: every fetch goes to a proxy that is not there, so that no
    // name is looked up and nothing leaves the machine.
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      setenv(proxy, "http://127.0.0.1:9", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    setenv("XDG_RUNTIME_DIR", MakeFolder("run").c_str(), 1);
    c->root = MakeFolder("home");
    fs::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", c->root + "/skins");
    fs::create_directory(c->root + "/system");
    setenv("VRAK_HOME", c->root.c_str(), 1);
    setenv("VRAK_SYSTEM_DIR", (c->root + "/system").c_str(), 1);
    plat::reset_folders();

    c->app = new FuzzCardApp;
    c->app->Seat(1, FALSE, 0);
    c->app->GetCardSkin().LoadSkin();
    auto* pTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CGameDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CGameView));
    c->app->AddDocTemplate(pTemplate);
    pTemplate->OpenDocumentFile(NULL);
    c->frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!c->frame || !dynamic_cast<CTableView*>(c->frame->GetTableView())) {
      fprintf(stderr, "fuzz client: the main frame or its table pane was not built\n");
      abort();
    }
    // No hall runs here: its watch would end the thread's message loops.
    c->frame->KillTimer(TIMER_HALL_WATCH);
    c->frame->ShowWindow(SW_SHOWMAXIMIZED);
    c->frame->UpdateWindow();
    DrainFor(c->frame->GetSafeHwnd());
    // Hidden between paints: a hidden window is not painted, and painting every change of
    // every input would cost most of the run.
    c->frame->ShowWindow(SW_HIDE);
    c->baseline = TopLevelWindows();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(s_client->root, ec);
      if (const char* run = getenv("XDG_RUNTIME_DIR"))
        fs::remove_all(run, ec);
    });
    return c;
  }();
  return *s_client;
}

}  // namespace

void FuzzCardApp::Seat(int nChair, BOOL bLookOn, int nRoomFlags2)
{
  char line[160];
  snprintf(line, sizeof line, "1|127.0.0.1|7|0|0|1001|7|%d|%d|0|fuzz|1|0|%d", nChair, bLookOn ? 1 : 0, nRoomFlags2);
  ParseHallCommandLineText(line);
  m_enterInfo.nRoomFlags2 = nRoomFlags2;
  for (int c = 0; c < MAX_SEAT_COUNT; c++) {
    m_seats[c] = UserRecord{};
    if (c >= 4)
      continue;
    m_seats[c].nUserID = c == nChair && !bLookOn ? 1001 : 2000 + c;
    m_seats[c].nChair = c;
    m_seats[c].nTableNo = 7;
    snprintf(m_seats[c].szName, sizeof m_seats[c].szName, "player%d", c);
  }
  for (UserRecord& r : m_lookOns)
    r = UserRecord{};
  m_roomList.RemoveAll();
  m_nRoomListMode = 0;
  if (bLookOn) {
    m_lookOns[0].nUserID = 1001;
    m_lookOns[0].nChair = nChair;
    m_lookOns[0].nTableNo = 7;
    m_lookOns[0].nLookOn = 1;
  }
}

FuzzCardApp& App() { return *Build().app; }
CMainFrame& Frame() { return *Build().frame; }
CTableView& Table() { return *dynamic_cast<CTableView*>(Build().frame->GetTableView()); }

namespace {

void DrainFor(HWND main)
{
  MSG msg;
  for (int round = 0; round < 4; round++)
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT)
        continue;
      if (msg.hwnd == main && main && (msg.message == WM_CLOSE || msg.message == WM_GAME_ENTER))
        continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  if (main && !::IsWindow(main)) {
    fprintf(stderr, "fuzz client: the main frame was destroyed\n");
    abort();
  }
}

}  // namespace

void Drain() { DrainFor(Build().frame->GetSafeHwnd()); }

void KeepWindow(HWND hwnd) { Build().baseline.insert(hwnd); }

const char* Home() { return Build().root.c_str(); }

void CloseNewWindows()
{
  Client& c = Build();
  // The countdown boxes delete themselves when they go; the frame's own popups (the player's
  // details) live as long as the frame and are only hidden, as their close does.
  for (HWND hwnd : TopLevelWindows()) {
    if (c.baseline.count(hwnd) || !::IsWindow(hwnd))
      continue;
    if (::GetDlgItem(hwnd, IDC_MSG_TEXT))
      ::DestroyWindow(hwnd);
    else
      ::ShowWindow(hwnd, SW_HIDE);
  }
}

void Paint()
{
  CMainFrame& frame = Frame();
  frame.ShowWindow(SW_SHOWNA);
  frame.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASE);
  frame.ShowWindow(SW_HIDE);
}

void ResetSeats(int nChair, BOOL bLookOn, int nRoomFlags2)
{
  Client& c = Build();
  CloseNewWindows();
  Drain();
  for (UINT timer : {TIMER_NOTIFY_DOWNLOAD, TIMER_CLOSE_AFTER_QUIT, TIMER_HEARTBEAT})
    c.frame->KillTimer(timer);
  c.app->Seat(nChair, bLookOn, nRoomFlags2);
}

void Reset(int nChair, BOOL bLookOn, int nRoomFlags2)
{
  Client& c = Build();
  ResetSeats(nChair, bLookOn, nRoomFlags2);
  CTableView& table = Table();
  table.GetCardBoard()->SetDealTimer(0);
  c.app->GetCardNotifyHandler().GetQueue().RemoveAll();
  table.ClearTable();
  c.app->Seat(nChair, bLookOn, nRoomFlags2);
  table.ResetForNextGame();
  table.SetSessionEnded(FALSE);
  c.app->m_szAdvertUrl[0] = 0;
  for (int row = 0; row < 4; row++)
    if (CWnd* pane = c.frame->GetRightPane(row))
      pane->SendMessage(WM_GAME_CHAT_CLEAR, 0, 0);
  Drain();
}

}  // namespace fuzzclient
