/*
 * Builds, lays out and runs the countdown boxes. The setters just store values; OnInitDialog
 * applies them once the window exists, measures the text, adjusts the layout and starts the timer.
 * When the seconds run out, OnTimer sends the same WM_COMMAND as a click, so a timeout and a key
 * or button press all end in the derived class's OnOK or OnCancel. The modal box lives on the
 * stack of ShowCountdownBox and hands back a result and the seconds left. The modeless box lives
 * on the heap and is deleted in PostNcDestroy while its window goes away.
 */
#include "framework/CGameMsgBox.h"

#include "afx/CStatic.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "res/resource.h"
#include "win/kernel.h"

namespace {

const UINT kCountdownTimer = 1;
const UINT kTemplateWithFocus = 149;

}  // namespace

// ---- CCountdownBox ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCountdownBox, CDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCountdownBox::CCountdownBox(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

// The setters must have been called before this runs, since later changes to captions, icon or
// sizes are not applied to the window.
BOOL CCountdownBox::OnInitDialog()
{
  // 1. The title is the room's name.
  CDialog::OnInitDialog();
  if (CGameApp* pApp = GetGameApp())
    SetWindowText(pApp->GetRoomName());

  // 2. The icon, and which types leave only button 1.
  LPCSTR icon = NULL;
  // The type also decides how a timeout ends: with 33 or 65 button 2 stays enabled and is the one
  // pressed, while 0, 16 and 48 grey it, so button 1 is pressed.
  switch (m_nIconType) {
  case 0:
    DisableCancel();
    icon = IDI_INFORMATION;
    break;
  case 16:
    DisableCancel();
    icon = IDI_ERROR;
    break;
  case 33:
    icon = IDI_QUESTION;
    break;
  case 48:
    DisableCancel();
    icon = IDI_WARNING;
    break;
  case 65:
    icon = IDI_INFORMATION;
    break;
  default:
    break;
  }
  // An icon loaded with a NULL instance is a shared system icon, so nobody has to destroy it.
  if (icon != NULL) {
    if (CWnd* pIcon = GetDlgItem(IDC_MSG_ICON))
      pIcon->SendMessage(STM_SETICON, (WPARAM)::LoadIconA(NULL, icon), 0);
  }

  // 3. The text and the buttons' captions.
  SetDlgItemText(IDC_MSG_TEXT, m_strText);
  // An empty caption leaves the button text of the template in place.
  if (!m_strCaption1.IsEmpty())
    SetDlgItemText(IDOK, m_strCaption1);
  if (!m_strCaption2.IsEmpty())
    SetDlgItemText(IDCANCEL, m_strCaption2);

  // 4. The countdown.
  m_nTimerID = (UINT)SetTimer(kCountdownTimer, 1000, NULL);
  // Shows the starting value at once, because the first tick comes a second later. A start of 0 or
  // less shows 0 and ends at that first tick.
  SetDlgItemInt(IDC_MSG_SECONDS, (UINT)(m_nSeconds > 0 ? m_nSeconds : 0), FALSE);

  // 5. The layout.
  MeasureText();
  // The order matters: MeasureText may have just set the extra height used here, and
  // ApplySingleButton centres by the box's final width, so it has to come last.
  ApplyExtraHeight();
  ApplyExtraWidth();
  ApplySingleButton();

  // 6. and 7.
  if (m_bFocusOk) {
    if (CWnd* pOk = GetDlgItem(IDOK))
      pOk->SetFocus();
  }
  PlayResourceSound(IDR_SOUND_MSGBOX);
  return TRUE;
}

// The system menu's Close is greyed along with the button, because closing a dialog that way
// normally ends in OnCancel too.
void CCountdownBox::DisableCancel()
{
  if (CWnd* pCancel = GetDlgItem(IDCANCEL))
    pCancel->EnableWindow(FALSE);
  if (HMENU hSystem = ::GetSystemMenu(m_hWnd, FALSE))
    ::EnableMenuItem(hSystem, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

// Works out the extra height only when the caller gave neither size; an extra width alone also
// turns the measuring off. A control 40 high with text measuring 72 gives 32 extra, while shorter
// text leaves the box as it is.
void CCountdownBox::MeasureText()
{
  if (m_nExtraHeight != 0 || m_nExtraWidth != 0)
    return;
  CWnd* pText = GetDlgItem(IDC_MSG_TEXT);
  if (pText == nullptr)
    return;
  CRect rcText;
  pText->GetClientRect(&rcText);
  CClientDC dc(this);
  // A fresh device context has the system font, so the control's own font is selected for the
  // measuring, and the old one is put back before the context is released.
  CFont* pOld = dc.SelectObject(pText->GetFont());
  // Line breaks of the text count; long lines are not wrapped.
  CRect rcMeasured(0, 0, rcText.Width(), 0);
  dc.DrawText(m_strText, &rcMeasured, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
  dc.SelectObject(pOld);
  if (rcMeasured.Height() > rcText.Height())
    m_nExtraHeight = rcMeasured.Height() - rcText.Height();
}

// The arguments are changes, not positions. The rectangle is converted to client coordinates
// because MoveWindow places a child relative to its parent. An item missing from the template is
// skipped.
void CCountdownBox::MoveItem(UINT nID, int dx, int dy, int dWidth, int dHeight)
{
  CWnd* pItem = GetDlgItem(nID);
  if (pItem == nullptr)
    return;
  CRect rect;
  pItem->GetWindowRect(&rect);
  ScreenToClient(&rect);
  pItem->MoveWindow(rect.left + dx, rect.top + dy, rect.Width() + dWidth, rect.Height() + dHeight);
}

// Grows the box downwards: with 32 extra, the buttons and the seconds move down by 32 and the text
// gets 32 taller, so the gap between them stays the same.
void CCountdownBox::ApplyExtraHeight()
{
  int d = m_nExtraHeight;
  if (d == 0)
    return;
  CRect rect;
  GetWindowRect(&rect);
  SetWindowPos(NULL, 0, 0, rect.Width(), rect.Height() + d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  MoveItem(IDOK, 0, d, 0, 0);
  MoveItem(IDCANCEL, 0, d, 0, 0);
  MoveItem(IDC_MSG_SECONDS, 0, d, 0, 0);
  MoveItem(IDC_MSG_TEXT, 0, 0, 0, d);
}

// The text widens from its left edge, and the seconds and both buttons move right by the full
// amount, keeping their distance from the right border.
void CCountdownBox::ApplyExtraWidth()
{
  int w = m_nExtraWidth;
  if (w == 0)
    return;
  CRect rect;
  GetWindowRect(&rect);
  SetWindowPos(NULL, 0, 0, rect.Width() + w, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  MoveItem(IDC_MSG_TEXT, 0, 0, w, 0);
  MoveItem(IDC_MSG_SECONDS, w, 0, 0, 0);
  MoveItem(IDOK, w, 0, 0, 0);
  MoveItem(IDCANCEL, w, 0, 0, 0);
}

// Hides button 2 and centres button 1: in a box 300 wide, a button 80 wide goes to (300 - 80) / 2
// = 110. Hiding also makes a timeout press button 1.
void CCountdownBox::ApplySingleButton()
{
  if (!m_bSingleButton)
    return;
  if (CWnd* pCancel = GetDlgItem(IDCANCEL))
    pCancel->ShowWindow(SW_HIDE);
  CWnd* pOk = GetDlgItem(IDOK);
  if (pOk == nullptr)
    return;
  CRect box, button;
  GetWindowRect(&box);
  pOk->GetWindowRect(&button);
  ScreenToClient(&button);
  pOk->MoveWindow((box.Width() - button.Width()) / 2, button.top, button.Width(), button.Height());
}

// May be called repeatedly. Clearing the id makes OnTimer treat a tick that was still under way as
// foreign and pass it to the base class.
void CCountdownBox::KillCountdown()
{
  if (m_nTimerID != 0 && m_hWnd)
    KillTimer(m_nTimerID);
  m_nTimerID = 0;
}

void CCountdownBox::OnTimer(UINT nIDEvent)
{
  if (nIDEvent != m_nTimerID || m_nTimerID == 0) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  // Starting from 10, nine ticks show 9 down to 1 and the tenth falls through to press a button.
  if (--m_nSeconds > 0) {
    SetDlgItemInt(IDC_MSG_SECONDS, (UINT)m_nSeconds, FALSE);
    return;
  }
  m_nSeconds = 0;
  // Stopped before the button is pressed, because the press may run a long handler, and for a
  // modeless box it deletes this object. For the same reason nothing may follow the SendMessage
  // below.
  KillCountdown();
  // Only a button the player could press himself: a hidden or disabled button 2 is not.
  CWnd* pCancel = GetDlgItem(IDCANCEL);
  BOOL bCancel = pCancel && pCancel->IsWindowVisible() && pCancel->IsWindowEnabled();
  SendMessage(WM_COMMAND, MAKEWPARAM(bCancel ? IDCANCEL : IDOK, BN_CLICKED), 0);
}

void CCountdownBox::OnDestroy()
{
  CDialog::OnDestroy();
  // Catches the ways out that do not stop the timer themselves, such as CGameMsgBox, which just
  // calls EndDialog.
  KillCountdown();
}

// The colour is set after the base class has run, so that its own choice does not replace it; the
// base's brush is kept.
HBRUSH CCountdownBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  HBRUSH hBrush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (pWnd && pWnd->GetDlgCtrlID() == IDC_MSG_TEXT)
    pDC->SetTextColor(m_crText);
  return hBrush;
}

// Enter and Space press button 1 even when button 2 has the focus. TRUE keeps the key from the
// normal dialog handling, which could press a second button. The press may have deleted a modeless
// box, so no member is used after it.
BOOL CCountdownBox::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE)) {
    SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// ---- CGameMsgBox -----------------------------------------------------------------------------

CGameMsgBox::CGameMsgBox(CWnd* pParent, UINT nIDTemplate)
    : CCountdownBox(nIDTemplate ? nIDTemplate : IDD_GAME_MSGBOX, pParent)
{
}

// This value and the 2 of OnCancel become DoModal's result, and so the answer of ShowCountdownBox.
void CGameMsgBox::OnOK() { EndDialog(1); }

void CGameMsgBox::OnCancel() { EndDialog(2); }

// ---- CGameLinkMsgBox -------------------------------------------------------------------------

CGameLinkMsgBox::CGameLinkMsgBox(CWnd* pParent) : CCountdownBox(IDD_GAME_MSGBOX, pParent) {}

void CGameLinkMsgBox::SetSeconds(int nSeconds)
{
  // A caller that passes 0 thus gets the field's initial 10 seconds.
  if (nSeconds > 0)
    m_nSeconds = nSeconds;
}

BOOL CGameLinkMsgBox::OnInitDialog()
{
  // The base class settles the size first; centring before that would leave an enlarged box off
  // centre.
  CCountdownBox::OnInitDialog();
  // 8.
  if (CWnd* pMain = AfxGetMainWnd())
    CenterWindow(pMain);
  return TRUE;
}

// Also reached by a timeout when button 2 is hidden or disabled, so the link then opens without a
// click. The base OnOK is not called, because it would end a modal dialog and this box is
// modeless.
void CGameLinkMsgBox::OnOK()
{
  // Stopped first, so that no tick presses a button while the link is being opened.
  KillCountdown();
  if (!m_strLink.IsEmpty()) {
    // Without an app the link is opened as it was given, with nothing appended.
    CString strUrl = m_strLink;
    if (CGameApp* pApp = GetGameApp())
      strUrl = pApp->AppendUserSign(m_strLink, m_bLinkSign);
    // The system browser refuses anything but web addresses.
    if ((INT_PTR)::ShellExecuteA(NULL, "iexplore", strUrl, NULL, NULL, SW_SHOWNORMAL) <= 32)
      ::ShellExecuteA(NULL, "open", strUrl, NULL, NULL, SW_SHOWNORMAL);
  }
  // Must stay the last statement: PostNcDestroy deletes this object during the call.
  DestroyWindow();
}

void CGameLinkMsgBox::OnCancel()
{
  KillCountdown();
  DestroyWindow();
}

// Runs once the window is gone. The delete requires a box made with new. WM_CLOSE is posted rather
// than sent, so the frame deals with it after this box has been deleted.
void CGameLinkMsgBox::PostNcDestroy()
{
  // Every modeless box ends by asking the main window to close; the frame decides.
  if (CWnd* pMain = AfxGetMainWnd())
    pMain->PostMessage(WM_CLOSE);
  delete this;
}

// ---- The framework's box functions -----------------------------------------------------------

int ShowCountdownBox(LPCTSTR pszText, LPCTSTR pszCaption1, LPCTSTR pszCaption2, int* pnSeconds, int nIconType,
                     int nExtraHeight, int nExtraWidth, BOOL bSingleButton, BOOL bTemplate)
{
  // The other template is asked for by a flag that nothing here passes; without it in the
  // resources the usual one serves.
  UINT nTemplate = IDD_GAME_MSGBOX;
  if (bTemplate && ::FindResourceA(NULL, MAKEINTRESOURCE(kTemplateWithFocus), RT_DIALOG))
    nTemplate = kTemplateWithFocus;
  // bTemplate has two effects: it asks for the other template, and further down it puts the focus
  // on button 1, even when that template was not found.
  CGameMsgBox box(AfxGetMainWnd(), nTemplate);
  box.SetText(pszText);
  box.SetCaptions(pszCaption1, pszCaption2);
  if (pnSeconds)
    box.SetSeconds(*pnSeconds);
  box.SetIconType(nIconType);
  box.SetExtraHeight(nExtraHeight);
  box.SetExtraWidth(nExtraWidth);
  box.SetSingleButton(bSingleButton);
  box.SetFocusOk(bTemplate);
  int nResult = (int)box.DoModal();
  // The seconds go in and come out: with 10 given and a button pressed after three ticks, the
  // caller gets 7 back; after a timeout it gets 0.
  if (pnSeconds)
    *pnSeconds = box.GetSecondsLeft();
  return nResult;
}

namespace {

void ShowModelessBox(LPCTSTR pszText, LPCTSTR pszCaption1, LPCTSTR pszCaption2, LPCTSTR pszLink, BOOL bSign,
                     int nSeconds, int nIconType, int nExtraHeight, int nExtraWidth, BOOL bSingleButton, BOOL bFocusOk)
{
  // On the heap because the box outlives this call; once its window exists, it deletes itself in
  // PostNcDestroy.
  auto* pBox = new CGameLinkMsgBox(AfxGetMainWnd());
  pBox->SetText(pszText);
  pBox->SetCaptions(pszCaption1, pszCaption2);
  pBox->SetLink(pszLink, bSign);
  pBox->SetSeconds(nSeconds);
  pBox->SetIconType(nIconType);
  pBox->SetExtraHeight(nExtraHeight);
  pBox->SetExtraWidth(nExtraWidth);
  pBox->SetSingleButton(bSingleButton);
  pBox->SetFocusOk(bFocusOk);
  // A box whose window was never made is still ours to delete.
  if (!pBox->Create(IDD_GAME_MSGBOX, AfxGetMainWnd())) {
    delete pBox;
    return;
  }
  pBox->ShowWindow(SW_SHOW);
}

}  // namespace

void ShowCountdownBoxModeless(LPCTSTR pszText, LPCTSTR pszCaption1, LPCTSTR pszCaption2, int nSeconds, int nIconType,
                              int nExtraHeight, int nExtraWidth, BOOL bSingleButton, BOOL bFocusOk)
{
  // SetLink turns the NULL link into an empty string, so button 1 just closes this box without
  // starting a browser.
  ShowModelessBox(pszText, pszCaption1, pszCaption2, NULL, FALSE, nSeconds, nIconType, nExtraHeight, nExtraWidth,
                  bSingleButton, bFocusOk);
}

void ShowCountdownLinkBox(LPCTSTR pszText, LPCTSTR pszCaption1, LPCTSTR pszCaption2, LPCTSTR pszLink, BOOL bSign,
                          int nSeconds, int nIconType, int nExtraHeight, int nExtraWidth, BOOL bSingleButton)
{
  ShowModelessBox(pszText, pszCaption1, pszCaption2, pszLink, bSign, nSeconds, nIconType, nExtraHeight, nExtraWidth,
                  bSingleButton, FALSE);
}
