// CPasswordEdit: an edit control that hands its text to nobody (other programs included) until
// its owner allows it; WM_GETTEXT and EM_GETLINE copy nothing meanwhile. The length stays
// readable. The owner sets the flag right before it reads, and nothing clears it but the owner.
#pragma once

#include "afx/CEdit.h"

class CPasswordEdit : public CEdit {
public:
  CPasswordEdit() = default;

  void AllowTextRead(BOOL bAllow) { m_bAllowTextRead = bAllow; }

protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  BOOL m_bAllowTextRead = FALSE;
};
