// CFrameWnd: a top-level window holding panes (views, splitters) and control bars. LoadFrame
// makes it from a resource id (title from the string resource, menu and icon when they exist)
// and OnCreateClient makes its views from the creation context. RecalcLayout docks the control
// bars at their sides and gives the pane with AFX_IDW_PANE_FIRST the rest of the client area.
// Commands go to the active view (and its document) first, then to the frame, then to the
// application. The frame deletes itself when its window is gone.
#pragma once

#include <vector>

#include "afx/CWnd.h"

class CView;
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CControlBar;

// Frame styles (kept with the window's style bits).
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00040000L
#define FWS_SNAPTOBARS 0x00080000L

// Window ids of the panes.
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#define AFX_IDW_DIALOGBAR 0xE805
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

// What the document template hands to the frame and its views while they are made.
class CCreateContext {
public:
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

public:
  static const CRect rectDefault;

  CFrameWnd();
  ~CFrameWnd() override;

  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = NULL, LPCTSTR lpszMenuName = NULL,
                      DWORD dwExStyle = 0, CCreateContext* pContext = NULL);
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = NULL, CCreateContext* pContext = NULL);
  // One view of pContext->m_pNewViewClass with the id nID; NULL when it cannot be made.
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

  virtual void ActivateFrame(int nCmdShow = -1);
  virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);

  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();

  // Control bars docked in this frame (a bar adds itself when it is made).
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  // The control bar with that window id, or NULL.
  CControlBar* GetControlBar(UINT nID);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;

  // Menu items without a handler are grayed when their popup opens.
  BOOL m_bAutoMenuEnable = TRUE;
  UINT m_nIDHelp = 0;
  HMENU m_hMenuDefault = NULL;
  CString m_strTitle;

protected:
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* GetPaneWindow() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnIdleUpdateCmdUI();
  afx_msg LRESULT OnRecalcParent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CView* m_pViewActive = nullptr;
  std::vector<CControlBar*> m_listControlBars;
  BOOL m_bInRecalcLayout = FALSE;
};
