/*
 * Builds and tears down an off-screen drawing surface. Create makes a memory device context,
 * selects a bitmap whose pixels can be read directly through m_pData, and sets the text colours;
 * Destroy undoes this in reverse. The text lines are separate state with their own lock.
 */
#include "engine/CTextRenderer.h"

#include <cstring>

#include "engine/EngineUtil.h"
#include "win/gdi.h"

CTextRenderer::CTextRenderer() { InitializeCriticalSection(&m_lock); }

CTextRenderer::~CTextRenderer()
{
  // ClearLines enters the critical section, so it must run before the section is deleted.
  Destroy();
  ClearLines();
  DeleteCriticalSection(&m_lock);
}

void CTextRenderer::Create()
{
  // A bitmap cannot be deleted while a device context holds it, so the original one is selected
  // back first.
  if (m_hDC) {
    if (m_hOldBitmap)
      SelectObject(m_hDC, m_hOldBitmap);
    DeleteDC(m_hDC);
    m_hDC = NULL;
  }
  if (m_hBitmap) {
    DeleteObject(m_hBitmap);
    m_hBitmap = NULL;
  }
  m_pData = nullptr;
  m_hOldBitmap = NULL;

  m_hDC = CreateCompatibleDC(NULL);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info;
  std::memset(&info, 0, sizeof(info));
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 300;
  info.header.biHeight = -300;  // top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = 32;
  info.header.biCompression = BI_RGB;
  info.colours[0].rgbRed = info.colours[0].rgbGreen = info.colours[0].rgbBlue = 0xFF;
  void* pBits = nullptr;
  m_hBitmap = CreateDIBSection(m_hDC, (const BITMAPINFO*)&info, DIB_RGB_COLORS, &pBits, NULL, 0);
  m_pData = (BYTE*)pBits;
  if (!m_hBitmap || !m_pData) {
    WriteLogLine("字体创建错误，m_hBitmap==NULL||m_data==NULL");
    ShowLastErrorBox("字体创建");
    return;
  }
  m_hOldBitmap = SelectObject(m_hDC, m_hBitmap);
  SetBkColor(m_hDC, RGB(0, 0, 0));
  SetTextColor(m_hDC, RGB(255, 255, 255));
}

void CTextRenderer::Destroy()
{
  if (m_hFont) {
    // The stock font takes the slot's place in the context, because a selected font must not be
    // deleted either.
    if (m_hDC)
      SelectObject(m_hDC, GetStockObject(SYSTEM_FONT));
    DeleteObject(m_hFont);
    m_hFont = NULL;
  }
  if (m_hDC && m_hOldBitmap)
    SelectObject(m_hDC, m_hOldBitmap);
  m_hOldBitmap = NULL;
  if (m_hBitmap) {
    DeleteObject(m_hBitmap);
    m_hBitmap = NULL;
  }
  if (m_hDC) {
    DeleteDC(m_hDC);
    m_hDC = NULL;
  }
  m_pData = nullptr;
}

void CTextRenderer::ClearLines()
{
  EnterCriticalSection(&m_lock);
  m_lines.clear();
  m_nLine = -1;
  LeaveCriticalSection(&m_lock);
}
