/*
 * Links each check box to its GameSettings field in one table of member pointers. Filling the
 * dialog and reading it back both walk that table, so one row serves both directions.
 */
#include "game/CGameSetDlg.h"

#include "res/resource.h"

namespace {
struct SettingBox {
  int nId;
  int32_t GameSettings::*pValue;
};
const SettingBox kBoxes[] = {
    {IDC_SET_SILENCE, &GameSettings::nSilence},
    {IDC_SET_SILENCE_FOR_CARD, &GameSettings::nSilenceForCard},
    {IDC_SET_REJECT_LOOK, &GameSettings::nRejectKanPaiAsk},
    {IDC_SET_FORBID_CHAT, &GameSettings::nForbidChat},
};
}  // namespace

CGameSetDlg::CGameSetDlg(CWnd* pParent) : CDialog(IDD_GAME_SET, pParent) {}

BOOL CGameSetDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  for (const SettingBox& box : kBoxes)
    CheckDlgButton(box.nId, m_settings.*box.pValue ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CGameSetDlg::OnOK()
{
  // Writes m_settings only on OK, as 1 or 0.
  for (const SettingBox& box : kBoxes)
    m_settings.*box.pValue = IsDlgButtonChecked(box.nId) == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}
