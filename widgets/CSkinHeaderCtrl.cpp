/*
 * Paints one header item in the button face colour, with its caption placed by the column's own
 * alignment and cut with an ellipsis where it doesn't fit.
 */
#include "widgets/CSkinHeaderCtrl.h"

#include "afx/afxwin.h"

void CSkinHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  if (lpDrawItemStruct == NULL || lpDrawItemStruct->hDC == NULL)
    return;
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  CRect rect(lpDrawItemStruct->rcItem);
  ::FillRect(pDC->GetSafeHdc(), &rect, ::GetSysColorBrush(COLOR_BTNFACE));

  char caption[256] = {};
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = caption;
  item.cchTextMax = sizeof caption;
  if (!GetItem((int)lpDrawItemStruct->itemID, &item))
    return;

  // The caption keeps two space widths from either edge; a pressed item shifts like a button.
  const int space = pDC->GetTextExtent(" ", 1).cx;
  rect.DeflateRect(space * 2, 0);
  if (lpDrawItemStruct->itemState & ODS_SELECTED)
    rect.OffsetRect(1, 2);
  // The sorted column gives up six more spaces on the right: with a space of 4 pixels, 24 on top
  // of the 8 already taken.
  if ((int)lpDrawItemStruct->itemID == m_nSortColumn)
    rect.right -= space * 6;

  UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
  if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
    format |= DT_CENTER;
  else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
    format |= DT_RIGHT;
  // The device context belongs to the caller, so its background mode is put back afterwards.
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(caption, -1, &rect, format);
  pDC->SetBkMode(oldMode);
}
