// CDC: the class library's drawing context over one HDC. The object deletes a DC it created
// (CreateCompatibleDC) when it goes; Attach/Detach and FromHandle wrap DCs owned elsewhere.
// Select calls answer the object that was selected before, as a temporary wrapper when the
// library has none of its own. CPaintDC, CClientDC and CWindowDC take a window's DC for their
// lifetime (they need the window layer's painting).
#pragma once

#include "afx/CGdiObject.h"
#include "win/user.h"

class CWnd;

class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)

public:
  HDC m_hDC = NULL;
  // Starts NULL like m_hDC; in the MFC scheme this handle serves attribute queries while m_hDC
  // takes the output.
  HDC m_hAttribDC = NULL;

  CDC() = default;
  ~CDC() override;

  operator HDC() const { return m_hDC; }
  // Reads the member directly, so the object pointer must not be null.
  HDC GetSafeHdc() const { return m_hDC; }

  // A temporary wrapper lasts only until the temporary map is cleared, so do not store the
  // pointer.
  static CDC* FromHandle(HDC hDC);
  static void DeleteTempMap();
  BOOL Attach(HDC hDC);
  // The caller takes over responsibility for the handle it gets back.
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();
  int SaveDC();
  // Takes a level answered by SaveDC, or -1 for the latest. After saves 1 and 2, restoring 1
  // discards both.
  BOOL RestoreDC(int nSavedDC);
  int GetDeviceCaps(int nIndex) const;

  // ---- Objects ----
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  // Answers a region type, not the earlier region: GDI clips with a copy, so pRgn may be deleted
  // afterwards.
  int SelectObject(CRgn* pRgn);
  CGdiObject* SelectObject(CGdiObject* pObject);
  HGDIOBJ SelectObject(HGDIOBJ hObject);
  CGdiObject* SelectStockObject(int nIndex);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;

  // ---- Attributes ----
  COLORREF SetTextColor(COLORREF crColor);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF crColor);
  COLORREF GetBkColor() const;
  int SetBkMode(int nBkMode);
  int GetBkMode() const;
  int SetROP2(int nDrawMode);
  int SetStretchBltMode(int nStretchMode);
  UINT SetTextAlign(UINT nFlags);
  int SetTextCharacterExtra(int nCharExtra);
  int SetMapMode(int nMapMode);
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT point);
  CPoint GetViewportOrg() const;
  CPoint OffsetViewportOrg(int nWidth, int nHeight);
  // In MM_TEXT a device position is logical minus window origin plus viewport origin. With window
  // origin 10 and viewport origin 100, logical x 15 lands on 105.
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT point);
  CPoint GetWindowOrg() const;
  CPoint SetBrushOrg(int x, int y);
  // Converts the points in place, overwriting the caller's array.
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
  void DPtoLP(LPRECT lpRect) const;
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
  void LPtoDP(LPRECT lpRect) const;

  // ---- Clipping ----
  int SelectClipRgn(CRgn* pRgn);
  int SelectClipRgn(CRgn* pRgn, int nMode);
  // Can only shrink the clip area. Bracket it with SaveDC and RestoreDC to get the earlier area
  // back.
  int IntersectClipRect(int x1, int y1, int x2, int y2);
  int IntersectClipRect(LPCRECT lpRect);
  int ExcludeClipRect(int x1, int y1, int x2, int y2);
  int ExcludeClipRect(LPCRECT lpRect);
  int OffsetClipRgn(int x, int y);
  int GetClipBox(LPRECT lpRect) const;
  BOOL PtVisible(int x, int y) const;
  BOOL RectVisible(LPCRECT lpRect) const;

  // ---- Lines and shapes ----
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point);
  // Draws up to but not including the end point, then makes it the current position. From (0,0) to
  // (3,0) a one-pixel pen sets x 0, 1 and 2.
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point);
  CPoint GetCurrentPosition() const;
  BOOL Polyline(const POINT* lpPoints, int nCount);
  // Unlike Polyline, joins the last point to the first and fills the inside with the current
  // brush.
  BOOL Polygon(const POINT* lpPoints, int nCount);
  // The right and bottom edges are left out: (0, 0, 10, 5) covers x 0 to 9 and y 0 to 4.
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(LPCRECT lpRect);
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  BOOL RoundRect(LPCRECT lpRect, POINT point);
  BOOL Ellipse(int x1, int y1, int x2, int y2);
  BOOL Ellipse(LPCRECT lpRect);
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush);
  void InvertRect(LPCRECT lpRect);
  // Drawn by XOR, so a second call with the same rectangle removes it.
  void DrawFocusRect(LPCRECT lpRect);
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // lpRect is not const because BF_ADJUST shrinks it to the area inside the edge.
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight);
  BOOL PaintRgn(CRgn* pRgn);
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT point) const;
  COLORREF SetPixel(int x, int y, COLORREF crColor);
  COLORREF SetPixel(POINT point, COLORREF crColor);
  BOOL SetPixelV(int x, int y, COLORREF crColor);

  // ---- Blits ----
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                  DWORD dwRop);
  BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                      int nSrcWidth, int nSrcHeight, UINT clrTransparent);
  // With AC_SRC_ALPHA the source colours must already be multiplied by their alpha: pure red at
  // alpha 128 is stored as red 128.
  BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, BLENDFUNCTION blend);
  // dwMode decides whether pMesh points to GRADIENT_RECT or GRADIENT_TRIANGLE entries;
  // nMeshElements counts entries, not bytes.
  BOOL GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode);

  // ---- Text ----
  BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
  BOOL TextOut(int x, int y, const CString& str);
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths);
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths);
  // A count of -1 means the text is null-terminated. DT_CALCRECT draws nothing and writes the
  // needed size into lpRect.
  int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const;
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
  int GetTextFace(int nCount, LPTSTR lpszFacename) const;

private:
  CGdiObject* select_handle(HGDIOBJ hObject);
};

// The DC of BeginPaint/EndPaint for one WM_PAINT.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)

public:
  // Belongs in a WM_PAINT handler, since BeginPaint also validates the window's update region.
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

protected:
  // Kept because EndPaint needs the window as well as m_ps.
  HWND m_hWnd;
};

// GetDC/ReleaseDC of a window's client area.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)

public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

protected:
  // ReleaseDC needs the window as well as the DC.
  HWND m_hWnd;
};

// GetWindowDC/ReleaseDC of a whole window.
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)

public:
  // The origin is the window's top left corner, frame included, so client coordinates do not fit
  // here.
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

protected:
  HWND m_hWnd;
};
