// GIF through giflib's record interface (not its whole-file slurp, which allocates whatever a
// frame header claims). Frames are composed onto the logical screen with their disposal
// methods, so every frame is a whole picture of the screen's size.
//
// A first pass reads only the headers: the frame count, and whether every frame uses one colour
// table. If so the frames stay palettised (the first frame's transparent index marks the
// uncovered pixels); otherwise they become true colour with alpha. The second pass decodes the
// frames up to the selected one, or all of them when the image keeps every frame.
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "ImageAccess.h"

namespace plat {

namespace {

// Does not own `data`. giflib holds a pointer to this struct in UserData, so it must outlive each
// handle opened on it.
struct Source {
  const BYTE* data;
  size_t size;
  size_t pos;
};

// giflib's input callback. It clamps the request to what is left, so `pos` never passes `size` and
// the subtraction cannot wrap. With 10 bytes left and 255 asked for, it copies 10 and returns 10;
// giflib takes the short count as a failed read.
int read_bytes(GifFileType* gif, GifByteType* out, int n)
{
  Source* s = static_cast<Source*>(gif->UserData);
  size_t want = n < 0 ? 0 : size_t(n);
  if (want > s->size - s->pos)
    want = s->size - s->pos;
  std::memcpy(out, s->data + s->pos, want);
  s->pos += want;
  return int(want);
}

// Closing also frees the colour maps hanging off the GifFileType, so map pointers taken from a
// handle die with it.
struct GifCloser {
  void operator()(GifFileType* gif) const
  {
    int error;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Rewinds first, so each pass starts at the signature. DGifOpen itself reads the signature and the
// screen descriptor, which is why the callers can use the screen size and SColorMap at once. The
// handle is null when that fails.
GifHandle open(Source& src)
{
  src.pos = 0;
  int error = 0;
  return GifHandle(DGifOpen(&src, read_bytes, &error));
}

// Two missing tables count as equal, one missing table as different. The counts are compared first
// so that memcmp never runs past the shorter table.
bool same_map(const ColorMapObject* a, const ColorMapObject* b)
{
  if (!a || !b)
    return a == b;
  return a->ColorCount == b->ColorCount &&
         std::memcmp(a->Colors, b->Colors, sizeof(GifColorType) * size_t(a->ColorCount)) == 0;
}

// giflib sets `block` to NULL at the terminating empty sub-block. The chain has to be drained to
// that point before the next record type can be read.
bool skip_extension(GifFileType* gif, GifByteType* block)
{
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
      return false;
  return true;
}

// Steps over the compressed sub-blocks without unpacking them, so the first pass costs time by
// file size and not by the pixels the frames claim.
bool skip_image_data(GifFileType* gif)
{
  int code_size;
  GifByteType* block;
  if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR)
    return false;
  while (block)
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
      return false;
  return true;
}

// `reference.Colors` points into `colours` of the same object. A copied Scan would still point
// into the original, so pass it by reference.
struct Scan {
  int frames = 0;
  bool one_table = true;
  ColorMapObject reference{};  // the table every frame shares, when one_table
  GifColorType colours[256];
  bool have_table = false;
  int first_transparent = NO_TRANSPARENT_COLOR;
  int first_width = 0, first_height = 0;
  bool complete = false;  // ended with its trailer
};

// Pass 1: headers only.
bool scan(Source& src, int max_frames, Scan& out)
{
  GifHandle gif = open(src);
  if (!gif)
    return false;
  // The table is copied because the handle, and its maps with it, is gone when scan returns. A
  // global table becomes the reference even if no frame uses it: frames that all carry one
  // identical local table still clear `one_table` when it differs from the global one.
  if (gif->SColorMap) {
    out.have_table = true;
    out.reference.ColorCount = gif->SColorMap->ColorCount > 256 ? 256 : gif->SColorMap->ColorCount;
    std::memcpy(out.colours, gif->SColorMap->Colors, sizeof(GifColorType) * size_t(out.reference.ColorCount));
    out.reference.Colors = out.colours;
  }
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
      return out.frames > 0;  // a missing trailer is common; frames cut short are caught later
    if (type == TERMINATE_RECORD_TYPE) {
      out.complete = true;
      return out.frames > 0;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* block;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
        return false;
      GraphicsControlBlock gcb;
      // `block[0]` is the sub-block's length and the payload starts at `block + 1`. The length is
      // checked before the four control bytes are read.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 &&
          DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
        transparent = gcb.TransparentColor;
      if (!skip_extension(gif.get(), block))
        return false;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      // A file with more than `max_frames` frames is refused as a whole, not cut down to the
      // limit.
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR || ++out.frames > max_frames)
        return false;
      const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
      if (out.frames == 1) {
        out.first_transparent = transparent;
        out.first_width = gif->Image.Width;
        out.first_height = gif->Image.Height;
        if (!out.have_table && map) {
          out.have_table = true;
          out.reference.ColorCount = map->ColorCount > 256 ? 256 : map->ColorCount;
          std::memcpy(out.colours, map->Colors, sizeof(GifColorType) * size_t(out.reference.ColorCount));
          out.reference.Colors = out.colours;
        }
      }
      // A frame with neither a local nor a global table leaves `one_table` alone; snapshot gives
      // such pictures a grey ramp.
      if (map && !same_map(map, &out.reference))
        out.one_table = false;
      if (!skip_image_data(gif.get()))
        return false;
      // A graphics control block applies only to the image that follows it, so its transparent
      // index must not leak into the next frame.
      transparent = NO_TRANSPARENT_COLOR;
    } else {
      return false;
    }
  }
}

// The screen being composed, palettised (1 byte a pixel) or true colour (4 bytes, BGRA).
struct Canvas {
  DWORD width = 0, height = 0;
  bool indexed = true;
  std::unique_ptr<BYTE[]> pixels;  // top row first
  BYTE background[4] = {};         // index, or blue, green, red, alpha
  size_t unit() const { return indexed ? 1 : 4; }
  // No bounds check: callers clip to the canvas first.
  BYTE* at(DWORD x, DWORD y) { return pixels.get() + (size_t(y) * width + x) * unit(); }
  // The rectangle is half-open: column `x1` and row `y1` are not touched, and `x0 >= x1` fills
  // nothing.
  void fill(DWORD x0, DWORD y0, DWORD x1, DWORD y1)
  {
    for (DWORD y = y0; y < y1; ++y)
      for (DWORD x = x0; x < x1; ++x)
        std::memcpy(at(x, y), background, unit());
  }
};

// Turns the current canvas into a separate picture, so later frames can go on changing the canvas.
// Rows are addressed from the top because the canvas is stored top row first and the image bottom
// row first. The frame count stays 0 here; decode_gif sets the total on the final image.
void snapshot(const Canvas& canvas, const Scan& info, long trans_index, DWORD delay, CxImage& out)
{
  ImageAccess::create(out, canvas.width, canvas.height, canvas.indexed ? PixelKind::Indexed : PixelKind::TrueColour);
  ImageAccess::set_format(out, CXIMAGE_FORMAT_GIF);
  const size_t row_bytes = size_t(canvas.width) * canvas.unit();
  for (DWORD r = 0; r < canvas.height; ++r)
    std::memcpy(ImageAccess::row_from_top(out, r), canvas.pixels.get() + r * row_bytes, row_bytes);
  if (canvas.indexed) {
    COLORREF palette[256];
    DWORD n = info.have_table ? DWORD(info.reference.ColorCount) : 256;
    for (DWORD i = 0; i < n; ++i)
      palette[i] =
          info.have_table ? RGB(info.colours[i].Red, info.colours[i].Green, info.colours[i].Blue) : RGB(i, i, i);
    ImageAccess::set_palette(out, palette, n < 1 ? 1 : n);
    if (trans_index >= 0)
      out.SetTransIndex(trans_index);
  } else {
    ImageAccess::set_alpha(out, true);
  }
  ImageAccess::set_frame_delay(out, delay);
  ImageAccess::set_frame_count(out, 0);
}

}  // namespace

// Reads the frame choice from `img`, composes into local objects and hands the picture over only
// at the end, so a failure on the way returns before `img` gets any pixels.
bool decode_gif(const BYTE* data, size_t size, CxImage& img)
{
  if (size < 6 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
    return false;
  const ImageLimits lim = image_limits();
  Source src{data, size, 0};
  auto info = std::make_unique<Scan>();
  if (!scan(src, lim.max_frames, *info))
    return false;

  GifHandle gif = open(src);
  if (!gif)
    return false;
  Canvas canvas;
  canvas.width = DWORD(gif->SWidth);
  canvas.height = DWORD(gif->SHeight);
  // Some files declare an empty screen; the first frame's size then stands in for it.
  if (canvas.width == 0 || canvas.height == 0) {
    canvas.width = DWORD(info->first_width);
    canvas.height = DWORD(info->first_height);
  }
  canvas.indexed = info->one_table;
  const bool keep_all = ImageAccess::keeps_all_frames(img);
  const int selected = ImageAccess::selected_frame(img);
  // Each frame builds on those before it, so decoding always starts at frame 0. Of 5 frames with
  // number 2 selected, 3 are decoded; with number 9 selected all 5 are, and the last one is shown.
  const int wanted = keep_all ? info->frames : (selected < info->frames ? selected + 1 : info->frames);
  // The budget counts whole screens: the canvas plus every kept frame, or the canvas plus one
  // result. Keeping 10 frames asks for 11 screens.
  if (!image_size_allowed(canvas.width, canvas.height, canvas.unit() * size_t(keep_all ? wanted + 1 : 2)))
    return false;
  canvas.pixels = std::make_unique_for_overwrite<BYTE[]>(size_t(canvas.width) * canvas.height * canvas.unit());

  // Uncovered pixels: the first frame's transparent index when it has one, else the background.
  const long canvas_trans = info->first_transparent;
  // A true-colour canvas whose first frame has a transparent index keeps the zeroed background,
  // that is alpha 0.
  if (canvas.indexed) {
    canvas.background[0] = BYTE(canvas_trans >= 0 ? canvas_trans : gif->SBackGroundColor);
  } else if (canvas_trans < 0 && gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
    const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
    canvas.background[0] = c.Blue, canvas.background[1] = c.Green, canvas.background[2] = c.Red;
    canvas.background[3] = 255;
  }
  canvas.fill(0, 0, canvas.width, canvas.height);

  auto frames = std::make_unique<std::unique_ptr<CxImage>[]>(size_t(wanted));
  int decoded = 0;
  size_t decoded_pixels = 0;
  std::unique_ptr<BYTE[]> line, saved;
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  CxImage selected_frame;
  while (decoded < wanted) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE)
      return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* block;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
        return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        DGifExtensionToGCB(block[0], block + 1, &gcb);
      if (!skip_extension(gif.get(), block))
        return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR)
      return false;
    const GifImageDesc& desc = gif->Image;
    // Negative offsets are refused before the conversions to DWORD below, where they would turn
    // into huge positions.
    if (desc.Width <= 0 || desc.Height <= 0 || DWORD(desc.Width) > lim.max_side || DWORD(desc.Height) > lim.max_side ||
        desc.Left < 0 || desc.Top < 0)
      return false;
    const size_t area = size_t(desc.Width) * size_t(desc.Height);
    // Written as a subtraction so that no sum can overflow; `decoded_pixels` never exceeds the
    // limit, so the difference cannot wrap either.
    if (area > lim.max_pixel_bytes - decoded_pixels)
      return false;  // LZW packs long runs tightly: bound the work, not only the memory
    decoded_pixels += area;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;

    // The frame's rectangle on the screen.
    const DWORD x0 = DWORD(desc.Left), y0 = DWORD(desc.Top);
    // Clips to the screen: on a screen 100 wide, a frame at 80 with width 40 gets `x1` = 100 and
    // shows 20 columns. A frame at 120 also gets `x1` = 100, so `visible` is false; test it before
    // using `x1 - x0`, which is unsigned.
    const DWORD x1 = x0 + DWORD(desc.Width) < canvas.width ? x0 + DWORD(desc.Width) : canvas.width;
    const DWORD y1 = y0 + DWORD(desc.Height) < canvas.height ? y0 + DWORD(desc.Height) : canvas.height;
    const bool visible = x0 < x1 && y0 < y1;
    // The area has to be saved before the frame is drawn over it; it is put back after the
    // snapshot.
    if (gcb.DisposalMode == DISPOSE_PREVIOUS && visible) {
      saved = std::make_unique_for_overwrite<BYTE[]>(size_t(x1 - x0) * (y1 - y0) * canvas.unit());
      for (DWORD y = y0; y < y1; ++y)
        std::memcpy(&saved[size_t(y - y0) * (x1 - x0) * canvas.unit()], canvas.at(x0, y),
                    size_t(x1 - x0) * canvas.unit());
    }

    // Decode the lines (interlaced frames in their four passes) and draw them.
    line = std::make_unique_for_overwrite<BYTE[]>(size_t(desc.Width));
    // Lines arrive in pass order while `r` is their real row. A frame 10 rows high comes as 0, 8,
    // then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (int r = desc.Interlace ? kStart[pass] : 0; r < desc.Height; r += desc.Interlace ? kStep[pass] : 1) {
        // Lines off the screen are read too, because the compressed stream can only be unpacked in
        // order; the clipping test comes after the read.
        if (DGifGetLine(gif.get(), line.get(), desc.Width) == GIF_ERROR)
          return false;
        DWORD y = y0 + DWORD(r);
        if (!visible || y >= y1)
          continue;
        for (DWORD x = x0; x < x1; ++x) {
          BYTE index = line[x - x0];
          // Skipped pixels keep what earlier frames left there. Without a transparent index the
          // value is -1, which no BYTE equals, so every pixel is drawn.
          if (index == gcb.TransparentColor)
            continue;
          BYTE* p = canvas.at(x, y);
          if (canvas.indexed) {
            *p = index;
          } else if (map && index < map->ColorCount) {
            // Indices beyond the colour table never get here and leave the canvas pixel as it was.
            p[0] = map->Colors[index].Blue, p[1] = map->Colors[index].Green, p[2] = map->Colors[index].Red;
            p[3] = 255;
          }
        }
      }
    }

    if (keep_all) {
      frames[decoded] = std::make_unique<CxImage>();
      snapshot(canvas, *info, canvas_trans, DWORD(gcb.DelayTime), *frames[decoded]);
    }
    // The second condition catches a selection past the end when frames are not kept: the last
    // decoded frame is taken.
    if (decoded == selected || (!keep_all && decoded + 1 == wanted))
      snapshot(canvas, *info, canvas_trans, DWORD(gcb.DelayTime), selected_frame);
    ++decoded;

    // Disposal runs after the snapshots, since it prepares the screen for the next frame and must
    // not show in this one.
    if (visible && gcb.DisposalMode == DISPOSE_BACKGROUND) {
      canvas.fill(x0, y0, x1, y1);
    } else if (visible && gcb.DisposalMode == DISPOSE_PREVIOUS && saved) {
      for (DWORD y = y0; y < y1; ++y)
        std::memcpy(canvas.at(x0, y), &saved[size_t(y - y0) * (x1 - x0) * canvas.unit()],
                    size_t(x1 - x0) * canvas.unit());
    }
    saved.reset();
    gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  if (!selected_frame.IsValid() && keep_all && decoded > 0)
    selected_frame.Copy(*frames[decoded - 1]);  // selected past the end: the last frame

  ImageAccess::copy_picture(img, selected_frame);
  // The snapshot carries a count of 0, so the file's total is written after the picture is copied.
  // It counts all frames found by the scan, even when fewer were decoded.
  ImageAccess::set_frame_count(img, info->frames);
  if (keep_all)
    ImageAccess::set_frames(img, std::move(frames), decoded);
  return img.IsValid();
}

}  // namespace plat
