// CPlayerInfoDlg: the modeless popup beside the player list with one player's details: names,
// wealth title, silver, level, score, the hall's statistics and rates, relations and the seat a
// looker-on watches. The main frame creates it once and refills it with every answer of the hall.
// The record's texts are shown within their fields. UI thread only.
#pragma once

#include "afx/CDialog.h"
#include "afx/CImageList.h"
#include "framework/protocol/GameRecords.h"
#include "widgets/CLinkStatic.h"

// The portrait's mask colour in the hall's files.
#define PORTRAIT_MASK_COLOR RGB(0, 128, 128)

class CPlayerInfoDlg : public CDialog {
public:
  explicit CPlayerInfoDlg(CWnd* pParent = NULL);

  void SetRecord(const UserRecord& record);
  void LoadPortrait(int nPortrait);
  const UserRecord& GetRecord() const { return m_record; }
  CImageList& GetPortraitList() { return m_portraits; }

  // "%.2f%%" of part / games, or the given text when there were no games.
  static CString FormatRate(int nPart, int nGames, LPCTSTR pszNoGames);

protected:
  BOOL OnInitDialog() override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnCloseLink();
  afx_msg void OnRefreshLink();
  DECLARE_MESSAGE_MAP()

  UserRecord m_record = {};
  CImageList m_portraits;
  CLinkStatic m_refresh;
  CLinkStatic m_close;
};
