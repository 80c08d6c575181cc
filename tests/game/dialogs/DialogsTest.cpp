// The table's popups and the frame's dialogs on the headless display: the result window shows the
// end record's numbers, counts down on the test clock and closes at 0, takes the shape of its
// picture and is dragged by its top strip; the member popup is layered with its key colour; the
// exit request places its buttons by the any-chair flag; the settings go through [GAMESET] and
// back. PNGs of each window are written for a look.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "game/CCardApp.h"
#include "game/CGameSetDlg.h"
#include "game/CMemberDlg.h"
#include "game/CPopupOwner.h"
#include "game/CReqExitDlg.h"
#include "game/CResultDlg.h"
#include "game/GameTestApp.h"
#include "logic/GameRecords.h"
#include "plat/clock.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;

namespace {

// The game's own application, with the seats a test sets.
class PopupApp : public CCardApp {
public:
  void SetChair(int nChair) { m_nChairNo = nChair; }
  void SetUser(int nUserID) { m_nUserID = nUserID; }
  void SetSeat(int nChair, int nUserID, const char* pszName)
  {
    m_seats[nChair] = UserRecord{};
    m_seats[nChair].nUserID = nUserID;
    m_seats[nChair].nChair = nChair;
    std::strncpy(m_seats[nChair].szName, pszName, sizeof m_seats[nChair].szName);
  }
  UserRecord* Seats() { return m_seats; }
};

PopupApp& app()
{
  static PopupApp* a = new PopupApp;
  return *a;
}

void pump()
{
  MSG msg;
  for (int round = 0; round < 3; round++) {
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    usleep(2000);
  }
}

std::string png_path(const std::string& name)
{
  return (std::filesystem::temp_directory_path() / ("vrak-" + name + ".png")).string();
}

void write_window_png(HWND hWnd, const std::string& name)
{
  dt::Pixels px;
  ASSERT_TRUE(dt::window_pixels(hWnd, &px));
  ASSERT_TRUE(dt::write_png(px, png_path(name)));
}

// The table pane as the popups see it: a window to centre over, and what was asked of it.
class Owner : public CPopupOwner {
public:
  Owner() { m_wnd.CreateEx(0, AfxRegisterWndClass(0), "table", WS_POPUP | WS_VISIBLE, 100, 60, 800, 560, NULL, NULL); }
  ~Owner() override { m_wnd.DestroyWindow(); }
  CWnd* GetPopupAnchor() override { return &m_wnd; }
  void ResetForNextGame() override { resets++; }
  void OpenMembershipPage() override { pages++; }

  int resets = 0;
  int pages = 0;
  CWnd m_wnd;
};

GameEndInfo end_record(int nFlags, int nMultiplier) { return gametest::EndRecord(nFlags, nMultiplier); }

bool is_red(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90; }
bool is_dark(COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60; }

// How many pixels of a kind lie in a rectangle of the window's picture.
int count_pixels(const dt::Pixels& px, const RECT& rc, bool (*kind)(COLORREF))
{
  int n = 0;
  for (int y = rc.top; y < rc.bottom && y < px.height; y++)
    for (int x = rc.left; x < rc.right && x < px.width; x++)
      n += kind(px.at(x, y)) ? 1 : 0;
  return n;
}

class Popups : public ::testing::Test {
protected:
  void SetUp() override
  {
    app().SetChair(0);
    app().SetUser(1001);
    app().SetSeat(0, 1001, "东家");
    app().SetSeat(1, 1002, "南风");
    app().SetSeat(2, 1003, "西窗");
    app().SetSeat(3, 1004, "北斗");
    ::WritePrivateProfileStringA("SKIN", "Path", plat::windows_path(home.path("skins/skin1/skin.ini")).c_str(),
                                 app().GetGameIniPath());
  }
  void TearDown() override { pump(); }

  // Prepares the window and shows it with an end record of these flags and multiplier.
  bool show_result(CResultDlg& dlg, int nFlags, int nMultiplier)
  {
    dlg.Prepare();
    GameEndInfo info = end_record(nFlags, nMultiplier);
    bool shown = dlg.ShowEndInfo(&owner, &info, sizeof info);
    pump();
    return shown;
  }

  gametest::TestHome home;
  Owner owner;
};

// ---- The result window --------------------------------------------------------------------

TEST(ResultPictures, TheFinishPictureFollowsWhichFinishersArePartners)
{
  struct Case {
    int nFlags;
    ResultPicture expected;
  } cases[] = {
      {0x30000, RP_SK}, {0x50000, RP_DK}, {0x40000, RP_ZK}, {0x20000, RP_SK},
      {0x10000, RP_DK}, {0, RP_SK},       {0x80000, RP_SK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CResultDlg::TitlePicture(c.nFlags), c.expected) << std::hex << c.nFlags;
}

TEST_F(Popups, TheResultWindowShowsTheEndRecordsNumbersCentredOverThePane)
{
  CResultDlg dlg;
  dlg.Prepare();
  ASSERT_TRUE(dlg.m_hWnd);
  EXPECT_FALSE(dlg.IsWindowVisible());

  GameEndInfo info = end_record(0x50000, 2);
  ASSERT_TRUE(dlg.ShowEndInfo(&owner, &info, sizeof info));
  pump();
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.GetCountdown(), 30);
  // The totals are the silver before the fee.
  EXPECT_EQ(dlg.GetTotal(0), -300);
  EXPECT_EQ(dlg.GetTotal(1), 600);

  CRect rc;
  dlg.GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 480);
  EXPECT_EQ(rc.Height(), 300);
  EXPECT_EQ(rc.left, 100 + (800 - 480) / 2);
  EXPECT_EQ(rc.top, 60 + (560 - 300) / 2 + 20);
  CRect rcButton;
  dlg.GetDlgItem(IDC_RESULT_CLOSE)->GetWindowRect(&rcButton);
  dlg.ScreenToClient(&rcButton);
  EXPECT_EQ(rcButton, CRect(480 / 2 - 63, 300 - 56, 480 / 2 - 63 + 126, 300 - 56 + 43));

  dt::Pixels px;
  ASSERT_TRUE(dt::window_pixels(dlg.m_hWnd, &px));
  // The own row (chair 0 at the bottom seat) is red in all three number columns; the other rows
  // are black.
  EXPECT_GT(count_pixels(px, RECT{234, 122, 300, 140}, is_red), 10);
  EXPECT_GT(count_pixels(px, RECT{314, 122, 370, 140}, is_red), 10);
  EXPECT_GT(count_pixels(px, RECT{384, 122, 470, 140}, is_red), 10);
  EXPECT_GT(count_pixels(px, RECT{64, 122, 230, 140}, is_red), 10);
  for (int y : {153, 184, 215}) {
    EXPECT_GT(count_pixels(px, RECT{64, y, 230, y + 18}, is_dark), 10) << y;
    EXPECT_GT(count_pixels(px, RECT{384, y, 470, y + 18}, is_dark), 10) << y;
    EXPECT_EQ(count_pixels(px, RECT{234, y, 470, y + 18}, is_red), 0) << y;
  }
  // The countdown at the bottom right.
  EXPECT_GT(count_pixels(px, RECT{480 - 120, 300 - 40, 480 - 100, 300 - 20}, is_dark), 5);
  write_window_png(dlg.m_hWnd, "result-window");
}

TEST_F(Popups, ResultNumbersBeyondTheIntegerRangeAreHeldOrDrawnWhole)
{
  CResultDlg dlg;
  dlg.Prepare();
  ASSERT_TRUE(dlg.m_hWnd);
  GameEndInfo info = end_record(0x50000, 2);
  info.nSilverResults[0] = INT_MAX;
  info.nFees[0] = 30;
  info.nSilverResults[1] = INT_MIN;
  info.nFees[1] = -30;
  // The game column (total less bonus) goes past the range too; it is drawn whole.
  info.nBombBonus[0] = INT_MIN;
  info.nBombBonus[1] = INT_MAX;
  ASSERT_TRUE(dlg.ShowEndInfo(&owner, &info, sizeof info));
  pump();
  EXPECT_EQ(dlg.GetTotal(0), INT_MAX);
  EXPECT_EQ(dlg.GetTotal(1), INT_MIN);
  dlg.DestroyWindow();
}

// Whether a row's number columns show exactly these texts: the skin's background with the texts
// drawn over it by hand in the window's font, compared pixel for pixel.
bool numbers_match(CResultDlg& dlg, const dt::Pixels& shown, int y, const char* total, const char* bonus,
                   const char* amount)
{
  CClientDC wdc(&dlg);
  CDC mem, src;
  mem.CreateCompatibleDC(&wdc);
  src.CreateCompatibleDC(&wdc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&wdc, 480, 300);
  CBitmap* old = mem.SelectObject(&bmp);
  HGDIOBJ oldSrc = ::SelectObject(src.m_hDC, skinppGetBitmapRes("resultBig"));
  mem.BitBlt(0, 0, 480, 300, &src, 0, 0, SRCCOPY);
  ::SelectObject(src.m_hDC, oldSrc);
  LOGFONT lf{};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfHeight = -14;
  lf.lfWeight = 400;
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* oldFont = mem.SelectObject(&font);
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(RGB(0, 0, 0));
  mem.TextOut(234, y, total);
  mem.TextOut(314, y, bonus);
  mem.TextOut(384, y, amount);
  int differing = 0;
  for (int x = 230; x < 470; x++)
    for (int dy = 0; dy < 18; dy++)
      differing += mem.GetPixel(x, y + dy) != shown.at(x, y + dy);
  mem.SelectObject(oldFont);
  mem.SelectObject(old);
  return differing == 0;
}

TEST_F(Popups, TheResultRowsDrawTheServersNumbersAsTheyStand)
{
  CResultDlg dlg;
  ASSERT_TRUE(show_result(dlg, 0x20000, 0));
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(dlg.m_hWnd, &shown));
  // Own chair 0: partner chair 2 (y 153), right chair 3 (y 184), left chair 1 (y 215).
  EXPECT_TRUE(numbers_match(dlg, shown, 153, "-288", "-12", "-300两"));
  EXPECT_TRUE(numbers_match(dlg, shown, 184, "576", "24", "600两"));
  EXPECT_TRUE(numbers_match(dlg, shown, 215, "600", "0", "600两"));
  EXPECT_FALSE(numbers_match(dlg, shown, 153, "-300", "-12", "-300两"));
}

TEST_F(Popups, TheResultWindowCountsDownOnTheClockAndClosesAtZeroOnce)
{
  plat::ManualClockScope clock;
  CResultDlg dlg;
  ASSERT_TRUE(show_result(dlg, 0x10000, 1));
  for (int second = 1; second < 30; second++) {
    plat::advance_clock(1000);
    pump();
    ASSERT_EQ(dlg.GetCountdown(), 30 - second);
  }
  EXPECT_TRUE(dlg.IsWindowVisible());
  write_window_png(dlg.m_hWnd, "result-window-1s");
  EXPECT_EQ(owner.resets, 0);
  plat::advance_clock(1000);
  pump();
  EXPECT_EQ(dlg.GetCountdown(), 0);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(owner.resets, 1);
  plat::advance_clock(5000);
  pump();
  EXPECT_EQ(owner.resets, 1);
}

TEST_F(Popups, TheCloseButtonClearsTheTableOnceAndStopsTheCountdown)
{
  plat::ManualClockScope clock;
  CResultDlg dlg;
  ASSERT_TRUE(show_result(dlg, 0, 0));
  for (int i = 0; i < 3; i++) {
    plat::advance_clock(1000);
    pump();
  }
  CRect rcButton;
  dlg.GetDlgItem(IDC_RESULT_CLOSE)->GetWindowRect(&rcButton);
  dt::click(rcButton.CenterPoint());
  pump();
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(owner.resets, 1);
  plat::advance_clock(40000);
  pump();
  EXPECT_EQ(owner.resets, 1);
  EXPECT_EQ(dlg.GetCountdown(), 27);
}

TEST_F(Popups, TheResultWindowTakesTheShapeOfItsPictureWithoutMagenta)
{
  CResultDlg dlg;
  ASSERT_TRUE(show_result(dlg, 0x20000, 2));

  // The background's own magenta pixels, below the title pictures, are outside the region.
  HBITMAP hBackground = skinppGetBitmapRes("resultBig");
  ASSERT_TRUE(hBackground);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(mem.m_hDC, hBackground);
  HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, hRgn), ERROR);
  int outside = 0, inside = 0;
  for (int y = 100; y < 300; y += 3)
    for (int x = 0; x < 480; x += 3) {
      bool magenta = mem.GetPixel(x, y) == RGB(255, 0, 255);
      EXPECT_EQ(::PtInRegion(hRgn, x, y) != FALSE, !magenta) << x << "," << y;
      (magenta ? outside : inside)++;
    }
  ::SelectObject(mem.m_hDC, old);
  EXPECT_GT(outside, 10);
  EXPECT_GT(inside, 1000);

  // The region is set when the picture is made, not by painting: repaints keep it as it was.
  CRect rcBox;
  ::GetRgnBox(hRgn, &rcBox);
  for (int i = 0; i < 5; i++) {
    dlg.Invalidate();
    dlg.UpdateWindow();
  }
  HRGN hAfter = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, hAfter), ERROR);
  EXPECT_TRUE(::EqualRgn(hRgn, hAfter));
  ::DeleteObject(hAfter);
  ::DeleteObject(hRgn);

  plat::display::WindowState state;
  ASSERT_TRUE(dt::window_state(dlg.m_hWnd, &state));
  EXPECT_TRUE(state.has_shape);
}

TEST_F(Popups, TheResultWindowIsDraggedByItsTopStripOnly)
{
  CResultDlg dlg;
  ASSERT_TRUE(show_result(dlg, 0x20000, 0));

  struct Case {
    int y;  // client row grabbed
    bool moves;
  } cases[] = {{20, true}, {34, true}, {100, false}};
  for (const Case& c : cases) {
    CRect before;
    dlg.GetWindowRect(&before);
    // A point of the picture (not magenta) in that row.
    POINT grab{before.left + 240, before.top + c.y};
    // The move loop runs inside the button's handler: the rest of the drag comes from another
    // thread while this one pumps.
    std::atomic<bool> done{false};
    std::thread user([&] {
      usleep(50000);
      dt::mouse_move(POINT{grab.x + 40, grab.y + 25});
      usleep(20000);
      dt::button_up(POINT{grab.x + 40, grab.y + 25});
      usleep(20000);
      done = true;
    });
    dt::button_down(grab);
    while (!done)
      pump();
    pump();
    user.join();
    CRect after;
    dlg.GetWindowRect(&after);
    CPoint expected = c.moves ? CPoint(before.left + 40, before.top + 25) : before.TopLeft();
    EXPECT_EQ(after.TopLeft(), expected) << c.y;
  }
}

TEST_F(Popups, AShortOrMissingEndRecordIsRefused)
{
  CResultDlg dlg;
  dlg.Prepare();
  GameEndInfo info = end_record(0x20000, 1);
  for (int nLength : {0, 4, 1052, (int)sizeof info - 1, -1})
    EXPECT_FALSE(dlg.ShowEndInfo(&owner, &info, nLength)) << nLength;
  EXPECT_FALSE(dlg.ShowEndInfo(&owner, nullptr, sizeof info));
  EXPECT_FALSE(dlg.IsWindowVisible());
  // A longer record is read by its layout.
  std::vector<char> longer(sizeof info + 64, 0x7F);
  std::memcpy(longer.data(), &info, sizeof info);
  EXPECT_TRUE(dlg.ShowEndInfo(&owner, longer.data(), (int)longer.size()));
  EXPECT_EQ(dlg.GetTotal(1), 600);
}

TEST_F(Popups, LongAndBrokenNamesStayInTheirColumn)
{
  // A name that fills its whole field without an end, and one whose last character is cut.
  UserRecord* seats = app().Seats();
  std::memset(seats[1].szName, 'W', sizeof seats[1].szName);
  std::memset(seats[1].szName2, 'W', sizeof seats[1].szName2);
  std::string cut;
  for (int i = 0; i < 15; i++)
    cut += "龙";
  cut += "\xC1";
  std::memset(seats[2].szName, 0, sizeof seats[2].szName);
  std::memcpy(seats[2].szName, cut.data(), cut.size());

  CResultDlg dlg;
  ASSERT_TRUE(show_result(dlg, 0x20000, 0));
  dt::Pixels px;
  ASSERT_TRUE(dt::window_pixels(dlg.m_hWnd, &px));
  write_window_png(dlg.m_hWnd, "result-window-long-names");
  // The names are drawn, and nothing of them reaches the numbers' columns.
  for (int y : {153, 215}) {
    EXPECT_GT(count_pixels(px, RECT{64, y, 230, y + 18}, is_dark), 10) << y;
    EXPECT_EQ(count_pixels(px, RECT{230, y, 234, y + 18}, is_dark), 0) << y;
  }
  EXPECT_TRUE(numbers_match(dlg, px, 153, "-288", "-12", "-300两"));
  EXPECT_TRUE(numbers_match(dlg, px, 215, "600", "0", "600两"));
}

// ---- The member popup ----------------------------------------------------------------------

TEST_F(Popups, TheMemberPopupIsLayeredWithItsKeyColourAndPlacesItsButtons)
{
  CMemberDlg dlg;
  dlg.SetOwnerPane(&owner);
  ASSERT_TRUE(dlg.CreatePopup(nullptr));
  EXPECT_TRUE(dlg.CreatePopup(nullptr));  // once
  EXPECT_TRUE(dlg.GetExStyle() & WS_EX_LAYERED);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(dlg.m_hWnd, &key, &alpha, &flags));
  EXPECT_EQ(key, (COLORREF)0x4A6A49);
  EXPECT_EQ(alpha, 240);
  EXPECT_EQ(flags, (DWORD)(LWA_COLORKEY | LWA_ALPHA));

  dlg.MoveWindow(300, 200, 280, 160);
  CRect rcClient;
  dlg.GetClientRect(&rcClient);
  int cx = rcClient.Width(), cy = rcClient.Height();
  CRect rcOpen, rcClose;
  dlg.GetDlgItem(IDC_MEMBER_OPEN)->GetWindowRect(&rcOpen);
  dlg.ScreenToClient(&rcOpen);
  dlg.GetDlgItem(IDC_MEMBER_CLOSE)->GetWindowRect(&rcClose);
  dlg.ScreenToClient(&rcClose);
  EXPECT_EQ(rcOpen, CRect((cx - 78) / 2, cy - 44, (cx - 78) / 2 + 78, cy - 14));
  EXPECT_EQ(rcClose, CRect(cx - 28, 10, cx - 9, 26));

  dlg.SetFrameMode(1);
  dlg.ShowWindow(SW_SHOW);
  dlg.UpdateWindow();
  pump();
  plat::display::WindowState state;
  ASSERT_TRUE(dt::window_state(dlg.m_hWnd, &state));
  EXPECT_TRUE(state.has_key);
  EXPECT_EQ(state.key, (COLORREF)0x4A6A49);
  EXPECT_EQ(state.alpha, 240);
  dt::Pixels px;
  ASSERT_TRUE(dt::window_pixels(dlg.m_hWnd, &px));
  // White privilege texts over the frame.
  EXPECT_GT(count_pixels(px, RECT{20, 15, 120, 31}, [](COLORREF c) { return c == RGB(255, 255, 255); }), 10);
  write_window_png(dlg.m_hWnd, "member-popup");

  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MEMBER_OPEN, BN_CLICKED), (LPARAM)dlg.GetDlgItem(IDC_MEMBER_OPEN)->m_hWnd);
  EXPECT_EQ(owner.pages, 1);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MEMBER_CLOSE, BN_CLICKED),
                  (LPARAM)dlg.GetDlgItem(IDC_MEMBER_CLOSE)->m_hWnd);
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.DestroyWindow();
}

TEST_F(Popups, LayeredAttributesAreSetThroughTheUserLibrary)
{
  CWnd wnd;
  wnd.CreateEx(WS_EX_LAYERED, AfxRegisterWndClass(0), "layered", WS_POPUP, 0, 0, 50, 50, NULL, NULL);
  EXPECT_TRUE(SetLayeredAttributes(wnd.m_hWnd, RGB(1, 2, 3), 128, LWA_ALPHA));
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(wnd.m_hWnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, (DWORD)LWA_ALPHA);
  wnd.DestroyWindow();
}

// ---- The exit request ----------------------------------------------------------------------

// Runs a modal dialog while `user` acts on its window from another thread (host sleeps only).
template <class Dlg>
class Watched : public Dlg {
public:
  using Dlg::Dlg;
  std::atomic<HWND> shown{NULL};
  std::function<void(Dlg&)> onInit;

protected:
  BOOL OnInitDialog() override
  {
    BOOL answer = Dlg::OnInitDialog();
    if (onInit)
      onInit(*this);
    shown = this->m_hWnd;
    return answer;
  }
};

template <class Dlg>
INT_PTR run_modal(Watched<Dlg>& dlg, const std::function<void(HWND)>& user)
{
  std::thread thread([&] {
    while (dlg.shown.load() == NULL)
      usleep(2000);
    HWND h = dlg.shown.load();
    for (int i = 0; i < 2000 && !::IsWindowVisible(h); i++)
      usleep(1000);
    usleep(50000);
    user(h);
    // A dialog that the user's actions did not end is cancelled, so a failing case ends.
    for (int i = 0; i < 3000 && ::IsWindow(h); i++)
      usleep(1000);
    if (::IsWindow(h))
      ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  INT_PTR answer = dlg.DoModal();
  thread.join();
  return answer;
}

CRect child_rect(CWnd& dlg, int nId)
{
  CRect rc;
  dlg.GetDlgItem(nId)->GetWindowRect(&rc);
  dlg.ScreenToClient(&rc);
  return rc;
}

void wait_ms(int ms) { usleep(ms * 1000); }

TEST_F(Popups, TheExitRequestPlacesItsButtonsByTheAnyChairFlag)
{
  struct Case {
    BOOL bAnyChair;
    CRect request, force, stay;
    bool forceShown;
  } cases[] = {
      {TRUE, CRect(62, 115, 144, 140), CRect(), CRect(187, 115, 267, 140), false},
      {FALSE, CRect(22, 115, 104, 140), CRect(127, 115, 207, 140), CRect(227, 115, 307, 140), true},
  };
  for (const Case& c : cases) {
    Watched<CReqExitDlg> dlg(c.bAnyChair);
    CString title, request;
    bool forceShown = true;
    CRect rcRequest, rcForce, rcStay;
    dlg.onInit = [&](CReqExitDlg& d) {
      d.GetWindowText(title);
      d.GetDlgItemText(IDC_EXIT_REQUEST, request);
      rcRequest = child_rect(d, IDC_EXIT_REQUEST);
      rcStay = child_rect(d, IDCANCEL);
      rcForce = child_rect(d, IDOK);
      forceShown = (d.GetDlgItem(IDOK)->GetStyle() & WS_VISIBLE) != 0;
    };
    INT_PTR answer = run_modal(dlg, [&](HWND h) {
      dt::Pixels px;
      if (dt::window_pixels(h, &px))
        dt::write_png(px, png_path(c.bAnyChair ? "exit-request-any-chair" : "exit-request"));
      ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(std::string(title), "请求退出");
    EXPECT_EQ(std::string(request), "请求退出(2)");
    EXPECT_EQ(rcRequest, c.request) << c.bAnyChair;
    EXPECT_EQ(rcStay, c.stay) << c.bAnyChair;
    EXPECT_EQ(forceShown, c.forceShown);
    if (c.forceShown) {
      EXPECT_EQ(rcForce, c.force);
    }
  }
}

TEST_F(Popups, WithAnyChairNeitherEnterNorTheHiddenForcedExitLeaves)
{
  Watched<CReqExitDlg> dlg(TRUE);
  std::atomic<bool> stillOpen{false};
  INT_PTR answer = run_modal(dlg, [&](HWND h) {
    dt::key_press(VK_RETURN);
    wait_ms(50);
    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
    wait_ms(50);
    stillOpen = ::IsWindow(h) && ::IsWindowVisible(h);
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(answer, IDCANCEL);
}

TEST_F(Popups, WithoutAnyChairTheForcedExitEndsWithOk)
{
  Watched<CReqExitDlg> dlg(FALSE);
  INT_PTR answer = run_modal(dlg, [&](HWND h) {
    // The platform's group boxes and overlapping controls take clicks meant for what lies
    // beneath, so the buttons are pressed as a click would press them.
    ::PostMessageA(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(answer, IDOK);
}

TEST_F(Popups, TheReasonBoxTakesThirtyDoubleByteCharactersAndEnterAsALineBreak)
{
  Watched<CReqExitDlg> dlg(FALSE);
  CString reason;
  dlg.onInit = [&](CReqExitDlg& d) { d.GetDlgItem(IDC_EXIT_REASON)->SetFocus(); };
  INT_PTR answer = run_modal(dlg, [&](HWND h) {
    std::string twenty;
    for (int i = 0; i < 20; i++)
      twenty += "\xC7\xEB";  // 请
    dt::text(twenty);
    dt::key_press(VK_RETURN);  // a line break, not the dialog's OK
    std::string more;
    for (int i = 0; i < 12; i++)
      more += "\xC7\xEB";
    dt::text(more);
    // The box takes the keys while its thread pumps: wait (generously, the machine may be
    // loaded) until the 60 bytes that fit are in, then a little for any that should not be.
    HWND hEdit = ::GetDlgItem(h, IDC_EXIT_REASON);
    for (int i = 0; i < 1000 && ::GetWindowTextLengthA(hEdit) < 60; i++)
      wait_ms(20);
    wait_ms(100);
    char buf[256] = {};
    ::GetWindowTextA(hEdit, buf, sizeof buf);
    reason = buf;
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(answer, IDCANCEL);
  // 20 characters and the line break take 42 bytes: 9 of the 12 more fit, the 10th is refused.
  std::string expected;
  for (int i = 0; i < 20; i++)
    expected += "\xC7\xEB";
  expected += "\r\n";
  for (int i = 0; i < 9; i++)
    expected += "\xC7\xEB";
  EXPECT_EQ(std::string(reason), expected);
}

TEST_F(Popups, TheExitRequestButtonKeepsThePlayerInTheGame)
{
  Watched<CReqExitDlg> dlg(FALSE);
  INT_PTR answer = run_modal(dlg, [&](HWND h) { ::PostMessageA(::GetDlgItem(h, IDC_EXIT_REQUEST), BM_CLICK, 0, 0); });
  EXPECT_EQ(answer, IDCANCEL);
}

// ---- The settings --------------------------------------------------------------------------

int ini_value(const char* key) { return (int)::GetPrivateProfileIntA("GAMESET", key, -1, app().GetGameIniPath()); }

TEST_F(Popups, TheSettingsGoFromTheIniThroughTheDialogAndBack)
{
  CString ini = app().GetGameIniPath();
  ::WritePrivateProfileStringA("GAMESET", "Silence", "1", ini);
  ::WritePrivateProfileStringA("GAMESET", "SilenceForCard", "0", ini);
  ::WritePrivateProfileStringA("GAMESET", "RejectKanPaiAsk", "1", ini);
  ::WritePrivateProfileStringA("GAMESET", "SortFlag", "2", ini);
  ::WritePrivateProfileStringA("GAMESET", "ForbidChat", "0", ini);
  app().LoadGameSettings();

  struct Case {
    const char* name;
    int nButton;  // how the dialog ends
    std::vector<int> toggle;
    int silence, forCard, reject, forbid;
  } cases[] = {
      {"cancel", IDCANCEL, {IDC_SET_SILENCE}, 1, 0, 1, 0},
      {"ok", IDOK, {IDC_SET_SILENCE, IDC_SET_SILENCE_FOR_CARD, IDC_SET_FORBID_CHAT}, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    Watched<CGameSetDlg> dlg;
    dlg.m_settings = app().GetGameSettings();
    std::vector<UINT> initial;
    dlg.onInit = [&](CGameSetDlg& d) {
      for (int id : {IDC_SET_SILENCE, IDC_SET_SILENCE_FOR_CARD, IDC_SET_REJECT_LOOK, IDC_SET_FORBID_CHAT})
        initial.push_back(d.IsDlgButtonChecked(id));
    };
    INT_PTR answer = run_modal(dlg, [&](HWND h) {
      dt::Pixels px;
      if (dt::window_pixels(h, &px))
        dt::write_png(px, png_path("settings"));
      for (int id : c.toggle)
        ::PostMessageA(::GetDlgItem(h, id), BM_CLICK, 0, 0);
      wait_ms(50);
      ::PostMessageA(h, WM_COMMAND, c.nButton, 0);
    });
    EXPECT_EQ(answer, c.nButton) << c.name;
    if (std::string(c.name) == "cancel") {
      EXPECT_EQ(initial, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}));
    }
    if (answer == IDOK)
      app().GetGameSettings() = dlg.m_settings;
    app().SaveGameSettings();
    EXPECT_EQ(ini_value("Silence"), c.silence) << c.name;
    EXPECT_EQ(ini_value("SilenceForCard"), c.forCard) << c.name;
    EXPECT_EQ(ini_value("RejectKanPaiAsk"), c.reject) << c.name;
    EXPECT_EQ(ini_value("ForbidChat"), c.forbid) << c.name;
    EXPECT_EQ(ini_value("SortFlag"), 2) << c.name;
  }
}

}  // namespace
