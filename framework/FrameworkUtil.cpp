/*
 * Locates the hall's files, identifies the machine, plays sounds, draws, and converts texts and
 * sizes. The hall's paths form one chain: the ini in the system folder names the executable, whose
 * drive and directory give the folder under which the advert file and shared sounds lie. No path
 * is cached here. The line, masked copy and text measuring helpers restore the pens, colours and
 * fonts they change in the caller's DC.
 */
#include "framework/FrameworkUtil.h"

#include "widgets/TileBitmap.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/OskUtil.h"
#include "win/crt.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/mmsystem.h"
#include "win/user.h"

namespace {
// Null selects CollectEthernetAddresses; the atomic lets one thread replace the source while
// another reads it.
std::atomic<framework::AddressSource> g_addressSource{nullptr};

CString SystemHallIni()
{
  char dir[MAX_PATH] = {};
  GetSystemDirectory(dir, sizeof dir);
  CString path;
  path.Format("%s\\hxqe.ini", dir);
  return path;
}
}  // namespace

void framework::set_address_source(AddressSource source) { g_addressSource.store(source); }

CString GetExeDir()
{
  char dir[MAX_PATH] = {};
  GetExeFolder(dir);
  return dir;
}

CString GetHallExePath()
{
  char path[MAX_PATH] = {};
  GetPrivateProfileString("SYSTEM", "ExePath", "", path, sizeof path, SystemHallIni());
  return path;
}

CString GetHallDir()
{
  CString exe = GetHallExePath();
  if (exe.IsEmpty())
    return CString();
  char drive[MAX_PATH] = {}, dir[MAX_PATH] = {};
  SplitPathParts(exe, SPP_DRIVE, drive);
  SplitPathParts(exe, SPP_DIR, dir);
  CString folder = CString(drive) + dir;
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\' && folder[folder.GetLength() - 1] != '/')
    folder += '\\';
  return folder;
}

CString GetDomainDatPath()
{
  CString path;
  path.Format("%sShare\\advert\\domain.dat", (LPCTSTR)GetHallDir());
  return path;
}

char* TrimSpaces(char* text)
{
  if (!text)
    return text;
  size_t start = 0;
  while (text[start] == ' ')
    start++;
  // For "  ab " start is 2 and len 3: four bytes move, the zero included, and the loop below cuts
  // the last blank. The ranges can overlap, hence memmove.
  size_t len = std::strlen(text + start);
  if (start)
    std::memmove(text, text + start, len + 1);
  while (len && text[len - 1] == ' ')
    text[--len] = 0;
  return text;
}

CString& TrimSpaces(CString& text)
{
  text.TrimLeft(' ');
  text.TrimRight(' ');
  return text;
}

void GetMachineId(char* out)
{
  if (!out)
    return;
  out[0] = 0;
  BYTE addresses[128] = {};
  framework::AddressSource source = g_addressSource.load();
  int count = source ? source(addresses, sizeof addresses) : CollectEthernetAddresses(addresses, sizeof addresses);
  if (count > 0) {
    CString hex;
    // The whole zeroed buffer is converted, so unused bytes give zeros; 31 digits cover the first
    // 15 bytes and half the 16th.
    BytesToHex(addresses, sizeof addresses, hex);
    CopyString(out, hex.Left(31), -1);
  } else {
    GetPrivateProfileString("SYSTEM", "UniqueID", "", out, 32, SystemHallIni());
  }
  out[31] = 0;
  TrimSpaces(out);
  // With neither an address nor a stored id, a random one is made and written to the ini for later
  // calls to find. If MakeRandomId fails, out stays empty.
  if (out[0] == 0) {
    char id[32] = {};
    if (MakeRandomId(id)) {
      CopyString(out, id, -1);
      WritePrivateProfileString("SYSTEM", "UniqueID", out, SystemHallIni());
    }
  }
}

void PlayResourceSoundEx(UINT nSoundId, DWORD dwFlags)
{
  HRSRC res = FindResource(NULL, MAKEINTRESOURCE(nSoundId), "sound");
  if (!res)
    return;
  HGLOBAL data = LoadResource(NULL, res);
  const void* bytes = data ? LockResource(data) : nullptr;
  // The sound plays from the resource's own memory, which stays valid while the module is loaded,
  // so an asynchronous sound may outlast this call.
  if (bytes)
    sndPlaySound((LPCSTR)bytes, UINT(dwFlags | SND_NODEFAULT | SND_MEMORY));
}

void PlayResourceSound(UINT nSoundId) { PlayResourceSoundEx(nSoundId, SND_ASYNC | SND_NOSTOP); }

void PlayShareSound(LPCTSTR pszFolder, LPCTSTR pszFile, DWORD dwFlags)
{
  CString path;
  path.Format("%sshare\\sound\\%s\\%s", (LPCTSTR)GetHallDir(), pszFolder ? pszFolder : "", pszFile ? pszFile : "");
  PlaySound(path, NULL, dwFlags | SND_FILENAME);
}

void DrawHLine(CDC* pDC, COLORREF color, int x1, int x2, int y)
{
  if (!pDC)
    return;
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, color);
  CPen* old = pDC->SelectObject(&pen);
  pDC->MoveTo(x1, y);
  pDC->LineTo(x2, y);
  // The pen has to leave the DC before it goes out of scope, since GDI does not delete a selected
  // pen.
  pDC->SelectObject(old);
}

BOOL TransparentBlt(CDC* pDest, int x, int y, int nWidth, int nHeight, CDC* pSrc, int xSrc, int ySrc, COLORREF crKey)
{
  if (!pDest || !pSrc || nWidth <= 0 || nHeight <= 0)
    return FALSE;
  HDC src = pSrc->m_hDC;
  HDC dst = pDest->m_hDC;
  // The mask: 1 where the source has the key colour.
  HDC maskDC = CreateCompatibleDC(dst);
  HBITMAP mask = CreateBitmap(nWidth, nHeight, 1, 1, NULL);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  // A colour to monochrome BitBlt turns pixels of the source DC's background colour into 1 and the
  // others into 0, so the key must be that colour here.
  COLORREF oldBk = SetBkColor(src, crKey);
  BitBlt(maskDC, 0, 0, nWidth, nHeight, src, xSrc, ySrc, SRCCOPY);
  SetBkColor(src, oldBk);
  // The source with the key pixels blackened.
  HDC copyDC = CreateCompatibleDC(dst);
  HBITMAP copy = CreateCompatibleBitmap(dst, nWidth, nHeight);
  HGDIOBJ oldCopy = SelectObject(copyDC, copy);
  BitBlt(copyDC, 0, 0, nWidth, nHeight, src, xSrc, ySrc, SRCCOPY);
  // From monochrome to colour, 1 bits take the background colour and 0 bits the text colour: AND
  // with black clears the key pixels, AND with white keeps the rest.
  SetBkColor(copyDC, RGB(0, 0, 0));
  SetTextColor(copyDC, RGB(255, 255, 255));
  BitBlt(copyDC, 0, 0, nWidth, nHeight, maskDC, 0, 0, SRCAND);
  // The destination keeps its pixels where the mask is 1 and is cleared
  // elsewhere, then takes the source there.
  COLORREF oldDstBk = SetBkColor(dst, RGB(255, 255, 255));
  COLORREF oldDstText = SetTextColor(dst, RGB(0, 0, 0));
  BitBlt(dst, x, y, nWidth, nHeight, maskDC, 0, 0, SRCAND);
  SetBkColor(dst, oldDstBk);
  SetTextColor(dst, oldDstText);
  // At a key pixel the copy is black, elsewhere the destination is, so OR lets exactly one side
  // through.
  BitBlt(dst, x, y, nWidth, nHeight, copyDC, 0, 0, SRCPAINT);
  SelectObject(copyDC, oldCopy);
  DeleteObject(copy);
  DeleteDC(copyDC);
  SelectObject(maskDC, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDC);
  return TRUE;
}

void TileBitmap(CDC* pDC, const CRect& rect, HBITMAP hBitmap, COLORREF color)
{
  if (!pDC || rect.IsRectEmpty())
    return;
  if (!TileBitmapAligned(pDC, hBitmap, rect))
    pDC->FillSolidRect(&rect, color);
}

void GetTextSize(CSize& size, CDC* pDC, CFont* pFont, LPCTSTR pszText)
{
  size = CSize(0, 0);
  if (!pDC || !pszText)
    return;
  CFont* old = pFont ? pDC->SelectObject(pFont) : nullptr;
  SIZE extent{};
  GetTextExtentPoint32(pDC->m_hDC, pszText, int(std::strlen(pszText)), &extent);
  size = CSize(extent.cx, extent.cy);
  if (pFont)
    pDC->SelectObject(old);
}

CString IntToString(int n)
{
  CString text;
  text.Format("%d", n);
  return text;
}

void GetWealthTitle(int nSilver, CString& strTitle)
{
  static const char* const kTitles[] = {"临时工",   "合同工", "正式工",   "副主管",     "主管",    "副经理",   "经理",
                                        "副总经理", "总经理", "副总裁",   "总裁",       "董事",    "副董事长", "董事长",
                                        "富豪",     "大富豪", "超级富豪", "超级大富豪", "世界首富"};
  if (nSilver < 0) {
    strTitle = "负债";
    return;
  }
  if (nSilver < 100) {
    strTitle = "待业";
    return;
  }
  int index = 0;
  long long threshold = 200;
  const int last = int(sizeof kTitles / sizeof kTitles[0]) - 1;
  // The first title covers 100 to 199, and each later one starts at double the previous start. For
  // 1000 the tests at 200, 400 and 800 pass and 1600 stops the loop at index 3. The last title
  // starts at 26214400 and is open-ended.
  while (index < last && nSilver >= threshold) {
    index++;
    threshold *= 2;
  }
  strTitle = kTitles[index];
}

COLORREF ParseRgb(LPCTSTR pszText, COLORREF crDefault)
{
  if (!pszText || !*pszText)
    return crDefault;
  CString text = pszText;
  int red = atoi(text);
  int green = red, blue = red;
  int blank = text.Find(' ');
  if (blank >= 0) {
    CString rest = text.Mid(blank + 1);
    // Trimming lets several blanks separate two numbers. "255 128" gives red 255, green 128 and
    // blue 128.
    TrimSpaces(rest);
    green = atoi(rest);
    blue = green;
    int next = rest.Find(' ');
    if (next >= 0) {
      CString last = rest.Mid(next + 1);
      TrimSpaces(last);
      blue = atoi(last);
    }
  }
  return RGB(red, green, blue);
}

namespace {
int MeasureDpi(int index)
{
  HDC screen = GetDC(NULL);
  // 96 makes the scaling one to one, so it serves when the screen gives no usable value.
  int dpi = screen ? GetDeviceCaps(screen, index) : 96;
  if (screen)
    ReleaseDC(NULL, screen);
  return dpi > 0 ? dpi : 96;
}
}  // namespace

int ScaleDpiX(int value)
{
  // Measured at the first call and kept for the process. At 120 DPI, 10 becomes 1200 / 96 = 12,
  // the fraction dropped.
  static const int dpi = MeasureDpi(LOGPIXELSX);
  return value * dpi / 96;
}

int ScaleDpiY(int value)
{
  static const int dpi = MeasureDpi(LOGPIXELSY);
  return value * dpi / 96;
}

BOOL MoveWindowDpi(CWnd* pWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
  if (!pWnd || !pWnd->m_hWnd)
    return FALSE;
  // Measured on each call, not taken from the values the two scalers keep.
  int dx = MeasureDpi(LOGPIXELSX), dy = MeasureDpi(LOGPIXELSY);
  return ::MoveWindow(pWnd->m_hWnd, x * dx / 96, y * dy / 96, nWidth * dx / 96, nHeight * dy / 96, bRepaint);
}

CString PrefixHttp(LPCTSTR pszUrl)
{
  CString url = pszUrl ? pszUrl : "";
  if (_strnicmp(url, "http://", 7) == 0 || _strnicmp(url, "https://", 8) == 0)
    return url;
  return "http://" + url;
}
