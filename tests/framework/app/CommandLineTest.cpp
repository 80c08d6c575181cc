/*
 * Checks how the application object reads the hall's command line, a list of fields separated by
 * bars, and how it writes such a list for a restart. Most tests go through Parse, which feeds one
 * line to a fresh application object and copies the getters' answers into a plain struct. The
 * restart tests go the other way, one of them parsing the result again. The answers and log of the
 * message box are shared between tests, so the test that uses them clears them. The last test
 * reads single bits of the two option fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestApp.h"
#include "plat/controls.h"
#include "win/user.h"

namespace {

using testutil::TestApp;

struct Parsed {
  BOOL ok;
  int game, room, hall, user, table, chair;
  BOOL lookOn, relaunched;
  std::string host, roomName;
  int port, options, flags2, field14;
};

// The texts are copied into std::string, so the result outlives the application object. The fields
// are filled even when parsing fails, so callers check ok first.
Parsed Parse(const std::string& line)
{
  TestApp app;
  Parsed p{};
  p.ok = app.ParseHallCommandLineText(line.c_str());
  p.game = app.GetGameId();
  p.host = (LPCTSTR)app.GetServerHost();
  p.room = app.GetRoomId();
  p.hall = int((intptr_t)app.GetHallWnd());
  p.user = app.GetUserId();
  p.table = app.GetTableNo();
  p.chair = app.GetChairNo();
  p.lookOn = app.IsLookOn();
  p.relaunched = app.IsRelaunched();
  p.roomName = (LPCTSTR)app.GetRoomName();
  p.port = app.GetServerPort();
  p.options = app.GetRoomOptions();
  p.flags2 = app.GetRoomFlags2();
  p.field14 = app.GetEnterInfo().nField14;
  return p;
}

// The numbers follow the field positions, so a swapped field shows at once. The quotes must go
// before the split, or the first field would begin with one.
TEST(HallCommandLine, NineFieldsQuotedOrBareGiveTheDefaults)
{
  for (const char* line : {"1|h|2|3|4|5|6|7|0", "\"1|h|2|3|4|5|6|7|0\""}) {
    Parsed p = Parse(line);
    ASSERT_TRUE(p.ok) << line;
    EXPECT_EQ(p.game, 1);
    EXPECT_EQ(p.host, "h");
    EXPECT_EQ(p.room, 2);
    EXPECT_EQ(p.hall, 3);
    EXPECT_EQ(p.user, 5);
    EXPECT_EQ(p.table, 6);
    EXPECT_EQ(p.chair, 7);
    EXPECT_FALSE(p.lookOn);
    EXPECT_FALSE(p.relaunched);
    EXPECT_EQ(p.roomName, "");
    EXPECT_EQ(p.port, 31624);
    EXPECT_EQ(p.options, 0);
    EXPECT_EQ(p.flags2, 0);
  }
}

TEST(HallCommandLine, EveryFieldOfAFullListIsStoredAndFieldsBeyondFourteenAreIgnored)
{
  std::string full = "9|game.example|20|4242|77|1001|3|2|1|1|新手房|4000|4|66|88";
  Parsed p = Parse(full);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.host, "game.example");
  EXPECT_TRUE(p.lookOn);
  EXPECT_TRUE(p.relaunched);
  EXPECT_EQ(p.roomName, "新手房");
  EXPECT_EQ(p.port, 4000);
  EXPECT_EQ(p.options, 4);
  EXPECT_EQ(p.flags2, 66);
  EXPECT_EQ(p.field14, 88);
  // 31 fields: the thirtieth and what follows change nothing.
  std::string longer = full;
  // The full list has fifteen fields, counted from 0 to 14; appending 15 to 30 makes 31.
  for (int i = 15; i < 31; i++)
    longer += "|" + std::to_string(i);
  Parsed q = Parse(longer);
  ASSERT_TRUE(q.ok);
  EXPECT_EQ(q.field14, 88);
  EXPECT_EQ(q.roomName, "新手房");
}

// A port that is absent, zero or not a number gives 31624. Other fields that are not numbers
// become 0, as "abc" does for the game and "-" for the table.
TEST(HallCommandLine, PortZeroOrAbsentAndNonNumbers)
{
  struct Case {
    const char* line;
    int port, game, table;
  };
  const Case cases[] = {
      {"1|h|2|3|4|5|6|7|0|0|r|0", 31624, 1, 6},
      {"1|h|2|3|4|5|6|7|0|0|r", 31624, 1, 6},
      {"1|h|2|3|4|5|6|7|0|0|r|x9", 31624, 1, 6},
      {"abc|h|2|3|4|5|-|7|0|0|r|12", 12, 0, 0},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.line);
    ASSERT_TRUE(p.ok) << c.line;
    EXPECT_EQ(p.port, c.port) << c.line;
    EXPECT_EQ(p.game, c.game) << c.line;
    EXPECT_EQ(p.table, c.table) << c.line;
  }
}

TEST(HallCommandLine, TextsAreCutToTheirFieldsOnACharacterBoundary)
{
  std::string host(40, 'h');
  std::string room;
  for (int i = 0; i < 70; i++)
    room += "房";  // two bytes each in the program's text
  Parsed p = Parse("1|" + host + "|2|3|4|5|6|7|0|0|" + room);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.host, std::string(31, 'h'));
  // The field holds up to 127 bytes, but byte 127 would be the first half of the 64th character.
  // The cut therefore falls after 63 characters, 126 bytes.
  EXPECT_EQ(p.roomName.size(), 126u);
}

// Eight fields are one too few. The hall is started only on yes, and parsing fails with either
// answer.
TEST(HallCommandLine, TooFewFieldsOfferTheHall)
{
  for (int answer : {IDYES, IDNO}) {
    plat::clear_message_box_log();
    plat::set_message_box_answer(answer);
    TestApp app;
    EXPECT_FALSE(app.ParseHallCommandLineText("1|h|2|3|4|5|6|7"));
    EXPECT_EQ(app.hallStarts, answer == IDYES ? 1 : 0);
    auto log = plat::message_box_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "该程序必须从游戏大厅中启动,是否启动游戏大厅？");
    // The box type packs the icon and the buttons into separate hex digits, so each is masked out
    // before comparing.
    EXPECT_EQ(log[0].type & 0xF0, unsigned(MB_ICONINFORMATION));
    EXPECT_EQ(log[0].type & 0x0F, unsigned(MB_YESNO));
  }
  // Answers set in the loop would otherwise carry over to the next box.
  plat::clear_message_box_answers();
  TestApp app;
  plat::set_message_box_answer(IDNO);
  EXPECT_FALSE(app.ParseHallCommandLineText(""));
  plat::clear_message_box_answers();
}

TEST(HallCommandLine, TheRestartListOfALookerOnSeatsItAndCarriesTheOptionsInForce)
{
  CString list;
  {
    TestApp app;
    ASSERT_TRUE(app.ParseHallCommandLineText("9|g.example|20|4242|77|1001|3|2|1|0|房|4000|4|66|88"));
    // The hall's enter data replace the command line's options.
    app.m_enterInfo.nRoomOptions = 0x4004;
    app.m_enterInfo.nRoomFlags2 = 0x40;
    app.m_enterInfo.nField14 = 5;
    ASSERT_TRUE(app.FormatRestartList(list));
  }
  // Looking on turns from 1 to 0 and relaunched from 0 to 1. The last three fields come from the
  // enter data: 0x4004 is 16388, 0x40 is 64, then 5.
  EXPECT_STREQ(list, "\"9|g.example|20|4242|77|1001|3|2|0|1|房|4000|16388|64|5\"");
  // Parsed back, it is the same table with the player seated and the relaunch flag.
  Parsed p = Parse((LPCTSTR)list);
  ASSERT_TRUE(p.ok);
  EXPECT_FALSE(p.lookOn);
  EXPECT_TRUE(p.relaunched);
  EXPECT_EQ(p.options, 0x4004);
  EXPECT_EQ(p.roomName, "房");
}

TEST(HallCommandLine, TheLongestRestartListFits)
{
  TestApp app;
  std::string big = "-2147483648";
  std::string line = big + "|" + std::string(31, 'h') + "|" + big + "|" + big + "|" + big + "|" + big + "|" + big +
                     "|" + big + "|1|1|" + std::string(127, 'r') + "|" + big + "|" + big + "|" + big + "|" + big;
  ASSERT_TRUE(app.ParseHallCommandLineText(line.c_str()));
  CString list;
  ASSERT_TRUE(app.FormatRestartList(list));
  // Eleven numbers of 11 characters make 121; 31 for the host, 127 for the room name and 2 for the
  // flags bring 281; 14 bars and 2 quotes give 297.
  EXPECT_EQ(list.GetLength(), 297);
}

TEST(RoomOptions, EachTestReadsItsBit)
{
  {
    TestApp app;
    // 16388 is 16384 + 4, and 16777418 is 16777216 + 128 + 64 + 8 + 2, so every test below finds
    // its bit set.
    ASSERT_TRUE(app.ParseHallCommandLineText("1|h|2|3|4|5|6|7|0|0|r|0|16388|16777418"));
    EXPECT_TRUE(app.IsSafeBoxRoom());
    EXPECT_TRUE(app.IsKeepPlayingRoom());
    EXPECT_TRUE(app.IsAutoMatchRoom());
    EXPECT_TRUE(app.IsHiddenTableRoom());
    EXPECT_TRUE(app.IsRandomSeatRoom());
    EXPECT_TRUE(app.IsIdleKickRoom());
    EXPECT_TRUE(app.IsSafeBoxAllowed());
  }
  {
    TestApp lookOn;
    // Against the first line, this one looks on, and it lacks 16384 in the options and the low
    // bits in the second field.
    ASSERT_TRUE(lookOn.ParseHallCommandLineText("1|h|2|3|4|5|6|7|1|0|r|0|4|16777216"));
    EXPECT_FALSE(lookOn.IsSafeBoxAllowed());
    EXPECT_FALSE(lookOn.IsAutoMatchRoom());
  }
  TestApp noBit;
  ASSERT_TRUE(noBit.ParseHallCommandLineText("1|h|2|3|4|5|6|7|0|0|r|0|4|0"));
  EXPECT_FALSE(noBit.IsSafeBoxAllowed());
  EXPECT_FALSE(noBit.IsKeepPlayingRoom());
}

}  // namespace
