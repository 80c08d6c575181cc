// The game's requests as a scripted server receives them, and what the client makes of each reply,
// hostile ones included (chairs, counts and card ids outside their ranges, short records).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "FakeGameServer.h"
#include "game/ScriptedServer.h"
#include "game/WireWords.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "game/CCardBoard.h"
#include "game/CCardConnection.h"
#include "game/CGameInfoBox.h"
#include "game/CSeatBoard.h"
#include "net/COskSocket.h"
#include "win/user.h"

namespace {
using testutil::ReceivedRequest;

class CardTestApp : public CGameApp {
public:
  CardTestApp() : CGameApp("vrak", 31624, 1, 3) {}
  CGameConnection* GetConnection() override { return &m_connection; }
  BYTE* GetGameStateBuffer() override { return m_box.GetStateBuffer(); }
  // Makes the player user 1001 at table 5, chair 2, with user 2002 on chair 3. The tests find
  // 1001, 7, 5 and 2 from this line again as the first four words of a request.
  void Reset(int roomFlags2 = 0, int lookOn = 0)
  {
    char line[256];
    std::snprintf(line, sizeof line, "1|127.0.0.1|7|0|0|1001|5|2|%d|0|房间|31624|0|%d", lookOn, roomFlags2);
    ParseHallCommandLineText(line);
    m_enterInfo.nRoomFlags2 = roomFlags2;
    for (UserRecord& seat : m_seats)
      seat = UserRecord{};
    // A looker-on's record goes into the look-on list, and chair 2 stays empty because the seats
    // were just cleared.
    UserRecord& own = lookOn ? m_lookOns[0] : m_seats[2];
    own = UserRecord{};
    own.nUserID = 1001;
    own.nChair = 2;
    own.nTableNo = 5;
    own.nLookOn = lookOn;
    std::snprintf(own.szName, sizeof own.szName, "玩家甲");
    m_seats[3].nUserID = 2002;
    m_seats[3].nChair = 3;
  }
  CCardConnection m_connection;
  CGameInfoBox m_box;
};

CardTestApp& app()
{
  // Never deleted, so the connection and box outlive every fixture; their state carries over
  // between tests, which is why SetUp calls Reset.
  static CardTestApp* a = new CardTestApp;
  return *a;
}

// A table pane stand-in with a seat board.
class Table : public CTableHost {
public:
  Table()
  {
    s_table = this;
    // The lambda captures nothing and reads s_table, so the table constructed last is the one
    // found.
    SetTableLocator([]() -> CTableHost* { return s_table; });
  }
  ~Table() override { SetTableLocator(nullptr); }
  CWnd* GetTableWnd() override { return nullptr; }
  int GetViewWidth() override { return 1000; }
  int GetViewHeight() override { return 700; }
  void DrawExtras(CDC*, const CRect&) override {}
  void StartTurnClock() override {}
  CCardBoard* GetCardBoard() override { return nullptr; }
  CSeatBoard* GetSeatBoard() override { return &seats; }
  void HideSeatButtons() override { hidden++; }
  void SetReadyMarks() override { ready++; }
  CSeatBoard seats;
  int hidden = 0, ready = 0;
  static inline Table* s_table = nullptr;
};

using gametest::ints;
using gametest::word;

class CardRequests : public ::testing::Test {
protected:
  void SetUp() override
  {
    app().Reset();
    m_server = std::make_unique<gametest::ScriptedServer>();
    ASSERT_TRUE(m_server->Connect(conn()));
  }
  // Destroying the server disconnects the connection, which itself lives on in app() for the next
  // test.
  void TearDown() override { m_server.reset(); }
  void answer(int code, int result, std::vector<BYTE> data = {})
  {
    // A single answer is never used up: it serves each later request of this code until another
    // call replaces it.
    m_server->answer(code, {{result, std::move(data)}});
  }
  // The count covers requests of all codes since the test began. The wait matters for requests
  // without a reply, whose call can return before the server has read them.
  ReceivedRequest last(size_t count)
  {
    EXPECT_TRUE(m_server->server().wait_requests(count));
    auto all = m_server->server().requests();
    return all.empty() ? ReceivedRequest{} : all.back();
  }
  static CCardConnection& conn() { return app().m_connection; }

  std::unique_ptr<gametest::ScriptedServer> m_server;
};

TEST_F(CardRequests, AThrowOfOneCardSendsItsHeadMachineIdTypeAndCard)
{
  answer(GR_THROW_CARDS, GR_RESULT_OK, ints({1, 0}));
  int ids[27];
  std::fill(ids, ids + 27, -1);
  ids[0] = 17;
  int out[27], next = -1, leads = -1;
  ASSERT_TRUE(conn().SendThrow(ids, out, &next, &leads));
  EXPECT_EQ(next, 1);
  EXPECT_EQ(leads, 0);
  ReceivedRequest r = last(1);
  EXPECT_EQ(r.code, GR_THROW_CARDS);
  // 104 bytes up to and including the count at offset 100, plus 4 for the one card id.
  ASSERT_EQ(r.data.size(), 108u);
  EXPECT_EQ(word(r.data, 0), 1001);
  EXPECT_EQ(word(r.data, 4), 7);
  EXPECT_EQ(word(r.data, 8), 5);
  EXPECT_EQ(word(r.data, 12), 2);
  EXPECT_EQ(word(r.data, 16), 0);
  EXPECT_EQ(word(r.data, 20), 5);
  EXPECT_EQ(word(r.data, 24), 2);
  // Offsets 20 to 28 name the sender: table 5, chair 2, user 1001. Here they match the head; in a
  // time-out throw they differ.
  EXPECT_EQ(word(r.data, 28), 1001);
  char machine[32] = {};
  GetMachineId(machine);
  EXPECT_EQ(std::memcmp(&r.data[32], machine, 32), 0);
  EXPECT_EQ(word(r.data, 80), CG_SINGLE);
  EXPECT_EQ(word(r.data, 100), 1);
  EXPECT_EQ(word(r.data, 104), 17);
  EXPECT_EQ(conn().GetRequestTimeout(GR_THROW_CARDS), 10);
}

TEST_F(CardRequests, ATimeOutThrowCarriesTheTimedOutChairsHeadAndTheSender)
{
  app().GetSeatRecord(3)->nUserID = 2002;
  ASSERT_TRUE(conn().SendTimeoutThrow(3));
  ReceivedRequest r = last(1);
  ASSERT_EQ(r.data.size(), 104u);
  // No reply is asked for, so success here rests on sending alone.
  EXPECT_EQ(r.replyExpected, 0);
  EXPECT_EQ(word(r.data, 0), 2002);
  EXPECT_EQ(word(r.data, 12), 3);
  // This word is 0 in the player's own throw and 1 in one sent for a timed-out chair.
  EXPECT_EQ(word(r.data, 16), 1);
  EXPECT_EQ(word(r.data, 24), 2);
  EXPECT_EQ(word(r.data, 28), 1001);
  EXPECT_EQ(word(r.data, 100), 0);
  EXPECT_FALSE(conn().SendTimeoutPass(7)) << "a chair outside 0..3 sends nothing";
  ASSERT_TRUE(conn().SendTimeoutPass(3));
  // A pass ends at 96 bytes, before the offset where a throw keeps its card count.
  EXPECT_EQ(last(2).data.size(), 96u);
}

TEST_F(CardRequests, AReselectReplyIsCopiedOnlyWhenItsCountAndIdsFit)
{
  int ids[27];
  std::fill(ids, ids + 27, -1);
  ids[0] = 3;
  // The count is the fifth word (offset 16) and the ids follow from offset 20. In the first case
  // the count 2 takes 30 and 31; the last case ends at 12 bytes, before any count.
  struct Case {
    std::vector<BYTE> reply;
    bool copied;
  } cases[] = {
      {ints({2, 0, 0, 0, 2, 30, 31}), true},
      {ints({2, 0, 0, 0, 40, 1, 2, 3}), false},  // a count of 40
      {ints({2, 0, 0, 0, 2, 30, 200}), false},   // a card id of 200
      {ints({2, 0, 0, 0, 5, 1, 2}), false},      // fewer ids than the count
      {ints({2, 0, 0}), false},                  // short
  };
  for (const Case& c : cases) {
    answer(GR_THROW_CARDS, GR_RESULT_THROW_RESELECT, c.reply);
    int out[27];
    // The filler -7 differs from the -1 of an empty slot, so an untouched array can be told from
    // one written with no card. A copied reply sets the slot after its last id to -1.
    std::fill(out, out + 27, -7);
    EXPECT_FALSE(conn().SendThrow(ids, out, nullptr, nullptr));
    if (c.copied) {
      EXPECT_EQ(out[0], 30);
      EXPECT_EQ(out[1], 31);
      EXPECT_EQ(out[2], -1);
    } else {
      EXPECT_EQ(out[0], -7) << "nothing copied";
    }
  }
}

TEST_F(CardRequests, TheEnterRequestIsLongOnlyInRandomSeatRoomsAndMarksStartedChairs)
{
  Table table;
  answer(GR_ENTER_GAME, GR_RESULT_ENTER_OK);
  CString error;
  ASSERT_TRUE(conn().EnterGame(error));
  EXPECT_EQ(last(1).data.size(), 108u);
  app().Reset(ROOM_FLAG2_RANDOM_SEAT);
  ASSERT_TRUE(conn().EnterGame(error));
  EXPECT_EQ(last(2).data.size(), 244u);

  app().Reset();
  // Words 5 to 8 belong to chairs 0 to 3, and a 2 marks a started chair: here chairs 0 and 2.
  answer(GR_ENTER_GAME, GR_RESULT_ENTER_OK_STARTED, ints({0, 0, 0, 0, 0, 2, 0, 2, 0}));
  ASSERT_TRUE(conn().EnterGame(error));
  // All three entries hid the seat buttons, while only two of them set the ready marks.
  EXPECT_EQ(table.hidden, 3);
  for (int chair = 0; chair < 4; chair++)
    EXPECT_EQ(table.seats.IsStarted(CTableElement::ChairToSeat(chair)), chair % 2 == 0) << chair;
  EXPECT_EQ(table.ready, 2);

  // A short started reply marks what it holds and nothing past it.
  Table other;
  // Seven words end with chair 1's, so chair 2 has no word to be read. The marks go to the newer
  // table, which took over the locator.
  answer(GR_ENTER_GAME, GR_RESULT_ENTER_OK_STARTED, ints({0, 0, 0, 0, 0, 0, 2}));
  ASSERT_TRUE(conn().EnterGame(error));
  EXPECT_TRUE(other.seats.IsStarted(CTableElement::ChairToSeat(1)));
  EXPECT_FALSE(other.seats.IsStarted(CTableElement::ChairToSeat(2)));
}

TEST_F(CardRequests, TheWholeTableIsTakenOnlyFromAFullRecordWithResultTen)
{
  GameTableInfo info{};
  info.start.nCurrentChair = 3;
  info.nStatus = GAME_STATUS_THROWING | GAME_STATUS_RUNNING;
  // 500 bytes longer than the record, to show that extra data does no harm.
  std::vector<BYTE> full(sizeof info + 500, 0);
  std::memcpy(full.data(), &info, sizeof info);
  app().m_box.Reset();
  // The refused replies come before the good one, so an idle box proves that neither of them wrote
  // to it.
  answer(GR_GET_TABLE_INFO, 11, full);
  EXPECT_FALSE(conn().RequestTableInfo());
  EXPECT_TRUE(app().m_box.IsIdle()) << "another result leaves the record unchanged";
  answer(GR_GET_TABLE_INFO, GR_RESULT_OK, std::vector<BYTE>(full.begin(), full.begin() + 1000));
  EXPECT_FALSE(conn().RequestTableInfo());
  EXPECT_TRUE(app().m_box.IsIdle()) << "a short record is refused";
  answer(GR_GET_TABLE_INFO, GR_RESULT_OK, full);
  EXPECT_TRUE(conn().RequestTableInfo()) << "a longer reply gives its first 2104 bytes";
  EXPECT_TRUE(app().m_box.IsThrowing());
  EXPECT_EQ(app().m_box.GetCurrentChair(), 3);
}

TEST_F(CardRequests, SmallRequestsSendTheirBodiesAndALookerOnAsksNoSeatStates)
{
  // The carried silver is read from offset 8 and the limit from offset 12, even though the call
  // itself returns false.
  answer(GR_START_GAME, GR_RESULT_TOO_LITTLE_SILVER, ints({0, 0, 120, 500}));
  CString error = "old";
  int result = 0, carried = 0, limit = 0;
  EXPECT_FALSE(conn().SendStartGame(error, &result, &carried, &limit));
  EXPECT_EQ(result, GR_RESULT_TOO_LITTLE_SILVER);
  EXPECT_EQ(carried, 120);
  EXPECT_EQ(limit, 500);
  EXPECT_EQ(last(1).data.size(), 32u);
  ASSERT_TRUE(conn().SendAllowLookCards(3003, TRUE));
  ReceivedRequest allow = last(2);
  EXPECT_EQ(allow.data.size(), 40u);
  EXPECT_EQ(word(allow.data, 16), 3003);
  EXPECT_EQ(word(allow.data, 20), 1);
  answer(GR_QUERY_DAILY_SILVER, GR_RESULT_OK, ints({77}));
  EXPECT_EQ(conn().QueryDailySilver(), 77);
  answer(GR_QUERY_WELFARE, GR_RESULT_OK, {});
  EXPECT_EQ(conn().QueryWelfare(5), 0) << "an empty reply gives 0";
  EXPECT_EQ(word(last(4).data, 20), 5);
  // No answer was set for this code, so the server's default of result 10 without data is enough
  // for success.
  ASSERT_TRUE(conn().QuerySeatStates());
  EXPECT_EQ(last(5).data.size(), 16u);
  app().Reset(0, 1);
  EXPECT_FALSE(conn().QuerySeatStates());
  // The count is still 5: the looker-on's query was turned down before anything went out.
  EXPECT_EQ(m_server->server().requests().size(), 5u);
}

}  // namespace
