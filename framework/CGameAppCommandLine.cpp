// CGameApp: the hall's command line, the restart form of it and starting the
// hall.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "net/OskLog.h"
#include "net/OskUtil.h"
#include "plat/reader.h"
#include "win/kernel.h"
#include "win/user.h"

// The class library's copy of the command line when the program's entry gave one, else the
// process's own.
BOOL CGameApp::ParseHallCommandLine() { return ParseHallCommandLineText(m_lpCmdLine ? m_lpCmdLine : GetCommandLine()); }

// Nothing is stored until at least nine fields are counted, so a FALSE leaves the members as they
// were. Nine are enough: the relaunched mark then reads as 0, and the room name and room options
// keep the values they had.
BOOL CGameApp::ParseHallCommandLineText(LPCTSTR pszCommandLine)
{
  // 1-2. The hall may quote the whole list.
  std::string text = pszCommandLine ? pszCommandLine : "";
  if (!text.empty() && text[0] == '"') {
    text.erase(0, 1);
    if (!text.empty())
      text.pop_back();
  }
  // 3. Fields beyond the thirtieth are ignored.
  std::string buffer = text;
  // The entries of fields point into buffer, so it has to stay alive and unchanged until the last
  // field is read.
  char* fields[HALL_CMDLINE_MAX_FIELDS] = {};
  char* rest = nullptr;
  int count = SplitByBar(buffer.data(), fields, HALL_CMDLINE_MAX_FIELDS, &rest);
  // 4. Not started by the hall.
  if (count < HALL_CMDLINE_MIN_FIELDS) {
    if (MessageBox(NULL, "该程序必须从游戏大厅中启动,是否启动游戏大厅？", m_pszAppName,
                   MB_YESNO | MB_ICONINFORMATION) == IDYES)
      StartHall();
    return FALSE;
  }
  // 5. Texts are cut to their fields, on a character boundary.
  m_nGameID = atoi(fields[0]);
  plat::Reader::copy_text(fields[1], std::strlen(fields[1]), m_szServerHost, sizeof m_szServerHost);
  m_nRoomID = atoi(fields[2]);
  m_nHallWnd = atoi(fields[3]);
  m_nField4 = atoi(fields[4]);
  m_nUserID = atoi(fields[5]);
  m_nTableNo = atoi(fields[6]);
  m_nChairNo = atoi(fields[7]);
  m_nLookOn = atoi(fields[8]);
  m_nRelaunched = count > 9 ? atoi(fields[9]) : 0;
  if (count > 10)
    plat::Reader::copy_text(fields[10], std::strlen(fields[10]), m_szRoomName, sizeof m_szRoomName);
  // A port that is still 0 after this, which is also what atoi gives for text without a number, is
  // replaced by m_nDefaultPort below.
  if (count > 11)
    m_nServerPort = atoi(fields[11]);
  // The last three fields go straight into m_enterInfo, so the room tests work before the hall's
  // enter data come; OnHallEnterInfo then overwrites the whole structure.
  if (count > 12)
    m_enterInfo.nRoomOptions = atoi(fields[12]);
  if (count > 13)
    m_enterInfo.nRoomFlags2 = atoi(fields[13]);
  if (count > 14)
    m_enterInfo.nField14 = atoi(fields[14]);
  // 6.
  if (m_nServerPort == 0)
    m_nServerPort = m_nDefaultPort;
  return TRUE;
}

// Writes the fields in the order ParseHallCommandLineText reads them. The ninth and tenth are the
// constants 0 and 1, so the new process takes itself for a relaunched player, not a looker-on,
// whatever the members hold.
BOOL CGameApp::FormatRestartList(CString& strList)
{
  char list[HALL_RESTART_SIZE];
  int n = snprintf(list, sizeof list, "\"%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d\"", m_nGameID, m_szServerHost,
                   m_nRoomID, m_nHallWnd, m_nField4, m_nUserID, m_nTableNo, m_nChairNo, 0, 1, m_szRoomName,
                   m_nServerPort, m_enterInfo.nRoomOptions, m_enterInfo.nRoomFlags2, m_enterInfo.nField14);
  // snprintf answers the length the whole text needs: 319 characters still fit with the ending
  // zero, while 320 mean the list was cut.
  if (n < 0 || n >= int(sizeof list)) {
    strList.Empty();
    return FALSE;
  }
  strList = list;
  return TRUE;
}

namespace {
BOOL StartProgram(LPCTSTR pszProgram, LPCTSTR pszCommandLine, WORD wShow)
{
  // CreateProcess wants a command line it may write to, so it gets a private copy.
  std::string command = pszCommandLine ? pszCommandLine : "";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = wShow;
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcess(pszProgram, command.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi);
  if (ok) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return ok;
}

CString OwnExecutable()
{
  char path[MAX_PATH] = {};
  GetModuleFileName(NULL, path, sizeof path);
  return path;
}
}  // namespace

BOOL CGameApp::RelaunchSelf()
{
  // 1.
  m_nRelaunched = 1;
  m_nLookOn = 0;
  // 2.
  CString list;
  if (!FormatRestartList(list)) {
    OskLogWrite("restart refused: the command line does not fit");
    return FALSE;
  }
  // 3.
  return StartProgram(OwnExecutable(), list, SW_SHOWMAXIMIZED);
}

// Unlike RelaunchSelf, which passes only the list, this puts the program path first, in quotes so
// that blanks in it do not split it.
BOOL CGameApp::RelaunchWithArgs(LPCTSTR pszArgs)
{
  m_nRelaunched = 1;
  m_nLookOn = 0;
  CString exe = OwnExecutable();
  CString command;
  command.Format("\"%s\" %s", (LPCTSTR)exe, pszArgs ? pszArgs : "");
  if (command.GetLength() >= HALL_RELAUNCH_ARGS_SIZE) {
    OskLogWrite("restart refused: %d characters of command line", command.GetLength());
    return FALSE;
  }
  return StartProgram(exe, command, SW_SHOWMAXIMIZED);
}

void CGameApp::StartHall() { StartProgram(GetHallExePath(), "", SW_SHOWNORMAL); }
