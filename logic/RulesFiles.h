// The rules' files beside the program: the paths of vraksvr.ini, vrakRecord.ini and test.ini,
// and the win-streak record. Paths are Windows paths (the platform maps them).
#pragma once

#include "win/base.h"

// The program's full path cut at its last backslash, then "\\" and the file name.
void GetRulesFilePath(char* pszOut, int nOutSize, const char* pszFileName);
// The drive and folder of the program, then "test.ini".
void GetTestIniPath(char* pszOut, int nOutSize);

// Win-streak value: last result + 10 * current streak + 1000 * best streak.
// Updates [Record<id/1000>] <id> of the file for one finished game; answers the new value.
int UpdateWinStreakFile(const char* pszPath, int nUserID, BOOL bWon);
// The value after one game, from the stored value (0 when absent).
int NextWinStreakValue(int nValue, BOOL bWon);
