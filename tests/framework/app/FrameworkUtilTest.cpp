/*
 * Checks the framework's free helper functions against small fixed inputs: wealth titles, colour
 * and address texts, the machine id, the hall's folders, drawing and measuring. The id and folder
 * tests first build a TestFolders tree, since the helpers read and write an ini file in its system
 * folder. The id tests also replace the source of adapter addresses and put it back with nullptr
 * straight after the calls, so that no later test sees the fake one. The drawing tests paint into
 * Surface objects and read single pixels back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestFolders.h"
#include "framework/FrameworkUtil.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

// The thresholds start at 100 and double: 1600 is 100 times 2 to the 4th, and the last, 26214400,
// is 100 times 2 to the 18th. Several cases sit one below a threshold and on it, to catch an
// off-by-one comparison.
TEST(WealthTitle, FollowsTheDoublingThresholds)
{
  struct Case {
    int silver;
    const char* title;
  };
  const Case cases[] = {{-1, "负债"},           {0, "待业"},
                        {99, "待业"},           {100, "临时工"},
                        {199, "临时工"},        {200, "合同工"},
                        {1600, "主管"},         {26214399, "超级大富豪"},
                        {26214400, "世界首富"}, {0x7FFFFFFF, "世界首富"}};
  for (const Case& c : cases) {
    CString title;
    GetWealthTitle(c.silver, title);
    EXPECT_STREQ(title, c.title) << c.silver;
  }
}

// Empty and null text give the default whole; its parts are never mixed in. "7 9" becomes 7, 9, 9,
// and runs of blanks count as one separator.
TEST(ParseRgb, ReadsOneToThreeNumbersAndRepeatsTheLast)
{
  const COLORREF def = RGB(1, 2, 3);
  EXPECT_EQ(ParseRgb("", def), def);
  EXPECT_EQ(ParseRgb(nullptr, def), def);
  EXPECT_EQ(ParseRgb("0 128 255", def), RGB(0, 128, 255));
  EXPECT_EQ(ParseRgb("10  20   30", def), RGB(10, 20, 30));
  EXPECT_EQ(ParseRgb("7", def), RGB(7, 7, 7));
  EXPECT_EQ(ParseRgb("7 9", def), RGB(7, 9, 9));
}

// The scheme is recognised in either letter case and left as written. An empty address still gets
// the bare prefix.
TEST(PrefixHttp, LeavesWebAddressesAloneAndPrefixesTheRest)
{
  EXPECT_STREQ(PrefixHttp("www.example.org/a"), "http://www.example.org/a");
  EXPECT_STREQ(PrefixHttp("HTTP://x.org"), "HTTP://x.org");
  EXPECT_STREQ(PrefixHttp("https://secure.example.org/"), "https://secure.example.org/");
  EXPECT_STREQ(PrefixHttp("HTTPS://x.org"), "HTTPS://x.org");
  EXPECT_STREQ(PrefixHttp(""), "http://");
}

// Only the space character counts as a blank: the tab stays, and it also shields what lies on its
// inner side.
TEST(TrimSpaces, RemovesBlanksOnlyAtBothEnds)
{
  char text[] = "  a b \t  ";
  EXPECT_STREQ(TrimSpaces(text), "a b \t");
  char blanks[] = "   ";
  EXPECT_STREQ(TrimSpaces(blanks), "");
  CString s = " \tx ";
  EXPECT_STREQ(TrimSpaces(s), "\tx");
}

// Stand for the adapter query: each fills the buffer with six bytes per adapter and returns how
// many it found.
int NoAdapters(BYTE*, int) { return 0; }
int OneAdapter(BYTE* out, int)
{
  const BYTE mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
  std::memcpy(out, mac, 6);
  return 1;
}

// The first call makes a 30-character id and writes it to the ini; the second must give the same
// one. Without the write, each call could give a new id.
TEST(MachineId, WithoutAdaptersAStoredIdIsMadeOnceAndKept)
{
  testutil::TestFolders folders;
  framework::set_address_source(NoAdapters);
  char first[32], second[32];
  GetMachineId(first);
  GetMachineId(second);
  framework::set_address_source(nullptr);
  EXPECT_EQ(std::strlen(first), 30u);
  EXPECT_STREQ(first, second);
  EXPECT_NE(folders.read("system/hxqe.ini").find(first), std::string::npos);
}

TEST(MachineId, AStoredIdIsTrimmedAndUsed)
{
  testutil::TestFolders folders;
  folders.write_hall_ini("UniqueID=  abc123  \r\n");
  framework::set_address_source(NoAdapters);
  char id[32];
  GetMachineId(id);
  framework::set_address_source(nullptr);
  EXPECT_STREQ(id, "abc123");
}

// The six address bytes give 12 hex digits, and zeros fill the rest up to 31, which with the
// terminator takes the whole 32-byte buffer.
TEST(MachineId, TheAdaptersAddressesGiveThirtyOneHexDigits)
{
  testutil::TestFolders folders;
  framework::set_address_source(OneAdapter);
  char id[32];
  GetMachineId(id);
  framework::set_address_source(nullptr);
  EXPECT_STREQ(id, "001a2b3c4d5e0000000000000000000");
}

// The empty answers come first on purpose: once the ini is written, the same calls must see it, so
// an empty result may not be kept.
TEST(HallFolders, ComeFromTheHallsIniInTheSystemFolder)
{
  testutil::TestFolders folders;
  EXPECT_STREQ(GetHallExePath(), "");
  EXPECT_STREQ(GetHallDir(), "");
  folders.write_hall_ini();
  std::string hall = folders.windows("hall") + "\\";
  EXPECT_STREQ(GetHallDir(), hall.c_str());
  EXPECT_STREQ(GetDomainDatPath(), (hall + "Share\\advert\\domain.dat").c_str());
  EXPECT_STREQ(GetExeDir(), (folders.windows("home") + "\\").c_str());
}

// A 32-bit memory surface with its own DC.
struct Surface {
  HDC dc = NULL;
  HBITMAP bitmap = NULL;
  HGDIOBJ old = NULL;
  CDC cdc;
  Surface(int w, int h, COLORREF fill)
  {
    dc = CreateCompatibleDC(NULL);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, with row 0 first in memory.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
    // The DC's original bitmap is kept, because ours cannot be deleted while it is selected.
    old = SelectObject(dc, bitmap);
    RECT r{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    cdc.Attach(dc);
  }
  ~Surface()
  {
    // Detach comes first: the CDC member is destroyed after this body and would otherwise delete a
    // DC that is already gone.
    cdc.Detach();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void set(int x, int y, COLORREF c) { SetPixel(dc, x, y, c); }
  COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
};

// The source lands at offset (1, 1), so its red (0, 0) shows at (1, 1) and its blue (2, 1) at (3,
// 2). Where the source holds the key, the grey stays.
TEST(TransparentBlt, CopiesAllButTheKeyColour)
{
  const COLORREF key = RGB(255, 0, 255), red = RGB(200, 10, 10), blue = RGB(10, 10, 200), grey = RGB(90, 90, 90);
  Surface src(3, 2, key);
  src.set(0, 0, red);
  src.set(2, 1, blue);
  Surface dst(5, 4, grey);
  ASSERT_TRUE(TransparentBlt(&dst.cdc, 1, 1, 3, 2, &src.cdc, 0, 0, key));
  EXPECT_EQ(dst.at(1, 1), red);
  EXPECT_EQ(dst.at(3, 2), blue);
  EXPECT_EQ(dst.at(2, 1), grey);
  EXPECT_EQ(dst.at(1, 2), grey);
  EXPECT_EQ(dst.at(0, 0), grey);
  EXPECT_EQ(dst.at(4, 3), grey);
}

TEST(TileBitmap, TilesOnTheBitmapsGridAndFillsWithoutABitmap)
{
  // A 2x2 bitmap: its left column red, right column blue.
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0);
  Surface tile(2, 2, red);
  tile.set(1, 0, blue);
  tile.set(1, 1, blue);
  HBITMAP bitmap = (HBITMAP)SelectObject(tile.dc, CreateBitmap(1, 1, 1, 1, NULL));
  Surface dst(6, 3, green);
  // The rectangle starts at an odd x, so its first column is the bitmap's right column.
  TileBitmap(&dst.cdc, CRect(1, 0, 5, 2), bitmap, RGB(0, 0, 0));
  // The grid starts at the destination's origin, not at the rectangle: x = 1 takes column 1 % 2 =
  // 1, blue, and x = 4 takes column 0, red.
  EXPECT_EQ(dst.at(1, 0), blue);
  EXPECT_EQ(dst.at(2, 0), red);
  EXPECT_EQ(dst.at(3, 1), blue);
  EXPECT_EQ(dst.at(4, 1), red);
  EXPECT_EQ(dst.at(0, 0), green);
  EXPECT_EQ(dst.at(5, 0), green);
  EXPECT_EQ(dst.at(1, 2), green);
  TileBitmap(&dst.cdc, CRect(0, 2, 6, 3), NULL, RGB(9, 9, 9));
  EXPECT_EQ(dst.at(3, 2), RGB(9, 9, 9));
  // Puts the tile back, so that Surface's destructor finds its own bitmap, and deletes the 1x1 one
  // that comes out.
  DeleteObject(SelectObject(tile.dc, bitmap));
}

// The right end is exclusive: from 1 to 4 paints x = 1, 2 and 3 on row 1 and leaves 4 white.
TEST(DrawHLine, DrawsOnePixelRow)
{
  Surface dst(6, 3, RGB(255, 255, 255));
  DrawHLine(&dst.cdc, RGB(1, 2, 3), 1, 4, 1);
  EXPECT_EQ(dst.at(1, 1), RGB(1, 2, 3));
  EXPECT_EQ(dst.at(3, 1), RGB(1, 2, 3));
  EXPECT_EQ(dst.at(4, 1), RGB(255, 255, 255));
  EXPECT_EQ(dst.at(2, 0), RGB(255, 255, 255));
  EXPECT_EQ(dst.at(2, 2), RGB(255, 255, 255));
}

}  // namespace

namespace {

TEST(GetTextSize, MeasuresWithTheFontAndPutsTheOldOneBack)
{
  Surface dst(10, 10, RGB(255, 255, 255));
  // A height of -40 asks for characters 40 pixels high, which is why the measured height must be
  // at least 40.
  CFont big;
  big.CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
  HGDIOBJ before = GetCurrentObject(dst.dc, OBJ_FONT);
  CSize withFont, plain;
  GetTextSize(withFont, &dst.cdc, &big, "银子ab");
  GetTextSize(plain, &dst.cdc, nullptr, "银子ab");
  EXPECT_EQ(GetCurrentObject(dst.dc, OBJ_FONT), before);
  EXPECT_GE(withFont.cy, 40);
  EXPECT_GT(withFont.cx, plain.cx);
}

TEST(ScaleDpi, ScalesByTheScreensPixelsPerInch)
{
  HDC screen = GetDC(NULL);
  int dx = GetDeviceCaps(screen, LOGPIXELSX), dy = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(NULL, screen);
  // Multiplying before dividing keeps the fraction until the end: at 120 pixels per inch 100
  // becomes 125, while 120 / 96 alone would round to 1.
  EXPECT_EQ(ScaleDpiX(100), 100 * dx / 96);
  EXPECT_EQ(ScaleDpiY(12), 12 * dy / 96);
  EXPECT_STREQ(IntToString(-42), "-42");
}

}  // namespace
