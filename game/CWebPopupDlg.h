// The table pane's two framed web popups: CInnerWebDlg (the membership page near the main
// window's bottom-right corner) and CExchActDlg (the prize exchange, titled, centred on the
// table pane). Both are captionless dialogs dragged by their body, painted with four stretched
// frame pictures, and host a link-aware browser that goes only to the hall's allow list. The
// page's address arrives as a heap copy in WM_GAME_ENTERED; the popup frees it, and a copy that
// can no longer reach the popup is freed too. UI thread only.
#pragma once

#include "afx/CDialog.h"
#include "afx/CGdiObject.h"
#include "framework/CGameHtmlCtrl.h"
#include "image/CxImage.h"

struct WebPopupLayout {
  int nWidth, nHeight;
  const char* pszFrames[4];  // top, bottom, left, right, below the program's folder
  RECT frames[4];            // where each is stretched (left, top, right, bottom)
  RECT browser;              // left, top, width, height
  RECT close;                // left, top, width, height
};

class CWebPopupDlg : public CDialog {
public:
  ~CWebPopupDlg() override;

  // Shows the window and repaints its whole client area at once.
  void ShowAndRedraw();
  CGameHtmlCtrl& GetBrowser() { return m_browser; }
  BOOL HasBrowser() const { return m_browser.m_hWnd != NULL; }

  // Posts a heap copy of the address in WM_GAME_ENTERED; when the post fails (the popup is
  // gone) the copy is freed here. FALSE then.
  static BOOL PostPageAddress(HWND hPopup, LPCTSTR pszUrl);

protected:
  CWebPopupDlg(UINT nIDTemplate, UINT nCloseID, const WebPopupLayout& layout, CWnd* pParent);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Where the window goes, in screen coordinates.
  virtual CPoint GetPlacement() = 0;
  virtual void DrawTitle(CDC*) {}

  afx_msg void OnPaint();
  afx_msg LRESULT OnNcHitTest(CPoint point);  // DragByClientArea
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT CloseOnMemberCloseLink(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void CloseWebPopup();
  void PlaceChildren();

  UINT m_nCloseID;
  const WebPopupLayout& m_layout;
  CxImage m_frames[4];
  CGameHtmlCtrl m_browser;
};

class CInnerWebDlg : public CWebPopupDlg {
public:
  explicit CInnerWebDlg(CWnd* pParent = NULL);

protected:
  CPoint GetPlacement() override;
};

class CExchActDlg : public CWebPopupDlg {
public:
  // The table pane it is centred on; it is not its parent.
  explicit CExchActDlg(CWnd* pTable);

protected:
  CPoint GetPlacement() override;
  void DrawTitle(CDC* pDC) override;

  CWnd* m_pTable;
  CFont m_titleFont;
};
