/*
 * Wraps a bitmap as a COM data object and uses it to place a static picture in a rich edit
 * control. InsertBitmapObject gives the object its bitmap through SetData and passes it to OLE,
 * which can fetch copies through GetData; the resulting picture goes into the control with its
 * client site and storage. Lifetime hangs on the reference count: the last Release frees an owned
 * medium, then the object itself.
 */
#include "widgets/CImageDataObject.h"

#include <cassert>

#include "win/gdi.h"

STDMETHODIMP CImageDataObject::QueryInterface(REFIID riid, void** ppvObject)
{
  if (!ppvObject)
    return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
    *ppvObject = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CImageDataObject::AddRef() { return ++m_ulRefCnt; }

STDMETHODIMP_(ULONG) CImageDataObject::Release()
{
  assert(m_ulRefCnt > 0);
  // The count is kept in a local because the member is gone once the object has deleted itself.
  ULONG count = --m_ulRefCnt;
  if (count == 0) {
    if (m_bRelease)
      ReleaseStgMedium(&m_stgmed);
    delete this;
  }
  return count;
}

STDMETHODIMP CImageDataObject::GetData(FORMATETC*, STGMEDIUM* pmedium)
{
  if (!pmedium)
    return E_POINTER;
  // The caller gets a copy of its own and, as pUnkForRelease is null, frees it with
  // ReleaseStgMedium. The requested format is not looked at, so SetData must have stored a bitmap
  // before.
  HANDLE copy = OleDuplicateData(m_stgmed.hBitmap, CF_BITMAP, 0);
  if (!copy)
    return E_HANDLE;
  pmedium->tymed = TYMED_GDI;
  pmedium->hBitmap = static_cast<HBITMAP>(copy);
  pmedium->pUnkForRelease = nullptr;
  return S_OK;
}

STDMETHODIMP CImageDataObject::SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease)
{
  if (!pformatetc || !pmedium)
    return E_POINTER;
  // A second medium replaces an owned first one, which would otherwise be lost.
  if (m_bRelease)
    ReleaseStgMedium(&m_stgmed);
  m_format = *pformatetc;
  // The handle is stored as it is, not duplicated: with fRelease FALSE the caller must keep the
  // medium alive for as long as this object may use it.
  m_stgmed = *pmedium;
  m_bRelease = fRelease;
  return S_OK;
}

STDMETHODIMP CImageDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
STDMETHODIMP CImageDataObject::QueryGetData(FORMATETC*) { return E_NOTIMPL; }
STDMETHODIMP CImageDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
STDMETHODIMP CImageDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }
STDMETHODIMP CImageDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP CImageDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }
STDMETHODIMP CImageDataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

// Takes over hBitmap on every path, failures included, so the caller must not delete it
// afterwards.
HRESULT InsertBitmapObject(IRichEditOle* pRichEditOle, HBITMAP hBitmap)
{
  if (!pRichEditOle || !hBitmap) {
    if (hBitmap)
      DeleteObject(hBitmap);
    return E_POINTER;
  }

  // 1-2. The data object owns the bitmap from here on; its last release frees it.
  CImageDataObject* imageData = new CImageDataObject;
  IDataObject* dataObject = nullptr;
  // This takes the one reference the function itself holds; the Release at the end gives it back.
  imageData->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&dataObject));
  FORMATETC format{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
  STGMEDIUM medium{};
  medium.tymed = TYMED_GDI;
  medium.hBitmap = hBitmap;
  medium.pUnkForRelease = nullptr;
  dataObject->SetData(&format, &medium, TRUE);

  // 3-4. Client site and a storage for the object.
  IOleClientSite* clientSite = nullptr;
  IStorage* storage = nullptr;
  IOleObject* oleObject = nullptr;
  // From here on hr carries the first failure past the remaining steps to the common releases,
  // where pointers never filled are still null.
  HRESULT hr = pRichEditOle->GetClientSite(&clientSite);
  if (SUCCEEDED(hr)) {
    ILockBytes* lockBytes = nullptr;
    hr = CreateILockBytesOnHGlobal(NULL, TRUE, &lockBytes);
    if (SUCCEEDED(hr)) {
      hr = StgCreateDocfileOnILockBytes(lockBytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, &storage);
      // The storage holds its own reference to the bytes.
      lockBytes->Release();
    }
  }

  // 5-6. The static picture, inserted at the selection.
  if (SUCCEEDED(hr))
    hr = OleCreateStaticFromData(dataObject, IID_IOleObject, OLERENDER_FORMAT, &format, clientSite, storage,
                                 reinterpret_cast<void**>(&oleObject));
  if (SUCCEEDED(hr)) {
    OleSetContainedObject(oleObject, TRUE);
    CLSID clsid{};
    hr = oleObject->GetUserClassID(&clsid);
    if (SUCCEEDED(hr)) {
      REOBJECT reobject{};
      reobject.cbStruct = sizeof reobject;
      reobject.cp = REO_CP_SELECTION;
      reobject.clsid = clsid;
      reobject.poleobj = oleObject;
      reobject.pstg = storage;
      reobject.polesite = clientSite;
      // A size of 0,0 leaves the extent to the object.
      reobject.sizel = SIZEL{0, 0};
      reobject.dvaspect = DVASPECT_CONTENT;
      reobject.dwFlags = 0;
      reobject.dwUser = 0;
      hr = pRichEditOle->InsertObject(&reobject);
    }
  }

  // 7. Everything but the inserted object goes; the data object takes the bitmap with it.
  if (oleObject)
    oleObject->Release();
  if (clientSite)
    clientSite->Release();
  if (storage)
    storage->Release();
  dataObject->Release();
  return hr;
}
