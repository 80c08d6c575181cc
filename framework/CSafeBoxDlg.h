// The safe-box dialogs: the take dialog (silver from the safe box into the game) and the deposit
// dialog (silver from the game into the safe box). Both show the name they are given (the room),
// an amount combo filled with the last 16 amounts moved, remembered in the game's ini under
// [DEPOSIT] Take or Save, and end with IDOK when silver was moved. A take answers the protect-
// password challenge first: with the keypad when the resources hold its template, else with
// the challenge-result dialog. UI thread only; each request blocks it while the communication
// thread shows the wait text.
#pragma once

#include "afx/CComboBox.h"
#include "afx/CDialog.h"
#include "afx/CGdiObject.h"
#include "afx/afxtempl.h"

// Amounts remembered per dialog.
#define SAFEBOX_REMEMBERED_MAX 16

// The safe-box dialogs' background: the face colour with the skin's line along the separator
// (control 204); and their static texts drawn transparently.
BOOL SafeBoxEraseBackground(CWnd* pDialog, CDC* pDC);
HBRUSH SafeBoxStaticColor(CDC* pDC, UINT nCtlColor, HBRUSH hDefault);

// What the two dialogs share: the name, the amount combo and the remembered amounts.
class CSafeBoxDlgBase : public CDialog {
public:
  void SetGameName(LPCTSTR pszName) { m_strName = pszName ? pszName : ""; }
  void SetPresetAmount(int nAmount) { m_nPresetAmount = nAmount; }
  void SetGameId(int nGameID) { m_nGameID = nGameID; }
  const CArray<int, int>& GetRemembered() const { return m_remembered; }

  // The number at the start of the combo's text (at most 29 characters read).
  int ReadAmount();
  // Adds the combo's amount to the remembered ones (the oldest goes when 16 are kept) and
  // writes the list back; an amount already kept, or 0, changes nothing.
  void RememberAmount();

protected:
  CSafeBoxDlgBase(UINT nIDTemplate, CWnd* pParent, UINT nComboId, LPCTSTR pszIniKey);

  BOOL OnInitDialog() override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

  void LoadRemembered();
  void SaveRemembered();
  int Message(LPCTSTR pszText, UINT nType);
  CComboBox& Combo() { return m_combo; }

  int m_nGameID = 0;
  int m_nPresetAmount = 0;
  CArray<int, int> m_remembered;
  CFont m_boldFont;
  CString m_strName;
  CComboBox m_combo;
  UINT m_nComboId;
  CString m_strIniKey;
};

class CSafeBoxTakeDlg : public CSafeBoxDlgBase {
public:
  explicit CSafeBoxTakeDlg(CWnd* pParent = NULL);
  void SetSafeBoxValue(int nValue) { m_nSafeBoxValue = nValue; }

protected:
  void OnOK() override;

  int m_nSafeBoxValue = 0;
};

class CSafeBoxSaveDlg : public CSafeBoxDlgBase {
public:
  explicit CSafeBoxSaveDlg(CWnd* pParent = NULL);

protected:
  void OnOK() override;
};
