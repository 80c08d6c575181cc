// The game's right-hand panes. The chat pane's game lines as markup, its send against a scripted
// server (no input history, the 2000 ms rule on the test clock), its link clicks and the chat
// lines it hands to the table pane; the player pane's look-at-cards item and the answers it
// sends, keeps and writes to the chat, from the menu and from the request popup; the operations
// pane's layout, background and commands; and the panes in their cells of the real main frame,
// with a picture of each.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeGameServer.h"
#include "afx/CDocument.h"
#include "framework/CGameDoc.h"
#include "framework/CGameTableView.h"
#include "framework/CPlayerAskDlg.h"
#include "game/CCardApp.h"
#include "game/CChatBubbleHost.h"
#include "game/CChatView.h"
#include "game/CGameSetDlg.h"
#include "game/CMainFrame.h"
#include "game/COperateView.h"
#include "game/CPlayerView.h"
#include "game/CPopupOwner.h"
#include "game/CTableView.h"
#include "game/FrameTestApp.h"
#include "game/GameTestApp.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "net/COskSocket.h"
#include "plat/clock.h"
#include "plat/display_test.h"
#include "plat/path.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"
#include "win/skinpp.h"

// Drives the chat, player and operations panes with window messages and hand-built notification
// blocks, then checks the chat lines they append, the requests a fake server has received, and
// pixels or window positions. The tests share one application object, so each fixture seats the
// users afresh before a test. GamePanes builds new panes in a light frame and a new server
// connection for each test, while GameFrame keeps one main frame for its whole suite. The windows
// live on the test's own thread, so posted messages and timers take effect when a test pumps the
// queue or a modal loop runs.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
namespace fs = std::filesystem;

namespace {

// User 1001 at table 3, chair 1 of room 7; robots at the other chairs, one with a second name;
// two lookers-on, one behind the own chair and one behind chair 2.
class TestCardApp : public gametest::FrameTestApp {
public:
  // Writes the test's own values over what the base class seats. Tests call it again in mid-run to
  // change the room flags or the look-on state, so it must leave a complete state each time.
  void Seat(int nRoomFlags2 = 0, BOOL bLookOn = FALSE)
  {
    FrameTestApp::Seat(1);
    m_enterInfo.nRoomFlags2 = nRoomFlags2;
    SetLookOn(bLookOn);
    // The seats and both lookers-on must name the same table, 3.
    for (int c = 0; c < 4; c++)
      m_seats[c].nTableNo = 3;
    snprintf(m_seats[2].szName2, sizeof m_seats[2].szName2, "小二");
    // The whole array is cleared before two records are filled, so marks a test left there, such
    // as nUnwelcome, do not reach the next one.
    for (int i = 0; i < 64; i++)
      m_lookOns[i] = UserRecord{};
    const struct {
      int id;
      const char* name;
      int chair;
    } lookers[2] = {{3001, "观众甲", 1}, {3002, "观众乙", 2}};
    for (int i = 0; i < 2; i++) {
      m_lookOns[i].nUserID = lookers[i].id;
      m_lookOns[i].nChair = lookers[i].chair;
      m_lookOns[i].nTableNo = 3;
      m_lookOns[i].nLookOn = 1;
      snprintf(m_lookOns[i].szName, sizeof m_lookOns[i].szName, "%s", lookers[i].name);
    }
    // Puts back the default settings, for instance after a test has set nRejectKanPaiAsk.
    GetGameSettings() = GameSettings{};
  }
  // Gives tests write access to the seat records, for a mark that Seat has no parameter for.
  UserRecord* Seats() { return m_seats; }
};

TestCardApp& app()
{
  // Created at the first call and not deleted, so no destructor runs at exit after things it may
  // still refer to.
  static TestCardApp* a = new TestCardApp;
  return *a;
}

// Runs the thread's messages for about ms milliseconds of host time, or until done().
bool pump_until(const std::function<bool()>& done, int ms)
{
  // The count adds up the sleeps and leaves out the time spent in message handlers, so the real
  // wait can be longer. With ms at 0 the queue is still emptied once.
  for (int waited = 0; waited <= ms; waited += 2) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    // Asked after the queue is empty, so the condition sees the effect of the messages just
    // dispatched.
    if (done())
      return true;
    usleep(2000);
  }
  // The last round ended with a sleep, in which another thread may have met the condition.
  return done();
}
void pump(int ms)
{
  // The condition is never met, so the full time passes: ms of 10 gives six rounds, at 0, 2, 4, 6,
  // 8 and 10.
  pump_until([] { return false; }, ms);
}

std::string png_path(const std::string& name)
{
  // The name alone tells the pictures apart, so a second picture under the same name replaces the
  // first.
  return (fs::temp_directory_path() / ("vrak-" + name + ".png")).string();
}

// Paints the window and its children at once, lets the messages that follow run, and then reads
// the pixels. The PNG is for a person to look at; tests check the returned pixels.
dt::Pixels snapshot(CWnd& wnd, const std::string& name)
{
  wnd.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump(30);
  dt::Pixels pixels;
  dt::window_pixels(wnd.GetSafeHwnd(), &pixels);
  dt::write_png(pixels, png_path(name));
  return pixels;
}

// A notification block built at offsets.
struct Block {
  // All bytes start at zero, so fields a test leaves out read as 0 and texts find their end stop
  // behind them.
  explicit Block(size_t n) : bytes(n, 0) {}
  // Copies byte by byte, so the offset needs no alignment. The four bytes must lie inside the
  // block. It returns the block itself so that calls can be chained.
  Block& i32(size_t at, int32_t v)
  {
    std::memcpy(&bytes[at], &v, 4);
    return *this;
  }
  // Copies no end stop. The text ends at the next zero byte of the block, or at the end of the
  // data when a test fills it up on purpose.
  Block& text(size_t at, const char* t)
  {
    std::memcpy(&bytes[at], t, strlen(t));
    return *this;
  }
  const void* data() const { return bytes.data(); }
  int size() const { return int(bytes.size()); }
  std::vector<uint8_t> bytes;
};

// Reads a 32-bit value out of a request. When fewer than four bytes remain at the offset the
// result is 0 and nothing is read past the end.
int32_t word(const std::vector<BYTE>& data, size_t offset)
{
  int32_t v = 0;
  if (offset + 4 <= data.size())
    std::memcpy(&v, &data[offset], 4);
  return v;
}

// The table pane as the chat pane sees it: it records the membership page and the chat lines it
// is handed. It has no window.
class RecordingTable : public CGameTableView, public CPopupOwner, public CChatBubbleHost {
public:
  // The base class wants a dialog template, but no window is made from it here; the object is just
  // a receiver for calls.
  RecordingTable() : CGameTableView(IDD_TABLE_VIEW) {}
  CWnd* GetPopupAnchor() override { return this; }
  void ResetForNextGame() override {}
  void OpenMembershipPage() override { membershipPages++; }
  // The prefix records which of the two bubble calls was used, so a chat text sent down the room
  // path would show up as a difference.
  void ShowChatBubble(int nUserID, LPCTSTR pszText) override
  {
    bubbles.push_back("table:" + std::to_string(nUserID) + ":" + pszText);
  }
  void ShowRoomChatBubble(int nUserID, LPCTSTR pszLine) override
  {
    bubbles.push_back("room:" + std::to_string(nUserID) + ":" + pszLine);
  }
  int membershipPages = 0;
  std::vector<std::string> bubbles;
};

// The main window for the panes tested on their own: it answers the panes the test gives it.
class TestFrame : public CGameFrameWnd {
public:
  // The getters answer null until the fixture has created a pane, and again once it has started to
  // take the panes down.
  CGameChatView* GetChatView() override { return pChat; }
  CGamePlayerView* GetPlayerView() override { return pPlayers; }
  CGameTableView* GetTableView() override { return pTable; }
  CGameChatView* pChat = nullptr;
  CGamePlayerView* pPlayers = nullptr;
  CGameTableView* pTable = nullptr;
};

// Keeps a copy of each markup line on its way into the chat box. The line is then passed on, so
// the box is filled as in the game and both can be checked.
class TestChatView : public CChatView {
public:
  // An MFC view deletes itself at this point. This one is a member of the fixture, so that must
  // not happen.
  void PostNcDestroy() override {}
  // Joins the lines with a bar after each, then forgets them, so a call reports what came since
  // the call before. Two lines a and b give "a|b|", and no lines give an empty string.
  std::string lines()
  {
    std::string all;
    for (auto& l : m_lines)
      all += l + "|";
    m_lines.clear();
    return all;
  }

protected:
  afx_msg LRESULT OnAppendSeen(WPARAM wParam, LPARAM lParam)
  {
    // The text is copied here, before the framework's handler gets the pointer. A null pointer is
    // recorded as an empty line.
    m_lines.push_back(wParam ? (const char*)wParam : "");
    return CGameChatView::OnChatAppend(wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
  std::vector<std::string> m_lines;
};

// The derived class's map is searched before its base's, which is what lets OnAppendSeen see the
// message first.
BEGIN_MESSAGE_MAP(TestChatView, CChatView)
  ON_MESSAGE(WM_GAME_CHAT_APPEND, OnAppendSeen)
END_MESSAGE_MAP()

class TestPlayerView : public CPlayerView {
public:
  // The object belongs to the fixture or the test, so the view must not delete itself with its
  // window.
  void PostNcDestroy() override {}
  // Stands in for opening the menu on a list row: the menu command acts on the user kept here.
  void SetMenuUser(DWORD dwUser) { m_dwMenuUser = dwUser; }
};

// A loaded user menu whose item texts can be read back.
class TestMenu : public COwnerMenu {
public:
  // Finds the menu that holds the command, which may be a submenu, and reads the text from the
  // owner-draw record. A command that is not found gives an empty string.
  std::string TextOf(UINT nID)
  {
    int pos = -1;
    COwnerMenu* holder = FindMenuOf(nID, pos);
    OwnerMenuItem* item = holder ? holder->GetItemRecord(pos) : nullptr;
    return item ? ToAnsi(item->strText) : "";
  }
};

// A private program folder with the project's skins, and a scripted game server the
// application's connection talks to.
class PanesBase : public ::testing::Test {
protected:
  static void SetUpHome()
  {
    // A filled s_root means the suite already has its folder, so calling this from each SetUp
    // costs nothing after the first time.
    if (!s_root.empty())
      return;
    // mkdtemp writes the real name over the six X characters, so the pattern has to be a writable
    // array.
    char pattern[] = "/tmp/vrak-panes-XXXXXX";
    s_root = mkdtemp(pattern);
    fs::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", s_root + "/skins");
    // Set before the folders are reset and before the skin is loaded, so that both steps find the
    // private folder.
    setenv("VRAK_HOME", s_root.c_str(), 1);
    plat::reset_folders();
    app().Seat();
    app().GetCardSkin().LoadSkin();
  }
  static void TearDownTestSuite()
  {
    std::error_code ec;
    // This removes the link to the skins and not the project folder it points to. With the error
    // code passed in, a failure does not throw.
    fs::remove_all(s_root, ec);
    // The string is shared by both fixtures. Emptying it makes the next suite's SetUpHome create a
    // folder of its own.
    s_root.clear();
  }
  void ConnectServer()
  {
    RegisterSocketWindowClass();
    m_server = std::make_unique<testutil::FakeGameServer>(kDefaultServerKey);
    CCardConnection& conn = app().GetCardConnection();
    conn.InitCodec();
    // The connection reports to the test's thread, so its notices are handled when the test pumps
    // messages.
    conn.SetNotifyThreadId(::GetCurrentThreadId());
    int reason = 0;
    // A failed ASSERT leaves just this function and not its caller, which is why SetUp makes this
    // call last.
    ASSERT_TRUE(conn.Connect("", "127.0.0.1", m_server->port(), &reason));
    // Waits until the server has the greeting, so that no test sends its first request before the
    // connection has got that far.
    ASSERT_TRUE(m_server->wait_greeting());
  }
  void DisconnectServer()
  {
    // The client side closes first and its remaining messages are run; the server it was talking
    // to goes last.
    app().GetCardConnection().Disconnect();
    pump(10);
    m_server.reset();
  }
  // The requests of a code the server has received so far.
  std::vector<testutil::ReceivedRequest> received(int nCode, size_t nAtLeast = 0)
  {
    // The wait counts requests of whatever code, while the result holds those of nCode alone. A
    // caller must therefore count the other requests sent before. With nAtLeast at 0 it returns
    // what is there now, without waiting.
    if (nAtLeast)
      m_server->wait_requests(nAtLeast, 3000);
    std::vector<testutil::ReceivedRequest> out;
    for (auto& r : m_server->requests())
      if (r.code == nCode)
        out.push_back(r);
    return out;
  }

  static inline std::string s_root;
  std::unique_ptr<testutil::FakeGameServer> m_server;
};

// The chat and player panes on their own, in a test frame with a recording table pane.
class GamePanes : public PanesBase {
protected:
  void SetUp() override
  {
    SetUpHome();
    app().Seat();
    // The start information lives in the shared application and would otherwise carry over from
    // the test before.
    app().GetInfoBox().Reset();
    m_pSavedMain = app().m_pMainWnd;
    m_pFrame = new TestFrame;
    ASSERT_TRUE(m_pFrame->Create(NULL, "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 520)));
    // Stops the frame's watch timer, so it cannot fire while a test pumps messages.
    m_pFrame->KillTimer(TIMER_HALL_WATCH);
    app().m_pMainWnd = m_pFrame;
    // The table is known to the frame before the chat pane exists, so the pane can find it from
    // the start.
    m_pFrame->pTable = &m_table;
    ASSERT_TRUE(m_chat.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 210, 370, 500), m_pFrame, 101));
    m_pFrame->pChat = &m_chat;
    m_chat.OnInitialUpdate();
    // Sends the size explicitly so the layout runs with known numbers, after OnInitialUpdate and
    // before the pane is told that the game was entered.
    m_chat.SendMessage(WM_SIZE, 0, MAKELPARAM(370, 290));
    m_chat.SendMessage(WM_GAME_ENTERED);
    // Throws away whatever the pane wrote while starting, so each test begins with no recorded
    // lines.
    m_chat.lines();
    ASSERT_TRUE(m_players.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 370, 200), m_pFrame, 102));
    m_pFrame->pPlayers = &m_players;
    m_players.OnInitialUpdate();
    m_players.SendMessage(WM_SIZE, 0, MAKELPARAM(370, 200));
    m_players.SendMessage(WM_GAME_ENTERED);
    ConnectServer();
  }
  void TearDown() override
  {
    DisconnectServer();
    // The frame forgets the panes before their windows go, so messages during the teardown find
    // null and not a destroyed pane.
    m_pFrame->pChat = nullptr;
    m_pFrame->pPlayers = nullptr;
    m_pFrame->pTable = nullptr;
    m_chat.DestroyWindow();
    m_players.DestroyWindow();
    m_pFrame->DestroyWindow();  // deletes itself
    app().m_pMainWnd = m_pSavedMain;
  }
  // The own hand on the table holds n cards.
  void OwnHand(gametest::TestTable& table, CCardBoard& cards, int n)
  {
    // The table keeps a pointer to the caller's board, so the board must outlive its use through
    // the table.
    table.pCards = &cards;
    // The hand has 27 places, and -1 marks an empty one, so n may be 0 to 27. The cards get the
    // numbers 0, 4, 8 and so on; n of 3 gives 0, 4, 8 and 24 empty places.
    std::vector<int> ids(27, -1);
    for (int i = 0; i < n; i++)
      ids[i] = i * 4;
    cards.SetHand(3, n, ids.data());
  }

  TestFrame* m_pFrame = nullptr;
  CWnd* m_pSavedMain = nullptr;
  RecordingTable m_table;
  TestChatView m_chat;
  TestPlayerView m_players;
};

// ---- Chat pane ------------------------------------------------------------------------------

TEST_F(GamePanes, TheGameLinesAreWrittenAsTheirMarkupAndShortOrStrangeDataWriteNone)
{
  // ShowRoundStart takes no data, so the values it writes are put into the information box first.
  auto start = [](int bout, int stake, int lead) {
    GameStartInfo info = {};
    info.nBoutNumber = bout;
    info.nScoreStake = stake;
    info.nFirstLeadChair = lead;
    info.nRevealCard = -1;
    app().GetInfoBox().SetStartInfo(info);
  };
  // Lays out a permission record of 24 bytes: the player's ID at 0, the looker-on's at 16 and the
  // flag at 20.
  auto permission = [](int player, int watcher, int flag) {
    return Block(24).i32(0, player).i32(16, watcher).i32(20, flag);
  };
  // A 32-byte record for user 2002 at chair 2. The cases refer to this object, so it has to live
  // until the loop below has run them.
  Block started = Block(32).i32(0, 2002).i32(12, 2);
  struct Case {
    const char* what;
    std::function<void(CChatView&)> run;
    const char* expected;
  } cases[] = {
      {"bout start", [&](CChatView& v) { start(3, 50, 2), v.ShowRoundStart(); },
       "【第3局】基础分<c=255>50<>分,<c=255>机器人2<>先出\r\n|"},
      {"bout start with a lead chair outside 0..3", [&](CChatView& v) { start(3, 50, 4), v.ShowRoundStart(); }, ""},
      {"a player started, with the second name", [&](CChatView& v) { v.ShowPlayerStarted(started.data(), 32); },
       "<c=8421504> 机器人2[小二] 已经开始\r\n|"},
      {"a player started, in a hidden-table room the plain name",
       [&](CChatView& v) {
         // The room flag is on for this one call. The second Seat takes it back, since the later
         // cases use the same application.
         app().Seat(ROOM_FLAG2_HIDDEN_TABLE);
         v.ShowPlayerStarted(started.data(), 32);
         app().Seat();
       },
       "<c=8421504> 机器人2 已经开始\r\n|"},
      {"a started notification shorter than its record", [&](CChatView& v) { v.ShowPlayerStarted(started.data(), 31); },
       ""},
      {"a started user who is not at the table",
       [&](CChatView& v) {
         Block b = Block(32).i32(0, 777);
         v.ShowPlayerStarted(b.data(), 32);
       },
       ""},
      {"looking allowed",
       [&](CChatView& v) {
         Block b = permission(1001, 3001, 1);
         v.ShowLookCardsPermission(b.data(), b.size());
       },
       " <c=2906200>自己允许观众甲看牌 \r\n|"},
      {"looking forbidden",
       [&](CChatView& v) {
         Block b = permission(1001, 3001, 0);
         v.ShowLookCardsPermission(b.data(), b.size());
       },
       " <c=2906200>自己禁止观众甲看牌 \r\n|"},
      {"a permission record shorter than its layout",
       [&](CChatView& v) {
         // Passing 23 of the 24 bytes shows that the length is checked against the whole record,
         // although the IDs are all there.
         Block b = permission(1001, 3001, 1);
         v.ShowLookCardsPermission(b.data(), b.size() - 1);
       },
       ""},
      {"member skill writes nothing",
       [&](CChatView& v) {
         Block b = Block(68).i32(0, 1).i32(4, 2002).i32(36, 10);
         // The seat's mark is set for this one call and cleared after it, because the cases share
         // the seats.
         app().Seats()[2].nFlags = 1;
         v.OnMemberSkill(b.data(), b.size());
         app().Seats()[2].nFlags = 0;
       },
       ""},
  };
  for (const Case& c : cases) {
    // The cases run in order on one pane. Reading the lines empties the record, so each case is
    // compared with its own output.
    c.run(m_chat);
    EXPECT_EQ(m_chat.lines(), c.expected) << c.what;
  }
}

TEST_F(GamePanes, TheHandlerWritesTheGameLinesIntoTheChatPane)
{
  // Here the records go in where the server's notices arrive, so the way from the handler through
  // the frame to the chat pane is covered, and not just the pane's methods.
  CCardNotifyHandler& handler = app().GetCardNotifyHandler();
  GameStartInfo info = {};
  info.nBoutNumber = 1;
  info.nScoreStake = 2;
  // Chair 1 is the own chair, so the line names the leading player as 自己 and not by name.
  info.nFirstLeadChair = 1;
  info.nRevealCard = -1;
  handler.DispatchNotify(GN_GAME_START, &info, sizeof info);
  PlayerStartedNotify started = {};
  started.head.nUserID = 2003;
  started.head.nChair = 3;
  handler.DispatchNotify(GN_PLAYER_STARTED, &started, sizeof started);
  LookCardsAnswerNotify answer = {};
  // The answer comes from another player, so the line names user 2002 and the looker-on behind
  // that player's chair.
  answer.nPlayerUserID = 2002;
  answer.nWatcherUserID = 3002;
  answer.bAllowed = 1;
  handler.DispatchNotify(GN_LOOK_CARDS_ANSWER, &answer, sizeof answer);
  EXPECT_EQ(m_chat.lines(), "【第1局】基础分<c=255>2<>分,<c=255>自己<>先出\r\n|"
                            "<c=8421504> 机器人3 已经开始\r\n|"
                            " <c=2906200>机器人2允许观众乙看牌 \r\n|");
  // The box holds the text as displayed: the colour tags of the appended line are gone and just
  // the words remain.
  CString shown;
  m_chat.GetChatBox().GetWindowText(shown);
  EXPECT_NE(std::string(shown).find("【第1局】基础分2分,自己先出"), std::string::npos) << (LPCTSTR)shown;
}

TEST_F(GamePanes, ASentLineGoesAsRoomChatLeavesNoHistoryAndWaitsTwoSeconds)
{
  // The clock moves when the test moves it, so the waiting time can be checked to the millisecond.
  plat::ManualClockScope clock(100000);
  CComboBox& input = m_chat.GetInputBox();
  input.SetWindowText("大家好");
  m_chat.SendMessage(WM_COMMAND, IDOK);
  auto sent = received(GR_ROOM_CHAT, 1);
  ASSERT_EQ(sent.size(), 1u);
  // The text starts at byte 48. Three characters of two bytes each and the end stop make the 7.
  ASSERT_GE(sent[0].data.size(), 48u + 7);
  EXPECT_STREQ(reinterpret_cast<const char*>(&sent[0].data[48]), "大家好");
  EXPECT_EQ(word(sent[0].data, 0), 1001);
  CString left;
  input.GetWindowText(left);
  EXPECT_STREQ(left, "");
  EXPECT_EQ(input.GetCount(), 0) << "the line is not in the drop-down list";

  input.SetWindowText("再来");
  // At 1999 ms the send is held back. One millisecond later it goes through, which also shows that
  // the refused attempt did not start a new wait.
  plat::advance_clock(1999);
  m_chat.SendMessage(WM_COMMAND, IDOK);
  input.GetWindowText(left);
  EXPECT_STREQ(left, "再来") << "too soon: the text stays";
  plat::advance_clock(1);
  m_chat.SendMessage(WM_COMMAND, IDOK);
  sent = received(GR_ROOM_CHAT, 2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&sent[1].data[48]), "再来");
  input.SetWindowText("");
  // Far more than the 2000 ms have passed, so the empty text is the one reason left for sending
  // nothing.
  plat::advance_clock(5000);
  m_chat.SendMessage(WM_COMMAND, IDOK);
  EXPECT_EQ(received(GR_ROOM_CHAT).size(), 2u) << "an empty box sends nothing";
}

TEST_F(GamePanes, OnlyAMembershipLinkOpensAPageAndTheTableGetsTheChatLinesItShows)
{
  struct Case {
    const char* link;
    int pages;
  } links[] = {{"点此成为会员吧", 1}, {"成为会员", 1}, {"http://www.vrak.test/", 0}, {"会员", 0}};
  // The link has to contain 成为会员, alone or inside a longer text; 会员 by itself is not enough. The
  // message is answered with 0 in each case.
  for (const Case& c : links) {
    m_table.membershipPages = 0;
    EXPECT_EQ(m_chat.SendMessage(WM_GAME_CHAT_LINK, (WPARAM)c.link, 0), 0);
    EXPECT_EQ(m_table.membershipPages, c.pages) << c.link;
  }

  // The two kinds of notice place their text differently: chat text starts at byte 48, room text
  // at byte 36.
  Block chat = Block(128).i32(0, 2002).text(48, "快点出牌呀，脑子转快点嘛。");
  m_chat.OnChatText(chat.data(), chat.size());
  Block room = Block(100).i32(0, 2003).i32(8, 8).text(36, "你好");
  m_chat.OnRoomText(room.data(), room.size());
  // The word at offset 8 is 2 here and 8 in the user's line above; this text reaches the chat box
  // but no bubble.
  Block system = Block(100).i32(8, 2).text(36, "公告\r\n");
  m_chat.OnRoomText(system.data(), system.size());
  // 47 and 35 are each one byte short of where the text begins. Neither call gives a bubble or a
  // line.
  m_chat.OnChatText(chat.data(), 47);
  m_chat.OnRoomText(room.data(), 35);
  std::vector<std::string> expected = {"table:2002:快点出牌呀，脑子转快点嘛。", "room:2003:你好"};
  EXPECT_EQ(m_table.bubbles, expected) << "a system text and short data reach no bubble";

  EXPECT_EQ(m_chat.lines(), " 机器人2说：<c=8421440>快点出牌呀，脑子转快点嘛。\r\n| 机器人3说：你好|公告\r\n|")
      << "the pane's own lines stay as the framework writes them";

  // Texts without their end stop at their field and at the data's end, on a character boundary.
  m_table.bubbles.clear();
  // Letters fill the block from byte 48 to its last byte, 127, with no zero among them. The text
  // must stop after 61 letters, before the lead byte placed at position 61, although more data
  // follows.
  Block full(128);
  full.i32(0, 2002);
  std::memset(&full.bytes[48], 'a', 80);
  full.bytes[48 + 61] = 0xB0;  // the lead byte of a character the field cannot hold
  m_chat.OnChatText(full.data(), full.size());
  // The data ends at byte 40, so the text has four bytes: abc and a lead byte whose second half is
  // not there. That half character is dropped.
  Block open(40);
  open.i32(0, 2003).i32(8, 8).text(36, "abc");
  open.bytes[39] = 0xC4;
  m_chat.OnRoomText(open.data(), open.size());
  expected = {"table:2002:" + std::string(61, 'a'), "room:2003:abc"};
  EXPECT_EQ(m_table.bubbles, expected);
  EXPECT_EQ(m_chat.lines(), " 机器人2说：<c=8421440>" + std::string(61, 'a') + "\r\n| 机器人3说：abc|")
      << "the chat box's lines too";
}

TEST(ChatViewText, StripResetTagsDropsOnlyResetPairs)
{
  // The return value says whether any text is left after the tags are dropped. A pair needs the
  // two signs side by side, so "<>>" keeps its last sign and "< >" stays whole.
  struct Case {
    const char* source;
    const char* result;
    BOOL copied;
  } cases[] = {
      {"你好<c=255>世界<>", "你好<c=255>世界", TRUE},
      {"a<>b", "ab", TRUE},
      {"<><z=3>", "<z=3>", TRUE},
      {"<><>", "", FALSE},
      {"", "", FALSE},
      {"<>>", ">", TRUE},
      {"< >", "< >", TRUE},
  };
  for (const Case& c : cases) {
    char out[64];
    // Filled with a letter so that the function has to write the end stop itself, also in the
    // cases where it answers FALSE.
    memset(out, 'x', sizeof out);
    EXPECT_EQ(CChatView::StripResetTags(c.source, out, strlen(c.source) + 1), c.copied) << c.source;
    EXPECT_STREQ(out, c.result) << c.source;
  }
  // A destination smaller than the text is cut before a character that would not fit.
  char small[4];
  // Four bytes hold three and the end stop. "a" and one two-byte character make exactly three;
  // after "ab" one byte is left, so the next character is dropped whole.
  EXPECT_TRUE(CChatView::StripResetTags("a你好", small, sizeof small));
  EXPECT_STREQ(small, "a你");
  EXPECT_TRUE(CChatView::StripResetTags("ab你好", small, sizeof small));
  EXPECT_STREQ(small, "ab");
}

TEST_F(GamePanes, TheFallbackChatPaneIsBareWhite)
{
  // Alone in the frame, so no other pane paints over it.
  m_chat.ShowWindow(SW_HIDE);
  m_players.ShowWindow(SW_HIDE);
  // Unlike the fixture's panes this one is on the heap, and as an MFC view it deletes itself when
  // its window is destroyed.
  CChatView2* pBare = new CChatView2;
  ASSERT_TRUE(pBare->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 80), m_pFrame, 103));
  dt::Pixels bare = snapshot(*pBare, "game-chat-fallback");
  EXPECT_EQ(bare.at(60, 40), RGB(255, 255, 255));
  EXPECT_FALSE(pBare->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << "no scroll bars";
  pBare->DestroyWindow();
}

// ---- Player pane ----------------------------------------------------------------------------

TEST_F(GamePanes, TheLookAtCardsItemFollowsTheUserTheSeatAndTheHand)
{
  gametest::TestTable table(1000, 700);
  CCardBoard cards;
  OwnHand(table, cards, 27);
  // The item can be used when the user looks on from behind the own chair, the own client is
  // playing and the own hand has cards. Behind another chair the looker-on is still named, but the
  // item is grey; the remaining cases show the plain text.
  struct Case {
    const char* what;
    DWORD user;
    BOOL allowed;
    BOOL ownLookOn;
    int hand;
    const char* text;
    BOOL enabled;
  } cases[] = {
      {"a looker-on behind the own chair", 3001, FALSE, FALSE, 27, "允许观众甲看牌", TRUE},
      {"an allowed looker-on behind the own chair", 3001, TRUE, FALSE, 27, "禁止观众甲看牌", TRUE},
      {"a looker-on behind another chair", 3002, FALSE, FALSE, 27, "允许观众乙看牌", FALSE},
      {"a seated player", 2002, FALSE, FALSE, 27, "允许看牌", FALSE},
      {"the own client looks on", 3001, FALSE, TRUE, 27, "允许看牌", FALSE},
      {"the own hand is empty", 3001, FALSE, FALSE, 0, "允许看牌", FALSE},
  };
  for (const Case& c : cases) {
    app().Seat(0, c.ownLookOn);
    // Sent again after the new seating, so the pane starts each case from the records as they now
    // are.
    m_players.SendMessage(WM_GAME_ENTERED);
    OwnHand(table, cards, c.hand);
    // The pane keeps its allowed users from one case to the next, so the set is rebuilt for each.
    m_players.GetAllowedWatchers().RemoveAll();
    if (c.allowed)
      m_players.GetAllowedWatchers().SetAt(c.user, c.user);
    m_players.SetMenuUser(c.user);
    // Adding the user items changes the menu's texts and states, so each case loads a menu of its
    // own.
    TestMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_USER_MENU));
    auto* popup = static_cast<COwnerMenu*>(menu.GetSubMenu(0));
    ASSERT_NE(popup, nullptr);
    m_players.AddUserMenuItems(m_players.GetList().FindItemByData(c.user), popup);
    EXPECT_EQ(menu.TextOf(ID_USER_ALLOW_LOOK), c.text) << c.what;
    // A command that is not in the menu gives all bits set, which would look like a grey item. The
    // text check before it tells the two apart.
    UINT state = popup->GetMenuState(ID_USER_ALLOW_LOOK, MF_BYCOMMAND);
    EXPECT_EQ((state & MF_GRAYED) == 0, c.enabled == TRUE) << c.what;
    menu.DestroyOwnerMenu();
  }
}

TEST_F(GamePanes, EachAnswerIsSentAndOnlyASentOneChangesTheWatchersAndTheChat)
{
  // Hands the pane an answer directly, with the user in the first parameter and the flag in the
  // second, without going through the menu or the popup.
  auto answer = [&](DWORD user, int flag) { m_players.SendMessage(WM_GAME_PLAYER_ANSWER, user, flag); };
  answer(3001, 1);
  answer(3001, 1);
  auto sent = received(GR_ALLOW_LOOK_CARDS, 2);
  ASSERT_EQ(sent.size(), 2u);
  // The request carries the own ID at 0, the looker-on's at 16 and the flag at 20, the same
  // offsets as in the permission record the chat pane reads.
  EXPECT_EQ(sent[0].data.size(), sizeof(AllowLookCardsRequest));
  EXPECT_EQ(word(sent[0].data, 0), 1001);
  EXPECT_EQ(word(sent[0].data, 16), 3001);
  EXPECT_EQ(word(sent[0].data, 20), 1);
  EXPECT_TRUE(m_players.HasAllowedWatcher(3001));
  EXPECT_EQ(m_players.GetAllowedWatchers().GetCount(), 1) << "allowing twice keeps one entry";
  EXPECT_EQ(m_chat.lines(), " <c=2906200>自己允许观众甲看牌 \r\n| <c=2906200>自己允许观众甲看牌 \r\n|");

  // User 3002 was not in the set. The request still goes out and the chat still gets its line; the
  // set keeps its one entry.
  answer(3002, 0);
  sent = received(GR_ALLOW_LOOK_CARDS, 3);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(word(sent[2].data, 16), 3002);
  EXPECT_EQ(word(sent[2].data, 20), 0);
  EXPECT_EQ(m_players.GetAllowedWatchers().GetCount(), 1) << "forbidding one who was not allowed changes nothing";
  EXPECT_EQ(m_chat.lines(), " <c=2906200>自己禁止观众乙看牌 \r\n|");

  // The menu's toggle forbids the allowed looker-on again.
  m_players.SetMenuUser(3001);
  // The command carries no flag. The pane takes it from the set: 3001 is in it, so the request
  // forbids, with a flag of 0, and the entry is removed.
  m_players.SendMessage(WM_COMMAND, ID_USER_ALLOW_LOOK);
  sent = received(GR_ALLOW_LOOK_CARDS, 4);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(word(sent[3].data, 20), 0);
  EXPECT_FALSE(m_players.HasAllowedWatcher(3001));
  EXPECT_EQ(m_chat.lines(), " <c=2906200>自己禁止观众甲看牌 \r\n|");

  // Without a connection the request fails: neither the set nor the chat changes.
  app().GetCardConnection().Disconnect();
  answer(3001, 1);
  EXPECT_FALSE(m_players.HasAllowedWatcher(3001));
  EXPECT_EQ(m_chat.lines(), "");
}

TEST_F(GamePanes, ALookersOnRequestShowsThePopupWhoseAgreementIsSentUnlessRequestsAreRefused)
{
  CCardNotifyHandler& handler = app().GetCardNotifyHandler();
  // A request from looker-on 3001 at table 3, chair 1, as Seat has placed them. It is used again
  // below, so the cases differ in the settings and the length alone.
  AskLookCardsNotify ask = {3001, 3, 1, 0};
  // Looks for a visible top-level window of this thread that has the agree button, since the popup
  // cannot be reached through the pane. It stops at the first match and gives NULL if there is
  // none.
  auto popup = [] {
    HWND found = NULL;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND h, LPARAM lParam) -> BOOL {
          if (::IsWindowVisible(h) && ::GetDlgItem(h, IDC_ASK_AGREE)) {
            *reinterpret_cast<HWND*>(lParam) = h;
            return FALSE;
          }
          return TRUE;
        },
        LPARAM(&found));
    return found;
  };

  // Refused by the setting, and from an unwelcome user: no popup.
  app().GetGameSettings().nRejectKanPaiAsk = 1;
  handler.DispatchNotify(GN_ASK_LOOK_CARDS, &ask, sizeof ask);
  // Each reason for refusing is taken back before the next is tried, so one of them at a time
  // keeps the popup away.
  app().GetGameSettings().nRejectKanPaiAsk = 0;
  app().GetLookOnRecord(0)->nUnwelcome = 1;
  handler.DispatchNotify(GN_ASK_LOOK_CARDS, &ask, sizeof ask);
  app().GetLookOnRecord(0)->nUnwelcome = 0;
  // Fifteen bytes are fewer than the record has, so this is refused for its length with no other
  // reason present.
  handler.DispatchNotify(GN_ASK_LOOK_CARDS, &ask, 15);
  // Gives a popup time to appear, so that finding none afterwards means something.
  pump(50);
  EXPECT_EQ(popup(), (HWND)NULL);

  handler.DispatchNotify(GN_ASK_LOOK_CARDS, &ask, sizeof ask);
  HWND h = NULL;
  ASSERT_TRUE(pump_until([&] { return (h = popup()) != NULL; }, 2000));
  ::PostMessageA(h, WM_COMMAND, IDC_ASK_AGREE, 0);
  // The user joins the set after the request has been sent, so waiting for that also waits for the
  // chat line checked below.
  ASSERT_TRUE(pump_until([&] { return m_players.HasAllowedWatcher(3001); }, 3000));
  auto sent = received(GR_ALLOW_LOOK_CARDS, 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(word(sent[0].data, 16), 3001);
  EXPECT_EQ(word(sent[0].data, 20), 1);
  EXPECT_EQ(m_chat.lines(), " <c=2906200>自己允许观众甲看牌 \r\n|");
  // Lets the popup close before the fixture destroys the pane, so it does not stay open into the
  // next test.
  pump_until([&] { return popup() == NULL; }, 3000);
}

// ---- Operations pane ------------------------------------------------------------------------

class TestOperateView : public COperateView {
public:
  void PostNcDestroy() override {}
  // Sets a size that the skin would otherwise give, so the layout can be tried with other numbers.
  void SetButtonSize(int w, int h)
  {
    m_nButtonWidth = w;
    m_nButtonHeight = h;
  }
  CButton& Button(int i) { return m_buttons[i]; }
};

TEST_F(GamePanes, TheOperationsButtonsAreSpacedEvenlyAtTheSkinsSize)
{
  // The pane is a local object, so its window has to be destroyed before the test ends.
  TestOperateView pane;
  ASSERT_TRUE(pane.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 50), m_pFrame, 104));
  pane.OnInitialUpdate();
  EXPECT_EQ(pane.GetButtonInterval(), 4) << "before the first skin";
  pane.LoadSkin();
  EXPECT_EQ(pane.GetButtonWidth(), 60);
  EXPECT_EQ(pane.GetButtonHeight(), 26);
  EXPECT_EQ(pane.GetButtonTopOffset(), 0);
  EXPECT_EQ(pane.GetButtonInterval(), 4);
  EXPECT_NE(pane.GetBackground(), (HBITMAP)NULL);
  EXPECT_NE(pane.GetCorner(), (HBITMAP)NULL);
  // The width left over is split into five gaps. For 300 and buttons of 60 that is (300 - 240) / 5
  // = 12, so the left edges are 12, 84, 156 and 228. The top is half the free height less one: (50
  // - 26) / 2 - 1 = 11. With a width of 0 the gap grows to 60.
  struct Case {
    int cx, cy, w, h;
    std::vector<int> lefts;
    int top;
  } cases[] = {
      {300, 50, 60, 26, {12, 84, 156, 228}, 11},
      {300, 50, 0, 26, {60, 120, 180, 240}, 11},
      {370, 52, 60, 26, {26, 112, 198, 284}, 12},
  };
  for (const Case& c : cases) {
    pane.SetButtonSize(c.w, c.h);
    // The layout works from the numbers passed in, so the pane's own window need not be resized
    // for each case.
    pane.LayOut(c.cx, c.cy);
    for (int i = 0; i < 4; i++) {
      CRect rc;
      pane.Button(i).GetWindowRect(&rc);
      pane.ScreenToClient(&rc);
      EXPECT_EQ(rc.left, c.lefts[i]) << c.cx << " " << c.w << " button " << i;
      EXPECT_EQ(rc.top, c.top) << c.cx;
      EXPECT_EQ(rc.Width(), c.w) << "a width of 0 gives no width";
      EXPECT_EQ(rc.Height(), c.h);
    }
  }
  // The cell of a small screen's right column is narrower than four buttons; the form view
  // still shows no scroll bars.
  pane.MoveWindow(0, 0, 183, 52);
  EXPECT_FALSE(pane.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  pane.DestroyWindow();
}

TEST_F(GamePanes, TheOperationsBackgroundIsPaintedOnlyUnderAMainWindowAndErasingAlwaysAnswersTrue)
{
  TestOperateView pane;
  ASSERT_TRUE(pane.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 50), m_pFrame, 104));
  pane.OnInitialUpdate();
  pane.LoadSkin();
  CRect client;
  pane.GetClientRect(&client);
  const int W = client.Width(), H = client.Height();  // the pane's border reaches over its rectangle
  // The pane erases into a bitmap in memory, so the pixels depend on this one message and not on
  // other windows or paints.
  CClientDC screen(&pane);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, W, H);
  CBitmap* pOld = dc.SelectObject(&bitmap);
  // Fills the bitmap with a marker colour first; where it is still there afterwards, nothing was
  // painted.
  auto erase = [&] {
    dc.FillSolidRect(0, 0, W, H, RGB(1, 2, 3));
    return pane.SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
  };
  app().m_pMainWnd = nullptr;
  EXPECT_EQ(erase(), TRUE);
  EXPECT_EQ(dc.GetPixel(10, 25), RGB(1, 2, 3)) << "nothing painted without a main window";
  EXPECT_EQ(dc.GetPixel(W - 1, 4), RGB(1, 2, 3));
  app().m_pMainWnd = m_pFrame;
  EXPECT_EQ(erase(), TRUE);
  CDC skin;
  skin.CreateCompatibleDC(&screen);
  HGDIOBJ hOld = ::SelectObject(skin.GetSafeHdc(), pane.GetBackground());
  EXPECT_EQ(dc.GetPixel(10, 25), skin.GetPixel(10, 25)) << "the background tiles";
  // The background repeats every 64 pixels, so column W - 4 shows the tile's column (W - 4) % 64.
  COLORREF tile = skin.GetPixel((W - 4) % 64, 1);
  ::SelectObject(skin.GetSafeHdc(), pane.GetCorner());
  // The corner is drawn from column W - 5, so its pixel (4, 4) lands on (W - 1, 4), and its pixel
  // (1, 1) on (W - 4, 1).
  COLORREF corner = skin.GetPixel(4, 4);
  ::SelectObject(skin.GetSafeHdc(), hOld);
  // Were this pixel magenta it would be left out of the drawing, and the comparison below would
  // say nothing about the corner.
  ASSERT_NE(corner, RGB(255, 0, 255));
  EXPECT_EQ(dc.GetPixel(W - 1, 4), corner) << "the corner starts 5 pixels from the right edge";
  EXPECT_EQ(dc.GetPixel(W - 4, 1), tile) << "its magenta leaves the background";
  // The bitmap is declared after the device context and so is destroyed first; it must no longer
  // be selected by then.
  dc.SelectObject(pOld);
  pane.DestroyWindow();
}

// ---- The panes in the main frame ------------------------------------------------------------

class GameFrame : public PanesBase {
protected:
  static void SetUpTestSuite()
  {
    SetUpHome();
    app().Seat();
    // Opened once for the suite. If it fails the pointer is null, and SetUp then fails each test
    // before it can use the frame.
    s_frame = gametest::OpenMainFrame(app());
    if (s_frame) {
      for (int row = 0; row < 4; row++)
        if (row != 1)
          s_frame->GetRightPane(row)->SendMessage(WM_GAME_ENTERED);
    }
    pump(100);
  }
  static void TearDownTestSuite()
  {
    // The frame goes before the home folder is removed, since its panes use the skin loaded from
    // there.
    if (s_frame && s_frame->GetSafeHwnd())
      s_frame->DestroyWindow();
    // This function hides the base class's, so the folder is removed only if it is called here.
    PanesBase::TearDownTestSuite();
  }
  void SetUp() override
  {
    ASSERT_NE(s_frame, nullptr);
    // The other fixture puts its own frame in this place and tests may change the seating, so both
    // are set again before each test.
    app().m_pMainWnd = s_frame;
    app().Seat();
  }
  static inline CMainFrame* s_frame = nullptr;
};

TEST_F(GameFrame, TheRightColumnHoldsTheGamesPanesAndEachIsDrawnInItsCell)
{
  auto* pOperate = dynamic_cast<COperateView*>(s_frame->GetRightPane(0));
  auto* pPlayers = dynamic_cast<CPlayerView*>(s_frame->GetRightPane(2));
  auto* pChat = dynamic_cast<CChatView*>(s_frame->GetRightPane(3));
  ASSERT_NE(pOperate, nullptr);
  ASSERT_NE(pPlayers, nullptr);
  ASSERT_NE(pChat, nullptr);
  EXPECT_EQ(s_frame->GetChatView(), pChat);
  EXPECT_EQ(s_frame->GetPlayerView(), pPlayers);
  EXPECT_EQ(pOperate->GetButtonWidth(), 60) << "the frame had the skin read";

  // The operations buttons share the width; the list holds the table's users.
  CRect client;
  pOperate->GetClientRect(&client);
  // The four buttons of 60 take 240, and the rest is five equal gaps, here with the real width of
  // the cell.
  int gap = (client.Width() - 240) / 5;
  for (int i = 0; i < 4; i++) {
    CRect rc;
    // Relies on the four button IDs following one another from IDC_OP_RULES.
    pOperate->GetDlgItem(IDC_OP_RULES + i)->GetWindowRect(&rc);
    pOperate->ScreenToClient(&rc);
    EXPECT_EQ(rc.left, (i + 1) * gap + i * 60) << i;
    EXPECT_EQ(rc.top, (client.Height() - 26) / 2 - 1) << i;
  }
  // Four seated players and the two lookers-on make six rows.
  EXPECT_EQ(pPlayers->GetList().GetItemCount(), 6);
  // The real frame handles this notice, so the test starts from a prepared record and changes just
  // the three values the chat line shows.
  GameStartInfo info = gametest::StartRecord();
  info.nBoutNumber = 2;
  info.nScoreStake = 10;
  info.nFirstLeadChair = 3;
  app().GetCardNotifyHandler().DispatchNotify(GN_GAME_START, &info, sizeof info);
  PlayerStartedNotify started = {};
  started.head.nUserID = 2002;
  started.head.nChair = 2;
  app().GetCardNotifyHandler().DispatchNotify(GN_PLAYER_STARTED, &started, sizeof started);
  CString shown;
  pChat->GetChatBox().GetWindowText(shown);
  EXPECT_NE(std::string(shown).find("【第2局】基础分10分,机器人3先出"), std::string::npos) << (LPCTSTR)shown;
  EXPECT_NE(std::string(shown).find("机器人2[小二] 已经开始"), std::string::npos) << (LPCTSTR)shown;

  pump(50);
  snapshot(*pOperate, "game-operate-pane");
  snapshot(*pPlayers, "game-player-pane");
  snapshot(*pChat, "game-chat-pane");
  snapshot(*s_frame, "game-frame-panes");
}

TEST_F(GameFrame, TheSettingsButtonOpensTheFramesSettingsAndTheLeaveButtonClosesTheFrame)
{
  auto* pOperate = dynamic_cast<COperateView*>(s_frame->GetRightPane(0));
  ASSERT_NE(pOperate, nullptr);
  // A player thread cancels the settings dialog when it comes.
  std::atomic<bool> came{false}, done{false};
  // Taken before the thread starts, because the thread has to search this thread's windows and not
  // its own.
  DWORD ui = ::GetCurrentThreadId();
  std::thread player([&] {
    // Gives up after about five seconds, or as soon as the button's command has returned without a
    // dialog having been found.
    for (int waited = 0; waited < 5000 && !done; waited += 5) {
      HWND found = NULL;
      ::EnumThreadWindows(
          ui,
          [](HWND h, LPARAM lParam) -> BOOL {
            if (::IsWindowVisible(h) && ::GetDlgItem(h, IDC_SET_SILENCE)) {
              *reinterpret_cast<HWND*>(lParam) = h;
              return FALSE;
            }
            return TRUE;
          },
          LPARAM(&found));
      if (found) {
        // Noted before the cancel is posted, because the dialog can close and the test go on right
        // after it.
        came = true;
        ::PostMessageA(found, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      usleep(5000);
    }
  });
  // This call does not return while the settings dialog is open, which is why the cancel has to
  // come from another thread.
  pOperate->SendMessage(WM_COMMAND, IDC_OP_SETTINGS);
  done = true;
  // The thread uses the flags on this stack, so it must have ended before they go.
  player.join();
  EXPECT_TRUE(came);

  // Leaving: the frame is asked to close. Its close is caught here, so the frame stays.
  static int s_closes;
  // A window procedure is a plain function pointer, so the lambda cannot capture anything; what it
  // needs is static.
  static WNDPROC s_proc;
  s_closes = 0;
  s_proc = (WNDPROC)::SetWindowLongPtrA(
      s_frame->GetSafeHwnd(), GWLP_WNDPROC, (LONG_PTR) + [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        // The close is counted and goes no further. Other messages go on to the frame's former
        // procedure, so the frame keeps working meanwhile.
        if (msg == WM_CLOSE) {
          s_closes++;
          return 0;
        }
        return ::CallWindowProcA(s_proc, h, msg, w, l);
      });
  ASSERT_NE(s_proc, nullptr);
  // The count is checked without pumping, so the close has to reach the frame during this call.
  // The former procedure is put back right after it, before the suite's teardown needs the frame.
  pOperate->SendMessage(WM_COMMAND, IDC_OP_EXIT);
  ::SetWindowLongPtrA(s_frame->GetSafeHwnd(), GWLP_WNDPROC, (LONG_PTR)s_proc);
  EXPECT_EQ(s_closes, 1);
}

TEST_F(GameFrame, TheRulesAndForumButtonsOpenTheirPagesInTheSystemBrowser)
{
  auto* pOperate = dynamic_cast<COperateView*>(s_frame->GetRightPane(0));
  ASSERT_NE(pOperate, nullptr);
  std::string opened = s_root + "/opened.txt", opener = s_root + "/opener.sh";
  {
    // The inner block closes the file, so the script is completely written before it is run. It
    // adds the address it is given to a text file as one line.
    std::ofstream script(opener);
    script << "#!/bin/sh\necho \"$1\" >> " << opened << "\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  setenv("VRAK_URL_OPENER", opener.c_str(), 1);
  setenv("VRAK_SITE_URL", "http://site.vrak.test/", 1);
  setenv("VRAK_FORUM_URL", "http://bbs.vrak.test/board", 1);
  // Reads the file anew at each call, as another process writes it. While there is no file yet the
  // list is empty.
  auto lines = [&] {
    std::vector<std::string> all;
    std::ifstream in(opened);
    for (std::string line; std::getline(in, line);)
      all.push_back(line);
    return all;
  };
  pOperate->SendMessage(WM_COMMAND, IDC_OP_RULES);
  // The second button waits for the first address to arrive, since two openers running together
  // could write in either order.
  pump_until([&] { return lines().size() >= 1; }, 5000);
  pOperate->SendMessage(WM_COMMAND, IDC_OP_FORUM);
  pump_until([&] { return lines().size() >= 2; }, 5000);
  // The rules page is a path added to the site's address, while the forum's address is opened just
  // as it is set.
  std::vector<std::string> expected = {"http://site.vrak.test/rules/vrak.html", "http://bbs.vrak.test/board"};
  EXPECT_EQ(lines(), expected);
  // The opening threads free their blocks right after the opener has started.
  pump(300);
  // The variables belong to the whole process, so they are removed for the tests that follow.
  unsetenv("VRAK_URL_OPENER");
  unsetenv("VRAK_SITE_URL");
  unsetenv("VRAK_FORUM_URL");
}

TEST_F(GameFrame, TheHallsPlayerDetailsOpenBesideThePlayerListAndShortDetailsAreRefused)
{
  UserRecord details = {};
  details.nUserID = 3002;
  snprintf(details.szName, sizeof details.szName, "观众乙");
  details.nLookOn = 1;
  details.nChair = 2;
  details.nWins = 30;
  details.nLosses = 10;
  // One byte less than the record is refused before the dialog has been created, so no window may
  // exist yet.
  s_frame->SendMessage(WM_GAME_HALL_DATA, (WPARAM)&details, sizeof details - 1);
  EXPECT_EQ(s_frame->GetPlayerInfoDlg().GetSafeHwnd(), (HWND)NULL);
  s_frame->SendMessage(WM_GAME_HALL_DATA, (WPARAM)&details, sizeof details);
  CPlayerInfoDlg& dlg = s_frame->GetPlayerInfoDlg();
  ASSERT_NE(dlg.GetSafeHwnd(), (HWND)NULL);
  EXPECT_TRUE(dlg.IsWindowVisible());
  // The details field was sent empty. It is filled with the name of the player at chair 2, whom
  // this looker-on watches.
  EXPECT_STREQ(dlg.GetRecord().szDetails, "机器人2") << "the watched seat's name";
  CRect rcDlg, rcPlayers, rcTable;
  dlg.GetWindowRect(&rcDlg);
  s_frame->GetRightPane(2)->GetWindowRect(&rcPlayers);
  s_frame->GetTableView()->GetWindowRect(&rcTable);
  // The dialog stands to the left of the player list with a gap of 5 pixels, its top level with
  // the table's.
  EXPECT_EQ(rcDlg.right, rcPlayers.left - 5);
  EXPECT_EQ(rcDlg.top, rcTable.top);
  snapshot(dlg, "game-player-details");

  // A looker-on's chair outside 0..3 writes no seat name.
  details.nChair = 9;
  // A text of its own in the field makes it visible if a seat name were written over it for chair
  // 9.
  snprintf(details.szDetails, sizeof details.szDetails, "原来的");
  s_frame->SendMessage(WM_GAME_HALL_DATA, (WPARAM)&details, sizeof details);
  EXPECT_STREQ(dlg.GetRecord().szDetails, "原来的");
  // The dialog belongs to the frame, which outlives this test, so it is hidden and not destroyed.
  dlg.ShowWindow(SW_HIDE);
}

}  // namespace
