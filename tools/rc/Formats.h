// The binary resource formats, built exactly as Windows' loaders read them (all little-endian):
// dialog templates (DLGTEMPLATEEX with DLGITEMTEMPLATEEX items, and the older DLGTEMPLATE),
// menu templates (MENUITEMTEMPLATEHEADER and items), string table blocks, icon groups split from
// .ico files, and bitmaps without their file header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rc {

using Bytes = std::vector<uint8_t>;

// A resource type or name, and in templates a class, menu or control text: an ordinal or a text.
struct NameOrOrdinal {
  bool ordinal = false;
  uint16_t value = 0;
  std::u16string text;  // empty and not an ordinal: none

  static NameOrOrdinal number(uint16_t v) { return NameOrOrdinal{true, v, {}}; }
  static NameOrOrdinal string(std::u16string t) { return NameOrOrdinal{false, 0, std::move(t)}; }
};

class ByteWriter {
public:
  void u8(uint8_t v) { m_bytes.push_back(v); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void text(const std::u16string& s);  // with its terminating 0
  void name_or_ordinal(const NameOrOrdinal& n);
  void align4();
  void append(const Bytes& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
  size_t size() const { return m_bytes.size(); }
  Bytes take() { return std::move(m_bytes); }

private:
  Bytes m_bytes;
};

struct DialogControl {
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  NameOrOrdinal window_class;
  NameOrOrdinal title;
};

struct Dialog {
  bool extended = true;  // DIALOGEX
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal window_class;
  std::u16string caption;
  uint16_t point_size = 0;  // written when the style has DS_SETFONT
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 1;
  std::u16string face;
  std::vector<DialogControl> controls;
};

Bytes build_dialog(const Dialog& dialog);

struct MenuItem {
  bool popup = false;
  uint16_t flags = 0;  // MF_ options (MF_POPUP and MF_END are added by the writer)
  uint16_t id = 0;
  std::u16string text;
  std::vector<MenuItem> items;  // a popup's items
};

Bytes build_menu(const std::vector<MenuItem>& items);

// A block of 16 strings: ids (block - 1) * 16 to (block - 1) * 16 + 15; absent ones are empty.
Bytes build_string_block(const std::array<std::optional<std::u16string>, 16>& strings);

struct IconImage {
  uint16_t id;
  Bytes bytes;
};
// Splits an .ico file into RT_ICON images numbered from `first_id` and the RT_GROUP_ICON
// directory that names them. Answers false with a reason for a file that is not a valid icon.
bool split_icon(const Bytes& file, uint16_t first_id, std::vector<IconImage>& images, Bytes& group, std::string& error);
// The same for a .cur file: RT_CURSOR images (each its hot spot, then the image) and the
// RT_GROUP_CURSOR directory.
bool split_cursor(const Bytes& file, uint16_t first_id, std::vector<IconImage>& images, Bytes& group,
                  std::string& error);

// RT_BITMAP: the .bmp file without its 14-byte BITMAPFILEHEADER.
bool bitmap_from_file(const Bytes& file, Bytes& out, std::string& error);

}  // namespace rc
