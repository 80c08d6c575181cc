// Builds DLGTEMPLATEEX and MENU templates in memory, the way the resource compiler lays them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/text.h"
#include "win/controls.h"

namespace testutil {

inline std::u16string to_utf16(const std::string& gbk)
{
  std::u16string out;
  for (char32_t c : plat::gbk_to_utf32(gbk)) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

class Bytes {
public:
  void word(uint16_t v)
  {
    m.push_back(uint8_t(v));
    m.push_back(uint8_t(v >> 8));
  }
  void dword(uint32_t v)
  {
    word(uint16_t(v));
    word(uint16_t(v >> 16));
  }
  void text(const std::string& gbk)
  {
    for (char16_t c : to_utf16(gbk))
      word(uint16_t(c));
    word(0);
  }
  void ordinal(uint16_t v)
  {
    word(0xFFFF);
    word(v);
  }
  void align4()
  {
    while (m.size() % 4)
      m.push_back(0);
  }
  std::vector<uint8_t> m;
};

struct ItemSpec {
  uint32_t style;
  short x, y, cx, cy;
  uint32_t id;
  uint16_t class_ordinal;  // 0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox, 0x85 ComboBox
  std::string class_name;  // used when class_ordinal is 0
  std::string title;
  uint32_t ex_style = 0;
};

// A DLGTEMPLATEEX with DS_SETFONT; `count_override` >= 0 writes a wrong item count.
inline std::vector<uint8_t> dialog_template_ex(uint32_t style, short x, short y, short cx, short cy,
                                               const std::string& caption, uint16_t points, const std::string& face,
                                               const std::vector<ItemSpec>& items, int count_override = -1)
{
  Bytes b;
  b.word(1);
  b.word(0xFFFF);
  b.dword(0);  // help id
  b.dword(0);  // ex style
  b.dword(style | DS_SETFONT);
  b.word(uint16_t(count_override >= 0 ? count_override : int(items.size())));
  b.word(uint16_t(x));
  b.word(uint16_t(y));
  b.word(uint16_t(cx));
  b.word(uint16_t(cy));
  b.word(0);  // no menu
  b.word(0);  // default class
  b.text(caption);
  b.word(points);
  b.word(400);
  b.m.push_back(0);  // italic
  b.m.push_back(1);  // charset
  b.text(face);
  for (const auto& item : items) {
    b.align4();
    b.dword(0);  // help id
    b.dword(item.ex_style);
    b.dword(item.style);
    b.word(uint16_t(item.x));
    b.word(uint16_t(item.y));
    b.word(uint16_t(item.cx));
    b.word(uint16_t(item.cy));
    b.dword(item.id);
    if (item.class_ordinal)
      b.ordinal(item.class_ordinal);
    else
      b.text(item.class_name);
    b.text(item.title);
    b.word(0);  // no creation data
  }
  return b.m;
}

struct MenuSpec {
  uint16_t flags;  // MF_POPUP, MF_END, MF_GRAYED ...
  uint16_t id;
  std::string text;
};

inline std::vector<uint8_t> menu_template(const std::vector<MenuSpec>& entries)
{
  Bytes b;
  b.word(0);
  b.word(0);
  for (const auto& e : entries) {
    b.word(e.flags);
    if (!(e.flags & MF_POPUP))
      b.word(e.id);
    b.text(e.text);
  }
  return b.m;
}

}  // namespace testutil
