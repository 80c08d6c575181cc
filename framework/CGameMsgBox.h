// The countdown message boxes: a dialog (template 143) with a text, an icon, one or two buttons
// and a number of seconds that counts down once a second and, at 0, presses a button itself.
// CGameMsgBox is the modal form, answering 1 or 2; CGameLinkMsgBox the modeless one, which may
// open a web link by its first button, deletes itself and then asks the main window to close.
// Both share CCountdownBox, which holds the configuration and the layout steps. UI thread only.
#pragma once

#include "afx/CDialog.h"
#include "afx/CString.h"

class CCountdownBox : public CDialog {
public:
  // ---- Configuration, before the box opens ----
  void SetText(LPCTSTR pszText) { m_strText = pszText ? pszText : ""; }
  void SetCaptions(LPCTSTR pszCaption1, LPCTSTR pszCaption2)
  {
    m_strCaption1 = pszCaption1 ? pszCaption1 : "";
    m_strCaption2 = pszCaption2 ? pszCaption2 : "";
  }
  virtual void SetSeconds(int nSeconds) { m_nSeconds = nSeconds; }
  // 0 information, 16 error, 48 warning (these three leave only button 1 usable), 33 question,
  // 65 information; other values show no icon.
  void SetIconType(int nType) { m_nIconType = nType; }
  void SetExtraHeight(int nHeight) { m_nExtraHeight = nHeight; }
  void SetExtraWidth(int nWidth) { m_nExtraWidth = nWidth; }
  void SetSingleButton(BOOL bSingle) { m_bSingleButton = bSingle; }
  void SetFocusOk(BOOL bFocus) { m_bFocusOk = bFocus; }
  void SetTextColor(COLORREF color) { m_crText = color; }
  int GetSecondsLeft() const { return m_nSeconds; }
  UINT GetTimerId() const { return m_nTimerID; }

  // ---- Virtual operations, in slot order ----
  virtual void DisableCancel();
  virtual void MeasureText();
  virtual void ApplyExtraHeight();
  virtual void ApplyExtraWidth();
  virtual void ApplySingleButton();

  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  explicit CCountdownBox(UINT nIDTemplate, CWnd* pParent);

  BOOL OnInitDialog() override;

  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  void KillCountdown();
  void MoveItem(UINT nID, int dx, int dy, int dWidth, int dHeight);

  CString m_strCaption1;
  CString m_strCaption2;
  CString m_strText;
  BOOL m_bFocusOk = FALSE;
  BOOL m_bSingleButton = FALSE;
  int m_nExtraHeight = 0;
  int m_nExtraWidth = 0;
  int m_nSeconds = 10;
  COLORREF m_crText = 0;
  UINT m_nTimerID = 0;
  int m_nIconType = 0;
};

class CGameMsgBox : public CCountdownBox {
public:
  explicit CGameMsgBox(CWnd* pParent = NULL, UINT nIDTemplate = 0);

protected:
  void OnOK() override;
  void OnCancel() override;
};

class CGameLinkMsgBox : public CCountdownBox {
public:
  explicit CGameLinkMsgBox(CWnd* pParent = NULL);

  // Values of 0 or less keep the seconds as they are.
  void SetSeconds(int nSeconds) override;
  void SetLink(LPCTSTR pszLink, BOOL bSign)
  {
    m_strLink = pszLink ? pszLink : "";
    m_bLinkSign = bSign;
  }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

  CString m_strLink;
  BOOL m_bLinkSign = FALSE;
};
