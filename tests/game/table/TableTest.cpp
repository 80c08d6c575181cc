// The game's main frame and table pane in process: the frame built by the document template
// with its splitter cells, the right column's fixed bars, throws and passes parked during the
// deal and replayed in order after it, notifications whose chairs, counts or card ids are out of
// range changing nothing, the exit request and the settings opened by the frame, and the result
// window that a game over brings up and whose countdown clears the table.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "TableFixture.h"
#include "game/CGameSetDlg.h"
#include "game/CReqExitDlg.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"

// Each case drives the frame and the application object that the whole suite shares, so what one
// case leaves behind is there for the next. Game events go in as raw records through
// `handler().DispatchNotify`, and the results are read back from the card board, the seat board,
// the result window or the info box. Modal dialogs block the calling thread, so `PlayDialog`
// answers them from a second one. Cases that need hands on the table call `deal()` first, and
// several put settings, seats or start info back at their end.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
namespace fs = std::filesystem;

namespace {
using namespace tabletest;

// Checks the layout in two ways: the sizes the splitters report, and the hit test at a point in
// the middle of each of two bars.
TEST_F(Table, TheMainFrameHasItsSplitterCells)
{
  EXPECT_EQ(CMainFrame::LeftColumnWidth(1024, FALSE), 749);
  EXPECT_EQ(CMainFrame::LeftColumnWidth(800, TRUE), 617);
  ASSERT_NE(table(), nullptr);
  int cur = 0, min = 0;
  s_frame->GetOuterSplitter().GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, CMainFrame::LeftColumnWidth(1366, FALSE));
  // Only the first three rows have an expected height; for the fourth the loop checks just that
  // its pane exists.
  const int heights[3] = {50, 190, 200};
  for (int row = 0; row < 4; row++) {
    ASSERT_NE(s_frame->GetRightPane(row), nullptr) << row;
    if (row < 3) {
      s_frame->GetRightSplitter().GetRowInfo(row, cur, min);
      EXPECT_EQ(cur, heights[row]) << row;
    }
  }
  EXPECT_NE(s_frame->GetDialogBar()->GetSafeHwnd(), (HWND)NULL);

  // The bar under the operations pane does not drag; the one under the advert pane does.
  CFixedSplitterWnd& right = s_frame->GetRightSplitter();
  CRect inside;
  right.GetClientRect(&inside);
  int row0 = 0, row1 = 0;
  right.GetRowInfo(0, row0, min);
  right.GetRowInfo(1, row1, min);
  int gap = 0;
  {
    CRect r0, r1;
    s_frame->GetRightPane(0)->GetWindowRect(&r0);
    s_frame->GetRightPane(1)->GetWindowRect(&r1);
    // The distance between the two pane tops is the first row plus the bar, so taking off row0
    // leaves the bar's thickness. It is kept at 1 or more.
    gap = std::max(1, (r1.top - r0.top) - row0);
  }
  // Aims at the middle of each bar, in client coordinates. With rows of 50 and 190 and a gap of 6,
  // the points lie at y = 53 and y = 50 + 6 + 190 + 3 = 249.
  CPoint bar01(20, row0 + gap / 2), bar12(20, row0 + gap + row1 + gap / 2);
  // WM_NCHITTEST takes screen coordinates in its lParam, so the client points must be converted
  // before they are packed.
  right.ClientToScreen(&bar01);
  right.ClientToScreen(&bar12);
  EXPECT_EQ(right.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(bar01.x, bar01.y)), HTNOWHERE);
  EXPECT_NE(right.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(bar12.x, bar12.y)), HTNOWHERE);
}

// Each row sets the start info, runs the modal request and compares three things: that the dialog
// came, what `ConfirmExit` answered, and whether the dialog survived each press.
TEST_F(Table, ClosingDuringAGameAsksTheExitRequestWhichLeavesOnlyByItsForcedExit)
{
  struct Case {
    const char* name;
    int nAnyChair;
    std::vector<int> buttons;
    BOOL leaves;
    std::vector<bool> stillOpen;
  } cases[] = {
      {"forced exit", 0, {IDOK}, TRUE, {false}},
      {"keep playing", 0, {IDCANCEL}, FALSE, {false}},
      {"any chair: the hidden forced exit does nothing", 1, {IDOK, IDCANCEL}, FALSE, {true, false}},
  };
  for (const Case& c : cases) {
    GameStartInfo start = {};
    start.nAnyFlag4000 = c.nAnyChair;
    app().GetInfoBox().SetStartInfo(start);
    // Starts at a value that is neither TRUE nor FALSE, so only an answer from `ConfirmExit` can
    // match the expectation.
    BOOL leaves = -1;
    Played played = PlayDialog([&] { leaves = s_frame->ConfirmExit(); }, IDC_EXIT_REQUEST, c.buttons);
    EXPECT_TRUE(played.came) << c.name;
    EXPECT_EQ(leaves, c.leaves) << c.name;
    EXPECT_EQ(played.stillOpen, c.stillOpen) << c.name;
  }
  // The info box belongs to the shared application, so the last row's start info must not reach
  // later cases.
  app().GetInfoBox().Reset();
}

// Compares the settings in memory and the ini on disk after each way of closing the dialog.
TEST_F(Table, TheSettingsCommandEditsACopyAndOnlyOkWritesItToTheIni)
{
  std::string ini = s_root + "/vrak.ini";
  app().GetGameSettings() = GameSettings{0, 0, 1, 2, 0};
  app().SaveGameSettings();
  // Reads the file itself rather than the settings in memory. The default of -1 makes a missing
  // key differ from a stored 0.
  auto value = [&](const char* key) {
    return (int)::GetPrivateProfileIntA("GAMESET", key, -1, app().GetGameIniPath());
  };
  // Flips both boxes from whatever the dialog opened with, so silence 0 and reject 1 become 1 and
  // 0. The pause gives the clicks time to be handled before the closing button is pressed.
  auto toggle = [](HWND h) {
    for (int id : {IDC_SET_SILENCE, IDC_SET_REJECT_LOOK})
      ::PostMessageA(::GetDlgItem(h, id), BM_CLICK, 0, 0);
    ::Sleep(50);
  };
  struct Case {
    const char* name;
    int button;
    int silence, reject;
  } cases[] = {{"cancel", IDCANCEL, 0, 1}, {"ok", IDOK, 1, 0}};
  for (const Case& c : cases) {
    // SendMessage returns only when the command has been handled, which includes the modal dialog,
    // so the checks below see the state after it closed.
    Played played = PlayDialog([&] { s_frame->SendMessage(WM_COMMAND, 1002, 0); }, IDC_SET_SILENCE, {c.button}, toggle);
    EXPECT_TRUE(played.came) << c.name;
    EXPECT_EQ(app().GetGameSettings().nSilence, c.silence) << c.name;
    EXPECT_EQ(app().GetGameSettings().nRejectKanPaiAsk, c.reject) << c.name;
    EXPECT_EQ(value("Silence"), c.silence) << c.name;
    EXPECT_EQ(value("RejectKanPaiAsk"), c.reject) << c.name;
    // The dialog's toggles do not touch the sort flag, so its 2 must survive both the cancel and
    // the write by OK.
    EXPECT_EQ(value("SortFlag"), 2) << c.name;
  }
  app().GetGameSettings() = GameSettings{};
}

// Follows one result window from hidden, through an end that does not show it, to shown, counted
// down and hidden again.
TEST_F(Table, AGameOverShowsTheResultWhoseCountdownClearsTheTableForTheNextGame)
{
  // Time now moves only through `advance_clock`, which makes the countdown exact and spares the
  // case a real wait of 30 seconds.
  plat::ManualClockScope clock;
  deal();
  CResultDlg& result = table()->GetResultDlg();
  ASSERT_NE(result.GetSafeHwnd(), (HWND)NULL) << "prepared when the pane initialised";
  EXPECT_FALSE(result.IsWindowVisible());

  // An end without the game-over flag shows nothing.
  GameEndInfo info = end_record(0x20000);
  handler().DispatchNotify(GN_GAME_END, &info, sizeof info);
  drain();
  EXPECT_FALSE(result.IsWindowVisible());

  deal();
  // The same record as before with 0x80000 added, so that bit alone accounts for the window
  // appearing.
  info = end_record(0x20000 | 0x80000);
  handler().DispatchNotify(GN_GAME_END, &info, sizeof info);
  drain();
  ASSERT_TRUE(result.IsWindowVisible());
  EXPECT_EQ(result.GetCountdown(), 30);
  EXPECT_EQ(result.GetTotal(0), -300);
  EXPECT_EQ(result.GetTotal(1), 600);
  EXPECT_EQ(result.GetTotal(3), 600);
  CRect rcPane, rcResult;
  table()->GetWindowRect(&rcPane);
  result.GetWindowRect(&rcResult);
  EXPECT_NEAR(rcResult.CenterPoint().x, rcPane.CenterPoint().x, 2);
  // The window is centred across the pane but sits 20 pixels below its middle; the tolerance of 2
  // absorbs rounding of the halves.
  EXPECT_NEAR(rcResult.CenterPoint().y, rcPane.CenterPoint().y + 20, 2);
  plat::advance_clock(1000);
  drain();
  EXPECT_EQ(result.GetCountdown(), 29);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(s_frame->GetSafeHwnd(), &shown));
  dt::write_png(shown, (fs::temp_directory_path() / "vrak-game-over.png").string());
  ASSERT_TRUE(dt::window_pixels(result.GetSafeHwnd(), &shown));
  dt::write_png(shown, (fs::temp_directory_path() / "vrak-game-over-result.png").string());

  CWnd* start = table()->GetDlgItem(IDC_START);
  // Hidden by hand so that finding it visible at the end proves that clearing the table showed it.
  start->ShowWindow(SW_HIDE);
  EXPECT_EQ(table()->GetCardBoard()->CountCards(3), 27);
  // One second has already passed and the count stands at 29, so these 29 rounds take it to 0.
  // Each second is drained before the next, so its tick is handled in turn.
  for (int second = 1; second < 30; second++) {
    plat::advance_clock(1000);
    drain();
  }
  EXPECT_FALSE(result.IsWindowVisible());
  EXPECT_EQ(table()->GetCardBoard()->CountCards(3), 0) << "the hands of the last game are gone";
  EXPECT_TRUE(app().GetInfoBox().IsIdle());
  EXPECT_TRUE(start->IsWindowVisible()) << "the player can start the next game";
}

// Guards against reading a name beyond its field, and against cutting a double-byte character in
// half when it is shortened for the plate.
TEST_F(Table, ASeatedNameThatFillsItsFieldIsReadWithinItAndCutOnACharacter)
{
  // 16 double-byte characters fill the 32 bytes with no end; the second name follows at once.
  UserRecord record = {};
  record.nUserID = 4321;
  record.nChair = 2;
  record.nTableNo = 5;
  std::string name;
  for (int i = 0; i < 16; i++)
    name += "\xC7\xEB";  // 请
  // Copies exactly the field's size, so no terminator fits; a read that runs on would pick up the
  // "xyz" copied next.
  std::memcpy(record.szName, name.data(), sizeof record.szName);
  std::memcpy(record.szName2, "xyz", 4);
  table()->OnPlayerEnterTable(&record);
  const SeatRecord* seat = table()->GetSeatBoard()->GetSeat(CTableElement::ChairToSeat(2));
  ASSERT_NE(seat, nullptr);
  // The plate holds 31 bytes: 15 whole characters, no lone lead byte, nothing of the second name.
  EXPECT_EQ(std::string(seat->szName), name.substr(0, 30));
  // Empties the seat again, since the table outlives this case.
  table()->OnPlayerLeaveTable(&record);
}

// Seat 3 holds the own hand and seat 1 an opponent's, which must stay face down. The picture is
// written for viewing; the case asserts only that the pixels could be taken.
TEST_F(Table, ADealFillsTheHandsAndTheTableIsPainted)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  EXPECT_EQ(cards->CountCards(3), 27);
  EXPECT_EQ(cards->CountCards(0), 27);
  EXPECT_FALSE(cards->IsFaceUp(1));
  table()->Invalidate();
  pump(100);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(s_frame->GetSafeHwnd(), &shown));
  dt::write_png(shown, (fs::temp_directory_path() / "vrak-main-frame.png").string());
}

TEST_F(Table, AThrowAndAPassDuringTheDealAreAppliedAfterItInOrder)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  CSeatBoard* seats = table()->GetSeatBoard();
  // A nonzero deal timer makes the table count as dealing, so notifications are parked without an
  // animation having to run.
  cards->SetDealTimer(123);
  // Own chair 1: chair 2 sits at seat 0, chair 3 at seat 1, chair 0 at seat 2.
  std::vector<BYTE> t = thrown(2, 3, 26, {50});
  std::vector<BYTE> p = passed(3, 0);
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  handler().DispatchNotify(GN_CARDS_PASSED, p.data(), int(p.size()));
  EXPECT_EQ(handler().GetQueue().GetCount(), 2);
  EXPECT_EQ(cards->CountThrown(0), 0) << "nothing is applied while dealing";
  // Dealing has to end before the replay, or the table would still count as busy with the deal.
  cards->SetDealTimer(0);
  handler().ReplayQueued();
  EXPECT_EQ(handler().GetQueue().GetCount(), 0);
  EXPECT_EQ(cards->CountThrown(0), 1);
  EXPECT_EQ(cards->GetThrownSlot(0, 0)->nCard, 50);
  EXPECT_EQ(cards->CountCards(0), 26);
  // The throw names chair 3 (seat 1) as next and the pass names chair 0 (seat 2). Replayed the
  // other way round, the clock would end at seat 1.
  EXPECT_EQ(seats->GetClockSeat(), 2) << "the pass came last and gave the turn to chair 0";
}

// All rows run against one deal, which works because none of them may alter it. Several throws
// claim 20 cards left, so one wrongly accepted for chair 2 would show as seat 0 falling from 27.
TEST_F(Table, NotificationsOutsideTheirRangesChangeNothing)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  struct Case {
    int code;
    std::vector<BYTE> data;
  };
  std::vector<Case> cases = {
      {GN_CARDS_THROWN, thrown(7, 0, 20, {1})},                      // chair 7
      {GN_CARDS_THROWN, thrown(2, 3, 20, std::vector<int>(40, 1))},  // 40 cards
      {GN_CARDS_THROWN, thrown(2, 3, 40, {1})},                      // 40 left
      {GN_CARDS_THROWN, thrown(2, 3, 20, {200})},                    // card 200
      {GN_CARDS_THROWN, thrown(-1, 3, 20, {1})},                     // no chair
      {GN_CARDS_THROWN, std::vector<BYTE>(100, 0xFF)},               // short
      {GN_CARDS_PASSED, passed(7, 0)},                               // chair 7
      {GN_CARDS_PASSED, std::vector<BYTE>(8, 0)},                    // short
      {GN_PLAYER_STARTED, std::vector<BYTE>(16, 0x7F)},              // chair 0x7F7F7F7F
      {GN_SEAT_STATES, std::vector<BYTE>(22, 0xFF)},                 // short
      {GN_GAME_START, std::vector<BYTE>(100, 0x7F)},                 // short
      {GN_GAME_END, std::vector<BYTE>(500, 0x7F)},                   // short
      {GN_USER_ONLINE, std::vector<BYTE>(20, 0x7F)},                 // chair out of range
  };
  for (const Case& c : cases) {
    handler().DispatchNotify(c.code, c.data.data(), int(c.data.size()));
    EXPECT_EQ(cards->CountCards(0), 27) << c.code;
    EXPECT_EQ(cards->CountThrown(0), 0) << c.code;
    EXPECT_EQ(cards->CountCards(3), 27) << c.code;
  }
  // Even while dealing only what was received is kept.
  cards->SetDealTimer(123);
  // Sixty bytes cannot hold even the card array, which `thrown` fills with up to 64 entries, so
  // the replay must still know how short the record was.
  std::vector<BYTE> shortThrow(60, 0);
  handler().DispatchNotify(GN_CARDS_THROWN, shortThrow.data(), int(shortThrow.size()));
  cards->SetDealTimer(0);
  handler().ReplayQueued();
  EXPECT_EQ(cards->CountThrown(0), 0);
}

TEST_F(Table, AForcedExitNamesTheDeductionEvenAtTheMostNegativeChange)
{
  struct Case {
    int nSilver, nScore;
    const char* expected;
  } cases[] = {
      {-250, -30, "(扣除250两,30分)"},
      {INT_MIN, INT_MIN, "(扣除2147483648两,2147483648分)"},
  };
  for (const Case& c : cases) {
    // Score comes before silver in the record, while the message names silver first.
    int32_t body[7] = {0, 2, 1, 0, 0, c.nScore, c.nSilver};  // chair 2, forced
    handler().DispatchNotify(GN_GAME_ABORTED, body, int(sizeof body));
    drain();
    std::vector<std::string> texts;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lParam) -> BOOL {
          char text[512] = {};
          // Picks visible windows of this thread that hold the message text, notes the text and
          // destroys the window, so no box is left for the next row.
          if (HWND item = ::GetDlgItem(hwnd, IDC_MSG_TEXT); item && ::IsWindowVisible(hwnd)) {
            ::GetWindowTextA(item, text, sizeof text);
            reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(text);
            ::DestroyWindow(hwnd);
          }
          // Going on after a match lets a second box be counted, which the size check below would
          // then report.
          return TRUE;
        },
        LPARAM(&texts));
    // The box that went away asked the frame to close; the frame stays for the other cases.
    MSG msg;
    // Takes only WM_CLOSE messages for the frame out of the queue and does not dispatch them; a
    // later `drain` would otherwise deliver them and close the shared frame.
    while (::PeekMessageA(&msg, s_frame->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
    }
    ASSERT_EQ(texts.size(), 1u) << c.expected;
    EXPECT_NE(texts[0].find(c.expected), std::string::npos) << texts[0];
  }
}

TEST_F(Table, SettingsDefaultToZeroAreWrittenAtExitAndALookerOnGetsNoPlayersPane)
{
  std::string ini = s_root + "/vrak.ini";
  fs::remove(ini);
  // With the ini gone and every field at 1, zeros after loading can come only from the defaults,
  // not from values left in memory.
  app().GetGameSettings() = GameSettings{1, 1, 1, 1, 1};
  app().LoadGameSettings();
  EXPECT_EQ(app().GetGameSettings().nSortFlag, 0);
  EXPECT_EQ(app().GetGameSettings().nSilence, 0);
  app().GetGameSettings().nSortFlag = 2;
  app().SaveGameSettings();
  std::ifstream in(ini, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (const char* key : {"Silence=0", "SilenceForCard=0", "RejectKanPaiAsk=0", "SortFlag=2", "ForbidChat=0"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  // Loading replaces what is in memory, as the step from 1 to 0 above showed, so the 2 read here
  // comes from the file.
  app().LoadGameSettings();
  EXPECT_EQ(app().GetGameSettings().nSortFlag, 2);

  CWnd* start = table()->GetDlgItem(IDC_START);
  ASSERT_NE(start, nullptr);
  app().SetLookOn(TRUE);
  // Asks for the pane to be shown, yet for a looker-on it must end up both hidden and disabled;
  // the same call after look-on is switched off brings it back.
  app().ShowPaneForPlayer(start, TRUE);
  EXPECT_FALSE(start->IsWindowVisible());
  EXPECT_FALSE(start->IsWindowEnabled());
  app().SetLookOn(FALSE);
  app().ShowPaneForPlayer(start, TRUE);
  EXPECT_TRUE(start->IsWindowVisible());
  EXPECT_TRUE(start->IsWindowEnabled());
}

}  // namespace
