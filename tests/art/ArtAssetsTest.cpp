// Checks the committed art against its contract, tools/art/assets.tsv: every listed file exists,
// decodes, has the listed size, cell layout and key colour; icons hold their sizes; sounds are the
// short mono clips the players expect; skin.ini names every bitmap of the skin.

#include <gtest/gtest.h>
#include "image/CxImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The build must define VRAK_SOURCE_DIR as a string literal. The listed paths are appended to it
// after a slash.
const std::string kRoot = VRAK_SOURCE_DIR;

std::vector<uint8_t> read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives the same empty vector as an empty one, so callers need only
  // one check for both.
  if (!in)
    return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
  // The caller must make sure four bytes exist from `at`, since nothing is checked here. The top
  // byte is widened before its shift because a uint8_t promotes to int, where 0x80 << 24 would not
  // fit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

std::vector<std::string> split(const std::string& text, char sep)
{
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep))
    parts.push_back(part);
  // getline yields no field after a trailing separator, so it is added back: "a\t" gives "a" and
  // "". Without this a row whose last column is empty would fail the count of nine columns. Empty
  // text gives no parts at all.
  if (!text.empty() && text.back() == sep)
    parts.push_back("");
  return parts;
}

// One concrete file of the list, its placeholder filled in.
struct Asset {
  std::string path;
  std::string kind;
  std::string ref;
  int width = 0;
  int height = 0;
  int columns = 1;
  int rows = 1;
  std::vector<int> icon_sizes;
  bool has_key = false;
  uint32_t key = 0;  // 0xRRGGBB
  std::string meaning;
};

// Replaces the first printf-style placeholder of the pattern: "Card%02d.png" with the value "7"
// becomes "Card07.png". A pattern without a placeholder comes back unchanged.
std::string fill(const std::string& pattern, const std::string& value, bool numeric)
{
  size_t at = pattern.find('%');
  if (at == std::string::npos)
    return pattern;
  size_t end = pattern.find_first_of("ds", at);
  if (end == std::string::npos)
    return pattern;
  std::string spec = pattern.substr(at, end - at + 1);
  std::string text = value;
  // Only a numeric value goes through snprintf, which applies the zero padding. For %s, or for
  // values from a comma list, the text is inserted as it stands.
  if (numeric && spec != "%s") {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, spec.c_str(), std::stoi(value));
    text = buffer;
  }
  return pattern.substr(0, at) + text + pattern.substr(end + 1);
}

// Parses the list; a malformed line is reported through `errors` and skipped.
std::vector<Asset> load_assets(std::vector<std::string>& errors)
{
  std::vector<Asset> assets;
  std::ifstream in(kRoot + "/tools/art/assets.tsv");
  if (!in) {
    errors.push_back("tools/art/assets.tsv cannot be read");
    return assets;
  }
  std::string line;
  bool header_seen = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    auto f = split(line, '\t');
    // The first line that is neither blank nor a comment is taken as the header. It is consumed
    // even when it is wrong, so it is reported once and never read as an asset.
    if (!header_seen) {
      header_seen = true;
      if (f.size() != 9 || f[0] != "path")
        errors.push_back("bad header: " + line);
      continue;
    }
    if (f.size() != 9) {
      errors.push_back("not 9 columns: " + line);
      continue;
    }
    std::vector<std::string> values;
    bool numeric = false;
    // A dash means the row describes one file. The single empty value makes the loop below run
    // once.
    if (f[7] == "-") {
      values.push_back("");
    } else if (f[7].find('-') != std::string::npos && std::isdigit(static_cast<unsigned char>(f[7][0]))) {
      // A range includes both ends: "0-3" gives 0, 1, 2 and 3. The test for a leading digit lets
      // names that contain a dash fall through to the comma list.
      auto ends = split(f[7], '-');
      for (int v = std::stoi(ends[0]); v <= std::stoi(ends[1]); ++v)
        values.push_back(std::to_string(v));
      numeric = true;
    } else {
      values = split(f[7], ',');
    }
    for (const auto& v : values) {
      Asset a;
      a.path = fill(f[0], v, numeric);
      a.kind = f[1];
      a.ref = fill(f[2], v, numeric);
      // A dash leaves the size at 0.
      if (f[3] != "-")
        a.width = std::stoi(f[3]);
      if (f[4] != "-")
        a.height = std::stoi(f[4]);
      // The layout column depends on the kind. For icons it lists image sizes, such as "16,32";
      // otherwise "4x2" means 4 columns by 2 rows, and text without an x leaves one cell.
      if (a.kind == "ico") {
        for (const auto& s : split(f[5], ','))
          a.icon_sizes.push_back(std::stoi(s));
      } else if (f[5].find('x') != std::string::npos) {
        auto cr = split(f[5], 'x');
        a.columns = std::stoi(cr[0]);
        a.rows = std::stoi(cr[1]);
      }
      if (f[6] != "-") {
        a.has_key = true;
        // Parsed as hexadecimal RRGGBB, the same packing that Picture::rgb returns, so the two
        // compare directly.
        a.key = uint32_t(std::stoul(f[6], nullptr, 16));
      }
      a.meaning = f[8];
      assets.push_back(a);
    }
  }
  return assets;
}

const std::vector<Asset>& assets()
{
  // The list is parsed once, on first use, and shared by the tests. Errors collected here are not
  // reported; TheListParsesAndEveryFileExists loads the list itself to show them.
  static std::vector<std::string> errors;
  static std::vector<Asset> list = load_assets(errors);
  return list;
}

// A decoded picture, RGBA top-down.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  uint32_t rgb(int x, int y) const
  {
    // Four bytes per pixel, rows from the top. The coordinates must lie inside the picture, and
    // alpha is left out of the result.
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return (uint32_t(p[0]) << 16) | (p[1] << 8) | p[2];
  }
};

// Pictures decode with the program's own imaging kit, whose rows count from the bottom.
bool decode_with_kit(const std::vector<uint8_t>& bytes, DWORD format, Picture& out)
{
  CxImage image;
  if (bytes.empty() || !image.Decode(bytes.data(), DWORD(bytes.size()), format) || !image.IsValid())
    return false;
  out.width = int(image.GetWidth());
  out.height = int(image.GetHeight());
  out.rgba.assign(size_t(out.width) * out.height * 4, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Flips the rows: in a picture 10 high, output row 0 comes from the kit's row 9.
      COLORREF c = image.GetPixelColor(x, out.height - 1 - y);
      uint8_t* p = &out.rgba[(size_t(y) * out.width + x) * 4];
      p[0] = GetRValue(c);
      p[1] = GetGValue(c);
      p[2] = GetBValue(c);
      p[3] = image.GetAlpha(x, out.height - 1 - y);
    }
  return true;
}

bool decode_png(const std::vector<uint8_t>& bytes, Picture& out)
{
  return decode_with_kit(bytes, CXIMAGE_FORMAT_PNG, out);
}

// Chunk names of a PNG, or empty when its chunk chain runs past the end.
std::vector<std::string> png_chunks(const std::vector<uint8_t>& b)
{
  std::vector<std::string> names;
  // Chunks start after the 8-byte signature.
  size_t at = 8;
  while (at + 12 <= b.size()) {
    uint32_t length = (uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
    // A chunk has 12 bytes besides its data: length, name and checksum. The loop condition
    // guarantees that these are present, so the subtraction cannot wrap. A chunk with 13 data
    // bytes moves the position on by 25.
    if (length > b.size() - at - 12)
      return {};
    names.emplace_back(reinterpret_cast<const char*>(&b[at + 4]), 4);
    at += 12 + length;
  }
  // The last chunk must end exactly at the end of the file; trailing bytes also give an empty
  // list.
  return at == b.size() ? names : std::vector<std::string>{};
}

// Uncompressed 24-bit BMP with a 40-byte header, bottom-up, as the art scripts write them.
bool decode_bmp(const std::vector<uint8_t>& b, Picture& out)
{
  // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets read
  // below are in range.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
    return false;
  uint32_t offset = le32(b, 10);
  if (le32(b, 14) != 40 || le16(b, 28) != 24 || le32(b, 30) != 0)
    return false;
  int32_t w = int32_t(le32(b, 18));
  int32_t h = int32_t(le32(b, 22));
  // A positive height marks rows stored bottom-up; a top-down file has a negative one and is
  // refused.
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
    return false;
  // Each row is padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  // The offset is tested first so that the subtraction after it cannot wrap. The size recorded in
  // the header must equal the real one, which catches even a single lost byte.
  if (offset > b.size() || stride * size_t(h) > b.size() - offset || le32(b, 2) != b.size())
    return false;
  out.width = w;
  out.height = h;
  // Filling with 255 makes every pixel opaque, as the loop below writes only the three colour
  // bytes.
  out.rgba.assign(size_t(w) * h * 4, 255);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &b[offset + stride * size_t(h - 1 - y)];
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &out.rgba[(size_t(y) * w + x) * 4];
      // The file stores blue, green, red, so the order is reversed here.
      p[0] = row[x * 3 + 2];
      p[1] = row[x * 3 + 1];
      p[2] = row[x * 3];
    }
  }
  return true;
}

// The sizes of a classic icon file's images; empty when any entry is malformed.
std::vector<int> icon_sizes(const std::vector<uint8_t>& b)
{
  std::vector<int> sizes;
  if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != 1)
    return {};
  unsigned count = le16(b, 4);
  if (count == 0 || 6 + 16 * size_t(count) > b.size())
    return {};
  for (unsigned i = 0; i < count; ++i) {
    size_t e = 6 + 16 * size_t(i);
    // The directory has one byte per dimension, and 0 stands for 256.
    int w = b[e] ? b[e] : 256;
    int h = b[e + 1] ? b[e + 1] : 256;
    uint32_t length = le32(b, e + 8);
    uint32_t at = le32(b, e + 12);
    // The minimum length of 40 keeps the header reads below inside the file.
    if (at > b.size() || length > b.size() - at || length < 40 || w != h)
      return {};
    int32_t dib_w = int32_t(le32(b, at + 4));
    int32_t dib_h = int32_t(le32(b, at + 8));
    unsigned bpp = le16(b, at + 14);
    // The mask has one bit per pixel, with rows padded to 32 bits: a width of 48 takes 8 bytes per
    // row.
    size_t mask_stride = ((size_t(w) + 31) / 32) * 4;
    // Header, 32-bit pixels and mask: a 16 by 16 image needs 40 + 1024 + 64 = 1128 bytes.
    size_t need = 40 + size_t(w) * h * 4 + mask_stride * h;
    // The stored height is twice the image's because it counts the colour rows and the mask rows
    // together.
    if (le32(b, at) != 40 || dib_w != w || dib_h != 2 * h || bpp != 32 || length != need)
      return {};
    sizes.push_back(w);
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

struct Wave {
  unsigned format = 0, channels = 0, rate = 0, bits = 0;
  double seconds = 0;
};

bool parse_wav(const std::vector<uint8_t>& b, Wave& w)
{
  // The RIFF size leaves out the first 8 bytes of the file, so a truncated clip is already refused
  // here.
  if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4) || le32(b, 4) != b.size() - 8)
    return false;
  bool have_fmt = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t length = le32(b, at + 4);
    if (length > b.size() - at - 8)
      return false;
    // The 16 bytes are needed because the sample width is read at offsets 22 and 23 from the
    // chunk's start, 8 of which are its header.
    if (!std::memcmp(&b[at], "fmt ", 4) && length >= 16) {
      w.format = le16(b, at + 8);
      w.channels = le16(b, at + 10);
      w.rate = le32(b, at + 12);
      w.bits = le16(b, at + 22);
      have_fmt = true;
    } else if (!std::memcmp(&b[at], "data", 4)) {
      if (!have_fmt || !w.rate || !w.channels || !w.bits)
        return false;
      // At 22050 Hz, mono, 16 bits, a second is 44100 bytes, so 22050 bytes of data last 0.5
      // seconds.
      w.seconds = double(length) / (w.rate * w.channels * (w.bits / 8));
      return length > 0;
    }
    // Chunks are aligned to two bytes: one with 5 data bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  return false;
}

// Walks an MP3 as a chain of layer III frames (after an optional ID3v2 tag, before an optional
// ID3v1 tag); answers the number of frames, 0 when any header is invalid or the chain is broken.
int mp3_frames(const std::vector<uint8_t>& b, bool& mono)
{
  static const int kBitrates[2][15] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},  // MPEG-1
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},      // MPEG-2 and 2.5
  };
  static const int kRates[3] = {44100, 48000, 32000};
  size_t at = 0;
  size_t end = b.size();
  // The tag's size uses seven bits per byte: the bytes 0, 0, 2, 1 mean 257, so the first frame is
  // expected at 267.
  if (end >= 10 && !std::memcmp(&b[0], "ID3", 3))
    at = 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
  if (end >= 128 && !std::memcmp(&b[end - 128], "TAG", 3))
    end -= 128;
  int frames = 0;
  // This stays true when no frame is found, so the answer means something only together with a
  // frame count above 0.
  mono = true;
  while (at < end) {
    if (end - at < 4 || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0)
      return 0;
    int version = (b[at + 1] >> 3) & 3;  // 0 = 2.5, 2 = 2, 3 = 1
    int layer = (b[at + 1] >> 1) & 3;
    int bitrate_index = b[at + 2] >> 4;
    int rate_index = (b[at + 2] >> 2) & 3;
    int padding = (b[at + 2] >> 1) & 1;
    // Refuses the reserved version, layers other than III (coded as 1), and the bitrate and rate
    // indexes that have no usable entry. The table lookups below rely on this.
    if (version == 1 || layer != 1 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
      return 0;
    if (((b[at + 3] >> 6) & 3) != 3)
      mono = false;
    // MPEG-2 halves the base rate and 2.5 quarters it: 44100 becomes 22050 or 11025.
    int rate = kRates[rate_index] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    int kbps = kBitrates[version == 3 ? 0 : 1][bitrate_index];
    // Integer division gives the frame's length in bytes, header included: MPEG-1 at 128 kbps and
    // 44100 Hz gives 417, or 418 with padding. The next header must start exactly there.
    size_t length = size_t((version == 3 ? 144000 : 72000) * kbps / rate + padding);
    if (length < 4 || length > end - at)
      return 0;
    at += length;
    ++frames;
  }
  return frames;
}

// A minimal ini reader: section -> key -> value, keys as written.
std::map<std::string, std::map<std::string, std::string>> read_ini(const std::string& path)
{
  std::map<std::string, std::map<std::string, std::string>> ini;
  auto bytes = read_file(path);
  std::string text(bytes.begin(), bytes.end()), section;
  for (auto line : split(text, '\n')) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty() || line[0] == ';')
      continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      // The bare lookup creates the section, so one without keys can still be found by count.
      ini[section];
      continue;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos)
      ini[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return ini;
}

bool decode_picture(const Asset& a, const std::vector<uint8_t>& bytes, Picture& pic)
{
  // A bitmap must pass both decoders. The kit goes first, then decode_bmp applies its stricter
  // layout rules and overwrites the picture.
  return decode_with_kit(bytes, a.kind == "png" ? CXIMAGE_FORMAT_PNG : CXIMAGE_FORMAT_BMP, pic) &&
         (a.kind == "png" || decode_bmp(bytes, pic));
}

}  // namespace

TEST(ArtAssets, TheListParsesAndEveryFileExists)
{
  std::vector<std::string> errors;
  auto list = load_assets(errors);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_GT(list.size(), 300u);
  std::set<std::string> seen;
  for (const auto& a : list) {
    EXPECT_TRUE(seen.insert(a.path).second) << "listed twice: " << a.path;
    static const std::set<std::string> kinds = {"png", "bmp", "ico", "wav", "mp3", "ini"};
    EXPECT_TRUE(kinds.count(a.kind)) << a.path << ": kind " << a.kind;
    EXPECT_FALSE(read_file(kRoot + "/" + a.path).empty()) << "missing or empty: " << a.path;
  }
}

TEST(ArtAssets, EveryPictureDecodesWithItsSizeCellsAndKeyColour)
{
  int checked = 0;
  for (const auto& a : assets()) {
    if (a.kind != "png" && a.kind != "bmp")
      continue;
    SCOPED_TRACE(a.path);
    auto bytes = read_file(kRoot + "/" + a.path);
    Picture pic;
    // An assertion rather than an expectation, because the checks below need a decoded picture.
    ASSERT_TRUE(decode_picture(a, bytes, pic));
    EXPECT_EQ(pic.width, a.width);
    EXPECT_EQ(pic.height, a.height);
    ASSERT_EQ(pic.width % a.columns, 0);
    ASSERT_EQ(pic.height % a.rows, 0);
    if (a.has_key) {
      int cw = pic.width / a.columns, ch = pic.height / a.rows;
      // A shaped picture shows the key at one corner of every cell at least (a cap that joins
      // a neighbour on one side is square there).
      for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.columns; ++c) {
          // With cells 20 by 10, cell 1,0 has its corners at x 20 and 39, y 0 and 9.
          int x0 = c * cw, y0 = r * ch, x1 = x0 + cw - 1, y1 = y0 + ch - 1;
          bool keyed = pic.rgb(x0, y0) == a.key || pic.rgb(x1, y0) == a.key || pic.rgb(x0, y1) == a.key ||
                       pic.rgb(x1, y1) == a.key;
          EXPECT_TRUE(keyed) << "no key colour at the corners of cell " << c << "," << r;
        }
    }
    ++checked;
  }
  // Guards against the loop passing because it skipped nearly everything.
  EXPECT_GT(checked, 200);
}

TEST(ArtAssets, PngsCarryNoTimestampOrTextChunks)
{
  for (const auto& a : assets()) {
    if (a.kind != "png")
      continue;
    auto names = png_chunks(read_file(kRoot + "/" + a.path));
    ASSERT_FALSE(names.empty()) << a.path;
    for (const auto& n : names)
      EXPECT_TRUE(n != "tIME" && n != "tEXt" && n != "zTXt" && n != "iTXt") << a.path << ": " << n;
  }
}

TEST(ArtAssets, EveryIconHoldsItsListedSizes)
{
  for (const auto& a : assets()) {
    if (a.kind != "ico")
      continue;
    auto expected = a.icon_sizes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(icon_sizes(read_file(kRoot + "/" + a.path)), expected) << a.path;
    // After the sort the last entry is the largest, and the width column must agree with it.
    EXPECT_EQ(expected.back(), a.width) << a.path;
  }
}

TEST(ArtAssets, EveryWaveIsAShortMonoPcmClip)
{
  for (const auto& a : assets()) {
    if (a.kind != "wav")
      continue;
    SCOPED_TRACE(a.path);
    Wave w;
    ASSERT_TRUE(parse_wav(read_file(kRoot + "/" + a.path), w));
    // Format 1 is uncompressed PCM.
    EXPECT_EQ(w.format, 1u);
    EXPECT_EQ(w.channels, 1u);
    EXPECT_EQ(w.rate, 22050u);
    EXPECT_EQ(w.bits, 16u);
    EXPECT_GT(w.seconds, 0.02);
    EXPECT_LT(w.seconds, 2.0);
  }
}

TEST(ArtAssets, EveryMp3IsAnUnbrokenChainOfMonoFrames)
{
  for (const auto& a : assets()) {
    if (a.kind != "mp3")
      continue;
    bool mono = false;
    auto bytes = read_file(kRoot + "/" + a.path);
    EXPECT_GT(mp3_frames(bytes, mono), 1) << a.path;
    EXPECT_TRUE(mono) << a.path;
    EXPECT_LT(bytes.size(), 64u * 1024) << a.path;
  }
}

TEST(ArtAssets, SkinIniNamesEveryBitmapOfTheSkinAndTheKeysTheClientReads)
{
  const std::string skin = "skins/skin1/";
  auto ini = read_ini(kRoot + "/" + skin + "skin.ini");
  int named = 0;
  for (const auto& a : assets()) {
    std::string section, key;
    if (a.ref.rfind("skin:", 0) == 0) {
      section = "BitmapResource";
      key = a.ref.substr(5);
    } else if (a.ref.rfind("ini:", 0) == 0) {
      auto parts = split(a.ref, ':');
      ASSERT_EQ(parts.size(), 3u) << a.ref;
      section = parts[1];
      key = parts[2];
    } else {
      continue;
    }
    ASSERT_EQ(a.path.rfind(skin, 0), 0u) << a.path;
    std::string relative = a.path.substr(skin.size());
    // skin.ini writes paths relative to the skin folder with backslashes, so
    // "skins/skin1/bitmaps/sy.bmp" is expected as "bitmaps\sy.bmp".
    std::replace(relative.begin(), relative.end(), '/', '\\');
    // Looking up a missing key yields an empty string, so a missing entry fails here like a wrong
    // one.
    EXPECT_EQ(ini[section][key], relative) << "[" << section << "] " << key;
    ++named;
  }
  EXPECT_GE(named, 20);
  const std::map<std::string, std::vector<std::string>> read_by_client = {
      {"SKIN", {"Name"}},
      {"DLGBAR", {"AdvertLeft", "AdvertTop", "BTNWidth", "BTNHeight", "BTNTopOffset", "BTNInterval"}},
      {"SPLITTER", {"VerWidth", "HorHeight"}},
      {"FRAMECOLOR", {"LeftIn", "LeftOut", "RightIn", "RightOut"}},
      {"BitmapResource", {"DlgBarBKLeftWidth", "CommDlgBK"}},
      {"CommColors", {"WaitBarfg", "WaitBarbg", "TableColor"}},
  };
  for (const auto& [section, keys] : read_by_client)
    for (const auto& key : keys)
      EXPECT_FALSE(ini[section][key].empty()) << "[" << section << "] " << key;
  EXPECT_TRUE(ini.count("JPGResource"));
}

TEST(ArtAssets, FaceIniHasARemarkForEveryPickableFace)
{
  auto ini = read_ini(kRoot + "/tools/hall/share/Image/face/face.ini");
  for (const auto& a : assets()) {
    const std::string folder = "tools/hall/share/Image/face/";
    if (a.kind != "bmp" || a.path.rfind(folder, 0) != 0)
      continue;
    // atoi stops at the first character that is not a digit: "12.bmp" gives 12. A name without a
    // leading number gives 0 and needs no remark.
    int number = std::atoi(a.path.c_str() + folder.size());
    if (number > 0) {
      EXPECT_FALSE(ini["Remark"][std::to_string(number)].empty()) << a.path;
    }
  }
}

// The readers above must refuse damaged files, or the checks prove nothing.
TEST(ArtAssets, TheCheckersRefuseDamagedFiles)
{
  auto png = read_file(kRoot + "/skins/skin1/Card/82x110/Card00.png");
  auto bmp = read_file(kRoot + "/skins/skin1/bitmaps/sy.bmp");
  auto mp3 = read_file(kRoot + "/skins/skin1/hit.mp3");
  auto wav = read_file(kRoot + "/res/sounds/2000.wav");
  auto ico = read_file(kRoot + "/res/icons/vrak.ico");
  // An absent sample would be refused for being empty and prove nothing about damage, so all five
  // must be present first.
  ASSERT_FALSE(png.empty() || bmp.empty() || mp3.empty() || wav.empty() || ico.empty());
  Picture pic;
  bool mono;
  Wave w;
  png.resize(png.size() / 2);
  EXPECT_FALSE(decode_png(png, pic));
  bmp.pop_back();
  EXPECT_FALSE(decode_bmp(bmp, pic));
  // The flipped byte may fall inside a frame's data, which the walk does not inspect. The byte cut
  // from the end then still breaks the chain.
  mp3[mp3.size() / 2 - 1] ^= 0xFF;
  mp3.resize(mp3.size() - 1);
  EXPECT_EQ(mp3_frames(mp3, mono), 0);
  wav.resize(wav.size() - 2);
  EXPECT_FALSE(parse_wav(wav, w));
  // Offset 8 of an entry is the low byte of its image length, which then no longer equals the
  // computed size.
  ico[6 + 8] ^= 1;  // first entry's length
  EXPECT_TRUE(icon_sizes(ico).empty());
}
