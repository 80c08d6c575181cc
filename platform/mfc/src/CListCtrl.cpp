/*
 * Wraps the list view window: methods pack their arguments into the control's structures and send
 * them as messages. The longer InsertItem and SetItem overloads do the packing for the short ones,
 * and the mask decides which fields the control reads. Header windows and image lists come back as
 * objects looked up by handle, so a caller gets its own attached object where there is one and a
 * borrowed wrapper otherwise. Create registers the common controls first, since the window class
 * must exist before the window.
 */
#include "afx/CListCtrl.h"

#include "AfxState.h"
#include "afx/afxwin.h"
#include "plat/commctrl.h"

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  plat::register_common_controls();
  return CWnd::Create(WC_LISTVIEW, NULL, dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
  LVCOLUMN column{};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = const_cast<LPSTR>(lpszColumnHeading);
  column.fmt = nFormat;
  // -1 means "not given" for width and subitem. Without its mask bit the control ignores the
  // field, while a width of 0 is passed on as a real value.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

// Looks for an attached object first, then a temporary one, and creates a temporary last. The
// result is nullptr if there is no header or if the attached object is of another class.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
  HWND header = ListView_GetHeader(m_hWnd);
  if (header == NULL)
    return nullptr;
  if (CWnd* known = CWnd::FromHandlePermanent(header))
    return known->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)) ? static_cast<CHeaderCtrl*>(known) : nullptr;
  // A header nobody attached gets a temporary CHeaderCtrl (a plain CWnd would not be one),
  // deleted when the thread is idle like the temporaries of FromHandle.
  auto& temps = plat::afx::thread_state().temporary_windows;
  auto it = temps.find(header);
  if (it != temps.end()) {
    if (it->second->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)))
      return static_cast<CHeaderCtrl*>(it->second);
    // A temporary of the wrong class is replaced. Clearing its handle first separates it from the
    // live header window, and pointers to it held elsewhere end here.
    it->second->m_hWnd = NULL;
    delete it->second;
    temps.erase(it);
  }
  auto* temp = new CHeaderCtrl;
  temp->m_hWnd = header;
  temps.emplace(header, temp);
  return temp;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
  LVITEM item{};
  item.mask = nMask;
  item.iItem = nItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.state = nState;
  item.stateMask = nStateMask;
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(&item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
  LVITEM item{};
  item.mask = nMask;
  item.iItem = nItem;
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszItem);
  item.iImage = nImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SetItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPSTR>(lpszText);
  return (BOOL)Send(LVM_SETITEMTEXT, (WPARAM)nItem, (LPARAM)&item);
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
  if (lpszText == NULL || nLen <= 0)
    return 0;
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = lpszText;
  item.cchTextMax = nLen;
  // Leaves a valid empty string in the buffer even if the control copies nothing.
  lpszText[0] = '\0';
  return (int)Send(LVM_GETITEMTEXT, (WPARAM)nItem, (LPARAM)&item);
}

// Tries 256, 1024, 4096 and so on up to 1048576. A length of 255 in a 256 buffer may be a cut
// text, so it is read again with 1024, while 254 is accepted. Text too long for the last size
// gives an empty string, not a truncated one.
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
  // Grows the buffer until the text fits with room to spare.
  for (int size = 256; size <= (1 << 20); size *= 4) {
    CString text;
    LPTSTR buffer = text.GetBuffer(size);
    int length = GetItemText(nItem, nSubItem, buffer, size);
    text.ReleaseBuffer(length);
    if (length < size - 1)
      return text;
  }
  return CString();
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
  return SetItem(nItem, 0, LVIF_PARAM, NULL, 0, 0, 0, (LPARAM)dwData);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // A failed read returns 0, the same as a stored 0.
  return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
  LVITEM item{};
  item.state = nState;
  item.stateMask = nMask;
  return SetItemState(nItem, &item);
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
  if (lpRect == NULL)
    return FALSE;
  // The rectangle is input as well as output: the control reads the wanted part from left before
  // it overwrites the fields.
  lpRect->left = (LONG)nCode;
  return (BOOL)Send(LVM_GETITEMRECT, (WPARAM)nItem, (LPARAM)lpRect);
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
  // Here top carries the subitem index in and left the area code, and the reply overwrites both.
  ref.top = iSubItem;
  ref.left = nArea;
  return (BOOL)Send(LVM_GETSUBITEMRECT, (WPARAM)iItem, (LPARAM)(RECT*)&ref);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
  LVHITTESTINFO info{};
  info.pt = pt;
  int item = HitTest(&info);
  if (pFlags != NULL)
    *pFlags = info.flags;
  return item;
}

// Returns the list used before, or nullptr if there was none. Only the handle is passed on, and
// pImageList still destroys the list in its destructor, so it has to outlive the control's use of
// it.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
  HIMAGELIST previous = (HIMAGELIST)Send(LVM_SETIMAGELIST, (WPARAM)nImageListType,
                                         (LPARAM)(pImageList ? pImageList->GetSafeHandle() : NULL));
  return CImageList::FromHandle(previous);
}

CImageList* CListCtrl::GetImageList(int nImageListType) const
{
  return CImageList::FromHandle((HIMAGELIST)Send(LVM_GETIMAGELIST, (WPARAM)nImageListType, 0));
}
