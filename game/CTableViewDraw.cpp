// The table pane's layout, its full paint and the pictures it puts under and over the elements.
#include <algorithm>
#include <cstdio>

#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "game/CCardApp.h"
#include "game/CGameInfoBox.h"
#include "game/CTableView.h"
#include "res/resource.h"
#include "win/skinpp.h"

namespace {
// Colour key handed to each DrawTransparentBitmap call below for the skin's bitmaps. The PNG
// pictures are drawn through CxImage instead and do not use it.
const COLORREF kSkinKey = RGB(255, 0, 255);
const int kReadyW = 86, kReadyH = 39;
// Size of one cell in the place strip, which holds four cells side by side. Without a readable
// strip the fallback is 4 * 60 = 240 by 24.
const int kPlaceW = 60, kPlaceH = 24;
const int kMaxDelayW = 250, kMaxDelayH = 35;
const int kPassTipW = 115, kPassTipH = 25;
// Visible width of the waiting picture for each animation frame, measured from its left edge. The
// last value equals the full 295 pixel width of GetWaitRect, so the fourth frame shows the whole
// picture.
const int kWaitClip[4] = {260, 272, 284, 295};

// The fallback replaces both dimensions together: a bitmap with only one positive dimension still
// yields cx by cy.
CSize BitmapSizeOr(HBITMAP hBitmap, int cx, int cy)
{
  CSize size = GetBitmapSize(hBitmap);
  return size.cx > 0 && size.cy > 0 ? size : CSize(cx, cy);
}

// A window's rectangle in its parent's client coordinates; empty without a window.
CRect ChildRect(CWnd& child, CWnd* pParent)
{
  CRect rect(0, 0, 0, 0);
  if (!child.GetSafeHwnd())
    return rect;
  child.GetWindowRect(&rect);
  // GetWindowRect answers in screen coordinates, while the layout and paint code work in the
  // pane's client coordinates.
  pParent->ScreenToClient(&rect);
  return rect;
}

void DrawImage(CDC* pDC, const CxImage& image, int x, int y)
{
  if (image.IsValid())
    image.Draw(pDC->GetSafeHdc(), x, y);
}
}  // namespace

void CTableView::DoDataExchange(CDataExchange* pDX)
{
  CGameTableView::DoDataExchange(pDX);
  struct Binding {
    int nID;
    CButton* pButton;
  } const bindings[] = {
      {IDC_TRUSTEE, &m_btnTrustee},
      {IDC_SORT_COUNT, &m_btnSortCount},
      {IDC_SORT_RIGHT, &m_btnSortRight},
      {IDC_SORT_LEFT, &m_btnSortLeft},
      {IDC_SELECT_BOMBS, &m_btnBombs},
      {IDC_SELECT_TRIPLES, &m_btnTriples},
      {IDC_SELECT_PAIRS, &m_btnPairs},
      {IDC_SELECT_SINGLES, &m_btnSingles},
      {IDC_PASS, &m_btnPass},
      {IDC_THROW, &m_btnThrow},
      {IDC_ASK_LOOK, &m_btnAskLook},
      {IDC_START, &m_btnStart},
      {IDC_HINT, &m_btnHint},
      {IDC_EXCHANGE, &m_btnExchange},
      {IDC_PHONE, &m_btnPhone},
      {IDC_APP_PAGE, &m_btnAppPage},
      {IDC_PHONE_CLOSE, &m_btnPhoneClose},
      {IDC_QUICK_CHAT, &m_btnQuickChat},
      {IDC_MEMBERSHIP, &m_btnMembership},
  };
  // A button is bound only if it has no window yet and the dialog holds its control. The exchange
  // can therefore run again, and a template may leave buttons out, where DDX_Control would fail on
  // a missing control. Buttons left unbound have no window, hence the GetSafeHwnd tests in the
  // layout code.
  for (const Binding& b : bindings)
    if (!b.pButton->GetSafeHwnd() && GetDlgItem(b.nID))
      DDX_Control(pDX, b.nID, *b.pButton);
}

void CTableView::CreateFonts()
{
  // CreateFont must not run on an object that already owns a font, so repeated calls keep the
  // first one.
  if (!m_boldFont.GetSafeHandle())
    m_boldFont.CreateFont(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "楷体_GB2312");
}

CString CTableView::SkinFolder()
{
  CGameApp* pApp = GetGameApp();
  if (!pApp)
    return CString();
  CString strIni = pApp->GetSkinIniPath();
  // The backslash stays on the result, so that callers can append a bare file name: "a\b\skin.ini"
  // gives "a\b\".
  int nSlash = strIni.ReverseFind('\\');
  return nSlash >= 0 ? strIni.Left(nSlash + 1) : CString();
}

void CTableView::LoadSkinImages()
{
  CCardApp* pApp = dynamic_cast<CCardApp*>(GetGameApp());
  // COLORREF keeps red in the lowest byte, so the default 0x4000 is green 64 with no red or blue.
  COLORREF crTable = pApp ? pApp->GetCardSkin().ReadColor("CommColors", "TableColor", 0x4000) : 0x4000;
  SetBackgroundColor(crTable);
  // The pane keeps a bitmap of its own; the skin's stays the skin's.
  HBITMAP hCloth = skinppGetBitmapRes("TableCloth");
  CSize size = GetBitmapSize(hCloth);
  if (hCloth && size.cx > 0 && size.cy > 0) {
    CClientDC screen(nullptr);
    CDC src, dst;
    src.CreateCompatibleDC(&screen);
    dst.CreateCompatibleDC(&screen);
    CBitmap copy;
    copy.CreateCompatibleBitmap(&screen, size.cx, size.cy);
    // GDI lets a bitmap be selected into only one DC at a time. Both bitmaps are selected out
    // again after the copy, which frees the skin's handle for other users and the new one for the
    // background.
    HGDIOBJ hOldSrc = src.SelectObject((HGDIOBJ)hCloth);
    CBitmap* pOldDst = dst.SelectObject(&copy);
    dst.BitBlt(0, 0, size.cx, size.cy, &src, 0, 0, SRCCOPY);
    src.SelectObject(hOldSrc);
    dst.SelectObject(pOldDst);
    // Detach takes the handle away from the local CBitmap, whose destructor would otherwise delete
    // the background on leaving the block.
    SetBackgroundBitmap((HBITMAP)copy.Detach());
  }
  // Unlike the cloth, these handles are kept as the skin library returns them, without a copy, so
  // they must not be deleted as if the pane owned them.
  m_hReady = skinppGetBitmapRes("ready");
  m_hPlaces = skinppGetBitmapRes("sy");
  m_hMaxDelay = skinppGetBitmapRes("MaxDelay");
  m_hPassTip = skinppGetBitmapRes("PassTip");
  m_seatBoard.LoadImages();
  if (CGameInfoBox* pBox = GetGameInfoBox())
    pBox->LoadImages();

  CString strSkin = SkinFolder();
  // Listed in seat order, because the index is used as the seat number: 0 left, 1 top, 2 right, 3
  // bottom.
  const char* const bubbles[4] = {"chatleft.png", "chatup.png", "chatright.png", "chatbottom.png"};
  for (int s = 0; s < 4; s++)
    m_bubbles[s].Load(strSkin + bubbles[s], CXIMAGE_FORMAT_PNG);
  m_trusteePicture.Load(strSkin + "tuog.png", CXIMAGE_FORMAT_PNG);
  CString strExe = GetExeDir();
  // From here on the pictures come from the fixed skin1 folder under the program's directory,
  // whichever skin is active.
  m_waitPicture.Load(strExe + "skins\\skin1\\waitsolo3.png", CXIMAGE_FORMAT_PNG);
  m_phonePicture.Load(strExe + "skins\\skin1\\phone_erweima.png", CXIMAGE_FORMAT_PNG);
  // The loops below overwrite the pointers with new objects, so the previous set has to be deleted
  // first or each skin reload would leak it.
  FreeVoucherPictures();
  char szPath[300];
  for (int i = 0; i < VOUCHER_STAGES; i++) {
    snprintf(szPath, sizeof szPath, "%sskins\\skin1\\GetTicketsTip\\GetTicketsTip%d.png", (LPCTSTR)strExe, i);
    m_pVoucherTips[i] = new CxImage(CXIMAGE_FORMAT_PNG);
    m_pVoucherTips[i]->Load(szPath, CXIMAGE_FORMAT_PNG);
  }
  for (int i = 0; i < VOUCHER_DIGITS; i++) {
    snprintf(szPath, sizeof szPath, "%sskins\\skin1\\GetTicketsTip\\Digit%d.png", (LPCTSTR)strExe, i);
    m_pVoucherDigits[i] = new CxImage(CXIMAGE_FORMAT_PNG);
    m_pVoucherDigits[i]->Load(szPath, CXIMAGE_FORMAT_PNG);
  }
}

// Pointers are cleared after deletion, which makes a second call harmless and lets the null tests
// in GetVoucherRect and DrawVoucher work.
void CTableView::FreeVoucherPictures()
{
  for (CxImage*& p : m_pVoucherTips) {
    delete p;
    p = nullptr;
  }
  for (CxImage*& p : m_pVoucherDigits) {
    delete p;
    p = nullptr;
  }
}

// ---- Layout ---------------------------------------------------------------------------------

BOOL CTableView::OnSize(UINT nType, int cx, int cy)
{
  if (!CGameTableView::OnSize(nType, cx, cy))
    return FALSE;
  // A size message can arrive before the controls are bound. The start button stands for them all
  // here, and LayOutButtons moves it without a test of its own.
  if (m_btnStart.GetSafeHwnd())
    LayOutButtons(cx, cy);
  return TRUE;
}

void CTableView::LayOutButtons(int W, int H)
{
  // Measured for a full hand of CARD_SLOTS cards, so the buttons do not shift as the hand shrinks.
  CRect hand = m_cardBoard.GetHandRect(3, CARD_SLOTS);
  // The button is centred on the hand (15 is half its height) but its top goes no lower than max(H
  // - 230, 450). With H = 700 and a hand from 500 to 620, the centre gives 545 and the limit 470,
  // so y is 470.
  int y = std::min(std::max(H - 230, 450), (hand.top + hand.bottom) / 2 - 15);
  m_btnStart.MoveWindow(W / 2 - 35, y, 76, 30);
  // The play buttons' tops must also stay at least 20 pixels above the hand's top; in the example
  // above that limit is 480, so they remain at 470.
  int y2 = std::min(y, hand.top - 20);
  auto place = [](CButton& button, int x, int top, int cx, int cy) {
    if (button.GetSafeHwnd())
      button.MoveWindow(x, top, cx, cy);
  };
  place(m_btnPass, W / 2 - 123, y2, 76, 30);
  place(m_btnHint, W / 2 - 32, y2, 76, 30);
  // When leading, the throw button takes the very spot of the hint button. Otherwise pass, hint
  // and throw stand in a row, 91 pixels apart. The choice is made at layout time from the seat
  // board's current leading state.
  place(m_btnThrow, m_seatBoard.IsLeading() ? W / 2 - 32 : W / 2 + 59, y2, 76, 30);
  place(m_btnAskLook, 0, H - 25, 75, 23);
  CGameApp* pApp = GetGameApp();
  // The trustee button shares the lower left corner with the ask-to-look button, so it is not
  // placed there for an onlooker.
  if (!pApp || !pApp->IsLookOn())
    place(m_btnTrustee, 0, H - 25, 49, 23);
  // Both sort direction buttons get the same rectangle, the first of six 32 pixel slots that end
  // at the pane's right edge.
  place(m_btnSortLeft, W - 192, H - 25, 32, 23);
  place(m_btnSortRight, W - 192, H - 25, 32, 23);
  place(m_btnSortCount, W - 160, H - 25, 32, 23);
  place(m_btnSingles, W - 128, H - 25, 32, 23);
  place(m_btnPairs, W - 96, H - 25, 32, 23);
  place(m_btnTriples, W - 64, H - 25, 32, 23);
  place(m_btnBombs, W - 32, H - 25, 32, 23);
  place(m_btnQuickChat, W - 64, H - 65, 64, 27);
  place(m_btnPhone, 3, H - 97, 87, 68);
  place(m_btnAppPage, 186, H - 73, 60, 22);
  place(m_btnPhoneClose, 243, H - 287, 19, 16);
  place(m_btnMembership, W / 2 + 140, 140, 78, 30);
  place(m_btnExchange, W - 80, 30, 65, 54);
}

// ---- Rectangles -----------------------------------------------------------------------------

CRect CTableView::GetTrusteeRect()
{
  // 250 by 35 around the pane's centre, the same size as the MaxDelay bitmap drawn in it.
  int W = GetViewWidth(), H = GetViewHeight();
  return CRect(W / 2 - 125, H / 2 - 17, W / 2 + 125, H / 2 + 18);
}

CRect CTableView::GetReadyRect(int nSeat)
{
  int W = GetViewWidth(), H = GetViewHeight();
  CSize size = BitmapSizeOr(m_hReady, kReadyW, kReadyH);
  CPoint at;
  switch (nSeat) {
  case 0:
    at = CPoint(154, H / 2 - 10);
    break;
  case 1:
    at = CPoint(W / 2 - 43, 130);
    break;
  case 2:
    at = CPoint(W - 240, H / 2 - 10);
    break;
  case 3: {
    // The own seat's mark follows the start button's real window, so LayOutButtons has to have
    // placed the button first.
    CRect start = ChildRect(m_btnStart, this);
    at = CPoint(W / 2 - size.cx / 2, start.top - 70);
    break;
  }
  default:
    return CRect(0, 0, 0, 0);
  }
  return CRect(at, size);
}

CRect CTableView::GetFinishPlaceRect(int nChair)
{
  int nSeat = CTableElement::ChairToSeat(nChair);
  if (nSeat < 0)
    return CRect(0, 0, 0, 0);
  // One cell is a quarter of the strip, so cx / 4 is its width and cx / 8 half of it. With a 240
  // pixel strip and seat 1's plate from 300 to 400, left is 350 - 30 = 320 and the cell ends at
  // 380, centred under the plate.
  CSize strip = BitmapSizeOr(m_hPlaces, 4 * kPlaceW, kPlaceH);
  CRect plate(0, 0, 0, 0);
  m_seatBoard.GetSeatRect(nSeat, plate);
  int left = 0, top = 0;
  switch (nSeat) {
  case 0:
    left = plate.right + 3;
    top = plate.top + plate.Height() / 2 - strip.cy / 2;
    break;
  case 2:
    left = plate.left - strip.cx / 4 - 3;
    top = plate.top + plate.Height() / 2 - strip.cy / 2;
    break;
  case 1:
    left = plate.CenterPoint().x - strip.cx / 8;
    top = plate.bottom + 3;
    break;
  default:
    left = plate.CenterPoint().x - strip.cx / 8;
    top = plate.top - strip.cy - 3;
    break;
  }
  return CRect(left, top, left + strip.cx / 4, top + strip.cy);
}

CRect CTableView::GetPassTipRect()
{
  CRect hand = m_cardBoard.GetHandRect(3);
  CRect start = ChildRect(m_btnStart, this);
  // The 25 pixel tip ends 5 pixels above the start button. Without that window a fixed distance
  // from the pane's bottom is used.
  int top = m_btnStart.GetSafeHwnd() ? start.top - 30 : GetViewHeight() - 257;
  int left = hand.CenterPoint().x - 57;
  return CRect(left, top, left + kPassTipW, top + kPassTipH);
}

CRect CTableView::GetWaitRect()
{
  int W = GetViewWidth(), H = GetViewHeight();
  return CRect(W / 2 - 147, 3 * H / 4 - 14, W / 2 + 148, 3 * H / 4 + 14);
}

CRect CTableView::GetBubbleRect(int nSeat)
{
  // Each bubble hangs on its seat's thrown cards and measures 187 by 144; only the offsets differ.
  // Keep both sums when changing an offset, since the picture is stretched to the rectangle.
  CRect t = m_cardBoard.GetThrownRect(nSeat);
  switch (nSeat) {
  case 0:
    return CRect(t.left - 40, t.top - 144, t.left + 147, t.top);
  case 1:
    return CRect(t.right - 187, t.top - 38, t.right, t.top + 106);
  case 2:
    return CRect(t.right - 143, t.top - 144, t.right + 44, t.top);
  case 3:
    return CRect(t.right - 60, t.top - 5, t.right + 127, t.top + 139);
  default:
    return CRect(0, 0, 0, 0);
  }
}

CRect CTableView::GetVoucherRect()
{
  // The first stage's picture sets the size for all stages, as DrawVoucher stretches each one into
  // this rectangle. If it failed to load, no stage is drawn.
  const CxImage* pFirst = m_pVoucherTips[0];
  if (!pFirst || !pFirst->IsValid() || !m_btnExchange.GetSafeHwnd())
    return CRect(0, 0, 0, 0);
  CRect button = ChildRect(m_btnExchange, this);
  int w = (int)pFirst->GetWidth(), h = (int)pFirst->GetHeight();
  return CRect(button.left - w, button.top + 5, button.left, button.top + 5 + h);
}

CRect CTableView::GetPhoneRect()
{
  if (!m_phonePicture.IsValid())
    return CRect(0, 0, 0, 0);
  int w = (int)m_phonePicture.GetWidth(), h = (int)m_phonePicture.GetHeight();
  // Lines the picture's bottom up with the phone button, which LayOutButtons places from H - 97 to
  // H - 29.
  int bottom = GetViewHeight() - 29;
  return CRect(85, bottom - h, 85 + w, bottom);
}

CRect CTableView::GetQrRect()
{
  CRect phone = GetPhoneRect();
  if (phone.IsRectEmpty())
    return phone;
  // Insets of the code's window within the phone picture. They take 64 pixels off the width and
  // 147 off the height, so a 180 by 300 picture leaves 116 by 153; another picture needs other
  // insets.
  return CRect(phone.left + 31, phone.top + 30, phone.right - 33, phone.bottom - 117);
}

// ---- Drawing --------------------------------------------------------------------------------

BOOL CTableView::OnEraseBkgnd(CDC*) { return TRUE; }

// Composes the picture in a memory DC kept between paints, then copies the finished part to the
// screen. The call order is the stacking order, and since OnEraseBkgnd paints nothing, the
// background has to come from here.
void CTableView::OnDraw(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty())
    return;
  // A paint of part of the pane (an animation's cell) draws and copies only that part.
  CRect part;
  if (pDC->GetClipBox(&part) == ERROR || part.IsRectEmpty() || !part.IntersectRect(&part, &client))
    part = client;
  if (!m_memDC.GetSafeHdc())
    m_memDC.CreateCompatibleDC(pDC);
  CSize size = GetBitmapSize((HBITMAP)m_memBitmap.GetSafeHandle());
  if (size.cx != client.Width() || size.cy != client.Height()) {
    // A bitmap cannot be deleted while it is selected, so the DC's original one goes back in
    // first. That also makes the SelectObject below return the original again for the next resize.
    if (m_hOldMemBitmap)
      m_memDC.SelectObject(m_hOldMemBitmap);
    m_memBitmap.DeleteObject();
    // Must be made compatible with pDC: a fresh memory DC holds a monochrome bitmap, and one made
    // from it would be monochrome too.
    m_memBitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
    m_hOldMemBitmap = m_memDC.SelectObject(m_memBitmap.GetSafeHandle());
  }
  CDC* pMem = &m_memDC;
  // The DC outlives the paint and IntersectClipRect can only shrink a clip, so any earlier one is
  // dropped first.
  pMem->SelectClipRgn(NULL);
  pMem->IntersectClipRect(&part);
  DrawExtras(pMem, part);
  // Elements wholly outside the part are left out (the clip would throw their pixels away).
  CRect overlap;
  // In a full paint the first test lets every element through, even one with an empty rectangle,
  // which IntersectRect would reject.
  auto meets = [&](const CRect& rect) { return part == client || !!overlap.IntersectRect(&rect, &part); };
  CGameInfoBox* pBox = GetGameInfoBox();
  if (pBox && meets(pBox->GetBoxRect()))
    pBox->Draw(pMem);
  int W = GetViewWidth(), H = GetViewHeight(), S = CTableElement::GetSideShift();
  if (meets(CRect(W / 2 - 86, H / 2 - S - 81, W / 2 + 86, H / 2 - S + 82)))
    m_cardBoard.DrawDeck(pMem);
  for (int s = 0; s < 4; s++) {
    CRect plate(0, 0, 0, 0);
    m_seatBoard.GetSeatRect(s, plate);
    // The plate's gain (a flower, a sign and up to eight digits) sits beside it.
    plate.InflateRect(140, 140);
    if (meets(plate))
      m_seatBoard.DrawSeat(pMem, s);
  }
  for (int s = 0; s < 4; s++)
    if (meets(m_cardBoard.GetHandRect(s, CARD_SLOTS)) || meets(m_cardBoard.GetHandRect(s)))
      m_cardBoard.DrawHand(pMem, s);
  for (int s = 0; s < 4; s++)
    if (meets(m_cardBoard.GetThrownRect(s)))
      m_cardBoard.DrawThrown(pMem, s);
  // The elements from here on are not tested against the part; the clip alone limits what they
  // paint.
  m_seatBoard.DrawClock(pMem);
  for (int s = 0; s < 4; s++)
    DrawBubble(pMem, s);
  DrawTrusteePicture(pMem);
  DrawReadyMarks(pMem);
  DrawFinishPlaces(pMem);
  DrawPassTip(pMem);
  // DrawExtras has already painted the code beneath the elements; this second pass puts it above
  // the cards and plates.
  DrawQrCode(pMem);
  // The clip is lifted before the whole DC is handed to the skin library below.
  pMem->SelectClipRgn(NULL);
  pDC->BitBlt(part.left, part.top, part.Width(), part.Height(), pMem, part.left, part.top, SRCCOPY);
  skinppSetBackgroundDC(GetSafeHwnd(), m_memDC.GetSafeHdc());
}

void CTableView::DrawExtras(CDC* pDC, const CRect& rect)
{
  DrawBackground(pDC, rect);
  CGameTableView::DrawExtras(pDC, rect);
  DrawWaitAnimation(pDC);
  DrawQrCode(pDC);
  DrawVoucher(pDC);
}

void CTableView::DrawWaitAnimation(CDC* pDC)
{
  CGameApp* pApp = GetGameApp();
  if (!m_bWaitAnim || !m_waitPicture.IsValid() || (pApp && pApp->IsPlaying()))
    return;
  CRect rect = GetWaitRect();
  // The picture is always stretched to the full rectangle and only the clip grows, so it is
  // uncovered from the left without moving. Frame 5 uses entry 1 and shows 272 pixels.
  CRect clip(rect.left, rect.top, rect.left + kWaitClip[m_nWaitFrame % 4], rect.bottom);
  m_waitPicture.Draw(pDC->GetSafeHdc(), rect, &clip);
}

void CTableView::DrawQrCode(CDC* pDC)
{
  if (!m_bQrShown)
    return;
  CRect phone = GetPhoneRect();
  if (phone.IsRectEmpty())
    return;
  DrawImage(pDC, m_phonePicture, phone.left, phone.top);
  CRect qr = GetQrRect();
  if (m_qrImage.IsValid() && !qr.IsRectEmpty())
    m_qrImage.Draw(pDC->GetSafeHdc(), qr);
}

void CTableView::DrawVoucher(CDC* pDC)
{
  if (m_nVoucherStage < 0 || m_nVoucherStage >= VOUCHER_STAGES)
    return;
  CRect rect = GetVoucherRect();
  const CxImage* pTip = m_pVoucherTips[m_nVoucherStage];
  if (rect.IsRectEmpty() || !pTip || !pTip->IsValid())
    return;
  pTip->Draw(pDC->GetSafeHdc(), rect);
  // Only stages 2 to 6 carry a number; the others end with the picture.
  if (m_nVoucherStage < 2 || m_nVoucherStage > 6 || !m_pVoucherDigits[0])
    return;
  char szCount[16];
  int nDigits = snprintf(szCount, sizeof szCount, "%d", std::max(m_nVoucherCount, 0));
  int c = (int)m_pVoucherDigits[0]->GetWidth();
  // Centres the number on rect.left + 114 + c. With 12 pixel digits and the count 250, x starts at
  // left + 108 and the digits end at left + 144, around left + 126.
  int x = rect.left - c * nDigits / 2 + 114 + c;
  for (int i = 0; i < nDigits; i++, x += c)
    if (const CxImage* pDigit = m_pVoucherDigits[szCount[i] - '0'])
      DrawImage(pDC, *pDigit, x, rect.top + 18);
}

void CTableView::DrawBubble(CDC* pDC, int nSeat)
{
  if (!IsBubbleShown(nSeat))
    return;
  CRect rect = GetBubbleRect(nSeat);
  if (m_bubbles[nSeat].IsValid())
    m_bubbles[nSeat].Draw(pDC->GetSafeHdc(), rect);
  // Seat 1's text starts 25 pixels lower than the others'; the text box is 137 by 74 for all
  // seats.
  int nTop = nSeat == 1 ? 50 : 25;
  CRect text(rect.left + 25, rect.top + nTop, rect.left + 162, rect.top + nTop + 74);
  // The elements drawn after the bubble use the same DC, so font, background mode and text colour
  // are all put back below.
  CFont* pOldFont = pDC->SelectObject(m_seatBoard.GetFont(1));
  int nOldMode = pDC->SetBkMode(TRANSPARENT);
  COLORREF crOld = pDC->SetTextColor(RGB(255, 255, 255));
  pDC->DrawText(m_strBubbleText[nSeat], &text, DT_WORDBREAK | DT_END_ELLIPSIS);
  pDC->SetTextColor(crOld);
  pDC->SetBkMode(nOldMode);
  pDC->SelectObject(pOldFont);
}

void CTableView::DrawChatBubble(CDC* pDC, int nSeat) { DrawBubble(pDC, nSeat); }

void CTableView::DrawTrusteePicture(CDC* pDC)
{
  if (!m_seatBoard.IsTrustee())
    return;
  CRect rect = GetTrusteeRect();
  // A count of 3 still shows the PNG picture; 4 and above switch to the MaxDelay bitmap.
  if (m_nTrusteeCount > 3)
    DrawTransparentBitmap(pDC, rect.left, rect.top, kMaxDelayW, kMaxDelayH, m_hMaxDelay, 0, 0, kMaxDelayW, kMaxDelayH,
                          kSkinKey);
  else
    DrawImage(pDC, m_trusteePicture, rect.left, rect.top);
}

void CTableView::DrawReadyMarks(CDC* pDC)
{
  if (!m_bReadyMarks || !m_hReady)
    return;
  CSize size = BitmapSizeOr(m_hReady, kReadyW, kReadyH);
  for (int s = 0; s < 4; s++) {
    if (!m_seatBoard.IsStarted(s))
      continue;
    CRect rect = GetReadyRect(s);
    DrawTransparentBitmap(pDC, rect.left, rect.top, size.cx, size.cy, m_hReady, 0, 0, size.cx, size.cy, kSkinKey);
  }
}

void CTableView::DrawFinishPlaces(CDC* pDC)
{
  if (!m_hPlaces)
    return;
  for (int nChair = 0; nChair < 4; nChair++) {
    int nPlace = m_nFinishPlaces[nChair];
    // 0 means no place yet. Places 1 to 4 pick a cell of the strip, so place 3 is read from x =
    // 120.
    if (nPlace < 1 || nPlace > 4)
      continue;
    CRect rect = GetFinishPlaceRect(nChair);
    DrawTransparentBitmap(pDC, rect.left, rect.top, rect.Width(), rect.Height(), m_hPlaces, kPlaceW * (nPlace - 1), 0,
                          rect.Width(), rect.Height(), kSkinKey);
  }
}

void CTableView::DrawPassTip(CDC* pDC)
{
  if (!m_bPassTip || !m_hPassTip)
    return;
  CRect rect = GetPassTipRect();
  DrawTransparentBitmap(pDC, rect.left, rect.top, kPassTipW, kPassTipH, m_hPassTip, 0, 0, kPassTipW, kPassTipH,
                        kSkinKey);
}

// Paints one rectangle of the pane at once, off screen like the full paint.
void CTableView::RepaintRect(const CRect& rect)
{
  if (!GetSafeHwnd() || rect.IsRectEmpty())
    return;
  // UpdateWindow sends WM_PAINT at once instead of waiting for the message queue, and OnDraw finds
  // the invalid area as its clip box.
  InvalidateRect(&rect, FALSE);
  UpdateWindow();
}

// ---- Input --------------------------------------------------------------------------------

void CTableView::OnMouseMove(UINT nFlags, CPoint point)
{
  int nMode = TABLE_CURSOR_ARROW;
  CRect hand = m_cardBoard.GetHandRect(3);
  // HitTest expects coordinates relative to the hand's corner, and a negative answer means no card
  // under the cursor.
  if (hand.PtInRect(point) && m_cardBoard.HitTest(point.x - hand.left, point.y - hand.top) >= 0)
    nMode = TABLE_CURSOR_HAND;
  SetCursorMode(nMode);
  CGameTableView::OnMouseMove(nFlags, point);
}

BOOL CTableView::PreTranslateMessage(MSG* pMsg)
{
  if (m_toolTip.GetSafeHwnd())
    m_toolTip.RelayEvent(pMsg);
  // A focused button is pressed by the space bar, so the key is swallowed before it reaches any
  // control. WM_CHAR carries a character code, but VK_SPACE equals the space character, so one
  // test serves all three messages.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR) &&
      pMsg->wParam == VK_SPACE)
    return TRUE;
  return CGameTableView::PreTranslateMessage(pMsg);
}

HBRUSH CTableView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetTextColor(RGB(255, 255, 0));
    pDC->SetBkMode(TRANSPARENT);
    // The null brush leaves the control's background unpainted, so the table shows behind the
    // yellow text. Being a stock object, it needs no deletion.
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
  }
  return CGameTableView::OnCtlColor(pDC, pWnd, nCtlColor);
}
