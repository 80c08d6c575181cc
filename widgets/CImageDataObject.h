// CImageDataObject: the smallest data object that hands one bitmap to the OLE static-picture
// factory. It lives by its reference count and deletes itself at the last Release; once given
// a medium with fRelease set, it owns the bitmap and frees it then.
#pragma once

#include "win/richole.h"

class CImageDataObject : public IDataObject {
public:
  CImageDataObject() = default;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppvObject) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
  STDMETHODIMP GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
  STDMETHODIMP QueryGetData(FORMATETC* pformatetc) override;
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
  STDMETHODIMP SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
  STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
  STDMETHODIMP DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
  STDMETHODIMP DUnadvise(DWORD dwConnection) override;
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

private:
  virtual ~CImageDataObject() = default;  // only Release deletes

  ULONG m_ulRefCnt = 0;
  BOOL m_bRelease = FALSE;
  STGMEDIUM m_stgmed{};
  FORMATETC m_format{};
};

// Inserts the bitmap at the rich edit control's selection as a static picture. The bitmap
// belongs to the picture afterwards, and is freed here when the insertion fails. S_OK, or the
// result of the step that failed (nothing is inserted then).
HRESULT InsertBitmapObject(IRichEditOle* pRichEditOle, HBITMAP hBitmap);
