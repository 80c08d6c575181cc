#include "Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace plat::gdi {

namespace {

constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";
constexpr const char* kSansFamily = "DejaVu Sans";
constexpr const char* kMonoFamily = "DejaVu Sans Mono";

// Face names as programs write them (GBK, ASCII compared without case) -> our family.
struct FaceMapping {
  const char* name;
  const char* family;
};
const FaceMapping kFaceTable[] = {
    {"宋体", kCjkFamily},
    {"新宋体", kCjkFamily},
    {"楷体_GB2312", kCjkFamily},
    {"楷体", kCjkFamily},
    {"黑体", kCjkFamily},
    {"微软雅黑", kCjkFamily},
    {"仿宋_GB2312", kCjkFamily},
    {"仿宋", kCjkFamily},
    {"幼圆", kCjkFamily},
    {"隶书", kCjkFamily},
    {"System", kCjkFamily},
    {"SimSun", kCjkFamily},
    {"NSimSun", kCjkFamily},
    {"SimHei", kCjkFamily},
    {"KaiTi_GB2312", kCjkFamily},
    {"KaiTi", kCjkFamily},
    {"Microsoft YaHei", kCjkFamily},
    {"FangSong_GB2312", kCjkFamily},
    {"Arial", kSansFamily},
    {"Tahoma", kSansFamily},
    {"Verdana", kSansFamily},
    {"Times New Roman", kSansFamily},
    {"MS Sans Serif", kSansFamily},
    {"MS Shell Dlg", kSansFamily},
    {"MS Shell Dlg 2", kSansFamily},
    {"Microsoft Sans Serif", kSansFamily},
    {"Segoe UI", kSansFamily},
    {"Arial Black", kSansFamily},
    {"Georgia", kSansFamily},
    {"Trebuchet MS", kSansFamily},
    {"Courier New", kMonoFamily},
    {"Courier", kMonoFamily},
    {"Fixedsys", kMonoFamily},
    {"Terminal", kMonoFamily},
    {"Lucida Console", kMonoFamily},
    {"Consolas", kMonoFamily},
};

bool same_name(const char* a, const char* b)
{
  for (; *a && *b; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y))
        return false;
    } else if (x != y) {
      return false;
    }
  }
  return *a == *b;
}

struct FileRef {
  std::string path;
  int index = 0;
  bool bold = false;    // the file is a bold face
  bool italic = false;  // the file is an italic or oblique face
  std::string family;
  double shear = 0.2;  // of a synthesised slant: fontconfig's, else a fifth of the height
};

// Where fontconfig has no bold or italic face it answers the regular one with the style asked
// for and a note to synthesise it (FC_EMBOLDEN, a slanting FC_MATRIX); such a match is not a
// bold or italic file, so the style is made here.
bool synthesised_bold(FcPattern* match)
{
  FcBool embolden = FcFalse;
  return FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
}
bool synthesised_slant(FcPattern* match, double* shear)
{
  FcMatrix* m = nullptr;
  if (FcPatternGetMatrix(match, FC_MATRIX, 0, &m) != FcResultMatch || !m || m->xy == 0)
    return false;
  if (m->xy > 0 && m->xy < 1)
    *shear = m->xy;
  return true;
}

// fontconfig lookup of a family with the wanted style; empty path when nothing matches.
FileRef find_file(const std::string& family, bool bold, bool italic, bool exact_family)
{
  static std::once_flag once;
  std::call_once(once, [] { FcInit(); });
  FileRef ref;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      ref.path = reinterpret_cast<char*>(file);
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
      ref.family = reinterpret_cast<char*>(fam);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    ref.index = index;
    ref.bold = weight >= FC_WEIGHT_DEMIBOLD && !synthesised_bold(match);
    ref.italic = slant != FC_SLANT_ROMAN && !synthesised_slant(match, &ref.shear);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  if (exact_family && !same_name(ref.family.c_str(), family.c_str()))
    ref.path.clear();
  return ref;
}

FT_Library library()
{
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0)
      l = nullptr;
    return l;
  }();
  return lib;
}

// One open FreeType face at one size.
struct SizedFace {
  FT_Face face = nullptr;
  bool embolden = false;
  bool oblique = false;
  bool mono = false;
  bool open(const FileRef& ref, int ppem, bool want_bold, bool want_italic, bool mono_render)
  {
    if (ref.path.empty() || !library())
      return false;
    if (FT_New_Face(library(), ref.path.c_str(), ref.index, &face) != 0) {
      face = nullptr;
      return false;
    }
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)) != 0) {
      FT_Done_Face(face);
      face = nullptr;
      return false;
    }
    // The file's own style decides too: a regular face is never taken for a bold one.
    bool file_bold = ref.bold || (face->style_flags & FT_STYLE_FLAG_BOLD);
    bool file_italic = ref.italic || (face->style_flags & FT_STYLE_FLAG_ITALIC);
    embolden = want_bold && !file_bold;
    oblique = want_italic && !file_italic;
    mono = mono_render;
    if (oblique) {
      FT_Matrix shear{0x10000, FT_Fixed(ref.shear * 0x10000), 0, 0x10000};
      FT_Set_Transform(face, &shear, nullptr);
    }
    return true;
  }
  bool has(char32_t cp) const { return face && FT_Get_Char_Index(face, cp) != 0; }
  bool render(char32_t cp, Glyph& g) const
  {
    if (!face)
      return false;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index,
                      FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT)) != 0)
      return false;
    FT_GlyphSlot slot = face->glyph;
    int extra = 0;
    if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_Pos strength = std::max<FT_Pos>(FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24, 32);
      FT_Outline_Embolden(&slot->outline, strength);
      extra = int((strength + 32) >> 6);
    }
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
      return false;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.advance = int((slot->advance.x + 32) >> 6) + extra;
    g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
        g.coverage[size_t(y) * g.width + x] = v;
      }
    }
    return true;
  }
  ~SizedFace()
  {
    if (face)
      FT_Done_Face(face);
  }
};

}  // namespace

struct FontFace::Impl {
  SizedFace primary;
  SizedFace cjk;   // fallback for characters the primary face lacks
  SizedFace sans;  // last resort
};

FontFace::FontFace() : impl(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

std::mutex& text_lock()
{
  static std::mutex* m = new std::mutex;
  return *m;
}

const Glyph& FontFace::glyph(char32_t cp)
{
  auto it = m_glyphs.find(cp);
  if (it != m_glyphs.end())
    return it->second;
  Glyph g;
  bool done = false;
  if (cp == U'\t' || cp == U'\r' || cp == U'\n') {
    // Control characters draw nothing; a tab is as wide as a blank.
    Glyph space;
    if (impl->primary.render(U' ', space))
      g.advance = cp == U'\t' ? space.advance : 0;
    done = true;
  }
  for (SizedFace* f : {&impl->primary, &impl->cjk, &impl->sans}) {
    if (done)
      break;
    if (f->has(cp))
      done = f->render(cp, g);
  }
  if (!done) {
    // No face has it: an empty box, as GDI shows a missing glyph.
    int w = std::max(2, ppem / 2), h = std::max(2, ppem * 2 / 3);
    g.left = 1;
    g.top = h;
    g.width = w - 1;
    g.height = h;
    g.advance = w + 1;
    g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (y == 0 || y == g.height - 1 || x == 0 || x == g.width - 1)
          g.coverage[size_t(y) * g.width + x] = 255;
  }
  return m_glyphs.emplace(cp, std::move(g)).first->second;
}

std::shared_ptr<FontFace> FontFace::resolve(const LOGFONTA& lf)
{
  // 1. The family: the face table, else fontconfig's exact family, else the CJK face.
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  std::string family;
  for (const auto& m : kFaceTable)
    if (same_name(name, m.name))
      family = m.family;
  bool bold = lf.lfWeight >= FW_SEMIBOLD, italic = lf.lfItalic != 0;
  if (family.empty() && name[0]) {
    FileRef probe = find_file(name, false, false, true);
    if (!probe.path.empty())
      family = probe.family;
  }
  if (family.empty())
    family = (lf.lfPitchAndFamily & 3) == FIXED_PITCH ? kMonoFamily : kCjkFamily;
  bool mono_render = lf.lfQuality == NONANTIALIASED_QUALITY;
  int height = lf.lfHeight;
  if (height < -4096 || height > 4096)
    height = height < 0 ? -4096 : 4096;

  using Key = std::tuple<std::string, int, bool, bool, bool>;
  static std::map<Key, std::shared_ptr<FontFace>> cache;
  std::lock_guard<std::mutex> g(text_lock());
  Key key{family, height, bold, italic, mono_render};
  auto it = cache.find(key);
  if (it != cache.end())
    return it->second;

  // 2. Open the faces at the em size the height asks for.
  auto face = std::make_shared<FontFace>();
  face->family = family;
  FileRef ref = find_file(family, bold, italic, false);
  int ppem = height < 0 ? -height : 12;
  if (height > 0) {
    // A cell height: scale by the face's ascent + descent over its em.
    SizedFace probe;
    if (probe.open(ref, 100, false, false, false)) {
      TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(probe.face, FT_SFNT_OS2));
      double cell = os2 && os2->usWinAscent + os2->usWinDescent > 0
                        ? double(os2->usWinAscent + os2->usWinDescent)
                        : double(probe.face->ascender - probe.face->descender);
      ppem = std::max(1, int(std::lround(height * double(probe.face->units_per_EM) / cell)));
    } else {
      ppem = height;
    }
  }
  ppem = std::max(ppem, 1);
  face->ppem = ppem;
  face->impl->primary.open(ref, ppem, bold, italic, mono_render);
  face->impl->cjk.open(find_file(kCjkFamily, bold, italic, false), ppem, bold, italic, mono_render);
  face->impl->sans.open(find_file(kSansFamily, bold, italic, false), ppem, bold, italic, mono_render);

  // 3. GDI metrics from the primary face (the OS/2 Windows ascent and descent when present).
  FT_Face f = face->impl->primary.face ? face->impl->primary.face : face->impl->cjk.face;
  if (f) {
    double scale = double(ppem) / f->units_per_EM;
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      face->ascent = int(std::ceil(os2->usWinAscent * scale - 0.01));
      face->descent = int(std::ceil(os2->usWinDescent * scale - 0.01));
    } else {
      face->ascent = int(std::ceil(f->ascender * scale));
      face->descent = int(std::ceil(-f->descender * scale));
    }
    face->height = face->ascent + face->descent;
    face->max_char_width = int((f->size->metrics.max_advance + 32) >> 6);
    face->underline_position = std::max(1, int(std::lround(-f->underline_position * scale)));
    face->underline_thickness = std::max(1, int(std::lround(f->underline_thickness * scale)));
    face->strikeout_position = std::max(1, int(std::lround(ppem * 0.3)));
    face->fixed_pitch = FT_IS_FIXED_WIDTH(f);
  } else {
    face->ascent = ppem;
    face->descent = ppem / 4;
    face->height = face->ascent + face->descent;
    face->max_char_width = ppem;
  }
  // Average width as dialogs measure it: the letters a..z and A..Z.
  int sum = 0;
  for (char32_t c = U'a'; c <= U'z'; ++c)
    sum += face->glyph(c).advance;
  for (char32_t c = U'A'; c <= U'Z'; ++c)
    sum += face->glyph(c).advance;
  face->ave_char_width = (sum + 26) / 52;
  face->max_char_width = std::max(face->max_char_width, face->glyph(U'中').advance);
  cache.emplace(key, face);
  return face;
}

FontFace& face_of(Font& font)
{
  // Stock fonts are shared by every thread, so the first resolution is locked.
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  if (!font.face)
    font.face = FontFace::resolve(font.logfont);
  return *font.face;
}

}  // namespace plat::gdi

// fontconfig 2.14 leaves a few bytes of its parsed configuration unreachable; leak checks of
// every program that draws text would report them. Only the sanitizer runtime calls this.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}
