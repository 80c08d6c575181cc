// The countdown boxes' entry points on the main window. Until the countdown
// dialogs exist they show the text in a plain message box with the same
// buttons; the modeless forms then ask the main window to close, as the dialogs
// do when they go away.
#include "framework/CGameApp.h"
#include "win/user.h"

namespace {
HWND MainWindow()
{
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : NULL;
}

UINT IconStyle(int nIconType)
{
  return (nIconType & 0x30) == 0x30 ? MB_ICONWARNING : (nIconType & 0x20) ? MB_ICONQUESTION : MB_ICONINFORMATION;
}
}  // namespace

int ShowCountdownBox(LPCTSTR pszText, LPCTSTR, LPCTSTR, int* pnSeconds, int nIconType, int, int, BOOL bSingleButton,
                     BOOL)
{
  int answer = MessageBox(MainWindow(), pszText ? pszText : "", NULL,
                          (bSingleButton ? MB_OK : MB_OKCANCEL) | IconStyle(nIconType));
  if (pnSeconds)
    *pnSeconds = 0;
  return answer == IDOK ? 1 : 2;
}

void ShowCountdownBoxModeless(LPCTSTR pszText, LPCTSTR, LPCTSTR, int, int nIconType, int, int, BOOL bSingleButton, BOOL)
{
  HWND main = MainWindow();
  MessageBox(main, pszText ? pszText : "", NULL, (bSingleButton ? MB_OK : MB_OKCANCEL) | IconStyle(nIconType));
  if (main)
    ::PostMessage(main, WM_CLOSE, 0, 0);
}

void ShowCountdownLinkBox(LPCTSTR pszText, LPCTSTR pszCaption1, LPCTSTR pszCaption2, LPCTSTR, BOOL, int nSeconds,
                          int nIconType, int nExtraHeight, int nExtraWidth, BOOL bSingleButton)
{
  ShowCountdownBoxModeless(pszText, pszCaption1, pszCaption2, nSeconds, nIconType, nExtraHeight, nExtraWidth,
                           bSingleButton, TRUE);
}
