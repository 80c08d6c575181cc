/*
 * Brings the client up, keeps its player settings and helps the panes around the board.
 * InitInstance fills the settings and code names, lets the framework start and then has
 * CreateMainWindow build the document, frame and view; a failure in either step ends start-up.
 * While the game runs, PlaySoundById consults the settings held in memory, and ExitInstance writes
 * them back before the framework shuts down. The remaining methods show notices and panes or fetch
 * the welfare configuration over the connection.
 */
#include "game/CCardApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "afx/CDocument.h"
#include "framework/CGameDoc.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameLinks.h"
#include "game/CMainFrame.h"
#include "net/OskLog.h"
#include "res/resource.h"
#include "win/skinpp.h"

namespace {
// The order is that of the fields in GameSettings. Load and save step through keys and fields side
// by side, so a setting added or moved here must change there too, along with the count of 5.
const char* const kSettingKeys[5] = {"Silence", "SilenceForCard", "RejectKanPaiAsk", "SortFlag", "ForbidChat"};
}

CCardApp::CCardApp() : CGameApp(CARD_APP_SHORT_NAME, CARD_APP_DEFAULT_PORT, 1, 3) {}

CCardApp::~CCardApp() = default;

void CCardApp::LoadGameSettings()
{
  CString strIni = GetGameIniPath();
  // The five adjacent int32_t fields are read as an array: pValues[3] is nSortFlag and pairs with
  // "SortFlag". A missing key gives 0.
  int32_t* pValues = &m_settings.nSilence;
  for (int i = 0; i < 5; i++)
    pValues[i] = (int32_t)::GetPrivateProfileIntA("GAMESET", kSettingKeys[i], 0, strIni);
}

void CCardApp::SaveGameSettings()
{
  CString strIni = GetGameIniPath();
  const int32_t* pValues = &m_settings.nSilence;
  for (int i = 0; i < 5; i++) {
    char szValue[16];
    snprintf(szValue, sizeof szValue, "%d", pValues[i]);
    ::WritePrivateProfileStringA("GAMESET", kSettingKeys[i], szValue, strIni);
  }
}

void CCardApp::InitCodeNames()
{
  for (int i = 0; i < CODE_NAME_COUNT; i++)
    snprintf(m_szCodeNames[i], CODE_NAME_SIZE, "%s", GetBuiltInCodeName(i));
}

const char* CCardApp::GetCodeName(int nIndex) const
{
  return nIndex >= 0 && nIndex < CODE_NAME_COUNT ? m_szCodeNames[nIndex] : "";
}

BOOL CCardApp::InitInstance()
{
  const char* pszAutoPlay = getenv("VRAK_AUTOPLAY");
  m_bAutoPlay = pszAutoPlay && strcmp(pszAutoPlay, "1") == 0;
  // Done before the framework's start-up, so that overrides it may call already see the loaded
  // values.
  LoadGameSettings();
  InitCodeNames();
  if (!CGameApp::InitInstance())
    return FALSE;
  return CreateMainWindow();
}

int CCardApp::ExitInstance()
{
  SaveGameSettings();
  return CGameApp::ExitInstance();
}

BOOL CCardApp::CreateMainWindow()
{
  CSingleDocTemplate* pTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CGameDoc),
                                                         RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CGameView));
  AddDocTemplate(pTemplate);
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // The hall's list is no file name.
  cmdInfo.m_nShellCommand = CCommandLineInfo::FileNew;
  m_nCmdShow = SW_SHOWMAXIMIZED;
  if (!ProcessShellCommand(cmdInfo) || !m_pMainWnd)
    return FALSE;
  // Going topmost and straight back lifts the window over the others without leaving it pinned
  // there.
  HWND hMain = m_pMainWnd->GetSafeHwnd();
  ::SetWindowPos(hMain, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetWindowPos(hMain, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
  m_pMainWnd->UpdateWindow();
  m_pMainWnd->SetForegroundWindow();
  m_pMainWnd->SetWindowText(GetRoomName());
  NotifyWindowReady(m_pMainWnd->GetSafeHwnd());
  return TRUE;
}

void CCardApp::PlaySoundById(UINT nSoundId, DWORD dwFlags)
{
  if (!m_settings.nSilence)
    PlayResourceSoundEx(nSoundId, dwFlags);
}

void CCardApp::OnAllowanceConfigResult(BOOL bOk, LPCTSTR pszText, int, const void*)
{
  if (bOk)
    return;
  // With a text, the calling thread is held for three seconds; without one, a chat line is added
  // and the call returns at once.
  if (pszText && *pszText) {
    ShowWaitText(pszText, TRUE);
    ::Sleep(3000);
  } else {
    AppendChatText("获取低保配置失败");
  }
}

void CCardApp::ShowNoticeBox(LPCTSTR pszText, int nSeconds, int nIconType)
{
  ShowCountdownBoxModeless(pszText, "确定", "取消", nSeconds, nIconType, 0, 0, FALSE, TRUE);
}

void CCardApp::ShowPaneForPlayer(CWnd* pWnd, BOOL bShow)
{
  if (!pWnd || !pWnd->GetSafeHwnd())
    return;
  // For an onlooker a request to show the pane turns into hiding and disabling it.
  if (IsLookOn())
    bShow = FALSE;
  if (!bShow)
    SkinBeforeHide(pWnd->GetSafeHwnd());
  pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  pWnd->EnableWindow(bShow);
}

AllowanceConfig* CCardApp::QueryAllowanceConfig()
{
  int nAmount = m_connection.QueryDailySilver();
  auto* pConfig = static_cast<AllowanceConfig*>(calloc(1, sizeof(AllowanceConfig)));
  if (!pConfig)
    return nullptr;
  CString strError;
  // The zeroed block passes to the caller only on success; on failure it is freed here.
  if (!m_connection.QueryAllowanceConfig(strError, nAmount, pConfig)) {
    OskLogWrite("welfare: no configuration (%s)", (LPCTSTR)strError);
    free(pConfig);
    return nullptr;
  }
  return pConfig;
}
