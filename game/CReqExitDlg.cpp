/*
 * Asks a player how to leave a running game and reports the choice through the modal result. IDOK
 * means a forced exit; staying and announcing an exit request both end with IDCANCEL, so the
 * caller sees no difference between them.
 */
#include "game/CReqExitDlg.h"

#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "plat/reader.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CReqExitDlg, CDialog)
  ON_BN_CLICKED(IDC_EXIT_REQUEST, OnRequestExit)
END_MESSAGE_MAP()

CReqExitDlg::CReqExitDlg(BOOL bAnyChair, CWnd* pParent) : CDialog(IDD_REQ_EXIT, pParent), m_bAnyChair(bAnyChair) {}

BOOL CReqExitDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  CString strText;
  strText.Format("请求退出(%d)", REQ_EXIT_REQUESTS);
  SetDlgItemText(IDC_EXIT_REQUEST, strText);
  CWnd* pRequest = GetDlgItem(IDC_EXIT_REQUEST);
  CWnd* pForce = GetDlgItem(IDOK);
  CWnd* pStay = GetDlgItem(IDCANCEL);
  if (m_bAnyChair) {
    // Two buttons share the row here, so they stand further apart than the three of the other
    // layout at 22, 127 and 227.
    MoveWindowDpi(pRequest, 62, 115, 82, 25, TRUE);
    if (pForce)
      pForce->ShowWindow(SW_HIDE);
    MoveWindowDpi(pStay, 187, 115, 80, 25, TRUE);
  } else {
    MoveWindowDpi(pRequest, 22, 115, 82, 25, TRUE);
    MoveWindowDpi(pForce, 127, 115, 80, 25, TRUE);
    MoveWindowDpi(pStay, 227, 115, 80, 25, TRUE);
  }
  SendDlgItemMessage(IDC_EXIT_REASON, EM_LIMITTEXT, REQ_EXIT_REASON_BYTES, 0);
  return TRUE;
}

BOOL CReqExitDlg::PreTranslateMessage(MSG* pMsg)
{
  // Enter goes to the focused control: the reason box takes it as a line break.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    return FALSE;
  // Other keys keep the base handling, such as Escape for cancel.
  return CDialog::PreTranslateMessage(pMsg);
}

void CReqExitDlg::OnOK()
{
  // Hiding the button does not stop an IDOK command from arriving, so the any-chair rule is
  // checked here again.
  if (!m_bAnyChair)
    EndDialog(IDOK);
}

void CReqExitDlg::OnRequestExit()
{
  PlayResourceSound(REQ_EXIT_SOUND);
  if (CGameApp* pApp = GetGameApp()) {
    CString strName = pApp->GetUserName(pApp->GetUserId());
    // The name is cut to this 32-byte field before it goes into the chat line.
    char szName[32] = {};
    plat::Reader::copy_text((LPCTSTR)strName, (size_t)strName.GetLength(), szName, sizeof szName);
    CString strLine;
    strLine.Format(" <c=%d>%s请求退出 \r\n", REQ_EXIT_CHAT_COLOR, szName);
    AppendChatText(strLine);
  }
  EndDialog(IDCANCEL);
}
