/*
 * Keeps the four seats of the table as the player sees them: 0 left, 1 top, 2 right, 3 bottom, the
 * player's own. Names come from the application's user records and may be replaced by code names,
 * which are written back to those records. Game events arrive by chair, are turned into seats and
 * change highlight, gain and clock state; the redraw methods then paint the affected part through
 * a shared off-screen bitmap. State has to be set before its redraw call, because the drawing
 * reads only the members.
 */
#include "game/CSeatBoard.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "game/CCardBoard.h"
#include "game/CGameInfoBox.h"
#include "game/CodeNames.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/skinpp.h"

namespace {
// Transparent colours: magenta for the name plates, green for the clock digits.
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);

// Cut on a character boundary, so a long name keeps no lone lead byte. The source may be the
// destination itself (a seat given its own name back), so the text goes through a copy.
void CopyText(char* pDest, size_t nSize, const char* pSrc)
{
  std::string text = pSrc ? pSrc : "";
  plat::Reader::copy_text(text.data(), text.size(), pDest, nSize);
}
}  // namespace

CSeatBoard::CSeatBoard()
{
  // Clears the records bytewise, so SeatRecord must stay plain data without constructors.
  std::memset(m_seats, 0, sizeof m_seats);
  m_clockDigits.Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_CLOCK_DIGITS)));
  LOGFONT lf = {};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  for (int i = 0; i < 4; i++) {
    // Angles are in tenths of a degree, and each font belongs to the seat of the same number: the
    // left name reads downward (270 degrees), the right one upward (90 degrees).
    int nEscapement = i == 0 ? 2700 : i == 2 ? 900 : 0;
    BYTE nClip = nEscapement ? CLIP_LH_ANGLES : CLIP_DEFAULT_PRECIS;
    m_fonts[i].CreateFont(-16, 0, nEscapement, nEscapement, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, nClip, DEFAULT_QUALITY, DEFAULT_PITCH, lf.lfFaceName);
    m_nCodeIndex[i] = -1;
    m_bSeated[i] = FALSE;
  }
}

CSeatBoard::~CSeatBoard() = default;

void CSeatBoard::LoadImages()
{
  m_hHorizontal = skinppGetBitmapRes("HengZhuang");
  m_hVertical = skinppGetBitmapRes("ShuXian");
  CString strDir = GetExeDir() + "skins\\skin1\\Gains\\";
  m_flower.Load(strDir + "Flower.png", CXIMAGE_FORMAT_PNG);
  m_add.Load(strDir + "Add.png", CXIMAGE_FORMAT_PNG);
  m_minus.Load(strDir + "Minus.png", CXIMAGE_FORMAT_PNG);
  // The array index equals the digit, which GainPicture relies on.
  for (int i = 0; i < 10; i++) {
    CString strPath;
    strPath.Format("%sDigit%d.png", (LPCTSTR)strDir, i);
    m_digits[i].Load(strPath, CXIMAGE_FORMAT_PNG);
  }
}

// Changes the application's own user record, so whoever reads the name from there gets the
// replaced one too. A seat without a record is passed over.
void CSeatBoard::SetRecordName(int nSeat, const char* pszName)
{
  CGameApp* pApp = GetGameApp();
  UserRecord* pRecord = pApp ? pApp->GetSeatRecord(SeatToChair(nSeat)) : nullptr;
  if (pRecord)
    CopyText(pRecord->szName, sizeof pRecord->szName, pszName);
}

void CSeatBoard::TakeNames()
{
  CGameApp* pApp = GetGameApp();
  for (int nSeat = 0; nSeat < 4; nSeat++) {
    // The chair is worked out anew each time, together with the name; a chair without a record
    // gets an empty name.
    m_seats[nSeat].nChair = SeatToChair(nSeat);
    UserRecord* pRecord = pApp ? pApp->GetSeatRecord(m_seats[nSeat].nChair) : nullptr;
    // Read within the record's field, which a name may fill without an end.
    plat::Reader::copy_text(pRecord ? pRecord->szName : "", pRecord ? sizeof pRecord->szName : 0, m_seats[nSeat].szName,
                            sizeof m_seats[nSeat].szName);
  }
  // Comes last, so that code names replace the real names just copied.
  ApplyCodeNames();
}

void CSeatBoard::LoadCodeNames()
{
  CGameApp* pApp = GetGameApp();
  CString strIni = pApp ? pApp->GetGameIniPath() : CString();
  for (int nSeat = 0; nSeat < 4; nSeat++) {
    char szKey[4];
    snprintf(szKey, sizeof szKey, "%d", nSeat);
    // The keys are the seat numbers 0 to 3. A missing entry gives -1, which means no code name
    // yet, and ApplyCodeName then picks one where code names are shown.
    int nIndex = ::GetPrivateProfileIntA("NEWNAMEID", szKey, -1, strIni);
    if (nIndex < -1 || nIndex >= CODE_NAME_COUNT) {
      OskLogWrite("code names: index %d of seat %d is no code name", nIndex, nSeat);
      nIndex = -1;
    }
    m_nCodeIndex[nSeat] = nIndex;
    // All four seats count as taken here; otherwise ApplyCodeName would clear the index just read.
    m_bSeated[nSeat] = TRUE;
  }
  ApplyCodeNames();
  CGameInfoBox* pBox = GetGameInfoBox();
  if (pBox && pBox->IsThrowing())
    SetAllActive(TRUE);
}

BOOL CSeatBoard::ShowsCodeNames(int nSeat) const
{
  CGameApp* pApp = GetGameApp();
  // Code names appear only in a hidden-table room, not for someone looking on, and never for the
  // player's own seat 3.
  return pApp && pApp->IsHiddenTableRoom() && !pApp->IsLookOn() && nSeat != 3;
}

int CSeatBoard::ChooseCodeName(int nSeat)
{
  // Seeding with the current second makes calls within that second repeat the same three draws.
  // The loop runs through all of them and keeps the one whose number is the seat, so seats 0, 1
  // and 2 use different positions of one sequence.
  std::srand((unsigned)time(nullptr));
  int nChosen = 0;
  for (int l = 0; l < 3; l++) {
    int m = std::rand() % CODE_NAME_COUNT;
    for (int i = 0; i < 4; i++) {
      // An index already held by a seat is mirrored from the other end of the list: 3 becomes
      // CODE_NAME_COUNT - 4.
      if (m_nCodeIndex[i] == m) {
        m = CODE_NAME_COUNT - 1 - m;
        break;
      }
    }
    if (l == nSeat)
      nChosen = m;
  }
  return nChosen;
}

void CSeatBoard::ApplyCodeName(int nSeat)
{
  if (!ShowsCodeNames(nSeat))
    return;
  SeatRecord& seat = m_seats[nSeat];
  // An empty seat loses both index and name. A taken seat keeps a valid index, so repeated calls
  // leave its code name unchanged.
  if (!m_bSeated[nSeat]) {
    m_nCodeIndex[nSeat] = -1;
    seat.szName[0] = 0;
  } else {
    if (m_nCodeIndex[nSeat] < 0 || m_nCodeIndex[nSeat] >= CODE_NAME_COUNT)
      m_nCodeIndex[nSeat] = ChooseCodeName(nSeat);
    CopyText(seat.szName, sizeof seat.szName, GetBuiltInCodeName(m_nCodeIndex[nSeat]));
  }
  SetRecordName(nSeat, seat.szName);
}

void CSeatBoard::ApplyCodeNames()
{
  // The seats go in order, so each choice sees the indexes already given to the seats before it.
  for (int nSeat = 0; nSeat < 4; nSeat++)
    ApplyCodeName(nSeat);
}

void CSeatBoard::SetSeated(int nSeat, BOOL bSeated, LPCTSTR pszName)
{
  if (nSeat < 0 || nSeat > 3)
    return;
  SeatRecord& seat = m_seats[nSeat];
  m_bSeated[nSeat] = bSeated;
  // Dropping the index makes ApplyCodeName choose a new code name for whoever sits down.
  m_nCodeIndex[nSeat] = -1;
  CopyText(seat.szName, sizeof seat.szName, bSeated ? pszName : "");
  if (!bSeated) {
    seat.bHighlighted = FALSE;
    seat.bStarted = FALSE;
  }
  ApplyCodeName(nSeat);
}

void CSeatBoard::SetAllSeated()
{
  for (int nSeat = 0; nSeat < 4; nSeat++) {
    m_bSeated[nSeat] = TRUE;
    // Every seat gives up its old index, so those that show code names receive newly chosen ones.
    m_nCodeIndex[nSeat] = -1;
  }
  ApplyCodeNames();
}

int CSeatBoard::GetCodeNameIndex(int nSeat) const { return nSeat >= 0 && nSeat < 4 ? m_nCodeIndex[nSeat] : -1; }
BOOL CSeatBoard::IsSeated(int nSeat) const { return nSeat >= 0 && nSeat < 4 && m_bSeated[nSeat]; }
const SeatRecord* CSeatBoard::GetSeat(int nSeat) const { return nSeat >= 0 && nSeat < 4 ? &m_seats[nSeat] : nullptr; }

// Leaves rect untouched without a table view or for a seat outside 0 to 3. Plates are L long and T
// thick and lie along the table's edges, with the side plates moved up by S: H = 600, L = 229 and
// S = 20 put the left plate at y = 300 - 114 - 20 = 166 to 395.
void CSeatBoard::GetSeatRect(int nSeat, CRect& rect)
{
  if (!GetTableView() || nSeat < 0 || nSeat > 3)
    return;
  int W = GetTableWidth(), H = GetTableHeight();
  int L = GetPlateLength(), T = GetPlateThickness(), S = GetSideShift();
  switch (nSeat) {
  case 0:
    rect.SetRect(0, H / 2 - L / 2 - S, T + 3, H / 2 - L / 2 - S + L);
    break;
  case 1:
    rect.SetRect(W / 2 - L / 2, 0, W / 2 - L / 2 + L, T + 3);
    break;
  case 2:
    rect.SetRect(W - T, H / 2 - L / 2 - S, W, H / 2 - L / 2 - S + L);
    break;
  default:
    rect.SetRect(W / 2 - L / 2, H - T, W / 2 - L / 2 + L, H);
    break;
  }
}

void CSeatBoard::GetClockRect(int nSeat, CRect& rect)
{
  int W = GetTableWidth(), H = GetTableHeight(), S = GetSideShift();
  int x = 0, y = 0;
  switch (nSeat) {
  case 0:
    x = 154, y = H / 2 - S - 12;
    break;
  case 1: {
    // Preset to zero because GetSeatRect may return without filling it.
    CRect plate(0, 0, 0, 0);
    GetSeatRect(1, plate);
    x = plate.left + (GetPlateLength() - CLOCK_WIDTH) / 2, y = 170;
    break;
  }
  case 2:
    x = W - 184, y = H / 2 - S - 12;
    break;
  default:
    // Measured from the middle and the lower edge: a table of 800 by 600 gives (223, 374).
    x = W / 2 - 177, y = H - 226;
    break;
  }
  rect.SetRect(x, y, x + CLOCK_WIDTH, y + CLOCK_HEIGHT);
}

// Draws plate, name and gain of one seat. The text and gain positions are computed here and stored
// in the record, so DrawGain depends on this having run first.
void CSeatBoard::DrawSeat(CDC* pDC, int nSeat)
{
  CTableHost* pView = GetTableView();
  if (!pView || nSeat < 0 || nSeat > 3)
    return;
  SeatRecord& seat = m_seats[nSeat];
  CRect r;
  GetSeatRect(nSeat, r);
  BOOL bHorizontal = nSeat == 1 || nSeat == 3;
  HBITMAP hPlate = bHorizontal ? m_hHorizontal : m_hVertical;
  if (hPlate)
    DrawTransparentBitmap(pDC, r.left, r.top, r.Width(), r.Height(), hPlate, 0, 0, bHorizontal ? 229 : 24,
                          bHorizontal ? 24 : 229, kMagenta);
  int nOldMode = pDC->SetBkMode(TRANSPARENT);

  CCardBoard* pCards = pView->GetCardBoard();
  // The card count is left out while cards are moving, and a count of 0 prints the name without
  // brackets.
  int nCount = pCards && !pCards->IsAnimating() ? pCards->CountCards(nSeat) : 0;
  char szName[SEAT_NAME_SIZE];
  std::memcpy(szName, seat.szName, sizeof szName);
  // The name may fill its whole field, so the copy is given an end before it is printed.
  szName[SEAT_NAME_SIZE - 1] = 0;
  if (nCount)
    snprintf(seat.szText, sizeof seat.szText, "%s(%d)", szName, nCount);
  else
    snprintf(seat.szText, sizeof seat.szText, "%s", szName);

  CFont* pOldFont = pDC->SelectObject(&m_fonts[nSeat]);
  CSize size = pDC->GetTextExtent(seat.szText, (int)strlen(seat.szText));
  int cx = size.cx, cy = size.cy;
  int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  int H = GetTableHeight();
  switch (nSeat) {
  case 0:
    // The extent is that of unturned text, so width and height swap roles. Text turned by 270
    // degrees runs down from its start and spreads to the left: a size of 60 by 16 around (12,
    // 280) starts at (20, 250).
    seat.nTextX = mx + cy / 2, seat.nTextY = my - cx / 2;
    seat.nGainX = mx, seat.nGainY = r.bottom + 4;
    break;
  case 1:
    seat.nTextX = mx - cx / 2, seat.nTextY = r.top + (24 - cy) / 2;
    seat.nGainX = r.right + 4, seat.nGainY = my;
    break;
  case 2:
    // Turned by 90 degrees, the text runs upward, so it starts below the middle and spreads to the
    // right.
    seat.nTextX = mx - cy / 2, seat.nTextY = my + cx / 2;
    seat.nGainX = mx, seat.nGainY = r.top - 4;
    break;
  default:
    // Centres the text in the lowest 24 pixels: a height of 16 starts it at H - 20 and ends it at
    // H - 4.
    seat.nTextX = mx - cx / 2, seat.nTextY = H - (24 + cy) / 2;
    seat.nGainX = r.right + 4, seat.nGainY = my;
    break;
  }
  COLORREF crOld = pDC->SetTextColor(seat.bHighlighted ? RGB(255, 255, 0) : RGB(255, 255, 255));
  pDC->TextOut(seat.nTextX, seat.nTextY, seat.szText, (int)strlen(seat.szText));
  pDC->SetTextColor(crOld);
  pDC->SelectObject(pOldFont);
  pDC->SetBkMode(nOldMode);
  DrawGain(pDC, nSeat);
}

// Spells the gain with one character per picture: 50 gives "f+50", and -50 gives "f-50", its sign
// coming from the number itself. Zero gives an empty text, so nothing is drawn.
void CSeatBoard::FormatGain(int nValue, char* pszOut, int nSize)
{
  if (nValue == 0)
    snprintf(pszOut, nSize, "%s", "");
  else if (nValue > 0)
    snprintf(pszOut, nSize, "f+%d", nValue);
  else
    snprintf(pszOut, nSize, "f%d", nValue);
}

const CxImage* CSeatBoard::GainPicture(char c) const
{
  if (c == 'f')
    return &m_flower;
  if (c == '+')
    return &m_add;
  if (c == '-')
    return &m_minus;
  if (c >= '0' && c <= '9')
    return &m_digits[c - '0'];
  return nullptr;
}

void CSeatBoard::DrawGain(CDC* pDC, int nSeat)
{
  SeatRecord& seat = m_seats[nSeat];
  // Enough for the longest text, "f-2147483648", with its end.
  char szText[24];
  FormatGain(seat.nGain, szText, sizeof szText);
  int x = seat.nGainX, y = seat.nGainY;
  for (const char* p = szText; *p; p++) {
    const CxImage* pPicture = GainPicture(*p);
    // A missing picture is skipped without moving on, so the following ones close up.
    if (!pPicture || !pPicture->IsValid())
      continue;
    int w = (int)pPicture->GetWidth(), h = (int)pPicture->GetHeight();
    if (nSeat == 0 || nSeat == 2) {
      // The turn is made on a copy, because the loaded picture is shared by all seats.
      CxImage turned(*pPicture);
      if (nSeat == 0) {
        turned.RotateRight();
        turned.Draw(pDC->GetSafeHdc(), x - h / 2, y);
        y += w;
      } else {
        turned.RotateLeft();
        // On the right side the row grows upward, so each picture is drawn above the current
        // point; turned, its old height h is its width across the row.
        turned.Draw(pDC->GetSafeHdc(), x - h / 2, y - w);
        y -= w;
      }
    } else {
      pPicture->Draw(pDC->GetSafeHdc(), x, y - h / 2);
      x += w;
    }
  }
}

// Builds one part of the table in the buffer and copies it to the window in one step, so no
// half-drawn state shows. bSeat selects the name plate; otherwise the part is the clock's. The
// buffer has the view's size, so table coordinates apply to both.
void CSeatBoard::PaintOffscreen(const CRect& rect, BOOL bSeat, int nSeat)
{
  CTableHost* pView = GetTableView();
  CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
  if (!pWnd || !pWnd->GetSafeHwnd())
    return;
  CClientDC dc(pWnd);
  CBitmap* pBitmap = m_buffer.Get(&dc, pView->GetViewWidth(), pView->GetViewHeight());
  if (!pBitmap)
    return;
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  CBitmap* pOld = memDC.SelectObject(pBitmap);
  // Only the part is copied out: what falls outside it need not be drawn.
  memDC.IntersectClipRect(&rect);
  pView->DrawExtras(&memDC, rect);
  if (bSeat) {
    DrawSeat(&memDC, nSeat);
  } else {
    CGameInfoBox* pBox = GetGameInfoBox();
    CCardBoard* pCards = pView->GetCardBoard();
    if (pBox && pBox->IsThrowing() && pCards) {
      CRect hand = pCards->GetHandRect(m_nClockSeat);
      CRect overlap;
      // While cards are being thrown, the clock seat's hand is drawn again if it reaches into this
      // part, and before the clock, which therefore lies on top.
      if (overlap.IntersectRect(&hand, &rect))
        pCards->DrawHand(&memDC, m_nClockSeat);
    }
    // With no seconds left the clock is not drawn, so redrawing its part erases it.
    if (m_nSeconds != 0)
      DrawClock(&memDC);
  }
  dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memDC, rect.left, rect.top, SRCCOPY);
  memDC.SelectObject(pOld);
}

void CSeatBoard::RedrawSeat(int nSeat)
{
  CTableHost* pView = GetTableView();
  CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
  if (!pWnd || nSeat < 0 || nSeat > 3)
    return;
  CRect rect;
  GetSeatRect(nSeat, rect);
  PaintOffscreen(rect, TRUE, nSeat);
  // Pending painting is finished first; then most of the plate is marked for the next regular
  // paint. The 25 pixels left out lie at the end where the seat's text starts to read: top, bottom
  // or left.
  pWnd->UpdateWindow();
  CRect part = rect;
  if (nSeat == 0)
    part.top += 25;
  else if (nSeat == 2)
    part.bottom -= 25;
  else
    part.left += 25;
  pWnd->InvalidateRect(&part, TRUE);
}

void CSeatBoard::ClearSeats()
{
  for (SeatRecord& seat : m_seats)
    seat.bHighlighted = FALSE, seat.nGain = 0;
}

void CSeatBoard::SetAllActive(BOOL bActive)
{
  // The started marks are cleared whichever way the highlight is set.
  for (SeatRecord& seat : m_seats)
    seat.bHighlighted = bActive, seat.bStarted = FALSE;
}

void CSeatBoard::MarkStarted(int nChair)
{
  // A negative result means that the chair has no seat, and there is nothing to mark.
  int nSeat = ChairToSeat(nChair);
  if (nSeat < 0)
    return;
  m_seats[nSeat].bHighlighted = TRUE;
  m_seats[nSeat].bStarted = TRUE;
  RedrawSeat(nSeat);
}

BOOL CSeatBoard::IsStarted(int nSeat) const { return nSeat >= 0 && nSeat < 4 && m_seats[nSeat].bStarted; }

void CSeatBoard::SetGain(int nSeat, int nValue)
{
  if (nSeat >= 0 && nSeat < 4)
    m_seats[nSeat].nGain = nValue;
}

void CSeatBoard::OnGameStarting()
{
  // The order matters: ClearSeats also takes the highlight away, so SetAllActive has to follow it,
  // and StopClock would wipe the clock that StartTurnClock sets up.
  ClearSeats();
  SetAllActive(TRUE);
  StopClock();
  if (CTableHost* pView = GetTableView())
    pView->StartTurnClock();
}

void CSeatBoard::OnGameEnd(const GameEndInfo& info)
{
  for (int nChair = 0; nChair < 4; nChair++) {
    int nSeat = ChairToSeat(nChair);
    if (nSeat < 0)
      continue;
    m_seats[nSeat].bHighlighted = FALSE;
    m_seats[nSeat].bStarted = FALSE;
    // The bonus is listed by chair but stored by seat, and it is set before RedrawSeat draws it.
    m_seats[nSeat].nGain = info.nBombBonus[nChair];
    RedrawSeat(nSeat);
  }
  m_bTrustee = FALSE;
  // Zero seconds make RedrawClock paint the place without a clock. m_nClockSeat is kept, since it
  // tells which place to clean.
  m_nSeconds = 0;
  m_bShown = FALSE;
  RedrawClock();
}

void CSeatBoard::StartClock(int nSeat)
{
  if (nSeat < 0 || nSeat > 3)
    return;
  m_bShown = TRUE;
  m_nClockSeat = nSeat;
  CGameInfoBox* pBox = GetGameInfoBox();
  // Without an info box the time is 0 and no clock is drawn. The warning, leading and running
  // flags keep their values.
  m_nSeconds = pBox ? pBox->GetThrowTime(FALSE) : 0;
}

void CSeatBoard::StartFirstClock()
{
  CGameInfoBox* pBox = GetGameInfoBox();
  // A missing info box also gives -1 and leaves through the check below, so pBox is valid at the
  // end.
  int nSeat = pBox ? ChairToSeat(pBox->GetCurrentChair()) : -1;
  if (nSeat < 0) {
    OskLogWrite("clock: the current chair %d has no seat", pBox ? pBox->GetCurrentChair() : -1);
    return;
  }
  m_nClockSeat = nSeat;
  m_bShown = m_bWarn = m_bLeading = m_bRunning = TRUE;
  m_nSeconds = pBox->GetThrowTime(TRUE);
}

void CSeatBoard::SetClock(int nSeat, int nSeconds, BOOL bLeading)
{
  if (nSeat < 0 || nSeat > 3)
    return;
  m_bRunning = m_bShown = m_bWarn = TRUE;
  m_nClockSeat = nSeat;
  m_nSeconds = nSeconds;
  m_bLeading = bLeading;
}

void CSeatBoard::StopClock()
{
  // The clock seat goes back to 0, so a later RedrawClock works on the left seat's place;
  // EraseClock takes the seat as an argument instead.
  m_nSeconds = m_nClockSeat = 0;
  m_bShown = m_bWarn = m_bLeading = m_bRunning = m_bTrustee = FALSE;
}

void CSeatBoard::DrawClock(CDC* pDC)
{
  if (!m_bShown || !m_clockDigits.GetSafeHandle())
    return;
  CRect rect;
  GetClockRect(m_nClockSeat, rect);
  char szDigits[8];
  // Held to two digits: 7 shows as 07 and 125 as 99.
  snprintf(szDigits, sizeof szDigits, "%02d", std::clamp(m_nSeconds, 0, 99));
  CDC memDC;
  memDC.CreateCompatibleDC(pDC);
  CBitmap* pOld = memDC.SelectObject(&m_clockDigits);
  for (int i = 0; i < 2; i++) {
    int k = szDigits[i] - '0';
    // The digits stand side by side in one bitmap, so digit k begins at k glyph widths; on the
    // table the two are 14 pixels apart.
    TransparentBlt(pDC, rect.left + 14 * i, rect.top, CLOCK_GLYPH_WIDTH, CLOCK_GLYPH_HEIGHT, &memDC,
                   CLOCK_GLYPH_WIDTH * k, 0, kGreen);
  }
  memDC.SelectObject(pOld);
}

void CSeatBoard::RedrawClock()
{
  CTableHost* pView = GetTableView();
  CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
  if (!pWnd)
    return;
  CRect rect;
  GetClockRect(m_nClockSeat, rect);
  // Older painting is finished before the place is invalidated. PaintOffscreen then draws at once
  // through a client context, which the update region does not limit, and the next regular paint
  // covers the place again.
  pWnd->UpdateWindow();
  pWnd->InvalidateRect(&rect, TRUE);
  PaintOffscreen(rect, FALSE, m_nClockSeat);
}

void CSeatBoard::EraseClock(int nSeat)
{
  CTableHost* pView = GetTableView();
  CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
  if (!pWnd || nSeat < 0 || nSeat > 3)
    return;
  CRect rect;
  GetClockRect(nSeat, rect);
  CClientDC dc(pWnd);
  // Draws the table's extras straight over the clock's place; the clock's state stays as it is.
  pView->DrawExtras(&dc, rect);
}
