// CGameFormView: the base of every pane of the main window. A form view from the pane's dialog
// template that reaches its application, shows, hides and redraws itself as the skin expects,
// lets its one-pixel border spill over its splitter cell, and tells derived panes whether their
// size really changed. UI thread only.
#pragma once

#include "afx/CGdiObject.h"
#include "afx/CView.h"
#include "win/richole.h"

class CGameApp;
class COffscreenDC;

// Owns one COM interface pointer: released when the holder goes.
struct ComHolder {
  ComHolder() = default;
  virtual ~ComHolder()
  {
    if (m_pInterface)
      m_pInterface->Release();
    m_pInterface = nullptr;
    m_dwReserved[0] = m_dwReserved[1] = m_dwReserved[2] = m_dwReserved[3] = 0;
  }
  ComHolder(const ComHolder&) = delete;
  ComHolder& operator=(const ComHolder&) = delete;

  IUnknown* m_pInterface = nullptr;
  DWORD m_dwReserved[4] = {};
};

class CGameFormView : public CFormView {
  DECLARE_DYNAMIC(CGameFormView)

public:
  ~CGameFormView() override;

  void DoDataExchange(CDataExchange* pDX) override;

  // ---- Virtual operations, in slot order ----
  // A hiding command tells the skin library first.
  virtual void ShowPane(int nCmdShow);
  // Erases and repaints the whole client area at once.
  virtual void RedrawPane();
  virtual CGameApp* GetApp();

protected:
  explicit CGameFormView(UINT nIDTemplate);

  // TRUE only when both sides are non-zero and differ from the recorded size, which then
  // becomes the new one. Derived panes call it first and lay out only on TRUE.
  afx_msg BOOL OnSize(UINT nType, int cx, int cy);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()

  int m_nLastWidth = 0;
  int m_nLastHeight = 0;
  int m_nSizeCount = 0;  // WM_SIZE messages taken, to tell one that came during another
  // For the derived panes' drawing; destroyed with the pane.
  COffscreenDC* m_pOffscreenDC = nullptr;
  CGdiObject* m_pDrawObject = nullptr;
  ComHolder m_comHolder;
};
