// CDailySilverDlg: the modal dialog of the daily silver allowance. It explains the conditions of
// the table pane's welfare configuration and, on its button, claims the allowance through the
// table pane, asking the server for the activity first when the configuration has none.
#pragma once

#include "afx/CDialog.h"

class CGameTableView;

class CDailySilverDlg : public CDialog {
public:
  CDailySilverDlg(CWnd* pParent, int nDailyLimit, int nActivityID, int nWelfareLine, int nSendLine);

  // The text of the conditions (or of the failed configuration).
  static CString FormatConditions(int nDailyLimit, int nWelfareLine, int nSendLine);
  int GetActivityID() const { return m_nActivityID; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  int m_nDailyLimit;
  int m_nActivityID;
  int m_nWelfareLine;
  int m_nSendLine;
  CWnd* m_pTable;  // the table pane that claims
};
