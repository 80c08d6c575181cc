/*
 * Draws a row of colour bands that fade from a peak towards the background and rotate on a timer.
 * SetColors computes the fade and its brushes; each timer tick then shifts the band colours by one
 * place, rebuilds the brushes and paints at once. The colours in m_crBands are the state and the
 * brushes are derived from them, so a change to the bands must be followed by make_brushes.
 */
#include "framework/CWaitBarCtrl.h"

#include "afx/CDC.h"

namespace {

// A COLORREF keeps red in the lowest byte, so shifts of 0, 8 and 16 give red, green and blue.
int channel(COLORREF c, int shift) { return int((c >> shift) & 0xFF); }

// (a - b) / n rounded to the nearest integer, halves away from zero.
int rounded_step(int a, int b, int n)
{
  int d = a - b;
  // Adding n before dividing by 2n does the rounding on whole numbers: 0 - 255 over 3 gives (510 +
  // 3) / 6 = 85, returned as -85.
  int q = (2 * (d < 0 ? -d : d) + n) / (2 * n);
  return d < 0 ? -q : q;
}

// One step from the value towards the background's, never past it.
int step_channel(int value, int step, int background)
{
  // Rounded steps can overshoot: from 5 to 0 in three steps of 2 the values run 5, 3, 1 and then
  // -1, which is held at 0.
  int next = value - step;
  if (step > 0 && next < background)
    next = background;
  if (step < 0 && next > background)
    next = background;
  return next < 0 ? 0 : next > 255 ? 255 : next;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWaitBarCtrl, CStatic)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CWaitBarCtrl::CWaitBarCtrl()
{
  for (int i = 0; i < WAIT_BAR_BANDS; i++) {
    m_crBands[i] = 0;
    // Null handles let make_brushes and the destructor tell which brushes exist.
    m_hBrushes[i] = NULL;
  }
  m_crForeground = 0;
  m_crBackground = RGB(255, 255, 255);
  m_nPainter = 1;
  m_nDirection = 1;
  m_nPeak = 3;
  m_nStepRed = m_nStepGreen = m_nStepBlue = 0;
}

CWaitBarCtrl::~CWaitBarCtrl()
{
  for (HBRUSH& brush : m_hBrushes) {
    if (brush)
      DeleteObject(brush);
    brush = NULL;
  }
}

void CWaitBarCtrl::SetColors(COLORREF foreground, COLORREF background)
{
  m_crForeground = foreground;
  m_crBackground = background;
  // The gradient comes first because the brushes are made from its colours. Nothing is repainted
  // here; the new colours appear with the next paint.
  make_gradient();
  make_brushes();
}

void CWaitBarCtrl::make_gradient()
{
  // m_nPeak is the divisor and an index into the bands, so it must be above 0 and below
  // WAIT_BAR_BANDS.
  m_nStepRed = rounded_step(channel(m_crForeground, 0), channel(m_crBackground, 0), m_nPeak);
  m_nStepGreen = rounded_step(channel(m_crForeground, 8), channel(m_crBackground, 8), m_nPeak);
  m_nStepBlue = rounded_step(channel(m_crForeground, 16), channel(m_crBackground, 16), m_nPeak);
  auto step = [this](COLORREF c) {
    return RGB(step_channel(channel(c, 0), m_nStepRed, channel(m_crBackground, 0)),
               step_channel(channel(c, 8), m_nStepGreen, channel(m_crBackground, 8)),
               step_channel(channel(c, 16), m_nStepBlue, channel(m_crBackground, 16)));
  };
  m_crBands[m_nPeak] = m_crForeground;
  // Works outwards from the peak, each band taking its colour from the neighbour nearer to it.
  // Black on white with the peak at 3 gives grey levels 85, 170 and 255 for bands 2, 1 and 0.
  for (int i = m_nPeak - 1; i >= 0; i--)
    m_crBands[i] = step(m_crBands[i + 1]);
  for (int i = m_nPeak + 1; i < WAIT_BAR_BANDS; i++)
    m_crBands[i] = step(m_crBands[i - 1]);
}

void CWaitBarCtrl::make_brushes()
{
  for (int i = 0; i < WAIT_BAR_BANDS; i++) {
    // This runs on each tick, so without the deletion every step would leak a full set of GDI
    // brushes.
    if (m_hBrushes[i])
      DeleteObject(m_hBrushes[i]);
    m_hBrushes[i] = CreateSolidBrush(m_crBands[i]);
  }
}

void CWaitBarCtrl::StartAnimation(UINT milliseconds)
{
  if (!m_hWnd)
    return;
  // Stopping first means that a repeated call restarts the interval with the new length.
  KillTimer(WAIT_BAR_TIMER);
  SetTimer(WAIT_BAR_TIMER, milliseconds, NULL);
}

void CWaitBarCtrl::StopAnimation()
{
  if (m_hWnd)
    KillTimer(WAIT_BAR_TIMER);
}

void CWaitBarCtrl::Step()
{
  // The shifted row is built in a copy, since moving in place would overwrite colours still to be
  // read. Adding WAIT_BAR_BANDS - 1 steps back by one without a negative remainder.
  COLORREF bands[WAIT_BAR_BANDS];
  for (int i = 0; i < WAIT_BAR_BANDS; i++) {
    // To the right: the last becomes the first; direction 0 turns the other way.
    int from = m_nDirection ? (i + WAIT_BAR_BANDS - 1) % WAIT_BAR_BANDS : (i + 1) % WAIT_BAR_BANDS;
    bands[i] = m_crBands[from];
  }
  for (int i = 0; i < WAIT_BAR_BANDS; i++)
    m_crBands[i] = bands[i];
  make_brushes();
}

void CWaitBarCtrl::OnTimer(UINT nIDEvent)
{
  if (nIDEvent != WAIT_BAR_TIMER) {
    CStatic::OnTimer(nIDEvent);
    return;
  }
  Step();
  // Paints straight to the window instead of waiting for a WM_PAINT.
  PaintBar();
}

void CWaitBarCtrl::paint_bands(HDC hdc, const RECT& rect)
{
  HBRUSH background = CreateSolidBrush(m_crBackground);
  FillRect(hdc, &rect, background);
  DeleteObject(background);
  int width = rect.right - rect.left;
  int band = width / WAIT_BAR_BANDS;
  for (int i = 0; i < WAIT_BAR_BANDS; i++) {
    // The last band runs to the right edge and takes up the pixels lost in the integer division.
    RECT r = {rect.left + i * band, rect.top, i == WAIT_BAR_BANDS - 1 ? rect.right : rect.left + (i + 1) * band,
              rect.bottom};
    if (m_hBrushes[i])
      FillRect(hdc, &r, m_hBrushes[i]);
  }
}

void CWaitBarCtrl::PaintBar(CDC* pDC)
{
  if (!m_hWnd)
    return;
  RECT rect;
  GetClientRect(&rect);
  // Both painters draw the same bands.
  if (pDC) {
    paint_bands(pDC->GetSafeHdc(), rect);
    return;
  }
  CClientDC dc(this);
  paint_bands(dc.GetSafeHdc(), rect);
}

void CWaitBarCtrl::OnPaint()
{
  CPaintDC dc(this);
  PaintBar(&dc);
}

// Erasing is skipped because paint_bands fills the whole client area itself; a separate erase
// would flicker.
BOOL CWaitBarCtrl::OnEraseBkgnd(CDC*) { return TRUE; }
