/*
 * Turns dialogs, menus and strings into binary templates, and cuts icon, cursor and bitmap files
 * into the parts a resource holds. The builders append fields in the order of the format to a
 * ByteWriter and hand over its buffer with take(); they have no way to report a failure. The file
 * splitters test sizes before reading through plat::Reader and answer false with a reason in the
 * error string. Icons and cursors share split_pictures(), which branches where their directories
 * differ.
 */
#include "Formats.h"

#include <cstring>

#include "plat/reader.h"

namespace rc {

namespace {

constexpr uint16_t MF_POPUP = 0x0010;
constexpr uint16_t MF_END = 0x0080;
constexpr uint32_t DS_SETFONT = 0x0040;

// Writes one level depth first: a popup's children follow its text at once, and MF_END on the last
// item tells the reader that the level is over. A popup that ends its level gets 0x0010 | 0x0080 =
// 0x0090, and popups carry no id.
void write_menu_items(ByteWriter& w, const std::vector<MenuItem>& items)
{
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    uint16_t flags = item.flags;
    if (i + 1 == items.size())
      flags |= MF_END;
    if (item.popup) {
      w.u16(flags | MF_POPUP);
      w.text(item.text);
      write_menu_items(w, item.items);
    } else {
      w.u16(flags);
      w.u16(item.id);
      w.text(item.text);
    }
  }
}

}  // namespace

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void ByteWriter::u16(uint16_t v)
{
  m_bytes.push_back(uint8_t(v));
  m_bytes.push_back(uint8_t(v >> 8));
}

void ByteWriter::u32(uint32_t v)
{
  u16(uint16_t(v));
  u16(uint16_t(v >> 16));
}

void ByteWriter::text(const std::u16string& s)
{
  for (char16_t c : s)
    u16(uint16_t(c));
  u16(0);
}

// 0xFFFF marks an ordinal, so 128 is written as the words FFFF 0080; a value that is neither
// ordinal nor text becomes a lone 0 word.
void ByteWriter::name_or_ordinal(const NameOrOrdinal& n)
{
  if (n.ordinal) {
    u16(0xFFFF);
    u16(n.value);
  } else {
    text(n.text);
  }
}

// Counts from the start of the buffer, so the template must begin at byte 0 of this writer.
void ByteWriter::align4()
{
  while (m_bytes.size() % 4)
    m_bytes.push_back(0);
}

Bytes build_dialog(const Dialog& d)
{
  ByteWriter w;
  bool font = (d.style & DS_SETFONT) != 0;
  if (d.extended) {
    w.u16(1);       // dlgVer
    w.u16(0xFFFF);  // signature
    w.u32(d.help_id);
    w.u32(d.ex_style);
    w.u32(d.style);
  } else {
    w.u32(d.style);
    w.u32(d.ex_style);
  }
  w.u16(uint16_t(d.controls.size()));
  w.u16(uint16_t(d.x));
  w.u16(uint16_t(d.y));
  w.u16(uint16_t(d.cx));
  w.u16(uint16_t(d.cy));
  w.name_or_ordinal(d.menu);
  w.name_or_ordinal(d.window_class);
  w.text(d.caption);
  if (font) {
    w.u16(d.point_size);
    if (d.extended) {
      w.u16(d.weight);
      w.u8(d.italic);
      w.u8(d.charset);
    }
    w.text(d.face);
  }
  for (const DialogControl& c : d.controls) {
    // Padding goes in front of a control, since the texts before it can end off a 4-byte boundary;
    // nothing is padded after the last one.
    w.align4();
    if (d.extended) {
      w.u32(c.help_id);
      w.u32(c.ex_style);
      w.u32(c.style);
    } else {
      w.u32(c.style);
      w.u32(c.ex_style);
    }
    w.u16(uint16_t(c.x));
    w.u16(uint16_t(c.y));
    w.u16(uint16_t(c.cx));
    w.u16(uint16_t(c.cy));
    if (d.extended)
      w.u32(c.id);
    else
      w.u16(uint16_t(c.id));
    w.name_or_ordinal(c.window_class);
    w.name_or_ordinal(c.title);
    w.u16(0);  // no creation data
  }
  return w.take();
}

Bytes build_menu(const std::vector<MenuItem>& items)
{
  ByteWriter w;
  w.u16(0);  // versionNumber
  w.u16(0);  // offset: the items follow at once
  write_menu_items(w, items);
  return w.take();
}

// Each string is its length in UTF-16 units and then the units, with no terminating 0: "Hi" gives
// the words 0002 0048 0069. An absent string still needs its 0 word, or the ids after it would
// shift.
Bytes build_string_block(const std::array<std::optional<std::u16string>, 16>& strings)
{
  ByteWriter w;
  for (const auto& s : strings) {
    if (!s) {
      w.u16(0);
      continue;
    }
    w.u16(uint16_t(s->size()));
    for (char16_t c : *s)
      w.u16(uint16_t(c));
  }
  return w.take();
}

namespace {

enum class Pictures { Icons, Cursors };

// On failure the group is untouched, but the image list may already hold those split before the
// bad entry.
bool split_pictures(Pictures kind, const Bytes& file, uint16_t first_id, std::vector<IconImage>& images, Bytes& group,
                    std::string& error)
{
  bool cursors = kind == Pictures::Cursors;
  const char* what = cursors ? "cursor" : "icon";
  images.clear();
  plat::Reader r(file.data(), file.size());
  if (!r.has(0, 6) || r.u16_at(0) != 0) {
    error = cursors ? "not a cursor file" : "not an icon file";
    return false;
  }
  uint16_t type = r.u16_at(2);
  if (type != (cursors ? 2 : 1)) {
    error = cursors ? (type == 1 ? "an icon file, not a cursor" : "not a cursor file")
                    : (type == 2 ? "a cursor file, not an icon" : "not an icon file");
    return false;
  }
  uint16_t count = r.u16_at(4);
  if (count == 0) {
    error = std::string("the ") + what + " file holds no image";
    return false;
  }
  if (!r.has(6, size_t(count) * 16)) {
    error = std::string("the ") + what + " directory is cut short";
    return false;
  }
  // The last id, first_id + count - 1, must fit 16 bits: 0xFFFF with one image still passes.
  if (size_t(first_id) + count > 0x10000) {
    error = std::string("too many ") + what + " images";
    return false;
  }
  ByteWriter g;
  g.u16(0);
  g.u16(type);
  g.u16(count);
  for (uint16_t i = 0; i < count; ++i) {
    size_t entry = 6 + size_t(i) * 16;
    uint32_t size = r.u32_at(entry + 8);
    uint32_t offset = r.u32_at(entry + 12);
    // The offset is tested first so that the subtraction cannot wrap: in a 100-byte file, offset
    // 90 leaves 10 bytes, and a size of 20 is refused.
    if (size == 0 || offset > file.size() || size > file.size() - offset) {
      error = std::string(what) + " image " + std::to_string(i) + " lies outside the file";
      return false;
    }
    Bytes image(file.begin() + offset, file.begin() + offset + size);
    plat::Reader header(image.data(), image.size());
    bool dib = image.size() >= 40 && header.u32_at(0) >= 40;
    uint16_t id = uint16_t(first_id + i);
    if (cursors) {
      // The file's directory holds the hot spot where an icon's holds planes and bits; the
      // resource holds it before the image, and its directory the image's own size (the
      // height counting the mask rows, as the image header does).
      uint16_t hot_x = r.u16_at(entry + 4), hot_y = r.u16_at(entry + 6);
      // A byte cannot hold 256, so the file writes that size as 0. A 32 by 32 cursor is entered as
      // 32 by 64.
      uint16_t width = r.u8_at(entry) ? r.u8_at(entry) : 256;
      uint16_t height = r.u8_at(entry + 1) ? r.u8_at(entry + 1) : 256;
      g.u16(width);
      g.u16(uint16_t(height * 2));
      g.u16(dib ? header.u16_at(12) : 1);
      g.u16(dib ? header.u16_at(14) : 1);
      g.u32(size + 4);
      g.u16(id);
      Bytes resource;
      resource.push_back(uint8_t(hot_x));
      resource.push_back(uint8_t(hot_x >> 8));
      resource.push_back(uint8_t(hot_y));
      resource.push_back(uint8_t(hot_y >> 8));
      resource.insert(resource.end(), image.begin(), image.end());
      images.push_back(IconImage{id, std::move(resource)});
      continue;
    }
    uint16_t planes = r.u16_at(entry + 4);
    uint16_t bits = r.u16_at(entry + 6);
    // Icon editors often leave these 0; the image's own header knows them.
    if (dib && planes == 0)
      planes = header.u16_at(12);
    if (dib && bits == 0)
      bits = header.u16_at(14);
    // A group entry takes 14 bytes against the file's 16: the 4-byte offset at the end gives way
    // to a 2-byte id.
    for (int k = 0; k < 4; ++k)
      g.u8(r.u8_at(entry + size_t(k)));  // width, height, colour count, reserved
    g.u16(planes);
    g.u16(bits);
    g.u32(size);
    g.u16(id);
    images.push_back(IconImage{id, std::move(image)});
  }
  group = g.take();
  return true;
}

}  // namespace

bool split_icon(const Bytes& file, uint16_t first_id, std::vector<IconImage>& images, Bytes& group, std::string& error)
{
  return split_pictures(Pictures::Icons, file, first_id, images, group, error);
}

bool split_cursor(const Bytes& file, uint16_t first_id, std::vector<IconImage>& images, Bytes& group,
                  std::string& error)
{
  return split_pictures(Pictures::Cursors, file, first_id, images, group, error);
}

bool bitmap_from_file(const Bytes& file, Bytes& out, std::string& error)
{
  plat::Reader r(file.data(), file.size());
  // 26 bytes is the file header plus the smallest accepted info header of 12, so the length field
  // can be read below.
  if (file.size() < 14 + 12 || r.u8_at(0) != 'B' || r.u8_at(1) != 'M') {
    error = "not a BMP file";
    return false;
  }
  uint32_t header = r.u32_at(14);
  if (header < 12 || header > file.size() - 14) {
    error = "the BMP file's header is damaged";
    return false;
  }
  out.assign(file.begin() + 14, file.end());
  return true;
}

}  // namespace rc
