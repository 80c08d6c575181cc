// COffscreenDC: a drawing context that collects drawing for one rectangle of a target context
// in a memory bitmap and copies it to the target in one blit when it goes out of scope. Drawing
// uses the target's coordinates. On a printing context it draws straight to the target. It
// lives for one drawing operation; the target must outlive it.
#pragma once

#include "afx/afxwin.h"

class COffscreenDC : public CDC {
public:
  COffscreenDC(CDC* pDC, const CRect& rect);
  ~COffscreenDC() override;
  COffscreenDC(const COffscreenDC&) = delete;
  COffscreenDC& operator=(const COffscreenDC&) = delete;

  COffscreenDC* operator->() { return this; }
  operator COffscreenDC*() { return this; }

private:
  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap = nullptr;
  CDC* m_pDC;
  CRect m_rect;
  BOOL m_bMemDC;
};
