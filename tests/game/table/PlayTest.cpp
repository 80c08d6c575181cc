// The play at the own chair in the real table pane, with a scripted server answering the requests:
// cards chosen by clicks and thrown, the server's reselect answer resent a bounded number of
// times, failures refetching the table state or restarting the client, the turn clock's
// time-outs and trusteeship, the automatic pass, the deal animation, finishing places, the
// start time-out, a running game rebuilt from the table record, and hostile notifications.
#include <gtest/gtest.h>

#include <set>
#include <memory>

#include "game/ScriptedServer.h"
#include "game/WireWords.h"
#include "TableFixture.h"
#include "plat/display_test.h"

namespace dt = plat::display_test;

namespace {
using namespace tabletest;
using testutil::ReceivedRequest;

using gametest::ints;
using gametest::word;

using gametest::bytes;

// A reselect reply naming these cards.
std::vector<BYTE> reselect(std::vector<int> ids)
{
  // nCount takes the number of ids even beyond the 27 cards of a hand, which lets a case claim 28.
  // Entries past the list hold -1, because 0 is itself a card id.
  ThrowReselectReply r = {};
  r.nCount = int(ids.size());
  for (int i = 0; i < 64; i++)
    r.nCards[i] = i < int(ids.size()) ? ids[i] : -1;
  return bytes(r);
}

// A throwing game: chair 1 (the own) to lead with the given hand, the others holding 27.
GameTableInfo running_table(const std::vector<int>& hand, int nSeconds = 17)
{
  // The record starts zeroed, so fields whose 0 would name chair 0 or card 0 are set to -1 below.
  // The hand may have at most 27 ids: the loop stores no more, while the own card count is taken
  // from hand.size().
  GameTableInfo info = {};
  info.start.nCurrentChair = 1;
  info.start.nFirstThrowTime = 30;
  info.start.nSecondThrowTime = 20;
  info.start.nRevealCard = -1;
  for (int i = 0; i < 27; i++) {
    info.start.nHand[i] = i < int(hand.size()) ? hand[i] : -1;
    info.nLastCards[i] = info.nPartnerCards[i] = -1;
  }
  // The status of a throwing game with nothing on the table. The rebuild test uses 0x301 instead,
  // which adds 0x200 for a group lying there.
  info.nStatus = 0x101;
  // The seconds left on the turn clock travel in nObserverValue: a record made with 12 makes the
  // seat board show 12 after loading.
  info.nObserverValue = nSeconds;
  info.nThrowCount = 0;
  info.nLastThrower = -1;
  for (int c = 0; c < 4; c++)
    info.nCardsLeft[c] = 27;
  // This count has to agree with the hand above. An empty hand gives 0, which stands for an own
  // chair that has finished.
  info.nCardsLeft[1] = int(hand.size());
  return info;
}

// Adds a scripted server to the table fixture. A case sets the replies for a request code, drives
// the table by clicks, direct calls or notifications, and reads the requests back with sent(). The
// own chair 1 sits at seat 3 and the others follow as seat = (chair + 2) % 4: chair 0 is seat 2,
// chair 2 is seat 0 and the partner, chair 3, is seat 1.
class Play : public Table {
protected:
  using Answer = gametest::ScriptedServer::Answer;
  void SetUp() override
  {
    Table::SetUp();
    m_server = std::make_unique<gametest::ScriptedServer>();
    ASSERT_TRUE(m_server->Connect(conn()));
    table()->ClearTable();
    // The flag lives in the application and one case sets it, so it is put back both before and
    // after a case.
    app().SetRelaunchOnExit(FALSE);
  }
  void TearDown() override
  {
    table()->ClearTable();
    m_server.reset();
    app().SetRelaunchOnExit(FALSE);
  }
  void answer(int code, std::vector<Answer> answers) { m_server->answer(code, std::move(answers)); }
  // The log covers the whole case, since SetUp makes a new server. A case that loops over several
  // inputs has to subtract the count it read before each one.
  std::vector<ReceivedRequest> sent(int code) { return m_server->sent(code); }
  // The cards of a throw request, in the order sent.
  static std::vector<int> cards_of(const ReceivedRequest& r)
  {
    // The request is read by byte offsets: the count lies at 100 and the ids follow from 104, four
    // bytes apart, so the second card is at 108. A change of the request's layout has to be
    // followed here and where the cases read the group type at 80.
    std::vector<int> ids;
    for (int i = 0; i < word(r.data, 100); i++)
      ids.push_back(word(r.data, 104 + 4 * i));
    return ids;
  }
  std::set<int> hand(int seat = 3)
  {
    // The set drops the order of the cards, so cases that check the sorting call GetHand
    // themselves.
    int ids[27];
    int n = table()->GetCardBoard()->GetHand(seat, ids);
    return std::set<int>(ids, ids + n);
  }
  // Whether a WM_CLOSE for the main window is waiting; it is taken out of the queue.
  bool take_close()
  {
    // Taking the message out keeps a later pump from closing the frame. It also means that a
    // second call answers false unless another WM_CLOSE was posted.
    MSG msg;
    return ::PeekMessageA(&msg, s_frame->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  }
  // The own turn as the seat board shows it.
  void own_turn(BOOL bLeading, int nSeconds = 20) { table()->GetSeatBoard()->SetClock(3, nSeconds, bLeading); }
  static CCardConnection& conn() { return app().GetCardConnection(); }

  std::unique_ptr<gametest::ScriptedServer> m_server;
};

TEST_F(Play, CardsChosenByClicksAndThrownLeaveTheHandAndLieInTheOwnRow)
{
  answer(GR_THROW_CARDS, {{GR_RESULT_OK, ints({0, 0})}});
  deal(1);  // the own chair leads; its hand is 0, 4, 8, ... 104
  CCardBoard* cards = table()->GetCardBoard();
  // A click on the 3 of suit 0 (id 0) with nothing selected takes every card of its rank: 0 and 52.
  int slot = -1;
  // The slot is searched by card id, because a card's position in the hand depends on the sort
  // mode.
  for (int i = 0; i < 27; i++)
    if (cards->GetSlot(3, i)->bOccupied && cards->GetSlot(3, i)->nCard == 0)
      slot = i;
  ASSERT_GE(slot, 0);
  CRect r = cards->GetHandRect(3);
  // The point lies only 6 pixels in from the card's left edge, because neighbours in the hand
  // overlap.
  CPoint at(r.left + cards->GetSlot(3, slot)->x + 6, r.top + cards->GetSlot(3, slot)->y + 70);
  table()->ClientToScreen(&at);
  dt::click(at);
  pump(50);
  int selected[27];
  // The hand also holds 104, which is divisible by 13 like 0 and 52 but is not a 3. A count of 3
  // here would mean that it was taken for one.
  ASSERT_EQ(cards->GetSelected(3, selected), 2);
  EXPECT_TRUE(table()->CanThrowSelection());
  EXPECT_TRUE(table()->GetDlgItem(IDC_THROW)->IsWindowEnabled());

  table()->ThrowSelected();
  std::vector<ReceivedRequest> throws = sent(GR_THROW_CARDS);
  ASSERT_EQ(throws.size(), 1u);
  EXPECT_EQ(cards_of(throws[0]), (std::vector<int>{52, 0}));
  EXPECT_EQ(word(throws[0].data, 80), CG_PAIR);
  // Both cards are gone once ThrowSelected returns, 27 - 2 = 25, before any notification of the
  // throw has been dispatched.
  EXPECT_EQ(hand().size(), 25u);
  EXPECT_EQ(hand().count(0) + hand().count(52), 0u);
  EXPECT_EQ(cards->CountThrown(3), 2);
  // Chair 0 plays next; the own chair 1 sees it at the right.
  EXPECT_EQ(table()->GetSeatBoard()->GetClockSeat(), 2);
  EXPECT_FALSE(table()->GetDlgItem(IDC_THROW)->IsWindowVisible());
  // The server's notification of the own throw keeps the player's sort mode (here lowest first).
  app().GetGameSettings().nSortFlag = SORT_RIGHT;
  // The notification names two cards the hand no longer holds. The count has to stay at 25, so the
  // throw is not applied a second time, yet the hand is sorted anew by the flag that is set just
  // for this dispatch.
  std::vector<BYTE> own = thrown(1, 0, 25, {52, 0}, CG_PAIR);
  handler().DispatchNotify(GN_CARDS_THROWN, own.data(), int(own.size()));
  app().GetGameSettings().nSortFlag = SORT_LEFT;
  int order[27];
  ASSERT_EQ(cards->GetHand(3, order), 25);
  EXPECT_GT(CCardBoard::CompareCards(order[24], order[0]), 0) << "the biggest card last";
  table()->Invalidate();
  pump(50);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(s_frame->GetSafeHwnd(), &shown));
  dt::write_png(shown, (std::filesystem::temp_directory_path() / "vrak-own-throw.png").string());

  // A right click on a card throws a legal selection at once.
  own_turn(TRUE);
  // The turn had passed to chair 0, so the case gives it back without the server: first the clock,
  // then the buttons and a selection, and UpdateThrowButton brings the throw button in line with
  // that selection.
  table()->ShowPlayButtons(TRUE);
  // The temporary vector lives until the end of this statement, so the pointer is valid during the
  // call and no longer.
  cards->SelectCards(3, std::vector<int>{4}.data(), 1);
  table()->UpdateThrowButton();
  int slot4 = -1;
  // The first throw and the new sorting moved the cards, so the slot is looked up again.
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
  // None of 1, 2 and 3 is in the dealt hand of multiples of 4, so finding exactly these cards
  // shows that the hand came from the fetched record.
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
  // The server repeats its last answer when the list is used up, so a single reselect entry is
  // enough for the endless case: one throw, THROW_RESELECT_LIMIT resends, then the fetch. A
  // reselect that cannot be followed is not resent at all: 9 is no multiple of 4 and so not in the
  // hand, and 28 cards are more than a hand can have.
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
    // The first throw of a case carries the chosen card 4, so the check starts one later, at the
    // resends. With a single throw the loop has nothing to compare.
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
  // Both requests fail, which walks the whole chain: the failed pass asks for the table, and
  // without the table the client sets the relaunch flag and posts its own close.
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
  // Rounds 1, 3 and 4 lead and so throw a card, round 2 follows and passes, and all four count as
  // time-outs. Cancelling at the head of a round works with up to three counted; in round 1 it
  // answers true although there is no trusteeship yet.
  for (int timeout = 1; timeout <= 4; timeout++) {
    SCOPED_TRACE(timeout);
    EXPECT_TRUE(table()->CancelTrusteeship());
    EXPECT_FALSE(seats->IsTrustee());
    int last[27];
    // The hand is read before the tick, since the throw removes the very card the check compares
    // with.
    int n = cards->GetHand(3, last);
    // With one second on the clock, the single tick below runs the turn out.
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
  // The rank is id % 13 counted from the 3: 0 and 52 both give 0, 5 gives 5, which is the 8, and
  // 75 gives 10, which is the K.
  deal(1, {0, 52, 5, 19, 33, 47, 61, 75});  // two 3s, then singles from 8 to K
  table()->OnTrusteeButton();
  EXPECT_TRUE(table()->GetSeatBoard()->IsTrustee());
  EXPECT_FALSE(table()->GetDlgItem(IDC_TRUSTEE)->IsWindowEnabled());
  ASSERT_EQ(sent(GR_THROW_CARDS).size(), 1u) << "the turn was the own: played at once";
  EXPECT_EQ(cards_of(sent(GR_THROW_CARDS)[0]), (std::vector<int>{52, 0})) << "the lowest group";
  EXPECT_EQ(table()->GetTrusteeCount(), 0) << "the button counts no time-out";

  // The partner (chair 3, seat 1) threw a single; the turn comes to the own chair 1.
  std::vector<BYTE> t = thrown(3, 1, 20, {1});
  // Card 1 is a 4, which the 8 to K in the hand would beat, so the pass comes from who threw it.
  // The opponent's throw further down uses the same card and the same count, which leaves the
  // thrower as the only difference.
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
  // None of the three hands has an answer, so each shows the tip, but the automatic pass goes by
  // the number of cards. Against five 4s (1, 27, 53, 79 and 14 all give 1 by id % 13) two cards
  // are too few whatever they are; with three or four the turn stays with the player.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t passesBefore = sent(GR_PASS_CARDS).size();
    deal(2, c.hand);
    std::vector<BYTE> t = thrown(2, 1, 20, c.group, c.type);
    handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
    EXPECT_TRUE(table()->IsPassTipShown());
    EXPECT_EQ(table()->GetCardBoard()->GetAutoPassTimer() != 0, c.passes);
    // The tip's timer only hides the tip. The pass comes from the separate TIMER_AUTO_PASS, so in
    // the cases without it the number of passes must not change.
    table()->OnPlayTimer(TIMER_PASS_TIP);
    EXPECT_FALSE(table()->IsPassTipShown());
    if (c.passes)
      table()->OnPlayTimer(TIMER_AUTO_PASS);
    EXPECT_EQ(sent(GR_PASS_CARDS).size() - passesBefore, c.passes ? 1u : 0u);
  }
}

TEST_F(Play, TheHintSelectsAnAnswerAndWithoutOnePasses)
{
  answer(GR_PASS_CARDS, {{GR_RESULT_OK, ints({0, 0})}});
  deal(2, {0, 13, 5, 18, 40});                               // a pair of 3s, a pair of 8s, a single
  std::vector<BYTE> t = thrown(2, 1, 20, {4, 30}, CG_PAIR);  // a pair of 7s
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  // The hint only selects and sends nothing, so the hand is still complete for the second
  // notification. 5 and 18 both give 5 by id % 13, one rank above the 7s; the 3s and the single 4
  // are too low.
  table()->OnHintButton();
  int ids[27];
  int n = table()->GetCardBoard()->GetSelected(3, ids);
  EXPECT_EQ(std::set<int>(ids, ids + n), (std::set<int>{5, 18})) << "the 8s answer the 7s";
  EXPECT_TRUE(table()->GetDlgItem(IDC_THROW)->IsWindowEnabled());
  EXPECT_TRUE(sent(GR_PASS_CARDS).empty());

  // The opponent's count goes from 20 to 18 for the two cards thrown here.
  t = thrown(2, 1, 18, {12, 38}, CG_PAIR);  // a pair of 2s: nothing answers it
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  table()->OnHintButton();
  EXPECT_EQ(sent(GR_PASS_CARDS).size(), 1u);
}

TEST_F(Play, EnteringARunningGameShowsItWithItsFinishingPlacesAndNoStart)
{
  GameTableInfo info = running_table({1, 2, 3});
  // Places count from 1 and 0 means not finished, so the first entry of nFinishOrder gives chair 2
  // place 1. Its card count is set to 0 to agree with that.
  info.nFinishedCount = 1;
  info.nFinishOrder[0] = 2;
  info.nCardsLeft[2] = 0;
  ASSERT_TRUE(app().GetInfoBox().SetTableInfoData(&info, sizeof info));
  // The flag has to hold only while the message is handled. SendMessage returns after the handler
  // has run, so it can be dropped right afterwards.
  app().SetGameInProgress(TRUE);
  table()->SendMessage(WM_GAME_ENTERED, 0, 0);
  app().SetGameInProgress(FALSE);
  EXPECT_EQ(hand(), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(table()->GetFinishPlace(2), 1);
  EXPECT_EQ(table()->GetFinishPlace(0), 0);
  EXPECT_FALSE(table()->GetDlgItem(IDC_START)->IsWindowVisible());
  EXPECT_FALSE(table()->IsStartTimeoutRunning());
  EXPECT_TRUE(sent(GR_QUERY_SEAT_STATES).empty()) << "asked only at an idle table";
  table()->ClearTable();
  app().GetInfoBox().Reset();
}

// The real client fills the seat records from the enter reply and then sends WM_GAME_ENTERED: each
// plate takes the name of its chair's record and shows it with the count of cards.
TEST_F(Play, EnteringAnIdleTableShowsEachChairsNameOnItsPlate)
{
  const char* names[4] = {"甲一", "乙二", "丙三", "丁四"};
  for (int c = 0; c < 4; c++) {
    snprintf(app().Seats()[c].szName, sizeof app().Seats()[c].szName, "%s", names[c]);
    app().Seats()[c].nChair = c;
  }
  table()->SendMessage(WM_GAME_ENTERED, 0, 0);
  // Entering an idle table starts the start time-out, which closes the client when it runs out, so
  // its timer is stopped for the rest of the case.
  table()->KillTimer(TIMER_START_TIMEOUT);
  CSeatBoard* seats = table()->GetSeatBoard();
  for (int s = 0; s < 4; s++) {
    int c = CTableElement::SeatToChair(s);
    EXPECT_STREQ(seats->GetSeat(s)->szName, names[c]) << "seat " << s;
    EXPECT_TRUE(seats->IsSeated(s)) << "seat " << s;
  }
  table()->GetCardBoard()->InitHandLayout();
  std::vector<int> hand(27, -1);
  // Only two of the 27 entries name cards, and the plate shows that count after the name. Seat 3
  // is chair 1, so the text becomes 乙二(2).
  hand[0] = 5;
  hand[1] = 6;
  ASSERT_TRUE(table()->GetCardBoard()->SetHand(3, 2, hand.data()));
  table()->UpdateWindow();
  seats->RedrawSeat(3);
  EXPECT_EQ(std::string(seats->GetSeat(3)->szText), std::string(names[CTableElement::SeatToChair(3)]) + "(2)");
  // The names live in the application's seat records and not in the table, so the case empties
  // them itself.
  for (int c = 0; c < 4; c++)
    app().Seats()[c].szName[0] = 0;
  table()->ClearTable();
}

TEST_F(Play, AThrowOfAFaceUpHandThatDisagreesWithTheServersCountFetchesTheTable)
{
  answer(GR_GET_TABLE_INFO, {{GR_RESULT_OK, bytes(running_table({1, 2, 3}))}});
  deal(2);
  // The server says the own chair threw card 0 and holds 20: the client holds 26 then.
  std::vector<BYTE> t = thrown(1, 0, 20, {0});
  // One card thrown from 27 leaves 26, not 20. The client cannot know which six further cards to
  // drop from a face-up hand, so it takes the whole table from the server.
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  EXPECT_EQ(sent(GR_GET_TABLE_INFO).size(), 1u);
  EXPECT_EQ(hand(), (std::set<int>{1, 2, 3}));
}

TEST_F(Play, ThePlayersOwnStartIsSentAndANotPressedStartClosesTheClientAfterThirtySeconds)
{
  answer(GR_START_GAME, {{GR_RESULT_OK, {}}});
  CWnd* start = table()->GetDlgItem(IDC_START);
  {
    // The test clock replaces the wait: 29000 ms leave the time-out running, and 1500 more make
    // 30500 and pass it. It lasts to the end of this block; the own start is tested after it.
    plat::ManualClockScope clock;
    table()->ResetForNextGame();
    EXPECT_TRUE(start->IsWindowVisible());
    plat::advance_clock(29000);
    drain();
    EXPECT_FALSE(take_close());
    plat::advance_clock(1500);
    MSG msg;
    // Only the table's timer messages are dispatched. A full pump would also hand the waiting
    // WM_CLOSE to the main window, and take_close would find nothing.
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

namespace {

// The deck of 108 is dealt in 27 ticks of four cards, one to each seat. The left stack has 54
// cards: 13 ticks take 52 of them and tick 14 empties it, which is when the reveal card appears.
// This case and those below need no scripted server, as notifications and direct calls drive them.
TEST_F(Table, TheDealMovesFourCardsATickAndShowsTheRevealCardOnceTheLeftStackIsGone)
{
  GameStartInfo start = {};
  start.nCurrentChair = 3;  // seat 1, the partner of the own chair 1
  start.nDealStartChair = 2;
  start.nFirstThrowTime = start.nSecondThrowTime = 20;
  start.nRevealCard = 77;
  for (int i = 0; i < 27; i++)
    start.nHand[i] = i * 4;
  handler().DispatchNotify(GN_GAME_START, &start, sizeof start);
  CCardBoard* cards = table()->GetCardBoard();
  ASSERT_TRUE(table()->IsDealing());
  table()->KillTimer(TIMER_DEAL);  // the test ticks itself
  EXPECT_EQ(cards->CountDeck(), 108);
  // Slot 54 is the first one after the left stack's slots 0 to 53. The reveal card lies there face
  // up from the start of the deal.
  EXPECT_TRUE(cards->GetDeckSlot(54)->bFaceUp);
  EXPECT_EQ(cards->GetDeckSlot(54)->nCard, 77);
  auto dealt = [&] {
    return cards->CountCards(0) + cards->CountCards(1) + cards->CountCards(2) + cards->CountCards(3);
  };
  table()->OnPlayTimer(TIMER_DEAL);
  EXPECT_EQ(cards->CountDeck(), 104);
  EXPECT_EQ(dealt(), 4);
  EXPECT_EQ(cards->CountCards(0), 1) << "chair 2 (seat 0) is dealt first";
  for (int tick = 2; tick <= 13; tick++)
    table()->OnPlayTimer(TIMER_DEAL);
  EXPECT_EQ(cards->CountThrown(1), 0) << "52 cards dealt: the left stack still holds two";
  table()->OnPlayTimer(TIMER_DEAL);
  ASSERT_EQ(cards->CountThrown(1), 1) << "the first lead's chair shows the reveal card";
  EXPECT_EQ(cards->GetThrownSlot(1, 13)->nCard, 77);
  dt::Pixels shown;
  table()->Invalidate();
  table()->UpdateWindow();
  ASSERT_TRUE(dt::window_pixels(table()->GetSafeHwnd(), &shown));
  dt::write_png(shown, (std::filesystem::temp_directory_path() / "vrak-deal.png").string());
  std::vector<BYTE> t = thrown(3, 2, 26, {5});
  // Seat 1 has only 14 cards by now, while the notification counts 26 after the throw. It fits the
  // finished hand and not the present one, so it has to wait.
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  EXPECT_EQ(handler().GetQueue().GetCount(), 1) << "a throw during the deal waits";
  // After 14 ticks 56 cards are dealt, and these 13 ticks deal the other 52. The last one also
  // plays the queued throw, which leaves seat 1 with 27 - 1 = 26.
  for (int tick = 15; tick <= 27; tick++)
    table()->OnPlayTimer(TIMER_DEAL);
  EXPECT_FALSE(table()->IsDealing());
  EXPECT_EQ(cards->CountDeck(), 0);
  EXPECT_EQ(cards->CountCards(3), 27);
  EXPECT_EQ(cards->CountCards(0), 27);
  EXPECT_EQ(cards->CountCards(1), 26) << "the queued throw came after the deal";
  EXPECT_EQ(cards->CountThrown(1), 1);
  EXPECT_EQ(cards->GetThrownSlot(1, 13)->nCard, 5) << "the reveal card went with the deal";
  EXPECT_TRUE(app().GetInfoBox().IsThrowing());
}

TEST_F(Table, ClearingTheTableStopsTheDealAndANotificationMeanwhileTouchesNoUndealtCard)
{
  GameStartInfo start = {};
  start.nCurrentChair = 1;
  // With -1 the deal has no reveal card; the zero of the cleared record would name card 0.
  start.nRevealCard = -1;
  for (int i = 0; i < 27; i++)
    start.nHand[i] = i * 4;
  handler().DispatchNotify(GN_GAME_START, &start, sizeof start);
  table()->KillTimer(TIMER_DEAL);
  for (int tick = 0; tick < 5; tick++)
    table()->OnPlayTimer(TIMER_DEAL);
  CCardBoard* cards = table()->GetCardBoard();
  // Seat 0 holds 5 dealt cards; a show of 27 cards for it is refused while dealing.
  ShowCardsNotify show = {};
  show.nChair = 2;
  show.nCount = 27;
  // The ids run 1, 3, 5 to 53, all different and in range, so the unfinished deal is what speaks
  // against this record.
  for (int i = 0; i < 27; i++)
    show.nCards[i] = 1 + i * 2;
  handler().DispatchNotify(GN_SHOW_CARDS, &show, sizeof show);
  EXPECT_FALSE(cards->IsFaceUp(0));
  std::vector<BYTE> t = thrown(2, 3, 26, {5});
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  EXPECT_EQ(handler().GetQueue().GetCount(), 1);
  table()->ClearTable();
  EXPECT_FALSE(table()->IsDealing());
  EXPECT_EQ(handler().GetQueue().GetCount(), 0) << "the parked throw went with its game";
  int before = cards->CountCards(3);
  // KillTimer does not take back a WM_TIMER that is already in the queue, so the handler can still
  // be reached after the table was cleared.
  table()->OnPlayTimer(TIMER_DEAL);
  EXPECT_EQ(cards->CountCards(3), before) << "a late tick deals nothing";
  EXPECT_EQ(cards->GetDealtCount(), 0);
}

TEST_F(Table, EachChairFinishesOnceAndTheLastHolderIsFourthUnlessTheFirstTwoArePartners)
{
  // Chairs 2 and 0, who are partners, finish first in both rounds, so it is the flag in the end
  // record that decides about chair 3: with 0 it becomes fourth, with 0x20000 it gets no place.
  for (int flags : {0, 0x20000}) {
    SCOPED_TRACE(flags);
    deal(2);
    // Chair 2 reports an empty hand twice. If the second report counted, chair 0 would come out
    // third instead of second.
    for (int chair : {2, 2, 0}) {
      std::vector<BYTE> t = thrown(chair, 3, 0, {chair == 2 ? 1 : 3});
      handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
    }
    EXPECT_EQ(table()->GetFinishPlace(2), 1) << "a second empty hand gives no second place";
    EXPECT_EQ(table()->GetFinishPlace(0), 2);
    GameEndInfo info = gametest::EndRecord(flags, 1);
    info.nLastHolder = 3;
    handler().DispatchNotify(GN_GAME_END, &info, sizeof info);
    EXPECT_EQ(table()->GetFinishPlace(3), flags ? 0 : 4);
    EXPECT_EQ(table()->GetFinishPlace(1), 0);
  }
}

TEST_F(Table, ARunningGameIsRebuiltFromTheTableRecord)
{
  GameTableInfo info = running_table({}, 12);
  info.start.nCurrentChair = 3;
  info.nStatus = 0x301;  // throwing, a group on the table
  info.nThrowCount = 5;
  info.nLastThrower = 0;
  info.nLastType = CG_PAIR;
  // 11 and 37 both give 11 by id % 13, so they form the pair that nLastType names. Chair 0 threw
  // them, and they are expected at its seat 2.
  info.nLastCards[0] = 11;
  info.nLastCards[1] = 37;
  info.nCardsLeft[1] = 0;  // the own chair has finished: it sees the partner's hand
  info.nCardsLeft[3] = 3;
  info.nCardsLeft[0] = 8;
  // The three ids agree with the partner's count in nCardsLeft[3].
  info.nPartnerCards[0] = 20;
  info.nPartnerCards[1] = 21;
  info.nPartnerCards[2] = 22;
  ASSERT_TRUE(app().GetInfoBox().SetTableInfoData(&info, sizeof info));
  table()->LoadFromTableInfo();
  CCardBoard* cards = table()->GetCardBoard();
  CSeatBoard* seats = table()->GetSeatBoard();
  EXPECT_EQ(cards->CountCards(3), 0);
  EXPECT_EQ(cards->CountCards(2), 8) << "chair 0 sits at the right";
  EXPECT_FALSE(cards->IsFaceUp(2));
  EXPECT_EQ(cards->CountCards(1), 3);
  EXPECT_TRUE(cards->IsFaceUp(1)) << "the partner's hand, face up";
  EXPECT_TRUE(cards->IsPartnerRow());
  EXPECT_EQ(cards->GetHandSpacing(2), 20) << "10 cards or fewer are spread";
  EXPECT_EQ(cards->CountThrown(2), 2);
  EXPECT_EQ(cards->GetTypeToBeat(), CG_PAIR);
  // Chair 3 has the turn and sits at seat (3 + 2) % 4 = 1. It has to answer the pair on the table,
  // so it is not leading.
  EXPECT_EQ(seats->GetClockSeat(), 1);
  EXPECT_EQ(seats->GetSeconds(), 12);
  EXPECT_FALSE(seats->IsLeading());
  EXPECT_NE(table()->GetClockTimerId(), 0u);
  EXPECT_FALSE(table()->GetDlgItem(IDC_START)->IsWindowVisible()) << "no start during a game";
  table()->Invalidate();
  pump(30);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(table()->GetSafeHwnd(), &shown));
  dt::write_png(shown, (std::filesystem::temp_directory_path() / "vrak-running-game.png").string());
  table()->ClearTable();
  app().GetInfoBox().Reset();
}

TEST_F(Table, ShownRevealedAndAnsweredCardsOutsideTheirRangesChangeNothing)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  // The builder fills 27 cards whatever count it is given, so a count of 40 claims more cards than
  // were written.
  auto show = [](int chair, int count, int card) {
    ShowCardsNotify n = {};
    n.nChair = chair;
    n.nCount = count;
    for (int i = 0; i < 27; i++)
      n.nCards[i] = card;
    return bytes(n);
  };
  auto reveal = [](int chair, int count, int card) {
    RevealCardsNotify n = {};
    n.nChair = chair;
    n.nCount = count;
    for (int i = 0; i < 64; i++)
      n.nCards[i] = card;
    return bytes(n);
  };
  struct Case {
    int code;
    std::vector<BYTE> data;
  };
  std::vector<Case> cases = {
      {GN_SHOW_CARDS, show(9, 27, 1)},                  // chair 9
      {GN_SHOW_CARDS, show(2, 26, 1)},                  // not the hand's count
      {GN_SHOW_CARDS, show(2, 27, 300)},                // card 300
      {GN_SHOW_CARDS, show(2, 40, 1)},                  // 40 cards
      {GN_SHOW_CARDS, std::vector<BYTE>(20, 0)},        // short for its count
      {GN_REVEAL_CARDS, reveal(2, 64, 1)},              // 64 cards
      {GN_REVEAL_CARDS, reveal(-3, 1, 1)},              // no chair
      {GN_REVEAL_CARDS, reveal(2, 1, 108)},             // card 108
      {GN_REVEAL_CARDS, std::vector<BYTE>(60, 0)},      // short
      {GN_LOOK_CARDS_ANSWER, std::vector<BYTE>(8, 0)},  // short
      {GN_ASK_LOOK_CARDS, std::vector<BYTE>(2, 0)},     // short
  };
  // The table is not dealt anew between the records, so a change made by one of them would show in
  // the checks of the later ones too. Seat 0 is chair 2, the chair that most of the filled records
  // name.
  for (const Case& c : cases) {
    handler().DispatchNotify(c.code, c.data.data(), int(c.data.size()));
    EXPECT_FALSE(cards->IsFaceUp(0)) << c.code;
    EXPECT_EQ(cards->CountThrown(0), 0) << c.code;
    EXPECT_EQ(cards->CountCards(0), 27) << c.code;
  }
}

TEST_F(Table, ALookerOnSeesTheShownHandUntilThePlayerTakesItBack)
{
  // Looking on has to be set before the deal, which then lays 27 face-down cards at seat 3, the
  // place of the watched chair 1.
  app().SetLookOn(TRUE);
  deal(2);
  CCardBoard* cards = table()->GetCardBoard();
  ASSERT_EQ(cards->CountCards(3), 27);
  EXPECT_FALSE(cards->IsFaceUp(3)) << "placeholders until the player shows them";
  ShowCardsNotify show = {};
  show.nChair = 1;
  show.nCount = 27;
  // The ids run 1, 4, 7 to 79, and the last of them, 1 + 26 * 3, is looked for below.
  for (int i = 0; i < 27; i++)
    show.nCards[i] = 1 + i * 3;
  handler().DispatchNotify(GN_SHOW_CARDS, &show, sizeof show);
  EXPECT_TRUE(cards->IsFaceUp(3));
  int ids[27];
  cards->GetHand(3, ids);
  EXPECT_EQ(std::set<int>(ids, ids + 27).count(1 + 26 * 3), 1u);
  LookCardsAnswerNotify other = {};
  other.nWatcherUserID = 4711;
  handler().DispatchNotify(GN_LOOK_CARDS_ANSWER, &other, sizeof other);
  EXPECT_TRUE(cards->IsFaceUp(3)) << "another looker-on's answer";
  // The answer itself stays zero, which is a refusal. The one for 4711 was a refusal as well, so
  // only the watcher's id makes the difference: 1001 is this client's user.
  LookCardsAnswerNotify refused = {};
  refused.nWatcherUserID = 1001;
  handler().DispatchNotify(GN_LOOK_CARDS_ANSWER, &refused, sizeof refused);
  EXPECT_FALSE(cards->IsFaceUp(3));
  table()->ClearTable();
  // Looking on is a state of the application and would change how a later case deals its cards.
  app().SetLookOn(FALSE);
}

}  // namespace
