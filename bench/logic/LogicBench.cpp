// The rules' hot paths beside the brute-force referee on the same inputs: classification of
// random groups of 1 to 27 cards, comparison, a full hint enumeration for a 27-card hand against
// a pair and against a bomb, and one robot decision. Each benchmark reports its slowest single
// input as max_us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <time.h>
#include <cstring>
#include <random>

#include "logic/BruteForceReferee.h"
#include "logic/LogicTestUtil.h"
#include "logic/RandomGroups.h"
#include "logic/CRobotPlayer.h"

namespace {

struct Inputs {
  std::vector<std::vector<int>> counts, cards;
  std::vector<std::vector<int>> hands;   // 27-card hands
  std::vector<std::vector<int>> toBeat;  // a group from the rest of the pack per hand
  Inputs()
  {
    std::mt19937 rng(1234);
    for (int i = 0; i < 4096; i++) {
      testutil::Pack pack;
      counts.push_back(testutil::RandomGroupCounts(rng, pack));
      cards.push_back(testutil::CardsFromCounts(counts.back()));
    }
    testutil::WildRules rules;
    for (int i = 0; i < 512; i++) {
      std::vector<int> deck(108);
      for (int k = 0; k < 108; k++)
        deck[k] = k;
      std::shuffle(deck.begin(), deck.end(), rng);
      std::vector<int> hand(deck.begin(), deck.begin() + 27);
      // A group to beat from the other cards: the first of a few shapes that classifies.
      std::vector<int> beat;
      for (int tries = 0; tries < 50 && beat.empty(); tries++) {
        int n = std::uniform_int_distribution<int>(1, 6)(rng);
        int start = std::uniform_int_distribution<int>(27, 100)(rng);
        std::vector<int> cand(deck.begin() + start, deck.begin() + start + n);
        std::sort(cand.begin(), cand.end(), [](int a, int b) { return GetRankIndex(a) < GetRankIndex(b); });
        cand.resize(27, -1);
        CardGroup g;
        if (rules.ClassifyGroup(27, cand.data(), &g))
          beat = cand;
      }
      if (beat.empty()) {
        beat.assign(27, -1);
        beat[0] = deck[60];
      }
      hand.resize(27, -1);
      hands.push_back(hand);
      toBeat.push_back(beat);
    }
  }
};

const Inputs& In()
{
  static Inputs inputs;
  return inputs;
}

// <chrono> cannot be compiled with the GBK execution charset (its micro sign), so the slowest
// input is timed with the monotonic clock directly.
double NowMicros()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

template <class F>
void Timed(benchmark::State& state, size_t n, F f)
{
  size_t i = 0;
  for (auto _ : state)
    f(i++ % n);
  // The slowest input: each input's best of five runs (so that a preempted run does not count),
  // the largest of those over all inputs.
  double worst = 0;
  for (size_t k = 0; k < n; k++) {
    double best = 1e18;
    for (int rep = 0; rep < 5; rep++) {
      double t0 = NowMicros();
      f(k);
      best = std::min(best, NowMicros() - t0);
    }
    worst = std::max(worst, best);
  }
  state.counters["max_us"] = worst;
}

void BM_ClassifyGroup(benchmark::State& state)
{
  testutil::WildRules rules;
  const Inputs& in = In();
  Timed(state, in.cards.size(), [&](size_t i) {
    CardGroup g;
    benchmark::DoNotOptimize(rules.ClassifyGroup(64, in.cards[i].data(), &g));
  });
}
BENCHMARK(BM_ClassifyGroup);

void BM_ClassifyReferee(benchmark::State& state)
{
  const Inputs& in = In();
  Timed(state, in.counts.size(),
        [&](size_t i) { benchmark::DoNotOptimize(testutil::ReferenceClassify(in.counts[i].data())); });
}
BENCHMARK(BM_ClassifyReferee);

void BM_CompareGroups(benchmark::State& state)
{
  testutil::WildRules rules;
  const Inputs& in = In();
  std::vector<CardGroup> groups(in.cards.size());
  for (size_t i = 0; i < groups.size(); i++)
    rules.ClassifyGroup(64, in.cards[i].data(), &groups[i]);
  Timed(state, in.cards.size() - 1, [&](size_t i) {
    benchmark::DoNotOptimize(
        rules.CompareGroups(64, in.cards[i].data(), &groups[i], in.cards[i + 1].data(), &groups[i + 1]));
  });
}
BENCHMARK(BM_CompareGroups);

void BM_CompareReferee(benchmark::State& state)
{
  // The referee's way: classify both by substitution, then compare.
  testutil::WildRules rules;
  const Inputs& in = In();
  Timed(state, in.cards.size() - 1, [&](size_t i) {
    testutil::RefereeAnswer a = testutil::ReferenceClassify(in.counts[i].data());
    testutil::RefereeAnswer b = testutil::ReferenceClassify(in.counts[i + 1].data());
    CardGroup ga = {a.nType, 0, a.nKey, {0}}, gb = {b.nType, 0, b.nKey, {0}};
    benchmark::DoNotOptimize(rules.CompareGroups(64, in.cards[i].data(), &ga, in.cards[i + 1].data(), &gb));
  });
}
BENCHMARK(BM_CompareReferee);

RobotInput MakeInput(const std::vector<int>& hand, const std::vector<int>& beat)
{
  RobotInput r;
  memset(&r, 0, sizeof(r));
  memcpy(r.nHand, hand.data(), sizeof(r.nHand));
  memcpy(r.nToBeat, beat.data(), sizeof(r.nToBeat));
  r.nLeading = CountValid(r.nToBeat, 27) == 0;
  r.nChairsWithCards = 4;
  return r;
}

// Every hint the hint button cycles through: each answer becomes the group to beat of the next.
int HintEnumeration(const std::vector<int>& hand, std::vector<int> beat)
{
  int n = 0;
  for (int step = 0; step < 200; step++) {
    RobotInput in = MakeInput(hand, beat);
    CRobotPlayer robot;
    robot.Setup(&in);
    int out[27];
    if (robot.PlayForced(out) == 0)
      break;
    beat.assign(out, out + 27);
    n++;
  }
  return n;
}

// The referee's enumeration: every sub-multiset of one rank (with up to two big jokers), and
// for pairs every two cards, classified by substitution, kept when it beats the group.
int RefereeHints(const std::vector<int>& hand, const std::vector<int>& beat, bool bPairsOnly)
{
  testutil::WildRules rules;
  std::vector<int> hc = testutil::RankCounts(hand);
  std::vector<int> bc = testutil::RankCounts(beat);
  testutil::RefereeAnswer b = testutil::ReferenceClassify(bc.data());
  CardGroup gb = {b.nType, 0, b.nKey, {0}};
  int n = 0;
  for (int r = 1; r <= 16; r++) {
    for (int k = 1; k <= hc[r]; k++) {
      for (int w = 0; w <= (r == 16 ? 0 : hc[16]); w++) {
        if (bPairsOnly && k + w != 2)
          continue;
        std::vector<int> c(64, 0);
        c[r] = k;
        c[16] += w;
        testutil::RefereeAnswer a = testutil::ReferenceClassify(c.data());
        if (!a.nType)
          continue;
        std::vector<int> ids = testutil::CardsFromCounts(c);
        CardGroup ga = {a.nType, 0, a.nKey, {0}};
        n += rules.CompareGroups(64, ids.data(), &ga, beat.data(), &gb) > 0;
      }
    }
  }
  return n;
}

std::vector<int> GroupOf(const char* text)
{
  std::vector<int> g = testutil::Cards(text);
  g.resize(27);
  return g;
}

void BM_HintsAgainstPair(benchmark::State& state)
{
  const Inputs& in = In();
  std::vector<int> pair = GroupOf("4 4");
  Timed(state, in.hands.size(), [&](size_t i) { benchmark::DoNotOptimize(HintEnumeration(in.hands[i], pair)); });
}
BENCHMARK(BM_HintsAgainstPair);

void BM_HintsAgainstPairReferee(benchmark::State& state)
{
  const Inputs& in = In();
  std::vector<int> pair = GroupOf("4 4");
  Timed(state, in.hands.size(), [&](size_t i) { benchmark::DoNotOptimize(RefereeHints(in.hands[i], pair, true)); });
}
BENCHMARK(BM_HintsAgainstPairReferee);

void BM_HintsAgainstBomb(benchmark::State& state)
{
  const Inputs& in = In();
  std::vector<int> bomb = GroupOf("5 5 5 5");
  Timed(state, in.hands.size(), [&](size_t i) { benchmark::DoNotOptimize(HintEnumeration(in.hands[i], bomb)); });
}
BENCHMARK(BM_HintsAgainstBomb);

void BM_HintsAgainstBombReferee(benchmark::State& state)
{
  const Inputs& in = In();
  std::vector<int> bomb = GroupOf("5 5 5 5");
  Timed(state, in.hands.size(), [&](size_t i) { benchmark::DoNotOptimize(RefereeHints(in.hands[i], bomb, false)); });
}
BENCHMARK(BM_HintsAgainstBombReferee);

void BM_RobotDecision(benchmark::State& state)
{
  const Inputs& in = In();
  Timed(state, in.hands.size(), [&](size_t i) {
    RobotInput r = MakeInput(in.hands[i], in.toBeat[i]);
    CRobotPlayer robot;
    robot.Setup(&r);
    int out[27];
    benchmark::DoNotOptimize(robot.PlayForced(out));
  });
}
BENCHMARK(BM_RobotDecision);

void BM_RobotDecisionReferee(benchmark::State& state)
{
  // The referee judges the robot's answer: substitution classification and the comparison.
  const Inputs& in = In();
  testutil::WildRules rules;
  std::vector<std::vector<int>> answers;
  for (size_t i = 0; i < in.hands.size(); i++) {
    RobotInput r = MakeInput(in.hands[i], in.toBeat[i]);
    CRobotPlayer robot;
    robot.Setup(&r);
    int out[27];
    robot.PlayForced(out);
    answers.emplace_back(out, out + 27);
  }
  Timed(state, in.hands.size(), [&](size_t i) {
    testutil::RefereeAnswer a = testutil::ReferenceClassify(testutil::RankCounts(answers[i]).data());
    testutil::RefereeAnswer b = testutil::ReferenceClassify(testutil::RankCounts(in.toBeat[i]).data());
    CardGroup ga = {a.nType, 0, a.nKey, {0}}, gb = {b.nType, 0, b.nKey, {0}};
    benchmark::DoNotOptimize(rules.CompareGroups(27, answers[i].data(), &ga, in.toBeat[i].data(), &gb));
  });
}
BENCHMARK(BM_RobotDecisionReferee);

}  // namespace

BENCHMARK_MAIN();
