// Text output and measurement: TextOut, ExtTextOut, extents, metrics, fonts.
#include <algorithm>
#include <cstring>

#include "Raster.h"
#include "TextRender.h"

using namespace plat::gdi;

namespace plat::gdi {

// Implements the GDI text calls on top of one measuring routine and one drawing routine. The byte
// and wide entry points decode their input into TextChar runs and share text_out or extent, which
// look up the DC. Drawing works in an unturned (u, v) text frame, and Frame carries cells and
// pixels to the surface by the quarter turn taken from the font's escapement. measure_run and
// draw_run each take text_lock() themselves, so they run one after the other and never nested. The
// font creators fill the LOGFONT that the drawing and metric calls later read through the DC.
int quarter_turns(const LOGFONTA& lf)
{
  // Escapement is in tenths of a degree, so 3600 is a full turn. % keeps the dividend's sign: -900
  // stays -900 here and the correction below makes it 2700.
  int e = lf.lfEscapement % 3600;
  if (e < 0)
    e += 3600;
  // Rounds to the nearest quarter: 449 gives 0 and 450 gives 1. From 3150 up the division reaches
  // 4, which the last % wraps back to 0.
  return ((e + 450) / 900) % 4;
}

// Adds the character extra after every character, the last one included. `advances` may be null;
// otherwise it is resized to n and overwritten. The caller must not hold text_lock(), because the
// mutex is not recursive.
int measure_run(Dc& dc, const TextChar* chars, int n, std::vector<int>* advances)
{
  FontFace& face = face_of(*dc.state.font);
  std::lock_guard<std::mutex> g(text_lock());
  int sum = 0;
  if (advances)
    advances->resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    int a = face.glyph(chars[i].cp).advance + dc.state.char_extra;
    if (advances)
      (*advances)[size_t(i)] = a;
    sum += a;
  }
  return sum;
}

namespace {

// The text frame: u runs along the baseline from the reference point, v downward across it.
// A quarter turn q maps the cell (u, v) to a surface pixel, and back.
struct Frame {
  // The reference point in surface pixels and the turn, 0..3, which also indexes the step table in
  // draw_run.
  int rx, ry, q;
  // Rectangles are half-open, and each case swaps edges so that left < right and top < bottom
  // still hold. With q = 1 and reference (100, 100), the cell u 0..10, v 0..20 becomes (100, 90,
  // 120, 100).
  RECT to_surface(int u0, int v0, int u1, int v1) const
  {
    switch (q) {
    case 1:
      return RECT{rx + v0, ry - u1, rx + v1, ry - u0};
    case 2:
      return RECT{rx - u1, ry - v1, rx - u0, ry - v0};
    case 3:
      return RECT{rx - v1, ry + u0, rx - v0, ry + u1};
    default:
      return RECT{rx + u0, ry + v0, rx + u1, ry + v1};
    }
  }
  // Inverse of to_surface for a single pixel. The -1 on reversed axes follows from the half-open
  // edges: with q = 1 and ry = 100, row 99 is u = 0 and row 90 is u = 9.
  void to_local(int px, int py, int& u, int& v) const
  {
    switch (q) {
    case 1:
      v = px - rx;
      u = ry - 1 - py;
      break;
    case 2:
      u = rx - 1 - px;
      v = ry - 1 - py;
      break;
    case 3:
      v = rx - 1 - px;
      u = py - ry;
      break;
    default:
      u = px - rx;
      v = py - ry;
      break;
    }
  }
};

// d + (c - d) * a / 255 on all four channels, two at a time (a / 255 as (a + (a >> 7)) / 256).
inline uint32_t blend(uint32_t d, uint32_t c, uint32_t a)
{
  // Stretches 0..255 to a weight of 0..256 (127 stays 127, 128 becomes 129, 255 becomes 256), so
  // zero coverage keeps d exactly and full coverage gives c exactly.
  uint32_t w = a + (a >> 7), iw = 256 - w;
  // The weights sum to 256, so a channel peaks at 255 * 256 = 0xFF00 and cannot carry into the one
  // 16 bits above.
  uint32_t rb = (((c & 0x00FF00FF) * w + (d & 0x00FF00FF) * iw) >> 8) & 0x00FF00FF;
  uint32_t ag = ((((c >> 8) & 0x00FF00FF) * w + ((d >> 8) & 0x00FF00FF) * iw) >> 8) & 0x00FF00FF;
  return rb | (ag << 8);
}

void fill_colour_in(Dc& dc, const RECT& surface_rect, const Region& clip, COLORREF colour)
{
  Region area = Region::combine(Region::from_rect(surface_rect), clip, Region::Op::And);
  Brush b;
  b.color = colour;
  // 0xF0 is the truth table byte of PATCOPY: the brush replaces the destination.
  fill_area(dc, area, b, 0xF0);
}

}  // namespace

void draw_run(Dc& dc, int x, int y, const TextChar* chars, int n, const INT* dx, UINT options, const RECT* rect,
              UINT align, const std::vector<bool>* underline_mask)
{
  Bitmap* target = dc.target();
  // Without a target bitmap nothing is drawn, yet text_out still moves the current position and
  // returns TRUE.
  if (!target)
    return;
  Font& font = *dc.state.font;
  FontFace& face = face_of(font);
  const LOGFONTA& lf = font.logfont;
  Frame fr{dc.sx(x), dc.sy(y), quarter_turns(lf)};

  // The DC's clip, narrowed to the rectangle only for ETO_CLIPPED (a copy is made only then).
  const Region* clip = &dc.clip();
  Region narrowed;
  if (rect) {
    // The rectangle goes straight to surface coordinates and not through Frame, so it stays
    // upright when the text is turned.
    RECT r = rect_normalized(dc.sx(rect->left), dc.sy(rect->top), dc.sx(rect->right), dc.sy(rect->bottom));
    if (options & ETO_OPAQUE)
      fill_colour_in(dc, r, *clip, dc.state.bk_color);
    if (options & ETO_CLIPPED) {
      narrowed = *clip;
      narrowed.intersect_rect(r);
      clip = &narrowed;
    }
  }
  // Tested only after the rectangle work, so an empty string with ETO_OPAQUE still fills its
  // rectangle.
  if (n <= 0)
    return;

  // Held until the function returns. measure_run takes the same lock, so the advances are worked
  // out below instead of by calling it.
  std::lock_guard<std::mutex> g(text_lock());
  std::vector<int> adv(static_cast<size_t>(n));
  int width = 0;
  for (int i = 0; i < n; ++i) {
    // A caller's dx replaces the whole advance, character extra included.
    adv[size_t(i)] = dx ? dx[i] : face.glyph(chars[i].cp).advance + dc.state.char_extra;
    width += adv[size_t(i)];
  }
  // TA_CENTER (6) contains the TA_RIGHT bit (2), so it must be compared whole and first; the same
  // holds for TA_BASELINE (24) and TA_BOTTOM (8) below.
  int u0 = (align & TA_CENTER) == TA_CENTER ? -width / 2 : (align & TA_RIGHT) ? -width : 0;
  // vt is the cell's top relative to the reference point. With ascent 12 and height 16, top
  // alignment gives vt 0 and base 12, baseline gives -12 and 0, bottom gives -16 and -4.
  int vt = (align & TA_BASELINE) == TA_BASELINE ? -face.ascent : (align & TA_BOTTOM) ? -face.height : 0;
  int base = vt + face.ascent;

  // Must come before the glyphs, whose partly covered pixels blend with what is already on the
  // surface.
  if (dc.state.bk_mode == OPAQUE && !(options & ETO_OPAQUE))
    fill_colour_in(dc, fr.to_surface(u0, vt, u0 + width, vt + face.height), *clip, dc.state.bk_color);

  uint32_t colour = color_for_target(dc, dc.state.text_color);
  bool mono = target->is_mono();
  std::vector<uint32_t> rowbuf;
  int pen = u0;
  for (int i = 0; i < n; ++i) {
    const Glyph& gl = face.glyph(chars[i].cp);
    if (gl.width > 0 && gl.height > 0) {
      // gl.top counts upward from the baseline while v grows downward, hence the subtraction: base
      // 12 and top 9 put the first glyph row at v = 3.
      int gu = pen + gl.left, gv = base - gl.top;
      RECT sr = fr.to_surface(gu, gv, gu + gl.width, gv + gl.height);
      const auto& rects = clip->rects();
      // The early stop relies on the clip's rectangles being ordered by top edge.
      for (size_t k = clip->first_rect_reaching(sr.top); k < rects.size() && rects[k].top < sr.bottom; ++k) {
        RECT r = rect_intersect(rects[k], sr);
        if (rect_empty(r))
          continue;
        int w = r.right - r.left;
        for (int py = r.top; py < r.bottom; ++py) {
          // A null row means the pixels cannot be edited in place; the span is then read into
          // rowbuf, changed there and written back after the loop.
          uint32_t* d = direct_row(*target, r.left, py);
          if (!d) {
            rowbuf.resize(size_t(w));
            read_row(*target, r.left, py, w, rowbuf.data());
            d = rowbuf.data();
          }
          // One step right on the surface moves through the glyph by a fixed stride.
          int u, v;
          fr.to_local(r.left, py, u, v);
          static const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
          ptrdiff_t idx = ptrdiff_t(v - gv) * gl.width + (u - gu);
          // For a glyph 8 wide the step is 1, 8, -1 or -8 for turns 0 to 3. It must agree with
          // to_local, or turned glyphs read the wrong coverage bytes.
          ptrdiff_t step = steps[fr.q][0] + ptrdiff_t(steps[fr.q][1]) * gl.width;
          const uint8_t* cov = gl.coverage.data();
          for (int k = 0; k < w; ++k, idx += step) {
            uint32_t a = cov[idx];
            if (!a)
              continue;
            uint32_t& p = d[k];
            // A monochrome target cannot hold a blend, so coverage of 128 or more sets the pixel
            // and less leaves it alone.
            if (mono)
              p = a >= 128 ? colour : p;
            else
              p = a == 255 ? colour : blend(p, colour, a);
          }
          if (d == rowbuf.data())
            write_row(*target, r.left, py, w, rowbuf.data());
        }
      }
    }
    // Spans the advance and not the glyph's width, so underlines of neighbouring characters join.
    if (underline_mask && (*underline_mask)[size_t(i)]) {
      int top = base + face.underline_position;
      fill_colour_in(dc, fr.to_surface(pen, top, pen + adv[size_t(i)], top + face.underline_thickness), *clip,
                     dc.state.text_color);
    }
    pen += adv[size_t(i)];
  }
  if (lf.lfUnderline) {
    int top = base + face.underline_position;
    fill_colour_in(dc, fr.to_surface(u0, top, u0 + width, top + face.underline_thickness), *clip, dc.state.text_color);
  }
  if (lf.lfStrikeOut) {
    // The strikeout position is measured up from the baseline and the underline position down from
    // it, hence the opposite signs.
    int top = base - face.strikeout_position;
    fill_colour_in(dc, fr.to_surface(u0, top, u0 + width, top + face.underline_thickness), *clip, dc.state.text_color);
  }
}

}  // namespace plat::gdi

namespace {

// One advance per character from a per-byte lpDx of ANSI text (a double-byte character's
// advance is the sum of its two entries).
std::vector<INT> per_char_dx(const char* s, UINT c, const INT* dx)
{
  std::vector<INT> out;
  for (UINT i = 0; i < c; ++i) {
    INT a = dx[i];
    // Must pair bytes as decode_gbk does, because draw_run indexes the result by character. A
    // double-byte character and a letter with dx {8, 8, 9} give {16, 9}; a lead byte at the very
    // end stands alone.
    if (is_gbk_lead(static_cast<unsigned char>(s[i])) && i + 1 < c)
      a += dx[++i];
    out.push_back(a);
  }
  return out;
}

// dx, when not null, holds one entry per element of `chars`, not per input byte.
BOOL text_out(HDC hdc, int x, int y, UINT options, const RECT* rect, const std::vector<TextChar>& chars, const INT* dx)
{
  auto dc = find_dc(hdc);
  if (!dc) {
    set_error(kErrorInvalidHandle);
    return FALSE;
  }
  UINT align = dc->state.text_align;
  bool update = align & TA_UPDATECP;
  if (update) {
    // Under TA_UPDATECP the caller's x and y are ignored in favour of the current position.
    x = dc->state.current.x;
    y = dc->state.current.y;
  }
  draw_run(*dc, x, y, chars.data(), int(chars.size()), dx, options, rect, align);
  if (update) {
    int width = 0;
    if (dx)
      for (size_t i = 0; i < chars.size(); ++i)
        width += dx[i];
    else
      width = measure_run(*dc, chars.data(), int(chars.size()), nullptr);
    // Left-aligned text moves the position to its far end, right-aligned text moves it back by the
    // width, and centred text leaves it. At (100, 100), width 30 and escapement 900 end at (100,
    // 70).
    int step = (align & TA_CENTER) == TA_CENTER ? 0 : (align & TA_RIGHT) ? -width : width;
    static const int dirs[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    int q = quarter_turns(dc->state.font->logfont);
    dc->state.current.x = x + step * dirs[q][0];
    dc->state.current.y = y + step * dirs[q][1];
  }
  return TRUE;
}

}  // namespace

BOOL WINAPI ExtTextOut(HDC hdc, int x, int y, UINT options, CONST RECT* rect, LPCSTR s, UINT c, CONST INT* dx)
{
  std::vector<TextChar> chars;
  if (s && c)
    decode_gbk(s, int(c), chars);
  std::vector<INT> cdx;
  if (dx && s)
    cdx = per_char_dx(s, c, dx);
  return text_out(hdc, x, y, options, rect, chars, dx ? cdx.data() : nullptr);
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, CONST RECT* rect, LPCWSTR s, UINT c, CONST INT* dx)
{
  std::vector<TextChar> chars;
  if (s && c)
    decode_wide(s, int(c), chars);
  // dx has one entry per WCHAR. When a joined surrogate pair makes the counts differ, it is
  // dropped and the font's own advances apply.
  return text_out(hdc, x, y, options, rect, chars, chars.size() == c ? dx : nullptr);
}

BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR s, int c)
{
  // Rejected before the cast, which would turn -1 into 4294967295.
  if (c < 0)
    return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, s, UINT(c), nullptr);
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR s, int c)
{
  if (c < 0)
    return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, s, UINT(c), nullptr);
}

namespace {

BOOL extent(HDC hdc, const std::vector<TextChar>& chars, LPSIZE size)
{
  auto dc = find_dc(hdc);
  if (!dc || !size)
    return FALSE;
  // The width runs along the baseline; escapement does not swap cx and cy. Empty text gives 0 by
  // the font height.
  size->cx = measure_run(*dc, chars.data(), int(chars.size()), nullptr);
  size->cy = face_of(*dc->state.font).height;
  return TRUE;
}

}  // namespace

BOOL WINAPI GetTextExtentPoint32(HDC hdc, LPCSTR s, int c, LPSIZE size)
{
  if (c < 0 || (!s && c))
    return FALSE;
  std::vector<TextChar> chars;
  decode_gbk(s, c, chars);
  return extent(hdc, chars, size);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR s, int c, LPSIZE size)
{
  if (c < 0 || (!s && c))
    return FALSE;
  std::vector<TextChar> chars;
  decode_wide(s, c, chars);
  return extent(hdc, chars, size);
}

BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR s, int c, LPSIZE size) { return GetTextExtentPoint32(hdc, s, c, size); }

// Fit and partial extents count bytes: both bytes of a double-byte character carry its end.
BOOL WINAPI GetTextExtentExPoint(HDC hdc, LPCSTR s, int cch, int max_extent, LPINT fit, LPINT dx, LPSIZE size)
{
  auto dc = find_dc(hdc);
  if (!dc || cch < 0 || (!s && cch))
    return FALSE;
  std::vector<TextChar> chars;
  decode_gbk(s, cch, chars);
  std::vector<int> adv;
  measure_run(*dc, chars.data(), int(chars.size()), &adv);
  int pos = 0, fitted = 0, sum = 0;
  size_t ci = 0;
  for (int i = 0; i < cch; ++ci) {
    // Also asks the decoder's `wide` flag, so that the byte index i and the character index ci
    // advance together.
    int len = is_gbk_lead(static_cast<unsigned char>(s[i])) && i + 1 < cch && chars[ci].wide ? 2 : 1;
    sum += ci < adv.size() ? adv[ci] : 0;
    for (int k = 0; k < len; ++k) {
      if (dx)
        dx[i + k] = sum;
      // With advances 16 and 8 for a double-byte character and a letter, and max_extent 20, dx
      // becomes {16, 16, 24} and fit is 2.
      if (sum <= max_extent)
        fitted = i + k + 1;
    }
    i += len;
    pos = sum;
  }
  if (fit)
    *fit = fitted;
  if (size) {
    size->cx = pos;
    size->cy = face_of(*dc->state.font).height;
  }
  return TRUE;
}

BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRIC tm)
{
  auto dc = find_dc(hdc);
  if (!dc || !tm)
    return FALSE;
  Font& font = *dc->state.font;
  FontFace& f = face_of(font);
  const LOGFONTA& lf = font.logfont;
  *tm = TEXTMETRIC{};
  tm->tmHeight = f.height;
  tm->tmAscent = f.ascent;
  tm->tmDescent = f.descent;
  // The part of the cell height beyond the em: height 19 at 16 ppem gives 3.
  tm->tmInternalLeading = f.height - f.ppem;
  tm->tmExternalLeading = f.external_leading;
  tm->tmAveCharWidth = f.ave_char_width;
  tm->tmMaxCharWidth = f.max_char_width;
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic ? 255 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 255 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 255 : 0;
  // TMPF_FIXED_PITCH set means a variable pitch, as GDI has it.
  tm->tmPitchAndFamily =
      BYTE(TMPF_TRUETYPE | TMPF_VECTOR | (f.fixed_pitch ? 0 : TMPF_FIXED_PITCH) | (lf.lfPitchAndFamily & 0xF0));
  tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? GB2312_CHARSET : lf.lfCharSet;
  return TRUE;
}

int WINAPI GetTextFace(HDC hdc, int c, LPSTR name)
{
  auto dc = find_dc(hdc);
  if (!dc)
    return 0;
  const char* face = dc->state.font->logfont.lfFaceName;
  int len = int(strnlen(face, LF_FACESIZE));
  // A null buffer asks for the size needed, terminator included; the copying path returns the
  // length without it.
  if (!name)
    return len + 1;
  if (c <= 0)
    return 0;
  int n = std::min(len, c - 1);
  std::memcpy(name, face, size_t(n));
  name[n] = 0;
  return n;
}

BOOL WINAPI GetCharWidth(HDC hdc, UINT first, UINT last, LPINT out)
{
  auto dc = find_dc(hdc);
  if (!dc || !out || last < first || last - first > 0xFFFF)
    return FALSE;
  for (UINT v = first; v <= last; ++v) {
    char bytes[2];
    int n = 0;
    if (v > 0xFF)
      bytes[n++] = char(v >> 8);
    bytes[n++] = char(v & 0xFF);
    std::vector<TextChar> chars;
    decode_gbk(bytes, n, chars);
    // measure_run added the character extra once per decoded character; all but one are taken off
    // again, so each code's width carries it once.
    out[v - first] =
        measure_run(*dc, chars.data(), int(chars.size()), nullptr) - dc->state.char_extra * (int(chars.size()) - 1);
  }
  return TRUE;
}

HFONT WINAPI CreateFontIndirect(CONST LOGFONT* lf)
{
  if (!lf) {
    set_error(kErrorInvalidParameter);
    return nullptr;
  }
  auto f = std::make_shared<Font>();
  f->logfont = *lf;
  // The caller's array may fill all 32 bytes without a terminator.
  f->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(add_object(f));
}

HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strike, DWORD charset, DWORD out_precision, DWORD clip_precision,
                        DWORD quality, DWORD pitch, LPCSTR face)
{
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compares before narrowing, since a plain cast to BYTE would turn 256 into 0.
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strike != 0);
  lf.lfCharSet = BYTE(charset);
  lf.lfOutPrecision = BYTE(out_precision);
  lf.lfClipPrecision = BYTE(clip_precision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitch);
  if (face) {
    // Cut on a character boundary so that a double-byte name never loses half a character.
    size_t n = 0, limit = LF_FACESIZE - 1;
    while (face[n] && n < limit) {
      size_t len = is_gbk_lead(static_cast<unsigned char>(face[n])) && face[n + 1] ? 2 : 1;
      // With 30 bytes taken, a double-byte character would need 32 and is left out, so the name
      // ends at 30.
      if (n + len > limit)
        break;
      n += len;
    }
    // No terminator is copied: lf was zeroed and n is at most 31, so a zero byte always follows.
    std::memcpy(lf.lfFaceName, face, n);
  }
  return CreateFontIndirect(&lf);
}
