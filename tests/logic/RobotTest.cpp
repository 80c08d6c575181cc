// The robot's choices.
#include <gtest/gtest.h>

#include <cstring>

#include "LogicTestUtil.h"
#include "logic/CRobotPlayer.h"

using testutil::Cards;

namespace {

RobotInput Input(const char* toBeat, const char* hand)
{
  RobotInput in;
  memset(&in, 0, sizeof(in));
  std::vector<int> b = Cards(toBeat ? toBeat : ""), h = Cards(hand);
  memcpy(in.nToBeat, b.data(), sizeof(in.nToBeat));
  memcpy(in.nHand, h.data(), sizeof(in.nHand));
  in.nLeading = toBeat == nullptr;
  return in;
}

std::vector<int> Ranks(const int* out)
{
  std::vector<int> r;
  for (int i = 0; i < 27 && out[i] >= 0; i++)
    r.push_back(GetRankIndex(out[i]));
  return r;
}

struct RobotCase {
  const char* toBeat;  // null: leading
  const char* hand;
  std::vector<int> answer;  // rank indices of the answer, empty for a pass
};

TEST(Robot, AnswersFollowTheSearchOrder)
{
  const RobotCase cases[] = {
      {"5", "6 6 9", {7}},                // an exact single before breaking a pair
      {"5", "6 6 Q Q Q Q", {4}},          // no single: the lowest pair gives one card
      {"K", "3 3 3 3 4", {1, 1, 1, 1}},   // a bomb when nothing higher is held
      {"7 7", "8 9 9 10 10 10", {7, 7}},  // the exact pair
      {"7 7", "5 9 BJ", {7, 16}},         // big jokers make a pair: 9 with a big joker
      {"7 7", "3 5 BJ", {}},              // nothing above the 7s to pair the joker with
      {"3 4 5 6 7", "4 5 6 7 8 J", {2, 3, 4, 5, 6}},
      {"3 4 5 6 7", "4 5 6 8 BJ K", {2, 3, 4, 6, 16}},
      {"3 3 3 3", "4 4 4 4 9", {2, 2, 2, 2}},
      {"sj sj BJ BJ", "2 2 2 2 2 2 2 K", {}},                                // nothing answers the four jokers
      {"sj sj BJ BJ", "2 2 2 2 2 2 2 2", {13, 13, 13, 13, 13, 13, 13, 13}},  // but a whole hand of eight does
      {nullptr, "3 4 4 5 5 5 7 7 7 7", {1}},  // a lead: the lowest rank held 1 to 3 times
      {nullptr, "7 7 7 7 8 8 8 8", {6}},      // only bombs held: the last card of the hand
  };
  for (const RobotCase& c : cases) {
    RobotInput in = Input(c.toBeat, c.hand);
    CRobotPlayer robot;
    robot.Setup(&in);
    int out[27];
    int n = robot.PlayForced(out);
    const std::vector<int>& want = c.answer;
    EXPECT_EQ((int)want.size(), n) << (c.toBeat ? c.toBeat : "lead") << " / " << c.hand;
    EXPECT_EQ(Ranks(out), want) << (c.toBeat ? c.toBeat : "lead") << " / " << c.hand;
  }
}

TEST(Robot, TheWholeHandGoesWhenItIsAGroupThatBeats)
{
  RobotInput in = Input("5 5", "9 9");
  CRobotPlayer robot;
  robot.Setup(&in);
  int out[27];
  EXPECT_EQ(robot.Play(out), 2);
  RobotInput lead = Input(nullptr, "3 4 5 6 7 8");
  CRobotPlayer r2;
  r2.Setup(&lead);
  EXPECT_EQ(r2.Play(out), 6);
}

TEST(Robot, ThePassFlagPassesUnlessForced)
{
  RobotInput in = Input("5", "6 6 9");
  in.nPass = 1;
  CRobotPlayer robot;
  robot.Setup(&in);
  int out[27];
  EXPECT_EQ(robot.Play(out), 0);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(robot.PlayForced(out), 1);
}

TEST(Robot, TheSameInputGivesTheSameChoice)
{
  RobotInput in = Input("3 4 5 6 7", "4 5 6 7 8 9 10 J Q K A 2 BJ 3 3 3");
  int a[27], b[27];
  CRobotPlayer r1, r2;
  r1.Setup(&in);
  r2.Setup(&in);
  EXPECT_EQ(r1.PlayForced(a), r2.PlayForced(b));
  EXPECT_EQ(memcmp(a, b, sizeof(a)), 0);
}

TEST(Robot, ATwoRankRunIsNeverLedTheRulesRejectIt)
{
  // The lead rank 3 is held three times and 4 three times: the robot would take 333444, which
  // the game does not accept, so it leads the 3s alone.
  RobotInput in = Input(nullptr, "3 3 3 4 4 4 9 K");
  CRobotPlayer robot;
  robot.Setup(&in);
  int out[27];
  EXPECT_EQ(robot.Play(out), 3);
  EXPECT_EQ(Ranks(out), (std::vector<int>{1, 1, 1}));
}

}  // namespace
