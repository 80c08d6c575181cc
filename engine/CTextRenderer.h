// The resource manager's text renderer: a memory device context with a 300 x 300 32-bit
// top-down DIB section (colour table starting with white), black background and white text, a
// font slot and a list of text lines. Nothing in this client draws text with it; it is made and
// destroyed with the manager.
#pragma once

#include <list>
#include <string>

#include "win/base.h"
#include "win/kernel.h"

class CTextRenderer {
public:
  CTextRenderer();
  ~CTextRenderer();

  // Deletes any previous context and bitmap and makes new ones; a section that cannot be made
  // is logged and reported with the last-error box, and the renderer stays without a bitmap.
  void Create();
  void Destroy();
  void ClearLines();

  HDC GetDC() const { return m_hDC; }
  HBITMAP GetBitmap() const { return m_hBitmap; }
  const BYTE* GetData() const { return m_pData; }

private:
  HDC m_hDC = NULL;
  HBITMAP m_hBitmap = NULL;
  HGDIOBJ m_hOldBitmap = NULL;
  BYTE* m_pData = nullptr;
  int m_nCount = 150 * 2 * 300;
  HFONT m_hFont = NULL;
  DWORD m_nColour = 0xFF7D327D;
  DWORD m_aWords[2] = {};
  std::list<std::string> m_lines;
  int m_nLine = -1;
  CRITICAL_SECTION m_lock;
};
