// GameServer: the framework's requests (version, activities, entering and leaving, the table
// state, starting, chat, table changes, the safe box, the allowance and the silver reward) and
// the dispatch of every request.
#include <cstring>
#include <ctime>
#include <random>

#include "framework/protocol/GameCodes.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/GameRecords.h"
#include "plat/reader.h"
#include "tools/server/GameServer.h"

namespace srv {

// A room limit of 0 or less means none of its own, and kMaxTableSilver applies. A limit above that
// is cut down to it.
int GameServer::MaxSilver() const
{
  return m_options.maxSilver > 0 ? std::min(m_options.maxSilver, kMaxTableSilver) : kMaxTableSilver;
}

// Every refusal without data should go through here so that it is counted. Handlers that refuse
// with a body raise the counter themselves.
void GameServer::Refuse(ServerConnection& c, const Request& r, int nResult)
{
  m_stats.nRefusedRequests++;
  c.SendReply(r, nResult);
}

// Returns the user only while this connection is the one the user holds. After an entry from a new
// connection, requests still arriving on the old one get null. An id of 0 means that nobody has
// entered here.
ServerUser* GameServer::RequestUser(ServerConnection& c)
{
  if (!c.m_nUserID)
    return nullptr;
  ServerUser* u = m_users.Find(c.m_nUserID);
  return u && u->pConnection == &c ? u : nullptr;
}

// Takes null and gives null for a user without a table, so the handlers can chain it after
// RequestUser: a table that is not null proves that the user is not null either.
ServerTable* GameServer::TableOf(const ServerUser* u)
{
  if (!u || u->nTable < 0 || u->nTable >= (int)m_tables.size())
    return nullptr;
  return m_tables[u->nTable].get();
}

// Codes that share a handler are told apart inside it by r.nCode, as in OnSafeBox, OnSafeBoxMove
// and OnAllowance.
void GameServer::HandleRequest(ServerConnection& c, const Request& r)
{
  switch (r.nCode) {
  case GR_CHECK_VERSION:
    return OnCheckVersion(c, r);
  case GR_ACTIVITY_CONFIG:
    return OnActivityConfig(c, r);
  case GR_ENTER_GAME:
    return OnEnterGame(c, r);
  case GR_LEAVE_TABLE:
  case GR_LEAVE_GAME:
    return OnLeave(c, r);
  case GR_QUERY_IN_GAME:
    return OnQueryInGame(c, r);
  case GR_GET_TABLE_INFO:
    return OnGetTableInfo(c, r);
  case GR_PLAYER_STARTED:
  case GR_START_GAME:
  case GR_AUTO_MATCH:
    return OnStart(c, r);
  case GR_CHAT:
    return OnChat(c, r, false);
  case GR_ROOM_CHAT:
    return OnChat(c, r, true);
  case GR_CALL_PLAYER:
    return OnCallPlayer(c, r);
  case GR_NET_STATS:
    return OnNetStats(c, r);
  case GR_CHANGE_TABLE:
    return OnChangeTable(c, r);
  case GR_SAFEBOX_OPEN:
  case GR_SAFEBOX_CHALLENGE:
    return OnSafeBox(c, r);
  case GR_SAFEBOX_SAVE:
  case GR_SAFEBOX_TAKE:
    return OnSafeBoxMove(c, r);
  case GR_ALLOWANCE_CONFIG:
  case GR_CLAIM_ALLOWANCE:
  case GR_CLAIM_ALLOWANCE2:
  case GR_QUERY_DAILY_SILVER:
  case GR_QUERY_WELFARE:
    return OnAllowance(c, r);
  case GR_CLAIM_SILVER_REWARD:
    return OnSilverReward(c, r);
  case GR_THROW_CARDS:
    return OnThrow(c, r);
  case GR_PASS_CARDS:
    return OnPass(c, r);
  case GR_USER_ONLINE:
    return OnUserOnline(c, r);
  case GR_ASK_LOOK_CARDS:
    return OnAskLookCards(c, r);
  case GR_ALLOW_LOOK_CARDS:
    return OnAllowLookCards(c, r);
  case GR_QUERY_SEAT_STATES:
    return OnQuerySeatStates(c, r);
  // The ", void()" after SendReply drops its value, which lets a function returning void reply and
  // return in one statement; the other handlers do the same.
  case GR_REQUEST_201180:
  case GR_LOTTERY_DRAW:
  case GR_REQUEST_214104:
    // Accepted and kept nowhere: nothing in the game depends on them.
    return c.SendReply(r, GR_RESULT_OK), void();
  default:
    LogLine("connection %d: unknown request %d", c.id(), r.nCode);
    return Refuse(c, r, GR_RESULT_UNSUPPORTED);
  }
}

// The client's own version is not read or judged here: the reply just states the server's numbers.
void GameServer::OnCheckVersion(ServerConnection& c, const Request& r)
{
  VersionReply v = {};
  v.nMajor = m_options.versionMajor;
  v.nMinor = m_options.versionMinor;
  c.SendReply(r, GR_RESULT_OK, &v, sizeof(v));
}

void GameServer::OnActivityConfig(ServerConnection& c, const Request& r)
{
  ActivityConfigReply a = {};
  c.SendReply(r, GR_RESULT_OK, &a, sizeof(a));
}

// The one place that checks for a missing user or connection, so callers may pass an empty chair's
// user or a robot.
void GameServer::Notify(ServerUser* u, int nCode, const void* pData, int nLength)
{
  if (u && u->pConnection)
    u->pConnection->SendNotify(nCode, pData, nLength);
}

// Reaches the four chairs and then the lookers-on, leaving out the one user id given. Passing 0
// leaves out nobody, since 0 stands for no user.
void GameServer::Broadcast(ServerTable& t, int nCode, const void* pData, int nLength, int nExceptUserID)
{
  for (int ch = 0; ch < 4; ch++) {
    ServerUser* u = t.seat(ch).user;
    if (u && u->id() != nExceptUserID)
      Notify(u, nCode, pData, nLength);
  }
  for (ServerUser* u : t.m_lookOns) {
    if (u->id() != nExceptUserID)
      Notify(u, nCode, pData, nLength);
  }
}

// The chair must be empty already. Normally the news skips the user who sits down; FillRobots
// names the entering player instead, who gets all the chairs' records in its own reply.
void GameServer::SeatUser(ServerTable& t, int nChair, ServerUser* u, int nExceptUserID)
{
  t.Sit(nChair, u);
  Broadcast(t, GN_PLAYER_ENTERED, &u->info, sizeof(u->info), nExceptUserID ? nExceptUserID : u->id());
}

// Frees a chair and tells those who remain. The notification is filled before Stand, and it is
// sent after it, when the leaver is no longer at the table.
void GameServer::UnseatUser(ServerTable& t, int nChair)
{
  ServerUser* u = t.seat(nChair).user;
  if (!u)
    return;
  PlayerLeftNotify n = {};
  n.nUserID = u->id();
  n.nChair = nChair;
  n.nTableNo = t.number();
  t.Stand(nChair);
  Broadcast(t, GN_PLAYER_LEFT, &n, sizeof(n), u->id());
  // Forget comes last because u is used up to here. A robot pointer kept by a caller must not be
  // used after this call.
  if (u->bRobot)
    m_users.Forget(u->id());
}

// Does nothing if the user is not among the watchers. Erasing shifts the list, so the loop returns
// right after the first match; the chair is noted before the user's fields are reset to -1.
void GameServer::RemoveLookOn(ServerTable& t, ServerUser* u)
{
  for (size_t i = 0; i < t.m_lookOns.size(); i++) {
    if (t.m_lookOns[i] != u)
      continue;
    t.m_lookOns.erase(t.m_lookOns.begin() + (ptrdiff_t)i);
    LookOnLeftNotify n = {};
    n.nUserID = u->id();
    n.nChair = u->nChair;
    n.nTableNo = t.number();
    // The user loses its permissions at all chairs, so it has to ask again if it comes back to
    // watch.
    for (auto& allowed : t.m_allowed)
      allowed.erase(u->id());
    u->nTable = u->nChair = -1;
    u->bLookOn = false;
    Broadcast(t, GN_LOOKON_LEFT, &n, sizeof(n), u->id());
    return;
  }
}

// Robots are marked as started as soon as they sit, so the table then waits only for its players.
// They take only empty chairs, and never during a game.
void GameServer::FillRobots(ServerTable& t, int nExceptUserID)
{
  if (!m_options.robots || t.is_playing())
    return;
  for (int ch = 0; ch < 4; ch++) {
    if (t.seat(ch).user)
      continue;
    ServerUser* robot = m_users.MakeRobot(t.number(), ch);
    SeatUser(t, ch, robot, nExceptUserID);
    MarkStarted(t, ch, nExceptUserID);
  }
}

// Frees the robots of an ordinary table that no player uses any more. Robot tables are exempt,
// since they have no players by design.
void GameServer::DropRobotsIfAlone(ServerTable& t)
{
  if (t.m_bRobotTable || t.is_playing() || t.CountHumans() > 0)
    return;
  for (int ch = 0; ch < 4; ch++) {
    if (t.seat(ch).user && t.seat(ch).user->bRobot)
      UnseatUser(t, ch);
  }
}

// Sets the mark and announces it, but does not start the game: OnStart calls TryStartGame itself
// after marking.
void GameServer::MarkStarted(ServerTable& t, int nChair, int nExceptUserID)
{
  ServerUser* u = t.seat(nChair).user;
  if (!u)
    return;
  t.seat(nChair).started = true;
  PlayerStartedNotify n = {};
  n.head.nUserID = u->id();
  n.head.nRoomID = m_options.roomId;
  n.head.nTableNo = t.number();
  n.head.nChair = nChair;
  Broadcast(t, GN_PLAYER_STARTED, &n, sizeof(n), nExceptUserID);
}

// Leaves whatever seat or watch the user has, outside a running game of its own.
void GameServer::LeaveSeatOrWatch(ServerUser* u)
{
  ServerTable* t = TableOf(u);
  if (!t)
    return;
  if (u->bLookOn) {
    RemoveLookOn(*t, u);
    return;
  }
  // The user must be out of the chair first, or it would still count as a player and the robots
  // would stay.
  UnseatUser(*t, u->nChair);
  DropRobotsIfAlone(*t);
}

// Handles a user whose connection is lost. During a game the chair is kept so that the user can
// return to it; otherwise the seat or watch is given up at once.
void GameServer::OnUserGone(ServerUser* u)
{
  ServerTable* t = TableOf(u);
  if (!t)
    return;
  if (!u->bLookOn && t->is_playing()) {
    // The chair is played by trusteeship until the user comes back or the game ends.
    u->bOffline = true;
    u->info.nDisconnects++;
    t->logic().SetTrustee(u->nChair, 1);
    UserOnlineNotify n = {};
    n.nUserID = u->id();
    n.nRoomID = m_options.roomId;
    n.nTableNo = t->number();
    n.nChair = u->nChair;
    n.bOffline = 1;
    Broadcast(*t, GN_USER_ONLINE, &n, sizeof(n), u->id());
    // With bOffline now set, the full thinking time is replaced by the short robot delay, so the
    // others do not wait for an absent player.
    if (t->logic().GetCurrentChair() == u->nChair)
      ArmTurnClock(*t);
    return;
  }
  LeaveSeatOrWatch(u);
}

// Enters a user at a chair, as a watcher, or back into its own chair. Up to step 3 each refusal
// leaves users and tables as they were; from there the connection is bound to the user, old places
// are given up and the new one is taken. The order keeps a failed entry from costing the user its
// present seat.
void GameServer::OnEnterGame(ServerConnection& c, const Request& r)
{
  plat::Reader body(r.pData, r.nLength);
  EnterGameRequest e;
  // A short form is enough, as long as it reaches ENTER_GAME_SHORT_SIZE; the own record is read
  // later only from a full body.
  if (body.record_prefix(e) < ENTER_GAME_SHORT_SIZE)
    return Refuse(c, r, GR_RESULT_BAD_PARAMETER);
  const PlayerInfoEx& ex = e.ex;
  int nTable = ex.nTableNo, nChair = ex.nChair;
  bool bLookOn = ex.nLookOn != 0;
  // A connection speaks for one user: once entered, it cannot enter as another.
  if (c.m_nUserID && c.m_nUserID != ex.nUserID)
    return Refuse(c, r, GR_RESULT_ENTER_FAILED);
  if (nTable < 0 || nTable >= (int)m_tables.size() || nChair < 0 || nChair > 3)
    return Refuse(c, r, GR_RESULT_ENTER_FAILED);
  // A user met for the first time is kept only once its enter succeeds.
  std::unique_ptr<ServerUser> fresh;
  // A robot found under the wanted id is not handed to a client; a new record is made instead.
  // Until Add takes it over, fresh owns that record, so each refusal before then discards it.
  ServerUser* u = m_users.Find(ex.nUserID);
  if (!u || u->bRobot) {
    fresh = m_users.Make(ex.nUserID);
    u = fresh.get();
  }
  if (!u)
    return Refuse(c, r, GR_RESULT_AUTH_FAILED);
  ServerTable& t = *m_tables[nTable];

  // 0. A user whose connection is alive is not taken over by another connection; one whose
  // connection went silent may come back on a new one.
  if (ServerConnection* old = u->pConnection) {
    // Entering again on the same connection is no conflict. Another one counts as alive only if it
    // is neither closed nor failed and was heard from less than kActiveMs ago.
    bool bAlive = old != &c && !old->m_bClosed && !old->is_failed() && NowMs() - old->heard_ms() < kActiveMs;
    if (bAlive) {
      LogLine("connection %d: user %d is connected on connection %d: enter refused", c.id(), u->id(), old->id());
      return Refuse(c, r, GR_RESULT_ENTER_FAILED);
    }
  }

  // 1. Where the user is now: its own chair of a running game can only be taken back.
  ServerTable* pNow = TableOf(u);
  // True only when a seated user asks for the very chair it holds, whether a game runs or not. A
  // change of chair, or from playing to watching, is not a return.
  bool bBack = pNow == &t && !u->bLookOn && !bLookOn && u->nChair == nChair;
  // Any other place is refused during the user's own game, since taking it would empty a chair
  // that is still being played.
  if (pNow && !u->bLookOn && pNow->is_playing() && !bBack)
    return Refuse(c, r, GR_RESULT_RESULT_PENDING);

  // 2. Refusals that change nothing.
  if (!bBack) {
    if (bLookOn) {
      // A watcher needs someone to watch, and nobody watches their own chair.
      if (!t.seat(nChair).user || (t.seat(nChair).user == u))
        return Refuse(c, r, GR_RESULT_LOOKON_NOT_READY);
      // Someone already watching this table takes no further place, so a full list does not stop a
      // switch to another chair.
      bool bAlready = pNow == &t && u->bLookOn;
      if (!bAlready && (int)t.m_lookOns.size() >= m_options.maxLookOnsPerTable)
        return Refuse(c, r, GR_RESULT_NO_LOOKON_SEAT);
    } else {
      ServerUser* holder = t.seat(nChair).user;
      // A chair can be taken if it is empty, the user's own, or held by a robot of an ordinary
      // table between games.
      bool bFree = !holder || holder == u || (holder->bRobot && !t.is_playing() && !t.m_bRobotTable);
      if (!bFree)
        return Refuse(c, r, GR_RESULT_ENTER_FAILED);
    }
  }

  // 3. The connection now speaks for the user; an older, silent connection of the user is
  // dropped.
  if (fresh) {
    // The move empties fresh, so u is taken again from Add. Null means that there is no room for
    // another user.
    u = m_users.Add(std::move(fresh));
    if (!u)
      return Refuse(c, r, GR_RESULT_ENTER_FAILED);  // every kept user is in use
  }
  m_users.Touch(u);
  if (u->pConnection && u->pConnection != &c) {
    // The link is cut on both sides before the close, so the old connection no longer stands for
    // the user who is just entering.
    ServerConnection* old = u->pConnection;
    old->m_nUserID = 0;
    u->pConnection = nullptr;
    CloseConnection(old, "the user entered again");
  }
  u->pConnection = &c;
  c.m_nUserID = u->id();
  // Only the full form carries the own record; after a short form the stored name and looks stay.
  // A name whose last byte is not null is not terminated and is taken as empty.
  if (body.size() >= sizeof(EnterGameRequest)) {
    // A random-seat room sends the own record: its looks are taken, never its money.
    CopyField(u->info.szName, sizeof(u->info.szName), e.info.szName[31] ? "" : e.info.szName);
    // An empty name gets a default made from the id: user 1005 becomes "玩家1005".
    if (!u->info.szName[0])
      snprintf(u->info.szName, sizeof(u->info.szName), "玩家%d", u->id());
    CopyField(u->info.szName2, sizeof(u->info.szName2), e.info.szName2[15] ? "" : e.info.szName2);
    u->info.nGender = e.info.nGender ? 1 : 0;
    u->info.nPortrait = e.info.nPortrait;
    u->info.nClothing = e.info.nClothing;
  }
  u->info.nFlags = ex.nFlags & 1;

  // 4. Sit, watch, or take the chair back.
  if (bBack) {
    // The others are told only if the user was really away. bOffline stays 0 in the zeroed
    // notification, which marks the user as present.
    if (u->bOffline || u->bLeaving) {
      u->bOffline = u->bLeaving = false;
      UserOnlineNotify n = {};
      n.nUserID = u->id();
      n.nRoomID = m_options.roomId;
      n.nTableNo = t.number();
      n.nChair = nChair;
      Broadcast(t, GN_USER_ONLINE, &n, sizeof(n), u->id());
    }
  } else {
    // Only a watcher asking again for the same chair keeps its place. One who moves from chair 1
    // to chair 2 is removed here, which sets nTable to -1, so the test below finds it elsewhere
    // and adds it again.
    if (pNow && !(pNow == &t && u->bLookOn && bLookOn && u->nChair == nChair))
      LeaveSeatOrWatch(u);
    if (bLookOn) {
      if (TableOf(u) != &t) {
        u->nTable = t.number();
        u->nChair = nChair;
        u->bLookOn = true;
        t.m_lookOns.push_back(u);
      }
    } else {
      // Read again and not kept from step 2: leaving another chair of this same table may have
      // sent its robots away, and the earlier pointer would then be stale.
      ServerUser* holder = t.seat(nChair).user;
      if (holder && holder != u)
        UnseatUser(t, nChair);  // a robot makes room
      if (!t.seat(nChair).user)
        SeatUser(t, nChair, u, 0);
      // The entering user is left out of the news about the robots, because the reply below
      // already holds their records.
      FillRobots(t, u->id());
    }
  }

  // 5. The reply: the four chairs' records, then the running game's table record.
  std::vector<BYTE> reply(sizeof(EnterGameReplyHead) + 4 * sizeof(PlayerInfo));
  EnterGameReplyHead h = {};
  h.nUserID = u->id();
  h.nTableNo = t.number();
  h.nCount = 4;
  h.nChair = nChair;
  h.nLookOn = bLookOn;
  memcpy(reply.data(), &h, sizeof(h));
  // The reply always has four records in chair order; an empty chair leaves its record all zero,
  // so the position tells the chair.
  for (int ch = 0; ch < 4; ch++) {
    if (ServerUser* s = t.seat(ch).user)
      memcpy(reply.data() + sizeof(h) + ch * sizeof(PlayerInfo), &s->info, sizeof(PlayerInfo));
  }
  if (t.is_playing()) {
    GameTableInfo info;
    // For a player this call also ends trusteeship, as in OnGetTableInfo, so the clock set at the
    // end already sees the chair as played by its user.
    t.logic().FillTableInfo((BYTE*)&info, sizeof(info), nChair, bLookOn);
    const BYTE* p = (const BYTE*)&info;
    reply.insert(reply.end(), p, p + sizeof(info));
  }
  c.SendReply(r, GR_RESULT_ENTER_OK_DATA, reply.data(), (int)reply.size());
  LogLine("user %d entered table %d chair %d%s%s", u->id(), t.number(), nChair, bLookOn ? " watching" : "",
          bBack ? " (back)" : "");
  if (!m_options.advertUrl.empty()) {
    AdvertUrlNotify a = {};
    CopyField(a.szUrl, sizeof(a.szUrl), m_options.advertUrl.c_str());
    c.SendNotify(GN_ADVERT_URL, &a, sizeof(a));
  }
  // While the user was away its turn ran on the short robot delay; now the chair on turn gets a
  // new deadline.
  if (bBack && t.is_playing())
    ArmTurnClock(t);
}

// During the user's own game this only marks the chair as leaving, and EndGame frees it. In any
// other case the seat or watch is given up at once. A user without a table still gets OK.
void GameServer::OnLeave(ServerConnection& c, const Request& r)
{
  plat::Reader body(r.pData, r.nLength);
  ServerUser* u = RequestUser(c);
  // A body too short for an id gives -1, and the comparison below then refuses it.
  int nLeaver = body.has(0, 4) ? body.i32_at(0) : -1;
  // Only the sender itself leaves: a body naming another user changes nothing.
  if (!u || nLeaver != u->id())
    return Refuse(c, r, GR_RESULT_FAILED);
  ServerTable* t = TableOf(u);
  if (t && !u->bLookOn && t->is_playing()) {
    // The game goes on: trusteeship plays the chair, which is freed when the game ends.
    u->bLeaving = true;
    t->logic().SetTrustee(u->nChair, 1);
    // bLeaving makes ArmTurnClock choose the robot delay, so the turn does not run for its full
    // time.
    if (t->logic().GetCurrentChair() == u->nChair)
      ArmTurnClock(*t);
  } else {
    LeaveSeatOrWatch(u);
  }
  c.SendReply(r, GR_RESULT_OK);
  LogLine("user %d left", u->id());
}

// Only a player in a running game gets GR_RESULT_IN_GAME; for a watcher, or a user without a
// table, the answer is plain OK.
void GameServer::OnQueryInGame(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  bool bIn = t && !u->bLookOn && t->is_playing();
  c.SendReply(r, bIn ? GR_RESULT_IN_GAME : GR_RESULT_OK);
}

void GameServer::OnGetTableInfo(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  if (!t)
    return Refuse(c, r, GR_RESULT_OBJECT_NOT_EXIST);
  // Counts down once per request: a setting of 2 fails the next two requests and then lets the
  // others through.
  if (m_options.failTableInfo > 0) {
    m_options.failTableInfo--;
    LogLine("connection %d (user %d): whole table failed on purpose", c.id(), c.m_nUserID);
    return Refuse(c, r, GR_RESULT_FAILED);
  }
  GameTableInfo info;
  // For a player this also takes its chair out of trusteeship.
  t->logic().FillTableInfo((BYTE*)&info, sizeof(info), u->nChair, u->bLookOn);
  c.SendReply(r, GR_RESULT_OK, &info, sizeof(info));
  // Set anew because the call above may have ended trusteeship, and the time for the turn depends
  // on the chair's state.
  if (!u->bLookOn && t->is_playing() && t->logic().GetCurrentChair() == u->nChair)
    ArmTurnClock(*t);
}

// Marks a player as ready after checking its silver against the room's limits. All three start
// codes come here and are treated alike.
void GameServer::OnStart(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  if (!t || u->bLookOn)
    return Refuse(c, r, GR_RESULT_FAILED);
  if (t->is_playing())
    return Refuse(c, r, GR_RESULT_FAILED);
  SilverLimitReply s = {};
  s.nUserID = u->id();
  s.nChair = u->nChair;
  s.nCarried = u->info.nSilver;
  // Both limit refusals carry the limit and the silver held, so they bypass Refuse and are counted
  // by hand. Silver exactly at a limit is accepted.
  if (u->info.nSilver < m_options.minSilver) {
    s.nLimit = m_options.minSilver;
    m_stats.nRefusedRequests++;
    return c.SendReply(r, GR_RESULT_TOO_LITTLE_SILVER, &s, sizeof(s)), void();
  }
  if (u->info.nSilver > MaxSilver()) {
    s.nLimit = MaxSilver();
    m_stats.nRefusedRequests++;
    return c.SendReply(r, GR_RESULT_TOO_MUCH_SILVER, &s, sizeof(s)), void();
  }
  // Sent before the game can begin, so the client has its answer before the start record that
  // TryStartGame may send.
  c.SendReply(r, GR_RESULT_OK);
  if (!t->seat(u->nChair).started)
    MarkStarted(*t, u->nChair, u->id());
  // The player's screen lost the other chairs' marks with its last result: tell it again.
  for (int ch = 0; ch < 4; ch++) {
    ServerUser* other = t->seat(ch).user;
    if (other && other != u && t->seat(ch).started) {
      PlayerStartedNotify n = {};
      n.head.nUserID = other->id();
      n.head.nRoomID = m_options.roomId;
      n.head.nTableNo = t->number();
      n.head.nChair = ch;
      c.SendNotify(GN_PLAYER_STARTED, &n, sizeof(n));
    }
  }
  // Has an effect only when this was the last chair to start.
  TryStartGame(*t);
}

// Handles both table chat and room chat; bRoom decides only the form of the notification and
// whether the sender gets its own line back. Both draw on the same allowance of the connection.
void GameServer::OnChat(ServerConnection& c, const Request& r, bool bRoom)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  plat::Reader body(r.pData, r.nLength);
  const size_t nTextAt = offsetof(ChatRequest, szText);
  if (!t || body.size() < nTextAt + 1)
    return Refuse(c, r, GR_RESULT_FAILED);
  // A body may end inside the text field: what it holds of the field is the line.
  char text[CHAT_TEXT_SIZE];
  // The length is limited by the field and by the bytes present: a body that ends 5 bytes into the
  // text gives at most those 5. The check above makes sure there is at least one.
  body.text_at(nTextAt, std::min<size_t>(CHAT_TEXT_SIZE, body.size() - nTextAt), text, sizeof(text));
  // An empty line is accepted but sent to nobody, and it does not count against the chat rate.
  if (!text[0])
    return c.SendReply(r, GR_RESULT_OK), void();
  // Over the connection's rate the line goes nowhere, and the sender hears it once.
  if (!c.TakeChatLine(NowMs(), m_options.chatBurst, m_options.chatPerMinute)) {
    m_stats.nChatDropped++;
    if (!c.m_bChatToldOff) {
      c.m_bChatToldOff = true;
      RoomTextNotify n = {};
      n.nUserID = u->id();
      n.nTableNo = t->number();
      n.nKind = ROOM_TEXT_SYSTEM;
      CopyField(n.szText, sizeof(n.szText), "您发言太快了，请稍后再说。");
      c.SendNotify(GN_ROOM_TEXT, &n, sizeof(n));
    }
    return Refuse(c, r, GR_RESULT_FAILED);
  }
  if (bRoom) {
    // The client writes no line of its own: the server returns it to everyone at the table.
    RoomTextNotify n = {};
    n.nUserID = u->id();
    n.nTableNo = t->number();
    n.nKind = ROOM_TEXT_CHAT;
    CopyField(n.szText, sizeof(n.szText), text);
    Broadcast(*t, GN_ROOM_TEXT, &n, sizeof(n));
  } else {
    // The sender echoes its own line.
    ChatRequest n = {};
    // The head is filled from the server's own records and not from the body, so a line always
    // carries the id and chair of the user who sent it.
    n.head.nUserID = u->id();
    n.head.nRoomID = m_options.roomId;
    n.head.nTableNo = t->number();
    n.head.nChair = u->nChair;
    CopyField(n.szText, sizeof(n.szText), text);
    Broadcast(*t, GN_CHAT, &n, sizeof(n), u->id());
  }
  c.SendReply(r, GR_RESULT_OK);
}

// Repeats a call to one player for the whole table, the caller included. The notification uses the
// request's record but is filled afresh; only the target id comes from the body.
void GameServer::OnCallPlayer(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  plat::Reader body(r.pData, r.nLength);
  if (!t || !body.has(16, 4))
    return Refuse(c, r, GR_RESULT_FAILED);
  CallPlayerRequest n = {};
  n.head.nUserID = u->id();
  n.head.nRoomID = m_options.roomId;
  n.head.nTableNo = t->number();
  n.head.nChair = u->nChair;
  n.nTargetUserID = body.i32_at(16);
  n.nTargetChair = -1;
  // The chair stays -1 when the called user does not sit at this table, and the call is sent all
  // the same.
  for (int ch = 0; ch < 4; ch++) {
    if (t->seat(ch).user && t->seat(ch).user->id() == n.nTargetUserID)
      n.nTargetChair = ch;
  }
  Broadcast(*t, GN_CALL_PLAYER, &n, sizeof(n));
  c.SendReply(r, GR_RESULT_OK);
}

void GameServer::OnNetStats(ServerConnection& c, const Request& r)
{
  plat::Reader body(r.pData, r.nLength);
  if (ServerUser* u = RequestUser(c)) {
    // Only averages from 0 to 60000 ms are kept. With any other number the earlier value stays,
    // and the request is still answered with OK.
    int nAverage = body.i32_at(4);
    if (nAverage >= 0 && nAverage <= 60000)
      u->info.nNetSpeed = c.m_nNetAverageMs = nAverage;
  }
  c.SendReply(r, GR_RESULT_OK);
}

// Moves a seated player to another table between games. The target is found before anything is
// given up, so a failed search leaves the player where it sits.
void GameServer::OnChangeTable(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  ServerTable* t = TableOf(u);
  if (!t || u->bLookOn || t->is_playing())
    return Refuse(c, r, GR_RESULT_FAILED);
  int64_t now = NowMs();
  // The LL makes the product 64-bit: 10 seconds become 10000 ms, and large settings do not
  // overflow.
  if (now - u->nLastTableChangeMs < m_options.changeTableSeconds * 1000LL)
    return Refuse(c, r, GR_RESULT_CHANGE_TOO_OFTEN);
  // The first other table with a chair that no player holds.
  ServerTable* target = nullptr;
  int nTargetChair = -1;
  for (auto& other : m_tables) {
    if (other.get() == t || other->is_playing() || other->m_bRobotTable)
      continue;
    // Stops at the first free chair, so the lowest table and then the lowest chair wins. A robot's
    // chair counts as free.
    for (int ch = 0; ch < 4 && nTargetChair < 0; ch++) {
      ServerUser* holder = other->seat(ch).user;
      if (!holder || holder->bRobot)
        nTargetChair = ch;
    }
    if (nTargetChair >= 0) {
      target = other.get();
      break;
    }
  }
  if (!target)
    return Refuse(c, r, GR_RESULT_FAILED);
  // Noted only once a target exists, so an attempt that finds no table does not start the waiting
  // time.
  u->nLastTableChangeMs = now;
  LeaveSeatOrWatch(u);
  // Only a robot can be sitting here, and it has to go first because SeatUser needs an empty
  // chair.
  if (target->seat(nTargetChair).user)
    UnseatUser(*target, nTargetChair);
  SeatUser(*target, nTargetChair, u, 0);
  FillRobots(*target, u->id());
  c.SendReply(r, GR_RESULT_OK);
  // Sized for four records and cut at the end to the number used. Unlike the enter reply, empty
  // chairs leave no gap: with two users seated the count is 2 and two records follow the head.
  std::vector<BYTE> n(sizeof(TableChangedNotifyHead) + 4 * sizeof(PlayerInfo));
  TableChangedNotifyHead h = {};
  h.nUserID = u->id();
  h.nRoomID = m_options.roomId;
  h.nTableNo = target->number();
  h.nChair = nTargetChair;
  h.nCount = 0;
  for (int ch = 0; ch < 4; ch++) {
    if (ServerUser* s = target->seat(ch).user)
      memcpy(n.data() + sizeof(h) + h.nCount++ * sizeof(PlayerInfo), &s->info, sizeof(PlayerInfo));
  }
  // Copied after the loop, because nCount is final only then.
  memcpy(n.data(), &h, sizeof(h));
  n.resize(sizeof(h) + h.nCount * sizeof(PlayerInfo));
  c.SendNotify(GN_TABLE_CHANGED, n.data(), (int)n.size());
}

// Whole days since the epoch, so the number changes at midnight UTC and not at local midnight.
int GameServer::ClaimDay() const { return (int)(time(nullptr) / 86400); }

// No timer clears the daily counts; they are reset when the user first makes such a request on a
// new day. A handler must call this before it reads nAllowanceClaims or nRewardsClaimed.
void GameServer::ResetClaims(ServerUser* u)
{
  if (u->nClaimDay != ClaimDay()) {
    u->nClaimDay = ClaimDay();
    u->nAllowanceClaims = 0;
    u->nRewardsClaimed = 0;
  }
}

// Opening shows both balances; the other code asks for a challenge, which OnSafeBoxMove later
// expects to see answered.
void GameServer::OnSafeBox(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  if (!u || u->bLookOn)
    return Refuse(c, r, GR_RESULT_FAILED);
  if (r.nCode == GR_SAFEBOX_OPEN) {
    SafeBoxInfo s = {};
    s.nUserID = u->id();
    s.nSafeBoxSilver = s.nSafeBoxValue = u->nSafeBox;
    s.nGameSilver = u->info.nSilver;
    return c.SendReply(r, GR_RESULT_OK, &s, sizeof(s)), void();
  }
  // Without a protect password there is nothing to answer, and OnSafeBoxMove then lets the user
  // take silver without a challenge.
  if (u->protectPassword.empty()) {
    u->nChallenge = 0;
    return c.SendReply(r, GR_RESULT_NO_CHALLENGE), void();
  }
  // Static, so the generator is seeded once and goes on from request to request.
  static std::mt19937 gen(std::random_device{}());
  SafeBoxChallenge ch = {};
  ch.nUserID = u->id();
  // The remainder lies between 0 and 89999999, so the challenge runs from 10000000 to 99999999:
  // always eight digits and never 0, which stands for no open challenge.
  ch.nChallenge = u->nChallenge = (int)(gen() % 90000000u) + 10000000;
  c.SendReply(r, GR_RESULT_OK, &ch, sizeof(ch));
  // The challenge alone answers nothing: the answer needs the protect password, never logged.
  LogLine("user %d safe box challenge %d", u->id(), ch.nChallenge);
}

// Moves silver between the table and the safe box. All checks come before the two balances change,
// and what one loses the other gains, so their sum stays the same.
void GameServer::OnSafeBoxMove(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  plat::Reader body(r.pData, r.nLength);
  SafeBoxMoveRequest m;
  if (!u || u->bLookOn || !body.record(m))
    return Refuse(c, r, GR_RESULT_FAILED);
  ServerTable* t = TableOf(u);
  if (t && t->is_playing())
    return Refuse(c, r, GR_RESULT_MOVE_WHEN_PLAYING);
  // OnStart has already checked the silver against the room's limits; a move after that would make
  // its check worthless.
  if (t && t->seat(u->nChair).started)
    return Refuse(c, r, GR_RESULT_MOVE_WHEN_STARTED);
  if (m.nAmount <= 0)
    return Refuse(c, r, GR_RESULT_BAD_PARAMETER);
  bool bTake = r.nCode == GR_SAFEBOX_TAKE;
  int64_t now = NowMs();
  if (bTake) {
    if (!u->protectPassword.empty()) {
      // While locked, the request is refused before the answer is looked at, so the challenge
      // stays open and no wrong answer is counted.
      if (now < u->nTakeLockedUntilMs)
        return Refuse(c, r, GR_RESULT_TOO_MANY_WRONG);
      // Each challenge answers once.
      int nChallenge = u->nChallenge;
      // Cleared before the comparison, so a wrong answer uses the challenge up as well and the
      // client must ask for a new one.
      u->nChallenge = 0;
      if (!nChallenge || m.nAnswer != SafeBoxAnswer(u->protectPassword.c_str(), nChallenge)) {
        // The first two wrong answers get GR_RESULT_BAD_PARAMETER. The third resets the count and
        // locks taking for 600000 ms, which is ten minutes. An answer without an open challenge
        // counts as wrong.
        if (++u->nWrongAnswers >= 3) {
          u->nWrongAnswers = 0;
          u->nTakeLockedUntilMs = now + 10 * 60 * 1000;
          return Refuse(c, r, GR_RESULT_TOO_MANY_WRONG);
        }
        return Refuse(c, r, GR_RESULT_BAD_PARAMETER);
      }
      u->nWrongAnswers = 0;
    }
    if (m.nAmount > u->nSafeBox)
      return Refuse(c, r, GR_RESULT_NOT_ENOUGH);
    // Widened before adding, since the sum of two ints could overflow and slip under the limit.
    if ((int64_t)u->info.nSilver + m.nAmount > MaxSilver()) {
      int32_t nMax = MaxSilver();
      m_stats.nRefusedRequests++;
      return c.SendReply(r, GR_RESULT_ABOVE_ROOM_MAX, &nMax, 4), void();
    }
    u->nSafeBox -= m.nAmount;
    u->info.nSilver += m.nAmount;
  } else {
    if (m.nAmount > u->info.nSilver)
      return Refuse(c, r, GR_RESULT_NOT_ENOUGH);
    // With a gift of 1000 and 1500 held, saving 500 is allowed, while saving 600 would leave 900
    // and is refused. The reply carries the silver held and the part that must stay.
    if (u->nGiftKeep > 0 && u->info.nSilver - m.nAmount < u->nGiftKeep) {
      // A new user's gift: only what lies above it may leave the table.
      int32_t keep[2] = {u->info.nSilver, u->nGiftKeep};
      m_stats.nRefusedRequests++;
      return c.SendReply(r, GR_RESULT_NEW_USER_KEEP, keep, sizeof keep), void();
    }
    if (u->info.nSilver - m.nAmount < m_options.minSilver) {
      int32_t nMin = m_options.minSilver;
      m_stats.nRefusedRequests++;
      return c.SendReply(r, GR_RESULT_BELOW_ROOM_MIN, &nMin, 4), void();
    }
    // The safe box is an int as well, so a sum above 2147483647 is refused before anything moves.
    if ((int64_t)u->nSafeBox + m.nAmount > 0x7FFFFFFF)
      return Refuse(c, r, GR_RESULT_FAILED);
    u->info.nSilver -= m.nAmount;
    u->nSafeBox += m.nAmount;
  }
  // The rules keep their own copy of each chair's silver, and EndGame copies it back to the user,
  // so the two must agree after each change.
  if (t) {
    if (CTableUser* tu = t->logic().GetChairUser(u->nChair))
      tu->m_nSilver = u->info.nSilver;
  }
  c.SendReply(r, GR_RESULT_OK);
  if (t) {
    SilverChangedNotify n = {};
    n.nUserID = u->id();
    n.nChair = u->nChair;
    n.nKind = bTake ? SILVER_CHANGE_TAKE : SILVER_CHANGE_SAVE;
    n.nAmount = m.nAmount;
    n.nSilver = u->info.nSilver;
    Broadcast(*t, GN_SILVER_CHANGED, &n, sizeof(n));
  }
  LogLine("user %d %s %d silver: game %d, safe box %d", u->id(), bTake ? "took" : "saved", m.nAmount, u->info.nSilver,
          u->nSafeBox);
}

// Answers three queries and two claim codes. The state common to them is worked out first; the
// queries return from the switch, and only the claims reach the code below it.
void GameServer::OnAllowance(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  if (!u)
    return Refuse(c, r, GR_RESULT_FAILED);
  ResetClaims(u);
  ServerTable* t = TableOf(u);
  bool bOn = m_options.welfareActivity > 0;
  // The safe box counts too, so moving silver into it does not make a user poor: 300 at the table
  // and 800 saved are 1100.
  int64_t nHeld = (int64_t)u->info.nSilver + u->nSafeBox;
  // One rule for both the welfare query and the claim, so a client told that it may claim is
  // judged by the same conditions when it does.
  bool bDue = bOn && !u->bLookOn && nHeld < m_options.welfareLine &&
              u->nAllowanceClaims < m_options.welfareDailyLimit && !(t && t->is_playing());
  plat::Reader body(r.pData, r.nLength);
  switch (r.nCode) {
  case GR_QUERY_DAILY_SILVER: {
    ValueReply v = {};
    v.nValue = m_options.welfareActivity;
    return c.SendReply(r, GR_RESULT_OK, &v, sizeof(v)), void();
  }
  case GR_QUERY_WELFARE: {
    ValueReply v = {};
    v.nValue = bDue && body.i32_at(20) == m_options.welfareActivity;
    return c.SendReply(r, GR_RESULT_OK, &v, sizeof(v)), void();
  }
  case GR_ALLOWANCE_CONFIG: {
    if (!bOn)
      return Refuse(c, r, GR_RESULT_UNAVAILABLE);
    AllowanceConfig a = {};
    time_t now = time(nullptr);
    a.nRecordTime = (int32_t)now;
    a.nActivityID = m_options.welfareActivity;
    // The activity spans the present UTC day, like ClaimDay. For a time of 100000 the remainder is
    // 13600, so it begins at 86400 and ends at 172799, the day's last second.
    a.nBeginTime = (int32_t)(now - now % 86400);
    a.nEndTime = a.nBeginTime + 86400 - 1;
    a.nWelfareLine = m_options.welfareLine;
    a.nDailyLimit = m_options.welfareDailyLimit;
    a.nSendLine = m_options.welfareSendLine;
    a.nClaimedToday = u->nAllowanceClaims;
    return c.SendReply(r, GR_RESULT_OK, &a, sizeof(a)), void();
  }
  default:
    break;
  }
  // A claim: the kind and the activity must be what the server offers.
  if (!body.has(56, 4))
    return Refuse(c, r, GR_RESULT_BAD_PARAMETER);
  // The check for four bytes at 56 also covers the activity id at 52.
  int nKind = body.i32_at(56);
  if ((nKind != 0 && nKind != 1) || body.i32_at(52) != m_options.welfareActivity)
    return Refuse(c, r, GR_RESULT_BAD_PARAMETER);
  if (!bDue)
    return Refuse(c, r, GR_RESULT_FAILED);
  // Fills the user up to the send line: with a line of 3000 and 1100 held the grant is 1900.
  // Someone already above it gets 0 and never a negative amount.
  int64_t nGrant = std::max<int64_t>(0, (int64_t)m_options.welfareSendLine - nHeld);
  if ((int64_t)u->info.nSilver + nGrant > MaxSilver())
    return Refuse(c, r, GR_RESULT_FAILED);
  int nAmount = (int)nGrant;
  // Counted only after the last refusal, so a refused claim does not use up one of the day's
  // chances.
  u->nAllowanceClaims++;
  u->info.nSilver += nAmount;
  if (t) {
    if (CTableUser* tu = t->logic().GetChairUser(u->nChair))
      tu->m_nSilver = u->info.nSilver;
  }
  int32_t nReply = nAmount;
  c.SendReply(r, GR_RESULT_OK, &nReply, 4);
  if (t) {
    SilverChangedNotify n = {};
    n.nUserID = u->id();
    n.nChair = u->nChair;
    n.nKind = SILVER_CHANGE_ALLOWANCE;
    n.nAmount = nAmount;
    n.nSilver = u->info.nSilver;
    Broadcast(*t, GN_SILVER_CHANGED, &n, sizeof(n));
  }
}

// Pays a fixed reward once a day for each index. The amount comes from the options; the body only
// says which reward is claimed.
void GameServer::OnSilverReward(ServerConnection& c, const Request& r)
{
  ServerUser* u = RequestUser(c);
  plat::Reader body(r.pData, r.nLength);
  // A missing index becomes -1 and is refused below. The range ends at 30 because each index is
  // one bit of an int and the next would be the sign bit.
  int nIndex = body.has(20, 4) ? body.i32_at(20) : -1;
  if (!u || u->bLookOn || nIndex < 0 || nIndex > 30)
    return Refuse(c, r, GR_RESULT_REWARD_FAILED);
  // Must run before the bits are tested, or yesterday's claims would still block today's.
  ResetClaims(u);
  ServerTable* t = TableOf(u);
  if ((t && t->is_playing()) || (u->nRewardsClaimed & (1 << nIndex)) || m_options.rewardAmount <= 0)
    return Refuse(c, r, GR_RESULT_REWARD_FAILED);
  if ((int64_t)u->info.nSilver + m_options.rewardAmount > MaxSilver()) {
    int32_t nMax = MaxSilver();
    m_stats.nRefusedRequests++;
    return c.SendReply(r, GR_RESULT_ABOVE_ROOM_MAX, &nMax, 4), void();
  }
  // Index 3 sets the bit of value 8, and a second claim with that index then fails the test above
  // until the day changes.
  u->nRewardsClaimed |= 1 << nIndex;
  u->info.nSilver += m_options.rewardAmount;
  if (t) {
    if (CTableUser* tu = t->logic().GetChairUser(u->nChair))
      tu->m_nSilver = u->info.nSilver;
  }
  int32_t nReply = m_options.rewardAmount;
  c.SendReply(r, GR_RESULT_OK, &nReply, 4);
  if (t) {
    SilverChangedNotify n = {};
    n.nUserID = u->id();
    n.nChair = u->nChair;
    n.nKind = SILVER_CHANGE_REWARD;
    n.nAmount = m_options.rewardAmount;
    n.nSilver = u->info.nSilver;
    Broadcast(*t, GN_SILVER_CHANGED, &n, sizeof(n));
  }
}

}  // namespace srv
