// The notice popup on the headless display with the manual clock: it rises 5 pixels a tick out
// of its bottom line, stays for its show time, falls back and deletes itself; popups open
// together stand side by side; the background is the gradient over the visible part.
#include <gtest/gtest.h>

#include "afx/afxwin.h"
#include "plat/clock.h"
#include "plat/display_test.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "widgets/CNoticePopup.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

constexpr UINT kTemplate = 4100;
constexpr COLORREF kBack = RGB(0, 64, 160);

class TestPopup : public CNoticePopup {
public:
  int left() const { return m_nLeft; }
};

class NoticePopup : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    testutil::register_dialog(
        kTemplate, testutil::dialog_template(WS_POPUP, 160, 80, "", {{SS_LEFT, 10, 10, 100, 12, 1001, 0x82, "通知"}}));
  }
  void SetUp() override
  {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    m_work = work;
  }
  void pump()
  {
    MSG msg;
    for (int i = 0; i < 3; ++i)
      while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
  }
  void tick(int n = 1, UINT ms = 20)
  {
    for (int i = 0; i < n; ++i) {
      plat::advance_clock(ms);
      pump();
    }
  }
  HWND show(TestPopup* popup)
  {
    popup->SetBackColor(kBack);
    EXPECT_TRUE(popup->Show(kTemplate, NULL));
    return popup->GetSafeHwnd();
  }
  CRect rect_of(HWND hwnd)
  {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }
  plat::ManualClockScope m_clock{0};
  CRect m_work;
};

TEST_F(NoticePopup, RisesStaysAndFallsOnItsTimers)
{
  TestPopup* popup = new TestPopup;
  HWND hwnd = show(popup);
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));

  tick();
  CRect r = rect_of(hwnd);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(r.right, m_work.right - 10);
  EXPECT_EQ(r.Width(), 240);
  EXPECT_EQ(r.bottom, m_work.bottom);
  EXPECT_EQ(r.Height(), 5);

  tick(22);
  EXPECT_EQ(rect_of(hwnd).Height(), 115);
  tick();  // the 24th tick ends the rise without moving
  EXPECT_EQ(rect_of(hwnd).Height(), 115);
  EXPECT_EQ(GetForegroundWindow() == hwnd, false);  // shown without activation

  tick(1, 2980);
  EXPECT_EQ(rect_of(hwnd).Height(), 115);  // still holding
  tick(1, 20);                             // the hold ends
  EXPECT_EQ(rect_of(hwnd).Height(), 115);
  // The rise stopped with the top a step above the window: the first fall only gets there.
  tick();
  EXPECT_EQ(rect_of(hwnd).Height(), 115);
  tick();
  EXPECT_EQ(rect_of(hwnd).Height(), 110);
  EXPECT_EQ(rect_of(hwnd).bottom, m_work.bottom);
  tick(21);
  EXPECT_EQ(rect_of(hwnd).Height(), 5);
  EXPECT_TRUE(IsWindow(hwnd));
  tick();
  EXPECT_FALSE(IsWindow(hwnd));  // destroyed and deleted (ASan watches the delete)
}

TEST_F(NoticePopup, PaintsTheGradientOverTheVisiblePart)
{
  TestPopup* popup = new TestPopup;
  HWND hwnd = show(popup);
  tick(23);
  pump();
  UpdateWindow(hwnd);
  plat::display_test::Pixels pixels;
  ASSERT_TRUE(plat::display_test::window_pixels(hwnd, &pixels));
  ASSERT_EQ(pixels.height, 115);
  EXPECT_EQ(pixels.at(200, 0), kBack);
  EXPECT_EQ(pixels.at(200, 50), kBack);  // the upper half is the back colour
  COLORREF low = pixels.at(200, 114);
  EXPECT_GT(GetRValue(low), 200);
  EXPECT_GT(GetBValue(low), GetBValue(kBack));
  // The static's text stands on the gradient: around its glyphs the back colour shows.
  HWND label = GetDlgItem(hwnd, 1001);
  ASSERT_NE(label, nullptr);
  CRect labelRect = rect_of(label);
  labelRect.OffsetRect(-rect_of(hwnd).left, -rect_of(hwnd).top);
  int back = 0, all = 0;
  for (int y = labelRect.top; y < labelRect.bottom; ++y)
    for (int x = labelRect.left; x < labelRect.right; ++x, ++all)
      back += pixels.at(x, y) == kBack;
  ASSERT_GT(all, 0);
  EXPECT_GT(back * 10, all * 7);
  popup->StartHide();
  tick(30);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(NoticePopup, OpenPopupsStandSideBySideAndTheFirstPlaceReturns)
{
  TestPopup* first = new TestPopup;
  int firstLeft = first->left();
  EXPECT_EQ(firstLeft, m_work.right - 250);
  HWND a = show(first);
  TestPopup* second = new TestPopup;
  EXPECT_EQ(second->left(), firstLeft - 10);
  HWND b = show(second);
  tick();
  EXPECT_EQ(rect_of(b).left, rect_of(a).left - 10);
  first->StartHide();
  second->StartHide();
  tick(3);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
  TestPopup* third = new TestPopup;
  EXPECT_EQ(third->left(), firstLeft);
  delete third;  // never shown: still its creator's
}

TEST_F(NoticePopup, ARaisedBottomIsWhereItRisesFromAndDisappears)
{
  TestPopup* popup = new TestPopup;
  popup->RaiseBottom(40);
  popup->SetSize(200, 60);
  popup->SetLeft(100);
  HWND hwnd = show(popup);
  tick();
  CRect r = rect_of(hwnd);
  EXPECT_EQ(r, CRect(100, m_work.bottom - 45, 300, m_work.bottom - 40));
  tick(10);
  EXPECT_EQ(rect_of(hwnd).Height(), 55);
  popup->StartHide();
  tick(10);
  EXPECT_EQ(rect_of(hwnd), CRect(100, m_work.bottom - 45, 300, m_work.bottom - 40));
  tick();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(NoticePopup, AShowTimeOfZeroFallsOnTheFirstHoldTick)
{
  TestPopup* popup = new TestPopup;
  popup->SetShowSeconds(0);
  HWND hwnd = show(popup);
  tick(24);
  EXPECT_EQ(rect_of(hwnd).Height(), 115);
  tick(3);  // hold tick, then the fall's first two steps
  EXPECT_EQ(rect_of(hwnd).Height(), 110);
  tick(30);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(NoticePopup, StartHideDuringTheRiseReversesAtOnce)
{
  TestPopup* popup = new TestPopup;
  HWND hwnd = show(popup);
  tick(10);
  EXPECT_EQ(rect_of(hwnd).Height(), 50);
  popup->StartHide();
  tick();
  EXPECT_EQ(rect_of(hwnd).Height(), 45);
  tick(9);
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
