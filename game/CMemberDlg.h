// CMemberDlg: the semi-transparent popup that lists the member privileges beside a place on the
// table, with a button to the membership page and a close box. Its background is the key colour,
// which the layered window leaves out. Owned by value; UI thread only.
#pragma once

#include "afx/CDialog.h"
#include "afx/CGdiObject.h"
#include "image/CxImage.h"

class CPopupOwner;

#define MEMBER_KEY_COLOR 0x4A6A49
#define MEMBER_OPACITY 240
#define MEMBER_FRAME_MODES 5

// SetLayeredWindowAttributes, taken by name from "user32.dll" at each call; FALSE when it is not
// there.
BOOL SetLayeredAttributes(HWND hWnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);

class CMemberDlg : public CDialog {
public:
  explicit CMemberDlg(CWnd* pParent = NULL);
  ~CMemberDlg() override;

  // Creates the window unless it exists.
  BOOL CreatePopup(CWnd* pParent);
  void SetOwnerPane(CPopupOwner* pOwner) { m_pOwner = pOwner; }
  // 0: no pointer; 1 right, 2 left, 3 up, 4 down: the side of the frame's pointer.
  void SetFrameMode(int nMode) { m_nFrameMode = nMode; }
  int GetFrameMode() const { return m_nFrameMode; }

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnOpen();
  afx_msg void OnCloseBox();
  DECLARE_MESSAGE_MAP()

  int m_nFrameMode = 0;
  CxImage m_frames[MEMBER_FRAME_MODES];
  CFont m_font;
  COLORREF m_crKey = MEMBER_KEY_COLOR;
  CPopupOwner* m_pOwner = nullptr;
};
