/*
 * Shows the claim conditions and, on OK, claims through the table pane with an activity id. An id
 * that is not positive is first asked for over the game's connection; if there is still none, the
 * dialog stays open with the failure text.
 */
#include "game/CDailySilverDlg.h"

#include "framework/CGameApp.h"
#include "framework/CGameTableView.h"
#include "game/CCardConnection.h"
#include "res/resource.h"

#define DAILY_SILVER_CONFIG_FAILED "获取低保配置失败！\n"

CDailySilverDlg::CDailySilverDlg(CWnd* pParent, int nDailyLimit, int nActivityID, int nWelfareLine, int nSendLine)
    : CDialog(IDD_DAILY_SILVER, pParent), m_nDailyLimit(nDailyLimit), m_nActivityID(nActivityID),
      m_nWelfareLine(nWelfareLine), m_nSendLine(nSendLine), m_pTable(pParent)
{
}

CString CDailySilverDlg::FormatConditions(int nDailyLimit, int nWelfareLine, int nSendLine)
{
  if (nDailyLimit < 0 || nWelfareLine < 0 || nSendLine < 0)
    return DAILY_SILVER_CONFIG_FAILED;
  CString text;
  text.Format(
      "您符合领取银子的条件\n\n1、当您的游戏和保险箱的总银两低于%d两时，可领取银子到%d两\n\n2、每天限领%d次\n\n3、"
      "游戏时不可领取",
      nWelfareLine, nSendLine, nDailyLimit);
  return text;
}

BOOL CDailySilverDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_DAILY_SILVER_TEXT, FormatConditions(m_nDailyLimit, m_nWelfareLine, m_nSendLine));
  return TRUE;
}

void CDailySilverDlg::OnOK()
{
  CGameApp* pApp = GetGameApp();
  // The answer is kept in the member, so GetActivityID gives the fetched id too.
  if (m_nActivityID <= 0 && pApp)
    if (auto* connection = dynamic_cast<CCardConnection*>(pApp->GetConnection()))
      m_nActivityID = connection->QueryDailySilver();
  // Without an activity the server has nothing to pay out: no claim goes, and the dialog says so.
  if (m_nActivityID <= 0) {
    SetDlgItemText(IDC_DAILY_SILVER_TEXT, DAILY_SILVER_CONFIG_FAILED);
    return;
  }
  if (auto* table = dynamic_cast<CGameTableView*>(m_pTable))
    table->ClaimLowAllowance2(m_nActivityID, 0);
  CDialog::OnOK();
}
