/*
 * Keeps the table record that the rest of the game reads, and paints the stake from it. Start data
 * replaces only the head of the record, table data replaces all of it, and both are refused when
 * short. The painting methods share one choice of pictures and value, so the measured box and the
 * drawn one agree. Changing the record does not repaint by itself; Redraw does that at once
 * through a memory bitmap.
 */
#include "game/CGameInfoBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/OskLog.h"
#include "win/skinpp.h"

namespace {
CGameInfoBox* g_pInfoBox = nullptr;
const COLORREF kMagenta = RGB(255, 0, 255);
}  // namespace

CGameInfoBox* GetGameInfoBox() { return g_pInfoBox; }

CGameInfoBox::CGameInfoBox()
{
  std::memset(&m_info, 0, sizeof m_info);
  // Chair 0 is a real chair, so the zeroed record needs -1 to say that there is no first chair.
  m_info.start.nFirstChair = -1;
  m_bVisible = FALSE;
  // The first object registers itself; a later one neither replaces it nor, in the destructor,
  // clears the pointer.
  if (!g_pInfoBox)
    g_pInfoBox = this;
}

CGameInfoBox::~CGameInfoBox()
{
  if (g_pInfoBox == this)
    g_pInfoBox = nullptr;
}

void CGameInfoBox::SetStartInfo(const GameStartInfo& info)
{
  GameStartInfo& s = m_info.start;
  s.nBoutNumber = info.nBoutNumber;
  s.nSilverStake = info.nSilverStake;
  s.nScoreStake = info.nScoreStake;
  s.nCurrentChair = info.nCurrentChair;
  s.nDealStartChair = info.nDealStartChair;
  s.nFirstLeadChair = info.nFirstLeadChair;
  s.nFirstChair = info.nFirstChair;
  s.nFirstThrowTime = info.nFirstThrowTime;
  s.nSecondThrowTime = info.nSecondThrowTime;
  s.nAnyFlag4000 = info.nAnyFlag4000;
  s.nRevealCard = info.nRevealCard;
  std::memcpy(s.nHand, info.nHand, sizeof s.nHand);
  // Or-ed in, so the other status bits already in the record survive a start.
  m_info.nStatus |= GAME_STATUS_RUNNING;
  m_bVisible = TRUE;
}

BOOL CGameInfoBox::SetStartInfoData(const void* pData, int nLength)
{
  if (!pData || nLength < (int)sizeof(GameStartInfo)) {
    OskLogWrite("game start: %d bytes, too short for the start record", nLength);
    return FALSE;
  }
  GameStartInfo info;
  std::memcpy(&info, pData, sizeof info);
  SetStartInfo(info);
  return TRUE;
}

void CGameInfoBox::SetEndInfo(const GameEndInfo& info)
{
  (void)info;
  Redraw();
}

BOOL CGameInfoBox::SetTableInfoData(const void* pData, int nLength)
{
  if (!pData || nLength < (int)sizeof(GameTableInfo)) {
    OskLogWrite("table state: %d bytes, too short for the table record", nLength);
    return FALSE;
  }
  // Visibility is left alone here; ShowIfActive turns the box on when the new status is not 0.
  std::memcpy(&m_info, pData, sizeof m_info);
  return TRUE;
}

void CGameInfoBox::Reset()
{
  std::memset(&m_info, 0, sizeof m_info);
  // Cleared before Redraw, so that Draw paints nothing and only the table's background lands on
  // the old box.
  m_bVisible = FALSE;
  m_info.start.nFirstChair = -1;
  Redraw();
}

void CGameInfoBox::ShowIfActive()
{
  if (m_info.nStatus != 0)
    m_bVisible = TRUE;
}

void CGameInfoBox::LoadImages()
{
  m_hInfoLeft = skinppGetBitmapRes("infoleft");
  m_hInfoLeft2 = skinppGetBitmapRes("infoleft2");
  m_hInfoNum = skinppGetBitmapRes("infonum");
  m_hInfoRight = skinppGetBitmapRes("inforight");
  m_hInfoRight2 = skinppGetBitmapRes("inforight2");
}

int CGameInfoBox::DigitCount(int nValue)
{
  int n = 1;
  // 120 goes to 12 and then 1, two divisions, so n ends at 3. Zero and negative values skip the
  // loop and count as one digit.
  for (int v = std::max(nValue, 0); v >= 10; v /= 10)
    n++;
  return n;
}

void CGameInfoBox::GetShown(HBITMAP* phLeft, HBITMAP* phRight, int* pnValue) const
{
  // A positive silver stake wins over the score stake and brings its own pair of pictures.
  if (m_info.start.nSilverStake > 0) {
    *phLeft = m_hInfoLeft2;
    *phRight = m_hInfoRight2;
    *pnValue = m_info.start.nSilverStake;
  } else {
    *phLeft = m_hInfoLeft;
    *phRight = m_hInfoRight;
    *pnValue = m_info.start.nScoreStake;
  }
}

CRect CGameInfoBox::GetBoxRect() const
{
  HBITMAP hLeft, hRight;
  int nValue;
  GetShown(&hLeft, &hRight, &nValue);
  CSize left = GetBitmapSize(hLeft), right = GetBitmapSize(hRight), digits = GetBitmapSize(m_hInfoNum);
  // Must follow the same layout as Draw: a margin of 2, left picture, digits, right picture. A
  // stake of 120 takes 3 x 13 = 39 pixels between the pictures.
  int nRight = 2 + left.cx + INFO_DIGIT_WIDTH * DigitCount(nValue) + right.cx;
  int nBottom = 2 + std::max({left.cy, right.cy, digits.cy});
  return CRect(0, 0, nRight, nBottom + 2);
}

void CGameInfoBox::DrawNumber(CDC* pDC, int x, int y, int nValue)
{
  CSize strip = GetBitmapSize(m_hInfoNum);
  if (!m_hInfoNum)
    return;
  // No glyph for a minus sign: a negative value draws as 0.
  char szDigits[16];
  snprintf(szDigits, sizeof szDigits, "%d", std::max(nValue, 0));
  for (int i = 0; szDigits[i]; i++) {
    // The strip holds the digits side by side from 0, so 7 is taken from x = 91.
    int k = szDigits[i] - '0';
    DrawTransparentBitmap(pDC, x + INFO_DIGIT_WIDTH * i, y, INFO_DIGIT_WIDTH, strip.cy, m_hInfoNum,
                          INFO_DIGIT_WIDTH * k, 0, INFO_DIGIT_WIDTH, strip.cy, kMagenta);
  }
}

void CGameInfoBox::Draw(CDC* pDC)
{
  if (!m_bVisible)
    return;
  HBITMAP hLeft, hRight;
  int nValue;
  GetShown(&hLeft, &hRight, &nValue);
  CSize left = GetBitmapSize(hLeft), right = GetBitmapSize(hRight);
  if (hLeft)
    DrawTransparentBitmap(pDC, 2, 2, left.cx, left.cy, hLeft, 0, 0, left.cx, left.cy, kMagenta);
  DrawNumber(pDC, 2 + left.cx, 2, nValue);
  int xRight = 2 + left.cx + INFO_DIGIT_WIDTH * DigitCount(nValue);
  if (hRight)
    DrawTransparentBitmap(pDC, xRight, 2, right.cx, right.cy, hRight, 0, 0, right.cx, right.cy, kMagenta);
}

void CGameInfoBox::Redraw()
{
  CTableHost* pView = GetTableView();
  CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
  if (!pWnd || !pWnd->GetSafeHwnd())
    return;
  CRect rect = GetBoxRect();
  pWnd->UpdateWindow();
  pWnd->InvalidateRect(&rect, TRUE);
  CClientDC dc(pWnd);
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  // As large as the whole view, because DrawExtras and Draw both paint in view coordinates. The
  // minimum of 1 avoids the monochrome bitmap that Windows returns for a zero size.
  bitmap.CreateCompatibleBitmap(&dc, std::max(pView->GetViewWidth(), 1), std::max(pView->GetViewHeight(), 1));
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  // Background first, then the box over it; only the finished picture is copied to the screen,
  // which avoids flicker.
  pView->DrawExtras(&memDC, rect);
  Draw(&memDC);
  dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memDC, rect.left, rect.top, SRCCOPY);
  // A bitmap cannot be deleted while selected into a DC, and this one is destroyed before memDC.
  memDC.SelectObject(pOld);
}
