// The link static (colours on screen, hover with capture, cursor, tooltip after the hover delay,
// the click reaching the parent, underline and fitting) and the password edit (mask, no text
// handed out until allowed, no copy).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "plat/clock.h"
#include "plat/commctrl.h"
#include "plat/controls.h"
#include "widgets/CLinkStatic.h"
#include "widgets/CPasswordEdit.h"

namespace {

// Tests two controls that take over ordinary windows: a raw Static or Edit is created first and
// then subclassed, as happens with a dialog's controls. The link tests feed in mouse input, pump
// the messages so that the link reacts, and then read its state, its capture and the ink colour on
// screen. The password tests ask for the text by several routes with reading forbidden and
// allowed, then compare the painted mask with a plain edit and watch the clipboard.
constexpr UINT kLinkId = 10;
constexpr COLORREF kBack = RGB(128, 128, 128);  // as far from black as from white

// Opens up the link's inner state to the tests. set_fit stores the flag and nothing more; the size
// is left alone until FitToText is called.
class TestLink : public CLinkStatic {
public:
  HWND tooltip() const { return m_toolTip.GetSafeHwnd(); }
  HCURSOR cursor() const { return m_hLinkCursor; }
  void set_fit(BOOL fit) { m_bFitToText = fit; }
  BOOL hover() const { return m_bHover; }
};

class LinkHost : public CWnd {
public:
  int m_nClicks = 0;

protected:
  // The map below ties this to kLinkId, the id make_link gives its window; a click from a window
  // with another id is not counted.
  afx_msg void OnLinkClicked() { ++m_nClicks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LinkHost, CWnd)
  ON_STN_CLICKED(kLinkId, OnLinkClicked)
END_MESSAGE_MAP()

class LinkStatic : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The host is painted with the same grey that link_ink takes as background, so whatever
    // differs from it inside the link is text.
    m_brush = ::CreateSolidBrush(kBack);
    ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0, NULL, m_brush), "host", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                                120, NULL, NULL));
  }
  void TearDown() override
  {
    // Windows go before the brush, since the host's window class paints with it.
    m_link.DestroyWindow();
    m_host.DestroyWindow();
    ::DeleteObject(m_brush);
  }
  // A dialog-like static of the given style, taken over by the link.
  void make_link(const char* text, DWORD style = SS_LEFT, RECT where = {20, 20, 220, 60}, TestLink* link = nullptr)
  {
    // The fitting test passes its own object, because it needs a fresh link for each style; the
    // others use the fixture's.
    if (link == nullptr)
      link = &m_link;
    HWND raw = ::CreateWindowExA(0, "Static", text, WS_CHILD | WS_VISIBLE | style, where.left, where.top,
                                 where.right - where.left, where.bottom - where.top, m_host.GetSafeHwnd(),
                                 (HMENU)(UINT_PTR)kLinkId, NULL, NULL);
    ASSERT_NE(raw, (HWND)NULL);
    ::SendMessageA(raw, WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), FALSE);
    // From here on the window's messages reach the link object first. The object must not have a
    // window yet.
    ASSERT_TRUE(link->SubclassWindow(raw));
    // Paints host and link now, so that a test can read pixels straight after this call.
    m_host.Invalidate();
    m_host.UpdateWindow();
    testutil::pump();
  }
  // The text's colour on screen, against the host's grey.
  COLORREF link_ink()
  {
    CRect client;
    m_link.GetClientRect(&client);
    return testutil::ink_colour(m_link.GetSafeHwnd(), client, kBack);
  }
  void move_to(POINT screen)
  {
    // Input is queued, so without the pump the checks that follow would run before the link has
    // seen the move.
    plat::display_test::mouse_move(screen);
    testutil::pump();
  }
  POINT over_link() { return testutil::screen_point(m_link.GetSafeHwnd(), 5, 8); }
  // The link covers x 20 to 220 and y 20 to 60 of the 300 by 120 host, so (260, 100) is on the
  // host and off the link.
  POINT over_host() { return testutil::screen_point(m_host.GetSafeHwnd(), 260, 100); }

  HBRUSH m_brush = NULL;
  LinkHost m_host;
  TestLink m_link;
};

TEST_F(LinkStatic, TheTextShowsInTheLinkColourAndTheHoverColourWhileTheMouseIsOverIt)
{
  make_link("WWWW 同意");
  // make_link never passes SS_NOTIFY, so the link must have added it. Without this style a static
  // sends its parent no click notification.
  EXPECT_TRUE(m_link.GetStyle() & SS_NOTIFY);
  // A COLORREF keeps red in its lowest byte and blue in its third, so 0xEE0000 equals RGB(0, 0,
  // 0xEE).
  EXPECT_PRED2(testutil::colour_near, link_ink(), RGB(0, 0, 0xEE)) << "0xEE0000 is blue";

  m_link.SetLinkColors(0, 0, 0xFFFFFF);
  // UpdateWindow paints nothing unless part of the window is invalid, so the new colour appears
  // only if SetLinkColors itself asked for a repaint.
  m_link.UpdateWindow();
  testutil::pump();
  EXPECT_PRED2(testutil::colour_near, link_ink(), RGB(0, 0, 0));

  move_to(over_link());
  EXPECT_TRUE(m_link.hover());
  // Without the capture, a move that leaves the link would go to the window under the mouse and
  // the link would stay in its hover colour.
  EXPECT_EQ(::GetCapture(), m_link.GetSafeHwnd());
  EXPECT_PRED2(testutil::colour_near, link_ink(), RGB(255, 255, 255));

  // One move straight onto the parent: the captured link sees it and turns back at once.
  move_to(over_host());
  EXPECT_FALSE(m_link.hover());
  // The capture must end with the hover, or the link would go on taking mouse input meant for the
  // host.
  EXPECT_EQ(::GetCapture(), (HWND)NULL);
  EXPECT_PRED2(testutil::colour_near, link_ink(), RGB(0, 0, 0));
}

TEST_F(LinkStatic, AHoverColourOfMinusOneIsTheSystemHighlight)
{
  make_link("WWWW");
  // (COLORREF)-1 is 0xFFFFFFFF. RGB leaves the top byte zero, so no real colour can be mistaken
  // for this marker.
  m_link.SetLinkColors(0, 0, (COLORREF)-1);
  move_to(over_link());
  EXPECT_PRED2(testutil::colour_near, link_ink(), ::GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(LinkStatic, AClickGoesToTheParentAsStnClickedAndOpensNothing)
{
  make_link("同意");
  plat::display_test::click(over_link());
  testutil::pump();
  // Exactly one: the button's press and release together make a single notification.
  EXPECT_EQ(m_host.m_nClicks, 1);
}

TEST_F(LinkStatic, TheTooltipShowsTheWindowTextAfterTheHoverDelay)
{
  // Time stands still until advance_clock moves it, so the delay does not depend on how fast the
  // machine runs. It is set up before the link creates its tooltip.
  plat::ManualClockScope clock;
  make_link("同意");
  ASSERT_NE(m_link.tooltip(), (HWND)NULL);
  move_to(over_link());
  EXPECT_FALSE(plat::tooltip_shown(m_link.tooltip()));
  plat::advance_clock(100);
  // A second move, one pixel along and still inside the link, followed by 1000 ms of rest.
  move_to(testutil::screen_point(m_link.GetSafeHwnd(), 6, 8));
  plat::advance_clock(1000);
  testutil::pump();
  EXPECT_TRUE(plat::tooltip_shown(m_link.tooltip()));
  EXPECT_EQ(plat::tooltip_text(m_link.tooltip()), "同意");
}

TEST_F(LinkStatic, WithoutTheHelpViewerTheLinkHasNoCursorOfItsOwn)
{
  make_link("同意");
  EXPECT_EQ(m_link.cursor(), (HCURSOR)NULL);
  // The message is sent as the system sends it for a move over the client area. An answer of 0
  // means the link did not handle it, so the usual cursor handling goes on.
  EXPECT_EQ(::SendMessageA(m_link.GetSafeHwnd(), WM_SETCURSOR, (WPARAM)m_link.GetSafeHwnd(),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            0);

  HCURSOR hand = ::LoadCursorA(NULL, IDC_HAND);
  ASSERT_NE(hand, (HCURSOR)NULL);
  m_link.SetLinkCursor(hand);
  ::SetCursor(NULL);
  // The cursor was cleared just before, so the hand found afterwards must have been set by this
  // message.
  EXPECT_EQ(::SendMessageA(m_link.GetSafeHwnd(), WM_SETCURSOR, (WPARAM)m_link.GetSafeHwnd(),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(::GetCursor(), hand);

  // NULL takes the cursor away again and the link goes back to not answering.
  m_link.SetLinkCursor(NULL);
  EXPECT_EQ(::SendMessageA(m_link.GetSafeHwnd(), WM_SETCURSOR, (WPARAM)m_link.GetSafeHwnd(),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            0);
}

TEST_F(LinkStatic, UnderliningRebuildsTheWindowsFont)
{
  make_link("同意");
  // Asks the window for its font anew each time, since a rebuilt font has another handle. A font
  // that was built but never given to the window would not pass.
  auto underlined = [&] {
    LOGFONT lf{};
    HFONT font = (HFONT)::SendMessageA(m_link.GetSafeHwnd(), WM_GETFONT, 0, 0);
    EXPECT_NE(::GetObject(font, sizeof lf, &lf), 0);
    return lf.lfUnderline != 0;
  };
  EXPECT_FALSE(underlined());
  m_link.SetUnderline(TRUE);
  EXPECT_TRUE(underlined());
  // The font has to change with FALSE as the second argument too.
  m_link.SetUnderline(FALSE, FALSE);
  EXPECT_FALSE(underlined());
}

TEST_F(LinkStatic, FittingKeepsTheAlignedEdge)
{
  enum class Edge { Left, Right, Centre };
  struct Case {
    DWORD style;
    Edge kept;
  } cases[] = {{SS_LEFT, Edge::Left}, {SS_RIGHT, Edge::Right}, {SS_CENTER, Edge::Centre}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.style));
    TestLink link;
    make_link("WWWW", c.style, RECT{20, 20, 220, 60}, &link);
    CSize extent;
    {
      // Measures with the link's own font, since a fresh device context starts with another one.
      // The old font is selected back before the context is released at the end of the block.
      CClientDC dc(&link);
      CFont* old = dc.SelectObject(link.GetFont());
      extent = dc.GetTextExtent("WWWW", 4);
      dc.SelectObject(old);
    }
    link.set_fit(TRUE);
    link.FitToText();
    CRect rect;
    link.GetWindowRect(&rect);
    m_host.ScreenToClient(&rect);
    EXPECT_EQ(rect.Width(), extent.cx);
    EXPECT_EQ(rect.Height(), extent.cy);
    EXPECT_EQ(rect.top, 20);
    // With a text 40 wide in the old 20 to 220, the left style gives 20 to 60, the right one 180
    // to 220, and the centred one starts at 20 + (200 - 40) / 2 = 100.
    if (c.kept == Edge::Left)
      EXPECT_EQ(rect.left, 20);
    else if (c.kept == Edge::Right)
      EXPECT_EQ(rect.right, 220);
    else
      EXPECT_EQ(rect.left, 20 + (200 - extent.cx) / 2);
    // The tooltip is owned by the host; it goes while its object still exists.
    ::DestroyWindow(link.tooltip());
    // The object goes out of scope at the end of each round, so its window is destroyed first.
    link.DestroyWindow();
  }
}

class PasswordEdit : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, NULL, NULL));
    HWND raw = ::CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL, 10, 10, 120, 24,
                                 m_host.GetSafeHwnd(), (HMENU)207, NULL, NULL);
    ASSERT_NE(raw, (HWND)NULL);
    ASSERT_TRUE(m_edit.SubclassWindow(raw));
    // Setting the text needs no permission; the tests below show that reading it does.
    m_edit.SetWindowText("1234");
  }
  void TearDown() override
  {
    m_edit.DestroyWindow();
    m_host.DestroyWindow();
  }
  CWnd m_host;
  CPasswordEdit m_edit;
};

TEST_F(PasswordEdit, GivesNoTextUntilTheOwnerAllowsButTellsItsLength)
{
  // The old content shows whether a refused read really empties the result or just leaves it
  // untouched.
  CString text("stale");
  m_edit.GetWindowText(text);
  EXPECT_STREQ(text, "");
  char buffer[16] = "stale";
  // The same question by three routes, the class method, the API call and the bare message,
  // because other code can skip the object and ask the window.
  EXPECT_EQ(::GetWindowTextA(m_edit.GetSafeHwnd(), buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  char direct[16] = "stale";
  EXPECT_EQ(::SendMessageA(m_edit.GetSafeHwnd(), WM_GETTEXT, sizeof direct, (LPARAM)direct), 0);
  EXPECT_STREQ(direct, "") << "a caller's buffer holds no old text that looks like the password";
  EXPECT_EQ(m_edit.GetWindowTextLength(), 4);
  char line[16] = {};
  *reinterpret_cast<WORD*>(line) = sizeof line;
  // EM_GETLINE is a separate way to the text and needs its own refusal. It takes the buffer's size
  // from the first WORD of the buffer, which is why that is written before each call.
  EXPECT_EQ(::SendMessageA(m_edit.GetSafeHwnd(), EM_GETLINE, 0, (LPARAM)line), 0);

  m_edit.AllowTextRead(TRUE);
  m_edit.GetWindowText(text);
  EXPECT_STREQ(text, "1234");
  *reinterpret_cast<WORD*>(line) = sizeof line;
  EXPECT_EQ(::SendMessageA(m_edit.GetSafeHwnd(), EM_GETLINE, 0, (LPARAM)line), 4);
  // The permission is a switch: taking it back closes the text again after a successful read.
  m_edit.AllowTextRead(FALSE);
  m_edit.GetWindowText(text);
  EXPECT_STREQ(text, "");
}

TEST_F(PasswordEdit, ShowsItsMaskAndRefusesToCopy)
{
  EXPECT_EQ((char)::SendMessageA(m_edit.GetSafeHwnd(), EM_GETPASSWORDCHAR, 0, 0), '*');
  // It looks exactly like a plain edit holding the mask characters.
  HWND plain = ::CreateWindowExA(0, "Edit", "****", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 50, 120, 24,
                                 m_host.GetSafeHwnd(), (HMENU)208, NULL, NULL);
  ASSERT_NE(plain, (HWND)NULL);
  m_host.Invalidate();
  m_host.UpdateWindow();
  testutil::pump();
  plat::display_test::Pixels masked, shown;
  ASSERT_TRUE(plat::display_test::window_pixels(m_edit.GetSafeHwnd(), &masked));
  ASSERT_TRUE(plat::display_test::window_pixels(plain, &shown));
  // Both edits have the same size and neither was given a font or the focus, so no caret or letter
  // shape can make the pictures differ.
  EXPECT_EQ(masked.data, shown.data);

  plat::set_clipboard_text("before");
  m_edit.SetFocus();
  // Selects the whole text; with nothing selected, a copy would leave the clipboard alone in a
  // plain edit too.
  m_edit.SetSel(0, -1);
  m_edit.Copy();
  m_edit.Cut();
  // The keyboard is a route of its own beside Copy and Cut. Control is released again so that it
  // does not stay down for later input.
  plat::display_test::key_down(VK_CONTROL);
  plat::display_test::key_press('C');
  plat::display_test::key_up(VK_CONTROL);
  testutil::pump();
  EXPECT_EQ(plat::clipboard_text(), "before");
  EXPECT_EQ(m_edit.GetWindowTextLength(), 4) << "nothing was cut";
  ::DestroyWindow(plain);
}

}  // namespace
