#include "widgets/COffscreenDC.h"

#include <cassert>

namespace {
constexpr int kRasterPrinter = 2;  // TECHNOLOGY of a printer context
}

COffscreenDC::COffscreenDC(CDC* pDC, const CRect& rect) : m_pDC(pDC), m_rect(rect)
{
  assert(pDC != nullptr);
  m_bMemDC = pDC->GetDeviceCaps(TECHNOLOGY) != kRasterPrinter;
  if (m_bMemDC && CreateCompatibleDC(pDC) && m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height())) {
    m_pOldBitmap = SelectObject(&m_bitmap);
    SetWindowOrg(m_rect.left, m_rect.top);
    return;
  }
  // Printing, or no memory for the bitmap: draw on the target itself.
  if (m_hDC != NULL)
    DeleteDC();
  m_bMemDC = FALSE;
  m_hDC = pDC->m_hDC;
  m_hAttribDC = pDC->m_hAttribDC;
}

COffscreenDC::~COffscreenDC()
{
  if (m_bMemDC) {
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_pOldBitmap);
  } else {
    // Borrowed handles: not ours to delete.
    m_hDC = NULL;
    m_hAttribDC = NULL;
  }
  m_bitmap.DeleteObject();
}
