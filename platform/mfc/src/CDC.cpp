/*
 * Wraps a device context handle in an object and forwards drawing, clipping, coordinate and text
 * calls to GDI. Per-thread maps link a handle either to the object that owns it, entered by
 * Attach, or to a temporary wrapper made by FromHandle. Detach undoes the ownership, and both
 * DeleteDC and the destructor go through it before the handle is destroyed. Output uses m_hDC
 * while text measurement uses m_hAttribDC; Attach, Detach and FromHandle set the two together.
 * Selecting a pen, brush, font or bitmap through its wrapper returns a wrapper for the object it
 * replaced, so the caller can select that one back.
 */
#include "AfxState.h"
#include "afx/afxwin.h"

IMPLEMENT_DYNCREATE(CDC, CObject)

using plat::afx::thread_state;

// Any handle still held is deleted, so a wrapper that does not own its handle must have m_hDC
// cleared before it is destroyed. Detach runs first, which removes the map entry that points at
// this object.
CDC::~CDC()
{
  if (m_hDC != NULL)
    ::DeleteDC(Detach());
}

// The owning object is preferred, then an existing temporary wrapper, and only then is a new one
// made, so repeated calls give the same pointer while the entry lasts. A temporary result must not
// be kept: a later Attach of the same handle deletes it.
CDC* CDC::FromHandle(HDC hDC)
{
  if (hDC == NULL)
    return nullptr;
  auto& state = thread_state();
  auto owned = state.permanent_dcs.find(hDC);
  if (owned != state.permanent_dcs.end())
    return owned->second;
  auto& temps = state.temporary_dcs;
  auto it = temps.find(hDC);
  if (it != temps.end())
    return it->second;
  CDC* dc = new CDC;
  dc->m_hDC = dc->m_hAttribDC = hDC;
  temps.emplace(hDC, dc);
  return dc;
}

void CDC::DeleteTempMap() { plat::afx::delete_temporary_gdi(thread_state()); }

BOOL CDC::Attach(HDC hDC)
{
  // Attaching over a held handle would overwrite the only copy this object has, so call Detach or
  // DeleteDC first.
  ASSERT(m_hDC == NULL);
  // Lets a failed create call be passed straight in, as CreateCompatibleDC does, and come out as
  // FALSE.
  if (hDC == NULL)
    return FALSE;
  auto& state = thread_state();
  auto temp = state.temporary_dcs.find(hDC);
  if (temp != state.temporary_dcs.end()) {
    // Without this the destructor of the temporary wrapper would call ::DeleteDC on the very
    // handle being attached.
    temp->second->m_hDC = temp->second->m_hAttribDC = NULL;
    delete temp->second;
    state.temporary_dcs.erase(temp);
  }
  state.permanent_dcs[hDC] = this;
  m_hDC = m_hAttribDC = hDC;
  return TRUE;
}

// Gives up ownership without deleting the device context; the caller is then responsible for the
// returned handle, which is NULL if none was held.
HDC CDC::Detach()
{
  HDC hDC = m_hDC;
  if (hDC != NULL) {
    // An object destroyed during static destruction can outlive the thread's maps, in which case
    // there is no entry left to remove.
    if (auto* state = plat::afx::thread_state_if_alive()) {
      auto it = state->permanent_dcs.find(hDC);
      // Attach overwrites an existing entry, so the handle may by now be mapped to another object,
      // whose entry must stay.
      if (it != state->permanent_dcs.end() && it->second == this)
        state->permanent_dcs.erase(it);
    }
  }
  m_hDC = m_hAttribDC = NULL;
  return hDC;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : NULL)); }

BOOL CDC::DeleteDC()
{
  if (m_hDC == NULL)
    return FALSE;
  // Detach leaves this object empty, so the destructor will not delete the handle a second time.
  return ::DeleteDC(Detach());
}

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

// Common path for the typed overloads. A null result means either that nothing was selected,
// because the handle was NULL, or that GDI refused it; otherwise it is the wrapper of the object
// that was replaced.
CGdiObject* CDC::select_handle(HGDIOBJ hObject)
{
  if (hObject == NULL)
    return nullptr;
  HGDIOBJ old = ::SelectObject(m_hDC, hObject);
  if (old == NULL || old == HGDI_ERROR)
    return nullptr;
  return CGdiObject::FromHandle(old);
}

// The cast rests on GDI returning an object of the same kind as the one selected, here the
// previous pen. A null pPen leaves the current pen in place.
CPen* CDC::SelectObject(CPen* pPen) { return static_cast<CPen*>(select_handle(pPen ? pPen->m_hObject : NULL)); }
CBrush* CDC::SelectObject(CBrush* pBrush)
{
  return static_cast<CBrush*>(select_handle(pBrush ? pBrush->m_hObject : NULL));
}
CFont* CDC::SelectObject(CFont* pFont) { return static_cast<CFont*>(select_handle(pFont ? pFont->m_hObject : NULL)); }
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
  return static_cast<CBitmap*>(select_handle(pBitmap ? pBitmap->m_hObject : NULL));
}
// Regions go round select_handle because GDI returns a region type code here, not the previous
// object. A null region removes the clipping.
int CDC::SelectObject(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : NULL); }
CGdiObject* CDC::SelectObject(CGdiObject* pObject) { return select_handle(pObject ? pObject->m_hObject : NULL); }
// The raw handle form creates no wrapper and does not filter the result, so the caller sees NULL
// or HGDI_ERROR directly.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
CGdiObject* CDC::SelectStockObject(int nIndex) { return select_handle(::GetStockObject(nIndex)); }

CPen* CDC::GetCurrentPen() const
{
  return static_cast<CPen*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const
{
  return static_cast<CBrush*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const
{
  return static_cast<CFont*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const
{
  return static_cast<CBitmap*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
int CDC::SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
int CDC::SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
UINT CDC::SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
int CDC::SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }
int CDC::SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }

CPoint CDC::SetViewportOrg(int x, int y)
{
  // Zeroed so that a failed call returns (0, 0) instead of uninitialised values; the other getters
  // and setters that return a point do the same.
  POINT old{};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
CPoint CDC::GetViewportOrg() const
{
  POINT point{};
  ::GetViewportOrgEx(m_hDC, &point);
  return point;
}
// Returns the origin from before the move, not the new one, so passing the result to
// SetViewportOrg undoes the offset.
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
  POINT old{};
  ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
  return old;
}
CPoint CDC::SetWindowOrg(int x, int y)
{
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
CPoint CDC::GetWindowOrg() const
{
  POINT point{};
  ::GetWindowOrgEx(m_hDC, &point);
  return point;
}
CPoint CDC::SetBrushOrg(int x, int y)
{
  POINT old{};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}
void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
// A RECT is laid out as two POINTs, left/top and right/bottom, so both corners convert in one
// call. A mapping that flips an axis can leave top greater than bottom.
void CDC::DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
void CDC::LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }

int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : NULL); }
int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
  return ::ExtSelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : NULL, nMode);
}
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
// The rectangle overloads that unpack r read its fields directly, so r must not be null.
int CDC::IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

CPoint CDC::MoveTo(int x, int y)
{
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::MoveTo(POINT point) { return MoveTo(point.x, point.y); }
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::LineTo(POINT point) { return ::LineTo(m_hDC, point.x, point.y); }
CPoint CDC::GetCurrentPosition() const
{
  POINT point{};
  ::GetCurrentPositionEx(m_hDC, &point);
  return point;
}
BOOL CDC::Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
BOOL CDC::Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
  return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}
BOOL CDC::RoundRect(LPCRECT r, POINT point)
{
  return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, point.x, point.y);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
// A null brush reaches GDI as NULL instead of being dereferenced here.
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, pBrush ? (HBRUSH)*pBrush : NULL); }
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, pBrush ? (HBRUSH)*pBrush : NULL); }
void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }

// Needs no brush, and puts the previous background colour back so later text output is not
// affected.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
  // An opaque empty text run paints the rectangle in the background colour, as the library does.
  COLORREF old = ::SetBkColor(m_hDC, clr);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, NULL, 0, NULL);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
  // Sizes become edges, so x 10 with cx 5 spans 10 to 15, right edge excluded. A negative size
  // gives swapped edges, which Draw3dRect uses on purpose.
  RECT rect{x, y, x + cx, y + cy};
  FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
}

// Paints a one-pixel frame inside the rectangle. For x 10, y 20, cx 100, cy 50 the top line covers
// columns 10 to 108 and the left line rows 20 to 68, which leaves the shared corners to the second
// colour. The right line starts at 110 with width -1 and so fills column 109; the bottom line
// starts at 70 with height -1 and fills row 69.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
// Unlike FillRect, both the region and the brush are dereferenced, so neither may be null.
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) { return ::FillRgn(m_hDC, (HRGN)pRgn->m_hObject, (HBRUSH)*pBrush); }
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
{
  return ::FrameRgn(m_hDC, (HRGN)pRgn->m_hObject, (HBRUSH)*pBrush, nWidth, nHeight);
}
BOOL CDC::PaintRgn(CRgn* pRgn) { return ::PaintRgn(m_hDC, (HRGN)pRgn->m_hObject); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT point) const { return ::GetPixel(m_hDC, point.x, point.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
COLORREF CDC::SetPixel(POINT point, COLORREF crColor) { return ::SetPixel(m_hDC, point.x, point.y, crColor); }
BOOL CDC::SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
  return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
  // A null source becomes NULL, which suits only raster operations that read no source pixels.
  return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : NULL, xSrc, ySrc, dwRop);
}
BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
  return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : NULL, xSrc, ySrc, nSrcWidth, nSrcHeight,
                      dwRop);
}
BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, UINT clrTransparent)
{
  return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC ? pSrcDC->m_hDC : NULL, xSrc, ySrc,
                          nSrcWidth, nSrcHeight, clrTransparent);
}
BOOL CDC::AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend)
{
  return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC ? pSrcDC->m_hDC : NULL, xSrc, ySrc,
                      nSrcWidth, nSrcHeight, blend);
}
BOOL CDC::GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode)
{
  return ::GradientFill(m_hDC, pVertices, nVertices, pMesh, nMeshElements, dwMode);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount) { return ::TextOut(m_hDC, x, y, lpszString, nCount); }
// The length comes from the string object, so the text is not cut at an embedded null character.
BOOL CDC::TextOut(int x, int y, const CString& str) { return ::TextOut(m_hDC, x, y, (LPCTSTR)str, str.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths)
{
  return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths)
{
  return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, (LPCTSTR)str, (UINT)str.GetLength(), lpDxWidths);
}
// The rectangle is not const because DT_CALCRECT makes GDI write the measured bounds into it
// instead of drawing.
int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
  return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}
int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
  return ::DrawText(m_hDC, (LPCTSTR)str, str.GetLength(), lpRect, nFormat);
}
// Measures with the font selected in m_hAttribDC, so select the font before calling. A failed call
// returns a zero size.
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
  SIZE size{};
  ::GetTextExtentPoint32(m_hAttribDC, lpszString, nCount, &size);
  return size;
}
CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent((LPCTSTR)str, str.GetLength()); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetrics(m_hAttribDC, lpMetrics); }
int CDC::GetTextFace(int nCount, LPTSTR lpszFacename) const { return ::GetTextFace(m_hAttribDC, nCount, lpszFacename); }
