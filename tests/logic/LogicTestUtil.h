// Helpers of the rules tests: card lists from short texts ("3 3 4 BJ sj"), rank counts, and a
// rules object built the way the game builds one, reading its room settings from memory.
#pragma once

#include <string>
#include <vector>

#include "logic/CPartnerTableLogic.h"

namespace testutil {

// "3".."10", "J", "Q", "K", "A", "2", "sj" (small joker), "BJ" (big joker); repeated names take
// further copies (suits first, then the second deck). The list is -1 padded to 64 entries.
std::vector<int> Cards(const std::string& text);
// Rank counts (64 entries) of a card list.
std::vector<int> RankCounts(const std::vector<int>& cards);
// The id of the i-th copy (0..7) of a rank value (1..13); 104..107 for the jokers.
int CardOf(int nRankValue, int nCopy);

// Settings every test table reads (nothing set: the defaults).
CMemoryRulesSettings& TestSettings();

// A rules object as the client builds one: room -1, big jokers wild.
struct WildRules : CPartnerTableLogic {
  WildRules()
      : CPartnerTableLogic(nullptr, -1, -1, 1, 4, TABLE_OPTION_NO_2_IN_RUNS, 0, 3, 108, 2, 27, 0, 59, 14, 17,
                           g_nPartnerMinRun, 30, 99999, 2, 400, 0, 100, &TestSettings())
  {
    SelectWildRule();
  }
};

// The same without wild cards (the card board's click-completion object); other option bits
// than the game's try the engine's variants.
struct PlainRules : CPartnerTableLogic {
  explicit PlainRules(int nOptions = TABLE_OPTION_NO_2_IN_RUNS)
      : CPartnerTableLogic(nullptr, -1, -1, 1, 4, nOptions, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30,
                           99999, 2, 400, 0, 100, &TestSettings())
  {
  }
};

}  // namespace testutil
