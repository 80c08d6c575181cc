/*
 * Ties C++ wrapper objects to GDI handles through two maps kept in the state that thread_state()
 * returns. The permanent map records which object owns a handle, and the temporary map holds
 * throwaway wrappers that FromHandle makes for handles without a registered owner. Creation
 * methods pass the new handle straight to Attach, so a failed GDI call comes back as FALSE and a
 * successful one makes the wrapper the owner. Detach gives up ownership without destroying
 * anything, while DeleteObject and the destructor detach first and then destroy the handle.
 */
#include "AfxState.h"
#include "afx/afxwin.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

using plat::afx::thread_state;

namespace plat::afx {

void delete_temporary_gdi(ThreadState& state)
{
  // The map is moved to a local before the deletions, so destructors that run below see an empty
  // map in the state and cannot disturb the iteration. The clear() gives the moved-from map a
  // definite empty state.
  auto objects = std::move(state.temporary_gdi);
  state.temporary_gdi.clear();
  for (auto& [handle, object] : objects) {
    // Temporary wrappers do not own their handles. With the member NULL, the destructor's
    // DeleteObject returns early and the GDI object survives.
    object->m_hObject = NULL;
    delete object;
  }
  auto dcs = std::move(state.temporary_dcs);
  state.temporary_dcs.clear();
  for (auto& [handle, dc] : dcs) {
    dc->m_hDC = NULL;
    dc->m_hAttribDC = NULL;
    delete dc;
  }
}

}  // namespace plat::afx

// Destroying an attached wrapper destroys its GDI object too. Call Detach first if the handle has
// to outlive the wrapper.
CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
  if (hObject == NULL)
    return nullptr;
  auto& state = thread_state();
  // The owner is looked up first, so a handle created through a wrapper maps back to that same
  // object instead of gaining a second one.
  auto owned = state.permanent_gdi.find(hObject);
  if (owned != state.permanent_gdi.end())
    return owned->second;
  auto& temps = state.temporary_gdi;
  auto it = temps.find(hObject);
  if (it != temps.end())
    return it->second;
  // One temporary of the right class, so that casts to CFont* or CBitmap* hold.
  CGdiObject* object;
  switch (::GetObjectType(hObject)) {
  case OBJ_PEN:
    object = new CPen;
    break;
  case OBJ_BRUSH:
    object = new CBrush;
    break;
  case OBJ_FONT:
    object = new CFont;
    break;
  case OBJ_BITMAP:
    object = new CBitmap;
    break;
  case OBJ_REGION:
    object = new CRgn;
    break;
  // Other kinds, such as palettes, get a plain CGdiObject.
  default:
    object = new CGdiObject;
    break;
  }
  // The handle is stored directly rather than through Attach, which would register this wrapper as
  // the owner. The returned pointer lasts until DeleteTempMap runs or another object attaches the
  // same handle.
  object->m_hObject = hObject;
  temps.emplace(hObject, object);
  return object;
}

void CGdiObject::DeleteTempMap() { plat::afx::delete_temporary_gdi(thread_state()); }

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
  ASSERT(m_hObject == NULL);
  if (hObject == NULL)
    return FALSE;
  auto& state = thread_state();
  // A temporary wrapper of the same handle gives way to its owner.
  auto temp = state.temporary_gdi.find(hObject);
  if (temp != state.temporary_gdi.end()) {
    // Cleared before the delete so that the temporary's destructor does not destroy the handle
    // being attached.
    temp->second->m_hObject = NULL;
    delete temp->second;
    state.temporary_gdi.erase(temp);
  }
  // A later Attach of the same handle replaces the earlier entry, which is why Detach compares the
  // pointer before it erases.
  state.permanent_gdi[hObject] = this;
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
  HGDIOBJ hObject = m_hObject;
  if (hObject != NULL) {
    // A wrapper can be destroyed after the thread state has gone. The map step is then skipped,
    // but the handle is still returned and can be deleted.
    if (auto* state = plat::afx::thread_state_if_alive()) {
      auto it = state->permanent_gdi.find(hObject);
      if (it != state->permanent_gdi.end() && it->second == this)
        state->permanent_gdi.erase(it);
    }
  }
  m_hObject = NULL;
  return hObject;
}

BOOL CGdiObject::DeleteObject()
{
  if (m_hObject == NULL)
    return FALSE;
  // Detach runs first so that the map entry is gone before GDI frees the handle value, which it
  // may reuse for a new object.
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
UINT CGdiObject::GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }

BOOL CGdiObject::CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

// A constructor cannot return the result of Attach, so a failed creation shows up as a NULL
// m_hObject.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }

CBrush::CBrush(COLORREF crColor) { Attach(::CreateSolidBrush(crColor)); }
CBrush::CBrush(int nIndex, COLORREF crColor) { Attach(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
  // A null bitmap gives FALSE without calling GDI.
  return pBitmap && Attach(::CreatePatternBrush((HBITMAP)pBitmap->GetSafeHandle()));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
  return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                             nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
  LOGFONT logFont{};
  logFont.lfCharSet = DEFAULT_CHARSET;
  // The size is in tenths of a point, so 120 means 12 points. It travels in lfHeight unconverted
  // until CreatePointFontIndirect turns it into pixels.
  logFont.lfHeight = nPointSize;
  if (lpszFaceName)
    lstrcpynA(logFont.lfFaceName, lpszFaceName, LF_FACESIZE);
  return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
  // Works on a copy, leaving the caller's structure in tenths of a point. At 96 dpi a height of
  // 110 gives (110 * 96 + 360) / 720 = 15, stored as -15; the negative sign asks GDI for character
  // height rather than cell height. Without a usable DC, 96 dpi is assumed.
  LOGFONT logFont = *lpLogFont;
  int dpi = 96;
  if (pDC && pDC->GetSafeHdc())
    dpi = pDC->GetDeviceCaps(LOGPIXELSY);
  // Tenths of a point to a character height in pixels, rounded.
  logFont.lfHeight = -(int)((lpLogFont->lfHeight * dpi + 360) / 720);
  return CreateFontIndirect(&logFont);
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
  return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
  // The format follows the DC, so a fresh memory DC, which holds a monochrome bitmap, yields a
  // monochrome result.
  return pDC && Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
  return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}
CSize CBitmap::GetBitmapDimension() const
{
  // The size is read from the bitmap itself, in pixels, and is (0, 0) when GDI cannot describe the
  // handle.
  BITMAP bm{};
  if (!::GetObject(m_hObject, sizeof bm, &bm))
    return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}
DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
{
  return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)dwCount, lpBits);
}
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
  return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, dwCount, lpBits);
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
  return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
BOOL CRgn::CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode)
{
  return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
}
BOOL CRgn::CreateFromData(const void* lpXForm, int nCount, const RGNDATA* pRgnData)
{
  return Attach(::ExtCreateRegion(lpXForm, (DWORD)nCount, pRgnData));
}
// Changes the region already held and creates none, so one of the Create methods must have
// succeeded before.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT lpRect)
{
  ::SetRectRgn((HRGN)m_hObject, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}
int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode)
{
  // The result overwrites this object's existing region, which may also be one of the sources. The
  // return value is GDI's region type, or ERROR on failure.
  return ::CombineRgn((HRGN)m_hObject, pRgn1 ? (HRGN)pRgn1->m_hObject : NULL, pRgn2 ? (HRGN)pRgn2->m_hObject : NULL,
                      nCombineMode);
}
int CRgn::CopyRgn(CRgn* pRgnSrc) { return ::CombineRgn((HRGN)m_hObject, (HRGN)pRgnSrc->m_hObject, NULL, RGN_COPY); }
BOOL CRgn::EqualRgn(CRgn* pRgn) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)pRgn->m_hObject); }
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
int CRgn::OffsetRgn(POINT point) { return ::OffsetRgn((HRGN)m_hObject, point.x, point.y); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return ::PtInRegion((HRGN)m_hObject, point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion((HRGN)m_hObject, lpRect); }
int CRgn::GetRegionData(LPRGNDATA lpRgnData, int nCount) const
{
  // A null buffer makes GDI return the number of bytes needed, so callers can ask for the size
  // first and the data second.
  return (int)::GetRegionData((HRGN)m_hObject, (DWORD)nCount, lpRgnData);
}
