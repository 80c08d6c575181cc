// The safe-box dialogs against vrak-server itself: a take that answers the protect-password
// challenge (the answer typed as the user computes it), a take the server answers with "no
// challenge", a deposit refused for a new user's gift, the remembered amounts in the game's ini;
// and the challenge dialog's and the keypad's pictures and arithmetic.
#include <gtest/gtest.h>

#include <functional>

#include "PanesTestApp.h"
#include "e2e/ServerPeers.h"
#include "framework/CProtectPwdDlg.h"
#include "framework/CSafeBoxDlg.h"
#include "framework/app/TestFolders.h"
#include "framework/protocol/RequestBodies.h"
#include "net/COskSocket.h"
#include "plat/controls.h"
#include "res/resource.h"

namespace dt = plat::display_test;
using testutil::app;

namespace {

// What the "user" does while a dialog runs modally: steps driven by a timer of the main window,
// each given the dialogs it finds by caption; a step answers true when it is done.
using Step = std::function<bool()>;
// Globals, because a timer callback takes no pointer to its caller's data. g_step is the index of
// the step to try next; it stays put while that step answers false, so a step whose dialog is not
// up yet is tried again on the next tick.
std::vector<Step> g_steps;
size_t g_step = 0;

// Runs at most one step per tick, so the dialog can handle what a step posted to it before the
// next step looks.
void CALLBACK run_steps(HWND, UINT, UINT_PTR, DWORD)
{
  // A step that pumps (a picture taken) must not run the steps again inside itself.
  static bool s_running = false;
  if (s_running)
    return;
  s_running = true;
  // The bound matters because the timer goes on ticking after the last step until the dialog has
  // ended.
  if (g_step < g_steps.size() && g_steps[g_step]())
    g_step++;
  s_running = false;
}

// Looks by caption with any window class. NULL means the dialog is not there yet or is gone, which
// the steps take as "try again".
HWND find_dialog(const char* caption) { return ::FindWindowA(NULL, caption); }

class SafeBox : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_folders.write_hall_ini();
    std::string ini = m_folders.host("server.ini");
    // The two users differ in what the server does with them. 1001 has a protect password, so a
    // take is challenged; 1002 has none, but must keep 9000 of his 10000, which leaves 1000 that
    // he may deposit.
    testutil::write_file(ini,
                         "[User1001]\r\nName=张三\r\nSilver=10000\r\nSafeBox=50000\r\nProtectPassword=1234567890\r\n"
                         "[User1002]\r\nName=李四\r\nSilver=10000\r\nSafeBox=50000\r\nGiftKeep=9000\r\n");
    ASSERT_TRUE(m_server.Start({"--ini", ini, "--robots", "off", "--room", "7", "--quiet"})) << m_server.error();
    // The log belongs to the process, not to the fixture; emptied here so that the counts of boxes
    // in a test start at zero.
    plat::clear_message_box_log();
    RegisterSocketWindowClass();
  }
  void TearDown() override
  {
    m_conn.Disconnect();
    // The app outlives the fixture and m_conn does not, so the pointer must not stay behind.
    app().m_pConnection = nullptr;
    plat::clear_message_box_answers();
    // The steps hold references to locals of the finished test body.
    g_steps.clear();
  }
  // The own user at table 5, chair 2, entered on the server.
  void Enter(int userId, const char* name)
  {
    // Must return void, since the ASSERT macros below leave the function with a plain return. The
    // 10000 given to Seat is the Silver of both users in the server's ini.
    app().Reset();
    app().Seat(2, userId, name, 10000);
    app().SetUserIdForTest(userId);
    app().m_pConnection = &m_conn;
    m_conn.InitCodec();
    int reason = 0;
    ASSERT_TRUE(m_conn.Connect("", "127.0.0.1", m_server.port(), &reason));
    CString error;
    ASSERT_TRUE(m_conn.EnterGame(error)) << (LPCTSTR)error;
  }
  // DoModal does not return until the dialog ends, so the steps have to come from a timer that
  // fires inside its message loop. The timer sits on the main window because the dialog has no
  // window yet when it is set.
  INT_PTR RunModal(CDialog& dlg, std::vector<Step> steps)
  {
    g_steps = std::move(steps);
    g_step = 0;
    ::SetTimer(m_main.wnd().m_hWnd, 21, 20, run_steps);
    INT_PTR result = dlg.DoModal();
    ::KillTimer(m_main.wnd().m_hWnd, 21);
    // Catches a dialog that ended early, before the later steps had their turn.
    EXPECT_EQ(g_step, g_steps.size()) << "every step ran";
    return result;
  }
  // Hands over the texts of the boxes so far, oldest first, and empties the log, so a second call
  // answers only newer ones.
  std::vector<std::string> boxes()
  {
    std::vector<std::string> texts;
    for (auto& b : plat::message_box_log())
      texts.push_back(b.text);
    plat::clear_message_box_log();
    return texts;
  }
  // Reads one list of amounts as the ini holds it, each amount followed by a bar. A missing key
  // reads as an empty string.
  std::string remembered(const char* key)
  {
    char text[512] = {};
    ::GetPrivateProfileStringA("DEPOSIT", key, "", text, sizeof text, app().GetGameIniPath());
    return text;
  }

  // Declared first and so destroyed last: the folder with the server's ini outlives the server
  // process and the connection.
  testutil::TestFolders m_folders;
  testutil::MainWindow m_main{600, 400};
  testutil::ServerProcess m_server;
  CGameConnection m_conn{nullptr, 0, 0, 0};
};

// Types the amount into the dialog of that caption and presses OK.
Step type_amount(const char* caption, UINT combo, const char* amount)
{
  // Captures by value, since the step runs after type_amount has returned. OK is posted, not sent:
  // a sent one would be handled inside the step, and a box or dialog opened by it would wait for
  // steps that run_steps holds back meanwhile.
  return [=] {
    HWND dlg = find_dialog(caption);
    if (!dlg)
      return false;
    ::SetDlgItemTextA(dlg, (int)combo, amount);
    ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    return true;
  };
}

TEST_F(SafeBox, ATakeAnswersTheChallengeAndIsRemembered)
{
  Enter(1001, "张三");
  // Sixteen amounts kept already: the oldest gives way.
  std::string sixteen;
  // Writes "10|20|" and so on up to "160|".
  for (int i = 1; i <= 16; i++)
    sixteen += std::to_string(i * 10) + "|";
  ::WritePrivateProfileStringA("DEPOSIT", "Take", sixteen.c_str(), app().GetGameIniPath());

  CSafeBoxTakeDlg take(&m_main.wnd());
  take.SetGameName("新手房");
  int challenge = 0;
  // Queued before the dialog runs, because the box comes up inside DoModal, where the test body
  // cannot answer it.
  plat::push_message_box_answer(IDOK);
  INT_PTR result = RunModal(take, {
                                      [&] {
                                        HWND dlg = find_dialog("划拨到游戏");
                                        if (!dlg)
                                          return false;
                                        testutil::snapshot(dlg, "safebox-take");
                                        EXPECT_EQ(::SendDlgItemMessageA(dlg, IDC_TAKE_AMOUNT, CB_GETCOUNT, 0, 0), 16);
                                        return true;
                                      },
                                      type_amount("划拨到游戏", IDC_TAKE_AMOUNT, "1500"),
                                      [&] {
                                        HWND pwd = find_dialog("保护密码计算结果");
                                        if (!pwd)
                                          return false;
                                        // The challenge differs from what the test could know
                                        // beforehand, so it is read from the dialog object behind
                                        // the window. While that object cannot be found, the step
                                        // waits for another tick.
                                        auto* dlg = dynamic_cast<CProtectPwdDlg*>(CWnd::FromHandlePermanent(pwd));
                                        if (!dlg)
                                          return false;
                                        challenge = dlg->m_nChallenge;
                                        ::InvalidateRect(pwd, NULL, TRUE);
                                        testutil::snapshot(pwd, "protect-pwd");
                                        // The user computes the answer from the protect password and the challenge.
                                        int answer = SafeBoxAnswer("1234567890", challenge);
                                        ::SetDlgItemTextA(pwd, IDC_PWD_ANSWER, std::to_string(answer).c_str());
                                        char shown[32] = {};
                                        ::GetDlgItemTextA(pwd, IDC_PWD_ANSWER, shown, sizeof shown);
                                        EXPECT_STREQ(shown, "") << "the answer edit gives its text to nobody";
                                        ::PostMessageA(pwd, WM_COMMAND, IDOK, 0);
                                        return true;
                                      },
                                  });
  EXPECT_EQ(result, IDOK);
  // The smallest number of eight digits, so both halves of the challenge have four. A value still
  // at 0 would mean that the step never read one.
  EXPECT_GE(challenge, 10000000);
  auto texts = boxes();
  // Fatal, since texts[0] below needs an entry.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "银子已经成功划入 新手房");
  std::string expected;
  // Starts at 2 because the 10 has been dropped: 20 to 160 are fifteen amounts, and 1500 is the
  // sixteenth.
  for (int i = 2; i <= 16; i++)
    expected += std::to_string(i * 10) + "|";
  EXPECT_EQ(remembered("Take"), expected + "1500|") << "17 amounts keep the last 16";

  // Asks the server again for its own balances instead of relying on the dialog: 48500 in the box
  // and 11500 in the game.
  SafeBoxInfo info = {};
  CString error;
  ASSERT_TRUE(m_conn.OpenSafeBox(error, &info));
  EXPECT_EQ(info.nSafeBoxSilver, 50000 - 1500);
  EXPECT_EQ(info.nGameSilver, 10000 + 1500);
}

TEST_F(SafeBox, ATakeWithoutAChallengeGoesStraightToTheTakeAndAKnownAmountChangesNothing)
{
  Enter(1002, "李四");
  ::WritePrivateProfileStringA("DEPOSIT", "Take", "700|", app().GetGameIniPath());
  CSafeBoxTakeDlg take(&m_main.wnd());
  take.SetGameName("新手房");
  take.SetPresetAmount(700);
  plat::push_message_box_answer(IDOK);
  // One step is enough here. Were a challenge dialog to open, no step would answer it.
  INT_PTR result = RunModal(take, {[] {
                              HWND dlg = find_dialog("划拨到游戏");
                              if (!dlg)
                                return false;
                              char text[16] = {};
                              ::GetDlgItemTextA(dlg, IDC_TAKE_AMOUNT, text, sizeof text);
                              EXPECT_STREQ(text, "700") << "the preset amount";
                              ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
                              return true;
                            }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(find_dialog("保护密码计算结果"), (HWND)NULL);
  EXPECT_EQ(boxes(), std::vector<std::string>{"银子已经成功划入 新手房"});
  // 700 was in the list already, so it is not added a second time.
  EXPECT_EQ(remembered("Take"), "700|");
}

TEST_F(SafeBox, ADepositRefusedForAGiftShowsTheAmountThatMayLeave)
{
  Enter(1002, "李四");
  CSafeBoxSaveDlg save(&m_main.wnd());
  save.SetGameName("新手房");
  plat::push_message_box_answer(IDOK);  // no amount
  plat::push_message_box_answer(IDOK);  // the confirmation
  plat::push_message_box_answer(IDOK);  // the refusal
  std::string shown;
  // The first OK finds no number in "abc", and the dialog stays for the second. 5000 then brings
  // the confirmation and the refusal.
  INT_PTR result = RunModal(save, {
                                      type_amount("存入保险箱", IDC_SAVE_AMOUNT, "abc"),
                                      type_amount("存入保险箱", IDC_SAVE_AMOUNT, "5000"),
                                      [&] {
                                        HWND dlg = find_dialog("存入保险箱");
                                        // The third box is the refusal. Read any earlier, the edit
                                        // could still hold the typed 5000.
                                        if (!dlg || plat::message_box_log().size() < 3)
                                          return false;
                                        char text[16] = {};
                                        ::GetDlgItemTextA(dlg, IDC_SAVE_AMOUNT, text, sizeof text);
                                        shown = text;
                                        testutil::snapshot(dlg, "safebox-save");
                                        ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
                                        return true;
                                      },
                                  });
  EXPECT_EQ(result, IDCANCEL) << "a refused deposit keeps the dialog open";
  auto texts = boxes();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "请输入银子数额。");
  EXPECT_EQ(texts[1], "确定要从【新手房】划出【5000两】银子到保险箱?");
  EXPECT_EQ(texts[2], "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出1000两。(至少保留9000两)");
  // 10000 silver less the 9000 to be kept: the dialog has replaced the typed 5000 by the amount
  // that may leave.
  EXPECT_EQ(shown, "1000");
  // A refused amount is not remembered.
  EXPECT_EQ(remembered("Save"), "");
}

TEST(ProtectPwd, TheChallengeIsDrawnAsFourDigitsAPlusAndFourDigits)
{
  testutil::MainWindow main(400, 300);
  CProtectPwdDlg dlg(&main.wnd());
  dlg.SetChallenge(1234);  // below 10000: four zeros before the plus
  // Static, because a lambda used as a timer callback can capture nothing. The -1 fails both
  // checks at the end if the callback never gets to measure.
  static int s_ink_first = -1, s_ink_last = -1;
  static HWND s_dlg;
  s_dlg = NULL;
  ::SetTimer(main.wnd().m_hWnd, 22, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND h = find_dialog("保护密码计算结果");
    if (!h || s_dlg)
      return;
    // Set before the picture is taken, so that a tick arriving meanwhile returns at once; s_dlg
    // also serves as the "done" mark.
    s_dlg = h;
    ::InvalidateRect(h, NULL, TRUE);
    dt::Pixels shot = testutil::snapshot(h, "protect-pwd-1234");
    // The place of the challenge: control 211 less 28 pixels, in window coordinates.
    RECT place, window;
    ::GetWindowRect(::GetDlgItem(h, IDC_PWD_CHALLENGE), &place);
    ::GetWindowRect(h, &window);
    POINT client = {0, 0};
    ::ClientToScreen(h, &client);
    int x0 = place.left - window.left, y0 = place.top - window.top - 28;
    // Counts the pure black pixels in a cell 14 wide and 18 high, dx pixels right of the
    // challenge's left edge; 252 would be a full cell.
    auto ink = [&](int dx) {
      int n = 0;
      for (int y = y0; y < y0 + 18; y++)
        for (int x = x0 + dx; x < x0 + dx + 14; x++)
          n += shot.at(x, y) == RGB(0, 0, 0);
      return n;
    };
    // With 0000+1234 drawn, offset 0 falls on the first zero and offset 125 on the closing 4.
    s_ink_first = ink(0);
    s_ink_last = ink(125);
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ::KillTimer(main.wnd().m_hWnd, 22);
  EXPECT_GT(s_ink_first, 20) << "a zero";
  EXPECT_GT(s_ink_last, 20) << "the four";
}

}  // namespace

namespace {

// A keypad template of the ids the dialog expects, laid out anyhow (the dialog places every
// control itself): the resources of this client hold none.
std::vector<WORD> keypad_template()
{
  // Builds the dialog template in memory as 16-bit words: a header, then one record for each
  // control.
  std::vector<WORD> t;
  // The low word goes first, as a DWORD lies in memory.
  auto dword = [&](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  // A control's record must start on a DWORD boundary, that is at an even word. The header takes
  // 12 words and needs no padding; a record takes 13, so the next one needs a zero before it.
  auto align = [&] {
    if (t.size() % 2)
      t.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  dword(0);
  // Must match the records appended below, twelve buttons and one display, or the reader of the
  // template would stop short or run past its end.
  t.push_back(13);  // controls
  t.insert(t.end(), {0, 0, 130, 140});
  t.insert(t.end(), {0, 0});  // no menu, the standard class
  t.push_back(0);             // no title
  // 0xFFFF says that the class follows as a number, not as a name. The last two zeros are an empty
  // text and no creation data.
  auto item = [&](DWORD style, WORD id, WORD cls) {
    align();
    dword(WS_CHILD | WS_VISIBLE | style);
    dword(0);
    t.insert(t.end(), {0, 0, 20, 20, id, 0xFFFF, cls, 0, 0});
  };
  for (WORD k = 0; k < 12; k++)
    item(BS_PUSHBUTTON, WORD(IDC_KEYPAD_DIGIT_FIRST + k), 0x0080);
  item(ES_READONLY | WS_BORDER, IDC_KEYPAD_DISPLAY, 0x0081);
  return t;
}

TEST(Keypad, ShuffledDigitsTypeTheProtectPasswordAndTheAnswerSumsItsGroups)
{
  testutil::MainWindow main(400, 300);
  // Made once, outside the loop, so that it outlives each pad that is built from it.
  std::vector<WORD> tmpl = keypad_template();
  struct Run {
    const char* typed;  // digits, 'b' for backspace
    const char* kept;
  } runs[] = {
      {"1234567890", "1234567890"},                  // three groups: 1234, 5678 and 90
      {"", ""},                                      // the challenge's halves alone
      {"99999999999999999999", "9999999999999999"},  // 16 digits at most: no overflow
      {"123b4", "124"},
  };
  for (const Run& run : runs) {
    CKeypadDlg pad(&main.wnd());
    pad.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(tmpl.data()), &main.wnd());
    pad.SetChallenge(87654321);
    static const Run* s_run;
    static bool s_done;
    static CKeypadDlg* s_pad;
    s_run = &run;
    // Statics keep their values between runs, so the mark has to be cleared for each new pad
    // before its timer starts.
    s_done = false;
    s_pad = &pad;
    ::SetTimer(main.wnd().m_hWnd, 23, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      // The pad has no window until DoModal creates it; ticks before that do nothing.
      if (s_done || !s_pad->m_hWnd)
        return;
      s_done = true;
      HWND h = s_pad->m_hWnd;
      for (const char* p = s_run->typed; *p; p++) {
        // Backspace unless a digit's label matches. The digits are shuffled, so the button for a
        // digit is found by its label and not by its id. The clicks are sent, not posted, so each
        // is handled before the next and before the display is read.
        UINT id = IDC_KEYPAD_BACK;
        for (int k = 0; k < 10 && *p != 'b'; k++) {
          char label[4] = {};
          ::GetDlgItemTextA(h, IDC_KEYPAD_DIGIT_FIRST + k, label, sizeof label);
          if (label[0] == *p)
            id = IDC_KEYPAD_DIGIT_FIRST + k;
        }
        ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(h, (int)id));
      }
      char stars[32] = {};
      ::GetDlgItemTextA(h, IDC_KEYPAD_DISPLAY, stars, sizeof stars);
      // The display shows one star for each digit kept: two for none would fail, and "123b4" must
      // leave three.
      EXPECT_EQ(std::string(stars), std::string(strlen(s_run->kept), '*'));
      testutil::snapshot(h, "keypad");
      ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_KEYPAD_ENTER, BN_CLICKED),
                     (LPARAM)::GetDlgItem(h, IDC_KEYPAD_ENTER));
    });
    EXPECT_EQ(pad.DoModal(), IDOK) << run.typed;
    ::KillTimer(main.wnd().m_hWnd, 23);
    EXPECT_STREQ(pad.GetTyped(), run.kept);
    // The typed text must give the same answer as the kept one. For the empty run that is 8765 +
    // 4321 = 13086.
    EXPECT_EQ(pad.GetAnswer(), SafeBoxAnswer(run.kept, 87654321)) << run.typed;
    // Every digit has one button.
    int seen[10] = {};
    // Counts how often each digit occurs in the order. A digit on two buttons would show as a 2
    // and leave a 0 elsewhere.
    for (int k = 0; k < 10; k++)
      seen[pad.GetDigitOrder()[k]]++;
    for (int d = 0; d < 10; d++)
      EXPECT_EQ(seen[d], 1);
  }
  // The last group may be shorter than four digits and counts as the number it spells, here 90;
  // the sum is 20088.
  EXPECT_EQ(SafeBoxAnswer("1234567890", 87654321), 1234 + 5678 + 90 + 8765 + 4321);
  // The largest case: four groups from sixteen digits and two from the challenge, 59994 in all,
  // far inside an int.
  EXPECT_EQ(SafeBoxAnswer("9999999999999999", 99999999), 6 * 9999);
}

}  // namespace
