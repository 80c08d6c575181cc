// Builds DLGTEMPLATEEX templates in memory (the layout the resource compiler writes) and
// registers them as RT_DIALOG resources.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/resources.h"
#include "plat/text.h"
#include "win/controls.h"
#include "win/kernel.h"

namespace testutil {

struct DialogItem {
  uint32_t style;
  short x, y, cx, cy;
  uint16_t id;
  uint16_t class_ordinal;  // 0x80 Button, 0x81 Edit, 0x82 Static
  std::string title;       // GBK
};

class TemplateBytes {
public:
  void word(uint16_t v)
  {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void dword(uint32_t v)
  {
    word(uint16_t(v));
    word(uint16_t(v >> 16));
  }
  void text(const std::string& gbk)
  {
    for (char32_t c : plat::gbk_to_utf32(gbk))
      word(uint16_t(c));
    word(0);
  }
  void align4()
  {
    while (bytes.size() % 4)
      bytes.push_back(0);
  }
  std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> dialog_template(uint32_t style, short cx, short cy, const std::string& caption,
                                            const std::vector<DialogItem>& items)
{
  TemplateBytes b;
  b.word(1);
  b.word(0xFFFF);
  b.dword(0);  // help id
  b.dword(0);  // ex style
  b.dword(style | DS_SETFONT);
  b.word(uint16_t(items.size()));
  b.word(0);
  b.word(0);
  b.word(uint16_t(cx));
  b.word(uint16_t(cy));
  b.word(0);  // menu
  b.word(0);  // class
  b.text(caption);
  b.word(9);  // points
  b.word(400);
  b.word(0);  // italic, charset
  b.text("宋体");
  for (const DialogItem& item : items) {
    b.align4();
    b.dword(0);  // help id
    b.dword(0);  // ex style
    b.dword(item.style | WS_CHILD | WS_VISIBLE);
    b.word(uint16_t(item.x));
    b.word(uint16_t(item.y));
    b.word(uint16_t(item.cx));
    b.word(uint16_t(item.cy));
    b.dword(item.id);
    b.word(0xFFFF);
    b.word(item.class_ordinal);
    b.text(item.title);
    b.word(0);  // creation data
  }
  return b.bytes;
}

// The bytes must live as long as the process, as resources do.
inline void register_dialog(uint16_t id, std::vector<uint8_t> bytes)
{
  static std::vector<std::vector<uint8_t>> kept;
  kept.reserve(16);
  assert(kept.size() < 16);  // the stored bytes never move
  kept.push_back(std::move(bytes));
  plat::register_resource(RT_DIALOG, MAKEINTRESOURCE(id), kept.back().data(), kept.back().size());
}

}  // namespace testutil
