// The rich edit control's state, shared by its text model (RichEditText.cpp), its layout and
// drawing (RichEditLayout.cpp), its messages (RichEdit.cpp) and its OLE side (RichEditOle.cpp).
//
// The text is a sequence of units, one per character position: a single-byte character, a GBK
// double-byte character, a paragraph end, or a picture. Each unit points into a table of
// distinct character formats.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ListViewShared.h"
#include "win/richole.h"

namespace plat::commctrl {

constexpr uint16_t kParagraph = '\r';
constexpr uint16_t kTab = '\t';
constexpr uint16_t kPicture = 0xFFFC;  // never a GBK code: 0xFF is no lead byte

// A character format with every field set; compared byte by byte, so it is always built from
// a zeroed record.
struct CharFormat {
  DWORD effects = 0;  // CFE_ bits (CFE_AUTOCOLOR, CFE_AUTOBACKCOLOR included)
  LONG height = 0;    // twips
  LONG offset = 0;    // twips
  COLORREF colour = 0;
  COLORREF back = 0;
  WORD weight = 0;  // 0: from CFE_BOLD
  BYTE charset = 0;
  BYTE pitch = 0;
  char face[LF_FACESIZE] = {};
};
bool operator<(const CharFormat& a, const CharFormat& b);

struct Unit {
  uint16_t code = 0;
  uint16_t format = 0;
  int32_t picture = -1;  // index into RichState::pictures for kPicture
};

struct Picture {
  IOleObject* object = nullptr;  // one reference, held while the unit exists
  HBITMAP bitmap = nullptr;      // the object's; valid while the object lives
  int width = 0;
  int height = 0;
};

struct FontInfo {
  HFONT font = nullptr;
  int ascent = 0;
  int descent = 0;
  std::unordered_map<uint16_t, int> widths;
};

struct Line {
  int start = 0;  // first unit
  int end = 0;    // one past the last unit (a paragraph end belongs to its line)
  int y = 0;      // top, in text coordinates
  int height = 0;
  int ascent = 0;
};

class RichOle;

struct RichState {
  HWND hwnd = nullptr;
  std::vector<Unit> units;
  std::vector<CharFormat> formats;
  std::map<CharFormat, uint16_t> format_index;
  std::vector<FontInfo> fonts;  // by format index, made when first drawn or measured
  std::vector<Picture> pictures;
  uint16_t default_format = 0;
  int insertion_format = -1;  // set by SCF_SELECTION on an empty selection, until the caret moves

  // Selection: anchor and active end (the caret).
  int anchor = 0;
  int active = 0;
  bool hide_selection = false;
  bool selecting = false;  // mouse drag
  bool focused = false;
  BYTE pending_lead = 0;  // the first byte of a double-byte character typed

  DWORD event_mask = 0;
  DWORD options = 0;  // ECO_ bits other than ECO_READONLY, which is the style bit
  bool auto_url = false;
  LONG limit = 32767;
  bool modified = false;
  COLORREF background = 0;
  bool system_background = true;
  HFONT set_font = nullptr;  // what WM_SETFONT gave, for WM_GETFONT
  int wrap_width = 0;        // 0: the window's width; -1: no wrapping; else pixels
  int margin_left = 1;
  int margin_right = 1;
  bool wants_vscroll = false;
  bool updating_scroll = false;
  bool scroll_bar_dirty = false;  // the text changed since the bar was set
  int caret_height = 0;           // the caret made for the focus, recreated when the line height changes

  // Layout, rebuilt when dirty.
  bool layout_dirty = true;        // everything is laid out again
  int relayout_from = 0x7FFFFFFF;  // else the paragraphs from this position on
  std::vector<Line> lines;
  int text_height = 0;
  int scroll_y = 0;
  bool urls_dirty = true;
  std::vector<CHARRANGE> urls;

  RichOle* ole = nullptr;  // the IRichEditOle of EM_GETOLEINTERFACE, made on first request
};

RichState* rich_state(HWND hwnd);

// ---- Text model (RichEditText.cpp) ----------------------------------------------------------
CharFormat initial_format();
uint16_t intern_format(RichState& s, const CharFormat& format);
int text_length(const RichState& s);
int clamp_cp(const RichState& s, LONG cp);
int selection_min(const RichState& s);
int selection_max(const RichState& s);
// The format new text at the selection takes.
uint16_t insertion_format(const RichState& s);
// GBK text to units (CRLF, CR and LF become paragraph ends).
std::vector<Unit> units_from(const char* text, size_t length, uint16_t format);
// The text of a range: paragraph ends as "\r" or "\r\n", pictures as a space.
std::string text_of(const RichState& s, int from, int to, bool crlf);
int byte_length(const RichState& s, int from, int to, bool crlf);
// Replaces [from, to) with units, releasing the pictures taken out; the caret goes after them.
void replace_range(RichState& s, int from, int to, std::vector<Unit> units);
// Applies the fields of `mask` from `format` to every unit of [from, to).
void apply_format(RichState& s, int from, int to, DWORD mask, const CharFormat& format);
CharFormat merged(const CharFormat& base, DWORD mask, const CharFormat& change);
// CHARFORMAT(2) <-> CharFormat; `size` is the caller's cbSize.
bool read_charformat(const void* in, CharFormat* out, DWORD* mask);
void write_charformat(const CharFormat& format, DWORD mask, void* out);
// The mask of fields in which the range's formats agree, and the first unit's format.
DWORD common_format(const RichState& s, int from, int to, CharFormat* out);
// Links: the whole link around a position (CFE_LINK runs and detected addresses).
bool link_at(RichState& s, int cp, CHARRANGE* range);
bool is_link_unit(RichState& s, int cp);
void detect_urls(RichState& s);
// Word bounds for double clicks.
void word_at(const RichState& s, int cp, int* from, int* to);
bool is_protected(const RichState& s, int from, int to);

// ---- Layout and drawing (RichEditLayout.cpp) -------------------------------------------------
FontInfo& font_of(RichState& s, uint16_t format);
void drop_fonts(RichState& s);
void ensure_layout(RichState& s);
int line_of(RichState& s, int cp);
RECT view_rect(const RichState& s);
// Client point of a position's left edge (top of its line), and the position nearest a point.
POINT position_of(RichState& s, int cp);
int position_at(RichState& s, POINT client);
// The unit under a point (its box contains the point), or -1.
int unit_at(RichState& s, POINT client);
void scroll_to(RichState& s, int y);
void scroll_to_bottom(RichState& s);
void scroll_caret_into_view(RichState& s);
void update_scroll_bar(RichState& s);
// Whether the laid-out text needs the vertical bar (or ES_DISABLENOSCROLL keeps it).
bool bar_needed(RichState& s);
void update_caret(RichState& s);
void paint_rich(RichState& s, HDC dc);

// ---- OLE (RichEditOle.cpp) -------------------------------------------------------------------
// The picture object's bitmap and size, or false for an object that is not a static picture.
bool picture_of(IOleObject* object, HBITMAP* bitmap, SIZE* size);
IRichEditOle* ole_interface(RichState& s);  // with one reference for the caller
void detach_ole(RichState& s);
void release_picture(Picture& picture);

}  // namespace plat::commctrl
