// The panes on the headless display: appending a chat line with a face to a chat box that
// already holds 2000 lines, and redrawing the player list of 8 seats and 64 lookers-on.
// Run with VRAK_DISPLAY=headless and VRAK_HOME / VRAK_SYSTEM_DIR pointing at scratch folders.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/CGameChatView.h"
#include "framework/CGamePlayerView.h"
#include "plat/path.h"
#include "res/resource.h"

namespace {

class BenchApp : public CGameApp {
public:
  BenchApp() : CGameApp("vrak", 31624, 1, 3)
  {
    m_nUserID = 1001;
    m_nTableNo = 5;
    m_nChairNo = 2;
    // Seat i has user id 1000 + i. With 8 seats, i % 3 == 0 makes friends of 0, 3 and 6, so the
    // list holds both friends and others.
    for (int i = 0; i < MAX_SEAT_COUNT; i++) {
      m_seats[i].nUserID = 1000 + i;
      snprintf(m_seats[i].szName, sizeof m_seats[i].szName, "玩家%d", i);
      m_seats[i].nChair = i;
      m_seats[i].nSilver = 1000 * i;
      m_seats[i].nFriend = i % 3 == 0;
    }
    for (int i = 0; i < MAX_LOOKON_COUNT; i++) {
      m_lookOns[i].nUserID = 3000 + i;
      snprintf(m_lookOns[i].szName, sizeof m_lookOns[i].szName, "观众%d", i);
      m_lookOns[i].nChair = i % 4;
      m_lookOns[i].nLookOn = 1;
    }
  }
};

// Built on the first call and never deleted, so both benchmarks share one app and its destructor
// does not run at exit.
BenchApp& bench_app()
{
  static BenchApp* a = new BenchApp;
  return *a;
}

class Chat : public CGameChatView {
public:
  Chat() : CGameChatView(IDD_CHAT_VIEW) { m_nChatBoxId = IDC_CHAT_BOX; }
  // An MFC view deletes itself in PostNcDestroy; this one lives on the benchmark's stack, so the
  // override must stay empty.
  void PostNcDestroy() override {}
};

class Players : public CGamePlayerView {
public:
  Players() : CGamePlayerView(IDD_PLAYER_VIEW) {}
  void PostNcDestroy() override {}
};

// Also the mark that Folders has run, since it is set last there.
std::string g_faceDir;

void Folders()
{
  if (!g_faceDir.empty())
    return;
  auto root = std::filesystem::temp_directory_path() / ("vrak-panes-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "home");
  std::filesystem::create_directories(root / "face");
  setenv("VRAK_HOME", (root / "home").c_str(), 1);
  plat::reset_folders();
  // A 20 x 20 face of one colour.
  std::string b(54 + 60 * 20, '\0');
  // Writes the low byte first, as BMP headers need: the size 54 + 60 * 20 = 1254 becomes E6 04 00
  // 00.
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++)
      b[at + i] = (char)((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, (uint32_t)b.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, 20);
  put32(22, 20);
  b[26] = 1;
  b[28] = 24;
  // Pixels are stored blue, green, red, so only the red byte is set. A row of 20 * 3 = 60 bytes is
  // a multiple of 4 and needs no padding.
  for (size_t i = 54; i < b.size(); i += 3)
    b[i + 2] = (char)0xDC;
  std::ofstream((root / "face" / "1.bmp").string(), std::ios::binary) << b;
  g_faceDir = plat::windows_path((root / "face").string()) + "\\";
}

void BM_AppendChatLineWithFaceTo2000Lines(benchmark::State& state)
{
  // Called first so that VRAK_HOME points at the scratch folder by the time the app is built.
  Folders();
  bench_app();
  CWnd main;
  main.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, NULL, NULL);
  Chat chat;
  chat.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 240), &main, 101);
  chat.OnInitialUpdate();
  chat.SetFaceDir(g_faceDir.c_str());
  // Filled outside the timed loop. The timed appends add to the same box, and a new run of the
  // function starts again from a new one.
  for (int i = 0; i < 2000; i++) {
    char line[96];
    snprintf(line, sizeof line, " 玩家%d说：<c=8421440>第%d句话\r\n", i % 8, i);
    chat.AppendLine(line);
  }
  for (auto _ : state)
    chat.AppendLine(" 玩家1说：<c=8421440>看<><z=1>\r\n");
  chat.DestroyWindow();
  main.DestroyWindow();
}
BENCHMARK(BM_AppendChatLineWithFaceTo2000Lines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_RedrawPlayerListOf8SeatsAnd64LookersOn(benchmark::State& state)
{
  Folders();
  bench_app();
  CWnd main;
  main.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 460, 600, NULL, NULL);
  Players players;
  players.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 440, 580), &main, 102);
  players.OnInitialUpdate();
  // SendMessage returns after the pane has handled the message, so that work stays out of the
  // timing.
  players.SendMessage(WM_GAME_ENTERED);
  players.EnableRelationColors(TRUE);
  // The list erased and painted at once, every row custom-drawn cell by cell.
  for (auto _ : state)
    players.GetList().RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // Reported beside the time, so a run that drew an empty list shows itself.
  state.counters["rows"] = players.GetList().GetItemCount();
  players.DestroyWindow();
  main.DestroyWindow();
}
BENCHMARK(BM_RedrawPlayerListOf8SeatsAnd64LookersOn)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
