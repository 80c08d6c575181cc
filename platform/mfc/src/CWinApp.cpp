/*
 * Holds the one application object and drives the process from start to exit. The CWinApp
 * constructor must record the object before AfxWinMain runs, which then sets up the main thread,
 * calls InitApplication and InitInstance, runs the message loop and frees the temporary handle
 * maps. The other functions serve the application during that time: they parse the command line
 * into a startup action, create documents through a manager made on demand, and count nested wait
 * cursors.
 */
#include <unistd.h>

#include <cstdio>

#include "AfxState.h"
#include "afx/afxwin.h"
#include "plat/process.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

namespace {

CWinApp* g_app = nullptr;

}  // namespace

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
  if (m_pDocManager == nullptr)
    m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(pTemplate);
}

void CWinApp::OnFileNew()
{
  if (m_pDocManager != nullptr)
    m_pDocManager->OnFileNew();
}

CWinApp* AFXAPI AfxGetApp() { return g_app; }

HINSTANCE AFXAPI AfxGetInstanceHandle()
{
  if (g_app && g_app->m_hInstance)
    return g_app->m_hInstance;
  return GetModuleHandleA(NULL);
}

HINSTANCE AFXAPI AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

LPCTSTR AFXAPI AfxGetAppName() { return g_app ? g_app->m_pszAppName : nullptr; }

void AFXAPI AfxEnableControlContainer() {}

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName)
{
  // A second application object would take over g_app while the first is alive, so just one may
  // exist.
  ASSERT(g_app == nullptr);
  g_app = this;
  // The application is the main thread's object and is never deleted by the library.
  m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp()
{
  delete m_pDocManager;
  m_pDocManager = nullptr;
  if (g_app == this)
    g_app = nullptr;
  // The main thread's handle is not the application's to close.
  m_hThread = NULL;
}

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
  CWinApp* app = AfxGetApp();
  auto& state = plat::afx::thread_state();
  state.thread = app;
  // Set even when app is null, so AfxGetThread takes the recorded answer instead of working it out
  // from the application object.
  state.thread_set = true;
  if (app != nullptr) {
    app->m_hInstance = hInstance ? hInstance : GetModuleHandleA(NULL);
    app->m_hPrevInstance = hPrevInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    app->m_nThreadID = GetCurrentThreadId();
    if (app->m_pszExeName == nullptr)
      app->m_pszExeName = app->m_pszAppName;
  }
  // The main thread's queue exists before anything posts to it.
  MSG msg;
  ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
  return TRUE;
}

void AFXAPI AfxWinTerm()
{
  CWnd::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CMenu::DeleteTempMap();
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
  int nReturnCode = -1;
  CWinApp* pApp = AfxGetApp();
  if (!AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) || pApp == nullptr)
    return nReturnCode;
  CWinThread* pThread = AfxGetThread();
  if (!pApp->InitApplication()) {
    AfxWinTerm();
    return nReturnCode;
  }
  if (!pThread->InitInstance()) {
    // A failed start may leave a main window behind; it is destroyed before ExitInstance supplies
    // the exit code.
    if (pThread->m_pMainWnd != nullptr)
      pThread->m_pMainWnd->DestroyWindow();
    nReturnCode = pThread->ExitInstance();
  } else {
    nReturnCode = pThread->Run();
  }
  AfxWinTerm();
  if (plat::ui_threads_left_running() > 0) {
    // A thread that would not stop may still use the library and what static destructors
    // free: the process ends here, and that ends the thread.
    OutputDebugStringA("ending the process with threads left running\n");
    // _exit skips the flushing of stdio buffers that a normal exit does, so it is done here.
    std::fflush(nullptr);
    _exit(nReturnCode);
  }
  return nReturnCode;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

int CWinApp::Run()
{
  // An application without a main window has nothing to wait for.
  if (m_pMainWnd == nullptr)
    AfxPostQuitMessage(0);
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
  // Count 0 updates the command user interface and count 1 clears temporary maps; the result is
  // TRUE for 0 and FALSE for 1, so a quiet spell gets two calls from CWinThread::Run.
  if (lCount <= 0) {
    CWinThread::OnIdle(lCount);
  } else if (lCount == 1) {
    CWinThread::OnIdle(lCount);
  }
  return lCount < 1;
}

void CCommandLineInfo::ParseParam(LPCTSTR lpszParam, BOOL bFlag, BOOL)
{
  if (bFlag) {
    if (lstrcmpiA(lpszParam, "Embedding") == 0 || lstrcmpiA(lpszParam, "Automation") == 0) {
      m_bRunEmbedded = lstrcmpiA(lpszParam, "Embedding") == 0;
      m_bRunAutomated = !m_bRunEmbedded;
      m_bShowSplash = FALSE;
      m_nShellCommand = FileNothing;
    } else if (lstrcmpiA(lpszParam, "p") == 0) {
      m_nShellCommand = FilePrint;
    } else if (lstrcmpiA(lpszParam, "Unregister") == 0 || lstrcmpiA(lpszParam, "Unregserver") == 0) {
      m_nShellCommand = AppUnregister;
    }
    return;
  }
  if (m_strFileName.IsEmpty()) {
    m_strFileName = lpszParam;
    // An action chosen by an earlier flag is kept: for "-p a.txt" the flag sets FilePrint and the
    // name leaves it, while a name met under FileNew turns it into FileOpen. Later names are
    // ignored.
    if (m_nShellCommand == FileNew)
      m_nShellCommand = FileOpen;
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
  std::vector<std::string> args = plat::split_command_line(m_lpCmdLine ? m_lpCmdLine : "");
  for (size_t i = 0; i < args.size(); ++i) {
    const char* param = args[i].c_str();
    BOOL bFlag = FALSE;
    BOOL bLast = i + 1 == args.size();
    if (param[0] == '-' || param[0] == '/') {
      bFlag = TRUE;
      ++param;
    }
    rCmdInfo.ParseParam(param, bFlag, bLast);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
  switch (rCmdInfo.m_nShellCommand) {
  case CCommandLineInfo::FileNew:
    // The command route comes first so that an application's own handler for ID_FILE_NEW is used;
    // the direct call covers the case where none takes it.
    if (!OnCmdMsg(ID_FILE_NEW, 0, NULL, NULL))
      OnFileNew();
    // Starting succeeded only when a main window came of it.
    return m_pMainWnd != nullptr;
  case CCommandLineInfo::FileNothing:
    return TRUE;
  default:
    // Opening, printing and unregistering have no use here.
    return FALSE;
  }
}

void CWinApp::DoWaitCursor(int nCode)
{
  // nCode counts by sign: 1 begins a wait, -1 ends one and 0 shows the wait cursor again if a wait
  // is on. Two begins and two ends go 1, 2, 1, 0: the old cursor is saved at the first 1 and
  // restored at 0.
  m_nWaitCursorCount += nCode > 0 ? 1 : nCode < 0 ? -1 : 0;
  if (m_nWaitCursorCount < 0)
    m_nWaitCursorCount = 0;
  if (nCode > 0 && m_nWaitCursorCount == 1)
    m_hcurWaitCursorRestore = ::SetCursor(::LoadCursorA(NULL, IDC_WAIT));
  else if (nCode == 0 && m_nWaitCursorCount > 0)
    ::SetCursor(::LoadCursorA(NULL, IDC_WAIT));
  else if (nCode < 0 && m_nWaitCursorCount == 0)
    ::SetCursor(m_hcurWaitCursorRestore);
}
