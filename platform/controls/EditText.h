// The text and selection of an edit control, in GBK bytes. Every position it gives out is on a
// character boundary: a double-byte character (lead 0x81..0xFE and its trail) and, in a
// multi-line text, a "\r\n" pair move, delete and count as one unit, and the byte limit never
// keeps half a character. Typed double-byte characters arrive as two WM_CHAR bytes; the lead
// waits here until its trail comes.
#pragma once

#include <cstddef>
#include <string>

namespace plat::controls {

class EditText {
public:
  explicit EditText(bool multiline = false) : m_multiline(multiline) {}

  const std::string& text() const { return m_text; }
  size_t size() const { return m_text.size(); }
  size_t caret() const { return m_caret; }
  size_t anchor() const { return m_anchor; }
  size_t selection_start() const { return m_anchor < m_caret ? m_anchor : m_caret; }
  size_t selection_end() const { return m_anchor < m_caret ? m_caret : m_anchor; }
  bool has_selection() const { return m_anchor != m_caret; }
  std::string selected_text() const { return m_text.substr(selection_start(), selection_end() - selection_start()); }

  size_t limit() const { return m_limit; }
  // 0 means the largest limit. Text already beyond the limit stays.
  void set_limit(size_t limit);

  // Replaces the whole text (WM_SETTEXT: not bound by the limit) and puts the caret at the start.
  void set_text(std::string text);
  // Positions are moved onto the boundary at or before them; -1 (SIZE_MAX) means the end. The
  // caret goes to `caret`, the anchor to `anchor`.
  void set_selection(size_t anchor, size_t caret);

  // Replaces the selection with `text`, cut to what the limit allows on a character boundary.
  // Answers false when some of it did not fit.
  bool replace_selection(const std::string& text, bool apply_limit = true);
  // One typed byte. Answers false when it was refused by the limit (a full character only).
  enum class Typed { Inserted, Pending, Refused, Ignored };
  Typed type_byte(unsigned char byte);
  void clear_pending() { m_pending_lead = 0; }

  // Deletes the selection, or the character before (backspace) or after (delete) the caret.
  bool backspace();
  bool delete_forward();

  size_t previous_boundary(size_t position) const;
  size_t next_boundary(size_t position) const;
  size_t boundary_at_or_before(size_t position) const;
  // Word moves (Ctrl+arrows): over blanks, then over a run of non-blanks.
  size_t previous_word(size_t position) const;
  size_t next_word(size_t position) const;

  // Moves the caret; with `extend` the anchor stays.
  void move_caret(size_t position, bool extend);

  bool multiline() const { return m_multiline; }

private:
  std::string m_text;
  size_t m_anchor = 0;
  size_t m_caret = 0;
  size_t m_limit = 0x7FFFFFFE;
  bool m_multiline;
  unsigned char m_pending_lead = 0;
};

// The bytes of `text` that fit in `room`, cut on a character boundary.
size_t gbk_prefix_within(const std::string& text, size_t room);

}  // namespace plat::controls
