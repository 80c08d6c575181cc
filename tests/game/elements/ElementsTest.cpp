// The table's painted elements in process: seat mapping and geometry for two table sizes, the
// masked blit, the game state box, the seat board and the card board's selection, sorting,
// bounds and drawing (pixels compared with the card pictures, PNGs written for a look).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "game/GameTestApp.h"
#include "logic/CardModel.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
using gametest::app;

namespace {

// A memory context over a 32-bit bitmap filled with one colour.
class Canvas {
public:
  // The bitmap is filled with one known colour, dark green unless a test names another, so a test
  // can tell a painted pixel from an untouched one by comparing it with the fill.
  Canvas(int cx, int cy, COLORREF fill = RGB(0, 64, 0)) : m_cx(cx), m_cy(cy)
  {
    m_dc.CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A negative height makes the bitmap top-down: the first row in m_bits is the top row of the
    // picture. png() copies the memory straight out and would write the picture upside down
    // without it. With 32 bits a pixel the rows also need no padding, so cx * cy values are the
    // whole picture.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    m_bitmap.Attach(::CreateDIBSection(m_dc.m_hDC, &bmi, DIB_RGB_COLORS, &m_bits, NULL, 0));
    // The context's first bitmap is kept for the destructor. Members are destroyed in reverse
    // order, m_bitmap before m_dc, and GDI does not delete a bitmap that is still selected into a
    // context, so the old one must go back first.
    m_old = ::SelectObject(m_dc.m_hDC, m_bitmap.m_hObject);
    m_dc.FillSolidRect(0, 0, cx, cy, fill);
  }
  ~Canvas() { ::SelectObject(m_dc.m_hDC, m_old); }
  CDC* dc() { return &m_dc; }
  COLORREF at(int x, int y) { return m_dc.GetPixel(x, y); }
  void png(const std::string& name)
  {
    dt::Pixels px;
    px.width = m_cx;
    px.height = m_cy;
    const uint32_t* p = static_cast<const uint32_t*>(m_bits);
    px.data.assign(p, p + size_t(m_cx) * m_cy);
    // The top byte of a 32-bit DIB pixel is no colour and may hold anything after drawing, so it
    // is cleared before the pixels are written.
    for (uint32_t& v : px.data)
      v &= 0xFFFFFF;
    dt::write_png(px, (std::filesystem::temp_directory_path() / ("vrak-" + name + ".png")).string());
  }

private:
  int m_cx, m_cy;
  CDC m_dc;
  CBitmap m_bitmap;
  HGDIOBJ m_old = NULL;
  void* m_bits = nullptr;
};

// Card id of a suit (0..3), rank value (1..13 = 3..2) and copy (0, 1).
int card(int suit, int rank, int copy = 0) { return suit * 26 + copy * 13 + rank - 1; }
// The suits use ids 0 to 103 (card(3, 13, 1) = 78 + 13 + 12 = 103), so the jokers begin at 104.
// The second copies follow as 106 (small) and 107 (big), which some tests write as plain numbers.
const int kSmallJoker = 104, kBigJoker = 105;
// A rank value is the card's face number less 2: a 5 is 3, a king (13) is 11 and an ace, above the
// king, is 12. That makes 2 the highest suit rank, with value 13.
enum { R3 = 1, R5 = 3, R7 = 5, R8 = 6, R9 = 7, RK = 11, RA = 12 };

// The board's list functions take 27 entries with -1 where no card is. A caller must pass at most
// 27 ids, as resize() would silently cut a longer list.
std::vector<int> padded(std::vector<int> ids)
{
  ids.resize(27, -1);
  return ids;
}

// The application object is shared by the tests of this program, so what one test sets (own chair,
// small screen, look-on, room flags) would leak into the next. SetUp puts the four settings back;
// a derived fixture with its own SetUp has to call this one.
class Elements : public ::testing::Test {
protected:
  void SetUp() override
  {
    app().SetChair(0);
    app().SetSmallScreen(FALSE);
    app().SetLookOn(FALSE);
    app().SetRoomFlags2(0);
  }
  gametest::TestHome m_home;
};

// ---- Seats and geometry -----------------------------------------------------------------------

TEST_F(Elements, ChairsMapToScreenSeatsForEveryOwnChair)
{
  for (int own = 0; own < 4; own++) {
    app().SetChair(own);
    for (int seat = 0; seat < 4; seat++) {
      // Seat 3 is the own place at the bottom and seats 0, 1, 2 are the next chairs in turn. With
      // own chair 2, seat 0 is chair 3, seat 1 is chair 0, seat 2 is chair 1 and seat 3 is chair
      // 2.
      int chair = (own + (seat == 3 ? 0 : seat + 1)) % 4;
      EXPECT_EQ(CTableElement::SeatToChair(seat), chair) << "own " << own << " seat " << seat;
      EXPECT_EQ(CTableElement::ChairToSeat(chair), seat) << "own " << own << " chair " << chair;
    }
    // Numbers outside 0 to 3 map to -1 in both directions instead of being wrapped by the modulo;
    // callers can then refuse them as "no seat".
    EXPECT_EQ(CTableElement::ChairToSeat(-1), -1);
    EXPECT_EQ(CTableElement::ChairToSeat(4), -1);
    EXPECT_EQ(CTableElement::ChairToSeat(7), -1);
    EXPECT_EQ(CTableElement::SeatToChair(4), -1);
    EXPECT_EQ(CTableElement::SeatToChair(-1), -1);
  }
  app().SetChair(2);
  EXPECT_EQ(CTableElement::ChairToSeat(3), 0);
  EXPECT_EQ(CTableElement::ChairToSeat(0), 1);
  EXPECT_EQ(CTableElement::PrevChair(0), 3);
  int a, b;
  ASSERT_TRUE(CTableElement::GetCrossSeats(2, &a, &b));
  // Both results are checked in one number, a as the tens and b as the ones: 13 means seats 1 and
  // 3, and 2 means seats 0 and 2. The order of the two matters.
  EXPECT_EQ(a * 10 + b, 13);
  ASSERT_TRUE(CTableElement::GetCrossSeats(1, &a, &b));
  EXPECT_EQ(a * 10 + b, 2);
  // An index past the four seats falls back to font 0; a valid seat keeps its own.
  EXPECT_EQ(CTableElement::SeatFontIndex(5), 0);
  EXPECT_EQ(CTableElement::SeatFontIndex(3), 3);
}

// What one table size must give, in table coordinates. The arrays are indexed by screen seat: 0
// left, 1 top, 2 right, 3 the own seat at the bottom. The numbers after the hands' names are card
// counts.
struct GeometryCase {
  int cx, cy;
  BOOL small;
  CRect plates[4];
  CPoint clocks[4];
  CRect ownHand27, ownHand26, leftHand27;
};

TEST_F(Elements, PlatesClocksAndHandsSitWhereTheTableSizeSays)
{
  const GeometryCase cases[] = {
      {1366,
       768,
       FALSE,
       {CRect(0, 250, 27, 479), CRect(569, 0, 798, 27), CRect(1342, 250, 1366, 479), CRect(569, 744, 798, 768)},
       {CPoint(154, 352), CPoint(668, 170), CPoint(1182, 352), CPoint(506, 542)},
       CRect(322, 586, 1044, 744),
       CRect(334, 586, 1044, 744),
       CRect(27, 271, 137, 457)},
      {800,
       600,
       TRUE,
       {CRect(0, 176, 27, 405), CRect(286, 0, 515, 27), CRect(776, 176, 800, 405), CRect(286, 576, 515, 600)},
       {CPoint(154, 278), CPoint(385, 170), CPoint(616, 278), CPoint(223, 374)},
       CRect(91, 418, 709, 576),
       CRect(101, 418, 709, 576),
       CRect(27, 197, 137, 383)},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.cx);
    // The flag has to be set before the boards lay themselves out, as the own hand's card step
    // depends on it: 24 pixels on the large table (26 * 24 + 98 = 722 wide), 20 on the small one
    // (26 * 20 + 98 = 618).
    app().SetSmallScreen(c.small);
    gametest::TestTable table(c.cx, c.cy);
    CSeatBoard seats;
    CCardBoard cards;
    cards.InitHandLayout();
    for (int s = 0; s < 4; s++) {
      CRect plate, clock;
      seats.GetSeatRect(s, plate);
      EXPECT_EQ(plate, c.plates[s]) << "plate " << s;
      seats.GetClockRect(s, clock);
      EXPECT_EQ(clock, CRect(c.clocks[s], CSize(30, 24))) << "clock " << s;
    }
    EXPECT_EQ(cards.GetHandRect(3, 27), c.ownHand27);
    // The shift is half a card step and keeps the cards centred. At 1366 the 26 cards run from 334
    // to 334 + 25 * 24 + 98 = 1032, with the middle at 683; 27 cards run from 322 to 1044, with
    // the same middle.
    EXPECT_EQ(cards.GetHandRect(3, 26), c.ownHand26) << "an even count shifts the own hand right";
    EXPECT_EQ(cards.GetHandRect(0, 27), c.leftHand27);
  }
}

// ---- Masked blits -------------------------------------------------------------------------------

TEST_F(Elements, TheMaskedBlitLeavesKeyPixelsAndStretchesWithNearestPixels)
{
  const COLORREF key = RGB(255, 0, 255);
  // The blocks of 2 x 2 pixels cover the whole 26 x 46 picture, alternating between key and
  // orange. Shrunk to half size, each block becomes one pixel, so a nearest-pixel stretch must
  // give a clean chessboard and an averaging one gives mixed colours.
  Canvas src(26, 46, RGB(10, 20, 30));
  for (int y = 0; y < 46; y += 2)
    for (int x = 0; x < 26; x += 2)
      src.dc()->FillSolidRect(x, y, 2, 2, (x / 2 + y / 2) % 2 ? key : RGB(200, 100, 0));

  Canvas plain(40, 60, RGB(1, 2, 3));
  Canvas solid(26, 46, RGB(9, 9, 9));
  // The source is smaller than the destination: (25, 45) is the last pixel the copy may touch and
  // (26, 46) the first beyond it, so a size wrong by one shows here.
  DrawTransparent(plain.dc(), 0, 0, 26, 46, solid.dc(), 0, 0, 26, 46, key);
  EXPECT_EQ(plain.at(25, 45), RGB(9, 9, 9)) << "no key colour: everything copied";
  EXPECT_EQ(plain.at(26, 46), RGB(1, 2, 3));

  Canvas allKey(26, 46, key);
  Canvas keep(26, 46, RGB(1, 2, 3));
  DrawTransparent(keep.dc(), 0, 0, 26, 46, allKey.dc(), 0, 0, 26, 46, key);
  for (int y = 0; y < 46; y += 5)
    for (int x = 0; x < 26; x += 5)
      ASSERT_EQ(keep.at(x, y), RGB(1, 2, 3));

  // A halftone mode left in the destination must not blend key pixels into the picture.
  Canvas half(13, 23, RGB(1, 2, 3));
  half.dc()->SetStretchBltMode(HALFTONE);
  DrawTransparent(half.dc(), 0, 0, 13, 23, src.dc(), 0, 0, 26, 46, key);
  for (int y = 0; y < 23; y++)
    for (int x = 0; x < 13; x++) {
      // Destination pixel (x, y) comes from block (x, y) of the source: an odd sum is a key block
      // and keeps the background, an even one takes the orange.
      COLORREF expected = (x + y) % 2 ? RGB(1, 2, 3) : RGB(200, 100, 0);
      ASSERT_EQ(half.at(x, y), expected) << x << "," << y;
    }
  // A masked blit through a one-bit mask works by setting text and background colours. Black is a
  // new context's text colour, so a change left behind would show here and would tint later text.
  EXPECT_EQ(half.dc()->GetTextColor(), RGB(0, 0, 0)) << "the destination's colours are restored";
}

// ---- Game state box -----------------------------------------------------------------------------

TEST_F(Elements, TheStateBoxKeepsItsRecordAndStatusTests)
{
  CGameInfoBox box;
  // Constructing a box also makes it the one GetGameInfoBox() returns, so a test should have one
  // box alive at a time.
  EXPECT_EQ(GetGameInfoBox(), &box);
  EXPECT_EQ(box.GetFirstChair(), -1);
  box.GetTableInfo().nStatus = GAME_STATUS_THROWING;
  GameStartInfo start{};
  start.nSilverStake = 300;
  start.nFirstThrowTime = 30;
  start.nSecondThrowTime = 15;
  start.nCurrentChair = 2;
  start.nRevealCard = 7;
  for (int i = 0; i < 27; i++)
    start.nHand[i] = i;
  box.SetStartInfo(start);
  // SetStartInfo adds the running bit to the status already there; it does not replace it. The
  // throwing bit set before the call must survive.
  EXPECT_EQ(box.GetStatus(), GAME_STATUS_THROWING | GAME_STATUS_RUNNING);
  EXPECT_TRUE(box.IsVisible());
  EXPECT_EQ(box.GetThrowTime(TRUE), 30);
  EXPECT_EQ(box.GetThrowTime(FALSE), 15);
  EXPECT_EQ(box.GetTableInfo().start.nHand[26], 26);

  // 2000 bytes are fewer than a table record needs and 3000 are more. The short block is refused
  // as a whole: its 0x11 bytes must not reach any field, so the current chair stays 2. The long
  // one is accepted and the bytes after the record do not matter.
  std::vector<BYTE> shortReply(2000, 0x11);
  EXPECT_FALSE(box.SetTableInfoData(shortReply.data(), int(shortReply.size())));
  EXPECT_EQ(box.GetCurrentChair(), 2) << "a short table record changes nothing";
  std::vector<BYTE> longReply(3000, 0);
  GameTableInfo info{};
  info.nStatus = GAME_STATUS_DEALT;
  info.nThrowCount = 4;
  memcpy(longReply.data(), &info, sizeof info);
  EXPECT_TRUE(box.SetTableInfoData(longReply.data(), int(longReply.size())));
  // The dealt bit without the throwing bit gives "dealt, not throwing", and a throw count of 4
  // means the first throw is over.
  EXPECT_TRUE(box.IsDealtNotThrowing());
  EXPECT_FALSE(box.IsFirstThrow());

  box.Reset();
  // "No first chair" is -1, because 0 is a real chair; a reset that merely zeroed the record would
  // name chair 0 as the first.
  EXPECT_EQ(box.GetFirstChair(), -1);
  EXPECT_TRUE(box.IsIdle());
  EXPECT_FALSE(box.IsThrowing() || box.HasGroupToBeat() || box.IsDealtNotThrowing());
  EXPECT_TRUE(box.IsFirstThrow());
  EXPECT_FALSE(box.IsVisible());
}

TEST_F(Elements, TheStakeBoxDrawsDigitsAndReportsItsRealRectangle)
{
  CGameInfoBox box;
  box.LoadImages();
  CSize left = GetBitmapSize(skinppGetBitmapRes("infoleft")), right = GetBitmapSize(skinppGetBitmapRes("inforight"));
  CSize left2 = GetBitmapSize(skinppGetBitmapRes("infoleft2"));
  ASSERT_GT(left.cx, 0);
  ASSERT_GT(right.cx, 0);
  GameStartInfo start{};
  box.SetStartInfo(start);
  CRect zero = box.GetBoxRect();
  // The right edge is a margin of 2, the left picture, 13 pixels for each digit and the right
  // picture. A stake of 0 still takes one digit; 1000 takes four, which is the 52 below.
  EXPECT_EQ(zero.right, 2 + left.cx + 13 + right.cx) << "0 draws one glyph";
  EXPECT_GT(zero.bottom, 2);
  start.nScoreStake = 1000;
  box.SetStartInfo(start);
  EXPECT_EQ(box.GetBoxRect().right, 2 + left.cx + 52 + right.cx);
  // The score stake is still 1000 here, yet the width is that of one digit between the second pair
  // of pictures: a silver stake other than 0 takes precedence over the score stake.
  start.nSilverStake = 5;
  box.SetStartInfo(start);
  EXPECT_EQ(box.GetBoxRect().right, 2 + left2.cx + 13 + GetBitmapSize(skinppGetBitmapRes("inforight2")).cx);

  // A negative score stake draws as 0, inside the same rectangle.
  start.nSilverStake = 0;
  start.nScoreStake = 0;
  box.SetStartInfo(start);
  Canvas a(200, 60), b(200, 60);
  box.Draw(a.dc());
  start.nScoreStake = -40;
  box.SetStartInfo(start);
  EXPECT_EQ(box.GetBoxRect(), zero);
  box.Draw(b.dc());
  // The two canvases start with the same fill and have to match pixel for pixel, so neither a
  // minus sign nor a 4 may be drawn for -40.
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 200; x++)
      ASSERT_EQ(a.at(x, y), b.at(x, y));
  start.nScoreStake = 1000;
  box.SetStartInfo(start);
  Canvas c(200, 60);
  box.Draw(c.dc());
  c.png("stake-box");
  EXPECT_NE(c.at(2 + left.cx + 6, 2 + 8), RGB(0, 64, 0)) << "the first digit is drawn";
}

// ---- Seat board ---------------------------------------------------------------------------------

TEST_F(Elements, GainsAreFlowerSignAndDigits)
{
  char text[24];
  // The letter f is the place of the flower picture. The sign is written for gains too, and a gain
  // of 0 gives an empty text, so there is nothing to draw for it.
  CSeatBoard::FormatGain(12, text, sizeof text);
  EXPECT_STREQ(text, "f+12");
  CSeatBoard::FormatGain(-3, text, sizeof text);
  EXPECT_STREQ(text, "f-3");
  CSeatBoard::FormatGain(0, text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST_F(Elements, CodeNamesAreChosenWhenAPlayerSitsNotWhenTheSeatIsPainted)
{
  app().SetRoomFlags2(ROOM_FLAG2_HIDDEN_TABLE);
  gametest::TestTable table(1366, 768);
  CSeatBoard seats;
  seats.LoadImages();
  // With own chair 0, screen seat 0 is chair 1, which is why the application's record 1 goes with
  // the board's seat 0. The real name is put there first, so the check below proves that seating
  // the player overwrites it.
  snprintf(app().Seats()[1].szName, 32, "%s", "玩家一");
  seats.SetSeated(0, TRUE, "玩家一");
  int index = seats.GetCodeNameIndex(0);
  ASSERT_GE(index, 0);
  ASSERT_LT(index, 20);
  std::string name = seats.GetSeat(0)->szName;
  EXPECT_EQ(name.rfind("代号:", 0), 0u);
  EXPECT_EQ(std::string(app().Seats()[1].szName), name) << "the other panes show the same name";

  Canvas canvas(1366, 768);
  // Twelve seat paintings in a row: if painting chose a name, the index or the name would very
  // likely have changed by the end.
  for (int i = 0; i < 3; i++)
    for (int s = 0; s < 4; s++)
      seats.DrawSeat(canvas.dc(), s);
  EXPECT_EQ(seats.GetCodeNameIndex(0), index) << "painting changes nothing";
  EXPECT_EQ(std::string(seats.GetSeat(0)->szName), name);

  seats.SetSeated(3, TRUE, "自己");
  EXPECT_STREQ(seats.GetSeat(3)->szName, "自己") << "the own seat keeps its own name";
  seats.SetSeated(0, FALSE, nullptr);
  EXPECT_STREQ(seats.GetSeat(0)->szName, "");
  EXPECT_STREQ(app().Seats()[1].szName, "") << "a freed seat empties the record's name too";
}

TEST_F(Elements, StoredCodeNameIndicesOutsideTheTableAreNotUsed)
{
  app().SetRoomFlags2(ROOM_FLAG2_HIDDEN_TABLE);
  // The keys are screen seats. Of the 20 code names, indices 0 to 19 exist, so 55 and -9 are
  // outside and 5 and 2 are good. The unnamed stream is closed at the end of this statement, so
  // the file is complete before LoadCodeNames reads it.
  std::ofstream(m_home.path("vrak.ini"), std::ios::binary) << "[NEWNAMEID]\r\n0=55\r\n1=5\r\n2=-9\r\n3=2\r\n";
  gametest::TestTable table(1366, 768);
  CSeatBoard seats;
  seats.LoadCodeNames();
  EXPECT_EQ(seats.GetCodeNameIndex(1), 5);
  EXPECT_STREQ(seats.GetSeat(1)->szName, GetBuiltInCodeName(5));
  // Seats 0 and 2 had the bad values. Which name they get instead is not fixed, only that the
  // index is inside the table and can be used to read it.
  for (int s : {0, 2}) {
    EXPECT_GE(seats.GetCodeNameIndex(s), 0) << s;
    EXPECT_LT(seats.GetCodeNameIndex(s), 20) << s;
  }
}

TEST_F(Elements, TheClockShowsTwoDigitsClampedToItsRange)
{
  gametest::TestTable table(1366, 768);
  CSeatBoard seats;
  auto draw = [&](int seconds, Canvas& canvas) {
    seats.SetClock(3, seconds, FALSE);
    seats.DrawClock(canvas.dc());
  };
  // Each value has a canvas of its own, as drawing over an earlier clock would mix the two
  // pictures. 150 must look like 99 and -3 like 0.
  Canvas c150(1366, 768), c99(1366, 768), cNeg(1366, 768), c0(1366, 768), c7(1366, 768);
  draw(150, c150);
  draw(99, c99);
  draw(-3, cNeg);
  draw(0, c0);
  draw(7, c7);
  CRect clock;
  seats.GetClockRect(3, clock);
  int changed = 0;
  for (int y = clock.top; y < clock.bottom; y++)
    for (int x = clock.left; x < clock.right; x++) {
      ASSERT_EQ(c150.at(x, y), c99.at(x, y));
      ASSERT_EQ(cNeg.at(x, y), c0.at(x, y));
      changed += c7.at(x, y) != c0.at(x, y);
    }
  EXPECT_GT(changed, 0) << "07 differs from 00 in its second glyph";
  seats.StopClock();
  Canvas none(1366, 768);
  seats.DrawClock(none.dc());
  // The point lies inside the clock's rectangle, so the untouched fill shows that a stopped clock
  // draws nothing, not even its background.
  EXPECT_EQ(none.at(clock.left + 5, clock.top + 10), RGB(0, 64, 0));
}

TEST_F(Elements, SeatPlatesShowNamesCountsAndGains)
{
  gametest::TestTable table(1366, 768);
  CSeatBoard seats;
  CCardBoard cards;
  // The table joins the two boards. No call here gives the seat board a count: the "(3)" in the
  // text of seat 0 comes from the hand set on the card board, and seat 2, without cards, shows its
  // bare name.
  table.pSeats = &seats;
  table.pCards = &cards;
  seats.LoadImages();
  cards.InitHandLayout();
  std::vector<int> hand = padded({card(0, R3), card(1, R5), card(2, R7)});
  cards.SetHand(0, 3, hand.data());
  for (int s = 0; s < 4; s++)
    seats.SetSeated(s, TRUE, s == 3 ? "自己" : "对手");
  seats.SetGain(3, 12);
  seats.SetGain(0, -3);
  // MarkStarted takes a chair and IsStarted a screen seat. With own chair 0, seat 1 is chair 2, so
  // passing 1 to both would mark seat 0 and test another one.
  seats.MarkStarted(CTableElement::SeatToChair(1));
  Canvas canvas(1366, 768);
  for (int s = 0; s < 4; s++)
    seats.DrawSeat(canvas.dc(), s);
  canvas.png("seat-board");
  EXPECT_STREQ(seats.GetSeat(0)->szText, "对手(3)");
  EXPECT_STREQ(seats.GetSeat(2)->szText, "对手");
  EXPECT_TRUE(seats.IsStarted(1));
  seats.MarkStarted(-1);  // no seat: nothing happens
  CRect plate;
  seats.GetSeatRect(3, plate);
  EXPECT_NE(canvas.at(plate.right + 8, (plate.top + plate.bottom) / 2), RGB(0, 64, 0)) << "the flower is drawn";
}

// ---- Card board ---------------------------------------------------------------------------------

class Board : public Elements {
protected:
  // The layouts are computed here and not earlier, because they depend on the table size and on
  // the small-screen flag, which the base SetUp has just reset. They must exist before a test
  // deals cards.
  void SetUp() override
  {
    Elements::SetUp();
    m_cards.InitHandLayout();
    m_cards.InitThrownLayout();
  }
  void deal(std::vector<int> ids)
  {
    std::vector<int> list = padded(ids);
    ASSERT_TRUE(m_cards.SetHand(3, int(ids.size()), list.data()));
  }
  // A short hand does not begin at slot 0 and sorting moves cards, so tests look a card up by its
  // id. The occupied flag is tested too, since an empty slot's number means nothing. The result is
  // -1 when the card is not in the hand.
  int slot_of(int id)
  {
    for (int i = 0; i < 27; i++)
      if (m_cards.GetSlot(3, i)->bOccupied && m_cards.GetSlot(3, i)->nCard == id)
        return i;
    return -1;
  }
  // Returned as a set, so that tests compare which cards are selected without depending on their
  // order in the hand.
  std::set<int> selected()
  {
    int ids[27];
    int n = m_cards.GetSelected(3, ids);
    return std::set<int>(ids, ids + n);
  }
  gametest::TestTable m_table{1366, 768};
  CCardBoard m_cards;
};

TEST_F(Board, AClickWhereCardsOverlapHitsTheRightOne)
{
  std::vector<int> ids;
  for (int i = 0; i < 27; i++)
    ids.push_back(i);
  deal(ids);
  EXPECT_EQ(m_cards.HitTest(10, 40), 0);
  EXPECT_EQ(m_cards.HitTest(30, 40), 1) << "slot 1 overlaps slot 0 from x 24";
  // Coordinates are relative to the hand's rectangle. Slot 26 begins at 24 * 26 = 624 and is 98
  // wide with nothing on top of it, so 721 is its last pixel and 722 is outside the hand.
  EXPECT_EQ(m_cards.HitTest(24 * 26 + 97, 40), 26);
  EXPECT_EQ(m_cards.HitTest(24 * 26 + 98, 40), -1);
  EXPECT_EQ(m_cards.HitTest(10, 10), -1) << "an unselected card sits 26 pixels low";
  m_cards.SetSelected(3, 0, TRUE);
  EXPECT_EQ(m_cards.HitTest(10, 10), 0) << "a raised card is hit at its raised place";
}

TEST_F(Board, FollowingAPairOrTripleCompletesTheSelectionOncePerTurn)
{
  int fives[2] = {card(0, R5), card(1, R5)};
  int nines[3] = {card(0, R9), card(1, R9), card(2, R9)};
  deal({nines[0], nines[1], nines[2], card(3, R3), card(2, RK)});
  m_cards.SetGroupToBeat(fives, 2, CG_PAIR, 2);
  // The second argument tells whether the player leads (TRUE) or follows (FALSE). Following a pair
  // of 5s, a click on a 9 brings in a second 9 to make an answering pair; the third stays down.
  ASSERT_TRUE(m_cards.ClickSlot(slot_of(nines[1]), FALSE));
  EXPECT_EQ(selected().size(), 2u) << "one click selects two 9s";
  EXPECT_EQ(selected().count(nines[1]), 1u);
  EXPECT_TRUE(m_cards.CanThrow(3, FALSE));
  // The board may complete the pair with either of the other 9s, so the test finds out which one
  // was left over before clicking it.
  int third = -1;
  for (int id : nines)
    if (!selected().count(id))
      third = id;
  ASSERT_FALSE(selected().count(third));
  m_cards.ClickSlot(slot_of(third), FALSE);
  EXPECT_EQ(selected().size(), 3u) << "the second click of the turn adds only that card";

  // Following a pair of As: the 9s are lower, so only the clicked one is selected.
  m_cards.SelectAll(3, FALSE);
  // Completing the selection is allowed once a turn, and this flag remembers that it was used.
  // Clearing it stands for a new turn; otherwise the single card below would prove nothing about
  // the aces.
  m_cards.SetFollowUsed(FALSE);
  int aces[2] = {card(0, RA), card(1, RA)};
  m_cards.SetGroupToBeat(aces, 2, CG_PAIR, 2);
  m_cards.ClickSlot(slot_of(nines[0]), FALSE);
  EXPECT_EQ(selected(), std::set<int>{nines[0]});
  EXPECT_FALSE(m_cards.CanThrow(3, FALSE));
  m_cards.ClickSlot(slot_of(nines[0]), FALSE);
  EXPECT_TRUE(selected().empty()) << "a selected card is deselected";
}

TEST_F(Board, LeadingAClickAddsTheTwinWhenPairsRun)
{
  int sevens[2] = {card(0, R7), card(0, R7, 1)};
  int eights[2] = {card(2, R8), card(2, R8, 1)};
  deal({sevens[0], sevens[1], eights[0], eights[1], card(3, RK)});
  m_cards.SelectCards(3, sevens, 2);
  // With a pair of 7s selected, a click on one 8 brings the other, because 7-7-8-8 goes on as a
  // run of pairs.
  m_cards.ClickSlot(slot_of(eights[0]), TRUE);
  EXPECT_EQ(selected(), (std::set<int>{sevens[0], sevens[1], eights[0], eights[1]}));

  m_cards.SelectCards(3, sevens, 2);
  m_cards.ClickSlot(slot_of(card(3, RK)), TRUE);
  EXPECT_EQ(selected(), (std::set<int>{sevens[0], sevens[1], card(3, RK)})) << "no twin: only the card";

  m_cards.SelectAll(3, FALSE);
  m_cards.ClickSlot(slot_of(sevens[1]), TRUE);
  EXPECT_EQ(selected(), (std::set<int>{sevens[0], sevens[1]})) << "with nothing selected a click takes the rank";
}

// The rules read three jokers as a joker bomb, so the bombs button takes them from three on.
TEST_F(Board, TheBombsSelectionTakesTheJokersWhenTheyAreABomb)
{
  // Four jokers and four 3s are two bombs, 8 cards in all; the lone 5 stays down.
  deal({104, 105, 106, 107, card(0, R3), card(1, R3), card(2, R3), card(3, R3), card(0, R5)});
  m_cards.SelectBombs(3);
  EXPECT_EQ(selected().size(), 8u);
  deal({104, 105, 106, card(0, R5)});
  m_cards.SelectBombs(3);
  EXPECT_EQ(selected(), (std::set<int>{104, 105, 106}));
  // Below both limits: two jokers and three 5s are not bombs, as a suit rank needs four cards and
  // the jokers three.
  deal({104, 105, card(0, R5), card(1, R5), card(2, R5)});
  m_cards.SelectBombs(3);
  EXPECT_TRUE(selected().empty());
}

TEST_F(Board, EverySortModeKeepsTheSelection)
{
  std::vector<int> ids = {card(0, R5), 104, card(1, RK), card(2, R3), card(3, RA), card(0, R9), 105, card(1, R7)};
  for (int mode : {SORT_LEFT, SORT_RIGHT, SORT_BY_COUNT}) {
    SCOPED_TRACE(mode);
    deal(ids);
    int picks[3] = {card(1, RK), 104, card(2, R3)};
    m_cards.SelectCards(3, picks, 3);
    m_cards.SortBy(mode);
    // The selection belongs to the card, not to its slot: after a sort the same three ids must be
    // selected wherever they now lie, and the heights checked below must have moved with them.
    EXPECT_EQ(selected(), std::set<int>(picks, picks + 3));
    for (int i = 0; i < 27; i++) {
      const CardSlot* s = m_cards.GetSlot(3, i);
      if (s->bOccupied) {
        EXPECT_EQ(s->y, s->bSelected ? 0 : 26);
      }
    }
  }
  int hand[27];
  m_cards.SortLeft(3);
  m_cards.GetHand(3, hand);
  // SortLeft puts the highest card first: big joker, small joker, ace. SortRight is the reverse,
  // so the big joker is last of the eight. GetHand returns the cards without gaps, hence index 7
  // whatever slots they lie in.
  EXPECT_EQ(hand[0], 105);
  EXPECT_EQ(hand[1], 104);
  EXPECT_EQ(hand[2], card(3, RA));
  m_cards.SortRight(3);
  m_cards.GetHand(3, hand);
  EXPECT_EQ(hand[0], card(2, R3));
  EXPECT_EQ(hand[7], 105);
}

TEST_F(Board, SortingByCountPutsBiggerGroupsFirst)
{
  deal({card(0, R3), card(0, R7), card(1, RK), 104, card(1, R7), card(2, RK), card(2, R7), card(0, RA), card(3, R7),
        106, card(3, RK)});
  m_cards.SortByCount(3);
  int hand[27];
  int n = m_cards.GetHand(3, hand);
  std::vector<int> keys;
  for (int i = 0; i < n; i++)
    keys.push_back(CCardBoard::RankKey(hand[i]));
  // Four 7s, three kings, two small jokers, then the single cards. Group size goes before rank, so
  // the 7s come before the kings; between groups of one size the higher rank leads, ace before 3.
  // Both small jokers have the key 15, above the suit ranks.
  EXPECT_EQ(keys, (std::vector<int>{R7, R7, R7, R7, RK, RK, RK, 15, 15, RA, R3}));
}

TEST_F(Board, OutsideListsAreRefusedAndHandsStayInsideTheirSlots)
{
  std::vector<int> ids = padded({1, 2, 3});
  EXPECT_FALSE(m_cards.SetHand(3, 40, ids.data())) << "a count of 40";
  EXPECT_FALSE(m_cards.SetHand(7, 3, ids.data())) << "a seat of 7";
  EXPECT_FALSE(m_cards.SetHand(-1, 3, ids.data())) << "a chair without a seat";
  // The first id of this list is good and the second is not. The hand still counts 0 cards
  // afterwards, so a refused list leaves no part of itself behind.
  std::vector<int> bad = padded({1, 200, 3});
  EXPECT_FALSE(m_cards.SetHand(3, 3, bad.data())) << "a card id of 200";
  EXPECT_FALSE(m_cards.SetThrown(0, 40, ids.data()));
  EXPECT_FALSE(m_cards.SetThrown(1, 3, bad.data()));
  EXPECT_EQ(m_cards.CountCards(3), 0);

  // A list longer than its count still lands inside the hand.
  std::vector<int> full;
  for (int i = 0; i < 27; i++)
    full.push_back(i);
  // A count of 0 would place the first card in the middle of the slots, and 27 cards from there
  // would run past the end; all 27 must be stored all the same.
  ASSERT_TRUE(m_cards.SetHand(0, 0, full.data()));
  EXPECT_EQ(m_cards.CountCards(0), 27);
  std::vector<int> five = padded({10, 11, 12, 13, 14});
  ASSERT_TRUE(m_cards.SetHand(1, 3, five.data()));
  EXPECT_EQ(m_cards.CountCards(1), 5);
  // The count chooses the first slot and the list decides how many cards are stored. A count of 3
  // starts at (27 - 3) / 2 = 12, and the five ids fill slots 12 to 16.
  EXPECT_EQ(m_cards.GetSlot(1, 12)->nCard, 10);

  // Face-down placeholders filled in: at most 27 ids, from the first occupied slot.
  std::vector<int> zeros = padded({0, 0, 0});
  m_cards.SetHand(2, 3, zeros.data());
  std::vector<int> many(64, 50);
  EXPECT_TRUE(m_cards.SetHandIds(2, many.data(), 64));
  EXPECT_EQ(m_cards.GetSlot(2, 26)->nCard, 50);
  // SetHandIds writes numbers into the slots, up to the last one, without marking any as occupied:
  // slot 26 has the id 50, but the hand still has its three cards.
  EXPECT_EQ(m_cards.CountCards(2), 3);
}

TEST_F(Board, TheOwnHandsFacesAreDrawnAtTheirRectangles)
{
  std::vector<int> ids;
  for (int i = 0; i < 27; i++)
    ids.push_back(i * 4);
  deal(ids);
  m_cards.SetSelected(3, 5, TRUE);
  int thrown[3] = {card(0, R9), card(1, R9), card(2, R9)};
  m_cards.SetThrown(1, 3, thrown);
  Canvas canvas(1366, 768);
  m_cards.DrawHand(canvas.dc(), 3);
  m_cards.DrawThrown(canvas.dc(), 1);
  canvas.png("card-board");

  CxImage face;
  char path[128];
  // The last card has no other on top, so nearly its whole face can be compared. The picture's
  // number comes from FaceIndex, which is not the card id.
  int last = ids[26];
  snprintf(path, sizeof path, "%s/skins/skin1/Card/98x132/Card%02d.png", VRAK_SOURCE_DIR, CCardBoard::FaceIndex(last));
  ASSERT_TRUE(face.Load(path, CXIMAGE_FORMAT_PNG));
  Canvas alone(98, 132);
  face.Draw(alone.dc()->GetSafeHdc(), 0, 0);
  CRect r = m_cards.GetHandRect(3);
  int x0 = r.left + m_cards.GetSlot(3, 26)->x, y0 = r.top + 26;
  // Where the picture is transparent (its rounded corners) the card beneath shows.
  for (int y = 6; y < 126; y += 3)
    for (int x = 6; x < 92; x += 3)
      if (alone.at(x, y) != RGB(0, 64, 0)) {
        ASSERT_EQ(canvas.at(x0 + x, y0 + y), alone.at(x, y)) << x << "," << y;
      }
  // The raised card's visible strip is its own face, 26 pixels up.
  CxImage raised;
  snprintf(path, sizeof path, "%s/skins/skin1/Card/98x132/Card%02d.png", VRAK_SOURCE_DIR,
           CCardBoard::FaceIndex(ids[5]));
  ASSERT_TRUE(raised.Load(path, CXIMAGE_FORMAT_PNG));
  Canvas alone5(98, 132);
  raised.Draw(alone5.dc()->GetSafeHdc(), 0, 0);
  for (int y = 6; y < 126; y += 4)
    for (int x = 6; x < 24; x += 4)
      if (alone5.at(x, y) != RGB(0, 64, 0)) {
        // Slot 5 starts at 5 * 24 = 120, and slot 6 covers it from 24 pixels further on, so just
        // that strip is compared. No 26 is added to y because the card is raised.
        ASSERT_EQ(canvas.at(r.left + 120 + x, r.top + y), alone5.at(x, y));
      }
  CRect row = m_cards.GetThrownCardsRect(1);
  // Three small cards 82 wide, each 18 pixels after the one before: 82 + 2 * 18 = 118. The row is
  // centred on the table, 1366 / 2 = 683.
  EXPECT_EQ(row.Width(), 82 + 36);
  EXPECT_EQ(row.CenterPoint().x, 683);
}

// The pictures of the skin, turned as the side hands show them.
const CxImage& picture(bool big, int face, int turn)
{
  // Loaded and turned pictures are kept, since the comparison draws hundreds of cards. The turn is
  // part of the key because turning changes the stored image itself. References to map elements
  // stay valid when others are added, so the returned one may be held.
  static std::map<std::tuple<bool, int, int>, CxImage> pictures;
  CxImage& p = pictures[{big, face, turn}];
  if (!p.IsValid()) {
    char path[160];
    const char* size = big ? "98x132" : "82x110";
    if (face >= 0)
      snprintf(path, sizeof path, "%s/skins/skin1/Card/%s/Card%02d.png", VRAK_SOURCE_DIR, size, face);
    else
      snprintf(path, sizeof path, "%s/skins/skin1/Card/%s/CardBack.png", VRAK_SOURCE_DIR, size);
    EXPECT_TRUE(p.Load(path, CXIMAGE_FORMAT_PNG)) << path;
    if (turn == 1)
      p.RotateRight();
    else if (turn == 2)
      p.Rotate180();
    else if (turn == 3)
      p.RotateLeft();
  }
  return p;
}

// The board drawn the plain way: every card whole, hands, rows and deck in the board's order.
void draw_every_card_whole(CCardBoard& cards, CDC* dc, int W, int H)
{
  HDC hdc = dc->GetSafeHdc();
  for (int s = 0; s < 4; s++) {
    CRect r = cards.GetHandRect(s);
    for (int k = 0; k < 27; k++) {
      // The top hand is drawn from slot 26 down, so its lower slots lie on top; the other hands go
      // upwards. Later cards cover earlier ones, so a different order would change the overlaps.
      const CardSlot* slot = cards.GetSlot(s, s == 1 ? 26 - k : k);
      if (!slot->bOccupied)
        continue;
      bool up = (s == 1 ? cards.IsFaceUp(1) : slot->bFaceUp) && CCardBoard::FaceIndex(slot->nCard) >= 0;
      int face = up ? CCardBoard::FaceIndex(slot->nCard) : -1;
      // Turn 1 is a quarter to the right for the left hand, 3 a quarter to the left for the right
      // hand. At the top just the backs are turned, by a half; faces shown there stay upright, as
      // do the own cards.
      int turn = s == 0 ? 1 : s == 2 ? 3 : s == 1 && !up ? 2 : 0;
      picture(s == 3, face, turn).Draw(hdc, r.left + slot->x, r.top + slot->y);
    }
  }
  for (int s = 0; s < 4; s++) {
    CRect r = cards.GetThrownRect(s);
    for (int k = 0; k < 27; k++) {
      // The right player's row is also drawn from its last slot down; a thrown card without a face
      // picture is left out, not shown as a back.
      const CardSlot* slot = cards.GetThrownSlot(s, s == 2 ? 26 - k : k);
      if (slot->bOccupied && CCardBoard::FaceIndex(slot->nCard) >= 0)
        picture(false, CCardBoard::FaceIndex(slot->nCard), 0).Draw(hdc, r.left + slot->x, r.top + slot->y);
    }
  }
  int left = W / 2 - 86, top = H / 2 - CTableElement::GetSideShift() - 81;
  // Drawn from the last slot to the first, so that slot 0 ends on top of the deck.
  for (int i = DECK_SLOTS - 1; i >= 0; i--) {
    const CardSlot* slot = cards.GetDeckSlot(i);
    if (!slot->bOccupied)
      continue;
    int face = slot->bFaceUp ? CCardBoard::FaceIndex(slot->nCard) : -1;
    picture(false, face, 0).Draw(hdc, left + slot->x, top + slot->y);
  }
}

TEST_F(Board, HandsRowsAndTheDeckLookTheSameAsEveryCardDrawnWhole)
{
  // One board to compare. An empty pair of braces for an array means zeros or false, so it reads
  // as no thrown cards or hands face down; for raised, 0 is a real slot and -1 has to be written
  // for none.
  struct Case {
    const char* what;
    int count[4];    // cards in each hand
    bool faceUp[4];  // the side and top hands shown
    bool packed;     // the side and top hands packed
    int raised[4];   // own slots selected, -1 for none
    int thrown[4];   // cards in each row
    bool deck;
  };
  const Case cases[] = {
      {"full hands, the own one with raised cards", {27, 27, 27, 27}, {}, true, {5, 6, 10, 26}, {}, false},
      {"every hand face up and spread", {27, 27, 27, 27}, {true, true, true, true}, false, {0, 13, -1, -1}, {}, false},
      {"short hands, rows on the table",
       {9, 14, 3, 20},
       {true, false, true, true},
       true,
       {1, 2, 3, 19},
       {5, 1, 8, 3},
       false},
      {"a lone card each, the deck out",
       {1, 1, 1, 1},
       {false, true, false, true},
       false,
       {0, -1, -1, -1},
       {2, 2, 2, 2},
       true},
  };
  const int W = 1366, H = 768;
  for (const Case& c : cases) {
    CCardBoard cards;
    cards.InitHandLayout();
    cards.InitThrownLayout();
    cards.InitDeckLayout();
    for (int s = 0; s < 4; s++) {
      std::vector<int> ids;
      // 7 and 108 have no common factor, so the ids of one hand are all different, and the seat's
      // offset gives each hand another start. Seat 3 begins 87, 94, 101, 0. The rows below use a
      // step of 5 in the same way.
      for (int i = 0; i < c.count[s]; i++)
        ids.push_back((i * 7 + s * 29) % 108);
      std::vector<int> list = padded(ids);
      ASSERT_TRUE(cards.SetHand(s, c.count[s], list.data())) << c.what;
      if (s != 3) {
        cards.SetHandSpacing(s, c.packed);
        cards.SetFaceDown(s, !c.faceUp[s]);
      }
      std::vector<int> row;
      for (int i = 0; i < c.thrown[s]; i++)
        row.push_back((i * 5 + s * 13 + 50) % 108);
      std::vector<int> rowList = padded(row);
      ASSERT_TRUE(cards.SetThrown(s, c.thrown[s], rowList.data())) << c.what;
    }
    // Some listed slots are empty on purpose: the short own hand of 20 cards starts at slot 3, so
    // 1 and 2 have nothing to raise.
    for (int slot : c.raised)
      if (slot >= 0 && cards.GetSlot(3, slot)->bOccupied)
        cards.SetSelected(3, slot, TRUE);
    if (c.deck)
      cards.ShowDeck();
    // Hands, rows and deck are painted in the same order as in draw_every_card_whole, because
    // later ones may cover earlier ones. Both canvases start with the same fill, so any difference
    // comes from the drawing.
    Canvas board(W, H), whole(W, H);
    for (int s = 0; s < 4; s++)
      cards.DrawHand(board.dc(), s);
    for (int s = 0; s < 4; s++)
      cards.DrawThrown(board.dc(), s);
    cards.DrawDeck(board.dc());
    draw_every_card_whole(cards, whole.dc(), W, H);
    // The search stops after five differing pixels, as one misplaced card could otherwise report
    // thousands of failures.
    int differing = 0;
    for (int y = 0; y < H && differing < 5; y++)
      for (int x = 0; x < W && differing < 5; x++)
        if (board.at(x, y) != whole.at(x, y)) {
          differing++;
          ADD_FAILURE() << c.what << ": " << x << "," << y;
        }
    if (&c == &cases[0])
      board.png("card-board-hands");
    if (&c == &cases[2])
      board.png("card-board-rows");
  }
}
}  // namespace

namespace {

// The hint and the robot's choices for the own hand; the opponent at seat 0 holds 20 cards.
class Hints : public Board {
protected:
  // The other three hands are placeholders: the same id twenty times, there for the number of
  // cards and not for their faces.
  void SetUp() override
  {
    Board::SetUp();
    std::vector<int> others = padded(std::vector<int>(20, 0));
    m_cards.SetHand(0, 20, others.data());
    m_cards.SetHand(1, 20, others.data());
    m_cards.SetHand(2, 20, others.data());
  }
  void facing(std::vector<int> ids, int type)
  {
    std::vector<int> list = padded(ids);
    m_cards.SetGroupToBeat(list.data(), int(ids.size()), type, 0);
  }
  // FALSE asks for a first hint. TRUE says the selected cards could be thrown already, so when
  // following, the hint moves on to the next bigger answer.
  std::set<int> hint(BOOL bThrowEnabled)
  {
    EXPECT_TRUE(m_cards.Hint(bThrowEnabled));
    return selected();
  }
};

const int R4 = 2, R6 = 4, R10 = 8, RJ = 9, RQ = 10, R2 = 13;

TEST_F(Hints, LeadingTheHintOffersTheLowestRankHeldOneToThreeTimesElseTheLowestRank)
{
  deal({card(0, R3), card(0, R4), card(1, R4), card(0, R5), card(1, R5), card(2, R5), card(0, R7), card(1, R7),
        card(2, R7), card(3, R7)});
  int out[27];
  // Ranks 3, 4, 5 and 7 are held one, two, three and four times. The 3 is the lowest of those held
  // up to three times, so it is led alone.
  EXPECT_EQ(m_cards.LeadChoice(out), 1);
  EXPECT_EQ(out[0], card(0, R3));
  EXPECT_EQ(hint(FALSE), (std::set<int>{card(0, R3)})) << "the whole hand is no group";

  std::vector<int> bombs = {card(0, R7), card(1, R7), card(2, R7), card(3, R7),
                            card(0, R8), card(1, R8), card(2, R8), card(3, R8)};
  std::vector<int> hand = padded(bombs);
  // Both ranks are held four times, so no rank is held one to three times and the lowest rank goes
  // out as it is: the four 7s.
  EXPECT_EQ(CCardBoard::LowestGroup(hand.data(), out), 4);
  EXPECT_EQ(std::set<int>(out, out + 4), (std::set<int>{card(0, R7), card(1, R7), card(2, R7), card(3, R7)}));

  deal({card(0, R9), card(1, R9)});
  EXPECT_EQ(hint(FALSE), (std::set<int>{card(0, R9), card(1, R9)})) << "a hand that is one group goes whole";
}

TEST_F(Hints, AnAnswerBreaksABombWhenItTakesABombsRankAStraightWhenItTakesTwo)
{
  // The 9s and 10s are bombs and the other ranks single cards. The straight from 5 to 9 takes one
  // card from one bomb, which is accepted; 9 to K takes from both, which is not. Taking all four
  // 9s uses the bomb and does not break it.
  std::vector<int> hand =
      padded({card(0, R9), card(1, R9), card(2, R9), card(3, R9), card(0, R10), card(1, R10), card(2, R10),
              card(3, R10), card(0, RJ), card(0, RQ), card(0, RK), card(0, R8), card(0, R7)});
  struct Case {
    const char* name;
    std::vector<int> answer;
    BOOL breaks;
  } cases[] = {
      {"a single of a bomb's rank", {card(0, R9)}, TRUE},
      {"a single of another rank", {card(0, RK)}, FALSE},
      {"a straight through one bomb rank",
       {card(0, R7), card(0, R8), card(0, R9), card(0, R6, 1), card(0, R5, 1)},
       FALSE},
      {"a straight through two bomb ranks", {card(0, R9), card(0, R10), card(0, RJ), card(0, RQ), card(0, RK)}, TRUE},
      {"the bomb itself", {card(0, R9), card(1, R9), card(2, R9), card(3, R9)}, FALSE},
  };
  for (const Case& c : cases) {
    std::vector<int> answer = padded(c.answer);
    EXPECT_EQ(CCardBoard::BreaksBomb(hand.data(), answer.data()), c.breaks) << c.name;
  }
}

TEST_F(Hints, PressedAgainTheHintOffersTheNextBiggerAnswerSkippingBombsAndStartsOverAfterTheBiggest)
{
  deal({card(0, R5), card(1, R8), card(2, RK), card(0, R9), card(1, R9), card(2, R9), card(3, R9)});
  facing({card(3, R3)}, CG_SINGLE);
  std::vector<std::set<int>> offered;
  offered.push_back(hint(FALSE));
  // The first hint passes FALSE, and these four presses pass TRUE with the previous answer still
  // selected, so the choices go 5, 8, K, the four 9s, and then 5 again.
  for (int press = 0; press < 4; press++)
    offered.push_back(hint(TRUE));
  EXPECT_EQ(offered[0], (std::set<int>{card(0, R5)}));
  EXPECT_EQ(offered[1], (std::set<int>{card(1, R8)}));
  EXPECT_EQ(offered[2], (std::set<int>{card(2, RK)})) << "a single 9 would break the bomb: skipped";
  EXPECT_EQ(offered[3], (std::set<int>{card(0, R9), card(1, R9), card(2, R9), card(3, R9)})) << "the bomb itself";
  EXPECT_EQ(offered[4], (std::set<int>{card(0, R5)})) << "after the biggest the smallest again";
}

TEST_F(Hints, TheAutomaticPassComesOnlyWithFewerCardsThanTheGroupAndFewerThanThree)
{
  std::vector<int> bomb5 = {card(0, R6), card(1, R6), card(2, R6), card(3, R6), card(0, R6, 1)};
  std::vector<int> bomb6 = bomb5;
  bomb6.push_back(card(1, R6, 1));
  struct Case {
    const char* name;
    std::vector<int> hand;
    std::vector<int> group;
    int type;
    // The expected result: 0 when the hand has an answer, 1 when it has none but the player still
    // passes by hand, 2 when the pass is automatic. Two cards against six give 2; three cards
    // against six give 1, because three is not fewer than three.
    int check;
  } cases[] = {
      {"two cards facing a bomb of six", {card(0, R2), card(1, R2)}, bomb6, CG_BOMB, 2},
      {"three jokers beat a bomb of five", {104, 105, 106}, bomb5, CG_BOMB, 0},
      {"three jokers only tie a bomb of six", {104, 105, 106}, bomb6, CG_BOMB, 1},
      {"three cards that cannot answer", {card(0, R3), card(0, R4), card(0, R5)}, bomb6, CG_BOMB, 1},
      {"a pair of 2s answers a pair of As",
       {card(0, R2), card(1, R2), card(0, R3)},
       {card(0, RA), card(1, RA)},
       CG_PAIR,
       0},
  };
  for (const Case& c : cases) {
    deal(c.hand);
    facing(c.group, c.type);
    EXPECT_EQ(m_cards.AutoPassCheck(), c.check) << c.name;
  }
}

}  // namespace
