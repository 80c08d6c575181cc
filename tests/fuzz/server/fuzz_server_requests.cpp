// Fuzz target: the stand-in server's request handling, in process and without a listening
// socket. A fresh server per input with two in-memory connections (user 1001, seated at table 0
// chair 0 before the input runs, and user 1002, not yet entered) takes a script of steps:
// decoded requests (code and body bytes) straight to the dispatcher, throws built from the
// user's real hand (so that whole games are reachable), the turn clocks and robots run forward,
// connections dropped and replaced, and raw bytes through a third connection's frame intake
// (greeting, frame checks, reassembly, decoding), which reads from a local socket pair. After
// each step every seated or watching user must be where its table says it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "framework/protocol/GameCodes.h"
#include "framework/protocol/GameRecords.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "tools/server/GameServer.h"

// The server grants this class its internals for tests; it does here what Start and Run do,
// minus the sockets.
namespace srv {
class RequestHandlers {
public:
  // Start's tables and rules, without binding or the event loop.
  static void Prepare(GameServer& s)
  {
    s.m_rules = std::make_unique<CIniRulesSettings>();
    s.m_seed = s.m_options.seed;
    for (int i = 0; i < s.m_options.tables; i++)
      s.m_tables.push_back(std::make_unique<ServerTable>(i, s.m_options.roomId, s.m_rules.get(), s.m_seed));
  }
  static void Handle(GameServer& s, ServerConnection& c, const Request& r) { s.HandleRequest(c, r); }
  static void Drop(GameServer& s, ServerConnection& c, const char* why) { s.CloseConnection(&c, why); }
  // The end of one round of the loop: failed connections are let go.
  static void EndRound(GameServer& s, const std::vector<ServerConnection*>& live)
  {
    for (ServerConnection* c : live) {
      if (c && !c->m_bClosed && c->is_failed())
        s.CloseConnection(c, c->last_error().c_str());
    }
    s.ReapClosed();
  }
  // One round of the due tables at the given time; false when nothing is due.
  static bool Timers(GameServer& s, int64_t at)
  {
    if (s.NextDeadline() < 0 || s.NextDeadline() > at)
      return false;
    s.RunTimers(at);
    return true;
  }
  static ServerUser* User(GameServer& s, int id) { return s.m_users.Find(id); }
  static ServerTable* TableOf(GameServer& s, ServerUser* u) { return s.TableOf(u); }
  static int Tables(GameServer& s) { return (int)s.m_tables.size(); }
  static ServerTable& Table(GameServer& s, int n) { return *s.m_tables[n]; }
};
}  // namespace srv

namespace {

using srv::RequestHandlers;

const int kCodes[] = {
    GR_CHECK_VERSION,
    GR_NET_STATS,
    GR_ACTIVITY_CONFIG,
    GR_ENTER_GAME,
    GR_LEAVE_TABLE,
    GR_LEAVE_GAME,
    GR_QUERY_IN_GAME,
    GR_GET_TABLE_INFO,
    GR_PLAYER_STARTED,
    GR_START_GAME,
    GR_REQUEST_201180,
    GR_CALL_PLAYER,
    GR_CHAT,
    GR_ROOM_CHAT,
    GR_CHANGE_TABLE,
    GR_AUTO_MATCH,
    GR_CLAIM_SILVER_REWARD,
    GR_SAFEBOX_OPEN,
    GR_SAFEBOX_TAKE,
    GR_SAFEBOX_SAVE,
    GR_SAFEBOX_CHALLENGE,
    GR_CLAIM_ALLOWANCE,
    GR_CLAIM_ALLOWANCE2,
    GR_ALLOWANCE_CONFIG,
    GR_LOTTERY_DRAW,
    GR_REQUEST_214104,
    GR_ASK_LOOK_CARDS,
    GR_ALLOW_LOOK_CARDS,
    GR_THROW_CARDS,
    GR_PASS_CARDS,
    GR_QUERY_SEAT_STATES,
    GR_USER_ONLINE,
    GR_QUERY_DAILY_SILVER,
    GR_QUERY_WELFARE,
};
const int kCodeCount = int(sizeof(kCodes) / sizeof(kCodes[0]));
const int kUsers[2] = {1001, 1002};
const int kRawUser = 1003;  // the corpus's frames enter as this user

std::string g_ini;

class Input {
public:
  Input(const uint8_t* data, size_t size) : m_at(data), m_end(data + size) {}
  bool more() const { return m_at < m_end; }
  uint8_t byte() { return more() ? *m_at++ : 0; }
  int word16() { return byte() | byte() << 8; }
  int32_t word32()
  {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
      v |= uint32_t(byte()) << (8 * i);
    return int32_t(v);
  }
  // Up to n bytes, fewer at the end of the input.
  std::vector<BYTE> bytes(size_t n)
  {
    n = std::min(n, size_t(m_end - m_at));
    std::vector<BYTE> v(m_at, m_at + n);
    m_at += n;
    return v;
  }

private:
  const uint8_t* m_at;
  const uint8_t* m_end;
};

std::vector<BYTE> EnterBody(int nUserID, int nTable, int nChair, bool bLookOn)
{
  PlayerInfoEx ex = {};
  ex.nUserID = nUserID;
  ex.nGameID = 1;
  ex.nRoomID = 1;
  ex.nTableNo = nTable;
  ex.nChair = nChair;
  ex.nLookOn = bLookOn;
  std::vector<BYTE> b(sizeof(ex));
  memcpy(b.data(), &ex, sizeof(ex));
  return b;
}

class Harness {
public:
  Harness()
  {
    srv::ServerOptions o;
    memcpy(o.key, kDefaultServerKey, sizeof(o.key));
    o.quiet = true;
    o.tables = 3;
    o.robots = true;
    o.robotDelayMs = 0;
    o.pauseBetweenGamesMs = 0;
    o.seed = 20240601;
    o.maxSilver = 200000;
    o.iniFile = g_ini;
    m_server = std::make_unique<srv::GameServer>(o);
    RequestHandlers::Prepare(*m_server);
    for (int i = 0; i < 2; i++)
      m_live[i] = NewConnection(-1);
  }

  void Request(int nSlot, int nCode, const std::vector<BYTE>& body, bool bReplyExpected = true)
  {
    srv::ServerConnection* c = Live(nSlot);
    srv::Request r;
    r.nCode = nCode;
    r.nMessageId = ++m_nMessageIds;
    r.bReplyExpected = bReplyExpected;
    r.pData = body.empty() ? nullptr : body.data();
    r.nLength = (int)body.size();
    RequestHandlers::Handle(*m_server, *c, r);
  }

  // The user of a slot plays its turn from its real hand. The step's bytes are read whatever
  // the state, so that a script means the same from any state.
  void Play(int nSlot, Input& in)
  {
    uint8_t mode = in.byte() % 4;
    uint32_t bits = mode == 2 ? (uint32_t)in.word32() : 0;
    int nClaimedType = mode >= 2 ? in.word32() : 0;
    srv::ServerUser* u = RequestHandlers::User(*m_server, kUsers[nSlot]);
    srv::ServerTable* t = u ? RequestHandlers::TableOf(*m_server, u) : nullptr;
    if (!t || u->bLookOn || u->nChair < 0 || !t->is_playing())
      return;
    CPartnerTableLogic& L = t->logic();
    int hand[64], pick[64];
    std::fill(std::begin(pick), std::end(pick), -1);
    int nHand = L.GetHandCards(u->nChair, hand, 64);
    // 0: the robot's choice; 1: a pass; 2: a subset of the hand by the input's bits; 3: the
    // robot's choice named as another group type. No choice passes.
    int nPicked = nHand > 0 ? L.RobotPlay(u->nChair, hand, pick) : 0;
    if (mode == 1 || (mode != 2 && nPicked <= 0)) {
      PassCardsRequest p = {};
      p.head = {u->id(), 1, t->number(), u->nChair};
      p.nTableNo = t->number();
      p.nSenderChair = u->nChair;
      p.nSenderUserID = u->id();
      std::vector<BYTE> b(sizeof(p));
      memcpy(b.data(), &p, sizeof(p));
      return Request(nSlot, GR_PASS_CARDS, b);
    }
    int nCount = 0;
    int nType = nClaimedType;
    if (mode == 2) {
      for (int i = 0; i < nHand && i < 32 && nCount < THROW_CARDS_MAX; i++) {
        if (bits & (1u << i))
          pick[nCount++] = hand[i];
      }
    } else {
      while (nCount < THROW_CARDS_MAX && pick[nCount] >= 0)
        nCount++;
      CardGroup g;
      if (mode == 0)
        nType = L.ClassifyGroup(64, pick, &g);
    }
    ThrowCardsRequest q = {};
    q.head = {u->id(), 1, t->number(), u->nChair};
    q.nTableNo = t->number();
    q.nSenderChair = u->nChair;
    q.nSenderUserID = u->id();
    q.nGroupType = nType;
    q.nCount = nCount;
    memcpy(q.nCards, pick, 4 * (size_t)nCount);
    std::vector<BYTE> b(THROW_REQUEST_HEAD_SIZE + 4 * (size_t)nCount);
    memcpy(b.data(), &q, b.size());
    Request(nSlot, GR_THROW_CARDS, b);
  }

  // Rounds of the due tables, each at the host time plus the step's lead.
  void RunTimers(int nRounds, int64_t nAheadMs)
  {
    for (int i = 0; i < nRounds && RequestHandlers::Timers(*m_server, srv::NowMs() + nAheadMs); i++)
      RequestHandlers::EndRound(*m_server, Connections());
  }

  void DropAndReplace(int nSlot)
  {
    RequestHandlers::Drop(*m_server, *Live(nSlot), "dropped by the input");
    RequestHandlers::EndRound(*m_server, Connections());
    m_live[nSlot] = NewConnection(-1);
  }

  // Raw bytes from a client through the frame intake of the third connection.
  void Raw(const std::vector<BYTE>& bytes)
  {
    if (!m_raw || m_raw->m_bClosed) {
      int fds[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
        return;
      if (m_rawPeer >= 0)
        close(m_rawPeer);
      m_rawPeer = fds[1];
      m_raw = NewConnection(fds[0]);
    }
    size_t at = 0;
    while (!m_raw->m_bClosed) {
      if (at < bytes.size()) {
        ssize_t n = send(m_rawPeer, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n > 0)
          at += (size_t)n;
      }
      srv::ServerConnection* c = m_raw;
      srv::ServerConnection::Status s =
          c->OnReadable([&](const srv::Request& r) { RequestHandlers::Handle(*m_server, *c, r); });
      if (s != srv::ServerConnection::Status::Open)
        RequestHandlers::Drop(*m_server, *c, "bad bytes");
      RequestHandlers::EndRound(*m_server, Connections());
      if (at >= bytes.size())
        break;
    }
  }

  // Each user the server placed is on its table's chair or in its watchers.
  void CheckPlaces()
  {
    for (int id : {kUsers[0], kUsers[1], kRawUser}) {
      srv::ServerUser* u = RequestHandlers::User(*m_server, id);
      if (!u || u->nTable < 0)
        continue;
      if (u->nTable >= RequestHandlers::Tables(*m_server) || u->nChair < 0 || u->nChair > 3)
        Fail("a user sits outside the tables", id);
      srv::ServerTable& t = RequestHandlers::Table(*m_server, u->nTable);
      bool bFound = false;
      if (u->bLookOn) {
        for (srv::ServerUser* w : t.m_lookOns)
          bFound |= w == u;
      } else {
        bFound = t.seat(u->nChair).user == u;
      }
      if (!bFound)
        Fail("a user is not where its table says", id);
    }
  }

  void EndRound() { RequestHandlers::EndRound(*m_server, Connections()); }

  ~Harness()
  {
    m_server.reset();
    if (m_rawPeer >= 0)
      close(m_rawPeer);
  }

private:
  [[noreturn]] static void Fail(const char* what, int id)
  {
    fprintf(stderr, "server state broken: %s (user %d)\n", what, id);
    abort();
  }
  srv::ServerConnection* NewConnection(int fd)
  {
    m_all.push_back(std::make_unique<srv::ServerConnection>(srv::UniqueFd(fd), ++m_nConnectionIds, kDefaultServerKey));
    return m_all.back().get();
  }
  srv::ServerConnection* Live(int nSlot)
  {
    if (m_live[nSlot]->m_bClosed)
      m_live[nSlot] = NewConnection(-1);
    return m_live[nSlot];
  }
  std::vector<srv::ServerConnection*> Connections() { return {m_live[0], m_live[1], m_raw}; }

  // Connections outlive the server, which may still point at them while it goes.
  std::vector<std::unique_ptr<srv::ServerConnection>> m_all;
  std::unique_ptr<srv::GameServer> m_server;
  srv::ServerConnection* m_live[2] = {};
  srv::ServerConnection* m_raw = nullptr;
  int m_rawPeer = -1;
  int m_nConnectionIds = 0;
  int m_nMessageIds = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  // No log files and no rules file: the built-in room settings.
  setenv("VRAK_HOME", "/proc/vrak-fuzz-no-log", 1);
  // User 1002 guards its safe box with a protect password, so the challenge path is reachable.
  char dir[] = "/tmp/vrak-fuzz-server-XXXXXX";
  if (mkdtemp(dir)) {
    g_ini = std::string(dir) + "/server.ini";
    if (FILE* f = fopen(g_ini.c_str(), "w")) {
      fputs("[User1002]\r\nSilver=300\r\nSafeBox=900000\r\nProtectPassword=246810\r\n", f);
      fclose(f);
    }
    static std::string s_dir = dir;
    atexit([] {
      unlink(g_ini.c_str());
      rmdir(s_dir.c_str());
    });
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 64 * 1024)
    return 0;
  Input in(data, size);
  Harness h;
  // User 1001 is seated at table 0, chair 0; the first byte's low bit starts its game too.
  uint8_t setup = in.byte();
  h.Request(0, GR_ENTER_GAME, EnterBody(kUsers[0], 0, 0, false));
  if (setup & 1) {
    HeadRequest s = {};
    s.head = {kUsers[0], 1, 0, 0};
    std::vector<BYTE> b(sizeof(s));
    memcpy(b.data(), &s, sizeof(s));
    h.Request(0, GR_START_GAME, b);
  }
  h.EndRound();
  for (int steps = 0; in.more() && steps < 4096; steps++) {
    uint8_t op = in.byte();
    int nSlot = (op >> 3) & 1;
    switch ((op & 7) % 6) {
    case 0: {  // a decoded request: code, length, body
      uint8_t which = in.byte();
      int nCode = which < kCodeCount ? kCodes[which] : (which == 255 ? in.word32() : kCodes[which % kCodeCount]);
      int nLength = in.word16() % 1024;
      h.Request(nSlot, nCode, in.bytes((size_t)nLength), (op & 0x40) == 0);
      break;
    }
    case 1:  // the own turn from the real hand
      h.Play(nSlot, in);
      break;
    case 2: {  // the clocks: rounds, and how far ahead in seconds
      int nRounds = 1 + in.byte() * 2;
      h.RunTimers(nRounds, (int64_t)in.byte() * 1000);
      break;
    }
    case 3:
      h.DropAndReplace(nSlot);
      break;
    case 4:  // raw client bytes
      h.Raw(in.bytes((size_t)in.word16()));
      break;
    case 5: {  // enter a table or watch a chair
      uint8_t where = in.byte();
      h.Request(nSlot, GR_ENTER_GAME, EnterBody(kUsers[nSlot], where % 4, (where >> 2) % 4, (where & 0x10) != 0));
      break;
    }
    }
    h.EndRound();
    h.CheckPlaces();
  }
  return 0;
}
