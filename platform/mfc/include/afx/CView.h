// CView: a pane that shows a document. Its OnDraw paints it; OnInitialUpdate runs once when
// its frame first shows (WM_INITIALUPDATE), OnUpdate whenever the document asks its views to
// refresh. Commands go to the view, then its document. The view deletes itself when its window
// is gone and leaves its document then.
//
// CScrollView keeps a total size and the scroll position (scroll bars appear when the client
// area is smaller); CFormView is a view made from a dialog template, a control-parent child
// whose keys go through the dialog manager (Tab, Enter for the default command, Esc for
// IDCANCEL) and whose controls are bound by DoDataExchange.
#pragma once

#include "afx/CFrameWnd.h"

class CDocument;
class CPrintInfo;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

public:
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  virtual void OnDraw(CDC* pDC) = 0;
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL);
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;

protected:
  CView() = default;
  // Joins the document of the creation context (what WM_CREATE does for views).
  void join_context(CCreateContext* pContext);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnInitialUpdateMessage();
  DECLARE_MESSAGE_MAP()

  CDocument* m_pDocument = nullptr;
  friend class CDocument;
};

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)

public:
  static const SIZE sizeDefault;

  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  CSize GetTotalSize() const { return m_totalLog; }
  CPoint GetScrollPosition() const;
  void ScrollToPosition(POINT pt);
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL) override;

protected:
  CScrollView() = default;
  void UpdateBars();

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()

  int m_nMapMode = 0;
  CSize m_totalLog{0, 0};
  CSize m_pageDev{0, 0};
  CSize m_lineDev{0, 0};
  CPoint m_ptScroll{0, 0};
  BOOL m_bInsideUpdate = FALSE;

private:
  void scroll(int nBar, UINT nSBCode);
};

class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)

public:
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = NULL) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;

  LPCTSTR m_lpszTemplateName = NULL;

protected:
  explicit CFormView(LPCTSTR lpszTemplateName);
  explicit CFormView(UINT nIDTemplate);

  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()
};
