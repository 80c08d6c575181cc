// The chat pane: every notification's line as markup (one table of data to lines), the welcome
// line, the 2000 ms rule on the test clock, what the input box sends, faces and link clicks in
// the rendered chat box, and blocks that are short or full of arbitrary bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "PanesTestApp.h"
#include "framework/CGameChatView.h"
#include "framework/app/TestFolders.h"
#include "plat/clock.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"
#include "win/richedit.h"

// Each test feeds the pane notification blocks, input text or messages and looks at what comes out
// at one of three ends: the markup lines, the list of what the application was asked to send, or
// the drawn chat box. TestChatView records every line that arrives as an append message and then
// passes it to the real handler, so one run serves both the text and the picture. The application
// object is shared by all tests, and the fixture therefore resets it and seats the same players
// again before it creates the pane. The own user is 1001, at table 6.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
using testutil::app;

namespace {

class TestChatView : public CGameChatView {
public:
  // The base reads these members when it builds its controls, so they are set before there is a
  // window.
  TestChatView() : CGameChatView(IDD_CHAT_VIEW)
  {
    m_nChatBoxId = IDC_CHAT_BOX;
    m_bShowFaceButton = TRUE;
  }
  // The pane is a member of the fixture, so it must not be deleted when its window is destroyed.
  void PostNcDestroy() override {}
  // The lines as they arrive, before the markup is turned into formatted text.
  std::vector<std::string> lines;

protected:
  // wParam points to the line's text, and NULL is recorded as an empty line. The text is copied
  // before the base handler runs, so the record does not depend on what becomes of the pointer.
  afx_msg LRESULT OnAppendSeen(WPARAM wParam, LPARAM lParam)
  {
    lines.push_back(wParam ? (const char*)wParam : "");
    return CGameChatView::OnChatAppend(wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestChatView, CGameChatView)
  ON_MESSAGE(WM_GAME_CHAT_APPEND, OnAppendSeen)
END_MESSAGE_MAP()

// A notification block built at offsets.
struct Block {
  // Everything starts as zero, so a field that a case leaves out is 0 and a text that ends before
  // the block does is terminated.
  explicit Block(size_t n) : bytes(n, 0) {}
  // memcpy allows an offset of any alignment. The offset is not checked: at + 4 must lie within
  // the block. Returning the block lets the calls be chained.
  Block& i32(size_t at, int32_t v)
  {
    memcpy(&bytes[at], &v, 4);
    return *this;
  }
  // Copies the bytes without a terminator and relies on the zeros behind them, so a text that
  // fills the block to its end stays unterminated.
  Block& text(size_t at, const char* t)
  {
    memcpy(&bytes[at], t, strlen(t));
    return *this;
  }
  std::vector<uint8_t> bytes;
};

// Three seated players and one looker-on, with the pane as a child of a main window.
class ChatPane : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_folders.write_hall_ini();
    // Clears what the previous test left in the shared application, the recorded sends included.
    app().Reset();
    app().Seat(2, 1001, "张三", 1000);
    // The flag makes this player a member; the member skill case depends on this.
    app().Seat(0, 1002, "李四", 2000)->nFlags = 1;
    app().Seat(1, 1003, "王五");
    app().LookOn(0, 3001, "观众甲", 1);
    ASSERT_TRUE(m_pane.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 240), &m_main.wnd(), 101));
    m_main.wnd().pChat = &m_pane;
    m_pane.OnInitialUpdate();
    m_pane.SetFaceButtonIcon(IDI_FACE_BUTTON);
    // The window already has this size from its creation, so the message is sent by hand to have
    // the controls laid out after the initial update.
    m_pane.SendMessage(WM_SIZE, 0, MAKELPARAM(360, 240));
  }
  void TearDown() override { m_pane.DestroyWindow(); }

  // Hands out the lines since the last call and forgets them. The bar after each line tells no
  // line at all (\"\") from one empty line (\"|\").
  std::string lines()
  {
    std::string all;
    for (auto& l : m_pane.lines)
      all += l + "|";
    m_pane.lines.clear();
    return all;
  }

  testutil::TestFolders m_folders;
  // Declared before the pane, so the parent window outlives it.
  testutil::MainWindow m_main{400, 300};
  TestChatView m_pane;
};

TEST_F(ChatPane, EachNotificationWritesItsLineAsMarkup)
{
  auto rec = [](int id) { return app().FindUserRecord(id); };
  struct Case {
    const char* what;
    std::function<void(CGameChatView&)> run;
    const char* expected;  // the lines, each followed by '|'
  } cases[] = {
      {"looker-on enters", [&](CGameChatView& v) { v.OnLookerOnEnter(rec(3001)); }, " <c=2906200>观众甲进入旁观 \r\n|"},
      {"looker-on leaves", [&](CGameChatView& v) { v.OnLookerOnLeave(rec(3001)); }, " <c=2906200>观众甲退出旁观 \r\n|"},
      {"table chat keeps the sender's markup",
       [](CGameChatView& v) {
         // The sender's id is at offset 0 and the text at 48. The name comes from the seat record,
         // not from the block.
         Block b(128);
         b.i32(0, 1002).text(48, "你好<><z=3>");
         v.OnChatText(b.bytes.data(), 128);
       },
       " 李四说：<c=8421440>你好<><z=3>\r\n|"},
      {"table chat from nobody at the table",
       [](CGameChatView& v) {
         // Nobody with this id is at the table, so there is no name to show and the block is
         // dropped.
         Block b(128);
         b.i32(0, 9999).text(48, "x");
         v.OnChatText(b.bytes.data(), 128);
       },
       ""},
      {"room text of kind 2 stands as given",
       [](CGameChatView& v) {
         // The kind is at offset 8 and the text at 36. Kind 2 gets no name in front, so the
         // missing sender does not matter.
         Block b(100);
         b.i32(8, 2).text(36, "系统公告\r\n");
         v.OnRoomText(b.bytes.data(), 100);
       },
       "系统公告\r\n|"},
      {"room text of kind 8 from the own user",
       [](CGameChatView& v) {
         // Kind 8 does put the speaker in front, and the own user appears as 我 instead of by name.
         Block b(100);
         b.i32(0, 1001).i32(8, 8).text(36, "大家好\r\n");
         v.OnRoomText(b.bytes.data(), 100);
       },
       " 我说：大家好\r\n|"},
      {"room text of kind 8 from another",
       [](CGameChatView& v) {
         Block b(100);
         b.i32(0, 1003).i32(8, 8).text(36, "hi\r\n");
         v.OnRoomText(b.bytes.data(), 100);
       },
       " 王五说：hi\r\n|"},
      {"room text of another kind",
       [](CGameChatView& v) {
         Block b(100);
         b.i32(8, 5).text(36, "x");
         v.OnRoomText(b.bytes.data(), 100);
       },
       ""},
      {"a call",
       [](CGameChatView& v) {
         // The caller is at offset 0 and the player called at 16.
         Block b(40);
         b.i32(0, 1002).i32(16, 1001);
         v.OnCallPlayer(b.bytes.data(), 40);
       },
       " 李四呼叫 <c=32768>张三\r\n|"},
      {"a player enters", [&](CGameChatView& v) { v.OnPlayerEnterTable(rec(1003)); }, " <c=255>王五进入第6桌 \r\n|"},
      {"the own user leaves", [&](CGameChatView& v) { v.OnPlayerLeaveTable(rec(1001)); }, " <c=255>您离开第6桌 \r\n|"},
      {"random seat", [](CGameChatView& v) { v.OnRandomSeat(); }, " <c=255>您已经被随机分配到第6桌\r\n|"},
      {"table changed", [](CGameChatView& v) { v.OnTableChanged(nullptr, 0); }, " <c=255>您已经被换到第6桌\r\n|"},
      {"member skill only for members with points",
       [](CGameChatView& v) {
         // Ids begin at offset 4 and their points at 36, in the same order: 1002 goes with 5 and
         // 1003 with 7. Only 1002 carries the member flag, so there is one line and not two.
         Block b(68);
         b.i32(0, 1).i32(4, 1002).i32(8, 1003).i32(36, 5).i32(40, 7);
         v.OnMemberSkill(b.bytes.data(), 68);
       },
       " <c=15114240>李四<>发动<c=15114240>会员积分护身符<>技能，补回<c=255>5<>分\r\n|"},
      {"member skill without its flag",
       [](CGameChatView& v) {
         // The same member with the same points, but offset 0 is zero and nothing is written.
         Block b(68);
         b.i32(4, 1002).i32(36, 5);
         v.OnMemberSkill(b.bytes.data(), 68);
       },
       ""},
      {"own new clothes",
       [](CGameChatView& v) {
         Block b(16);
         b.i32(0, 1001);
         v.OnNewClothes(b.bytes.data(), 16);
       },
       " <c=255>我穿上了一件新服装! \r\n|"},
      {"a looker-on's new clothes",
       [](CGameChatView& v) {
         // The application knows this user, but as a looker-on, and that gives no line.
         Block b(16);
         b.i32(0, 3001);
         v.OnNewClothes(b.bytes.data(), 16);
       },
       ""},
      {"membership begins",
       [](CGameChatView& v) {
         // A value of 1 at offset 8 announces the beginning of the membership; the next case
         // leaves it 0 and gets the line for its end.
         Block b(16);
         b.i32(0, 1002).i32(8, 1);
         v.OnMemberChange(b.bytes.data(), 16);
       },
       " <c=255>李四成为了会员 \r\n|"},
      {"membership ends",
       [](CGameChatView& v) {
         Block b(16);
         b.i32(0, 1002);
         v.OnMemberChange(b.bytes.data(), 16);
       },
       " <c=255>李四的会员身份到期 \r\n|"},
      {"game result",
       [](CGameChatView& v) {
         // Table, chair and score are at 4, 8 and 12. The line must show table 5 from the block,
         // not the table 6 where the user sits now.
         Block b(16);
         b.i32(4, 5).i32(8, 2).i32(12, -30);
         v.OnGameResult(b.bytes.data(), 16);
       },
       "<c=255>【系统】<>您刚刚进行的[新手房]游戏桌号[5]，椅子号[2],结果为：积分<c=255>-30<>。 \r\n|"},
      {"server text",
       [](CGameChatView& v) {
         Block b(64);
         b.text(16, "服务器将在10分钟后维护");
         v.OnServerText(b.bytes.data(), 64);
       },
       "<c=255>【系统】<>服务器将在10分钟后维护\r\n|"},
      {"lottery broadcast",
       [](CGameChatView& v) {
         // The sender's name is at offset 20 and the message at 52.
         Block b(100);
         b.i32(16, 1).text(20, "管理员").text(52, "恭喜");
         v.OnLotteryBroadcast(b.bytes.data(), 100);
       },
       "<c=255>【系统】<>收到广播[抽奖]\r\n来自:管理员, 信息:恭喜\r\n|"},
      {"silver taken, with base silver",
       [](CGameChatView& v) {
         // Offset 8 is the kind of change, 12 the amount, 16 what the user has now and 20 the base
         // silver. A base silver above zero adds the second line; the next case leaves it at 0 and
         // has one line.
         Block b(28);
         b.i32(0, 1001).i32(8, 1).i32(12, 300).i32(16, 1300).i32(20, 500);
         v.OnSilverChange(b.bytes.data(), 28);
       },
       "【保险箱】<c=255>张三<>从保险箱中取出<c=255>300<>两银子, 现有<c=255>1300<>两银子 \r\n|"
       "【保险箱】当前基础银为<c=255>500<>两 \r\n|"},
      {"silver deposited",
       [](CGameChatView& v) {
         Block b(28);
         b.i32(0, 1001).i32(8, 2).i32(12, 300).i32(16, 700);
         v.OnSilverChange(b.bytes.data(), 28);
       },
       "【保险箱】<c=255>张三<>存入<c=255>300<>两银子到保险箱, 现有<c=255>700<>两银子 \r\n|"},
      {"low allowance to the trunk",
       [](CGameChatView& v) {
         // Kind 3, with 1 at offset 24 to name the trunk as the place. The amount held is left out
         // of the block and does not appear in the line.
         Block b(28);
         b.i32(0, 1002).i32(8, 3).i32(12, 400).i32(20, 100).i32(24, 1);
         v.OnSilverChange(b.bytes.data(), 28);
       },
       "<c=255>【系统】<>李四领取了低保到后备箱, 共<c=255>400<>两银子 \r\n|"
       "<c=255>【系统】<>当前基础银为<c=255>100<>两 \r\n|"},
      {"silver reward",
       [](CGameChatView& v) {
         Block b(28);
         b.i32(0, 1001).i32(8, 4).i32(12, 50).i32(16, 1050);
         v.OnSilverChange(b.bytes.data(), 28);
       },
       " <z=ov系统通知> <c=255>张三<>领取了<c=255>50<>两银子奖励到游戏, 现有<c=255>1050<>两银子 \r\n|"},
      {"score recharged into the safe box",
       [](CGameChatView& v) {
         // Offset 8 selects the asset (1 is score), 32 is the amount, and 40 says where it went: 1
         // tells the user to fetch it from the safe box.
         Block b(44);
         b.i32(0, 1001).i32(4, 0).i32(8, 1).i32(32, 50).i32(40, 1);
         v.OnRechargeResult(b.bytes.data(), 44);
       },
       " <z=ov系统通知> 您充值成功 得到了积分<c=255>50<>, 请到保险箱领取 \r\n|"},
      {"silver gained in this game by another",
       [](CGameChatView& v) {
         // Asset 0 is silver. Offset 12 holds the game, here this one, and 24 the new total of
         // 2100. Another user's gain names him instead of saying 您.
         Block b(44);
         b.i32(0, 1002).i32(4, 2).i32(12, 1).i32(24, 2100).i32(32, 100).i32(40, 2);
         v.OnRechargeResult(b.bytes.data(), 44);
       },
       " <z=ov系统通知> 玩家[李四]充值活动奖励成功 得到了<c=255>100<>两银子, 现有<c=255>2100<>两银子 \r\n|"},
      {"coupons gained in another game",
       [](CGameChatView& v) {
         // Asset 2 is coupons. Game 9 is not this one, so the line speaks of another game; 3 were
         // gained and 7 are held.
         Block b(44);
         b.i32(0, 1001).i32(4, 2).i32(8, 2).i32(12, 9).i32(24, 7).i32(32, 3);
         v.OnRechargeResult(b.bytes.data(), 44);
       },
       " <z=ov系统通知> 您在其他游戏得到了<c=255>3<>通宝, 现有<c=255>7<>通宝 \r\n|"},
      {"an unknown asset",
       [](CGameChatView& v) {
         // For an asset that is not known the line is reduced to the success message, without
         // amount or total.
         Block b(44);
         b.i32(8, 7);
         v.OnRechargeResult(b.bytes.data(), 44);
       },
       " <z=ov系统通知> 充值成功 \r\n|"},
      {"lottery status",
       [](CGameChatView& v) {
         // From offset 4 on: draws left 2, games played 9, games for each draw 3, the maximum 5
         // and draws used 1.
         Block b(64);
         b.i32(0, 1001).i32(4, 2).i32(8, 9).i32(12, 3).i32(16, 5).i32(20, 1);
         v.OnLotteryState(b.bytes.data(), 64);
       },
       "myID=1001, ntfID=1001, \r\n剩余：2, 已玩：9, 3局一抽, 最大：5, 已用：1\r\n|"},
      {"lottery status 2 with its own text",
       [](CGameChatView& v) {
         // A text at offset 24 replaces the counters and is passed on as it stands, without a line
         // break added.
         Block b(64);
         b.text(24, "今日抽奖已结束");
         v.OnLotteryState2(b.bytes.data(), 64);
       },
       "今日抽奖已结束|"},
      {"lottery prize without a code name",
       [](CGameChatView& v) {
         // Not the same order as the status block: the number won is at offset 8, the draws left
         // at 12, the games played at 20 and the maximum at 28.
         Block b(80);
         b.i32(4, 1).i32(8, 10).i32(12, 2).i32(16, 3).i32(20, 9).i32(24, 3).i32(28, 5).text(32, "银子");
         v.OnLotteryWin(b.bytes.data(), 80);
       },
       "抽中银子10\r\n剩余：2, 已玩：9, 3局一抽, 最大：5, 已用：3\r\n|"},
      {"lottery miss",
       [](CGameChatView& v) {
         // A prize number of -1 means nothing was won, and the block's text is shown as a system
         // line.
         Block b(80);
         b.i32(4, -1).text(32, "谢谢参与");
         v.OnLotteryWin(b.bytes.data(), 80);
       },
       "<c=255>【系统】<>谢谢参与\r\n|"},
      {"a block shorter than its layout", [](CGameChatView& v) { v.OnSilverChange("\x01\x00\x00\x00", 4); }, ""},
  };
  // The cases share one pane and run in order; lines() empties the record each time, so a line too
  // many is charged to the case that wrote it.
  for (const Case& c : cases) {
    c.run(m_pane);
    EXPECT_EQ(lines(), c.expected) << c.what;
  }
}

TEST_F(ChatPane, AHiddenTableShowsASeatedPlayerNoTableNumbersAndALookerOnAll)
{
  // The reset also removes the fixture's players, so the ones needed are seated again. With the
  // table hidden, a seated user gets no line at all for entering and leaving, and a welcome
  // without the table number.
  app().Reset(ROOM_FLAG2_HIDDEN_TABLE);
  app().Seat(2, 1001, "张三");
  app().Seat(1, 1003, "王五");
  m_pane.OnPlayerEnterTable(app().FindUserRecord(1003));
  m_pane.OnPlayerLeaveTable(app().FindUserRecord(1003));
  m_pane.SendMessage(WM_GAME_ENTERED);
  EXPECT_EQ(lines(), " 欢迎来到<s=180,c=10715996,e=b>休闲区\r\n<> 您的位置：双扣新手房 \r\n|");

  // The last argument makes the own user a looker-on; the same messages now give the table number.
  app().Reset(ROOM_FLAG2_HIDDEN_TABLE, 0, 1);
  app().Seat(1, 1003, "王五");
  m_pane.OnPlayerEnterTable(app().FindUserRecord(1003));
  m_pane.SendMessage(WM_GAME_ENTERED);
  EXPECT_EQ(lines(),
            " <c=255>王五进入第6桌 \r\n| 欢迎来到<s=180,c=10715996,e=b>休闲区\r\n<> 您的位置：双扣新手房 第6桌\r\n|");
  EXPECT_TRUE(m_pane.GetInputBox().IsWindowVisible()) << "the input box comes with the game";
}

TEST_F(ChatPane, WithinTwoSecondsOfALineNothingIsSentAndTheTextStays)
{
  // Starts far from zero, so that the first line does not fall within two seconds of a last line
  // that never was.
  plat::ManualClockScope clock(100000);
  auto& sent = app().m_recording.sent;
  CComboBox& input = m_pane.GetInputBox();
  // The buffer of 62 bytes leaves room for 61 and the terminator, so nine of the 70 are cut.
  input.SetWindowText(std::string(70, 'a').c_str());
  m_pane.SendChat();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "room:" + std::string(61, 'a')) << "61 bytes of 70";
  EXPECT_TRUE(m_pane.lines.empty()) << "room chat comes back from the server, no echo";

  // 1500 ms is too early: nothing goes out, and the text must still be in the box for another try.
  plat::advance_clock(1500);
  input.SetWindowText("第二句");
  m_pane.SendChat();
  EXPECT_EQ(sent.size(), 1u);
  CString kept;
  input.GetWindowText(kept);
  EXPECT_STREQ(kept, "第二句");

  plat::advance_clock(400);  // 1.9 s after the line
  m_pane.SendFace(5);
  EXPECT_EQ(sent.size(), 1u) << "a face within the time";

  // Exactly 2000 ms after the line, which is enough. It also shows that the two refused attempts
  // did not start the time again.
  plat::advance_clock(100);
  m_pane.SendFace(5);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], "chat:<><z=5>");
  // Unlike room chat, a face goes to the table and is written to the own pane at once.
  EXPECT_EQ(lines(), " 我说：<><z=5>\r\n|");

  plat::advance_clock(2000);
  // 60 bytes and a double-byte character: the 62-byte buffer cannot hold it whole.
  input.SetWindowText((std::string(60, 'b') + "中").c_str());
  m_pane.SendChat();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2], "room:" + std::string(60, 'b')) << "cut before the character";
  // Index 1 follows the first line sent; the refused 第二句 took no place in the list.
  EXPECT_EQ(input.FindStringExact(-1, std::string(60, 'b').c_str()), 1) << "the history keeps what was sent";

  // Well past the two seconds, so the empty text is the only reason left for not sending.
  plat::advance_clock(3000);
  input.SetWindowText("");
  m_pane.SendChat();
  EXPECT_EQ(sent.size(), 3u) << "an empty line";
}

TEST_F(ChatPane, EnterInTheInputBoxSendsTheLine)
{
  CComboBox& input = m_pane.GetInputBox();
  // Entering the game shows the input box, which has to be visible before it can take the focus
  // and the key.
  m_pane.SendMessage(WM_GAME_ENTERED);
  input.SetFocus();
  input.SetWindowText("回车");
  dt::key_press(VK_RETURN);
  testutil::pump_until([] { return !app().m_recording.sent.empty(); }, 2000);
  ASSERT_EQ(app().m_recording.sent.size(), 1u);
  EXPECT_EQ(app().m_recording.sent[0], "room:回车");
}

TEST_F(ChatPane, AFaceAndALinkRenderAndAClickOnTheLinkOpensItsTarget)
{
  // Face 1 in the hall's face folder: a red square.
  testutil::write_file(m_folders.host("hall/Share/Image/face/1.bmp"), testutil::bmp_bytes(20, 20, RGB(220, 0, 0)));
  m_pane.SetFaceDir(m_pane.GetFacePicker().GetFaceDir());
  std::string log = m_folders.host("opened.txt"), script = m_folders.host("opener.sh");
  {
    std::ofstream out(script);
    // printf writes the address unchanged, one to a line.
    out << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
  }
  chmod(script.c_str(), 0755);
  setenv("VRAK_URL_OPENER", script.c_str(), 1);

  Block b(128);
  // The empty tag ends any format before the face tag, the same form that SendFace produces.
  b.i32(0, 1002).text(48, "看<><z=1>");
  m_pane.OnChatText(b.bytes.data(), 128);
  m_pane.ShowNotifyText("<c=255>今日活动：<><l=http://a.test/act?id=3,e=lu>点击参加<> \r\n");
  m_pane.SendMessage(WM_GAME_ENTERED);

  CChatRichEdit& box = m_pane.GetChatBox();
  dt::Pixels shot = testutil::snapshot(m_pane.m_hWnd, "chat-pane");
  int red = 0;
  for (uint32_t px : shot.data)
    red += px == 0xDC0000;
  // The picture has 20 by 20 = 400 pixels, all in the colour 0xDC0000 (220, 0, 0). Half of them
  // are enough, which leaves room for scaling or clipping.
  EXPECT_GT(red, 200) << "the face picture";

  CString text;
  box.GetWindowText(text);
  int at = std::string((LPCTSTR)text).find("点击参加");
  ASSERT_GE(at, 0);
  // Character positions count a double-byte character once.
  LONG cp = 0;
  // Turns the byte offset into a character position: a lead byte from 0x81 up takes two bytes and
  // counts once, and so does a CR LF pair. 看 therefore moves i by 2 and cp by 1.
  for (int i = 0; i < at; cp++)
    i += (unsigned char)text[i] >= 0x81 ? 2 : (text[i] == '\r' ? 2 : 1);
  POINT pos = {};
  // The position after the first character of the link, so that the click falls inside it and not
  // on its edge.
  box.SendMessage(EM_POSFROMCHAR, (WPARAM)&pos, cp + 1);
  box.ClientToScreen(&pos);
  pos.y += 6;
  dt::click(pos);
  std::string opened;
  // The opener writes its file in its own time, so the file is opened again at each try until a
  // line is there.
  testutil::pump_until(
      [&] {
        std::ifstream in(log);
        std::getline(in, opened);
        return !opened.empty();
      },
      3000);
  EXPECT_EQ(opened, "http://a.test/act?id=3");
  testutil::pump_for(300);  // the opening thread frees its block after the opener ran
  unsetenv("VRAK_URL_OPENER");
}

TEST_F(ChatPane, ALinkWithoutATargetOpensItsText)
{
  int flag = 0;
  m_pane.ShowNotifyText("<e=l>http://b.test/x\r\n");
  // The line has no l= part, so no target is recorded for it and the lookup comes back empty.
  EXPECT_TRUE(m_pane.GetChatBox().LookupLink("http://b.test/x\r\n", flag).IsEmpty());
}

TEST_F(ChatPane, LinesOfAnyBytesAreShownWithinTheirBlock)
{
  // A text field that runs to the block's end without a terminator, of every byte value.
  Block b(48 + 256);
  b.i32(0, 1002);
  // Writes the values 1 to 255 in order. The first byte would be 0 and end the text at once, so it
  // becomes 0xFE.
  for (int i = 0; i < 256; i++)
    b.bytes[48 + i] = (uint8_t)(i == 0 ? 0xFE : i);
  m_pane.OnChatText(b.bytes.data(), (int)b.bytes.size());
  ASSERT_EQ(m_pane.lines.size(), 1u);
  // At most the 256 bytes of the field plus 40 for the name and colour in front; a longer line
  // would mean that bytes behind the block were read.
  EXPECT_LE(m_pane.lines[0].size(), 256u + 40u);
  // And whole lines of arbitrary bytes through the markup.
  std::string noise;
  // The remainder plus one lies between 1 and 255, so no zero byte cuts the line short. The first
  // value is 14.
  for (int i = 0; i < 4096; i++)
    noise += (char)((i * 7919 + 13) % 255 + 1);
  m_pane.AppendLine(noise.c_str());
  // Tags without an end, without values and with a number too large for 32 bits. Getting through
  // them with text in the box is the whole check.
  m_pane.AppendLine("<<<>><z=<l=,e=lpub,s=-99999999999,c=,f=>");
  EXPECT_GT(m_pane.GetChatBox().GetTextLength(), 0);
}

TEST_F(ChatPane, APaneWithoutHeightIsNotLaidOut)
{
  CRect before;
  m_pane.GetChatBox().GetWindowRect(&before);
  // A height of zero has to leave the controls where they were, although the width has changed
  // too.
  m_pane.SendMessage(WM_SIZE, 0, MAKELPARAM(10, 0));
  CRect after;
  m_pane.GetChatBox().GetWindowRect(&after);
  EXPECT_EQ(before, after);
  // Without the button its place is given up altogether, down to a width of zero.
  m_pane.ShowFaceButton(FALSE);
  CRect face;
  m_pane.GetFaceButton().GetWindowRect(&face);
  EXPECT_EQ(face.Width(), 0);
}

}  // namespace
