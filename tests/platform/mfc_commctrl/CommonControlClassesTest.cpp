// The class library's common-control classes where they add behaviour of their own: list rows
// found by their data, texts of any length, image lists owned, attached and drawn.
#include <gtest/gtest.h>

#include <string>

#include "afx/CImageList.h"
#include "afx/CListCtrl.h"
#include "afx/CToolTipCtrl.h"
#include "afx/afxwin.h"
#include "platform/user/PrivateRuntimeDir.h"

// Checks list controls, image lists and tooltips against real windows and device contexts, so
// results come from the controls themselves. The list tests share a fixture that builds a host
// window with a report list inside it and destroys both after each test. The image list test
// follows one handle from creation through drawing to a second owner. The tooltip test runs the
// same setup twice and changes only whether the object or its owner window goes first.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

class ListFixture : public ::testing::Test {
protected:
  // The host must exist before the list, which is created as its child. A failed assertion here
  // keeps the test body from running on missing windows.
  void SetUp() override
  {
    ASSERT_TRUE(
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, NULL, NULL));
    ASSERT_TRUE(
        m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 280, 180), &m_parent, 1));
  }
  // The child goes before its parent, while both C++ objects are still alive to take the
  // destruction messages.
  void TearDown() override
  {
    m_list.DestroyWindow();
    m_parent.DestroyWindow();
  }
  CWnd m_parent;
  CListCtrl m_list;
};

TEST_F(ListFixture, RowsAreFoundByTheirDataFirstMatchFirst)
{
  ASSERT_EQ(m_list.InsertColumn(0, "name", LVCFMT_LEFT, 100), 0);
  ASSERT_EQ(m_list.InsertColumn(1, "score", LVCFMT_CENTER, 60, 1), 1);
  EXPECT_EQ(m_list.GetHeaderCtrl()->GetItemCount(), 2);
  // The value 7 stands at rows 0 and 2, so the searches below can tell the first match from a
  // later one.
  const DWORD_PTR data[] = {7, 9, 7};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(m_list.InsertItem(i, ("row" + std::to_string(i)).c_str()), i);
    ASSERT_TRUE(m_list.SetItemData(i, data[i]));
  }
  EXPECT_EQ(m_list.GetItemData(1), 9u);

  LVFINDINFO find{};
  find.flags = LVFI_PARAM;
  find.lParam = 7;
  EXPECT_EQ(m_list.FindItem(&find), 0);
  // The start row itself is left out of the search: starting after row 0 skips its 7 and finds the
  // one in row 2.
  EXPECT_EQ(m_list.FindItem(&find, 0), 2);
  find.lParam = 8;
  EXPECT_EQ(m_list.FindItem(&find), -1);

  // Deleting row 0 moves the others up, so the data 7, 9, 7 becomes 9, 7 and the remaining match
  // is now row 1.
  ASSERT_TRUE(m_list.DeleteItem(0));
  find.lParam = 7;
  EXPECT_EQ(m_list.FindItem(&find), 1);
  EXPECT_TRUE(m_list.DeleteAllItems());
  EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ListFixture, ItemTextsOfAnyLengthComeBackWhole)
{
  m_list.InsertColumn(0, "name", LVCFMT_LEFT, 100);
  // The last argument ties this column to subitem 1, the one that SetItemText and GetItemText
  // address below.
  m_list.InsertColumn(1, "more", LVCFMT_LEFT, 100, 1);
  m_list.InsertItem(0, "用户名");
  std::string long_text(1000, 'x');
  ASSERT_TRUE(m_list.SetItemText(0, 1, long_text.c_str()));
  EXPECT_STREQ(m_list.GetItemText(0, 0), "用户名");
  EXPECT_EQ(std::string((LPCTSTR)m_list.GetItemText(0, 1)), long_text);
  // Row 5 does not exist, and asking for its text gives an empty string.
  EXPECT_STREQ(m_list.GetItemText(5, 0), "");
}

TEST_F(ListFixture, SelectionStateAndTheNextSelectedRow)
{
  m_list.InsertColumn(0, "name", LVCFMT_LEFT, 100);
  for (int i = 0; i < 3; ++i)
    m_list.InsertItem(i, "row");
  ASSERT_TRUE(m_list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
  // Starting at -1 searches from the top with row 0 included.
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(m_list.GetItemState(2, LVIS_SELECTED), (UINT)LVIS_SELECTED);
  CRect row;
  ASSERT_TRUE(m_list.GetItemRect(2, &row, LVIR_BOUNDS));
  EXPECT_EQ(m_list.HitTest(CPoint(row.left + 2, row.top + 2)), 2);
}

TEST(ImageListClass, OwnsAttachesAndDrawsItsImages)
{
  CImageList list;
  ASSERT_TRUE(list.Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 2));
  EXPECT_EQ(CImageList::FromHandle(list.GetSafeHandle()), &list);

  HDC screen = ::GetDC(NULL);
  HDC mem = ::CreateCompatibleDC(screen);
  CBitmap strip;
  // At 8 by 4 pixels the strip holds two 4 by 4 images side by side, the left one red and the
  // right one magenta.
  ASSERT_TRUE(strip.Attach(::CreateCompatibleBitmap(screen, 8, 4)));
  HGDIOBJ old = ::SelectObject(mem, strip.GetSafeHandle());
  RECT left{0, 0, 4, 4}, right{4, 0, 8, 4};
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0)), magenta = ::CreateSolidBrush(RGB(255, 0, 255));
  ::FillRect(mem, &left, red);
  ::FillRect(mem, &right, magenta);
  ::SelectObject(mem, old);
  // Add returns the index of the first new image, so 0 is right although two went in. The strip
  // was deselected from the memory DC first, because a bitmap can be selected into only one DC at
  // a time. Magenta is the mask colour, which makes all of image 1 transparent.
  EXPECT_EQ(list.Add(&strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(list.GetImageCount(), 2);

  CBitmap target;
  ASSERT_TRUE(target.Attach(::CreateCompatibleBitmap(screen, 8, 4)));
  old = ::SelectObject(mem, target.GetSafeHandle());
  HBRUSH white = (HBRUSH)::GetStockObject(WHITE_BRUSH);
  RECT all{0, 0, 8, 4};
  ::FillRect(mem, &all, white);
  CDC* dc = CDC::FromHandle(mem);
  EXPECT_TRUE(list.Draw(dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
  EXPECT_TRUE(list.Draw(dc, 1, CPoint(4, 0), ILD_TRANSPARENT));
  EXPECT_EQ(::GetPixel(mem, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(mem, 5, 1), RGB(255, 255, 255)) << "the masked image left the background";
  EXPECT_FALSE(list.Draw(nullptr, 0, CPoint(0, 0), ILD_NORMAL));
  ::SelectObject(mem, old);
  ::DeleteObject(red);
  ::DeleteObject(magenta);
  ::DeleteDC(mem);
  ::ReleaseDC(NULL, screen);

  // Detached, the handle is the caller's; attached elsewhere, the new owner destroys it.
  HIMAGELIST handle = list.Detach();
  EXPECT_EQ(list.GetSafeHandle(), (HIMAGELIST)NULL);
  {
    // The inner scope ends the new owner's life before that of list, which no longer holds the
    // handle and so does not destroy it a second time.
    CImageList other;
    ASSERT_TRUE(other.Attach(handle));
    EXPECT_EQ(CImageList::FromHandle(handle), &other);
  }
}

}  // namespace

namespace {

// Tooltips whose object goes before its window, or whose window goes with its owner, free their
// tools (the leak checker of the test build watches).
TEST(ToolTipClass, AnObjectDestroyedBeforeItsWindowLeavesNothingBehind)
{
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, NULL, NULL));
    CWnd button;
    ASSERT_TRUE(button.Create(AfxRegisterWndClass(0), "b", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 1));
    auto* tip = new CToolTipCtrl;
    ASSERT_TRUE(tip->Create(&button, TTS_ALWAYSTIP));
    CRect all(0, 0, 50, 20);
    ASSERT_TRUE(tip->AddTool(&button, "提示", &all, 1));
    ASSERT_TRUE(tip->AddTool(&button, "整个"));
    tip->Activate(TRUE);
    // Kept aside because the tooltip object is deleted below, and its m_hWnd cannot be read after
    // that.
    HWND tip_window = tip->m_hWnd;
    if (order == 0) {
      delete tip;  // the object first: it takes its window with it
      EXPECT_FALSE(::IsWindow(tip_window));
    } else {
      parent.DestroyWindow();  // the owner first: the owned tooltip window goes with it
      EXPECT_FALSE(::IsWindow(tip_window));
      delete tip;
    }
    // On the second pass both windows are already gone by now, so these calls have work to do only
    // on the first.
    button.DestroyWindow();
    parent.DestroyWindow();
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
      ::DispatchMessageA(&msg);
    // Drops temporary window wrappers, which MFC normally frees in idle processing; no thread
    // message loop runs here to do that.
    CWnd::DeleteTempMap();
  }
}

}  // namespace
