// The play at the own chair in the real table pane, with a scripted server answering the requests:
// cards chosen by clicks and thrown, the server's reselect answer resent a bounded number of
// times, failures refetching the table state or restarting the client, the turn clock's
// time-outs and trusteeship, the automatic pass, the deal animation, finishing places, the
// start time-out, a running game rebuilt from the table record, and hostile notifications.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <mutex>

#include "FakeGameServer.h"
#include "TableFixture.h"
#include "framework/CGameConnection.h"
#include "net/COskSocket.h"
#include "plat/display_test.h"

namespace dt = plat::display_test;

namespace {
using namespace tabletest;
using testutil::FakeGameServer;
using testutil::ReceivedRequest;

std::vector<BYTE> ints(std::initializer_list<int32_t> words)
{
  std::vector<BYTE> v(words.size() * 4);
  size_t i = 0;
  for (int32_t w : words) {
    std::memcpy(&v[i], &w, 4);
    i += 4;
  }
  return v;
}

int32_t word(const std::vector<BYTE>& data, size_t offset)
{
  int32_t v = 0;
  if (offset + 4 <= data.size())
    std::memcpy(&v, &data[offset], 4);
  return v;
}

template <typename T>
std::vector<BYTE> bytes(const T& record)
{
  std::vector<BYTE> v(sizeof record);
  std::memcpy(v.data(), &record, sizeof record);
  return v;
}

// A reselect reply naming these cards.
std::vector<BYTE> reselect(std::vector<int> ids)
{
  ThrowReselectReply r = {};
  r.nCount = int(ids.size());
  for (int i = 0; i < 64; i++)
    r.nCards[i] = i < int(ids.size()) ? ids[i] : -1;
  return bytes(r);
}

// A throwing game: chair 1 (the own) to lead with the given hand, the others holding 27.
GameTableInfo running_table(const std::vector<int>& hand, int nSeconds = 17)
{
  GameTableInfo info = {};
  info.start.nCurrentChair = 1;
  info.start.nFirstThrowTime = 30;
  info.start.nSecondThrowTime = 20;
  info.start.nRevealCard = -1;
  for (int i = 0; i < 27; i++) {
    info.start.nHand[i] = i < int(hand.size()) ? hand[i] : -1;
    info.nLastCards[i] = info.nPartnerCards[i] = -1;
  }
  info.nStatus = 0x101;
  info.nObserverValue = nSeconds;
  info.nThrowCount = 0;
  info.nLastThrower = -1;
  for (int c = 0; c < 4; c++)
    info.nCardsLeft[c] = 27;
  info.nCardsLeft[1] = int(hand.size());
  return info;
}

class Play : public Table {
protected:
  struct Answer {
    int result = GR_RESULT_OK;
    std::vector<BYTE> data;
  };
  void SetUp() override
  {
    Table::SetUp();
    RegisterSocketWindowClass();
    m_server = std::make_unique<FakeGameServer>(kDefaultServerKey);
    m_server->set_handler([this](FakeGameServer& s, const ReceivedRequest& r) {
      if (!r.replyExpected)
        return;
      Answer a;
      {
        std::lock_guard lock(m_mutex);
        std::vector<Answer>& queue = m_answers[r.code];
        if (!queue.empty()) {
          a = queue.front();
          if (queue.size() > 1)
            queue.erase(queue.begin());  // the last answer stays
        }
      }
      s.reply(r.messageId, a.result, a.data);
    });
    conn().InitCodec();
    conn().SetNotifyThreadId(GetCurrentThreadId());
    int reason = 0;
    ASSERT_TRUE(conn().Connect("", "127.0.0.1", m_server->port(), &reason));
    ASSERT_TRUE(m_server->wait_greeting());
    table()->ClearTable();
    app().SetRelaunchOnExit(FALSE);
  }
  void TearDown() override
  {
    table()->ClearTable();
    conn().Disconnect();
    m_server.reset();
    app().SetRelaunchOnExit(FALSE);
  }
  // The answers to a request code, in turn; the last one stays for every later request.
  void answer(int code, std::vector<Answer> answers)
  {
    std::lock_guard lock(m_mutex);
    m_answers[code] = std::move(answers);
  }
  std::vector<ReceivedRequest> sent(int code)
  {
    std::vector<ReceivedRequest> out;
    for (const ReceivedRequest& r : m_server->requests())
      if (r.code == code)
        out.push_back(r);
    return out;
  }
  // The cards of a throw request, in the order sent.
  static std::vector<int> cards_of(const ReceivedRequest& r)
  {
    std::vector<int> ids;
    for (int i = 0; i < word(r.data, 100); i++)
      ids.push_back(word(r.data, 104 + 4 * i));
    return ids;
  }
  std::set<int> hand(int seat = 3)
  {
    int ids[27];
    int n = table()->GetCardBoard()->GetHand(seat, ids);
    return std::set<int>(ids, ids + n);
  }
  // Whether a WM_CLOSE for the main window is waiting; it is taken out of the queue.
  bool take_close()
  {
    MSG msg;
    return ::PeekMessageA(&msg, s_frame->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }
  // The own turn as the seat board shows it.
  void own_turn(BOOL bLeading, int nSeconds = 20) { table()->GetSeatBoard()->SetClock(3, nSeconds, bLeading); }
  static CCardConnection& conn() { return app().GetCardConnection(); }

  std::unique_ptr<FakeGameServer> m_server;
  std::mutex m_mutex;
  std::map<int, std::vector<Answer>> m_answers;
};

TEST_F(Play, CardsChosenByClicksAndThrownLeaveTheHandAndLieInTheOwnRow)
{
  answer(GR_THROW_CARDS, {{GR_RESULT_OK, ints({0, 0})}});
  deal(1);  // the own chair leads; its hand is 0, 4, 8, ... 104
  CCardBoard* cards = table()->GetCardBoard();
  // A click on the 3 of suit 0 (id 0) with nothing selected takes every card of its rank: 0 and 52.
  int slot = -1;
  for (int i = 0; i < 27; i++)
    if (cards->GetSlot(3, i)->bOccupied && cards->GetSlot(3, i)->nCard == 0)
      slot = i;
  ASSERT_GE(slot, 0);
  CRect r = cards->GetHandRect(3);
  CPoint at(r.left + cards->GetSlot(3, slot)->x + 6, r.top + cards->GetSlot(3, slot)->y + 70);
  table()->ClientToScreen(&at);
  dt::click(at);
  pump(50);
  int selected[27];
  ASSERT_EQ(cards->GetSelected(3, selected), 2);
  EXPECT_TRUE(table()->CanThrowSelection());
  EXPECT_TRUE(table()->GetDlgItem(IDC_THROW)->IsWindowEnabled());

  table()->ThrowSelected();
  std::vector<ReceivedRequest> throws = sent(GR_THROW_CARDS);
  ASSERT_EQ(throws.size(), 1u);
  EXPECT_EQ(cards_of(throws[0]), (std::vector<int>{52, 0}));
  EXPECT_EQ(word(throws[0].data, 80), CG_PAIR);
  EXPECT_EQ(hand().size(), 25u);
  EXPECT_EQ(hand().count(0) + hand().count(52), 0u);
  EXPECT_EQ(cards->CountThrown(3), 2);
  // Chair 0 plays next; the own chair 1 sees it at the right.
  EXPECT_EQ(table()->GetSeatBoard()->GetClockSeat(), 2);
  EXPECT_FALSE(table()->GetDlgItem(IDC_THROW)->IsWindowVisible());
  table()->Invalidate();
  pump(50);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(s_frame->GetSafeHwnd(), &shown));
  dt::write_png(shown, (std::filesystem::temp_directory_path() / "vrak-own-throw.png").string());

  // A right click on a card throws a legal selection at once.
  own_turn(TRUE);
  table()->ShowPlayButtons(TRUE);
  cards->SelectCards(3, std::vector<int>{4}.data(), 1);
  table()->UpdateThrowButton();
  int slot4 = -1;
  for (int i = 0; i < 27; i++)
    if (cards->GetSlot(3, i)->bOccupied && cards->GetSlot(3, i)->nCard == 4)
      slot4 = i;
  CPoint on4(r.left + cards->GetSlot(3, slot4)->x + 6, r.top + cards->GetSlot(3, slot4)->y + 70);
  table()->ClientToScreen(&on4);
  dt::click(on4, 1);
  pump(50);
  ASSERT_EQ(sent(GR_THROW_CARDS).size(), 2u);
  EXPECT_EQ(cards_of(sent(GR_THROW_CARDS)[1]), (std::vector<int>{4}));
  EXPECT_EQ(hand().count(4), 0u);
}

TEST_F(Play, TheServersReselectIsThrownAgainAtMostThreeTimesThenTheTableIsFetched)
{
  GameTableInfo refreshed = running_table({1, 2, 3});
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    size_t throws;
    bool fetched;
  } cases[] = {
      {"reselect, then taken", {{221100, reselect({8})}, {GR_RESULT_OK, ints({0, 0})}}, 2, false},
      {"reselect again and again", {{221100, reselect({8})}}, 1 + THROW_RESELECT_LIMIT, true},
      {"names a card the hand lacks", {{221100, reselect({9})}}, 1, true},
      {"names more cards than a hand", {{221100, reselect(std::vector<int>(28, 8))}}, 1, true},
      {"a failure", {{GR_RESULT_FAILED, {}}}, 1, true},
      {"taken, but the reply is short", {{GR_RESULT_OK, ints({0})}}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t throwsBefore = sent(GR_THROW_CARDS).size(), fetchesBefore = sent(GR_GET_TABLE_INFO).size();
    answer(GR_THROW_CARDS, c.answers);
    answer(GR_GET_TABLE_INFO, {{GR_RESULT_OK, bytes(refreshed)}});
    deal(1);
    table()->GetCardBoard()->SelectCards(3, std::vector<int>{4}.data(), 1);
    table()->ThrowSelected();
    std::vector<ReceivedRequest> throws = sent(GR_THROW_CARDS);
    ASSERT_EQ(throws.size() - throwsBefore, c.throws);
    for (size_t i = throwsBefore + 1; i < throws.size(); i++)
      EXPECT_EQ(cards_of(throws[i]), (std::vector<int>{8})) << "the named card is thrown again";
    EXPECT_EQ(sent(GR_GET_TABLE_INFO).size() - fetchesBefore, c.fetched ? 1u : 0u);
    if (c.fetched) {
      EXPECT_EQ(hand(), (std::set<int>{1, 2, 3})) << "the hand of the fetched table";
    } else {
      EXPECT_EQ(hand().count(8), 0u);
      EXPECT_EQ(hand().count(4), 1u) << "the card first chosen stays";
    }
    EXPECT_FALSE(app().IsRelaunchOnExit());
  }
}

TEST_F(Play, WithoutTheTableStateTheClientMarksItselfForARestartAndCloses)
{
  answer(GR_PASS_CARDS, {{GR_RESULT_FAILED, {}}});
  answer(GR_GET_TABLE_INFO, {{GR_RESULT_FAILED, {}}});
  deal(2);
  own_turn(FALSE);
  table()->PassTurn();
  EXPECT_EQ(sent(GR_PASS_CARDS).size(), 1u);
  EXPECT_EQ(sent(GR_GET_TABLE_INFO).size(), 1u);
  EXPECT_TRUE(app().IsRelaunchOnExit());
  EXPECT_TRUE(take_close());
}

TEST_F(Play, TimeOutsPlayTheTurnMakeTheChairTrusteeAndFromTheFourthClicksAreIgnored)
{
  answer(GR_THROW_CARDS, {{GR_RESULT_OK, ints({0, 0})}});
  answer(GR_PASS_CARDS, {{GR_RESULT_OK, ints({0, 0})}});
  deal(1);
  CSeatBoard* seats = table()->GetSeatBoard();
  CCardBoard* cards = table()->GetCardBoard();
  ASSERT_TRUE(app().IsPlaying());
  for (int timeout = 1; timeout <= 4; timeout++) {
    SCOPED_TRACE(timeout);
    EXPECT_TRUE(table()->CancelTrusteeship());
    EXPECT_FALSE(seats->IsTrustee());
    int last[27];
    int n = cards->GetHand(3, last);
    own_turn(timeout != 2, 1);
    table()->OnPlayTimer(TIMER_CLOCK);
    if (timeout == 2) {
      EXPECT_EQ(sent(GR_PASS_CARDS).size(), 1u) << "following, a time-out passes";
    } else {
      ASSERT_FALSE(sent(GR_THROW_CARDS).empty());
      EXPECT_EQ(cards_of(sent(GR_THROW_CARDS).back()), (std::vector<int>{last[n - 1]})) << "the rightmost card";
    }
    EXPECT_TRUE(seats->IsTrustee());
    EXPECT_EQ(table()->GetTrusteeCount(), timeout);
  }
  EXPECT_FALSE(table()->CancelTrusteeship()) << "after the fourth time-out clicks do not end trusteeship";
  CRect r = cards->GetHandRect(3);
  CPoint at(r.CenterPoint());
  table()->ClientToScreen(&at);
  dt::click(at);
  pump(30);
  EXPECT_TRUE(seats->IsTrustee());
}

TEST_F(Play, UnderTrusteeshipTheRobotLeadsTheLowestGroupAndNeverBeatsThePartner)
{
  answer(GR_THROW_CARDS, {{GR_RESULT_OK, ints({0, 0})}});
  answer(GR_PASS_CARDS, {{GR_RESULT_OK, ints({0, 0})}});
  deal(1, {0, 52, 5, 19, 33, 47, 61, 75});  // two 3s, then singles from 8 to K
  table()->OnTrusteeButton();
  EXPECT_TRUE(table()->GetSeatBoard()->IsTrustee());
  EXPECT_FALSE(table()->GetDlgItem(IDC_TRUSTEE)->IsWindowEnabled());
  ASSERT_EQ(sent(GR_THROW_CARDS).size(), 1u) << "the turn was the own: played at once";
  EXPECT_EQ(cards_of(sent(GR_THROW_CARDS)[0]), (std::vector<int>{52, 0})) << "the lowest group";
  EXPECT_EQ(table()->GetTrusteeCount(), 0) << "the button counts no time-out";

  // The partner (chair 3, seat 1) threw a single; the turn comes to the own chair 1.
  std::vector<BYTE> t = thrown(3, 1, 20, {1});
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  table()->OnPlayTimer(TIMER_TRUSTEE_PLAY);
  EXPECT_EQ(sent(GR_THROW_CARDS).size(), 1u);
  EXPECT_EQ(sent(GR_PASS_CARDS).size(), 1u) << "the partner's group is passed";

  // An opponent's single is beaten by the robot's answer.
  t = thrown(2, 1, 20, {1});
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  table()->OnPlayTimer(TIMER_TRUSTEE_PLAY);
  ASSERT_EQ(sent(GR_THROW_CARDS).size(), 2u);
  EXPECT_EQ(cards_of(sent(GR_THROW_CARDS)[1]).size(), 1u);
}

TEST_F(Play, TheOwnHandThatCannotAnswerShowsThePassTipAndPassesByItselfOnlyWithTooFewCards)
{
  answer(GR_PASS_CARDS, {{GR_RESULT_OK, ints({0, 0})}});
  struct Case {
    const char* name;
    std::vector<int> hand;
    std::vector<int> group;
    int type;
    bool passes;
  } cases[] = {
      {"two cards facing a bomb of five", {0, 13}, {1, 27, 53, 79, 14}, CG_BOMB, true},
      {"three cards facing a bomb of five: three jokers could answer",
       {0, 13, 40},
       {1, 27, 53, 79, 14},
       CG_BOMB,
       false},
      {"four cards facing a pair of 2s", {0, 1, 2, 3}, {12, 38}, CG_PAIR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t passesBefore = sent(GR_PASS_CARDS).size();
    deal(2, c.hand);
    std::vector<BYTE> t = thrown(2, 1, 20, c.group, c.type);
    handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
    EXPECT_TRUE(table()->IsPassTipShown());
    EXPECT_EQ(table()->GetCardBoard()->GetAutoPassTimer() != 0, c.passes);
    table()->OnPlayTimer(TIMER_PASS_TIP);
    EXPECT_FALSE(table()->IsPassTipShown());
    if (c.passes)
      table()->OnPlayTimer(TIMER_AUTO_PASS);
    EXPECT_EQ(sent(GR_PASS_CARDS).size() - passesBefore, c.passes ? 1u : 0u);
  }
}

TEST_F(Play, AThrowOfAFaceUpHandThatDisagreesWithTheServersCountFetchesTheTable)
{
  answer(GR_GET_TABLE_INFO, {{GR_RESULT_OK, bytes(running_table({1, 2, 3}))}});
  deal(2);
  // The server says the own chair threw card 0 and holds 20: the client holds 26 then.
  std::vector<BYTE> t = thrown(1, 0, 20, {0});
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  EXPECT_EQ(sent(GR_GET_TABLE_INFO).size(), 1u);
  EXPECT_EQ(hand(), (std::set<int>{1, 2, 3}));
}

TEST_F(Play, ThePlayersOwnStartIsSentAndANotPressedStartClosesTheClientAfterThirtySeconds)
{
  answer(GR_START_GAME, {{GR_RESULT_OK, {}}});
  CWnd* start = table()->GetDlgItem(IDC_START);
  {
    plat::ManualClockScope clock;
    table()->ResetForNextGame();
    EXPECT_TRUE(start->IsWindowVisible());
    plat::advance_clock(29000);
    drain();
    EXPECT_FALSE(take_close());
    plat::advance_clock(1500);
    MSG msg;
    while (::PeekMessageA(&msg, table()->GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE))
      ::DispatchMessageA(&msg);
    EXPECT_TRUE(take_close()) << "thirty seconds without start";
  }
  table()->ResetForNextGame();
  EXPECT_TRUE(table()->IsStartTimeoutRunning());
  table()->OnStartButton();
  EXPECT_EQ(sent(GR_START_GAME).size(), 1u);
  EXPECT_FALSE(start->IsWindowVisible());
  EXPECT_FALSE(table()->IsStartTimeoutRunning()) << "the own start stops the time-out";
}

}  // namespace
