/*
 * Edits a byte string between an anchor and a caret, which may stand in either order. The bytes
 * can only be told apart reading forwards, so backward moves rescan from a line start through
 * boundary_at_or_before and next_boundary. type_byte gathers typed bytes into a full character and
 * checks the limit before replace_selection splices it in. The deletions send a selection through
 * that same splice with the limit off.
 */
#include "EditText.h"

#include "plat/text.h"
#include "win/base.h"

namespace plat::controls {

namespace {

bool is_lead(unsigned char c) { return plat::is_gbk_lead_byte(c); }
// The range overlaps ASCII letters and lead values, so a byte's role depends on what precedes it:
// 0x41 is 'A' alone but a trail after a lead.
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Takes whole units until the next would pass `room`. For 'a' plus a double-byte character and
// room 2, it takes 'a', finds 1 + 2 > 2 and answers 1.
size_t gbk_prefix_within(const std::string& text, size_t room)
{
  size_t i = 0;
  while (i < text.size()) {
    size_t step = is_lead(BYTE(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      step = 2;
    if (i + step > room)
      break;
    i += step;
  }
  return i;
}

void EditText::set_limit(size_t limit) { m_limit = limit == 0 ? 0x7FFFFFFE : limit; }

void EditText::set_text(std::string text)
{
  if (!m_multiline) {
    // A single-line control keeps only the first line, as Windows shows it.
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
      text.resize(end);
  }
  m_text = std::move(text);
  m_anchor = m_caret = 0;
  m_pending_lead = 0;
}

// Steps forward and remembers the last boundary passed. In "ab\r\ncd", position 3 splits the pair:
// the scan visits 0, 1, 2, 4 and answers 2.
size_t EditText::boundary_at_or_before(size_t position) const
{
  if (position >= m_text.size())
    return m_text.size();
  // Start from the line start: '\n' is never a trail byte, so the scan is in step from there.
  size_t line = m_text.rfind('\n', position == 0 ? 0 : position - 1);
  size_t i = (line == std::string::npos || position == 0) ? 0 : line + 1;
  size_t last = i;
  while (i < position) {
    last = i;
    i = next_boundary(i);
  }
  return i == position ? position : last;
}

size_t EditText::next_boundary(size_t position) const
{
  if (position >= m_text.size())
    return m_text.size();
  unsigned char c = BYTE(m_text[position]);
  if (is_lead(c) && position + 1 < m_text.size())
    return position + 2;
  if (c == '\r' && position + 1 < m_text.size() && m_text[position + 1] == '\n')
    return position + 2;
  return position + 1;
}

size_t EditText::previous_boundary(size_t position) const
{
  if (position == 0)
    return 0;
  if (position > m_text.size())
    position = m_text.size();
  // In an empty text the clamp leaves 0 and the subtraction wraps to SIZE_MAX, which is answered
  // with the size, 0.
  return boundary_at_or_before(position - 1);
}

size_t EditText::previous_word(size_t position) const
{
  size_t p = boundary_at_or_before(position);
  while (p > 0 && is_blank(BYTE(m_text[previous_boundary(p)])))
    p = previous_boundary(p);
  while (p > 0 && !is_blank(BYTE(m_text[previous_boundary(p)])))
    p = previous_boundary(p);
  return p;
}

// Passes the rest of the word first, then the blanks, to stop where the next word starts: from 0
// in "ab cd" to 2, then 3.
size_t EditText::next_word(size_t position) const
{
  size_t p = boundary_at_or_before(position);
  while (p < m_text.size() && !is_blank(BYTE(m_text[p])))
    p = next_boundary(p);
  while (p < m_text.size() && is_blank(BYTE(m_text[p])))
    p = next_boundary(p);
  return p;
}

void EditText::set_selection(size_t anchor, size_t caret)
{
  m_anchor = boundary_at_or_before(anchor);
  m_caret = boundary_at_or_before(caret);
}

void EditText::move_caret(size_t position, bool extend)
{
  m_caret = boundary_at_or_before(position);
  if (!extend)
    m_anchor = m_caret;
}

bool EditText::replace_selection(const std::string& input, bool apply_limit)
{
  std::string text = input;
  if (!m_multiline) {
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
      text.resize(end);
  }
  size_t start = selection_start();
  size_t end = selection_end();
  size_t kept = m_text.size() - (end - start);
  bool fitted = true;
  if (apply_limit) {
    // set_text can leave more than the limit, and the unsigned subtraction would then wrap. Limit
    // 10, 8 bytes, 3 selected: kept 5, room 5.
    size_t room = kept >= m_limit ? 0 : m_limit - kept;
    size_t take = gbk_prefix_within(text, room);
    if (take < text.size()) {
      text.resize(take);
      fitted = false;
    }
  }
  m_text.replace(start, end - start, text);
  m_anchor = m_caret = start + text.size();
  return fitted;
}

EditText::Typed EditText::type_byte(unsigned char byte)
{
  if (m_pending_lead) {
    unsigned char lead = m_pending_lead;
    m_pending_lead = 0;
    if (is_trail(byte)) {
      std::string character{char(lead), char(byte)};
      size_t kept = m_text.size() - (selection_end() - selection_start());
      // Refusing here keeps the selection; replace_selection would delete it even when nothing
      // fits.
      if (kept + 2 > m_limit)
        return Typed::Refused;
      replace_selection(character);
      return Typed::Inserted;
    }
    // A lead without its trail is dropped; the byte stands on its own.
  }
  if (is_lead(byte)) {
    m_pending_lead = byte;
    return Typed::Pending;
  }
  std::string character(1, char(byte));
  if (byte == '\r' || byte == '\n') {
    if (!m_multiline)
      return Typed::Ignored;
    // A line break costs two bytes, so with one byte of room it is refused where a letter still
    // fits.
    character = "\r\n";
  }
  size_t kept = m_text.size() - (selection_end() - selection_start());
  if (kept + character.size() > m_limit)
    return Typed::Refused;
  replace_selection(character);
  return Typed::Inserted;
}

bool EditText::backspace()
{
  if (has_selection()) {
    replace_selection({}, false);
    return true;
  }
  if (m_caret == 0)
    return false;
  size_t from = previous_boundary(m_caret);
  m_text.erase(from, m_caret - from);
  m_anchor = m_caret = from;
  return true;
}

bool EditText::delete_forward()
{
  if (has_selection()) {
    replace_selection({}, false);
    return true;
  }
  if (m_caret >= m_text.size())
    return false;
  size_t to = next_boundary(m_caret);
  m_text.erase(m_caret, to - m_caret);
  return true;
}

}  // namespace plat::controls
