// Image lists: masks from a key colour, a mask bitmap or an icon, drawn into memory surfaces.
#include <gtest/gtest.h>

#include <vector>

#include "plat/gdi_surface.h"
#include "win/commctrl.h"

namespace {

// Builds small image lists, draws them into memory surfaces pre-filled with a ground colour, and
// reads the pixels back. A source picture comes from make_bitmap() and is handed to the list; a
// Target is the surface drawn on, and a pixel that still shows the ground colour after a draw was
// not painted. Key, ink and ground are three different colours, so one pixel read tells a masked,
// a drawn and an untouched pixel apart. The last test draws nothing and checks only the failure
// values of the calls.
constexpr COLORREF kKey = RGB(255, 0, 255), kInk = RGB(10, 120, 200), kGround = RGB(0, 255, 0);

// A 32-bit bitmap of w x h from a function of (x, y).
template <class F>
HBITMAP make_bitmap(int w, int h, F colour)
{
  // The caller owns the returned bitmap and must delete it.
  HBITMAP bitmap = plat::create_surface_bitmap(w, h);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      SetPixel(dc, x, y, colour(x, y));
  // A bitmap can be selected into only one DC at a time, so it has to leave this one before the
  // callers hand it to image list calls.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// A target surface filled with the ground colour, and its DC.
struct Target {
  // The members are initialised in the order they are declared: bitmap, dc, then old in the body,
  // which needs both of the others.
  Target(int w, int h) : bitmap(plat::create_surface_bitmap(w, h)), dc(CreateCompatibleDC(nullptr))
  {
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(kGround);
    FillRect(dc, &all, brush);
    // FillRect took the brush as an argument and it was never selected into the DC, so it can go
    // at once.
    DeleteObject(brush);
  }
  ~Target()
  {
    // The order matters: DeleteObject fails on a bitmap that is still selected into a DC, so the
    // old object goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

// The key colour on the left column and the top row of each 4 x 4 image.
bool keyed(int x, int y) { return x % 4 == 0 || y == 0; }

TEST(ImageList, MaskedAddAndDrawLeaveTheKeyColoursPixelsUntouched)
{
  // The list starts with room for two images and has a mask plane; without ILC_MASK there would be
  // nowhere to keep the transparent pixels that AddMasked finds.
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 1);
  ASSERT_NE(list, nullptr);
  // The strip is 8 wide and the images are 4 wide, so it is cut into two images. keyed() works
  // modulo 4, which gives both halves the same pattern.
  HBITMAP strip = make_bitmap(8, 4, [](int x, int y) { return keyed(x, y) ? kKey : kInk; });
  // The result is the index of the first image added, not how many were added; the count below
  // shows that two went in.
  EXPECT_EQ(ImageList_AddMasked(list, strip, kKey), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  // Deleted before the first draw, so the drawing below depends on the list's own copy.
  DeleteObject(strip);

  // Only the masked pixels change from case to case. The other pixels must show the ink in all
  // four.
  struct Case {
    COLORREF list_background;
    UINT style;
    COLORREF keyed_pixel;
  };
  const Case cases[] = {
      {CLR_NONE, ILD_NORMAL, kGround},
      {CLR_NONE, ILD_TRANSPARENT, kGround},
      {RGB(0, 0, 255), ILD_NORMAL, RGB(0, 0, 255)},  // a background colour fills the mask
      {RGB(0, 0, 255), ILD_TRANSPARENT, kGround},
  };
  for (const Case& c : cases) {
    ImageList_SetBkColor(list, c.list_background);
    // A new target for each case, so pixels left by the case before cannot satisfy a check.
    Target target(10, 10);
    // Image 1 is the second half of the strip. Drawn at (3,3) it covers 3 to 6 in both directions,
    // so (2,2) and (7,7) below lie just outside its corners.
    ASSERT_TRUE(ImageList_Draw(list, 1, target.dc, 3, 3, c.style));
    // Seven of the 16 pixels are keyed: four in the left column and four in the top row, with the
    // corner shared. For example (0,2) lands on (3,5) and is keyed, while (1,1) lands on (4,4) and
    // shows ink.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(target.at(3 + x, 3 + y), keyed(x, y) ? c.keyed_pixel : kInk) << x << "," << y;
    EXPECT_EQ(target.at(2, 2), kGround);
    EXPECT_EQ(target.at(7, 7), kGround);
  }
  // With two images the valid indices are 0 and 1, so 2 is just past the end; the DC is null as
  // well.
  EXPECT_FALSE(ImageList_Draw(list, 2, nullptr, 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Destroy(list));
  // The handle is stale by now. The calls must recognise that and answer FALSE and 0.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

TEST(ImageList, AMaskBitmapOrAnIconGivesTheTransparentPixels)
{
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
  HBITMAP image = make_bitmap(4, 4, [](int, int) { return kInk; });
  // Rows of a one-bit bitmap are padded to 16 bits, so four rows take eight bytes. The highest bit
  // is the leftmost pixel: 0x80 in byte 0 is x 0 of row 0, and 0x10 in byte 6 is x 3 of row 3.
  BYTE mask_bits[8] = {0x80, 0, 0, 0, 0, 0, 0x10, 0};  // (0,0) and (3,3) transparent
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, mask_bits);
  ASSERT_EQ(ImageList_Add(list, image, mask), 0);

  // The icon carries the image and its mask out of the list, and the next two calls bring them
  // back in.
  HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
  // Replacing returns the index it was given. After this both images come from the icon, so the
  // loop below checks that the mask survived the round trip.
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
  DestroyIcon(icon);
  for (int i = 0; i < 2; ++i) {
    Target target(4, 4);
    ASSERT_TRUE(ImageList_Draw(list, i, target.dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(target.at(0, 0), kGround);
    EXPECT_EQ(target.at(3, 3), kGround);
    // This pixel and (2,3) sit right beside the transparent ones, so a mask shifted by a column
    // would show.
    EXPECT_EQ(target.at(1, 0), kInk);
    EXPECT_EQ(target.at(2, 3), kInk);
  }
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 4);
  EXPECT_EQ(cy, 4);
  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  EXPECT_FALSE(ImageList_Remove(list, 5));
  DeleteObject(image);
  DeleteObject(mask);
  ImageList_Destroy(list);
}

TEST(ImageList, AnIconOfAnotherSizeIsScaledAndSelectionBlendsTheHighlight)
{
  HIMAGELIST big = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP image = make_bitmap(8, 8, [](int x, int) { return x < 4 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
  // No mask bitmap is given, and the image must then count as opaque: the black half is expected
  // to cover the green ground below.
  ASSERT_EQ(ImageList_Add(big, image, nullptr), 0);
  HICON icon = ImageList_GetIcon(big, 0, 0);
  HIMAGELIST small = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  // Scaling 8 to 4 maps columns 0-3 to 0-1 and columns 4-7 to 2-3. The edge between white and
  // black falls between two target pixels, so (1,1) and (2,1) stay pure.
  ASSERT_EQ(ImageList_AddIcon(small, icon), 0);
  Target target(4, 4);
  ASSERT_TRUE(ImageList_Draw(small, 0, target.dc, 0, 0, ILD_NORMAL));
  EXPECT_EQ(target.at(1, 1), RGB(255, 255, 255));
  EXPECT_EQ(target.at(2, 1), RGB(0, 0, 0));
  // A width and height of 0 mean the full image size. Selection mixes half of the given foreground
  // into the image: black with blue 254 gives (0 + 254) / 2 = 127.
  ASSERT_TRUE(ImageList_DrawEx(small, 0, target.dc, 0, 0, 0, 0, CLR_NONE, RGB(0, 0, 254), ILD_SELECTED));
  EXPECT_EQ(target.at(2, 1), RGB(0, 0, 127));
  DestroyIcon(icon);
  DeleteObject(image);
  ImageList_Destroy(big);
  ImageList_Destroy(small);
}

TEST(ImageList, BadArgumentsFailTheWindowsWay)
{
  EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR24, 1, 1), nullptr);
  EXPECT_EQ(ImageList_Create(16, -1, ILC_COLOR24, 1, 1), nullptr);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
  EXPECT_EQ(ImageList_AddMasked(nullptr, nullptr, 0), -1);
  // The list is still empty, so index 0 is already out of range. Calls that return a handle fail
  // with null, those that return an index fail with -1.
  EXPECT_EQ(ImageList_GetIcon(list, 0, 0), nullptr);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 3, nullptr), -1);
  ImageList_Destroy(list);
}

}  // namespace
