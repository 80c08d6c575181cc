/*
 * Dialogs that move an amount between the game and the safe box, built on a shared base that owns
 * the amount combo and its remembered list. The caller sets the name and any preset amount before
 * DoModal, because OnInitDialog copies them into the controls. Each OnOK reads the amount, makes
 * its blocking request between two ShowWaitText calls, and stores the amount only after success.
 * The list is kept oldest first in memory and in the ini, so trimming starts at the front.
 */
#include "framework/CSafeBoxDlg.h"

#include <cstdio>
#include <cstdlib>

#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/CProtectPwdDlg.h"
#include "framework/FrameworkUtil.h"
#include "res/resource.h"
#include "win/skinpp.h"

BEGIN_MESSAGE_MAP(CSafeBoxDlgBase, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

namespace {

// The remembered amounts' ini text: each amount followed by '|'; at most 100 fields are read.
void ParseAmounts(const char* text, CArray<int, int>& out)
{
  out.RemoveAll();
  const char* p = text;
  // \"100|0|250|\" yields 100 and 250: atoi stops at the bar, and values that are not positive are
  // dropped. After a final bar, p stands on the terminator and the loop ends; a last field without
  // a bar is still read.
  for (int field = 0; field < 100 && p && *p; field++) {
    const char* bar = strchr(p, '|');
    int amount = atoi(p);
    if (amount > 0)
      out.Add(amount);
    if (!bar)
      break;
    p = bar + 1;
  }
}

}  // namespace

CSafeBoxDlgBase::CSafeBoxDlgBase(UINT nIDTemplate, CWnd* pParent, UINT nComboId, LPCTSTR pszIniKey)
    : CDialog(nIDTemplate, pParent), m_remembered(), m_nComboId(nComboId), m_strIniKey(pszIniKey)
{
  m_remembered.SetSize(0, 10);
  m_boldFont.CreateFont(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "system");
}

void CSafeBoxDlgBase::LoadRemembered()
{
  CGameApp* app = GetGameApp();
  if (!app)
    return;
  char text[2048] = {};
  ::GetPrivateProfileStringA("DEPOSIT", m_strIniKey, "", text, sizeof text, app->GetGameIniPath());
  ParseAmounts(text, m_remembered);
  // An ini that holds more entries than the limit loses its oldest ones first.
  while (m_remembered.GetSize() > SAFEBOX_REMEMBERED_MAX)
    m_remembered.RemoveAt(0);
}

void CSafeBoxDlgBase::SaveRemembered()
{
  CGameApp* app = GetGameApp();
  if (!app)
    return;
  CString text;
  for (INT_PTR i = 0; i < m_remembered.GetSize(); i++) {
    // Large enough for the longest 32-bit value, its bar and the terminator: \"-2147483648|\" is
    // 12 characters.
    char one[16];
    snprintf(one, sizeof one, "%d|", m_remembered[i]);
    text += one;
  }
  ::WritePrivateProfileStringA("DEPOSIT", m_strIniKey, text, app->GetGameIniPath());
}

BOOL CSafeBoxDlgBase::OnInitDialog()
{
  CDialog::OnInitDialog();
  skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
  if (CWnd* name = GetDlgItem(IDC_SAFEBOX_NAME)) {
    name->SetFont(&m_boldFont);
    name->SetWindowText(m_strName);
  }
  m_combo.SubclassDlgItem(m_nComboId, this);
  if (m_combo.m_hWnd) {
    m_combo.SetFont(&m_boldFont);
    LoadRemembered();
    for (INT_PTR i = 0; i < m_remembered.GetSize(); i++) {
      // The returned index is used, not i, because a sorted combo may insert the string elsewhere.
      // A negative result means that nothing was added.
      int index = m_combo.AddString(IntToString(m_remembered[i]));
      if (index >= 0) {
        m_combo.SetItemData(index, (DWORD_PTR)m_remembered[i]);
        m_combo.SetItemHeight(index, 16);
      }
    }
    // Set after the list is filled; it changes only the text shown, not the remembered amounts.
    if (m_nPresetAmount > 0)
      m_combo.SetWindowText(IntToString(m_nPresetAmount));
  }
  CRect client;
  GetClientRect(&client);
  if (CWnd* separator = GetDlgItem(IDC_SEPARATOR))
    separator->MoveWindow(10, client.Height() * 2 / 3, client.Width() - 20, 2);
  return TRUE;
}

BOOL SafeBoxEraseBackground(CWnd* pDialog, CDC* pDC)
{
  CRect client;
  pDialog->GetClientRect(&client);
  pDC->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  if (CWnd* separator = pDialog->GetDlgItem(IDC_SEPARATOR)) {
    CRect rc;
    // GetWindowRect gives screen coordinates, while the line is drawn in the dialog's client
    // coordinates.
    separator->GetWindowRect(&rc);
    pDialog->ScreenToClient(&rc);
    DrawHLine(pDC, SkinColor(2), rc.left, rc.right, rc.top);
  }
  // TRUE tells Windows that the background is done, so it is not erased again.
  return TRUE;
}

HBRUSH SafeBoxStaticColor(CDC* pDC, UINT nCtlColor, HBRUSH hDefault)
{
  if (nCtlColor != CTLCOLOR_STATIC)
    return hDefault;
  pDC->SetBkMode(TRANSPARENT);
  // A hollow brush leaves the dialog's own background visible behind the text. It is a stock
  // object and needs no deletion.
  return (HBRUSH)::GetStockObject(HOLLOW_BRUSH);
}

BOOL CSafeBoxDlgBase::OnEraseBkgnd(CDC* pDC) { return SafeBoxEraseBackground(this, pDC); }

HBRUSH CSafeBoxDlgBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  return SafeBoxStaticColor(pDC, nCtlColor, CDialog::OnCtlColor(pDC, pWnd, nCtlColor));
}

void CSafeBoxDlgBase::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
  // Compared by id and not through m_combo: an owner-drawn combo asks for its height while it is
  // being created, before OnInitDialog attaches the member.
  if ((UINT)nIDCtl == m_nComboId) {
    lpMeasureItemStruct->itemHeight = 16;
    return;
  }
  CDialog::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CSafeBoxDlgBase::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  if ((UINT)nIDCtl != m_nComboId || !m_combo.m_hWnd) {
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
    return;
  }
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  CRect rc(lpDrawItemStruct->rcItem);
  BOOL selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&rc, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An item id of -1 stands for an empty combo; the cast makes it negative, and only the
  // background is painted.
  if ((int)lpDrawItemStruct->itemID >= 0) {
    CString text;
    m_combo.GetLBText((int)lpDrawItemStruct->itemID, text);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CFont* old = dc->SelectObject(&m_boldFont);
    rc.left += 2;
    dc->DrawText(text, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // The DC belongs to the caller, so its former font goes back before returning.
    dc->SelectObject(old);
  }
}

int CSafeBoxDlgBase::ReadAmount()
{
  char text[30] = {};
  if (m_combo.m_hWnd)
    m_combo.GetWindowText(text, 30);
  // Text that does not start with a number gives 0, which the callers treat as no amount.
  return atoi(text);
}

int CSafeBoxDlgBase::Message(LPCTSTR pszText, UINT nType) { return MessageBox(pszText, m_strName, nType); }

void CSafeBoxDlgBase::RememberAmount()
{
  // The combo's text is read again here, so this has to run while the window still exists.
  int amount = ReadAmount();
  if (amount <= 0)
    return;
  for (INT_PTR i = 0; i < m_remembered.GetSize(); i++)
    if (m_remembered[i] == amount)
      return;
  // Trims to one below the limit, which leaves room for the amount added next.
  while (m_remembered.GetSize() >= SAFEBOX_REMEMBERED_MAX)
    m_remembered.RemoveAt(0);
  m_remembered.Add(amount);
  if (m_combo.m_hWnd) {
    int index = m_combo.AddString(IntToString(amount));
    if (index >= 0)
      m_combo.SetItemData(index, (DWORD_PTR)amount);
  }
  SaveRemembered();
}

// ---- Take -----------------------------------------------------------------------------------

CSafeBoxTakeDlg::CSafeBoxTakeDlg(CWnd* pParent) : CSafeBoxDlgBase(IDD_SAFEBOX_TAKE, pParent, IDC_TAKE_AMOUNT, "Take") {}

// Every return before the transfer leaves the dialog open with the amount still in the combo. Once
// the transfer has been tried, the dialog closes whether it succeeded or not.
void CSafeBoxTakeDlg::OnOK()
{
  // 1.
  int amount = ReadAmount();
  if (amount <= 0) {
    Message("请输入银子数额。", MB_ICONINFORMATION);
    m_combo.SetFocus();
    return;
  }
  CGameApp* app = GetGameApp();
  CGameConnection* conn = app ? app->GetConnection() : nullptr;
  if (!conn)
    return;
  // 2.
  CString error;
  SafeBoxChallenge challenge = {};
  int result = 0;
  ShowWaitText("正在查询保护密码，请稍等......", TRUE);
  BOOL ok = conn->QuerySafeBoxChallenge(error, &challenge, &result);
  // The wait text comes down before any message box or answer dialog opens.
  ShowWaitText(NULL, FALSE);
  ::Sleep(100);
  // 3. and 4.
  int answer = 0;
  if (!ok) {
    // This result is the one failure that does not stop the take: it goes on with an answer of 0.
    // Any other failure shows its text and returns.
    if (result != GR_RESULT_NO_CHALLENGE) {
      Message(error, MB_ICONINFORMATION);
      return;
    }
  } else if (::FindResourceA(NULL, MAKEINTRESOURCE(IDD_KEYPAD), RT_DIALOG)) {
    // Reached only when the executable itself holds the keypad template. Cancelling either answer
    // dialog gives up before any silver is requested.
    CKeypadDlg keypad(this);
    keypad.SetChallenge(challenge.nChallenge);
    if (keypad.DoModal() != IDOK)
      return;
    answer = keypad.GetAnswer();
  } else {
    CProtectPwdDlg pwd(this);
    pwd.SetChallenge(challenge.nChallenge);
    if (pwd.DoModal() != IDOK)
      return;
    answer = pwd.GetAnswer();
  }
  // 5.
  ShowWaitText("正在取银子，请您稍等......", TRUE);
  ok = conn->TakeFromSafeBox(error, amount, answer);
  ShowWaitText(NULL, FALSE);
  ::Sleep(100);
  // 6.
  if (ok) {
    // The error string is reused for the success text, so one Message call below serves both
    // outcomes.
    error.Format("银子已经成功划入 %s", (LPCTSTR)m_strName);
    RememberAmount();
  }
  Message(error, MB_ICONINFORMATION);
  EndDialog(ok ? IDOK : IDCANCEL);
}

// ---- Deposit --------------------------------------------------------------------------------

CSafeBoxSaveDlg::CSafeBoxSaveDlg(CWnd* pParent) : CSafeBoxDlgBase(IDD_SAFEBOX_SAVE, pParent, IDC_SAVE_AMOUNT, "Save") {}

void CSafeBoxSaveDlg::OnOK()
{
  int amount = ReadAmount();
  if (amount <= 0) {
    Message("请输入银子数额。", MB_ICONINFORMATION);
    m_combo.SetFocus();
    return;
  }
  CString confirm;
  confirm.Format("确定要从【%s】划出【%d两】银子到保险箱?", (LPCTSTR)m_strName, amount);
  // Asked before the connection is used, so a cancel sends no request.
  if (Message(confirm, MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
    return;
  CGameApp* app = GetGameApp();
  CGameConnection* conn = app ? app->GetConnection() : nullptr;
  if (!conn)
    return;
  CString error;
  int result = 0;
  ShowWaitText("正在存银子，请您稍候......", TRUE);
  // The amount is passed by address, so its value after the call may differ from what was typed.
  BOOL ok = conn->SaveToSafeBox(error, &amount, &result);
  ShowWaitText(NULL, FALSE);
  ::Sleep(100);
  if (ok) {
    Message("银子已经存入保险箱！", MB_ICONINFORMATION);
    RememberAmount();
    EndDialog(IDOK);
    return;
  }
  // Unlike a take, a failed deposit leaves the dialog open for another try.
  Message(error, MB_ICONINFORMATION);
  // For this result the amount, as the call left it, replaces the combo's text, ready for the user
  // to confirm with OK.
  if (result == GR_RESULT_NEW_USER_KEEP) {
    m_combo.SetWindowText(IntToString(amount));
    m_combo.SetFocus();
  }
}
