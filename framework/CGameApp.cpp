// CGameApp: construction, the framework's start-up and shut-down, the
// connection step, the communication thread and wait texts, the paths of the
// program and the virtual defaults.
#include "framework/CGameApp.h"

#include <cstring>

#include "afx/CAsyncSocket.h"
#include "afx/CFileFind.h"
#include "framework/CGameCommThread.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameSkin.h"
#include "framework/CGameTableView.h"
#include "framework/FrameworkUtil.h"
#include "net/COskSocket.h"
#include "net/OskLog.h"
#include "plat/tokens.h"
#include "widgets/CRichEditModule.h"
#include "win/commctrl.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {
CGameApp* g_pGameApp = nullptr;
CGameCommThread* g_pCommThread = nullptr;
// FALSE once a communication thread was asked to end and did not.
BOOL g_bCommThreadEnded = TRUE;
}  // namespace

CGameApp* GetGameApp() { return g_pGameApp; }

CGameApp::CGameApp(LPCTSTR pszShortName, int nDefaultPort, int nVersionMajor, int nVersionMinor)
    : CWinApp(NULL), m_nClientVersionMajor(nVersionMajor), m_nClientVersionMinor(nVersionMinor),
      m_nDefaultPort(nDefaultPort), m_strShortName(pszShortName ? pszShortName : "")
{
  g_pGameApp = this;
  m_bSmallScreen = GetSystemMetrics(SM_CYSCREEN) < 601;
  m_portraits32.Create(32, 32, ILC_COLORDDB | ILC_MASK, 4, 1);
  m_portraits16.Create(16, 16, ILC_COLORDDB | ILC_MASK, 4, 1);
  m_portraitIndex.InitHashTable(17);
  m_levelNames.InitHashTable(17);
}

CGameApp::~CGameApp()
{
  // The wait dialog that takes the hall's answers is gone with its thread;
  // while that thread still runs it may yet touch a request, so the blocks are
  // then left to the process exit.
  if (g_bCommThreadEnded)
    FreeSignRequests();
  if (m_bRelaunchOnExit)
    RelaunchSelf();
  m_roomList.RemoveAll();
  m_activityConfig.clear();
  m_portraitIndex.RemoveAll();
  m_levelNames.RemoveAll();
  m_portraits32.DeleteImageList();
  m_portraits16.DeleteImageList();
  if (g_pGameApp == this)
    g_pGameApp = nullptr;
}

void CGameApp::FreeSignRequests()
{
  std::lock_guard lock(m_signLock);
  for (int i = 0; i < m_signRequests.GetSize(); i++) {
    auto* request = static_cast<HallSignRequest*>(m_signRequests[i]);
    plat::release_token(request->dwToken);
    if (request->hEvent)
      CloseHandle(request->hEvent);
    delete request;
  }
  m_signRequests.RemoveAll();
}

BOOL CGameApp::InitInstance()
{
  // 1.
  OskLogInit("Game", 0xA001D);
  // 2. Its result is not examined: without a skin the client paints its own defaults.
  if (CGameSkin* skin = GetSkin())
    skin->LoadSkin();
  // 3.
  if (!ParseHallCommandLine())
    return FALSE;
  // 4.
  AfxEnableControlContainer();
  Enable3dControls();
  // 5.
  RegisterSocketWindowClass();
  // 6.
  if (!AfxSocketInit()) {
    MessageBox(NULL, "Windows通信端口初始化失败。", m_pszAppName, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // 7.
  LoadRichEdit();
  // 8.
  InitActivityKeys();
  // 9.
  if (!StartCommThread())
    return FALSE;
  // 10.
  return ConnectGameServer();
}

int CGameApp::ExitInstance()
{
  if (CGameSkin* skin = GetSkin())
    skin->UnloadSkin();
  // The communication thread and the connection's reader thread end before the
  // log and the socket window class go away, since both may still write to the
  // log.
  StopCommThread();
  CloseConnection();
  if (g_bCommThreadEnded) {
    OskLogClose();
  } else {
    OskLogWrite("exit: the communication thread did not end; it is left to the "
                "process exit");
  }
  UnregisterSocketWindowClass();
  return CWinApp::ExitInstance();
}

// ---- Virtual defaults
// ------------------------------------------------------------------------

BOOL CGameApp::IsPlaying()
{
  // The table pane's turn clock runs from the throwing phase to the table's clearing.
  auto* frame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd());
  CGameTableView* table = frame ? frame->GetTableView() : nullptr;
  return table && table->GetClockTimerId() != 0;
}
CGameNotifyHandler* CGameApp::GetNotifyHandler() { return nullptr; }
CGameSkin* CGameApp::GetSkin() { return nullptr; }
CGameConnection* CGameApp::GetConnection() { return nullptr; }
int CGameApp::GetPlayerExtra() { return 0; }
BYTE* CGameApp::GetGameStateBuffer() { return nullptr; }
void CGameApp::PlaySoundById(UINT, DWORD) {}
int CGameApp::GetPlayerRowCount() { return 8; }
void CGameApp::AfterAssetSet(const void*, int) {}

BOOL CGameApp::IsSafeBoxAllowed()
{
  return !IsLookOn() && IsSafeBoxRoom() && (GetRoomFlags2() & ROOM_FLAG2_SAFEBOX_ALLOWED);
}

void CGameApp::CloseConnection()
{
  if (CGameConnection* connection = GetConnection())
    connection->Disconnect();
}

void CGameApp::LeaveAndDisconnect()
{
  if (CGameConnection* connection = GetConnection())
    connection->LeaveTable(m_nUserID, m_nChairNo);
  CloseConnection();
}

void CGameApp::ListSoundFolders(CStringArray& listA, CStringArray& listB)
{
  CFileFind finder;
  BOOL more = finder.FindFile(GetExeDir() + "Sound\\*.*");
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots() || !finder.IsDirectory())
      continue;
    CString name = finder.GetFileName();
    if (name.IsEmpty())
      continue;
    if (name[0] == '0')
      listA.Add(name);
    else if (name[0] == '1')
      listB.Add(name);
  }
  finder.Close();
}

// ---- Paths
// -----------------------------------------------------------------------------------

CString CGameApp::GetTempDir()
{
  CString dir;
  dir.Format("%stemp\\", (LPCTSTR)GetExeDir());
  if (GetFileAttributes(dir) == INVALID_FILE_ATTRIBUTES)
    CreateDirectory(dir, NULL);
  return dir;
}

CString CGameApp::GetGameIniPath()
{
  CString path;
  path.Format("%s%s.ini", (LPCTSTR)GetExeDir(), (LPCTSTR)m_strShortName);
  return path;
}

CString CGameApp::GetSkinIniPath()
{
  char path[260] = {};
  GetPrivateProfileString("SKIN", "Path", "", path, sizeof path, GetGameIniPath());
  return path;
}

CString CGameApp::GetHallIniPath()
{
  CString path;
  path.Format("%s%s.ini", (LPCTSTR)GetHallDir(), HALL_PROXY_INI_NAME);
  return path;
}

CString CGameApp::GetUserDataPath()
{
  CString path;
  path.Format("%susers\\%d.dat", (LPCTSTR)GetHallDir(), m_nUserID);
  return path;
}

CString CGameApp::GetAreaName() const { return m_enterInfo.szAreaName; }
CString CGameApp::GetSiteRoot() const { return m_enterInfo.szSiteRoot; }
CString CGameApp::GetPlaceName() const { return m_enterInfo.szPlaceName; }
CString CGameApp::GetAdvertRoot() const { return m_enterInfo.szAdvertUrl; }

// ---- Communication thread and wait texts
// -----------------------------------------------------

CGameCommThread* GetCommThread() { return g_pCommThread; }

BOOL StartCommThread()
{
  g_pCommThread = static_cast<CGameCommThread*>(AfxBeginThread(RUNTIME_CLASS(CGameCommThread)));
  if (!g_pCommThread) {
    MessageBox(NULL, "通讯线程创建失败。", NULL, MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  g_bCommThreadEnded = FALSE;
  return TRUE;
}

void StopCommThread()
{
  if (!g_pCommThread)
    return;
  // Stop asks by message and joins; a thread that does not end in time is left
  // running and never torn down under itself.
  g_bCommThreadEnded = CGameCommThread::Stop(g_pCommThread, COMM_THREAD_STOP_MS);
  g_pCommThread = nullptr;
}

BOOL CommThreadEnded() { return g_bCommThreadEnded; }

void ShowWaitText(LPCTSTR pszText, BOOL bShow)
{
  if (!g_pCommThread)
    return;
  CGameCommThread::PostWaitText(g_pCommThread->m_nThreadID, bShow ? pszText : nullptr, 0);
}

BOOL ShowWaitTextFor(LPCTSTR pszText, int nSeconds)
{
  if (!g_pCommThread)
    return FALSE;
  return CGameCommThread::PostWaitText(g_pCommThread->m_nThreadID, pszText, nSeconds);
}

BOOL ConnectGameServer()
{
  CGameApp* app = GetGameApp();
  if (!app)
    return FALSE;
  CGameConnection* connection = app->GetConnection();
  // 1.
  ShowWaitText("正在连接游戏服务器......", TRUE);
  BOOL connected = FALSE;
  int reason = 0;
  if (connection) {
    // 2-4.
    connection->LoadProxySettings(app->GetHallIniPath());
    connection->InitCodec();
    connection->SetNotifyThreadId(g_pCommThread ? g_pCommThread->m_nThreadID : 0);
    // 5.
    CString host = app->GetServerHost();
    connected = connection->Connect("", host, app->GetServerPort(), &reason);
  }
  if (connected) {
    // 6.
    CString error;
    int major = 0, minor = 0;
    BOOL ok = connection->CheckVersion(error, &major, &minor);
    app->SetServerVersion(major, minor);
    if (ok) {
      connection->QueryActivityConfig();
      ShowWaitText(nullptr, FALSE);
      return TRUE;
    }
    ShowWaitText(error, TRUE);
  } else if (reason == CONNECT_REASON_PROXY) {
    // 7.
    CString text;
    text.Format("无法连接代理服务器【%s】，请检查设置是否正确。", (LPCTSTR)connection->GetProxyHost());
    ShowWaitText(text, TRUE);
  } else {
    ShowWaitText("无法连接游戏服务器，请稍后再试。", TRUE);
  }
  // 8. The wait dialog belongs to the communication thread and keeps the text
  // up meanwhile.
  Sleep(3000);
  app->NotifyHallState(NULL);
  return FALSE;
}
