// Image lists: equal-sized images kept as 32-bit pixels with a transparency mask, drawn through
// GDI blits (the mask with SRCAND, then the image with SRCPAINT) so that a destination's clip
// region and origin are honoured like any other drawing.
//
// Handles come from a table of their own; a destroyed handle finds nothing, so a second
// ImageList_Destroy answers FALSE instead of freeing anything twice.
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "ListViewShared.h"
#include "plat/commctrl.h"
#include "plat/gdi_surface.h"
#include "plat/handles.h"

namespace plat::commctrl {

namespace {

// Bitmaps and icons are converted on entry into images of one fixed size, held as plain arrays,
// and turned back into short-lived GDI bitmaps when something is drawn or handed out. The exported
// functions that touch the images look the handle up with find_list and take the list's mutex
// before calling the helpers, which do no locking of their own. Strips come in through read_bitmap
// and cut_images; output leaves through colour_bitmap and mono_bitmap. A change to the images must
// also call drop_info, because ImageList_GetImageInfo caches sheets built from them.
constexpr int kMaxSide = 4096;

// One image: pixels as 0x00RRGGBB (B at the lowest address, as the surfaces keep them) and a
// mask with 1 for transparent pixels.
struct Image {
  // Both arrays hold cx * cy entries, row by row from the top, so one index addresses a pixel and
  // its mask entry. The code that reads them relies on these sizes and does not check them again.
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
};

// The images carry no size of their own: cx and cy describe them all, so the size cannot change
// while images are kept.
struct ImageList {
  std::mutex mutex;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  std::vector<Image> images;
  COLORREF background = CLR_NONE;
  // The bitmaps ImageList_GetImageInfo hands out (all images side by side), rebuilt on demand.
  HBITMAP info_image = nullptr;
  // Stays null for a list without ILC_MASK, even when info_image has been built.
  HBITMAP info_mask = nullptr;

  ~ImageList() { drop_info(); }
  bool masked() const { return flags & ILC_MASK; }
  // Deletes the cached sheets and nulls the handles, so a second call does nothing and the next
  // ImageList_GetImageInfo builds new ones. The destructor uses it too, which ends the life of
  // handles given out earlier.
  void drop_info()
  {
    if (info_image)
      DeleteObject(info_image);
    if (info_mask)
      DeleteObject(info_mask);
    info_image = info_mask = nullptr;
  }
};

HandleTable<ImageList>& lists()
{
  static auto* table = new HandleTable<ImageList>;  // never destroyed: lists may outlive statics
  return *table;
}

// The handle is a key into the table, not a pointer to the list. The shared_ptr returned keeps the
// list alive for the caller even if another thread destroys the handle in the meantime.
std::shared_ptr<ImageList> find_list(HIMAGELIST himl)
{
  if (!himl)
    return nullptr;
  return lists().find(reinterpret_cast<uintptr_t>(himl));
}

// The pixels of any bitmap as 32-bit rows, top row first.
bool read_bitmap(HBITMAP bitmap, int* width, int* height, std::vector<uint32_t>* out)
{
  BITMAP bm{};
  // A strip may be 16 times as wide as the largest image (65536 pixels) but no higher than one
  // image may be, which bounds the buffer allocated below.
  if (!bitmap || !GetObject(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
      bm.bmWidth > 16 * kMaxSide || bm.bmHeight > kMaxSide)
    return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks GetDIBits for rows from the top down; a positive one would deliver the
  // picture upside down.
  info.bmiHeader.biHeight = -bm.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  out->assign(size_t(bm.bmWidth) * size_t(bm.bmHeight), 0);
  HDC dc = CreateCompatibleDC(nullptr);
  int lines = GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), out->data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (lines <= 0)
    return false;
  // The top byte of a 32-bit DIB pixel carries no colour, so it is cleared; the exact comparison
  // with the key colour in ImageList_AddMasked depends on that.
  for (auto& p : *out)
    p &= 0x00FFFFFF;
  *width = bm.bmWidth;
  *height = bm.bmHeight;
  return true;
}

// A COLORREF has red in its lowest byte while the stored pixels have blue there, so the two are
// swapped: RGB(255, 128, 0) is 0x000080FF and becomes 0x00FF8000.
uint32_t pixel_of(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// Turns a mask pixel into a yes or no by the sum of its channels, at most 765. White passes and
// black fails; a grey of 128 sums to exactly 384 and fails, while 129 gives 387 and passes.
bool bright(uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 384; }

// Cuts `count` images of cx x cy out of a strip (nearest-pixel scaling when the strip's height
// is not cy: icons of another size).
std::vector<Image> cut_images(const ImageList& list, const std::vector<uint32_t>& pixels, int width, int height,
                              const std::vector<uint32_t>* mask_pixels, int count, int source_w)
{
  std::vector<Image> images(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) {
    Image& image = images[size_t(n)];
    image.pixels.resize(size_t(list.cx) * size_t(list.cy));
    image.mask.assign(size_t(list.cx) * size_t(list.cy), 0);
    for (int y = 0; y < list.cy; ++y) {
      // Integer scaling picks one source row per target row. For a strip 32 high and a list 16
      // high, y = 5 reads row 10.
      int sy = height == list.cy ? y : y * height / list.cy;
      for (int x = 0; x < list.cx; ++x) {
        int sx = n * source_w + (source_w == list.cx ? x : x * source_w / list.cx);
        size_t d = size_t(y) * size_t(list.cx) + size_t(x);
        // A target pixel with no source pixel becomes black, and transparent as well if the list
        // has a mask.
        if (sx >= width || sy >= height) {
          image.pixels[d] = 0;
          image.mask[d] = list.masked() ? 1 : 0;
          continue;
        }
        size_t s = size_t(sy) * size_t(width) + size_t(sx);
        image.pixels[d] = pixels[s];
        // The mask is read with the index of the image pixel, so mask_pixels must have the same
        // row width as the strip and at least as many rows.
        if (list.masked() && mask_pixels && bright((*mask_pixels)[s]))
          image.mask[d] = 1;
      }
    }
  }
  return images;
}

// The images of a bitmap (and its mask), as many as the width holds; empty on failure.
std::vector<Image> images_from(const ImageList& list, HBITMAP image, HBITMAP mask)
{
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  if (!read_bitmap(image, &w, &h, &pixels))
    return {};
  std::vector<uint32_t> mask_pixels;
  int mw = 0, mh = 0;
  // A mask that cannot be read, or is smaller than the image in either direction, is ignored, and
  // the images come out opaque.
  bool has_mask = mask && read_bitmap(mask, &mw, &mh, &mask_pixels) && mw >= w && mh >= h;
  // A wider mask is cut down to the image's width so that one index fits both arrays. Extra rows
  // at the bottom need no cutting, since rows start at the top.
  if (has_mask && mw != w) {
    std::vector<uint32_t> cut(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      std::copy_n(mask_pixels.begin() + ptrdiff_t(y) * mw, w, cut.begin() + ptrdiff_t(y) * w);
    mask_pixels = std::move(cut);
  }
  // Columns left over at the right are dropped: a strip 50 wide in a list of width 16 gives 3
  // images and loses 2 columns. A strip narrower than one image, say 10 wide, still gives one,
  // stretched from those 10 columns.
  int count = std::max(1, w / list.cx);
  return cut_images(list, pixels, w, h, has_mask ? &mask_pixels : nullptr, count, w >= list.cx ? list.cx : w);
}

// The images of an icon, scaled to the list's size.
bool image_from_icon(const ImageList& list, HICON icon, Image* out)
{
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info))
    return false;
  int w = 0, h = 0, mw = 0, mh = 0;
  std::vector<uint32_t> pixels, mask;
  bool ok = read_bitmap(info.hbmMask, &mw, &mh, &mask);
  if (ok && info.hbmColor) {
    ok = read_bitmap(info.hbmColor, &w, &h, &pixels);
  } else if (ok) {
    // A monochrome icon: the mask's lower half holds the image.
    w = mw;
    // Image and mask are stacked in one bitmap here. With a mask of 32 x 64, h becomes 32, the
    // image starts at entry 1024, and the mask is then shortened to its first 1024 entries.
    h = mh / 2;
    pixels.assign(mask.begin() + ptrdiff_t(h) * w, mask.end());
    mask.resize(size_t(w) * size_t(h));
  }
  // GetIconInfo creates these bitmaps for the caller, so they are deleted before the checks below
  // can return early.
  if (info.hbmColor)
    DeleteObject(info.hbmColor);
  if (info.hbmMask)
    DeleteObject(info.hbmMask);
  if (!ok || w <= 0 || h <= 0 || mw < w || mh < h)
    return false;
  if (mw != w) {
    std::vector<uint32_t> cut(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      std::copy_n(mask.begin() + ptrdiff_t(y) * mw, w, cut.begin() + ptrdiff_t(y) * w);
    mask = std::move(cut);
  }
  // An icon always has its mask; a list without ILC_MASK draws it on black.
  ImageList masked_view;
  // A temporary list of the same size but with ILC_MASK makes cut_images fill in the mask even
  // when the real list has none; the loop below needs it to find the transparent pixels.
  masked_view.cx = list.cx;
  masked_view.cy = list.cy;
  masked_view.flags = ILC_MASK;
  // Passing the icon's full width as the source width makes one image of the whole icon, scaled in
  // both directions.
  auto images = cut_images(masked_view, pixels, w, h, &mask, 1, w);
  *out = std::move(images[0]);
  // Transparent pixels are blackened first, and afterwards the mask is cleared for a list without
  // ILC_MASK. In the opposite order the mask would be gone before it was used.
  for (size_t i = 0; i < out->mask.size(); ++i) {
    if (out->mask[i])
      out->pixels[i] = 0;
    if (!list.masked())
      out->mask[i] = 0;
  }
  return true;
}

// Makes a surface bitmap that the caller must delete, or returns null. Rows are copied one at a
// time because the surface's pitch, in bytes, need not equal w * 4.
HBITMAP colour_bitmap(const std::vector<uint32_t>& pixels, int w, int h)
{
  HBITMAP bitmap = create_surface_bitmap(w, h);
  BitmapPixels view{};
  if (!bitmap || !bitmap_pixels(bitmap, &view)) {
    if (bitmap)
      DeleteObject(bitmap);
    return nullptr;
  }
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.begin() + ptrdiff_t(y) * w, w,
                reinterpret_cast<uint32_t*>(view.bits + ptrdiff_t(y) * view.pitch));
  return bitmap;
}

// A monochrome bitmap with 1 (white) where the mask is set; rows are word-aligned.
HBITMAP mono_bitmap(const std::vector<uint8_t>& mask, int w, int h)
{
  // CreateBitmap expects rows padded to 16 bits: a width of 16 takes 2 bytes and a width of 17
  // takes 4.
  int stride = ((w + 15) / 16) * 2;
  std::vector<BYTE> bits(size_t(stride) * size_t(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mask[size_t(y) * size_t(w) + size_t(x)])
        bits[size_t(y) * size_t(stride) + size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
  return CreateBitmap(w, h, 1, 1, bits.data());
}

// Mixes in fg by quarters, channel by channel. With a channel of 200 in p and 0 in fg, a share of
// 1 gives 150 and a share of 2 gives 100.
uint32_t blend(uint32_t p, uint32_t fg, int share_of_4)
{
  auto mix = [&](int shift) {
    int a = int((p >> shift) & 0xFF), b = int((fg >> shift) & 0xFF);
    return uint32_t((a * (4 - share_of_4) + b * share_of_4) / 4) << shift;
  };
  return mix(16) | mix(8) | mix(0);
}

// Draws one image from temporary bitmaps, so the stored pixels stay unchanged. The caller holds
// the list's mutex, as the image is read in place.
BOOL draw(ImageList& list, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg, UINT style)
{
  if (i < 0 || size_t(i) >= list.images.size() || !dc)
    return FALSE;
  const Image& image = list.images[size_t(i)];
  // A zero or negative extent means the whole image, and a larger one is cut to the image's size.
  // Nothing is scaled here.
  int w = dx > 0 ? std::min(dx, list.cx) : list.cx;
  int h = dy > 0 ? std::min(dy, list.cy) : list.cy;
  // The default must be resolved before the transparency test, because the list's own background
  // may be CLR_NONE.
  if (bk == CLR_DEFAULT)
    bk = list.background;
  bool transparent = list.masked() && ((style & ILD_TRANSPARENT) || bk == CLR_NONE);
  int share = (style & ILD_BLEND50) ? 2 : (style & ILD_BLEND25) ? 1 : 0;
  if (fg == CLR_DEFAULT || fg == CLR_NONE)
    fg = GetSysColor(COLOR_HIGHLIGHT);

  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  std::vector<uint8_t> mask(size_t(w) * size_t(h));
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      size_t s = size_t(yy) * size_t(list.cx) + size_t(xx), d = size_t(yy) * size_t(w) + size_t(xx);
      bool clear = list.masked() && image.mask[s];
      mask[d] = clear ? 1 : 0;
      uint32_t p = image.pixels[s];
      // Transparent pixels turn black for the two-step blit, since OR with black leaves the
      // destination as it is. Otherwise they take the background colour and an ordinary copy is
      // enough. Blending skips them in both cases.
      if (clear)
        p = transparent ? 0 : pixel_of(bk);
      else if (share)
        p = blend(p, pixel_of(fg), share);
      pixels[d] = p;
    }

  HDC memory = CreateCompatibleDC(dc);
  BOOL ok = FALSE;
  if (style & ILD_MASK) {
    HBITMAP mono = mono_bitmap(mask, w, h);
    HGDIOBJ old = SelectObject(memory, mono);
    // A monochrome source takes its colours from the destination DC: 0 bits use the text colour
    // and 1 bits the background colour. Black and white are set for the blit and the caller's
    // colours restored, so transparent pixels come out white and opaque ones black.
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    ok = BitBlt(dc, x, y, w, h, memory, 0, 0, SRCCOPY);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectObject(memory, old);
    DeleteObject(mono);
  } else {
    HBITMAP colour = colour_bitmap(pixels, w, h);
    if (!colour) {
      DeleteDC(memory);
      return FALSE;
    }
    if (transparent) {
      HBITMAP mono = mono_bitmap(mask, w, h);
      HGDIOBJ old = SelectObject(memory, mono);
      COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
      // AND with white keeps the destination where the image is transparent, and AND with black
      // clears it where the image is opaque. The SRCPAINT blit then fills just those cleared
      // pixels.
      BitBlt(dc, x, y, w, h, memory, 0, 0, SRCAND);
      SetTextColor(dc, text);
      SetBkColor(dc, back);
      SelectObject(memory, colour);
      ok = BitBlt(dc, x, y, w, h, memory, 0, 0, SRCPAINT);
      // Selecting the first bitmap back frees both of ours from the DC; GDI does not delete a
      // bitmap while it is selected.
      SelectObject(memory, old);
      DeleteObject(mono);
    } else {
      HGDIOBJ old = SelectObject(memory, colour);
      ok = BitBlt(dc, x, y, w, h, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
    }
    DeleteObject(colour);
  }
  DeleteDC(memory);
  return ok;
}

}  // namespace

}  // namespace plat::commctrl

using namespace plat::commctrl;

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow)
{
  plat::register_common_controls();
  if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide || cInitial < 0 || cGrow < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto list = std::make_shared<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  // The initial count merely reserves room, capped at 1024, and the list starts with no images.
  // Growth is left to the vector, so cGrow is checked but not kept.
  list->images.reserve(size_t(std::min(cInitial, 1024)));
  uintptr_t value = lists().insert(list);
  return value ? reinterpret_cast<HIMAGELIST>(value) : nullptr;
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST himl)
{
  return himl && lists().remove(reinterpret_cast<uintptr_t>(himl)) ? TRUE : FALSE;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST himl)
{
  auto list = find_list(himl);
  if (!list)
    return 0;
  std::lock_guard lock(list->mutex);
  return int(list->images.size());
}

BOOL WINAPI ImageList_SetImageCount(HIMAGELIST himl, UINT count)
{
  auto list = find_list(himl);
  if (!list || count > 65536)
    return FALSE;
  std::lock_guard lock(list->mutex);
  Image blank;
  blank.pixels.assign(size_t(list->cx) * size_t(list->cy), 0);
  blank.mask.assign(blank.pixels.size(), 0);
  // Shrinking drops images from the end. Growing adds black images with an empty mask, which
  // therefore draw as opaque black until they are replaced.
  list->images.resize(count, blank);
  list->drop_info();
  return TRUE;
}

int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
  auto list = find_list(himl);
  if (!list)
    return -1;
  std::lock_guard lock(list->mutex);
  auto images = images_from(*list, hbmImage, hbmMask);
  if (images.empty())
    return -1;
  // A strip may add several images; the answer is the index of the first, and the others follow in
  // strip order.
  int first = int(list->images.size());
  for (auto& image : images)
    list->images.push_back(std::move(image));
  list->drop_info();
  return first;
}

int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
  auto list = find_list(himl);
  if (!list)
    return -1;
  std::lock_guard lock(list->mutex);
  auto images = images_from(*list, hbmImage, nullptr);
  if (images.empty())
    return -1;
  uint32_t key = pixel_of(crMask);
  int first = int(list->images.size());
  for (auto& image : images) {
    // The comparison is exact and still works after scaling, because nearest-pixel scaling makes
    // no new colours. Without ILC_MASK the key colour stays an ordinary colour.
    for (size_t p = 0; p < image.pixels.size(); ++p)
      if (list->masked() && image.pixels[p] == key) {
        image.mask[p] = 1;
        image.pixels[p] = 0;
      }
    list->images.push_back(std::move(image));
  }
  list->drop_info();
  return first;
}

BOOL WINAPI ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask)
{
  auto list = find_list(himl);
  if (!list)
    return FALSE;
  std::lock_guard lock(list->mutex);
  if (i < 0 || size_t(i) >= list->images.size())
    return FALSE;
  // The new image is ready before the old one is touched, so a bitmap that cannot be read leaves
  // the list unchanged. Of a wider strip, the first image is used and the rest discarded.
  auto images = images_from(*list, hbmImage, hbmMask);
  if (images.empty())
    return FALSE;
  list->images[size_t(i)] = std::move(images[0]);
  list->drop_info();
  return TRUE;
}

int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon)
{
  auto list = find_list(himl);
  if (!list)
    return -1;
  std::lock_guard lock(list->mutex);
  if (i < -1 || (i >= 0 && size_t(i) >= list->images.size()))
    return -1;
  Image image;
  if (!image_from_icon(*list, hicon, &image))
    return -1;
  list->drop_info();
  // An index of -1 appends, and the new image's index is the answer.
  if (i == -1) {
    list->images.push_back(std::move(image));
    return int(list->images.size()) - 1;
  }
  list->images[size_t(i)] = std::move(image);
  return i;
}

BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i)
{
  auto list = find_list(himl);
  if (!list)
    return FALSE;
  std::lock_guard lock(list->mutex);
  list->drop_info();
  if (i == -1) {
    list->images.clear();
    return TRUE;
  }
  if (i < 0 || size_t(i) >= list->images.size())
    return FALSE;
  // Later images move down by one, so indexes kept by callers for them no longer match.
  list->images.erase(list->images.begin() + i);
  return TRUE;
}

HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT)
{
  auto list = find_list(himl);
  if (!list)
    return nullptr;
  std::lock_guard lock(list->mutex);
  if (i < 0 || size_t(i) >= list->images.size())
    return nullptr;
  const Image& image = list->images[size_t(i)];
  std::vector<uint32_t> pixels = image.pixels;
  // The pixels are a copy, blackened where transparent so that the icon's colour part adds nothing
  // there.
  for (size_t p = 0; p < pixels.size(); ++p)
    if (image.mask[p])
      pixels[p] = 0;
  HBITMAP colour = colour_bitmap(pixels, list->cx, list->cy);
  HBITMAP mask = mono_bitmap(image.mask, list->cx, list->cy);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.xHotspot = DWORD(list->cx / 2);
  info.yHotspot = DWORD(list->cy / 2);
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = colour && mask ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies the bitmaps into the icon, so ours are deleted whether or not it
  // succeeded. The caller owns the icon.
  if (colour)
    DeleteObject(colour);
  if (mask)
    DeleteObject(mask);
  return icon;
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
  auto list = find_list(himl);
  if (!list || !cx || !cy)
    return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

BOOL WINAPI ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy)
{
  auto list = find_list(himl);
  if (!list || cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide)
    return FALSE;
  std::lock_guard lock(list->mutex);
  list->cx = cx;
  list->cy = cy;
  // The stored arrays have the old dimensions; indexing them with the new size would read the
  // wrong pixels or run past the end.
  list->images.clear();
  list->drop_info();
  return TRUE;
}

BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info)
{
  auto list = find_list(himl);
  if (!list || !info)
    return FALSE;
  std::lock_guard lock(list->mutex);
  if (i < 0 || size_t(i) >= list->images.size())
    return FALSE;
  // The sheets are built on the first request after a change and then shared between calls. The
  // list keeps ownership: callers must not delete the bitmaps, and the handles end with the next
  // change to the images.
  if (!list->info_image) {
    int n = int(list->images.size()), w = list->cx * n, h = list->cy;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    std::vector<uint8_t> mask(pixels.size());
    for (int k = 0; k < n; ++k)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < list->cx; ++x) {
          size_t s = size_t(y) * size_t(list->cx) + size_t(x), d = size_t(y) * size_t(w) + size_t(k * list->cx + x);
          pixels[d] = list->images[size_t(k)].pixels[s];
          mask[d] = list->images[size_t(k)].mask[s];
        }
    list->info_image = colour_bitmap(pixels, w, h);
    list->info_mask = list->masked() ? mono_bitmap(mask, w, h) : nullptr;
  }
  info->hbmImage = list->info_image;
  info->hbmMask = list->info_mask;
  info->Unused1 = info->Unused2 = 0;
  // The rectangle locates the image inside the sheet: with a width of 16, image 3 spans columns 48
  // to 64, the right edge excluded.
  SetRect(&info->rcImage, i * list->cx, 0, (i + 1) * list->cx, list->cy);
  return TRUE;
}

COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
  auto list = find_list(himl);
  if (!list)
    return CLR_NONE;
  std::lock_guard lock(list->mutex);
  COLORREF old = list->background;
  // The cached sheets stay valid, as they hold raw pixels without the background. CLR_NONE makes a
  // masked list draw transparently by default.
  list->background = clrBk;
  return old;
}

COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl)
{
  auto list = find_list(himl);
  return list ? list->background : CLR_NONE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
  return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                             COLORREF rgbFg, UINT fStyle)
{
  auto list = find_list(himl);
  if (!list)
    return FALSE;
  // The lock is taken here and not in ImageList_Draw, which calls this function; std::mutex must
  // not be locked twice by one thread.
  std::lock_guard lock(list->mutex);
  return draw(*list, i, hdcDst, x, y, dx, dy, rgbBk, rgbFg, fStyle);
}

HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST himl)
{
  auto list = find_list(himl);
  if (!list)
    return nullptr;
  auto copy = std::make_shared<ImageList>();
  {
    // Everything but the cached sheets is copied. If both lists held the same bitmap handles, both
    // destructors would delete them.
    std::lock_guard lock(list->mutex);
    copy->cx = list->cx;
    copy->cy = list->cy;
    copy->flags = list->flags;
    copy->images = list->images;
    copy->background = list->background;
  }
  uintptr_t value = lists().insert(copy);
  return value ? reinterpret_cast<HIMAGELIST>(value) : nullptr;
}
