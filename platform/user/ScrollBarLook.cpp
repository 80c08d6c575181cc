// One scroll bar's values, layout, drawing and press tracking (plat/scrollbar.h), shared by the
// "ScrollBar" control and the windows' own non-client bars.
#include <algorithm>
#include <cstdint>

#include "plat/scrollbar.h"

namespace plat::scrollbar {

// Turns a bar's range, page and position into pixels, and presses on those pixels back into scroll
// codes. Drawing, hit testing and dragging take their measurements from layout, so the part that
// is painted is also the part that is hit. A press runs through Tracker as press, then move and
// repeat, then release or cancel. The tracker reports through the send callback and leaves Values
// alone, so a bar scrolls only when the receiver stores a new position. Bars and points must share
// one coordinate system.
int largest_pos(const Values& values)
{
  int span = values.max - std::max<int>(int(values.page) - 1, 0);
  return std::max(values.min, span);
}

// The order matters: the page limit is worked out from the corrected maximum, and the position
// limit from both.
void clamp(Values& values)
{
  if (values.max < values.min)
    values.max = values.min;
  // The subtraction is widened because max - min can exceed an int, as with -2000000000 to
  // 2000000000. A range of 0 to 99 counts 100 positions, both ends included.
  UINT range = UINT(int64_t(values.max) - values.min + 1);
  if (values.page > range)
    values.page = range;
  values.pos = std::clamp(values.pos, values.min, largest_pos(values));
}

// Clamping waits until all masked fields are in, so a range and a position given together are
// judged together. With 0 to 99 and a page of 10, asking for 500 stores and returns 90. A new
// range or page alone can move the position too.
int apply(Values& values, const SCROLLINFO& info)
{
  if (info.fMask & SIF_RANGE) {
    values.min = info.nMin;
    values.max = info.nMax;
  }
  if (info.fMask & SIF_PAGE)
    values.page = info.nPage;
  if (info.fMask & SIF_POS)
    values.pos = info.nPos;
  clamp(values);
  return values.pos;
}

// Fields outside the mask keep what the caller had in them. The track value is handed out as it
// stands, so a caller with no drag in progress must first set it to the position.
void read(const Values& values, SCROLLINFO* info)
{
  if (info->fMask & SIF_RANGE) {
    info->nMin = values.min;
    info->nMax = values.max;
  }
  if (info->fMask & SIF_PAGE)
    info->nPage = values.page;
  if (info->fMask & SIF_POS)
    info->nPos = values.pos;
  if (info->fMask & SIF_TRACKPOS)
    info->nTrackPos = values.track;
}

bool scrollable(const Values& values)
{
  // A page of 0 means no page size, so a range of more than one position scrolls. Over 0 to 99 a
  // page of 99 still scrolls, while 100 shows everything at once.
  int64_t range = int64_t(values.max) - values.min + 1;
  return values.max > values.min && (values.page == 0 || int64_t(values.page) < range);
}

namespace {

// The result is negative or beyond the bar's length when the pointer has left the bar, which a
// drag relies on.
int along(const RECT& bar, bool vertical, POINT pt) { return vertical ? pt.y - bar.top : pt.x - bar.left; }

RECT part_rect(const RECT& bar, bool vertical, int from, int to)
{
  return vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                  : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
}

void fill(HDC dc, const RECT& r, int colour)
{
  if (r.right > r.left && r.bottom > r.top)
    FillRect(dc, &r, GetSysColorBrush(colour));
}

void frame(HDC dc, const RECT& r, int colour)
{
  if (r.right > r.left && r.bottom > r.top)
    FrameRect(dc, &r, GetSysColorBrush(colour));
}

// The track: every other pixel in the highlight colour over the bar colour, as the classic
// look has it, so that a bar stands out on a dialog of the same grey.
void fill_track(HDC dc, const RECT& r)
{
  if (r.right <= r.left || r.bottom <= r.top)
    return;
  uint32_t colours[2];
  for (int i = 0; i < 2; ++i) {
    COLORREF c = GetSysColor(i ? COLOR_BTNHIGHLIGHT : COLOR_SCROLLBAR);
    // A COLORREF keeps red in its lowest byte, while 32-bit bitmap pixels keep blue there, so the
    // two are exchanged: RGB(212, 208, 200) becomes 0xD4D0C8.
    colours[i] = uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 | uint32_t(GetRValue(c)) << 16;
  }
  uint32_t bits[8 * 8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      bits[y * 8 + x] = colours[(x + y) & 1];
  HBITMAP pattern = CreateBitmap(8, 8, 1, 32, bits);
  HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
  // The system brush used as a fallback is shared, so only the brush made here is deleted
  // afterwards.
  FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_SCROLLBAR));
  if (brush)
    DeleteObject(brush);
  if (pattern)
    DeleteObject(pattern);
}

// A small triangle in the middle of an arrow button, pointing up/left (first) or down/right.
void triangle(HDC dc, const RECT& r, bool vertical, bool first, int colour)
{
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
  HGDIOBJ old = SelectObject(dc, pen);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Row i is 2i + 1 pixels long: 1, 3, 5, 7. LineTo leaves out its end point, hence the extra 1.
  // For the first arrow d runs from -2 to 1, tip first; for the other it runs from 1 to -2, which
  // turns the tip round.
  for (int i = 0; i < 4; ++i) {
    int d = first ? i - 2 : 1 - i;
    if (vertical) {
      MoveToEx(dc, cx - i, cy + d, nullptr);
      LineTo(dc, cx + i + 1, cy + d);
    } else {
      MoveToEx(dc, cx + d, cy - i, nullptr);
      LineTo(dc, cx + d, cy + i + 1);
    }
  }
  // The pen must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

// shown_pos is separate from the values so that a drag can show the thumb away from the stored
// position. For a bar of 200 by 17 pixels, range 0 to 99, page 10 and position 45, the arrows are
// 17, the track 166, the thumb 16, and it starts at 17 + 150 * 45 / 90 = 92.
Layout layout(const RECT& bar, bool vertical, const Values& values, int shown_pos)
{
  int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  int across = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  Layout l;
  l.length = std::max(0, length);
  // A bar too short for two square arrows splits its length between them: 20 pixels give two
  // arrows of 10 and no track.
  l.arrow = std::max(0, std::min(across, l.length / 2));
  int track = std::max(0, l.length - 2 * l.arrow);
  int64_t range = int64_t(values.max) - values.min + 1;
  int thumb =
      range > 0 && values.page ? std::max(8, int(int64_t(track) * values.page / range)) : std::min(track, across);
  thumb = std::min(thumb, track);
  if (thumb < 6 || values.max <= values.min)
    thumb = 0;  // no room for a thumb, or nothing to scroll
  int span = largest_pos(values) - values.min;
  int at = std::clamp(shown_pos, values.min, largest_pos(values)) - values.min;
  l.thumb_start = l.arrow + (span > 0 ? int(int64_t(track - thumb) * at / span) : 0);
  l.thumb_length = thumb;
  return l;
}

Part part_at(const RECT& bar, bool vertical, const Values& values, POINT pt)
{
  if (!PtInRect(&bar, pt))
    return Part::None;
  Layout l = layout(bar, vertical, values, values.pos);
  int at = along(bar, vertical, pt);
  if (at < l.arrow)
    return Part::LineUp;
  if (at >= l.length - l.arrow)
    return Part::LineDown;
  // With no thumb to divide the track, its middle does.
  if (!l.thumb_length)
    return at < l.length / 2 ? Part::PageUp : Part::PageDown;
  if (at < l.thumb_start)
    return Part::PageUp;
  if (at >= l.thumb_start + l.thumb_length)
    return Part::PageDown;
  return Part::Thumb;
}

void draw(HDC dc, const RECT& bar, bool vertical, const Values& values, const Look& look)
{
  if (bar.right <= bar.left || bar.bottom <= bar.top)
    return;
  fill_track(dc, bar);
  Layout l = layout(bar, vertical, values, look.dragging ? values.track : values.pos);
  // A bar with nothing to scroll is drawn like a disabled one: grey arrows and no thumb.
  bool usable = look.enabled && scrollable(values);
  if (look.pressed == Part::PageUp && l.thumb_length)
    fill(dc, part_rect(bar, vertical, l.arrow, l.thumb_start), COLOR_BTNSHADOW);
  if (look.pressed == Part::PageDown && l.thumb_length)
    fill(dc, part_rect(bar, vertical, l.thumb_start + l.thumb_length, l.length - l.arrow), COLOR_BTNSHADOW);
  RECT up = part_rect(bar, vertical, 0, l.arrow), down = part_rect(bar, vertical, l.length - l.arrow, l.length);
  for (int which = 0; which < 2; ++which) {
    const RECT& r = which ? down : up;
    bool pressed = look.pressed == (which ? Part::LineDown : Part::LineUp);
    // The up and down flags have the same values as left and right, so this test serves horizontal
    // bars too.
    bool arrow_enabled = usable && !(look.disabled_arrows & (which ? ESB_DISABLE_DOWN : ESB_DISABLE_UP));
    fill(dc, r, pressed ? COLOR_BTNSHADOW : COLOR_BTNFACE);
    frame(dc, r, COLOR_BTNSHADOW);
    triangle(dc, r, vertical, which == 0,
             !arrow_enabled ? COLOR_GRAYTEXT
             : pressed      ? COLOR_BTNHIGHLIGHT
                            : COLOR_BTNTEXT);
  }
  if (usable && l.thumb_length > 0) {
    RECT thumb = part_rect(bar, vertical, l.thumb_start, l.thumb_start + l.thumb_length);
    fill(dc, thumb, COLOR_BTNFACE);
    frame(dc, thumb, COLOR_BTNSHADOW);
  }
}

int code_for(Part part)
{
  switch (part) {
  case Part::LineUp:
    return SB_LINEUP;
  case Part::LineDown:
    return SB_LINEDOWN;
  case Part::PageUp:
    return SB_PAGEUP;
  case Part::PageDown:
    return SB_PAGEDOWN;
  default:
    return -1;
  }
}

int scroll_target(HWND hwnd, int bar, WPARAM wparam, int pos, int line, int page, int last)
{
  switch (LOWORD(wparam)) {
  case SB_LINEUP:
    return pos - line;
  case SB_LINEDOWN:
    return pos + line;
  case SB_PAGEUP:
    return pos - page;
  case SB_PAGEDOWN:
    return pos + page;
  case SB_TOP:
    return 0;
  case SB_BOTTOM:
    return last;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION: {
    // The message has room for only 16 bits of position, so 70000 would arrive as 4464. The full
    // value is asked for first, and the message's own is used if that fails.
    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nTrackPos : int(HIWORD(wparam));
  }
  default:
    return pos;
  }
}

bool Tracker::press(const RECT& bar, bool vertical, const Values& values, const Look& look, POINT pt, const Send& send)
{
  if (!look.enabled || !scrollable(values))
    return false;
  Part part = part_at(bar, vertical, values, pt);
  if (part == Part::None)
    return false;
  if ((part == Part::LineUp && (look.disabled_arrows & ESB_DISABLE_UP)) ||
      (part == Part::LineDown && (look.disabled_arrows & ESB_DISABLE_DOWN)))
    return false;
  // The state is set before the first send because the receiver runs inside that call and may ask
  // about the press or end it.
  m_pressed = part;
  m_over = true;
  m_last = pt;
  if (part == Part::Thumb) {
    Layout l = layout(bar, vertical, values, values.pos);
    // Keeping the pointer's distance from the thumb's start stops the thumb from jumping: a press
    // at 100 on a thumb starting at 92 keeps 8.
    m_drag_offset = along(bar, vertical, pt) - l.thumb_start;
    m_track = values.pos;
  } else {
    send(code_for(part), 0);
  }
  return true;
}

void Tracker::move(const RECT& bar, bool vertical, const Values& values, POINT pt, const Send& send)
{
  if (!active())
    return;
  m_last = pt;
  if (m_pressed != Part::Thumb) {
    bool over = m_pressed == Part::LineUp || m_pressed == Part::LineDown
                    ? part_at(bar, vertical, values, pt) == m_pressed
                    : PtInRect(&bar, pt);
    m_over = over;
    return;
  }
  Layout l = layout(bar, vertical, values, values.pos);
  int room = l.length - 2 * l.arrow - l.thumb_length;
  int span = largest_pos(values) - values.min;
  // This is layout's thumb formula turned round. In the 200 pixel example, a pointer at 125 with
  // offset 8 gives (125 - 8 - 17) * 90 / 150 = 60.
  int pos = room > 0 ? values.min + int(int64_t(along(bar, vertical, pt) - m_drag_offset - l.arrow) * span / room)
                     : values.min;
  pos = std::clamp(pos, values.min, largest_pos(values));
  // Small pointer moves often land on the same position, and those send nothing.
  if (pos != m_track) {
    m_track = pos;
    send(SB_THUMBTRACK, m_track);
  }
}

void Tracker::repeat(const RECT& bar, bool vertical, const Values& values, const Send& send)
{
  if (!active() || m_pressed == Part::Thumb)
    return;
  // The track repeats only while the thumb has not reached the pointer.
  m_over = part_at(bar, vertical, values, m_last) == m_pressed;
  if (m_over && scrollable(values))
    send(code_for(m_pressed), 0);
}

void Tracker::release(const Send& send)
{
  if (!active())
    return;
  Part was = m_pressed;
  // The press is cleared before anything is sent, so a receiver that calls back in finds it over
  // and cannot end it twice.
  m_pressed = Part::None;
  m_over = false;
  if (was == Part::Thumb)
    send(SB_THUMBPOSITION, m_track);
  send(SB_ENDSCROLL, 0);
}

// Unlike release, this sends no SB_THUMBPOSITION, so an interrupted drag is not reported as a
// final choice.
void Tracker::cancel(const Send& send)
{
  if (!active())
    return;
  m_pressed = Part::None;
  m_over = false;
  send(SB_ENDSCROLL, 0);
}

}  // namespace plat::scrollbar
