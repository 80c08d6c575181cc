// The shown document: building it from a response, layout, painting and the document model.
#include <algorithm>
#include <cctype>
#include <functional>

#include "Charset.h"
#include "PageState.h"

namespace plat::browser {

namespace {

// Works byte by byte on UTF-8, where the three escaped characters never occur inside a multi-byte
// sequence.
std::string escape_text(const std::string& text)
{
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

// Only s is lowered, so prefix must be given in lower case: "Text/Plain; charset=gbk" matches
// "text/plain".
bool starts_with_nocase(const std::string& s, const char* prefix)
{
  size_t n = std::char_traits<char>::length(prefix);
  if (s.size() < n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
      return false;
  return true;
}

// Null gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative values other than EOF.
std::string lower(const char* s)
{
  std::string out = s ? s : "";
  for (char& c : out)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Runs of white space become one space; the ends are trimmed.
std::string fold_space(const std::string& text)
{
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      space = true;
      continue;
    }
    // A space is written only once another character follows it, which trims both ends: " a \n b "
    // becomes "a b".
    if (space && !out.empty())
      out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// An anchor without href is no link; an empty href still counts, because only a null attribute is
// refused.
bool is_link(const litehtml::element& el)
{
  std::string tag = lower(el.get_tagName());
  return (tag == "a" || tag == "area") && el.get_attr("href");
}

// Visits a parent before its children, in document order, so the first match a visitor keeps is
// the first one in the page. It cannot be stopped early.
void walk(const litehtml::element::ptr& el, const std::function<void(const litehtml::element::ptr&)>& visit)
{
  if (!el)
    return;
  visit(el);
  for (size_t i = 0, n = el->get_children_count(); i < n; ++i)
    walk(el->get_child(int(i)), visit);
}

}  // namespace

// Replaces the shown document on the owner thread, for fetched pages and the error page alike.
// Text is converted to UTF-8 first, since litehtml parses that; plain text is escaped and wrapped
// in a pre element so that its markup characters show as text.
void PageState::show_document(const Url& url, const std::string& body, const std::string& content_type, bool error_page)
{
  std::string charset = detect_charset(body, content_type);
  std::string html = page_to_utf8(body, charset);
  if (starts_with_nocase(content_type, "text/plain"))
    html = "<html><body><pre>" + escape_text(html) + "</pre></body></html>";

  // The old document goes first: its elements refer to the container's state.
  m_document.reset();
  // Handles to elements of the previous document carry the old number and turn invalid here.
  ++m_document_id;
  m_container.clear_images();
  m_container.set_document_url(url);
  m_document_url = url;
  m_error_page = error_page;
  m_completed = false;
  m_pending_images = 0;
  m_requested_images = 0;
  // Parsing can call request_image(), which reads m_document_url and raises the image counters, so
  // both are set before this line.
  m_document = litehtml::document::createFromUTF8(html.c_str(), &m_container, &m_context);
  // No view width is below 1, so -1 never matches and forces a layout.
  m_laid_out_width = -1;
  layout();
  m_events.content_changed();
  // With pictures outstanding, handle_image() completes the page after the last one. Error pages
  // never report completion.
  if (!error_page && m_pending_images == 0)
    complete();
}

// Cheap to call before any use of geometry: it returns at once while the width matches the last
// layout. Whatever else changes the layout must set m_laid_out_width to -1.
void PageState::layout()
{
  if (!m_document || m_laid_out_width == m_view_width)
    return;
  m_container.set_viewport(m_view_width, m_view_height);
  // Media rules are evaluated again for the current viewport before render() uses the styles.
  m_document->media_changed();
  m_document->render(m_view_width);
  m_laid_out_width = m_view_width;
}

void PageState::set_viewport(int width, int height)
{
  // Keeps the size between 1 and 16384, so a minimised window of 0 by 0 lays out as 1 by 1.
  width = std::clamp(width, 1, 16384);
  height = std::clamp(height, 1, 16384);
  if (width == m_view_width && height == m_view_height)
    return;
  m_view_width = width;
  m_view_height = height;
  m_container.set_viewport(width, height);
  // layout() compares widths only, so a change of height alone needs this to take effect.
  m_laid_out_width = -1;
  layout();
}

SIZE PageState::content_size()
{
  layout();
  if (!m_document)
    return SIZE{0, 0};
  return SIZE{std::max(m_document->width(), 0), std::max(m_document->height(), 0)};
}

void PageState::paint(HDC hdc, const RECT& area, POINT scroll)
{
  layout();
  // Pairs with RestoreDC below, which takes the clip region and other changes back off the
  // caller's DC.
  int saved = SaveDC(hdc);
  IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // Filled even without a document, so the area never keeps old pixels.
  FillRect(hdc, &area, white);
  DeleteObject(white);
  if (m_document) {
    m_container.set_paint_area(area);
    litehtml::position clip(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // The page origin goes to the area's corner less the scroll offset: an area at (10, 20)
    // scrolled by (0, 100) draws from (10, -80).
    m_document->draw(reinterpret_cast<litehtml::uint_ptr>(hdc), area.left - scroll.x, area.top - scroll.y, &clip);
  }
  RestoreDC(hdc, saved);
}

// ---- Document model --------------------------------------------------------------------------

std::string PageState::location_url() const
{
  // Empty until a document with a parsed address is shown; during a navigation it is still the
  // address of the old document.
  return m_document_url.scheme.empty() ? std::string() : utf8_to_gbk_lossy(m_document_url.str());
}

std::string PageState::title() const { return utf8_to_gbk_lossy(m_container.title()); }

// The handle holds weak references plus the document number, so it keeps neither page nor element
// alive. A null element gives an empty handle, whose valid() is false.
HtmlElement PageState::wrap(const std::shared_ptr<litehtml::element>& element)
{
  HtmlElement e;
  if (!element)
    return e;
  e.m_element = element;
  e.m_page = weak_from_this();
  e.m_document = m_document_id;
  return e;
}

std::vector<HtmlElement> PageState::links()
{
  std::vector<HtmlElement> out;
  if (!m_document)
    return out;
  walk(m_document->root(), [&](const litehtml::element::ptr& el) {
    if (is_link(*el))
      out.push_back(wrap(el));
  });
  return out;
}

HtmlElement PageState::element_by_id(const char* id)
{
  if (!m_document || !id)
    return {};
  // Ids in the document are UTF-8 while the caller passes GBK, so the wanted id is converted once,
  // before the walk.
  std::string wanted = gbk_to_utf8_lenient(id);
  litehtml::element::ptr found;
  walk(m_document->root(), [&](const litehtml::element::ptr& el) {
    const char* value = el->get_attr("id");
    // With duplicate ids the first in document order wins; the comparison is case-sensitive.
    if (!found && value && wanted == value)
      found = el;
  });
  return wrap(found);
}

HtmlElement PageState::body()
{
  if (!m_document)
    return {};
  litehtml::element::ptr found;
  walk(m_document->root(), [&](const litehtml::element::ptr& el) {
    if (!found && lower(el->get_tagName()) == "body")
      found = el;
  });
  return wrap(found);
}

HtmlElement PageState::link_at(POINT pt)
{
  layout();
  if (!m_document || !m_document->root())
    return {};
  // The point is in page coordinates, so a caller adds its scroll offset first.
  litehtml::element::ptr el = m_document->root()->get_element_by_point(pt.x, pt.y, pt.x, pt.y);
  // The hit is the innermost element, such as an image or bold text, so the search climbs to the
  // link around it.
  for (; el; el = el->parent())
    if (is_link(*el))
      return wrap(el);
  return {};
}

bool PageState::resolve(const char* reference, Url& out) const { return m_container.resolve(reference, nullptr, out); }

// Follows a link as a user navigation, which begin() does not let reach file addresses. FALSE
// means no link, an address that does not resolve, or a navigation cancelled by the event.
BOOL PageState::click(const std::shared_ptr<litehtml::element>& element)
{
  if (!element || !is_link(*element))
    return FALSE;
  Url target;
  if (!resolve(element->get_attr("href"), target))
    return FALSE;
  Request request;
  request.url = utf8_to_gbk_lossy(target.str());
  const char* frame = element->get_attr("target");
  request.frame = frame ? utf8_to_gbk_lossy(frame) : std::string();
  // Only web pages are named as referer, and without their fragment.
  request.referer = m_document_url.is_web() ? m_document_url.str_without_fragment() : std::string();
  return navigate(request, Origin::User);
}

// ---- HtmlElement -----------------------------------------------------------------------------

namespace {
// Strong references held for the length of one call, so that neither page nor element goes away
// while it is used, even if an event drops the page.
struct Live {
  std::shared_ptr<PageState> page;
  litehtml::element::ptr element;
  explicit operator bool() const { return page && element; }
};
}  // namespace

static Live live(const std::weak_ptr<PageState>& page, const std::weak_ptr<litehtml::element>& element,
                 unsigned document)
{
  Live l{page.lock(), element.lock()};
  // An element may outlive its document through another reference, so a successful lock is not
  // enough: the document number must match too.
  if (!l.page || l.page->document_id() != document)
    return {};
  return l;
}

bool HtmlElement::valid() const { return bool(live(m_page, m_element, m_document)); }

std::string HtmlElement::tag_name() const
{
  Live l = live(m_page, m_element, m_document);
  return l ? lower(l.element->get_tagName()) : std::string();
}

std::string HtmlElement::get_attribute(const char* name) const
{
  Live l = live(m_page, m_element, m_document);
  if (!l || !name)
    return {};
  const char* value = l.element->get_attr(lower(name).c_str());
  // A missing attribute and an empty one both come back as an empty string.
  return value ? utf8_to_gbk_lossy(value) : std::string();
}

std::string HtmlElement::href() const
{
  Live l = live(m_page, m_element, m_document);
  if (!l)
    return {};
  const char* value = l.element->get_attr("href");
  Url url;
  // An address that does not resolve gives an empty string, not the raw attribute text.
  if (!value || !l.page->resolve(value, url))
    return {};
  return utf8_to_gbk_lossy(url.str());
}

std::string HtmlElement::inner_text() const
{
  Live l = live(m_page, m_element, m_document);
  if (!l)
    return {};
  std::string text;
  l.element->get_text(text);
  return utf8_to_gbk_lossy(fold_space(text));
}

RECT HtmlElement::bounds() const
{
  Live l = live(m_page, m_element, m_document);
  if (!l)
    return RECT{};
  litehtml::position p = l.element->get_placement();
  // Takes the box from the last layout; it does not start one.
  return RECT{p.x, p.y, p.right(), p.bottom()};
}

BOOL HtmlElement::click() const
{
  Live l = live(m_page, m_element, m_document);
  return l ? l.page->click(l.element) : FALSE;
}

}  // namespace plat::browser
