/*
 * Converts bitmap rows of 1, 4, 8, 24 or 32 bits to 32-bit words and back, and combines those
 * words by raster operations. A fill goes from fill_area or paint_colour through walk_region,
 * which cuts the area to the clip and hands over one row at a time; brush_row supplies the pattern
 * words and apply_rop3 merges them into the destination. For a blit, the SpanWalker constructor
 * works out which destination pixels have a source and which colour conversion applies, and
 * source_span and source_row then rely on that for each run. The row functions do no bounds
 * checks, so callers must clip first.
 */
#include "Raster.h"

#include <algorithm>
#include <cstring>

namespace plat::gdi {

namespace {

// The reserved byte is dropped, so indexed pixels have alpha 0.
uint32_t quad_to_word(const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }

// Smallest sum of squared channel differences. On a tie the lowest index wins, because a later
// entry must be strictly nearer; an empty table gives 0.
uint8_t nearest_index(const Bitmap& b, uint32_t w)
{
  int r = (w >> 16) & 0xFF, g = (w >> 8) & 0xFF, bl = w & 0xFF;
  int best = 0;
  long best_d = -1;
  for (size_t i = 0; i < b.colors.size(); ++i) {
    const RGBQUAD& q = b.colors[i];
    long d = long(q.rgbRed - r) * (q.rgbRed - r) + long(q.rgbGreen - g) * (q.rgbGreen - g) +
             long(q.rgbBlue - bl) * (q.rgbBlue - bl);
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = int(i);
      if (d == 0)
        break;
    }
  }
  return uint8_t(best);
}

// An index past a shortened colour table reads as black.
uint32_t index_colour(const Bitmap& b, unsigned index)
{
  return index < b.colors.size() ? quad_to_word(b.colors[index]) : 0;
}

}  // namespace

// x .. x+n must lie inside the bitmap. 32-bit rows are copied with whatever alpha they hold.
void read_row(const Bitmap& b, int x, int y, int n, uint32_t* out)
{
  const BYTE* row = b.row(y);
  switch (b.bpp) {
  case 32:
    std::memcpy(out, row + size_t(x) * 4, size_t(n) * 4);
    break;
  case 24:
    for (int i = 0; i < n; ++i) {
      const BYTE* p = row + size_t(x + i) * 3;
      // The bytes are stored blue, green, red.
      out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    break;
  case 8:
    for (int i = 0; i < n; ++i)
      out[i] = index_colour(b, row[x + i]);
    break;
  case 4:
    for (int i = 0; i < n; ++i) {
      int xx = x + i;
      BYTE v = row[xx >> 1];
      // The high nibble is the left pixel of the pair, so even columns take v >> 4.
      out[i] = index_colour(b, (xx & 1) ? (v & 0x0F) : (v >> 4));
    }
    break;
  case 1:
    // A 1-bit DIB takes its two colours from its own table; a monochrome DDB has none and gives 0
    // or all ones.
    if (b.dib)
      read_mono_row(b, x, y, n, index_colour(b, 0), index_colour(b, 1), out);
    else
      read_mono_row(b, x, y, n, 0u, 0xFFFFFFFFu, out);
    break;
  default:
    std::fill(out, out + n, 0u);
  }
}

void read_mono_row(const Bitmap& b, int x, int y, int n, uint32_t zero, uint32_t one, uint32_t* out)
{
  const BYTE* row = b.row(y);
  int i = 0;
  // Leading bits up to a byte boundary, then whole bytes, then the tail.
  for (; i < n && ((x + i) & 7); ++i)
    out[i] = ((row[(x + i) >> 3] >> (7 - ((x + i) & 7))) & 1) ? one : zero;
  // The highest bit is the leftmost pixel. With x = 5 and n = 20, three single bits reach the
  // boundary, two whole bytes cover pixels 8 to 23, and one bit is left for the tail.
  for (; i + 8 <= n; i += 8) {
    BYTE v = row[(x + i) >> 3];
    if (v == 0) {
      std::fill(out + i, out + i + 8, zero);
    } else if (v == 0xFF) {
      std::fill(out + i, out + i + 8, one);
    } else {
      for (int k = 0; k < 8; ++k)
        out[i + k] = (v & (0x80 >> k)) ? one : zero;
    }
  }
  for (; i < n; ++i)
    out[i] = ((row[(x + i) >> 3] >> (7 - ((x + i) & 7))) & 1) ? one : zero;
}

void write_row(Bitmap& b, int x, int y, int n, const uint32_t* in)
{
  BYTE* row = b.row(y);
  switch (b.bpp) {
  case 32:
    std::memcpy(row + size_t(x) * 4, in, size_t(n) * 4);
    break;
  case 24:
    for (int i = 0; i < n; ++i) {
      BYTE* p = row + size_t(x + i) * 3;
      p[0] = BYTE(in[i]);
      p[1] = BYTE(in[i] >> 8);
      p[2] = BYTE(in[i] >> 16);
    }
    break;
  case 8: {
    // No 24-bit colour equals this value, so the first pixel always searches the table; after that
    // a run of one colour costs a single search.
    uint32_t last = ~0u;
    uint8_t idx = 0;
    for (int i = 0; i < n; ++i) {
      uint32_t w = in[i] & 0xFFFFFF;
      if (w != last) {
        idx = nearest_index(b, w);
        last = w;
      }
      row[x + i] = idx;
    }
    break;
  }
  case 4:
    for (int i = 0; i < n; ++i) {
      int xx = x + i;
      uint8_t idx = nearest_index(b, in[i] & 0xFFFFFF) & 0x0F;
      BYTE& v = row[xx >> 1];
      // Two pixels share the byte, so the neighbour's nibble is kept.
      v = (xx & 1) ? BYTE((v & 0xF0) | idx) : BYTE((v & 0x0F) | (idx << 4));
    }
    break;
  case 1: {
    uint32_t last = ~0u;
    bool last_bit = false;
    auto bit_of = [&](uint32_t w) {
      // Words for a monochrome DDB are 0 or all ones, so the lowest bit is enough; a DIB instead
      // sets the bit when the nearest entry is not entry 0.
      if (!b.dib)
        return (w & 1) != 0;
      if ((w & 0xFFFFFF) != last) {
        last = w & 0xFFFFFF;
        last_bit = nearest_index(b, last) != 0;
      }
      return last_bit;
    };
    auto set_bit = [&](int i) {
      int xx = x + i;
      BYTE mask = BYTE(0x80 >> (xx & 7));
      if (bit_of(in[i]))
        row[xx >> 3] |= mask;
      else
        row[xx >> 3] &= BYTE(~mask);
    };
    int i = 0;
    // Single bits up to a byte boundary and after the last whole byte; whole bytes between.
    for (; i < n && (((x + i) & 7) || i + 8 > n); ++i)
      set_bit(i);
    // Replaces the byte without reading it, as all eight pixels are being written. With x = 3 and
    // n = 14 the first loop sets 5 bits, this one writes one byte, and the last sets 1 bit.
    for (; i + 8 <= n; i += 8) {
      BYTE v = 0;
      for (int k = 0; k < 8; ++k)
        v = BYTE((v << 1) | (bit_of(in[i + k]) ? 1 : 0));
      row[(x + i) >> 3] = v;
    }
    for (; i < n; ++i)
      set_bit(i);
    break;
  }
  default:
    break;
  }
}

// Combines n words bit by bit, leaving the result in d. s or p may be null when rop does not
// depend on it; the cases below are shortcuts for what the general loop would compute.
void apply_rop3(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, int n)
{
  switch (rop) {
  case 0xCC:
    std::memcpy(d, s, size_t(n) * 4);
    return;
  case 0x88:
    for (int i = 0; i < n; ++i)
      d[i] &= s[i];
    return;
  case 0xEE:
    for (int i = 0; i < n; ++i)
      d[i] |= s[i];
    return;
  case 0x66:
    for (int i = 0; i < n; ++i)
      d[i] ^= s[i];
    return;
  case 0x44:
    for (int i = 0; i < n; ++i)
      d[i] = s[i] & ~d[i];
    return;
  case 0x33:
    for (int i = 0; i < n; ++i)
      d[i] = ~s[i];
    return;
  case 0x11:
    for (int i = 0; i < n; ++i)
      d[i] = ~(s[i] | d[i]);
    return;
  case 0xBB:
    for (int i = 0; i < n; ++i)
      d[i] |= ~s[i];
    return;
  case 0xC0:
    for (int i = 0; i < n; ++i)
      d[i] = s[i] & p[i];
    return;
  case 0xF0:
    std::memcpy(d, p, size_t(n) * 4);
    return;
  case 0x5A:
    for (int i = 0; i < n; ++i)
      d[i] ^= p[i];
    return;
  case 0x55:
    for (int i = 0; i < n; ++i)
      d[i] = ~d[i];
    return;
  case 0x00:
    std::fill(d, d + n, 0u);
    return;
  case 0xFF:
    std::fill(d, d + n, 0xFFFFFFFFu);
    return;
  case 0xAA:
    return;
  default:
    break;
  }
  // Sum of the minterms whose truth-table bit is set: bit k stands for (P, S, D) = bits of k.
  for (int i = 0; i < n; ++i) {
    // A missing operand counts as 0. That does no harm when rop ignores it, as the table then has
    // the same bit for both of its values.
    uint32_t P = p ? p[i] : 0, S = s ? s[i] : 0, D = d[i], r = 0;
    for (int k = 0; k < 8; ++k) {
      if (!((rop >> k) & 1))
        continue;
      // For k = 5 (binary 101) the term is P & ~S & D; all 32 bits of the word are handled at
      // once.
      r |= ((k & 4) ? P : ~P) & ((k & 2) ? S : ~S) & ((k & 1) ? D : ~D);
    }
    d[i] = r;
  }
}

// Copies each bit of the four-entry binary table to both values of S. R2_XORPEN is 7, so table is
// 6 (binary 0110); that sets bits 1, 3, 4 and 6, giving 0x5A, the pattern XOR case of apply_rop3.
uint8_t rop2_to_rop3(int rop2)
{
  int table = (rop2 - 1) & 0x0F;  // bit (P * 2 + D)
  uint8_t r = 0;
  for (int k = 0; k < 8; ++k) {
    int P = (k >> 2) & 1, D = k & 1;
    if ((table >> (P * 2 + D)) & 1)
      r |= uint8_t(1 << k);
  }
  return r;
}

uint32_t color_for_target(const Dc& dc, COLORREF c)
{
  if (c & 0x01000000) {  // palette index: the selected palette's entry, else black
    unsigned i = c & 0xFFFF;
    c = 0;
    if (dc.state.palette && i < dc.state.palette->entries.size()) {
      const auto& e = dc.state.palette->entries[i];
      c = RGB(e.peRed, e.peGreen, e.peBlue);
    }
  }
  // Drops any flag in the high byte, leaving a plain RGB value for the conversions below.
  c &= 0xFFFFFF;
  if (dc.is_mono())
    return mono_word(colour_is_light(c));
  return colorref_to_pixel(c);
}

namespace {

// One pixel of an 8 x 8 hatch cell; px and py must already be wrapped to 0..7.
bool hatch_bit(int hatch, int px, int py)
{
  switch (hatch) {
  case HS_HORIZONTAL:
    return py == 7;
  case HS_VERTICAL:
    return px == 7;
  case HS_FDIAGONAL:
    return px == py;
  case HS_BDIAGONAL:
    return px == 7 - py;
  case HS_CROSS:
    return py == 7 || px == 7;
  case HS_DIAGCROSS:
    return px == py || px == 7 - py;
  default:
    return false;
  }
}

// Remainder that is never negative for a positive m: wrap(-1, 8) is 7, where % alone gives -1.
// Pixels left of or above the brush origin depend on this.
int wrap(int v, int m)
{
  int r = v % m;
  return r < 0 ? r + m : r;
}

}  // namespace

bool brush_row(const Dc& dc, const Brush& brush, int x, int y, int n, uint32_t* p, uint8_t* mask)
{
  // Pattern coordinates count from the DC and brush origins, not from the start of the run, so
  // separately painted runs and rows join without a seam.
  int bx = x - dc.origin.x - dc.state.brush_org.x, by = y - dc.origin.y - dc.state.brush_org.y;
  switch (brush.style) {
  case BS_HATCHED: {
    uint32_t fg = color_for_target(dc, brush.dc_brush ? dc.state.dc_brush_color : brush.color);
    uint32_t bg = color_for_target(dc, dc.state.bk_color);
    bool transparent = dc.state.bk_mode == TRANSPARENT;
    int py = wrap(by, 8);
    for (int i = 0; i < n; ++i) {
      bool on = hatch_bit(brush.hatch, wrap(bx + i, 8), py);
      // The background is filled in even in TRANSPARENT mode; there the mask tells the caller to
      // leave those pixels alone.
      p[i] = on ? fg : bg;
      if (mask)
        mask[i] = (on || !transparent) ? 1 : 0;
    }
    return transparent;
  }
  case BS_PATTERN:
  case BS_DIBPATTERN:
    // A pattern brush without a usable bitmap falls through to a solid fill with its colour.
    if (brush.pattern && brush.pattern->width > 0 && brush.pattern->height > 0) {
      const Bitmap& pat = *brush.pattern;
      // Scratch space kept between calls, one per thread, so painting many rows does not allocate
      // each time.
      static thread_local std::vector<uint32_t> row;
      row.resize(size_t(pat.width));
      read_row(pat, 0, wrap(by, pat.height), pat.width, row.data());
      bool target_mono = dc.is_mono();
      uint32_t text = color_for_target(dc, dc.state.text_color), bk = color_for_target(dc, dc.state.bk_color);
      for (int i = 0; i < n; ++i) {
        uint32_t w = row[size_t(wrap(bx + i, pat.width))];
        // A monochrome pattern takes the DC's colours, 0 as text and 1 as background, but goes
        // unchanged to a monochrome target. A colour pattern on such a target is reduced to light
        // or dark.
        if (pat.is_mono())
          p[i] = target_mono ? w : (w ? bk : text);
        else
          p[i] = target_mono ? mono_word(colour_is_light(pixel_to_colorref(w))) : w;
      }
      return false;
    }
    [[fallthrough]];
  default: {
    uint32_t c = color_for_target(dc, brush.dc_brush ? dc.state.dc_brush_color : brush.color);
    std::fill(p, p + n, c);
    return false;
  }
  }
}

// ---- SpanWalker --------------------------------------------------------------------------------

SpanWalker::SpanWalker(Dc& dc, const RECT& dst, const BlitSource* src)
    : m_dc(dc), m_target(dc.target()), m_dst(dst), m_src(src)
{
  // Starts as the whole destination and is narrowed below to the pixels that have a source; an
  // empty rectangle makes run() draw nothing.
  m_valid = m_dst;
  if (!m_target)
    return;
  if (!src)
    return;
  if (!src->bitmap) {
    m_valid = RECT{0, 0, 0, 0};
    return;
  }
  const Bitmap& sb = *src->bitmap;
  int wd = dst.right - dst.left, hd = dst.bottom - dst.top;
  int ws = src->rect.right - src->rect.left, hs = src->rect.bottom - src->rect.top;
  // Also keeps wd and hd from being zero where they divide below and in source_y.
  if (wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) {
    m_valid = RECT{0, 0, 0, 0};
    return;
  }
  // A mirrored copy of equal size counts as a stretch too, since its columns must go through
  // m_xmap.
  m_stretch = wd != ws || hd != hs || src->mirror_x || src->mirror_y;
  if (!m_stretch) {
    int dx = dst.left - src->rect.left, dy = dst.top - src->rect.top;
    RECT in_src = rect_intersect(src->rect, RECT{0, 0, sb.width, sb.height});
    // With dst.left = 100 and a source rect of -5..45 on a bitmap 50 wide, columns 0..45 exist and
    // dx is 105, so 105..150 can be drawn.
    m_valid = rect_intersect(m_dst, RECT{in_src.left + dx, in_src.top + dy, in_src.right + dx, in_src.bottom + dy});
  } else {
    m_xmap.resize(size_t(wd));
    int first = -1, last = -1;
    for (int i = 0; i < wd; ++i) {
      // Nearest sampling, rounded down: 2 source columns over 4 destination ones give 0, 0, 1, 1.
      // The product is 64-bit because it can exceed an int.
      int j = int((long long)i * ws / wd);
      int sx = src->mirror_x ? src->rect.right - 1 - j : src->rect.left + j;
      m_xmap[size_t(i)] = sx;
      // Source columns run steadily in one direction, so those inside the bitmap form one unbroken
      // run and its two ends describe it.
      if (sx >= 0 && sx < sb.width) {
        if (first < 0)
          first = i;
        last = i;
      }
    }
    int yfirst = -1, ylast = -1;
    for (int i = 0; i < hd; ++i) {
      // source_y reads m_stretch, which therefore has to be set before this loop.
      int sy = source_y(dst.top + i);
      if (sy >= 0 && sy < sb.height) {
        if (yfirst < 0)
          yfirst = i;
        ylast = i;
      }
    }
    if (first < 0 || yfirst < 0)
      m_valid = RECT{0, 0, 0, 0};
    else
      m_valid = RECT{dst.left + first, dst.top + yfirst, dst.left + last + 1, dst.top + ylast + 1};
  }
  bool dst_mono = m_target->is_mono(), src_mono = sb.is_mono();
  if (src_mono && !dst_mono) {
    m_convert = Convert::MonoToColour;
    m_text_pixel = color_for_target(dc, dc.state.text_color);
    m_bk_pixel = color_for_target(dc, dc.state.bk_color);
  } else if (!src_mono && dst_mono) {
    m_convert = Convert::ColourToMono;
    // Without a source DC, white counts as the background colour.
    m_src_bk = colorref_to_pixel(src->dc ? src->dc->state.bk_color & 0xFFFFFF : 0xFFFFFF);
  }
}

// Maps a destination surface row to a source row by the same rounding as m_xmap. The result may
// lie outside the bitmap for rows outside m_valid.
int SpanWalker::source_y(int y) const
{
  int hd = m_dst.bottom - m_dst.top, hs = m_src->rect.bottom - m_src->rect.top;
  int i = y - m_dst.top;
  int j = m_stretch ? int((long long)i * hs / hd) : i;
  return m_src->mirror_y ? m_src->rect.bottom - 1 - j : m_src->rect.top + j;
}

const uint32_t* SpanWalker::source_span(int y, int x, int n)
{
  const Bitmap& sb = *m_src->bitmap;
  // Returns a pointer into the source bitmap itself, with no copy; the other paths return m_sbuf,
  // which must already hold n words and is overwritten by the next call.
  if (!m_stretch && (m_raw || m_convert == Convert::None) && sb.bpp == 32)
    return reinterpret_cast<const uint32_t*>(sb.row(source_y(y))) + (m_src->rect.left + (x - m_dst.left));
  // Expands the bits straight into the two final colours, saving the separate conversion pass in
  // source_row.
  if (!m_stretch && !m_raw && m_convert == Convert::MonoToColour) {
    read_mono_row(sb, m_src->rect.left + (x - m_dst.left), source_y(y), n, m_text_pixel, m_bk_pixel, m_sbuf.data());
    return m_sbuf.data();
  }
  source_row(y, x, n, m_sbuf.data());
  return m_sbuf.data();
}

void SpanWalker::source_row(int y, int x, int n, uint32_t* out)
{
  const Bitmap& sb = *m_src->bitmap;
  if (!m_stretch) {
    read_row(sb, m_src->rect.left + (x - m_dst.left), source_y(y), n, out);
  } else if (m_src->halftone && !m_src->mirror_x && !m_src->mirror_y && !sb.is_mono()) {
    // Average of the source box that the destination pixel covers.
    int wd = m_dst.right - m_dst.left, hd = m_dst.bottom - m_dst.top;
    int ws = m_src->rect.right - m_src->rect.left, hs = m_src->rect.bottom - m_src->rect.top;
    int i = y - m_dst.top;
    int r0 = m_src->rect.top + int((long long)i * hs / hd);
    // Shrinking 6 rows to 4, destination row 1 covers source rows 1 and 2. When enlarging, both
    // ends can round to the same row, so at least one is taken.
    int r1 = std::max(r0 + 1, m_src->rect.top + int((long long)(i + 1) * hs / hd));
    r0 = std::max(r0, 0);
    r1 = std::min(r1, sb.height);
    // Four channel sums per destination pixel, cleared for each row.
    m_acc.assign(size_t(n) * 4, 0);
    std::vector<int> counts(size_t(n), 0);
    m_rowbuf.resize(size_t(sb.width));
    for (int r = r0; r < r1; ++r) {
      read_row(sb, 0, r, sb.width, m_rowbuf.data());
      for (int k = 0; k < n; ++k) {
        int c = x + k - m_dst.left;
        int c0 = m_src->rect.left + int((long long)c * ws / wd);
        int c1 = std::max(c0 + 1, m_src->rect.left + int((long long)(c + 1) * ws / wd));
        c0 = std::max(c0, 0);
        c1 = std::min(c1, sb.width);
        for (int cc = c0; cc < c1; ++cc) {
          uint32_t w = m_rowbuf[size_t(cc)];
          m_acc[size_t(k) * 4 + 0] += w & 0xFF;
          m_acc[size_t(k) * 4 + 1] += (w >> 8) & 0xFF;
          m_acc[size_t(k) * 4 + 2] += (w >> 16) & 0xFF;
          m_acc[size_t(k) * 4 + 3] += w >> 24;
          ++counts[size_t(k)];
        }
      }
    }
    for (int k = 0; k < n; ++k) {
      // A box wholly outside the bitmap has no samples; counting it as 1 avoids dividing by zero
      // and gives 0. Adding half the count rounds to nearest: a sum of 7 over 2 gives 4.
      uint32_t cnt = uint32_t(std::max(counts[size_t(k)], 1)), h = cnt / 2;
      uint32_t* a = &m_acc[size_t(k) * 4];
      out[k] = ((a[0] + h) / cnt) | (((a[1] + h) / cnt) << 8) | (((a[2] + h) / cnt) << 16) | (((a[3] + h) / cnt) << 24);
    }
    // m_rowbuf now holds some other row, so the nearest-sampling branch must not take it for its
    // cached one.
    m_cached_row = INT32_MIN;
  } else {
    int sy = source_y(y);
    // When enlarging, several destination rows share a source row, which is then read once. The
    // cache holds unconverted words, so it does not depend on the conversion.
    if (sy != m_cached_row) {
      m_rowbuf.resize(size_t(sb.width));
      read_row(sb, 0, sy, sb.width, m_rowbuf.data());
      m_cached_row = sy;
    }
    const int* map = &m_xmap[size_t(x - m_dst.left)];
    for (int k = 0; k < n; ++k)
      out[k] = m_rowbuf[size_t(map[k])];
  }
  if (m_raw)
    return;
  switch (m_convert) {
  case Convert::MonoToColour:
    for (int k = 0; k < n; ++k)
      out[k] = out[k] ? m_bk_pixel : m_text_pixel;
    break;
  case Convert::ColourToMono:
    // Alpha is left out of the comparison, as m_src_bk is a plain colour.
    for (int k = 0; k < n; ++k)
      out[k] = mono_word((out[k] & 0xFFFFFF) == m_src_bk);
    break;
  case Convert::None:
    break;
  }
}

// ---- Fills -------------------------------------------------------------------------------------

namespace {

// Calls f(d, x, y, n) for each row of each clipped rectangle. f sees the current destination words
// and changes them in place, either in the bitmap or in a copy that is written back, so it must
// not keep d.
template <typename F>
void walk_region(Dc& dc, const Region& area, F&& f)
{
  Bitmap* t = dc.target();
  if (!t)
    return;
  Region clipped = Region::combine(area, dc.clip(), Region::Op::And);
  std::vector<uint32_t> buf;
  for (const RECT& r : clipped.rects()) {
    int n = r.right - r.left;
    if (buf.size() < size_t(n))
      buf.resize(size_t(n));
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* d = direct_row(*t, r.left, y);
      if (d) {
        f(d, r.left, y, n);
      } else {
        read_row(*t, r.left, y, n, buf.data());
        f(buf.data(), r.left, y, n);
        write_row(*t, r.left, y, n, buf.data());
      }
    }
  }
}

}  // namespace

void fill_area(Dc& dc, const Region& area, const Brush& brush, uint8_t rop)
{
  // A null brush paints nothing, but an operation that ignores the pattern, such as inverting the
  // destination, still runs.
  if (brush.style == BS_NULL && rop_uses_pattern(rop))
    return;
  std::vector<uint32_t> p, tmp;
  std::vector<uint8_t> mask;
  walk_region(dc, area, [&](uint32_t* d, int x, int y, int n) {
    if (p.size() < size_t(n)) {
      p.resize(size_t(n));
      mask.resize(size_t(n));
      tmp.resize(size_t(n));
    }
    // brush_row is skipped when the operation does not use the pattern; p then holds stale or zero
    // words that have no effect. rop must not use a source, as none is passed.
    bool masked = rop_uses_pattern(rop) && brush_row(dc, brush, x, y, n, p.data(), mask.data());
    if (!masked) {
      apply_rop3(rop, d, nullptr, p.data(), n);
      return;
    }
    // The operation runs on a copy so that pixels with mask 0, the gaps of a transparent hatch,
    // keep their old value.
    std::memcpy(tmp.data(), d, size_t(n) * 4);
    apply_rop3(rop, tmp.data(), nullptr, p.data(), n);
    for (int i = 0; i < n; ++i)
      if (mask[size_t(i)])
        d[i] = tmp[size_t(i)];
  });
}

void fill_rect(Dc& dc, const RECT& surface_rect, const Brush& brush, uint8_t rop)
{
  fill_area(dc, Region::from_rect(surface_rect), brush, rop);
}

void paint_colour(Dc& dc, const Region& area, COLORREF colour, int rop2)
{
  uint8_t rop = rop2_to_rop3(rop2);
  uint32_t c = color_for_target(dc, colour);
  std::vector<uint32_t> p;
  walk_region(dc, area, [&](uint32_t* d, int, int, int n) {
    // The buffer holds one colour throughout, so it needs refilling just when a longer run comes.
    if (p.size() < size_t(n))
      p.assign(size_t(n), c);
    apply_rop3(rop, d, nullptr, p.data(), n);
  });
}

}  // namespace plat::gdi
