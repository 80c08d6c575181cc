// CGameSetDlg: the game's settings: four check boxes over a copy of the application's
// GameSettings. The caller copies the block in, and takes it back only after OK. Modal; UI
// thread only.
#pragma once

#include "afx/CDialog.h"
#include "game/CCardApp.h"

class CGameSetDlg : public CDialog {
public:
  explicit CGameSetDlg(CWnd* pParent = NULL);

  GameSettings m_settings{};

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};
