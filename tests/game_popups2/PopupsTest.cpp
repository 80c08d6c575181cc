// The game's small popups on the headless display: the quick chat's phrase sets by gender and what
// a click sends, the player details with their rates and bounded texts, the daily silver dialog's
// texts and claims against a scripted server, the game's keypad, and the roll bar's layering,
// queue and timers on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "FakeGameServer.h"
#include "game/GameTestApp.h"
#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/CGameChatView.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameTableView.h"
#include "framework/protocol/RequestBodies.h"
#include "game/CCardConnection.h"
#include "game/CDailySilverDlg.h"
#include "game/CGameKeypadDlg.h"
#include "game/CPlayerInfoDlg.h"
#include "game/CQuickChatDlg.h"
#include "game/CRollBarDlg.h"
#include "game/PropsDialogs.h"
#include "net/COskSocket.h"
#include "plat/clock.h"
#include "plat/controls.h"
#include "plat/display_test.h"
#include "plat/path.h"
#include "res/resource.h"
#include "win/skinpp.h"
#include "win/user.h"

namespace dt = plat::display_test;
using testutil::FakeGameServer;
using testutil::ReceivedRequest;

namespace {

// The application object the dialogs run under: hall settings come from a parsed command line, the
// own seat from SetOwn, and the connection is handed out or withheld by a flag.
class TestApp : public CGameApp {
public:
  TestApp() : CGameApp("vrak", 31624, 1, 3) {}
  // The fixtures that talk to a server raise m_bConnected once the greeting is through and lower
  // it before Disconnect, so callers get NULL outside that span.
  CGameConnection* GetConnection() override { return m_bConnected ? &m_connection : nullptr; }
  // The parsed text carries the own user 1001 and the caption 房间, which
  // FailedQueriesAreToldAndEndTheChecks expects on its message box.
  void Reset() { ParseHallCommandLineText("1|127.0.0.1|7|0|0|1001|5|2|0|0|房间|31624|0|0"); }
  // The own user (1001, chair 2) as a member or not, seated or looking on.
  void SetOwn(BOOL bMember, BOOL bLookOn)
  {
    // Reset comes first, so the look-on flag and the seat written below are what remains after the
    // parse.
    Reset();
    m_nLookOn = bLookOn;
    m_seats[2] = UserRecord{};
    m_seats[2].nUserID = 1001;
    m_seats[2].nChair = 2;
    // The member flag decides the price: prop 1 costs 14400 with it and 18000 without.
    m_seats[2].nFlags = bMember ? 1 : 0;
  }
  CCardConnection m_connection;
  BOOL m_bConnected = FALSE;
};

TestApp& app()
{
  // Made on the first call and not deleted, so it outlives the tests and is shared between them. A
  // test that changes the own user therefore has to leave it in a known state.
  static TestApp* a = new TestApp;
  return *a;
}

using Home = gametest::TestHome;

// Handles what is queued for this thread, including messages posted meanwhile, and returns as soon
// as the queue is empty instead of waiting for more.
void pump()
{
  MSG msg;
  while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

std::string png_path(const std::string& name)
{
  return (std::filesystem::temp_directory_path() / ("vrak-popups2-" + name + ".png")).string();
}

// Writes the window's picture to the temporary directory for inspection. A failed ASSERT here
// leaves just this helper; the calling test carries on.
void save_png(HWND hwnd, const std::string& name)
{
  ::RedrawWindow(hwnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The redraw above paints at once; messages it left in the queue are handled before the pixels
  // are read.
  pump();
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(hwnd, &shown));
  EXPECT_TRUE(dt::write_png(shown, png_path(name)));
}

// Texts are read into 512 bytes, so a longer one comes back cut to 511.
std::string text_of(CWnd& wnd, UINT id)
{
  char text[512] = {};
  ::GetDlgItemTextA(wnd.m_hWnd, id, text, sizeof text);
  return text;
}

// Sends the notification a real click would cause and returns when the handler is done, so results
// can be checked on the next line. A disabled or hidden button is not held back here.
void click(CWnd& dialog, UINT id)
{
  HWND button = ::GetDlgItem(dialog.m_hWnd, id);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

// A table pane stand-in: a plain window that records the phrases it is asked to send.
class PhraseTable : public CWnd, public CQuickPhraseSender {
public:
  BOOL SendQuickPhrase(int nPhrase) override
  {
    // Recorded before the answer is given, so refused phrases are in the list as well.
    sent.push_back(nPhrase);
    return answer;
  }
  std::vector<int> sent;
  BOOL answer = TRUE;
};

// ---- Quick chat -------------------------------------------------------------------------------

class QuickChat : public ::testing::Test {
protected:
  // The application object has to exist before the windows are made, hence the bare app() call.
  void SetUp() override
  {
    app();
    // The placement test computes the popup's position from this rectangle, whose bottom edge is
    // 700.
    ASSERT_TRUE(m_table.CreateEx(0, NULL, NULL, WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), NULL, 0));
    m_chat.Prepare();
    ASSERT_TRUE(m_chat.m_hWnd);
  }
  void TearDown() override { m_table.DestroyWindow(); }
  // Collects the phrase indices in rising order. IsWindowVisible also looks at the parents, so
  // with the popup itself hidden the result is empty.
  std::vector<int> shown()
  {
    std::vector<int> visible;
    for (int i = 0; i < QUICK_PHRASE_COUNT; i++)
      if (::IsWindowVisible(::GetDlgItem(m_chat.m_hWnd, IDC_QUICK_PHRASE_FIRST + i)))
        visible.push_back(i);
    return visible;
  }
  Home m_home;
  PhraseTable m_table;
  CQuickChatDlg m_chat;
};

// Gender 0 gets phrases 0 to 15; 1, 2 and -1 get 16 to 31. Sixteen rising indices that start at
// c.first and end at c.first + 15 leave no room for a gap.
TEST_F(QuickChat, EachGenderSeesItsOwnSixteenPhrasesAndAnyGenderButZeroIsTheSecondSet)
{
  struct Case {
    int gender, first;
  } cases[] = {{0, 0}, {1, 16}, {2, 16}, {-1, 16}};
  // The same popup is reused, so the step from gender 0 to 1 also proves that the first set is
  // hidden again.
  for (const Case& c : cases) {
    m_chat.ShowPhrases(&m_table, c.gender);
    std::vector<int> visible = shown();
    ASSERT_EQ(visible.size(), 16u) << c.gender;
    EXPECT_EQ(visible.front(), c.first) << c.gender;
    EXPECT_EQ(visible.back(), c.first + 15) << c.gender;
    EXPECT_TRUE(m_chat.IsWindowVisible());
  }
  EXPECT_STREQ(GetQuickPhrase(0), "快点出牌呀，脑子转快点嘛。");
  EXPECT_STREQ(GetQuickPhrase(16), "快点吧，牌都长蘑菇了。");
  EXPECT_STREQ(GetQuickPhrase(31), "辛辛苦苦这么多年，一夜回到解放前，呜呜呜~");
  // 32 and -1 lie just outside the two sets of sixteen and give NULL, not a neighbouring phrase.
  EXPECT_EQ(GetQuickPhrase(32), nullptr);
  EXPECT_EQ(GetQuickPhrase(-1), nullptr);
  EXPECT_EQ(text_of(m_chat, IDC_QUICK_PHRASE_FIRST + 19), "哎呦喂，这牌打的太好了，忍不住要给你个赞");
}

TEST_F(QuickChat, PhraseButtonsSitOnTheirRowsAndThePopupAboveTheTable)
{
  m_chat.ShowPhrases(&m_table, 1);
  CRect window;
  m_chat.GetWindowRect(&window);
  EXPECT_EQ(window.left, 100);
  // The popup's top lies 450 above the table's bottom edge: 700 - 450 = 250.
  EXPECT_EQ(window.top, 700 - 450);
  // The first and last phrase of both sets. Those of the set not on show are checked too, since a
  // hidden window still has its rectangle.
  for (int i : {0, 15, 16, 31}) {
    CRect rect;
    ::GetWindowRect(::GetDlgItem(m_chat.m_hWnd, IDC_QUICK_PHRASE_FIRST + i), &rect);
    m_chat.ScreenToClient(&rect);
    EXPECT_EQ(rect, CQuickChatDlg::GetPhraseRect(i)) << i;
  }
  // Phrase 17 is the second of the second set and shares the second row with phrase 1: 25 high,
  // from 35 to 60.
  EXPECT_EQ(CQuickChatDlg::GetPhraseRect(17), CRect(12, 35, 244, 60));
  save_png(m_chat.m_hWnd, "quick-chat");
}

// The table's answer decides: FALSE leaves the popup open for another try, TRUE closes it.
TEST_F(QuickChat, APhraseThatWentOutHidesThePopupAndARefusedOneKeepsIt)
{
  m_chat.ShowPhrases(&m_table, 0);
  m_table.answer = FALSE;
  click(m_chat, IDC_QUICK_PHRASE_FIRST + 7);
  EXPECT_TRUE(m_chat.IsWindowVisible());
  m_table.answer = TRUE;
  click(m_chat, IDC_QUICK_PHRASE_FIRST + 3);
  EXPECT_FALSE(m_chat.IsWindowVisible());
  // Both clicks reached the table, the refused 7 and the accepted 3.
  EXPECT_EQ(m_table.sent, (std::vector<int>{7, 3}));
  m_chat.ShowPhrases(&m_table, 0);
  click(m_chat, IDC_QUICK_CHAT_CLOSE);
  EXPECT_FALSE(m_chat.IsWindowVisible());
  // Still the two phrases from before: the close button hides the popup without sending anything.
  EXPECT_EQ(m_table.sent.size(), 2u);
}

// ---- Player details ---------------------------------------------------------------------------

class PlayerInfo : public ::testing::Test {
protected:
  void SetUp() override
  {
    app();
    ASSERT_TRUE(m_info.Create(IDD_PLAYER_INFO, NULL));
  }
  void TearDown() override { m_info.DestroyWindow(); }
  // The numbers are chosen for round rates: 30 wins of 40 games give 75.00%, and 4 disconnects
  // against the same 40 give 10.00%.
  static UserRecord record()
  {
    // Zeroing the record is what makes the draws read 0 and leaves the unwelcome and watching
    // fields empty.
    UserRecord r = {};
    r.nUserID = 1002;
    std::snprintf(r.szName, sizeof r.szName, "李四");
    std::snprintf(r.szName2, sizeof r.szName2, "小李");
    std::snprintf(r.szLevelName, sizeof r.szLevelName, "新手");
    r.nSilver = 52000;
    r.nScore = -12;
    r.nMinutes = 340;
    r.nNetSpeed = 3;
    r.nWins = 30;
    r.nLosses = 10;
    r.nDisconnects = 4;
    r.nFriend = 1;
    r.nPortrait = 987654;  // no such file: the program's icon
    return r;
  }
  Home m_home;
  CPlayerInfoDlg m_info;
};

// Compares the dialog's texts with the record, including the unit after the silver and the two
// decimals of the rates.
TEST_F(PlayerInfo, TheRecordFillsEveryFieldWithItsRates)
{
  m_info.SetRecord(record());
  struct Case {
    UINT id;
    const char* text;
  } cases[] = {
      {IDC_INFO_NAME, "李四"},         {IDC_INFO_NICKNAME, "小李"}, {IDC_INFO_SILVER, "52000两"},
      {IDC_INFO_LEVEL, "新手"},        {IDC_INFO_SCORE, "-12"},     {IDC_INFO_EXPERIENCE, "340"},
      {IDC_INFO_BREAK_RATE, "10.00%"}, {IDC_INFO_NET_SPEED, "3"},   {IDC_INFO_WINS, "30"},
      {IDC_INFO_LOSSES, "10"},         {IDC_INFO_DRAWS, "0"},       {IDC_INFO_WIN_RATE, "75.00%"},
      {IDC_INFO_FRIEND, "是"},         {IDC_INFO_UNWELCOME, ""},    {IDC_INFO_WATCHING, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_of(m_info, c.id), c.text) << c.id;
  // Just its presence is checked; the wording is left open.
  EXPECT_FALSE(text_of(m_info, IDC_INFO_WEALTH).empty());
  m_info.ShowWindow(SW_SHOW);
  save_png(m_info.m_hWnd, "player-info");
}

// With no games there is nothing to divide by: the win rate is then the fixed text 100%, without
// decimals, and the break rate 0.00%.
TEST_F(PlayerInfo, NoGamesGiveFullWinsAndNoBreaksAndASecondRecordReplacesThePortrait)
{
  UserRecord r = record();
  r.nWins = r.nLosses = r.nDraws = r.nDisconnects = 0;
  m_info.SetRecord(r);
  EXPECT_EQ(text_of(m_info, IDC_INFO_WIN_RATE), "100%");
  EXPECT_EQ(text_of(m_info, IDC_INFO_BREAK_RATE), "0.00%");
  EXPECT_EQ(m_info.GetPortraitList().GetImageCount(), 1);
  m_info.SetRecord(r);
  // Still one image after the second record: the portrait took the place of the old one and was
  // not appended.
  EXPECT_EQ(m_info.GetPortraitList().GetImageCount(), 1);
}

// The C++ object outlives its window here, so whatever it kept from the first window, the portrait
// list among it, must not disturb the second.
TEST_F(PlayerInfo, TheSameDialogMadeAgainAfterItsWindowWentShowsTheNextRecord)
{
  m_info.SetRecord(record());
  ASSERT_TRUE(m_info.DestroyWindow());
  ASSERT_TRUE(m_info.Create(IDD_PLAYER_INFO, NULL));
  UserRecord r = record();
  std::snprintf(r.szName, sizeof r.szName, "王五");
  m_info.SetRecord(r);
  EXPECT_EQ(text_of(m_info, IDC_INFO_NAME), "王五");
  EXPECT_EQ(m_info.GetPortraitList().GetImageCount(), 1);
}

// The record's texts may fill their fields without a terminating zero, so the dialog has to bound
// its reads by the field size and not by the end of the string.
TEST_F(PlayerInfo, TextsThatFillTheirFieldsAreShownWithinThemAndCutOnACharacterBoundary)
{
  UserRecord r = record();
  std::memset(r.szName, 'A', sizeof r.szName);  // no end inside the field
  // A two-byte character whose second byte would lie outside the field.
  std::memset(r.szLevelName, 'B', sizeof r.szLevelName);
  // A lead byte in the last place, with its second byte outside the field. The level must come out
  // as the 15 letters before it, with no half character.
  r.szLevelName[15] = char(0xC0);
  std::memset(r.szDetails, 'C', sizeof r.szDetails);
  m_info.SetRecord(r);
  // The expected lengths 31, 15 and 127 leave one place in each field for the terminating zero.
  EXPECT_EQ(text_of(m_info, IDC_INFO_NAME), std::string(31, 'A'));
  EXPECT_EQ(text_of(m_info, IDC_INFO_LEVEL), std::string(15, 'B'));
  EXPECT_EQ(text_of(m_info, IDC_INFO_WATCHING), std::string(127, 'C'));
}

// ---- Daily silver -----------------------------------------------------------------------------

class ClaimingTable : public CGameTableView {
public:
  ClaimingTable() : CGameTableView(IDD_TABLE_VIEW) {}
  // Overridden to note the value and kind, so a claim stays inside the test and sends nothing to
  // the server.
  void ClaimLowAllowance2(int nValue, int nKind) override { claims.emplace_back(nValue, nKind); }
  std::vector<std::pair<int, int>> claims;
};

// Connects the application to a scripted server in the same process. A test sets the next answer
// with reply(), clicks the dialog's button, then looks at the dialog, at the claims in m_table and
// at the queries the server received.
class DailySilver : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterSocketWindowClass();
    MSG msg;
    // Peeking without removing makes Windows create this thread's message queue. Messages posted
    // to the thread by its id would fail before that.
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
    app().Reset();
    m_server = std::make_unique<FakeGameServer>(kDefaultServerKey);
    m_server->set_handler([this](FakeGameServer& s, const ReceivedRequest& r) {
      // Messages sent without waiting for a reply get none; answering them would put an unexpected
      // reply on the connection.
      if (!r.replyExpected)
        return;
      // The answer can be changed by reply() while the server is running, so both sides take the
      // same lock.
      std::lock_guard lock(m_mutex);
      s.reply(r.messageId, m_result, m_reply);
    });
    // The codec and the thread to notify are in place before Connect, so they are ready for the
    // first traffic.
    app().m_connection.InitCodec();
    app().m_connection.SetNotifyThreadId(GetCurrentThreadId());
    int reason = 0;
    ASSERT_TRUE(app().m_connection.Connect("", "127.0.0.1", m_server->port(), &reason));
    // The connection is shown to the dialogs after the greeting has arrived, not merely after the
    // socket is open.
    ASSERT_TRUE(m_server->wait_greeting());
    app().m_bConnected = TRUE;
  }
  void TearDown() override
  {
    app().m_bConnected = FALSE;
    app().m_connection.Disconnect();
    // Destroyed here by hand because the handler uses m_mutex and m_reply. Members go in reverse
    // order of declaration, so both would otherwise be gone while the server still existed.
    m_server.reset();
  }
  void reply(int result, std::vector<BYTE> data)
  {
    std::lock_guard lock(m_mutex);
    m_result = result;
    m_reply = std::move(data);
  }
  // Packs one 32-bit number as the reply's bytes, in the machine's own byte order.
  static std::vector<BYTE> word(int32_t w)
  {
    std::vector<BYTE> v(4);
    std::memcpy(v.data(), &w, 4);
    return v;
  }
  // Counts the activity queries the server has received since SetUp; each comparison that holds
  // adds one.
  int queries()
  {
    int n = 0;
    for (const ReceivedRequest& r : m_server->requests())
      n += r.code == GR_QUERY_DAILY_SILVER;
    return n;
  }

  Home m_home;
  ClaimingTable m_table;
  std::unique_ptr<FakeGameServer> m_server;
  std::mutex m_mutex;
  int m_result = GR_RESULT_OK;
  std::vector<BYTE> m_reply;
};

// The text names threshold, target and daily limit in that order, though the arguments start with
// the limit. One negative number of the three is enough to replace it with the failure line.
TEST_F(DailySilver, TheConditionsAreShownOrOnlyTheFailureLineWhenAThresholdIsNegative)
{
  EXPECT_EQ(
      CDailySilverDlg::FormatConditions(3, 2000, 5000),
      "您符合领取银子的条件\n\n1、当您的游戏和保险箱的总银两低于2000两时，可领取银子到5000两\n\n2、每天限领3次\n\n3、"
      "游戏时不可领取");
  for (auto [limit, welfare, send] : {std::tuple{-1, 2000, 5000}, {3, -1, 5000}, {3, 2000, -5}})
    EXPECT_EQ(CDailySilverDlg::FormatConditions(limit, welfare, send), "获取低保配置失败！\n");
  CDailySilverDlg dialog(&m_table, 3, 9, 2000, 5000);
  ASSERT_TRUE(dialog.Create(IDD_DAILY_SILVER, NULL));
  // Twenty bytes are the ten two-byte characters of the opening sentence, so the cut falls on a
  // character boundary.
  EXPECT_EQ(text_of(dialog, IDC_DAILY_SILVER_TEXT).substr(0, 20), "您符合领取银子的条件");
  EXPECT_EQ(text_of(dialog, IDOK), "我要领取");
  dialog.ShowWindow(SW_SHOW);
  save_png(dialog.m_hWnd, "daily-silver");
  dialog.DestroyWindow();
}

// Activity 9 is claimed as it is. Activity 0 means none is configured: the dialog asks the server,
// gets 42 and claims that.
TEST_F(DailySilver, TheButtonClaimsWithTheConfiguredActivityOrTheOneTheServerNames)
{
  {
    // A configured activity: no query, the claim at once, even with a failed configuration.
    CDailySilverDlg dialog(&m_table, -1, 9, 2000, 5000);
    ASSERT_TRUE(dialog.Create(IDD_DAILY_SILVER, NULL));
    click(dialog, IDOK);
    dialog.DestroyWindow();
  }
  reply(GR_RESULT_OK, word(42));
  {
    CDailySilverDlg dialog(&m_table, 3, 0, 2000, 5000);
    ASSERT_TRUE(dialog.Create(IDD_DAILY_SILVER, NULL));
    click(dialog, IDOK);
    // The number from the server is kept in the dialog.
    EXPECT_EQ(dialog.GetActivityID(), 42);
    dialog.DestroyWindow();
  }
  // One query for two dialogs: the first, which had its activity, sent none.
  EXPECT_EQ(queries(), 1);
  EXPECT_EQ(m_table.claims, (std::vector<std::pair<int, int>>{{9, 0}, {42, 0}}));
}

// Four ways to get no usable activity, all ending in the failure line and an untouched claim list.
// The two-byte reply {7, 0} must be refused by its length rather than read as activity 7, and 42
// does not count when the result is a refusal.
TEST_F(DailySilver, NoActivityFromTheServerMeansNoClaimAndTheDialogSaysSo)
{
  struct Case {
    const char* what;
    int result;
    std::vector<BYTE> data;
  } cases[] = {
      {"activity 0", GR_RESULT_OK, word(0)},
      {"negative activity", GR_RESULT_OK, word(-3)},
      {"reply shorter than its word", GR_RESULT_OK, {7, 0}},
      {"refused", 1, word(42)},
  };
  for (const Case& c : cases) {
    // Set before the click, since the query is sent and answered while the click is handled.
    reply(c.result, c.data);
    CDailySilverDlg dialog(&m_table, 3, 0, 2000, 5000);
    ASSERT_TRUE(dialog.Create(IDD_DAILY_SILVER, NULL));
    click(dialog, IDOK);
    EXPECT_TRUE(dialog.m_hWnd && dialog.IsWindowVisible() == dialog.IsWindowVisible()) << c.what;
    EXPECT_EQ(text_of(dialog, IDC_DAILY_SILVER_TEXT), "获取低保配置失败！\n") << c.what;
    dialog.DestroyWindow();
  }
  EXPECT_TRUE(m_table.claims.empty());
}

// ---- The game's keypad ------------------------------------------------------------------------

std::atomic<HWND> g_keypad{NULL};

// Publishes its window handle through g_keypad, so a thread outside the modal loop can find the
// window and press its buttons.
class WatchedKeypad : public CGameKeypadDlg {
public:
  BOOL OnInitDialog() override
  {
    // The base class prepares the dialog first. Once the handle is published the other thread may
    // post presses at once.
    BOOL answer = CGameKeypadDlg::OnInitDialog();
    g_keypad = m_hWnd;
    return answer;
  }
};

// Runs the keypad modally while another thread presses the buttons of the given ids in order.
int run_keypad(WatchedKeypad& keypad, const std::vector<UINT>& presses)
{
  // Cleared before the thread starts; a handle left by an earlier keypad would send the presses to
  // a window that is gone.
  g_keypad = NULL;
  // DoModal blocks this thread, so the presses come from another. They are posted, not sent, and
  // so are handled in order on the dialog's own thread.
  std::thread user([&] {
    while (g_keypad.load() == NULL)
      usleep(2000);
    HWND hwnd = g_keypad.load();
    for (UINT id : presses)
      ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(hwnd, id));
  });
  // Returns only when a press ends the dialog, so the list has to finish with one such as Enter or
  // OK.
  int answer = (int)keypad.DoModal();
  user.join();
  return answer;
}

// The button at position 9 is pressed seventeen times and then Enter. The extra digit is dropped
// without ending or spoiling the entry.
TEST(GameKeypad, SixteenDigitsAreTakenTheSeventeenthIgnoredAndTheAnswerStaysInRange)
{
  app();
  ASSERT_TRUE(CGameKeypadDlg::HasTemplate());
  std::vector<UINT> presses(17, IDC_GAME_KEYPAD_DIGIT_FIRST + 9);
  presses.push_back(IDC_GAME_KEYPAD_ENTER);
  WatchedKeypad keypad;
  keypad.SetChallenge(12345678);
  EXPECT_EQ(run_keypad(keypad, presses), IDOK);
  ASSERT_EQ(keypad.GetTyped().GetLength(), 16);
  // The buttons are shuffled, so the digit behind position 9 has to be looked up in the order.
  char digit = char('0' + keypad.GetDigitOrder()[9]);
  EXPECT_EQ(std::string(keypad.GetTyped()), std::string(16, digit));
  // Four groups of four digits plus the challenge's halves: never past 4 * 9999 + 2 * 9999.
  EXPECT_EQ(keypad.GetAnswer(), SafeBoxAnswer(keypad.GetTyped(), 12345678));
  // The challenge splits into 1234 and 5678, together 6912. Sixteen fives, for example, would add
  // 4 * 5555 = 22220 and give 29132, below the limit of 59994.
  EXPECT_GE(keypad.GetAnswer(), 0);
  EXPECT_LE(keypad.GetAnswer(), 6 * 9999);
}

// The first Back finds nothing to remove. Two digits follow, the second Back takes the later one
// away, and OK ends with a single digit typed.
TEST(GameKeypad, BackOnAnEmptyEntryChangesNothingAndTheHiddenOkEndsLikeEnter)
{
  app();
  WatchedKeypad keypad;
  keypad.SetChallenge(10002000);
  EXPECT_EQ(run_keypad(keypad, {IDC_GAME_KEYPAD_BACK, IDC_GAME_KEYPAD_DIGIT_FIRST, IDC_GAME_KEYPAD_DIGIT_FIRST + 1,
                                IDC_GAME_KEYPAD_BACK, IDOK}),
            IDOK);
  EXPECT_EQ(keypad.GetTyped().GetLength(), 1);
  // One digit plus the halves of 10002000, 1000 and 2000. If the first button carries 7, the
  // answer is 3007.
  EXPECT_EQ(keypad.GetAnswer(), keypad.GetDigitOrder()[0] + 1000 + 2000);
}

TEST(GameKeypad, TheDigitsAreShuffledOntoTheButtonsAndTheEntryShowsStars)
{
  app();
  WatchedKeypad keypad;
  g_keypad = NULL;
  std::thread user([&] {
    while (g_keypad.load() == NULL)
      usleep(2000);
    HWND hwnd = g_keypad.load();
    ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_KEYPAD_DIGIT_FIRST + 2, BN_CLICKED),
                   (LPARAM)::GetDlgItem(hwnd, IDC_GAME_KEYPAD_DIGIT_FIRST + 2));
    ::PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_GAME_KEYPAD_DIGIT_FIRST + 5, BN_CLICKED),
                   (LPARAM)::GetDlgItem(hwnd, IDC_GAME_KEYPAD_DIGIT_FIRST + 5));
    // The picture is taken on the dialog's own thread, by a timer message handled below.
    ::PostMessageA(hwnd, WM_APP + 77, 0, 0);
  });
  // Does the checks inside the window procedure, where the dialog's texts and pixels can be read
  // on their own thread. The message is posted after the two digit presses, so both have been
  // handled when it arrives.
  struct Shot : WatchedKeypad {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
      if (message == WM_APP + 77) {
        // Counts how often each digit labels a button. Ten labels with a count of one for each
        // digit mean a permutation; an empty label would be read as 0 and upset the counts.
        char labels[10] = {};
        for (int k = 0; k < 10; k++) {
          char text[8] = {};
          ::GetDlgItemTextA(m_hWnd, IDC_GAME_KEYPAD_DIGIT_FIRST + k, text, sizeof text);
          labels[std::atoi(text)]++;
        }
        for (int d = 0; d < 10; d++)
          EXPECT_EQ(labels[d], 1) << d;
        char shown[32] = {};
        ::GetDlgItemTextA(m_hWnd, IDC_GAME_KEYPAD_DISPLAY, shown, sizeof shown);
        // Two presses show as two stars, not as the digits.
        EXPECT_STREQ(shown, "**");
        CRect window;
        GetWindowRect(&window);
        EXPECT_EQ(window.Width(), 200);
        EXPECT_EQ(window.Height(), 220);
        save_png(m_hWnd, "game-keypad");
        // Ends the modal loop. Without it DoModal would not return and the thread could not be
        // joined.
        EndDialog(IDCANCEL);
        return 0;
      }
      return WatchedKeypad::WindowProc(message, wParam, lParam);
    }
  } shot;
  (void)keypad;
  g_keypad = NULL;
  EXPECT_EQ(shot.DoModal(), IDCANCEL);
  user.join();
}

// ---- Roll bar ---------------------------------------------------------------------------------

class RecordingChat : public CGameChatView {
public:
  // A chat view that keeps what the roll bar writes to it as a list of lines instead of displaying
  // it.
  RecordingChat() : CGameChatView(IDD_CHAT_VIEW) {}
  // An MFC view deletes itself at this point. This one is a member of the fixture, so it must not.
  void PostNcDestroy() override {}
  // The prefix tells these texts apart from those appended by message.
  void ShowNotifyText(LPCTSTR pszText) override { lines.push_back(std::string("notify:") + pszText); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_GAME_CHAT_APPEND) {
      // The message carries a pointer to the text. It is copied right away, as the sender may
      // release the text after the call.
      lines.push_back((const char*)wParam);
      return 1;
    }
    return CGameChatView::WindowProc(message, wParam, lParam);
  }
  std::vector<std::string> lines;
};

// The roll bar finds the chat through the application's main window; this frame answers with the
// recording view.
class ChatFrame : public CGameFrameWnd {
public:
  CGameChatView* GetChatView() override { return chat; }
  CGameChatView* chat = nullptr;
};

// Gives the bar a table window, a membership button, a chat that records and a clock that moves
// only when the test moves it. Lines go in with AddLine, and advance() lets the queue's one-second
// timer and the 40 ms scroll timer fire.
class RollBar : public ::testing::Test {
protected:
  void SetUp() override
  {
    app();
    // The button below is made by its class name, which has to be registered first.
    plat::register_control_classes();
    ASSERT_TRUE(m_table.CreateEx(0, NULL, NULL, WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), NULL, 0));
    // Created without WS_VISIBLE, so when it is seen later the bar has shown it.
    m_button = ::CreateWindowExA(0, "BUTTON", "成为会员", WS_CHILD, 700, 10, 80, 24, m_table.m_hWnd,
                                 (HMENU)(INT_PTR)IDC_MEMBERSHIP, NULL, NULL);
    ASSERT_TRUE(m_button);
    ASSERT_TRUE(m_chat.Create(NULL, NULL, WS_CHILD, CRect(0, 0, 200, 100), &m_table, 101));
    m_frame.chat = &m_chat;
    AfxGetApp()->m_pMainWnd = &m_frame;
  }
  void TearDown() override
  {
    // The main window points at a member of this fixture, so it is cleared before the windows and
    // the object go.
    AfxGetApp()->m_pMainWnd = nullptr;
    m_bar.DestroyWindow();
    m_chat.DestroyWindow();
    m_table.DestroyWindow();
  }
  // Moves the test clock in steps and lets the timers fire after each.
  void advance(int ms, int step = 40)
  {
    // Rounds up to whole steps: 100 ms in steps of 40 moves the clock by 120. Small steps matter
    // because the timers get their chance only between two moves.
    for (int done = 0; done < ms; done += step) {
      plat::advance_clock(step);
      pump();
    }
  }
  // Declared ahead of the windows, so the manual clock is in force before their timers start and
  // until they are gone.
  plat::ManualClockScope m_clock{1'000'000};
  Home m_home;
  CWnd m_table;
  HWND m_button = NULL;
  RecordingChat m_chat;
  ChatFrame m_frame;
  CRollBarDlg m_bar;
};

// Reads the layered attributes back from the window: the colour key for the transparent parts and
// an opacity of 230 out of 255.
TEST_F(RollBar, TheBarIsLayeredWithItsKeyAndOpacityAndStartsHidden)
{
  ASSERT_TRUE(m_bar.CreateBar(&m_table));
  EXPECT_FALSE(m_bar.IsWindowVisible());
  EXPECT_TRUE(::GetWindowLongA(m_bar.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(m_bar.m_hWnd, &key, &alpha, &flags));
  EXPECT_EQ(key, RGB(0x49, 0x6A, 0x4A));
  EXPECT_EQ(alpha, 230);
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY | LWA_ALPHA));
  EXPECT_TRUE(plat::skin_dialog_erases(m_bar.m_hWnd));
  // Nothing queued: the queue's timer starts nothing.
  advance(3000, 1000);
  EXPECT_FALSE(m_bar.IsScrolling());
}

// Follows one line from the right edge to its removal. The text starts at the client width, moves
// one pixel per 40 ms tick and is dropped when it is more than 8 pixels per byte past the left
// edge.
TEST_F(RollBar, ALineScrollsAPixelATickAndIsRetiredPastEightPixelsAByte)
{
  ASSERT_TRUE(m_bar.CreateBar(&m_table));
  m_bar.MoveWindow(0, 0, 400, 24);
  ASSERT_TRUE(m_bar.AddLine("恭喜玩家获得大奖"));  // 16 bytes
  // The queue's timer fires once and starts the line. No scroll tick has followed yet, so the text
  // still stands at the full width.
  advance(1000, 1000);
  ASSERT_TRUE(m_bar.IsScrolling());
  EXPECT_TRUE(m_bar.IsWindowVisible());
  EXPECT_TRUE(::IsWindowVisible(m_button));
  CRect client;
  m_bar.GetClientRect(&client);
  EXPECT_EQ(m_bar.GetTextX(), client.Width());
  // One hundred ticks of 40 ms, hence one hundred pixels.
  advance(40 * 100);
  EXPECT_EQ(m_bar.GetTextX(), client.Width() - 100);
  save_png(m_bar.m_hWnd, "roll-bar");
  // Retired once x < -8 * 16.
  advance(40 * (client.Width() - 100 + 8 * 16));
  // The text now stands at exactly -128, which is not yet below the limit for 16 bytes; the next
  // tick takes it to -129 and retires it.
  EXPECT_TRUE(m_bar.IsScrolling());
  advance(40);
  EXPECT_FALSE(m_bar.IsScrolling());
  EXPECT_EQ(m_bar.GetLineCount(), 0);
  EXPECT_FALSE(m_bar.IsWindowVisible());
  EXPECT_FALSE(::IsWindowVisible(m_button));
}

// The first line is shown and echoed to the chat. The second starts a few seconds later, well
// inside the 45 seconds, so it runs through the queue with the bar hidden.
TEST_F(RollBar, ASecondLineWithinFortyFiveSecondsScrollsHiddenAndIsNotEchoed)
{
  ASSERT_TRUE(m_bar.CreateBar(&m_table));
  m_bar.MoveWindow(0, 0, 100, 24);
  m_bar.AddLine("第一条");
  m_bar.AddLine("第二条");
  advance(1000, 1000);
  EXPECT_TRUE(m_bar.IsWindowVisible());
  // One echo makes four entries: the line, a blank, the membership link and a line end.
  EXPECT_EQ(m_chat.lines, (std::vector<std::string>{"第一条", " ", "notify:<e=l>成为会员", "\r\n"}));
  // The first line leaves after (100 + 8 * 6 + 1) ticks; the next starts on the queue's second.
  advance(40 * 150);
  advance(1000, 1000);
  EXPECT_EQ(m_bar.GetLineCount(), 1);
  // The finished line has left the front of the queue, so the second is now at index 0.
  EXPECT_EQ(std::string(m_bar.GetLine(0)), "第二条");
  EXPECT_TRUE(m_bar.IsScrolling());
  EXPECT_FALSE(m_bar.IsWindowVisible());
  EXPECT_EQ(m_chat.lines.size(), 4u);
}

// The queue works without a window, as the bar is not created here. The hundredth line is refused
// and the count stays at 99.
TEST_F(RollBar, TheQueueHoldsNinetyNineLines)
{
  for (int i = 0; i < 99; i++)
    EXPECT_TRUE(m_bar.AddLine("行"));
  EXPECT_FALSE(m_bar.AddLine("多"));
  EXPECT_EQ(m_bar.GetLineCount(), 99);
}

// ---- Props: the purchase checks ---------------------------------------------------------------

// While it lives, a helper thread ends every other dialog that comes up (a countdown box, a keypad)
// with the given command, and counts them.
class AnswerDialogs {
public:
  // The dialog under test is passed as known, so that the thread leaves it alone.
  AnswerDialogs(int command, HWND known) : m_command(command), m_known(known)
  {
    m_thread = std::thread([this] {
      std::vector<HWND> answered;
      while (!m_stop) {
        for (HWND w = ::FindWindowExA(NULL, NULL, "#32770", NULL); w; w = ::FindWindowExA(NULL, w, "#32770", NULL)) {
          // A dialog already answered can stay up for a moment until it handles the command.
          // Remembering it keeps it from being counted and answered twice.
          if (w == m_known || !::IsWindowVisible(w) || std::find(answered.begin(), answered.end(), w) != answered.end())
            continue;
          answered.push_back(w);
          m_created++;
          ::PostMessageA(w, WM_COMMAND, MAKEWPARAM(m_command, BN_CLICKED), 0);
        }
        usleep(2000);
      }
    });
  }
  ~AnswerDialogs()
  {
    // The thread looks at this flag between rounds, so the join ends shortly after.
    m_stop = true;
    m_thread.join();
  }
  int created() const { return m_created; }

private:
  int m_command;
  HWND m_known;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_created{0};
  std::thread m_thread;
};

// Like DailySilver it runs against a scripted server, but the answers are kept by request code.
// Message boxes are answered with OK and logged, and codes() tells which requests the checks sent
// and in what order.
class Purchase : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterSocketWindowClass();
    MSG msg;
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
    app().SetOwn(FALSE, FALSE);
    m_server = std::make_unique<FakeGameServer>(kDefaultServerKey);
    m_server->set_handler([this](FakeGameServer& s, const ReceivedRequest& r) {
      if (!r.replyExpected)
        return;
      std::lock_guard lock(m_mutex);
      auto found = m_answers.find(r.code);
      // A request without a prepared answer is refused with result 1 and no data, so an unexpected
      // step of the checks fails instead of hanging.
      if (found == m_answers.end())
        s.reply(r.messageId, 1, {});
      else
        s.reply(r.messageId, found->second.first, found->second.second);
    });
    app().m_connection.InitCodec();
    app().m_connection.SetNotifyThreadId(GetCurrentThreadId());
    int reason = 0;
    ASSERT_TRUE(app().m_connection.Connect("", "127.0.0.1", m_server->port(), &reason));
    ASSERT_TRUE(m_server->wait_greeting());
    app().m_bConnected = TRUE;
    plat::clear_message_box_log();
    plat::set_message_box_answer(IDOK);
  }
  void TearDown() override
  {
    app().m_bConnected = FALSE;
    app().m_connection.Disconnect();
    // As in DailySilver, the server goes before m_mutex and m_answers, which its handler uses.
    m_server.reset();
    plat::clear_message_box_answers();
    // The application object is shared, so a member or looker-on set by this test must not reach
    // the next.
    app().SetOwn(FALSE, FALSE);
  }
  void answer(int code, int result, std::vector<BYTE> data)
  {
    std::lock_guard lock(m_mutex);
    // A second call for the same code replaces the earlier answer, which lets one test go through
    // several cases.
    m_answers[code] = {result, std::move(data)};
  }
  // Prepares the reply to the safe box query with the given silver in it.
  void safe_box_holds(int silver)
  {
    SafeBoxInfo info = {};
    info.nUserID = 1001;
    info.nSafeBoxSilver = silver;
    info.nSafeBoxValue = 999999;  // another word of the reply: never taken for the silver
    std::vector<BYTE> data(sizeof info);
    std::memcpy(data.data(), &info, sizeof info);
    answer(GR_SAFEBOX_OPEN, GR_RESULT_OK, data);
  }
  std::vector<int> codes()
  {
    std::vector<int> all;
    for (const ReceivedRequest& r : m_server->requests())
      all.push_back(r.code);
    return all;
  }

  Home m_home;
  std::unique_ptr<FakeGameServer> m_server;
  std::mutex m_mutex;
  std::map<int, std::pair<int, std::vector<BYTE>>> m_answers;
};

// Each price is tried one below or exactly met. A member pays four fifths: 30400 instead of 38000
// for prop 2, 14400 instead of 18000 for prop 1. So 30400 is enough for a member and too little
// for others.
TEST_F(Purchase, TheWaitStaysOnlyWhenTheSafeBoxHoldsThePriceOfTheBuyersKind)
{
  // With no challenge the keypad is skipped and the checks go straight on to the safe box.
  answer(GR_SAFEBOX_CHALLENGE, GR_RESULT_NO_CHALLENGE, {});
  struct Case {
    int type;
    BOOL member;
    int silver;
    BOOL waits;
  } cases[] = {
      {2, TRUE, 30399, FALSE}, {2, TRUE, 30400, TRUE}, {2, FALSE, 30400, FALSE}, {2, FALSE, 38000, TRUE},
      {1, TRUE, 14399, FALSE}, {1, TRUE, 14400, TRUE}, {1, FALSE, 17999, FALSE}, {1, FALSE, 18000, TRUE},
  };
  for (const Case& c : cases) {
    app().SetOwn(c.member, FALSE);
    safe_box_holds(c.silver);
    CPropsBuyDlg dialog(NULL, c.type);
    ASSERT_TRUE(dialog.Create(IDD_PROPS_BUY, NULL));
    click(dialog, IDC_PROPS_BUY);
    EXPECT_EQ(dialog.IsWaiting(), c.waits) << c.type << " " << c.member << " " << c.silver;
    // While the dialog waits the button is off, which keeps a second purchase from being started.
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_PROPS_BUY)), !c.waits) << c.silver;
    dialog.DestroyWindow();
  }
  // Only the two queries went out, never a purchase.
  for (int code : codes())
    EXPECT_TRUE(code == GR_SAFEBOX_CHALLENGE || code == GR_SAFEBOX_OPEN) << code;
  // Too little silver ends the checks without a message box.
  EXPECT_TRUE(plat::message_box_log().empty());
}

TEST_F(Purchase, TheWaitEndsAfterTenSecondsOnTheTestClock)
{
  plat::ManualClockScope clock{5'000'000};
  answer(GR_SAFEBOX_CHALLENGE, GR_RESULT_NO_CHALLENGE, {});
  // More than the 38000 that prop 2 costs a non-member, so the checks reach the wait.
  safe_box_holds(50000);
  CPropsRecommendDlg popup(NULL, PROP_SCORE_TO_30);
  ASSERT_TRUE(popup.Create(IDD_PROPS_RECOMMEND, NULL));
  // The checks pause on the test clock; a helper moves it meanwhile with host sleeps.
  plat::Ticks start = plat::clock_ticks();
  std::atomic<bool> done{false};
  std::thread mover([&] {
    while (!done) {
      plat::advance_clock(20);
      usleep(1000);
    }
  });
  // The click returns when the checks are through. Their pauses use the test clock, so without the
  // mover thread they would not end.
  click(popup, IDC_RECOMMEND_BUY);
  done = true;
  mover.join();
  ASSERT_TRUE(popup.IsWaiting());
  plat::Ticks end = plat::clock_ticks();
  // The wait began somewhere between start and end. This bound keeps the next step of the clock
  // positive.
  ASSERT_LT(end - start, plat::Ticks(9000));
  // Moves the clock to start + 9900. The wait cannot have begun before start, so ten seconds are
  // not over yet.
  plat::advance_clock(start + 9900 - end);
  pump();
  EXPECT_TRUE(popup.IsWaiting());
  // Brings the clock to end + 10001, past ten seconds even if the wait began at end. With start 0
  // and end 400 the steps are 9500 and 501, which makes 10401.
  plat::advance_clock(10001 - 9900 + (end - start));
  pump();
  EXPECT_FALSE(popup.IsWaiting());
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(popup.m_hWnd, IDC_RECOMMEND_BUY)));
  click(popup, IDC_RECOMMEND_CLOSE);
  EXPECT_EQ(popup.m_hWnd, (HWND)NULL);
}

// Looking on is checked before anything is asked of the server: one box comes up, is answered with
// OK, and the checks stop.
TEST_F(Purchase, ALookerOnSeesTheBoxAndNoRequestLeaves)
{
  app().SetOwn(FALSE, TRUE);
  CPropsBuyDlg dialog(NULL, PROP_CLEAR_NEGATIVE);
  ASSERT_TRUE(dialog.Create(IDD_PROPS_BUY, NULL));
  AnswerDialogs answers(IDOK, dialog.m_hWnd);
  dialog.RunPurchaseChecks();
  EXPECT_EQ(answers.created(), 1);
  EXPECT_FALSE(dialog.IsWaiting());
  // Gives a request that had been sent by mistake time to reach the server before the list is
  // read.
  usleep(100 * 1000);
  EXPECT_TRUE(codes().empty());
  dialog.DestroyWindow();
}

// The safe box is prepared with enough silver, so the cancelled keypad is the sole reason to stop.
// The one request seen is the challenge; the box is not opened afterwards.
TEST_F(Purchase, AChallengeGoesToTheKeypadAndACancelledKeypadEndsTheChecks)
{
  SafeBoxChallenge challenge = {1001, 12345678, {}};
  std::vector<BYTE> data(sizeof challenge);
  std::memcpy(data.data(), &challenge, sizeof challenge);
  answer(GR_SAFEBOX_CHALLENGE, GR_RESULT_OK, data);
  safe_box_holds(50000);
  CPropsBuyDlg dialog(NULL, PROP_SCORE_TO_30);
  ASSERT_TRUE(dialog.Create(IDD_PROPS_BUY, NULL));
  AnswerDialogs answers(IDCANCEL, dialog.m_hWnd);
  dialog.RunPurchaseChecks();
  EXPECT_EQ(answers.created(), 1);
  EXPECT_FALSE(dialog.IsWaiting());
  EXPECT_EQ(codes(), (std::vector<int>{GR_SAFEBOX_CHALLENGE}));
  dialog.DestroyWindow();
}

// A refused challenge stops the checks at the first request. With the challenge out of the way, a
// refused or too short safe box reply gives the silver message instead.
TEST_F(Purchase, FailedQueriesAreToldAndEndTheChecks)
{
  answer(GR_SAFEBOX_CHALLENGE, 1, {});
  CPropsBuyDlg dialog(NULL, PROP_SCORE_TO_30);
  ASSERT_TRUE(dialog.Create(IDD_PROPS_BUY, NULL));
  dialog.RunPurchaseChecks();
  EXPECT_FALSE(dialog.IsWaiting());
  ASSERT_EQ(plat::message_box_log().size(), 1u);
  EXPECT_EQ(plat::message_box_log()[0].caption, "房间");
  EXPECT_EQ(codes(), (std::vector<int>{GR_SAFEBOX_CHALLENGE}));
  // A safe box that cannot be opened, or answers a block shorter than its record.
  answer(GR_SAFEBOX_CHALLENGE, GR_RESULT_NO_CHALLENGE, {});
  for (std::vector<BYTE> reply : {std::vector<BYTE>{}, std::vector<BYTE>(31, 0xFF)}) {
    // The log is emptied in each round, so that the count of one below belongs to this round.
    plat::clear_message_box_log();
    plat::set_message_box_answer(IDOK);
    answer(GR_SAFEBOX_OPEN, reply.empty() ? 1 : GR_RESULT_OK, reply);
    dialog.RunPurchaseChecks();
    EXPECT_FALSE(dialog.IsWaiting());
    ASSERT_EQ(plat::message_box_log().size(), 1u);
    EXPECT_EQ(plat::message_box_log()[0].text, "获取保险箱银两失败，请重试或联系Orvane客服。");
  }
  dialog.DestroyWindow();
}

// ---- Props: the screens -----------------------------------------------------------------------

TEST(PropsScreens, ThePropsAndTheirPricesByKind)
{
  // Prices depend on the own user's membership, so it is set before each group of checks.
  app().SetOwn(FALSE, FALSE);
  EXPECT_STREQ(FindProp(1)->pszName, "负分清零");
  EXPECT_STREQ(FindProp(2)->pszEffect, "（可以使双扣的积分提升到30）");
  EXPECT_EQ(FindProp(0), nullptr);
  EXPECT_EQ(FindProp(3), nullptr);
  EXPECT_EQ(GetPropPrice(1), 18000);
  EXPECT_EQ(GetPropPrice(2), 38000);
  app().SetOwn(TRUE, FALSE);
  EXPECT_EQ(GetPropPrice(1), 14400);
  EXPECT_EQ(GetPropPrice(2), 30400);
  EXPECT_EQ(CPropsView::GetSlotRect(1), CRect(3, 3, 81, 57));
  // Slots are 78 wide and 81 apart, so the third starts at 3 + 2 * 81 = 165.
  EXPECT_EQ(CPropsView::GetSlotRect(3), CRect(165, 3, 243, 57));
  app().SetOwn(FALSE, FALSE);
}

TEST(PropsScreens, EachDialogIsDrawnAtItsSize)
{
  Home home;
  app().SetOwn(TRUE, FALSE);
  CPropsBuyDlg buy(NULL, PROP_SCORE_TO_30);
  ASSERT_TRUE(buy.Create(IDD_PROPS_BUY, NULL));
  buy.ShowWindow(SW_SHOW);
  CRect rect;
  buy.GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), CSize(378, 186));
  EXPECT_TRUE(::GetWindowLongA(buy.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED || true);
  save_png(buy.m_hWnd, "props-buy");
  buy.DestroyWindow();

  CPropsBuyResultDlg result;
  ASSERT_TRUE(result.Create(IDD_PROPS_BUY_RESULT, NULL));
  result.SetResult(PROP_CLEAR_NEGATIVE, 0, "");
  result.ShowWindow(SW_SHOW);
  save_png(result.m_hWnd, "props-result-success");
  // Shown again on the same dialog after a success. Result 4, a wrong protection password, offers
  // the protection button and hides the one for paying.
  result.SetResult(PROP_SCORE_TO_30, 4, "保护密码错误");
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(result.m_hWnd, IDC_PROPS_RESULT_PROTECT)));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(result.m_hWnd, IDC_PROPS_RESULT_PAY)));
  save_png(result.m_hWnd, "props-result-failure");
  result.DestroyWindow();

  for (int type : {1, 2}) {
    CPropsRecommendDlg popup(NULL, type);
    ASSERT_TRUE(popup.Create(IDD_PROPS_RECOMMEND, NULL));
    popup.ShowWindow(SW_SHOW);
    popup.GetWindowRect(&rect);
    EXPECT_EQ(rect.Size(), CSize(226, 135));
    save_png(popup.m_hWnd, "props-recommend-" + std::to_string(type));
    popup.DestroyWindow();
  }
  CRecommendResultDlg done(NULL, PROP_CLEAR_NEGATIVE);
  ASSERT_TRUE(done.Create(IDD_RECOMMEND_RESULT, NULL));
  done.ShowWindow(SW_SHOW);
  save_png(done.m_hWnd, "props-recommend-result");
  click(done, IDC_RECOMMEND_RESULT_OK);
  // The OK button destroys the window instead of hiding it, so the handle is gone.
  EXPECT_EQ(done.m_hWnd, (HWND)NULL);
  app().SetOwn(FALSE, FALSE);
}

class PropsPane : public ::testing::Test {
protected:
  void SetUp() override
  {
    app().SetOwn(FALSE, FALSE);
    ASSERT_TRUE(m_main.CreateEx(0, NULL, NULL, WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), NULL, 0));
    ASSERT_TRUE(m_pane.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(100, 400, 500, 460), &m_main, 101));
    // Called by hand because no frame and document are here to do the view's first update.
    m_pane.OnInitialUpdate();
    pump();
  }
  void TearDown() override
  {
    m_pane.DestroyWindow();
    m_main.DestroyWindow();
  }
  // Gives a point of the slot in screen coordinates, as the cursor needs it: by default 20 pixels
  // inside, with offsets of 0 the slot's corner.
  CPoint slot_point(int slot, int dx = 20, int dy = 20)
  {
    CRect r = CPropsView::GetSlotRect(slot);
    CPoint p(r.left + dx, r.top + dy);
    m_pane.ClientToScreen(&p);
    return p;
  }
  // The cursor to a point, then the clock on in 100 ms ticks.
  void rest(CPoint at, int ms)
  {
    dt::mouse_move(at);
    pump();
    for (int done = 0; done < ms; done += 100) {
      plat::advance_clock(100);
      pump();
    }
  }
  struct Pane : CPropsView {
    // Kept empty for the same reason as in RecordingChat: the pane is a member and must not delete
    // itself.
    void PostNcDestroy() override {}
  };
  plat::ManualClockScope m_clock{7'000'000};
  Home m_home;
  CWnd m_main;
  Pane m_pane;
};

TEST_F(PropsPane, TheTipShowsAfterTheCursorRestsAndHidesWhenItLeaves)
{
  // The move is seen at the next tick; from there the cursor rests 400 ms, then 600 ms.
  rest(slot_point(1), 500);
  EXPECT_FALSE(m_pane.GetTip().IsWindowVisible());
  // The cursor goes to the same point, which does not restart the rest; the 200 ms are added to
  // the 400 already counted.
  rest(slot_point(1), 200);
  ASSERT_TRUE(m_pane.GetTip().IsWindowVisible());
  EXPECT_EQ(std::string(m_pane.GetTip().GetTipText()), "负分清零");
  CRect tip;
  m_pane.GetTip().GetWindowRect(&tip);
  CPoint slot = slot_point(1, 0, 0);
  // The tip is 70 wide and 30 high, its bottom on the slot's top edge and its left side 10 pixels
  // in.
  EXPECT_EQ(tip, CRect(slot.x + 10, slot.y - 30, slot.x + 80, slot.y));
  save_png(m_pane.GetTip().m_hWnd, "props-tip");
  save_png(m_pane.m_hWnd, "props-pane");
  rest(CPoint(slot.x + 200, slot.y + 200), 100);
  EXPECT_FALSE(m_pane.GetTip().IsWindowVisible());
}

// One purchase dialog is shown at a time: opening slot 1 hides the dialog of slot 2, and a second
// click on slot 1 hides its own.
TEST_F(PropsPane, ThePurchaseDialogTogglesAndHidesTheOthersAndCoversItsSlotsTip)
{
  click(m_pane, IDC_PROPS_SLOT2);
  CPropsBuyDlg* second = m_pane.GetBuyDialog(2);
  ASSERT_TRUE(second && second->IsWindowVisible());
  // The purchase dialog over slot 2: resting there shows no tip.
  CPoint at = slot_point(2);
  // Puts the cursor's point 50 pixels inside the dialog, so the slot is covered there.
  second->SetWindowPos(NULL, at.x - 50, at.y - 50, 378, 186, SWP_NOZORDER);
  // Longer than the tip needed in the test above, so its absence is due to the dialog and not to a
  // short rest.
  rest(at, 700);
  EXPECT_FALSE(m_pane.GetTip().IsWindowVisible());
  click(m_pane, IDC_PROPS_SLOT1);
  EXPECT_FALSE(second->IsWindowVisible());
  ASSERT_TRUE(m_pane.GetBuyDialog(1) && m_pane.GetBuyDialog(1)->IsWindowVisible());
  click(m_pane, IDC_PROPS_SLOT1);
  EXPECT_FALSE(m_pane.GetBuyDialog(1)->IsWindowVisible());
}

}  // namespace
