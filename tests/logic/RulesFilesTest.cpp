// Win streaks and the per-room settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "LogicTestUtil.h"
#include "logic/GameRecords.h"
#include "logic/RulesFiles.h"
#include "win/kernel.h"

namespace {

// mkdtemp fills in the X places of its argument, hence the writable array, and creates a new
// folder for each call. The file does not exist yet; only its path is answered.
std::string TempIni(const char* name)
{
  char dir[] = "/tmp/vrak-logic-XXXXXX";
  std::string path = std::string(mkdtemp(dir)) + "/" + name;
  return path;
}

// The file and the folder TempIni made for it.
void RemoveTempIni(const std::string& path)
{
  // The file goes first, as rmdir removes only an empty folder.
  unlink(path.c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
}

// In these examples a value is the best streak times 1000, plus the running streak times 10, plus
// 1 while it runs. A win turns 1031 (best 1, running 3) into 4041, and a loss leaves only the
// best, 4000.
TEST(WinStreak, ValuesFollowTheExamples)
{
  EXPECT_EQ(NextWinStreakValue(1031, TRUE), 4041);
  EXPECT_EQ(NextWinStreakValue(4041, FALSE), 4000);
  EXPECT_EQ(NextWinStreakValue(4000, TRUE), 4011);
  EXPECT_EQ(NextWinStreakValue(0, TRUE), 1011);
  EXPECT_EQ(NextWinStreakValue(0, FALSE), 0);
  // A streak stops at 99 instead of spilling into the best streak.
  EXPECT_EQ(NextWinStreakValue(99991, TRUE), 99991);
}

// User 123456 lands in section Record123, the id divided by 1000, under the full id as key. A loss
// keeps the best streak of 2, hence 2000 after 2021.
TEST(WinStreak, TheFileKeepsOneValuePerUserInItsThousandsSection)
{
  std::string path = TempIni("vrakRecord.ini");
  EXPECT_EQ(UpdateWinStreakFile(path.c_str(), 123456, TRUE), 1011);
  EXPECT_EQ(UpdateWinStreakFile(path.c_str(), 123456, TRUE), 2021);
  EXPECT_EQ((int)GetPrivateProfileIntA("Record123", "123456", -1, path.c_str()), 2021);
  EXPECT_EQ(UpdateWinStreakFile(path.c_str(), 123456, FALSE), 2000);
  RemoveTempIni(path);
}

// Chairs 1 and 3 go out first and second, so their side wins and their users get 1011, the value
// of a first win.
TEST(WinStreak, AMobileRoomRecordsEveryChairAtTheEnd)
{
  CMemoryRulesSettings settings;
  settings.Set("MobileRoom", 7, 1);
  CSeededRandomSource random(3);
  CPartnerTableLogic t(nullptr, 7, 3, 1, 4, 8, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30, 99999, 2, 400, 0,
                       100, &settings);
  t.SelectWildRule();
  EXPECT_TRUE(t.IsMobileRoom());
  std::string path = TempIni("vrakRecord.ini");
  t.SetWinStreakPath(path.c_str());
  t.SetRandomSource(&random);
  for (int c = 0; c < 4; c++) {
    CTableUser* u = new CTableUser;
    u->m_nUserID = 5000 + c;
    t.SeatPlayer(c, u);
  }
  GameStartSettings s = {};
  int nChair;
  ASSERT_EQ(t.StartGame(&nChair, &s), 1);
  int hand[64];
  for (int c : {1, 3}) {
    t.GetHandCards(c, hand, 64);
    t.RemoveFromHand(c, hand);
    t.OnChairFinished(c);
  }
  GameEndInfo end = {};
  t.FillEndInfo((BYTE*)&end, sizeof(end), 0, 0);
  EXPECT_EQ((int)GetPrivateProfileIntA("Record5", "5001", -1, path.c_str()), 1011);
  EXPECT_EQ((int)GetPrivateProfileIntA("Record5", "5003", -1, path.c_str()), 1011);
  // The default of -1 tells a stored 0 from a missing key: the losing chair is written too.
  EXPECT_EQ((int)GetPrivateProfileIntA("Record5", "5000", -1, path.c_str()), 0);
  RemoveTempIni(path);
}

// Room -1 has no key in the file and gets the default. The table is built after Reload, from the
// same settings object.
TEST(RoomSettings, ATableReadsItsRoomsValuesOnceFromTheCachedSource)
{
  std::string path = TempIni("vraksvr.ini");
  WritePrivateProfileStringA("FirstThrowTime", "12", "20", path.c_str());
  WritePrivateProfileStringA("ZuoPaiRoom", "12", "1", path.c_str());
  WritePrivateProfileStringA("MobileRoom", "12", "2", path.c_str());
  CIniRulesSettings settings(path.c_str());
  EXPECT_EQ(settings.GetRoomInt("FirstThrowTime", 12, 30), 20);
  EXPECT_EQ(settings.GetRoomInt("FirstThrowTime", -1, 30), 30);
  // Read once: a change of the file shows only after Reload.
  WritePrivateProfileStringA("FirstThrowTime", "12", "25", path.c_str());
  EXPECT_EQ(settings.GetRoomInt("FirstThrowTime", 12, 30), 20);
  settings.Reload();
  EXPECT_EQ(settings.GetRoomInt("FirstThrowTime", 12, 30), 25);
  CPartnerTableLogic t(nullptr, 12, 1, 1, 4, 8, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30, 99999, 2, 400, 0,
                       100, &settings);
  EXPECT_TRUE(t.IsArrangedDealRoom());
  EXPECT_FALSE(t.IsMobileRoom());  // only the value 1 turns it on
  // The file sets neither of these two values, so they are defaults.
  EXPECT_EQ(t.GetZuoPaiBout1(), 2);
  EXPECT_EQ(t.GetZuoPaiBout2(), 5);
  RemoveTempIni(path);
}

// Players with 0, 3 and 10 bouts are to get 3, 2 and 1 arranged bombs, while each hand still has
// 27 cards and the deck stays whole.
TEST(RoomSettings, ArrangedDealsGiveNewPlayersTheirBombs)
{
  CMemoryRulesSettings settings;
  settings.Set("ZuoPaiRoom", 4, 1);
  CSeededRandomSource random(17);
  CPartnerTableLogic t(nullptr, 4, 1, 1, 4, 8, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30, 99999, 2, 400, 0,
                       100, &settings);
  t.SelectWildRule();
  t.SetRandomSource(&random);
  const int bouts[4] = {0, 3, 10, 0};  // 3, 2, 1 and 3 bombs
  for (int c = 0; c < 4; c++) {
    CTableUser* u = new CTableUser;
    u->m_nUserID = 100 + c;
    u->m_nBouts = bouts[c];
    t.SeatPlayer(c, u);
  }
  GameStartSettings s = {};
  int nChair;
  ASSERT_EQ(t.StartGame(&nChair, &s), 1);
  EXPECT_TRUE(t.IsDeckComplete());
  EXPECT_EQ(t.GetDealStartChair(), 0);
  const int wanted[4] = {3, 2, 1, 3};
  for (int c = 0; c < 4; c++) {
    EXPECT_EQ(t.CardsInHand(c), 27);
    // Count full sets of four suits of one copy of a rank.
    int nSets = 0;
    for (int r = 0; r < 13; r++) {
      for (int copy = 0; copy < 2; copy++) {
        bool bAll = true;
        // A set is four ids 26 apart: r 0 with copy 1 is 13, 39, 65 and 91. One card missing
        // clears bAll.
        for (int s2 = 0; s2 < 4; s2++)
          bAll &= t.IsCardInHand(c, r + 13 * copy + 26 * s2) != 0;
        nSets += bAll;
      }
    }
    // At least, because the other cards of the hand can complete further sets.
    EXPECT_GE(nSets, wanted[c]) << "chair " << c;
  }
}

}  // namespace
