/*
 * Turns a button into an owner-drawn control and paints it from its own state. PreSubclassWindow
 * records the original button type and switches to BS_OWNERDRAW; after that the mouse, focus and
 * check handlers change flags and invalidate, and DrawItem turns those flags into face, icon and
 * caption. Hover begins in OnMouseMove and ends in CancelHover, which several handlers share.
 * Colours and icons can be set before the window exists, since Repaint does nothing without one,
 * but SetTipText needs the window. Icons given to SetIconPair belong to the control until they are
 * replaced or it is destroyed.
 */
#include "widgets/CSkinButton.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CSkinButton, CButton)

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_WM_KILLFOCUS()
  ON_WM_CANCELMODE()
  ON_WM_ACTIVATE()
  ON_WM_ENABLE()
  ON_WM_GETDLGCODE()
  ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_SYSCOLORCHANGE()
  ON_MESSAGE(BM_SETCHECK, OnSetCheck)
  ON_MESSAGE(BM_GETCHECK, OnGetCheck)
  ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
END_MESSAGE_MAP()

CSkinButton::CSkinButton()
{
  // The colour array has no initializer of its own, so this call gives all six entries their first
  // values.
  ResetFaceColors(FALSE);
  SetPressShift(0, FALSE);
}

CSkinButton::~CSkinButton()
{
  // Windows still up go while the object can still take their last messages.
  if (m_ToolTip.m_hWnd != NULL)
    m_ToolTip.DestroyWindow();
  if (m_hWnd != NULL)
    DestroyWindow();
  // The icons go last, when no window is left that could still paint with them.
  FreeResources();
}

// With bCheckForNULL FALSE the handles are dropped without being destroyed. The slots are emptied
// either way, so a repeated call destroys nothing twice.
void CSkinButton::FreeResources(BOOL bCheckForNULL)
{
  if (bCheckForNULL) {
    if (m_csIcons[0].hIcon != NULL)
      ::DestroyIcon(m_csIcons[0].hIcon);
    if (m_csIcons[1].hIcon != NULL)
      ::DestroyIcon(m_csIcons[1].hIcon);
  }
  m_csIcons[0] = {NULL, 0, 0};
  m_csIcons[1] = {NULL, 0, 0};
}

void CSkinButton::Repaint()
{
  if (m_hWnd != NULL)
    Invalidate();
}

void CSkinButton::PreSubclassWindow()
{
  // The type must be read before ModifyStyle below replaces it with BS_OWNERDRAW, which is 11 and
  // has bit 0x2 set as well. BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3) have the bit; BS_PUSHBUTTON
  // (0) and BS_DEFPUSHBUTTON (1) do not.
  UINT style = GetButtonStyle();
  m_nTypeStyle = style & BS_TYPEMASK;
  m_bIsCheckBox = (style & 0x2) != 0;
  // The default state moves into a flag of its own, because the type bits can no longer carry it
  // once the button is owner-drawn.
  if (m_nTypeStyle == BS_DEFPUSHBUTTON) {
    m_bIsDefault = TRUE;
    m_nTypeStyle = BS_PUSHBUTTON;
  }
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
  CButton::PreSubclassWindow();
}

// ---- Images and colours ------------------------------------------------------------------------

HICON CSkinButton::CreateGrayscaleIcon(HICON hIcon)
{
  ICONINFO info{};
  if (hIcon == NULL || !::GetIconInfo(hIcon, &info))
    return NULL;
  HICON hGrey = NULL;
  // For an icon GetIconInfo reports the centre as the hot spot, so doubling it gives the size: a
  // 32 x 32 icon reports 16, 16.
  int cx = (int)info.xHotspot * 2, cy = (int)info.yHotspot * 2;
  HDC hdc = ::CreateCompatibleDC(NULL);
  if (hdc != NULL && cx > 0 && cy > 0 && info.hbmColor != NULL) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A negative height means rows from top to bottom. The same header serves the read and the new
    // bitmap, and 32-bit rows have no padding, so the pixels can be copied across in one run.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels((size_t)cx * cy);
    if (::GetDIBits(hdc, info.hbmColor, 0, cy, pixels.data(), &bmi, DIB_RGB_COLORS) != 0) {
      for (DWORD& p : pixels) {
        DWORD rgb = p & 0xFFFFFF;
        // Black is its own grey, so these pixels stay as they are.
        if (rgb == 0)
          continue;
        BYTE red = (BYTE)(rgb >> 16), green = (BYTE)(rgb >> 8), blue = (BYTE)rgb;
        // Weighted brightness with the fraction cut off: pure red gives 0.299 * 255 = 76.245, so
        // 76 goes into all three channels. The top byte of the pixel is kept.
        DWORD grey = (DWORD)(0.299 * red + 0.587 * green + 0.114 * blue);
        p = (p & 0xFF000000) | (grey << 16) | (grey << 8) | grey;
      }
      void* bits = nullptr;
      HBITMAP hColor = ::CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
      if (hColor != NULL) {
        std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
        ICONINFO grey{};
        grey.fIcon = TRUE;
        grey.xHotspot = info.xHotspot;
        grey.yHotspot = info.yHotspot;
        grey.hbmMask = info.hbmMask;
        grey.hbmColor = hColor;
        // CreateIconIndirect copies both bitmaps, so the colour bitmap made here and the two from
        // GetIconInfo are still ours to delete.
        hGrey = ::CreateIconIndirect(&grey);
        ::DeleteObject(hColor);
      }
    }
  }
  if (hdc != NULL)
    ::DeleteDC(hdc);
  if (info.hbmMask != NULL)
    ::DeleteObject(info.hbmMask);
  if (info.hbmColor != NULL)
    ::DeleteObject(info.hbmColor);
  return hGrey;
}

// Takes ownership of both icons and destroys the pair held before, so a handle that is already set
// here must not be passed again. NULL leaves a slot empty. If the grey copy can't be made, the
// second slot is empty too and DrawIconImage uses the first icon for both states.
DWORD CSkinButton::SetIconPair(HICON hIconIn, HICON hIconOut)
{
  FreeResources();
  if (hIconOut == BTN_ICON_GREY)
    hIconOut = CreateGrayscaleIcon(hIconIn);
  HICON icons[2] = {hIconIn, hIconOut};
  for (int i = 0; i < 2; ++i) {
    if (icons[i] == NULL)
      continue;
    ICONINFO info{};
    if (!::GetIconInfo(icons[i], &info)) {
      // Both were handed to us: none survives a failed read.
      m_csIcons[i].hIcon = icons[i];
      if (i == 0 && icons[1] != NULL)
        m_csIcons[1].hIcon = icons[1];
      FreeResources();
      Repaint();
      return BTNRES_ICON_FAILED;
    }
    // The size comes from the hot spot, as in CreateGrayscaleIcon. GetIconInfo hands out new
    // bitmaps on each call, so they are deleted here or every icon change would leak two.
    m_csIcons[i] = {icons[i], info.xHotspot * 2, info.yHotspot * 2};
    if (info.hbmMask != NULL)
      ::DeleteObject(info.hbmMask);
    if (info.hbmColor != NULL)
      ::DeleteObject(info.hbmColor);
  }
  Repaint();
  return BTNRES_OK;
}

// An id of 0 means no icon, and -2 as the second id asks for the grey copy. A resource that fails
// to load arrives in SetIconPair as NULL and counts as no icon.
DWORD CSkinButton::LoadIconPair(int nIconIn, int nIconOut)
{
  HINSTANCE hInstance = AfxGetResourceHandle();
  HICON hIconIn = NULL, hIconOut = NULL;
  if (nIconIn != 0)
    hIconIn = (HICON)::LoadImageA(hInstance, MAKEINTRESOURCE(nIconIn), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
  if (nIconOut == -2)
    hIconOut = BTN_ICON_GREY;
  else if (nIconOut != 0)
    hIconOut = (HICON)::LoadImageA(hInstance, MAKEINTRESOURCE(nIconOut), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
  return SetIconPair(hIconIn, hIconOut);
}

DWORD CSkinButton::SetFaceColor(BYTE byColorIndex, COLORREF crColor, BOOL bRepaint)
{
  if (byColorIndex >= BTNCLR_MAX_COLORS)
    return BTNRES_BAD_INDEX;
  m_crColors[byColorIndex] = crColor;
  if (bRepaint)
    Repaint();
  return BTNRES_OK;
}

DWORD CSkinButton::ShiftFaceColor(BYTE byColorIndex, short shOffset, BOOL bRepaint)
{
  if (byColorIndex >= BTNCLR_MAX_COLORS)
    return BTNRES_BAD_INDEX;
  if (shOffset < -255 || shOffset > 255)
    return BTNRES_BAD_SHIFT;
  COLORREF color = m_crColors[byColorIndex];
  int channels[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  // One amount for all three channels, so the hue stays and none leaves 0..255.
  int amount = shOffset;
  // The channel with the least room limits the shift. For RGB(200, 100, 50) and +80, red has only
  // 55 left, so the result is RGB(255, 155, 105); with -80, blue allows only -50 and the result is
  // RGB(150, 50, 0).
  for (int c : channels) {
    if (shOffset > 0 && c + shOffset > 255)
      amount = std::min(amount, 255 - c);
    if (shOffset < 0 && c + shOffset < 0)
      amount = std::max(amount, -c);
  }
  m_crColors[byColorIndex] = RGB(channels[0] + amount, channels[1] + amount, channels[2] + amount);
  if (bRepaint)
    Repaint();
  return BTNRES_OK;
}

void CSkinButton::ResetFaceColors(BOOL bRepaint)
{
  m_crColors[BTNCLR_HOVER_BACK] = ::GetSysColor(COLOR_BTNFACE);
  m_crColors[BTNCLR_HOVER_TEXT] = ::GetSysColor(COLOR_BTNTEXT);
  m_crColors[BTNCLR_NORMAL_BACK] = ::GetSysColor(COLOR_BTNFACE);
  m_crColors[BTNCLR_NORMAL_TEXT] = ::GetSysColor(COLOR_BTNTEXT);
  m_crColors[BTNCLR_FOCUS_BACK] = ::GetSysColor(COLOR_BTNFACE);
  m_crColors[BTNCLR_FOCUS_TEXT] = ::GetSysColor(COLOR_BTNTEXT);
  if (bRepaint)
    Repaint();
}

// Style 0 moves the content of a pressed button one pixel right and down, style 1 two pixels down.
// Any other style leaves the present shift alone.
DWORD CSkinButton::SetPressShift(int nStyle, BOOL bRepaint)
{
  switch (nStyle) {
  case 0:
    m_nPressShiftX = 1;
    m_nPressShiftY = 1;
    break;
  case 1:
    m_nPressShiftX = 0;
    m_nPressShiftY = 2;
    break;
  default:
    return BTNRES_BAD_STYLE;
  }
  if (bRepaint)
    Repaint();
  return BTNRES_OK;
}

// ---- Tooltip -----------------------------------------------------------------------------------

void CSkinButton::InitToolTip()
{
  // Both SetTipText and PreTranslateMessage call this, so it must do nothing once the tip exists,
  // and it has to wait for the button's window. The tip stays inactive until SetTipText gives it a
  // text.
  if (m_ToolTip.m_hWnd != NULL || m_hWnd == NULL)
    return;
  if (!m_ToolTip.Create(this))
    return;
  m_ToolTip.Activate(FALSE);
  m_ToolTip.SetMaxTipWidth(400);
}

void CSkinButton::SetTipText(LPCTSTR lpszText, BOOL bActivate)
{
  if (lpszText == NULL)
    return;
  InitToolTip();
  if (m_ToolTip.m_hWnd == NULL)
    return;
  // The tool is added once, with id 1 and the client area of that moment; later calls only replace
  // its text, which they find by the same id.
  if (m_ToolTip.GetToolCount() == 0) {
    CRect rect;
    GetClientRect(&rect);
    m_ToolTip.AddTool(this, lpszText, &rect, 1);
  }
  m_ToolTip.UpdateTipText(lpszText, this, 1);
  m_ToolTip.Activate(bActivate);
}

BOOL CSkinButton::PreTranslateMessage(MSG* pMsg)
{
  // The tip control sees the button's mouse messages only through this relay, and without them it
  // would not know when to show.
  InitToolTip();
  if (m_ToolTip.m_hWnd != NULL)
    m_ToolTip.RelayEvent(pMsg);
  // A second click in quick succession is another click, not a double click.
  if (pMsg->message == WM_LBUTTONDBLCLK)
    pMsg->message = WM_LBUTTONDOWN;
  return CButton::PreTranslateMessage(pMsg);
}

// ---- Drawing -----------------------------------------------------------------------------------

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  // 1. State of the item.
  if (m_bIsCheckBox)
    m_bIsPressed = (lpDIS->itemState & ODS_SELECTED) != 0 || m_nCheck != 0;
  else
    m_bIsPressed = (lpDIS->itemState & ODS_SELECTED) != 0;
  m_bIsFocused = (lpDIS->itemState & ODS_FOCUS) != 0;
  m_bIsDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;
  CRect itemRect = lpDIS->rcItem;
  pDC->SetBkMode(TRANSPARENT);

  // 2. and 3. Face and frame.
  DrawBackground(pDC, &itemRect);
  if (m_bDrawBorder && (m_bIsPressed || m_bMouseOnButton))
    DrawBorder(pDC, &itemRect);

  // 4. to 6. Image and caption.
  CString title;
  GetWindowText(title);
  // Starts as the whole item; DrawIconImage moves its left edge past the icon, so the icon has to
  // be drawn before the caption.
  CRect captionRect = lpDIS->rcItem;
  BOOL bHasTitle = !title.IsEmpty();
  if (m_csIcons[0].hIcon != NULL)
    DrawIconImage(pDC, bHasTitle, &lpDIS->rcItem, &captionRect, m_bIsPressed, m_bIsDisabled);
  if (bHasTitle)
    DrawCaption(pDC, TRUE, &lpDIS->rcItem, &captionRect, m_bIsPressed, m_bIsDisabled);
}

DWORD CSkinButton::DrawBackground(CDC* pDC, CRect* pRect)
{
  COLORREF color;
  // Hover and pressed share one colour and win over focus, so the focus colour shows only while
  // neither holds.
  if (m_bMouseOnButton || m_bIsPressed)
    color = m_crColors[BTNCLR_HOVER_BACK];
  else if (m_bIsFocused)
    color = m_crColors[BTNCLR_FOCUS_BACK];
  else
    color = m_crColors[BTNCLR_NORMAL_BACK];
  pDC->FillSolidRect(pRect, color);
  return BTNRES_OK;
}

// The flat look has no frame.
DWORD CSkinButton::DrawBorder(CDC*, CRect*) { return BTNRES_OK; }

// Only the left and top of rpImage are meaningful afterwards. In a 100 x 24 item, a 16 x 16 icon
// beside a title gets left 3 and top 4, and the title starts at 3 + 16 = 19; without a title the
// icon is centred at left 42.
void CSkinButton::PrepareImageRect(BOOL bHasTitle, RECT* rpItem, CRect* rpTitle, BOOL bIsPressed, DWORD dwWidth,
                                   DWORD dwHeight, CRect* rpImage) const
{
  CRect item(rpItem);
  rpImage->CopyRect(rpItem);
  if (bHasTitle) {
    rpImage->left += m_nImageMarginX;
    rpTitle->left += (int)dwWidth + m_nImageMarginX;
  } else {
    rpImage->left += (item.Width() - (int)dwWidth) / 2;
  }
  rpImage->top += (item.Height() - (int)dwHeight) / 2;
  if (bIsPressed && !m_bIsCheckBox)
    rpImage->OffsetRect(m_nPressShiftX, m_nPressShiftY);
}

void CSkinButton::DrawIconImage(CDC* pDC, BOOL bHasTitle, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed,
                                BOOL bIsDisabled)
{
  // Slot 1 is the normal icon, slot 0 the one for hover or press. A check box ignores hover and
  // shows slot 0 while checked or held down. An empty slot 1 falls back to slot 0.
  int index = 1;
  if ((m_bIsCheckBox && bIsPressed) || (!m_bIsCheckBox && (bIsPressed || m_bMouseOnButton)) ||
      m_csIcons[1].hIcon == NULL)
    index = 0;
  CRect image;
  PrepareImageRect(bHasTitle, rpItem, rpCaption, bIsPressed, m_csIcons[index].dwWidth, m_csIcons[index].dwHeight,
                   &image);
  ::DrawStateA(pDC->m_hDC, NULL, NULL, (LPARAM)m_csIcons[index].hIcon, 0, image.left, image.top,
               (int)m_csIcons[index].dwWidth, (int)m_csIcons[index].dwHeight,
               DST_ICON | (bIsDisabled ? DSS_DISABLED : DSS_NORMAL));
}

// Bitmap images are never set in this client.
void CSkinButton::DrawBitmapImage(CDC*, BOOL, RECT*, CRect*, BOOL, BOOL) {}

void CSkinButton::DrawCaption(CDC* pDC, BOOL, RECT*, CRect* rpCaption, BOOL bIsPressed, BOOL bIsDisabled)
{
  CString title;
  GetWindowText(title);
  if (bIsPressed && !m_bIsCheckBox)
    rpCaption->OffsetRect(m_nPressShiftX, m_nPressShiftY);
  // Centre the measured text in the caption rectangle.
  CRect centre = *rpCaption;
  // DT_CALCRECT draws nothing; it shrinks the rectangle to the wrapped text. Half of what is left
  // over then centres it: 80 wide with 50 of text moves it 15 to the right.
  pDC->DrawText(title, -1, &centre, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
  centre.OffsetRect((rpCaption->Width() - centre.Width()) / 2, (rpCaption->Height() - centre.Height()) / 2);
  pDC->SetBkMode(TRANSPARENT);
  // Disabled text is drawn twice, a highlight copy one pixel lower right and the shadow colour
  // over it, which makes it look engraved.
  if (bIsDisabled) {
    centre.OffsetRect(1, 1);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    pDC->DrawText(title, -1, &centre, DT_WORDBREAK | DT_CENTER);
    centre.OffsetRect(-1, -1);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
    pDC->DrawText(title, -1, &centre, DT_WORDBREAK | DT_CENTER);
    return;
  }
  pDC->SetTextColor(m_bMouseOnButton || bIsPressed ? m_crColors[BTNCLR_HOVER_TEXT] : m_crColors[BTNCLR_NORMAL_TEXT]);
  pDC->DrawText(title, -1, &centre, DT_WORDBREAK | DT_CENTER);
}

// ---- Hover and other messages --------------------------------------------------------------------

void CSkinButton::CancelHover()
{
  // Repaints only when the hover really ends, so the handlers can call it freely.
  if (m_bIsFlat && m_bMouseOnButton) {
    m_bMouseOnButton = FALSE;
    Invalidate();
  }
}

void CSkinButton::OnMouseMove(UINT nFlags, CPoint point)
{
  Default();
  POINT screen = point;
  ClientToScreen(&screen);
  HWND under = ::WindowFromPoint(screen);
  // A drag that began elsewhere must not light the button up as it passes over.
  if ((nFlags & MK_LBUTTON) && !m_bMouseOnButton)
    return;
  if (!m_bAlwaysTrack) {
    HWND active = ::GetActiveWindow();
    if (active == NULL)
      return;
  }
  // While the button holds the mouse capture it gets moves from outside its area too, so the
  // window under the pointer decides, not the arrival of the message.
  if (under == m_hWnd) {
    if (!m_bMouseOnButton) {
      m_bMouseOnButton = TRUE;
      Invalidate();
      TRACKMOUSEEVENT track{};
      track.cbSize = sizeof(track);
      // A leave request is used up by one WM_MOUSELEAVE, so it is made again each time the hover
      // begins.
      track.dwFlags = TME_LEAVE;
      track.hwndTrack = m_hWnd;
      ::TrackMouseEvent(&track);
    }
  } else {
    CancelHover();
  }
}

LRESULT CSkinButton::OnMouseLeave(WPARAM, LPARAM)
{
  CancelHover();
  return 0;
}

void CSkinButton::OnKillFocus(CWnd*)
{
  Default();
  CancelHover();
}

void CSkinButton::OnCancelMode()
{
  Default();
  CancelHover();
}

void CSkinButton::OnActivate(UINT nState, CWnd*, BOOL)
{
  Default();
  if (nState == WA_INACTIVE)
    CancelHover();
}

void CSkinButton::OnEnable(BOOL bEnable)
{
  Default();
  if (bEnable)
    return;
  if (CWnd* pParent = GetParent()) {
    // A disabled window gets no keyboard input, so the focus moves to the next tab stop, or to the
    // parent when the search finds no other control.
    HWND next = ::GetNextDlgTabItem(pParent->m_hWnd, m_hWnd, FALSE);
    ::SetFocus(next != NULL && next != m_hWnd ? next : pParent->m_hWnd);
  }
  CancelHover();
}

UINT CSkinButton::OnGetDlgCode()
{
  UINT code = (UINT)Default();
  // One kind of push button at a time, so the dialog manager sees only the right one.
  code &= ~(UINT)(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
  return code | (m_bIsDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

BOOL CSkinButton::OnClicked()
{
  SetFocus();
  if (m_bIsCheckBox) {
    m_nCheck = !m_nCheck;
    Invalidate();
  }
  // FALSE lets the parent receive BN_CLICKED as well. The check has been toggled by then, so its
  // handler reads the new state from IsChecked.
  return FALSE;
}

// The empty brush leaves the background alone, since DrawBackground fills the whole item itself.
// It is a stock object and needs no deletion.
HBRUSH CSkinButton::CtlColor(CDC*, UINT) { return (HBRUSH)::GetStockObject(NULL_BRUSH); }

void CSkinButton::OnSysColorChange()
{
  Default();
  // This also replaces colours set with SetFaceColor or ShiftFaceColor, so an owner with its own
  // colours must set them again.
  ResetFaceColors(TRUE);
}

LRESULT CSkinButton::OnSetCheck(WPARAM wParam, LPARAM)
{
  if (m_bIsCheckBox) {
    // The indeterminate state (2) counts as checked, so m_nCheck holds just 0 or 1.
    m_nCheck = (wParam == 1 || wParam == 2) ? 1 : 0;
    Invalidate();
  }
  return 0;
}

LRESULT CSkinButton::OnGetCheck(WPARAM, LPARAM) { return m_nCheck; }

LRESULT CSkinButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
  // The dialog manager moves the default button by sending this message. The wanted type is kept
  // in m_bIsDefault and BS_OWNERDRAW is passed on in its place; otherwise the button would lose
  // its owner-drawn type and DrawItem would no longer be called.
  UINT type = (UINT)wParam & BS_TYPEMASK;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
    m_bIsDefault = type == BS_DEFPUSHBUTTON;
  return DefWindowProc(BM_SETSTYLE, ((UINT)wParam & ~BS_TYPEMASK) | BS_OWNERDRAW, lParam);
}
