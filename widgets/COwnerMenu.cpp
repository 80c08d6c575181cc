/*
 * Builds owner-drawn menus and paints them in one of two looks. InsertAt is the path by which
 * items enter a menu: it allocates a record, passes its pointer to the system as item data and
 * stores it in m_MenuItems at the same position. MeasureItem and DrawItem get that pointer back,
 * so a record must live as long as its menu item. m_SubMenus and m_SubMenuObjects are parallel
 * lists, index for index, of handles and the objects wrapping them. Editing by command ID searches
 * the tree from this menu down, while editing by position concerns this menu alone. LoadMenu fills
 * the tree from a resource template.
 */
#include "widgets/COwnerMenu.h"

#include <algorithm>
#include <cstring>

#include "plat/reader.h"
#include "widgets/COffscreenDC.h"

namespace {

// A menu template's UTF-16 text as wide characters: pairs of surrogates make one character; a
// lone one is dropped.
std::wstring WideFromUtf16(const std::u16string& units)
{
  std::wstring text;
  for (size_t i = 0; i < units.size(); ++i) {
    char16_t unit = units[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      text.push_back((wchar_t)(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      ++i;
    } else if (unit < 0xD800 || unit >= 0xE000) {
      text.push_back((wchar_t)unit);
    }
  }
  return text;
}

COLORREF lighten(COLORREF color, double factor)
{
  // Moves a channel towards 255 by the given share: 100 with factor 0.7 becomes 100 + 108.5, cut
  // to 208.
  auto channel = [factor](int c) { return (int)(c + factor * (255 - c)); };
  return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

// The bold font lives in the caller's CFont, so that object must stay alive while the handle is
// selected. The stock font belongs to the system and is not deleted.
HFONT menu_font(BOOL bBold, CFont& bold)
{
  HFONT normal = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  if (!bBold)
    return normal;
  LOGFONT lf{};
  ::GetObject(normal, sizeof(lf), &lf);
  lf.lfWeight = FW_BOLD;
  bold.CreateFontIndirect(&lf);
  return (HFONT)bold.m_hObject;
}

}  // namespace

COwnerMenu::COwnerMenu() = default;

COwnerMenu::~COwnerMenu() { DestroyOwnerMenu(); }

std::wstring COwnerMenu::ToWide(LPCTSTR text)
{
  if (text == NULL || *text == 0)
    return {};
  int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
  if (length <= 0)
    return {};
  std::wstring wide((size_t)length, L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(wcslen(wide.c_str()));
  return wide;
}

std::string COwnerMenu::ToAnsi(const std::wstring& text)
{
  if (text.empty())
    return {};
  int length = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, NULL, 0, NULL, NULL);
  if (length <= 0)
    return {};
  std::string ansi((size_t)length, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), length, NULL, NULL);
  ansi.resize(strlen(ansi.c_str()));
  return ansi;
}

// ---- Building ----------------------------------------------------------------------------------

void COwnerMenu::FreeRecords()
{
  // Sub-menu handles go with this menu's own handle.
  for (COwnerMenu* sub : m_SubMenuObjects) {
    sub->FreeRecords();
    // Detach leaves the sub-menu object without a handle, so its destructor does not destroy a
    // menu that goes with the parent's DestroyMenu.
    sub->Detach();
    delete sub;
  }
  m_SubMenuObjects.clear();
  m_SubMenus.clear();
  for (OwnerMenuItem* item : m_MenuItems)
    delete item;
  m_MenuItems.clear();
}

BOOL COwnerMenu::DestroyOwnerMenu()
{
  FreeRecords();
  if (m_hMenu != NULL)
    DestroyMenu();
  return TRUE;
}

BOOL COwnerMenu::InsertAt(int nPos, UINT nFlags, UINT_PTR nID, LPCTSTR lpszText, int nIcon)
{
  if (m_hMenu == NULL && !CreatePopupMenu())
    return FALSE;
  nFlags &= ~(UINT)MF_BYPOSITION;
  // A zero ID without MF_POPUP becomes a separator, whatever text came with it.
  if (nID == 0 && !(nFlags & MF_POPUP))
    nFlags |= MF_SEPARATOR;
  auto* item = new OwnerMenuItem;
  if (!(nFlags & MF_SEPARATOR))
    item->strText = ToWide(lpszText);
  item->nImageIndex = nIcon;
  item->nImageMarker = -1;
  item->nFlags = nFlags | MF_OWNERDRAW;
  item->nID = nID;
  int count = (int)m_MenuItems.size();
  // A position outside 0 to count appends, which is how AppendMenu's -1 works.
  if (nPos < 0 || nPos > count)
    nPos = count;
  BOOL done = nPos == count
                  ? CMenu::AppendMenu(item->nFlags, nID, reinterpret_cast<LPCTSTR>(item))
                  : CMenu::InsertMenu((UINT)nPos, item->nFlags | MF_BYPOSITION, nID, reinterpret_cast<LPCTSTR>(item));
  if (!done) {
    delete item;
    return FALSE;
  }
  // Recorded only after the system took the item, so that record index and menu position stay
  // equal; RemoveMenu and LoadMenu use one index for both.
  m_MenuItems.insert(m_MenuItems.begin() + nPos, item);
  return TRUE;
}

BOOL COwnerMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem, int nIconNormal)
{
  return InsertAt(-1, nFlags, nIDNewItem, lpszNewItem, nIconNormal);
}

BOOL COwnerMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem, int nIconNormal)
{
  if (nFlags & MF_BYPOSITION)
    return InsertAt((int)nPosition, nFlags, nIDNewItem, lpszNewItem, nIconNormal);
  if (nPosition == (UINT)-1)
    return InsertAt(-1, nFlags, nIDNewItem, lpszNewItem, nIconNormal);
  // By command, the new item goes in front of the first item found with that ID, in whichever menu
  // of the tree holds it.
  int pos = -1;
  COwnerMenu* holder = FindMenuOf(nPosition, pos);
  if (holder == nullptr)
    return FALSE;
  return holder->InsertAt(pos, nFlags, nIDNewItem, lpszNewItem, nIconNormal);
}

// Searches this menu's own items first, then each sub-menu in depth, and sets nPos only on a
// match. Popups are skipped because their nID holds a menu handle, which could equal a command ID;
// separators are skipped too.
COwnerMenu* COwnerMenu::FindMenuOf(UINT_PTR nID, int& nPos)
{
  for (size_t i = 0; i < m_MenuItems.size(); ++i) {
    const OwnerMenuItem* item = m_MenuItems[i];
    if (item->nID == nID && !(item->nFlags & (MF_POPUP | MF_SEPARATOR))) {
      nPos = (int)i;
      return this;
    }
  }
  for (COwnerMenu* sub : m_SubMenuObjects)
    if (COwnerMenu* found = sub->FindMenuOf(nID, nPos))
      return found;
  return nullptr;
}

void COwnerMenu::FindAllOf(UINT_PTR nID, std::vector<OwnerMenuItem*>& found)
{
  for (OwnerMenuItem* item : m_MenuItems)
    if (item->nID == nID && !(item->nFlags & (MF_POPUP | MF_SEPARATOR)))
      found.push_back(item);
  for (COwnerMenu* sub : m_SubMenuObjects)
    sub->FindAllOf(nID, found);
}

// Returns the COwnerMenu object for a sub-menu whose handle is listed here, so that its records
// stay reachable. For another handle the result is the CMenu from FromHandle, which MFC makes as a
// temporary object if it has none yet.
CMenu* COwnerMenu::GetSubMenu(int nPos) const
{
  HMENU hSub = ::GetSubMenu(m_hMenu, nPos);
  if (hSub == NULL)
    return nullptr;
  for (size_t i = 0; i < m_SubMenus.size(); ++i)
    if (m_SubMenus[i] == hSub)
      return m_SubMenuObjects[i];
  return CMenu::FromHandle(hSub);
}

// Applies to every ordinary item with the ID throughout the tree. A NULL text leaves the old text,
// and an image that cannot be extracted leaves the old image; the result is TRUE as soon as one
// item matched.
BOOL COwnerMenu::ModifyItem(LPCTSTR lpszText, UINT nID, CImageList* pImageList, int nIndex)
{
  std::vector<OwnerMenuItem*> found;
  FindAllOf(nID, found);
  for (OwnerMenuItem* item : found) {
    if (lpszText != NULL)
      item->strText = ToWide(lpszText);
    if (pImageList == nullptr || pImageList->m_hImageList == NULL)
      continue;
    IMAGEINFO info{};
    HICON hIcon = pImageList->GetImageInfo(nIndex, &info) ? pImageList->ExtractIcon(nIndex) : NULL;
    if (hIcon == NULL)
      continue;
    // Each item gets a list of its own holding one image, so its index is 0 whatever nIndex was,
    // and the caller's list is not needed later.
    auto* list = new CImageList;
    int cx = info.rcImage.right - info.rcImage.left, cy = info.rcImage.bottom - info.rcImage.top;
    if (list->Create(cx, cy, ILC_COLOR32 | ILC_MASK, 1, 1) && list->Add(hIcon) == 0) {
      delete item->pImageList;
      item->pImageList = list;
      item->nImageIndex = 0;
      item->nImageMarker = 0;
    } else {
      delete list;
    }
    ::DestroyIcon(hIcon);
  }
  return !found.empty();
}

// Changes only the first match, unlike ModifyItem, and a NULL text empties the item.
BOOL COwnerMenu::SetItemText(UINT nIDOrPosition, LPCTSTR lpszText, UINT nFlags)
{
  OwnerMenuItem* item = nullptr;
  if (nFlags & MF_BYPOSITION) {
    item = GetItemRecord((int)nIDOrPosition);
  } else {
    int pos = -1;
    if (COwnerMenu* holder = FindMenuOf(nIDOrPosition, pos))
      item = holder->GetItemRecord(pos);
  }
  if (item == nullptr)
    return FALSE;
  item->strText = ToWide(lpszText);
  // A new accelerator part lines up with those of the item's menu.
  if (item->strText.find(L'\t') != std::wstring::npos) {
    int pos = -1;
    COwnerMenu* holder = (nFlags & MF_BYPOSITION) ? this : FindMenuOf(nIDOrPosition, pos);
    if (holder != nullptr)
      holder->AlignAccelerators();
  }
  return TRUE;
}

BOOL COwnerMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
  COwnerMenu* holder = this;
  int pos = (int)nPosition;
  if (!(nFlags & MF_BYPOSITION)) {
    holder = FindMenuOf(nPosition, pos);
    if (holder == nullptr)
      return FALSE;
  }
  OwnerMenuItem* item = holder->GetItemRecord(pos);
  // The CMenu call detaches a sub-menu without destroying it, hence the explicit delete below. The
  // record is freed last, since its nID holds the sub-menu handle to look for.
  if (item == nullptr || !holder->CMenu::RemoveMenu((UINT)pos, MF_BYPOSITION))
    return FALSE;
  if (item->nFlags & MF_POPUP) {
    HMENU hSub = reinterpret_cast<HMENU>(item->nID);
    for (size_t i = 0; i < holder->m_SubMenus.size(); ++i) {
      if (holder->m_SubMenus[i] != hSub)
        continue;
      // Out of its parent now: the sub-menu takes its handle with it.
      delete holder->m_SubMenuObjects[i];
      holder->m_SubMenuObjects.erase(holder->m_SubMenuObjects.begin() + (long)i);
      holder->m_SubMenus.erase(holder->m_SubMenus.begin() + (long)i);
      break;
    }
  }
  holder->m_MenuItems.erase(holder->m_MenuItems.begin() + pos);
  delete item;
  return TRUE;
}

// ---- Loading -----------------------------------------------------------------------------------

BOOL COwnerMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }

// A missing resource leaves the present menu untouched; once loading has begun, a failure leaves
// this object with no menu at all.
BOOL COwnerMenu::LoadMenu(LPCTSTR lpszResourceName)
{
  HINSTANCE hInstance = AfxGetResourceHandle();
  HRSRC found = ::FindResourceA(hInstance, lpszResourceName, RT_MENU);
  if (found == NULL)
    return FALSE;
  const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(hInstance, found)));
  DWORD size = ::SizeofResource(hInstance, found);
  if (bytes == nullptr)
    return FALSE;

  // 1. An empty menu bar; the template header.
  DestroyOwnerMenu();
  if (!CreateMenu())
    return FALSE;
  plat::Reader reader(bytes, size_t(size));
  WORD version = reader.u16();
  WORD offset = reader.u16();
  reader.skip(offset);
  if (!reader.ok() || version != 0) {
    DestroyOwnerMenu();
    return FALSE;
  }
  // 2. to 4. The items, with a stack of open menus and a mark on those that end after their
  //    current item list.
  struct Open {
    COwnerMenu* menu;
    bool ended;
  };
  std::vector<Open> stack{{this, false}};
  // Take a bar whose last entry is a popup with two items: the popup marks the bar as ended and is
  // pushed, its second item carries MF_END and pops the popup, then the marked bar is popped too
  // and the loop stops.
  while (!stack.empty()) {
    WORD flags = reader.u16();
    // In the template a popup entry has no ID word; reading one would shift everything after it.
    WORD id = (flags & MF_POPUP) ? 0 : reader.u16();
    std::wstring text = WideFromUtf16(reader.wide_text());
    // One test covers the three reads above, before anything is added; the stack limit bounds how
    // deep a template may nest.
    if (!reader.ok() || stack.size() > 32) {
      DestroyOwnerMenu();
      return FALSE;
    }
    std::string ansi = ToAnsi(text);
    COwnerMenu* current = stack.back().menu;
    // MF_END has the same value as MF_HILITE, so passing it on would mark the last item as
    // highlighted. MF_POPUP is added back only together with a sub-menu handle.
    UINT itemFlags = flags & ~(UINT)(MF_END | MF_POPUP);
    if (flags & MF_POPUP) {
      auto* sub = new COwnerMenu;
      if (!sub->CreatePopupMenu() ||
          !current->AppendMenu(itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub->m_hMenu), ansi.c_str())) {
        // Not attached to a parent yet, so sub's destructor destroys its own menu handle.
        delete sub;
        DestroyOwnerMenu();
        return FALSE;
      }
      current->m_SubMenus.push_back(sub->m_hMenu);
      current->m_SubMenuObjects.push_back(sub);
      // Marked before the push, because back() then refers to the sub-menu.
      if (flags & MF_END)
        stack.back().ended = true;
      stack.push_back({sub, false});
      continue;
    }
    current->AppendMenu(itemFlags, id, ansi.c_str());
    if (flags & MF_END) {
      stack.back().menu->AlignAccelerators();
      stack.pop_back();
      while (!stack.empty() && stack.back().ended) {
        stack.back().menu->AlignAccelerators();
        stack.pop_back();
      }
    }
  }
  // 5. A menu bar draws itself: its own items become plain strings again.
  for (size_t i = 0; i < m_MenuItems.size(); ++i) {
    OwnerMenuItem* item = m_MenuItems[i];
    UINT flags = MF_BYPOSITION | MF_STRING | (item->nFlags & MF_POPUP);
    // The record drops its owner-draw flag only if the system's item changed, which keeps the two
    // in step.
    if (CMenu::ModifyMenu((UINT)i, flags, item->nID, ToAnsi(item->strText).c_str()))
      item->nFlags = (item->nFlags & ~(UINT)MF_OWNERDRAW) | MF_STRING;
  }
  return TRUE;
}

// Pads the text before each first tab with blanks until it is at least as wide as the widest one
// plus a blank. With heads of 30 and 50 pixels and a blank of 3, the target is 53: the first gets
// 8 blanks (54), the second 1 (53). Items without a tab count towards the width but are not
// changed.
void COwnerMenu::AlignAccelerators()
{
  CWnd* pMain = AfxGetMainWnd();
  HWND hWnd = pMain != nullptr ? pMain->m_hWnd : NULL;
  HDC hdc = ::GetDC(hWnd);
  if (hdc == NULL)
    return;
  HGDIOBJ old = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  auto width = [hdc](const std::wstring& s) {
    SIZE size{};
    ::GetTextExtentPoint32W(hdc, s.c_str(), (int)s.size(), &size);
    return (int)size.cx;
  };
  int widest = 0;
  for (const OwnerMenuItem* item : m_MenuItems) {
    size_t tab = item->strText.find(L'\t');
    widest = std::max(widest, width(item->strText.substr(0, tab) + L" "));
  }
  for (OwnerMenuItem* item : m_MenuItems) {
    size_t tab = item->strText.find(L'\t');
    if (tab == std::wstring::npos)
      continue;
    std::wstring head = item->strText.substr(0, tab);
    // Bounded: a blank is never narrower than a pixel.
    for (int guard = 0; width(head) < widest && guard < 512; ++guard)
      head += L' ';
    item->strText = head + item->strText.substr(tab);
  }
  ::SelectObject(hdc, old);
  ::ReleaseDC(hWnd, hdc);
}

// ---- Measuring and drawing ---------------------------------------------------------------------

void COwnerMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
  const auto* item = reinterpret_cast<const OwnerMenuItem*>(lpMIS->itemData);
  int cyMenu = ::GetSystemMetrics(SM_CYMENU);
  if (item == nullptr || (item->nFlags & MF_SEPARATOR)) {
    lpMIS->itemWidth = 0;
    lpMIS->itemHeight = (UINT)(cyMenu / 2);
    return;
  }
  HDC hdc = ::CreateCompatibleDC(NULL);
  HGDIOBJ old = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  ::GetTextExtentPoint32W(hdc, item->strText.c_str(), (int)item->strText.size(), &size);
  ::SelectObject(hdc, old);
  ::DeleteDC(hdc);
  // With 16-pixel icons and 100 pixels of text the width is 100 + 32 + 1 = 133; the height is at
  // least 20, which leaves the image two pixels above and below.
  lpMIS->itemWidth = (UINT)(size.cx + 2 * m_nIconX + 1);
  lpMIS->itemHeight = (UINT)std::max(cyMenu, m_nIconY + 4);
}

void COwnerMenu::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
  if (lpDIS == nullptr || lpDIS->CtlType != ODT_MENU)
    return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  BOOL bPalette = (pDC->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
  // The flat look needs a display without a palette and a menu colour that differs from the button
  // face; otherwise the classic look is used.
  if (!bPalette && face != ::GetSysColor(COLOR_MENU))
    DrawItemFlat(lpDIS);
  else
    DrawItemClassic(lpDIS);
}

BOOL COwnerMenu::IsRadioItem(LPDRAWITEMSTRUCT lpDIS)
{
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_CHECKMARKS;
  // For menus, hwndItem carries the menu handle. An item with its own check bitmap counts as a
  // radio item as well.
  if (!::GetMenuItemInfoA(reinterpret_cast<HMENU>(lpDIS->hwndItem), lpDIS->itemID, FALSE, &info))
    return FALSE;
  return (info.fType & MFT_RADIOCHECK) != 0 || info.hbmpChecked != NULL;
}

void COwnerMenu::DrawCheck(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, const CRect& cell, int tickX)
{
  COLORREF color = ::GetSysColor(COLOR_MENUTEXT);
  if (!IsRadioItem(lpDIS)) {
    DrawTick(pDC, cell.left + tickX, cell.top + 4, color);
    return;
  }
  // A filled 6 x 6 circle.
  CBrush brush(color);
  CPen pen(PS_SOLID, 1, color);
  CBrush* oldBrush = pDC->SelectObject(&brush);
  CPen* oldPen = pDC->SelectObject(&pen);
  pDC->Ellipse(cell.left + 5, cell.top + 4, cell.left + 11, cell.top + 10);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
}

void COwnerMenu::DrawTick(CDC* pDC, int x, int y, COLORREF color)
{
  // Seven strokes of three pixels: down for three, then up.
  static const int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
  // Column i starts kDrop[i] pixels down, so the tick is 7 wide and 7 high, with its lowest point
  // in column 2.
  for (int i = 0; i < 7; ++i)
    pDC->FillSolidRect(x + i, y + kDrop[i], 1, 3, color);
}

void COwnerMenu::DrawImage(CDC* pDC, OwnerMenuItem* pItem, int x, int y, BOOL bGrayed)
{
  if (pItem->pImageList == nullptr)
    return;
  if (!bGrayed) {
    pItem->pImageList->Draw(pDC, pItem->nImageIndex, CPoint(x, y), ILD_TRANSPARENT);
    return;
  }
  // Embossed: the image on the face colour, then every pixel that is neither face nor
  // highlight painted in the highlight one pixel off and in the shadow in place.
  COLORREF face = ::GetSysColor(COLOR_BTNFACE), hilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  CDC mem;
  CBitmap bitmap;
  if (!mem.CreateCompatibleDC(pDC) || !bitmap.CreateCompatibleBitmap(pDC, m_nIconX, m_nIconY))
    return;
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, m_nIconX, m_nIconY, face);
  pItem->pImageList->Draw(&mem, pItem->nImageIndex, CPoint(0, 0), ILD_TRANSPARENT);
  std::vector<bool> ink((size_t)(m_nIconX * m_nIconY));
  for (int py = 0; py < m_nIconY; ++py)
    for (int px = 0; px < m_nIconX; ++px) {
      COLORREF c = mem.GetPixel(px, py);
      ink[(size_t)(py * m_nIconX + px)] = c != face && c != hilite;
    }
  // The bitmap must leave the context before both are destroyed: GDI does not delete a selected
  // bitmap.
  mem.SelectObject(old);
  // The highlight goes first so that the shadow covers it where the two overlap; reversed, the
  // highlight would eat into the image.
  for (int pass = 0; pass < 2; ++pass)
    for (int py = 0; py < m_nIconY; ++py)
      for (int px = 0; px < m_nIconX; ++px)
        if (ink[(size_t)(py * m_nIconX + px)])
          pDC->SetPixelV(x + px + (pass == 0), y + py + (pass == 0), pass == 0 ? hilite : shadow);
}

void COwnerMenu::DrawItemText(CDC* pDC, OwnerMenuItem* pItem, const CRect& rectArg, COLORREF color)
{
  CFont bold;
  HFONT hFont = menu_font(pItem->nID == m_nBoldID && m_nBoldID != 0, bold);
  HGDIOBJ old = ::SelectObject(pDC->m_hDC, hFont);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(color);
  CRect rect = rectArg;
  std::wstring text = pItem->strText, accel;
  // The accelerator is what follows the last tab: for A, tab, B, tab, C, the left part is A, the
  // right part is C, and B is not drawn.
  size_t tab = text.rfind(L'\t');
  if (tab != std::wstring::npos) {
    accel = text.substr(tab + 1);
    text.resize(tab);
    // The left part ends at its first tab too (aligned ones hold only one).
    size_t first = text.find(L'\t');
    if (first != std::wstring::npos)
      text.resize(first);
    // Narrows only lines with a tab, keeping the accelerator one icon width off the right edge.
    rect.right -= m_nIconX;
  }
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  ::DrawTextW(pDC->m_hDC, text.c_str(), (int)text.size(), &rect, format | DT_LEFT);
  if (!accel.empty())
    ::DrawTextW(pDC->m_hDC, accel.c_str(), (int)accel.size(), &rect, format | DT_RIGHT);
  ::SelectObject(pDC->m_hDC, old);
}

void COwnerMenu::DrawItemClassic(LPDRAWITEMSTRUCT lpDIS)
{
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  auto* item = reinterpret_cast<OwnerMenuItem*>(lpDIS->itemData);
  CRect R = lpDIS->rcItem;
  const int w = m_nIconX, h = m_nIconY;
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // 1. Separator.
  if (item == nullptr || (item->nFlags & MF_SEPARATOR)) {
    pDC->FillSolidRect(&R, face);
    CRect line = R;
    line.top += R.Height() / 2;
    pDC->DrawEdge(&line, EDGE_ETCHED, BF_TOP);
    return;
  }
  BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
  BOOL bGrayed = (lpDIS->itemState & ODS_GRAYED) != 0;
  BOOL bChecked = (lpDIS->itemState & ODS_CHECKED) != 0;
  BOOL bImage = item->nImageMarker != -1 && item->pImageList != nullptr;
  // Centres the image cell, which is h + 4 high: a row of 24 with h = 16 gives o = 2. A row too
  // low for the cell gives 0, so the cell then starts at the top.
  int o = std::max(0, (R.Height() - h - 4) / 2);
  CRect cell(R.left, R.top + o, R.left + w + 4, R.top + o + h + 4);
  COLORREF hilite = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);

  // 2. The face, or the highlight from the end of the image column.
  pDC->FillSolidRect(&R, face);
  if (bSelected) {
    CRect sel = R;
    // With an image or a tick the highlight begins just past the cell, so the marker column keeps
    // the face colour.
    if (bImage || bChecked)
      sel.left = R.left + w + 5;
    pDC->FillSolidRect(&sel, ::GetSysColor(COLOR_HIGHLIGHT));
  }
  // 3. Image with its raised or sunken cell.
  if (bImage) {
    if (bSelected && !bGrayed) {
      pDC->FillSolidRect(&cell, face);
      // A light top-left edge with a dark bottom-right one looks raised; swapping the colours
      // makes a checked cell look sunken.
      pDC->Draw3dRect(&cell, bChecked ? shadow : hilite, bChecked ? hilite : shadow);
    } else if (!bSelected && bChecked) {
      pDC->FillSolidRect(&cell, ::GetSysColor(COLOR_3DLIGHT));
      pDC->Draw3dRect(&cell, shadow, hilite);
    }
    CRect frame(R.left + 1, R.top + o + 1, R.left + w + 3, R.top + o + h + 3);
    CBrush brush(face);
    pDC->FrameRect(&frame, &brush);
    DrawImage(pDC, item, R.left + 2, R.top + o + 2, bGrayed);
  } else if (bChecked) {
    // 4. A tick in a sunken cell.
    CRect check(R.left + 1, R.top + o + 2, R.left + w + 1, R.top + o + h + 2);
    pDC->FillSolidRect(&check, ::GetSysColor(bSelected ? COLOR_MENU : COLOR_3DLIGHT));
    pDC->Draw3dRect(&check, shadow, hilite);
    DrawCheck(pDC, lpDIS, check, 4);
  }
  // 5. Text.
  CRect text(R.left + w + 9, R.top + 1, R.right, R.bottom - 1);
  if (bGrayed) {
    CRect raised = text;
    raised.OffsetRect(1, 1);
    // The light copy goes one pixel down and right, then the main text over it, for an embossed
    // look; the reverse order would overwrite the main text.
    DrawItemText(pDC, item, raised, hilite);
    DrawItemText(pDC, item, text, bSelected ? face : m_clrGrayText);
  } else {
    DrawItemText(pDC, item, text, ::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
}

void COwnerMenu::DrawItemFlat(LPDRAWITEMSTRUCT lpDIS)
{
  CDC* pTarget = CDC::FromHandle(lpDIS->hDC);
  auto* item = reinterpret_cast<OwnerMenuItem*>(lpDIS->itemData);
  CRect R = lpDIS->rcItem;
  const int w = m_nIconX, h = m_nIconY;
  COLORREF face = ::GetSysColor(COLOR_BTNFACE), menu = ::GetSysColor(COLOR_MENU);
  COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  // 1. The light colours of the look.
  COLORREF selColor = lighten(highlight, 0.7), checkBack = lighten(highlight, 0.85);
  CRect column(R.left, R.top, R.left + w + 5, R.bottom);
  // 3. Separator.
  if (item == nullptr || (item->nFlags & MF_SEPARATOR)) {
    pTarget->FillSolidRect(&R, menu);
    pTarget->FillSolidRect(&column, face);
    CRect line(column.right + 4, R.top + R.Height() / 2, R.right, R.bottom);
    pTarget->DrawEdge(&line, EDGE_ETCHED, BF_TOP);
    return;
  }
  // 2. A grayed item is never selected and is drawn off screen.
  BOOL bGrayed = (lpDIS->itemState & ODS_GRAYED) != 0;
  // Clearing the selection here lets the steps below treat a grayed item under the cursor like any
  // other grayed one.
  BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0 && !bGrayed;
  BOOL bChecked = (lpDIS->itemState & ODS_CHECKED) != 0;
  BOOL bImage = item->nImageMarker != -1 && item->pImageList != nullptr;
  COffscreenDC* pOff = bGrayed ? new COffscreenDC(pTarget, R) : nullptr;
  CDC* pDC = pOff != nullptr ? static_cast<CDC*>(pOff) : pTarget;
  int o = std::max(0, (R.Height() - h - 4) / 2);
  CBrush frameBrush(highlight);

  // 4. Face.
  if (bSelected) {
    pDC->FillSolidRect(&R, selColor);
    pDC->FrameRect(&R, &frameBrush);
  } else {
    pDC->FillSolidRect(&R, menu);
    pDC->FillSolidRect(&column, face);
  }
  // 5. and 6. Image or tick.
  if (bImage) {
    CRect cell(R.left, R.top + o, R.left + w + 4, R.top + o + h + 4);
    if (bSelected)
      pDC->FillSolidRect(&cell, selColor);
    // An unselected checked item fills the whole image column with the paler colour; a selected
    // one keeps the selection colour, and the frame alone shows the check.
    if (bChecked) {
      if (!bSelected)
        pDC->FillSolidRect(&column, checkBack);
      pDC->FrameRect(&column, &frameBrush);
    }
    CRect frame(R.left + 1, R.top + o + 1, R.left + w + 3, R.top + o + h + 3);
    CBrush faceBrush(face);
    pDC->FrameRect(&frame, &faceBrush);
    DrawImage(pDC, item, R.left + 3, R.top + o + 2, bGrayed);
  } else if (bChecked) {
    CRect check(R.left + 2, R.top + o + 2, R.left + w + 2, R.top + o + h + 3);
    pDC->FillSolidRect(&check, checkBack);
    pDC->FrameRect(&check, &frameBrush);
    DrawCheck(pDC, lpDIS, check, 5);
  }
  // 7. Text.
  CRect text(R.left + w + 9, R.top + 1, R.right, R.bottom - 1);
  DrawItemText(pDC, item, text, bGrayed ? m_clrGrayText : ::GetSysColor(COLOR_MENUTEXT));
  // Must stay after the last drawing step, since the copy happens in the destructor; for an item
  // that is not grayed the pointer is null and delete does nothing.
  delete pOff;  // copies the grayed item to the screen
}
