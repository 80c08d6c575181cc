// CGameFaceWnd: the popup in which the player picks a chat face. It shows every face picture of
// the face folder (files "<n>*.bmp", n > 0, at most 256) as a 24 x 24 button in rows of 10, with
// the face's remark from the folder's face.ini [Remark] as tooltip. A click hides the picker and
// sends WM_GAME_FACE_CHOSEN with the face number to its target (the chat pane); losing the focus
// to a window outside it hides it too. The chat pane owns it and creates its window on the first
// click of the face button. UI thread only.
#pragma once

#include "afx/CImageList.h"
#include "afx/afxwin.h"
#include "widgets/CSkinButton.h"

#define FACE_MAX_COUNT 256
#define FACE_CELL 24
#define FACE_PER_ROW 10

class CGameFaceWnd : public CWnd {
public:
  CGameFaceWnd();
  ~CGameFaceWnd() override;

  void SetFaceDir(LPCTSTR pszFolder) { m_strFolder = pszFolder ? pszFolder : ""; }
  const CString& GetFaceDir() const { return m_strFolder; }
  void SetTarget(CWnd* pTarget) { m_pTarget = pTarget; }
  void GetPickerSize(int& nWidth, int& nHeight) const;
  int GetCount() const { return m_nCount; }
  CSkinButton& GetButton(int i) { return m_buttons[i]; }

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  int LoadFaces();
  void AddFace(int nIndex, int nFace, HBITMAP hBitmap);

  CWnd* m_pTarget = nullptr;
  CString m_strFolder;
  CImageList m_images;
  int m_nCount = 0;
  CSkinButton m_buttons[FACE_MAX_COUNT];
};
