// CSkinHeaderCtrl: the header of CSkinListCtrl, attached to the list view's own header window.
// It can draw owner-drawn items (flat button face, caption with an end ellipsis, room for a sort
// arrow in the sort column); the lists of this client leave every item to the header itself.
#pragma once

#include "afx/CHeaderCtrl.h"

class CSkinHeaderCtrl : public CHeaderCtrl {
public:
  CSkinHeaderCtrl() = default;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
  int m_nSortColumn = -1;  // -1: no column is sorted
};
