/*
 * Drives the popup's life from two window timers. Show creates a window of zero height and starts
 * the slide timer; SlideUp raises the top edge until it hands over to the hold timer, whose tick
 * restarts the slide with m_bRising off, so that SlideDown lowers the edge and destroys the
 * window. The open count and the first-time flags are shared by all popups.
 */
#include "widgets/CNoticePopup.h"

int CNoticePopup::s_nOpenCount = 0;
BOOL CNoticePopup::s_bFirstShowingHalf = TRUE;
BOOL CNoticePopup::s_bFirstHidingTwoThirds = TRUE;
BOOL CNoticePopup::s_bFirstHidingHalf = TRUE;

BEGIN_MESSAGE_MAP(CNoticePopup, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CNoticePopup::CNoticePopup()
{
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  m_rcWorkArea = work;
  // With a work area ending at 1920 and two popups open this gives 1920 - 20 - 250 = 1650; the
  // default width of 240 leaves 10 pixels to the popup's right.
  m_nLeft = m_rcWorkArea.right - 10 * s_nOpenCount - 250;
}

BOOL CNoticePopup::Show(UINT nIDTemplate, CWnd* pWndFront)
{
  int bottom = m_rcWorkArea.bottom;
  m_rcWindow.SetRect(m_nLeft, bottom, m_nLeft + m_nWidth, bottom);
  m_painter.m_nDirection = CGradientPainter::TopToBottom;
  m_painter.SetPegs(3, m_crBack, m_crBack, m_crFade);
  m_bRising = TRUE;

  BOOL created = Create(nIDTemplate, CWnd::FromHandle(::GetDesktopWindow()));
  if (!created)
    return FALSE;
  if (pWndFront && ::IsWindow(pWndFront->GetSafeHwnd()))
    pWndFront->SetForegroundWindow();
  SetTimer(TIMER_POPUP_SLIDE, 20, NULL);
  ++s_nOpenCount;
  return created;
}

void CNoticePopup::StartHide()
{
  KillTimer(TIMER_POPUP_HOLD);
  SetTimer(TIMER_POPUP_SLIDE, 20, NULL);
  m_bRising = FALSE;
}

BOOL CNoticePopup::OnInitDialog()
{
  CDialog::OnInitDialog();
  return TRUE;
}

void CNoticePopup::PostNcDestroy()
{
  --s_nOpenCount;
  delete this;
}

void CNoticePopup::Place()
{
  MoveWindow(&m_rcWindow);
  ShowWindow(SW_SHOWNOACTIVATE);
}

BOOL CNoticePopup::SlideUp()
{
  // 1-2. The slide ends on the tick that would reach the full height, without moving.
  m_rcWindow.top -= 5;
  // At height 120, ticks 1 to 23 raise the popup to 115 pixels; tick 24 ends the slide.
  if (m_rcWindow.top <= m_rcWindow.bottom - m_nHeight) {
    KillTimer(TIMER_POPUP_SLIDE);
    SetTimer(TIMER_POPUP_HOLD, m_nShowTime, NULL);
    OnFullyShown();
    return FALSE;
  }
  // 3.
  if (s_bFirstShowingHalf && 2 * m_rcWindow.Height() >= m_nHeight) {
    s_bFirstShowingHalf = FALSE;
    OnShowingHalf();
  }
  // 4.
  Place();
  return TRUE;
}

BOOL CNoticePopup::SlideDown()
{
  m_rcWindow.top += 5;
  if (m_rcWindow.top >= m_rcWindow.bottom) {
    KillTimer(TIMER_POPUP_SLIDE);
    DestroyWindow();  // deletes this
    return FALSE;
  }
  int visible = m_rcWindow.Height();
  // The products avoid integer division: at height 120 this first holds at 80 visible pixels, and
  // the half test at 60.
  if (s_bFirstHidingTwoThirds && 3 * visible <= 2 * m_nHeight) {
    s_bFirstHidingTwoThirds = FALSE;
    OnHidingTwoThirds();
  }
  if (s_bFirstHidingHalf && 2 * visible <= m_nHeight) {
    s_bFirstHidingHalf = FALSE;
    OnHidingHalf();
  }
  Place();
  return TRUE;
}

void CNoticePopup::OnTimer(UINT nIDEvent)
{
  if (nIDEvent == TIMER_POPUP_SLIDE) {
    // After FALSE from SlideDown the object is already deleted, so no member may be touched.
    if (!(m_bRising ? SlideUp() : SlideDown()))
      return;
  } else if (nIDEvent == TIMER_POPUP_HOLD) {
    KillTimer(TIMER_POPUP_HOLD);
    SetTimer(TIMER_POPUP_SLIDE, 20, NULL);
    m_bRising = FALSE;
  }
  Default();
}

void CNoticePopup::PaintBackground(CDC* pDC) { m_painter.Draw(pDC, 0, 0, m_nWidth, m_rcWindow.Height(), 0, -1, 0); }

void CNoticePopup::OnPaint()
{
  CPaintDC dc(this);
  PaintBackground(&dc);
}

BOOL CNoticePopup::OnEraseBkgnd(CDC* pDC)
{
  PaintBackground(pDC);
  return TRUE;
}

HBRUSH CNoticePopup::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
