/*
 * Turns the bytes of a dialog resource, in the classic or the extended layout, into one
 * DialogTemplate with GBK texts. parse_dialog_template settles the layout from the first two
 * words, then takes header, optional font block and items from a single Reader, so each field must
 * be read in stored order, even an unused one. The result is built in a local value and moved out
 * at the very end, so a refused template leaves the caller's object untouched.
 */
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
    // A high surrogate is joined with the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600. An unpaired one is passed on unchanged.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    wide.push_back(c);
  }
  return utf32_to_gbk(wide);
}

NameOrOrdinal read_name_or_ordinal(plat::Reader& r)
{
  NameOrOrdinal name;
  if (r.u16_at(r.position()) == 0xFFFF) {  // fails the reader when no word is left
    r.skip(2);
    name.ordinal = r.u16();
    return name;
  }
  name.text = utf16_to_gbk(r.wide_text());
  return name;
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
  plat::Reader r(bytes, size);
  WORD version = r.u16();
  WORD signature = r.u16();
  t.extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (t.extended) {
    r.u32();  // help id
    t.ex_style = r.u32();
    t.style = r.u32();
  } else {
    // In the classic layout the two words just read are the halves of the style, so reading starts
    // over.
    r.seek(0);
    t.style = r.u32();
    t.ex_style = r.u32();
  }
  count = r.u16();
  t.x = short(r.u16());
  t.y = short(r.u16());
  t.cx = short(r.u16());
  t.cy = short(r.u16());
  t.menu = read_name_or_ordinal(r);
  t.window_class = read_name_or_ordinal(r);
  t.title = utf16_to_gbk(r.wide_text());
  if (t.style & (DS_SETFONT | DS_FIXEDSYS)) {
    t.has_font = true;
    t.point_size = r.u16();
    if (t.extended) {
      t.weight = r.u16();
      BYTE italic_charset[2] = {};
      r.bytes(italic_charset, 2);
      t.italic = italic_charset[0];
      t.charset = italic_charset[1];
    }
    t.face = utf16_to_gbk(r.wide_text());
  }
  if (!r.ok())
    return false;
  // Each item needs at least its fixed part; this refuses absurd counts before allocating.
  size_t least = t.extended ? 24 + 6 : 18 + 6;
  // With 100 bytes left in the classic layout, 100 / 24 + 1 = 5 items may be claimed and 6 are
  // refused.
  if (count > r.remaining() / least + 1)
    return false;
  t.items.reserve(count);
  for (WORD i = 0; i < count; ++i) {
    // Items begin on four-byte boundaries, but the texts and creation data before them can end
    // elsewhere.
    r.align(4);
    DialogItem item;
    if (t.extended) {
      item.help_id = r.u32();
      item.ex_style = r.u32();
      item.style = r.u32();
    } else {
      item.style = r.u32();
      item.ex_style = r.u32();
    }
    item.x = short(r.u16());
    item.y = short(r.u16());
    item.cx = short(r.u16());
    item.cy = short(r.u16());
    if (t.extended)
      item.id = r.u32();
    else
      item.id = r.u16();
    item.window_class = read_name_or_ordinal(r);
    item.title = read_name_or_ordinal(r);
    WORD extra = r.u16();
    if (!r.ok())
      return false;
    if (extra) {
      // The count covers itself in the classic format when it is nonzero.
      size_t data = extra;
      // A classic count of 6 leaves 4 bytes to read, while an extended count of 6 means 6.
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
