// The raster engine: reading and writing rows of any bitmap layout as 32-bit words, ternary
// raster operations, brush patterns, and the span walk that every drawing call goes through
// (destination rectangle ∩ DC clip, with an optional source mapped by a plain copy or a
// stretch). Destination words are 0xAARRGGBB for colour targets and 0 / all ones for
// monochrome ones; sources are converted to the destination's kind by the Windows rules
// (colour -> mono: 1 where the pixel equals the source DC's background colour; mono -> colour:
// 0 -> destination text colour, 1 -> destination background colour).
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceContext.h"

namespace plat::gdi {

// Row access. Colour layouts read as 0xAARRGGBB (24-bit and indexed ones with alpha 0), a
// monochrome DDB as 0 / all ones. Writing maps back (nearest colour-table entry for indexed DIBs).
void read_row(const Bitmap& b, int x, int y, int n, uint32_t* out);
// A monochrome row with each bit turned into `zero` or `one`.
void read_mono_row(const Bitmap& b, int x, int y, int n, uint32_t zero, uint32_t one, uint32_t* out);
void write_row(Bitmap& b, int x, int y, int n, const uint32_t* in);
inline uint32_t* direct_row(Bitmap& b, int x, int y)
{
  return b.bpp == 32 ? reinterpret_cast<uint32_t*>(b.row(y)) + x : nullptr;
}

// Ternary raster operation on n words; rop is the truth-table byte (bits 16..23 of the code).
// The pixels a blit extent covers: a negative one reaches back from its origin, which it
// includes (x + w + 1 .. x), so that a mirrored copy lands on the pixels the plain one would.
RECT extent_rect(int x, int y, int w, int h);

void apply_rop3(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, int n);
inline bool rop_uses_source(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
inline bool rop_uses_pattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
inline bool rop_uses_dest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }
// The ternary operation equal to a binary one (pen or fill against the destination).
uint8_t rop2_to_rop3(int rop2);

// Fills p[0..n) with the brush's pattern for surface pixels (x .. x+n, y); for hatch brushes in
// TRANSPARENT mode also mask[i] = 0 where the background shows. Answers whether mask was used.
bool brush_row(const Dc& dc, const Brush& brush, int x, int y, int n, uint32_t* p, uint8_t* mask);

// A source for a blit: `rect` (surface pixels of the source bitmap, normalised) maps onto the
// destination rectangle; mirrored when the signs of the widths or heights differed.
struct BlitSource {
  const Bitmap* bitmap = nullptr;
  const Dc* dc = nullptr;
  RECT rect{};
  bool mirror_x = false;
  bool mirror_y = false;
  bool halftone = false;
};

// Calls f(d, s, x, y, n) for each run of destination pixels inside `dst` (surface pixels,
// normalised) and the DC's clip whose source pixels exist: d points to n destination words
// (written back after f), s to the n source words converted to the destination's kind (null
// without a source). x, y are the surface coordinates of d[0].
class SpanWalker {
public:
  SpanWalker(Dc& dc, const RECT& dst, const BlitSource* src);
  template <typename F>
  void run(F&& f);

private:
  Dc& m_dc;
  Bitmap* m_target;
  RECT m_dst;
  const BlitSource* m_src;
  std::vector<int> m_xmap;  // destination column -> source column
  std::vector<uint32_t> m_dbuf, m_sbuf, m_rowbuf, m_acc;
  int m_cached_row = INT32_MIN;
  RECT m_valid{};  // destination pixels whose source exists
  bool m_stretch = false;
  uint32_t m_src_bk = 0, m_text_pixel = 0, m_bk_pixel = 0;
  enum class Convert { None, MonoToColour, ColourToMono } m_convert = Convert::None;

  bool m_raw = false;
  bool m_write_only = false;

public:
  int source_y(int y) const;
  void source_row(int y, int x, int n, uint32_t* out);
  // The source words for a run: straight from a 32-bit source when no conversion is needed.
  const uint32_t* source_span(int y, int x, int n);
  // Pass source words as the source bitmap holds them; converted() turns one into the
  // destination's kind.
  void set_raw(bool raw) { m_raw = raw; }
  // f writes every destination word without reading it: rows not held as 32-bit words are
  // not read before it.
  void set_write_only(bool write_only) { m_write_only = write_only; }
  uint32_t converted(uint32_t w) const
  {
    switch (m_convert) {
    case Convert::MonoToColour:
      return w ? m_bk_pixel : m_text_pixel;
    case Convert::ColourToMono:
      return mono_word((w & 0xFFFFFF) == m_src_bk);
    default:
      return w;
    }
  }
};

template <typename F>
void SpanWalker::run(F&& f)
{
  if (!m_target || rect_empty(m_valid))
    return;
  const Region& clip = m_dc.clip();
  const auto& rects = clip.rects();
  for (size_t i = clip.first_rect_reaching(m_valid.top); i < rects.size() && rects[i].top < m_valid.bottom; ++i) {
    RECT r = rect_intersect(rects[i], m_valid);
    if (rect_empty(r))
      continue;
    int n = r.right - r.left;
    if (m_dbuf.size() < size_t(n))
      m_dbuf.resize(n);
    if (m_sbuf.size() < size_t(n))
      m_sbuf.resize(n);
    for (int y = r.top; y < r.bottom; ++y) {
      const uint32_t* s = nullptr;
      if (m_src)
        s = source_span(y, r.left, n);
      uint32_t* d = direct_row(*m_target, r.left, y);
      if (d) {
        f(d, s, r.left, y, n);
      } else {
        if (!m_write_only)
          read_row(*m_target, r.left, y, n, m_dbuf.data());
        f(m_dbuf.data(), s, r.left, y, n);
        write_row(*m_target, r.left, y, n, m_dbuf.data());
      }
    }
  }
}

// Paints the pixels of `area` (surface pixels) with the DC's brush (or `brush`) by `rop`.
void fill_area(Dc& dc, const Region& area, const Brush& brush, uint8_t rop);
void fill_rect(Dc& dc, const RECT& surface_rect, const Brush& brush, uint8_t rop);
// Paints `area` with one colour (a pen's) by the binary raster operation.
void paint_colour(Dc& dc, const Region& area, COLORREF colour, int rop2);

}  // namespace plat::gdi
