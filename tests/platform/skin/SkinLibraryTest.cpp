#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win/gdi.h"
#include "win/kernel.h"
#include "win/skinpp.h"

namespace {

// The default skin of the program, as a Windows path.
std::string default_skin()
{
  std::string path = std::string(VRAK_SOURCE_DIR) + "/skins/skin1/skin.ini";
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

struct SkinFixture : ::testing::Test {
  void TearDown() override { SkinUnload(); }
};

// A 4x2 bitmap: magenta everywhere but two runs in the first row and one pixel in the second.
HBITMAP shaped_bitmap()
{
  HDC screen = CreateCompatibleDC(NULL);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 4;
  bmi.bmiHeader.biHeight = -2;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
  DeleteDC(screen);
  const DWORD M = 0xFF00FF, W = 0xFFFFFF;
  const DWORD pixels[8] = {W, M, W, W, M, M, 0x000000, M};
  std::memcpy(bits, pixels, sizeof pixels);
  return bitmap;
}

}  // namespace

TEST_F(SkinFixture, NamedBitmapsComeFromTheSkinAndStayTheSkins)
{
  ASSERT_NE(SkinLoad(default_skin().c_str(), 1), 0);
  HBITMAP cloth = skinppGetBitmapRes("TableCloth");
  ASSERT_NE(cloth, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObject(cloth, sizeof info, &info), 0);
  EXPECT_GT(info.bmWidth, 0);
  // The same handle each time, under any case of the name; unknown names answer NULL.
  EXPECT_EQ(skinppGetBitmapRes("tablecloth"), cloth);
  EXPECT_EQ(skinppGetBitmapRes("NoSuchPicture"), nullptr);
  EXPECT_EQ(skinppGetBitmapRes(nullptr), nullptr);
}

TEST_F(SkinFixture, NothingIsServedWithoutASkin)
{
  EXPECT_EQ(SkinLoad("C:\\no\\such\\skin.ini", 1), 0);
  EXPECT_EQ(skinppGetBitmapRes("TableCloth"), nullptr);
  // Colours fall back to the built-in table.
  EXPECT_NE(SkinColor(2), SkinColor(0));
}

TEST_F(SkinFixture, ARegionLeavesOutTheKeyColour)
{
  HBITMAP bitmap = shaped_bitmap();
  ASSERT_NE(bitmap, nullptr);
  HRGN region = skinppCreateRgnFromFile(bitmap, RGB(255, 0, 255));
  ASSERT_NE(region, nullptr);
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {1, 0, false}, {2, 0, true}, {3, 0, true}, {0, 1, false}, {2, 1, true}, {3, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(PtInRegion(region, c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(box.bottom, 2);
  DeleteObject(region);
  DeleteObject(bitmap);
  EXPECT_EQ(skinppCreateRgnFromFile(NULL, 0), nullptr);
}

TEST_F(SkinFixture, WindowsAndDialogsAreRemembered)
{
  ASSERT_NE(SkinLoad(default_skin().c_str(), 1), 0);
  HWND window = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(SkinWindow(NULL, 128), 0);
  EXPECT_NE(SkinWindow(window, 128), 0);
  EXPECT_TRUE(plat::skin_window_is_skinned(window));
  EXPECT_EQ(SkinBeforeHide(window), 1);
  EXPECT_TRUE(skinppSetDialogEraseBkgnd(window, TRUE));
  EXPECT_TRUE(plat::skin_dialog_erases(window));
  // A switch keeps the skinned windows; an unload forgets them.
  ASSERT_NE(SkinSwitch(default_skin().c_str(), 1), 0);
  EXPECT_TRUE(plat::skin_window_is_skinned(window));
  SkinUnload();
  EXPECT_FALSE(plat::skin_window_is_skinned(window));
}

TEST_F(SkinFixture, ColoursComeFromTheSkin)
{
  ASSERT_NE(SkinLoad(default_skin().c_str(), 1), 0);
  EXPECT_EQ(SkinColor(2), RGB(176, 118, 62));
  EXPECT_EQ(SkinColor(99), RGB(0, 0, 0));
}

TEST_F(SkinFixture, ASwitchToASkinThatIsNotThereKeepsTheCurrentOne)
{
  ASSERT_NE(SkinLoad(default_skin().c_str(), 1), 0);
  HWND window = reinterpret_cast<HWND>(0x4321);
  SkinWindow(window, 128);
  EXPECT_EQ(SkinSwitch("C:\\no\\such\\skin.ini", 1), 0);
  EXPECT_NE(skinppGetBitmapRes("TableCloth"), nullptr);
  EXPECT_TRUE(plat::skin_window_is_skinned(window));
  // A named bitmap whose file is missing answers NULL, as an unnamed one does.
  EXPECT_EQ(skinppGetBitmapRes("DlgBarBKLeftWidth"), nullptr);
}
