// The drawing objects of the class library: CGdiObject owns one GDI handle (deleted with the
// object unless detached); CPen, CBrush, CFont, CBitmap and CRgn add their creation calls.
// FromHandle answers the object that holds the handle (on this thread), else a temporary
// wrapper of the right class, deleted when the thread goes idle (the handle is left alone).
#pragma once

#include "afx/afx.h"
#include "win/gdi.h"

// Gives GDI handles typed C++ objects. The handle lives in one field of the base class, and the
// derived classes add no data, only creation calls, typed conversions and typed readers. An object
// starts empty, gets its handle from a creation call or Attach, and gives it up through Detach or
// DeleteObject. The typed FromHandle functions share the base lookup and merely cast its result.
class CDC;

class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)

public:
  // NULL while the object holds nothing. A direct write bypasses Attach and Detach, so whoever
  // does it must keep the ownership straight.
  HGDIOBJ m_hObject = NULL;

  CGdiObject() = default;
  ~CGdiObject() override;

  // Lends the handle without passing ownership: the value goes stale once this object deletes it.
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  static CGdiObject* FromHandle(HGDIOBJ hObject);
  // Ends the temporary wrappers from FromHandle, so keep the handle rather than such a pointer
  // across messages.
  static void DeleteTempMap();
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int nCount, LPVOID lpObject) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int nIndex);
  // Compares handles, not contents: two empty objects are equal, while two separately made fonts
  // with the same settings can differ.
  BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
  BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)

public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  // The cast is unchecked, so hPen must really be a pen; a brush's handle would yield a CPen
  // pointer to an object of another class.
  static CPen* FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
  operator HPEN() const { return (HPEN)m_hObject; }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen);
  int GetLogPen(LOGPEN* pLogPen) { return GetObject(sizeof(LOGPEN), pLogPen); }
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)

public:
  CBrush() = default;
  // Explicit because COLORREF is a plain integer, which could otherwise turn into a brush silently
  // wherever a CBrush is expected.
  explicit CBrush(COLORREF crColor);
  CBrush(int nIndex, COLORREF crColor);
  static CBrush* FromHandle(HBRUSH hBrush) { return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush)); }
  operator HBRUSH() const { return (HBRUSH)m_hObject; }
  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
  // Naming the class inside the parameter list also declares it, as CBitmap is defined only
  // further down.
  BOOL CreatePatternBrush(class CBitmap* pBitmap);
  int GetLogBrush(LOGBRUSH* pLogBrush) { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)

public:
  static CFont* FromHandle(HFONT hFont) { return static_cast<CFont*>(CGdiObject::FromHandle(hFont)); }
  operator HFONT() const { return (HFONT)m_hObject; }
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
  // Height in tenths of a point at 96 pixels per inch (or pDC's LOGPIXELSY).
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = NULL);
  // Reads lfHeight in tenths of a point: 90 means 9 points, which is 12 pixels at 96 pixels per
  // inch.
  BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = NULL);
  int GetLogFont(LOGFONT* pLogFont) { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)

public:
  static CBitmap* FromHandle(HBITMAP hBitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap)); }
  operator HBITMAP() const { return (HBITMAP)m_hObject; }
  // A bitmap resource of the program, by name or id.
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  // The id travels in the low 16 bits of the pointer, so it must not exceed 65535.
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
  // Pass the DC of a window or screen for a colour bitmap; a fresh memory DC holds a monochrome
  // one, and the result would match that.
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
  CSize GetBitmapDimension() const;
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)

public:
  static CRgn* FromHandle(HRGN hRgn) { return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn)); }
  operator HRGN() const { return (HRGN)m_hObject; }
  // The right and bottom edges are outside the region: 0, 0, 10, 10 covers pixels 0 to 9 each way.
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
  BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
  // x3 and y3 are the width and height of the ellipse that rounds the corners, not a third point.
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
  BOOL CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode);
  BOOL CreateFromData(const void* lpXForm, int nCount, const RGNDATA* pRgnData);
  // Reshapes the region already held, so one of the creation calls has to come first.
  void SetRectRgn(int x1, int y1, int x2, int y2);
  void SetRectRgn(LPCRECT lpRect);
  // The result replaces this object's region, which must already exist; the return value tells the
  // kind of region, with ERROR (0) for failure.
  int CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode);
  int CopyRgn(CRgn* pRgnSrc);
  BOOL EqualRgn(CRgn* pRgn) const;
  int OffsetRgn(int x, int y);
  int OffsetRgn(POINT point);
  int GetRgnBox(LPRECT lpRect) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  BOOL RectInRegion(LPCRECT lpRect) const;
  int GetRegionData(LPRGNDATA lpRgnData, int nCount) const;
};
