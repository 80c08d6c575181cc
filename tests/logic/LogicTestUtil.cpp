/*
 * Turns short card texts into the padded id lists the rules take, and id lists into rank counts.
 */
#include "LogicTestUtil.h"

#include <map>
#include <sstream>

namespace testutil {

// Copies 0 to 3 step by 26 and copies 4 to 7 add 13: rank 1 copy 5 is 26 + 13 + 0 = 39. The
// highest id is 103, just below the jokers.
int CardOf(int nRankValue, int nCopy) { return (nCopy % 4) * 26 + (nCopy / 4) * 13 + (nRankValue - 1); }

std::vector<int> Cards(const std::string& text)
{
  static const std::map<std::string, int> ranks = {{"3", 1},  {"4", 2},  {"5", 3},  {"6", 4}, {"7", 5},
                                                   {"8", 6},  {"9", 7},  {"10", 8}, {"J", 9}, {"Q", 10},
                                                   {"K", 11}, {"A", 12}, {"2", 13}};
  std::vector<int> out;
  std::map<std::string, int> used;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    // Repeats count per word, so "3 3" gives ids 0 and 26; an unknown word throws from ranks.at.
    int copy = used[word]++;
    if (word == "sj")
      out.push_back(104 + 2 * copy);
    else if (word == "BJ")
      out.push_back(105 + 2 * copy);
    else
      out.push_back(CardOf(ranks.at(word), copy));
  }
  out.resize(64, -1);
  return out;
}

std::vector<int> RankCounts(const std::vector<int>& cards)
{
  std::vector<int> r(64, 0);
  for (int id : cards) {
    if (id >= 0)
      r[GetRankIndex(id)]++;
  }
  return r;
}

CMemoryRulesSettings& TestSettings()
{
  static CMemoryRulesSettings settings;
  return settings;
}

}  // namespace testutil
