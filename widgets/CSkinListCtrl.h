// CSkinListCtrl: the report list of the player list and the score board. Its columns come from
// one column layout, "caption|width|format|" repeated, so a pane swaps its whole column
// set with SetColumnSpec and BuildColumns. It finds columns by caption (in the layout,
// not in what is shown) and rows by their item data, and can keep single columns from being
// resized by dragging their divider. UI thread only.
#pragma once

#include "afx/CListCtrl.h"
#include "widgets/CSkinHeaderCtrl.h"

class CSkinListCtrl : public CListCtrl {
public:
  CSkinListCtrl();

  void SetColumnSpec(LPCTSTR lpszSpec);
  // Replaces every column by those of the layout, in its order.
  void BuildColumns();
  // The first caption of the layout equal to lpszName ignoring case, -1 when none.
  int FindColumn(LPCTSTR lpszName);
  // The first row whose item data equals dwData, -1 when none.
  int FindItemByData(DWORD_PTR dwData);
  // Deselects every row and answers the number of rows.
  int ClearSelection();
  void AddExtendedStyle(DWORD dwBits);

protected:
  static constexpr int kMaxColumns = 256;
  static constexpr int kMaxSpecFields = 1024;

  void PreSubclassWindow() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

  void AttachHeader();

  CSkinHeaderCtrl m_wndHeader;
  CString m_strColumnSpec;
  int m_nColumnLocked[kMaxColumns];  // 1: the column's divider cannot be dragged

  DECLARE_MESSAGE_MAP()
};
