#include "DialogTemplate.h"

#include <cstring>

#include "plat/text.h"

namespace plat::controls {

std::string utf16_to_gbk(const std::u16string& text)
{
  std::u32string wide;
  wide.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    wide.push_back(c);
  }
  return utf32_to_gbk(wide);
}

WORD TemplateReader::word()
{
  BYTE b[2] = {};
  if (!bytes(b, 2))
    return 0;
  return WORD(b[0] | (b[1] << 8));
}

DWORD TemplateReader::dword()
{
  BYTE b[4] = {};
  if (!bytes(b, 4))
    return 0;
  return DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
}

bool TemplateReader::bytes(void* out, size_t count)
{
  if (!m_ok || count > m_size - m_offset) {
    m_ok = false;
    return false;
  }
  if (count)
    memcpy(out, m_bytes + m_offset, count);
  m_offset += count;
  return true;
}

std::u16string TemplateReader::wide_string()
{
  std::u16string text;
  while (m_ok) {
    WORD c = word();
    if (!m_ok || c == 0)
      break;
    text.push_back(char16_t(c));
  }
  return text;
}

NameOrOrdinal TemplateReader::name_or_ordinal()
{
  NameOrOrdinal name;
  if (!m_ok || m_size - m_offset < 2) {
    m_ok = false;
    return name;
  }
  WORD first = WORD(m_bytes[m_offset] | (m_bytes[m_offset + 1] << 8));
  if (first == 0xFFFF) {
    skip(2);
    name.ordinal = word();
    return name;
  }
  name.text = utf16_to_gbk(wide_string());
  return name;
}

void TemplateReader::align(size_t to)
{
  // Alignment is relative to the template's start, which resources keep DWORD-aligned.
  size_t pad = (to - m_offset % to) % to;
  if (pad > m_size - m_offset) {
    // Padding at the very end of the last item may be missing; that is not an error.
    m_offset = m_size;
    return;
  }
  m_offset += pad;
}

void TemplateReader::skip(size_t count)
{
  if (!m_ok || count > m_size - m_offset) {
    m_ok = false;
    return;
  }
  m_offset += count;
}

const char* predefined_class_name(WORD ordinal)
{
  switch (ordinal) {
  case 0x80:
    return "Button";
  case 0x81:
    return "Edit";
  case 0x82:
    return "Static";
  case 0x83:
    return "ListBox";
  case 0x84:
    return "ScrollBar";
  case 0x85:
    return "ComboBox";
  default:
    return nullptr;
  }
}

bool parse_dialog_template(const void* bytes, size_t size, DialogTemplate* out)
{
  if (!bytes || !out)
    return false;
  DialogTemplate t;
  TemplateReader r(bytes, size);
  WORD version = r.word();
  WORD signature = r.word();
  t.extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (t.extended) {
    r.dword();  // help id
    t.ex_style = r.dword();
    t.style = r.dword();
  } else {
    r = TemplateReader(bytes, size);
    t.style = r.dword();
    t.ex_style = r.dword();
  }
  count = r.word();
  t.x = short(r.word());
  t.y = short(r.word());
  t.cx = short(r.word());
  t.cy = short(r.word());
  t.menu = r.name_or_ordinal();
  t.window_class = r.name_or_ordinal();
  t.title = utf16_to_gbk(r.wide_string());
  if (t.style & (DS_SETFONT | DS_FIXEDSYS)) {
    t.has_font = true;
    t.point_size = r.word();
    if (t.extended) {
      t.weight = r.word();
      BYTE italic_charset[2] = {};
      r.bytes(italic_charset, 2);
      t.italic = italic_charset[0];
      t.charset = italic_charset[1];
    }
    t.face = utf16_to_gbk(r.wide_string());
  }
  if (!r.ok())
    return false;
  // Each item needs at least its fixed part; this refuses absurd counts before allocating.
  size_t least = t.extended ? 24 + 6 : 18 + 6;
  if (count > r.remaining() / least + 1)
    return false;
  t.items.reserve(count);
  for (WORD i = 0; i < count; ++i) {
    r.align(4);
    DialogItem item;
    if (t.extended) {
      item.help_id = r.dword();
      item.ex_style = r.dword();
      item.style = r.dword();
    } else {
      item.style = r.dword();
      item.ex_style = r.dword();
    }
    item.x = short(r.word());
    item.y = short(r.word());
    item.cx = short(r.word());
    item.cy = short(r.word());
    if (t.extended)
      item.id = r.dword();
    else
      item.id = r.word();
    item.window_class = r.name_or_ordinal();
    item.title = r.name_or_ordinal();
    WORD extra = r.word();
    if (!r.ok())
      return false;
    if (extra) {
      // The count covers itself in the classic format when it is nonzero.
      size_t data = extra;
      if (!t.extended && data >= 2)
        data -= 2;
      item.creation_data.resize(data);
      if (!r.bytes(item.creation_data.data(), data))
        return false;
    }
    if (item.window_class.ordinal == 0 && item.window_class.text.empty())
      return false;
    t.items.push_back(std::move(item));
  }
  *out = std::move(t);
  return true;
}

}  // namespace plat::controls
