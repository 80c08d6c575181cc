// The compiler's output for tests/rc/data/all.rc, read back through the kernel's resource calls.
// Expected bytes are written from the documented formats, field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DialogControls.h"
#include "win/kernel.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes resource(LPCSTR name, LPCSTR type)
{
  HRSRC found = FindResource(NULL, name, type);
  if (!found)
    return {};
  HGLOBAL loaded = LoadResource(NULL, found);
  const uint8_t* p = static_cast<const uint8_t*>(LockResource(loaded));
  return Bytes(p, p + SizeofResource(NULL, found));
}

Bytes file(const std::string& name)
{
  std::ifstream in(std::string(VRAK_RC_DATA) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian pieces of an expected template.
void w16(Bytes& b, uint16_t v)
{
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void w32(Bytes& b, uint32_t v)
{
  w16(b, uint16_t(v));
  w16(b, uint16_t(v >> 16));
}
void wtext(Bytes& b, std::u16string s)
{
  for (char16_t c : s)
    w16(b, c);
  w16(b, 0);
}

uint16_t r16(const Bytes& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t r32(const Bytes& b, size_t at) { return r16(b, at) | uint32_t(r16(b, at + 2)) << 16; }

TEST(ResourceCompiler, WritesADialogTemplateByteForByte)
{
  Bytes e;
  w16(e, 1), w16(e, 0xFFFF), w32(e, 0), w32(e, 0x80);  // version, signature, help id, WS_EX_TOOLWINDOW
  w32(e, 0x80C800C0);                                  // DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU + DS_SETFONT
  w16(e, 3), w16(e, 10), w16(e, 20), w16(e, 100), w16(e, 50);
  w16(e, 0), w16(e, 0);  // no menu, no class
  wtext(e, u"设置");
  w16(e, 9), w16(e, 700), e.push_back(1), e.push_back(0x86);
  wtext(e, u"宋体");
  ASSERT_EQ(e.size(), 48u);
  // LTEXT: WS_CHILD|WS_VISIBLE|WS_GROUP|SS_LEFT, IDC_STATIC, the static atom.
  w32(e, 0), w32(e, 0), w32(e, 0x50020000);
  w16(e, 1), w16(e, 2), w16(e, 3), w16(e, 4), w32(e, 0xFFFFFFFF);
  w16(e, 0xFFFF), w16(e, 0x82), wtext(e, u"a\tb"), w16(e, 0);
  e.push_back(0), e.push_back(0);  // to the next DWORD
  // PUSHBUTTON: its WS_TABSTOP taken away by NOT, BS_FLAT added, an extended style.
  w32(e, 0), w32(e, 0x200), w32(e, 0x50008000);
  w16(e, 5), w16(e, 6), w16(e, 7), w16(e, 8), w32(e, 1);
  w16(e, 0xFFFF), w16(e, 0x80), wtext(e, u"确定"), w16(e, 0);
  // CONTROL of a class by name.
  w32(e, 0), w32(e, 0), w32(e, 0x50000004);
  w16(e, 9), w16(e, 10), w16(e, 11), w16(e, 12), w32(e, 3);
  wtext(e, u"RichEdit20A"), wtext(e, u""), w16(e, 0);
  EXPECT_EQ(resource(MAKEINTRESOURCE(40500), RT_DIALOG), e);
}

TEST(ResourceCompiler, WritesAMenuTemplateByteForByte)
{
  Bytes e;
  w16(e, 0), w16(e, 0);                            // MENUITEMTEMPLATEHEADER
  w16(e, 0x0010), wtext(e, u"&F");                 // POPUP, not the last top-level item
  w16(e, 0x0008), w16(e, 100), wtext(e, u"新");    // CHECKED
  w16(e, 0), w16(e, 0), wtext(e, u"");             // SEPARATOR
  w16(e, 0x0090), wtext(e, u"子");                 // the popup's last item: POPUP | MF_END
  w16(e, 0x0081), w16(e, 101), wtext(e, u"x\ty");  // GRAYED | MF_END
  w16(e, 0x4080), w16(e, 102), wtext(e, u"Help");  // HELP | MF_END, last of the bar
  EXPECT_EQ(resource(MAKEINTRESOURCE(40600), RT_MENU), e);
}

TEST(ResourceCompiler, WritesStringBlocksOfSixteenCountedStrings)
{
  Bytes e;
  w16(e, 2), w16(e, u'确'), w16(e, u'定');
  std::u16string escaped = u"q\"x\"yAB\n";
  w16(e, uint16_t(escaped.size()));
  for (char16_t c : escaped)
    w16(e, c);
  for (int i = 2; i < 15; ++i)
    w16(e, 0);
  w16(e, 1), w16(e, u'z');
  EXPECT_EQ(resource(MAKEINTRESOURCE(40000 / 16 + 1), RT_STRING), e);

  // A second STRINGTABLE adds the next block; wide and narrow literals join.
  Bytes next = resource(MAKEINTRESOURCE(40016 / 16 + 1), RT_STRING);
  ASSERT_EQ(next.size(), 2u + 2 * 5 + 15 * 2);
  EXPECT_EQ(r16(next, 0), 5);
  EXPECT_EQ(r16(next, 2), 0x4E2D);
  EXPECT_EQ(r16(next, 4), u'w');
}

TEST(ResourceCompiler, SplitsAnIconIntoImagesAndAGroup)
{
  Bytes ico = file("two.ico");
  ASSERT_EQ(ico.size(), 150u);
  Bytes first(ico.begin() + 38, ico.begin() + 38 + 48), second(ico.begin() + 86, ico.end());
  Bytes e;
  w16(e, 0), w16(e, 1), w16(e, 2);
  // The first entry's planes and bit count are 0 in the file and come from the image's header.
  e.insert(e.end(), {1, 1, 0, 0}), w16(e, 1), w16(e, 32), w32(e, 48), w16(e, 1);
  e.insert(e.end(), {2, 2, 0, 0}), w16(e, 1), w16(e, 32), w32(e, 64), w16(e, 2);
  EXPECT_EQ(resource(MAKEINTRESOURCE(40200), RT_GROUP_ICON), e);
  EXPECT_EQ(resource(MAKEINTRESOURCE(1), RT_ICON), first);
  EXPECT_EQ(resource(MAKEINTRESOURCE(2), RT_ICON), second);
}

TEST(ResourceCompiler, SplitsACursorIntoImagesWithTheirHotSpotAndAGroup)
{
  Bytes cur = file("cross.cur");
  ASSERT_EQ(cur.size(), 1150u);
  Bytes image;
  w16(image, 3), w16(image, 5);  // the hot spot from the file's directory
  image.insert(image.end(), cur.begin() + 22, cur.end());
  Bytes e;
  w16(e, 0), w16(e, 2), w16(e, 1);
  // Width, height with the mask rows, planes and bits from the image, the resource's size.
  w16(e, 16), w16(e, 32), w16(e, 1), w16(e, 32), w32(e, uint32_t(image.size())), w16(e, 1);
  EXPECT_EQ(resource(MAKEINTRESOURCE(40700), RT_GROUP_CURSOR), e);
  EXPECT_EQ(resource(MAKEINTRESOURCE(1), RT_CURSOR), image);

  // LoadCursor takes it from there, hot spot and all.
  HCURSOR cursor = LoadCursorA(NULL, MAKEINTRESOURCE(40700));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 3u);
  EXPECT_EQ(info.yHotspot, 5u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST(ResourceCompiler, KeepsCustomTypesAndBitmapsAsTheirFilesHold)
{
  Bytes wav = file("beep.wav");
  ASSERT_FALSE(wav.empty());
  EXPECT_EQ(resource(MAKEINTRESOURCE(40100), "sound"), wav);
  EXPECT_EQ(resource(MAKEINTRESOURCE(40100), "SOUND"), wav);
  EXPECT_EQ(resource("#40100", "Sound"), wav);
  // A name that no header defines is a named resource, found ignoring case.
  EXPECT_EQ(resource("beep", "sound"), wav);
  Bytes bmp = file("one.bmp");
  EXPECT_EQ(resource(MAKEINTRESOURCE(40300), RT_BITMAP), Bytes(bmp.begin() + 14, bmp.end()));
}

TEST(ResourceCompiler, FindsResourcesByIdAndByName)
{
  HRSRC by_name = FindResource(NULL, "nameddialog", RT_DIALOG);
  ASSERT_NE(by_name, nullptr);
  EXPECT_NE(LoadResource(NULL, by_name), nullptr);
  EXPECT_GT(SizeofResource(NULL, by_name), 0u);
  EXPECT_NE(FindResource(NULL, MAKEINTRESOURCE(40500), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(NULL, MAKEINTRESOURCE(40501), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(NULL, MAKEINTRESOURCE(40100), RT_DIALOG), nullptr);
}

TEST(ResourceCompiler, GivesEveryControlStatementItsClassAndDefaultStyle)
{
  Bytes d = resource("NAMEDDIALOG", RT_DIALOG);
  ASSERT_GT(d.size(), 26u);
  EXPECT_EQ(r32(d, 4), 77u);           // help id
  EXPECT_EQ(r32(d, 12), 0x80C80040u);  // default style + WS_CAPTION for the caption + DS_SETFONT
  size_t at = 26;
  EXPECT_EQ(r16(d, at), 0xFFFF);  // MENU IDR_TEST_MENU as an ordinal
  EXPECT_EQ(r16(d, at + 2), 40600);
  at += 4;
  std::u16string cls;
  for (; r16(d, at); at += 2)
    cls.push_back(char16_t(r16(d, at)));
  EXPECT_EQ(cls, u"MyClass");
  at += 2;
  at += 4;                   // caption "x"
  EXPECT_EQ(r16(d, at), 8);  // point size, then weight, italic and character set
  EXPECT_EQ(r16(d, at + 2), 0);
  EXPECT_EQ(d[at + 4], 0);
  EXPECT_EQ(d[at + 5], 1);  // DEFAULT_CHARSET when none is given
  at += 6;
  for (; r16(d, at); at += 2) {
  }
  at += 2;

  struct Expected {
    uint32_t id;
    uint32_t style;
    uint16_t atom;  // 0: a class by name
  };
  const Expected controls[] = {
      {10, 0x50020002, 0x82}, {11, 0x50020001, 0x82}, {12, 0x50010001, 0x80}, {13, 0x50010800, 0x81},
      {14, 0x50000007, 0x80}, {15, 0x50010002, 0x80}, {16, 0x50010003, 0x80}, {17, 0x50010004, 0x80},
      {18, 0x50010009, 0x80}, {19, 0x50200003, 0x85}, {20, 0x50800001, 0x83}, {21, 0x50000001, 0x84},
      {22, 0x50000003, 0x82}, {23, 0x50010003, 0x80}, {24, 0x50800001, 0},    {25, 0x40020000, 0x82},
  };
  ASSERT_EQ(r16(d, 8 + 8), std::size(controls));
  for (const Expected& c : controls) {
    SCOPED_TRACE(c.id);
    at = (at + 3) & ~size_t(3);
    uint32_t help = r32(d, at);
    EXPECT_EQ(r32(d, at + 8), c.style);
    EXPECT_EQ(r32(d, at + 20), c.id);
    if (c.id == 23) {
      EXPECT_EQ(help, 99u);
    }
    if (c.id == 25) {
      EXPECT_EQ(int16_t(r16(d, at + 12)), -5);
      EXPECT_EQ(int16_t(r16(d, at + 14)), -6);
    }
    at += 24;
    if (c.atom) {
      EXPECT_EQ(r16(d, at), 0xFFFF);
      EXPECT_EQ(r16(d, at + 2), c.atom);
      at += 4;
    } else {
      std::u16string name;
      for (; r16(d, at); at += 2)
        name.push_back(char16_t(r16(d, at)));
      EXPECT_EQ(name, u"SysListView32");
      at += 2;
    }
    if (r16(d, at) == 0xFFFF) {  // ICON names its picture by ordinal
      EXPECT_EQ(c.id, 22u);
      EXPECT_EQ(r16(d, at + 2), 40200);
      at += 4;
    } else {
      for (; r16(d, at); at += 2) {
      }
      at += 2;
    }
    EXPECT_EQ(r16(d, at), 0);  // no creation data
    at += 2;
  }
  EXPECT_EQ(at, d.size());
}

TEST(ResourceCompiler, KeepsEachStatementsDefaultStyleUnlessItsListChoosesAnother)
{
  const std::pair<uint32_t, uint32_t> expected[] = {
      {1, 0x50020000},  {2, 0x50020100},  {3, 0x50000000},   // LTEXT: SS_LEFT | WS_GROUP; NOT removes
      {4, 0x50020002},  {5, 0x50020101},                     // RTEXT, CTEXT
      {6, 0x50010000},  {7, 0x50000000},  {8, 0x58010000},   // PUSHBUTTON: WS_TABSTOP stays
      {9, 0x50010001},  {10, 0x50030001},                    // DEFPUSHBUTTON
      {11, 0x50000007}, {12, 0x50010007},                    // GROUPBOX: no tab stop of its own
      {13, 0x50010002}, {14, 0x50010022},                    // CHECKBOX
      {15, 0x50010003}, {16, 0x50030003},                    // AUTOCHECKBOX
      {17, 0x50010004}, {18, 0x50030004},                    // RADIOBUTTON
      {19, 0x50010009}, {20, 0x50000009},                    // AUTORADIOBUTTON
      {21, 0x50010005}, {22, 0x50010006},                    // STATE3, AUTO3STATE
      {23, 0x50810000}, {24, 0x50810080}, {25, 0x50010800},  // EDITTEXT: border and tab stop stay
      {26, 0x50010001}, {27, 0x50200002}, {28, 0x50010003},  // COMBOBOX: a list replaces CBS_SIMPLE
      {29, 0x50800001}, {30, 0x50A00003}, {31, 0x50000001},  // LISTBOX: LBS_NOTIFY | WS_BORDER
      {32, 0x50000000}, {33, 0x50000001},                    // SCROLLBAR: SBS_HORZ
      {34, 0x50000003}, {35, 0x50000203},                    // ICON: SS_ICON
      {36, 0x50000003}, {37, 0x40000003},                    // CONTROL: WS_CHILD | WS_VISIBLE only
      {38, 0x5001000A},                                      // PUSHBOX
  };
  auto styles = testutil::control_styles(resource("STYLETABLE", RT_DIALOG));
  ASSERT_EQ(styles.size(), std::size(expected));
  for (size_t i = 0; i < styles.size(); ++i) {
    EXPECT_EQ(styles[i].first, expected[i].first);
    EXPECT_EQ(styles[i].second, expected[i].second) << "control " << expected[i].first;
  }
}

TEST(ResourceCompiler, WritesTheOldDialogForm)
{
  Bytes d = resource(MAKEINTRESOURCE(40400), RT_DIALOG);
  Bytes e;
  w32(e, 0x80000040), w32(e, 0);  // style, extended style
  w16(e, 1), w16(e, 1), w16(e, 2), w16(e, 50), w16(e, 20);
  w16(e, 0), w16(e, 0), wtext(e, u"");
  w16(e, 8), wtext(e, u"MS Shell Dlg");
  while (e.size() % 4)
    e.push_back(0);
  w32(e, 0x50010001), w32(e, 0);
  w16(e, 1), w16(e, 2), w16(e, 3), w16(e, 4), w16(e, 1);  // a 16-bit id
  w16(e, 0xFFFF), w16(e, 0x80), wtext(e, u"OK"), w16(e, 0);
  EXPECT_EQ(d, e);
}

}  // namespace
