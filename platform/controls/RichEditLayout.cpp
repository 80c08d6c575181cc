// The rich edit's layout and drawing: lines wrapped at the view's width (at spaces and between
// double-byte characters and pictures), positions and hit tests, scrolling, the caret, and
// painting runs of one format through GDI.
#include <algorithm>
#include <climits>

#include "RichEdit.h"

namespace plat::commctrl {

namespace {

constexpr int kTabStop = 48;  // pixels: half an inch at 96 DPI
constexpr int kTopInset = 1;

// Rounds to the nearest pixel, halves away from zero, since integer division truncates towards
// zero: 200 twips give (19200 + 720) / 1440 = 13, and -200 give -13.
int twips_to_pixels(LONG twips) { return int((twips * 96 + (twips >= 0 ? 720 : -720)) / 1440); }

bool wide(uint16_t code) { return code > 0xFF; }  // double-byte characters and pictures

// A memory DC for measuring, alive for one layout or hit test.
class MeasureDc {
public:
  MeasureDc() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~MeasureDc() { DeleteDC(m_dc); }
  // The DC has one owner; a copy would delete the same handle twice.
  MeasureDc(const MeasureDc&) = delete;
  MeasureDc& operator=(const MeasureDc&) = delete;
  HDC get() const { return m_dc; }

private:
  HDC m_dc;
};

// Writes the bytes GDI expects, lead byte first, and answers how many: 0xB0A1 becomes B0 A1 and 2.
// `out` needs room for two bytes and gets no terminator.
int code_bytes(uint16_t code, char* out)
{
  if (code > 0xFF) {
    out[0] = char(code >> 8);
    out[1] = char(code & 0xFF);
    return 2;
  }
  out[0] = char(code);
  return 1;
}

// `x` is the unit's offset from the left edge of its line, and only a tab depends on it, so
// callers must add widths up from the line's start. Text widths are measured once per format and
// code, then taken from the format's FontInfo.
int unit_width(RichState& s, HDC dc, const Unit& unit, int x)
{
  if (unit.code == kParagraph)
    return 0;
  if (unit.code == kPicture)
    return unit.picture >= 0 ? s.pictures[size_t(unit.picture)].width : 0;
  // A tab reaches the next multiple of 48: at x = 50 it is 46 wide, and at x = 48, already on a
  // stop, it is a full 48.
  if (unit.code == kTab)
    return kTabStop - (x % kTabStop);
  FontInfo& font = font_of(s, unit.format);
  auto it = font.widths.find(unit.code);
  if (it != font.widths.end())
    return it->second;
  char bytes[2];
  int n = code_bytes(unit.code, bytes);
  HGDIOBJ old = SelectObject(dc, font.font);
  SIZE size{};
  GetTextExtentPoint32(dc, bytes, n, &size);
  SelectObject(dc, old);
  font.widths.emplace(unit.code, int(size.cx));
  return int(size.cx);
}

// Only ever raises the two values, so a caller starts them at zero and passes a line's units one
// after another to get the line's maximum.
void unit_metrics(RichState& s, const Unit& unit, int* ascent, int* descent)
{
  // A picture stands on the baseline, so its whole height counts as ascent and it adds no descent.
  if (unit.code == kPicture) {
    *ascent = std::max(*ascent, unit.picture >= 0 ? s.pictures[size_t(unit.picture)].height : 0);
    return;
  }
  FontInfo& font = font_of(s, unit.format);
  // A raised character needs room above the baseline, a lowered one below it: an offset of 60
  // twips adds 4 pixels to the ascent, and -60 adds 4 to the descent.
  int raise = twips_to_pixels(s.formats[unit.format].offset);
  *ascent = std::max(*ascent, font.ascent + std::max(0, raise));
  *descent = std::max(*descent, font.descent + std::max(0, -raise));
}

int wrap_limit(const RichState& s)
{
  // With no limit, only paragraph ends start new lines.
  if (s.wrap_width < 0)
    return INT_MAX;
  if (s.wrap_width > 0)
    return s.wrap_width;
  RECT view = view_rect(s);
  return std::max(1, int(view.right - view.left));
}

// An empty selection is never shown, and hide_selection wins over the focus and over both settings
// that keep a selection visible without it.
bool selection_visible(const RichState& s)
{
  return selection_min(s) < selection_max(s) && !s.hide_selection &&
         (s.focused || (GetWindowLongA(s.hwnd, GWL_STYLE) & ES_NOHIDESEL) || (s.options & ECO_NOHIDESEL));
}

// The line at a height in text coordinates (the first or the last one beyond the text).
int line_at_y(const RichState& s, int y)
{
  // The search finds the first line whose top is below y, and the line before it is the answer:
  // with tops 0, 16 and 32, y = 20 finds the third line and gives index 1. It relies on tops that
  // increase strictly.
  auto it =
      std::upper_bound(s.lines.begin(), s.lines.end(), y, [](int value, const Line& line) { return value < line.y; });
  return it == s.lines.begin() ? 0 : int(it - s.lines.begin()) - 1;
}

}  // namespace

// Makes the font and its metrics on first use and keeps them until drop_fonts. If the font can't
// be created, the entry stays without one and the next call tries again.
FontInfo& font_of(RichState& s, uint16_t format)
{
  // Growing the table can move its entries, so a FontInfo reference from an earlier call must not
  // be used after a call for another format.
  if (s.fonts.size() <= format)
    s.fonts.resize(size_t(format) + 1);
  FontInfo& info = s.fonts[format];
  if (info.font)
    return info;
  const CharFormat& f = s.formats[format];
  LOGFONT lf{};
  // A negative height asks GDI for the character height without internal leading. Zero would mean
  // a default size, hence the minimum of 1; 200 twips give -13.
  lf.lfHeight = -std::max(1, twips_to_pixels(f.height));
  lf.lfWeight = f.weight ? f.weight : ((f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL);
  lf.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
  // Links get their underline from the font itself, which is why paint_rich draws no line of its
  // own under CFE_LINK text.
  lf.lfUnderline = (f.effects & (CFE_UNDERLINE | CFE_LINK)) ? 1 : 0;
  lf.lfStrikeOut = (f.effects & CFE_STRIKEOUT) ? 1 : 0;
  lf.lfCharSet = f.charset;
  lf.lfPitchAndFamily = f.pitch;
  std::copy(std::begin(f.face), std::end(f.face), lf.lfFaceName);
  info.font = CreateFontIndirect(&lf);
  MeasureDc dc;
  // The metrics come from the same fallback font that paint_rich draws with when there is no font.
  HGDIOBJ old = SelectObject(dc.get(), info.font ? info.font : gui_font());
  TEXTMETRIC tm{};
  GetTextMetrics(dc.get(), &tm);
  SelectObject(dc.get(), old);
  info.ascent = int(tm.tmAscent);
  info.descent = int(tm.tmDescent);
  // Without usable metrics, the requested height stands in for the ascent, so that lines in this
  // format still have a height.
  if (info.ascent + info.descent <= 0)
    info.ascent = -lf.lfHeight;
  return info;
}

// The cached widths go with the fonts, and since line breaks and heights were computed from them,
// the whole layout has to be redone.
void drop_fonts(RichState& s)
{
  for (FontInfo& info : s.fonts)
    if (info.font)
      DeleteObject(info.font);
  s.fonts.clear();
  s.layout_dirty = true;
}

RECT view_rect(const RichState& s)
{
  RECT client{};
  GetClientRect(s.hwnd, &client);
  RECT view{client.left + s.margin_left, client.top + kTopInset, client.right - s.margin_right, client.bottom};
  // Margins wider than the window give an empty view, not one with a negative width.
  if (view.right < view.left)
    view.right = view.left;
  if (view.bottom < view.top)
    view.bottom = view.top;
  return view;
}

namespace {

// Wraps the text from position i (a line's start) at height y into lines no wider than limit,
// until the text ends or the lines pass stop_below; answers the height reached.
int wrap_lines(RichState& s, HDC dc, int limit, int i, int y, std::vector<Line>& out, int stop_below = INT_MAX)
{
  int n = text_length(s);
  // Closes the line [start, end) at the current y and moves y below it. `empty_format` matters
  // only when the line has no units at all.
  auto push = [&](int start, int end, uint16_t empty_format) {
    Line line;
    line.start = start;
    line.end = end;
    line.y = y;
    int ascent = 0, descent = 0;
    // A line with nothing but its paragraph end, or with no units, still needs a height for the
    // caret, so it takes that of an empty unit in the right format.
    if (start == end || (end == start + 1 && s.units[size_t(start)].code == kParagraph)) {
      Unit probe;
      probe.format = start < end ? s.units[size_t(start)].format : empty_format;
      unit_metrics(s, probe, &ascent, &descent);
    }
    // Beside other units, a paragraph end doesn't count: a large format on it alone won't make the
    // line taller.
    for (int k = start; k < end; ++k)
      if (s.units[size_t(k)].code != kParagraph)
        unit_metrics(s, s.units[size_t(k)], &ascent, &descent);
    line.ascent = ascent;
    // At least one pixel, so that tops increase strictly, as line_at_y's binary search needs.
    line.height = std::max(1, ascent + descent);
    y += line.height;
    out.push_back(line);
  };
  while (y <= stop_below) {
    int start = i;
    // Together with the check after the push below, this gives a finished layout at least one
    // line, so callers can index `lines` after ensure_layout.
    if (i == n) {
      // The line after a final paragraph end, or the only line of an empty text.
      uint16_t format = n > 0 ? s.units[size_t(n) - 1].format : s.default_format;
      push(i, i, format);
      break;
    }
    int x = 0;
    int last_break = -1;
    bool ended_paragraph = false;
    while (i < n) {
      const Unit& unit = s.units[size_t(i)];
      if (unit.code == kParagraph) {
        ++i;
        ended_paragraph = true;
        break;
      }
      // A line may break before this unit if the previous one is a space or tab, or if either of
      // the two is a double-byte character or a picture.
      bool break_before = false;
      if (i > start) {
        uint16_t prev = s.units[size_t(i) - 1].code;
        break_before = prev == ' ' || prev == kTab || wide(prev) || wide(unit.code);
        if (break_before)
          last_break = i;
      }
      int w = unit_width(s, dc, unit, x);
      // The first unit is taken however narrow the limit is, otherwise the loop would never
      // advance. A space is never moved to the next line; it hangs over the edge instead.
      if (i > start && x + w > limit && unit.code != ' ') {
        // Goes back to the last allowed break. With units 10 wide and a limit of 50, "ab cdef"
        // overflows at "e", and the line ends after the space, so "cdef" starts the next one. A
        // word with no break before it in the line is split right here.
        if (!break_before && last_break > start)
          i = last_break;
        break;
      }
      x += w;
      ++i;
    }
    push(start, i, s.default_format);
    // Text that doesn't end in a paragraph end is finished; after a final paragraph end the loop
    // runs once more to add the empty last line.
    if (i == n && !ended_paragraph)
      break;
  }
  return y;
}

// Whether the text is taller than the view at the width it has without the bar. That, not the
// height at the current width, decides the bar: lines of mixed heights can wrap shorter beside the
// bar than without it, and deciding on the current width would flip the bar at every layout.
bool taller_than_view_without_bar(RichState& s)
{
  RECT view = view_rect(s);
  int height = std::max(1, int(view.bottom - view.top));
  bool shown = GetWindowLongA(s.hwnd, GWL_STYLE) & WS_VSCROLL;
  // With no bar shown, or with a wrap width independent of the window, the existing layout already
  // answers the question.
  if (!shown || s.wrap_width != 0 || s.text_height <= 0)
    return s.text_height > height;
  RECT client{}, window{};
  GetClientRect(s.hwnd, &client);
  GetWindowRect(s.hwnd, &window);
  // The bar can't give back more than the window's non-client width, so the system metric is
  // capped by that.
  int bar = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), (window.right - window.left) - client.right);
  int probe_width = std::max(1, int(view.right - view.left) + std::max(0, bar));
  std::vector<Line> probe;
  MeasureDc dc;
  // Only whether it passes the view matters: a view's worth of lines answers that.
  return wrap_lines(s, dc.get(), probe_width, 0, 0, probe, height) > height;
}

}  // namespace

// Brings `lines`, `text_height` and `scroll_y` up to date; it returns at once when nothing has
// changed, so the functions here call it freely before reading them.
void ensure_layout(RichState& s)
{
  if (!s.layout_dirty && s.relayout_from == 0x7FFFFFFF)
    return;
  int n = text_length(s);
  int y = 0;
  int i = 0;
  if (!s.layout_dirty && !s.lines.empty()) {
    // Only the paragraphs from the first change on: the lines before it stand as they were.
    i = std::clamp(s.relayout_from, 0, n);
    while (i > 0 && s.units[size_t(i) - 1].code != kParagraph)
      --i;
    auto keep = std::lower_bound(s.lines.begin(), s.lines.end(), i,
                                 [](const Line& line, int value) { return line.start < value; });
    s.lines.erase(keep, s.lines.end());
    if (!s.lines.empty())
      y = s.lines.back().y + s.lines.back().height;
    else
      i = 0;
  } else {
    s.lines.clear();
  }
  // Cleared before the bar is handled, because update_scroll_bar calls back into this function.
  s.layout_dirty = false;
  s.relayout_from = 0x7FFFFFFF;
  MeasureDc dc;
  s.text_height = wrap_lines(s, dc.get(), wrap_limit(s), i, y, s.lines);
  // The text may have become shorter, which would leave the old scroll position past its end.
  int max_scroll = std::max(0, s.text_height - int(view_rect(s).bottom - view_rect(s).top));
  s.scroll_y = std::clamp(s.scroll_y, 0, max_scroll);
  // The bar takes its width from the text: when the text starts or stops needing it, the bar
  // changes now and the text is laid out again for the new width.
  if (s.wants_vscroll && !s.updating_scroll) {
    bool shown = GetWindowLongA(s.hwnd, GWL_STYLE) & WS_VSCROLL;
    if (shown != bar_needed(s))
      update_scroll_bar(s);
  }
}

// A position equal to a line's start belongs to that line: with lines [0, 3) and [3, 7), position
// 3 gives index 1.
int line_of(RichState& s, int cp)
{
  ensure_layout(s);
  auto it = std::upper_bound(s.lines.begin(), s.lines.end(), cp,
                             [](int value, const Line& line) { return value < line.start; });
  if (it == s.lines.begin())
    return 0;
  int index = int(it - s.lines.begin()) - 1;
  // A position at the end of a wrapped line's text belongs to the next line (where the caret
  // shows), except at the very end of the text.
  return index;
}

// The result isn't limited to the view: for text scrolled out of sight it lies above or below it.
POINT position_of(RichState& s, int cp)
{
  ensure_layout(s);
  cp = std::clamp(cp, 0, text_length(s));
  const Line& line = s.lines[size_t(line_of(s, cp))];
  MeasureDc dc;
  int x = 0;
  for (int k = line.start; k < cp && k < line.end; ++k)
    x += unit_width(s, dc.get(), s.units[size_t(k)], x);
  RECT view = view_rect(s);
  return POINT{view.left + x, view.top + line.y - s.scroll_y};
}

int position_at(RichState& s, POINT client)
{
  ensure_layout(s);
  RECT view = view_rect(s);
  int y = client.y - view.top + s.scroll_y;
  int index = line_at_y(s, y);
  const Line& line = s.lines[size_t(index)];
  MeasureDc dc;
  int x = 0;
  int target = client.x - view.left;
  for (int k = line.start; k < line.end; ++k) {
    const Unit& unit = s.units[size_t(k)];
    // A point to the right of a paragraph's text gives the position before its paragraph end,
    // which keeps the caret on that line.
    if (unit.code == kParagraph)
      return k;
    int w = unit_width(s, dc.get(), unit, x);
    // The left half of a unit gives the position before it and the right half the one after: for a
    // unit 10 wide at x = 20, 24 answers the unit itself and 25 the next position.
    if (target < x + w / 2)
      return k;
    x += w;
  }
  bool last_line = index + 1 == int(s.lines.size());
  if (!last_line && line.end > line.start)
    return line.end;  // after the last character of a wrapped line
  return line.end;
}

// Unlike position_at, this doesn't settle for the nearest unit: space beside or below the text,
// paragraph ends and points above or below the view give -1.
int unit_at(RichState& s, POINT client)
{
  ensure_layout(s);
  RECT view = view_rect(s);
  int y = client.y - view.top + s.scroll_y;
  if (client.y < view.top || client.y >= view.bottom)
    return -1;
  {
    const Line& line = s.lines[size_t(line_at_y(s, y))];
    // line_at_y answers the nearest line even for a height beyond the text, so the line's own box
    // has to be checked.
    if (y < line.y || y >= line.y + line.height)
      return -1;
    MeasureDc dc;
    int x = 0;
    int target = client.x - view.left;
    for (int k = line.start; k < line.end; ++k) {
      const Unit& unit = s.units[size_t(k)];
      int w = unit_width(s, dc.get(), unit, x);
      if (unit.code != kParagraph && target >= x && target < x + w)
        return k;
      x += w;
    }
    return -1;
  }
  return -1;
}

// Reads the current text height, so the layout must be up to date before the call.
bool bar_needed(RichState& s)
{
  return (GetWindowLongA(s.hwnd, GWL_STYLE) & ES_DISABLENOSCROLL) || taller_than_view_without_bar(s);
}

void update_scroll_bar(RichState& s)
{
  if (!s.wants_vscroll || s.updating_scroll)
    return;
  // Keeps the ensure_layout calls below from entering this function again when the bar's need
  // changes.
  s.updating_scroll = true;
  s.scroll_bar_dirty = false;
  ensure_layout(s);
  bool needed = bar_needed(s);
  ShowScrollBar(s.hwnd, SB_VERT, needed ? TRUE : FALSE);
  ensure_layout(s);  // the bar may have changed the width
  RECT view = view_rect(s);
  int page = std::max(1, int(view.bottom - view.top));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (needed)  // a text that fits only beside the bar keeps it, disabled
    info.fMask |= SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // The scroll range includes its maximum. For a text 500 high and a page of 200, nMax is 499 and
  // the last reachable position is 499 - 200 + 1 = 300, the same limit that scroll_to applies.
  info.nMax = std::max(0, s.text_height - 1);
  info.nPage = UINT(page);
  info.nPos = s.scroll_y;
  SetScrollInfo(s.hwnd, SB_VERT, &info, TRUE);
  s.updating_scroll = false;
}

// Takes any height and clamps it to the valid range; scroll_to_bottom relies on this by passing
// the full text height. The bar and caret are refreshed even if the position stays the same.
void scroll_to(RichState& s, int y)
{
  ensure_layout(s);
  RECT view = view_rect(s);
  int max_scroll = std::max(0, s.text_height - int(view.bottom - view.top));
  y = std::clamp(y, 0, max_scroll);
  if (y != s.scroll_y) {
    s.scroll_y = y;
    InvalidateRect(s.hwnd, nullptr, TRUE);
  }
  update_scroll_bar(s);
  update_caret(s);
}

void scroll_to_bottom(RichState& s)
{
  ensure_layout(s);
  scroll_to(s, s.text_height);
}

// Scrolls no further than needed: with a page of 200 at position 0, a line at 210 with height 16
// moves the text to 26, which puts the line at the bottom edge.
void scroll_caret_into_view(RichState& s)
{
  ensure_layout(s);
  const Line& line = s.lines[size_t(line_of(s, s.active))];
  RECT view = view_rect(s);
  int page = int(view.bottom - view.top);
  if (line.y < s.scroll_y)
    scroll_to(s, line.y);
  else if (line.y + line.height > s.scroll_y + page)
    scroll_to(s, line.y + line.height - page);
}

void update_caret(RichState& s)
{
  if (!s.focused)
    return;
  ensure_layout(s);
  const Line& line = s.lines[size_t(line_of(s, s.active))];
  if (line.height != s.caret_height) {
    // CreateCaret replaces the window's previous caret and the new one starts hidden, so ShowCaret
    // must follow each time.
    CreateCaret(s.hwnd, nullptr, 1, line.height);
    s.caret_height = line.height;
    ShowCaret(s.hwnd);
  }
  POINT at = position_of(s, s.active);
  SetCaretPos(at.x, at.y);
}

void paint_rich(RichState& s, HDC dc)
{
  ensure_layout(s);
  detect_urls(s);
  RECT client{};
  GetClientRect(s.hwnd, &client);
  COLORREF background = s.system_background ? GetSysColor(COLOR_WINDOW) : s.background;
  fill_solid(dc, client, background);
  RECT view = view_rect(s);
  // The saved state brings back the caller's clip region, font and colours at the end, so the
  // fonts selected for the runs don't have to be put back one by one.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, view.left, view.top, view.right, view.bottom);
  SetBkMode(dc, TRANSPARENT);
  bool show_selection = selection_visible(s);
  int sel_from = selection_min(s), sel_to = selection_max(s);
  auto selected = [&](int k) { return show_selection && k >= sel_from && k < sel_to; };
  auto in_url = [&](int k) {
    for (const CHARRANGE& url : s.urls)
      if (k >= url.cpMin && k < url.cpMax)
        return true;
    return false;
  };
  COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), highlight_text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  HDC pictures = CreateCompatibleDC(dc);
  MeasureDc measure;

  // Starts at the line that contains the scroll position, which may be partly cut off at the top,
  // and stops at the first line below the view.
  for (size_t index = size_t(line_at_y(s, s.scroll_y)); index < s.lines.size(); ++index) {
    const Line& line = s.lines[index];
    int top = view.top + line.y - s.scroll_y;
    if (top >= view.bottom)
      break;
    if (top + line.height <= view.top)
      continue;
    int baseline = top + line.ascent;
    int x = 0;
    int k = line.start;
    while (k < line.end) {
      const Unit& unit = s.units[size_t(k)];
      int left = view.left + x;
      if (unit.code == kParagraph) {
        // A paragraph end has no width, so a strip of 4 pixels makes its selection visible, even
        // on an empty line.
        if (selected(k))
          fill_solid(dc, RECT{left, top, left + 4, top + line.height}, highlight);
        ++k;
        continue;
      }
      if (unit.code == kPicture || unit.code == kTab) {
        int w = unit_width(s, measure.get(), unit, x);
        if (unit.code == kPicture && unit.picture >= 0 && s.pictures[size_t(unit.picture)].bitmap) {
          const Picture& picture = s.pictures[size_t(unit.picture)];
          HGDIOBJ old = SelectObject(pictures, picture.bitmap);
          BitBlt(dc, left, baseline - picture.height, picture.width, picture.height, pictures, 0, 0, SRCCOPY);
          SelectObject(pictures, old);
          if (selected(k)) {
            RECT box{left, baseline - picture.height, left + picture.width, baseline};
            // The bitmap covers whatever is behind it, so a selected picture is inverted instead
            // of getting a highlight background.
            InvertRect(dc, &box);
          }
        } else if (selected(k)) {
          fill_solid(dc, RECT{left, top, left + w, top + line.height}, highlight);
        }
        x += w;
        ++k;
        continue;
      }
      // A run of text in one format, one selection state and one link state.
      int end = k;
      // The first pass compares unit k with itself and always accepts it, so each run has at least
      // one unit and the outer loop advances.
      std::string bytes;
      int width = 0;
      while (end < line.end) {
        const Unit& u = s.units[size_t(end)];
        if (u.code == kParagraph || u.code == kPicture || u.code == kTab || u.format != unit.format ||
            selected(end) != selected(k) || in_url(end) != in_url(k))
          break;
        char b[2];
        bytes.append(b, size_t(code_bytes(u.code, b)));
        width += unit_width(s, measure.get(), u, x + width);
        ++end;
      }
      const CharFormat& format = s.formats[unit.format];
      FontInfo& font = font_of(s, unit.format);
      COLORREF colour = (format.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : format.colour;
      // Selection colours replace both the text colour and the format's own background.
      if (selected(k)) {
        fill_solid(dc, RECT{left, top, left + width, top + line.height}, highlight);
        colour = highlight_text;
      } else if (!(format.effects & CFE_AUTOBACKCOLOR)) {
        fill_solid(dc, RECT{left, top, left + width, top + line.height}, format.back);
      }
      int raise = twips_to_pixels(format.offset);
      SelectObject(dc, font.font ? font.font : gui_font());
      SetTextColor(dc, colour);
      // TextOut takes the top of the character cell, so the font's ascent is subtracted from the
      // baseline. Runs in different fonts thus share one baseline, and a positive offset moves the
      // text up.
      TextOut(dc, left, baseline - raise - font.ascent, bytes.c_str(), int(bytes.size()));
      // Detected addresses don't change the units' format, so their font has no underline and a
      // line one pixel high is drawn here; formats that already underline are left out to avoid a
      // second line.
      if (in_url(k) && !(format.effects & (CFE_UNDERLINE | CFE_LINK)))
        fill_solid(dc, RECT{left, baseline - raise + 1, left + width, baseline - raise + 2}, colour);
      x += width;
      k = end;
    }
  }
  DeleteDC(pictures);
  RestoreDC(dc, saved);
}

}  // namespace plat::commctrl
