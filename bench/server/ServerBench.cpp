// Games per second on one core: the stand-in server playing robot tables on its one loop thread
// (dealing, the rules' checks, the robots' choices, notifications to a looker-on per table over
// loopback, settlement), beside the same games played by the rules object alone, without the
// server around it. The ratio is the server's own cost per game. The same robot games once more
// beside one abusive client of each kind show what abuse costs the players.
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>

#include "ServerHarness.h"
#include "TestClient.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/RequestBodies.h"
#include "logic/CPartnerTableLogic.h"
#include "logic/GameHelpers.h"
#include "logic/GameRecords.h"
#include "tools/server/GameServer.h"

namespace {

// One abusive client of each kind the server refuses, each on its own thread until stop: a
// slow looker-on at a robot table, compressed bombs, a chat flood, idle sockets, take-over
// attempts, refused enters with new ids, and safe-box takes at the silver limit.
class Abusers {
public:
  // kinds: a bit per abuser, in the order below.
  Abusers(int nPort, int nRobotTable, int nFreeTable, int kinds) : m_nPort(nPort)
  {
    if (kinds & 1)
      m_threads.emplace_back([=, this] { SlowReader(nRobotTable); });
    if (kinds & 2)
      m_threads.emplace_back([=, this] { Bombs(); });
    if (kinds & 4)
      m_threads.emplace_back([=, this] { ChatFlood(nFreeTable); });
    if (kinds & 8)
      m_threads.emplace_back([=, this] { IdleSockets(); });
    if (kinds & 16)
      m_threads.emplace_back([=, this] { Enters(nFreeTable); });
    if (kinds & 32)
      m_threads.emplace_back([=, this] { SilverAtTheLimit(nFreeTable + 1); });
  }
  ~Abusers()
  {
    m_bStop = true;
    for (std::thread& t : m_threads)
      t.join();
  }

private:
  bool Enter(testutil::TestClient& c, int nUser, int nTable, int nChair, bool bLookOn)
  {
    if (!c.Connect(m_nPort))
      return false;
    std::vector<uint8_t> body = testutil::EnterBody(nUser, nTable, nChair, bLookOn);
    testutil::Message r;
    return c.Request(GR_ENTER_GAME, body.data(), (int)body.size(), &r) && r.nCode == GR_RESULT_ENTER_OK_DATA;
  }
  void SlowReader(int nTable)
  {
    while (!m_bStop) {
      testutil::TestClient c;
      if (!Enter(c, 3000001, nTable, 0, true))
        return;
      c.ShrinkReceiveBuffer(4096);
      while (!m_bStop && !c.is_closed()) {
        c.ReadOnce(0);
        c.m_notifications.clear();
        usleep(10000);
      }
    }
  }
  void Bombs()
  {
    COskByteBuffer out, encoded;
    out.Clear();
    encoded.Clear();
    net::BuildGreeting(out, OSK_GREETING_TEXT, OSK_GREETING_LENGTH);
    std::vector<uint8_t> zeros(4 << 20, 0);
    OskMessage m = {};
    m.nHeader[1] = GR_CHAT;
    m.nDataLength = (int)zeros.size();
    m.pData = zeros.data();
    net::EncodeMessage(m, kDefaultServerKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB, encoded);
    int32_t seq = 0;
    net::BuildMessageFrames(out, encoded, OSK_FRAME_MESSAGE, 1, &seq, 1, OSK_MAX_CHUNK, TRUE);
    while (!m_bStop) {
      testutil::TestClient c;
      if (c.Connect(m_nPort, false) && c.SendRaw(out.GetData(), out.GetSize()))
        c.WaitClosed(1000);
    }
  }
  void ChatFlood(int nTable)
  {
    testutil::TestClient c;
    if (!Enter(c, 3000002, nTable, 0, false))
      return;
    ChatRequest line = {};
    line.head = {3000002, 1, nTable, 0};
    strcpy(line.szText, "flood flood flood");
    while (!m_bStop && !c.is_closed()) {
      for (int i = 0; i < 100; i++)
        c.Post(GR_CHAT, &line, sizeof(line));
      c.Pump(1);
      c.m_notifications.clear();
    }
  }
  void IdleSockets()
  {
    std::vector<std::unique_ptr<testutil::TestClient>> idle;
    for (int i = 0; i < 200 && !m_bStop; i++) {
      idle.push_back(std::make_unique<testutil::TestClient>());
      idle.back()->Connect(m_nPort, i % 2 == 0);
    }
    while (!m_bStop)
      usleep(10000);
  }
  void Enters(int nTable)
  {
    // The chat flooder's id (a take-over) and new ids at its chair, all refused.
    testutil::TestClient c;
    if (!c.Connect(m_nPort))
      return;
    for (int i = 0; !m_bStop && !c.is_closed(); i++) {
      std::vector<uint8_t> body = testutil::EnterBody(i % 2 ? 3000002 : 4000000 + i, nTable, 0);
      c.Post(GR_ENTER_GAME, body.data(), (int)body.size());
      if (i % 100 == 99) {
        c.Pump(1);
        c.m_notifications.clear();
      }
    }
  }
  void SilverAtTheLimit(int nTable)
  {
    testutil::TestClient c;
    if (!Enter(c, 3000003, nTable, 0, false))
      return;
    SafeBoxMoveRequest take = {};
    take.nUserID = 3000003;
    take.nAmount = 0x7FFFFFFF;
    take.nKind = SAFEBOX_KIND_TAKE;
    while (!m_bStop && !c.is_closed()) {
      for (int i = 0; i < 100; i++)
        c.Post(GR_SAFEBOX_TAKE, &take, sizeof(take));
      c.Pump(1);
      c.m_notifications.clear();
    }
  }

  int m_nPort;
  std::atomic<bool> m_bStop{false};
  std::vector<std::thread> m_threads;
};

double Seconds(clockid_t clock = CLOCK_MONOTONIC)
{
  timespec ts;
  clock_gettime(clock, &ts);
  return (double)ts.tv_sec + ts.tv_nsec * 1e-9;
}

void RobotGames(benchmark::State& state, bool bAbuse)
{
  const int nTables = (int)state.range(0);
  const int nGames = (int)state.range(1);
  int64_t nTotal = 0;
  double dSeconds = 0, dCpuSeconds = 0;
  for (auto _ : state) {
    srv::ServerOptions o;
    memcpy(o.key, kDefaultServerKey, sizeof(o.key));
    o.port = 0;
    o.quiet = true;
    o.tables = nTables + 2;
    o.robotTables = nTables;
    o.robotGames = nGames;
    o.exitWhenRobotsDone = true;
    o.robotDelayMs = 0;
    o.pauseBetweenGamesMs = 0;
    o.seed = 7;
    srv::GameServer server(o);
    std::string error;
    if (!server.Start(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    {
      std::unique_ptr<Abusers> abusers;
      if (bAbuse)
        abusers = std::make_unique<Abusers>(server.port(), 0, nTables, (int)state.range(2));
      // Only the serving is timed: the abusers' start and end are not the server's.
      double start = Seconds(), startCpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
      server.Run();
      double elapsed = Seconds() - start;
      dCpuSeconds += Seconds(CLOCK_THREAD_CPUTIME_ID) - startCpu;
      dSeconds += elapsed;
      state.SetIterationTime(elapsed);
    }
    nTotal += server.stats().nGamesFinished;
  }
  state.counters["games/s"] = benchmark::Counter(dSeconds > 0 ? (double)nTotal / dSeconds : 0);
  // Per second of the loop thread's own CPU: what the games cost the server, whatever else the
  // machine runs beside it (the abusers' threads included).
  state.counters["games/cpu-s"] = benchmark::Counter(dCpuSeconds > 0 ? (double)nTotal / dCpuSeconds : 0);
}

void BM_ServerRobotGames(benchmark::State& state) { RobotGames(state, false); }
BENCHMARK(BM_ServerRobotGames)
    ->Args({1, 20})
    ->Args({50, 20})
    ->Args({50, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The same games with one abusive client of each kind beside them.
void BM_ServerRobotGamesUnderAbuse(benchmark::State& state) { RobotGames(state, true); }
// The third argument picks the abusers (a bit each, as in Abusers): all, then one at a time.
BENCHMARK(BM_ServerRobotGamesUnderAbuse)
    ->Args({50, 100, 63})
    ->Args({50, 100, 1})
    ->Args({50, 100, 2})
    ->Args({50, 100, 4})
    ->Args({50, 100, 8})
    ->Args({50, 100, 16})
    ->Args({50, 100, 32})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The reference: the same kind of game, the rules object and the robots only.
void BM_RulesOnlyGames(benchmark::State& state)
{
  CMemoryRulesSettings settings;
  CSeededRandomSource random(7);
  int64_t nTotal = 0;
  for (auto _ : state) {
    CPartnerTableLogic t(nullptr, 1, 0, 1, 4, 8, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30, 99999, 2, 400,
                         0, 100, &settings);
    t.SelectWildRule();
    t.SetRandomSource(&random);
    for (int c = 0; c < 4; c++) {
      auto* u = new CTableUser;
      u->m_nUserID = 1000 + c;
      u->m_nSilver = 10000;
      t.SeatPlayer(c, u);
      t.SetPlayerFlags(c, 6);
    }
    for (int game = 0; game < 20; game++) {
      GameStartSettings s = {};
      s.nGame[GS_SILVER_BASE] = 1;
      s.nGame[GS_SETTLE_MODE] = 2;
      s.nGame[GS_LEAST_SCORE] = INT32_MIN;
      s.nScoreStake = 1;
      for (int c = 0; c < 4; c++)
        t.GetChairUser(c)->m_nSilver = 10000;
      int nChair = -1;
      if (t.StartGame(&nChair, &s) < 0)
        break;
      for (int turn = 0; turn < 2000; turn++) {
        int c = t.GetCurrentChair();
        int hand[64], pick[64], out[64];
        t.GetHandCards(c, hand, 64);
        CardGroup g;
        bool bLeading = !(t.GetStatus() & TS_WAITING);
        if (t.RobotPlay(c, hand, pick) > 0 && t.ClassifyGroup(64, pick, &g) &&
            t.ValidatThrow(c, pick, CountValid(pick, 64), g.nType, out)) {
          t.RemoveFromHand(c, pick);
          t.RecordThrow(c, pick, g.nType);
          t.ApplyBombBonus(c, pick, g.nType);
          t.AddStatus(TS_WAITING);
          if (t.OnChairFinished(c) & GAME_RESULT_OVER)
            break;
        } else if (bLeading) {
          break;
        }
        int bAll = 0;
        t.NextTurn(&bAll);
        if (bAll) {
          t.StopWaiting();
          t.ClearLastThrow();
        }
      }
      GameEndInfo end;
      memset(&end, 0, sizeof(end));
      t.BuildGameEnd((BYTE*)&end, sizeof(end), 0, 0, nullptr);
      t.FinishGame(&end, sizeof(end));
      nTotal++;
    }
  }
  state.counters["games/s"] = benchmark::Counter((double)nTotal, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RulesOnlyGames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
