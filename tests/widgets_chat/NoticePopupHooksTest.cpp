// The notice popup's hooks in a fresh process: the half-shown and hiding hooks come once per
// process at their heights, the fully-shown hook for every popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "plat/clock.h"
#include "platform/mfc/DialogTemplate.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "widgets/CNoticePopup.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

std::vector<std::string> g_events;

class HookPopup : public CNoticePopup {
protected:
  void note(const char* name)
  {
    // The height the window has when the hook runs, before this tick's move.
    g_events.push_back(std::string(name) + "@" + std::to_string(m_rcWindow.Height()));
  }
  void OnHidingTwoThirds() override { note("hiding2/3"); }
  void OnShowingHalf() override { note("half"); }
  void OnFullyShown() override { note("full"); }
  void OnHidingHalf() override { note("hiding1/2"); }
};

void run(int ticks)
{
  for (int i = 0; i < ticks; ++i) {
    plat::advance_clock(20);
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
      ::DispatchMessageA(&msg);
  }
}

TEST(NoticePopupHooks, HalfAndHidingHooksComeOncePerProcessFullyShownEveryTime)
{
  plat::ManualClockScope clock(0);
  testutil::register_dialog(4101, testutil::dialog_template(WS_POPUP, 160, 80, "", {}));
  HookPopup* first = new HookPopup;
  first->SetShowSeconds(0);
  ASSERT_TRUE(first->Show(4101, NULL));
  HWND hwnd = first->GetSafeHwnd();
  run(80);
  ASSERT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(g_events, (std::vector<std::string>{"half@60", "full@120", "hiding2/3@80", "hiding1/2@60"}));

  g_events.clear();
  HookPopup* second = new HookPopup;
  second->SetShowSeconds(0);
  ASSERT_TRUE(second->Show(4101, NULL));
  run(80);
  EXPECT_EQ(g_events, (std::vector<std::string>{"full@120"}));
}

}  // namespace
