// The window layer on the headless display: what windows paint into their back buffers,
// where injected input lands, and when WM_PAINT comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CrossCursor.h"
#include "PrivateRuntimeDir.h"
#include "plat/display_test.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

namespace dt = plat::display_test;

// One message as screen_proc received it. Pointers in lp are not followed later, since they may be
// valid only during the call.
struct Record {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

// Messages in order of arrival, limited to the kinds that logged() accepts. Tests clear it to
// count from a chosen point.
std::vector<Record> g_log;
std::map<HWND, COLORREF> g_fill;         // what WM_PAINT fills the client area with
std::map<HWND, LRESULT> g_hit;           // WM_NCHITTEST answers in the client area
std::map<HWND, HRGN> g_region_in_paint;  // a window region set while painting
std::vector<Record> g_notes;             // WM_PARENTNOTIFY, and the button downs around them
std::set<HWND> g_spill;                  // WM_WINDOWPOSCHANGING grows the rectangle by a pixel each side

// Keeps the log to the messages that tests count or look up; a test that asks about another
// message must add it here, or count() stays 0.
bool logged(UINT msg)
{
  switch (msg) {
  case WM_PAINT:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_MOUSELEAVE:
  case WM_MOUSEWHEEL:
  case WM_CAPTURECHANGED:
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_CHAR:
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
  case WM_SIZE:
  case WM_MOVE:
  case WM_ERASEBKGND:
    return true;
  default:
    return false;
  }
}

// The window procedure of both test classes. It records first and acts afterwards, and the global
// maps let a test change the answers of a single window without a class of its own.
LRESULT CALLBACK screen_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (logged(msg))
    g_log.push_back({hwnd, msg, wp, lp});
  if (msg == WM_PARENTNOTIFY || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
    g_notes.push_back({hwnd, msg, wp, lp});
  switch (msg) {
  case WM_WINDOWPOSCHANGING:
    // Moves the origin by one and adds two to the size, so a request for 10,20 with 100x80 becomes
    // 9,19 with 102x82. The fields are changed even when the call's flags forbid a move or a
    // resize.
    if (g_spill.count(hwnd)) {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      pos->x -= 1;
      pos->y -= 1;
      pos->cx += 2;
      pos->cy += 2;
    }
    return 0;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even for a window without a fill: they validate the update
    // region, and without them WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    auto fill = g_fill.find(hwnd);
    if (fill != g_fill.end()) {
      RECT client;
      GetClientRect(hwnd, &client);
      HBRUSH brush = CreateSolidBrush(fill->second);
      // Fills the whole client area on purpose; the clipping of the paint DC decides which pixels
      // really change.
      FillRect(dc, &client, brush);
      DeleteObject(brush);
    }
    auto region = g_region_in_paint.find(hwnd);
    if (region != g_region_in_paint.end()) {
      // SetWindowRgn takes ownership of the region it gets, so each paint hands over a fresh copy.
      // The original stays in the map for the next paint and is deleted in TearDown().
      HRGN copy = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(copy, region->second, nullptr, RGN_COPY);
      SetWindowRgn(hwnd, copy, TRUE);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Claims the background is erased without drawing, so the pixels come from WM_PAINT alone.
  case WM_ERASEBKGND:
    return 1;
  case WM_NCHITTEST: {
    LRESULT hit = DefWindowProcA(hwnd, msg, wp, lp);
    auto it = g_hit.find(hwnd);
    // Only a plain client hit is replaced; answers for borders and other non-client parts stay as
    // the default procedure gave them.
    return hit == HTCLIENT && it != g_hit.end() ? it->second : hit;
  }
  default:
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Classes live as long as the process, while SetUp() runs for each test, so the static flag limits
// the registration to the first call.
void register_classes()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = screen_proc;
  wc.lpszClassName = "ScreenTest";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  // The same structure is reused: the second class differs only in its name and in asking for
  // double clicks.
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "ScreenTestDbl";
  RegisterClassA(&wc);
}

int count(HWND hwnd, UINT msg)
{
  int n = 0;
  for (auto& r : g_log)
    if (r.hwnd == hwnd && r.msg == msg)
      ++n;
  return n;
}

// Searches from the newest record back and returns null if there is none. The pointer goes into
// g_log, so it is valid only until the log grows or is cleared.
const Record* last(HWND hwnd, UINT msg)
{
  for (auto it = g_log.rbegin(); it != g_log.rend(); ++it)
    if (it->hwnd == hwnd && it->msg == msg)
      return &*it;
  return nullptr;
}

// Empties the queue without blocking. The limit of 100000 messages turns an endless stream, such
// as a window that keeps repainting itself, into a failed check instead of a hang.
void pump()
{
  MSG msg;
  for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Reads from the buffer of `top`, with x and y counted from that window's corner. A window whose
// pixels can't be read gives CLR_INVALID, which equals none of the test colours.
COLORREF pixel(HWND top, int x, int y)
{
  dt::Pixels pixels;
  if (!dt::window_pixels(top, &pixels))
    return CLR_INVALID;
  return pixels.at(x, y);
}

constexpr COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 180, 0), kBlue = RGB(0, 0, 220);

// Fixture that starts each test with empty logs and maps and destroys whatever windows make()
// created.
class Screen : public ::testing::Test {
protected:
  void SetUp() override
  {
    register_classes();
    g_log.clear();
    g_fill.clear();
    g_hit.clear();
    g_region_in_paint.clear();
    g_notes.clear();
    g_spill.clear();
  }
  void TearDown() override
  {
    // Goes backwards so that children are destroyed before their parents. The IsWindow check skips
    // those a test destroyed itself and those that went with their parent.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
      if (IsWindow(*it))
        DestroyWindow(*it);
    pump();
    // Comes after the windows are gone and the queue is drained, since a paint would still copy
    // from these regions.
    for (auto& [hwnd, region] : g_region_in_paint)
      DeleteObject(region);
  }
  // Creates a window and records it for TearDown(). CLR_INVALID as fill means that WM_PAINT draws
  // nothing, and x and y are relative to the parent for a child.
  HWND make(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr, COLORREF fill = CLR_INVALID, int id = 0,
            LPCSTR cls = "ScreenTest")
  {
    // For a child window the menu parameter carries the control id, hence the cast of `id` to
    // HMENU.
    HWND hwnd = CreateWindowExA(0, cls, "", style, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    if (fill != CLR_INVALID)
      g_fill[hwnd] = fill;
    m_windows.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> m_windows;
};

// ---- Pixels -----------------------------------------------------------------------------------

TEST_F(Screen, AClickInAChildTellsEachAncestorInItsOwnCoordinatesBeforeTheChildGetsIt)
{
  // On the screen, child starts at 120,130, inner at 130,140 and quiet at 150,140. A click at
  // 132,142 is therefore 2,2 in inner, 12,12 in child and 32,42 in top.
  HWND top = make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
  HWND child = make(WS_CHILD | WS_VISIBLE, 20, 30, 60, 40, top);
  HWND inner = make(WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, child);
  HWND quiet = make(WS_CHILD | WS_VISIBLE, 30, 10, 10, 10, child);
  // Set after creation because make() passes no extended style.
  SetWindowLongA(quiet, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY);
  pump();
  struct Case {
    const char* what;
    POINT at;
    int button;
    std::vector<Record> want;
  } cases[] = {
      {"left button in the inner child",
       {132, 142},
       0,
       {{child, WM_PARENTNOTIFY, WM_LBUTTONDOWN, MAKELPARAM(12, 12)},
        {top, WM_PARENTNOTIFY, WM_LBUTTONDOWN, MAKELPARAM(32, 42)},
        {inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)}}},
      {"right button in the child itself",
       {125, 135},
       1,
       {{top, WM_PARENTNOTIFY, WM_RBUTTONDOWN, MAKELPARAM(25, 35)},
        {child, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5)}}},
      {"a child with WS_EX_NOPARENTNOTIFY stops the chain",
       {152, 142},
       0,
       {{quiet, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)}}},
      {"the top-level window tells nobody", {105, 105}, 0, {{top, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)}}},
  };
  for (auto& c : cases) {
    // Drops the notes of the previous case, and in the first round the WM_PARENTNOTIFY messages
    // that creating the children may have sent.
    g_notes.clear();
    dt::click(c.at, c.button);
    pump();
    ASSERT_EQ(g_notes.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(g_notes[i].hwnd, c.want[i].hwnd) << c.what << " #" << i;
      EXPECT_EQ(g_notes[i].msg, c.want[i].msg) << c.what << " #" << i;
      // Only the low word names the event; the high word is left out of the comparison.
      EXPECT_EQ(LOWORD(g_notes[i].wp), LOWORD(c.want[i].wp)) << c.what << " #" << i;
      EXPECT_EQ(g_notes[i].lp, c.want[i].lp) << c.what << " #" << i;
    }
  }
}

TEST_F(Screen, ChildrenPaintIntoTheirRectangleOfTheTopLevelBuffer)
{
  HWND top = make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 200, 150, nullptr, kRed);
  HWND child = make(WS_CHILD | WS_VISIBLE, 20, 30, 60, 40, top, kGreen);
  HWND grandchild = make(WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, child, kBlue);
  pump();
  EXPECT_EQ(pixel(top, 5, 5), kRed);
  EXPECT_EQ(pixel(top, 20, 30), kGreen);
  // The last pixel of the child: 20 + 60 - 1 and 30 + 40 - 1. The next one on the diagonal, 80,70,
  // belongs to the parent again.
  EXPECT_EQ(pixel(top, 79, 69), kGreen);
  EXPECT_EQ(pixel(top, 80, 70), kRed);
  // The grandchild sits at 10,10 in a child at 20,30, so its corner is 30,40 in the top-level
  // buffer.
  EXPECT_EQ(pixel(top, 30, 40), kBlue);
  dt::Pixels part;
  // Asking for a child gives just its part of the buffer, with coordinates counted from the
  // child's own corner.
  ASSERT_TRUE(dt::window_pixels(child, &part));
  EXPECT_EQ(part.width, 60);
  EXPECT_EQ(part.height, 40);
  EXPECT_EQ(part.at(0, 0), kGreen);
  EXPECT_EQ(part.at(15, 15), kBlue);
  std::string png = g_runtime_dir.path() + "/child.png";
  EXPECT_TRUE(dt::write_png(part, png));
  EXPECT_GT(std::filesystem::file_size(png), 50u);
  (void)grandchild;
}

TEST_F(Screen, ParentsPaintAroundChildrenOnlyWithClipChildren)
{
  struct Case {
    DWORD parent_style;
    int child_paints;  // after the parent alone is invalidated
  };
  // Without WS_CLIPCHILDREN the parent's fill runs over the child, so the child must paint once
  // more to come back on top.
  for (Case c : {Case{WS_CLIPCHILDREN, 0}, Case{0, 1}}) {
    SCOPED_TRACE(c.parent_style);
    g_log.clear();
    HWND top = make(WS_POPUP | WS_VISIBLE | c.parent_style, 0, 0, 100, 100, nullptr, kRed);
    HWND child = make(WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, top, kGreen);
    pump();
    ASSERT_EQ(pixel(top, 15, 15), kGreen);
    // Forgets the first paints, so the counts below cover only the invalidation of the parent.
    g_log.clear();
    InvalidateRect(top, nullptr, TRUE);
    pump();
    EXPECT_EQ(count(top, WM_PAINT), 1);
    EXPECT_EQ(count(child, WM_PAINT), c.child_paints);
    // Either way the child stays on top of its parent's paint.
    EXPECT_EQ(pixel(top, 15, 15), kGreen);
    EXPECT_EQ(pixel(top, 50, 50), kRed);
    DestroyWindow(top);
  }
}

TEST_F(Screen, SiblingsAreClippedOnlyWithClipSiblings)
{
  HWND top = make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, nullptr, kRed);
  HWND upper = make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, kGreen);
  // The two children overlap from 25 to 49 in both directions: 30,30 lies in both, 60,60 only in
  // `lower`.
  HWND lower = make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 25, 25, 50, 50, top, kBlue);
  pump();
  // `upper` was made first, so it is above `lower`; `lower` keeps out of it.
  InvalidateRect(lower, nullptr, TRUE);
  pump();
  EXPECT_EQ(pixel(top, 30, 30), kGreen);
  EXPECT_EQ(pixel(top, 60, 60), kBlue);
  // Writes the style again without WS_CLIPSIBLINGS. The order is unchanged, but `lower` may now
  // paint over the shared area.
  SetWindowLongA(lower, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  InvalidateRect(lower, nullptr, TRUE);
  pump();
  EXPECT_EQ(pixel(top, 30, 30), kBlue);
  (void)upper;
}

TEST_F(Screen, AWindowRegionClipsPaintAndHitTesting)
{
  HWND below = make(WS_POPUP | WS_VISIBLE, 300, 300, 100, 100, nullptr, kGreen);
  // Same place as `below` but created later, so it lies above it and would take each hit if it had
  // no region.
  HWND shaped = make(WS_POPUP | WS_VISIBLE, 300, 300, 100, 100, nullptr, CLR_INVALID);
  g_fill[shaped] = kBlue;
  // The region belongs to the system after this call, so the test doesn't delete it.
  SetWindowRgn(shaped, CreateRectRgn(0, 0, 50, 50), FALSE);
  InvalidateRect(shaped, nullptr, TRUE);
  pump();
  EXPECT_EQ(pixel(shaped, 10, 10), kBlue);
  EXPECT_EQ(pixel(shaped, 75, 75), RGB(0, 0, 0));  // never painted: outside the region
  // GetWindowRgn copies into an existing region, so an empty one is made first; this copy stays
  // with the test, which deletes it.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(shaped, copy), ERROR);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.right, 50);
  DeleteObject(copy);

  // 375,375 is 75,75 inside both windows. That is outside the 50x50 region of `shaped`, so the
  // point falls through to the window underneath.
  EXPECT_EQ(WindowFromPoint({375, 375}), below);
  EXPECT_EQ(WindowFromPoint({310, 310}), shaped);
  g_log.clear();
  dt::click({310, 310});
  dt::click({375, 375});
  pump();
  EXPECT_EQ(count(shaped, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(count(below, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(last(below, WM_LBUTTONDOWN)->lp, MAKELPARAM(75, 75));
}

TEST_F(Screen, SettingARegionWhilePaintingStartsNoFurtherPaint)
{
  HWND popup = make(WS_POPUP | WS_VISIBLE, 0, 0, 80, 80, nullptr, kBlue);
  // Each WM_PAINT of the popup now sets this region with redraw requested, which could invalidate
  // the window again from inside its own paint.
  g_region_in_paint[popup] = CreateEllipticRgn(0, 0, 80, 80);
  pump();
  InvalidateRect(popup, nullptr, TRUE);
  pump();
  g_log.clear();
  InvalidateRect(popup, nullptr, TRUE);
  pump();
  // A second round would catch a paint that the first one had left pending.
  pump();
  EXPECT_EQ(count(popup, WM_PAINT), 1);
}

TEST_F(Screen, AMaskedBlitOntoAWindowDcShowsInTheComposedBuffer)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, RGB(255, 255, 255));
  HWND child = make(WS_CHILD | WS_VISIBLE, 16, 16, 32, 32, top, RGB(255, 255, 255));
  pump();
  // A 4x4 picture whose left half is drawn (mask 0) and right half is transparent (mask 1).
  HDC screen = GetDC(nullptr);
  HDC image_dc = CreateCompatibleDC(screen);
  HDC mask_dc = CreateCompatibleDC(screen);
  HBITMAP image = CreateCompatibleBitmap(screen, 4, 4);
  // One bit per pixel. Blitted to a colour DC, its black half arrives as all zeros and its white
  // half as all ones.
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
  HGDIOBJ old_image = SelectObject(image_dc, image);
  HGDIOBJ old_mask = SelectObject(mask_dc, mask);
  RECT left{0, 0, 2, 4}, all{0, 0, 4, 4};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(image_dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(image_dc, &left, red);
  FillRect(mask_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FillRect(mask_dc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HDC dc = GetDC(child);
  // The AND makes the left half black and keeps the white on the right. The OR that follows puts
  // red onto the black and leaves the right half white, since the image is black there.
  BitBlt(dc, 4, 4, 4, 4, mask_dc, 0, 0, SRCAND);
  BitBlt(dc, 4, 4, 4, 4, image_dc, 0, 0, SRCPAINT);
  ReleaseDC(child, dc);
  // A bitmap can't be deleted while it is selected into a DC, so the old objects go back in first.
  SelectObject(image_dc, old_image);
  SelectObject(mask_dc, old_mask);
  DeleteObject(image);
  DeleteObject(mask);
  DeleteObject(red);
  DeleteDC(image_dc);
  DeleteDC(mask_dc);
  ReleaseDC(nullptr, screen);
  // The blit starts at 4,4 in a child at 16,16. Columns 4 and 5 turn red, 6 and 7 stay white, and
  // column 3 was not touched.
  EXPECT_EQ(pixel(top, 16 + 4, 16 + 4), kRed);
  EXPECT_EQ(pixel(top, 16 + 5, 16 + 7), kRed);
  EXPECT_EQ(pixel(top, 16 + 6, 16 + 4), RGB(255, 255, 255));
  EXPECT_EQ(pixel(top, 16 + 3, 16 + 4), RGB(255, 255, 255));
}

// ---- Painting ---------------------------------------------------------------------------------

TEST_F(Screen, PaintComesOncePerBurstAndOnlyForInvalidWindows)
{
  HWND a = make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, kRed);
  HWND b = make(WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, kGreen);
  pump();
  g_log.clear();
  RECT r1{0, 0, 10, 10}, r2{20, 20, 30, 30};
  // Three invalidations add up to one update region, and a single TRUE among them is enough for
  // the erase message.
  InvalidateRect(a, &r1, FALSE);
  InvalidateRect(a, &r2, FALSE);
  InvalidateRect(a, &r1, TRUE);
  MSG msg;
  // Posted messages come first; the paint waits for an otherwise empty queue.
  PostMessageA(a, WM_APP, 0, 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_APP));
  pump();
  EXPECT_EQ(count(a, WM_PAINT), 1);
  EXPECT_EQ(count(a, WM_ERASEBKGND), 1);
  EXPECT_EQ(count(b, WM_PAINT), 0);
  // Shows that the paint validated the window and that nothing is left to repeat.
  pump();
  EXPECT_EQ(count(a, WM_PAINT), 1);
}

TEST_F(Screen, BeginPaintClipsToTheInvalidRegion)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, kRed);
  pump();
  // The window is red already; with the new colour, each blue pixel proves that the second paint
  // reached it.
  g_fill[top] = kBlue;
  RECT r1{0, 0, 10, 10}, r2{40, 40, 50, 50};
  InvalidateRect(top, &r1, FALSE);
  InvalidateRect(top, &r2, FALSE);
  RECT update;
  // Returns the bounding box of both squares, 0,0 to 50,50, although the region itself has a gap
  // between them.
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.bottom, 50);
  pump();
  EXPECT_EQ(pixel(top, 5, 5), kBlue);
  EXPECT_EQ(pixel(top, 45, 45), kBlue);
  EXPECT_EQ(pixel(top, 25, 25), kRed);  // inside the box, outside the region
  EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
}

TEST_F(Screen, UpdateWindowPaintsAtOnceAndValidateRectCancels)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, kRed);
  pump();
  g_log.clear();
  InvalidateRect(top, nullptr, FALSE);
  UpdateWindow(top);
  EXPECT_EQ(count(top, WM_PAINT), 1);
  // Nothing is invalid any more, so this call sends no paint and the count stays at 1.
  UpdateWindow(top);
  EXPECT_EQ(count(top, WM_PAINT), 1);
  InvalidateRect(top, nullptr, FALSE);
  // Removes the pending area before the queue is pumped, so no WM_PAINT is produced for it.
  ValidateRect(top, nullptr);
  pump();
  EXPECT_EQ(count(top, WM_PAINT), 1);
  // Hidden windows are not painted; showing paints them.
  ShowWindow(top, SW_HIDE);
  InvalidateRect(top, nullptr, FALSE);
  pump();
  EXPECT_EQ(count(top, WM_PAINT), 1);
  ShowWindow(top, SW_SHOW);
  pump();
  EXPECT_EQ(count(top, WM_PAINT), 2);
}

// ---- Geometry ---------------------------------------------------------------------------------

TEST_F(Screen, GeometryMessagesAndCoordinates)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 100, 50, 300, 200);
  HWND child = make(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 80, top);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 98);  // one pixel of border each side
  POINT p{0, 0};
  // The client origin lies inside the one-pixel border: 100 + 10 + 1 across and 50 + 20 + 1 down.
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 111);
  EXPECT_EQ(p.y, 71);
  POINT q{5, 5};
  // From the child's client area to that of the parent: 10 for the position, 1 for the border, 5
  // for the point.
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 16);
  g_log.clear();
  MoveWindow(child, 30, 40, 120, 90, TRUE);
  const Record* size = last(child, WM_SIZE);
  ASSERT_NE(size, nullptr);
  // WM_SIZE carries the client size, so the border takes two from each side length: 120x90 becomes
  // 118x88.
  EXPECT_EQ(size->lp, MAKELPARAM(118, 88));
  const Record* move = last(child, WM_MOVE);
  ASSERT_NE(move, nullptr);
  // WM_MOVE carries the client origin in the parent, not the window corner: 30 + 1 and 40 + 1.
  EXPECT_EQ(move->lp, MAKELPARAM(31, 41));
  EXPECT_EQ(ChildWindowFromPoint(top, {35, 45}), child);
  EXPECT_EQ(ChildWindowFromPoint(top, {5, 5}), top);
  EXPECT_EQ(GetDlgCtrlID(child), 0);
  ShowWindow(top, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(top));
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(top, &r);
  EXPECT_TRUE(EqualRect(&r, &work));
  // Restoring has to bring back the place from before the maximize: left 100 and right 100 + 300.
  ShowWindow(top, SW_RESTORE);
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1366);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  EXPECT_EQ(GetSystemMetrics(SM_SERVERR2), 0);
}

TEST_F(Screen, AWindowPosHandlerChangesOnlyThePlaceAndSizeTheCallLetsChange)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 100, 50, 300, 200);
  HWND child = make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
  g_spill.insert(child);
  // Treats the RECT as two points, which turns the screen rectangle into the parent's client
  // coordinates.
  auto rect = [&] {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  SetWindowPos(child, nullptr, 10, 20, 100, 80, SWP_NOZORDER);
  // The handler turned 10,20 with 100x80 into 9,19 with 102x82, so the far corner is 9 + 102 and
  // 19 + 82.
  EXPECT_EQ(rect(), (std::vector<LONG>{9, 19, 111, 101}));
  // A frame change, a scroll bar shown and hidden: neither moves nor sizes the window.
  SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  ShowScrollBar(child, SB_HORZ, TRUE);
  ShowScrollBar(child, SB_HORZ, FALSE);
  EXPECT_EQ(rect(), (std::vector<LONG>{9, 19, 111, 101}));
  // Only the size may change. The corner stays at 9,19 and the grown 52x42 ends at 61,61.
  SetWindowPos(child, nullptr, 0, 0, 50, 40, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(rect(), (std::vector<LONG>{9, 19, 61, 61}));
  // Only the place may change. The corner goes one pixel before 30,30 and the old size of 52x42 is
  // kept, ending at 81,71.
  SetWindowPos(child, nullptr, 30, 30, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  EXPECT_EQ(rect(), (std::vector<LONG>{29, 29, 81, 71}));
}

TEST_F(Screen, ZOrderPutsTopmostWindowsFirstAndNewChildrenLast)
{
  HWND a = make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  HWND b = make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  // The newer top-level window lies above the older one.
  EXPECT_EQ(WindowFromPoint({5, 5}), b);
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint({5, 5}), a);
  BringWindowToTop(b);
  EXPECT_EQ(WindowFromPoint({5, 5}), a);  // topmost stays above
  HWND first = make(WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, b, CLR_INVALID, 1);
  HWND second = make(WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, b, CLR_INVALID, 2);
  // Children are the other way round: a new one goes behind its siblings, so the first created
  // stays at the head of the list.
  EXPECT_EQ(GetWindow(b, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetDlgItem(b, 2), second);
}

TEST_F(Screen, APopupWithTheChildStyleIsAnOwnedTopLevelWindowThatLeavesItsOwner)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, kRed);
  HWND pane = make(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, kGreen);
  // A face picker's style: popup, child, border, system menu; created empty, then placed.
  HWND picker = make(0xC0880000, 0, 0, 0, 0, pane, kBlue);
  MoveWindow(picker, 250, 40, 120, 90, FALSE);
  ShowWindow(picker, SW_SHOW);
  pump();
  EXPECT_FALSE(IsChild(top, picker));
  EXPECT_EQ(GetAncestor(picker, GA_ROOT), picker);
  // The handle passed as parent was `pane`, a child; the owner becomes the top-level window that
  // contains it.
  EXPECT_EQ(GetWindow(picker, GW_OWNER), top);
  RECT r;
  GetWindowRect(picker, &r);
  EXPECT_EQ(r.left, 250);  // screen coordinates, beyond its owner's right edge (300)
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 370);
  // This point is right of the owner, which ends at 300, so it can only hit a window that isn't
  // clipped to it.
  EXPECT_EQ(WindowFromPoint({360, 120}), picker);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(picker, &shown));
  EXPECT_EQ(shown.width, 120);
  EXPECT_EQ(shown.at(60, 45), kBlue);  // its own buffer, not clipped by the pane
  EXPECT_EQ(pixel(top, 150, 50), kRed);
}

// A thread that raises cards through GetDC and then pauses (Sleep, a kernel wait) does not go
// idle: what it drew reaches the display when it releases the DC, or when it starts to wait.
TEST_F(Screen, DrawingBeforeAPauseIsPresentedDuringThePause)
{
  // Has to come before the drawing, since presented_pixels() below asks for what the display was
  // given, not for the window's back buffer.
  dt::keep_presented_frames();
  enum class Pause { AfterRelease, WithTheDcHeld, InAKernelWait };
  for (Pause pause : {Pause::AfterRelease, Pause::WithTheDcHeld, Pause::InAKernelWait}) {
    SCOPED_TRACE(int(pause));
    HANDLE drawn = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Not signalled anywhere in the test, so a wait on it lasts its full 300 ms.
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    std::thread player([&] {
      // Created here and not with make(), because a window belongs to the thread that creates it:
      // this thread has to pump its messages and destroy it.
      window = CreateWindowExA(0, "ScreenTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                               nullptr);
      pump();  // shown once, without the cards
      HDC dc = GetDC(window);
      HBRUSH red = CreateSolidBrush(kRed);
      RECT card{20, 10, 60, 70};
      FillRect(dc, &card, red);
      DeleteObject(red);
      if (pause != Pause::WithTheDcHeld)
        ReleaseDC(window, dc);
      // Tells the test thread that the card is drawn and that `window` may be read from now on.
      SetEvent(drawn);
      if (pause == Pause::InAKernelWait)
        WaitForSingleObject(never, 300);
      else
        Sleep(300);
      if (pause == Pause::WithTheDcHeld)
        ReleaseDC(window, dc);
      DestroyWindow(window);
    });
    ASSERT_EQ(WaitForSingleObject(drawn, 5000), WAIT_OBJECT_0);
    bool seen = false;
    // Polls for about 250 ms, less than the pause of 300 ms, so the card has to show up while the
    // player is still pausing.
    for (int i = 0; i < 25 && !seen; ++i) {
      dt::Pixels shown;
      seen = dt::presented_pixels(window, &shown) && shown.at(30, 30) == kRed;
      if (!seen)
        Sleep(10);
    }
    EXPECT_TRUE(seen);
    player.join();
    CloseHandle(drawn);
    CloseHandle(never);
  }
}

// ---- Input ------------------------------------------------------------------------------------

TEST_F(Screen, AClickLandsOnTheDeepestVisibleEnabledChild)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 200, 200, 200, 200);
  HWND child = make(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top);
  HWND inner = make(WS_CHILD | WS_VISIBLE, 20, 20, 30, 30, child);
  HWND hidden = make(WS_CHILD, 0, 0, 100, 100, inner);
  HWND disabled = make(WS_CHILD | WS_VISIBLE | WS_DISABLED, 60, 60, 20, 20, child);
  // The inner window starts at 230,230 on the screen, so the click at 235,237 arrives there as
  // 5,7. The hidden window covers that spot but must not take it.
  dt::click({200 + 10 + 20 + 5, 200 + 10 + 20 + 7});
  // Lands at 65,65 in `child`, inside the disabled window that covers 60 to 79.
  dt::click({200 + 10 + 65, 200 + 10 + 65});
  dt::click({200 + 150, 200 + 150});
  pump();
  ASSERT_EQ(count(inner, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(last(inner, WM_LBUTTONDOWN)->lp, MAKELPARAM(5, 7));
  EXPECT_EQ(last(inner, WM_LBUTTONDOWN)->wp, WPARAM(MK_LBUTTON));
  EXPECT_EQ(last(inner, WM_LBUTTONUP)->wp, WPARAM(0));
  EXPECT_EQ(count(hidden, WM_LBUTTONDOWN), 0);
  EXPECT_EQ(count(disabled, WM_LBUTTONDOWN), 0);
  ASSERT_EQ(count(child, WM_LBUTTONDOWN), 1);  // the disabled child's click goes to its parent
  EXPECT_EQ(last(child, WM_LBUTTONDOWN)->lp, MAKELPARAM(65, 65));
  EXPECT_EQ(count(top, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(Screen, ADisabledTopLevelWindowGetsNoInput)
{
  HWND owner = make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  EnableWindow(owner, FALSE);
  SetFocus(nullptr);
  dt::click({50, 50});
  pump();
  EXPECT_EQ(count(owner, WM_LBUTTONDOWN), 0);
  EnableWindow(owner, TRUE);
  dt::click({50, 50});
  pump();
  EXPECT_EQ(count(owner, WM_LBUTTONDOWN), 1);
}

TEST_F(Screen, CaptureTakesTheMouseWhereverItIs)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND child = make(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top);
  HWND other = make(WS_POPUP | WS_VISIBLE, 500, 500, 100, 100);
  EXPECT_EQ(SetCapture(child), nullptr);
  EXPECT_EQ(GetCapture(), child);
  // The point lies over `other`, yet the button goes to the window with the capture, in its own
  // coordinates: 550 - 10 = 540.
  dt::click({550, 550});
  pump();
  EXPECT_EQ(count(other, WM_LBUTTONDOWN), 0);
  ASSERT_EQ(count(child, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(last(child, WM_LBUTTONDOWN)->lp, MAKELPARAM(540, 540));
  ReleaseCapture();
  EXPECT_EQ(count(child, WM_CAPTURECHANGED), 1);
  EXPECT_EQ(GetCapture(), nullptr);
  // The same click again, now without a capture, reaches the window under the pointer.
  dt::click({550, 550});
  pump();
  EXPECT_EQ(count(other, WM_LBUTTONDOWN), 1);
}

TEST_F(Screen, DoubleClicksOnlyForClassesThatAskForThem)
{
  struct Case {
    LPCSTR cls;
    int downs, doubles;
  };
  // Without CS_DBLCLKS the second press arrives as another plain button down; with it, the second
  // press is replaced by WM_LBUTTONDBLCLK.
  for (Case c : {Case{"ScreenTest", 2, 0}, Case{"ScreenTestDbl", 1, 1}}) {
    SCOPED_TRACE(c.cls);
    g_log.clear();
    HWND hwnd = make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, CLR_INVALID, 0, c.cls);
    dt::double_click({20, 20});
    pump();
    EXPECT_EQ(count(hwnd, WM_LBUTTONDOWN), c.downs);
    EXPECT_EQ(count(hwnd, WM_LBUTTONDBLCLK), c.doubles);
    // Too far apart for a double click.
    g_log.clear();
    dt::click({20, 20});
    dt::click({30, 20});
    pump();
    EXPECT_EQ(count(hwnd, WM_LBUTTONDBLCLK), 0);
    DestroyWindow(hwnd);
  }
}

TEST_F(Screen, TrackMouseEventPostsOneLeaveWhenThePointerLeaves)
{
  HWND a = make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HWND b = make(WS_POPUP | WS_VISIBLE, 100, 0, 50, 50);
  dt::mouse_move({10, 10});
  pump();
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, a, 0};
  // A request covers one leave. Moving inside the window doesn't use it up, and the second move
  // outside must not produce another.
  ASSERT_TRUE(TrackMouseEvent(&track));
  dt::mouse_move({20, 20});
  pump();
  EXPECT_EQ(count(a, WM_MOUSELEAVE), 0);
  dt::mouse_move({110, 10});
  dt::mouse_move({120, 10});
  pump();
  EXPECT_EQ(count(a, WM_MOUSELEAVE), 1);
  EXPECT_GE(count(b, WM_MOUSEMOVE), 1);
  // Asked for while the pointer is elsewhere: the leave comes at once.
  ASSERT_TRUE(TrackMouseEvent(&track));
  pump();
  EXPECT_EQ(count(a, WM_MOUSELEAVE), 2);
}

TEST_F(Screen, DraggingByHtCaptionMovesTheWindow)
{
  HWND popup = make(WS_POPUP | WS_VISIBLE, 100, 100, 80, 60);
  // The window has no caption of its own; answering HTCAPTION for its client area is what makes a
  // press there start a move.
  g_hit[popup] = HTCAPTION;
  // The pointer travels from 120,110 to 150,130, so the window moves by 30 and 20, from 100,100 to
  // 130,120.
  dt::button_down({120, 110});
  dt::mouse_move({135, 120});
  dt::mouse_move({150, 130});
  dt::button_up({150, 130});
  pump();
  RECT r;
  GetWindowRect(popup, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right - r.left, 80);
  EXPECT_EQ(GetCapture(), nullptr);
  // The display keeps its own rectangle for the window, which has to follow the move as well.
  plat::display::WindowState state;
  ASSERT_TRUE(dt::window_state(popup, &state));
  EXPECT_EQ(state.rect.left, 130);
}

TEST_F(Screen, KeysGoToTheFocusWindowAndTextArrivesAsGbkBytes)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND first = make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
  HWND second = make(WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top);
  SetFocus(first);
  EXPECT_EQ(GetFocus(), first);
  g_log.clear();
  SetFocus(second);
  EXPECT_EQ(count(first, WM_KILLFOCUS), 1);
  EXPECT_EQ(count(second, WM_SETFOCUS), 1);
  // The literal is split because `a` is a hex digit and would otherwise be read as part of the
  // \xd0 escape.
  dt::text("\xd6\xd0"
           "a");  // "中a" in GBK
  dt::key_press('B');
  pump();
  std::vector<WPARAM> chars;
  for (auto& r : g_log)
    if (r.hwnd == second && r.msg == WM_CHAR)
      chars.push_back(r.wp);
  // The two-byte character arrives as two WM_CHAR messages, lead byte first. The B key without
  // Shift gives a lower-case b.
  EXPECT_EQ(chars, (std::vector<WPARAM>{0xD6, 0xD0, 'a', 'b'}));
  // Only the key press counts here: injected text brings characters but no WM_KEYDOWN.
  EXPECT_EQ(count(second, WM_KEYDOWN), 1);
  EXPECT_EQ(count(first, WM_CHAR), 0);
  dt::key_down(VK_SHIFT);
  dt::key_press('C');
  dt::key_up(VK_SHIFT);
  pump();
  EXPECT_EQ(last(second, WM_CHAR)->wp, WPARAM('C'));
  // The result is negative while the key is held, so zero or more means that Shift is up again.
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
  // Disabling the window that has the focus takes the focus away, so the text injected below has
  // no receiver.
  EnableWindow(second, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  g_log.clear();
  dt::text("x");
  pump();
  EXPECT_EQ(count(second, WM_CHAR), 0);
}

TEST_F(Screen, TheWheelGoesToTheFocusWindowInScreenCoordinates)
{
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND child = make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
  SetFocus(child);
  // The pointer is outside the 10x10 child; the wheel message still goes there because the focus
  // decides, not the position.
  dt::wheel({70, 80}, -WHEEL_DELTA);
  pump();
  const Record* wheel = last(child, WM_MOUSEWHEEL);
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->wp), -WHEEL_DELTA);
  EXPECT_EQ(wheel->lp, MAKELPARAM(70, 80));
}

// ---- System -----------------------------------------------------------------------------------

TEST_F(Screen, LayeredAttributesThroughTheUser32Module)
{
  // Created directly because make() has no parameter for the extended style; the push below still
  // hands the window to TearDown().
  HWND popup = CreateWindowExA(WS_EX_LAYERED, "ScreenTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, nullptr,
                               nullptr, nullptr);
  m_windows.push_back(popup);
  HMODULE user32 = LoadLibraryA("user32.dll");
  ASSERT_NE(user32, nullptr);
  using SetLayered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
  // The function is looked up by name, as a program does that loads it at run time. The cast
  // through void* avoids a direct cast between unrelated function types.
  auto set_layered =
      reinterpret_cast<SetLayered>(reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
  ASSERT_NE(set_layered, nullptr);
  EXPECT_TRUE(set_layered(popup, RGB(255, 0, 255), 200, LWA_COLORKEY | LWA_ALPHA));
  FreeLibrary(user32);
  plat::display::WindowState state;
  ASSERT_TRUE(dt::window_state(popup, &state));
  EXPECT_EQ(state.alpha, 200);
  EXPECT_TRUE(state.has_key);
  EXPECT_EQ(state.key, RGB(255, 0, 255));
  HWND plain = make(WS_POPUP, 0, 0, 10, 10);
  // A window without WS_EX_LAYERED has no layered attributes, so the call must fail.
  EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 128, LWA_ALPHA));
}

TEST_F(Screen, StandardCursorsAndIconsLoad)
{
  for (LPCSTR id : {IDC_ARROW, IDC_HAND, IDC_WAIT, IDC_SIZEWE, IDC_SIZENS, IDC_IBEAM, IDC_SIZEALL})
    EXPECT_NE(LoadCursorA(nullptr, id), nullptr);
  HICON icon = LoadIconA(nullptr, IDI_EXCLAMATION);
  ASSERT_NE(icon, nullptr);
  HWND top = make(WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, RGB(0, 0, 0));
  pump();
  HDC dc = GetDC(top);
  EXPECT_TRUE(DrawIcon(dc, 4, 4, icon));
  ReleaseDC(top, dc);
  // The icon is drawn at 4,4, so this is its pixel 8,16, inside the sign; the corner pixel below
  // must leave the black window as it was.
  EXPECT_EQ(pixel(top, 4 + 8, 4 + 16), RGB(250, 200, 20));
  EXPECT_EQ(pixel(top, 4 + 0, 4 + 0), RGB(0, 0, 0));  // outside the round sign
  ICONINFO info{};
  // GetIconInfo hands out new bitmaps that belong to the caller, so both are deleted once the copy
  // has been made from them.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  HICON copy = CreateIconIndirect(&info);
  EXPECT_NE(copy, nullptr);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyIcon(copy));
  // The handle is gone after the first call, so destroying it again must report failure.
  EXPECT_FALSE(DestroyIcon(copy));
}

}  // namespace

TEST_F(Screen, ACursorOfTheProgramGoesToTheDisplayWithItsPicture)
{
  testutil::register_cross_cursor(7201, 7200);
  HCURSOR cross = LoadCursorA(nullptr, MAKEINTRESOURCE(7200));
  ASSERT_NE(cross, nullptr);
  SetCursor(cross);
  plat::display::CursorImage image;
  // Returns true when the cursor shown is a picture of the program's own and false when it is one
  // of the standard shapes, as the end of the test checks.
  ASSERT_TRUE(dt::shown_cursor(nullptr, &image));
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 16);
  EXPECT_EQ(image.hotspot.x, 3);
  EXPECT_EQ(image.hotspot.y, 5);
  ASSERT_EQ(image.pixels.size(), 256u);
  // Pixels are stored row by row, 16 to a row, so this is column 2 of row 7. The top byte is the
  // alpha value.
  EXPECT_EQ(image.pixels[7 * 16 + 2], 0xFFFF0000u);  // the cross, opaque red
  EXPECT_EQ(image.pixels[0] >> 24, 0u);              // transparent around it
  SetCursor(LoadCursorA(nullptr, IDC_HAND));
  // Starts with a different shape, so that Hand can only come from the call.
  plat::display::Cursor shape = plat::display::Cursor::Arrow;
  EXPECT_FALSE(dt::shown_cursor(&shape, nullptr));
  EXPECT_EQ(shape, plat::display::Cursor::Hand);
}
