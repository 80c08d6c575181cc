// CWinApp: the one application object. Its constructor makes it the process's application
// (AfxGetApp); AfxWinMain, which the program's main calls, runs InitInstance, then the main
// thread's message loop (Run) and ExitInstance. CCommandLineInfo is what ParseCommandLine makes
// of the command line; ProcessShellCommand carries it out.
#pragma once

#include "afx/CWinThread.h"

class CDocTemplate;
class CDocManager;

#define ID_FILE_NEW 0xE100
#define ID_APP_EXIT 0xE141

class CCommandLineInfo : public CObject {
public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };

  CCommandLineInfo() = default;
  ~CCommandLineInfo() override = default;
  // One argument; bFlag when it began with '/' or '-' (taken away), bLast for the final one.
  virtual void ParseParam(LPCTSTR lpszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

public:
  explicit CWinApp(LPCTSTR lpszAppName = NULL);
  ~CWinApp() override;

  LPCTSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = NULL;
  HINSTANCE m_hPrevInstance = NULL;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = 1;  // SW_SHOWNORMAL
  LPCTSTR m_pszExeName = nullptr;
  CDocManager* m_pDocManager = nullptr;

  virtual BOOL InitApplication();
  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  virtual void DoWaitCursor(int nCode);

  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
  void AddDocTemplate(CDocTemplate* pTemplate);
  afx_msg void OnFileNew();

  HICON LoadIcon(LPCTSTR lpszResourceName) const;
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;

  // Kept for the callers of the original library; nothing to switch on here.
  BOOL Enable3dControls() { return TRUE; }
  BOOL Enable3dControlsStatic() { return TRUE; }

  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = NULL;

protected:
  DECLARE_MESSAGE_MAP()
};

CWinApp* AFXAPI AfxGetApp();
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
LPCTSTR AFXAPI AfxGetAppName();
void AFXAPI AfxEnableControlContainer();

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// The program's entry: the application's InitInstance, Run and ExitInstance. Answers the exit
// code (the WM_QUIT code, or ExitInstance's answer after a failed start).
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
void AFXAPI AfxWinTerm();
