// CGameCommDlg: the communication thread's wait dialog (template IDD_GAME_COMM): a small
// topmost popup without caption that shows one wait text over the skin's background picture,
// with the moving bar under it. It takes no input. It also receives the hall's answer to a
// login-signature request (WM_COPYDATA type 14), because the UI thread is the one that waits.
//
// Only the communication thread touches it. A text with seconds hides itself after them; a
// text without stays until the next text or a hide.
#pragma once

#include "afx/CDialog.h"
#include "framework/CWaitBarCtrl.h"
#include "win/gdi.h"

#define WM_GAME_SKIN (WM_APP + 1460)  // wParam: a malloc'ed skin settings path (MAX_PATH bytes)
#define TIMER_WAIT_HIDE 100
#define WAIT_BAR_DEFAULT_FG 0x1A462E
#define WAIT_BAR_DEFAULT_BG 0x429473

class CGameCommDlg : public CDialog {
public:
  CGameCommDlg();
  ~CGameCommDlg() override;

  BOOL OnInitDialog() override;
  // Sets the text, brings the dialog up and, with seconds above 0, starts the hide timer.
  void ShowText(const char* text, int seconds);
  // Hides the dialog at once; a running hide timer goes with it.
  void HideText();
  void LoadSkinLook();
  void PaintBackground(CDC* pDC, const RECT& rect);

  CWaitBarCtrl& GetWaitBar() { return m_wndWaitBar; }
  UINT GetHideTimer() const { return m_nHideTimer; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  afx_msg LRESULT OnSkin(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CWaitBarCtrl m_wndWaitBar;
  UINT m_nHideTimer = 0;
  HBITMAP m_hBackground = NULL;
  char m_szSkinIni[MAX_PATH] = {};
};
