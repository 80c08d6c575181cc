// Every framework request: its body byte for byte as the scripted server receives it, and every
// reply path with the text the caller gets.
#include <functional>
#include <thread>
#include <string>

#include "ConnFixture.h"
#include "framework/CGameChatView.h"
#include "framework/CGameFrameWnd.h"
#include "framework/protocol/RequestBodies.h"
#include "res/resource.h"

namespace {

using testutil::bytes_of;
using testutil::ints;

// Copies the id without a closing zero, so the field must belong to a body that was zeroed first;
// the expected bodies start from = {} for that reason.
void put_machine_id(char* field)
{
  std::memcpy(field, testutil::test_machine_id().c_str(), testutil::test_machine_id().size());
}

// User 1001, room 7, table 5, chair 2: the values Reset puts into the command line and the own
// seat record.
RequestHead own_head() { return RequestHead{1001, 7, 5, 2}; }

class Requests : public testutil::ConnFixture {};

// One request with what the server should see of it. The expected body is a function and is built
// when it is compared, after the call has run.
struct BodyCase {
  const char* name;
  std::function<void(CGameConnection&)> call;
  int code;
  bool wantReply;
  std::function<std::vector<BYTE>()> body;
};

// Return values are ignored: without stored answers the server replies with success and no data,
// which some of these calls take as a failure. What counts is the code, the wish for a reply and
// the body as they arrived.
TEST_F(Requests, EveryRequestSendsItsBodyByteForByte)
{
  // Shared by the requests that say no more than who is asking; the rest of the block has to
  // arrive as zeros.
  auto head32 = [] {
    HeadRequest h = {};
    h.head = own_head();
    return bytes_of(h);
  };
  // The first fields name the user who is to leave, the last three the one who asks. For user 2002
  // on chair 3 the flag is 1, for the own user 0, and the own table, chair and id are sent in both
  // cases.
  auto leave = [](int user, int chair, int other) {
    return [=] {
      LeaveRequest b = {};
      b.nUserID = user, b.nRoomID = 7, b.nTableNo = 5, b.nChair = chair, b.bOtherUser = other;
      b.nOwnTableNo = 5, b.nOwnChair = 2, b.nOwnUserID = 1001;
      put_machine_id(b.szMachineId);
      return bytes_of(b);
    };
  };
  // The returned function keeps the pointer, not the text, so a string passed in must live until
  // the cases have run; sixtyOne does, being declared before them.
  auto chat = [](const char* text) {
    return [=] {
      ChatRequest b = {};
      b.head = own_head();
      put_machine_id(b.szMachineId);
      std::memcpy(b.szText, text, std::strlen(text));
      return bytes_of(b);
    };
  };
  auto lottery = [] {
    LotteryRequest b = {};
    b.head = own_head();
    // The name of the own seat record, without its closing zero; the rest of the field is zero
    // already.
    std::memcpy(b.szName, "玩家甲", std::strlen("玩家甲"));
    put_machine_id(b.szMachineId);
    return bytes_of(b);
  };
  auto safeBoxOpen = [] {
    SafeBoxOpenRequest b = {};
    b.nUserID = 1001, b.nGameID = 1;
    put_machine_id(b.szMachineId);
    return bytes_of(b);
  };
  // The same body serves saving and taking, told apart by the kind. Saving sends an answer of 0.
  // The seat silver of 5000 is what Reset gave the own record.
  auto safeBoxMove = [](int amount, int answer, int kind) {
    return [=] {
      SafeBoxMoveRequest b = {};
      b.nUserID = 1001, b.nGameID = 1, b.nRoomID = 7, b.nTableNo = 5, b.nChair = 2;
      b.nAmount = amount, b.nAnswer = answer, b.nSeatSilver = 5000, b.nKind = kind;
      put_machine_id(b.szMachineId);
      return bytes_of(b);
    };
  };
  // Both allowance requests start with the same fields, and the older one sends a shorter block.
  // The expected body is built in full and then cut to the given size.
  auto claim = [](int size, bool machineId) {
    return [=] {
      ClaimAllowanceRequest b = {};
      b.head = own_head();
      std::memcpy(b.szName, "玩家甲", std::strlen("玩家甲"));
      b.nValue = 55, b.nKind = 1;
      // The short form is compared without the machine id, the long form with it.
      if (machineId)
        put_machine_id(b.szMachineId);
      auto v = bytes_of(b);
      v.resize(size_t(size));
      return v;
    };
  };
  // The flags of 1 and the enter word 0x304 come from Reset. This block is the whole body here,
  // because the room has no random seats.
  auto enterEx = [] {
    PlayerInfoEx ex = {};
    ex.nUserID = 1001, ex.nFlags = 1, ex.nGameID = 1, ex.nRoomID = 7, ex.nTableNo = 5, ex.nChair = 2;
    put_machine_id(ex.szMachineId);
    ex.nEnterWord = 0x304;
    return bytes_of(ex);
  };
  // Chat text is cut to 61 characters: 70 go in, and the expected body has 61 followed by zeros.
  std::string seventy(70, 'a');
  std::string sixtyOne(61, 'a');

  CString error;
  // Places for results nobody looks at; several cases share them because the calls need somewhere
  // to write.
  int out = 0, result = 0;
  const BodyCase cases[] = {
      {"IsInGame", [](CGameConnection& c) { c.IsInGame(); }, GR_QUERY_IN_GAME, true, head32},
      {"GetTableInfo", [](CGameConnection& c) { c.GetTableInfo(); }, GR_GET_TABLE_INFO, true, head32},
      {"CheckVersion", [&](CGameConnection& c) { c.CheckVersion(error, &out, &result); }, GR_CHECK_VERSION, true,
       [] { return std::vector<BYTE>(); }},
      {"QueryActivityConfig", [](CGameConnection& c) { c.QueryActivityConfig(); }, GR_ACTIVITY_CONFIG, true,
       [] { return std::vector<BYTE>(); }},
      {"EnterGame", [&](CGameConnection& c) { c.EnterGame(error); }, GR_ENTER_GAME, true, enterEx},
      {"ClaimSilverReward", [&](CGameConnection& c) { c.ClaimSilverReward(error, 3); }, GR_CLAIM_SILVER_REWARD, true,
       [] {
         ClaimSilverRewardRequest b = {};
         b.nUserID = 1001, b.nGameID = 1, b.nRoomID = 7, b.nTableNo = 5, b.nChair = 2, b.nRewardIndex = 3;
         put_machine_id(b.szMachineId);
         return bytes_of(b);
       }},
      {"SendStarted", [](CGameConnection& c) { c.SendStarted(); }, GR_PLAYER_STARTED, false, head32},
      {"LeaveTable other", [](CGameConnection& c) { c.LeaveTable(2002, 3); }, GR_LEAVE_TABLE, false, leave(2002, 3, 1)},
      {"LeaveTable own", [](CGameConnection& c) { c.LeaveTable(1001, 2); }, GR_LEAVE_TABLE, false, leave(1001, 2, 0)},
      {"LeaveGame", [&](CGameConnection& c) { c.LeaveGame(error, 1001, 2); }, GR_LEAVE_GAME, true, leave(1001, 2, 0)},
      {"SendChat 70 characters", [&](CGameConnection& c) { c.SendChat(seventy.c_str()); }, GR_CHAT, false,
       chat(sixtyOne.c_str())},
      {"SendRoomChat", [](CGameConnection& c) { c.SendRoomChat("你好"); }, GR_ROOM_CHAT, false, chat("你好")},
      {"CallPlayer", [](CGameConnection& c) { c.CallPlayer(2002); }, GR_CALL_PLAYER, false,
       [] {
         CallPlayerRequest b = {};
         // Reset seats user 2002 on chair 3, and the request looks the chair up from the user id.
         b.head = own_head(), b.nTargetUserID = 2002, b.nTargetChair = 3;
         return bytes_of(b);
       }},
      {"CallPlayer unknown", [](CGameConnection& c) { c.CallPlayer(4242); }, GR_CALL_PLAYER, false,
       [] {
         CallPlayerRequest b = {};
         // No seat record has this user, so the chair is -1, yet the request goes out all the
         // same.
         b.head = own_head(), b.nTargetUserID = 4242, b.nTargetChair = -1;
         return bytes_of(b);
       }},
      {"SendValue201180", [](CGameConnection& c) { c.SendValue201180(77); }, GR_REQUEST_201180, false,
       [] {
         Value201180Request b = {};
         b.head = own_head(), b.nValue = 77;
         return bytes_of(b);
       }},
      {"SendLotteryDraw", [](CGameConnection& c) { c.SendLotteryDraw(); }, GR_LOTTERY_DRAW, false, lottery},
      {"SendLottery214104", [](CGameConnection& c) { c.SendLottery214104(); }, GR_REQUEST_214104, false, lottery},
      {"StartGame", [&](CGameConnection& c) { c.StartGame(error); }, GR_START_GAME, true, head32},
      {"ChangeTable", [&](CGameConnection& c) { c.ChangeTable(error); }, GR_CHANGE_TABLE, true, head32},
      {"OpenSafeBox", [&](CGameConnection& c) { c.OpenSafeBox(error, nullptr); }, GR_SAFEBOX_OPEN, true, safeBoxOpen},
      {"SaveToSafeBox",
       [&](CGameConnection& c) {
         // A variable of its own, since SaveToSafeBox takes the amount by pointer and can change
         // it.
         int amount = 300;
         c.SaveToSafeBox(error, &amount, &result);
       },
       GR_SAFEBOX_SAVE, true, safeBoxMove(300, 0, SAFEBOX_KIND_SAVE)},
      {"TakeFromSafeBox", [&](CGameConnection& c) { c.TakeFromSafeBox(error, 400, 1234); }, GR_SAFEBOX_TAKE, true,
       safeBoxMove(400, 1234, SAFEBOX_KIND_TAKE)},
      {"QuerySafeBoxChallenge", [&](CGameConnection& c) { c.QuerySafeBoxChallenge(error, nullptr, &result); },
       GR_SAFEBOX_CHALLENGE, true, safeBoxOpen},
      {"QueryAllowanceConfig", [&](CGameConnection& c) { c.QueryAllowanceConfig(error, 55, nullptr); },
       GR_ALLOWANCE_CONFIG, true,
       [] {
         AllowanceConfigRequest b = {};
         b.head = own_head(), b.nValue = 55;
         return bytes_of(b);
       }},
      {"ClaimAllowance", [&](CGameConnection& c) { c.ClaimAllowance(error, 55, 1, &out); }, GR_CLAIM_ALLOWANCE, true,
       claim(CLAIM_ALLOWANCE_SHORT_SIZE, false)},
      {"ClaimAllowance2", [&](CGameConnection& c) { c.ClaimAllowance2(error, 55, 1, &out); }, GR_CLAIM_ALLOWANCE2, true,
       claim(sizeof(ClaimAllowanceRequest), true)},
  };
  for (const BodyCase& c : cases) {
    // Taken before the call, so that last_request waits for exactly this request. A request
    // without a reply may return before the server has received it.
    size_t before = server->requests().size();
    c.call(conn());
    auto got = last_request(before + 1);
    EXPECT_EQ(got.code, c.code) << c.name;
    EXPECT_EQ(got.replyExpected, c.wantReply ? 1 : 0) << c.name;
    EXPECT_EQ(got.data, c.body()) << c.name;
  }
}

// With random seats the body is the short block followed by a PlayerInfo made from the own seat
// record; without that room flag the short block goes alone.
TEST_F(Requests, TheEnterBodyCarriesTheWholeOwnRecordOnlyInRandomSeatRooms)
{
  app().Reset(ROOM_FLAG2_RANDOM_SEAT);
  CString error;
  conn().EnterGame(error);
  auto got = last_request(1);
  ASSERT_EQ(got.data.size(), sizeof(EnterGameRequest));
  PlayerInfo info = {};
  // The expected part is made by the same copy function, so this checks that the right record is
  // sent at the right place, not how its fields are converted.
  CopyUserRecordToPlayerInfo(&info, app().GetSeatRecord(2));
  EXPECT_EQ(0, std::memcmp(got.data.data() + sizeof(PlayerInfoEx), &info, sizeof info));
}

// Two conditions are tried one after the other: first a player in a room without the flags, then a
// looker-on in a room with both. Neither may send anything; the third try, a player in a room with
// both flags, does.
TEST_F(Requests, AutoMatchGoesOutOnlyForAPlayerInAnAutoMatchIdleKickRoom)
{
  CString error;
  EXPECT_FALSE(conn().AutoMatch(error));
  app().Reset(ROOM_FLAG2_AUTO_MATCH | ROOM_FLAG2_IDLE_KICK, 0, 1);
  EXPECT_FALSE(conn().AutoMatch(error));
  EXPECT_EQ(server->requests().size(), 0u);
  // Back to a player. Reset also empties m_calls, so the single entry expected below belongs to
  // this try.
  app().Reset(ROOM_FLAG2_AUTO_MATCH | ROOM_FLAG2_IDLE_KICK);
  // Four words are 16 bytes, which is the number in the recorded call "much 16". The silver data
  // goes to the application's prompt.
  answer(GR_AUTO_MATCH, GR_RESULT_TOO_MUCH_SILVER, ints({1001, 2, 9000, 8000}));
  EXPECT_FALSE(conn().AutoMatch(error));
  auto got = last_request(1);
  EXPECT_EQ(got.code, GR_AUTO_MATCH);
  ASSERT_EQ(app().m_calls.size(), 1u);
  EXPECT_EQ(app().m_calls[0], "much 16");
}

// Each call breaks one condition: an allowance kind other than 0 or 1, a negative reward index, a
// safe box that is not allowed, and last a looker-on.
TEST_F(Requests, RequestsThatMayNotGoOutSendNothing)
{
  CString error;
  int out = 7;
  EXPECT_FALSE(conn().ClaimAllowance(error, 55, 2, &out));
  EXPECT_FALSE(conn().ClaimSilverReward(error, -1));
  app().m_bSafeBox = FALSE;
  int amount = 100, result = 0;
  EXPECT_FALSE(conn().SaveToSafeBox(error, &amount, &result));
  EXPECT_FALSE(conn().TakeFromSafeBox(error, 100, 1));
  // Reset also allows the safe box again, so the refusals below are due to looking on.
  app().Reset(0, 0, 1);
  EXPECT_FALSE(conn().ChangeTable(error));
  EXPECT_FALSE(conn().OpenSafeBox(error, nullptr));
  EXPECT_FALSE(conn().ClaimAllowance(error, 55, 0, &out));
  // There is no event to wait for when nothing should come, so a request sent by mistake gets some
  // time to arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server->requests().size(), 0u);
}

// A scripted reply and what the caller should make of it. The code has to be the one the call
// really sends; with another one the server would fall back to success without data.
struct ReplyCase {
  const char* name;
  std::function<BOOL(CGameConnection&, CString&)> call;
  int code;
  int result;
  std::vector<BYTE> data;
  BOOL ok;
  const char* text;
};

// The return value does not mean the same in each request. For LeaveGame TRUE means the player has
// to stay and the text says why; FALSE comes when leaving went through, and also when the waiting
// reply lacks its seconds. For the others TRUE is success.
TEST_F(Requests, EveryReplyPathGivesItsResultAndText)
{
  auto leaveGame = [](CGameConnection& c, CString& e) { return c.LeaveGame(e, 1001, 2); };
  auto enter = [](CGameConnection& c, CString& e) { return c.EnterGame(e); };
  auto reward = [](CGameConnection& c, CString& e) { return c.ClaimSilverReward(e, 1); };
  // The amount is local because a reply can overwrite it; each case starts from 1000 again.
  auto save = [](CGameConnection& c, CString& e) {
    int amount = 1000, result = 0;
    return c.SaveToSafeBox(e, &amount, &result);
  };
  auto take = [](CGameConnection& c, CString& e) { return c.TakeFromSafeBox(e, 500, 1); };
  auto open = [](CGameConnection& c, CString& e) { return c.OpenSafeBox(e, nullptr); };
  auto start = [](CGameConnection& c, CString& e) { return c.StartGame(e); };
  auto change = [](CGameConnection& c, CString& e) { return c.ChangeTable(e); };
  auto challenge = [](CGameConnection& c, CString& e) {
    int result = 0;
    return c.QuerySafeBoxChallenge(e, nullptr, &result);
  };
  auto claim = [](CGameConnection& c, CString& e) {
    int out = 0;
    return c.ClaimAllowance(e, 1, 0, &out);
  };
  std::vector<BYTE> abc = {'a', 'b', 'c'};
  // Several texts are computed from the reply. A keep reply of 1000 and 200 allows 1000 - 200 =
  // 800. A daily reply of 300 and 500 leaves 500 - 300 = 200, and 500 of 500 leaves nothing. The
  // monthly figures are 64 bits, low word first: 5000000 and 1 give 4294967296 + 5000000 =
  // 4299967296, and with 100 used 4299967196 remain.
  const ReplyCase cases[] = {
      {"leave refused",
       leaveGame,
       GR_LEAVE_GAME,
       GR_RESULT_KEEP_PLAYING,
       {},
       TRUE,
       "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)"},
      {"leave waits", leaveGame, GR_LEAVE_GAME, GR_RESULT_LEAVE_WAIT, ints({45}), TRUE,
       "系统已经为您分配了随机桌位，\r\n\r\n必须再等 45 秒钟才能离开。"},
      {"leave waits without seconds", leaveGame, GR_LEAVE_GAME, GR_RESULT_LEAVE_WAIT, {}, FALSE, ""},
      {"leave pending",
       leaveGame,
       GR_LEAVE_GAME,
       GR_RESULT_RESULT_PENDING,
       {},
       TRUE,
       "离开游戏失败，请等待本局结果提交。"},
      {"leave went through", leaveGame, GR_LEAVE_GAME, GR_RESULT_OK, {}, FALSE, ""},
      {"enter pending",
       enter,
       GR_ENTER_GAME,
       GR_RESULT_RESULT_PENDING,
       {},
       FALSE,
       "进入游戏失败，请等待本局结果提交。"},
      {"enter failed", enter, GR_ENTER_GAME, GR_RESULT_ENTER_FAILED3, {}, FALSE, "进入游戏失败，请重新开始。"},
      {"enter auth", enter, GR_ENTER_GAME, GR_RESULT_AUTH_FAILED, {}, FALSE, "用户认证失败。"},
      {"enter ok", enter, GR_ENTER_GAME, GR_RESULT_ENTER_OK, {}, TRUE, ""},
      {"reward failed", reward, GR_CLAIM_SILVER_REWARD, GR_RESULT_REWARD_FAILED, {}, FALSE, "请求处理失败。"},
      {"reward above max", reward, GR_CLAIM_SILVER_REWARD, GR_RESULT_ABOVE_ROOM_MAX, ints({800}), FALSE,
       "高于房间最高银子限制【800两】。"},
      {"reward forbidden",
       reward,
       GR_CLAIM_SILVER_REWARD,
       GR_RESULT_DEPOSIT_FORBIDDEN,
       {},
       FALSE,
       "系统禁止在【测试房间】里存放银子。"},
      {"reward ext text", reward, GR_CLAIM_SILVER_REWARD, 60021, {}, FALSE, "密码太简单，容易被盗号，请换一个密码。"},
      {"reward unknown", reward, GR_CLAIM_SILVER_REWARD, 4711, {}, FALSE, ""},
      {"reward ok", reward, GR_CLAIM_SILVER_REWARD, GR_RESULT_OK, {}, TRUE, ""},
      {"save too much", save, GR_SAFEBOX_SAVE, GR_RESULT_NOT_ENOUGH, {}, FALSE, "您的划帐数额超过现在拥有的金额。"},
      {"save forbidden",
       save,
       GR_SAFEBOX_SAVE,
       GR_RESULT_DEPOSIT_FORBIDDEN,
       {},
       FALSE,
       "系统禁止在【测试房间】里存放银子。"},
      {"save bouts", save, GR_SAFEBOX_SAVE, GR_RESULT_NEW_USER_BOUTS, ints({5}), FALSE,
       "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 5 局才能转出。"},
      {"save minutes", save, GR_SAFEBOX_SAVE, GR_RESULT_NEW_USER_MINUTES, ints({30}), FALSE,
       "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 30 分钟才能转出。"},
      {"save keep", save, GR_SAFEBOX_SAVE, GR_RESULT_NEW_USER_KEEP, ints({1000, 200}), FALSE,
       "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出800两。(至少保留200两)"},
      {"save keep short", save, GR_SAFEBOX_SAVE, GR_RESULT_NEW_USER_KEEP, ints({1000}), FALSE, "操作失败！"},
      {"save started", save, GR_SAFEBOX_SAVE, GR_RESULT_MOVE_WHEN_STARTED, {}, FALSE, "已经准备的游戏不能划帐。"},
      {"save playing", save, GR_SAFEBOX_SAVE, GR_RESULT_MOVE_WHEN_PLAYING, {}, FALSE, "正在玩的游戏不能划帐。"},
      {"save below", save, GR_SAFEBOX_SAVE, GR_RESULT_BELOW_ROOM_MIN, ints({100}), FALSE,
       "低于房间最低银子限制【100两】。"},
      {"save busy", save, GR_SAFEBOX_SAVE, 60087, {}, FALSE, "服务器繁忙！"},
      {"save unknown", save, GR_SAFEBOX_SAVE, 4711, {}, FALSE, "操作失败！"},
      {"save ok", save, GR_SAFEBOX_SAVE, GR_RESULT_OK, {}, TRUE, ""},
      {"take ok", take, GR_SAFEBOX_TAKE, GR_RESULT_OK, {}, TRUE, "银子已经成功划入您指定的游戏。"},
      {"take wrong answer", take, GR_SAFEBOX_TAKE, GR_RESULT_BAD_PARAMETER, {}, FALSE, "保护密码计算结果错误。"},
      {"take not enough", take, GR_SAFEBOX_TAKE, GR_RESULT_NOT_ENOUGH, {}, FALSE, "您的保险箱里的银子不够。"},
      {"take locked",
       take,
       GR_SAFEBOX_TAKE,
       GR_RESULT_TOO_MANY_WRONG,
       {},
       FALSE,
       "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"},
      {"take daily left", take, GR_SAFEBOX_TAKE, GR_RESULT_DAILY_LIMIT, ints({300, 500}), FALSE,
       "系统限定每日划入【测试房间】不能超过500两，\r\n今天您最多还可以划入200两。"},
      {"take daily exceeded", take, GR_SAFEBOX_TAKE, GR_RESULT_DAILY_LIMIT, ints({500, 500}), FALSE,
       "系统限定每日划入【测试房间】不能超过500两，\r\n今天您已经超限，到明天才能划银。"},
      {"take monthly left", take, GR_SAFEBOX_TAKE, GR_RESULT_MONTHLY_LIMIT, ints({100, 0, 5000000, 1}), FALSE,
       "系统限定每月划入游戏总额不能超过4299967296两，\r\n本月您最多还可以划入4299967196两。"},
      {"take monthly exceeded", take, GR_SAFEBOX_TAKE, GR_RESULT_MONTHLY_LIMIT, ints({1000, 0, 1000, 0}), FALSE,
       "系统限定每月划入游戏不能超过1000两，\r\n本月您已经超限，到下个月才能划银。"},
      {"take above", take, GR_SAFEBOX_TAKE, GR_RESULT_ABOVE_ROOM_MAX, ints({9000}), FALSE,
       "高于房间最高银子限制【9000两】。"},
      {"take maintenance", take, GR_SAFEBOX_TAKE, 60019, {}, FALSE, "非常抱歉，系统正在维护中，请稍候再操作。"},
      {"open ok", open, GR_SAFEBOX_OPEN, GR_RESULT_OK, std::vector<BYTE>(32, 1), TRUE, "保险箱打开失败。"},
      {"open short", open, GR_SAFEBOX_OPEN, GR_RESULT_OK, std::vector<BYTE>(8, 1), FALSE, "操作失败！"},
      {"open closed room", open, GR_SAFEBOX_OPEN, 60050, {}, FALSE, "该房间暂时关闭，请换一个房间。"},
      {"challenge none", challenge, GR_SAFEBOX_CHALLENGE, GR_RESULT_NO_CHALLENGE, {}, FALSE, "操作失败！"},
      {"start little silver", start, GR_START_GAME, GR_RESULT_TOO_LITTLE_SILVER, ints({1001, 2, 10, 100}), FALSE, ""},
      {"start ok", start, GR_START_GAME, GR_RESULT_OK, {}, TRUE, ""},
      {"change too often",
       change,
       GR_CHANGE_TABLE,
       GR_RESULT_CHANGE_TOO_OFTEN,
       {},
       FALSE,
       " <z=ov系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n"},
      {"change ok", change, GR_CHANGE_TABLE, GR_RESULT_OK, {}, TRUE, ""},
      {"claim ok", claim, GR_CLAIM_ALLOWANCE, GR_RESULT_OK, ints({1500}), TRUE, ""},
      {"claim ok without data", claim, GR_CLAIM_ALLOWANCE, GR_RESULT_OK, {}, FALSE, ""},
      {"server text", start, GR_START_GAME, GR_RESULT_SERVER_TEXT, abc, FALSE, "abc"},
  };
  for (const ReplyCase& c : cases) {
    // Replaces the stored answer for this code, so cases that share a code do not disturb each
    // other as long as they run in turn.
    answer(c.code, c.result, c.data);
    // New for each case, so an expected empty text shows that the call put nothing into it. A
    // filled text alone is no sign of failure: a successful take has one too.
    CString text;
    BOOL ok = c.call(conn(), text);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_STREQ(text, c.text) << c.name;
  }
}

// Follows the data of a reply to where it ends up: the application's room options and state
// buffer, or the variables the caller passed. The steps share one application state, so their
// order matters.
TEST_F(Requests, RepliesFillWhatTheCallerAsked)
{
  // The in-game query refreshes the room options from its reply.
  answer(GR_QUERY_IN_GAME, GR_RESULT_IN_GAME, ints({0x4004}));
  EXPECT_TRUE(conn().IsInGame());
  // Reset had set the options to 0, so this value can only come from the reply.
  EXPECT_EQ(app().GetRoomOptions(), 0x4004);

  // The table state goes into the game's buffer.
  answer(GR_GET_TABLE_INFO, GR_RESULT_OK, std::vector<BYTE>(100, 0xAB));
  EXPECT_TRUE(conn().GetTableInfo());
  // The hundred bytes fill places 0 to 99; the next one keeps the zero from Reset, which shows
  // that no more than the reply was copied.
  EXPECT_EQ(app().m_state[99], 0xAB);
  EXPECT_EQ(app().m_state[100], 0);
  // One byte more than the buffer holds. The reply is refused as a whole, not cut, so the first
  // byte is still 0xAB from the step before.
  answer(GR_GET_TABLE_INFO, GR_RESULT_OK, std::vector<BYTE>(GAME_STATE_BUFFER_SIZE + 1, 0xCD));
  EXPECT_FALSE(conn().GetTableInfo());
  EXPECT_EQ(app().m_state[0], 0xAB);

  // Entering a running game as a player.
  CString error;
  answer(GR_ENTER_GAME, GR_RESULT_ENTER_OK, std::vector<BYTE>(40, 0x11));
  EXPECT_TRUE(conn().EnterGame(error));
  // The flag was cleared by Reset and is set by the table data that came with the enter reply.
  EXPECT_TRUE(app().HasGameInProgress());
  EXPECT_EQ(app().m_state[39], 0x11);
  // With this result the data goes to the application's OnEnterGameData, which records its 80
  // bytes.
  answer(GR_ENTER_GAME, GR_RESULT_ENTER_OK_DATA, std::vector<BYTE>(80, 0));
  EXPECT_TRUE(conn().EnterGame(error));
  EXPECT_EQ(app().m_calls.back(), "enter 80");

  // The safe box's blocks and the allowance value.
  SafeBoxChallenge sent = {1001, 12345678, {}};
  answer(GR_SAFEBOX_CHALLENGE, GR_RESULT_OK, bytes_of(sent));
  SafeBoxChallenge got = {};
  int result = 0;
  EXPECT_TRUE(conn().QuerySafeBoxChallenge(error, &got, &result));
  EXPECT_EQ(got.nChallenge, 12345678);
  EXPECT_EQ(result, GR_RESULT_OK);
  // The call fails, but the caller still gets the server's code through result and can tell this
  // case from others.
  answer(GR_SAFEBOX_CHALLENGE, GR_RESULT_NO_CHALLENGE);
  EXPECT_FALSE(conn().QuerySafeBoxChallenge(error, &got, &result));
  EXPECT_EQ(result, GR_RESULT_NO_CHALLENGE);
  // The keep reply lowers the amount to what may be moved, 1000 - 200 = 800, so the caller can
  // offer that sum.
  int amount = 1000;
  answer(GR_SAFEBOX_SAVE, GR_RESULT_NEW_USER_KEEP, ints({1000, 200}));
  EXPECT_FALSE(conn().SaveToSafeBox(error, &amount, &result));
  EXPECT_EQ(amount, 800);
  EXPECT_EQ(result, GR_RESULT_NEW_USER_KEEP);
  // Starts at a value the reply does not contain, so 1500 proves that the first word of the data
  // was stored.
  int out = -1;
  answer(GR_CLAIM_ALLOWANCE2, GR_RESULT_OK, ints({1500}));
  EXPECT_TRUE(conn().ClaimAllowance2(error, 1, 0, &out));
  EXPECT_EQ(out, 1500);
  AllowanceConfig config = {};
  AllowanceConfig reply = {};
  reply.nActivityID = 42;
  answer(GR_ALLOWANCE_CONFIG, GR_RESULT_OK, bytes_of(reply));
  EXPECT_TRUE(conn().QueryAllowanceConfig(error, 1, &config));
  EXPECT_EQ(config.nActivityID, 42);
  // A successful result is not enough: this 100-byte block is refused.
  answer(GR_ALLOWANCE_CONFIG, GR_RESULT_OK, std::vector<BYTE>(100, 0));
  EXPECT_FALSE(conn().QueryAllowanceConfig(error, 1, &config));
}

}  // namespace

namespace {

// A chat pane that keeps the lines it is given, in a frame that answers it.
class LineChat : public CGameChatView {
public:
  LineChat() : CGameChatView(IDD_CHAT_VIEW) {}
  // The MFC view deletes itself in this call when its window is destroyed. The test's pane lives
  // on the stack, so that must not happen.
  void PostNcDestroy() override {}
  std::vector<std::string> lines;

protected:
  // The text arrives as a pointer in the first parameter and is copied at once, since nothing says
  // how long it stays valid. The 1 returned here is what AppendChatText gives back to its caller.
  afx_msg LRESULT OnAppend(WPARAM w, LPARAM)
  {
    lines.push_back(reinterpret_cast<const char*>(w));
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

// Sends the append message to OnAppend of this class; without the entry the lines would go to the
// base class and the list would stay empty.
BEGIN_MESSAGE_MAP(LineChat, CGameChatView)
  ON_MESSAGE(WM_GAME_CHAT_APPEND, OnAppend)
END_MESSAGE_MAP()

class ChatFrame : public CGameFrameWnd {
public:
  // The way from the application's main window to the pane: the test sets pChat, and the notice
  // reaches the pane through this call.
  CGameChatView* GetChatView() override { return pChat; }
  CGameChatView* pChat = nullptr;
};

// The same refusal is tried twice, first with no main window and then with a frame that has a
// pane. The result is FALSE both times; what differs is whether the notice is written.
TEST_F(Requests, ATooFrequentTableChangeWritesItsNoticeIntoTheChatPane)
{
  answer(GR_CHANGE_TABLE, GR_RESULT_CHANGE_TOO_OFTEN);
  CString error;
  // No frame: the notice has nowhere to go.
  EXPECT_FALSE(conn().ChangeTable(error));
  // With no main window there is no pane, and the function reports that nothing was written.
  EXPECT_EQ(AppendChatText("x"), 0);

  CWnd host;
  // The pane is created as a child window and needs a parent; the frame object has no window of
  // its own here.
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 300, 200, NULL, NULL));
  LineChat chat;
  ASSERT_TRUE(chat.Create(NULL, NULL, WS_CHILD, CRect(0, 0, 300, 200), &host, 101));
  ChatFrame frame;
  frame.pChat = &chat;
  app().m_pMainWnd = &frame;
  // Shows first that the way to the pane works, so a missing notice below would point to
  // ChangeTable.
  EXPECT_EQ(AppendChatText("<>line"), 1);
  // Drops the line written directly, so that the list holds just what ChangeTable writes.
  chat.lines.clear();
  EXPECT_FALSE(conn().ChangeTable(error));
  // The application outlives this test and the frame does not, so the pointer is taken back before
  // the checks that can leave the function.
  app().m_pMainWnd = nullptr;
  // Copied so that the windows can be destroyed first: ASSERT_EQ returns on failure and would skip
  // that.
  std::vector<std::string> lines = chat.lines;
  chat.DestroyWindow();
  host.DestroyWindow();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " <z=ov系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
}

}  // namespace
