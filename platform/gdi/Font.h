// Fonts: a LOGFONT resolved to a sized FreeType face, with its GDI metrics and a glyph cache.
//
// Face names map through a table: the Chinese faces, "System" and the default GUI font go to
// the CJK face (WenQuanYi Micro Hei), the Latin faces to DejaVu Sans (Mono for the fixed ones);
// other names are asked of fontconfig and fall back to the CJK face. A character missing from
// the face is taken from the CJK face, then from DejaVu Sans. Bold and italic come from the
// family's own faces when fontconfig has them, else they are synthesised. Heights follow GDI:
// negative = character (em) height in pixels, positive = cell height, 0 = 12-pixel characters.
//
// Faces are shared by every font with the same face, size and style; they and their glyphs
// live for the process. All FreeType work runs under text_lock().
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "GdiObject.h"

namespace plat::gdi {

struct Glyph {
  int left = 0;  // bitmap offset from the pen position on the baseline
  int top = 0;   // rows above the baseline
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<uint8_t> coverage;  // width * height, 0..255
};

class FontFace {
public:
  // The face for a LOGFONT (shared); never null: without any font file it draws nothing.
  static std::shared_ptr<FontFace> resolve(const LOGFONTA& lf);

  const Glyph& glyph(char32_t cp);  // caller holds text_lock()

  int ppem = 12;
  int ascent = 0;
  int descent = 0;
  int height = 0;
  int external_leading = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
  int underline_position = 0;  // rows below the baseline
  int underline_thickness = 1;
  int strikeout_position = 0;  // rows above the baseline
  bool fixed_pitch = false;
  std::string family;  // the family actually used

  struct Impl;
  std::unique_ptr<Impl> impl;
  FontFace();
  ~FontFace();

private:
  std::unordered_map<char32_t, Glyph> m_glyphs;
};

std::mutex& text_lock();

// The face of the DC's selected font (resolved on first use).
FontFace& face_of(Font& font);

}  // namespace plat::gdi
