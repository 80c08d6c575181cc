/*
 * Gathers the engine's helpers for logging, program paths, file access and path text.
 * GetProgramFolder finds the folder once and keeps it; the log and MakeProgramPath both build on
 * it. ReadWholeFile reports its open and read failures through WriteLogLine, so logging itself
 * must not depend on ReadWholeFile. The two static path buffers are shared by all callers without
 * a lock.
 */
#include "engine/EngineUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/EngineHooks.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace {

char g_szProgramFolder[MAX_PATH];
char g_szProgramPath[MAX_PATH];

bool IsFolder(LPCSTR pszPath)
{
  const DWORD nAttributes = GetFileAttributesA(pszPath);
  return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void WriteLogLine(LPCSTR pszFormat, ...)
{
  char szMessage[1024];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(szMessage, sizeof(szMessage), pszFormat, args);
  va_end(args);

  SYSTEMTIME now;
  GetLocalTime(&now);
  char szName[64];
  std::snprintf(szName, sizeof(szName), "Game%d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
  // Built beside the shared path buffer, so that a caller's MakeProgramPath result survives.
  const std::string path = std::string(GetProgramFolder()) + szName;

  char szLine[1100];
  const int n = std::snprintf(szLine, sizeof(szLine), "%02d/%02d/%02d     %02d:%02d:%02d      %s\r\n", now.wYear,
                              now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, szMessage);
  // Sharing is not denied, so another writer can hold the same daily file open.
  if (FILE* f = _fsopen(path.c_str(), "a+", _SH_DENYNO)) {
    // snprintf returns the length it wanted, so the count is clamped to what the buffer holds. A
    // full 1023-byte message makes a line of 1054 bytes and still fits.
    std::fwrite(szLine, 1, (size_t)n < sizeof(szLine) ? (size_t)n : sizeof(szLine) - 1, f);
    std::fclose(f);
  }
}

void ShowLastErrorBox(LPCSTR pszWhat)
{
  // The system message table of this platform holds no texts: the code stands for it.
  char szSystem[64];
  // The error code is read before any other system call here could replace it.
  std::snprintf(szSystem, sizeof(szSystem), "错误代码 %lu", (unsigned long)GetLastError());
  char szText[400];
  std::snprintf(szText, sizeof(szText), "%s 由于以下错误而失败: %s", pszWhat ? pszWhat : "", szSystem);
  engine::show_message_box(szText, "错误", MB_OK | MB_ICONERROR);
}

LPCSTR GetProgramFolder()
{
  // An empty buffer means that the folder has not been found yet.
  if (g_szProgramFolder[0] == 0) {
    char szModule[MAX_PATH] = {};
    GetModuleFileNameA(NULL, szModule, MAX_PATH);
    szModule[MAX_PATH - 1] = 0;
    for (int i = (int)std::strlen(szModule) - 1; i >= 1; --i) {
      if (szModule[i] == '\\') {
        szModule[i + 1] = 0;
        break;
      }
    }
    lstrcpynA(g_szProgramFolder, szModule, MAX_PATH);
  }
  return g_szProgramFolder;
}

LPCSTR MakeProgramPath(LPCSTR pszRelative)
{
  std::snprintf(g_szProgramPath, sizeof(g_szProgramPath), "%s%s", GetProgramFolder(), pszRelative ? pszRelative : "");
  return g_szProgramPath;
}

BYTE* ReadWholeFile(LPSTR pszPath, DWORD* pnLength)
{
  if (!pszPath)
    return nullptr;
  // The path is changed in place and so must be writable. A slash cannot be the second byte of a
  // GBK character, which makes the bytewise replacement correct.
  for (char* p = pszPath; *p; ++p) {
    if (*p == '/')
      *p = '\\';
  }
  if (!*pszPath)
    return nullptr;
  // Folders are refused beforehand, because some C libraries let a folder be opened for reading.
  FILE* f = IsFolder(pszPath) ? nullptr : _fsopen(pszPath, "rb", _SH_DENYNO);
  if (!f) {
    char szMessage[100];
    std::snprintf(szMessage, sizeof(szMessage), "文件%s 打开失败!", pszPath);
    WriteLogLine("%s", szMessage);
    return nullptr;
  }
  // The length must be known and whole, and the read must give all of it.
  long nEnd = -1;
  if (std::fseek(f, 0, SEEK_END) == 0)
    nEnd = std::ftell(f);
  BYTE* pBytes = nullptr;
  // The upper limit keeps the length and the extra zero byte within a DWORD, and a failed
  // allocation ends in the read error below instead of an exception.
  if (nEnd >= 0 && (unsigned long)nEnd < 0xFFFFFFFFul && std::fseek(f, 0, SEEK_SET) == 0)
    pBytes = new (std::nothrow) BYTE[(size_t)nEnd + 1];
  // An empty file succeeds: the result is a one-byte buffer holding the zero, with length 0.
  if (pBytes && (nEnd == 0 || std::fread(pBytes, 1, (size_t)nEnd, f) == (size_t)nEnd)) {
    pBytes[nEnd] = 0;
    std::fclose(f);
    if (pnLength)
      *pnLength = (DWORD)nEnd;
    return pBytes;
  }
  delete[] pBytes;
  std::fclose(f);
  char szMessage[100];
  std::snprintf(szMessage, sizeof(szMessage), "文件%s 读取失败!", pszPath);
  // The text goes through "%s" because a percent sign in the path would otherwise be taken as a
  // format.
  WriteLogLine("%s", szMessage);
  return nullptr;
}

void LowerAsciiInPlace(LPSTR pszText)
{
  for (unsigned char* p = (unsigned char*)pszText; p && *p; ++p) {
    // The second byte of a double-byte character may lie in the range A to Z; changing it would
    // turn it into another character.
    if (*p & 0x80) {
      if (!p[1])
        break;  // a lone lead byte at the end
      ++p;
    } else if (*p >= 'A' && *p <= 'Z') {
      *p += 0x20;
    }
  }
}

LPSTR GetExtensionLower(LPCSTR pszPath, LPSTR pszOut)
{
  char szDrive[_MAX_PATH], szFolder[_MAX_PATH], szName[_MAX_PATH], szExtension[_MAX_PATH];
  // The output is cleared before the path is read, so the two must not be the same buffer.
  std::memset(pszOut, 0, MAX_PATH);
  _splitpath(pszPath ? pszPath : "", szDrive, szFolder, szName, szExtension);
  lstrcpynA(pszOut, szExtension, MAX_PATH);
  _strlwr(pszOut);
  return pszOut;
}

LPSTR GetBaseName(LPCSTR pszPath, LPSTR pszOut)
{
  char szDrive[_MAX_PATH], szFolder[_MAX_PATH], szName[_MAX_PATH], szExtension[_MAX_PATH];
  _splitpath(pszPath ? pszPath : "", szDrive, szFolder, szName, szExtension);
  lstrcpynA(pszOut, szName, MAX_PATH);
  return pszOut;
}

BOOL FileExists(LPCSTR pszPath)
{
  WIN32_FIND_DATAA* pData = new WIN32_FIND_DATAA;
  // Only the success of the search counts, so its data is dropped at once; the handle must still
  // be closed.
  HANDLE hFind = FindFirstFileA(pszPath ? pszPath : "", pData);
  delete pData;
  if (hFind == INVALID_HANDLE_VALUE)
    return FALSE;
  FindClose(hFind);
  return TRUE;
}

// This overwrites the shared buffer, so an earlier MakeProgramPath result must be copied before
// the call.
BOOL ProgramFileExists(LPCSTR pszRelative) { return FileExists(MakeProgramPath(pszRelative)); }
