// One scroll bar, the same whether it is a "ScrollBar" control (platform/controls) or a
// window's own bar in its non-client area (the window layer): its values, its layout along the
// bar (two arrows, the track, a thumb sized by the page), its drawing, and the tracking of a
// press. A press on an arrow or on the track sends one line or page at once and repeats while
// the button stays down over it (the owner runs a timer of kRepeatDelay, then kRepeatInterval,
// on the window layer's clock); a press on the thumb drags it (SB_THUMBTRACK) and its release
// gives SB_THUMBPOSITION; every press ends with SB_ENDSCROLL. A disabled bar, a disabled arrow
// and a bar with nothing to scroll take no press.
//
// Every rectangle and point passed to one call is in the same coordinates; the owner keeps the
// values and the tracker, and stores a thumb position it is sent before passing the code on,
// so that GetScrollInfo(SIF_TRACKPOS) answers it.
#pragma once

#include <functional>

#include "win/gdi.h"
#include "win/user.h"

namespace plat::scrollbar {

struct Values {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track = 0;
};

// The largest position the thumb reaches: max - page + 1 (min for an empty range).
int largest_pos(const Values& values);
// Orders the range, bounds the page by it and the position by largest_pos.
void clamp(Values& values);
// SetScrollInfo's and GetScrollInfo's fields by their mask; apply answers the new position.
int apply(Values& values, const SCROLLINFO& info);
void read(const Values& values, SCROLLINFO* info);
// True when the page does not cover the range, so that the bar has something to scroll.
bool scrollable(const Values& values);

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// Positions along the bar, from the start of its rectangle.
struct Layout {
  int length = 0;
  int arrow = 0;
  int thumb_start = 0;
  int thumb_length = 0;  // 0: no thumb is shown
};
Layout layout(const RECT& bar, bool vertical, const Values& values, int shown_pos);
Part part_at(const RECT& bar, bool vertical, const Values& values, POINT pt);

struct Look {
  bool enabled = true;
  UINT disabled_arrows = 0;  // ESB_DISABLE_UP / ESB_DISABLE_DOWN
  Part pressed = Part::None;
  bool dragging = false;  // the thumb is drawn at the tracked position
};
void draw(HDC dc, const RECT& bar, bool vertical, const Values& values, const Look& look);

constexpr UINT kRepeatDelay = 400;
constexpr UINT kRepeatInterval = 50;

// A press in progress. `send` gets the SB_ code and, for the thumb codes, the position.
class Tracker {
public:
  using Send = std::function<void(int code, int pos)>;

  // Starts at `pt`; false when it hits no part, or an arrow or track that is disabled.
  bool press(const RECT& bar, bool vertical, const Values& values, const Look& look, POINT pt, const Send& send);
  void move(const RECT& bar, bool vertical, const Values& values, POINT pt, const Send& send);
  // The repeat timer: sends the pressed arrow's or track's code again while the pointer is
  // over it (for the track: on that side of the thumb).
  void repeat(const RECT& bar, bool vertical, const Values& values, const Send& send);
  void release(const Send& send);
  // Ends without the release's thumb position (the capture went elsewhere).
  void cancel(const Send& send);

  bool active() const { return m_pressed != Part::None; }
  Part pressed() const { return m_pressed; }
  // The pressed part as drawn: only while the pointer is over it.
  Part shown_pressed() const { return m_over ? m_pressed : Part::None; }
  bool dragging() const { return m_pressed == Part::Thumb; }
  int track() const { return m_track; }

private:
  Part m_pressed = Part::None;
  bool m_over = false;
  int m_drag_offset = 0;
  int m_track = 0;
  POINT m_last{};
};

// SB_LINEUP … SB_PAGEDOWN for a part, -1 for the thumb and none.
int code_for(Part part);

// Where a window that scrolls by `line` and `page` goes from `pos` for the code of a
// WM_HSCROLL/WM_VSCROLL from its own `bar` (SB_HORZ, SB_VERT): the thumb codes take the bar's
// tracked position, SB_BOTTOM `last`, and codes that move nothing answer `pos`. The caller
// bounds the answer.
int scroll_target(HWND hwnd, int bar, WPARAM wparam, int pos, int line, int page, int last);

}  // namespace plat::scrollbar
