// Games per second on one core: the stand-in server playing robot tables on its one loop thread
// (dealing, the rules' checks, the robots' choices, notifications to a looker-on per table over
// loopback, settlement), beside the same games played by the rules object alone, without the
// server around it. The ratio is the server's own cost per game.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

#include "framework/protocol/GameCodes.h"
#include "logic/CPartnerTableLogic.h"
#include "logic/GameHelpers.h"
#include "logic/GameRecords.h"
#include "tools/server/GameServer.h"

namespace {

void BM_ServerRobotGames(benchmark::State& state)
{
  const int nTables = (int)state.range(0);
  const int nGames = 20;
  int64_t nTotal = 0;
  for (auto _ : state) {
    srv::ServerOptions o;
    memcpy(o.key, kDefaultServerKey, sizeof(o.key));
    o.port = 0;
    o.quiet = true;
    o.tables = nTables;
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
    server.Run();
    nTotal += server.stats().nGamesFinished;
  }
  state.counters["games/s"] = benchmark::Counter((double)nTotal, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServerRobotGames)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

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
