/*
 * Finds the table pane for the painted elements, gives its size, converts between server chairs
 * and screen seats, and copies pictures without their key colour. The pane is looked up through
 * the locator on each call, so no pointer to it is kept here. Seat numbers depend on the own chair
 * at the moment of the call.
 */
#include "game/CTableElement.h"

#include "framework/CGameApp.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameTableView.h"

namespace {
// The table pane of the UI thread's main window.
CTableHost* FrameTable()
{
  CWinThread* pThread = AfxGetThread();
  CWnd* pMain = pThread ? pThread->GetMainWnd() : nullptr;
  auto* pFrame = dynamic_cast<CGameFrameWnd*>(pMain);
  return pFrame ? dynamic_cast<CTableHost*>(pFrame->GetTableView()) : nullptr;
}
TableLocator g_locator = FrameTable;
}  // namespace

void SetTableLocator(TableLocator locator) { g_locator = locator ? locator : FrameTable; }

CTableElement::~CTableElement() = default;

CTableHost* CTableElement::GetTableView() { return g_locator ? g_locator() : nullptr; }

int CTableElement::GetTableWidth()
{
  CTableHost* pView = GetTableView();
  return pView ? pView->GetViewWidth() : 0;
}

int CTableElement::GetTableHeight()
{
  CTableHost* pView = GetTableView();
  return pView ? pView->GetViewHeight() : 0;
}

static int OwnChair()
{
  // A missing application or a chair outside 0..3 counts as chair 0, so the seat arithmetic below
  // stays in range.
  CGameApp* pApp = GetGameApp();
  int nChair = pApp ? pApp->GetChairNo() : 0;
  return nChair >= 0 && nChair < 4 ? nChair : 0;
}

int CTableElement::ChairToSeat(int nChair)
{
  if (nChair < 0 || nChair > 3)
    return -1;
  // Adding 7 is the same as subtracting 1 modulo 4 and keeps the sum positive: with own chair 2,
  // chair 3 gives 8 % 4 = 0 (left) and chair 2 gives 7 % 4 = 3 (bottom).
  return (nChair - OwnChair() + 7) % 4;
}

int CTableElement::SeatToChair(int nSeat)
{
  if (nSeat < 0 || nSeat > 3)
    return -1;
  return (OwnChair() + (nSeat == 3 ? 0 : nSeat + 1)) % 4;
}

int CTableElement::PrevChair(int nChair) { return ((nChair % 4) + 3 + 4) % 4; }

BOOL CTableElement::GetCrossSeats(int nSeat, int* pnFirst, int* pnSecond)
{
  if (nSeat < 0 || nSeat > 3)
    return FALSE;
  *pnFirst = nSeat % 2 == 0 ? 1 : 0;
  *pnSecond = nSeat % 2 == 0 ? 3 : 2;
  return TRUE;
}

int CTableElement::SeatFontIndex(int nValue) { return nValue >= 1 && nValue <= 3 ? nValue : 0; }

int CTableElement::GetSideShift()
{
  CGameApp* pApp = GetGameApp();
  return pApp && pApp->IsSmallScreen() ? 10 : 20;
}

BOOL DrawTransparent(CDC* pDest, int x, int y, int nWidth, int nHeight, CDC* pSrc, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, COLORREF crKey)
{
  if (nWidth <= 0 || nHeight <= 0)
    return TRUE;
  COLORREF crOldText = pDest->GetTextColor();
  COLORREF crOldBk = pDest->GetBkColor();

  CDC colourDC, maskDC;
  colourDC.CreateCompatibleDC(pDest);
  maskDC.CreateCompatibleDC(pDest);
  CBitmap colour, mask;
  // Made from pDest, because a new memory DC holds a monochrome bitmap and would yield a
  // monochrome copy.
  colour.CreateCompatibleBitmap(pDest, nWidth, nHeight);
  mask.CreateBitmap(nWidth, nHeight, 1, 1, NULL);
  CBitmap* pOldColour = colourDC.SelectObject(&colour);
  CBitmap* pOldMask = maskDC.SelectObject(&mask);

  if (nSrcWidth == nWidth && nSrcHeight == nHeight) {
    colourDC.BitBlt(0, 0, nWidth, nHeight, pSrc, xSrc, ySrc, SRCCOPY);
  } else {
    // Nearest pixels, so a key-coloured pixel stays exactly the key colour.
    colourDC.SetStretchBltMode(COLORONCOLOR);
    colourDC.StretchBlt(0, 0, nWidth, nHeight, pSrc, xSrc, ySrc, nSrcWidth, nSrcHeight, SRCCOPY);
  }

  // A blit from colour to monochrome sets the pixels equal to the background colour to 1 and the
  // rest to 0, so the mask marks the key colour.
  colourDC.SetBkColor(crKey);
  maskDC.BitBlt(0, 0, nWidth, nHeight, &colourDC, 0, 0, SRCCOPY);

  // Mask bits of 1 now expand to black and bits of 0 to white, so the AND blackens only the key
  // pixels.
  colourDC.SetBkColor(RGB(0, 0, 0));
  colourDC.SetTextColor(RGB(255, 255, 255));
  colourDC.BitBlt(0, 0, nWidth, nHeight, &maskDC, 0, 0, SRCAND);

  // With the colours swapped, the AND keeps the destination under key pixels and blackens it under
  // the picture, and the OR then fills that black with the picture.
  pDest->SetBkColor(RGB(255, 255, 255));
  pDest->SetTextColor(RGB(0, 0, 0));
  pDest->BitBlt(x, y, nWidth, nHeight, &maskDC, 0, 0, SRCAND);
  pDest->BitBlt(x, y, nWidth, nHeight, &colourDC, 0, 0, SRCPAINT);

  pDest->SetTextColor(crOldText);
  pDest->SetBkColor(crOldBk);
  // The bitmaps are destroyed before the DCs, and GDI does not delete a bitmap that is still
  // selected.
  colourDC.SelectObject(pOldColour);
  maskDC.SelectObject(pOldMask);
  return TRUE;
}

BOOL DrawTransparentBitmap(CDC* pDest, int x, int y, int nWidth, int nHeight, HBITMAP hBitmap, int xSrc, int ySrc,
                           int nSrcWidth, int nSrcHeight, COLORREF crKey)
{
  CDC memDC;
  memDC.CreateCompatibleDC(pDest);
  HGDIOBJ hOld = hBitmap ? memDC.SelectObject((HGDIOBJ)hBitmap) : NULL;
  BOOL bDone = DrawTransparent(pDest, x, y, nWidth, nHeight, &memDC, xSrc, ySrc, nSrcWidth, nSrcHeight, crKey);
  if (hOld)
    memDC.SelectObject(hOld);
  memDC.DeleteDC();
  return bDone;
}

CSize GetBitmapSize(HBITMAP hBitmap)
{
  BITMAP bm = {};
  if (!hBitmap || !::GetObject(hBitmap, sizeof bm, &bm))
    return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}
