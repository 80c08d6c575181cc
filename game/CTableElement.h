// CTableElement: the base of the table pane's painted elements (seat board, game state box,
// card board). Its helpers find the table pane, give its size, turn server chairs into screen
// seats and back, and give the fixed sizes of the seat plates. Beside it: two drawing helpers
// that copy a picture leaving out one key colour. UI thread only.
#pragma once

#include "afx/afxwin.h"

class CCardBoard;
class CSeatBoard;

// What the painted elements need of the table pane. The table pane answers it; the elements
// find it through the table locator (the frame's table pane getter).
class CTableHost {
public:
  virtual ~CTableHost() = default;
  virtual CWnd* GetTableWnd() = 0;
  virtual int GetViewWidth() = 0;
  virtual int GetViewHeight() = 0;
  // The background and the pane's own pictures under the rectangle.
  virtual void DrawExtras(CDC* pDC, const CRect& rect) = 0;
  virtual void StartTurnClock() = 0;
  virtual CCardBoard* GetCardBoard() = 0;
  virtual CSeatBoard* GetSeatBoard() = 0;
  // The parts of the pane's picture that partial repaints put back where they meet.
  virtual void DrawChatBubble(CDC* pDC, int nSeat)
  {
    (void)pDC;
    (void)nSeat;
  }
  virtual void DrawTrusteePicture(CDC* pDC) { (void)pDC; }
  // What the enter request asks of the pane.
  virtual void InitIdleSeconds() {}
  virtual void HideSeatButtons() {}
  virtual void SetReadyMarks() {}
};

// How the elements find the table pane; NULL when there is none.
using TableLocator = CTableHost* (*)();
void SetTableLocator(TableLocator locator);

class CTableElement {
public:
  CTableElement() = default;
  virtual ~CTableElement();

  static CTableHost* GetTableView();
  static int GetTableWidth();
  static int GetTableHeight();

  // Screen seats: 0 left (own + 1), 1 top (own + 2), 2 right (own + 3), 3 bottom (own).
  static int ChairToSeat(int nChair);
  static int SeatToChair(int nSeat);
  static int PrevChair(int nChair);
  // The two seats on the other axis; FALSE for a value outside 0..3.
  static BOOL GetCrossSeats(int nSeat, int* pnFirst, int* pnSecond);
  static int SeatFontIndex(int nValue);

  static int GetPlateLength() { return 229; }
  static int GetPlateThickness() { return 24; }
  static int GetSideShift();
  static int GetPlateGap() { return 10; }
};

// Copies the source area (stretched onto width x height when the sizes differ) leaving the
// destination alone wherever the copied pixel is exactly the key colour.
BOOL DrawTransparent(CDC* pDest, int x, int y, int nWidth, int nHeight, CDC* pSrc, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, COLORREF crKey);
BOOL DrawTransparentBitmap(CDC* pDest, int x, int y, int nWidth, int nHeight, HBITMAP hBitmap, int xSrc, int ySrc,
                           int nSrcWidth, int nSrcHeight, COLORREF crKey);
// A bitmap's size; 0 x 0 for NULL.
CSize GetBitmapSize(HBITMAP hBitmap);
