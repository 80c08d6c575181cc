// The owner-drawn menu: built from a MENU template and by hand, measured and drawn through
// TrackPopupMenu on the headless display with its command chosen by injected keys, its texts,
// images, checks, grayed items and separators checked in pixels; both looks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "plat/controls.h"
#include "plat/display_test.h"
#include "plat/resources.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "widgets/COwnerMenu.h"

// Each test builds a COwnerMenu, then checks it through its item records, through a measure or
// draw call made by hand, or through one real run of TrackPopupMenu. The MENU template is
// assembled once as 16-bit words and registered as a resource before a fixture test loads it. In
// the tracked run a timer callback works inside the menu's modal loop, taking a picture and
// pressing a key at each tick, and the pixels are compared after the menu has closed. The
// single-item tests skip the window and draw straight into a small bitmap. File-level state is the
// template bytes and the current tick action, which TearDown clears.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;

namespace {

// LoadMenu(931) must keep failing in the first test, so a second template needs a number other
// than 931.
constexpr UINT IDR_TEST_MENU = 930;

// A MENU template: a popup "P" holding "Copy\tCtrl+C" (100), a separator, a popup "Sub" with
// "Inner" (200) and "Copy" again (100), and "Long item\tF5" (101).
std::vector<BYTE> g_template;

// Appends one 16-bit value low byte first, the order a MENU resource is stored in: 0x0190 becomes
// 0x90, 0x01.
void word(WORD w)
{
  g_template.push_back((BYTE)(w & 0xFF));
  g_template.push_back((BYTE)(w >> 8));
}
// Widens each char to one UTF-16 unit and ends with a zero word. The cast through BYTE stops a
// negative char from being sign-extended. Only single-byte characters come out right, so template
// texts have to stay ASCII; "P" gives the words 0x0050, 0x0000.
void text(const char* s)
{
  while (*s)
    word((WORD)(BYTE)*s++);
  word(0);
}

// Lays the items out in template order: a popup entry is flags and text with its children
// following, a plain entry is flags, id and text. MF_END marks the last entry of a level, so "P"
// carries it at the top, "Copy" in "Sub" and "Long item" in "P". Misplacing one makes the loader
// attach the following entries to the wrong level.
void register_template()
{
  // SetUp calls this before every test. Without the guard a second pass would append another menu
  // to the same bytes and register the number again.
  if (!g_template.empty())
    return;
  word(0);
  word(0);
  word(MF_POPUP | MF_END);
  text("P");
  word(0);
  word(100);
  text("Copy\tCtrl+C");
  // Flags 0, id 0 and an empty text form the separator. It still takes a position, which is why
  // "Sub" is found at position 2 and "Long item" at 3.
  word(0);
  word(0);
  text("");
  word(MF_POPUP);
  text("Sub");
  word(0);
  word(200);
  text("Inner");
  word(MF_END);
  word(100);
  text("Copy");
  word(MF_END);
  word(101);
  text("Long item\tF5");
  plat::register_resource(RT_MENU, MAKEINTRESOURCE(IDR_TEST_MENU), g_template.data(), g_template.size());
}

// The action for the running timer. It holds a lambda with references to a test's locals, so it
// must be emptied before that test's stack frame is gone.
std::function<void()> g_tick;
void CALLBACK on_tick(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_tick) {
    // The action may set g_tick to nullptr while it runs. Calling a copy keeps the lambda and its
    // captured references alive until it returns; calling g_tick directly would destroy the
    // closure under its own feet.
    auto action = g_tick;
    action();
  }
}

// A 16 x 15 image list with one red image.
void red_image(CImageList& list)
{
  ASSERT_TRUE(list.Create(16, 15, ILC_COLOR32 | ILC_MASK, 1, 1));
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap bitmap, mask;
  // The depth is given outright because a fresh memory DC holds a one-bit bitmap, and a bitmap
  // made compatible with it would lose the red.
  bitmap.CreateBitmap(16, 15, 1, 32, nullptr);
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, 16, 15, RGB(255, 0, 0));
  // The bitmap has to leave the DC before Add, since an image list can't take a bitmap that is
  // still selected.
  mem.SelectObject(old);
  // One mask row is 16 bits, or 2 bytes, and there are 15 rows, so 30 bytes. A zero bit means
  // opaque, so the whole image is drawn.
  std::vector<BYTE> zeros(2 * 15, 0);
  mask.CreateBitmap(16, 15, 1, 1, zeros.data());
  ASSERT_EQ(list.Add(&bitmap, &mask), 0);
}

// Gives each test a visible host window, which the tracked menu uses as its owner and the timer as
// its target, and makes sure the template is registered before any LoadMenu.
class OwnerMenu : public ::testing::Test {
protected:
  void SetUp() override
  {
    register_template();
    ASSERT_TRUE(
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 50, 50, 300, 300, NULL, NULL));
  }
  void TearDown() override
  {
    // Drops an action left behind when the menu closed before its last tick, as its references
    // would point into a finished test.
    g_tick = nullptr;
    m_host.DestroyWindow();
  }
  CWnd m_host;
};

TEST_F(OwnerMenu, LoadsATemplateWithOwnerDrawnItemsUnderAPlainMenuBar)
{
  COwnerMenu menu;
  // A number with no resource fails and leaves the object usable: the same menu loads the real
  // template next.
  EXPECT_FALSE(menu.LoadMenu(931));
  ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
  ASSERT_EQ(menu.GetMenuItemCount(), 1);
  // The single top-level entry "P" belongs to the bar and stays an ordinary item; only what lies
  // below it is owner-drawn.
  EXPECT_FALSE(menu.GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
  // The cast checks the dynamic type: sub-menus have to be COwnerMenu objects themselves, or their
  // items would have no records to draw from.
  auto* popup = dynamic_cast<COwnerMenu*>(menu.GetSubMenu(0));
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->GetMenuItemCount(), 4);
  EXPECT_TRUE(popup->GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
  EXPECT_TRUE(popup->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_TRUE(popup->GetMenuState(1, MF_BYPOSITION) & MF_OWNERDRAW);
  EXPECT_EQ(popup->GetMenuItemID(3), 101u);
  auto* sub = dynamic_cast<COwnerMenu*>(popup->GetSubMenu(2));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetMenuItemCount(), 2);
  EXPECT_EQ(sub->GetItemRecord(0)->strText, L"Inner");

  // The texts before the tabs are padded to one width, the tabs and what follows kept.
  std::wstring copy = popup->GetItemRecord(0)->strText, other = popup->GetItemRecord(3)->strText;
  EXPECT_EQ(copy.substr(copy.find(L'\t')), L"\tCtrl+C");
  EXPECT_EQ(copy.substr(0, 4), L"Copy");
  // "Copy" alone would put the tab at index 4, so a later position shows that padding was put
  // between the word and the tab.
  EXPECT_GT(copy.find(L'\t'), 4u);
  HDC hdc = ::CreateCompatibleDC(NULL);
  ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  // Measures only what stands before each tab, in the GUI font. Widths are compared and not
  // character counts, because the font is proportional and equal counts wouldn't line up.
  SIZE a{}, b{};
  ::GetTextExtentPoint32W(hdc, copy.c_str(), (int)copy.find(L'\t'), &a);
  ::GetTextExtentPoint32W(hdc, other.c_str(), (int)other.find(L'\t'), &b);
  // The longest head, "Long item", plus one space is 10 characters and sets the least width. The
  // checks use "at least" because padding made of whole characters can overshoot it.
  SIZE widest{};
  ::GetTextExtentPoint32W(hdc, L"Long item ", 10, &widest);
  ::DeleteDC(hdc);
  EXPECT_GE(a.cx, widest.cx);
  EXPECT_GE(b.cx, widest.cx);
}

TEST_F(OwnerMenu, TextsAndImagesChangeByCommandThroughTheSubMenus)
{
  COwnerMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
  auto* popup = static_cast<COwnerMenu*>(menu.GetSubMenu(0));
  auto* sub = static_cast<COwnerMenu*>(popup->GetSubMenu(2));
  // The first 100 found is the popup's own.
  ASSERT_TRUE(menu.SetItemText(100, "甲"));
  EXPECT_EQ(popup->GetItemRecord(0)->strText, L"甲");
  EXPECT_EQ(sub->GetItemRecord(1)->strText, L"Copy");
  // An id found in no sub-menu gives FALSE.
  EXPECT_FALSE(menu.SetItemText(555, "x"));
  // With MF_BYPOSITION the number counts within the popup it's called on, separator included, so 3
  // is "Long item".
  ASSERT_TRUE(popup->SetItemText(3, "末", MF_BYPOSITION));
  EXPECT_EQ(popup->GetItemRecord(3)->strText, L"末");

  CImageList images;
  red_image(images);
  ASSERT_TRUE(menu.ModifyItem("乙", 100, &images, 0));
  // SetItemText stopped at the first item with id 100, but ModifyItem has to reach both, the
  // popup's and the one nested in "Sub". Each record must also end up with a usable image list and
  // a marker other than -1.
  for (OwnerMenuItem* item : {popup->GetItemRecord(0), sub->GetItemRecord(1)}) {
    EXPECT_EQ(item->strText, L"乙");
    EXPECT_NE(item->nImageMarker, -1);
    ASSERT_NE(item->pImageList, nullptr);
    EXPECT_EQ(item->pImageList->GetImageCount(), 1);
  }
  EXPECT_FALSE(menu.ModifyItem("x", 555, nullptr, 0));

  // Inserting before a command id lands in the sub-menu that holds it.
  ASSERT_TRUE(menu.InsertMenu(200, MF_BYCOMMAND, 201, "Before"));
  // 201 takes position 0 in "Sub" and pushes "Inner" to 1; the record at 1 must carry id 200, so
  // records and menu positions move together.
  EXPECT_EQ(sub->GetMenuItemID(0), 201u);
  EXPECT_EQ(sub->GetItemRecord(1)->nID, 200u);
  // Removing the popup takes its sub-menu and every record under it.
  ASSERT_TRUE(popup->RemoveMenu(2, MF_BYPOSITION));
  // Four entries become three and "Long item" moves up to position 2. It has no sub-menu, hence
  // the nullptr below. The sub pointer isn't used again from here on.
  EXPECT_EQ(popup->GetMenuItemCount(), 3);
  EXPECT_EQ(popup->GetSubMenu(2), nullptr);
  // Command 200 existed only in the removed sub-menu, so the search from the top must no longer
  // find it.
  EXPECT_FALSE(menu.SetItemText(200, "gone"));
  // A removal by command also descends from the top menu: 101 sits in the popup, whose count drops
  // from 3 to 2.
  ASSERT_TRUE(menu.RemoveMenu(101, MF_BYCOMMAND));
  EXPECT_EQ(popup->GetMenuItemCount(), 2);
}

TEST_F(OwnerMenu, ItemsAreMeasuredFromTheirTextAndTheImageColumn)
{
  COwnerMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 10, "Copy\tCtrl+C"));
  // A NULL text with id 0 is turned into a separator although the flags say MF_STRING; it still
  // gets a record and the owner-draw flag.
  ASSERT_TRUE(menu.AppendMenu(MF_STRING, 0, NULL));
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_OWNERDRAW);

  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  // The record's address travels in itemData, and MeasureItem works from that. A hand-made struct
  // has to carry it just as the system's would.
  mis.itemData = (ULONG_PTR)menu.GetItemRecord(0);
  menu.MeasureItem(&mis);
  HDC hdc = ::CreateCompatibleDC(NULL);
  ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  // The 11 characters are 4 for "Copy", the tab and 6 for "Ctrl+C", so the tab itself is part of
  // the measured width. The item adds a fixed 33 pixels to it.
  SIZE size{};
  ::GetTextExtentPoint32W(hdc, L"Copy\tCtrl+C", 11, &size);
  ::DeleteDC(hdc);
  EXPECT_EQ(mis.itemWidth, (UINT)(size.cx + 33));
  EXPECT_EQ(mis.itemHeight, 19u);  // SM_CYMENU 19 and image height 15 + 4
  // The struct is reused with the first item's width still in it, so the expected 0 shows that a
  // separator writes its width and doesn't just leave the field alone. Its height is 19 / 2 = 9 in
  // whole pixels.
  mis.itemData = (ULONG_PTR)menu.GetItemRecord(1);
  menu.MeasureItem(&mis);
  EXPECT_EQ(mis.itemHeight, (UINT)(::GetSystemMetrics(SM_CYMENU) / 2));
  EXPECT_EQ(mis.itemWidth, 0u);
}

struct Row {
  int top, bottom;
};

// Pixels near white: glyph edges are smoothed, so only their cores reach the colour itself.
bool bright(COLORREF c) { return GetRValue(c) > 235 && GetGValue(c) > 235 && GetBValue(c) > 235; }

// Counts in window coordinates, frame included, over half-open ranges. Callers therefore add the
// client origin themselves.
int count_bright(const dt::Pixels& px, int x0, int x1, int y0, int y1)
{
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      n += bright(px.at(x, y));
  return n;
}

// Counts exact matches over the same kind of half-open window ranges. Smoothed glyph edges don't
// match, so a positive count means solid stroke cores.
int count_in(const dt::Pixels& px, int x0, int x1, int y0, int y1, COLORREF c)
{
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      n += px.at(x, y) == c;
  return n;
}

// Each tick takes its picture first and then presses a key, so shots[n] shows the menu after n
// presses of Down: nothing selected, then 3001, 3002, 3003 and 3004. The separator is skipped,
// while the grayed item takes a step of its own. At the fifth tick Return picks 3004.
TEST_F(OwnerMenu, TrackedPopupDrawsEachKindOfItemAndReturnsTheCommandChosenByKeys)
{
  COwnerMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 3001, "详情\tCtrl+D");
  menu.AppendMenu(MF_STRING, 0, NULL);
  menu.AppendMenu(MF_STRING | MF_CHECKED, 3002, "允许看牌");
  menu.AppendMenu(MF_STRING | MF_GRAYED, 3003, "呼叫");
  menu.AppendMenu(MF_STRING, 3004, "你好");
  menu.SetBoldItem(3001);
  CImageList images;
  red_image(images);
  ASSERT_TRUE(menu.ModifyItem(NULL, 3004, &images, 0));

  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF menuText = ::GetSysColor(COLOR_MENUTEXT), hiText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  // Rows: 19 high, the separator 9.
  const Row rows[] = {{0, 19}, {19, 28}, {28, 47}, {47, 66}, {66, 85}};
  std::vector<dt::Pixels> shots;
  int step = 0;
  POINT origin{0, 0};
  g_tick = [&] {
    HWND popup = plat::tracked_popup_menu_window();
    // A tick can come before the menu window exists. Returning without touching step or shots
    // keeps picture n matched to n key presses.
    if (popup == NULL)
      return;
    RECT window;
    ::GetWindowRect(popup, &window);
    POINT client{0, 0};
    ::ClientToScreen(popup, &client);
    // The pictures cover the whole window with its frame, whereas the rows are laid out in the
    // client area. This offset converts between the two.
    origin = {client.x - window.left, client.y - window.top};
    dt::Pixels px;
    dt::window_pixels(popup, &px);
    shots.push_back(px);
    if (step < 4) {
      dt::key_press(VK_DOWN);
    } else {
      // Cleared before Return goes out so that a late tick can't add pictures or keys. The lambda
      // goes on to use step, which works only because on_tick runs a copy.
      g_tick = nullptr;
      dt::key_press(VK_RETURN);
    }
    ++step;
  };
  ::SetTimer(m_host.m_hWnd, 1, 20, on_tick);
  // The call blocks until the menu closes and pumps the timer messages meanwhile, so the timer
  // must be started beforehand. TPM_RETURNCMD makes the result the chosen id instead of a posted
  // command.
  UINT chosen = (UINT)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, 80, 80, &m_host);
  ::KillTimer(m_host.m_hWnd, 1);
  EXPECT_EQ(chosen, 3004u);
  // Guards the fixed indexes used below, up to shots[4].
  ASSERT_GE(shots.size(), 5u);

  // Takes client coordinates and adds the origin, unlike the counting helpers, which are given ox
  // and oy explicitly.
  auto at = [&](const dt::Pixels& px, int x, int y) { return px.at(x + origin.x, y + origin.y); };
  // Takes the frame off both sides, assuming the right border is as wide as the left one.
  int width = shots[0].width - 2 * origin.x;
  const dt::Pixels& none = shots[0];
  // Nothing selected: the face everywhere but the text, the tick, the image.
  EXPECT_EQ(at(none, 2, 2), face);
  // Text from 25 pixels in, in the menu text colour; the accelerator ends 16 pixels before the edge.
  int ox = origin.x, oy = origin.y;
  // The first 25 pixels are the image column, and this item has neither image nor check, so no
  // text colour may show there.
  EXPECT_EQ(count_in(none, ox, ox + 25, oy + rows[0].top, oy + rows[0].bottom, menuText), 0);
  EXPECT_GT(count_in(none, ox + 25, ox + 60, oy + rows[0].top, oy + rows[0].bottom, menuText), 0);
  EXPECT_GT(count_in(none, ox + width - 40, ox + width - 16, oy + rows[0].top, oy + rows[0].bottom, menuText), 0);
  EXPECT_EQ(count_in(none, ox + width - 16, ox + width, oy + rows[0].top, oy + rows[0].bottom, menuText), 0);
  // The separator: an etched line (shadow over highlight) at its middle.
  EXPECT_EQ(at(none, 40, rows[1].top + 4), ::GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(at(none, 40, rows[1].top + 5), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // The checked item: a light sunken cell with the tick's first stroke at (+4, +4 + 2).
  EXPECT_EQ(at(none, 3, rows[2].top + 4), ::GetSysColor(COLOR_3DLIGHT));
  // The cell's corner is (1, 2) in the row. Adding (4, 4) and the stroke's own 2 gives (5, 8),
  // which is y = 36 in the menu.
  EXPECT_EQ(at(none, 5, rows[2].top + 8), menuText);
  EXPECT_EQ(at(none, 1, rows[2].top + 2), ::GetSysColor(COLOR_BTNSHADOW));
  // The grayed item: gray text over a highlight copy one pixel down and right.
  EXPECT_GT(count_in(none, ox + 25, ox + 80, oy + rows[3].top, oy + rows[3].bottom, 0x808080), 0);
  EXPECT_GT(count_bright(none, ox + 25, ox + 80, oy + rows[3].top, oy + rows[3].bottom), 0);
  EXPECT_EQ(count_in(none, ox + 25, ox + 80, oy + rows[3].top, oy + rows[3].bottom, menuText), 0);
  // The image item: its image at (2, 2) in the row.
  EXPECT_EQ(at(none, 2, rows[4].top + 2), RGB(255, 0, 0));
  // The last pixel of the 16 x 15 image: 2 + 15 = 17 across and 2 + 14 = 16 down, so this catches
  // a clipped or scaled image.
  EXPECT_EQ(at(none, 17, rows[4].top + 16), RGB(255, 0, 0));

  // First item selected: highlight over the whole row, text in the highlight text colour.
  const dt::Pixels& first = shots[1];
  EXPECT_EQ(at(first, 2, rows[0].top + 2), highlight);
  // count_bright can stand for the highlighted text only if that system colour is itself near
  // white.
  ASSERT_TRUE(bright(hiText));
  EXPECT_GT(count_bright(first, ox + 25, ox + 60, oy + rows[0].top, oy + rows[0].bottom), 0);
  EXPECT_EQ(at(first, 2, rows[4].top + 2), RGB(255, 0, 0));
  // The checked item selected: the highlight starts after the image column.
  const dt::Pixels& checked = shots[2];
  EXPECT_EQ(at(checked, 30, rows[2].top + 2), highlight);
  // Column 19 still belongs to the check cell. A highlight filled from the left edge would cover
  // it and the cell's border.
  EXPECT_NE(at(checked, 19, rows[2].top + 1), highlight);
  EXPECT_EQ(at(checked, 5, rows[2].top + 8), menuText);
  // The image item selected: a raised cell around the image, highlight to its right.
  const dt::Pixels& image = shots[4];
  EXPECT_EQ(at(image, 0, rows[4].top), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // The raised cell runs from (0, 0) to (19, 18) in the row, 20 x 19 pixels, so this is its far
  // corner.
  EXPECT_EQ(at(image, 19, rows[4].top + 18), ::GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(at(image, 30, rows[4].top + 2), highlight);
}

// Makes the two drawing routines callable from the tests, which can then pick a look directly and
// pass a struct of their own without any menu window. It adds no state or behaviour.
class FlatProbe : public COwnerMenu {
public:
  using COwnerMenu::DrawItemClassic;
  using COwnerMenu::DrawItemFlat;
};

TEST_F(OwnerMenu, ANewTextWithAnAcceleratorLinesUpWithTheOthers)
{
  COwnerMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
  auto* popup = static_cast<COwnerMenu*>(menu.GetSubMenu(0));
  // Changing one text must pad the others again. "Copy" was padded for "Long item", and without a
  // new pass its accelerator would stay left of the new one.
  ASSERT_TRUE(menu.SetItemText(101, "A much longer item\tF5"));
  HDC hdc = ::CreateCompatibleDC(NULL);
  ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  // Measures the part before the first tab, so each string passed in must contain one.
  auto head_width = [hdc](const std::wstring& s) {
    SIZE size{};
    ::GetTextExtentPoint32W(hdc, s.c_str(), (int)s.find(L'\t'), &size);
    return size.cx;
  };
  // "A much longer item" has 18 characters and the space after it makes 19, the least width both
  // heads must now reach.
  SIZE widest{};
  ::GetTextExtentPoint32W(hdc, L"A much longer item ", 19, &widest);
  EXPECT_GE(head_width(popup->GetItemRecord(0)->strText), widest.cx) << "the other item moves its accelerator";
  EXPECT_GE(head_width(popup->GetItemRecord(3)->strText), widest.cx);
  ::DeleteDC(hdc);
}

// A small DC of one colour to draw single items into.
struct ItemCanvas {
  CDC mem;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  ItemCanvas()
  {
    mem.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(120, 40, 1, 32, nullptr);
    old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, 120, 40, RGB(1, 2, 3));
  }
  // Members are destroyed in reverse order, so the bitmap goes before the DC. Putting the old
  // bitmap back first keeps it from being deleted while still selected.
  ~ItemCanvas() { mem.SelectObject(old); }
  int count(int x0, int y0, int x1, int y1, COLORREF c)
  {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        n += mem.GetPixel(x, y) == c;
    return n;
  }
};

TEST(OwnerMenuLooks, ARadioItemShowsAFilledDotInPlaceOfTheTick)
{
  FlatProbe menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 1, "One");
  menu.AppendMenu(MF_STRING, 2, "Two");
  // Marks items 1 to 2 as a radio group and checks item 1. This gives item 1 the radio type that
  // the classic pass relies on.
  ASSERT_TRUE(::CheckMenuRadioItem(menu.m_hMenu, 1, 2, 1, MF_BYCOMMAND));
  // The bits are left unset because the test never looks for them: what counts is that item 2 has
  // a checked bitmap of its own, which must also bring up the dot.
  HBITMAP dot = ::CreateBitmap(8, 8, 1, 1, nullptr);
  ASSERT_TRUE(::SetMenuItemBitmaps(menu.m_hMenu, 2, MF_BYCOMMAND, nullptr, dot));
  const COLORREF text = ::GetSysColor(COLOR_MENUTEXT);
  struct Look {
    const char* name;
    void (FlatProbe::*draw)(LPDRAWITEMSTRUCT);
    int cell_left;  // the check cell's corner: (1, 2) classic, (2, 2) flat
    UINT id;        // the radio type, or a checked bitmap of its own
  };
  // Each look is paired with one of the two reasons for a dot: classic with the radio type of item
  // 1, flat with the checked bitmap of item 2.
  for (Look look : {Look{"classic", &FlatProbe::DrawItemClassic, 1, 1}, Look{"flat", &FlatProbe::DrawItemFlat, 2, 2}}) {
    ItemCanvas canvas;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.hDC = canvas.mem.m_hDC;
    // For menus hwndItem carries the menu handle. Together with itemID it lets the drawing code
    // ask the menu about the item's type and bitmaps.
    dis.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
    dis.itemID = look.id;
    dis.itemState = ODS_CHECKED;
    dis.rcItem = {0, 0, 120, 19};
    dis.itemData = (ULONG_PTR)menu.GetItemRecord((int)look.id - 1);
    (menu.*look.draw)(&dis);
    // The dot's box starts 5 right and 4 below the cell's corner: (6, 6) in the classic look, (7,
    // 6) in the flat one.
    int x = look.cell_left + 5, y = 2 + 4;
    EXPECT_EQ(canvas.mem.GetPixel(x + 2, y + 2), text) << look.name;
    EXPECT_EQ(canvas.mem.GetPixel(x + 3, y + 3), text) << look.name;
    int inside = canvas.count(x, y, x + 6, y + 6, text);
    // The box has 36 pixels and a circle 6 across covers about 28, so 24 leaves room for rounding
    // yet rules out a thin tick.
    EXPECT_GE(inside, 24) << look.name << ": a filled circle, not seven strokes";
    // The same count over a box two pixels larger on each side; equal totals mean the surrounding
    // ring holds no text colour.
    EXPECT_EQ(canvas.count(x - 2, y - 2, x + 8, y + 8, text), inside) << look.name << ": nothing outside 6 x 6";
  }
  ::DeleteObject(dot);
}

TEST(OwnerMenuLooks, TheBoldItemIsDrawnInTheBoldFace)
{
  FlatProbe menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 1, "Details");
  menu.AppendMenu(MF_STRING, 2, "Details");
  menu.SetBoldItem(2);
  // Draws one record on a fresh canvas and counts dark pixels right of the image column. The
  // canvas colour has a red value of 1 and would count as ink itself, so the measure depends on
  // the item painting its background across the row.
  auto ink = [&](int position) {
    ItemCanvas canvas;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.hDC = canvas.mem.m_hDC;
    dis.rcItem = {0, 0, 120, 19};
    dis.itemData = (ULONG_PTR)menu.GetItemRecord(position);
    menu.DrawItemClassic(&dis);
    // Glyph edges are smoothed: count every pixel the text darkened.
    int n = 0;
    for (int y = 0; y < 19; ++y)
      for (int x = 25; x < 120; ++x)
        n += GetRValue(canvas.mem.GetPixel(x, y)) < 128;
    return n;
  };
  int regular = ink(0), bold = ink(1);
  EXPECT_GT(regular, 0);
  // Asks for more than a fifth extra ink: with 200 regular pixels the bold text needs over 240. A
  // small rendering difference can't pass for a bold face.
  EXPECT_GT(bold, regular + regular / 5) << "the same text in weight 700 leaves more ink";
}

TEST(OwnerMenuLooks, AnImageGetsItsFrameInTheFaceColourInTheFlatLook)
{
  FlatProbe menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 1, "Pic");
  CImageList images;
  red_image(images);
  ASSERT_TRUE(menu.ModifyItem(NULL, 1, &images, 0));
  ItemCanvas canvas;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.hDC = canvas.mem.m_hDC;
  // Selected on purpose: the row is then filled with the lightened highlight, and a frame in the
  // face colour can be told from it.
  dis.itemState = ODS_SELECTED;
  dis.rcItem = {0, 0, 120, 19};
  dis.itemData = (ULONG_PTR)menu.GetItemRecord(0);
  menu.DrawItemFlat(&dis);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // Item rectangle 19 high, image 15: o = 0; the frame runs (1, 1) to (19, 18).
  EXPECT_EQ(canvas.mem.GetPixel(1, 1), face);
  EXPECT_EQ(canvas.mem.GetPixel(1, 10), face);
  EXPECT_EQ(canvas.mem.GetPixel(10, 1), face);
  // The frame's right and bottom bounds are exclusive, so (18, 17) is its last pixel.
  EXPECT_EQ(canvas.mem.GetPixel(18, 17), face);
  EXPECT_EQ(canvas.mem.GetPixel(10, 10), RGB(255, 0, 0));
}

TEST(OwnerMenuFlat, SelectionIsTheLightenedHighlightAndAGrayedItemIsNeverSelected)
{
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateBitmap(120, 40, 1, 32, nullptr);
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, 120, 40, RGB(1, 2, 3));
  FlatProbe menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 1, "Go");
  menu.AppendMenu(MF_STRING, 2, "Off");
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.hDC = mem.m_hDC;
  dis.itemState = ODS_SELECTED | ODS_CHECKED;
  dis.rcItem = {0, 0, 120, 19};
  dis.itemData = (ULONG_PTR)menu.GetItemRecord(0);
  menu.DrawItemFlat(&dis);
  COLORREF hl = ::GetSysColor(COLOR_HIGHLIGHT);
  // Moves each channel the fraction f of the way to 255 and truncates. A channel of 0 with f =
  // 0.85 gives 216.75, so 216; rounding in place of truncating would miss the expected pixel by
  // one.
  auto light = [hl](double f) {
    return RGB((int)(GetRValue(hl) + f * (255 - GetRValue(hl))), (int)(GetGValue(hl) + f * (255 - GetGValue(hl))),
               (int)(GetBValue(hl) + f * (255 - GetBValue(hl))));
  };
  EXPECT_EQ(mem.GetPixel(0, 0), hl);                             // frame
  EXPECT_EQ(mem.GetPixel(100, 10), light(0.7));                  // selection
  EXPECT_EQ(mem.GetPixel(2, 2), hl);                             // check cell frame at (2, 2)
  EXPECT_EQ(mem.GetPixel(4, 4), light(0.85));                    // check background
  // The cell at (2, 2) plus (5, 4) gives (7, 6), and the first stroke passes two pixels lower, at
  // (7, 8).
  EXPECT_EQ(mem.GetPixel(7, 8), ::GetSysColor(COLOR_MENUTEXT));  // tick at (+5, +4), first stroke

  // Drawn at y = 20 on the same bitmap, below the first item. Selected and grayed together must
  // look unselected: menu colour under the text, face colour in the image column, gray text.
  dis.itemState = ODS_SELECTED | ODS_GRAYED;
  dis.rcItem = {0, 20, 120, 39};
  dis.itemData = (ULONG_PTR)menu.GetItemRecord(1);
  menu.DrawItemFlat(&dis);
  EXPECT_EQ(mem.GetPixel(100, 30), ::GetSysColor(COLOR_MENU));
  EXPECT_EQ(mem.GetPixel(2, 30), ::GetSysColor(COLOR_BTNFACE));
  int gray = 0;
  for (int y = 20; y < 39; ++y)
    for (int x = 25; x < 80; ++x)
      gray += mem.GetPixel(x, y) == 0x808080;
  EXPECT_GT(gray, 0);
  // Has to come before bitmap and mem go out of scope, as the bitmap is destroyed first and would
  // still be selected.
  mem.SelectObject(old);
}

}  // namespace
