// The drawing objects over GDI: ownership, selection answering the previous object, the solid
// and 3-D rectangles, point fonts and regions.
#include <gtest/gtest.h>

#include "afx/afxwin.h"
#include "plat/gdi_surface.h"

namespace {

class MfcGdi : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_dc.CreateCompatibleDC(NULL));
    ASSERT_TRUE(m_bitmap.CreateBitmap(8, 8, 1, 32, NULL));
    m_old = m_dc.SelectObject(&m_bitmap);
  }
  void TearDown() override
  {
    m_dc.SelectObject(m_old);
    CGdiObject::DeleteTempMap();
  }
  COLORREF pixel(int x, int y) { return m_dc.GetPixel(x, y); }

  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
};

TEST_F(MfcGdi, SelectingAnswersThePreviousObjectAsATemporaryOfItsClass)
{
  ASSERT_NE(m_old, nullptr);
  EXPECT_TRUE(m_old->IsKindOf(RUNTIME_CLASS(CBitmap)));
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* previous = m_dc.SelectObject(&pen);
  ASSERT_NE(previous, nullptr);
  EXPECT_TRUE(previous->IsKindOf(RUNTIME_CLASS(CPen)));
  EXPECT_EQ(m_dc.SelectObject(previous), &pen);  // our own object comes back as itself
  EXPECT_EQ(CGdiObject::FromHandle(pen.m_hObject), CGdiObject::FromHandle(pen.m_hObject));

  // A detached handle outlives its object; the object deletes what it still owns.
  HGDIOBJ kept;
  {
    CBrush brush(RGB(1, 2, 3));
    kept = brush.Detach();
  }
  EXPECT_EQ(GetObjectType(kept), (DWORD)OBJ_BRUSH);
  DeleteObject(kept);
}

TEST_F(MfcGdi, SolidAndThreeDRectanglesPaintTheirEdges)
{
  m_dc.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 255));
  m_dc.Draw3dRect(CRect(1, 1, 7, 7), RGB(255, 255, 255), RGB(0, 0, 0));
  // Rows of the table: point, colour.
  struct Case {
    int x, y;
    COLORREF colour;
  } cases[] = {
      {0, 0, RGB(0, 0, 255)},     {1, 1, RGB(255, 255, 255)}, {5, 1, RGB(255, 255, 255)},
      {1, 5, RGB(255, 255, 255)}, {6, 1, RGB(0, 0, 0)},       {6, 6, RGB(0, 0, 0)},
      {1, 6, RGB(0, 0, 0)},       {3, 3, RGB(0, 0, 255)},     {7, 7, RGB(0, 0, 255)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
  // The background colour the fill borrowed is given back.
  m_dc.SetBkColor(RGB(9, 9, 9));
  m_dc.FillSolidRect(CRect(0, 0, 1, 1), RGB(1, 1, 1));
  EXPECT_EQ(m_dc.GetBkColor(), RGB(9, 9, 9));
}

TEST_F(MfcGdi, PointFontsAndRegions)
{
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(90, "宋体"));
  LOGFONT lf{};
  ASSERT_TRUE(font.GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, -12);  // 9 points at 96 pixels per inch
  EXPECT_STREQ(lf.lfFaceName, "宋体");

  CRgn a, b, both;
  ASSERT_TRUE(a.CreateRectRgn(0, 0, 4, 4));
  ASSERT_TRUE(b.CreateRectRgn(2, 2, 6, 6));
  ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
  EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
  CRect box;
  both.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(2, 2, 4, 4));
  EXPECT_TRUE(both.PtInRegion(3, 3));
  EXPECT_FALSE(both.PtInRegion(1, 1));
  both.OffsetRgn(10, 0);
  EXPECT_TRUE(both.PtInRegion(13, 3));
}

}  // namespace
