// DrawText: lines, word breaks, alignment, '&' prefixes, end ellipsis and DT_CALCRECT.
//
// Word breaks fall after blanks and before or after a double-byte character, so Chinese text
// breaks between any two characters. A single word wider than the rectangle stays whole (and
// DT_CALCRECT widens the rectangle for it), as GDI does without DT_EDITCONTROL.
// With an ellipsis flag, a line wider than the rectangle is cut and ends in "...", and when the
// lines run past the rectangle's bottom, the last line that fits fully ends in "..." and the
// rest is left out, so that the reader sees that text is missing.
#include <algorithm>
#include <cstring>

#include "TextRender.h"

using namespace plat::gdi;

namespace {

struct Line {
  std::vector<TextChar> chars;
  std::vector<bool> underline;
  std::vector<int> adv;
  int width = 0;
};

bool is_blank(char32_t c) { return c == U' ' || c == U'\t'; }

int line_width(const std::vector<int>& adv, size_t from, size_t to)
{
  int w = 0;
  for (size_t i = from; i < to; ++i)
    w += adv[i];
  return w;
}

// Cuts the line so that it and "..." fit in `limit` pixels.
void add_ellipsis(Dc& dc, Line& line, int limit)
{
  static const TextChar dots[3] = {{U'.', false}, {U'.', false}, {U'.', false}};
  std::vector<int> dot_adv;
  int dots_w = measure_run(dc, dots, 3, &dot_adv);
  while (!line.chars.empty() && line.width + dots_w > limit) {
    line.width -= line.adv.back();
    line.chars.pop_back();
    line.adv.pop_back();
    line.underline.pop_back();
  }
  for (int k = 0; k < 3; ++k) {
    line.chars.push_back(dots[k]);
    line.adv.push_back(dot_adv[size_t(k)]);
    line.underline.push_back(false);
    line.width += dot_adv[size_t(k)];
  }
}

int draw_text(HDC hdc, std::vector<TextChar> text, LPRECT rc, UINT format)
{
  auto dc = find_dc(hdc);
  if (!dc || !rc) {
    set_error(kErrorInvalidParameter);
    return 0;
  }
  FontFace& face = face_of(*dc->state.font);
  int line_height = face.height + ((format & DT_EXTERNALLEADING) ? face.external_leading : 0);

  // 1. Prefixes: '&' underlines the next character, "&&" is one '&'.
  std::vector<bool> marks(text.size(), false);
  if (!(format & DT_NOPREFIX)) {
    std::vector<TextChar> out;
    std::vector<bool> out_marks;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i].cp == U'&') {
        if (i + 1 < text.size()) {
          ++i;
          out.push_back(text[i]);
          out_marks.push_back(text[i].cp != U'&' && !(format & DT_HIDEPREFIX));
        }
        continue;
      }
      out.push_back(text[i]);
      out_marks.push_back(false);
    }
    text.swap(out);
    marks.swap(out_marks);
  }

  // 2. Paragraphs, then word-wrapped lines.
  int limit = rc->right - rc->left;
  bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  std::vector<Line> lines;
  std::vector<int> adv;
  measure_run(*dc, text.data(), int(text.size()), &adv);
  int tab_width = std::max(1, face.ave_char_width * 8);
  size_t start = 0;
  while (true) {
    size_t end = start;
    if (!(format & DT_SINGLELINE))
      while (end < text.size() && text[end].cp != U'\r' && text[end].cp != U'\n')
        ++end;
    else
      end = text.size();
    // Lay out one paragraph [start, end).
    size_t pos = start;
    do {
      Line line;
      size_t i = pos, last_break = SIZE_MAX;  // break before index last_break
      int width = 0;
      for (; i < end; ++i) {
        char32_t cp = text[i].cp;
        int a = adv[i];
        if (cp == U'\t' && (format & DT_EXPANDTABS))
          a = tab_width - (width % tab_width);
        if ((format & DT_SINGLELINE) && (cp == U'\r' || cp == U'\n'))
          a = 0;
        if (wrap && width + a > limit && !is_blank(cp) && i > pos) {
          if (last_break != SIZE_MAX && last_break > pos)
            break;
          if (text[i].wide)
            break;  // a wide character may start the next line
        }
        if (wrap && i > pos && (text[i].wide || text[i - 1].wide || is_blank(text[i - 1].cp)) && !is_blank(cp))
          last_break = i;
        width += a;
        line.chars.push_back(text[i]);
        line.adv.push_back(a);
        line.underline.push_back(marks[i]);
      }
      if (i < end && !line.chars.empty()) {
        size_t cut = (last_break != SIZE_MAX && last_break > pos && !text[i].wide) ? last_break : i;
        line.chars.resize(cut - pos);
        line.adv.resize(cut - pos);
        line.underline.resize(cut - pos);
        i = cut;
      }
      // Blanks at a break belong to neither line.
      while (!line.chars.empty() && wrap && is_blank(line.chars.back().cp) && i < end) {
        line.chars.pop_back();
        line.adv.pop_back();
        line.underline.pop_back();
      }
      while (wrap && i < end && is_blank(text[i].cp))
        ++i;
      line.width = line_width(line.adv, 0, line.adv.size());
      lines.push_back(std::move(line));
      pos = i;
    } while (pos < end);
    if (end >= text.size())
      break;
    // "\r\n" is one break.
    start = end + ((text[end].cp == U'\r' && end + 1 < text.size() && text[end + 1].cp == U'\n') ? 2 : 1);
    if (start >= text.size()) {
      lines.push_back(Line{});
      break;
    }
  }

  // 3. Ellipsis.
  bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
  if (ellipsis && !(format & DT_CALCRECT)) {
    int rows = std::max(1, (rc->bottom - rc->top) / std::max(1, line_height));
    if (!(format & DT_SINGLELINE) && int(lines.size()) > rows) {
      lines.resize(size_t(rows));
      add_ellipsis(*dc, lines.back(), limit);
    }
    for (auto& l : lines)
      if (l.width > limit)
        add_ellipsis(*dc, l, limit);
  }

  int max_width = 0;
  for (auto& l : lines)
    max_width = std::max(max_width, l.width);
  int total = int(lines.size()) * line_height;
  if (text.empty())
    total = line_height;

  if (format & DT_CALCRECT) {
    rc->right = rc->left + max_width;
    rc->bottom = rc->top + total;
    return total;
  }

  // 4. Placement and drawing.
  int y = rc->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rc->top + (rc->bottom - rc->top - line_height) / 2;
    else if (format & DT_BOTTOM)
      y = rc->bottom - line_height;
  }
  UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (auto& l : lines) {
    int x = rc->left;
    if (format & DT_CENTER)
      x = rc->left + (limit - l.width) / 2;
    else if (format & DT_RIGHT)
      x = rc->right - l.width;
    if (!(format & DT_PREFIXONLY)) {
      draw_run(*dc, x, y, l.chars.data(), int(l.chars.size()), l.adv.data(), options, rc, TA_LEFT | TA_TOP,
               &l.underline);
    } else {
      // Only the underlines: draw the run invisibly, with nothing but the marks.
      std::vector<TextChar> blanks(l.chars.size(), TextChar{U' ', false});
      int mode = dc->state.bk_mode;
      dc->state.bk_mode = TRANSPARENT;
      draw_run(*dc, x, y, blanks.data(), int(blanks.size()), l.adv.data(), options, rc, TA_LEFT | TA_TOP, &l.underline);
      dc->state.bk_mode = mode;
    }
    y += line_height;
  }
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
    return y - rc->top;
  return total;
}

}  // namespace

int WINAPI DrawText(HDC hdc, LPCSTR s, int n, LPRECT rc, UINT format)
{
  if (!s && n)
    return 0;
  std::vector<TextChar> text;
  decode_gbk(s, n, text);
  return draw_text(hdc, std::move(text), rc, format);
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR s, int n, LPRECT rc, UINT format)
{
  if (!s && n)
    return 0;
  std::vector<TextChar> text;
  decode_wide(s, n, text);
  return draw_text(hdc, std::move(text), rc, format);
}

int WINAPI DrawTextEx(HDC hdc, LPSTR s, int n, LPRECT rc, UINT format, LPDRAWTEXTPARAMS params)
{
  if (!params)
    return DrawText(hdc, s, n, rc, format);
  RECT inner = *rc;
  inner.left += params->iLeftMargin;
  inner.right -= params->iRightMargin;
  int h = DrawText(hdc, s, n, &inner, format);
  if (format & DT_CALCRECT) {
    rc->right = inner.right + params->iRightMargin;
    rc->bottom = inner.bottom;
  }
  params->uiLengthDrawn = UINT(n < 0 && s ? std::strlen(s) : size_t(std::max(n, 0)));
  return h;
}
