// The OLE side of the rich edit: static picture objects made from a data object's bitmap, the
// storage stand-ins, and the control's IRichEditOle that puts pictures into the text.
#include <algorithm>
#include <atomic>

#include "RichEdit.h"
#include "plat/commctrl.h"
#include "plat/gdi_surface.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IStorage = {0x0000000B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ILockBytes = {0x0000000A, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IRichEditOle = {0x00020D00, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_StaticDib = {0x00000316, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace plat::commctrl {

namespace ole {

// Registers the classes and RICHED20.DLL in every program that reaches this file (the OLE
// calls are what a program that shows pictures in rich text always links).
[[maybe_unused]] const bool kRegistered = (plat::register_common_controls(), true);

template <class Interface>
class Counted : public Interface {
public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
  ULONG STDMETHODCALLTYPE Release() override
  {
    ULONG left = --m_count;
    if (left == 0)
      delete this;
    return left;
  }

protected:
  virtual ~Counted() = default;
  // Hands out this object for IUnknown and the given interface ids.
  HRESULT query(REFIID riid, void** out, std::initializer_list<const IID*> ids)
  {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<Interface*>(this);
    } else {
      for (const IID* id : ids)
        if (IsEqualIID(riid, *id))
          *out = static_cast<Interface*>(this);
    }
    if (!*out)
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

private:
  std::atomic<ULONG> m_count{1};
};

class LockBytes final : public Counted<ILockBytes> {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
  {
    return query(riid, out, {&IID_ILockBytes});
  }
};

class Storage final : public Counted<IStorage> {
public:
  explicit Storage(ILockBytes* bytes) : m_bytes(bytes) { m_bytes->AddRef(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
  {
    return query(riid, out, {&IID_IStorage});
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }

private:
  ~Storage() override { m_bytes->Release(); }
  ILockBytes* m_bytes;
};

// The picture object: owns its bitmap, keeps its client site.
class StaticPicture final : public Counted<IOleObject> {
public:
  StaticPicture(HBITMAP bitmap, IOleClientSite* site) : m_bitmap(bitmap) { SetClientSite(site); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
  {
    return query(riid, out, {&IID_IOleObject});
  }
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
  {
    if (site)
      site->AddRef();
    if (m_site)
      m_site->Release();
    m_site = site;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override
  {
    if (!out)
      return E_POINTER;
    *out = m_site;
    if (m_site)
      m_site->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override { return SetClientSite(nullptr); }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* out) override
  {
    if (!out)
      return E_POINTER;
    *out = CLSID_StaticDib;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZE* out) override
  {
    if (!out)
      return E_POINTER;
    SIZE size = pixels();
    *out = SIZE{LONG(size.cx * 2540 / 96), LONG(size.cy * 2540 / 96)};
    return S_OK;
  }
  HBITMAP bitmap() const { return m_bitmap; }
  SIZE pixels() const
  {
    BITMAP bm{};
    if (!m_bitmap || !GetObject(m_bitmap, sizeof bm, &bm))
      return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
  }

private:
  ~StaticPicture() override
  {
    if (m_site)
      m_site->Release();
    if (m_bitmap)
      DeleteObject(m_bitmap);
  }
  HBITMAP m_bitmap;
  IOleClientSite* m_site = nullptr;
};

class ClientSite final : public Counted<IOleClientSite> {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
  {
    return query(riid, out, {&IID_IOleClientSite});
  }
  HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
};

HBITMAP copy_bitmap(HBITMAP source)
{
  BITMAP bm{};
  if (!source || !GetObject(source, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return nullptr;
  HBITMAP copy = plat::create_surface_bitmap(bm.bmWidth, bm.bmHeight);
  if (!copy)
    return nullptr;
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  HGDIOBJ old_from = SelectObject(from, source), old_to = SelectObject(to, copy);
  BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
  SelectObject(from, old_from);
  SelectObject(to, old_to);
  DeleteDC(from);
  DeleteDC(to);
  return copy;
}

}  // namespace ole

using namespace ole;

// The control's IRichEditOle. It outlives the window when a caller still holds it; then every
// call fails with E_UNEXPECTED.
class RichOle final : public Counted<IRichEditOle> {
public:
  explicit RichOle(RichState* state) : m_state(state) {}
  void detach() { m_state = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
  {
    return query(riid, out, {&IID_IRichEditOle});
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override
  {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (!m_state)
      return E_UNEXPECTED;
    *out = new ClientSite;
    return S_OK;
  }
  LONG STDMETHODCALLTYPE GetObjectCount() override
  {
    if (!m_state)
      return 0;
    LONG count = 0;
    for (const Unit& unit : m_state->units)
      count += unit.code == kPicture;
    return count;
  }
  LONG STDMETHODCALLTYPE GetLinkCount() override { return 0; }
  HRESULT STDMETHODCALLTYPE GetObject(LONG iob, REOBJECT* out, DWORD flags) override
  {
    if (!m_state)
      return E_UNEXPECTED;
    if (!out)
      return E_INVALIDARG;
    LONG seen = 0;
    for (int cp = 0; cp < text_length(*m_state); ++cp) {
      const Unit& unit = m_state->units[size_t(cp)];
      if (unit.code != kPicture)
        continue;
      bool wanted = iob == REO_IOB_USE_CP      ? cp == out->cp
                    : iob == REO_IOB_SELECTION ? cp == selection_min(*m_state)
                                               : seen == iob;
      ++seen;
      if (!wanted || unit.picture < 0)
        continue;
      const Picture& picture = m_state->pictures[size_t(unit.picture)];
      out->cp = cp;
      out->clsid = CLSID_StaticDib;
      out->poleobj = nullptr;
      out->pstg = nullptr;
      out->polesite = nullptr;
      if ((flags & REO_GETOBJ_POLEOBJ) && picture.object) {
        out->poleobj = picture.object;
        picture.object->AddRef();
      }
      out->sizel = SIZE{LONG(picture.width * 2540 / 96), LONG(picture.height * 2540 / 96)};
      out->dvaspect = DVASPECT_CONTENT;
      out->dwFlags = 0;
      return S_OK;
    }
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE InsertObject(REOBJECT* in) override
  {
    if (!m_state)
      return E_UNEXPECTED;
    HBITMAP bitmap = nullptr;
    SIZE size{};
    if (!in || !in->poleobj || !picture_of(in->poleobj, &bitmap, &size))
      return E_INVALIDARG;
    RichState& s = *m_state;
    if (in->sizel.cx > 0 && in->sizel.cy > 0)
      size = SIZE{LONG(in->sizel.cx * 96 / 2540), LONG(in->sizel.cy * 96 / 2540)};
    Picture picture;
    picture.object = in->poleobj;
    picture.object->AddRef();
    picture.bitmap = bitmap;
    picture.width = std::max<LONG>(1, size.cx);
    picture.height = std::max<LONG>(1, size.cy);
    s.pictures.push_back(picture);
    Unit unit;
    unit.code = kPicture;
    unit.format = insertion_format(s);
    unit.picture = int32_t(s.pictures.size() - 1);
    int from = in->cp == REO_CP_SELECTION ? selection_min(s) : clamp_cp(s, in->cp);
    int to = in->cp == REO_CP_SELECTION ? selection_max(s) : from;
    replace_range(s, from, to, {unit});
    InvalidateRect(s.hwnd, nullptr, TRUE);
    s.scroll_bar_dirty = true;
    update_caret(s);
    if (s.event_mask & ENM_CHANGE)
      SendMessageA(GetParent(s.hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(s.hwnd), EN_CHANGE),
                   reinterpret_cast<LPARAM>(s.hwnd));
    return S_OK;
  }

private:
  RichState* m_state;
};

bool picture_of(IOleObject* object, HBITMAP* bitmap, SIZE* size)
{
  auto* picture = dynamic_cast<StaticPicture*>(object);
  if (!picture)
    return false;
  *bitmap = picture->bitmap();
  *size = picture->pixels();
  return true;
}

IRichEditOle* ole_interface(RichState& s)
{
  if (!s.ole)
    s.ole = new RichOle(&s);  // the window's own reference
  s.ole->AddRef();
  return s.ole;
}

void detach_ole(RichState& s)
{
  if (!s.ole)
    return;
  s.ole->detach();
  s.ole->Release();
  s.ole = nullptr;
}

void release_picture(Picture& picture)
{
  if (picture.object)
    picture.object->Release();
  picture = Picture{};
}

}  // namespace plat::commctrl

using namespace plat::commctrl;

HRESULT WINAPI CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL, ILockBytes** pplkbyt)
{
  plat::register_common_controls();
  if (!pplkbyt)
    return E_POINTER;
  *pplkbyt = nullptr;
  if (hGlobal)
    return E_INVALIDARG;
  *pplkbyt = new LockBytes;
  return S_OK;
}

HRESULT WINAPI StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD, DWORD reserved, IStorage** ppstgOpen)
{
  if (!ppstgOpen)
    return E_POINTER;
  *ppstgOpen = nullptr;
  if (!plkbyt || reserved)
    return E_INVALIDARG;
  *ppstgOpen = new Storage(plkbyt);
  return S_OK;
}

HRESULT WINAPI OleCreateStaticFromData(IDataObject* pSrcDataObj, REFIID iid, DWORD renderopt, FORMATETC* pFormatEtc,
                                       IOleClientSite* pClientSite, IStorage*, void** ppvObj)
{
  plat::register_common_controls();
  if (!ppvObj)
    return E_POINTER;
  *ppvObj = nullptr;
  if (!pSrcDataObj)
    return E_INVALIDARG;
  if (!IsEqualIID(iid, IID_IOleObject) && !IsEqualIID(iid, IID_IUnknown))
    return E_NOINTERFACE;
  if (renderopt != OLERENDER_FORMAT && renderopt != OLERENDER_DRAW)
    return E_INVALIDARG;
  FORMATETC format{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
  if (pFormatEtc && renderopt == OLERENDER_FORMAT) {
    if (pFormatEtc->cfFormat != CF_BITMAP)
      return DV_E_FORMATETC;
    if (!(pFormatEtc->tymed & TYMED_GDI))
      return DV_E_TYMED;
    format = *pFormatEtc;
  }
  STGMEDIUM medium{};
  HRESULT hr = pSrcDataObj->GetData(&format, &medium);
  if (FAILED(hr))
    return hr;
  if (medium.tymed != TYMED_GDI || !medium.hBitmap) {
    ReleaseStgMedium(&medium);
    return DV_E_TYMED;
  }
  // A medium with a release owner stays the owner's: the picture keeps a copy.
  HBITMAP bitmap = medium.pUnkForRelease ? copy_bitmap(medium.hBitmap) : medium.hBitmap;
  if (medium.pUnkForRelease)
    ReleaseStgMedium(&medium);
  if (!bitmap)
    return E_OUTOFMEMORY;
  *ppvObj = static_cast<IOleObject*>(new StaticPicture(bitmap, pClientSite));
  return S_OK;
}

HRESULT WINAPI OleSetContainedObject(IUnknown* pUnknown, BOOL) { return pUnknown ? S_OK : E_INVALIDARG; }

HANDLE WINAPI OleDuplicateData(HANDLE hSrc, CLIPFORMAT cfFormat, UINT)
{
  if (cfFormat != CF_BITMAP)
    return nullptr;
  return copy_bitmap(static_cast<HBITMAP>(hSrc));
}

void WINAPI ReleaseStgMedium(STGMEDIUM* pmedium)
{
  if (!pmedium)
    return;
  if (pmedium->pUnkForRelease) {
    pmedium->pUnkForRelease->Release();
  } else if (pmedium->tymed == TYMED_GDI && pmedium->hBitmap) {
    DeleteObject(pmedium->hBitmap);
  }
  pmedium->tymed = TYMED_NULL;
  pmedium->hBitmap = nullptr;
  pmedium->pUnkForRelease = nullptr;
}
