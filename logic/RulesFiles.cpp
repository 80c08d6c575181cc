/*
 * Builds paths beside the running program and keeps per-user win streaks in an ini file. A streak
 * record is one decimal number that is read, advanced by NextWinStreakValue and written back as
 * text.
 */
#include "logic/RulesFiles.h"

#include <cstdio>
#include <cstring>

#include "win/kernel.h"

// The program's folder with its trailing separator ("" when unknown).
static void GetProgramFolder(char* pszOut, int nOutSize)
{
  char szPath[MAX_PATH] = {0};
  DWORD n = GetModuleFileNameA(nullptr, szPath, sizeof(szPath) - 1);
  // A result that fills the buffer may be truncated, so it is treated as unknown.
  if (n == 0 || n >= sizeof(szPath) - 1)
    szPath[0] = 0;
  char* pCut = nullptr;
  for (char* p = szPath; *p; p++) {
    if (*p == '\\' || *p == '/')
      pCut = p;
  }
  if (pCut)
    pCut[1] = 0;
  else
    szPath[0] = 0;
  snprintf(pszOut, nOutSize, "%s", szPath);
}

void GetRulesFilePath(char* pszOut, int nOutSize, const char* pszFileName)
{
  char szFolder[MAX_PATH];
  GetProgramFolder(szFolder, sizeof(szFolder));
  size_t len = strlen(szFolder);
  // An unknown folder leaves "\name" here, whereas GetTestIniPath then gives a bare file name.
  if (len > 0)
    szFolder[len - 1] = 0;  // cut at the last separator, then "\name"
  snprintf(pszOut, nOutSize, "%s\\%s", szFolder, pszFileName);
}

void GetTestIniPath(char* pszOut, int nOutSize)
{
  char szFolder[MAX_PATH];
  GetProgramFolder(szFolder, sizeof(szFolder));
  snprintf(pszOut, nOutSize, "%stest.ini", szFolder);
}

int NextWinStreakValue(int nValue, BOOL bWon)
{
  if (nValue < 0)
    nValue = 0;
  // The last digit marks a running streak, the next two hold its length, and the rest hold the
  // best. From 12051 a win gives 12061 and a loss 12000.
  int L = nValue % 10;
  int S = (nValue % 1000) / 10;
  int B = nValue / 1000;
  if (L == 1) {
    if (bWon) {
      // The streak field holds two digits; a longer streak stays at 99 rather than
      // spilling into the best-streak digits.
      if (S < 99)
        S++;
      if (B < S)
        B = S;
    } else {
      S = 0;
      L = 0;
    }
  } else if (bWon) {
    L = 1;
    S = 1;
    if (B < 1)
      B = 1;
  }
  return L + 10 * S + 1000 * B;
}

int UpdateWinStreakFile(const char* pszPath, int nUserID, BOOL bWon)
{
  char szSection[32];
  char szKey[16];
  // Users are grouped by thousands: id 123456 lies in section Record123. A missing key reads as 0,
  // an empty record.
  snprintf(szSection, sizeof(szSection), "Record%ld", (long)(nUserID / 1000));
  snprintf(szKey, sizeof(szKey), "%ld", (long)nUserID);
  int nValue = (int)GetPrivateProfileIntA(szSection, szKey, 0, pszPath);
  int nNew = NextWinStreakValue(nValue, bWon);
  char szValue[16];
  snprintf(szValue, sizeof(szValue), "%d", nNew);
  WritePrivateProfileStringA(szSection, szKey, szValue, pszPath);
  return nNew;
}
