// The rich edit's text model: units and their formats, text in and out, format changes, links
// and detected addresses.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "RichEdit.h"

namespace plat::commctrl {

static_assert(sizeof(CharFormat) == 56, "CharFormat is compared byte by byte and must have no padding");

bool operator<(const CharFormat& a, const CharFormat& b) { return std::memcmp(&a, &b, sizeof(CharFormat)) < 0; }

RichState* rich_state(HWND hwnd) { return state_of<RichState>(hwnd); }

CharFormat initial_format()
{
  CharFormat format;
  format.effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
  format.height = 180;
  format.charset = GB2312_CHARSET;
  std::strcpy(format.face, "宋体");
  return format;
}

uint16_t intern_format(RichState& s, const CharFormat& format)
{
  auto it = s.format_index.find(format);
  if (it != s.format_index.end())
    return it->second;
  if (s.formats.size() >= 0xFFFF)
    return s.default_format;  // the table is full: new formats fall back to the default
  uint16_t index = uint16_t(s.formats.size());
  s.formats.push_back(format);
  s.format_index.emplace(format, index);
  return index;
}

int text_length(const RichState& s) { return int(s.units.size()); }

int clamp_cp(const RichState& s, LONG cp) { return cp < 0 ? text_length(s) : std::min<LONG>(cp, text_length(s)); }

int selection_min(const RichState& s) { return std::min(s.anchor, s.active); }
int selection_max(const RichState& s) { return std::max(s.anchor, s.active); }

uint16_t insertion_format(const RichState& s)
{
  int from = selection_min(s), to = selection_max(s);
  if (from == to && s.insertion_format >= 0)
    return uint16_t(s.insertion_format);
  if (from < to)
    return s.units[size_t(from)].format;
  if (from > 0)
    return s.units[size_t(from) - 1].format;
  if (!s.units.empty())
    return s.units[0].format;
  return s.default_format;
}

std::vector<Unit> units_from(const char* text, size_t length, uint16_t format)
{
  std::vector<Unit> units;
  units.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    BYTE c = BYTE(text[i]);
    Unit unit;
    unit.format = format;
    if (c == '\r') {
      if (i + 1 < length && text[i + 1] == '\n')
        ++i;
      unit.code = kParagraph;
    } else if (c == '\n') {
      unit.code = kParagraph;
    } else if (IsDBCSLeadByte(c) && i + 1 < length && BYTE(text[i + 1]) >= 0x40) {
      unit.code = uint16_t((c << 8) | BYTE(text[i + 1]));
      ++i;
    } else if (IsDBCSLeadByte(c)) {
      unit.code = '?';  // a lead byte without its trail byte
    } else {
      unit.code = c;
    }
    units.push_back(unit);
  }
  return units;
}

std::string text_of(const RichState& s, int from, int to, bool crlf)
{
  std::string text;
  from = std::clamp(from, 0, text_length(s));
  to = std::clamp(to, from, text_length(s));
  text.reserve(size_t(to - from) * 2);
  for (int i = from; i < to; ++i) {
    uint16_t code = s.units[size_t(i)].code;
    if (code == kParagraph) {
      text += crlf ? "\r\n" : "\r";
    } else if (code == kPicture) {
      text += ' ';
    } else if (code > 0xFF) {
      text += char(code >> 8);
      text += char(code & 0xFF);
    } else {
      text += char(code);
    }
  }
  return text;
}

int byte_length(const RichState& s, int from, int to, bool crlf)
{
  int bytes = 0;
  for (int i = std::max(0, from); i < std::min(to, text_length(s)); ++i) {
    uint16_t code = s.units[size_t(i)].code;
    bytes += code == kParagraph ? (crlf ? 2 : 1) : (code > 0xFF && code != kPicture) ? 2 : 1;
  }
  return bytes;
}

void replace_range(RichState& s, int from, int to, std::vector<Unit> units)
{
  from = std::clamp(from, 0, text_length(s));
  to = std::clamp(to, from, text_length(s));
  for (int i = from; i < to; ++i)
    if (s.units[size_t(i)].code == kPicture && s.units[size_t(i)].picture >= 0)
      release_picture(s.pictures[size_t(s.units[size_t(i)].picture)]);
  s.units.erase(s.units.begin() + from, s.units.begin() + to);
  int count = int(units.size());
  s.units.insert(s.units.begin() + from, units.begin(), units.end());
  s.anchor = s.active = from + count;
  s.insertion_format = -1;
  s.relayout_from = std::min(s.relayout_from, from);
  s.urls_dirty = true;
  s.modified = true;
}

CharFormat merged(const CharFormat& base, DWORD mask, const CharFormat& change)
{
  CharFormat out = base;
  constexpr DWORD kEffectBits = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK;
  DWORD effect_mask = mask & kEffectBits;
  out.effects = (out.effects & ~effect_mask) | (change.effects & effect_mask);
  if (mask & CFM_COLOR) {
    out.effects = (out.effects & ~DWORD(CFE_AUTOCOLOR)) | (change.effects & CFE_AUTOCOLOR);
    out.colour = change.colour;
  }
  if (mask & CFM_BACKCOLOR) {
    out.effects = (out.effects & ~DWORD(CFE_AUTOBACKCOLOR)) | (change.effects & CFE_AUTOBACKCOLOR);
    out.back = change.back;
  }
  if (mask & CFM_SIZE)
    out.height = std::clamp<LONG>(change.height, 20, 32000);  // 1 to 1600 points
  if (mask & CFM_OFFSET)
    out.offset = std::clamp<LONG>(change.offset, -32000, 32000);
  if (mask & CFM_FACE) {
    std::memcpy(out.face, change.face, sizeof out.face);
    out.pitch = change.pitch;
  }
  if (mask & CFM_CHARSET)
    out.charset = change.charset;
  if (mask & CFM_WEIGHT)
    out.weight = change.weight;
  if ((mask & CFM_BOLD) && !(mask & CFM_WEIGHT))
    out.weight = 0;  // bold decides again
  return out;
}

void apply_format(RichState& s, int from, int to, DWORD mask, const CharFormat& format)
{
  from = std::clamp(from, 0, text_length(s));
  to = std::clamp(to, from, text_length(s));
  uint16_t last_in = 0xFFFF, last_out = 0;
  for (int i = from; i < to; ++i) {
    Unit& unit = s.units[size_t(i)];
    if (unit.format != last_in) {
      last_in = unit.format;
      last_out = intern_format(s, merged(s.formats[unit.format], mask, format));
    }
    unit.format = last_out;
  }
  s.relayout_from = std::min(s.relayout_from, from);
}

bool read_charformat(const void* in, CharFormat* out, DWORD* mask)
{
  if (!in)
    return false;
  UINT size = 0;
  std::memcpy(&size, in, sizeof size);
  if (size != sizeof(CHARFORMATA) && size != sizeof(CHARFORMAT2A))
    return false;
  CHARFORMAT2A cf{};
  std::memcpy(&cf, in, size);
  *out = CharFormat{};
  out->effects = cf.dwEffects;
  out->height = cf.yHeight;
  out->offset = cf.yOffset;
  out->colour = cf.crTextColor;
  out->charset = cf.bCharSet;
  out->pitch = cf.bPitchAndFamily;
  size_t face = strnlen(cf.szFaceName, LF_FACESIZE - 1);
  std::memcpy(out->face, cf.szFaceName, face);
  *mask = cf.dwMask;
  if (size == sizeof(CHARFORMAT2A)) {
    out->weight = cf.wWeight;
    out->back = cf.crBackColor;
  } else {
    *mask &= ~DWORD(CFM_BACKCOLOR | CFM_WEIGHT | CFM_UNDERLINETYPE);
  }
  return true;
}

void write_charformat(const CharFormat& format, DWORD mask, void* out)
{
  UINT size = 0;
  std::memcpy(&size, out, sizeof size);
  CHARFORMAT2A cf{};
  cf.cbSize = size;
  cf.dwMask = mask;
  cf.dwEffects = format.effects;
  if (format.weight >= FW_BOLD)
    cf.dwEffects |= CFE_BOLD;
  cf.yHeight = format.height;
  cf.yOffset = format.offset;
  cf.crTextColor = format.colour;
  cf.bCharSet = format.charset;
  cf.bPitchAndFamily = format.pitch;
  std::memcpy(cf.szFaceName, format.face, LF_FACESIZE);
  cf.wWeight = format.weight ? format.weight : WORD((format.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL);
  cf.crBackColor = format.back;
  if (size == sizeof(CHARFORMATA)) {
    cf.dwMask &= ~DWORD(CFM_BACKCOLOR | CFM_WEIGHT | CFM_UNDERLINETYPE);
    std::memcpy(out, &cf, sizeof(CHARFORMATA));
  } else {
    std::memcpy(out, &cf, sizeof(CHARFORMAT2A));
  }
}

DWORD common_format(const RichState& s, int from, int to, CharFormat* out)
{
  constexpr DWORD kAll = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_SIZE |
                         CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET | CFM_BACKCOLOR | CFM_WEIGHT;
  const CharFormat& first = s.formats[s.units[size_t(from)].format];
  *out = first;
  DWORD mask = kAll;
  uint16_t last = s.units[size_t(from)].format;
  for (int i = from + 1; i < to; ++i) {
    uint16_t index = s.units[size_t(i)].format;
    if (index == last)
      continue;
    last = index;
    const CharFormat& f = s.formats[index];
    DWORD differ = first.effects ^ f.effects;
    mask &= ~(differ & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK));
    if (f.height != first.height)
      mask &= ~DWORD(CFM_SIZE);
    if (f.colour != first.colour || (differ & CFE_AUTOCOLOR))
      mask &= ~DWORD(CFM_COLOR);
    if (std::memcmp(f.face, first.face, LF_FACESIZE) != 0 || f.pitch != first.pitch)
      mask &= ~DWORD(CFM_FACE);
    if (f.offset != first.offset)
      mask &= ~DWORD(CFM_OFFSET);
    if (f.charset != first.charset)
      mask &= ~DWORD(CFM_CHARSET);
    if (f.back != first.back || (differ & CFE_AUTOBACKCOLOR))
      mask &= ~DWORD(CFM_BACKCOLOR);
    if (f.weight != first.weight)
      mask &= ~DWORD(CFM_WEIGHT);
  }
  return mask;
}

namespace {

bool url_char(uint16_t code)
{
  if (code > 0x7E || code <= ' ')
    return false;
  return !std::strchr("<>\"{}|\\^`", char(code));
}

bool starts_with(const RichState& s, int at, const char* prefix)
{
  for (int k = 0; prefix[k]; ++k) {
    int i = at + k;
    if (i >= text_length(s))
      return false;
    uint16_t code = s.units[size_t(i)].code;
    if (code > 0x7F || std::tolower(int(code)) != prefix[k])
      return false;
  }
  return true;
}

}  // namespace

void detect_urls(RichState& s)
{
  if (!s.urls_dirty)
    return;
  s.urls_dirty = false;
  s.urls.clear();
  if (!s.auto_url)
    return;
  static const char* const kPrefixes[] = {"http://", "https://", "ftp://", "www.", "mailto:", "file:", "news:"};
  int n = text_length(s);
  for (int i = 0; i < n;) {
    bool boundary = i == 0 || !url_char(s.units[size_t(i) - 1].code);
    const char* found = nullptr;
    if (boundary)
      for (const char* prefix : kPrefixes)
        if (starts_with(s, i, prefix)) {
          found = prefix;
          break;
        }
    if (!found) {
      ++i;
      continue;
    }
    int end = i + int(std::strlen(found));
    while (end < n && url_char(s.units[size_t(end)].code))
      ++end;
    // Trailing punctuation belongs to the sentence.
    while (end > i + int(std::strlen(found)) && std::strchr(".,;:!?)'", char(s.units[size_t(end) - 1].code)))
      --end;
    if (end > i + int(std::strlen(found)))
      s.urls.push_back(CHARRANGE{i, end});
    i = std::max(end, i + 1);
  }
}

bool is_link_unit(RichState& s, int cp)
{
  if (cp < 0 || cp >= text_length(s))
    return false;
  const Unit& unit = s.units[size_t(cp)];
  if (unit.code != kParagraph && (s.formats[unit.format].effects & CFE_LINK))
    return true;
  detect_urls(s);
  for (const CHARRANGE& url : s.urls)
    if (cp >= url.cpMin && cp < url.cpMax)
      return true;
  return false;
}

bool link_at(RichState& s, int cp, CHARRANGE* range)
{
  if (cp < 0 || cp >= text_length(s))
    return false;
  detect_urls(s);
  for (const CHARRANGE& url : s.urls)
    if (cp >= url.cpMin && cp < url.cpMax) {
      *range = url;
      return true;
    }
  auto linked = [&](int i) {
    const Unit& unit = s.units[size_t(i)];
    return unit.code != kParagraph && (s.formats[unit.format].effects & CFE_LINK);
  };
  if (!linked(cp))
    return false;
  int from = cp, to = cp + 1;
  while (from > 0 && linked(from - 1))
    --from;
  while (to < text_length(s) && linked(to))
    ++to;
  *range = CHARRANGE{from, to};
  return true;
}

void word_at(const RichState& s, int cp, int* from, int* to)
{
  int n = text_length(s);
  cp = std::clamp(cp, 0, n);
  auto kind = [&](int i) {
    uint16_t code = s.units[size_t(i)].code;
    if (code == kParagraph)
      return 0;
    if (code == ' ' || code == kTab)
      return 1;
    if (code > 0xFF)
      return 3;  // each double-byte character or picture is a word of its own
    return 2;
  };
  if (cp == n) {
    *from = *to = n;
    return;
  }
  int k = kind(cp);
  *from = cp;
  *to = cp + 1;
  if (k == 3 || k == 0)
    return;
  while (*from > 0 && kind(*from - 1) == k)
    --*from;
  while (*to < n && kind(*to) == k)
    ++*to;
  if (k == 2)
    while (*to < n && kind(*to) == 1)
      ++*to;  // the spaces after a word go with it
}

bool is_protected(const RichState& s, int from, int to)
{
  for (int i = std::max(0, from); i < std::min(to, text_length(s)); ++i)
    if (s.formats[s.units[size_t(i)].format].effects & CFE_PROTECTED)
      return true;
  return false;
}

}  // namespace plat::commctrl
