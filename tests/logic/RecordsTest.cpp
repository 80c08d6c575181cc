// The start, table-state and end records as the rules class fills them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "GameDriver.h"
#include "LogicTestUtil.h"
#include "logic/RecordIO.h"

namespace {

// An int at offset 12 fills bytes 12 to 15 and just fits; at 13 it would need byte 16. Near
// INT_MAX a sum such as offset + 4 overflows, so a bounds check cannot rely on it.
TEST(Records, FieldsOutsideTheBufferAreNeitherWrittenNorReadEvenNearTheIntLimit)
{
  BYTE buffer[16];
  memset(buffer, 0xEE, sizeof buffer);
  const struct {
    int offset;
    bool inside;
  } cases[] = {{0, true}, {12, true}, {13, false}, {-1, false}, {INT_MAX - 2, false}, {INT_MIN, false}};
  for (const auto& c : cases) {
    recordio::PutInt(buffer, 16, c.offset, 0x01020304);
    EXPECT_EQ(recordio::GetInt(buffer, 16, c.offset), c.inside ? 0x01020304 : 0) << c.offset;
  }
  recordio::PutBytes(buffer, 16, 8, "abcdefgh", INT_MAX);
  recordio::PutBytes(buffer, 16, INT_MAX - 2, "abcd", 4);
  // Byte 8 can still show its fill value because the two accepted ints covered only bytes 0 to 3
  // and 12 to 15.
  EXPECT_EQ(buffer[8], 0xEE);  // the two refused copies wrote nothing
  EXPECT_EQ(recordio::GetInt(nullptr, 16, 0), 0);
}

// The last argument of the fill calls marks a looker-on: with 1 the hand stays -1, with 0 chair 1
// gets its 27 cards in the order GetHandCards gives. The record sizes are pinned so that a changed
// layout fails here.
TEST(Records, StartAndTableRecordsOfALookerOnHoldNoHand)
{
  testutil::GameTable table(5);
  ASSERT_EQ(table.Start(), 1);
  EXPECT_EQ(table.logic.GetStartInfoSize(), 152);
  EXPECT_EQ(table.logic.GetTableInfoSize(), 2104);
  EXPECT_EQ(table.logic.GetEndInfoSize(), 1088);
  GameStartInfo start;
  table.logic.FillStartInfo((BYTE*)&start, sizeof(start), 1, 1);
  for (int id : start.nHand)
    EXPECT_EQ(id, -1);
  EXPECT_EQ(start.nBoutNumber, 1);
  EXPECT_EQ(start.nFirstThrowTime, 30);
  EXPECT_EQ(start.nRevealCard, table.logic.GetRevealCardOfGame());
  table.logic.FillStartInfo((BYTE*)&start, sizeof(start), 1, 0);
  int hand[27];
  table.logic.GetHandCards(1, hand, 27);
  EXPECT_EQ(memcmp(start.nHand, hand, sizeof(hand)), 0);
  GameTableInfo info;
  table.logic.FillTableInfo((BYTE*)&info, sizeof(info), 2, 1);
  for (int id : info.nPartnerCards)
    EXPECT_EQ(id, -1);
  EXPECT_EQ(info.nStatus & (TS_PLAYING | TS_THROWING), TS_PLAYING | TS_THROWING);
  for (int c = 0; c < 4; c++)
    EXPECT_EQ(info.nCardsLeft[c], 27);
}

// Filling the table record is not a pure read: for chair 0, which has no cards, it ends the
// trustee state set just before. The partner's five remaining cards must appear in hand order.
TEST(Records, APlayerWithoutCardsSeesThePartnersHandAndTakesControlBack)
{
  testutil::GameTable table(6);
  ASSERT_EQ(table.Start(), 1);
  CPartnerTableLogic& t = table.logic;
  // Chair 0 plays out its hand; all but five of chair 2's cards go too.
  int hand[64];
  t.GetHandCards(0, hand, 64);
  t.RemoveFromHand(0, hand);
  t.GetHandCards(2, hand, 64);
  // Entries set to -1 are not removed, so these five cards stay with chair 2.
  for (int i = 0; i < 5; i++)
    hand[i] = -1;
  t.RemoveFromHand(2, hand);
  t.SetTrustee(0, 1);
  GameTableInfo info;
  t.FillTableInfo((BYTE*)&info, sizeof(info), 0, 0);
  EXPECT_EQ(t.IsTrustee(0), 0);
  int left[27];
  t.GetHandCards(2, left, 27);
  EXPECT_EQ(memcmp(info.nPartnerCards, left, sizeof(left)), 0);
  EXPECT_EQ(CountValid(info.nPartnerCards, 27), 5);
  EXPECT_EQ(info.nCardsLeft[0], 0);
  EXPECT_EQ(info.nCardsLeft[2], 5);
}

// Chairs 3 and 1 are partners, so their going out first and second ends the game while chairs 0
// and 2 both hold cards, and no last holder is named. Once chair 0 is emptied too, chair 2 is the
// only one left.
TEST(Records, TheEndRecordNamesTheLastHolderOnlyWhenOneChairIsLeft)
{
  testutil::GameTable table(8);
  ASSERT_EQ(table.Start(), 1);
  CPartnerTableLogic& t = table.logic;
  int hand[64];
  for (int c : {3, 1}) {
    t.GetHandCards(c, hand, 64);
    t.RemoveFromHand(c, hand);
    t.OnChairFinished(c);
  }
  GameEndInfo end;
  memset(&end, 0, sizeof(end));
  t.FillEndInfo((BYTE*)&end, sizeof(end), 0, 0);
  EXPECT_EQ(end.nFirstFinisher, 3);
  EXPECT_EQ(end.nLastHolder, -1);
  EXPECT_EQ(end.nResultFlags, GAME_RESULT_FIRST_SECOND | GAME_RESULT_OVER);
  t.GetHandCards(0, hand, 64);
  t.RemoveFromHand(0, hand);
  t.OnChairFinished(0);
  t.FillEndInfo((BYTE*)&end, sizeof(end), 0, 0);
  EXPECT_EQ(end.nLastHolder, 2);
  EXPECT_EQ(CountValid(end.nHands[2], 27), 27);
  EXPECT_EQ(end.nHands[0][0], -1);
}

// The snapshot made for chair 1 shows its own 27 cards and none of chair 0's, and the last thrower
// is -1 before a throw. The room id 7 comes from the GameTable constructor.
TEST(Records, SnapshotAndTableStateCarryTheirFields)
{
  testutil::GameTable table(9);
  ASSERT_EQ(table.Start(), 1);
  CPartnerTableLogic& t = table.logic;
  EXPECT_EQ(t.GetSnapshotSize(), 6080);
  std::vector<BYTE> snap(6080);
  t.FillSnapshot(snap.data(), 6080, 1, 0);
  TableSnapshot s;
  memcpy(&s, snap.data(), sizeof(s));
  EXPECT_EQ(s.nDeckSize, 108);
  EXPECT_EQ(s.nMinRun[1], 5);
  EXPECT_EQ(s.nCurrentChair, t.GetCurrentChair());
  EXPECT_EQ(CountValid(s.nHands[1], 64), 27);
  EXPECT_EQ(CountValid(s.nHands[0], 64), 0);
  EXPECT_EQ(s.nLastThrower, -1);
  TableStateInfo state;
  t.FillTableState((BYTE*)&state, sizeof(state));
  EXPECT_EQ(state.nRoomID, 7);
  EXPECT_EQ(state.nConstant120, 120);
  EXPECT_EQ(state.nBoutNumber, 1);
}

}  // namespace
