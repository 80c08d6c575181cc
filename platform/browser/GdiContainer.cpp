/*
 * Serves litehtml's layout and paint calls with GDI. Layout measures text on a private memory DC
 * and reads picture sizes from m_images; painting takes the caller's DC as an integer handle,
 * saves its state, narrows it by the clip stack, draws and restores it. Pictures are keyed by
 * resolved URL without fragment: load_image records the key and asks for the picture, set_image
 * fills it in, and until then it has no size and is not drawn. The document URL must be set before
 * references are resolved, and the paint area before painting, since the root background fills it.
 */
#include "GdiContainer.h"

#include <algorithm>
#include <cctype>

#include "Charset.h"
#include "plat/gdi_surface.h"

namespace plat::browser {

// Handed to litehtml as an integer handle that stays valid until delete_font. The metrics are kept
// so that draw_text places text with the figures that layout was given.
struct GdiContainer::Font {
  HFONT font = nullptr;
  int ascent = 0;
  int descent = 0;
  int height = 0;
  unsigned decoration = 0;
};

namespace {

COLORREF colour_of(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

std::wstring wide(const char* utf8)
{
  std::u32string cps = utf8_to_utf32(utf8 ? utf8 : "");
  return std::wstring(cps.begin(), cps.end());
}

// The first family of a CSS font-family list, as a face name our GDI knows (GBK).
std::string face_for(const char* list)
{
  std::string text = list ? list : "";
  std::string first = text.substr(0, text.find(','));
  // From "Courier New", monospace the first entry loses its quotes, then its outer blanks, while
  // the inner space stays. Later families in the list are not tried.
  first.erase(std::remove_if(first.begin(), first.end(), [](char c) { return c == '"' || c == '\''; }), first.end());
  size_t b = first.find_first_not_of(" \t");
  size_t e = first.find_last_not_of(" \t");
  first = b == std::string::npos ? std::string() : first.substr(b, e - b + 1);
  std::string low = first;
  for (char& c : low)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  if (low.empty() || low == "serif" || low == "sans-serif" || low == "cursive" || low == "fantasy" ||
      low == "system-ui")
    return "SimSun";
  if (low == "monospace")
    return "Courier New";
  std::string gbk = utf8_to_gbk_lossy(first);
  return gbk.substr(0, LF_FACESIZE - 1);
}

// Draws the DC's clip stack as one rectangle list: each entry narrows the last.
class SavedDc {
public:
  // Keep one as a named local for the whole drawing: its destructor brings back the clip region
  // and the selected font, pen, brush and text settings.
  explicit SavedDc(HDC hdc) : m_hdc(hdc), m_saved(SaveDC(hdc)) {}
  ~SavedDc() { RestoreDC(m_hdc, m_saved); }

private:
  HDC m_hdc;
  int m_saved;
};

void fill(HDC hdc, const RECT& rc, COLORREF colour)
{
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(hdc, &rc, brush);
  DeleteObject(brush);
}

// LineTo leaves out the end point, which fits litehtml's boxes, where right() and bottom() are one
// past the last pixel.
void line(HDC hdc, int x1, int y1, int x2, int y2)
{
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
}

int pen_style(litehtml::border_style style)
{
  switch (style) {
  case litehtml::border_style_dotted:
    return PS_DOT;
  case litehtml::border_style_dashed:
    return PS_DASH;
  default:
    return PS_SOLID;
  }
}

}  // namespace

GdiContainer::GdiContainer() : m_measure(CreateCompatibleDC(nullptr)) {}

GdiContainer::~GdiContainer()
{
  if (m_measure)
    DeleteDC(m_measure);
}

void GdiContainer::set_document_url(const Url& url) { m_base = url; }

bool GdiContainer::resolve(const char* reference, const char* baseurl, Url& out) const
{
  Url base = m_base;
  if (baseurl && *baseurl) {
    Url other;
    if (m_base.resolve(baseurl, other))
      base = other;
  }
  return base.resolve(reference ? reference : "", out);
}

// The url must be the key load_image stored, the resolved URL without its fragment, or image_for
// will not find the picture. A null image marks a failure and is not asked for again.
void GdiContainer::set_image(const std::string& url, std::unique_ptr<CxImage> image)
{
  m_images[url] = std::move(image);
}

// Also forgets what was requested, so load_image asks anew; pointers obtained from image_for are
// dead after this.
void GdiContainer::clear_images() { m_images.clear(); }

void GdiContainer::set_viewport(int width, int height)
{
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
}

litehtml::uint_ptr GdiContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                             litehtml::font_style italic, unsigned int decoration,
                                             litehtml::font_metrics* fm)
{
  auto* f = new Font;
  std::string face = face_for(faceName);
  size = std::clamp(size, 1, 512);
  f->font = CreateFont(-size, 0, 0, 0, weight, italic == litehtml::fontStyleItalic, 0, 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
  f->decoration = decoration;
  TEXTMETRIC tm{};
  HGDIOBJ old = SelectObject(m_measure, f->font);
  if (GetTextMetrics(m_measure, &tm)) {
    f->ascent = tm.tmAscent;
    f->descent = tm.tmDescent;
    f->height = tm.tmHeight;
  } else {
    // An estimate for when GDI gives no metrics: size 16 gives ascent 64 / 5 = 12, descent 4 and
    // height 16.
    f->ascent = size * 4 / 5;
    f->descent = size - f->ascent;
    f->height = size;
  }
  int x_height = f->ascent / 2;
  // The font must leave the DC before delete_font, as GDI does not delete a selected object.
  SelectObject(m_measure, old);
  if (fm) {
    fm->ascent = f->ascent;
    fm->descent = f->descent;
    fm->height = f->height;
    fm->x_height = x_height;
    // litehtml skips white space unless told to draw it, and an underline would then break between
    // words.
    fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
  }
  return reinterpret_cast<litehtml::uint_ptr>(f);
}

void GdiContainer::delete_font(litehtml::uint_ptr hFont)
{
  auto* f = reinterpret_cast<Font*>(hFont);
  if (!f)
    return;
  if (f->font)
    DeleteObject(f->font);
  delete f;
}

int GdiContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont)
{
  auto* f = reinterpret_cast<Font*>(hFont);
  std::wstring w = wide(text);
  if (!f || w.empty())
    return 0;
  HGDIOBJ old = SelectObject(m_measure, f->font);
  SIZE sz{};
  GetTextExtentPoint32W(m_measure, w.data(), int(w.size()), &sz);
  SelectObject(m_measure, old);
  return sz.cx;
}

void GdiContainer::draw_text(litehtml::uint_ptr hdc_value, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                             litehtml::web_color color, const litehtml::position& pos)
{
  auto* f = reinterpret_cast<Font*>(hFont);
  HDC hdc = reinterpret_cast<HDC>(hdc_value);
  std::wstring w = wide(text);
  if (!f || w.empty() || color.alpha == 0)
    return;
  SavedDc saved(hdc);
  apply_clips(hdc);
  SelectObject(hdc, f->font);
  SetTextColor(hdc, colour_of(color));
  SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  // The text box's bottom is the font's descent line, as litehtml places it.
  int top = pos.bottom() - f->height;
  ExtTextOutW(hdc, pos.x, top, 0, nullptr, w.data(), UINT(w.size()), nullptr);
  if (f->decoration) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour_of(color));
    SelectObject(hdc, pen);
    // With a box bottom of 120, height 16 and ascent 12, top is 104 and the baseline 116: the
    // underline runs at 117, the strike-through at 112 and the overline at 104.
    int baseline = top + f->ascent;
    if (f->decoration & litehtml::font_decoration_underline)
      line(hdc, pos.x, baseline + 1, pos.right(), baseline + 1);
    if (f->decoration & litehtml::font_decoration_linethrough)
      line(hdc, pos.x, baseline - f->ascent / 3, pos.right(), baseline - f->ascent / 3);
    if (f->decoration & litehtml::font_decoration_overline)
      line(hdc, pos.x, top, pos.right(), top);
    // A pen still selected cannot be deleted, so a stock pen takes its place first; SavedDc then
    // restores the caller's.
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
}

// CSS counts 96 pixels and 72 points to the inch: 12 pt is 16 px, and 10 pt is 13.33, cut to 13.
// get_media_features reports the same 96.
int GdiContainer::pt_to_px(int pt) const { return pt * 96 / 72; }

int GdiContainer::get_default_font_size() const { return 16; }

const litehtml::tchar_t* GdiContainer::get_default_font_name() const { return "SimSun"; }

void GdiContainer::draw_list_marker(litehtml::uint_ptr hdc_value, const litehtml::list_marker& marker)
{
  HDC hdc = reinterpret_cast<HDC>(hdc_value);
  SavedDc saved(hdc);
  apply_clips(hdc);
  const litehtml::position& p = marker.pos;
  if (!marker.image.empty()) {
    // A picture that is still loading or has failed leaves the marker blank; no dot stands in for
    // it.
    if (const CxImage* image = image_for(marker.image, marker.baseurl ? marker.baseurl : ""))
      image->Draw(hdc, p.x, p.y, p.width, p.height);
    return;
  }
  COLORREF colour = colour_of(marker.color);
  RECT rc{p.x, p.y, p.right(), p.bottom()};
  switch (marker.marker_type) {
  case litehtml::list_style_type_square:
    fill(hdc, rc, colour);
    break;
  case litehtml::list_style_type_circle: {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    SelectObject(hdc, pen);
    SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Ellipse(hdc, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    break;
  }
  case litehtml::list_style_type_none:
    break;
  // Disc and the remaining types end as a filled dot. Without a pen GDI's ellipse stops one pixel
  // short at the right and bottom, which the + 1 makes up.
  default: {
    HBRUSH brush = CreateSolidBrush(colour);
    SelectObject(hdc, brush);
    SelectObject(hdc, GetStockObject(NULL_PEN));
    Ellipse(hdc, rc.left, rc.top, rc.right + 1, rc.bottom + 1);
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    break;
  }
  }
}

void GdiContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
  Url url;
  if (!resolve(src, baseurl, url))
    return;
  std::string key = url.str_without_fragment();
  if (m_images.count(key))
    return;
  // Stored before the callback runs, so a repeated or nested request for the same URL finds the
  // key and returns. "a.png" and "a.png#x" share one entry.
  m_images.emplace(key, nullptr);
  if (m_request_image)
    m_request_image(url);
}

// The pointer stays owned by m_images and lasts until set_image replaces it or clear_images runs.
// Null covers unresolved, unknown, loading and failed pictures alike.
const CxImage* GdiContainer::image_for(const std::string& src, const std::string& baseurl) const
{
  Url url;
  if (!resolve(src.c_str(), baseurl.c_str(), url))
    return nullptr;
  auto it = m_images.find(url.str_without_fragment());
  return it == m_images.end() ? nullptr : it->second.get();
}

void GdiContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
  const CxImage* image = image_for(src ? src : "", baseurl ? baseurl : "");
  // A layout done before the picture arrives sees 0 by 0, so the real size takes effect in a later
  // layout.
  sz.width = image ? int(image->GetWidth()) : 0;
  sz.height = image ? int(image->GetHeight()) : 0;
}

void GdiContainer::draw_background(litehtml::uint_ptr hdc_value, const litehtml::background_paint& bg)
{
  HDC hdc = reinterpret_cast<HDC>(hdc_value);
  SavedDc saved(hdc);
  apply_clips(hdc);
  const litehtml::position& box = bg.clip_box;
  RECT rc{box.x, box.y, box.right(), box.bottom()};
  // The root's colour covers the whole canvas, as browsers propagate it.
  if (bg.is_root)
    rc = m_paint_area;
  if (bg.color.alpha > 0)
    fill(hdc, rc, colour_of(bg.color));
  if (!bg.image.empty())
    if (const CxImage* image = image_for(bg.image, bg.baseurl))
      draw_image(hdc, *image, bg);
}

void GdiContainer::draw_image(HDC hdc, const CxImage& image, const litehtml::background_paint& bg)
{
  int w = bg.image_size.width > 0 ? bg.image_size.width : int(image.GetWidth());
  int h = bg.image_size.height > 0 ? bg.image_size.height : int(image.GetHeight());
  if (w <= 0 || h <= 0)
    return;
  const litehtml::position& box = bg.clip_box;
  RECT clip{box.x, box.y, box.right(), box.bottom()};
  // The narrowed clip is not undone here: the SavedDc in draw_background does that on return.
  IntersectClipRect(hdc, clip.left, clip.top, clip.right, clip.bottom);
  int x0 = bg.position_x, y0 = bg.position_y;
  int x_first = x0, x_last = x0, y_first = y0, y_last = y0;
  bool rx = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
  bool ry = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
  if (rx) {
    // Steps back from x0 by whole tiles to one that starts at or left of the clip edge: x0 50,
    // left 10 and w 30 give (40 + 29) / 30 = 2 tiles, so x_first is -10 and the row runs -10, 20,
    // 50.
    x_first = x0 - ((x0 - clip.left + w - 1) / w) * w;
    if (x_first > clip.left)
      x_first -= w;
    x_last = clip.right;
  }
  if (ry) {
    y_first = y0 - ((y0 - clip.top + h - 1) / h) * h;
    if (y_first > clip.top)
      y_first -= h;
    y_last = clip.bottom;
  }
  // A tiny picture over a huge box would make millions of tiles: bound the work.
  long long tiles = (1LL + (x_last - x_first) / w) * (1LL + (y_last - y_first) / h);
  // A 1 by 1 picture repeated from the corner of a 100 by 100 box counts 101 * 101 = 10201 and is
  // drawn; over 200 by 200 it counts 40401 and is left out altogether.
  if (tiles > 20000)
    return;
  // An axis that does not repeat has first equal to last and runs once; tiles outside the clip,
  // such as one starting at clip.right, are skipped.
  for (int y = y_first; y <= y_last; y += h)
    for (int x = x_first; x <= x_last; x += w)
      if (x < clip.right && y < clip.bottom && x + w > clip.left && y + h > clip.top)
        image.Draw(hdc, x, y, w, h, &clip);
}

void GdiContainer::draw_borders(litehtml::uint_ptr hdc_value, const litehtml::borders& borders,
                                const litehtml::position& draw_pos, bool)
{
  HDC hdc = reinterpret_cast<HDC>(hdc_value);
  SavedDc saved(hdc);
  apply_clips(hdc);
  int left = draw_pos.x, top = draw_pos.y, right = draw_pos.right(), bottom = draw_pos.bottom();
  auto visible = [](const litehtml::border& b) {
    return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
           b.color.alpha > 0;
  };
  // Each side is drawn as lines one pixel apart with the side's pen; the corners are mitred.
  auto side = [&](const litehtml::border& b, auto draw_row) {
    if (!visible(b))
      return;
    HPEN pen = CreatePen(pen_style(b.style), 1, colour_of(b.color));
    HGDIOBJ old = SelectObject(hdc, pen);
    int width = std::min(b.width, 1000);
    for (int i = 0; i < width; ++i) {
      // A double border leaves its middle third empty.
      if (b.style == litehtml::border_style_double && width >= 3 && i >= width / 3 && i < width - width / 3)
        continue;
      draw_row(i, width);
    }
    SelectObject(hdc, old);
    DeleteObject(pen);
  };
  int lw = visible(borders.left) ? borders.left.width : 0;
  int rw = visible(borders.right) ? borders.right.width : 0;
  int tw = visible(borders.top) ? borders.top.width : 0;
  int bw = visible(borders.bottom) ? borders.bottom.width : 0;
  side(borders.top, [&](int i, int n) { line(hdc, left + lw * i / n, top + i, right - rw * i / n, top + i); });
  side(borders.bottom,
       [&](int i, int n) { line(hdc, left + lw * i / n, bottom - 1 - i, right - rw * i / n, bottom - 1 - i); });
  side(borders.left, [&](int i, int n) { line(hdc, left + i, top + tw * i / n, left + i, bottom - bw * i / n); });
  side(borders.right,
       [&](int i, int n) { line(hdc, right - 1 - i, top + tw * i / n, right - 1 - i, bottom - bw * i / n); });
}

void GdiContainer::set_caption(const litehtml::tchar_t* caption) { m_title = caption ? caption : ""; }

void GdiContainer::set_base_url(const litehtml::tchar_t* base_url)
{
  Url url;
  // A base that is not hierarchical gives relative references nothing to build on and is ignored;
  // otherwise later references resolve against the new one.
  if (base_url && m_base.resolve(base_url, url) && url.hierarchical)
    m_base = url;
}

void GdiContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void GdiContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&)
{
  // Clicks are carried out by the page (HtmlPage::click_at), never from inside litehtml.
}

void GdiContainer::set_cursor(const litehtml::tchar_t*) {}

void GdiContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
  // Only ASCII letters change case, which keeps the UTF-8 intact.
  bool start = true;
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (tt == litehtml::text_transform_uppercase)
      c = char(std::toupper(u));
    else if (tt == litehtml::text_transform_lowercase)
      c = char(std::tolower(u));
    else if (tt == litehtml::text_transform_capitalize && start)
      c = char(std::toupper(u));
    // A word starts after a space, not after other punctuation: "red-hot tea" becomes "Red-hot
    // Tea".
    start = u == ' ';
  }
}

void GdiContainer::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&)
{
  // External style sheets are not fetched: layout must not wait on the network on this thread.
}

void GdiContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y)
{
  // Stands for no limit on an axis that is not valid; 2^28 leaves int arithmetic room before it
  // overflows. Rounded corners are clipped as the plain rectangle.
  const int far = 1 << 28;
  RECT rc{valid_x ? pos.x : -far, valid_y ? pos.y : -far, valid_x ? pos.right() : far, valid_y ? pos.bottom() : far};
  m_clips.push_back(rc);
}

void GdiContainer::del_clip()
{
  if (!m_clips.empty())
    m_clips.pop_back();
}

void GdiContainer::apply_clips(HDC hdc) const
{
  // IntersectClipRect narrows what the DC already has, so nested clips combine to their overlap
  // and the caller's own clip region still holds.
  for (const RECT& rc : m_clips)
    IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
}

void GdiContainer::get_client_rect(litehtml::position& client) const
{
  client = litehtml::position(0, 0, m_width, m_height);
}

std::shared_ptr<litehtml::element> GdiContainer::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                                const std::shared_ptr<litehtml::document>&)
{
  // Null lets litehtml build its own element for the tag.
  return nullptr;
}

void GdiContainer::get_media_features(litehtml::media_features& media) const
{
  SIZE screen = plat::screen_size();
  media.type = litehtml::media_type_screen;
  media.width = m_width;
  media.height = m_height;
  media.device_width = screen.cx;
  media.device_height = screen.cy;
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  media.resolution = 96;
}

void GdiContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
  // Agrees with the Accept-Language header that fetch_web sends.
  language = "zh";
  culture = "zh-CN";
}

}  // namespace plat::browser
