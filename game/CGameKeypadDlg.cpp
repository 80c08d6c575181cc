/*
 * Gives the framework's keypad the game's template and control ids, and tells whether that
 * template exists.
 */
#include "game/CGameKeypadDlg.h"

#include "res/resource.h"

CGameKeypadDlg::CGameKeypadDlg(CWnd* pParent)
    : CKeypadDlg(IDD_GAME_KEYPAD, IDC_GAME_KEYPAD_DIGIT_FIRST, IDC_GAME_KEYPAD_DISPLAY, pParent)
{
}

BOOL CGameKeypadDlg::HasTemplate()
{
  return ::FindResourceA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_GAME_KEYPAD), RT_DIALOG) != NULL;
}
