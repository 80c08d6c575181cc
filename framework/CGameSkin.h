// CGameSkin: the current skin of the client. A skin is a folder under skins\ beside the program
// holding a skin.ini and the pictures it names; the skin library paints windows from it and the
// panes read their sizes, colours and picture names from the same file through this class. The
// application owns the object (the game derives its own); the main frame switches skins through
// it. UI thread only.
#pragma once

#include "afx/CString.h"
#include "afx/afxtempl.h"
#include "win/base.h"

class CWnd;

class CGameSkin {
public:
  CGameSkin();
  virtual ~CGameSkin();

  // ---- Virtual operations, in slot order ----
  // The configured skin, else the default one; loads it into the skin library.
  virtual BOOL LoadSkin();
  virtual void UnloadSkin();
  // The skin folders under skins\ that hold a skin.ini, counted from 0.
  virtual void ScanSkins();
  // Makes the path current and writes it as [SKIN] Path of the game's ini.
  virtual void SetSkinPath(LPCTSTR pszPath);
  virtual BOOL HasSkin();
  virtual BOOL IsCurrentSkin(LPCTSTR pszPath);
  virtual int FindCurrentSkin();
  // The skin menu at (x, y), right-aligned; the chosen command id, 0 for none.
  virtual UINT ShowSkinMenu(int x, int y, CWnd* pOwner);
  virtual CString GetSkinPath();
  // The current skin's folder with its trailing backslash.
  virtual CString GetSkinDir();
  virtual CString GetJpgResource(LPCTSTR pszKey);
  virtual CString GetBitmapResource(LPCTSTR pszKey);
  virtual CString GetSkinName(LPCTSTR pszIniPath);
  virtual HICON LoadSkinIcon(LPCTSTR pszIniPath);
  virtual COLORREF ReadColor(LPCTSTR pszSection, LPCTSTR pszKey, COLORREF crDefault);
  virtual int GetDlgBarBkLeftWidth();
  virtual int GetAdvertLeft();
  virtual int GetAdvertTop();
  virtual int GetButtonWidth();
  virtual int GetButtonHeight();
  virtual int GetSplitterWidth();
  virtual int GetSplitterHeight();
  // LeftIn, LeftOut, RightIn, RightOut.
  virtual void GetFrameColors(COLORREF colors[4]);

  // The skin the main frame's skin command chose, applied by its timer.
  CString m_strPendingPath;
  const CMap<int, int, CString, LPCTSTR>& GetSkinMap() const { return m_skins; }

protected:
  int ReadInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault);
  CString ReadResource(LPCTSTR pszSection, LPCTSTR pszKey);

  CString m_strSkinPath;
  CMap<int, int, CString, LPCTSTR> m_skins;
};
