/*
 * Builds the face picker when its window is created: the folder scan makes one button for each
 * usable picture, with the face number as its command id, so a click names the face without a
 * lookup. The folder must be set before creation, and the picker size is known only afterwards,
 * since it rests on the count from the scan.
 */
#include "framework/CGameFaceWnd.h"

#include <cstdio>
#include <cstdlib>

#include "afx/CFileFind.h"
#include "framework/GameMessages.h"

BEGIN_MESSAGE_MAP(CGameFaceWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_KILLFOCUS()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGameFaceWnd::CGameFaceWnd() = default;

CGameFaceWnd::~CGameFaceWnd()
{
  if (m_hWnd)
    DestroyWindow();
}

void CGameFaceWnd::GetPickerSize(int& nWidth, int& nHeight) const
{
  nWidth = FACE_CELL * FACE_PER_ROW;
  // Rows round up: 23 faces give (23 + 9) / 10 = 3 rows, 72 pixels high; no faces give 0.
  nHeight = FACE_CELL * ((m_nCount + FACE_PER_ROW - 1) / FACE_PER_ROW);
}

int CGameFaceWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CWnd::OnCreate(lpCreateStruct) == -1)
    return -1;
  m_images.DeleteImageList();
  m_images.Create(20, 20, ILC_COLOR24 | ILC_MASK, 50, 1);
  m_nCount = LoadFaces();
  return 0;
}

int CGameFaceWnd::LoadFaces()
{
  CFileFind find;
  int index = 0;
  BOOL more = find.FindFile(m_strFolder + "*.bmp");
  while (more && index < FACE_MAX_COUNT) {
    // FindNextFile loads the current match and tells whether another follows, so the last file is
    // still handled after it returns FALSE.
    more = find.FindNextFile();
    if (find.IsDirectory() || find.IsReadOnly())
      continue;
    HBITMAP bitmap = (HBITMAP)::LoadImageA(NULL, find.GetFilePath(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!bitmap)
      continue;
    // atoi takes the leading digits, so "12a.bmp" is face 12; a name without them gives 0 and is
    // dropped.
    int face = atoi(find.GetFileName());
    if (face > 0)
      AddFace(index++, face, bitmap);
    else
      ::DeleteObject(bitmap);
  }
  return index;
}

void CGameFaceWnd::AddFace(int nIndex, int nFace, HBITMAP hBitmap)
{
  char key[16], remark[256] = {};
  snprintf(key, sizeof key, "%d", nFace);
  ::GetPrivateProfileStringA("Remark", key, "", remark, 254, m_strFolder + "face.ini");

  CBitmap* bitmap = CBitmap::FromHandle(hBitmap);
  // The list copies the picture with white as its transparent colour, so the bitmap can be deleted
  // at once.
  int image = m_images.Add(bitmap, RGB(255, 255, 255));
  ::DeleteObject(hBitmap);

  CSkinButton& button = m_buttons[nIndex];
  CRect rc((nIndex % FACE_PER_ROW) * FACE_CELL, (nIndex / FACE_PER_ROW) * FACE_CELL, 0, 0);
  rc.right = rc.left + FACE_CELL;
  rc.bottom = rc.top + FACE_CELL;
  if (!button.Create("", WS_CHILD | WS_VISIBLE, rc, this, (UINT)nFace))
    return;
  button.SetIconPair(image >= 0 ? m_images.ExtractIcon(image) : NULL, NULL);
  button.SetTipText(remark, TRUE);
  button.SetFaceColor(BTNCLR_HOVER_BACK, RGB(255, 255, 255));
  button.SetFaceColor(BTNCLR_NORMAL_BACK, RGB(255, 255, 255));
  button.ShiftFaceColor(BTNCLR_HOVER_BACK, -255);
}

BOOL CGameFaceWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  if (id >= 1 && id <= FACE_MAX_COUNT && HIWORD(wParam) == BN_CLICKED) {
    ShowWindow(SW_HIDE);
    if (m_pTarget && m_pTarget->m_hWnd)
      m_pTarget->SendMessage(WM_GAME_FACE_CHOSEN, (WPARAM)id, 0);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CGameFaceWnd::OnKillFocus(CWnd* pNewWnd)
{
  CWnd::OnKillFocus(pNewWnd);
  POINT pt;
  ::GetCursorPos(&pt);
  CRect rc;
  GetWindowRect(&rc);
  // Pressing one of the picker's own buttons takes the focus too; hiding then would lose the
  // click.
  if (!rc.PtInRect(pt))
    ShowWindow(SW_HIDE);
}

BOOL CGameFaceWnd::OnEraseBkgnd(CDC* pDC)
{
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, RGB(255, 255, 255));
  return TRUE;
}
