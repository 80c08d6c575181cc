// GameServer: the game itself: starting and dealing, throws and passes judged by the rules
// object, the turn clock, robots and trusteeship, looking at cards, and the end of a game with
// its settlement.
#include <algorithm>
#include <cstring>

#include "framework/protocol/GameCodes.h"
#include "framework/protocol/NotifyBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/GameHelpers.h"
#include "logic/GameRecords.h"
#include "plat/reader.h"
#include "tools/server/GameServer.h"

namespace srv {

namespace {

// The level names of the end record: "<n>级".
const CIdNameMap& LevelNames()
{
  // The lambda runs once, on the first call, and every later call returns the same map, so the
  // pointer EndGame passes to BuildGameEnd stays valid. Ids count from 0 and names from 1: id 0
  // gives "1级" and id 19 gives "20级".
  static CIdNameMap names = [] {
    CIdNameMap m;
    for (int level = 0; level < 20; level++) {
      IdNameRecord r = {};
      r.nID = level;
      snprintf(r.szName, sizeof(r.szName), "%d级", level + 1);
      m[level] = r;
    }
    return m;
  }();
  return names;
}

}  // namespace

// Does nothing until every chair has started, so a caller may try after each start. The loops
// below use each chair's user without a null check and so rely on AllStarted() being true only
// when all four chairs are taken.
void GameServer::TryStartGame(ServerTable& t)
{
  if (t.is_playing() || !t.AllStarted())
    return;
  if (t.m_bRobotTable) {
    // Robots that lost everything are given their silver back, so the table plays on.
    for (int ch = 0; ch < 4; ch++) {
      ServerUser* u = t.seat(ch).user;
      // The threshold is at least 100 even when the room minimum is lower: with minSilver 0 a
      // robot holding 99 is refilled, with minSilver 500 one holding 499 is.
      if (u->info.nSilver < std::max(m_options.minSilver, 100))
        u->info.nSilver = std::min(m_options.defaultSilver, kMaxTableSilver);
    }
  }
  // Robots beside players bring no more than a player may: the settlement stays in range.
  for (int ch = 0; ch < 4; ch++) {
    ServerUser* u = t.seat(ch).user;
    if (u->bRobot && u->info.nSilver > kMaxTableSilver)
      u->info.nSilver = kMaxTableSilver;
  }
  // The silver corrections above must come before this, since StartGame judges the rules object's
  // own users and not the server's records.
  t.SyncUsersToLogic();
  GameStartSettings s = {};
  s.nGame[GS_SILVER_BASE] = m_options.silverBase;
  s.nGame[GS_LEAST_SILVER] = m_options.minSilver;
  s.nGame[GS_SETTLE_MODE] = m_options.settleMode;
  s.nGame[GS_FEE_RATE] = m_options.feeRate;
  s.nGame[GS_FIXED_FEE] = m_options.fixedFee;
  // With the smallest int as the floor, no score is too low to play.
  s.nGame[GS_LEAST_SCORE] = INT32_MIN;
  s.nScoreStake = m_options.scoreStake;
  int nChair = -1;
  int nResult = t.logic().StartGame(&nChair, &s);
  // nChair names the chair that stopped the start. Only a player there loses its started mark and
  // is told why; the other marks stay, so the next start request from that player tries again.
  if (nResult < 0) {
    LogLine("table %d: the game does not start (%d, chair %d)", t.number(), nResult, nChair);
    if (nChair >= 0 && nChair < 4 && t.seat(nChair).user && !t.seat(nChair).user->bRobot) {
      t.seat(nChair).started = false;
      ServerTextNotify n = {};
      CopyField(n.szText, sizeof(n.szText), "游戏不能开始：您的银子或积分不符合本房间的要求。");
      Notify(t.seat(nChair).user, GN_SERVER_TEXT, &n, sizeof(n));
    }
    return;
  }
  // Must be set before ArmTurnClock below, which returns at once for a table that is not playing.
  t.m_bPlaying = true;
  // -1 means that no chair has been asked to throw again on this turn.
  t.m_nResentChair = -1;
  for (bool& b : t.m_bShownThisGame)
    b = false;
  // Each player receives its own hand; lookers-on the record without a hand.
  for (int ch = 0; ch < 4; ch++) {
    ServerUser* u = t.seat(ch).user;
    // A chair without a connection gets no start record; a player who comes back receives the
    // running table in the enter reply instead.
    if (!u->pConnection)
      continue;
    GameStartInfo info;
    t.logic().FillStartInfo((BYTE*)&info, sizeof(info), ch, 0);
    // Room for 27 ids of up to three digits, each with a separator, and the final null: 27 * 4 + 1
    // = 109 bytes. The loop stops at the first negative id.
    char dealt[27 * 4 + 1] = {};
    for (int i = 0, k = 0; i < 27 && info.nHand[i] >= 0; i++)
      k += snprintf(dealt + k, sizeof(dealt) - k, i ? " %d" : "%d", info.nHand[i]);
    LogLine("table %d chair %d dealt: %s", t.number(), ch, dealt);
    Notify(u, GN_GAME_START, &info, sizeof(info));
  }
  for (ServerUser* u : t.m_lookOns) {
    GameStartInfo info;
    t.logic().FillStartInfo((BYTE*)&info, sizeof(info), u->nChair, 1);
    Notify(u, GN_GAME_START, &info, sizeof(info));
  }
  // Permissions outlive a game, so watchers let in earlier see the new hand without asking again.
  // This follows the start records, so that a watcher learns of the game before it gets cards for
  // it.
  for (int ch = 0; ch < 4; ch++) {
    if (!t.m_allowed[ch].empty()) {
      for (ServerUser* w : t.m_lookOns) {
        if (w->nChair == ch && t.m_allowed[ch].count(w->id()))
          SendShowCards(t, ch, w);
      }
    }
  }
  ArmTurnClock(t);
}

// Sends one chair's present hand to one watcher. It does not look at permissions: the callers
// check m_allowed, or have just granted it, before they call.
void GameServer::SendShowCards(ServerTable& t, int nChair, ServerUser* pWatcher)
{
  ShowCardsNotify n = {};
  n.nUserID = t.seat(nChair).user ? t.seat(nChair).user->id() : 0;
  n.nChair = nChair;
  int hand[64];
  t.logic().GetHandCards(nChair, hand, 64);
  // Zeroed slots would not do as empty ones, because 0 is a valid card id; free slots are
  // negative, as the tests for >= 0 expect.
  FillEmpty(n.nCards, THROW_CARDS_MAX);
  for (int i = 0; i < 64 && n.nCount < THROW_CARDS_MAX; i++) {
    if (hand[i] >= 0)
      n.nCards[n.nCount++] = hand[i];
  }
  Notify(pWatcher, GN_SHOW_CARDS, &n, sizeof(n));
}

// Sets the table's one deadline for the chair now on turn, replacing the one before. It has to be
// called after each change of turn, and also when the player on turn drops, leaves or returns,
// since that changes how long the chair is given.
void GameServer::ArmTurnClock(ServerTable& t)
{
  if (!t.is_playing())
    return;
  CPartnerTableLogic& L = t.logic();
  int ch = L.GetCurrentChair();
  if (ch < 0 || ch > 3) {
    // No chair is on turn, so there is no play to wait for; EndGame clears the deadline with the
    // same 0.
    SetDeadline(t, 0);
    return;
  }
  ServerUser* u = t.seat(ch).user;
  int64_t now = NowMs();
  // Nobody can be expected to answer for these chairs, so the server plays after the short robot
  // delay. A user who is leaving counts here even while its connection is still open.
  if (!u || u->bRobot || u->bOffline || u->bLeaving || !u->pConnection) {
    SetDeadline(t, now + m_options.robotDelayMs);
    return;
  }
  // A connected player has its clock and a grace for the way, so that its own client's
  // time-out play arrives first; a trustee's client plays by itself within seconds.
  int nSeconds = L.GetTurnTimeout(ch, TS_THROWING);
  // Without a throwing time for this chair the general second throw time is used. With 20 seconds
  // and a grace of 5 the deadline lies 25000 ms ahead.
  if (nSeconds <= 0)
    nSeconds = L.GetSecondThrowTime();
  SetDeadline(t, now + (int64_t)(nSeconds + m_options.graceSeconds) * 1000);
}

// Carries out a throw that the caller has already checked; nothing here can refuse it. pCards64
// must have 64 slots with negative ids for empty ones. pReplyTo and pRequest go together: both are
// null when the server plays for the chair, and then no reply is sent.
void GameServer::ApplyThrow(ServerTable& t, int nChair, const int* pCards64, int nType, ServerConnection* pReplyTo,
                            const Request* pRequest)
{
  CPartnerTableLogic& L = t.logic();
  int cards[64];
  memcpy(cards, pCards64, sizeof(cards));
  // Has to be read before AddStatus(TS_WAITING) below, after which a lead could no longer be told
  // from a follow.
  bool bWasLead = !(L.GetStatus() & TS_WAITING);
  int nBonusBefore[4];
  // Kept so that the bonuses can be compared after the throw and sent only when one has changed.
  for (int c = 0; c < 4; c++)
    nBonusBefore[c] = L.GetBombBonus(c);
  L.RemoveFromHand(nChair, cards);
  L.RecordThrow(nChair, cards, nType);
  L.ApplyBombBonus(nChair, cards, nType);
  L.AddStatus(TS_WAITING);
  // When this ends the game, NextTurn is skipped and nNext stays -1, which tells the clients that
  // no chair follows.
  int nFlags = L.OnChairFinished(nChair);
  int nNext = -1, bLeads = 0;
  if (!(nFlags & GAME_RESULT_OVER)) {
    int bAll = 0;
    nNext = L.NextTurn(&bAll);
    // The round is over: with the waiting status and the last throw cleared, the next chair leads
    // freely and has no group to beat.
    if (bAll) {
      L.StopWaiting();
      L.ClearLastThrow();
    }
    bLeads = bAll;
  }
  // The turn is finished, so a request to throw again no longer counts; the next disagreement
  // starts afresh.
  t.m_nResentChair = -1;
  {
    char ids[THROW_CARDS_MAX * 4 + 1] = {};
    // The bound leaves at least five bytes before each write: a space, three digits and the null.
    for (int i = 0, k = 0; i < 64 && k < (int)sizeof(ids) - 4; i++) {
      if (cards[i] >= 0)
        k += snprintf(ids + k, sizeof(ids) - k, k ? " %d" : "%d", cards[i]);
    }
    LogLine("table %d chair %d throws type %d (%s, %d left): %s", t.number(), nChair, nType,
            pReplyTo ? "its request" : "the server's play", L.CardsInHand(nChair), ids);
  }
  // The thrower gets its reply before the broadcast, which goes to it as well, so the request is
  // settled by the time the notification arrives.
  if (pReplyTo) {
    TurnReply reply = {nNext, bLeads};
    pReplyTo->SendReply(*pRequest, GR_RESULT_OK, &reply, sizeof(reply));
  }

  CardsThrownNotify n = {};
  ServerUser* u = t.seat(nChair).user;
  n.nUserID = u ? u->id() : 0;
  n.nChair = nChair;
  n.nNextChair = nNext;
  n.bNextLeads = bLeads;
  n.nTableNo = t.number();
  // Counted after RemoveFromHand, so the thrown cards are no longer included.
  n.nCardsLeft = L.CardsInHand(nChair);
  n.nGroupType = nType;
  n.bWasLead = bWasLead;
  FillEmpty(n.nCards, 64);
  for (int i = 0; i < 64 && n.nCount < THROW_CARDS_MAX; i++) {
    if (cards[i] >= 0)
      n.nCards[n.nCount++] = cards[i];
  }
  Broadcast(t, GN_CARDS_THROWN, &n, sizeof(n));
  bool bBonusChanged = false;
  for (int c = 0; c < 4; c++)
    bBonusChanged |= L.GetBombBonus(c) != nBonusBefore[c];
  if (bBonusChanged) {
    // All four totals are sent, not the differences, so a client can simply replace what it shows.
    SeatWordsNotify s = {};
    s.nTableNo = t.number();
    for (int c = 0; c < 4; c++)
      s.nWords[c] = L.GetBombBonus(c);
    Broadcast(t, GN_SEAT_STATUS, &s, sizeof(s));
  }
  // The watchers allowed to see this hand get it once per game, after the deal.
  if (!t.m_bShownThisGame[nChair] && !t.m_allowed[nChair].empty()) {
    // Set only when the chair has let someone in. Until then the flag stays clear, and a later
    // throw can still send the hand.
    t.m_bShownThisGame[nChair] = true;
    for (ServerUser* w : t.m_lookOns) {
      if (w->nChair == nChair && t.m_allowed[nChair].count(w->id()))
        SendShowCards(t, nChair, w);
    }
  }
  if (nFlags & GAME_RESULT_OVER)
    EndGame(t);
  else
    ArmTurnClock(t);
}

// Moves the turn on without touching any hand. The callers must have made sure that the chair
// follows and does not lead. As in ApplyThrow, a null pReplyTo marks the server's own play.
void GameServer::ApplyPass(ServerTable& t, int nChair, ServerConnection* pReplyTo, const Request* pRequest)
{
  CPartnerTableLogic& L = t.logic();
  int bAll = 0;
  int nNext = L.NextTurn(&bAll);
  if (bAll) {
    L.StopWaiting();
    L.ClearLastThrow();
  }
  t.m_nResentChair = -1;
  LogLine("table %d chair %d passes (%s)", t.number(), nChair, pReplyTo ? "its request" : "the server's play");
  if (pReplyTo) {
    TurnReply reply = {nNext, bAll};
    pReplyTo->SendReply(*pRequest, GR_RESULT_OK, &reply, sizeof(reply));
  }
  CardsPassedNotify n = {};
  ServerUser* u = t.seat(nChair).user;
  n.nUserID = u ? u->id() : 0;
  n.nChair = nChair;
  n.nNextChair = nNext;
  n.bNextLeads = bAll;
  n.nTableNo = t.number();
  Broadcast(t, GN_CARDS_PASSED, &n, sizeof(n));
  ArmTurnClock(t);
}

// The checks go from the shape of the body to the user, the turn, the cards and at last the rules.
// The game state changes only after all of them pass; until then a refusal leaves at most the note
// that this chair was asked to throw again.
void GameServer::OnThrow(ServerConnection& c, const Request& r)
{
  plat::Reader body(r.pData, r.nLength);
  ThrowCardsRequest q;
  // The body may be shorter than the record, so nGot guards each field: the time-out flag is
  // looked at only when 20 bytes have arrived.
  int nGot = (int)body.record_prefix(q);
  // Refusals are logged: a client that throws what the rules do not take is at fault.
  auto refuse = [&](const char* why, int nResult) {
    LogLine("connection %d (user %d): throw refused: %s", c.id(), c.m_nUserID, why);
    Refuse(c, r, nResult);
  };
  // The time-out form reports another chair's clock: the server keeps the clocks itself.
  if (nGot >= 20 && q.bTimedOut)
    return refuse("the time-out form", GR_RESULT_FAILED);
  // A client may send just the head and the ids it uses: five cards need the head plus 20 bytes.
  // The range of nCount is tested first, so the product cannot go negative or overflow.
  if (nGot < THROW_REQUEST_HEAD_SIZE || q.nCount < 1 || q.nCount > THROW_CARDS_MAX ||
      body.size() < size_t(THROW_REQUEST_HEAD_SIZE + 4 * q.nCount))
    return refuse("malformed", GR_RESULT_BAD_PARAMETER);
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  if (!t || u->bLookOn || !t->is_playing())
    return refuse("no game at a chair", GR_RESULT_FAILED);
  CPartnerTableLogic& L = t->logic();
  int nChair = u->nChair;
  if (L.GetCurrentChair() != nChair || !(L.GetStatus() & TS_THROWING))
    return refuse("not its turn", GR_RESULT_FAILED);
  int cards[64];
  FillEmpty(cards, 64);
  for (int i = 0; i < q.nCount; i++) {
    if (q.nCards[i] < 0 || q.nCards[i] >= CARD_DECK_SIZE)
      return refuse("a card id outside the deck", GR_RESULT_BAD_PARAMETER);
    cards[i] = q.nCards[i];
  }
  // Cards the chair does not hold (or one card twice) are never a throw.
  if (!L.HasCards(nChair, cards, 64))
    return refuse("cards the chair does not hold", GR_RESULT_FAILED);
  CardGroup g;
  // The type is worked out from the cards themselves, 0 meaning that they form no group. The
  // client's own type is only compared with it.
  int nType = L.ClassifyGroup(64, cards, &g);
  if (!nType)
    return refuse("no group", GR_RESULT_FAILED);
  if (nType != q.nGroupType) {
    // The client named another group for these cards: it is asked once to throw them again;
    // a second disagreement on the same turn is settled by the server's reading.
    if (t->m_nResentChair != nChair) {
      // Example for chair 2: m_nResentChair is -1 at first, so the player is asked and 2 is
      // stored. If the next throw disagrees as well, the stored 2 matches, this block is skipped
      // and play goes on with nType.
      LogLine("table %d chair %d: the client names type %d for a group of type %d: asked to throw again", t->number(),
              nChair, q.nGroupType, nType);
      t->m_nResentChair = nChair;
      ThrowReselectReply s = {};
      s.nChair = nChair;
      s.nClaimedType = q.nGroupType;
      s.nServerType = nType;
      FillEmpty(s.nCards, 64);
      s.nCount = q.nCount;
      memcpy(s.nCards, q.nCards, 4 * q.nCount);
      m_stats.nRefusedRequests++;
      return c.SendReply(r, GR_RESULT_THROW_RESELECT, &s, sizeof(s)), void();
    }
  }
  // Filled by the rules but not used here: ApplyThrow takes the cards as the client sent them.
  int out[64];
  if (!L.ValidatThrow(nChair, cards, q.nCount, nType, out))
    return refuse("the group does not beat the table's", GR_RESULT_FAILED);
  // The player plays again: trusteeship that the server set for it ends.
  L.SetTrustee(nChair, 0);
  ApplyThrow(*t, nChair, cards, nType, &c, &r);
}

// The passing chair comes from the connection's user, and the body is read only for its time-out
// flag at offset 16. The test for the last thrower covers a table that is still waiting when the
// turn has come back to the chair whose group lies there.
void GameServer::OnPass(ServerConnection& c, const Request& r)
{
  plat::Reader body(r.pData, r.nLength);
  auto refuse = [&](const char* why) {
    LogLine("connection %d (user %d): pass refused: %s", c.id(), c.m_nUserID, why);
    Refuse(c, r, GR_RESULT_FAILED);
  };
  if (body.i32_at(16))
    return refuse("the time-out form");  // the server keeps the clocks
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  if (!t || u->bLookOn || !t->is_playing())
    return refuse("no game at a chair");
  CPartnerTableLogic& L = t->logic();
  // Out of turn, or leading (there is nothing to pass on): refused.
  if (L.GetCurrentChair() != u->nChair || !(L.GetStatus() & TS_WAITING) || L.GetLastThrower() == u->nChair)
    return refuse("not its turn to follow");
  L.SetTrustee(u->nChair, 0);
  ApplyPass(*t, u->nChair, &c, &r);
}

// Plays the chair on turn without any request. A robot's own choice is tried first; players, and
// robots that must lead but found nothing, get the time-out play of the rules. The result goes
// through ApplyThrow or ApplyPass with no one to reply to.
void GameServer::PlayForChair(ServerTable& t, bool bTimedOut)
{
  CPartnerTableLogic& L = t.logic();
  int ch = L.GetCurrentChair();
  if (!t.is_playing() || ch < 0 || ch > 3)
    return;
  ServerUser* u = t.seat(ch).user;
  // A chair leads when nothing is waiting to be beaten, or when the last group on the table is its
  // own. A leading chair must throw, so the passes below depend on this.
  bool bLeading = !(L.GetStatus() & TS_WAITING) || L.GetLastThrower() == ch;
  int cards[64];
  FillEmpty(cards, 64);
  int nType = 0;
  if (u && u->bRobot) {
    // 1. A robot answers with its own choice when the rules accept it.
    int hand[64], pick[64], out[64];
    L.GetHandCards(ch, hand, 64);
    CardGroup g;
    // The order matters: ClassifyGroup fills g, and only then is g.nType read for ValidatThrow.
    // Any failed step drops the robot's choice before the game is touched.
    if (L.RobotPlay(ch, hand, pick) > 0 && L.HasCards(ch, pick, 64) && L.ClassifyGroup(64, pick, &g) &&
        L.ValidatThrow(ch, pick, CountValid(pick, 64), g.nType, out)) {
      memcpy(cards, pick, sizeof(cards));
      nType = g.nType;
    } else if (!bLeading) {
      // Following with no acceptable choice, the robot passes. When it leads, nType is still 0 and
      // the code goes on to the time-out play.
      ApplyPass(t, ch, nullptr, nullptr);
      return;
    }
  }
  if (!nType) {
    // 2. The time-out play of the rules (which makes the chair a trustee).
    (void)bTimedOut;
    BYTE body[CPartnerTableLogic::THROW_BODY_MAX];
    int nCode = 0, nSize = 0;
    // The rules write their play as the body of a client request, with nCode telling a throw from
    // a pass, so it is decoded below at fixed offsets: the type at 80, the count at 100 and the
    // ids from 104.
    if (!L.OnGameTimer(&nCode, &nSize, body)) {
      LogLine("table %d: no time-out play for chair %d", t.number(), ch);
      return;
    }
    plat::Reader b(body, nSize);
    if (nCode == CPartnerTableLogic::REQ_PASS_CARDS) {
      if (bLeading) {
        LogLine("table %d: the time-out play passes a lead", t.number());
        return;
      }
      ApplyPass(t, ch, nullptr, nullptr);
      return;
    }
    nType = b.i32_at(80);
    int n = b.i32_at(100);
    // Three limits hold at once: the count in the body, the room in the array and the bytes really
    // present. Slots not reached keep their empty mark.
    for (int i = 0; i < n && i < THROW_CARDS_MAX && b.has(104 + 4 * i, 4); i++)
      cards[i] = b.i32_at(104 + 4 * i);
    CardGroup g;
    int out[64];
    // The time-out play passes the same tests as a client's throw, because ApplyThrow checks
    // nothing.
    if (!L.HasCards(ch, cards, 64) || L.ClassifyGroup(64, cards, &g) != nType ||
        !L.ValidatThrow(ch, cards, CountValid(cards, 64), nType, out)) {
      LogLine("table %d: the time-out play of chair %d is refused by the rules", t.number(), ch);
      // Leading, the smallest single always goes; following, a pass always does.
      if (!bLeading) {
        ApplyPass(t, ch, nullptr, nullptr);
        return;
      }
      int hand[64];
      L.GetHandCards(ch, hand, 64);
      // The refused cards are wiped first, or they would be thrown together with the single.
      FillEmpty(cards, 64);
      cards[0] = FirstValid(hand, 64);
      nType = CG_SINGLE;
    }
  }
  ApplyThrow(t, ch, cards, nType, nullptr, nullptr);
}

// Marks a seated player as present again and tells the others. Trusteeship is not touched here; it
// ends when the player throws or passes, among other ways.
void GameServer::OnUserOnline(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  if (!t || u->bLookOn)
    return Refuse(c, r, GR_RESULT_FAILED);
  // Cleared before ArmTurnClock below, which would otherwise give the chair the short robot delay
  // again.
  u->bOffline = false;
  UserOnlineNotify n = {};
  n.nUserID = u->id();
  n.nRoomID = m_options.roomId;
  n.nTableNo = t->number();
  n.nChair = u->nChair;
  Broadcast(*t, GN_USER_ONLINE, &n, sizeof(n), u->id());
  c.SendReply(r, GR_RESULT_OK);
  if (t->is_playing() && t->logic().GetCurrentChair() == u->nChair)
    ArmTurnClock(*t);
}

// Passes a watcher's wish on to the user at the watched chair. Notify skips an empty or
// unconnected chair, so OK means only that the request was taken, not that anyone saw it.
void GameServer::OnAskLookCards(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  if (!t || !u->bLookOn)
    return Refuse(c, r, GR_RESULT_FAILED);
  AskLookCardsNotify n = {};
  n.nUserID = u->id();
  n.nTableNo = t->number();
  n.nChair = u->nChair;
  Notify(t->seat(u->nChair).user, GN_ASK_LOOK_CARDS, &n, sizeof(n));
  c.SendReply(r, GR_RESULT_OK);
}

void GameServer::OnAllowLookCards(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  plat::Reader body(r.pData, r.nLength);
  // Bytes 20 to 23 being present also covers the watcher's id at 16.
  if (!t || u->bLookOn || !body.has(20, 4))
    return Refuse(c, r, GR_RESULT_FAILED);
  int nWatcher = body.i32_at(16);
  bool bAllow = body.i32_at(20) != 0;
  // Only a looker-on of the player's own chair can be let in.
  ServerUser* w = nullptr;
  for (ServerUser* l : t->m_lookOns) {
    if (l->id() == nWatcher && l->nChair == u->nChair)
      w = l;
  }
  if (!w)
    return Refuse(c, r, GR_RESULT_OBJECT_NOT_EXIST);
  // Permission is kept per chair and user id. Taking it back stops later sendings only; a hand
  // already sent stays with the watcher.
  if (bAllow)
    t->m_allowed[u->nChair].insert(nWatcher);
  else
    t->m_allowed[u->nChair].erase(nWatcher);
  LookCardsAnswerNotify n = {};
  n.nPlayerUserID = u->id();
  n.nTableNo = t->number();
  n.nChair = u->nChair;
  n.nWatcherUserID = nWatcher;
  n.bAllowed = bAllow;
  Notify(w, GN_LOOK_CARDS_ANSWER, &n, sizeof(n));
  c.SendReply(r, GR_RESULT_OK);
  // In a running game the hand follows the answer at once; otherwise TryStartGame sends it after
  // the next deal.
  if (bAllow && t->is_playing())
    SendShowCards(*t, u->nChair, w);
}

// Lookers-on may ask too, since only a table is needed. The reply itself is empty and the states
// follow as a notification to the asker alone.
void GameServer::OnQuerySeatStates(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  if (!t)
    return Refuse(c, r, GR_RESULT_FAILED);
  SeatWordsNotify n = {};
  n.nTableNo = t->number();
  for (int ch = 0; ch < 4; ch++)
    n.nWords[ch] = t->seat(ch).user && (t->seat(ch).started || t->is_playing()) ? SEAT_STATE_STARTED : 0;
  c.SendReply(r, GR_RESULT_OK);
  c.SendNotify(GN_SEAT_STATES, &n, sizeof(n));
}

// Closes the game in a fixed order: the end record is built while the rules still hold the game,
// the results are copied to the users, and the table stops playing. Only then are chairs freed,
// because the copying needs each user still seated.
void GameServer::EndGame(ServerTable& t)
{
  CPartnerTableLogic& L = t.logic();
  // 1. Cards the last holder keeps are laid open before the end record.
  GameEndInfo end;
  memset(&end, 0, sizeof(end));
  L.BuildGameEnd((BYTE*)&end, sizeof(end), 0, 0, &LevelNames());
  // An index outside 0 to 3 means that no chair keeps cards, and nothing is laid open.
  if (end.nLastHolder >= 0 && end.nLastHolder < 4) {
    RevealCardsNotify n = {};
    n.nUserID = t.seat(end.nLastHolder).user ? t.seat(end.nLastHolder).user->id() : 0;
    n.nChair = end.nLastHolder;
    FillEmpty(n.nCards, 64);
    for (int i = 0; i < 27; i++) {
      if (end.nHands[end.nLastHolder][i] >= 0)
        n.nCards[n.nCount++] = end.nHands[end.nLastHolder][i];
    }
    if (n.nCount > 0)
      Broadcast(t, GN_REVEAL_CARDS, &n, sizeof(n));
  }
  // 2. The settlement now stands in the rules' users: it goes back to the server's users.
  for (int ch = 0; ch < 4; ch++) {
    ServerUser* u = t.seat(ch).user;
    CTableUser* tu = L.GetChairUser(ch);
    if (!u || !tu)
      continue;
    // Silver and score are the totals after settlement, so they replace the old values. Win, loss
    // or draw goes by the sign of the score result, not by the silver.
    u->info.nSilver = tu->m_nSilver;
    u->info.nScore = tu->m_nScore;
    u->info.nLevel = end.nLevels[ch];
    if (end.nScoreResults[ch] > 0)
      u->info.nWins++;
    else if (end.nScoreResults[ch] < 0)
      u->info.nLosses++;
    else
      u->info.nDraws++;
  }
  t.m_nGames++;
  char line[256];
  int k = snprintf(line, sizeof(line), "table %d game %d: finish", t.number(), t.m_nGames);
  for (int i = 0; i < L.GetFinishedCount() && i < 4; i++)
    k += snprintf(line + k, sizeof(line) - k, " %d", L.GetFinishOrder()[i]);
  k += snprintf(line + k, sizeof(line) - k, " flags 0x%x silver", end.nResultFlags);
  for (int ch = 0; ch < 4; ch++)
    k += snprintf(line + k, sizeof(line) - k, " %+d", end.nSilverResults[ch]);
  k += snprintf(line + k, sizeof(line) - k, " score");
  for (int ch = 0; ch < 4; ch++)
    k += snprintf(line + k, sizeof(line) - k, " %+d", end.nScoreResults[ch]);
  LogLine("%s", line);
  // The results have been copied by now. Clearing m_bPlaying next matters too, because
  // DropRobotsIfAlone and FillRobots do nothing at a playing table.
  L.FinishGame(&end, sizeof(end));
  t.m_bPlaying = false;
  m_stats.nGamesFinished++;
  SetDeadline(t, 0);
  Broadcast(t, GN_GAME_END, &end, sizeof(end));
  // The new scores, silver and levels for everyone at the table, lookers-on included.
  {
    // Room for four entries, filled without gaps and sent only as far as used: with three users it
    // is the head and three entries. The head is copied last, when its count is known.
    BYTE scores[sizeof(ScoresNotifyHead) + 4 * sizeof(ScoreEntry)] = {};
    ScoresNotifyHead h = {};
    for (int ch = 0; ch < 4; ch++) {
      ServerUser* u = t.seat(ch).user;
      if (!u)
        continue;
      ScoreEntry e = {};
      e.nUserID = u->id();
      e.nScore = u->info.nScore;
      e.nSilver = u->info.nSilver;
      e.nLevel = u->info.nLevel;
      memcpy(e.szLevelName, end.szLevelNames[ch], sizeof(end.szLevelNames[ch]));
      e.szLevelName[15] = 0;
      memcpy(scores + sizeof(h) + h.nCount++ * sizeof(ScoreEntry), &e, sizeof(e));
    }
    memcpy(scores, &h, sizeof(h));
    Broadcast(t, GN_SCORES, scores, (int)(sizeof(h) + h.nCount * sizeof(ScoreEntry)));
  }
  if (!m_options.quiet) {
    printf("%s\n", line);
    fflush(stdout);
  }
  // 3. Players who dropped or left during the game give up their chairs now.
  for (int ch = 0; ch < 4; ch++) {
    // Each chair loses its mark, so no new game begins until all have started again.
    t.seat(ch).started = false;
    ServerUser* u = t.seat(ch).user;
    // Robots are passed over first, since a missing connection is no reason to unseat them.
    if (u && !u->bRobot && (u->bOffline || u->bLeaving || !u->pConnection))
      UnseatUser(t, ch);
  }
  // Has to follow the loop above: only when the last player is out do the robots of an ordinary
  // table go too.
  DropRobotsIfAlone(t);
  // 4. Robots are ready for the next game at once; a table of robots starts it after a pause.
  for (int ch = 0; ch < 4; ch++) {
    ServerUser* u = t.seat(ch).user;
    if (u && u->bRobot)
      MarkStarted(t, ch, 0);
  }
  if (t.m_bRobotTable) {
    // With robotGames 3, games 1 and 2 set a new deadline and game 3 counts the table as done; 0
    // or less plays on without end. The counter is raised even if exitWhenRobotsDone is off, as it
    // stands first in the condition.
    if (m_options.robotGames <= 0 || t.m_nGames < m_options.robotGames)
      SetDeadline(t, NowMs() + m_options.pauseBetweenGamesMs);
    else if (++m_nRobotTablesDone >= m_options.robotTables && m_options.exitWhenRobotsDone)
      Stop();
  }
}

}  // namespace srv
