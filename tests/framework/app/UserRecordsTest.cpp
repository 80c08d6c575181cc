/*
 * Tests the records an application keeps about its table: up to eight seats, 64 lookers-on, level
 * names, portraits and the room list. They are filled from the hall's enter data and then changed
 * by server messages, which most tests build as raw bytes from a head and records. The own player
 * comes from the command line, so Seat or another parse must run before data that are matched
 * against it. A recurring check is that counts, chairs and lengths that do not fit leave the
 * stored state alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestApp.h"
#include "TestFolders.h"
#include "framework/CountdownBoxPlayer.h"
#include "logic/GameRecords.h"
#include "plat/controls.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/user.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"

namespace {

using testutil::EnterData;
using testutil::MakeRoom;
using testutil::MakeUser;
using testutil::TestApp;

// Gives the fields mostly different values, so that two swapped in a conversion show up.
PlayerInfo MakeInfo(int id, int chair, int level = 3)
{
  PlayerInfo p{};
  p.nUserID = id;
  p.nFlags = 1;
  p.nState = 2;
  p.nTableNo = 7;
  p.nChair = chair;
  p.nGender = 1;
  p.nPortrait = 11;
  p.nNetSpeed = 40;
  p.nClothing = 5;
  std::snprintf(p.szName, sizeof p.szName, "p%d", id);
  std::strcpy(p.szName2, "nick");
  p.nSilver = 1000;
  p.nLevel = level;
  p.nScore = 250;
  p.nDisconnects = 2;
  p.nWins = 10;
  p.nLosses = 4;
  p.nDraws = 1;
  p.nOpaque112 = 99;
  p.nSeconds = 3599;
  return p;
}

// Appends the value's raw bytes, so T must be a plain record. Packets are built in order, head
// first and then the records.
template <class T>
void Put(std::vector<BYTE>& out, const T& value)
{
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// The own player: user 100 on chair 1 of table 7.
void Seat(TestApp& app, const char* extra = "")
{
  // extra continues the line right after the look-on flag 0.
  std::string line = std::string("1|h|2|3|4|100|7|1|0") + extra;
  ASSERT_TRUE(app.ParseHallCommandLineText(line.c_str()));
}

TEST(UserRecords, APlayerInfoFillsTheRecordsFieldsWithTheLevelName)
{
  TestApp app;
  // The packet carries only the level's number; the name comes from the application's own list,
  // which has to be filled first.
  app.SetLevelName(3, "秀才");
  UserRecord r{};
  PlayerInfo p = MakeInfo(55, 2);
  EXPECT_FALSE(app.CopyPlayerInfoToUserRecord(&r, &p));
  EXPECT_EQ(r.nUserID, 55);
  EXPECT_EQ(r.nTableNo, 7);
  EXPECT_EQ(r.nChair, 2);
  EXPECT_EQ(r.nGender, 1);
  EXPECT_EQ(r.nPortrait, 11);
  EXPECT_EQ(r.nNetSpeed, 40);
  EXPECT_EQ(r.nClothing, 5);
  EXPECT_STREQ(r.szName, "p55");
  EXPECT_STREQ(r.szName2, "nick");
  EXPECT_EQ(r.nSilver, 1000);
  EXPECT_STREQ(r.szLevelName, "秀才");
  EXPECT_EQ(r.nScore, 250);
  EXPECT_EQ(r.nWins, 10);
  EXPECT_EQ(r.nDraws, 1);
  EXPECT_EQ(r.nOpaque132, 99);
  EXPECT_EQ(r.nSeconds, 3599);
  // Whole minutes, rounded down: 3599 / 60 = 59.
  EXPECT_EQ(r.nMinutes, 59);
  // Converting back restores the fields in front of nUnused120, among them the level number and
  // the disconnects, so the record must keep both. What follows is not compared.
  PlayerInfo back{};
  CopyUserRecordToPlayerInfo(&back, &r);
  EXPECT_EQ(std::memcmp(&back, &p, offsetof(PlayerInfo, nUnused120)), 0);
  // A negative time makes the conversion answer TRUE, where the ordinary record above gave FALSE.
  p.nSeconds = -5;
  EXPECT_TRUE(app.CopyPlayerInfoToUserRecord(&r, &p));
}

TEST(UserRecords, LookupsSearchSeatsThenLookersOn)
{
  TestApp app;
  app.m_seats[2] = MakeUser(20, 2);
  std::strcpy(app.m_seats[2].szName2, "二");
  app.m_seats[2].nFriend = 1;
  app.m_seats[2].nFlags = 1;
  // Slot 5 but chair 1: a looker-on's slot is unrelated to the chair being watched, and
  // GetUserChair must answer 1.
  app.m_lookOns[5] = MakeUser(30, 1, 1);
  app.m_lookOns[5].nKnown = 1;
  EXPECT_EQ(app.FindUserRecord(20), &app.m_seats[2]);
  EXPECT_EQ(app.FindUserRecord(30), &app.m_lookOns[5]);
  // Empty records hold id 0 themselves, so the search must not take one of them for a user.
  EXPECT_EQ(app.FindUserRecord(0), nullptr);
  // The second name is added in brackets only when there is one; user 30 shows the plain name.
  EXPECT_STREQ(app.GetSeatDisplayName(2), "user20[二]");
  EXPECT_STREQ(app.GetUserDisplayName(30), "user30");
  EXPECT_STREQ(app.GetUserName(31), "");
  EXPECT_EQ(app.GetUserChair(30), 1);
  EXPECT_EQ(app.GetUserChair(31), -1);
  EXPECT_TRUE(app.IsFriend(20));
  EXPECT_TRUE(app.IsKnown(30));
  EXPECT_FALSE(app.IsUnwelcome(20));
  EXPECT_TRUE(app.IsMember(20));
  EXPECT_FALSE(app.IsMember(30));
  EXPECT_TRUE(app.IsLookOnUser(30));
  EXPECT_FALSE(app.IsLookOnUser(20));
  // Chair 8 and chair -1 lie just outside 0 to 7 and give the empty answers 0 and "".
  EXPECT_EQ(app.GetSeatUserId(8), 0);
  EXPECT_STREQ(app.GetSeatName(-1), "");
  EXPECT_EQ(app.GetUserPortraitNo(20), 0);
  EXPECT_STREQ(app.GetLevelName(9), "");

  // A name that fills its field is read within it, not on into the second name.
  std::memset(app.m_seats[2].szName, 'a', sizeof app.m_seats[2].szName);
  EXPECT_EQ(app.GetSeatName(2).GetLength(), int(sizeof app.m_seats[2].szName));
  EXPECT_EQ(app.GetUserName(20).GetLength(), int(sizeof app.m_seats[2].szName));
  EXPECT_STREQ(app.GetSeatDisplayName(2), (std::string(sizeof app.m_seats[2].szName, 'a') + "[二]").c_str());
}

TEST(UserRecords, PortraitsShareOneImageAndBothListsStayInStep)
{
  TestApp app;
  app.m_seats[0] = MakeUser(1, 0);
  app.m_seats[1] = MakeUser(6, 1);  // the same portrait number as user 1
  app.m_seats[2] = MakeUser(2, 2);
  app.LoadPortraits();
  // Without portrait files the built-in picture stands in.
  int a = app.GetPortraitIndex(1), b = app.GetPortraitIndex(2);
  ASSERT_GE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(app.GetPortraitIndex(6 % 5), a);
  // Three users but two portrait numbers, 1 and 2, so each list holds two images. One index serves
  // both lists, which therefore have to grow together.
  EXPECT_EQ(app.GetPortraitList32().GetImageCount(), 2);
  EXPECT_EQ(app.GetPortraitList16().GetImageCount(), 2);
  EXPECT_EQ(app.GetPortraitIndex(4), -1);
}

// A 32x32 24-bit bitmap file: red, with its left half in the mask colour (teal, 0x808000).
void WritePortrait(const std::string& path)
{
  // 14 bytes of file header, 40 of bitmap header, then the pixels. A row takes 32 * 3 = 96 bytes,
  // already a multiple of 4, so no row padding is needed.
  std::vector<BYTE> file(54 + 32 * 32 * 3);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, uint32_t(file.size()));
  // Offset 10 says where the pixels start. From 14 on come the header's size, width, height,
  // planes and bits per pixel. The positive height means rows are stored bottom-up, which does not
  // matter as the rows are alike.
  put32(10, 54);
  put32(14, 40);
  put32(18, 32);
  put32(22, 32);
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      BYTE* px = &file[54 + size_t(y * 32 + x) * 3];  // blue, green, red
      px[0] = x < 16 ? 0x80 : 0x00;
      px[1] = x < 16 ? 0x80 : 0x00;
      px[2] = x < 16 ? 0x00 : 0xFF;
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

TEST(UserRecords, APortraitFileIsDrawnWithoutItsMaskColour)
{
  testutil::TestFolders folders;
  // The portrait folder is derived from the hall's folder, which the application learns from this
  // ini.
  folders.write_hall_ini();
  std::filesystem::create_directories(folders.host("hall/Share/Image/portrait"));
  WritePortrait(folders.host("hall/Share/Image/portrait/3_0.bmp"));
  TestApp app;
  EXPECT_STREQ(app.GetPortraitDir(), (folders.windows("hall") + "\\Share\\Image\\portrait\\").c_str());
  app.LoadPortrait(3);
  int index = app.GetPortraitIndex(3);
  ASSERT_GE(index, 0);
  HDC dc = CreateCompatibleDC(NULL);
  HBITMAP target = CreateBitmap(32, 32, 1, 32, NULL);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 32, 32};
  // The white ground tells the two halves apart: pixel (4, 10) lies in the masked half, x below
  // 16, and must stay white, while (24, 10) must turn red.
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  ImageList_Draw(app.GetPortraitList32(), index, dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(GetPixel(dc, 4, 10), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 24, 10), RGB(255, 0, 0));
  // The bitmap has to leave the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

// ---- Enter data --------------------------------------------------------------------------------

EnterData FourSeatsTwoLookersOn()
{
  // The shared good block. The order in d.seats is not the chair order: d.seats[0] is user 100 on
  // chair 1 and d.seats[1] is user 101 on chair 0, which matters to tests that alter one record.
  EnterData d;
  d.enter.nRoomOptions = 4;
  d.enter.nRoomFlags2 = 0x1000000;
  d.enter.nField14 = 14;
  d.enter.nHasLevelNames = 1;
  std::strcpy(d.enter.szAreaName, "杭州");
  // The empty name at index 3 ends the list, so the one behind it is never stored.
  std::strcpy(d.levels, "平民|秀才|举人||进士");
  d.table.nTableNo = 7;
  d.seats = {MakeUser(100, 1), MakeUser(101, 0), MakeUser(102, 2), MakeUser(103, 3)};
  d.lookOns = {MakeUser(200, 0, 1), MakeUser(201, 2, 1)};
  // The command line of Seat puts the player in room 2, the middle one, so there is a neighbour on
  // both sides.
  d.rooms = {MakeRoom(1, 0, 1000, 0, 100), MakeRoom(2, 0, 5000, 0, 500), MakeRoom(3, 1000, 9000, 100, 900)};
  d.roomHead.nMode = ROOM_MODE_SILVER;
  return d;
}

TEST(EnterData, FourSeatsAndTwoLookersOnAreStoredAndTheOwnRecordMatches)
{
  TestApp app;
  Seat(app);
  std::vector<BYTE> bytes = FourSeatsTwoLookersOn().bytes();
  // TRUE means more than well-formed data: the own user was also found on the own chair.
  ASSERT_TRUE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
  EXPECT_EQ(app.GetSeatUserId(0), 101);
  EXPECT_EQ(app.GetSeatUserId(1), 100);
  EXPECT_EQ(app.GetSeatUserId(3), 103);
  EXPECT_EQ(app.GetTableInfo().nSeatCount, 4);
  // Lookers-on are numbered in the order they arrive, not by chair.
  EXPECT_EQ(app.GetLookOnRecord(1)->nUserID, 201);
  EXPECT_TRUE(app.IsLookOnUser(200));
  EXPECT_STREQ(app.GetAreaName(), "杭州");
  EXPECT_EQ(app.GetRoomOptions(), 4);
  EXPECT_TRUE(app.IsSafeBoxAllowed());
  // Level names stop at the first empty one.
  EXPECT_STREQ(app.GetLevelName(0), "平民");
  EXPECT_STREQ(app.GetLevelName(2), "举人");
  EXPECT_STREQ(app.GetLevelName(4), "");
  EXPECT_EQ(app.GetRoomList().GetSize(), 3);
  EXPECT_EQ(app.GetRoomListMode(), ROOM_MODE_SILVER);
}

TEST(EnterData, OwnRecordOnAnotherChairOrAsLookerOnDoesNotMatch)
{
  TestApp app;
  Seat(app);
  EnterData d = FourSeatsTwoLookersOn();
  // Users 100 and 102 swap chairs. The own id is still in the data and the own chair is still
  // taken, but not by the same record, so the answer is FALSE.
  d.seats[0].nChair = 2;
  d.seats[2].nChair = 1;
  std::vector<BYTE> bytes = d.bytes();
  EXPECT_FALSE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
}

TEST(EnterData, ALookerOnMatchesAsALookerOn)
{
  TestApp watcher;
  // With the look-on flag 1 the own record is sought among the lookers-on: user 200 watching chair
  // 0.
  ASSERT_TRUE(watcher.ParseHallCommandLineText("1|h|2|3|4|200|7|0|1"));
  std::vector<BYTE> bytes = FourSeatsTwoLookersOn().bytes();
  EXPECT_TRUE(watcher.OnHallEnterInfo(bytes.data(), int(bytes.size())));
}

TEST(EnterData, ARandomSeatRoomSkipsOtherChairsWaitingRecords)
{
  EnterData d = FourSeatsTwoLookersOn();
  {
    TestApp app;
    Seat(app);
    // Replaces the flags from the shared block, so only the random-seat rule is in force.
    d.enter.nRoomFlags2 = ROOM_FLAG2_RANDOM_SEAT;
    d.seats[1].nState = USER_STATE_RANDOM_WAIT;  // chair 0
    d.seats[0].nState = USER_STATE_RANDOM_WAIT;  // the own chair: kept
    std::vector<BYTE> bytes = d.bytes();
    ASSERT_TRUE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
    EXPECT_EQ(app.GetSeatUserId(0), 0);
    EXPECT_EQ(app.GetSeatUserId(1), 100);
    // The count follows what was stored, 3, not the 4 that the data announced.
    EXPECT_EQ(app.GetTableInfo().nSeatCount, 3);
  }
  // With automatic matching every record is kept.
  TestApp matched;
  Seat(matched);
  // The waiting states from the first part are still in d, so this flag alone makes the
  // difference.
  d.enter.nRoomFlags2 = ROOM_FLAG2_RANDOM_SEAT | ROOM_FLAG2_AUTO_MATCH;
  std::vector<BYTE> bytes = d.bytes();
  ASSERT_TRUE(matched.OnHallEnterInfo(bytes.data(), int(bytes.size())));
  EXPECT_EQ(matched.GetSeatUserId(0), 101);
}

TEST(EnterData, ARoomBlockWithAnotherCountKeepsTheListInForce)
{
  TestApp app;
  Seat(app);
  std::vector<BYTE> bytes = FourSeatsTwoLookersOn().bytes();
  ASSERT_TRUE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
  EnterData d = FourSeatsTwoLookersOn();
  d.rooms = {MakeRoom(9, 0, 1, 0, 1)};
  // The enter head counts one room, from the list's size, while the room block's own head says 2.
  // The rest of the data is taken and the call still answers TRUE; only the room list remains the
  // old one.
  d.roomHead.nCount = 2;
  bytes = d.bytes();
  ASSERT_TRUE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
  ASSERT_EQ(app.GetRoomList().GetSize(), 3);
  EXPECT_EQ(app.GetRoomList()[0].nRoomID, 1);
}

TEST(EnterData, HostileBlocksAreRefusedAndLeaveTheStateAsItWas)
{
  // Marks a case that leaves the room count as it is; 0 or -1 could not be told from a count under
  // test.
  const int kUnset = -12345;
  struct Case {
    const char* attack;
    int seats, lookOns, rooms, cut;
  };
  // The good block: heads 620, six records 1920, levels 360, room block 128 + 3 * 64.
  const Case cases[] = {
      {"nine seat records", 9, 2, kUnset, 0},
      {"a negative seat count", -1, 2, kUnset, 0},
      {"65 looker-on records", 4, 65, kUnset, 0},
      {"a negative looker-on count", 4, -3, kUnset, 0},
      {"a huge room count", 4, 2, 0x7FFFFFFF, 0},
      {"one more room than the data hold", 4, 2, 4, 0},
      {"data one byte short of the room list", 4, 2, kUnset, 1},
      {"data short of the level area", 4, 2, kUnset, 320 + 1},
      {"data short of the looker-on records", 4, 2, kUnset, 320 + 360 + 1},
      {"only the heads", 4, 2, kUnset, 320 + 360 + 1920},
  };
  // A good block is taken first in each round, so that there is stored state to lose. The altered
  // block must be refused before anything is written, which the three comparisons confirm.
  for (const Case& c : cases) {
    TestApp app;
    Seat(app);
    std::vector<BYTE> good = FourSeatsTwoLookersOn().bytes();
    ASSERT_TRUE(app.OnHallEnterInfo(good.data(), int(good.size())));
    GameEnterInfo enterBefore = app.GetEnterInfo();
    TableInfo tableBefore = app.GetTableInfo();
    UserRecord seatsBefore[8];
    std::memcpy(seatsBefore, app.m_seats, sizeof seatsBefore);

    std::vector<BYTE> bytes = good;
    // The counts are patched in the finished bytes, so they disagree with the records that follow.
    TableInfo* table = reinterpret_cast<TableInfo*>(bytes.data() + sizeof(GameEnterInfo));
    table->nSeatCount = c.seats;
    table->nLookOnCount = c.lookOns;
    if (c.rooms != kUnset)
      reinterpret_cast<GameEnterInfo*>(bytes.data())->nRoomCount = c.rooms;
    // The cut comes off the end, where the room block's 128 + 3 * 64 = 320 bytes lie. Cutting 321
    // bytes reaches into the level names, 681 into the lookers-on, and 2600 leaves only the 620
    // bytes of heads.
    bytes.resize(bytes.size() - size_t(c.cut));
    EXPECT_FALSE(app.OnHallEnterInfo(bytes.data(), int(bytes.size()))) << c.attack;
    EXPECT_EQ(std::memcmp(&enterBefore, &app.GetEnterInfo(), sizeof enterBefore), 0) << c.attack;
    EXPECT_EQ(std::memcmp(&tableBefore, &app.GetTableInfo(), sizeof tableBefore), 0) << c.attack;
    EXPECT_EQ(std::memcmp(seatsBefore, app.m_seats, sizeof seatsBefore), 0) << c.attack;
  }
  // Short heads and no data at all.
  TestApp app;
  Seat(app);
  std::vector<BYTE> tiny(100, 0);
  EXPECT_FALSE(app.OnHallEnterInfo(tiny.data(), int(tiny.size())));
  // The null check must come before the length is believed.
  EXPECT_FALSE(app.OnHallEnterInfo(nullptr, 5000));
  EXPECT_FALSE(app.OnHallEnterInfo(tiny.data(), -1));
}

TEST(EnterData, ASeatRecordWithAChairOutOfRangeIsIgnored)
{
  TestApp app;
  Seat(app);
  EnterData d = FourSeatsTwoLookersOn();
  // 8 and -1 are the first values outside 0 to 7. Each costs its own record only: the count drops
  // from 4 to 2 and the own record still matches.
  d.seats[3].nChair = 8;
  d.seats[2].nChair = -1;
  std::vector<BYTE> bytes = d.bytes();
  EXPECT_TRUE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
  EXPECT_EQ(app.GetTableInfo().nSeatCount, 2);
  EXPECT_EQ(app.GetSeatUserId(3), 0);
}

TEST(EnterData, TextsWithoutTheirEndAreEndedWithinTheirFields)
{
  TestApp app;
  Seat(app);
  EnterData d = FourSeatsTwoLookersOn();
  // Filled to the last byte, with no terminator. The stored copies must end one short of the
  // field: 63 of 64 for the area, 31 of 32 for the name, 15 of 16 for the second name.
  std::memset(d.enter.szAreaName, 'a', sizeof d.enter.szAreaName);
  std::memset(d.seats[1].szName, 'n', sizeof d.seats[1].szName);
  std::memset(d.seats[1].szName2, 'm', sizeof d.seats[1].szName2);
  std::vector<BYTE> bytes = d.bytes();
  ASSERT_TRUE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
  EXPECT_EQ(std::string(app.GetAreaName()), std::string(63, 'a'));
  EXPECT_EQ(std::string(app.GetSeatDisplayName(0)), std::string(31, 'n') + "[" + std::string(15, 'm') + "]");
  UserRecord watcher = MakeUser(300, 0, 1);
  std::memset(watcher.szDetails, 'd', sizeof watcher.szDetails);
  // A looker-on who enters later comes as a single record and gets the same bounding as those in
  // the enter data.
  int slot = app.OnHallLookOnEnter(&watcher, sizeof watcher);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(std::string(app.GetLookOnRecord(slot)->szDetails), std::string(127, 'd'));
}

TEST(EnterData, The65thLookerOnIsIgnored)
{
  TestApp app;
  for (int i = 0; i < 64; i++) {
    UserRecord r = MakeUser(1000 + i, 0, 1);
    // The answer is the slot taken, counted from 0, so 64 entries fill slots 0 to 63. A full list
    // answers -1 and stores nothing.
    EXPECT_EQ(app.OnHallLookOnEnter(&r, sizeof r), i);
  }
  UserRecord late = MakeUser(2000, 0, 1);
  EXPECT_EQ(app.OnHallLookOnEnter(&late, sizeof late), -1);
  EXPECT_EQ(app.FindUserRecord(2000), nullptr);
  EXPECT_EQ(app.OnHallLookOnEnter(&late, sizeof late - 1), -1);
}

// ---- Rooms -------------------------------------------------------------------------------------

TEST(NeighbourRooms, EndsOfTheListAndTheRangeOfTheMode)
{
  std::vector<BYTE> bytes = FourSeatsTwoLookersOn().bytes();
  {
    TestApp app;
    Seat(app);
    ASSERT_TRUE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
    // Room 2 is the own room (command line); silver decides (mode 1).
    app.m_seats[1].nSilver = 1000;
    // TRUE looks towards the start of the list, FALSE towards its end.
    EXPECT_EQ(app.FindNeighbourRoom(TRUE), 1);    // maximum 1000: admitted
    EXPECT_EQ(app.FindNeighbourRoom(FALSE), -1);  // minimum 1000: not admitted
    // The limits are not symmetrical: going down, silver equal to the maximum is admitted, while
    // going up it must exceed the minimum, so 1000 fails and 1001 passes.
    app.m_seats[1].nSilver = 1001;
    EXPECT_EQ(app.FindNeighbourRoom(FALSE), 3);
    // A game in progress bars the way even though the silver would do.
    app.playing = TRUE;
    EXPECT_EQ(app.FindNeighbourRoom(FALSE), -1);
    EXPECT_FALSE(app.ChangeToNextRoom());
  }
  {
    TestApp first;
    ASSERT_TRUE(first.ParseHallCommandLineText("1|h|1|3|4|100|7|1|0"));
    // This player sits in room 1, the first of the list, so there is nothing before it; the next
    // block does the same for room 3 at the end.
    ASSERT_TRUE(first.OnHallEnterInfo(bytes.data(), int(bytes.size())));
    EXPECT_EQ(first.FindNeighbourRoom(TRUE), -1);
  }
  {
    TestApp last;
    ASSERT_TRUE(last.ParseHallCommandLineText("1|h|3|3|4|100|7|1|0"));
    ASSERT_TRUE(last.OnHallEnterInfo(bytes.data(), int(bytes.size())));
    EXPECT_EQ(last.FindNeighbourRoom(FALSE), -1);
    // Without a hall window the change is still answered TRUE for a listed room, FALSE else.
    EXPECT_TRUE(last.ChangeRoom(2));
  }
  TestApp unlisted;
  // No enter data were taken here, so room 2 is not in a list and the change is refused.
  ASSERT_TRUE(unlisted.ParseHallCommandLineText("1|h|77|3|4|100|7|1|0"));
  EXPECT_FALSE(unlisted.ChangeRoom(2));
}

// ---- Server data ---------------------------------------------------------------------------------

TEST(ServerData, RandomSeatsReplaceEverySeatAndFindTheOwnChair)
{
  TestApp app;
  Seat(app);
  // Left over from the former table; the new seating names nobody for chair 5, so it must be
  // emptied.
  app.m_seats[5] = MakeUser(9, 5);
  std::vector<BYTE> data;
  RandomSeatNotifyHead head{};
  head.nTableNo = 12;
  head.nCount = 3;
  // The position in this array is the chair: id 100 stands at index 2, so the own chair becomes 2.
  // The records follow the same order, which is why they can all claim chair 0 below and still
  // land on seats 0, 1 and 2.
  head.nUserIDs[0] = 50;
  head.nUserIDs[1] = 51;
  head.nUserIDs[2] = 100;
  Put(data, head);
  for (int id : {50, 51, 100})
    Put(data, MakeInfo(id, 0));
  app.OnRandomSeatData(data.data(), int(data.size()));
  EXPECT_EQ(app.GetChairNo(), 2);
  EXPECT_EQ(app.GetTableNo(), 12);
  EXPECT_EQ(app.GetTableInfo().nSeatCount, 3);
  EXPECT_EQ(app.GetSeatUserId(5), 0);
  EXPECT_EQ(app.GetSeatUserId(2), 100);
  // Without the own id the chair stays.
  head.nUserIDs[2] = 52;
  // Overwrites the head in place and leaves the three records behind it as they were.
  std::memcpy(data.data(), &head, sizeof head);
  app.OnRandomSeatData(data.data(), int(data.size()));
  EXPECT_EQ(app.GetChairNo(), 2);
  EXPECT_EQ(app.GetSeatUserId(2), 100);  // the record still says 100: PlayerInfo ids come from records
}

TEST(ServerData, HostileCountsAndLengthsChangeNothing)
{
  struct Case {
    const char* attack;
    int count;
    int records;
    int cut;
  };
  const Case cases[] = {
      {"nine records", 9, 9, 0},        {"a negative count", -1, 0, 0}, {"a count beyond the data", 4, 3, 0},
      {"the last record cut", 2, 2, 1}, {"the head cut", 0, 0, 10},
  };
  for (const Case& c : cases) {
    // The same cases go through three handlers: 0 is random seating, 1 a table change, 2 the enter
    // reply.
    for (int kind = 0; kind < 3; kind++) {
      TestApp app;
      Seat(app);
      // User 77 on seat 0 and table 7 are the markers: a handler that cleared the seats or stored
      // the table number before checking the lengths would lose one of them.
      app.m_seats[0] = MakeUser(77, 0);
      std::vector<BYTE> data;
      if (kind == 0) {
        RandomSeatNotifyHead head{};
        head.nCount = c.count;
        head.nTableNo = 40;
        Put(data, head);
      } else if (kind == 1) {
        TableChangedNotifyHead head{};
        head.nCount = c.count;
        head.nTableNo = 40;
        Put(data, head);
      } else {
        EnterGameReplyHead head{};
        head.nCount = c.count;
        Put(data, head);
      }
      for (int i = 0; i < c.records; i++)
        Put(data, MakeInfo(60 + i, i % 8));
      // Only "the last record cut" and "the head cut" shorten the data; in the latter not even the
      // count can be relied on.
      data.resize(data.size() - size_t(c.cut));
      if (kind == 0)
        app.OnRandomSeatData(data.data(), int(data.size()));
      else if (kind == 1)
        app.OnTableChangedData(data.data(), int(data.size()));
      else
        app.OnEnterGameData(data.data(), int(data.size()));
      EXPECT_EQ(app.GetSeatUserId(0), 77) << c.attack << " kind " << kind;
      EXPECT_EQ(app.GetTableNo(), 7) << c.attack << " kind " << kind;
      EXPECT_FALSE(app.HasGameInProgress()) << c.attack;
    }
  }
}

TEST(ServerData, TableChangePlacesRecordsByTheirChairAndIgnoresOthers)
{
  TestApp app;
  Seat(app);
  std::vector<BYTE> data;
  TableChangedNotifyHead head{};
  head.nTableNo = 9;
  // Here the head names the own chair outright, unlike random seating, where it is found from the
  // id's position.
  head.nChair = 3;
  head.nCount = 3;
  Put(data, head);
  Put(data, MakeInfo(100, 3));
  Put(data, MakeInfo(61, 0));
  // Chair 9 does not exist. The record is dropped, but the rest of the message is applied.
  Put(data, MakeInfo(62, 9));
  app.OnTableChangedData(data.data(), int(data.size()));
  EXPECT_EQ(app.GetChairNo(), 3);
  EXPECT_EQ(app.GetTableNo(), 9);
  EXPECT_EQ(app.GetSeatUserId(3), 100);
  EXPECT_EQ(app.GetSeatUserId(0), 61);
  EXPECT_EQ(app.FindUserRecord(62), nullptr);
}

TEST(ServerData, TheEnterReplyKeepsTheOwnRecordAndBoundsTheTableState)
{
  std::vector<BYTE> data;
  {
    TestApp app;
    Seat(app);
    // The packet calls this user "p100". The seat still reading "user100" afterwards shows that
    // the own record was passed over.
    app.m_seats[1] = MakeUser(100, 1);
    EnterGameReplyHead head{};
    head.nCount = 2;
    Put(data, head);
    Put(data, MakeInfo(70, 0));
    Put(data, MakeInfo(100, 1));
    // No trailing bytes: the flag and the buffer stay.
    app.OnEnterGameData(data.data(), int(data.size()));
    EXPECT_EQ(app.GetSeatUserId(0), 70);
    EXPECT_STREQ(app.GetSeatName(1), "user100");
    EXPECT_FALSE(app.HasGameInProgress());
    EXPECT_EQ(app.state[0], 0xEE);
    // More state bytes than the buffer holds: refused, the buffer and the flag stay.
    size_t records = data.size();
    // What follows the last record is the table state. One byte more than the buffer holds must be
    // refused whole, not cut to fit.
    data.resize(records + GAME_STATE_BUFFER_SIZE + 1, 0x11);
    app.OnEnterGameData(data.data(), int(data.size()));
    EXPECT_FALSE(app.HasGameInProgress());
    EXPECT_EQ(app.state[0], 0xEE);
    // A whole table state fills the buffer exactly.
    data.resize(records + GAME_STATE_BUFFER_SIZE);
    // The same data with the one extra byte gone: now the last buffer byte is written and the
    // guard byte behind it is not.
    app.OnEnterGameData(data.data(), int(data.size()));
    EXPECT_TRUE(app.HasGameInProgress());
    EXPECT_EQ(app.state[GAME_STATE_BUFFER_SIZE - 1], 0x11);
    EXPECT_EQ(app.state[GAME_STATE_BUFFER_SIZE], 0xEE);
  }
  // A looker-on never counts as playing.
  TestApp watcher;
  ASSERT_TRUE(watcher.ParseHallCommandLineText("1|h|2|3|4|200|7|1|1"));
  // Raised first to show that the reply clears the flag for a looker-on, although the data still
  // carry a whole table state.
  watcher.SetGameInProgress(TRUE);
  watcher.OnEnterGameData(data.data(), int(data.size()));
  EXPECT_FALSE(watcher.HasGameInProgress());
}

TEST(ServerData, NamesChangeOnlyForTheSameUserAndAreBoundedToTheField)
{
  TestApp app;
  app.m_seats[0] = MakeUser(10, 0);
  app.m_seats[1] = MakeUser(11, 1);
  std::vector<BYTE> data;
  // The entry's position is the seat it concerns. Entry 1 names user 99 while seat 1 holds user
  // 11, so that name must not be applied.
  for (int i = 0; i < 8; i++) {
    NameEntry e{};
    e.nUserID = i == 0 ? 10 : 99;
    std::memset(e.szName, 'n', sizeof e.szName);  // 48 bytes, no terminator
    Put(data, e);
  }
  app.OnNamesChanged(data.data(), int(data.size()));
  // The entry's name is 48 bytes, the seat's field 32: 31 characters and the terminator remain.
  EXPECT_EQ(std::string(app.GetSeatName(0)), std::string(31, 'n'));
  EXPECT_STREQ(app.GetSeatName(1), "user11");
  // A short list changes the entries it holds whole.
  NameEntry e{};
  e.nUserID = 11;
  std::strcpy(e.szName, "新名");
  app.OnNamesChanged(&e, sizeof e - 1);
  EXPECT_STREQ(app.GetSeatName(1), "user11");
}

TEST(ServerData, AssetsAndResultsApplyOnlyToTheirSeatKindAndGame)
{
  TestApp app;
  ASSERT_TRUE(app.ParseHallCommandLineText("5|h|2|3|4|100|7|1|0"));
  app.m_seats[2] = MakeUser(30, 2);
  AssetNotify set{};
  set.nUserID = 30;
  set.nKind = ASSET_KIND_GAME;
  set.nGameID = 5;
  set.nValue = 777;
  set.nSetChair = 2;
  // nWhich is still 0 here, which selects silver; 1 selects the score.
  app.OnAssetSet(&set, sizeof set);
  EXPECT_EQ(app.GetSeatRecord(2)->nSilver, 777);
  set.nWhich = 1;
  set.nValue = 42;
  app.OnAssetSet(&set, sizeof set);
  EXPECT_EQ(app.GetSeatRecord(2)->nScore, 42);
  // Each change spoils one condition: the kind, the game, the chair, then the choice of amount.
  // The plus signs turn the lambdas into function pointers, so that the list has a single element
  // type.
  for (auto change : {+[](AssetNotify& a) { a.nKind = 3; }, +[](AssetNotify& a) { a.nGameID = 6; },
                      +[](AssetNotify& a) { a.nSetChair = 8; }, +[](AssetNotify& a) { a.nWhich = 2; }}) {
    AssetNotify other = set;
    other.nValue = 1;
    change(other);
    app.OnAssetSet(&other, sizeof other);
    EXPECT_EQ(app.GetSeatRecord(2)->nScore, 42);
  }
  // The data end just before the chair field, so there is no seat to apply them to.
  app.OnAssetSet(&set, offsetof(AssetNotify, nSetChair));  // short: nothing
  AssetNotify gain = set;
  gain.nWhich = 0;
  gain.nValue = 5;
  gain.nGainChair = 2;
  // A gain reads its chair from nGainChair, and the data need reach no further than that field.
  app.OnAssetGain(&gain, offsetof(AssetNotify, nGainChair) + 4);
  // nValue is the new amount and not an increase: silver goes from 777 to 5, not to 782.
  EXPECT_EQ(app.GetSeatRecord(2)->nSilver, 5);

  // A game result, by contrast, is added: 42 - 15 = 27.
  GameResultNotify result{30, 7, 2, -15};
  app.OnGameResultData(&result, sizeof result);
  EXPECT_EQ(app.GetSeatRecord(2)->nScore, 27);
  // User 30 sits on chair 2, so a result that names chair 1 matches nobody and the score stays.
  result.nChair = 1;
  app.OnGameResultData(&result, sizeof result);
  app.OnGameResultData(&result, 8);
  EXPECT_EQ(app.GetSeatRecord(2)->nScore, 27);
}

TEST(ServerData, ClothingAndMembershipAnswerWhetherTheyChanged)
{
  TestApp app;
  app.m_seats[1] = MakeUser(10, 1);
  UserChangeNotify c{10, 1, 4, 0};
  EXPECT_TRUE(app.OnClothingChanged(&c, sizeof c));
  // The answer says whether the stored value changed, so repeating the same message gives FALSE.
  EXPECT_FALSE(app.OnClothingChanged(&c, sizeof c));
  c.nValue = -1;
  EXPECT_FALSE(app.OnClothingChanged(&c, sizeof c));
  // Chair 2 does not hold user 10. The id and the chair must agree before a record is touched.
  c = {10, 2, 6, 0};
  EXPECT_FALSE(app.OnClothingChanged(&c, sizeof c));
  UserChangeNotify m{10, 1, 1, 0};
  EXPECT_TRUE(app.OnMemberChanged(&m, sizeof m));
  EXPECT_FALSE(app.OnMemberChanged(&m, sizeof m));  // already set
  EXPECT_TRUE(app.IsMember(10));
  m.nValue = 0;
  EXPECT_TRUE(app.OnMemberChanged(&m, sizeof m));
  EXPECT_FALSE(app.OnMemberChanged(&m, 8));
  // Out of range, so no seat may be looked up.
  m.nChair = 9;
  EXPECT_FALSE(app.OnMemberChanged(&m, sizeof m));
}

TEST(ServerData, ScoresAreBoundedByTheirCountTheDataAndTheLevelNameField)
{
  TestApp app;
  app.m_seats[0] = MakeUser(10, 0);
  app.m_lookOns[0] = MakeUser(20, 0, 1);
  std::vector<BYTE> data;
  ScoresNotifyHead head{};
  // The number applied is the smaller of this count and the whole entries in the data.
  head.nCount = 50;  // far more than the data hold
  Put(data, head);
  ScoreEntry e{};
  e.nUserID = 10;
  e.nScore = 5;
  e.nSilver = 6;
  e.nLevel = 7;
  std::memset(e.szLevelName, 'L', sizeof e.szLevelName);  // 32 bytes, no terminator
  Put(data, e);
  e.nUserID = 20;
  Put(data, e);
  // One byte less cuts the second entry, so only the first is applied and the looker-on keeps
  // score 0.
  EXPECT_EQ(app.ApplyScores(data.data(), int(data.size()) - 1), 1);
  EXPECT_EQ(app.GetSeatRecord(0)->nScore, 5);
  // 32 bytes of level name go into a field that keeps 15 characters and a terminator.
  EXPECT_EQ(std::string(app.GetSeatRecord(0)->szLevelName), std::string(15, 'L'));
  EXPECT_EQ(app.GetLookOnRecord(0)->nScore, 0);
  // Entries are matched by user id, in the seats and among the lookers-on alike, so the full data
  // now update both.
  EXPECT_EQ(app.ApplyScores(data.data(), int(data.size())), 2);
  head.nCount = -3;
  std::memcpy(data.data(), &head, sizeof head);
  EXPECT_EQ(app.ApplyScores(data.data(), int(data.size())), 0);
  EXPECT_EQ(app.ApplyScores(data.data(), 19), 0);
}

}  // namespace

namespace {

using testutil::TestApp;

TEST(ServerData, TheGameEndWritesAtMostEightSeatsAndRefusesAShortRecord)
{
  TestApp app;
  GameEndInfo end{};
  // Must be limited to the eight seats, which is also what the arrays of the record hold.
  end.nChairCount = 1000;  // hostile: far more chairs than seats
  for (int i = 0; i < 8; i++) {
    end.nLevels[i] = 10 + i;
    std::memset(end.szLevelNames[i], 'a' + i, 16);  // no terminator
    end.nScoreBefore[i] = 100;
    end.nScoreResults[i] = i;
    end.nSilverBefore[i] = 1000;
    end.nSilverResults[i] = -i;
  }
  EXPECT_EQ(app.ApplyGameEnd(&end, sizeof end), 8);
  EXPECT_EQ(app.GetSeatRecord(7)->nLevel, 17);
  EXPECT_EQ(std::string(app.GetSeatRecord(1)->szLevelName), std::string(15, 'b'));
  // The new amount is the one before plus the result: 100 + 3 for the score, 1000 - 3 for the
  // silver.
  EXPECT_EQ(app.GetSeatRecord(3)->nScore, 103);
  EXPECT_EQ(app.GetSeatRecord(3)->nSilver, 997);
  end.nChairCount = 4;
  end.nLevels[2] = 99;
  end.nLevels[1] = 98;
  // The third argument restricts the update to one chair. Seat 2 takes level 99 and the answer is
  // 1, while seat 1 keeps 11 although the record now says 98.
  EXPECT_EQ(app.ApplyGameEnd(&end, sizeof end, 2), 1);
  EXPECT_EQ(app.GetSeatRecord(2)->nLevel, 99);
  EXPECT_EQ(app.GetSeatRecord(1)->nLevel, 11);
  EXPECT_EQ(app.ApplyGameEnd(&end, sizeof end - 1), 0);
  EXPECT_EQ(app.GetSeatRecord(1)->nLevel, 11);
}

TEST(ServerData, TheTimeLimitTextListsAtMostEightPeriodsThatTheDataHold)
{
  TestApp app;
  // 23 words make 92 bytes: the count is word 2, the eight begin times are words 7 to 14 and the
  // eight end times words 15 to 22.
  std::vector<int32_t> words(23, 0);
  words[2] = 2;
  // Times are hour * 100 + minute: 830 splits into 8 and 30, and 2305 into 23 and 5, the minutes
  // padded to two digits.
  words[7] = 830;    // begin of period 0 at +28
  words[8] = 1900;   // begin of period 1
  words[15] = 1200;  // end of period 0 at +60
  words[16] = 2305;
  int periods = -1;
  CString text = app.FormatEndTimeLimitText(words.data(), int(words.size() * 4), &periods);
  EXPECT_EQ(periods, 2);
  EXPECT_STREQ(text,
               "已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点30分 ~ 12点00分\r\n19点00分 ~ 23点05分\r\n");
  words[2] = 0x7FFFFFFF;
  text = app.FormatEndTimeLimitText(words.data(), int(words.size() * 4), &periods);
  EXPECT_EQ(periods, 8);
  // 60 bytes hold the begin times but no end time. A period counts only if both are there, so none
  // is listed and the text stops after its first sentence.
  text = app.FormatEndTimeLimitText(words.data(), 60, &periods);  // the ends are cut off
  EXPECT_EQ(periods, 0);
  EXPECT_STREQ(text, "已超出限定时间，不能继续游戏。");
  // Four bytes do not even reach the count at offset 8, so it is taken as no periods.
  text = app.FormatEndTimeLimitText(words.data(), 4, &periods);
  EXPECT_EQ(periods, 0);
}

TEST(Prompts, TooLittleOrTooMuchSilverNameTheAmountsOrTellThePlayerToFetchSilver)
{
  struct Case {
    bool little;
    const char* line;  // room options and flags 2
    const char* text;
  };
  // With options 4 and flags 16777216, which is the 0x1000000 of the enter data above, the text
  // names the amounts and offers the safe box. Without them it is a fixed sentence.
  const Case cases[] = {
      {true, "|0|r|0|4|16777216", "本房间最少需携带银子500两\r\n您只携带了300两\r\n仍少了200两,是否从保险箱划银？"},
      {false, "|0|r|0|4|16777216", "本房间最多可携带银子500两\r\n您携带了300两\r\n仍超了-200两,是否将银子存入保险箱？"},
      {true, "", "客官您的银子不够啦，取点银子再来吧！"},
      {false, "", "客官，您的银子也太多了，快去存起来吧！"},
  };
  for (const Case& c : cases) {
    TestApp app;
    std::string line = std::string("1|h|2|3|4|100|7|1|0") + c.line;
    ASSERT_TRUE(app.ParseHallCommandLineText(line.c_str()));
    // 300 is carried and 500 is the limit. Too little gives 500 - 300 = 200; the other prompt
    // subtracts the other way round, which is why the same reply yields -200 there.
    SilverLimitReply reply{100, 1, 300, 500};
    // Runs the prompt, closes the box it opens and hands back the text, so the test does not hang
    // on a dialog.
    std::string text = testutil::PressCountdownBox([&] {
      if (c.little)
        app.PromptTooLittleSilver(&reply, sizeof reply);
      else
        app.PromptTooMuchSilver(&reply, sizeof reply);
    });
    EXPECT_EQ(text, c.text);
  }
}

TEST(AppFolders, SoundFoldersAreSortedByTheirFirstCharacterAndTheTempFolderIsMade)
{
  testutil::TestFolders folders;
  for (const char* dir : {"home/Sound/0male", "home/Sound/1female", "home/Sound/2other", "home/Sound/0x"})
    std::filesystem::create_directories(folders.host(dir));
  // Begins with 0 but is a file, so it must not be listed; "2other" is a folder with neither
  // leading character.
  std::ofstream(folders.host("home/Sound/0file.wav")) << "x";
  TestApp app;
  CStringArray a, b;
  app.ListSoundFolders(a, b);
  std::vector<std::string> first, second;
  for (int i = 0; i < a.GetSize(); i++)
    first.push_back((LPCTSTR)a[i]);
  for (int i = 0; i < b.GetSize(); i++)
    second.push_back((LPCTSTR)b[i]);
  // A folder's entries come in no fixed order, so the two names are sorted before the comparison.
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::string>{"0male", "0x"}));
  EXPECT_EQ(second, (std::vector<std::string>{"1female"}));
  EXPECT_FALSE(std::filesystem::exists(folders.host("home/temp")));
  // Asking for the path is what creates the folder; a line earlier it did not exist.
  EXPECT_STREQ(app.GetTempDir(), (folders.windows("home") + "\\temp\\").c_str());
  EXPECT_TRUE(std::filesystem::is_directory(folders.host("home/temp")));
  EXPECT_STREQ(app.GetGameIniPath(), (folders.windows("home") + "\\vrak.ini").c_str());
  // The hall's ini path is built from the folder named in this file, so it has to be written
  // before the question is asked.
  folders.write_hall_ini();
  EXPECT_STREQ(app.GetHallIniPath(), (folders.windows("hall") + "\\RuriVeve.ini").c_str());
}

}  // namespace
