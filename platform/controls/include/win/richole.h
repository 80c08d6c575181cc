// Pictures in the rich edit control: the OLE calls by which a program puts a bitmap into the
// text as a static picture object, reduced to what that takes.
//
// The way in is the Windows one:
//   1. the program's own IDataObject holds the bitmap (FORMATETC CF_BITMAP / TYMED_GDI);
//   2. CreateILockBytesOnHGlobal and StgCreateDocfileOnILockBytes make a storage (here an empty
//      object with a reference count: nothing is ever written to it);
//   3. OleCreateStaticFromData asks the data object for the bitmap (IDataObject::GetData) and
//      makes the static picture object, which owns the bitmap it got;
//   4. IRichEditOle::InsertObject (the control's interface from EM_GETOLEINTERFACE) puts the
//      object at a character position (REO_CP_SELECTION: replacing the selection), where it
//      is one character; a size of 0 x 0 shows the bitmap at its own size.
// The interfaces below keep the Windows method names, argument types and order, but carry
// only the methods that path uses (IOleObject, IOleClientSite, IStorage and ILockBytes are
// thinner than on Windows). Reference counting follows COM: every interface handed out has
// one reference for the receiver, who releases it.
//
// UI thread only, like the control.
#pragma once

#include "win/richedit.h"

#define STDMETHODCALLTYPE
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE

typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
inline bool IsEqualGUID(const GUID& a, const GUID& b)
{
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         __builtin_memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif
#ifndef E_HANDLE
#define E_HANDLE ((HRESULT)0x80070006L)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#endif
#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_TYMED ((HRESULT)0x80040069L)
#define OLE_E_BLANK ((HRESULT)0x80040007L)

typedef WORD CLIPFORMAT;
#ifndef CF_TEXT
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DIB 8
#endif

#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4

#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define TYMED_GDI 16
#define TYMED_MFPICT 32
#define TYMED_ENHMF 64

#define OLERENDER_NONE 0
#define OLERENDER_DRAW 1
#define OLERENDER_FORMAT 2
#define OLERENDER_ASIS 3

#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_CREATE 0x00001000L
#define STGM_DELETEONRELEASE 0x04000000L

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
  ~IUnknown() = default;  // objects go by Release
};
typedef IUnknown* LPUNKNOWN;

struct DVTARGETDEVICE;
struct IEnumFORMATETC;
struct IAdviseSink;
struct IEnumSTATDATA;

typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
} FORMATETC, *LPFORMATETC;

typedef struct tagSTGMEDIUM {
  DWORD tymed;
  union {
    HBITMAP hBitmap;
    HGLOBAL hGlobal;
    LPSTR lpszFileName;
    void* pstm;
    void* pstg;
  };
  IUnknown* pUnkForRelease;  // NULL: the receiver owns the medium
} STGMEDIUM, *LPSTGMEDIUM;

struct IDataObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
  virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                            DWORD* pdwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
};
typedef IDataObject* LPDATAOBJECT;

struct ILockBytes : IUnknown {};
typedef ILockBytes* LPLOCKBYTES;

struct IStorage : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
};
typedef IStorage* LPSTORAGE;

struct IOleClientSite : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SaveObject() = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowObject() = 0;
};
typedef IOleClientSite* LPOLECLIENTSITE;

struct IOleObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZE* psizel) = 0;  // HIMETRIC
};
typedef IOleObject* LPOLEOBJECT;

#define REO_CP_SELECTION ((LONG)-1L)
#define REO_IOB_SELECTION ((LONG)-1L)
#define REO_IOB_USE_CP ((LONG)-2L)

#define REO_NULL 0x00000000L
#define REO_READWRITEMASK 0x0000003FL
#define REO_DONTNEEDPALETTE 0x00000020L
#define REO_BLANK 0x00000010L
#define REO_DYNAMICSIZE 0x00000008L
#define REO_INVERTEDSELECT 0x00000004L
#define REO_BELOWBASELINE 0x00000002L
#define REO_RESIZABLE 0x00000001L

#define REO_GETOBJ_NO_INTERFACES 0x00000000L
#define REO_GETOBJ_POLEOBJ 0x00000001L
#define REO_GETOBJ_PSTG 0x00000002L
#define REO_GETOBJ_POLESITE 0x00000004L
#define REO_GETOBJ_ALL_INTERFACES 0x00000007L

typedef SIZE SIZEL;

typedef struct _reobject {
  DWORD cbStruct;
  LONG cp;  // REO_CP_SELECTION: at the selection
  CLSID clsid;
  IOleObject* poleobj;
  IStorage* pstg;
  IOleClientSite* polesite;
  SIZEL sizel;  // HIMETRIC; 0 x 0: the picture's own size
  DWORD dvaspect;
  DWORD dwFlags;
  DWORD dwUser;
} REOBJECT;

struct IRichEditOle : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** lplpolesite) = 0;
  virtual LONG STDMETHODCALLTYPE GetObjectCount() = 0;
  virtual LONG STDMETHODCALLTYPE GetLinkCount() = 0;
  // iob: the object's index in text order, or REO_IOB_USE_CP with lpreobject->cp.
  virtual HRESULT STDMETHODCALLTYPE GetObject(LONG iob, REOBJECT* lpreobject, DWORD dwFlags) = 0;
  // Only static picture objects from OleCreateStaticFromData can be shown: anything else is
  // refused with E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE InsertObject(REOBJECT* lpreobject) = 0;
};
typedef IRichEditOle* LPRICHEDITOLE;

extern const IID IID_IUnknown;
extern const IID IID_IDataObject;
extern const IID IID_IOleObject;
extern const IID IID_IOleClientSite;
extern const IID IID_IStorage;
extern const IID IID_ILockBytes;
extern const IID IID_IRichEditOle;
// The class id that the static picture objects answer from GetUserClassID.
extern const CLSID CLSID_StaticDib;

// hGlobal must be NULL (the bytes are never used). S_OK with one reference.
HRESULT WINAPI CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt);
HRESULT WINAPI StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
// renderopt OLERENDER_FORMAT or OLERENDER_DRAW with CF_BITMAP / TYMED_GDI; the data object's
// GetData must hand out a bitmap the object may keep (pUnkForRelease NULL), else the bitmap is
// copied. riid IID_IOleObject or IID_IUnknown.
HRESULT WINAPI OleCreateStaticFromData(IDataObject* pSrcDataObj, REFIID iid, DWORD renderopt, FORMATETC* pFormatEtc,
                                       IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj);
HRESULT WINAPI OleSetContainedObject(IUnknown* pUnknown, BOOL fContained);
// CF_BITMAP: a new bitmap with the same pixels; NULL for other formats.
HANDLE WINAPI OleDuplicateData(HANDLE hSrc, CLIPFORMAT cfFormat, UINT uiFlags);
// Deletes the bitmap of a TYMED_GDI medium (or releases pUnkForRelease when set).
void WINAPI ReleaseStgMedium(STGMEDIUM* pmedium);
