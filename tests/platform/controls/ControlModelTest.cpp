// The parts of the controls that need no screen: GBK edit text, template readers, menus and
// string resources.
#include <gtest/gtest.h>

#include "TemplateBuilder.h"
#include "platform/controls/DialogTemplate.h"
#include "platform/controls/EditText.h"
#include "platform/controls/Menu.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "plat/resources.h"
#include "win/controls.h"

// Static, so it is set up before main runs the first test.
static testutil::PrivateRuntimeDir g_runtime_dir;

using plat::controls::EditText;

namespace {

// "中文" in GBK: D6 D0 CE C4; "表" is B1 ED and "\x5C" trail bytes show up in e.g. "\x95\x5C".
const std::string kZhong = "\xD6\xD0";
const std::string kWen = "\xCE\xC4";
const std::string kTrail5C = "\x95\x5C";  // a character whose trail byte is '\'

// The loop variable is unsigned so that bytes from 0x80 up reach type_byte() as positive values.
// The results are ignored; tests that care about them call type_byte() themselves.
void type(EditText& t, const std::string& bytes)
{
  for (unsigned char c : bytes)
    t.type_byte(c);
}

}  // namespace

TEST(EditText, TypedLeadAndTrailBytesMakeOneCharacter)
{
  EditText t;
  // A lead byte alone is held back: the text stays empty until the trail byte arrives, and then
  // both are inserted and the caret moves by two.
  EXPECT_EQ(t.type_byte(0xD6), EditText::Typed::Pending);
  EXPECT_EQ(t.text(), "");
  EXPECT_EQ(t.type_byte(0xD0), EditText::Typed::Inserted);
  EXPECT_EQ(t.text(), kZhong);
  EXPECT_EQ(t.caret(), 2u);
}

TEST(EditText, CaretMovesAndDeletesStepOverWholeCharacters)
{
  EditText t;
  // The characters start at 0, 1, 3 and 5, and the text ends at 6. Those are the valid caret
  // positions; 2 and 4 lie inside a character.
  type(t, "a" + kZhong + kTrail5C + "b");
  ASSERT_EQ(t.size(), 6u);
  struct Step {
    // At the two ends the moves stay where they are: forward from 6 gives 6 and back from 0 gives
    // 0.
    size_t from, back, forward;
  } steps[] = {{6, 5, 6}, {5, 3, 6}, {3, 1, 5}, {1, 0, 3}, {0, 0, 1}};
  for (const auto& s : steps) {
    EXPECT_EQ(t.previous_boundary(s.from), s.back) << s.from;
    EXPECT_EQ(t.next_boundary(s.from), s.forward) << s.from;
  }
  // A position inside a character snaps back to its start.
  t.set_selection(2, 4);
  // 2 is the trail byte of the character at 1, and 4 that of the character at 3.
  EXPECT_EQ(t.anchor(), 1u);
  EXPECT_EQ(t.caret(), 3u);
  // The caret must move without extending the selection, or the backspace would remove the
  // selected range and not the one character before 5, whose trail byte looks like a backslash.
  t.move_caret(5, false);
  ASSERT_TRUE(t.backspace());
  EXPECT_EQ(t.text(), "a" + kZhong + "b");
  t.move_caret(1, false);
  ASSERT_TRUE(t.delete_forward());
  EXPECT_EQ(t.text(), "ab");
}

TEST(EditText, TheByteLimitNeverKeepsHalfACharacter)
{
  EditText t;
  t.set_limit(5);
  // Four of the five bytes are used. The next lead byte is still accepted as pending; only with
  // its trail byte is it clear that 4 + 2 exceeds 5, and then the whole character is refused. The
  // one byte left still takes the 'c'.
  type(t, "ab" + kZhong);
  EXPECT_EQ(t.size(), 4u);
  EXPECT_EQ(t.type_byte(0xCE), EditText::Typed::Pending);
  EXPECT_EQ(t.type_byte(0xC4), EditText::Typed::Refused);
  EXPECT_EQ(t.text(), "ab" + kZhong);
  EXPECT_EQ(t.type_byte('c'), EditText::Typed::Inserted);
  EXPECT_EQ(t.type_byte('d'), EditText::Typed::Refused);

  // A replacement is cut on a character boundary.
  EditText r;
  r.set_limit(4);
  // "x" and the first character make 3 bytes and the second would make 5, so the text stops at 3
  // and not at the limit of 4. False tells the caller that something was cut.
  EXPECT_FALSE(r.replace_selection("x" + kZhong + kWen));
  EXPECT_EQ(r.text(), "x" + kZhong);
  // Sixty bytes hold thirty double-byte characters and no more.
  EditText reason(true);
  reason.set_limit(60);
  // The 31st character would need bytes 61 and 62 and is refused.
  for (int i = 0; i < 31; ++i)
    type(reason, kWen);
  EXPECT_EQ(reason.size(), 60u);
}

TEST(EditText, ALeadWithoutTrailIsDropped)
{
  EditText t;
  // '1' cannot be a trail byte, so the lead before it goes.
  type(t, "\xD6");
  // The digit is not lost with the dropped lead byte; it goes in as a character of its own.
  EXPECT_EQ(t.type_byte('1'), EditText::Typed::Inserted);
  EXPECT_EQ(t.text(), "1");
}

TEST(EditText, MultiLineTextKeepsCrLfAsOneUnitAndSingleLineDropsBreaks)
{
  EditText m(true);
  // The typed CR is stored as CR LF, which puts the 'c' at 4. One step back from there lands at 2,
  // before the pair and not between its halves.
  type(m, "ab\rc");
  EXPECT_EQ(m.text(), "ab\r\nc");
  EXPECT_EQ(m.previous_boundary(4), 2u);
  EditText s;
  // Single-line text ends at the first break; what follows is not joined on.
  s.set_text("one\r\ntwo");
  EXPECT_EQ(s.text(), "one");
  EXPECT_EQ(s.type_byte('\r'), EditText::Typed::Ignored);
}

TEST(EditText, WordMovesSkipBlanksThenAWord)
{
  EditText t;
  // The blanks are at 2, 3 and 8, the two Chinese characters take 4 to 7 and the x is at 9. A move
  // forward from 0 passes "ab" and the blanks and stops at 4; a move back from 9 passes the blank
  // and the word and stops at 4 too.
  t.set_text("ab  " + kZhong + kWen + " x");
  EXPECT_EQ(t.next_word(0), 4u);
  EXPECT_EQ(t.next_word(4), 9u);
  EXPECT_EQ(t.previous_word(9), 4u);
  EXPECT_EQ(t.previous_word(4), 0u);
}

TEST(DialogTemplate, ReadsAnExtendedTemplateWithItsFontAndItems)
{
  // The first two items give their class as the number 0x80, the third by name, so both forms of
  // the class field are read.
  auto bytes = testutil::dialog_template_ex(
      WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 20, 152, 119, "设置", 9, "宋体",
      {{WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 5, 8, 141, 83, 0xFFFF, 0x80, "", "打牌设置"},
       {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 39, 24, 73, 10, 1032, 0x80, "", "静音"},
       {WS_CHILD | WS_VISIBLE | WS_TABSTOP, 22, 98, 50, 18, 1, 0, "MyButton", "确定"}});
  plat::controls::DialogTemplate t;
  ASSERT_TRUE(plat::controls::parse_dialog_template(bytes.data(), bytes.size(), &t));
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.title, "设置");
  EXPECT_EQ(t.point_size, 9);
  EXPECT_EQ(t.face, "宋体");
  ASSERT_EQ(t.items.size(), 3u);
  EXPECT_EQ(t.items[1].id, 1032u);
  EXPECT_EQ(t.items[1].window_class.ordinal, 0x80);
  EXPECT_EQ(t.items[1].title.text, "静音");
  EXPECT_EQ(t.items[1].cx, 73);
  EXPECT_EQ(t.items[2].window_class.text, "MyButton");
}

TEST(DialogTemplate, RefusesTruncatedTemplatesAndCountsBeyondTheBytes)
{
  auto bytes = testutil::dialog_template_ex(WS_POPUP, 0, 0, 100, 50, "x", 9, "宋体",
                                            {{WS_CHILD, 1, 1, 10, 10, 1, 0x80, "", "OK"}});
  plat::controls::DialogTemplate t;
  // Tries each shorter length up to three bytes below the full one, so a cut in any earlier field
  // has to be noticed. The last two bytes are left out of the loop, so nothing is claimed about a
  // template that lacks just those.
  for (size_t cut = 0; cut < bytes.size() - 2; ++cut)
    EXPECT_FALSE(plat::controls::parse_dialog_template(bytes.data(), cut, &t)) << cut;
  // Declares 60000 items but carries one; the parser must fail on the missing bytes and not trust
  // the count.
  auto many = testutil::dialog_template_ex(WS_POPUP, 0, 0, 100, 50, "x", 9, "宋体",
                                           {{WS_CHILD, 1, 1, 10, 10, 1, 0x80, "", "OK"}}, 60000);
  EXPECT_FALSE(plat::controls::parse_dialog_template(many.data(), many.size(), &t));
}

TEST(Menu, LoadsATemplateWithPopupsSeparatorsAndStates)
{
  // A flat list that describes a tree: MF_POPUP opens a level and MF_END marks the last item of
  // the current one. 103 closes the inner popup, 104 the first popup and 200 the bar.
  auto bytes = testutil::menu_template({{MF_POPUP, 0, "用户"},
                                        {0, 101, "详细信息"},
                                        {0, 0, ""},
                                        {MF_GRAYED, 102, "加为好友\tCtrl+F"},
                                        {MF_POPUP, 0, "更多"},
                                        {MF_END, 103, "其他"},
                                        {MF_END, 104, "关闭"},
                                        {MF_END, 200, "帮助"}});
  HMENU bar = LoadMenuIndirect(bytes.data());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU popup = GetSubMenu(bar, 0);
  ASSERT_NE(popup, nullptr);
  // 101, the separator, 102, the inner popup and 104; item 103 belongs to the inner popup and is
  // not counted.
  EXPECT_EQ(GetMenuItemCount(popup), 5);
  EXPECT_EQ(GetMenuItemID(popup, 0), 101u);
  EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
  EXPECT_EQ(GetMenuState(popup, 102, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
  char text[64];
  // Lengths are in bytes: four characters of two bytes, the tab and "Ctrl+F" make 15, without the
  // terminator.
  EXPECT_EQ(GetMenuString(popup, 102, text, sizeof(text), MF_BYCOMMAND), 15);
  EXPECT_STREQ(text, "加为好友\tCtrl+F");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(popup, 3), 0), 103u);
  EXPECT_EQ(GetMenuItemID(popup, 4), 104u);
  EXPECT_EQ(GetMenuItemID(bar, 1), 200u);
  // Commands are found through the popups.
  EXPECT_EQ(CheckMenuItem(bar, 103, MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(bar, 103, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  // Destroying the bar takes its popups with it, so their handles must not be used afterwards.
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(popup));
  // A template that ends inside an item is refused.
  EXPECT_EQ(plat::controls::load_menu_template(bytes.data(), bytes.size() - 3), nullptr);
}

TEST(Menu, EditsItemsByCommandAndPosition)
{
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(menu, MF_STRING, 10, "甲"));
  // An owner-drawn item carries a plain value in place of a string. 0x1234 is no readable address,
  // so following it as text would crash.
  ASSERT_TRUE(AppendMenu(menu, MF_OWNERDRAW, 11, reinterpret_cast<LPCSTR>(uintptr_t(0x1234))));
  ASSERT_TRUE(InsertMenu(menu, 11, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING, 9, "乙"));
  // The order is now 9, 10, the separator and 11: by command the new item goes before the one
  // named, by position 0 to the front.
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 0), 9u);
  EXPECT_EQ(GetMenuItemID(menu, 2), 0u);
  EXPECT_EQ(GetMenuItemID(menu, 3), 11u);
  // The result is the state before the call, which is why the second call answers MF_GRAYED; -1
  // means that there is no such item.
  EXPECT_EQ(EnableMenuItem(menu, 10, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(menu, 10, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu, 99, MF_GRAYED), -1);
  ASSERT_TRUE(ModifyMenu(menu, 9, MF_BYCOMMAND | MF_STRING, 19, "丙"));
  char text[8];
  GetMenuString(menu, 19, text, sizeof(text), MF_BYCOMMAND);
  EXPECT_STREQ(text, "丙");
  // A cut keeps whole characters: four bytes of room hold one character and a terminator.
  EXPECT_EQ(GetMenuString(menu, 0, text, 2, MF_BYPOSITION), 0);
  // Position 2 is the separator, which has no command of its own to be named by. Items 19 and 11
  // are left at the end.
  ASSERT_TRUE(RemoveMenu(menu, 2, MF_BYPOSITION));
  ASSERT_TRUE(DeleteMenu(menu, 10, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_FALSE(DeleteMenu(menu, 10, MF_BYCOMMAND));
  EXPECT_TRUE(DestroyMenu(menu));
  // The handle is dead after the first call, and a second one is refused.
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST(Menu, ItemInfoTellsTypeStateCheckBitmapsAndTextAndRadioChecksMarkTheirItem)
{
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(menu, MF_STRING, 20, "皮肤一"));
  ASSERT_TRUE(AppendMenu(menu, MF_STRING, 21, "皮肤二"));
  ASSERT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "更多"));
  // Marks 21 within the group from 20 to 21. The item gets the radio type as well as the check.
  ASSERT_TRUE(CheckMenuRadioItem(menu, 20, 21, 21, MF_BYCOMMAND));
  MENUITEMINFOA info{};
  // Must be set before the call: a structure with a wrong size is refused, as the last query
  // shows.
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
  ASSERT_TRUE(GetMenuItemInfoA(menu, 21, FALSE, &info));
  EXPECT_EQ(info.fType, UINT(MFT_RADIOCHECK));
  EXPECT_EQ(info.fState, UINT(MFS_CHECKED));
  EXPECT_EQ(info.wID, 21u);
  // Moving the mark to 20 must clear both the type and the state of 21, which is then read by its
  // position, 1.
  ASSERT_TRUE(CheckMenuRadioItem(menu, 20, 21, 20, MF_BYCOMMAND));
  ASSERT_TRUE(GetMenuItemInfoA(menu, 1, TRUE, &info));
  EXPECT_EQ(info.fType, 0u) << "the group's other items stop being radio items";
  EXPECT_EQ(info.fState, 0u);

  HBITMAP dot = CreateBitmap(8, 8, 1, 1, nullptr);
  ASSERT_TRUE(SetMenuItemBitmaps(menu, 20, MF_BYCOMMAND, nullptr, dot));
  info.fMask = MIIM_CHECKMARKS | MIIM_STRING;
  char text[5];
  info.dwTypeData = text;
  // The count goes in as the size of the buffer and comes back as the length copied. Five bytes
  // leave four for text after the terminator, which is two of the three characters.
  info.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfoA(menu, 20, FALSE, &info));
  EXPECT_EQ(info.hbmpChecked, dot);
  EXPECT_STREQ(text, "皮肤") << "cut on a character boundary";
  EXPECT_EQ(info.cch, 4u);
  info.fMask = MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfoA(menu, 2, TRUE, &info));
  EXPECT_EQ(info.hSubMenu, sub);
  EXPECT_FALSE(GetMenuItemInfoA(menu, 99, FALSE, &info));
  info.cbSize = 4;
  EXPECT_FALSE(GetMenuItemInfoA(menu, 20, FALSE, &info));
  DestroyMenu(menu);
  // The item only refers to the bitmap, so the test deletes it itself, after the menu is gone.
  DeleteObject(dot);
}

TEST(Strings, LoadStringReadsItsBlockAndCutsOnACharacter)
{
  // Block 8 holds ids 112..127; entry 3 is id 115.
  testutil::Bytes block;
  // A block is 16 strings, each a length word followed by that many UTF-16 units; an empty entry
  // is just a zero word. Block n starts at id (n - 1) * 16, so entry 3 of block 8 is 7 * 16 + 3 =
  // 115.
  for (int i = 0; i < 16; ++i) {
    std::u16string s = i == 3 ? testutil::to_utf16("保险箱") : std::u16string();
    block.word(uint16_t(s.size()));
    for (char16_t c : s)
      block.word(uint16_t(c));
  }
  // Static because the resource is registered by pointer and must stay in place when the test
  // function returns.
  static std::vector<uint8_t> kept = block.m;
  plat::register_resource(RT_STRING, MAKEINTRESOURCE(8), kept.data(), kept.size());
  char out[16];
  EXPECT_EQ(LoadString(nullptr, 115, out, sizeof(out)), 6);
  EXPECT_STREQ(out, "保险箱");
  // Room for four bytes means three of text and the terminator; one two-byte character fits and
  // half of the next is left out.
  EXPECT_EQ(LoadString(nullptr, 115, out, 4), 2);
  EXPECT_STREQ(out, "保");
  // An id inside the block whose entry is empty gives a length of 0.
  EXPECT_EQ(LoadString(nullptr, 116, out, sizeof(out)), 0);
  EXPECT_EQ(LoadString(nullptr, 115, out, 0), 0);
}
