// Small functions of the framework and the game: the program's and the hall's folders and files,
// the machine id, blank trimming, sounds from the executable's resources and the hall's shared
// folder, masked and tiled drawing, wealth titles, colour texts and scaling by the screen's DPI.
// They run on the calling thread and keep no state but the two cached DPI factors.
#pragma once

#include "afx/afxwin.h"
#include "win/base.h"

// The program folder, with a trailing backslash.
CString GetExeDir();
// [SYSTEM] ExePath of hxqe.ini in the system folder; empty when absent.
CString GetHallExePath();
// The folder of the hall's executable with a trailing backslash; empty when the hall is unknown.
CString GetHallDir();
CString GetDomainDatPath();

// Removes leading and trailing ' ' in place (tabs stay); answers text.
char* TrimSpaces(char* text);
CString& TrimSpaces(CString& text);

// The machine id of the request bodies: at most 31 characters and a zero into out (32 bytes).
void GetMachineId(char* out);

void PlayResourceSound(UINT nSoundId);
void PlayResourceSoundEx(UINT nSoundId, DWORD dwFlags);
void PlayShareSound(LPCTSTR pszFolder, LPCTSTR pszFile, DWORD dwFlags);

void DrawHLine(CDC* pDC, COLORREF color, int x1, int x2, int y);
// Copies the source area leaving out the key colour's pixels (monochrome mask, two passes).
BOOL TransparentBlt(CDC* pDest, int x, int y, int nWidth, int nHeight, CDC* pSrc, int xSrc, int ySrc, COLORREF crKey);
// Tiles the rectangle with the bitmap on a grid anchored at its size's multiples; a bitmap
// without width fills with the colour.
void TileBitmap(CDC* pDC, const CRect& rect, HBITMAP hBitmap, COLORREF color);
void GetTextSize(CSize& size, CDC* pDC, CFont* pFont, LPCTSTR pszText);
CString IntToString(int n);
void GetWealthTitle(int nSilver, CString& strTitle);
// "r g b" (fewer numbers repeat the last); an empty text gives the default.
COLORREF ParseRgb(LPCTSTR pszText, COLORREF crDefault);
int ScaleDpiX(int value);
int ScaleDpiY(int value);
BOOL MoveWindowDpi(CWnd* pWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
// "http://" in front unless the URL already begins with "http://" or "https://" (any case).
CString PrefixHttp(LPCTSTR pszUrl);

namespace framework {
// For tests: where GetMachineId takes the Ethernet addresses; NULL restores the system's.
using AddressSource = int (*)(BYTE* output, int bufferSize);
void set_address_source(AddressSource source);
}  // namespace framework
