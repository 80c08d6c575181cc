// The "Edit" class: single-line and multi-line text boxes over EditText (GBK bytes, positions
// always on character boundaries). Single-line boxes scroll sideways with the caret; multi-line
// boxes break lines at "\r\n" and, without ES_AUTOHSCROLL, wrap words at the format rectangle.
// Copy and paste go through the process-wide text buffer of plat/controls.h.
#include <algorithm>
#include <vector>

#include "Controls.h"
#include "EditText.h"
#include "plat/controls.h"
#include "plat/text.h"

namespace plat::controls {

namespace {

// One row as displayed, in byte offsets into the text. After a word wrap the next row starts
// exactly at `end`; after a hard break it starts past the break, and line_of tells the two apart
// by that gap.
struct Line {
  size_t start;
  size_t end;  // excludes the line break
};

struct EditState {
  EditText text{false};
  HFONT font = nullptr;
  // Zero shows the text itself; otherwise shown() puts this byte in place of each character.
  char password = 0;
  RECT format{};
  bool format_set = false;  // EM_SETRECT fixes the rectangle against resizing
  int left_margin = 1;
  int right_margin = 1;
  int scroll_x = 0;    // pixels
  int first_line = 0;  // multi-line: the top visible line
  bool focused = false;
  bool modified = false;
  bool selecting = false;
  // True while a caret made by this control exists, so update_caret creates it once per focus or
  // font change.
  bool caret_made = false;
  char swallow_char = 0;  // the control code a handled Ctrl+key will also send as WM_CHAR
  // One level of undo: the whole text and caret from before the last edit. Undoing swaps them with
  // the current ones.
  std::string undo_text;
  size_t undo_caret = 0;
  bool can_undo = false;
};

bool multiline(HWND hwnd) { return style_of(hwnd) & ES_MULTILINE; }

// Text metrics and widths in the control's font, on a memory DC of its own.
class Measure {
public:
  Measure(HFONT font) : m_dc(CreateCompatibleDC(nullptr)) { m_old = SelectObject(m_dc, font_or_default(font)); }
  ~Measure()
  {
    // The control's font must leave the DC first, since a font still selected into a DC can't be
    // deleted by its owner.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
  }
  int width(const std::string& text) const
  {
    if (text.empty())
      return 0;
    SIZE size{};
    GetTextExtentPoint32(m_dc, text.c_str(), int(text.size()), &size);
    return size.cx;
  }
  int line_height() const
  {
    TEXTMETRIC tm{};
    GetTextMetrics(m_dc, &tm);
    // Callers divide by this height, so a failed query answers 16 rather than 0.
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
  }

private:
  HDC m_dc;
  HGDIOBJ m_old;
};

// What the control shows for [from, to): the text, or one password character per character.
std::string shown(const EditState* s, size_t from, size_t to)
{
  // Both ends must be character boundaries with from <= to <= size. With a password character, a
  // two-byte GBK character and one letter, 3 bytes in all, give "**", so offsets in the result
  // don't match offsets in the text.
  if (!s->password)
    return s->text.text().substr(from, to - from);
  std::string out;
  for (size_t p = from; p < to; p = s->text.next_boundary(p))
    out.push_back(s->password);
  return out;
}

RECT format_rect(HWND hwnd, EditState* s)
{
  if (s->format_set)
    return s->format;
  RECT rc;
  GetClientRect(hwnd, &rc);
  rc.left += s->left_margin;
  rc.right -= s->right_margin;
  if (multiline(hwnd))
    rc.top += 1;
  // Margins wider than the window would turn the width negative; it becomes 0 instead, which
  // layout() takes as no wrapping.
  if (rc.right < rc.left)
    rc.right = rc.left;
  return rc;
}

// Splits the text into display rows. Nothing is cached: the rows come from the current text, font
// and rectangle, and must not be used after a change to one of these. There is at least one row,
// even for empty text, so callers index the result without checking. A final break adds an empty
// row: "a\r\n" gives {0,1} and {3,3}.
std::vector<Line> layout(HWND hwnd, EditState* s, const Measure& m)
{
  std::vector<Line> lines;
  const std::string& t = s->text.text();
  if (!multiline(hwnd)) {
    lines.push_back({0, t.size()});
    return lines;
  }
  bool wrap = !(style_of(hwnd) & ES_AUTOHSCROLL);
  RECT fr = format_rect(hwnd, s);
  int width = fr.right - fr.left;
  size_t start = 0;
  while (true) {
    size_t end = t.find('\n', start);
    size_t hard_end = end == std::string::npos ? t.size() : end;
    if (hard_end > start && t[hard_end - 1] == '\r')
      --hard_end;
    size_t line_start = start;
    if (wrap && width > 0) {
      // Break at the last blank that fits, else at the last character that fits.
      while (m.width(shown(s, line_start, hard_end)) > width) {
        size_t fit = line_start, blank = std::string::npos;
        for (size_t p = line_start; p < hard_end;) {
          size_t next = s->text.next_boundary(p);
          if (m.width(shown(s, line_start, next)) > width)
            break;
          // The cut falls after the blank, which stays on the upper row. If 6 characters fit, "one
          // two three" splits into "one ", "two " and "three".
          if (t[p] == ' ')
            blank = next;
          fit = next;
          p = next;
        }
        // A rectangle narrower than one character still takes one per row; without this the cut
        // would stay at line_start and the loop would not end.
        if (fit == line_start)
          fit = s->text.next_boundary(line_start);
        size_t cut = (blank != std::string::npos && blank > line_start) ? blank : fit;
        lines.push_back({line_start, cut});
        line_start = cut;
      }
    }
    lines.push_back({line_start, hard_end});
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return lines;
}

// Finds the row of a byte position. At a hard break the position before the break stays on its
// row; at a wrap, where `end` equals the next start, it belongs to the lower row. Rows {0,3},{5,8}
// put 3 and 4 on row 0, while {0,4},{4,7} put 4 on row 1. Positions past the end go to the last
// row.
size_t line_of(const std::vector<Line>& lines, size_t position)
{
  for (size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size();
    if (position < lines[i].end || (position == lines[i].end && (last || lines[i + 1].start > position)))
      return i;
    if (!last && position < lines[i + 1].start)
      return i;
  }
  return lines.empty() ? 0 : lines.size() - 1;
}

// Answers the character boundary nearest to x, which is counted from the row's unscrolled start.
// With 8-pixel characters x = 3 gives the first position and x = 4 the second. Widths are taken of
// the whole prefix, as update_caret does, so a click and the caret agree.
size_t position_at_x(const EditState* s, const Measure& m, const Line& line, int x)
{
  int previous = 0;
  for (size_t p = line.start; p < line.end;) {
    size_t next = s->text.next_boundary(p);
    int w = m.width(shown(s, line.start, next));
    if (x < (previous + w) / 2)
      return p;
    previous = w;
    p = next;
  }
  return line.end;
}

// Scrolls until the caret is in view, then places the system caret if the control has the focus.
// Scrolling happens without the focus too, so changes to text, font, size or selection pass
// through here before painting.
void update_caret(HWND hwnd, EditState* s)
{
  Measure m(s->font);
  RECT fr = format_rect(hwnd, s);
  auto lines = layout(hwnd, s, m);
  size_t li = line_of(lines, s->text.caret());
  int lh = m.line_height();
  int x = m.width(shown(s, lines[li].start, s->text.caret()));
  int visible_width = std::max<int>(1, fr.right - fr.left);
  // Keep the caret inside the format rectangle.
  bool sideways = !multiline(hwnd) || (style_of(hwnd) & ES_AUTOHSCROLL);
  if (sideways) {
    // Jumping by a quarter of the width saves scrolling at each key. With 100 pixels visible and x
    // = 120, scroll_x becomes 120 - 100 + 25 = 45 and the caret stands at 75.
    if (x - s->scroll_x > visible_width - 1)
      s->scroll_x = x - visible_width + std::max(1, visible_width / 4);
    if (x - s->scroll_x < 0)
      s->scroll_x = std::max(0, x - visible_width / 4);
    int total = m.width(shown(s, lines[li].start, lines[li].end));
    // Takes back scrolling that would leave room unused at the right. If that same text is 120
    // wide, 120 - 45 < 100 sets scroll_x to 21 and the caret to 99, the last visible column.
    if (!multiline(hwnd) && total - s->scroll_x < visible_width)
      s->scroll_x = std::max(0, total - visible_width + 1);
  } else {
    s->scroll_x = 0;
  }
  if (multiline(hwnd)) {
    int rows = std::max(1, int(fr.bottom - fr.top) / lh);
    if (int(li) < s->first_line)
      s->first_line = int(li);
    if (int(li) >= s->first_line + rows)
      s->first_line = int(li) - rows + 1;
  } else {
    s->first_line = 0;
  }
  if (s->focused) {
    if (!s->caret_made) {
      CreateCaret(hwnd, nullptr, 1, lh);
      s->caret_made = true;
      ShowCaret(hwnd);
    }
    SetCaretPos(fr.left + x - s->scroll_x, fr.top + (int(li) - s->first_line) * lh);
  }
}

// The scroll position must be settled before the window is painted. No erase is asked for, because
// paint() fills the client area itself.
void repaint(HWND hwnd, EditState* s)
{
  update_caret(hwnd, s);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void paint(HWND hwnd, HDC dc, EditState* s)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = style_of(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  bool read_only = style & ES_READONLY;
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  HBRUSH back = control_colours(hwnd, dc, (read_only || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  if (back)
    FillRect(dc, &rc, back);
  // Read after control_colours, so that a text colour set on the DC there is kept for an enabled
  // control.
  COLORREF text_colour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  Measure m(s->font);
  RECT fr = format_rect(hwnd, s);
  auto lines = layout(hwnd, s, m);
  int lh = m.line_height();
  bool show_selection = s->text.has_selection() && (s->focused || (style & ES_NOHIDESEL));
  size_t sel_from = s->text.selection_start(), sel_to = s->text.selection_end();
  HRGN clip = CreateRectRgn(fr.left, fr.top, fr.right, fr.bottom);
  int saved = SaveDC(dc);
  ExtSelectClipRgn(dc, clip, RGN_AND);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = size_t(std::max(0, s->first_line)); i < lines.size(); ++i) {
    int y = fr.top + (int(i) - s->first_line) * lh;
    if (y >= fr.bottom)
      break;
    const Line& line = lines[i];
    int x0 = fr.left - s->scroll_x;
    UINT align = style & (ES_CENTER | ES_RIGHT);
    if (align && multiline(hwnd) == false) {
      int w = m.width(shown(s, line.start, line.end));
      if (align == ES_RIGHT)
        x0 = fr.right - w;
      else if (align == ES_CENTER)
        x0 = fr.left + (fr.right - fr.left - w) / 2;
    }
    // Three runs: before, inside and after the selection.
    size_t a = line.start, b = line.end;
    // The selection is cut to this row. Row 10..20 with selection 5..14 gives s1 = 10 and s2 = 14:
    // nothing before, 10..14 highlighted, 14..20 after. Without a shown selection both are b, and
    // the whole row is the first run.
    size_t s1 = show_selection ? std::clamp(sel_from, a, b) : b;
    size_t s2 = show_selection ? std::clamp(sel_to, a, b) : b;
    std::string before = shown(s, a, s1), inside = shown(s, s1, s2), after = shown(s, s2, b);
    SetTextColor(dc, text_colour);
    TextOut(dc, x0, y, before.c_str(), int(before.size()));
    int xs = x0 + m.width(before);
    if (!inside.empty()) {
      int w = m.width(inside);
      RECT sel = {xs, y, xs + w, y + lh};
      fill_rect(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOut(dc, xs, y, inside.c_str(), int(inside.size()));
      xs += w;
    }
    SetTextColor(dc, text_colour);
    TextOut(dc, xs, y, after.c_str(), int(after.size()));
  }
  RestoreDC(dc, saved);
  DeleteObject(clip);
  SelectObject(dc, old_font);
}

void notify(HWND hwnd, WORD code) { notify_parent(hwnd, code); }

// Common end of an edit that altered the text. InvalidateRect merely queues the painting, so the
// parent hears EN_UPDATE before the new text is drawn.
void changed(HWND hwnd, EditState* s)
{
  s->modified = true;
  repaint(hwnd, s);
  notify(hwnd, EN_UPDATE);
  notify(hwnd, EN_CHANGE);
}

void remember_undo(EditState* s)
{
  s->undo_text = s->text.text();
  s->undo_caret = s->text.caret();
  s->can_undo = true;
}

// A single-line box without ES_AUTOHSCROLL takes no more than fits in its width.
bool overflows(HWND hwnd, EditState* s)
{
  if (multiline(hwnd) || (style_of(hwnd) & ES_AUTOHSCROLL))
    return false;
  Measure m(s->font);
  RECT fr = format_rect(hwnd, s);
  return m.width(shown(s, 0, s->text.size())) > fr.right - fr.left;
}

// Replaces the selection; empty text deletes it. Text that overflows a box without sideways
// scrolling is taken back as a whole, not trimmed. The result is false if not everything went in,
// which the parent also learns through EN_MAXTEXT. A caller that passes user = false sees to the
// undo snapshot itself.
bool replace(HWND hwnd, EditState* s, const std::string& text, bool user)
{
  EditText before = s->text;
  if (user)
    remember_undo(s);
  bool fitted = s->text.replace_selection(text);
  if (overflows(hwnd, s)) {
    s->text = before;
    fitted = false;
  }
  // A partly accepted text still counts as a change, and replacing a selection by the same text
  // doesn't, so the contents decide and not `fitted`.
  if (s->text.text() != before.text())
    changed(hwnd, s);
  else
    repaint(hwnd, s);
  if (!fitted)
    notify(hwnd, EN_MAXTEXT);
  return fitted;
}

// A password box puts nothing on the clipboard, since that would reveal the hidden text.
void copy(EditState* s)
{
  if (s->password || !s->text.has_selection())
    return;
  plat::set_clipboard_text(s->text.selected_text());
}

void paste(HWND hwnd, EditState* s)
{
  std::string text = plat::clipboard_text();
  // One character that is no digit refuses the whole text: "12a" pastes nothing, not 12.
  if (style_of(hwnd) & ES_NUMBER) {
    for (char c : text)
      if (c < '0' || c > '9')
        return;
  }
  replace(hwnd, s, text, true);
}

// Tests the same conditions as copy(), as otherwise a password box would delete text that had not
// reached the clipboard.
void cut(HWND hwnd, EditState* s)
{
  if (s->password || !s->text.has_selection())
    return;
  copy(s);
  replace(hwnd, s, {}, true);
}

// Takes one byte of typed text. A two-byte GBK character comes as two calls: type_byte holds the
// first as Pending, with no change to report, and the second completes it.
void type_char(HWND hwnd, EditState* s, unsigned char c)
{
  DWORD style = style_of(hwnd);
  if (style & ES_READONLY)
    return;
  if (style & ES_NUMBER) {
    if (!(c >= '0' && c <= '9')) {
      s->text.clear_pending();
      MessageBeep(0);
      return;
    }
  }
  if (style & ES_UPPERCASE && c >= 'a' && c <= 'z')
    c = c - 'a' + 'A';
  if (style & ES_LOWERCASE && c >= 'A' && c <= 'Z')
    c = c - 'A' + 'a';
  // The fit can be measured only after the insertion, so the old text is kept; if the new one
  // overflows, it comes back without an EN_CHANGE.
  EditText before = s->text;
  remember_undo(s);
  switch (s->text.type_byte(c)) {
  case EditText::Typed::Inserted:
    if (overflows(hwnd, s)) {
      s->text = before;
      notify(hwnd, EN_MAXTEXT);
      return;
    }
    changed(hwnd, s);
    break;
  case EditText::Typed::Refused:
    notify(hwnd, EN_MAXTEXT);
    break;
  case EditText::Typed::Pending:
  case EditText::Typed::Ignored:
    break;
  }
}

void move_to(HWND hwnd, EditState* s, size_t position, bool extend)
{
  s->text.move_caret(position, extend);
  repaint(hwnd, s);
}

void key_down(HWND hwnd, EditState* s, WPARAM vk)
{
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  bool read_only = style_of(hwnd) & ES_READONLY;
  const EditText& t = s->text;
  s->text.clear_pending();
  switch (vk) {
  case VK_LEFT:
    // A plain arrow with a selection collapses it to the side of the arrow instead of moving by a
    // character. With Shift or Ctrl the move starts from the caret.
    if (!shift && t.has_selection() && !control)
      move_to(hwnd, s, t.selection_start(), false);
    else
      move_to(hwnd, s, control ? t.previous_word(t.caret()) : t.previous_boundary(t.caret()), shift);
    break;
  case VK_RIGHT:
    if (!shift && t.has_selection() && !control)
      move_to(hwnd, s, t.selection_end(), false);
    else
      move_to(hwnd, s, control ? t.next_word(t.caret()) : t.next_boundary(t.caret()), shift);
    break;
  case VK_HOME:
  case VK_END:
  case VK_UP:
  case VK_DOWN:
  case VK_PRIOR:
  case VK_NEXT: {
    Measure m(s->font);
    auto lines = layout(hwnd, s, m);
    size_t li = line_of(lines, t.caret());
    if (vk == VK_HOME) {
      move_to(hwnd, s, control ? 0 : lines[li].start, shift);
      break;
    }
    if (vk == VK_END) {
      move_to(hwnd, s, control ? t.size() : lines[li].end, shift);
      break;
    }
    if (!multiline(hwnd))
      break;
    // Vertical moves keep the pixel position, not the character count: position_at_x looks up the
    // caret's x in the target row. With a 100-pixel rectangle and 16-pixel rows a page is 6 rows,
    // and targets past either end stop at the first or last row.
    int x = m.width(shown(s, lines[li].start, t.caret()));
    RECT fr = format_rect(hwnd, s);
    int page = std::max(1, int(fr.bottom - fr.top) / m.line_height());
    int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : page;
    int target = int(li) + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
    target = std::clamp(target, 0, int(lines.size()) - 1);
    move_to(hwnd, s, position_at_x(s, m, lines[size_t(target)], x), shift);
    break;
  }
  case VK_DELETE:
    if (read_only)
      break;
    if (shift) {
      cut(hwnd, s);
      break;
    }
    remember_undo(s);
    if (s->text.delete_forward())
      changed(hwnd, s);
    break;
  case VK_INSERT:
    if (control)
      copy(s);
    else if (shift && !read_only)
      paste(hwnd, s);
    break;
  default:
    // These keys also arrive as WM_CHAR with the control code stored here. WM_CHAR acts on such
    // codes too, so without swallow_char Ctrl+V would paste twice and Ctrl+Z would undo its own
    // undo.
    if (control && !shift) {
      switch (vk) {
      case 'C':
        copy(s);
        s->swallow_char = 0x03;
        break;
      case 'X':
        if (!read_only)
          cut(hwnd, s);
        s->swallow_char = 0x18;
        break;
      case 'V':
        if (!read_only)
          paste(hwnd, s);
        s->swallow_char = 0x16;
        break;
      case 'A':
        s->text.set_selection(0, t.size());
        repaint(hwnd, s);
        s->swallow_char = 0x01;
        break;
      case 'Z':
        SendMessageA(hwnd, EM_UNDO, 0, 0);
        s->swallow_char = 0x1A;
        break;
      default:
        break;
      }
    }
    break;
  }
}

// For text set from outside: it counts as unmodified and leaves nothing to undo. NULL is taken as
// empty.
void set_text(HWND hwnd, EditState* s, const char* text)
{
  s->text.set_text(text ? text : "");
  s->scroll_x = 0;
  s->first_line = 0;
  s->modified = false;
  s->can_undo = false;
  repaint(hwnd, s);
}

}  // namespace

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  EditState* s = state_of<EditState>(hwnd);
  // Messages can come before WM_NCCREATE attaches the state and after WM_NCDESTROY detaches it;
  // they get default handling.
  if (!s && msg != WM_NCCREATE)
    return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: {
    s = attach_state<EditState>(hwnd);
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    // The line mode is taken from the creation style, and the text must be put in afterwards,
    // since this replaces the whole EditText.
    s->text = EditText(DWORD(cs->style) & ES_MULTILINE);
    if (DWORD(cs->style) & ES_PASSWORD)
      s->password = '*';
    s->text.set_text(cs->lpszName ? cs->lpszName : "");
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  case WM_CREATE:
    return 0;
  case WM_NCDESTROY:
    if (s->caret_made)
      DestroyCaret();
    detach_state<EditState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint(hwnd, dc, s);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    paint(hwnd, reinterpret_cast<HDC>(wp), s);
    return 0;
  case WM_SIZE:
    repaint(hwnd, s);
    return 0;
  case WM_SETFONT:
    s->font = reinterpret_cast<HFONT>(wp);
    // The caret's height comes from the font, so it is dropped here and update_caret makes a new
    // one if the control has the focus.
    if (s->caret_made) {
      DestroyCaret();
      s->caret_made = false;
    }
    update_caret(hwnd, s);
    if (LOWORD(lp))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s->font);
  case WM_SETTEXT:
    set_text(hwnd, s, reinterpret_cast<const char*>(lp));
    DefWindowProcA(hwnd, msg, wp, lp);
    if (!multiline(hwnd)) {
      notify(hwnd, EN_UPDATE);
      notify(hwnd, EN_CHANGE);
    }
    return TRUE;
  case WM_GETTEXT:
    if (wp == 0)
      return 0;
    return copy_gbk_bounded(s->text.text(), reinterpret_cast<char*>(lp), int(std::min<WPARAM>(wp, 0x7FFFFFFF)));
  case WM_GETTEXTLENGTH:
    return LRESULT(s->text.size());
  case WM_ENABLE:
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_GETDLGCODE: {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    auto* m = reinterpret_cast<MSG*>(lp);
    // IsDialogMessage asks about the key press and its character separately, so both claim Enter
    // for a multi-line box with ES_WANTRETURN; otherwise the dialog would press its default
    // button. lp is 0 when the question isn't about a message.
    if (m && ((m->message == WM_KEYDOWN && m->wParam == VK_RETURN) || (m->message == WM_CHAR && m->wParam == '\r')) &&
        multiline(hwnd) && (style_of(hwnd) & ES_WANTRETURN))
      code |= DLGC_WANTMESSAGE;
    return code;
  }
  case WM_SETFOCUS:
    s->focused = true;
    s->caret_made = false;
    update_caret(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, EN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    s->focused = false;
    s->selecting = false;
    if (s->caret_made) {
      HideCaret(hwnd);
      DestroyCaret();
      s->caret_made = false;
    }
    s->text.clear_pending();
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, EN_KILLFOCUS);
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    // The focus comes first, because WM_SETFOCUS runs update_caret, which can scroll, and the
    // click must be measured against the resulting scroll position.
    if (GetFocus() != hwnd)
      SetFocus(hwnd);
    Measure m(s->font);
    auto lines = layout(hwnd, s, m);
    RECT fr = format_rect(hwnd, s);
    int x = GET_X_LPARAM(lp) - fr.left + s->scroll_x;
    int row = (GET_Y_LPARAM(lp) - fr.top) / m.line_height() + s->first_line;
    row = std::clamp(row, 0, int(lines.size()) - 1);
    size_t at = position_at_x(s, m, lines[size_t(row)], x);
    // Stepping one character forward first lets previous_word find a word that begins right at the
    // click. Blanks after the word are left out; going back by single bytes works because the
    // second byte of a GBK character can't be a blank.
    if (msg == WM_LBUTTONDBLCLK) {
      // A double click selects the word under the pointer.
      size_t from = s->text.previous_word(s->text.next_boundary(at));
      size_t to = s->text.next_word(from);
      while (to > from && s->text.text()[to - 1] == ' ')
        --to;
      s->text.set_selection(from, to);
      repaint(hwnd, s);
      return 0;
    }
    move_to(hwnd, s, at, (wp & MK_SHIFT) != 0);
    s->selecting = true;
    SetCapture(hwnd);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (s->selecting) {
      Measure m(s->font);
      auto lines = layout(hwnd, s, m);
      RECT fr = format_rect(hwnd, s);
      int x = GET_X_LPARAM(lp) - fr.left + s->scroll_x;
      int row = (GET_Y_LPARAM(lp) - fr.top) / m.line_height() + s->first_line;
      // Division rounds toward zero: 5 pixels above the top, -5 / 16 is 0 and would stay on the
      // first visible row. Asking for the row above makes update_caret scroll up.
      if (GET_Y_LPARAM(lp) < fr.top)
        row = s->first_line - 1;
      row = std::clamp(row, 0, int(lines.size()) - 1);
      move_to(hwnd, s, position_at_x(s, m, lines[size_t(row)], x), true);
    }
    return 0;
  case WM_LBUTTONUP:
    if (s->selecting) {
      s->selecting = false;
      ReleaseCapture();
    }
    return 0;
  case WM_CAPTURECHANGED:
    s->selecting = false;
    return 0;
  case WM_KEYDOWN:
    key_down(hwnd, s, wp);
    return 0;
  case WM_CHAR: {
    unsigned char c = BYTE(wp);
    if (s->swallow_char && c == BYTE(s->swallow_char)) {
      s->swallow_char = 0;
      return 0;
    }
    // Another character clears the mark, so a control code that did not arrive can't swallow a
    // later one.
    s->swallow_char = 0;
    bool read_only = style_of(hwnd) & ES_READONLY;
    switch (c) {
    case 0x08:
      s->text.clear_pending();
      if (!read_only) {
        remember_undo(s);
        if (s->text.backspace())
          changed(hwnd, s);
      }
      return 0;
    case 0x03:
      copy(s);
      return 0;
    case 0x16:
      if (!read_only)
        paste(hwnd, s);
      return 0;
    case 0x18:
      if (!read_only)
        cut(hwnd, s);
      return 0;
    case 0x1A:
      SendMessageA(hwnd, EM_UNDO, 0, 0);
      return 0;
    case 0x01:
      s->text.set_selection(0, s->text.size());
      repaint(hwnd, s);
      return 0;
    case 0x1B:
      return 0;
    case '\t':
      if (!multiline(hwnd))
        return 0;
      break;
    case '\n':
      return 0;
    default:
      if (c < 0x20 && c != '\r')
        return 0;
      break;
    }
    type_char(hwnd, s, c);
    return 0;
  }
  case WM_COPY:
    copy(s);
    return 0;
  case WM_CUT:
    if (!(style_of(hwnd) & ES_READONLY))
      cut(hwnd, s);
    return 0;
  case WM_PASTE:
    if (!(style_of(hwnd) & ES_READONLY))
      paste(hwnd, s);
    return 0;
  case WM_CLEAR:
    if (!(style_of(hwnd) & ES_READONLY) && s->text.has_selection())
      replace(hwnd, s, {}, true);
    return 0;
  case WM_UNDO:
  case EM_UNDO:
    if (!s->can_undo)
      return FALSE;
    {
      // Swaps the snapshot with the current state and leaves can_undo set, so a second undo
      // restores what the first one took away.
      std::string redo = s->text.text();
      size_t redo_caret = s->text.caret();
      s->text.set_text(s->undo_text);
      s->text.set_selection(s->undo_caret, s->undo_caret);
      s->undo_text = redo;
      s->undo_caret = redo_caret;
      changed(hwnd, s);
    }
    return TRUE;
  case EM_CANUNDO:
    return s->can_undo;
  case EM_EMPTYUNDOBUFFER:
    s->can_undo = false;
    return 0;
  case EM_GETSEL: {
    DWORD from = DWORD(s->text.selection_start()), to = DWORD(s->text.selection_end());
    if (wp)
      *reinterpret_cast<DWORD*>(wp) = from;
    if (lp)
      *reinterpret_cast<DWORD*>(lp) = to;
    // The packed result has 16 bits for each end; beyond 65535 it is -1, and the caller has to use
    // the pointers.
    return (from > 0xFFFF || to > 0xFFFF) ? -1 : MAKELRESULT(from, to);
  }
  case EM_SETSEL: {
    // Cut to int first, so that a 32-bit -1 stays negative in 64-bit parameters. A start of -1
    // drops the selection at the caret; a negative end means the end of the text, so 0 and -1
    // select everything. Larger values stop at the text size.
    long from = long(int(wp)), to = long(int(lp));
    size_t size = s->text.size();
    if (from == -1) {
      s->text.set_selection(s->text.caret(), s->text.caret());
    } else {
      size_t a = from < 0 ? size : size_t(from);
      size_t b = to < 0 ? size : size_t(to);
      s->text.set_selection(std::min(a, size), std::min(b, size));
    }
    repaint(hwnd, s);
    return 0;
  }
  case EM_REPLACESEL: {
    const char* text = reinterpret_cast<const char*>(lp);
    if (wp)
      remember_undo(s);
    replace(hwnd, s, text ? text : "", false);
    return 0;
  }
  case EM_LIMITTEXT:
    s->text.set_limit(size_t(wp));
    return 0;
  case EM_GETLIMITTEXT:
    return LRESULT(s->text.limit());
  case EM_SETPASSWORDCHAR: {
    s->password = char(BYTE(wp));
    DWORD style = style_of(hwnd);
    SetWindowLongA(hwnd, GWL_STYLE, LONG(s->password ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD)));
    repaint(hwnd, s);
    return 0;
  }
  case EM_GETPASSWORDCHAR:
    return BYTE(s->password);
  case EM_SETREADONLY: {
    DWORD style = style_of(hwnd);
    SetWindowLongA(hwnd, GWL_STYLE, LONG(wp ? (style | ES_READONLY) : (style & ~ES_READONLY)));
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
  }
  case EM_SETRECT:
  case EM_SETRECTNP:
    // NULL gives the rectangle back to format_rect, which then follows the window size and margins
    // again.
    if (lp) {
      s->format = *reinterpret_cast<const RECT*>(lp);
      s->format_set = true;
    } else {
      s->format_set = false;
    }
    if (msg == EM_SETRECT)
      repaint(hwnd, s);
    else
      update_caret(hwnd, s);  // EM_SETRECTNP: the caller repaints
    return 0;
  case EM_GETRECT:
    if (lp)
      *reinterpret_cast<RECT*>(lp) = format_rect(hwnd, s);
    return 0;
  case EM_SETMARGINS:
    if (wp & EC_LEFTMARGIN)
      s->left_margin = LOWORD(lp) == EC_USEFONTINFO ? 2 : LOWORD(lp);
    if (wp & EC_RIGHTMARGIN)
      s->right_margin = HIWORD(lp) == EC_USEFONTINFO ? 2 : HIWORD(lp);
    repaint(hwnd, s);
    return 0;
  case EM_GETMARGINS:
    return MAKELRESULT(s->left_margin, s->right_margin);
  case EM_GETMODIFY:
    return s->modified;
  case EM_SETMODIFY:
    s->modified = wp != 0;
    return 0;
  case EM_GETLINECOUNT: {
    Measure m(s->font);
    return LRESULT(layout(hwnd, s, m).size());
  }
  case EM_LINEINDEX: {
    Measure m(s->font);
    auto lines = layout(hwnd, s, m);
    int line = int(wp);
    // -1 asks for the caret's row. These are display rows, so wrapped ones count.
    if (line == -1)
      line = int(line_of(lines, s->text.caret()));
    if (line < 0 || size_t(line) >= lines.size())
      return -1;
    return LRESULT(lines[size_t(line)].start);
  }
  case EM_LINEFROMCHAR: {
    Measure m(s->font);
    auto lines = layout(hwnd, s, m);
    size_t at = int(wp) == -1 ? s->text.caret() : size_t(wp);
    return LRESULT(line_of(lines, at));
  }
  case EM_LINELENGTH: {
    Measure m(s->font);
    auto lines = layout(hwnd, s, m);
    size_t at = int(wp) == -1 ? s->text.caret() : size_t(wp);
    const Line& line = lines[line_of(lines, at)];
    return LRESULT(line.end - line.start);
  }
  case EM_GETLINE: {
    // The first word of the buffer holds its size; the copy has no terminator.
    char* buffer = reinterpret_cast<char*>(lp);
    if (!buffer)
      return 0;
    // Must be read before the copy overwrites it. The low byte comes first: 0x2C, 0x01 means room
    // for 300 bytes.
    WORD size = WORD(BYTE(buffer[0]) | (BYTE(buffer[1]) << 8));
    Measure m(s->font);
    auto lines = layout(hwnd, s, m);
    if (!multiline(hwnd))
      wp = 0;
    if (wp >= lines.size())
      return 0;
    const Line& line = lines[wp];
    std::string text = s->text.text().substr(line.start, line.end - line.start);
    size_t n = gbk_prefix_within(text, size);
    std::copy(text.begin(), text.begin() + long(n), buffer);
    return LRESULT(n);
  }
  case EM_GETFIRSTVISIBLELINE:
    return multiline(hwnd) ? s->first_line : 0;
  case EM_LINESCROLL:
    if (multiline(hwnd)) {
      Measure m(s->font);
      int count = int(layout(hwnd, s, m).size());
      // Doesn't go through repaint(), since update_caret would scroll back to the caret. The last
      // row can become the top one, but no further.
      s->first_line = std::clamp(s->first_line + int(lp), 0, std::max(0, count - 1));
      s->scroll_x = std::max(0, s->scroll_x + int(wp) * m.width("x"));
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    return FALSE;
  case EM_SCROLLCARET:
    repaint(hwnd, s);
    return TRUE;
  case EM_POSFROMCHAR: {
    Measure m(s->font);
    auto lines = layout(hwnd, s, m);
    size_t at = std::min(size_t(wp), s->text.size());
    size_t li = line_of(lines, at);
    RECT fr = format_rect(hwnd, s);
    int x = fr.left + m.width(shown(s, lines[li].start, at)) - s->scroll_x;
    int y = fr.top + (int(li) - s->first_line) * m.line_height();
    // Points scrolled out to the left or above can be negative, so callers must read the halves as
    // signed: -5 comes back as 0xFFFB.
    WORD wx = WORD(x), wy = WORD(y);
    return MAKELRESULT(wx, wy);
  }
  case EM_CHARFROMPOS: {
    Measure m(s->font);
    auto lines = layout(hwnd, s, m);
    RECT fr = format_rect(hwnd, s);
    int row = (GET_Y_LPARAM(lp) - fr.top) / m.line_height() + s->first_line;
    row = std::clamp(row, 0, int(lines.size()) - 1);
    size_t at = position_at_x(s, m, lines[size_t(row)], GET_X_LPARAM(lp) - fr.left + s->scroll_x);
    // The low half is the byte position in the whole text and the high half the display row, each
    // cut to 16 bits.
    WORD wat = WORD(at), wrow = WORD(row);
    return MAKELRESULT(wat, wrow);
  }
  default:
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace plat::controls
