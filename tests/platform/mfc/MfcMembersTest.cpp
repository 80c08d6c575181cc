// Smaller members of the class library the client calls: bitmaps from resources, an edit's
// formatting rectangle, the z-order places, the window menu and the socket layer's start.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "afx/CAsyncSocket.h"
#include "afx/CEdit.h"
#include "afx/afxwin.h"
#include "plat/resources.h"
#include "platform/user/PrivateRuntimeDir.h"

// Checks separate library members against the windowing layer beneath them, mostly by setting a
// state and reading it back. The bitmap and socket tests stand alone, while the window tests share
// a fixture that makes one visible popup at the screen's origin and destroys it afterwards. Child
// and rival windows are made inside the tests that need them.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

// A 3 x 2 bitmap resource in 24 bits, as the resource compiler stores one (no file header).
const std::vector<uint8_t>& small_bitmap()
{
  // Kept in a static so that the pointer given to register_resource stays valid for the rest of
  // the run.
  static std::vector<uint8_t> bytes = [] {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    // Bitmap rows are padded to a multiple of 4 bytes: 3 pixels of 3 bytes make 9, rounded up to
    // 12, and there are 2 rows.
    std::vector<uint8_t> b(sizeof h + 2 * 12, 0x80);
    std::memcpy(b.data(), &h, sizeof h);
    return b;
  }();
  return bytes;
}

TEST(MfcMembers, ABitmapLoadsFromTheProgramsResourcesByIdAndByName)
{
  plat::register_resource(RT_BITMAP, MAKEINTRESOURCE(7001), small_bitmap().data(), small_bitmap().size());
  plat::register_resource(RT_BITMAP, "SMALLPIC", small_bitmap().data(), small_bitmap().size());
  CBitmap by_id, by_name, missing;
  ASSERT_TRUE(by_id.LoadBitmap(7001));
  // Registered in capitals and asked for in mixed case, because resource names are compared
  // without regard to case.
  ASSERT_TRUE(by_name.LoadBitmap("SmallPic"));
  BITMAP bm{};
  ASSERT_TRUE(by_id.GetBitmap(&bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_FALSE(missing.LoadBitmap(7002));
  EXPECT_EQ(missing.m_hObject, nullptr);
}

class MfcWindows : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0,
                                 0, 300, 200, NULL, NULL));
  }
  void TearDown() override
  {
    m_frame.DestroyWindow();
    CWnd::DeleteTempMap();
  }
  CWnd m_frame;
};

TEST_F(MfcWindows, TheEditsFormattingRectangleIsSetAndReadBack)
{
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(10, 10, 210, 50), &m_frame, 360));
  CRect client;
  edit.GetClientRect(&client);
  CRect lowered = client;
  // Shifted down by 9, the rectangle reaches below the client area, so the check also shows that
  // it is not clipped.
  lowered.OffsetRect(0, 9);
  edit.SetRectNP(&lowered);
  CRect got;
  edit.GetRect(&got);
  EXPECT_EQ(got, lowered);
  CRect inset(4, 2, client.right - 4, client.bottom - 2);
  edit.SetRect(&inset);
  edit.GetRect(&got);
  EXPECT_EQ(got, inset);
  edit.DestroyWindow();
}

TEST_F(MfcWindows, TheZOrderPlacesMoveAWindowAboveAndBelowTheOthers)
{
  EXPECT_EQ(CWnd::wndTop.m_hWnd, HWND_TOP);
  EXPECT_EQ(CWnd::wndBottom.m_hWnd, HWND_BOTTOM);
  EXPECT_EQ(CWnd::wndTopMost.m_hWnd, HWND_TOPMOST);
  EXPECT_EQ(CWnd::wndNoTopMost.m_hWnd, HWND_NOTOPMOST);
  CWnd other;
  // Covers the same area as the frame, so the window found at (50, 50) tells which of the two is
  // on top.
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, NULL, NULL));
  EXPECT_EQ(::WindowFromPoint({50, 50}), other.m_hWnd);
  // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the z-order changes.
  m_frame.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_NE(m_frame.GetExStyle() & WS_EX_TOPMOST, 0u);
  EXPECT_EQ(::WindowFromPoint({50, 50}), m_frame.m_hWnd);
  m_frame.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(m_frame.GetExStyle() & WS_EX_TOPMOST, 0u);
  m_frame.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(::WindowFromPoint({50, 50}), other.m_hWnd);
  m_frame.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(::WindowFromPoint({50, 50}), m_frame.m_hWnd);
  other.DestroyWindow();
}

TEST_F(MfcWindows, TheWindowMenuCanHaveItsCloseCommandGreyed)
{
  // FALSE asks for the window's own copy of the system menu, so greying an item here leaves other
  // windows' menus alone.
  CMenu* menu = m_frame.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->m_hMenu, nullptr);
  EXPECT_NE(menu->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), UINT(-1));
  EXPECT_NE(::GetMenuState(menu->m_hMenu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(m_frame.GetSystemMenu(FALSE)->m_hMenu, menu->m_hMenu);  // the same copy again
}

TEST(MfcSockets, TheSocketLayerStartsAndTellsItsVersion)
{
  EXPECT_TRUE(AfxSocketInit());
  WSADATA data{};
  ASSERT_TRUE(AfxSocketInit(&data));
  EXPECT_EQ(LOBYTE(data.wVersion), 1);
  EXPECT_EQ(HIBYTE(data.wVersion), 1);
}

}  // namespace
