/*
 * Keeps the path of the current skin.ini and a numbered map of the installed skins, and answers
 * picture paths, colours and sizes from that file. LoadSkin has to run first, because it settles
 * the path and fills the map. The values are read from disk at each call, so a new path takes
 * effect at the next read. ShowSkinMenu turns map numbers into command ids, and the caller turns
 * the chosen id back into a path through the same map.
 */
#include "framework/CGameSkin.h"

#include "afx/CFileFind.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "res/resource.h"
#include "widgets/COwnerMenu.h"
#include "win/kernel.h"
#include "win/skinpp.h"

namespace {

// Profile texts of the current skin are read into buffers of this size.
const int kTextSize = 260;

BOOL FileExists(LPCTSTR pszPath)
{
  // The call succeeds for folders too, hence the second test.
  DWORD attributes = ::GetFileAttributesA(pszPath);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString GameIniPath()
{
  CGameApp* pApp = GetGameApp();
  return pApp ? pApp->GetGameIniPath() : CString();
}

}  // namespace

// The hash table must be sized before the first SetAt allocates it.
CGameSkin::CGameSkin() : m_skins(10) { m_skins.InitHashTable(17); }

CGameSkin::~CGameSkin() { m_skins.RemoveAll(); }

BOOL CGameSkin::LoadSkin()
{
  // 1. The configured skin, when its file still exists; 2. else the default one.
  char path[MAX_PATH] = {};
  ::GetPrivateProfileStringA("SKIN", "Path", "", path, sizeof path, GameIniPath());
  if (path[0] && FileExists(path)) {
    m_strSkinPath = path;
  } else {
    // SetSkinPath also writes the default into the ini, so the next start finds it as the
    // configured skin.
    CString strDefault = GetExeDir() + "skins\\skin1\\skin.ini";
    if (FileExists(strDefault))
      SetSkinPath(strDefault);
  }
  // 3. and 4.
  ScanSkins();
  if (m_strSkinPath.IsEmpty())
    return FALSE;
  return SkinLoad(m_strSkinPath, 1) != 0;
}

// The ini entry and the map stay, so a later LoadSkin finds the same skin again. A second call
// finds the path empty and does nothing.
void CGameSkin::UnloadSkin()
{
  if (m_strSkinPath.IsEmpty())
    return;
  SkinUnload();
  m_strSkinPath.Empty();
}

void CGameSkin::ScanSkins()
{
  CString strFolder = GetExeDir() + "skins\\";
  CFileFind finder;
  BOOL bMore = finder.FindFile(strFolder + "*.*");
  int n = 0;
  while (bMore) {
    // The result says whether another entry follows; the entry just fetched is valid even when it
    // is FALSE, so the body must still run.
    bMore = finder.FindNextFile();
    if (finder.IsDots() || !finder.IsDirectory())
      continue;
    CString strIni;
    strIni.Format("%s%s\\skin.ini", (LPCTSTR)strFolder, (LPCTSTR)finder.GetFileName());
    if (!FileExists(strIni))
      continue;
    // Only accepted folders take a number: if the second of three has no skin.ini, the others
    // become 0 and 1.
    m_skins.SetAt(n++, strIni);
  }
  finder.Close();
}

void CGameSkin::SetSkinPath(LPCTSTR pszPath)
{
  // Nothing is loaded here; the skin library keeps its present skin until SkinLoad is called.
  m_strSkinPath = pszPath;
  CString strIni = GameIniPath();
  if (!strIni.IsEmpty())
    ::WritePrivateProfileStringA("SKIN", "Path", m_strSkinPath, strIni);
}

// Tells that a path is set, not that the library took it: LoadSkin keeps the path when SkinLoad
// fails.
BOOL CGameSkin::HasSkin() { return !m_strSkinPath.IsEmpty(); }

BOOL CGameSkin::IsCurrentSkin(LPCTSTR pszPath) { return pszPath && m_strSkinPath.CompareNoCase(pszPath) == 0; }

int CGameSkin::FindCurrentSkin()
{
  POSITION pos = m_skins.GetStartPosition();
  while (pos) {
    int nIndex;
    CString strPath;
    m_skins.GetNextAssoc(pos, nIndex, strPath);
    if (strPath.CompareNoCase(m_strSkinPath) == 0)
      return nIndex;
  }
  return -1;
}

UINT CGameSkin::ShowSkinMenu(int x, int y, CWnd* pOwner)
{
  // 1. The menu resource as an owner-drawn menu; its first popup.
  COwnerMenu menu;
  if (!menu.LoadMenu(IDR_SKIN_MENU))
    return 0;
  auto* pPopup = static_cast<COwnerMenu*>(menu.GetSubMenu(0));
  if (pPopup == nullptr)
    return 0;
  // 2. One item per skin, each inserted at the top.
  int nCount = 0;
  POSITION pos = m_skins.GetStartPosition();
  while (pos) {
    int nIndex;
    CString strPath;
    m_skins.GetNextAssoc(pos, nIndex, strPath);
    UINT nFlags = MF_BYPOSITION | MF_STRING | (IsCurrentSkin(strPath) ? MF_CHECKED : MF_UNCHECKED);
    // The id follows the map number, not the position, since inserting at 0 reverses the order of
    // the walk.
    pPopup->InsertMenu(0, nFlags, ID_SKIN_FIRST + nIndex, GetSkinName(strPath));
    nCount++;
  }
  // 3. A separator after the skins, and the resource's last item made again after it.
  if (nCount > 0) {
    // With 3 skins at 0..2 the separator goes in at 3 and pushes the popup's original first item
    // to 4, the position removed next.
    pPopup->InsertMenu(nCount, MF_BYPOSITION | MF_SEPARATOR);
    pPopup->RemoveMenu(nCount + 1, MF_BYPOSITION);
    pPopup->AppendMenu(MF_STRING, ID_SKIN_MORE, "更多皮肤...");
  }
  // 4.
  UINT nChosen = (UINT)pPopup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN, x, y, pOwner);
  menu.DestroyMenu();
  return nChosen;
}

CString CGameSkin::GetSkinPath() { return m_strSkinPath; }

CString CGameSkin::GetSkinDir()
{
  // "skins\a\skin.ini" has its last backslash at 7, so the first 8 characters, "skins\a\", are
  // kept.
  int nSlash = m_strSkinPath.ReverseFind('\\');
  return nSlash < 0 ? CString() : m_strSkinPath.Left(nSlash + 1);
}

CString CGameSkin::ReadResource(LPCTSTR pszSection, LPCTSTR pszKey)
{
  char text[kTextSize] = {};
  ::GetPrivateProfileStringA(pszSection, pszKey, "", text, 258, m_strSkinPath);
  TrimSpaces(text);
  // A missing key gives the bare folder, so callers can't recognise it by an empty result.
  return GetSkinDir() + text;
}

CString CGameSkin::GetJpgResource(LPCTSTR pszKey) { return ReadResource("JPGResource", pszKey); }

CString CGameSkin::GetBitmapResource(LPCTSTR pszKey) { return ReadResource("BitmapResource", pszKey); }

CString CGameSkin::GetSkinName(LPCTSTR pszIniPath)
{
  char name[256] = {};
  ::GetPrivateProfileStringA("SKIN", "Name", "方案", name, sizeof name, pszIniPath);
  return name;
}

HICON CGameSkin::LoadSkinIcon(LPCTSTR pszIniPath)
{
  CString strPath = pszIniPath;
  int nSlash = strPath.ReverseFind('\\');
  CString strIcon;
  strIcon.Format("%sskin.ico", (LPCTSTR)strPath.Left(nSlash + 1));
  // The caller owns the icon and must destroy it; NULL means it could not be loaded.
  return (HICON)::LoadImageA(NULL, strIcon, IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
}

COLORREF CGameSkin::ReadColor(LPCTSTR pszSection, LPCTSTR pszKey, COLORREF crDefault)
{
  char text[kTextSize] = {};
  ::GetPrivateProfileStringA(pszSection, pszKey, "", text, sizeof text, m_strSkinPath);
  TrimSpaces(text);
  return ParseRgb(text, crDefault);
}

int CGameSkin::ReadInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault)
{
  // The default serves a missing key only; text that is no number gives 0.
  return (int)::GetPrivateProfileIntA(pszSection, pszKey, nDefault, m_strSkinPath);
}

int CGameSkin::GetDlgBarBkLeftWidth() { return ReadInt("BitmapResource", "DlgBarBKLeftWidth", 0); }
int CGameSkin::GetAdvertLeft() { return ReadInt("DLGBAR", "AdvertLeft", 3); }
int CGameSkin::GetAdvertTop() { return ReadInt("DLGBAR", "AdvertTop", 3); }
int CGameSkin::GetButtonWidth() { return ReadInt("DLGBAR", "BTNWidth", 0); }
int CGameSkin::GetButtonHeight() { return ReadInt("DLGBAR", "BTNHeight", 0); }
int CGameSkin::GetSplitterWidth() { return ReadInt("SPLITTER", "VerWidth", 8); }
int CGameSkin::GetSplitterHeight() { return ReadInt("SPLITTER", "HorHeight", 6); }

void CGameSkin::GetFrameColors(COLORREF colors[4])
{
  colors[0] = ReadColor("FRAMECOLOR", "LeftIn", 0);
  colors[1] = ReadColor("FRAMECOLOR", "LeftOut", 0x808080);
  // COLORREF holds blue, green, red from the high byte down, so this is red 212, green 208, blue
  // 200.
  colors[2] = ReadColor("FRAMECOLOR", "RightIn", 0xC8D0D4);
  colors[3] = ReadColor("FRAMECOLOR", "RightOut", 0xFFFFFF);
}
