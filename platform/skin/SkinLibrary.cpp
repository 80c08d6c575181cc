/*
 * Serves named bitmaps, colours and regions from a skin folder and remembers what callers said
 * about their windows. Loading only records the ini path and its folder; colours are read from the
 * ini on each call, while bitmaps are decoded on first request and cached. The skin and window
 * records live in one process-wide state behind a mutex, which each entry point that touches them
 * takes. The plat functions at the end read the window records back.
 */
#include "win/skinpp.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "image/CxImage.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Colours a skin gives when its ini names none: window, text, separator line, highlight.
constexpr COLORREF kDefaultColors[] = {RGB(236, 226, 200), RGB(40, 28, 16), RGB(176, 118, 62), RGB(222, 172, 106)};

// The lock guards all the other fields. It is not recursive, so code that holds it must use the
// helpers taking a SkinState and never call an exported function.
struct SkinState {
  std::mutex lock;
  bool loaded = false;
  std::string ini;                         // Windows path of skin.ini
  std::string folder;                      // its folder, ending in '\'
  // A null handle means that the name was looked up and gave no bitmap.
  std::map<std::string, HBITMAP> bitmaps;  // by name as asked (names compare ignoring case)
  std::set<HWND> skinned;
  std::map<HWND, BOOL> dialog_erase;
  std::map<HWND, HDC> background_dc;
  std::map<HWND, int> hide_notices;  // windows told of their hiding while still visible
};

// Built on first use, which C++ makes safe against two threads arriving together.
SkinState& state()
{
  static SkinState s;
  return s;
}

// Folds ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text;
}

// The caller holds the lock. Handles given out earlier become invalid here, and null entries have
// nothing to delete.
void free_bitmaps(SkinState& s)
{
  for (auto& [name, bitmap] : s.bitmaps)
    if (bitmap)
      DeleteObject(bitmap);
  s.bitmaps.clear();
}

// The folder part of a Windows path, keeping its last separator.
std::string folder_of(const std::string& path)
{
  // "C:\skins\a\skin.ini" gives "C:\skins\a\"; a path without a separator gives an empty string,
  // so bitmap paths are then used as the ini states them.
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
      ++i;  // a GBK trail byte may be '\'
      continue;
    }
    if (c == '\\' || c == '/')
      cut = i;
  }
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The caller holds the lock. The path is checked before anything is released, so a missing file or
// a directory returns 0 and leaves the current skin in place.
int load(SkinState& s, LPCSTR ini)
{
  if (!ini || !*ini || GetFileAttributesA(ini) == INVALID_FILE_ATTRIBUTES ||
      (GetFileAttributesA(ini) & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  free_bitmaps(s);
  s.ini = ini;
  s.folder = folder_of(s.ini);
  s.loaded = true;
  return 1;
}

}  // namespace

// The flags are ignored, here and in SkinSwitch and SkinWindow.
int WINAPI SkinLoad(LPCSTR pszSkinIni, int)
{
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  return load(s, pszSkinIni);
}

// Drops the window records as well as the skin, and returns 1 even when no skin was loaded.
int WINAPI SkinUnload()
{
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  free_bitmaps(s);
  s.loaded = false;
  s.ini.clear();
  s.folder.clear();
  s.skinned.clear();
  s.dialog_erase.clear();
  s.background_dc.clear();
  return 1;
}

// The same work as SkinLoad: the old bitmaps go, but the skinned windows and their settings stay.
int WINAPI SkinSwitch(LPCSTR pszSkinIni, int)
{
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  return load(s, pszSkinIni);
}

int WINAPI SkinWindow(HWND hWnd, int)
{
  if (!hWnd)
    return 0;
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  // A set, so marking the same window twice changes nothing.
  s.skinned.insert(hWnd);
  return 1;
}

int WINAPI SkinBeforeHide(HWND hWnd)
{
  // Asked before the lock is taken, which keeps the call into the window layer outside it.
  bool visible = ::IsWindowVisible(hWnd) != FALSE;
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  // Counts the notice only while the window is still visible, whether or not it is skinned; the
  // return value reports the skinning instead.
  if (visible)
    s.hide_notices[hWnd]++;
  return s.skinned.count(hWnd) ? 1 : 0;
}

COLORREF WINAPI SkinColor(int nIndex)
{
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  // Index 2 falls back to RGB(176, 118, 62); an index outside the table, such as 7, falls back to
  // black.
  COLORREF fallback = (nIndex >= 0 && nIndex < int(std::size(kDefaultColors))) ? kDefaultColors[nIndex] : RGB(0, 0, 0);
  if (!s.loaded)
    return fallback;
  char key[16];
  std::snprintf(key, sizeof key, "%d", nIndex);
  char text[64];
  GetPrivateProfileStringA("SkinColors", key, "", text, sizeof text, s.ini.c_str());
  int r, g, b;
  // All three numbers must be present and within 0 to 255: "12 34" and "300 0 0" both give the
  // fallback.
  if (std::sscanf(text, "%d %d %d", &r, &g, &b) != 3 || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
    return fallback;
  return RGB(r, g, b);
}

// Looks in the cache first, then in the ini, then loads the file. The cache keeps ownership of the
// handle, so repeated requests share one bitmap.
HBITMAP WINAPI skinppGetBitmapRes(LPCSTR pszName)
{
  if (!pszName || !*pszName)
    return NULL;
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  if (!s.loaded)
    return NULL;
  std::string name = lower(pszName);
  auto found = s.bitmaps.find(name);
  // This may be a remembered NULL, which spares the ini and the disk another visit.
  if (found != s.bitmaps.end())
    return found->second;
  char relative[MAX_PATH];
  GetPrivateProfileStringA("BitmapResource", pszName, "", relative, sizeof relative, s.ini.c_str());
  HBITMAP bitmap = NULL;
  if (relative[0]) {
    CxImage image;
    std::string path = s.folder + relative;
    if (image.Load(path.c_str()) && image.IsValid())
      bitmap = image.MakeBitmap();
  }
  // A name the skin lacks is remembered too, so it is not looked up on every paint.
  s.bitmaps[name] = bitmap;
  return bitmap;
}

// Only stores the flag for skin_dialog_erases to report; nothing is painted or erased here.
BOOL WINAPI skinppSetDialogEraseBkgnd(HWND hWnd, BOOL bErase)
{
  if (!hWnd)
    return FALSE;
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  s.dialog_erase[hWnd] = bErase;
  return TRUE;
}

BOOL WINAPI skinppSetBackgroundDC(HWND hWnd, HDC hdc)
{
  if (!hWnd)
    return FALSE;
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  // The handle is stored but not owned: replacing or clearing the entry releases no DC.
  s.background_dc[hWnd] = hdc;
  return TRUE;
}

// Reads the bitmap as 32-bit pixels, collects the runs that differ from the key colour, and builds
// the region from those rectangles in one call.
HRGN WINAPI skinppCreateRgnFromFile(HBITMAP hBitmap, COLORREF crKey)
{
  BITMAP info{};
  if (!hBitmap || !GetObject(hBitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    return NULL;
  const LONG width = info.bmWidth, height = info.bmHeight;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;  // top-down rows
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  // At 32 bits per pixel rows need no padding, so pixel x of row y lies at y * width + x.
  std::vector<DWORD> pixels(size_t(width) * size_t(height));
  HDC dc = CreateCompatibleDC(NULL);
  int rows = GetDIBits(dc, hBitmap, 0, UINT(height), pixels.data(), &bmi, DIB_RGB_COLORS);
  DeleteDC(dc);
  // Fewer rows than asked for would leave part of the buffer unread from the bitmap, so no region
  // is made.
  if (rows != height)
    return NULL;

  // One rectangle per run of non-key pixels in each row; the region code joins them.
  const DWORD key = (DWORD(GetRValue(crKey)) << 16) | (DWORD(GetGValue(crKey)) << 8) | GetBValue(crKey);
  std::vector<RECT> runs;
  for (LONG y = 0; y < height; ++y) {
    const DWORD* row = &pixels[size_t(y) * size_t(width)];
    for (LONG x = 0; x < width;) {
      // The mask drops the unused top byte. The key was reordered to match the pixels, which hold
      // red in the high colour byte where a COLORREF holds it in the low one: RGB(255, 0, 128) is
      // 0x8000FF and becomes 0xFF0080.
      while (x < width && (row[x] & 0xFFFFFF) == key)
        ++x;
      // Runs are half-open. With K for the key colour, the row K K A A K A gives 2 to 4 and 5 to
      // 6.
      LONG start = x;
      while (x < width && (row[x] & 0xFFFFFF) != key)
        ++x;
      // A row that ends in key pixels leaves x equal to start, and an empty rectangle is not
      // added.
      if (x > start)
        runs.push_back(RECT{start, y, x, y + 1});
    }
  }
  // ExtCreateRegion expects the header with the rectangles directly after it. A bitmap wholly of
  // the key colour leaves the header alone, with a count of 0.
  std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  RGNDATAHEADER header{};
  header.dwSize = sizeof header;
  header.iType = RDH_RECTANGLES;
  header.nCount = DWORD(runs.size());
  header.rcBound = RECT{0, 0, width, height};
  std::memcpy(data.data(), &header, sizeof header);
  if (!runs.empty())
    std::memcpy(data.data() + sizeof header, runs.data(), runs.size() * sizeof(RECT));
  return ExtCreateRegion(NULL, DWORD(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

namespace plat {

bool skin_window_is_skinned(HWND hWnd)
{
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  return s.skinned.count(hWnd) != 0;
}

int skin_hide_notices(HWND hWnd)
{
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  auto it = s.hide_notices.find(hWnd);
  return it == s.hide_notices.end() ? 0 : it->second;
}

// A window that was never given a setting counts as not erasing.
bool skin_dialog_erases(HWND hWnd)
{
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  auto it = s.dialog_erase.find(hWnd);
  return it != s.dialog_erase.end() && it->second;
}

HDC skin_background_dc(HWND hWnd)
{
  SkinState& s = state();
  std::lock_guard guard(s.lock);
  auto it = s.background_dc.find(hWnd);
  return it == s.background_dc.end() ? NULL : it->second;
}

}  // namespace plat
