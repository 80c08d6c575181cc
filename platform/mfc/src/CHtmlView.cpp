// The HTML view: the page engine in a window, its events raised through the sink map or the
// overridables, and its document as reference-counted interfaces.
#include "afx/CHtmlView.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "win/controls.h"

namespace {

using plat::browser::HtmlElement;
using plat::browser::HtmlPage;

constexpr int kLineStep = 16;   // pixels per scroll line
constexpr int kWheelLines = 3;  // lines per wheel notch
// A lower limit in pixels that keeps the thumb large enough to grab on very long pages.
constexpr int kMinThumb = 10;

// ---- The document's interfaces ----

class Element final : public IHTMLElement {
public:
  explicit Element(HtmlElement element) : m_element(std::move(element)) {}
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override
  {
    // The new count is kept in a local because the member no longer exists after delete this.
    ULONG left = --m_refs;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT get_tagName(CString* p) override
  {
    return text(p, [](const HtmlElement& e) { return e.tag_name(); });
  }
  HRESULT get_innerText(CString* p) override
  {
    return text(p, [](const HtmlElement& e) { return e.inner_text(); });
  }
  HRESULT get_href(CString* p) override
  {
    return text(p, [](const HtmlElement& e) { return e.href(); });
  }
  HRESULT getAttribute(LPCTSTR name, CString* p) override
  {
    if (name == nullptr)
      return E_INVALIDARG;
    return text(p, [name](const HtmlElement& e) { return e.get_attribute(name); });
  }
  HRESULT click() override
  {
    if (!m_element.valid())
      return E_ACCESSDENIED;
    m_element.click();
    return S_OK;
  }

private:
  // Shared path of the string getters. A null output pointer is reported before the element is
  // examined, and an element that is no longer valid gives E_ACCESSDENIED, so the getter runs on a
  // valid element.
  template <typename Get>
  HRESULT text(CString* p, Get get)
  {
    if (p == nullptr)
      return E_POINTER;
    if (!m_element.valid())
      return E_ACCESSDENIED;
    *p = get(m_element).c_str();
    return S_OK;
  }

  // Private, so that clients end the object through Release and cannot delete it or place it on
  // the stack.
  ~Element() = default;
  // Starts at one: whoever receives the new object already holds a reference and owes one Release.
  ULONG m_refs = 1;
  HtmlElement m_element;
};

// A snapshot of the elements passed in at construction. Later changes to the page do not alter its
// length, and an element that has gone invalid still counts but refuses access when read.
class ElementCollection final : public IHTMLElementCollection {
public:
  explicit ElementCollection(std::vector<HtmlElement> elements) : m_elements(std::move(elements)) {}
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override
  {
    ULONG left = --m_refs;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT get_length(long* p) override
  {
    if (p == nullptr)
      return E_POINTER;
    *p = (long)m_elements.size();
    return S_OK;
  }
  HRESULT item(long index, IHTMLElement** pp) override
  {
    if (pp == nullptr)
      return E_POINTER;
    *pp = nullptr;
    // An index out of range gives S_FALSE, which passes SUCCEEDED, so callers must also check the
    // returned pointer for null. A valid index produces a new Element on each call, with one
    // reference for the caller to release.
    if (index < 0 || (size_t)index >= m_elements.size())
      return S_FALSE;
    *pp = new Element(m_elements[(size_t)index]);
    return S_OK;
  }

private:
  ~ElementCollection() = default;
  ULONG m_refs = 1;
  std::vector<HtmlElement> m_elements;
};

// Holds the page weakly, so a client that keeps this object does not keep the engine alive. Once
// the view has dropped its page, the getters answer E_ACCESSDENIED.
class Document final : public IHTMLDocument2 {
public:
  explicit Document(std::weak_ptr<HtmlPage> page) : m_page(std::move(page)) {}
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override
  {
    ULONG left = --m_refs;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT get_links(IHTMLElementCollection** pp) override
  {
    if (pp == nullptr)
      return E_POINTER;
    *pp = nullptr;
    // The locked pointer keeps the page alive until the method returns.
    auto page = m_page.lock();
    if (!page)
      return E_ACCESSDENIED;
    *pp = new ElementCollection(page->links());
    return S_OK;
  }
  HRESULT get_URL(CString* p) override
  {
    return text(p, [](HtmlPage& page) { return page.location_url(); });
  }
  HRESULT get_title(CString* p) override
  {
    return text(p, [](HtmlPage& page) { return page.title(); });
  }
  HRESULT get_body(IHTMLElement** pp) override
  {
    if (pp == nullptr)
      return E_POINTER;
    *pp = nullptr;
    auto page = m_page.lock();
    if (!page)
      return E_ACCESSDENIED;
    *pp = new Element(page->body());
    return S_OK;
  }

private:
  template <typename Get>
  HRESULT text(CString* p, Get get)
  {
    if (p == nullptr)
      return E_POINTER;
    auto page = m_page.lock();
    if (!page)
      return E_ACCESSDENIED;
    *p = get(*page).c_str();
    return S_OK;
  }

  ~Document() = default;
  ULONG m_refs = 1;
  std::weak_ptr<HtmlPage> m_page;
};

// Borrows the caller's string instead of allocating one, so the string must outlive the event call
// and the VARIANT must not be passed to VariantClear. A null pointer becomes an empty string.
VARIANT text_arg(const char* text)
{
  VARIANT v{};
  v.vt = VT_BSTR;
  v.bstrVal = const_cast<char*>(text ? text : "");
  return v;
}

VARIANT long_arg(LONG value)
{
  VARIANT v{};
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// Stores just the address, so the target has to stay in scope until the handlers have returned.
VARIANT byref_arg(VARIANT* target)
{
  VARIANT v{};
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = target;
  return v;
}

VARIANT bool_ref_arg(VARIANT_BOOL* target)
{
  VARIANT v{};
  v.vt = VT_BYREF | VT_BOOL;
  v.pboolVal = target;
  return v;
}

// Fills the leading dispatch argument with a null pointer, which sink handlers must expect.
VARIANT dispatch_arg()
{
  VARIANT v{};
  v.vt = VT_DISPATCH;
  v.pdispVal = nullptr;
  return v;
}

}  // namespace

// Searches the sink maps from the given one towards its bases and calls the first entry that
// matches both control and event. That handler's result is final: if it returns FALSE, base maps
// are not tried, and the caller goes on to its overridable. A null pfn ends a table.
BOOL AfxFireViewEvent(CCmdTarget* pTarget, const AFX_EVENTSINKMAP* pMap, UINT nCtlID, DISPID dispid, VARIANT* pArgs,
                      int nArgs)
{
  for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_EVENTSINKMAP_ENTRY* entry = pMap->lpEntries; entry && entry->pfn; ++entry) {
      if (entry->nCtlID == nCtlID && entry->dispid == dispid) {
        AFX_EVENTCALL call{pArgs, nArgs};
        return entry->pfn(pTarget, call);
      }
    }
  }
  return FALSE;
}

// The engine's events and wake-up. wake_owner runs on the engine's worker thread and only
// posts; at most one pump message is in the queue at a time.
class CHtmlView::PageSink final : public plat::browser::PageEvents, public plat::browser::OwnerWakeup {
public:
  explicit PageSink(CHtmlView& view) : m_view(view) {}

  void set_window(HWND hwnd) { m_window.store(hwnd); }
  // Marks the queued pump message as consumed, so that the next wake-up posts again.
  void taken() { m_posted.store(false); }

  void wake_owner() override
  {
    HWND hwnd = m_window.load();
    // The window is tested first, so a wake-up without a window leaves the flag clear. The
    // exchange lets one caller through and turns others away until taken() resets it.
    if (hwnd == NULL || m_posted.exchange(true))
      return;
    // If posting fails, no pump message will come to reset the flag. It is cleared here, or later
    // wake-ups would be swallowed.
    if (!::PostMessageA(hwnd, WM_HTMLVIEW_PUMP, 0, 0))
      m_posted.store(false);
  }

  void before_navigate2(const char* url, DWORD flags, const char* target_frame, const BYTE* post_data,
                        DWORD post_length, const char* headers, BOOL* cancel) override
  {
    m_view.raise_before_navigate2(url, flags, target_frame, post_data, post_length, headers, cancel);
  }
  void document_complete(const char* url) override { m_view.raise_document_complete(url); }
  void navigate_error(const char* url, const char* target_frame, LONG status_code, BOOL* cancel) override
  {
    m_view.raise_navigate_error(url, target_frame, status_code, cancel);
  }
  void content_changed() override { m_view.page_changed(); }

private:
  CHtmlView& m_view;
  // Atomic because the window's thread sets it while the engine's worker reads it.
  std::atomic<HWND> m_window{NULL};
  std::atomic<bool> m_posted{false};
};

IMPLEMENT_DYNCREATE(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_NCDESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEWHEEL()
  ON_WM_VSCROLL()
  ON_WM_KEYDOWN()
  ON_MESSAGE(WM_HTMLVIEW_PUMP, OnPumpPage)
  ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
END_MESSAGE_MAP()

const AFX_EVENTSINKMAP* CHtmlView::GetThisEventSinkMap()
{
  // Holds just the terminator, and the map has no base getter, so a search that climbs from a
  // derived class ends here.
  static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr}};
  static const AFX_EVENTSINKMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_EVENTSINKMAP* CHtmlView::GetEventSinkMap() const { return GetThisEventSinkMap(); }

// The sink exists from construction, while the page waits for a window because its wake-ups are
// posted there.
CHtmlView::CHtmlView() : m_sink(std::make_unique<PageSink>(*this)) {}

CHtmlView::~CHtmlView()
{
  // The engine's worker is joined before the sink it wakes goes away.
  m_page.reset();
}

BOOL CHtmlView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, CCreateContext* pContext)
{
  // CS_DBLCLKS is needed for Windows to send the double-click message that OnLButtonDblClk turns
  // into an ordinary press.
  if (lpszClassName == NULL)
    lpszClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(NULL, IDC_ARROW));
  return CView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

// Creates the page on first use and returns null while there is no window. The const queries read
// m_page directly instead, so asking for state does not start an engine.
HtmlPage* CHtmlView::page()
{
  if (!m_page && m_hWnd != NULL) {
    // The window is set before the page is built, so that an early wake-up from its worker has
    // somewhere to go.
    m_sink->set_window(m_hWnd);
    m_page = std::make_shared<HtmlPage>(*m_sink, *m_sink);
    update_layout();
  }
  return m_page.get();
}

int CHtmlView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CView::OnCreate(lpCreateStruct) == -1)
    return -1;
  // Returning -1 makes window creation fail, so a view is not left open without a page.
  return page() ? 0 : -1;
}

void CHtmlView::OnDestroy() { CView::OnDestroy(); }

void CHtmlView::OnNcDestroy()
{
  // No wake-up may reach a window handle that is gone: the page (and its worker) goes first.
  m_sink->set_window(NULL);
  m_page.reset();
  CView::OnNcDestroy();
}

// ---- Navigation ----

void CHtmlView::Navigate(LPCTSTR lpszURL, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                         LPVOID lpvPostData, DWORD dwPostDataLen)
{
  Navigate2(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLen);
}

void CHtmlView::Navigate2(LPCTSTR lpszURL, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                          LPVOID lpvPostData, DWORD dwPostDataLen)
{
  HtmlPage* p = page();
  if (p == nullptr || lpszURL == NULL)
    return;
  const BYTE* post = static_cast<const BYTE*>(lpvPostData);
  // The length is forced to zero when there is no data pointer, so the engine is not given a size
  // without a buffer.
  p->navigate(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, post, post ? dwPostDataLen : 0);
}

void CHtmlView::Navigate2(LPCTSTR lpszURL, DWORD dwFlags, CByteArray& baPostedData, LPCTSTR lpszTargetFrameName,
                          LPCTSTR lpszHeader)
{
  INT_PTR size = baPostedData.GetSize();
  // An empty array is passed on as a null pointer, which means no post data.
  Navigate2(lpszURL, dwFlags, lpszTargetFrameName, lpszHeader, size > 0 ? baPostedData.GetData() : NULL, (DWORD)size);
}

void CHtmlView::Refresh()
{
  if (HtmlPage* p = page())
    p->refresh();
}

void CHtmlView::Stop()
{
  if (HtmlPage* p = page())
    p->stop();
}

BOOL CHtmlView::GetBusy() const { return m_page ? m_page->busy() : FALSE; }

CString CHtmlView::GetLocationURL() const { return m_page ? CString(m_page->location_url().c_str()) : CString(); }

CString CHtmlView::GetLocationName() const { return m_page ? CString(m_page->title().c_str()) : CString(); }

IHTMLDocument2* CHtmlView::GetHtmlDocument() const
{
  if (!m_page)
    return nullptr;
  // The caller receives the one initial reference and must release it.
  return new Document(m_page);
}

// ---- Events ----

void CHtmlView::raise_before_navigate2(const char* url, DWORD flags, const char* target_frame, const BYTE* post_data,
                                       DWORD post_length, const char* headers, BOOL* cancel)
{
  // The sink's form: (dispatch, url, flags, frame, post data, headers, cancel), all by reference.
  VARIANT vUrl = text_arg(url), vFlags = long_arg((LONG)flags), vFrame = text_arg(target_frame);
  VARIANT vPost{};
  VARIANT vHeaders = text_arg(headers);
  // The values live in locals because the arguments below refer to them by address, and a handler
  // writes its answer into this flag.
  VARIANT_BOOL bCancel = VARIANT_FALSE;
  VARIANT args[] = {dispatch_arg(),    byref_arg(&vUrl),     byref_arg(&vFlags),    byref_arg(&vFrame),
                    byref_arg(&vPost), byref_arg(&vHeaders), bool_ref_arg(&bCancel)};
  // A sink handler that returns TRUE settles the event and the overridable is not called.
  // VARIANT_TRUE is -1, so the flag is compared with VARIANT_FALSE to give an ordinary BOOL. After
  // FALSE, the value left in bCancel is ignored and OnBeforeNavigate2 decides.
  if (AfxFireViewEvent(this, GetEventSinkMap(), AFX_IDW_PANE_FIRST, DISPID_BEFORENAVIGATE2, args, 7)) {
    *cancel = bCancel != VARIANT_FALSE;
    return;
  }
  // The overridable gets its own copy of the bytes, and changes to it are not carried back to the
  // request.
  CByteArray posted;
  if (post_data != nullptr && post_length > 0) {
    posted.SetSize((INT_PTR)post_length);
    memcpy(posted.GetData(), post_data, post_length);
  }
  BOOL bCancelled = FALSE;
  OnBeforeNavigate2(url ? url : "", flags, target_frame ? target_frame : "", posted, headers ? headers : "",
                    &bCancelled);
  *cancel = bCancelled;
}

void CHtmlView::raise_document_complete(const char* url)
{
  // Layout comes before the handlers, so they see the finished document's size and scroll
  // position.
  update_layout();
  Invalidate(FALSE);
  VARIANT vUrl = text_arg(url);
  VARIANT args[] = {dispatch_arg(), byref_arg(&vUrl)};
  if (AfxFireViewEvent(this, GetEventSinkMap(), AFX_IDW_PANE_FIRST, DISPID_DOCUMENTCOMPLETE, args, 2))
    return;
  OnDocumentComplete(url ? url : "");
}

void CHtmlView::raise_navigate_error(const char* url, const char* target_frame, LONG status_code, BOOL* cancel)
{
  VARIANT vUrl = text_arg(url), vFrame = text_arg(target_frame), vStatus = long_arg(status_code);
  VARIANT_BOOL bCancel = VARIANT_FALSE;
  VARIANT args[] = {dispatch_arg(), byref_arg(&vUrl), byref_arg(&vFrame), byref_arg(&vStatus), bool_ref_arg(&bCancel)};
  if (AfxFireViewEvent(this, GetEventSinkMap(), AFX_IDW_PANE_FIRST, DISPID_NAVIGATEERROR, args, 5)) {
    *cancel = bCancel != VARIANT_FALSE;
    return;
  }
  BOOL bCancelled = FALSE;
  OnNavigateError(url ? url : "", target_frame ? target_frame : "", (DWORD)status_code, &bCancelled);
  *cancel = bCancelled;
}

void CHtmlView::OnBeforeNavigate2(LPCTSTR, DWORD, LPCTSTR, CByteArray&, LPCTSTR, BOOL*) {}
void CHtmlView::OnDocumentComplete(LPCTSTR) {}
void CHtmlView::OnNavigateError(LPCTSTR, LPCTSTR, DWORD, BOOL*) {}

LRESULT CHtmlView::OnPumpPage(WPARAM, LPARAM)
{
  // The flag is reset before pumping. A wake-up that arrives during pump() can then post a new
  // message; resetting afterwards could lose it and leave work waiting.
  m_sink->taken();
  if (m_page)
    m_page->pump();
  return 0;
}

void CHtmlView::page_changed()
{
  update_layout();
  Invalidate(FALSE);
}

// ---- Layout and painting ----

void CHtmlView::update_layout()
{
  if (!m_page || m_hWnd == NULL)
    return;
  // A new document starts at its top; the old one's body went stale with it.
  plat::browser::HtmlElement body = m_page->body();
  // The remembered body tells documents apart: while it stays valid, the same document is showing
  // and the scroll position is kept.
  if (!m_shownBody.valid()) {
    m_shownBody = body;
    m_nScrollY = 0;
  }
  RECT client;
  GetClientRect(&client);
  int width = std::max(0, (int)(client.right - client.left));
  int height = std::max(0, (int)(client.bottom - client.top));
  // A body with scroll="no", in either case, hides the bar.
  m_bBarHidden = body.valid() && lstrcmpiA(body.get_attribute("scroll").c_str(), "no") == 0;
  m_page->set_viewport(width, height);
  // The page is first measured at full width. If it is too tall, the bar takes some of that width
  // and the page is measured again, since narrower text can wrap to a greater height. With an 800
  // by 600 client and a 17-pixel bar, content 900 high is laid out again at 783.
  m_content = m_page->content_size();
  if (!m_bBarHidden && m_content.cy > height) {
    m_page->set_viewport(std::max(0, width - ::GetSystemMetrics(SM_CXVSCROLL)), height);
    m_content = m_page->content_size();
  }
  // Must follow the measuring, because max_scroll() depends on m_content. It pulls the position
  // back when the content has shrunk or the window has grown.
  m_nScrollY = std::clamp(m_nScrollY, 0, max_scroll());
}

int CHtmlView::page_height() const
{
  RECT client;
  const_cast<CHtmlView*>(this)->GetClientRect(&client);
  return std::max(0, (int)(client.bottom - client.top));
}

// Takes no account of m_bBarHidden, so wheel and keys can still scroll a page whose bar is hidden.
int CHtmlView::max_scroll() const { return std::max(0, (int)m_content.cy - page_height()); }

BOOL CHtmlView::IsScrollBarShown() const { return !m_bBarHidden && m_content.cy > page_height(); }

RECT CHtmlView::page_area() const
{
  RECT area;
  const_cast<CHtmlView*>(this)->GetClientRect(&area);
  if (IsScrollBarShown())
    area.right = std::max(area.left, area.right - ::GetSystemMetrics(SM_CXVSCROLL));
  return area;
}

RECT CHtmlView::bar_area() const
{
  RECT client;
  const_cast<CHtmlView*>(this)->GetClientRect(&client);
  RECT bar = client;
  // Starts where the page area ends, so the rectangle has no width when the bar is not shown.
  bar.left = page_area().right;
  return bar;
}

RECT CHtmlView::thumb_area() const
{
  RECT bar = bar_area();
  int track = bar.bottom - bar.top;
  int total = std::max(1, (int)m_content.cy);
  // The thumb is to the track as the visible height is to the content. With a 600-pixel track and
  // page and content of 2400, it is 150 high; at scroll 900 of 1800 its top is 450 * 900 / 1800 =
  // 225. The products use long long to avoid overflow, and the thumb is capped at the track for
  // very low windows.
  int thumb = std::max(kMinThumb, (int)((long long)track * page_height() / total));
  thumb = std::min(thumb, track);
  int range = max_scroll();
  int top = range > 0 ? (int)((long long)(track - thumb) * m_nScrollY / range) : 0;
  return RECT{bar.left, bar.top + top, bar.right, bar.top + top + thumb};
}

POINT CHtmlView::to_page(CPoint client) const { return POINT{client.x, client.y + m_nScrollY}; }

void CHtmlView::OnDraw(CDC* pDC)
{
  if (pDC == nullptr || !m_page)
    return;
  RECT area = page_area();
  // A stock brush, which needs no deletion, unlike the two solid brushes created below for the
  // bar.
  HBRUSH white = (HBRUSH)::GetStockObject(WHITE_BRUSH);
  ::FillRect(pDC->m_hDC, &area, white);
  m_page->paint(pDC->m_hDC, area, POINT{0, m_nScrollY});
  if (IsScrollBarShown()) {
    RECT bar = bar_area();
    HBRUSH track = ::CreateSolidBrush(RGB(240, 240, 240));
    ::FillRect(pDC->m_hDC, &bar, track);
    ::DeleteObject(track);
    RECT thumb = thumb_area();
    ::InflateRect(&thumb, -2, 0);
    HBRUSH face = ::CreateSolidBrush(RGB(192, 192, 192));
    ::FillRect(pDC->m_hDC, &thumb, face);
    ::DeleteObject(face);
  }
}

LRESULT CHtmlView::OnPrintClient(WPARAM wParam, LPARAM)
{
  // Draws through the same path as normal painting, bar included, into the DC supplied with the
  // message.
  OnDraw(CDC::FromHandle((HDC)wParam));
  return 0;
}

// Reports the background as erased because OnDraw fills the page area itself; erasing first would
// cause flicker.
BOOL CHtmlView::OnEraseBkgnd(CDC*) { return TRUE; }

void CHtmlView::OnSize(UINT nType, int cx, int cy)
{
  CView::OnSize(nType, cx, cy);
  update_layout();
  Invalidate(FALSE);
}

// ---- Scrolling ----

void CHtmlView::ScrollTo(int y)
{
  // Callers may pass positions beyond either end. An unchanged result returns early and saves a
  // repaint.
  int clamped = std::clamp(y, 0, max_scroll());
  if (clamped == m_nScrollY)
    return;
  m_nScrollY = clamped;
  Invalidate(FALSE);
}

BOOL CHtmlView::OnMouseWheel(UINT, short zDelta, CPoint)
{
  // A positive delta moves towards the top. One notch of 120 gives 120 * 3 * 16 / 120 = 48 pixels;
  // multiplying before dividing lets a partial delta of 30 still move 12.
  ScrollTo(m_nScrollY - zDelta * kWheelLines * kLineStep / WHEEL_DELTA);
  return TRUE;
}

void CHtmlView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
  // A page step keeps one line of overlap, so a 600-pixel view moves 584, and it is at least one
  // line in very low windows.
  int page = std::max(kLineStep, page_height() - kLineStep);
  switch (nSBCode) {
  case SB_LINEUP:
    ScrollTo(m_nScrollY - kLineStep);
    break;
  case SB_LINEDOWN:
    ScrollTo(m_nScrollY + kLineStep);
    break;
  case SB_PAGEUP:
    ScrollTo(m_nScrollY - page);
    break;
  case SB_PAGEDOWN:
    ScrollTo(m_nScrollY + page);
    break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION:
    // The position is taken directly as a pixel offset into the content.
    ScrollTo((int)nPos);
    break;
  case SB_TOP:
    ScrollTo(0);
    break;
  case SB_BOTTOM:
    ScrollTo(max_scroll());
    break;
  default:
    break;
  }
}

// Navigation keys are translated into scroll-bar codes, so keyboard and bar share the same step
// sizes and limits.
void CHtmlView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  switch (nChar) {
  case VK_UP:
    OnVScroll(SB_LINEUP, 0, nullptr);
    break;
  case VK_DOWN:
    OnVScroll(SB_LINEDOWN, 0, nullptr);
    break;
  case VK_PRIOR:
    OnVScroll(SB_PAGEUP, 0, nullptr);
    break;
  case VK_NEXT:
    OnVScroll(SB_PAGEDOWN, 0, nullptr);
    break;
  case VK_HOME:
    OnVScroll(SB_TOP, 0, nullptr);
    break;
  case VK_END:
    OnVScroll(SB_BOTTOM, 0, nullptr);
    break;
  default:
    CView::OnKeyDown(nChar, nRepCnt, nFlags);
    break;
  }
}

// ---- Mouse ----

void CHtmlView::OnLButtonDown(UINT nFlags, CPoint point)
{
  // Like the browser control, the view takes the focus, so that wheel and keys reach it.
  if (::GetFocus() != m_hWnd)
    ::SetFocus(m_hWnd);
  // Cleared first, so that a press on the bar cannot leave an earlier page press armed for the
  // next button release.
  m_bPressedLink = FALSE;
  if (IsScrollBarShown() && point.x >= bar_area().left) {
    RECT thumb = thumb_area();
    if (point.y < thumb.top) {
      OnVScroll(SB_PAGEUP, 0, nullptr);
    } else if (point.y >= thumb.bottom) {
      OnVScroll(SB_PAGEDOWN, 0, nullptr);
    } else {
      m_bDraggingThumb = TRUE;
      // Remembers where in the thumb it was gripped, so it does not jump to the pointer on the
      // first move. Capture keeps moves and the release coming when the pointer leaves the window.
      m_nDragOffset = point.y - thumb.top;
      SetCapture();
    }
    return;
  }
  // Arms the click that OnLButtonUp delivers; a release without this press goes to the base class.
  m_bPressedLink = TRUE;
  CView::OnLButtonDown(nFlags, point);
}

// A second click soon after the first arrives as a double click; it is a click all the same.
void CHtmlView::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CHtmlView::OnLButtonUp(UINT nFlags, CPoint point)
{
  // A release that ends a drag stops here and does not count as a click on the page.
  if (m_bDraggingThumb) {
    m_bDraggingThumb = FALSE;
    ::ReleaseCapture();
    return;
  }
  if (!m_bPressedLink || !m_page) {
    CView::OnLButtonUp(nFlags, point);
    return;
  }
  m_bPressedLink = FALSE;
  // The click may navigate, and a handler of BeforeNavigate2 may destroy this view: nothing
  // touches members after it.
  m_page->click_at(to_page(point));
}

void CHtmlView::OnMouseMove(UINT nFlags, CPoint point)
{
  if (m_bDraggingThumb) {
    RECT bar = bar_area();
    RECT thumb = thumb_area();
    // Reverses the calculation in thumb_area. With a 600-pixel bar and a 150-pixel thumb the
    // travel is 450, so a thumb top of 225 and a maximum scroll of 1800 give position 900. When
    // the thumb fills the track the travel is zero and the division is skipped.
    int travel = (bar.bottom - bar.top) - (thumb.bottom - thumb.top);
    int top = point.y - m_nDragOffset - bar.top;
    if (travel > 0)
      ScrollTo((int)((long long)top * max_scroll() / travel));
    return;
  }
  CView::OnMouseMove(nFlags, point);
}

BOOL CHtmlView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
  if (nHitTest == HTCLIENT && m_page) {
    POINT screen;
    ::GetCursorPos(&screen);
    ::ScreenToClient(m_hWnd, &screen);
    // The bar is left out, so a link position computed beneath it does not bring up the hand.
    // Returning TRUE keeps the base class from setting its own cursor over it.
    RECT area = page_area();
    if (::PtInRect(&area, screen) && m_page->link_at(to_page(CPoint(screen.x, screen.y))).valid()) {
      ::SetCursor(::LoadCursorA(NULL, IDC_HAND));
      return TRUE;
    }
  }
  return CView::OnSetCursor(pWnd, nHitTest, message);
}
