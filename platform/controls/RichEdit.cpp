// The "RichEdit20A" class: messages, selection, typing, the mouse, the clipboard and the
// notifications (EN_CHANGE by WM_COMMAND; EN_LINK, EN_SELCHANGE and EN_PROTECTED by WM_NOTIFY).
#include <algorithm>
#include <cstring>

#include "RichEdit.h"
#include "plat/controls.h"

namespace plat::commctrl {

namespace {

// Implements the window procedure of a rich text control whose text is a sequence of units
// addressed by character position. richedit_proc looks up the RichState of the window and routes
// each message to a helper. Typing, pasting and deleting go through user_insert and user_delete,
// which check the read-only style and ask the parent about protected text; text set by the program
// goes straight to replace_range. The selection is the pair `anchor` and `active`, either of which
// may be the larger. Layout is brought up to date on demand, so several handlers call
// ensure_layout before indexing s.lines.
bool read_only(const RichState& s) { return GetWindowLongA(s.hwnd, GWL_STYLE) & ES_READONLY; }
bool multiline(const RichState& s) { return GetWindowLongA(s.hwnd, GWL_STYLE) & ES_MULTILINE; }

void command(RichState& s, WORD code)
{
  HWND parent = GetParent(s.hwnd);
  // Sent, not posted: the parent's handler runs before this returns and may call back into the
  // control.
  if (parent)
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(s.hwnd), code), reinterpret_cast<LPARAM>(s.hwnd));
}

// Follows edits made after creation. The parent is notified last, when the caret and the repaint
// request are already in place.
void changed(RichState& s)
{
  InvalidateRect(s.hwnd, nullptr, TRUE);
  s.scroll_bar_dirty = true;  // set when the control next paints: a burst of appends lays out once
  if (s.focused)
    update_caret(s);
  if (s.event_mask & ENM_CHANGE)
    command(s, EN_CHANGE);
}

void selection_changed(RichState& s)
{
  InvalidateRect(s.hwnd, nullptr, TRUE);
  update_caret(s);
  if (s.event_mask & ENM_SELCHANGE) {
    SELCHANGE nm{};
    nm.chrg = CHARRANGE{selection_min(s), selection_max(s)};
    // Equal ends give SEL_EMPTY, one unit gives SEL_TEXT, and two or more add SEL_MULTICHAR.
    nm.seltyp = nm.chrg.cpMin == nm.chrg.cpMax
                    ? SEL_EMPTY
                    : WORD(SEL_TEXT | (nm.chrg.cpMax - nm.chrg.cpMin > 1 ? SEL_MULTICHAR : 0));
    send_notify(s.hwnd, EN_SELCHANGE, &nm.nmhdr);
  }
}

// A negative start puts the caret at the end of the text, and 0 with -1 selects everything: in a
// text of 10 units, (-1, 5) becomes 10..10 and (0, -1) becomes 0..10. Otherwise `from` becomes the
// fixed end and `to` the moving one, without sorting them.
void set_selection(RichState& s, LONG from, LONG to)
{
  int anchor, active;
  if (from < 0) {
    anchor = active = text_length(s);
  } else if (from == 0 && to == -1) {
    anchor = 0;
    active = text_length(s);
  } else {
    anchor = clamp_cp(s, from);
    active = clamp_cp(s, to);
  }
  // An unchanged selection sends no EN_SELCHANGE, so a parent that sets the same selection from
  // its handler does not loop.
  if (anchor == s.anchor && active == s.active)
    return;
  s.anchor = anchor;
  s.active = active;
  // -1 means no pending typing format. One chosen at an empty selection lasts until the caret
  // moves.
  s.insertion_format = -1;
  selection_changed(s);
}

// The parent's leave to change protected text; true when the change may go on.
bool allowed(RichState& s, int from, int to, UINT msg, WPARAM wparam, LPARAM lparam)
{
  if (!(s.event_mask & ENM_PROTECTED))
    return true;
  // A caret has no units of its own, so its neighbours on both sides are tested: at position 5
  // that is 5..6 and then 4..5. A selection of 3..7 tests just that range.
  if (!is_protected(s, from, from == to ? to + 1 : to) && !(from > 0 && from == to && is_protected(s, from - 1, from)))
    return true;
  ENPROTECTED nm{};
  nm.msg = msg;
  nm.wParam = wparam;
  nm.lParam = lparam;
  nm.chrg = CHARRANGE{from, to};
  // A non-zero answer from the parent refuses the change.
  return send_notify(s.hwnd, EN_PROTECTED, &nm.nmhdr) == 0;
}

// Replaces the selection with text from the program (never cut to the limit).
void replace_selection(RichState& s, const char* text, size_t length)
{
  // The read-only style and protection are not consulted here, so EM_REPLACESEL also changes a
  // read-only control.
  uint16_t format = insertion_format(s);
  replace_range(s, selection_min(s), selection_max(s), units_from(text, length, format));
  changed(s);
}

// Text the user types or pastes: refused when read-only, cut to the limit.
void user_insert(RichState& s, const char* text, size_t length, UINT msg, WPARAM wparam, LPARAM lparam)
{
  if (read_only(s)) {
    MessageBeep(0);
    return;
  }
  int from = selection_min(s), to = selection_max(s);
  if (!allowed(s, from, to, msg, wparam, lparam))
    return;
  auto units = units_from(text, length, insertion_format(s));
  // Paragraph marks are dropped before the room is computed, so a single-line control does not
  // spend its limit on them.
  if (!multiline(s))
    std::erase_if(units, [](const Unit& u) { return u.code == kParagraph; });
  // The selected units are about to go, so their space counts as free. With a limit of 100, a
  // length of 98 and 5 units selected, the room is 100 - 93 = 7; pasting 10 units keeps the first
  // 7 and sends EN_MAXTEXT.
  LONG room = s.limit - (text_length(s) - (to - from));
  if (room < LONG(units.size())) {
    // The room is negative when the program has set more text than the limit allows, hence the
    // floor of 0. If nothing is left to insert, the selected text stays too.
    units.resize(size_t(std::max<LONG>(0, room)));
    command(s, EN_MAXTEXT);
    if (units.empty())
      return;
  }
  replace_range(s, from, to, std::move(units));
  changed(s);
  scroll_caret_into_view(s);
}

void user_delete(RichState& s, int from, int to, UINT msg, WPARAM wparam)
{
  if (read_only(s)) {
    MessageBeep(0);
    return;
  }
  // Clamping lets callers pass positions just outside the text: Backspace at the start asks for
  // -1..0 and gets 0..0, which the next test drops without asking the parent.
  from = std::clamp(from, 0, text_length(s));
  to = std::clamp(to, from, text_length(s));
  if (from == to || !allowed(s, from, to, msg, wparam, 0))
    return;
  replace_range(s, from, to, {});
  changed(s);
  scroll_caret_into_view(s);
}

void copy_selection(RichState& s)
{
  // An empty selection leaves the buffer as it was instead of clearing it.
  if (selection_min(s) == selection_max(s))
    return;
  plat::set_clipboard_text(text_of(s, selection_min(s), selection_max(s), true));
}

// EN_LINK for a mouse message over a link: true when the parent took the message.
bool link_notify(RichState& s, UINT msg, WPARAM wparam, LPARAM lparam, POINT client)
{
  // Without ENM_LINK the parent is not asked and the message gets its normal handling.
  if (!(s.event_mask & ENM_LINK))
    return false;
  int cp = unit_at(s, client);
  CHARRANGE range{};
  if (cp < 0 || !link_at(s, cp, &range))
    return false;
  ENLINK nm{};
  nm.msg = msg;
  nm.wParam = wparam;
  nm.lParam = lparam;
  nm.chrg = range;
  return send_notify(s.hwnd, EN_LINK, &nm.nmhdr) != 0;
}

void move_caret(RichState& s, int to, bool extend)
{
  // Callers may pass active - 1 or active + 1 without checking for the ends of the text.
  to = std::clamp(to, 0, text_length(s));
  s.active = to;
  // When extending, the anchor stays put and the selection runs from it to the new position.
  if (!extend)
    s.anchor = to;
  s.insertion_format = -1;
  selection_changed(s);
  scroll_caret_into_view(s);
}

void on_key(RichState& s, WPARAM key, LPARAM lparam)
{
  // GetKeyState sets the high bit of a short while a key is down, which makes the value negative.
  bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
  int n = text_length(s);
  // Combinations not listed here fall through to the plain key handling, so Ctrl+Left moves like
  // Left.
  if (control) {
    switch (key) {
    case 'A':
      set_selection(s, 0, -1);
      return;
    case 'C':
    case VK_INSERT:
      copy_selection(s);
      return;
    case 'X':
      // Sent as a message so that the keyboard and a program sending WM_CUT take the same path.
      SendMessageA(s.hwnd, WM_CUT, 0, 0);
      return;
    case 'V':
      SendMessageA(s.hwnd, WM_PASTE, 0, 0);
      return;
    case VK_HOME:
      move_caret(s, 0, shift);
      return;
    case VK_END:
      move_caret(s, n, shift);
      return;
    default:
      break;
    }
  }
  // The line index and the s.lines entries used below need a current layout.
  ensure_layout(s);
  int line = line_of(s, s.active);
  switch (key) {
  case VK_LEFT:
    // Without Shift an arrow key first collapses the selection to its edge: with 3..8 selected,
    // Left goes to 3 and Right to 8.
    if (!shift && selection_min(s) != selection_max(s))
      move_caret(s, selection_min(s), false);
    else
      move_caret(s, s.active - 1, shift);
    break;
  case VK_RIGHT:
    if (!shift && selection_min(s) != selection_max(s))
      move_caret(s, selection_max(s), false);
    else
      move_caret(s, s.active + 1, shift);
    break;
  case VK_UP:
  case VK_DOWN:
  case VK_PRIOR:
  case VK_NEXT: {
    // Vertical moves are geometric: the caret's point is shifted and then turned back into a text
    // position.
    POINT at = position_of(s, s.active);
    RECT view = view_rect(s);
    int step = (key == VK_UP || key == VK_DOWN) ? s.lines[size_t(line)].height : int(view.bottom - view.top);
    // Moving down always adds the height of the current line, and Page Down adds the view height
    // as well. From y = 40, with 16 pixel lines and a 200 pixel view, Up gives 24, Down 56, Page
    // Up -160 and Page Down 256.
    at.y += (key == VK_UP || key == VK_PRIOR) ? -step : s.lines[size_t(line)].height + (key == VK_NEXT ? step : 0);
    // Going up from the first line, past the top of the view, moves to the start of the text.
    if (at.y < view.top && (key == VK_UP || key == VK_PRIOR) && line == 0) {
      move_caret(s, 0, shift);
      break;
    }
    // view.top - scroll_y is where the top of the text lies in client coordinates, so a long Page
    // Up stops there.
    at.y = std::max<LONG>(at.y, view.top - s.scroll_y);
    // position_at works in client coordinates of the current scroll.
    move_caret(s, position_at(s, at), shift);
    break;
  }
  case VK_HOME:
    move_caret(s, s.lines[size_t(line)].start, shift);
    break;
  case VK_END: {
    const Line& l = s.lines[size_t(line)];
    int end = l.end;
    if (end > l.start && s.units[size_t(end) - 1].code == kParagraph)
      --end;
    move_caret(s, end, shift);
    break;
  }
  case VK_DELETE:
    if (selection_min(s) != selection_max(s))
      user_delete(s, selection_min(s), selection_max(s), WM_KEYDOWN, key);
    else
      user_delete(s, s.active, s.active + 1, WM_KEYDOWN, key);
    break;
  default:
    (void)lparam;
    break;
  }
}

void on_char(RichState& s, WPARAM wparam, LPARAM lparam)
{
  BYTE c = BYTE(wparam);
  // The second byte of a double-byte character is taken before the tests below, because it can
  // have the value of an ordinary ASCII character. Both bytes go in together, so the parent is
  // asked about the whole character once.
  if (s.pending_lead) {
    char pair[2] = {char(s.pending_lead), char(c)};
    // Cleared before the insertion, which can send messages to the parent.
    s.pending_lead = 0;
    user_insert(s, pair, 2, WM_CHAR, wparam, lparam);
    return;
  }
  // Ctrl+C, for example, also arrives here as character 3 after on_key has copied the selection.
  if (GetKeyState(VK_CONTROL) < 0 && c < 0x20 && c != '\r' && c != '\b' && c != '\t')
    return;  // Ctrl+letter: handled as a key
  switch (c) {
  case '\b':
    if (selection_min(s) != selection_max(s))
      user_delete(s, selection_min(s), selection_max(s), WM_CHAR, wparam);
    else
      user_delete(s, s.active - 1, s.active, WM_CHAR, wparam);
    return;
  case '\r':
  case '\n':
    // Return and line feed both insert a single "\r"; a single-line control ignores them.
    if (multiline(s))
      user_insert(s, "\r", 1, WM_CHAR, wparam, lparam);
    return;
  case '\t':
    user_insert(s, "\t", 1, WM_CHAR, wparam, lparam);
    return;
  default:
    break;
  }
  if (c < 0x20 || c == 0x7F)
    return;
  if (IsDBCSLeadByte(c)) {
    // Refusing here gives one beep per character and leaves no lead byte waiting.
    if (read_only(s)) {
      MessageBeep(0);
      return;
    }
    s.pending_lead = c;
    return;
  }
  char one = char(c);
  user_insert(s, &one, 1, WM_CHAR, wparam, lparam);
}

LRESULT on_mouse(RichState& s, UINT msg, WPARAM wparam, LPARAM lparam)
{
  POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  // The parent sees mouse messages over a link first; if it takes one, neither the selection nor
  // the capture changes.
  if (link_notify(s, msg, wparam, lparam, pt))
    return 0;
  switch (msg) {
  case WM_LBUTTONDOWN: {
    if (GetFocus() != s.hwnd)
      SetFocus(s.hwnd);
    int cp = position_at(s, pt);
    s.hide_selection = false;
    // Shift keeps the old anchor, so the click extends the selection.
    if (wparam & MK_SHIFT) {
      s.active = cp;
    } else {
      s.anchor = s.active = cp;
    }
    s.insertion_format = -1;
    s.selecting = true;
    // With the capture held, the drag goes on when the pointer leaves the window.
    SetCapture(s.hwnd);
    selection_changed(s);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (s.selecting && (wparam & MK_LBUTTON)) {
      int cp = position_at(s, pt);
      // Moves within one text position cause no repaint and no notification.
      if (cp != s.active) {
        s.active = cp;
        selection_changed(s);
      }
    }
    return 0;
  case WM_LBUTTONUP:
    if (s.selecting) {
      s.selecting = false;
      if (GetCapture() == s.hwnd)
        ReleaseCapture();
    }
    return 0;
  case WM_LBUTTONDBLCLK: {
    int from = 0, to = 0;
    word_at(s, position_at(s, pt), &from, &to);
    s.anchor = from;
    s.active = to;
    s.hide_selection = false;
    selection_changed(s);
    return 0;
  }
  case WM_RBUTTONUP: {
    POINT screen = pt;
    ClientToScreen(s.hwnd, &screen);
    // Sent to the control itself in screen coordinates; its WM_CONTEXTMENU handler passes it to
    // the parent.
    SendMessageA(s.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(s.hwnd), MAKELPARAM(screen.x, screen.y));
    return 0;
  }
  default:
    return 0;
  }
}

void set_default_from_font(RichState& s, HFONT font)
{
  LOGFONT lf{};
  if (!GetObject(font ? font : gui_font(), sizeof lf, &lf))
    return;
  CharFormat format = s.formats[s.default_format];
  // A negative lfHeight is a character height and a positive one a cell height; only the size is
  // used here.
  int pixels = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  // Converts pixels to twips at 96 dpi, 15 per pixel: 16 pixels become 240 twips, or 12 points.
  format.height = LONG(pixels) * 1440 / 96;
  format.weight = WORD(lf.lfWeight);
  // Styles of the previous default are removed first, otherwise a plain font set after a bold one
  // would stay bold.
  format.effects &= ~DWORD(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
  if (lf.lfWeight >= FW_BOLD)
    format.effects |= CFE_BOLD;
  if (lf.lfItalic)
    format.effects |= CFE_ITALIC;
  if (lf.lfUnderline)
    format.effects |= CFE_UNDERLINE;
  if (lf.lfStrikeOut)
    format.effects |= CFE_STRIKEOUT;
  format.charset = lf.lfCharSet;
  format.pitch = lf.lfPitchAndFamily;
  std::memset(format.face, 0, sizeof format.face);
  std::memcpy(format.face, lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE - 1));
  s.default_format = intern_format(s, format);
}

LRESULT set_char_format(RichState& s, WPARAM scope, LPARAM lparam)
{
  CharFormat change;
  DWORD mask = 0;
  if (!read_charformat(reinterpret_cast<const void*>(lparam), &change, &mask))
    return 0;
  // SCF_ALL is tested before SCF_SELECTION and wins if both are set. It changes the default format
  // as well, not just the existing units.
  if (scope & SCF_ALL) {
    apply_format(s, 0, text_length(s), mask, change);
    s.default_format = intern_format(s, merged(s.formats[s.default_format], mask, change));
  } else if (scope & SCF_SELECTION) {
    int from = selection_min(s), to = selection_max(s);
    // An empty selection has no units to format, so the change is kept as the format for the next
    // insertion.
    if (from == to)
      s.insertion_format = intern_format(s, merged(s.formats[insertion_format(s)], mask, change));
    else
      apply_format(s, from, to, mask, change);
  } else {
    s.default_format = intern_format(s, merged(s.formats[s.default_format], mask, change));
  }
  InvalidateRect(s.hwnd, nullptr, TRUE);
  s.scroll_bar_dirty = true;
  if (s.focused)
    update_caret(s);
  return 1;
}

LRESULT get_char_format(RichState& s, WPARAM scope, LPARAM lparam)
{
  void* out = reinterpret_cast<void*>(lparam);
  if (!out)
    return 0;
  UINT size = 0;
  // The caller's structure starts with its own size. Just the two known sizes are accepted, so
  // nothing is written into a buffer of unknown layout.
  std::memcpy(&size, out, sizeof size);
  if (size != sizeof(CHARFORMATA) && size != sizeof(CHARFORMAT2A))
    return 0;
  constexpr DWORD kAll = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_SIZE |
                         CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | CFM_BACKCOLOR | CFM_WEIGHT;
  CharFormat format;
  DWORD mask = kAll;
  int from = selection_min(s), to = selection_max(s);
  if (scope & SCF_SELECTION) {
    if (from == to)
      format = s.formats[insertion_format(s)];
    else
      mask = common_format(s, from, to, &format);
  } else {
    format = s.formats[s.default_format];
  }
  write_charformat(format, mask, out);
  // Returns the mask as it now stands in the caller's structure, not the one that was passed in.
  DWORD written = 0;
  std::memcpy(&written, static_cast<char*>(out) + offsetof(CHARFORMATA, dwMask), sizeof written);
  return LRESULT(written);
}

LRESULT text_length_ex(RichState& s, const GETTEXTLENGTHEX* info)
{
  DWORD flags = info ? info->flags : GTL_DEFAULT;
  bool crlf = flags & GTL_USECRLF;
  if (flags & GTL_NUMBYTES)
    return byte_length(s, 0, text_length(s), crlf);
  // A paragraph mark is one unit but counts as two characters with GTL_USECRLF: 10 units including
  // 2 marks give 12.
  int paragraphs = 0;
  if (crlf)
    for (const Unit& unit : s.units)
      paragraphs += unit.code == kParagraph;
  return text_length(s) + paragraphs;
}

// Counts units, so "abc" followed by a paragraph mark gives 3. The layout must be current and
// `line` a valid index into s.lines.
int line_length_without_end(RichState& s, int line)
{
  const Line& l = s.lines[size_t(line)];
  int end = l.end;
  if (end > l.start && s.units[size_t(end) - 1].code == kParagraph)
    --end;
  return end - l.start;
}

void on_create(RichState& s, const CREATESTRUCTA* cs)
{
  // Drops the format registered at WM_NCCREATE, so the table starts afresh with the default
  // format.
  s.formats.clear();
  s.format_index.clear();
  s.default_format = intern_format(s, initial_format());
  s.background = GetSysColor(COLOR_WINDOW);
  s.wants_vscroll = cs && (DWORD(cs->style) & WS_VSCROLL);
  if (cs && cs->lpszName && *cs->lpszName) {
    auto units = units_from(cs->lpszName, strlen(cs->lpszName), s.default_format);
    replace_range(s, 0, 0, std::move(units));
    // The initial text leaves the caret at the start and the control unmodified, and the parent
    // gets no EN_CHANGE for it.
    s.anchor = s.active = 0;
    s.modified = false;
  }
}

void on_destroy(RichState& s)
{
  // Pictures must be released while the vector still lists them.
  for (Picture& picture : s.pictures)
    release_picture(picture);
  s.pictures.clear();
  s.units.clear();
  detach_ole(s);
  drop_fonts(s);
  // The caret is shared by the windows of a thread, so it is destroyed only while this control has
  // the focus.
  if (s.focused)
    DestroyCaret();
}

}  // namespace

LRESULT CALLBACK richedit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
  RichState* sp = rich_state(hwnd);
  // Some messages arrive before WM_NCCREATE, and they find no state. The default format is
  // registered together with the state because further messages can come before WM_CREATE.
  if (!sp) {
    if (msg == WM_NCCREATE) {
      sp = attach_state<RichState>(hwnd);
      sp->hwnd = hwnd;
      sp->default_format = intern_format(*sp, initial_format());
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  RichState& s = *sp;
  switch (msg) {
  case WM_CREATE:
    on_create(s, reinterpret_cast<const CREATESTRUCTA*>(lparam));
    return 0;
  case WM_DESTROY:
    on_destroy(s);
    return 0;
  case WM_NCDESTROY:
    // The state goes last; `s` must not be used after this call.
    detach_state<RichState>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  case WM_SIZE:
    // A new width can change the line breaks, so the layout is marked stale before the scroll bar
    // and caret are updated.
    s.layout_dirty = true;
    update_scroll_bar(s);
    update_caret(s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps{};
    // Done before BeginPaint, because showing or hiding the scroll bar changes the client area
    // that is about to be painted.
    if (s.scroll_bar_dirty)
      update_scroll_bar(s);
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint_rich(s, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    paint_rich(s, reinterpret_cast<HDC>(wparam));
    return 0;
  case WM_SETCURSOR: {
    // Borders, the scroll bar and child windows keep the default cursor handling.
    if (reinterpret_cast<HWND>(wparam) != hwnd || LOWORD(lparam) != HTCLIENT)
      return DefWindowProcA(hwnd, msg, wparam, lparam);
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    int cp = unit_at(s, pt);
    if (cp >= 0 && (s.event_mask & ENM_LINK) && is_link_unit(s, cp)) {
      if (link_notify(s, msg, wparam, lparam, pt))
        return TRUE;
      SetCursor(LoadCursorA(nullptr, IDC_HAND));
      return TRUE;
    }
    SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
    return TRUE;
  }
  case WM_GETDLGCODE:
    // A multi-line control claims all keys so that Enter reaches it inside a dialog; a single-line
    // one leaves Enter to the default button.
    return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (multiline(s) ? DLGC_WANTALLKEYS : 0);
  case WM_SETFOCUS:
    s.focused = true;
    s.hide_selection = false;
    s.caret_height = 0;
    update_caret(s);
    InvalidateRect(hwnd, nullptr, TRUE);
    command(s, EN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    s.focused = false;
    s.caret_height = 0;
    DestroyCaret();
    InvalidateRect(hwnd, nullptr, TRUE);
    command(s, EN_KILLFOCUS);
    return 0;
  case WM_SETFONT:
    s.set_font = reinterpret_cast<HFONT>(wparam);
    set_default_from_font(s, s.set_font);
    if (LOWORD(lparam))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s.set_font);
  case WM_SETTEXT: {
    auto* text = reinterpret_cast<LPCSTR>(lparam);
    s.insertion_format = -1;
    // The new text takes the default format and is not cut to the limit; a null pointer empties
    // the control.
    replace_range(s, 0, text_length(s), text ? units_from(text, strlen(text), s.default_format) : std::vector<Unit>{});
    s.anchor = s.active = 0;
    s.scroll_y = 0;
    // Reset before changed(), so a parent that queries EM_GETMODIFY while handling EN_CHANGE gets
    // FALSE.
    s.modified = false;
    changed(s);
    return TRUE;
  }
  case WM_GETTEXT: {
    auto* out = reinterpret_cast<LPSTR>(lparam);
    if (!out || wparam == 0)
      return 0;
    // The cap keeps a huge buffer size from turning negative in the conversion to int.
    return copy_text(text_of(s, 0, text_length(s), true), out, int(std::min<WPARAM>(wparam, 0x7FFFFFFF)));
  }
  case WM_GETTEXTLENGTH:
    // Uses the same final argument as the text_of call in WM_GETTEXT, so the length fits the text
    // returned there.
    return byte_length(s, 0, text_length(s), true);
  case WM_CHAR:
    on_char(s, wparam, lparam);
    return 0;
  case WM_KEYDOWN:
    on_key(s, wparam, lparam);
    return 0;
  case WM_COPY:
    copy_selection(s);
    return 0;
  case WM_CUT:
    // The copy has to come before the deletion. On a read-only control the text is still copied,
    // and user_delete then beeps.
    copy_selection(s);
    user_delete(s, selection_min(s), selection_max(s), WM_CUT, 0);
    return 0;
  case WM_PASTE: {
    // This is a copy, so the buffer's lock is no longer held when user_insert sends messages to
    // the parent.
    std::string text = plat::clipboard_text();
    if (!text.empty())
      user_insert(s, text.data(), text.size(), WM_PASTE, 0, 0);
    return 0;
  }
  case WM_CLEAR:
    user_delete(s, selection_min(s), selection_max(s), WM_CLEAR, 0);
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_MOUSEMOVE:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
    return on_mouse(s, msg, wparam, lparam);
  case WM_CAPTURECHANGED:
    // Losing the capture to another window ends the drag even though no button release arrives.
    if (reinterpret_cast<HWND>(lparam) != hwnd)
      s.selecting = false;
    return 0;
  case WM_CONTEXTMENU: {
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageA(parent, WM_CONTEXTMENU, wparam, lparam) : 0;
  }
  case WM_MOUSEWHEEL: {
    ensure_layout(s);
    int delta = GET_WHEEL_DELTA_WPARAM(wparam);
    int line = s.lines.empty() ? 16 : s.lines[0].height;
    // One wheel notch of 120 moves three lines: from 100, with 16 pixel lines, up gives 52 and
    // down 148. Multiplying before dividing keeps partial notches, so a delta of 30 still moves 12
    // pixels.
    scroll_to(s, s.scroll_y - delta * 3 * line / WHEEL_DELTA);
    return 0;
  }
  case WM_VSCROLL: {
    ensure_layout(s);
    RECT view = view_rect(s);
    int page = std::max(1, int(view.bottom - view.top));
    int first = line_of(s, position_at(s, POINT{view.left, view.top}));
    switch (LOWORD(wparam)) {
    case SB_LINEUP:
      // A top line that is partly hidden is first aligned, and the next step goes to the line
      // before it. With lines at 0, 16 and 32 and a scroll position of 20, two steps give 16 and
      // then 0.
      scroll_to(s, first > 0 && s.lines[size_t(first)].y >= s.scroll_y ? s.lines[size_t(first) - 1].y
                                                                       : s.lines[size_t(first)].y);
      break;
    case SB_LINEDOWN:
      scroll_to(s, first + 1 < int(s.lines.size()) ? s.lines[size_t(first) + 1].y : s.scroll_y);
      break;
    case SB_PAGEUP:
      scroll_to(s, s.scroll_y - page);
      break;
    case SB_PAGEDOWN:
      scroll_to(s, s.scroll_y + page);
      break;
    case SB_TOP:
      scroll_to(s, 0);
      break;
    case SB_BOTTOM:
      scroll_to_bottom(s);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // The message has just 16 bits for the position; nTrackPos also covers text taller than
      // 65535 pixels. The high word is the fallback.
      info.fMask = SIF_TRACKPOS;
      scroll_to(s, GetScrollInfo(hwnd, SB_VERT, &info) ? info.nTrackPos : int(HIWORD(wparam)));
      break;
    }
    default:
      break;
    }
    return 0;
  }
  case WM_STYLECHANGED:
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_ENABLE:
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;

  case EM_GETSEL: {
    DWORD from = DWORD(selection_min(s)), to = DWORD(selection_max(s));
    if (wparam)
      *reinterpret_cast<DWORD*>(wparam) = from;
    if (lparam)
      *reinterpret_cast<DWORD*>(lparam) = to;
    // The packed result has 16 bits per end, so a position of 70000 gives -1; the pointers receive
    // the full values.
    return from > 0xFFFF || to > 0xFFFF ? -1 : LRESULT(MAKELONG(from, to));
  }
  case EM_SETSEL:
    set_selection(s, LONG(wparam), LONG(lparam));
    return 0;
  case EM_EXGETSEL: {
    auto* range = reinterpret_cast<CHARRANGE*>(lparam);
    if (range)
      *range = CHARRANGE{selection_min(s), selection_max(s)};
    return 0;
  }
  case EM_EXSETSEL: {
    auto* range = reinterpret_cast<const CHARRANGE*>(lparam);
    if (range)
      set_selection(s, range->cpMin, range->cpMax);
    return selection_max(s);
  }
  case EM_REPLACESEL: {
    auto* text = reinterpret_cast<LPCSTR>(lparam);
    replace_selection(s, text ? text : "", text ? strlen(text) : 0);
    return 0;
  }
  case EM_SETCHARFORMAT:
    return set_char_format(s, wparam, lparam);
  case EM_GETCHARFORMAT:
    return get_char_format(s, wparam, lparam);
  case EM_GETTEXTRANGE: {
    auto* range = reinterpret_cast<TEXTRANGEA*>(lparam);
    if (!range || !range->lpstrText)
      return 0;
    // A negative cpMax means the end of the text, so {0, -1} fetches all of it. An empty or
    // reversed range yields an empty string.
    int from = clamp_cp(s, range->chrg.cpMin),
        to = range->chrg.cpMax < 0 ? text_length(s) : clamp_cp(s, range->chrg.cpMax);
    std::string text = from < to ? text_of(s, from, to, false) : std::string();
    // No buffer size is passed, so the caller must provide room for the text and its terminating
    // zero.
    std::memcpy(range->lpstrText, text.data(), text.size());
    range->lpstrText[text.size()] = '\0';
    return LRESULT(text.size());
  }
  case EM_GETSELTEXT: {
    auto* out = reinterpret_cast<LPSTR>(lparam);
    if (!out)
      return 0;
    std::string text = text_of(s, selection_min(s), selection_max(s), false);
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return LRESULT(text.size());
  }
  case EM_SETREADONLY: {
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    // The window style is the one place where the read-only state is kept, and read_only() reads
    // it from there.
    SetWindowLongA(hwnd, GWL_STYLE, wparam ? (style | ES_READONLY) : (style & ~LONG(ES_READONLY)));
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
  }
  case EM_SETOPTIONS: {
    // The read-only bit lives in the style and the others in s.options. They are joined for the
    // operation and split again afterwards, so ECOOP_XOR with ECO_READONLY toggles the style and
    // leaves the rest alone.
    DWORD current = s.options | (read_only(s) ? ECO_READONLY : 0);
    DWORD given = DWORD(lparam);
    switch (wparam) {
    case ECOOP_SET:
      current = given;
      break;
    case ECOOP_OR:
      current |= given;
      break;
    case ECOOP_AND:
      current &= given;
      break;
    case ECOOP_XOR:
      current ^= given;
      break;
    default:
      break;
    }
    SendMessageA(hwnd, EM_SETREADONLY, (current & ECO_READONLY) ? TRUE : FALSE, 0);
    s.options = current & ~DWORD(ECO_READONLY);
    return LRESULT(current);
  }
  case EM_GETOPTIONS:
    return LRESULT(s.options | (read_only(s) ? ECO_READONLY : 0));
  case EM_SETEVENTMASK: {
    DWORD old = s.event_mask;
    s.event_mask = DWORD(lparam);
    return LRESULT(old);
  }
  case EM_GETEVENTMASK:
    return LRESULT(s.event_mask);
  case EM_AUTOURLDETECT:
    s.auto_url = wparam != 0;
    // Links have to be found again after the switch, in either direction.
    s.urls_dirty = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case EM_GETAUTOURLDETECT:
    return s.auto_url ? TRUE : FALSE;
  case EM_GETLINECOUNT:
    ensure_layout(s);
    return LRESULT(s.lines.size());
  case EM_LINEINDEX: {
    ensure_layout(s);
    // A negative index means the line with the caret; an index past the last line returns -1.
    int line = int(wparam) < 0 ? line_of(s, s.active) : int(wparam);
    return line < int(s.lines.size()) ? s.lines[size_t(line)].start : -1;
  }
  case EM_LINEFROMCHAR:
  case EM_EXLINEFROMCHAR: {
    // The two messages do the same but carry the position in different parameters.
    LONG cp = msg == EM_LINEFROMCHAR ? LONG(wparam) : LONG(lparam);
    return line_of(s, cp < 0 ? s.active : clamp_cp(s, cp));
  }
  case EM_LINELENGTH: {
    // The argument is a character position, not a line index; a negative one means the caret's
    // line.
    LONG cp = LONG(wparam);
    return line_length_without_end(s, line_of(s, cp < 0 ? s.active : clamp_cp(s, cp)));
  }
  case EM_GETLINE: {
    ensure_layout(s);
    int line = int(wparam);
    auto* out = reinterpret_cast<LPSTR>(lparam);
    if (!out || line < 0 || line >= int(s.lines.size()))
      return 0;
    WORD size = 0;
    // On entry the first WORD of the buffer holds its capacity, so it must be read before the text
    // overwrites it. The result has no terminating zero: a 25 byte line with a capacity of 10
    // copies and returns 10.
    std::memcpy(&size, out, sizeof size);
    const Line& l = s.lines[size_t(line)];
    std::string text = text_of(s, l.start, l.end, false);
    size_t n = std::min<size_t>(text.size(), size);
    std::memcpy(out, text.data(), n);
    return LRESULT(n);
  }
  case EM_GETFIRSTVISIBLELINE: {
    ensure_layout(s);
    int index = 0, low = 0, high = int(s.lines.size()) - 1;
    while (low <= high) {  // the last line that starts at or above the scroll position
      int middle = (low + high) / 2;
      if (s.lines[size_t(middle)].y <= s.scroll_y) {
        index = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return index;
  }
  case EM_LINESCROLL: {
    ensure_layout(s);
    int first = int(SendMessageA(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0));
    int target = std::clamp(first + int(lparam), 0, int(s.lines.size()) - 1);
    scroll_to(s, s.lines[size_t(target)].y);
    return TRUE;
  }
  case EM_SCROLLCARET:
    scroll_caret_into_view(s);
    return 0;
  case EM_POSFROMCHAR: {
    auto* out = reinterpret_cast<POINT*>(wparam);
    if (!out)
      return 0;
    *out = position_of(s, clamp_cp(s, LONG(lparam)));
    return 0;
  }
  case EM_CHARFROMPOS: {
    auto* in = reinterpret_cast<const POINT*>(lparam);
    return in ? position_at(s, *in) : 0;
  }
  case EM_HIDESELECTION:
    s.hide_selection = wparam != 0;
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case EM_EXLIMITTEXT:
  case EM_LIMITTEXT: {
    LONG limit = msg == EM_EXLIMITTEXT ? LONG(lparam) : LONG(wparam);
    // Zero or a negative value selects 65536 rather than no limit.
    s.limit = limit <= 0 ? 65536 : limit;
    return 0;
  }
  case EM_GETLIMITTEXT:
    return s.limit;
  case EM_SETBKGNDCOLOR: {
    // Returns the colour in effect until now, which is the window colour while the system
    // background is on.
    COLORREF old = s.system_background ? GetSysColor(COLOR_WINDOW) : s.background;
    s.system_background = wparam != 0;
    s.background = COLORREF(lparam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return LRESULT(old);
  }
  case EM_SETTARGETDEVICE:
    // A value of 1 is stored as -1 and anything up to 0 as 0. Other widths are converted from
    // twips to pixels: 7200 becomes 480.
    s.wrap_width = lparam == 1 ? -1 : lparam <= 0 ? 0 : int(lparam * 96 / 1440);
    s.layout_dirty = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    update_scroll_bar(s);
    return TRUE;
  case EM_SETMARGINS:
    if (wparam & EC_LEFTMARGIN)
      s.margin_left = std::max(0, int(LOWORD(lparam)));
    if (wparam & EC_RIGHTMARGIN)
      s.margin_right = std::max(0, int(HIWORD(lparam)));
    s.layout_dirty = true;
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case EM_GETMARGINS:
    return MAKELONG(s.margin_left, s.margin_right);
  case EM_GETTEXTLENGTHEX:
    return text_length_ex(s, reinterpret_cast<const GETTEXTLENGTHEX*>(wparam));
  case EM_GETMODIFY:
    return s.modified ? TRUE : FALSE;
  case EM_SETMODIFY:
    s.modified = wparam != 0;
    return 0;
  case EM_CANUNDO:
  case EM_UNDO:
  case EM_CANPASTE:
    // The message test makes EM_CANUNDO and EM_UNDO return 0. Pasting needs a writable control and
    // a non-empty text buffer.
    return msg == EM_CANPASTE && !read_only(s) && !plat::clipboard_text().empty();
  case EM_EMPTYUNDOBUFFER:
    return 0;
  case EM_SELECTIONTYPE: {
    int from = selection_min(s), to = selection_max(s);
    if (from == to)
      return SEL_EMPTY;
    int pictures = 0;
    for (int i = from; i < to; ++i)
      pictures += s.units[size_t(i)].code == kPicture;
    // Two pictures alone give SEL_OBJECT with SEL_MULTIOBJECT; three characters and one picture
    // give SEL_TEXT, SEL_OBJECT and SEL_MULTICHAR.
    LRESULT type = pictures == to - from ? SEL_OBJECT : SEL_TEXT | (pictures ? SEL_OBJECT : 0);
    if (to - from > 1)
      type |= pictures > 1 ? SEL_MULTIOBJECT : SEL_MULTICHAR;
    return type;
  }
  case EM_GETOLEINTERFACE: {
    auto* out = reinterpret_cast<IRichEditOle**>(lparam);
    if (!out)
      return FALSE;
    *out = ole_interface(s);
    return TRUE;
  }
  case EM_SETOLECALLBACK:
    return TRUE;
  default:
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

}  // namespace plat::commctrl
