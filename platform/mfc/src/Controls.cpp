// The thin control objects: creation by class name and the owner-draw hooks that the parent's
// reflection reaches.
#include "afx/afxwin.h"
#include "plat/controls.h"

// Run-time class information for the control wrappers. Creation goes through create_control; the
// parent's owner-draw messages arrive at OnChildNotify, where a message map entry is tried before
// the virtual hook.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace {

// Shared by the Create methods here. WS_CHILD is added to the style, so callers may leave it out.
BOOL create_control(CWnd* pWnd, LPCTSTR lpszClass, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                    UINT nID)
{
  // The window classes must be registered before CreateEx can name one of them, so this runs ahead
  // of each creation.
  plat::register_control_classes();
  return pWnd->CreateEx(0, lpszClass, lpszText, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

}  // namespace

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return create_control(this, "Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// Does nothing by default, yet OnChildNotify still reports the message as handled; an owner-drawn
// button overrides this.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  // Only drawing is special for a button; other messages take the base class's route.
  if (message != WM_DRAWITEM)
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  // A map entry for the reflected message comes first; the virtual DrawItem otherwise.
  if (ReflectChildNotify(message, wParam, lParam, pResult))
    return TRUE;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  // The result is optional, and the return value alone tells the caller that the message was
  // taken.
  if (pResult)
    *pResult = TRUE;
  return TRUE;
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return create_control(this, "Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

// Same order as for buttons: the base class for other messages, then the map entry, then DrawItem.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (message != WM_DRAWITEM)
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (ReflectChildNotify(message, wParam, lParam, pResult))
    return TRUE;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult)
    *pResult = TRUE;
  return TRUE;
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  // An edit control starts with empty text, since Create takes none.
  return create_control(this, "Edit", "", dwStyle, rect, pParentWnd, nID);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return create_control(this, "ListBox", "", dwStyle, rect, pParentWnd, nID);
}

// Asks for the length first, then lets the pointer overload copy the text straight into the
// string's own buffer.
void CListBox::GetText(int nIndex, CString& rString) const
{
  int length = GetTextLen(nIndex);
  // A negative length is the control's error value, as for an index out of range; the string is
  // emptied so that no earlier text remains.
  if (length < 0) {
    rString.Empty();
    return;
  }
  // One extra character leaves room for the terminator: "cat" has length 3 and needs a buffer of
  // 4.
  GetText(nIndex, rString.GetBuffer(length + 1));
  // Sets the string's length from the terminator just written; the string must not be used
  // otherwise before this.
  rString.ReleaseBuffer();
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero means equal, so a sorted owner-draw list without an override gets no order from its items.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

namespace {

// The owner-draw messages of list and combo boxes go to the control's virtual hooks unless a
// map entry for the reflected message takes them first.
template <class Control>
BOOL owner_draw_child_notify(Control* pCtrl, UINT message, LPARAM lParam, LRESULT* pResult)
{
  switch (message) {
  case WM_DRAWITEM:
    pCtrl->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    break;
  case WM_MEASUREITEM:
    pCtrl->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    break;
  case WM_COMPAREITEM:
    // The result is the comparison itself (negative, zero or positive), so this case returns at
    // once instead of falling to the shared code that would overwrite it with TRUE. Without a
    // place for the result, the hook is not called.
    if (pResult)
      *pResult = pCtrl->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
    return TRUE;
  case WM_DELETEITEM:
    pCtrl->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
    break;
  default:
    // FALSE tells the caller that the message was not taken here.
    return FALSE;
  }
  if (pResult)
    *pResult = TRUE;
  return TRUE;
}

}  // namespace

// Every message is offered to the map first, not just drawing, and what remains goes to the hooks
// without passing through CWnd::OnChildNotify.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (ReflectChildNotify(message, wParam, lParam, pResult))
    return TRUE;
  return owner_draw_child_notify(this, message, lParam, pResult);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return create_control(this, "ComboBox", "", dwStyle, rect, pParentWnd, nID);
}

// The same two steps as CListBox::GetText, including the emptied string for a bad index.
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
  int length = GetLBTextLen(nIndex);
  if (length < 0) {
    rString.Empty();
    return;
  }
  GetLBText(nIndex, rString.GetBuffer(length + 1));
  rString.ReleaseBuffer();
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (ReflectChildNotify(message, wParam, lParam, pResult))
    return TRUE;
  // The template binds to the combo box's own hooks, so both control classes share one dispatch.
  return owner_draw_child_notify(this, message, lParam, pResult);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return create_control(this, "ScrollBar", "", dwStyle, rect, pParentWnd, nID);
}

// The highest position the thumb can reach, which is less than the range's maximum when a page
// size is set.
int CScrollBar::GetScrollLimit()
{
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  if (!::GetScrollInfo(m_hWnd, SB_CTL, &info))
    return 0;
  // The last page must end at nMax: a range of 0 to 99 with a page of 10 gives 99 - 9 = 90. A page
  // of 0 leaves nMax itself.
  int limit = info.nMax - (info.nPage > 0 ? (int)info.nPage - 1 : 0);
  // A page larger than the range would put the limit below the minimum: 0 to 9 with a page of 20
  // gives -10, which is raised to 0.
  return limit < info.nMin ? info.nMin : limit;
}
