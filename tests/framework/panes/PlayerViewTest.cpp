// The player list: row order, hidden tables, cells from game ends and notifications, the
// relation colours (custom-draw pixels), the context menu and its commands; and the face picker.
#include <gtest/gtest.h>

#include <climits>

#include "PanesTestApp.h"
#include "framework/CGameChatView.h"
#include "framework/CGameFaceWnd.h"
#include "framework/CGamePlayerView.h"
#include "framework/app/TestFolders.h"
#include "plat/clock.h"
#include "plat/controls.h"
#include "res/resource.h"

namespace dt = plat::display_test;
using testutil::app;

namespace {

class TestPlayerView : public CGamePlayerView {
public:
  TestPlayerView() : CGamePlayerView(IDD_PLAYER_VIEW) {}
  // An MFC view deletes itself here by default. This one is a member of the fixture, so the
  // default would free memory that was never allocated on its own.
  void PostNcDestroy() override {}
  using CGamePlayerView::m_bRelationColors;
};

class TestChat : public CGameChatView {
public:
  // The chat box id has to be known before the window is created and OnInitialUpdate runs, so the
  // constructor sets it.
  TestChat() : CGameChatView(IDD_CHAT_VIEW) { m_nChatBoxId = IDC_CHAT_BOX; }
  // Test chats live on the stack, so they must not delete themselves either.
  void PostNcDestroy() override {}
};

class PlayerList : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_folders.write_hall_ini();
    // The application object is shared by the whole process; Reset clears the seat and looker-on
    // records an earlier test left in it.
    app().Reset();
    ASSERT_TRUE(m_pane.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &m_main.wnd(), 102));
    m_main.wnd().pPlayers = &m_pane;
    // No document template drives the view here, so the test makes the initial update, the sizing
    // and the column setup itself, in that order. The columns must exist before rows are added and
    // cells are read by caption.
    m_pane.OnInitialUpdate();
    m_pane.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 200));
    m_pane.SetupColumns();
  }
  void TearDown() override { m_pane.DestroyWindow(); }

  // Joins the user names in row order, each followed by '|', so one comparison checks both the
  // order and the number of rows.
  std::string names()
  {
    std::string all;
    for (int i = 0; i < m_pane.GetList().GetItemCount(); i++)
      all += std::string((LPCTSTR)m_pane.GetCell(i, "用户名")) + "|";
    return all;
  }

  // Declared first so that it is destroyed last: the main window's destructor waits for notice
  // downloads that may still use these folders.
  testutil::TestFolders m_folders;
  testutil::MainWindow m_main{500, 400};
  TestPlayerView m_pane;
};

TEST_F(PlayerList, SeatsComeInChairOrderAndLookersOnFollowInTheirOrder)
{
  // The looker-on is added before any seated player and must still end up below all of them.
  UserRecord* watcher = app().LookOn(0, 3001, "观众甲", 2);
  m_pane.AddUser(watcher);
  m_pane.AddUser(app().Seat(2, 1001, "张三", 1200, 30));
  m_pane.AddUser(app().Seat(0, 1002, "李四"));
  m_pane.AddUser(app().LookOn(1, 3002, "观众乙", 0));
  m_pane.AddUser(app().Seat(1, 1003, "王五"));
  EXPECT_EQ(names(), "李四|王五|张三|观众甲|观众乙|");
  EXPECT_STREQ(m_pane.GetCell(4, "旁观对象"), "李四") << "the seat the looker-on watches";
  EXPECT_STREQ(m_pane.GetCell(2, "银子"), "1200");
  EXPECT_STREQ(m_pane.GetCell(2, "积分"), "30");
  EXPECT_STREQ(m_pane.GetCell(2, "级别"), "新手");

  // Adding a user again moves the row; a record without id or name gets none.
  m_pane.AddUser(app().FindUserRecord(1002));
  // This record has an id but an empty name, so it must not get a row.
  UserRecord empty = {};
  empty.nUserID = 5;
  m_pane.AddUser(&empty);
  EXPECT_EQ(names(), "李四|王五|张三|观众甲|观众乙|");

  // The watcher is put among the allowed ones first, so that the check below can show RemoveUser
  // taking it out along with the row and the record.
  m_pane.GetAllowedWatchers().SetAt(3001, 3001);
  m_pane.RemoveUser(watcher);
  EXPECT_EQ(names(), "李四|王五|张三|观众乙|");
  EXPECT_FALSE(m_pane.HasAllowedWatcher(3001));
  EXPECT_EQ(watcher->nUserID, 0) << "the looker-on's slot is free";

  m_pane.OnRandomSeat();
  EXPECT_EQ(names(), "李四|王五|张三|") << "no lookers-on after a random seat";
}

TEST_F(PlayerList, AHiddenTableShowsASeatedPlayerOnlyTheOwnRow)
{
  // The third argument of Reset, left at 0 here, says whether the user is looking on. A seated
  // user sees only the own row, while the second half passes 1 and expects every row.
  app().Reset(ROOM_FLAG2_HIDDEN_TABLE);
  app().Seat(2, 1001, "张三");
  app().Seat(0, 1002, "李四");
  app().LookOn(0, 3001, "观众甲", 2);
  // The message fills the list from the application's records; no AddUser call is needed.
  m_pane.SendMessage(WM_GAME_ENTERED);
  EXPECT_EQ(names(), "张三|");
  app().Reset(ROOM_FLAG2_HIDDEN_TABLE, 0, 1);
  // Reset wiped the records, so the same table is filled again.
  app().Seat(2, 1001, "张三");
  app().Seat(0, 1002, "李四");
  app().LookOn(0, 3001, "观众甲", 2);
  m_pane.SendMessage(WM_GAME_ENTERED);
  EXPECT_EQ(names(), "李四|张三|观众甲|");
}

TEST_F(PlayerList, ColumnsFollowTheRoomAndCellsFollowTheNotifications)
{
  app().Reset(0, ROOM_OPT_SAFEBOX);
  app().Seat(0, 1002, "李四", 100, 1);
  app().Seat(2, 1001, "张三", 200, 2);
  m_pane.SendMessage(WM_GAME_ENTERED);
  LVCOLUMN col = {};
  char caption[32];
  col.mask = LVCF_TEXT;
  col.pszText = caption;
  col.cchTextMax = sizeof caption;
  m_pane.GetList().GetColumn(1, &col);
  EXPECT_STREQ(caption, "银子") << "silver second in a safe-box room";

  // A game end: level at 384, names at 416, score 160 + 288, silver 192 + 320, chair count at 8.
  std::vector<uint8_t> end(1088, 0);
  // Writes a 32-bit value at a byte offset of the game-end block. Per-chair numbers take 4 bytes
  // each, so chair 2 is at +8; the level names take 16 bytes each, so its name is at +32.
  auto put = [&](size_t at, int32_t v) { memcpy(&end[at], &v, 4); };
  put(8, 4);
  put(384 + 8, 3);
  // Only four bytes are copied; the zero-filled buffer supplies the end of the string.
  memcpy(&end[416 + 32], "高手", 4);
  put(160 + 8, 40);
  put(288 + 8, 2);
  put(192 + 8, 900);
  put(320 + 8, -100);
  m_pane.OnGameEnd(end.data(), (int)end.size());
  // Chairs 0 and 2 are taken, so chair 2 is row 1. Its score is 40 + 2 = 42 and its silver 900 -
  // 100 = 800.
  EXPECT_STREQ(m_pane.GetCell(1, "积分"), "42");
  EXPECT_STREQ(m_pane.GetCell(1, "银子"), "800");
  EXPECT_STREQ(m_pane.GetCell(1, "级别"), "高手");
  EXPECT_EQ(app().FindUserRecord(1001)->nLevel, 3);
  // The length argument says how much may be read; 400 bytes end before the names at 416.
  m_pane.OnGameEnd(end.data(), 400);  // shorter than its layout
  EXPECT_STREQ(m_pane.GetCell(1, "积分"), "42");
  // Sums past the integer range are held at its ends.
  put(160 + 8, INT_MAX);
  put(192 + 8, INT_MIN);
  // The other parts are still 2 and -100, so the sums would be INT_MAX + 2 and INT_MIN - 100.
  m_pane.OnGameEnd(end.data(), (int)end.size());
  EXPECT_EQ(app().FindUserRecord(1001)->nScore, INT_MAX);
  EXPECT_EQ(app().FindUserRecord(1001)->nSilver, INT_MIN);
  put(160 + 8, 40);
  put(192 + 8, 900);
  m_pane.OnGameEnd(end.data(), (int)end.size());

  std::vector<uint8_t> silver(28, 0);
  auto sput = [&](size_t at, int32_t v) { memcpy(&silver[at], &v, 4); };
  // The block holds the user id at 0, the chair at 4 and the silver at 16. The amount replaces the
  // old one: the cell goes from 100 to 5555, not to 5655.
  sput(0, 1002);
  sput(4, 0);
  sput(16, 5555);
  m_pane.OnSilverChange(silver.data(), 28);
  EXPECT_STREQ(m_pane.GetCell(0, "银子"), "5555");
  sput(4, 9);  // no such chair
  sput(16, 1);
  m_pane.OnSilverChange(silver.data(), 28);
  EXPECT_STREQ(m_pane.GetCell(0, "银子"), "5555");

  // An asset gained in another game changes nothing.
  std::vector<uint8_t> gain(116, 0);
  auto gput = [&](size_t at, int32_t v) { memcpy(&gain[at], &v, 4); };
  // Only the record is changed, so the cell keeps 5555 until something refreshes it. This makes a
  // refresh by OnAssetGain visible.
  app().FindUserRecord(1002)->nSilver = 7777;
  gput(0, 1002);
  gput(4, 2);
  gput(12, 99);
  gput(112, 0);
  m_pane.OnAssetGain(gain.data(), 116);
  EXPECT_STREQ(m_pane.GetCell(0, "银子"), "5555");
  // Game 1 is the application's own game, so now the cell is refreshed, and it takes the 7777 from
  // the record.
  gput(12, 1);
  m_pane.OnAssetGain(gain.data(), 116);
  EXPECT_STREQ(m_pane.GetCell(0, "银子"), "7777");
}

TEST_F(PlayerList, RelationColoursAndTheOwnBoldRowAreDrawn)
{
  // A COLORREF keeps green in its second byte, so 65280 = 255 * 256 is pure green. The known
  // colour is left out of the file to test its default.
  testutil::write_file(m_folders.host("hall/users/1001.dat"), "[PLAYER]\r\nFriendColor=65280\r\n");
  // SetUp already ran the initial update before the file existed, so it runs again to read the
  // colour.
  m_pane.OnInitialUpdate();
  EXPECT_EQ(m_pane.GetFriendColor(), (COLORREF)RGB(0, 255, 0));
  EXPECT_EQ(m_pane.GetKnownColor(), (COLORREF)10715996) << "the default";
  app().Seat(0, 1002, "好友")->nFriend = 1;
  app().Seat(1, 1003, "熟人")->nKnown = 1;
  app().Seat(2, 1001, "张三");
  app().Seat(3, 1004, "黑名单")->nUnwelcome = 1;
  m_pane.SendMessage(WM_GAME_ENTERED);
  // Enabled only after the columns are in place, because SetupColumns switches the colours off
  // again, as the last check shows.
  m_pane.EnableRelationColors(TRUE);
  m_pane.RedrawPane();
  dt::Pixels shot = testutil::snapshot(m_pane.m_hWnd, "player-list");
  // Counts the pixels of a row that have exactly this colour, leaving out its first 40 columns.
  // Item rectangles are relative to the list and the picture to the pane, hence the shift by 2.
  auto row_has = [&](int row, COLORREF color) {
    CRect rc;
    m_pane.GetList().GetItemRect(row, &rc, LVIR_BOUNDS);
    int count = 0;
    for (int y = rc.top; y < rc.bottom; y++)
      for (int x = rc.left + 40; x < rc.right && x < shot.width; x++)
        count += shot.at(x + 2, y + 2) == color;  // the list sits one pixel in, in a one-pixel border
    return count;
  };
  EXPECT_GT(row_has(0, RGB(0, 255, 0)), 100) << "friend";
  EXPECT_GT(row_has(1, (COLORREF)10715996), 100) << "known";
  EXPECT_EQ(row_has(2, RGB(0, 255, 0)) + row_has(2, (COLORREF)10715996), 0) << "no relation";
  EXPECT_GT(row_has(3, (COLORREF)3158064), 100) << "unwelcome";
  // The own row is drawn bold: more ink than the same name drawn for someone else.
  auto ink = [&](const dt::Pixels& shot) {
    // Counts dark pixels, those whose lowest byte is under 0x80, in the left part of row 2. Both
    // pictures are measured over the same area, so only the weight of the text differs.
    CRect rc;
    m_pane.GetList().GetItemRect(2, &rc, LVIR_BOUNDS);
    int dark = 0;
    for (int y = rc.top; y < rc.bottom; y++)
      for (int x = 2; x < 140; x++)
        dark += (shot.at(x, y + 2) & 0xFF) < 0x80;
    return dark;
  };
  int boldInk = ink(shot);
  // The record gets another id while the application's user stays 1001. The row keeps its name and
  // place but is no longer the user's own, so it is drawn plain.
  app().FindUserRecord(1001)->nUserID = 1005;
  m_pane.SendMessage(WM_GAME_ENTERED);
  m_pane.RedrawPane();
  int plainInk = ink(testutil::snapshot(m_pane.m_hWnd, "player-list-plain"));
  EXPECT_GT(boldInk, plainInk + 5) << boldInk << " " << plainInk;
  m_pane.SetupColumns();
  EXPECT_FALSE(m_pane.m_bRelationColors) << "new columns switch the colours off";
}

TEST_F(PlayerList, TheMenuOffersTheUserAndItsCommandsReachChatHallAndServer)
{
  TestChat chat;
  ASSERT_TRUE(chat.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 210, 400, 390), &m_main.wnd(), 103));
  // The frame answers GetChatView with this pointer, which is how the pane's commands get to the
  // chat.
  m_main.wnd().pChat = &chat;
  chat.OnInitialUpdate();
  app().Seat(0, 1002, "李四");
  app().Seat(2, 1001, "张三");
  app().LookOn(0, 3001, "观众甲", 2);
  m_pane.SendMessage(WM_GAME_ENTERED);

  // A right click on a row: the picture of the menu, then the call.
  CRect rc;
  m_pane.GetList().GetItemRect(0, &rc, LVIR_BOUNDS);
  // WM_CONTEXTMENU carries screen coordinates, while GetItemRect answers in those of the list.
  m_pane.GetList().ClientToScreen(&rc);
  // A lambda used as a timer callback cannot capture, so what it shares with the test is static,
  // and is reset by hand before use.
  static HWND s_popup;
  static int s_step;
  s_popup = NULL;
  s_step = 0;
  ::SetTimer(m_main.wnd().m_hWnd, 9, 30, [](HWND, UINT, UINT_PTR, DWORD) {
    // The SendMessage below does not return while the menu is open, so this timer does the work
    // from inside the menu's message loop. The first tick that finds a menu saves its picture and
    // window; the next one closes it with Escape.
    HWND popup = plat::tracked_popup_menu_window();
    if (!popup)
      return;
    if (s_step++ == 0) {
      dt::Pixels shot;
      dt::window_pixels(popup, &shot);
      dt::write_png(shot, testutil::png_path("player-menu"));
      s_popup = popup;
      return;
    }
    dt::key_press(VK_ESCAPE);
  });
  m_pane.SendMessage(WM_CONTEXTMENU, (WPARAM)m_pane.m_hWnd, MAKELPARAM(rc.left + 20, rc.top + 4));
  ::KillTimer(m_main.wnd().m_hWnd, 9);
  EXPECT_NE(s_popup, (HWND)NULL) << "a menu for a row";
  // The user chosen by the right click is kept after the menu is dismissed, and the commands below
  // act on it.
  EXPECT_EQ(m_pane.GetMenuUser(), 1002u);

  m_pane.SendMessage(WM_COMMAND, ID_USER_HELLO);
  CString input;
  chat.GetInputBox().GetWindowText(input);
  EXPECT_STREQ(input, "李四,");
  m_pane.SendMessage(WM_COMMAND, ID_USER_CALL);
  ASSERT_FALSE(app().m_recording.sent.empty());
  EXPECT_EQ(app().m_recording.sent.back(), "call:1002");

  // The header and the space beside the list give no menu and clear the selection.
  CRect header;
  m_pane.GetList().GetHeaderCtrl()->GetWindowRect(&header);
  s_popup = NULL;
  s_step = 0;
  m_pane.SendMessage(WM_CONTEXTMENU, (WPARAM)m_pane.m_hWnd, MAKELPARAM(header.left + 5, header.top + 3));
  EXPECT_EQ(s_popup, (HWND)NULL);
  // A row is selected first so that there is something to clear; the point (450, 300) lies outside
  // the 400 x 200 pane.
  m_pane.GetList().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  m_pane.SendMessage(WM_CONTEXTMENU, (WPARAM)m_pane.m_hWnd, MAKELPARAM(450, 300));
  EXPECT_EQ(m_pane.GetList().GetSelectedCount(), 0u);
  // The chat is a local variable and the main window outlives it, so the frame must let go of the
  // pointer first.
  m_main.wnd().pChat = nullptr;
  chat.DestroyWindow();
}

TEST(FacePicker, ShowsTheNumberedFacesInRowsOfTenAndSendsTheChosenOne)
{
  testutil::TestFolders folders;
  std::string dir = folders.host("hall/Share/Image/face/");
  // The red part grows with the number, up to 230 for face 23, which tells the faces apart in the
  // picture.
  for (int n = 1; n <= 23; n++)
    testutil::write_file(dir + std::to_string(n) + ".bmp", testutil::bmp_bytes(20, 20, RGB(n * 10, 100, 200)));
  testutil::write_file(dir + "abc.bmp", testutil::bmp_bytes(20, 20, 0));
  testutil::write_file(dir + "0.bmp", testutil::bmp_bytes(20, 20, 0));
  testutil::write_file(dir + "face.ini", "[Remark]\r\n7=微笑\r\n");
  testutil::MainWindow main(500, 400);
  TestChat chat;
  ASSERT_TRUE(chat.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 200, 300, 380), &main.wnd(), 104));
  main.wnd().pChat = &chat;
  chat.OnInitialUpdate();
  // The directory is passed with a closing backslash.
  chat.SetFaceDir(folders.windows("hall/Share/Image/face").append("\\").c_str());
  chat.ShowFaceButton(TRUE);
  chat.SendMessage(WM_SIZE, 0, MAKELPARAM(300, 180));
  // This command to the chat pane brings up the picker, so the face directory and the button have
  // to be set before it.
  chat.SendMessage(WM_COMMAND, IDCANCEL);
  CGameFaceWnd& picker = chat.GetFacePicker();
  ASSERT_TRUE(picker.m_hWnd);
  int w = 0, h = 0;
  picker.GetPickerSize(w, h);
  EXPECT_EQ(picker.GetCount(), 23) << "no button for a name without a positive number";
  // 23 faces in rows of ten need three rows. At 24 pixels a cell for the 20-pixel pictures, that
  // is 10 * 24 = 240 wide and 3 * 24 = 72 high.
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, 72);
  EXPECT_TRUE(picker.IsWindowVisible());
  // A popup with the child style stands as a window of its own, owned by the pane, only where
  // the platform makes such windows top-level; there it sits on the face button.
  BOOL topLevel = ::GetAncestor(picker.m_hWnd, GA_ROOT) == picker.m_hWnd;
  if (topLevel) {
    CRect face, button;
    picker.GetWindowRect(&face);
    chat.GetFaceButton().GetWindowRect(&button);
    EXPECT_EQ(face.right, button.right);
    EXPECT_EQ(face.bottom, button.top);
  }
  if (!topLevel)
    picker.SetWindowPos(NULL, 0, 0, w, h, SWP_NOZORDER);  // within the pane, to be seen
  testutil::snapshot(picker.m_hWnd, "face-picker");

  plat::ManualClockScope clock(500000);
  // Each button's control id is its face number, so id 7 stands for 7.bmp.
  CWnd* seven = picker.GetDlgItem(7);
  ASSERT_NE(seven, nullptr);
  // A top-level picker gets a real mouse click, and messages are pumped until it hides. Otherwise
  // the button's command is sent to the picker directly, which finishes before SendMessage
  // returns.
  if (topLevel) {
    CRect seat;
    seven->GetWindowRect(&seat);
    dt::click(seat.CenterPoint());
    testutil::pump_until([&] { return !picker.IsWindowVisible(); }, 2000);
  } else {
    picker.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), (LPARAM)seven->m_hWnd);
  }
  EXPECT_FALSE(picker.IsWindowVisible());
  ASSERT_FALSE(app().m_recording.sent.empty());
  // The "chat:" prefix is added by the recording connection; the rest is the text the picker sent
  // for face 7.
  EXPECT_EQ(app().m_recording.sent.back(), "chat:<><z=7>");
  chat.DestroyWindow();
}

}  // namespace
