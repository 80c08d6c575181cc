// The scroll view on the headless display: its bars come and go with the total size against
// the view's size, and a click on a bar scrolls the view by a line.
#include <gtest/gtest.h>

#include "afx/afxwin.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

namespace dt = plat::display_test;

constexpr int kBar = 17;  // SM_CXVSCROLL and SM_CYHSCROLL

class CTallView : public CScrollView {
public:
  void OnDraw(CDC*) override {}
};

void pump()
{
  MSG msg;
  for (int i = 0; i < 100000 && ::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE); ++i) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

TEST(MfcScrollView, BarsFollowTheTotalSizeAndAClickScrollsByALine)
{
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, NULL, NULL));
  auto* view = new CTallView;  // deletes itself with its window
  ASSERT_TRUE(view->Create(NULL, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &host, 1, NULL));
  HWND hwnd = view->m_hWnd;
  struct Case {
    SIZE total;
    bool horizontal, vertical;
  };
  // Taller than the view: a vertical bar only, while the width still fits beside it; then a
  // width that fits only without the vertical bar takes the horizontal one as well.
  const Case cases[] = {{{150, 600}, false, true}, {{190, 600}, true, true}, {{190, 140}, false, false}};
  for (const Case& c : cases) {
    view->SetScrollSizes(MM_TEXT, c.total);
    DWORD style = DWORD(::GetWindowLongA(hwnd, GWL_STYLE));
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal) << c.total.cx << "x" << c.total.cy;
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical) << c.total.cx << "x" << c.total.cy;
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 200 - (c.vertical ? kBar : 0));
    SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 0, 0, 0};
    if (c.vertical) {
      ASSERT_TRUE(::GetScrollInfo(hwnd, SB_VERT, &si));
      EXPECT_EQ(int(si.nPage), client.Height());
    }
  }
  view->SetScrollSizes(MM_TEXT, CSize(150, 600));
  pump();
  dt::click({100 + 200 - 8, 100 + 150 - 5});  // the down arrow
  pump();
  EXPECT_EQ(view->GetScrollPosition().y, 600 / 10 / 10);  // the default line: a tenth of a tenth
  EXPECT_EQ(::GetScrollPos(hwnd, SB_VERT), view->GetScrollPosition().y);
  host.DestroyWindow();
  pump();
}

}  // namespace
