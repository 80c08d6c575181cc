// COwnerMenu: the client's popup menu with its own look. Every item is owner-drawn from an
// OwnerMenuItem record: a column for a small image at the left, an optional bold item, check
// marks, grayed items and separators, in a classic 3-D look or a flat look with a light
// selection colour, both from the system colours. A menu is built on the stack for one
// TrackPopupMenu call; it owns its item records, its sub-menu objects and their image lists.
#pragma once

#include <string>
#include <vector>

#include "afx/CImageList.h"
#include "afx/afxwin.h"

// The record behind one item, the item data of the owner-drawn menu item.
struct OwnerMenuItem {
  std::wstring strText;              // may hold a tab; the accelerator text follows it
  int nImageIndex = -1;              // the image's index in pImageList; -1 = none
  int nImageMarker = -1;             // -1 = the item has no image
  UINT nFlags = 0;                   // MF_ flags, MF_OWNERDRAW included for owner-drawn items
  UINT_PTR nID = 0;                  // command id, or the sub-menu handle of a popup
  CImageList* pImageList = nullptr;  // owned, one image

  ~OwnerMenuItem() { delete pImageList; }
};

class COwnerMenu : public CMenu {
public:
  COwnerMenu();
  ~COwnerMenu() override;

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  virtual BOOL LoadMenu(UINT nIDResource);
  virtual BOOL LoadMenu(LPCTSTR lpszResourceName);
  virtual BOOL DestroyOwnerMenu();

  CMenu* GetSubMenu(int nPos) const;
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = NULL, int nIconNormal = -1);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = NULL,
                  int nIconNormal = -1);
  BOOL ModifyItem(LPCTSTR lpszText, UINT nID, CImageList* pImageList, int nIndex);
  BOOL SetItemText(UINT nIDOrPosition, LPCTSTR lpszText, UINT nFlags = MF_BYCOMMAND);
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  void SetBoldItem(UINT nID) { m_nBoldID = nID; }

  // The record at a position of this menu, or NULL.
  OwnerMenuItem* GetItemRecord(int nPos) const
  {
    return nPos >= 0 && nPos < (int)m_MenuItems.size() ? m_MenuItems[(size_t)nPos] : nullptr;
  }

protected:
  // The two looks; DrawItem picks one for the display and the system colours.
  void DrawItemClassic(LPDRAWITEMSTRUCT lpDIS);
  void DrawItemFlat(LPDRAWITEMSTRUCT lpDIS);
  void DrawTick(CDC* pDC, int x, int y, COLORREF color);
  // The tick, or for a radio item (one with a checked bitmap of its own) a dot, in a check cell.
  void DrawCheck(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, const CRect& cell, int tickX);
  static BOOL IsRadioItem(LPDRAWITEMSTRUCT lpDIS);
  void DrawImage(CDC* pDC, OwnerMenuItem* pItem, int x, int y, BOOL bGrayed);
  void DrawItemText(CDC* pDC, OwnerMenuItem* pItem, const CRect& rect, COLORREF color);

  // Finds the menu that holds the command id (this one or a sub-menu) and its position.
  COwnerMenu* FindMenuOf(UINT_PTR nID, int& nPos);
  void FindAllOf(UINT_PTR nID, std::vector<OwnerMenuItem*>& found);
  BOOL InsertAt(int nPos, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, int nIcon);
  void AlignAccelerators();
  void FreeRecords();
  static std::wstring ToWide(LPCTSTR text);
  static std::string ToAnsi(const std::wstring& text);

  std::vector<OwnerMenuItem*> m_MenuItems;
  std::vector<HMENU> m_SubMenus;
  std::vector<COwnerMenu*> m_SubMenuObjects;  // parallel to m_SubMenus
  int m_nIconX = 16;
  int m_nIconY = 15;
  UINT m_nBoldID = 0;
  COLORREF m_clrGrayText = 0x808080;
};
