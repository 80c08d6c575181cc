// The image list object: ownership of the handle and the handle map of attached objects.
#include "afx/CImageList.h"

#include <map>
#include <memory>
#include <mutex>

#include "afx/afxwin.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

// Function-local static, built on first use, so an image list created during another file's static
// initialisation still finds a working lock.
std::mutex& attached_lock()
{
  static std::mutex lock;
  return lock;
}

// Maps a handle to the object that attached it. One map serves the whole process, so callers hold
// attached_lock() around each lookup or change.
std::map<HIMAGELIST, CImageList*>& attached()
{
  static std::map<HIMAGELIST, CImageList*> map;
  return map;
}

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

// Gives back the object that attached the handle, otherwise this thread's wrapper for it. Repeated
// calls on one thread return the same wrapper, while another thread gets its own. NULL yields
// nullptr.
CImageList* CImageList::FromHandle(HIMAGELIST hImageList)
{
  if (hImageList == NULL)
    return nullptr;
  {
    std::lock_guard lock(attached_lock());
    auto it = attached().find(hImageList);
    if (it != attached().end())
      return it->second;
  }
  // Wrappers of lists nobody attached: they own nothing and live as long as the thread.
  struct Wrapper : CImageList {
    // Runs before ~CImageList, whose DeleteImageList then sees NULL and leaves the borrowed list
    // alone.
    ~Wrapper() override { m_hImageList = NULL; }
  };
  thread_local std::map<HIMAGELIST, std::unique_ptr<Wrapper>> temporary;
  auto& slot = temporary[hImageList];
  if (!slot) {
    slot = std::make_unique<Wrapper>();
    slot->m_hImageList = hImageList;
  }
  return slot.get();
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
  ASSERT(m_hImageList == NULL);
  if (hImageList == NULL)
    return FALSE;
  m_hImageList = hImageList;
  std::lock_guard lock(attached_lock());
  // A later Attach of the same handle by another object replaces this entry.
  attached()[hImageList] = this;
  return TRUE;
}

HIMAGELIST CImageList::Detach()
{
  HIMAGELIST hImageList = m_hImageList;
  if (hImageList != NULL) {
    std::lock_guard lock(attached_lock());
    auto it = attached().find(hImageList);
    // Erases the entry only if it still names this object, because another one may have attached
    // the handle since.
    if (it != attached().end() && it->second == this)
      attached().erase(it);
  }
  m_hImageList = NULL;
  return hImageList;
}

BOOL CImageList::DeleteImageList()
{
  if (m_hImageList == NULL)
    return FALSE;
  // Detach takes the handle out of the map first, so FromHandle cannot return this object for a
  // destroyed list.
  return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

// Builds the list from a bitmap strip whose height becomes the image height. A 64x16 bitmap with
// cx 16 gives four 16x16 images. CLR_NONE means no mask.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
  CBitmap bitmap;
  if (!bitmap.Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(nBitmapID))))
    return FALSE;
  BITMAP info{};
  bitmap.GetBitmap(&info);
  if (cx <= 0 || !Create(cx, info.bmHeight, crMask != CLR_NONE ? ILC_MASK | ILC_COLOR32 : ILC_COLOR32, 0, nGrow))
    return FALSE;
  int added = crMask != CLR_NONE ? Add(&bitmap, crMask) : Add(&bitmap, (CBitmap*)nullptr);
  if (added < 0) {
    // Drops the empty list, so a failed call leaves no handle attached.
    DeleteImageList();
    return FALSE;
  }
  return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
  if (pbmImage == nullptr)
    return -1;
  return ImageList_Add(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(),
                       pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : NULL);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
  if (pbmImage == nullptr)
    return -1;
  return ImageList_AddMasked(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
  if (pbmImage == nullptr)
    return FALSE;
  return ImageList_Replace(m_hImageList, nImage, (HBITMAP)pbmImage->GetSafeHandle(),
                           pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : NULL);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
  if (pDC == nullptr)
    return FALSE;
  return ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle)
{
  if (pDC == nullptr)
    return FALSE;
  return ImageList_DrawEx(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
}
