// The controls, menus, dialogs and message boxes on the headless display, driven by injected
// mouse and key input and checked by their notifications, state and pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "TemplateBuilder.h"
#include "plat/controls.h"
#include "plat/display_test.h"
#include "plat/resources.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "win/controls.h"

// Exercises the platform's Win32 control layer end to end. The ControlsUi fixture gives a test a
// fresh top-level parent whose window procedure records what it receives in g_log; tests inject
// input in screen coordinates, call pump to have it dispatched, then read the log or query the
// control. Calls that block in their own message loop, such as popup menus, modal dialogs and
// message boxes, are driven from inside that loop by timers: g_log.on_timer on the parent, or the
// steps of g_script in a dialog. Both are globals because window and dialog procedures are plain
// functions. Expected text lengths and caret positions count bytes, with two for a Chinese
// character.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;

namespace {

// One WM_COMMAND split up: the low word of wParam is the id, the high word the notification code,
// and lParam the control's window. A menu choice arrives with code 0, which is how has(302, 0)
// finds one.
struct Command {
  int id;
  int code;
  HWND control;
};

// SetUp replaces the whole struct, so neither records nor callbacks pass from one test to the
// next. A callback that captures locals by reference must have no more work to do once its test
// body returns, because it stays installed until the next SetUp.
struct Log {
  std::vector<Command> commands;
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<UINT> timers;
  int posts = 0;
  std::function<void(UINT_PTR)> on_timer;
  std::function<void(LPMEASUREITEMSTRUCT)> on_measure;
  // Looks for a match anywhere in the record, without regard to order or repetition. A test that
  // checks a second action for the same id has to clear commands first, or the earlier
  // notification still matches.
  bool has(int id, int code) const
  {
    for (const auto& c : commands)
      if (c.id == id && c.code == code)
        return true;
    return false;
  }
};

Log g_log;

LRESULT CALLBACK parent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  switch (msg) {
  case WM_COMMAND:
    g_log.commands.push_back({LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
    return 0;
  case WM_DRAWITEM:
    // Copies the struct because lParam points at data valid only while the message is handled.
    // State, ids and rectangle can be read later; the device context in the copy must not be used.
    g_log.draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    return TRUE;
  case WM_MEASUREITEM:
    if (g_log.on_measure)
      g_log.on_measure(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp));
    return TRUE;
  case WM_TIMER:
    // The tick is recorded before the callback runs, so a callback that counts ticks in
    // g_log.timers includes its own.
    g_log.timers.push_back(UINT(wp));
    if (g_log.on_timer)
      g_log.on_timer(wp);
    return 0;
  // A private message that the modal dialog test posts to a second window, to see whether posted
  // messages still get through.
  case WM_APP + 7:
    ++g_log.posts;
    return 0;
  default:
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Empties the queue up to `rounds` times without waiting in between, so later rounds pick up
// messages that arise from earlier ones. It doesn't call IsDialogMessageA, so Tab, Enter and Esc
// get no dialog handling here; tests that need it run a modal dialog or their own loop.
void pump(int rounds = 20)
{
  for (int i = 0; i < rounds; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

// The result is in screen coordinates, which is what the injected mouse calls take, so it can be
// passed on without conversion.
POINT centre(HWND hwnd)
{
  RECT rc;
  GetWindowRect(hwnd, &rc);
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

bool g_script_parent_commands = false;

// A child dialog that passes its commands on to the test's log.
INT_PTR CALLBACK forwarding_dialog(HWND, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_COMMAND) {
    g_log.commands.push_back({LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
    return TRUE;
  }
  // TRUE for WM_INITDIALOG leaves the choice of the initial focus to the dialog manager. Since
  // commands are only logged, OK and Cancel don't close a dialog that uses this procedure; the
  // test destroys it.
  return msg == WM_INITDIALOG;
}

class ControlsUi : public ::testing::Test {
protected:
  void SetUp() override
  {
    InitCommonControls();
    // A window class is registered once per process, while SetUp runs for each test. The flag
    // takes the result of the registration, so a failed attempt is tried again by the next test.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = parent_proc;
      wc.lpszClassName = "ControlsTestParent";
      // A class background may be a system colour index plus one in place of a real brush handle.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      registered = RegisterClassA(&wc) != 0;
    }
    // The reset comes before the window is created, so messages sent during creation land in the
    // new log and not in the previous test's.
    g_log = Log{};
    plat::clear_message_box_answers();
    plat::clear_message_box_log();
    // A bare popup has no caption or frame, so its client origin is the screen point 100,100.
    // Tests with literal screen positions rely on this and on the 500 x 400 size.
    parent = CreateWindowExA(0, "ControlsTestParent", "parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 500,
                             400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // Injected keys go to the focused window, so the parent starts in front with the focus. Tests
    // that type into a control move the focus there first.
    SetForegroundWindow(parent);
    SetFocus(parent);
    pump();
  }
  void TearDown() override
  {
    // The window may be missing here if SetUp failed or if a test destroyed it.
    if (IsWindow(parent))
      DestroyWindow(parent);
    pump();
  }
  // For a child window the menu argument carries the control id, which comes back in WM_COMMAND.
  // The check is EXPECT because gtest's ASSERT macros can't be used in a function that returns a
  // value.
  HWND child(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int w, int h, int id)
  {
    HWND hwnd = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(UINT_PTR(id)), nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr) << cls;
    return hwnd;
  }
  HWND parent = nullptr;
};

std::string text_of(HWND hwnd)
{
  // Text beyond 255 bytes is cut off, which is ample for the strings used here.
  char buffer[256] = {};
  GetWindowTextA(hwnd, buffer, sizeof(buffer));
  return buffer;
}

}  // namespace

TEST_F(ControlsUi, AClickByTheMouseGivesBnClickedToTheParent)
{
  HWND button = child("Button", "确定", BS_PUSHBUTTON, 10, 10, 80, 24, 42);
  pump();
  dt::click(centre(button));
  pump();
  EXPECT_TRUE(g_log.has(42, BN_CLICKED));
  // Pressed inside, released outside: no click.
  g_log.commands.clear();
  dt::button_down(centre(button));
  pump();
  // The point 300,300 is still inside the parent but outside the button, which covers 110,110 to
  // 190,134 on the screen. The button has to notice the release there and drop its pushed state.
  dt::mouse_move({300, 300});
  dt::button_up({300, 300});
  pump();
  EXPECT_FALSE(g_log.has(42, BN_CLICKED));
  EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(ControlsUi, AutoRadioButtonsCheckOneOfTheirGroup)
{
  const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
  // WS_GROUP on 11 and 14 makes two radio groups, 11 to 13 and 14 alone; the one on 20 ends the
  // second. The values after the ids are the standard class atoms, 0x80 for Button.
  auto bytes = testutil::dialog_template_ex(
      WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 200, 150, "", 9, "宋体",
      {{radio | WS_GROUP | WS_TABSTOP, 5, 5, 60, 10, 11, 0x80, "", "甲"},
       {radio, 5, 20, 60, 10, 12, 0x80, "", "乙"},
       {radio, 5, 35, 60, 10, 13, 0x80, "", "丙"},
       {radio | WS_GROUP, 5, 50, 60, 10, 14, 0x80, "", "丁"},
       {WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_GROUP, 80, 5, 60, 10, 20, 0x80, "", "静音"},
       {WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 80, 20, 60, 10, 21, 0x80, "", "手动"}});
  g_script_parent_commands = true;
  HWND form = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent,
                                         forwarding_dialog, 0);
  ASSERT_NE(form, nullptr);
  // Checks are set directly in both groups, so the click on 12 must clear 11 in its own group and
  // leave 14 in the other alone.
  CheckDlgButton(form, 11, BST_CHECKED);
  CheckDlgButton(form, 14, BST_CHECKED);
  pump();
  dt::click(centre(GetDlgItem(form, 12)));
  pump();
  EXPECT_EQ(IsDlgButtonChecked(form, 11), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(form, 12), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(form, 13), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(form, 14), BST_CHECKED);
  EXPECT_TRUE(g_log.has(12, BN_CLICKED));
  // Works on the id range 11 to 13: 13 gets checked and the others in the range, here 12, get
  // cleared.
  CheckRadioButton(form, 11, 13, 13);
  EXPECT_EQ(IsDlgButtonChecked(form, 12), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(form, 13), BST_CHECKED);
  // Auto check boxes toggle; manual ones leave it to the owner.
  dt::click(centre(GetDlgItem(form, 20)));
  pump();
  dt::click(centre(GetDlgItem(form, 21)));
  pump();
  EXPECT_EQ(IsDlgButtonChecked(form, 20), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(form, 21), BST_UNCHECKED);
  EXPECT_TRUE(g_log.has(21, BN_CLICKED));
  DestroyWindow(form);
}

TEST_F(ControlsUi, OwnerDrawnButtonsAskTheParentToDrawWithTheirState)
{
  HWND button = child("Button", "", BS_OWNERDRAW, 10, 10, 40, 40, 7);
  // Forces the paint now, so there is a WM_DRAWITEM to look at before any input.
  UpdateWindow(parent);
  pump();
  ASSERT_FALSE(g_log.draws.empty());
  DRAWITEMSTRUCT first = g_log.draws.back();
  EXPECT_EQ(first.CtlType, UINT(ODT_BUTTON));
  EXPECT_EQ(first.CtlID, 7u);
  EXPECT_EQ(first.hwndItem, button);
  EXPECT_EQ(first.rcItem.right, 40);
  // The parent holds the focus at this point, so the first drawing shows neither selection nor
  // focus. The press below brings both.
  EXPECT_EQ(first.itemState & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED), 0u);
  dt::button_down(centre(button));
  pump();
  UpdateWindow(parent);
  ASSERT_FALSE(g_log.draws.empty());
  EXPECT_EQ(g_log.draws.back().itemState & (ODS_SELECTED | ODS_FOCUS), UINT(ODS_SELECTED | ODS_FOCUS));
  dt::button_up(centre(button));
  pump();
  EXPECT_TRUE(g_log.has(7, BN_CLICKED));
  EnableWindow(button, FALSE);
  UpdateWindow(parent);
  pump();
  EXPECT_NE(g_log.draws.back().itemState & ODS_DISABLED, 0u);
  EXPECT_EQ(g_log.draws.back().itemState & ODS_SELECTED, 0u);
}

TEST_F(ControlsUi, StaticsWithNotifyReportClicks)
{
  HWND link = child("Static", "同意", SS_NOTIFY, 10, 10, 60, 20, 1017);
  // Without SS_NOTIFY a static reports no clicks. STN_CLICKED is 0, so the two controls are told
  // apart by id alone.
  HWND plain = child("Static", "说明", 0, 10, 40, 60, 20, 1018);
  pump();
  dt::click(centre(link));
  dt::click(centre(plain));
  pump();
  EXPECT_TRUE(g_log.has(1017, STN_CLICKED));
  EXPECT_FALSE(g_log.has(1018, STN_CLICKED));
}

TEST_F(ControlsUi, EditTakesGbkTextAndMovesByWholeCharacters)
{
  HWND edit = child("Edit", "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 100);
  SetFocus(edit);
  pump();
  dt::text("中文");
  pump();
  EXPECT_EQ(text_of(edit), "中文");
  EXPECT_TRUE(g_log.has(100, EN_CHANGE));
  // The text is four bytes and the caret stands at 4. One step left has to skip both bytes of 文
  // and end at 2; a result of 3 would be the middle of a character.
  dt::key_press(VK_LEFT);
  pump();
  DWORD from = 0, to = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 2u);
  EXPECT_EQ(to, 2u);
  // Backspace at 2 removes the two bytes of 中 together and leaves the caret at 0, so Shift+End
  // below selects all of 文.
  dt::key_press(VK_BACK);
  pump();
  EXPECT_EQ(text_of(edit), "文");
  // Shift+End selects the rest; typing replaces it.
  dt::key_down(VK_SHIFT);
  pump();
  dt::key_press(VK_END);
  // End has to be handled while Shift is still down, or it would move the caret without selecting.
  pump();
  dt::key_up(VK_SHIFT);
  dt::text("x");
  pump();
  EXPECT_EQ(text_of(edit), "x");
}

TEST_F(ControlsUi, EditLimitCountsBytesAndRefusesHalfCharacters)
{
  HWND edit = child("Edit", "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 101);
  SendMessageA(edit, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 5);
  SetFocus(edit);
  pump();
  // The limit of 5 has room for "ab" and 中, 2 + 2 = 4 bytes. 文 would make 6, so it is refused as a
  // whole and the fifth byte stays unused.
  dt::text("ab中文");
  pump();
  EXPECT_EQ(text_of(edit), "ab中");
  EXPECT_TRUE(g_log.has(101, EN_MAXTEXT));
  // A replacement cut by the limit ends on a character boundary too.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // The selection covers the whole text, so all 5 bytes are free again: x中文 takes 1 + 2 + 2 and 字
  // no longer fits.
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("x中文字"));
  EXPECT_EQ(text_of(edit), "x中文");
  // A buffer too small for the second character gets only the first.
  char small[4] = {};
  // A size of 3 leaves two bytes for text beside the terminator. After "x" there is room for only
  // half of 中, so the call copies and reports one byte.
  EXPECT_EQ(GetWindowTextA(edit, small, 3), 1);
  EXPECT_STREQ(small, "x");
}

TEST_F(ControlsUi, PasswordEditShowsItsCharacterAndKeepsTheText)
{
  HWND secret = child("Edit", "ab", WS_BORDER | ES_PASSWORD, 10, 10, 120, 24, 102);
  // The plain box shows literally what the password box should draw. The pixels can be compared
  // because both have the same size and style otherwise and neither has the focus, so no caret is
  // involved.
  HWND shown = child("Edit", "**", WS_BORDER, 10, 50, 120, 24, 103);
  UpdateWindow(parent);
  pump();
  dt::Pixels a, b;
  ASSERT_TRUE(dt::window_pixels(secret, &a));
  ASSERT_TRUE(dt::window_pixels(shown, &b));
  EXPECT_EQ(a.data, b.data);
  EXPECT_EQ(text_of(secret), "ab");
  EXPECT_EQ(SendMessageA(secret, EM_GETPASSWORDCHAR, 0, 0), '*');
  // Copying out of a password box is refused.
  plat::set_clipboard_text("before");
  SendMessageA(secret, EM_SETSEL, 0, -1);
  // The clipboard was filled beforehand, so a refused copy shows as unchanged text and not merely
  // as an empty clipboard.
  SendMessageA(secret, WM_COPY, 0, 0);
  EXPECT_EQ(plat::clipboard_text(), "before");
}

TEST_F(ControlsUi, CopyAndPasteWorkBetweenEditsOfTheProcess)
{
  HWND from = child("Edit", "复制abc", WS_BORDER, 10, 10, 150, 24, 104);
  HWND to = child("Edit", "", WS_BORDER, 10, 50, 150, 24, 105);
  // Bytes 0 to 4 are the two Chinese characters; "abc" begins at 4, which the cut further down
  // uses as its start.
  SendMessageA(from, EM_SETSEL, 0, 4);
  SendMessageA(from, WM_COPY, 0, 0);
  EXPECT_EQ(plat::clipboard_text(), "复制");
  SetFocus(to);
  pump();
  dt::key_down(VK_CONTROL);
  // Ctrl goes down in a separate pump, and stays down until V has been handled, so the key is
  // taken as a paste and not as a letter.
  pump();
  dt::key_press('V');
  pump();
  dt::key_up(VK_CONTROL);
  pump();
  EXPECT_EQ(text_of(to), "复制");
  // Ctrl+X takes the selection out.
  SetFocus(from);
  SendMessageA(from, EM_SETSEL, 4, -1);
  dt::key_down(VK_CONTROL);
  pump();
  dt::key_press('X');
  pump();
  dt::key_up(VK_CONTROL);
  pump();
  EXPECT_EQ(text_of(from), "复制");
  EXPECT_EQ(plat::clipboard_text(), "abc");
}

TEST_F(ControlsUi, MultiLineEditCountsAndReadsItsLines)
{
  HWND edit = child("Edit", "", WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN, 10, 10, 200, 80, 106);
  SetWindowTextA(edit, "第一行\r\nsecond\r\n3");
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
  // The second line starts at byte 8: three characters of two bytes make 6, and the line break
  // adds 2.
  EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 1, 0), 8);
  char line[16] = {};
  *reinterpret_cast<WORD*>(line) = sizeof(line);
  // EM_GETLINE reads the buffer's size from its first WORD, so that has to be written before the
  // call. The copied line carries no terminator of its own, which is why the string is built with
  // the length 6.
  EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 6);
  EXPECT_EQ(std::string(line, 6), "second");
  RECT rect = {2, 5, 150, 60};
  SendMessageA(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect));
  RECT got{};
  SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.top, 5);
  EXPECT_EQ(got.right, 150);
}

TEST_F(ControlsUi, ComboDropDownListOpensAsAPopupAndAClickSelects)
{
  // For a combo box the height of 200 includes the room for the opened list; the closed window is
  // much lower.
  HWND combo = child("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 200, 209);
  const char* amounts[] = {"100", "500", "1000"};
  for (int i = 0; i < 3; ++i) {
    int at = int(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(amounts[i])));
    // The data goes to the index that CB_ADDSTRING returned. Without CBS_SORT this is the order of
    // adding, so "500" at index 1 carries 1001.
    SendMessageA(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(1000 + i));
  }
  RECT rc;
  GetWindowRect(combo, &rc);
  EXPECT_LT(rc.bottom - rc.top, 60);  // the window is the field; the rest was the list's room
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  // A start index of -1 searches from the first item on.
  EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("500")), 1);
  pump();
  dt::click(centre(combo));
  pump();
  HWND list = plat::combo_list_window(combo);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_NE(GetWindowLongA(list, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_TRUE(g_log.has(209, CBN_DROPDOWN));
  // The item rectangle is in the list's client coordinates, and the list is a window apart from
  // the combo, so the conversion must go through the list.
  RECT item{};
  SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  POINT at = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(list, &at);
  dt::mouse_move(at);
  dt::click(at);
  pump();
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 1001);
  EXPECT_TRUE(g_log.has(209, CBN_SELCHANGE));
  EXPECT_TRUE(g_log.has(209, CBN_CLOSEUP));
  EXPECT_EQ(text_of(combo), "500");
  char text[8] = {};
  // The returned length of 4 leaves out the terminator, which still needs its own byte in the
  // buffer.
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 4);
  EXPECT_STREQ(text, "1000");
  // A click outside the open list closes it without a change.
  g_log.commands.clear();
  dt::click(centre(combo));
  pump();
  ASSERT_TRUE(IsWindowVisible(list));
  // This point lies in the parent but clear of the combo and its list, which start at 110,110 and
  // take at most 150 x 200 pixels.
  dt::click({450, 450});
  pump();
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(g_log.has(209, CBN_SELCHANGE));
}

TEST_F(ControlsUi, ComboDropDownKeepsAnEditWithItsLimit)
{
  HWND combo = child("ComboBox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 10, 10, 150, 200, 1);
  // Four bytes hold 中文 exactly, so the third character typed below is dropped.
  SendMessageA(combo, CB_LIMITTEXT, 4, 0);
  SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("你好"));
  // A CBS_DROPDOWN combo keeps its text in a child edit. The focus and the keys go to that child,
  // while the notification arrives under the combo's id.
  HWND edit = GetWindow(combo, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  pump();
  dt::text("中文字");
  pump();
  EXPECT_EQ(text_of(combo), "中文");
  EXPECT_TRUE(g_log.has(1, CBN_EDITCHANGE));
  // Choosing an item by message replaces the typed text in the edit with the item's.
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(text_of(combo), "你好");
}

TEST_F(ControlsUi, ListBoxSelectsByClickAndReportsDoubleClicks)
{
  HWND list = child("ListBox", "", LBS_NOTIFY | WS_BORDER, 10, 10, 150, 120, 300);
  // Without LBS_SORT the items stay in this order, so index 2 is 丙.
  for (const char* s : {"乙", "甲", "丙"})
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  pump();
  RECT item{};
  SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  POINT at = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(list, &at);
  // The first press of a double click already selects, so this one gesture must give both
  // LBN_SELCHANGE and LBN_DBLCLK.
  dt::double_click(at);
  pump();
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(g_log.has(300, LBN_SELCHANGE));
  EXPECT_TRUE(g_log.has(300, LBN_DBLCLK));
}

TEST_F(ControlsUi, ScrollBarControlsKeepTheirValuesAndReportArrows)
{
  HWND bar = child("ScrollBar", "", SBS_VERT, 400, 10, 16, 200, 400);
  // The range is 0 to 99 with a page of 10 and a wanted position of 95, so the last valid position
  // is 99 - 10 + 1 = 90.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 90);  // the position stops at max - page + 1
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90);
  SetScrollPos(bar, SB_CTL, 20, TRUE);
  pump();
  // The parent's origin plus the bar's offset, then 8 pixels across for the middle of the 16-pixel
  // width and 3 down to land on the top arrow.
  dt::click({400 + 100 + 8, 10 + 100 + 3});
  pump();
  // The parent gets WM_VSCROLL; the default handling does nothing, so check the bar only kept
  // its value and the window bars of a plain window keep theirs too.
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);
  SetScrollRange(parent, SB_VERT, 0, 50, FALSE);
  // No page is set for this bar, so 70 is held at the maximum of 50.
  SetScrollPos(parent, SB_VERT, 70, FALSE);
  EXPECT_EQ(GetScrollPos(parent, SB_VERT), 50);
}

TEST_F(ControlsUi, PopupMenuReturnsTheOwnerDrawnItemChosenByTheMouse)
{
  HMENU menu = CreatePopupMenu();
  // For an owner-drawn item the last argument is no string but a value handed back as itemData
  // when the item is measured and drawn.
  AppendMenuA(menu, MF_OWNERDRAW, 201, reinterpret_cast<LPCSTR>(uintptr_t(0xA1)));
  AppendMenuA(menu, MF_OWNERDRAW | MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_OWNERDRAW, 202, reinterpret_cast<LPCSTR>(uintptr_t(0xA2)));
  AppendMenuA(menu, MF_OWNERDRAW | MF_GRAYED, 203, reinterpret_cast<LPCSTR>(uintptr_t(0xA3)));
  g_log.on_measure = [](LPMEASUREITEMSTRUCT mis) {
    EXPECT_EQ(mis->CtlType, UINT(ODT_MENU));
    mis->itemWidth = 90;
    // The separator was added with null data, so it gets the 6-pixel height and the other rows 20.
    // The click position in the timer callback is built from these heights.
    mis->itemHeight = mis->itemData ? 20 : 6;
  };
  // TrackPopupMenu doesn't return until the menu closes, so the click has to come from a timer
  // served by the menu's own loop. The timer is killed first so that it fires once.
  g_log.on_timer = [&](UINT_PTR id) {
    KillTimer(parent, id);
    HWND popup = plat::tracked_popup_menu_window();
    ASSERT_NE(popup, nullptr);
    POINT at = {45, 20 + 6 + 10};  // the middle of the third row
    ClientToScreen(popup, &at);
    dt::mouse_move(at);
    dt::click(at);
  };
  SetTimer(parent, 77, 10, nullptr);
  UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, 200, 150, 0, parent, nullptr));
  EXPECT_EQ(chosen, 202u);
  EXPECT_FALSE(g_log.has(202, 0));  // TPM_RETURNCMD: no WM_COMMAND
  // The menu is drawn several times as the mouse moves, so the loop looks for one drawing with the
  // wanted state and doesn't depend on their number or order.
  bool drew_selected = false, drew_grayed = false;
  for (const auto& d : g_log.draws) {
    EXPECT_EQ(d.CtlType, UINT(ODT_MENU));
    if (d.itemID == 202 && (d.itemState & ODS_SELECTED) && d.itemData == 0xA2)
      drew_selected = true;
    if (d.itemID == 203 && (d.itemState & ODS_GRAYED))
      drew_grayed = true;
  }
  EXPECT_TRUE(drew_selected);
  EXPECT_TRUE(drew_grayed);
  EXPECT_EQ(plat::tracked_popup_menu_window(), nullptr);
  DestroyMenu(menu);
}

TEST_F(ControlsUi, PopupMenuDismissedByEscAnswersZeroAndAClickOutsideToo)
{
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 301, "还原");
  AppendMenuA(menu, MF_STRING, 302, "关闭\tAlt+F4");
  g_log.on_timer = [&](UINT_PTR id) {
    KillTimer(parent, id);
    dt::key_press(VK_ESCAPE);
  };
  SetTimer(parent, 78, 10, nullptr);
  // With TPM_RETURNCMD, zero means that nothing was chosen; this is why the items have ids other
  // than zero.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 300, 300, 0, parent, nullptr), 0);
  g_log.on_timer = [&](UINT_PTR id) {
    KillTimer(parent, id);
    // This point is outside both the parent and the menu, so it can only dismiss.
    dt::click({20, 20});
  };
  SetTimer(parent, 79, 10, nullptr);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, parent, nullptr), 0);
  // Without TPM_RETURNCMD the keyboard choice comes as WM_COMMAND.
  g_log.on_timer = [&](UINT_PTR id) {
    KillTimer(parent, id);
    // The first Down selects the first item, 301, and the second moves on to 302, which Return
    // then chooses.
    dt::key_press(VK_DOWN);
    dt::key_press(VK_DOWN);
    dt::key_press(VK_RETURN);
  };
  SetTimer(parent, 80, 10, nullptr);
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_CENTERALIGN, 300, 300, 0, parent, nullptr));
  // The command may still be in the queue when the call returns, so it is pumped before the log is
  // checked.
  pump();
  EXPECT_TRUE(g_log.has(302, 0));
  DestroyMenu(menu);
}

namespace {

// A dialog in the layout of a small settings box: a static, an edit, OK (default) and Cancel.
std::vector<uint8_t> sample_dialog(DWORD extra_style = 0)
{
  // The order of the controls is also their Tab order: edit, OK, Cancel. The style has no
  // WS_VISIBLE, so a dialog made with CreateDialogIndirectParamA stays hidden until it is shown.
  return testutil::dialog_template_ex(
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | extra_style, 10, 10, 183, 88, "请求退出", 9, "宋体",
      {{WS_CHILD | WS_VISIBLE, 14, 6, 158, 20, 0xFFFF, 0x82, "", "理由"},
       {WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 13, 30, 161, 14, 1036, 0x81, "", ""},
       {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 66, 67, 50, 14, IDOK, 0x80, "", "强行退出"},
       {WS_CHILD | WS_VISIBLE | WS_TABSTOP, 124, 67, 50, 14, IDCANCEL, 0x80, "", "继续游戏"}});
}

// Steps run one per timer tick inside the modal loop. The struct is global and isn't cleared after
// the run, so a test can read what was recorded once the dialog has closed.
struct DialogScript {
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
  std::vector<HWND> focus_seen;
  HWND owner = nullptr;
  bool owner_disabled_in_init = false;
};
DialogScript g_script;

INT_PTR CALLBACK scripted_dialog(HWND dialog, UINT msg, WPARAM wp, LPARAM)
{
  switch (msg) {
  case WM_INITDIALOG:
    // Must be sampled here: the owner has to be disabled already when the dialog initialises,
    // which can't be seen after the call returns.
    g_script.owner_disabled_in_init = g_script.owner && !IsWindowEnabled(g_script.owner);
    // The timer keeps repeating and goes away with the dialog. The gap between ticks lets the
    // dialog handle the input of one step before the next step looks at the result.
    SetTimer(dialog, 1, 10, nullptr);
    return TRUE;
  case WM_TIMER:
    // The index moves on before the step is called, so a tick that arrives while a step is still
    // running can't start that step again. When the steps run out the dialog stays open until
    // something ends it.
    if (g_script.next < g_script.steps.size())
      g_script.steps[g_script.next++](dialog);
    return TRUE;
  case WM_COMMAND:
    if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)
      EndDialog(dialog, LOWORD(wp));
    return TRUE;
  default:
    return FALSE;
  }
}

// Blocks until the dialog ends and returns the value given to EndDialog. The steps must therefore
// lead to an end, by a command, a key or their own EndDialog call, or something outside must end
// it.
INT_PTR run_script(HWND owner, std::vector<std::function<void(HWND)>> steps, DWORD extra_style = 0)
{
  g_script = DialogScript{};
  g_script.steps = std::move(steps);
  g_script.owner = owner;
  auto bytes = sample_dialog(extra_style);
  return DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner, scripted_dialog, 0);
}

}  // namespace

TEST_F(ControlsUi, DialogFromATemplatePlacesItsControlsInDialogUnitsOfItsFont)
{
  auto bytes = sample_dialog();
  HWND dialog =
      CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  HWND edit = GetDlgItem(dialog, 1036);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(GetDlgItem(dialog, IDOK), nullptr);
  ASSERT_NE(GetDlgItem(dialog, IDCANCEL), nullptr);
  char cls[16];
  GetClassNameA(dialog, cls, sizeof(cls));
  EXPECT_STREQ(cls, "#32770");
  // 9-point 宋体 has the base units 6 x 12, as on Windows.
  const int bx = 6, by = 12;
  RECT units = {13, 30, 13 + 161, 30 + 14};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  // 13 x 6 / 4 is 19.5, which MulDiv rounds to 20; the bottom is 44 x 12 / 8 = 66.
  EXPECT_EQ(units.left, MulDiv(13, bx, 4));
  EXPECT_EQ(units.bottom, MulDiv(44, by, 8));
  RECT placed;
  GetWindowRect(edit, &placed);
  // Two points make up the rectangle, mapped from the screen to the dialog's client area, where
  // template positions are counted.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.left, units.left);
  EXPECT_EQ(placed.top, units.top);
  // 161 x 6 / 4 = 241.5 rounds to 242. Taking the converted right edge, 174 x 6 / 4 = 261, less
  // the left edge of 20 would give 241, one pixel short.
  EXPECT_EQ(placed.right - placed.left, MulDiv(161, bx, 4));  // the width converts on its own
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, MulDiv(183, bx, 4));
  // Every control got the dialog's font.
  EXPECT_EQ(SendMessageA(edit, WM_GETFONT, 0, 0), SendMessageA(dialog, WM_GETFONT, 0, 0));
  EXPECT_EQ(HIWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), DC_HASDEFID);
  EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);
  SetDlgItemInt(dialog, 1036, UINT(-25), TRUE);
  BOOL ok = FALSE;
  EXPECT_EQ(int(GetDlgItemInt(dialog, 1036, &ok, TRUE)), -25);
  EXPECT_TRUE(ok);
  // Read as unsigned, the text "-25" isn't a number, so the success flag must turn false.
  GetDlgItemInt(dialog, 1036, &ok, FALSE);
  EXPECT_FALSE(ok);
  DestroyWindow(dialog);
}

TEST_F(ControlsUi, TemplatesComeOutAtTheirWindowsPixelSize)
{
  struct Case {
    uint16_t points;
    const char* face;
    int width, height;  // of the client area for 200 x 100 units
  };
  // The sizes follow from the base units of the font: 6 x 12 gives 200 x 6 / 4 = 300 and 100 x 12
  // / 8 = 150. A width of 350 means a base of 7, and a height of 163 is 100 x 13 / 8 = 162.5
  // rounded up.
  const Case cases[] = {
      {9, "宋体", 300, 150},         {9, "新宋体", 300, 150}, {10, "宋体", 350, 163},
      {8, "MS Shell Dlg", 300, 163}, {8, "Tahoma", 300, 163},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    auto bytes = testutil::dialog_template_ex(WS_POPUP, 0, 0, 200, 100, "", c.points, c.face,
                                              {{WS_CHILD | WS_VISIBLE, 4, 8, 50, 14, IDOK, 0x80, "", "OK"}});
    HWND dialog =
        CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, c.width);
    EXPECT_EQ(client.bottom, c.height);
    DestroyWindow(dialog);
  }
  // A 50 x 14 push button in 9-point 宋体 is 75 x 21 pixels.
  auto bytes = sample_dialog();
  HWND dialog =
      CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  RECT ok;
  GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
  EXPECT_EQ(ok.right - ok.left, 75);
  EXPECT_EQ(ok.bottom - ok.top, 21);
  // The template is hidden, so the dialog must be shown and painted before its pixels are read.
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(dialog, &shown));
  EXPECT_TRUE(dt::write_png(shown, g_runtime_dir.path() + "/sample_dialog.png"));
  DestroyWindow(dialog);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));  // the system font's
}

TEST_F(ControlsUi, ASystemModalDialogStaysOnTop)
{
  // The plain dialog is the counter-check: the topmost style must come from DS_SYSMODAL and not be
  // there anyway.
  for (DWORD extra : {DWORD(0), DWORD(DS_SYSMODAL)}) {
    auto bytes = sample_dialog(extra);
    HWND dialog =
        CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ((GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, extra != 0);
    DestroyWindow(dialog);
  }
}

TEST_F(ControlsUi, MalformedDialogTemplatesFailWithoutADialog)
{
  auto bytes = sample_dialog();
  // Half the bytes still hold the start of a template, but the control list is cut off before its
  // end.
  bytes.resize(bytes.size() / 2);
  // Static storage keeps the bytes in place after the test, because the registration is given a
  // pointer and a size and isn't undone here.
  static std::vector<uint8_t> cut;
  cut = bytes;
  plat::register_resource(RT_DIALOG, MAKEINTRESOURCE(902), cut.data(), cut.size());
  EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCE(902), parent, nullptr, 0), nullptr);
  // Nothing is registered under 903 here. A modal call reports failure as -1, and the owner must
  // not be left disabled by it.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(903), parent, nullptr, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(ControlsUi, EnterGivesTheDefaultButtonAndEscGivesCancel)
{
  // The edit has the focus at this point, so Enter reaches the default button through the dialog's
  // key handling and not through a focused button.
  EXPECT_EQ(run_script(parent, {[](HWND) { dt::key_press(VK_RETURN); }}), IDOK);
  EXPECT_EQ(run_script(parent, {[](HWND) { dt::key_press(VK_ESCAPE); }}), IDCANCEL);
  // The close box's WM_CLOSE is IDCANCEL too.
  EXPECT_EQ(run_script(parent, {[](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }}), IDCANCEL);
  // Enter on a focused push button presses that button.
  EXPECT_EQ(
      run_script(parent, {[](HWND d) { SetFocus(GetDlgItem(d, IDCANCEL)); }, [](HWND) { dt::key_press(VK_RETURN); }}),
      IDCANCEL);
}

TEST_F(ControlsUi, TabMovesTheFocusInTemplateOrder)
{
  auto record = [](HWND) { g_script.focus_seen.push_back(GetFocus()); };
  HWND edit = nullptr, ok = nullptr, cancel = nullptr;
  // A step records the focus left by the previous step and then sends the next key. The third Tab
  // wraps from Cancel to the edit, and Shift+Tab wraps back, giving edit, OK, Cancel, edit,
  // Cancel.
  INT_PTR result = run_script(parent, {[&](HWND d) {
                                         edit = GetDlgItem(d, 1036);
                                         ok = GetDlgItem(d, IDOK);
                                         cancel = GetDlgItem(d, IDCANCEL);
                                         record(d);
                                         dt::key_press(VK_TAB);
                                       },
                                       [&](HWND d) {
                                         record(d);
                                         dt::key_press(VK_TAB);
                                       },
                                       [&](HWND d) {
                                         record(d);
                                         dt::key_press(VK_TAB);
                                       },
                                       [&](HWND d) {
                                         record(d);
                                         dt::key_down(VK_SHIFT);
                                         dt::key_press(VK_TAB);
                                         dt::key_up(VK_SHIFT);
                                       },
                                       [&](HWND d) {
                                         record(d);
                                         // The value 5 is neither IDOK nor IDCANCEL, so the result
                                         // proves that the run got to its last step.
                                         EndDialog(d, 5);
                                       }});
  EXPECT_EQ(result, 5);
  std::vector<HWND> expected = {edit, ok, cancel, edit, cancel};
  EXPECT_EQ(g_script.focus_seen, expected);
}

// A dialog made hidden and shown afterwards (the class library's modal dialogs run so): the first
// tab stop has the focus from WM_INITDIALOG on, so what the user types lands in it and Enter is the
// default button's.
TEST_F(ControlsUi, AHiddenDialogGivesItsFirstTabStopTheFocusForTheKeysTypedOnceShown)
{
  auto bytes = sample_dialog();
  HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), parent,
                                      forwarding_dialog, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(IsWindowVisible(d));
  HWND edit = GetDlgItem(d, 1036);
  EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), edit);
  EXPECT_EQ(GetFocus(), edit);
  ShowWindow(d, SW_SHOW);
  pump();
  dt::text("4711");
  dt::key_press(VK_RETURN);
  // A modeless dialog needs IsDialogMessageA in the loop to turn Enter into the default button's
  // command; what it doesn't take is dispatched as usual. The loop stops once the command is
  // logged, or after 20 rounds so that a failure can't hang the test.
  for (int i = 0; i < 20 && !g_log.has(IDOK, BN_CLICKED); i++) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(d, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
  }
  EXPECT_EQ(text_of(edit), "4711");
  EXPECT_TRUE(g_log.has(IDOK, BN_CLICKED));
  // A control hidden or disabled by its own style is no tab stop.
  ShowWindow(edit, SW_HIDE);
  EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), GetDlgItem(d, IDOK));
  EnableWindow(GetDlgItem(d, IDOK), FALSE);
  EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), GetDlgItem(d, IDCANCEL));
  DestroyWindow(d);
}

TEST_F(ControlsUi, AModalDialogDisablesItsOwnerAndKeepsTheThreadRunning)
{
  // A window outside the owner and dialog pair, used to show that the modal loop serves the whole
  // thread and not just the dialog.
  HWND other = CreateWindowExA(0, "ControlsTestParent", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  HWND dialog_seen = nullptr;
  bool owner_disabled_while_running = false;
  g_log.on_timer = [&](UINT_PTR id) {
    if (id != 55)
      return;
    owner_disabled_while_running = !IsWindowEnabled(parent);
    // Three ticks on the disabled parent, the posted message and a known dialog handle are all
    // required before the dialog is ended, so a result of 77 shows that both kinds of message came
    // through while it ran.
    int mine = 0;
    for (UINT t : g_log.timers)
      mine += t == 55;
    if (mine >= 3 && g_log.posts == 1 && dialog_seen)
      EndDialog(dialog_seen, 77);
  };
  SetTimer(parent, 55, 10, nullptr);
  PostMessageA(other, WM_APP + 7, 0, 0);
  // The single step only hands out the handle; the parent's timer callback ends the dialog.
  INT_PTR result = run_script(parent, {[&](HWND d) { dialog_seen = d; }});
  KillTimer(parent, 55);
  EXPECT_EQ(result, 77);
  EXPECT_TRUE(g_script.owner_disabled_in_init);
  EXPECT_TRUE(owner_disabled_while_running);
  EXPECT_EQ(g_log.posts, 1);
  EXPECT_TRUE(IsWindowEnabled(parent));
  EXPECT_FALSE(IsWindow(dialog_seen));
  DestroyWindow(other);
}

TEST_F(ControlsUi, MessageBoxWithAScriptedAnswerReturnsItAndLogsTheText)
{
  // The answer is queued before the call, so the box returns without any input or timer.
  plat::set_message_box_answer(IDNO);
  EXPECT_EQ(MessageBoxA(parent, "确定要从【房间】划出【100两】银子到保险箱?", "房间", MB_YESNO | MB_ICONQUESTION),
            IDNO);
  auto log = plat::message_box_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "确定要从【房间】划出【100两】银子到保险箱?");
  EXPECT_EQ(log[0].caption, "房间");
  EXPECT_EQ(log[0].answer, IDNO);
  EXPECT_EQ(log[0].owner, parent);
  EXPECT_TRUE(IsWindowEnabled(parent));
  // The environment answers every box when nothing is queued.
  setenv("VRAK_MESSAGEBOX_ANSWER", "cancel", 1);
  // With a null caption the box uses the default title, 错误, which the log entry below shows.
  EXPECT_EQ(MessageBoxA(nullptr, "无主", nullptr, MB_OKCANCEL), IDCANCEL);
  // Taken away again so that later boxes in this process wait for real input.
  unsetenv("VRAK_MESSAGEBOX_ANSWER");
  log = plat::message_box_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].caption, "错误");
}

TEST_F(ControlsUi, MessageBoxAnswersTheKeysOfTheUser)
{
  // Enter presses the default button, MB_DEFBUTTON2 makes it the second.
  g_log.on_timer = [&](UINT_PTR id) {
    KillTimer(parent, id);
    dt::key_press(VK_RETURN);
  };
  // The callback kills whichever timer called it, so the one callback serves both this box and the
  // next one with timer 61.
  SetTimer(parent, 60, 20, nullptr);
  EXPECT_EQ(MessageBoxA(parent, "请输入银子数额。", "房间", MB_OKCANCEL | MB_ICONINFORMATION), IDOK);
  SetTimer(parent, 61, 20, nullptr);
  EXPECT_EQ(MessageBoxA(parent, "第二个", "房间", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  // Esc on an OK box answers OK; on a yes/no box it does nothing, so the script's Enter decides.
  g_log.on_timer = [&](UINT_PTR id) {
    KillTimer(parent, id);
    dt::key_press(VK_ESCAPE);
    dt::key_press(VK_RETURN);
  };
  SetTimer(parent, 62, 20, nullptr);
  // Had Esc closed the box, Enter would have come too late and the answer couldn't be IDYES, which
  // is the default button's.
  EXPECT_EQ(MessageBoxA(parent, "是否", "房间", MB_YESNO), IDYES);
  auto log = plat::message_box_log();
  // Boxes answered by keys are logged as well as scripted ones, and SetUp cleared the log, so the
  // three from this test are all it holds.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].text, "第二个");
}
