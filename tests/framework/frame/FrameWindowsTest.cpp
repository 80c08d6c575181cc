// The framework's own windows on the headless display: the skin settings and their menu, the
// pane base, the countdown boxes (their seconds on the test clock, their layout and the button
// the countdown presses), and the look-at-cards request popup.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/CGameFormView.h"
#include "framework/CGameMsgBox.h"
#include "framework/CGameSkin.h"
#include "framework/CPlayerAskDlg.h"
#include "framework/app/TestFolders.h"
#include "plat/clock.h"
#include "plat/controls.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"
#include "win/skinpp.h"

// Most tests build a real window on the test's own thread, set its properties, and then send it
// messages or let pump_for empty the queue before they look at the result. All of them share the
// one application object that app() makes on first use, so a test that needs it calls app() before
// it creates a window. Modal boxes block that thread, so run_box gives them a second thread which
// moves the manual clock and plays the user; the two meet through g_box and g_seconds. Modeless
// boxes are judged by their geometry and by the close requests that the fixture's main window
// counts.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;

namespace {

class TestApp : public CGameApp {
public:
  TestApp() : CGameApp("vrak", 31624, 1, 3) {}
  // Writes straight into the inherited buffer; snprintf cuts a name that is too long and still
  // terminates it. The countdown boxes take their title from here.
  void SetRoomName(const char* name) { snprintf(m_szRoomName, sizeof m_szRoomName, "%s", name); }
};

// The object is made by the first caller, not during static initialisation, and is never deleted,
// so no destructor runs at exit. Several tests call this only for that first construction.
TestApp& app()
{
  static TestApp* a = new TestApp;
  return *a;
}

// Counts its own sleeps rather than measured time. With ms = 20 it makes five passes (0, 5, 10,
// 15, 20), and even ms = 0 empties the queue once.
void pump_for(int ms)
{
  for (int waited = 0; waited <= ms; waited += 5) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  }
}

// Creates the parent folders first, so a test can name a file deep in a folder tree that does not
// exist yet. Binary mode keeps the CR LF pairs of the ini texts as given.
void write_file(const std::string& path, const std::string& text)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The name carries nothing of the run, so a later run replaces the picture of an earlier one.
std::string png_path(const std::string& name)
{
  return (std::filesystem::temp_directory_path() / ("vrak-" + name + ".png")).string();
}

// ---- Skin settings --------------------------------------------------------------------------

class SkinSettings : public ::testing::Test {
protected:
  // Lays out four candidate folders: skin1 and blue with a name, plain with a skin.ini but no
  // name, and empty with no skin.ini at all. Tests that want other conditions change the tree
  // afterwards.
  void SetUp() override
  {
    app();
    // RightOut is deliberately empty and TableCloth has blanks around its value; the first test
    // checks the default colour and the trimming with them.
    write_file(m_folders.host("home/skins/skin1/skin.ini"), "[SKIN]\r\nName=经典\r\n[FRAMECOLOR]\r\nLeftIn=255 0 0\r\n"
                                                            "RightOut=\r\n[DLGBAR]\r\nAdvertLeft=7\r\n"
                                                            "[BitmapResource]\r\nTableCloth = pics\\cloth.bmp \r\n");
    write_file(m_folders.host("home/skins/blue/skin.ini"), "[SKIN]\r\nName=蓝色\r\n");
    write_file(m_folders.host("home/skins/plain/skin.ini"), "[DLGBAR]\r\nBTNWidth=60\r\n");
    std::filesystem::create_directories(m_folders.host("home/skins/empty"));
  }
  // SkinUnload takes no skin object: the loaded skin belongs to the process, so it has to go
  // before the next test starts.
  void TearDown() override { SkinUnload(); }

  // A fresh tree for each test. host() gives the path for the file calls here, windows() the same
  // place in the form the ini file and CGameSkin use.
  testutil::TestFolders m_folders;
};

// No vrak.ini exists at the start, so LoadSkin has to pick skin1 itself and write the choice back.
TEST_F(SkinSettings, TheDefaultSkinIsTakenAndRememberedWhenNoneIsConfigured)
{
  CGameSkin skin;
  ASSERT_TRUE(skin.LoadSkin());
  std::string expected = m_folders.windows("home/skins/skin1/skin.ini");
  EXPECT_STREQ(skin.GetSkinPath(), expected.c_str());
  EXPECT_NE(m_folders.read("home/vrak.ini").find("Path=" + expected), std::string::npos);
  EXPECT_EQ(skin.GetSkinMap().GetCount(), 3) << "a folder without skin.ini is no skin";
  EXPECT_TRUE(skin.HasSkin());
  // The current skin must be recognised whatever the case of its path.
  CString upper = expected.c_str();
  upper.MakeUpper();
  EXPECT_TRUE(skin.IsCurrentSkin(upper));
  EXPECT_GE(skin.FindCurrentSkin(), 0);
  EXPECT_STREQ(skin.GetSkinDir(), m_folders.windows("home/skins/skin1").append("\\").c_str());

  COLORREF frame[4];
  // LeftIn is read as three decimal numbers in the order red, green, blue and lands in entry 0.
  // Entries 1 and 2 have no key in skin1, so they show the defaults for a missing key; entry 3
  // shows the one for an empty value.
  skin.GetFrameColors(frame);
  EXPECT_EQ(frame[0], RGB(255, 0, 0));
  EXPECT_EQ(frame[1], (COLORREF)0x808080);
  EXPECT_EQ(frame[2], (COLORREF)0xC8D0D4);
  EXPECT_EQ(frame[3], (COLORREF)0xFFFFFF) << "an empty colour text gives the default";
  EXPECT_EQ(skin.GetAdvertLeft(), 7);
  // From here to the button width the keys are missing in skin1, so these are defaults.
  // BTNWidth=60 stands in plain, and must not leak into the loaded skin.
  EXPECT_EQ(skin.GetAdvertTop(), 3);
  EXPECT_EQ(skin.GetSplitterWidth(), 8);
  EXPECT_EQ(skin.GetSplitterHeight(), 6);
  EXPECT_EQ(skin.GetButtonWidth(), 0);
  // The value comes back without its blanks and with the skin's folder in front.
  EXPECT_STREQ(skin.GetBitmapResource("TableCloth"), (skin.GetSkinDir() + "pics\\cloth.bmp"));
  EXPECT_STREQ(skin.GetSkinName(m_folders.windows("home/skins/blue/skin.ini").c_str()), "蓝色");
  // A skin.ini without a Name entry gets this general name.
  EXPECT_STREQ(skin.GetSkinName(m_folders.windows("home/skins/plain/skin.ini").c_str()), "方案");

  skin.UnloadSkin();
  EXPECT_FALSE(skin.HasSkin());
}

TEST_F(SkinSettings, AConfiguredSkinIsKeptWhileItsFileExists)
{
  std::string blue = m_folders.windows("home/skins/blue/skin.ini");
  write_file(m_folders.host("home/vrak.ini"), "[SKIN]\r\nPath=" + blue + "\r\n");
  CGameSkin skin;
  ASSERT_TRUE(skin.LoadSkin());
  EXPECT_STREQ(skin.GetSkinPath(), blue.c_str());

  // Now the remembered path leads to a file that is not there, and a second object has to fall
  // back to skin1 instead of failing.
  write_file(m_folders.host("home/vrak.ini"),
             "[SKIN]\r\nPath=" + m_folders.windows("home/skins/gone/skin.ini") + "\r\n");
  CGameSkin other;
  ASSERT_TRUE(other.LoadSkin());
  EXPECT_STREQ(other.GetSkinPath(), m_folders.windows("home/skins/skin1/skin.ini").c_str());
}

TEST_F(SkinSettings, WithoutAnySkinNothingLoads)
{
  // Takes away the whole tree that SetUp made, so there is no default to fall back to either.
  std::filesystem::remove_all(m_folders.host("home/skins"));
  CGameSkin skin;
  EXPECT_FALSE(skin.LoadSkin());
  EXPECT_FALSE(skin.HasSkin());
  EXPECT_EQ(skin.FindCurrentSkin(), -1);
}

TEST_F(SkinSettings, TheMenuListsTheSkinsASeparatorAndMoreSkinsWithTheCurrentOneChecked)
{
  CGameSkin skin;
  ASSERT_TRUE(skin.LoadSkin());
  CWnd owner;
  ASSERT_TRUE(
      owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 300, 200, 100, 100, NULL, NULL));

  // Drive the tracked menu from a timer: take its picture, then choose by keys.
  struct Run {
    // Pressed one per timer tick, in this order.
    std::vector<UINT> keys;
    UINT expected;
  };
  // With nothing selected yet, Up goes to the last item and Down to the first. An expected value
  // of 0 means that the range of skin commands is checked instead of one command.
  const Run runs[] = {{{VK_UP, VK_RETURN}, ID_SKIN_MORE}, {{VK_DOWN, VK_RETURN}, 0}};
  // Static because the timer callback must be a plain function pointer, and so a lambda without
  // captures. The function stored here refers to locals of the loop body, so it may run only while
  // the timer of that round is alive.
  static std::function<void()> s_tick;
  for (const Run& run : runs) {
    size_t step = 0;
    HWND popup = NULL;
    s_tick = [&] {
      // Stays NULL until the menu is being tracked; ticks before that press nothing, so no key is
      // lost.
      popup = plat::tracked_popup_menu_window();
      if (popup == NULL)
        return;
      // The picture is taken before the first key, while no key has moved the selection.
      if (step == 0) {
        dt::Pixels shown;
        if (dt::window_pixels(popup, &shown))
          dt::write_png(shown, png_path("skin-menu"));
      }
      // One key a tick lets the menu handle the arrow before Return arrives. Once both are
      // pressed, further ticks do nothing.
      if (step < run.keys.size())
        dt::key_press(run.keys[step++]);
    };
    ::SetTimer(owner.m_hWnd, 7, 20, [](HWND, UINT, UINT_PTR, DWORD) { s_tick(); });
    // Does not return before the menu is closed; the timer runs inside the menu's own message
    // loop, which is what makes the choice possible at all.
    UINT chosen = skin.ShowSkinMenu(400, 200, &owner);
    ::KillTimer(owner.m_hWnd, 7);
    if (run.expected == ID_SKIN_MORE) {
      EXPECT_EQ(chosen, (UINT)ID_SKIN_MORE) << "the last item";
    } else {
      // The first item is a skin's own command.
      EXPECT_GE(chosen, (UINT)ID_SKIN_FIRST);
      // Three skins were found, so their commands run from ID_SKIN_FIRST to ID_SKIN_FIRST + 2.
      EXPECT_LT(chosen, (UINT)ID_SKIN_FIRST + 3);
    }
  }
  // Drops the references to locals of the loop that has ended.
  s_tick = nullptr;
  owner.DestroyWindow();
}

// ---- The pane base --------------------------------------------------------------------------

class TestPane : public CGameFormView {
public:
  TestPane() : CGameFormView(IDD_CHAT_VIEW) {}
  // Counts the size messages for which the base class reported a layout; last keeps its most
  // recent answer.
  int layouts = 0;
  BOOL last = FALSE;
  // The pane is a local variable of the test, while a view normally deletes itself here. The empty
  // override leaves the object to its scope.
  void PostNcDestroy() override {}

protected:
  // The base handler answers whether it laid the pane out. The message map below brings WM_SIZE
  // here first, so the answer can be recorded.
  afx_msg void OnSize(UINT nType, int cx, int cy)
  {
    last = CGameFormView::OnSize(nType, cx, cy);
    layouts += last;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestPane, CGameFormView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

TEST(GameFormView, LaysOutOnlyForARealChangeOfSizeAndSpillsOverItsCell)
{
  app();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, NULL, NULL));
  TestPane pane;
  ASSERT_TRUE(pane.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent, 101));
  // The cell asked for is 20, 20 with a size of 100 by 50, so its right edge is 120 and its bottom
  // 70. One pixel more on each side gives the 19, 19, 121, 71 expected below.
  pane.MoveWindow(20, 20, 100, 50);
  CRect rect;
  pane.GetWindowRect(&rect);
  parent.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(19, 19, 121, 71)) << "one pixel beyond the cell on every side";
  // Creating and moving the pane may lay it out more than once, so the later check counts from
  // here.
  int layouts = pane.layouts;
  EXPECT_GE(layouts, 1);
  // The client area as recorded (the template's size may have brought scroll bars).
  CRect client;
  pane.GetClientRect(&client);
  pane.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  EXPECT_FALSE(pane.last) << "the recorded size again";
  // No width: refused although the size differs from the recorded one.
  pane.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 52));
  EXPECT_FALSE(pane.last);
  // A new size with both sides above zero, and the one message of the three that adds a layout.
  pane.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 52));
  EXPECT_TRUE(pane.last);
  EXPECT_EQ(pane.layouts, layouts + 1);
  EXPECT_EQ(pane.GetApp(), GetGameApp());

  // Hiding tells the skin library while the pane is still visible; showing does not.
  pane.ShowPane(SW_HIDE);
  EXPECT_EQ(plat::skin_hide_notices(pane.m_hWnd), 1);
  EXPECT_FALSE(pane.IsWindowVisible());
  pane.ShowPane(SW_SHOW);
  EXPECT_EQ(plat::skin_hide_notices(pane.m_hWnd), 1);
  EXPECT_TRUE(pane.IsWindowVisible());
  pane.DestroyWindow();
  parent.DestroyWindow();
}

// ---- Countdown boxes ------------------------------------------------------------------------

// The modal box's window, for the thread that plays the user.
std::atomic<HWND> g_box{NULL};

// The seconds the box shows, as its own thread last set them: the thread that plays the user
// reads them here rather than through messages, since the box's thread stops pumping (it joins
// the player) as soon as the box has closed.
std::atomic<int> g_seconds{-1};

class WatchedBox : public CGameMsgBox {
public:
  using CGameMsgBox::CGameMsgBox;
  BOOL OnInitDialog() override
  {
    BOOL answer = CGameMsgBox::OnInitDialog();
    // The seconds must be stored before the handle. The other thread waits for g_box and then
    // reads g_seconds at once; the other way round it could read what the previous box left.
    g_seconds = GetSecondsLeft();
    g_box = m_hWnd;
    return answer;
  }

protected:
  // The base counts first, so the value published is the one after this tick. That change is what
  // run_box waits for.
  afx_msg void OnTimer(UINT nIDEvent)
  {
    CCountdownBox::OnTimer(nIDEvent);
    g_seconds = GetSecondsLeft();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WatchedBox, CGameMsgBox)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// Runs the box modally while another thread advances the test clock a second at a time (each
// tick waits until the box has shown it), then does `finish` with the box's window.
int run_box(WatchedBox& box, int ticks, const std::function<void(HWND)>& finish = {})
{
  // In force before the box opens, so its countdown runs on the test clock from the beginning, and
  // held until the function returns.
  plat::ManualClockScope clock;
  // Cleared before the thread starts, or the thread would take the handle of the previous box.
  g_box = NULL;
  std::thread user([&] {
    // Host sleeps: the kernel's own wait for the test clock, which only this thread moves.
    while (g_box.load() == NULL)
      usleep(2000);
    HWND hwnd = g_box.load();
    // The value is read before the clock moves and each second is waited for, because timer
    // messages still in the queue can merge into one. From 3 seconds, three ticks show 2, 1 and 0.
    for (int i = 0; i < ticks; ++i) {
      int before = g_seconds;
      plat::advance_clock(1000);
      // Gives up after about two seconds, so a box that closed without a new value cannot hang the
      // test.
      for (int waited = 0; waited < 2000 && g_seconds == before; waited++)
        usleep(1000);
    }
    // At zero the box closes itself, so its window may be gone by now.
    if (finish && ::IsWindow(hwnd))
      finish(hwnd);
  });
  // Blocks here and pumps the box's messages until an answer ends it.
  int answer = (int)box.DoModal();
  // The thread uses finish and other locals by reference, so it has to end before they do.
  user.join();
  return answer;
}

TEST(CountdownBox, AtZeroItPressesTheSecondButtonOnlyWhenThePlayerCouldPressIt)
{
  app().SetRoomName("新手房");
  struct Case {
    int icon;
    BOOL single;
    // What DoModal returns: 1 for the first button, 2 for the second.
    int answer;
  } cases[] = {
      {16, FALSE, 1},  // an error box disables button 2
      {33, FALSE, 2},  // a question keeps both
      {33, TRUE, 1},   // one button: the hidden one is never pressed
      {65, FALSE, 2},
  };
  for (const Case& c : cases) {
    WatchedBox box;
    box.SetText("时间到了");
    box.SetSeconds(3);
    box.SetIconType(c.icon);
    box.SetSingleButton(c.single);
    EXPECT_EQ(run_box(box, 3), c.answer) << "icon " << c.icon << " single " << c.single;
    // The seconds can still be read from the object after its window has closed.
    EXPECT_EQ(box.GetSecondsLeft(), 0);
  }
}

TEST(CountdownBox, ClosedEarlyItKeepsTheSecondsLeftAndSpaceActsAsButtonOne)
{
  app().SetRoomName("新手房");
  WatchedBox box;
  box.SetText("还剩几秒");
  box.SetIconType(33);
  // SetSeconds is not called, so the box counts from its default: four ticks leave 6, which means
  // it began at 10. The space key is posted, so that it passes through the box's message loop as a
  // typed key would.
  int answer = run_box(box, 4, [](HWND hwnd) {
    char title[64] = {};
    ::GetWindowTextA(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "新手房") << "the room's name is the title";
    ::PostMessageA(hwnd, WM_KEYDOWN, VK_SPACE, 0);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(box.GetSecondsLeft(), 6);
}

// A box shown modeless, measured and drawn, then closed.
struct ShownBox {
  CGameLinkMsgBox* box = new CGameLinkMsgBox;
  // Screen coordinates, taken once at the end of show().
  CRect window;
  // Returns nothing because ASSERT_TRUE can only be used in a void function. The properties are
  // set before Create, since the layout is worked out from them while the box is built.
  void show(const char* text, int extra_width = 0, BOOL single = FALSE)
  {
    box->SetText(text);
    box->SetIconType(33);
    box->SetExtraWidth(extra_width);
    box->SetSingleButton(single);
    ASSERT_TRUE(box->Create(IDD_GAME_MSGBOX, AfxGetMainWnd()));
    box->GetWindowRect(&window);
  }
  // Converted to the box's client area, so that items of boxes lying at different places can be
  // compared.
  CRect item(UINT id)
  {
    CRect rect;
    box->GetDlgItem(id)->GetWindowRect(&rect);
    box->ScreenToClient(&rect);
    return rect;
  }
};

// Gives the modeless boxes an application main window: their parent in show() and the receiver of
// their close requests.
class CountdownLayout : public ::testing::Test {
protected:
  void SetUp() override
  {
    app().SetRoomName("新手房");
    ASSERT_TRUE(m_main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                                NULL, NULL));
    app().m_pMainWnd = &m_main;
  }
  void TearDown() override
  {
    // Close requests may still be queued, so they are delivered while the window exists. The
    // application's pointer is cleared next, before the window it names is destroyed.
    pump_for(20);
    app().m_pMainWnd = NULL;
    m_main.DestroyWindow();
  }

  class MainWindow : public CWnd {
  public:
    int closes = 0;

  protected:
    // Leaves out the default handling, which would destroy the window at the first request; this
    // way several can be counted.
    afx_msg void OnClose() { ++closes; }
    DECLARE_MESSAGE_MAP()
  };
  MainWindow m_main;
};

BEGIN_MESSAGE_MAP(CountdownLayout::MainWindow, CWnd)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

TEST_F(CountdownLayout, AThirdLineGrowsTheBoxUnlessAnExtraSizeIsGiven)
{
  ShownBox one, two, three, wide;
  one.show("一行");
  two.show("第一行\r\n第二行");
  three.show("第一行\r\n第二行\r\n第三行");
  wide.show("第一行\r\n第二行\r\n第三行", 20);
  EXPECT_EQ(two.window.Height(), one.window.Height()) << "the text holds two lines";
  // The height of a line depends on the font, so it is taken as the difference between two boxes
  // and held to a plausible range. Button and text have to move and grow by exactly that amount.
  int line = three.window.Height() - one.window.Height();
  EXPECT_GT(line, 8);
  EXPECT_LT(line, 20);
  EXPECT_EQ(three.item(IDOK).top - one.item(IDOK).top, line) << "the buttons move down with it";
  EXPECT_EQ(three.item(IDC_MSG_TEXT).Height() - one.item(IDC_MSG_TEXT).Height(), line);
  EXPECT_EQ(wide.window.Height(), one.window.Height()) << "a given extra width suppresses the measuring";
  EXPECT_EQ(wide.window.Width(), one.window.Width() + 20);
  EXPECT_EQ(wide.item(IDCANCEL).left - one.item(IDCANCEL).left, 20);

  three.box->ShowWindow(SW_SHOW);
  pump_for(50);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(three.box->m_hWnd, &shown));
  dt::write_png(shown, png_path("countdown-box"));
  // A point in the middle, eight pixels above the lower edge, where plain background is expected.
  EXPECT_EQ(shown.at(shown.width / 2, shown.height - 8), ::GetSysColor(COLOR_BTNFACE)) << "the box is painted";
  // One cancel for each of the four boxes; the requests are counted after the queue has been
  // pumped.
  for (ShownBox* b : {&one, &two, &three, &wide})
    b->box->SendMessage(WM_COMMAND, IDCANCEL);
  pump_for(20);
  EXPECT_EQ(m_main.closes, 4) << "every modeless box asks the main window to close";
}

TEST_F(CountdownLayout, OneButtonIsCentredAndTheOtherHidden)
{
  ShownBox single;
  single.show("只有一个按钮", 0, TRUE);
  EXPECT_FALSE(single.box->GetDlgItem(IDCANCEL)->IsWindowVisible());
  CRect ok = single.item(IDOK);
  // For a box 300 wide and a button 80 wide the left edge would be 110.
  EXPECT_EQ(ok.left, (single.window.Width() - ok.Width()) / 2);
  single.box->SendMessage(WM_COMMAND, IDOK);
}

TEST_F(CountdownLayout, TheFirstButtonOpensTheLinkInTheSystemBrowser)
{
  // The process id keeps test runs at the same time from sharing the file.
  std::string opened = (std::filesystem::temp_directory_path() / ("vrak-opened-" + std::to_string(getpid()))).string();
  std::string opener = opened + ".sh";
  // The script appends its argument as a line of its own, so a second opening would show up as a
  // second line.
  write_file(opener, "#!/bin/sh\necho \"$1\" >> " + opened + "\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  setenv("VRAK_URL_OPENER", opener.c_str(), 1);

  ShownBox plain;
  plain.show("没有链接");
  plain.box->SendMessage(WM_COMMAND, IDOK);
  auto* linked = new CGameLinkMsgBox;
  linked->SetText("去看看");
  linked->SetLink("http://example.org/notice?id=3", FALSE);
  ASSERT_TRUE(linked->Create(IDD_GAME_MSGBOX, &m_main));
  linked->SendMessage(WM_COMMAND, IDOK);
  // The opener runs as a process of its own, so its file is waited for, up to about three seconds.
  for (int waited = 0; waited < 3000 && !std::filesystem::exists(opened); waited += 10)
    ::Sleep(10);
  pump_for(20);
  std::ifstream in(opened);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "http://example.org/notice?id=3");
  EXPECT_FALSE(std::getline(in, line)) << "the box without a link opened nothing";
  // Both boxes ask for the close, with a link or without.
  EXPECT_EQ(m_main.closes, 2);
  unsetenv("VRAK_URL_OPENER");
  std::filesystem::remove(opened);
  std::filesystem::remove(opener);
}

// ---- The request popup ----------------------------------------------------------------------

class AnswerSink : public CWnd {
public:
  // Each entry is the user's id and the answer, in the order they arrive.
  std::vector<std::pair<WPARAM, LPARAM>> answers;

protected:
  afx_msg LRESULT OnAnswer(WPARAM w, LPARAM l)
  {
    answers.push_back({w, l});
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AnswerSink, CWnd)
  ON_MESSAGE(WM_GAME_PLAYER_ANSWER, OnAnswer)
END_MESSAGE_MAP()

TEST(PlayerAskDlg, ShowsTheDefaultPortraitAndPostsTheAnswerToItsOwner)
{
  // A new folder tree holds no portrait for the user, which forces the default picture.
  testutil::TestFolders folders;
  app();
  AnswerSink owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "pane", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
  auto* ask = new CPlayerAskDlg(&owner);
  ask->SetUserId(4711);
  ask->SetBackColor(RGB(40, 90, 160));
  ask->SetSize(160, 80);
  ASSERT_TRUE(ask->Show(IDD_PLAYER_ASK, NULL));
  HWND hwnd = ask->m_hWnd;
  // Asks the picture control which bitmap it shows. The default is loaded again below under
  // another handle, so the sizes are compared rather than the handles.
  HBITMAP portrait = (HBITMAP)::SendDlgItemMessageA(hwnd, IDC_ASK_PORTRAIT, STM_GETIMAGE, IMAGE_BITMAP, 0);
  ASSERT_NE(portrait, (HBITMAP)NULL) << "no portrait file: the default picture";
  HBITMAP fallback = ::LoadBitmapA(NULL, MAKEINTRESOURCE(IDB_DEFAULT_PORTRAIT));
  BITMAP a{}, b{};
  ::GetObject(portrait, sizeof a, &a);
  ::GetObject(fallback, sizeof b, &b);
  EXPECT_EQ(a.bmWidth, b.bmWidth);
  EXPECT_EQ(a.bmHeight, b.bmHeight);
  ::DeleteObject(fallback);
  pump_for(1500);
  dt::Pixels shown;
  if (dt::window_pixels(hwnd, &shown))
    dt::write_png(shown, png_path("player-ask"));

  ::SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDC_ASK_AGREE, STN_CLICKED), 0);
  // The answer is posted, so it arrives only when the queue is pumped.
  pump_for(50);
  ASSERT_EQ(owner.answers.size(), 1u);
  EXPECT_EQ(owner.answers[0].first, (WPARAM)4711);
  EXPECT_EQ(owner.answers[0].second, (LPARAM)1);
  // It slides away and deletes itself.
  for (int waited = 0; waited < 5000 && ::IsWindow(hwnd); waited += 20)
    pump_for(20);
  EXPECT_FALSE(::IsWindow(hwnd));
  owner.DestroyWindow();
}

}  // namespace
