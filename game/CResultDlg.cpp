/*
 * Turns the end-of-game figures into one composed picture that serves both for painting and for
 * the window's shape. Prepare loads the pictures and creates the window; ShowEndInfo decodes a
 * record and hands it to ShowResult, which stores the figures, places the window and starts the
 * countdown. The drawing methods read only these stored members, so the members must be set before
 * anything is composed. The button and the last tick both end in Close, which hides the window and
 * then tells the owner.
 */
#include "game/CResultDlg.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "framework/CGameApp.h"
#include "game/CPopupOwner.h"
#include "game/CTableElement.h"
#include "logic/GameRecords.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/skinpp.h"

namespace {
// Indexed by ResultPicture, so the order must match the enum.
const char* const kPictureFiles[RP_COUNT] = {"sk.png",     "dk.png",          "zk.png",
                                             "jiabei.png", "bombDouble1.png", "bombDouble2.png"};
// Row order, given as seats; Compose turns each seat into a chair, because the figures are stored
// by chair.
const int kRowSeats[RESULT_CHAIRS] = {3, 1, 2, 0};  // own, partner, right, left
const int kRowTops[RESULT_CHAIRS] = {122, 153, 184, 215};
}  // namespace

BEGIN_MESSAGE_MAP(CResultDlg, CDialog)
  ON_BN_CLICKED(IDC_RESULT_CLOSE, OnCloseButton)
  ON_WM_TIMER()
  ON_WM_NCHITTEST()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CResultDlg::CResultDlg(CWnd* pParent) : CDialog(IDD_RESULT, pParent), m_memberDlg(this)
{
  // Takes the face of the system's GUI font and replaces only height and weight; the negative
  // height asks for 14 pixels of character height.
  LOGFONT lf{};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfHeight = -14;
  lf.lfWeight = 400;
  m_font.CreateFontIndirect(&lf);
}

CResultDlg::~CResultDlg()
{
  if (m_hWnd)
    DestroyWindow();
}

void CResultDlg::Prepare()
{
  CString strFolder;
  if (CGameApp* pApp = GetGameApp()) {
    // The pictures lie beside the skin's ini file: the path is cut after its last backslash.
    // Without an application or a backslash the folder stays empty and the bare file names are
    // used.
    CString strIni = pApp->GetSkinIniPath();
    int nSlash = strIni.ReverseFind('\\');
    if (nSlash >= 0)
      strFolder = strIni.Left(nSlash + 1);
  }
  for (int i = 0; i < RP_COUNT; i++) {
    // The first four pictures are loaded strictly as PNG; for the two bomb pictures CxImage finds
    // out the format itself.
    DWORD nFormat = i < RP_BOMB1 ? CXIMAGE_FORMAT_PNG : CXIMAGE_FORMAT_UNKNOWN;
    m_pictures[i].Load(strFolder + kPictureFiles[i], nFormat);
  }
  m_hBackground = skinppGetBitmapRes("resultBig");
  if (!m_hWnd)
    Create(IDD_RESULT, NULL);
}

BOOL CResultDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
  m_memberDlg.CreatePopup(this);
  return TRUE;
}

ResultPicture CResultDlg::TitlePicture(int nResultFlags)
{
  // The tests run in order of precedence: 0x30000 carries two flags and gives RP_SK, 0x10000 alone
  // gives RP_DK. No flag at all also gives RP_SK.
  if (nResultFlags & RESULT_FLAG_FIRST_SECOND)
    return RP_SK;
  if (nResultFlags & RESULT_FLAG_FIRST_THIRD)
    return RP_DK;
  if (nResultFlags & RESULT_FLAG_SECOND_THIRD)
    return RP_ZK;
  return RP_SK;
}

// Reads each field at its layout offset instead of casting the pointer, so the data needs no
// alignment. TRUE means that the record was read; ShowResult may still show nothing when the
// window or the background is missing.
BOOL CResultDlg::ShowEndInfo(CPopupOwner* pOwner, const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  if (!r.has(0, sizeof(GameEndInfo)))
    return FALSE;
  int nSilver[RESULT_CHAIRS], nFees[RESULT_CHAIRS], nBomb[RESULT_CHAIRS];
  for (int i = 0; i < RESULT_CHAIRS; i++) {
    nSilver[i] = r.i32_at(offsetof(GameEndInfo, nSilverResults) + 4 * i);
    nFees[i] = r.i32_at(offsetof(GameEndInfo, nFees) + 4 * i);
    nBomb[i] = r.i32_at(offsetof(GameEndInfo, nBombBonus) + 4 * i);
  }
  int nFlags = r.i32_at(offsetof(GameEndInfo, nResultFlags));
  int nMultiplier = r.i32_at(offsetof(GameEndInfo, nMultiplier));
  if (!r.ok())
    return FALSE;
  ShowResult(pOwner, nSilver, nFees, nBomb, nFlags, nMultiplier);
  return TRUE;
}

void CResultDlg::ShowResult(CPopupOwner* pOwner, const int pnSilver[RESULT_CHAIRS], const int pnFees[RESULT_CHAIRS],
                            const int pnBombBonus[RESULT_CHAIRS], int nResultFlags, int nMultiplier)
{
  if (!m_hWnd)
    return;
  m_pOwner = pOwner;
  m_hBackground = skinppGetBitmapRes("resultBig");
  BITMAP bm{};
  // The background sets the window's size, so nothing can be laid out without it.
  if (!m_hBackground || !::GetObject(m_hBackground, sizeof bm, &bm))
    return;
  int W = bm.bmWidth, H = bm.bmHeight;
  for (int i = 0; i < RESULT_CHAIRS; i++) {
    // Held at the integer range: the record comes from the server.
    m_nTotals[i] = int(std::clamp<long long>((long long)pnSilver[i] + pnFees[i], INT_MIN, INT_MAX));
    m_nBombBonus[i] = pnBombBonus[i];
  }
  m_nResultFlags = nResultFlags;
  m_nMultiplier = nMultiplier;
  m_nCountdown = RESULT_COUNTDOWN_SECONDS;
  // Setting a timer with the same id replaces the running one, so a second result starts again
  // with a full countdown.
  m_nTimer = SetTimer(TIMER_RESULT_COUNTDOWN, 1000, NULL);
  if (CWnd* pClose = GetDlgItem(IDC_RESULT_CLOSE))
    pClose->MoveWindow(W / 2 - 63, H - 56, 126, 43);
  // Centred over the owner pane, 20 pixels lower. The window is a popup, so the pane's
  // rectangle is taken on the screen.
  CRect rcPane(0, 0, W, H);
  if (CWnd* pAnchor = pOwner ? pOwner->GetPopupAnchor() : nullptr)
    pAnchor->GetWindowRect(&rcPane);
  // A pane from 0 to 1000 and a picture 400 wide give x = 300. The move comes before UpdateRegion,
  // which composes at the client size.
  MoveWindow(rcPane.left + (rcPane.Width() - W) / 2, rcPane.top + (rcPane.Height() - H) / 2 + 20, W, H);
  UpdateRegion();
  ShowWindow(SW_SHOW);
  CRect rcAll(0, 0, W, H);
  RedrawWindow(&rcAll, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

CRect CResultDlg::GetCountdownRect()
{
  CRect rc;
  GetClientRect(&rc);
  // A 20 by 20 square measured from the lower right corner: a client area of 500 by 300 gives
  // (380, 260) to (400, 280).
  return CRect(rc.right - 120, rc.bottom - 40, rc.right - 100, rc.bottom - 20);
}

void CResultDlg::Close()
{
  // A zero m_nTimer also tells OnTimer to ignore a tick that is still on its way.
  if (m_nTimer) {
    KillTimer(TIMER_RESULT_COUNTDOWN);
    m_nTimer = 0;
  }
  if (m_memberDlg.m_hWnd)
    m_memberDlg.ShowWindow(SW_HIDE);
  ShowWindow(SW_HIDE);
  // The owner is told last, when the timer is stopped and both windows are hidden.
  if (m_pOwner)
    m_pOwner->ResetForNextGame();
}

void CResultDlg::OnCloseButton() { Close(); }

void CResultDlg::OnTimer(UINT nIDEvent)
{
  if (nIDEvent != TIMER_RESULT_COUNTDOWN) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  if (!m_nTimer)
    return;  // a tick already queued when the window closed
  // The count starts at 30 and drops once a second, so the thirtieth tick reaches 0 and closes the
  // window.
  m_nCountdown--;
  if (m_nCountdown > 0) {
    CRect rc = GetCountdownRect();
    // Only the number's square is invalidated; OnPaint composes everything, but the paint context
    // clips the copy to this part.
    InvalidateRect(&rc, FALSE);
    return;
  }
  Close();
}

UINT CResultDlg::OnNcHitTest(CPoint point)
{
  CPoint ptClient = point;
  ScreenToClient(&ptClient);
  CRect rc;
  GetClientRect(&rc);
  // Reporting the top strip as a caption lets Windows do the dragging. The point arrives in screen
  // coordinates; the base gets it unconverted.
  if (ptClient.y >= 0 && ptClient.y < RESULT_DRAG_STRIP && ptClient.x >= rc.left && ptClient.x < rc.right)
    return HTCAPTION;
  return CDialog::OnNcHitTest(point);
}

// Nothing is erased, since OnPaint covers the whole client area; erasing first would flicker.
BOOL CResultDlg::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CResultDlg::ComposePicture(CDC* pRefDC, CBitmap& bitmap)
{
  CRect rcClient;
  GetClientRect(&rcClient);
  if (rcClient.IsRectEmpty())
    return FALSE;
  CDC memDC;
  memDC.CreateCompatibleDC(pRefDC);
  // Made compatible with the reference context, not with memDC: a new memory context holds a
  // monochrome bitmap and would yield another one.
  bitmap.CreateCompatibleBitmap(pRefDC, rcClient.Width(), rcClient.Height());
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  Compose(&memDC, rcClient);
  memDC.SelectObject(pOld);
  return TRUE;
}

void CResultDlg::OnPaint()
{
  // The paint context is made before the early return, so the update region is validated even when
  // nothing is drawn and WM_PAINT does not keep coming.
  CPaintDC dc(this);
  CBitmap bitmap;
  if (!ComposePicture(&dc, bitmap))
    return;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(pOld);
}

void CResultDlg::UpdateRegion()
{
  CClientDC dc(this);
  CBitmap bitmap;
  if (!ComposePicture(&dc, bitmap))
    return;
  HRGN hRgn = skinppCreateRgnFromFile((HBITMAP)bitmap.m_hObject, RESULT_SHAPE_KEY);
  // The window owns the region once it is set.
  if (hRgn && !SetWindowRgn(hRgn, TRUE))
    ::DeleteObject(hRgn);
}

void CResultDlg::Compose(CDC* pDC, const CRect& rcClient)
{
  // The key colour goes down first; where no picture covers it, UpdateRegion cuts the window away.
  pDC->FillSolidRect(&rcClient, RESULT_SHAPE_KEY);
  DrawDialogBackground(pDC);
  DrawResultTitle(pDC, rcClient);
  CFont* pOldFont = pDC->SelectObject(&m_font);
  pDC->SetBkMode(TRANSPARENT);
  for (int i = 0; i < RESULT_CHAIRS; i++) {
    pDC->SetTextColor(i == 0 ? RGB(0xDC, 0x14, 0x0A) : RGB(0, 0, 0));
    int nChair = CTableElement::SeatToChair(kRowSeats[i]);
    // A seat without a valid chair leaves its row blank rather than reading outside the arrays.
    if (nChair >= 0 && nChair < RESULT_CHAIRS)
      DrawResultRow(pDC, nChair, kRowTops[i]);
  }
  CString strCount;
  strCount.Format("%d", m_nCountdown);
  CRect rcCount = GetCountdownRect();
  pDC->TextOut(rcCount.left, rcCount.top, strCount);
  pDC->SelectObject(pOldFont);
}

void CResultDlg::DrawDialogBackground(CDC* pDC)
{
  BITMAP bm{};
  if (!m_hBackground || !::GetObject(m_hBackground, sizeof bm, &bm))
    return;
  CDC srcDC;
  srcDC.CreateCompatibleDC(pDC);
  HGDIOBJ hOld = ::SelectObject(srcDC.m_hDC, m_hBackground);
  pDC->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &srcDC, 0, 0, SRCCOPY);
  ::SelectObject(srcDC.m_hDC, hOld);
}

void CResultDlg::DrawResultTitle(CDC* pDC, const CRect& rcClient)
{
  const CxImage& title = m_pictures[TitlePicture(m_nResultFlags)];
  int cx = rcClient.Width();
  if (title.IsValid())
    title.Draw(pDC->m_hDC, cx / 2 - (int)title.GetWidth() / 2 - 2, 0);
  // No bomb pictures for a multiplier of 0 or less; 1 selects RP_BOMB1 and anything higher
  // RP_BOMB2.
  if (m_nMultiplier <= 0)
    return;
  const CxImage& jiabei = m_pictures[RP_JIABEI];
  // Starts left of the middle to leave room for the second picture: with a client width of 400 and
  // a picture 90 wide, x is 140 and the bomb picture follows at 235.
  int x = cx / 2 - (2 * (int)jiabei.GetWidth()) / 3;
  if (jiabei.IsValid())
    jiabei.Draw(pDC->m_hDC, x, 56);
  const CxImage& bomb = m_pictures[m_nMultiplier == 1 ? RP_BOMB1 : RP_BOMB2];
  if (bomb.IsValid())
    bomb.Draw(pDC->m_hDC, x + (int)jiabei.GetWidth() + 5, 58);
}

void CResultDlg::DrawResultRow(CDC* pDC, int nChair, int y)
{
  // The name is cut to its field on a character boundary and kept left of the numbers.
  char szName[RESULT_NAME_SIZE] = {};
  if (CGameApp* pApp = GetGameApp()) {
    CString strName = pApp->GetSeatName(nChair);
    plat::Reader::copy_text((LPCTSTR)strName, (size_t)strName.GetLength(), szName, sizeof szName);
  }
  CRect rcName(64, y, 228, y + 30);
  pDC->DrawText(szName, -1, &rcName, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  CString strText;
  // The columns are total less bomb bonus, bomb bonus, total: 120 with a bonus of 20 prints 100,
  // 20 and 120. The difference is taken in 64 bits because a negative bonus could push it past the
  // int range.
  strText.Format("%lld", (long long)m_nTotals[nChair] - m_nBombBonus[nChair]);
  pDC->TextOut(234, y, strText);
  strText.Format("%d", m_nBombBonus[nChair]);
  pDC->TextOut(314, y, strText);
  strText.Format("%d两", m_nTotals[nChair]);
  pDC->TextOut(384, y, strText);
}
