// Plays whole games the way the stand-in server referees them: four robots, a seeded deal, each
// throw validated and recorded, the lead passed on after everybody passed, until the game ends.
// Every step is checked against the rules' invariants; the first broken one is reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logic/CPartnerTableLogic.h"
#include "logic/GameRecords.h"

namespace testutil {

struct PlayedGame {
  std::string error;             // empty when every invariant held
  std::vector<std::string> log;  // "chair:ids" per throw, "chair:pass" per pass
  std::vector<int> finishOrder;
  GameEndInfo end{};
  int nTurns = 0;
  uint64_t Signature() const;
};

struct GameTable {
  CMemoryRulesSettings settings;
  CSeededRandomSource random;
  CPartnerTableLogic logic;
  explicit GameTable(uint64_t seed);
  // Seats four users (silver game) and starts a game; answers StartGame's result.
  int Start(int nSilverBase = 10);
  PlayedGame Play();
};

}  // namespace testutil
