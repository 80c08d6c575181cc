// CGameKeypadDlg: the game's keypad for the protect password, on the game's own template. It is
// the framework's keypad with the game's ids: shuffled digit buttons, at most 16 digits shown as
// stars, and the answer to the safe box's challenge computed on "确定".
#pragma once

#include "framework/CProtectPwdDlg.h"

class CGameKeypadDlg : public CKeypadDlg {
public:
  explicit CGameKeypadDlg(CWnd* pParent = NULL);
  // TRUE when the program's resources hold the keypad's template.
  static BOOL HasTemplate();
};
