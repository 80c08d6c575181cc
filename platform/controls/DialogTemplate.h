// A parsed dialog template: the DLGTEMPLATE and DLGTEMPLATEEX binary formats read through one
// bounded reader, so a template that ends early or claims more items than its bytes hold is
// refused rather than overrun. Texts come out as GBK.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plat/reader.h"
#include "win/controls.h"

namespace plat::controls {

// A class or menu named either by ordinal or by text.
struct NameOrOrdinal {
  WORD ordinal = 0;  // nonzero: the ordinal form
  std::string text;  // GBK
};

struct DialogItem {
  DWORD style = 0;
  DWORD ex_style = 0;
  DWORD help_id = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  NameOrOrdinal window_class;  // ordinals 0x80..0x85: Button, Edit, Static, ListBox, ScrollBar, ComboBox
  NameOrOrdinal title;         // the ordinal form names an icon or bitmap resource
  std::vector<BYTE> creation_data;
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal window_class;
  std::string title;
  bool has_font = false;
  WORD point_size = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::string face;
  std::vector<DialogItem> items;
};

// FALSE for a malformed template; `size` bounds every read (pass the resource size, or a generous
// bound for an in-memory template of unknown length).
bool parse_dialog_template(const void* bytes, size_t size, DialogTemplate* out);

// The class name of a predefined class ordinal, or NULL.
const char* predefined_class_name(WORD ordinal);

// UTF-16 to GBK (unconvertible characters become '?').
std::string utf16_to_gbk(const std::u16string& text);

// A name or an ordinal of a template: 0xFFFF and an ordinal word, or a zero-ended UTF-16 text.
NameOrOrdinal read_name_or_ordinal(plat::Reader& r);

}  // namespace plat::controls
