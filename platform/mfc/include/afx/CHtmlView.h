// CHtmlView: a view window that shows one web page, our stand-in for the class library's view
// around the web browser control. The page engine (plat::browser::HtmlPage) fetches, lays out
// and paints; the view paints it with its scroll offset, scrolls by wheel, keys and a vertical
// bar of its own (drawn at the right edge while the page is taller than the view, unless the
// page's <body scroll="no"> hides it), follows link clicks and shows the hand cursor over links.
//
// Threads. The view, its page and its document belong to the thread that created the window.
// The engine's worker thread only posts WM_HTMLVIEW_PUMP to the view's window (one message at
// a time); the view pumps the engine when it arrives, so every event runs on the view's thread.
//
// Events. BeforeNavigate2 (dispatch id 250), DocumentComplete (259) and NavigateError (271) go
// first to the class's event sink map under the browser window's id AFX_IDW_PANE_FIRST; when
// no entry takes them, the overridables OnBeforeNavigate2, OnDocumentComplete and
// OnNavigateError run. Navigations the program makes (Navigate, Navigate2, a link's click())
// raise BeforeNavigate2 inside the call, as the browser control does.
//
// Views. A CView: WM_PAINT goes through OnDraw, the creation context's document takes the view
// in WM_CREATE, commands reach the view and then its document, and a click makes it its
// frame's active view. Like every view, the object deletes itself when its window is gone
// (PostNcDestroy); a class that keeps the view as a member overrides PostNcDestroy with an
// empty body.
#pragma once

#include <atomic>
#include <memory>

#include "afx/CHtmlViewEvents.h"
#include "afx/CView.h"
#include "afx/afxcoll.h"
#include "plat/browser/HtmlPage.h"
#include "win/exdisp.h"
#include "win/urlmon.h"

#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif

// Posted by the page engine's wake-up; the class library's private message range.
#define WM_HTMLVIEW_PUMP 0x037E

// ---- The document, as the browser control's document object offers it ----
// Reference counted: every interface handed out carries one reference for the receiver, who
// releases it. Texts are GBK. Elements go stale when the view shows another document: their
// calls then answer E_ACCESSDENIED. Owner thread only.
struct IHTMLElement {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT get_tagName(CString* p) = 0;  // lower case
  virtual HRESULT get_innerText(CString* p) = 0;
  virtual HRESULT get_href(CString* p) = 0;  // a link's target, resolved against the page
  virtual HRESULT getAttribute(LPCTSTR strAttributeName, CString* p) = 0;
  virtual HRESULT click() = 0;

protected:
  ~IHTMLElement() = default;
};

struct IHTMLElementCollection {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT get_length(long* p) = 0;
  // *pp is NULL (and the answer S_FALSE) for an index outside the collection.
  virtual HRESULT item(long index, IHTMLElement** pp) = 0;

protected:
  ~IHTMLElementCollection() = default;
};

struct IHTMLDocument2 {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // Every <a href> and <area href> of the document, in document order (a snapshot).
  virtual HRESULT get_links(IHTMLElementCollection** pp) = 0;
  virtual HRESULT get_URL(CString* p) = 0;
  virtual HRESULT get_title(CString* p) = 0;
  virtual HRESULT get_body(IHTMLElement** pp) = 0;

protected:
  ~IHTMLDocument2() = default;
};

class CHtmlView : public CView {
  DECLARE_DYNCREATE(CHtmlView)

public:
  CHtmlView();
  ~CHtmlView() override;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = NULL) override;

  // ---- Navigation ----
  // Post data makes the request a POST; headers are "Name: value\r\n" lines.
  void Navigate(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = NULL, LPCTSTR lpszHeaders = NULL,
                LPVOID lpvPostData = NULL, DWORD dwPostDataLen = 0);
  void Navigate2(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = NULL, LPCTSTR lpszHeaders = NULL,
                 LPVOID lpvPostData = NULL, DWORD dwPostDataLen = 0);
  void Navigate2(LPCTSTR lpszURL, DWORD dwFlags, CByteArray& baPostedData, LPCTSTR lpszTargetFrameName = NULL,
                 LPCTSTR lpszHeader = NULL);
  void Refresh();
  void Stop();
  BOOL GetBusy() const;
  CString GetLocationURL() const;
  CString GetLocationName() const;  // the document's title
  // The shown document with one reference for the caller; NULL before the window exists.
  IHTMLDocument2* GetHtmlDocument() const;

  // ---- Overridables (the defaults do nothing) ----
  virtual void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName, CByteArray& baPostedData,
                                 LPCTSTR lpszHeaders, BOOL* pbCancel);
  virtual void OnDocumentComplete(LPCTSTR lpszURL);
  // dwError: an HTTP status (400..599) or an INET_E_ code. Left FALSE, the view shows its error page.
  virtual void OnNavigateError(LPCTSTR lpszURL, LPCTSTR lpszFrame, DWORD dwError, BOOL* pbCancel);
  // Paints the page at the current scroll offset and, when shown, the scroll bar.
  void OnDraw(CDC* pDC) override;

  // ---- Scrolling ----
  int GetScrollOffset() const { return m_nScrollY; }
  void ScrollTo(int y);  // clamped to the page
  BOOL IsScrollBarShown() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnPumpPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);

protected:
  static const AFX_EVENTSINKMAP* GetThisEventSinkMap();
  virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;

  DECLARE_MESSAGE_MAP()

private:
  class PageSink;
  friend class PageSink;

  plat::browser::HtmlPage* page();
  void raise_before_navigate2(const char* url, DWORD flags, const char* target_frame, const BYTE* post_data,
                              DWORD post_length, const char* headers, BOOL* cancel);
  void raise_document_complete(const char* url);
  void raise_navigate_error(const char* url, const char* target_frame, LONG status_code, BOOL* cancel);
  void page_changed();
  RECT page_area() const;  // the client area less the scroll bar
  RECT bar_area() const;
  RECT thumb_area() const;
  int page_height() const;  // of the viewport
  int max_scroll() const;
  POINT to_page(CPoint client) const;
  void update_layout();

  std::shared_ptr<plat::browser::HtmlPage> m_page;
  std::unique_ptr<PageSink> m_sink;
  int m_nScrollY = 0;
  SIZE m_content{0, 0};
  BOOL m_bBarHidden = FALSE;    // the document asked for no scroll bar
  BOOL m_bPressedLink = FALSE;  // the left button went down over the page, not the bar
  BOOL m_bDraggingThumb = FALSE;
  int m_nDragOffset = 0;
  plat::browser::HtmlElement m_shownBody;
};
