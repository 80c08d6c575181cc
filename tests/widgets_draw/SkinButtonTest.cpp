// The skinned button on the headless display: faces and icons for the normal, hovered, pressed,
// focused and disabled states, hover ended by WM_MOUSELEAVE, clicks from injected input,
// check-box mode, colour shifts and the grey icon copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "afx/afxwin.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "widgets/CSkinButton.h"

// Creates a real button in a host window, injects mouse input at screen positions, pumps the
// messages and compares single pixels of the picture with known colours. Faces and icons are given
// colours that differ from each other, so one pixel tells which state was drawn. The fixture
// supplies the host, which counts the click notifications, and helpers for creating the button,
// taking its picture and converting coordinates. Input has to be pumped before a result is read,
// which the picture helper does by itself. The colour arithmetic is tested on buttons that have no
// window.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;

namespace {

// Empties the queue, sleeps a millisecond and repeats, because handling one message can lead to
// others that arrive only later, such as paints or the end of a hover. A single pass could return
// too early.
void pump(int rounds = 5)
{
  for (int i = 0; i < rounds; ++i) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      // Messages for windows without a permanent CWnd skip the pre-translation and are dispatched
      // as usual. One that PreTranslateMessage consumes must not be dispatched as well.
      CWnd* pWnd = CWnd::FromHandlePermanent(msg.hwnd);
      if (pWnd != nullptr && pWnd->PreTranslateMessage(&msg))
        continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(1);
  }
}

// A 16 x 16 icon of one colour, opaque everywhere.
HICON solid_icon(COLORREF color)
{
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 16;
  // The negative height makes the rows run from the top down.
  bmi.bmiHeader.biHeight = -16;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP colour = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
  auto* p = static_cast<DWORD*>(bits);
  // A DIB pixel holds red in bits 16 to 23 and a COLORREF holds it in the lowest byte, so the
  // channels are swapped: RGB(255, 0, 0) is 0x0000FF and is stored as 0xFF0000. The top byte stays
  // 0, so the mask has to make the icon opaque.
  for (int i = 0; i < 256; ++i)
    p[i] = ((DWORD)GetRValue(color) << 16) | ((DWORD)GetGValue(color) << 8) | GetBValue(color);
  // Each mask row takes 2 bytes for 16 pixels, with 16 rows; zero bits mean the colour is drawn.
  std::vector<BYTE> zeros(16 * 2, 0);
  HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, zeros.data());
  ICONINFO info{TRUE, 0, 0, mask, colour};
  // The icon gets its own copies of both bitmaps, so the two handles are deleted here and only the
  // icon is passed to the caller.
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  ::DeleteObject(colour);
  return icon;
}

// Counts the notifications the button sends to its parent. The code is in the high word of wParam,
// and the message is still passed on to the base class.
class CHost : public CWnd {
public:
  int clicks = 0, doubleClicks = 0;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    if (HIWORD(wParam) == BN_CLICKED)
      ++clicks;
    if (HIWORD(wParam) == BN_DOUBLECLICKED)
      ++doubleClicks;
    return CWnd::OnCommand(wParam, lParam);
  }
};

// White is also the host's background brush, so a kNormal pixel alone doesn't prove that the
// button painted; the icon pixels do.
const COLORREF kNormal = RGB(255, 255, 255), kHover = RGB(0, 200, 0), kFocus = RGB(200, 200, 0);
const COLORREF kIn = RGB(255, 0, 0), kOut = RGB(0, 0, 255);

class SkinButton : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A popup without a frame, so its client area starts exactly at (100, 100), which screen()
    // relies on. The focus is then put on the host so that a new button starts without its focus
    // face.
    ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, NULL, (HBRUSH)::GetStockObject(WHITE_BRUSH)), "host",
                                WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, NULL, NULL));
    ::SetFocus(m_host.m_hWnd);
  }
  void TearDown() override { m_host.DestroyWindow(); }

  void create(CSkinButton& button, DWORD style, LPCTSTR caption = "")
  {
    // The button is 40 x 40 at (10, 10) in the host. An assertion failing here leaves only this
    // helper, not the test.
    ASSERT_TRUE(button.Create(caption, WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 50, 50), &m_host, 2));
    button.SetFaceColor(BTNCLR_NORMAL_BACK, kNormal);
    button.SetFaceColor(BTNCLR_HOVER_BACK, kHover);
    button.SetFaceColor(BTNCLR_FOCUS_BACK, kFocus);
  }
  // Pumps first, so that pending input has changed the state, then forces the remaining paint
  // before copying the pixels. EXPECT is used because ASSERT can't return from a function with a
  // result.
  dt::Pixels pixels(CWnd& wnd)
  {
    pump();
    wnd.UpdateWindow();
    dt::Pixels px;
    EXPECT_TRUE(dt::window_pixels(wnd.m_hWnd, &px));
    return px;
  }
  // Turns button coordinates into screen ones: the host's 100 plus the button's 10. The tests
  // leave the button by way of (150, 60), which is outside its 40 x 40 but still inside the host.
  POINT screen(int x, int y) { return {100 + 10 + x, 100 + 10 + y}; }

  CHost m_host;
};

TEST_F(SkinButton, DrawsEachStateWithItsFaceAndIcon)
{
  CSkinButton button;
  create(button, 0);
  // Created with type 0, the button must have switched itself to owner-draw.
  EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, (DWORD)BS_OWNERDRAW);
  ASSERT_EQ(button.SetIconPair(solid_icon(kIn), solid_icon(kOut)), (DWORD)BTNRES_OK);

  // Normal: the out icon centred, (40 - 16) / 2 = 12 from the corner.
  dt::Pixels px = pixels(button);
  EXPECT_EQ(px.at(2, 2), kNormal);
  EXPECT_EQ(px.at(12, 12), kOut);
  EXPECT_EQ(px.at(27, 27), kOut);
  // The icon covers 12 to 27, so 28 is the first face pixel beyond it.
  EXPECT_EQ(px.at(28, 28), kNormal);

  // Hovered: the in icon on the hover face, until the mouse leaves.
  dt::mouse_move(screen(20, 20));
  px = pixels(button);
  EXPECT_TRUE(button.IsHovered());
  EXPECT_EQ(px.at(2, 2), kHover);
  EXPECT_EQ(px.at(12, 12), kIn);
  dt::mouse_move(screen(150, 60));
  px = pixels(button);
  EXPECT_FALSE(button.IsHovered());
  EXPECT_EQ(px.at(2, 2), kNormal);
  EXPECT_EQ(px.at(12, 12), kOut);

  // Pressed: the icon moves one pixel right and down.
  dt::mouse_move(screen(20, 20));
  dt::button_down(screen(20, 20));
  px = pixels(button);
  EXPECT_EQ(px.at(2, 2), kHover);
  // The icon's old corner now shows the face and its last pixel has moved from 27 to 28, so the
  // icon was shifted and not stretched.
  EXPECT_EQ(px.at(12, 12), kHover);
  EXPECT_EQ(px.at(13, 13), kIn);
  EXPECT_EQ(px.at(28, 28), kIn);
  dt::button_up(screen(20, 20));
  pump();
  EXPECT_EQ(m_host.clicks, 1);

  // Focused (the click gave it the focus) and no longer hovered.
  EXPECT_EQ(::GetFocus(), button.m_hWnd);
  // The hover face wins over the focus face, so the mouse has to leave before the focus colour can
  // be seen.
  dt::mouse_move(screen(150, 60));
  px = pixels(button);
  EXPECT_EQ(px.at(2, 2), kFocus);
  EXPECT_EQ(px.at(12, 12), kOut);

  // Disabled: the focus goes on, the icon is drawn embossed, not in its colours.
  button.EnableWindow(FALSE);
  px = pixels(button);
  EXPECT_NE(::GetFocus(), button.m_hWnd);
  // The button had the focus face just before, so the normal face shows that disabling gave up
  // both focus and hover.
  EXPECT_EQ(px.at(2, 2), kNormal);
  EXPECT_NE(px.at(20, 20), kOut);
  EXPECT_NE(px.at(20, 20), kIn);
}

TEST_F(SkinButton, ADoubleClickIsTwoClicks)
{
  CSkinButton button;
  create(button, 0);
  dt::double_click(screen(20, 20));
  pump();
  // The second press has to count as a full click; a fast user would otherwise lose every second
  // one.
  EXPECT_EQ(m_host.clicks, 2);
  EXPECT_EQ(m_host.doubleClicks, 0);
}

TEST_F(SkinButton, ADefaultButtonSaysSoAndKeepsTypeZero)
{
  CSkinButton def, plain;
  create(def, BS_DEFPUSHBUTTON);
  // BS_DEFPUSHBUTTON and BS_OWNERDRAW share the type bits of the style and can't both be kept
  // there. The button therefore has to remember the default mark itself and report it through
  // WM_GETDLGCODE.
  EXPECT_TRUE(def.IsDefault());
  EXPECT_EQ(def.GetCreationType(), (UINT)BS_PUSHBUTTON);
  UINT code = (UINT)def.SendMessage(WM_GETDLGCODE);
  EXPECT_TRUE(code & DLGC_DEFPUSHBUTTON);
  EXPECT_FALSE(code & DLGC_UNDEFPUSHBUTTON);
  ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE, CRect(60, 10, 80, 30), &m_host, 3));
  EXPECT_FALSE(plain.IsDefault());
  EXPECT_TRUE(plain.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
  // BM_SETSTYLE moves the default mark and keeps the owner-draw type.
  plain.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, 0);
  EXPECT_TRUE(plain.IsDefault());
  EXPECT_EQ(plain.GetStyle() & BS_TYPEMASK, (DWORD)BS_OWNERDRAW);
}

TEST(SkinButtonColours, ShiftsKeepTheHueAndTheChannelsInRange)
{
  struct Case {
    COLORREF from;
    // An int, so that the table can hold 256 and -256, one step beyond the accepted range on
    // either side.
    int shift;
    DWORD result;
    COLORREF to;
  } cases[] = {
      {RGB(200, 100, 50), 100, BTNRES_OK, RGB(255, 155, 105)},
      {RGB(200, 100, 50), -100, BTNRES_OK, RGB(150, 50, 0)},
      {RGB(255, 255, 255), -255, BTNRES_OK, RGB(0, 0, 0)},
      {RGB(10, 20, 30), 5, BTNRES_OK, RGB(15, 25, 35)},
      {RGB(10, 20, 30), 256, BTNRES_BAD_SHIFT, RGB(10, 20, 30)},
      {RGB(10, 20, 30), -256, BTNRES_BAD_SHIFT, RGB(10, 20, 30)},
  };
  for (const auto& c : cases) {
    CSkinButton button;
    button.SetFaceColor(BTNCLR_HOVER_BACK, c.from, FALSE);
    EXPECT_EQ(button.ShiftFaceColor(BTNCLR_HOVER_BACK, (short)c.shift, FALSE), c.result) << c.shift;
    EXPECT_EQ(button.GetFaceColor(BTNCLR_HOVER_BACK), c.to) << c.shift;
  }
  CSkinButton button;
  // The valid indexes are 0 to 5. The loop below also shows that the refused calls left the
  // defaults unchanged: face colour at even indexes, text colour at odd ones.
  EXPECT_EQ(button.SetFaceColor(6, RGB(1, 2, 3)), (DWORD)BTNRES_BAD_INDEX);
  EXPECT_EQ(button.ShiftFaceColor(6, 10), (DWORD)BTNRES_BAD_INDEX);
  for (BYTE i = 0; i < 6; ++i)
    EXPECT_EQ(button.GetFaceColor(i), ::GetSysColor(i % 2 ? COLOR_BTNTEXT : COLOR_BTNFACE));
  EXPECT_EQ(button.SetPressShift(1, FALSE), (DWORD)BTNRES_OK);
  EXPECT_EQ(button.SetPressShift(2, FALSE), (DWORD)BTNRES_BAD_STYLE);
}

TEST_F(SkinButton, PressShiftStyleOneMovesTheIconTwoPixelsDown)
{
  CSkinButton button;
  create(button, 0);
  button.SetIconPair(solid_icon(kIn), NULL);
  button.SetPressShift(1);
  dt::button_down(screen(20, 20));
  dt::Pixels px = pixels(button);
  EXPECT_EQ(px.at(12, 13), kHover);
  // The top row moves from 12 to 14 while the left edge stays at 12, so (12, 13) and (11, 14) both
  // still show the face.
  EXPECT_EQ(px.at(12, 14), kIn);
  EXPECT_EQ(px.at(11, 14), kHover);
  dt::button_up(screen(20, 20));
  // Lets the release be handled while the button object still exists.
  pump();
}

TEST_F(SkinButton, TheGreyCopyShowsUntilHovered)
{
  CSkinButton button;
  create(button, 0);
  // The marker takes the place of the second icon and asks for a grey version of the first.
  ASSERT_EQ(button.SetIconPair(solid_icon(RGB(200, 100, 50)), BTN_ICON_GREY), (DWORD)BTNRES_OK);
  dt::Pixels px = pixels(button);
  // Weighted brightness, truncated: 59.8 + 58.7 + 5.7 = 124.2, so every channel is expected to be
  // 124.
  int grey = (int)(0.299 * 200 + 0.587 * 100 + 0.114 * 50);
  EXPECT_EQ(px.at(20, 20), RGB(grey, grey, grey));
  dt::mouse_move(screen(20, 20));
  px = pixels(button);
  EXPECT_EQ(px.at(20, 20), RGB(200, 100, 50));
  // A handle that is no icon: no images at all.
  EXPECT_EQ(button.SetIconPair((HICON)(INT_PTR)0x7654, NULL), (DWORD)BTNRES_ICON_FAILED);
  px = pixels(button);
  EXPECT_EQ(px.at(20, 20), kHover);
}

TEST_F(SkinButton, InCheckBoxModeAClickTogglesTheCheckAndACheckedButtonShowsPressed)
{
  CSkinButton button;
  create(button, BS_CHECKBOX);
  button.SetIconPair(solid_icon(kIn), solid_icon(kOut));
  EXPECT_FALSE(button.IsChecked());
  dt::click(screen(20, 20));
  pump();
  EXPECT_TRUE(button.IsChecked());
  EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
  EXPECT_EQ(m_host.clicks, 1);
  // Moved away so that the hover face seen next can come only from the check.
  dt::mouse_move(screen(150, 60));
  dt::Pixels px = pixels(button);
  // Pressed by its check: hover face and the in icon, not moved.
  EXPECT_EQ(px.at(2, 2), kHover);
  EXPECT_EQ(px.at(12, 12), kIn);
  // The button is checked at this point, so 3 really clears it, while 2 counts as checked.
  button.SendMessage(BM_SETCHECK, 3);
  EXPECT_FALSE(button.IsChecked());
  button.SendMessage(BM_SETCHECK, 2);
  EXPECT_TRUE(button.IsChecked());
}

TEST_F(SkinButton, CaptionsUseTheTextColoursAndAreEmbossedWhenDisabled)
{
  CSkinButton button;
  create(button, 0, "OK");
  button.SetFaceColor(BTNCLR_NORMAL_TEXT, RGB(255, 0, 0));
  // Counts exact matches over the whole button; blended glyph edges aren't included.
  auto count = [](const dt::Pixels& px, COLORREF c) {
    int n = 0;
    for (int y = 0; y < px.height; ++y)
      for (int x = 0; x < px.width; ++x)
        n += px.at(x, y) == c;
    return n;
  };
  dt::Pixels px = pixels(button);
  EXPECT_GT(count(px, RGB(255, 0, 0)), 0);
  button.EnableWindow(FALSE);
  px = pixels(button);
  EXPECT_EQ(count(px, RGB(255, 0, 0)), 0);
  EXPECT_GT(count(px, ::GetSysColor(COLOR_BTNSHADOW)), 0);
}

TEST_F(SkinButton, WithACaptionTheIconStandsAtTheMarginAndTheCaptionRightOfIt)
{
  CSkinButton button;
  create(button, 0, "O");
  button.SetFaceColor(BTNCLR_NORMAL_TEXT, RGB(0, 0, 0));
  ASSERT_EQ(button.SetIconPair(solid_icon(kIn), solid_icon(kOut)), (DWORD)BTNRES_OK);
  dt::Pixels px = pixels(button);
  // The 40 x 40 button: the icon 3 pixels in, centred vertically at 12.
  EXPECT_EQ(px.at(2, 20), kNormal);
  // The icon covers 3 to 18 across and 12 to 27 down, so column 19 is face again.
  EXPECT_EQ(px.at(3, 12), kOut);
  EXPECT_EQ(px.at(18, 27), kOut);
  EXPECT_EQ(px.at(19, 20), kNormal);
  // The caption is centred in what is left: 3 + 16 + 3 = 22 pixels to the right edge.
  int left = px.width, right = -1;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      if (px.at(x, y) != kNormal && px.at(x, y) != kOut) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0) << "no caption drawn";
  EXPECT_GE(left, 22);
  // The space from 22 to 40 has its middle at 31. The tolerance of 2.5 allows for the glyph's side
  // bearings and rounding.
  EXPECT_NEAR((left + right) / 2.0, (22 + 40) / 2.0, 2.5);
}

TEST_F(SkinButton, TheTipIsMadeOnceWithOneTool)
{
  CSkinButton button;
  create(button, 0);
  button.SetTipText(NULL);
  // A NULL text must not create the tip window; it appears with the first real text.
  EXPECT_EQ(button.GetToolTip().m_hWnd, nullptr);
  button.SetTipText("微笑");
  ASSERT_NE(button.GetToolTip().m_hWnd, nullptr);
  EXPECT_EQ(button.GetToolTip().GetToolCount(), 1);
  EXPECT_EQ(button.GetToolTip().GetMaxTipWidth(), 400);
  button.SetTipText("大笑", FALSE);
  // A second text has to replace the first in the existing tool, since adding another would raise
  // the count to 2.
  EXPECT_EQ(button.GetToolTip().GetToolCount(), 1);
}

}  // namespace
