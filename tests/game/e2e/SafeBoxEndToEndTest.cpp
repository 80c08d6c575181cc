// The safe box during play with the real programs: vrak-server with robots in three chairs,
// vrak-hall, and vrak playing chair 2 by trusteeship in SDL windows under an X server of the
// test's own. The test is the player at the keyboard: when the client offers the take from the
// safe box it presses Return in the take dialog, types the protect password's answer to the
// challenge into the challenge dialog through XTest, and confirms the success box; the server's
// log then shows the take and the next game's settlement on the new silver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GamePeersTest.h"
#include "framework/protocol/HallBlocks.h"
#include "plat/display_test.h"
#include "platform/display/XUser.h"
#include "platform/display/XvfbScreen.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"
#include "win/user.h"

namespace fs = std::filesystem;
namespace dt = plat::display_test;

namespace {

testutil::PrivateRuntimeDir g_runtime;
const size_t npos = std::string::npos;
// A game of robots that think for 30 ms and a client under trusteeship takes about a minute; the
// bounds leave room for a loaded machine.
const int kGameMs = 240000;
const int kWindowMs = 60000;

// The room: 1000 to sit down, a fixed fee of 700 a game from what each player holds, and a
// stake of 8 (the base times the stake factor of the poorest holding), so that no game's gain
// comes near the fee: a player who starts a game with the minimum ends it below the minimum.
const int kMinSilver = 1000, kFee = 700, kSafeBox = 5000;
const char* const kProtectPassword = "4711-0815-2024-1999";

using gamee2e::CountOf;
using gamee2e::ReadFile;

// The dialogs' captions as the X server holds them: UTF-8 (plain literals here are GBK).
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
const std::string kTakeCaption = Utf8(u8"划拨到游戏"), kChallengeCaption = Utf8(u8"保护密码计算结果");

// The answer a player works out on paper: the password's four-digit groups and the challenge's
// two halves, added up.
int AnswerTo(int challenge)
{
  int sum = 0;
  for (const char* group = kProtectPassword; *group; group += group[4] ? 5 : 4)
    sum += atoi(std::string(group, 4).c_str());
  return sum + challenge / 10000 + challenge % 10000;
}

// The numbers after the n-th (from 0) occurrence of the text (and after `then` on its line),
// up to the end of its line.
std::vector<int> NumbersAfter(const std::string& log, const std::string& what, int n, const std::string& then = "")
{
  size_t at = npos;
  for (int i = 0; i <= n; i++)
    if ((at = log.find(what, at == npos ? 0 : at + 1)) == npos)
      return {};
  at += what.size();
  std::string line = log.substr(at, log.find('\n', at) - at);
  if (!then.empty()) {
    size_t from = line.find(then);
    if (from == npos)
      return {};
    line = line.substr(from + then.size());
  }
  std::vector<int> out;
  std::regex number("[-+]?\\d+");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(atoi(it->str().c_str()));
  return out;
}

// The silver results of chairs 0 to 3 in the server's finish line of the game.
std::vector<int> SilverResults(const std::string& serverLog, int game)
{
  std::string what = "table 3 game " + std::to_string(game) + ": finish";
  size_t at = serverLog.find(what);
  if (at == npos)
    return {};
  size_t silver = serverLog.find(" silver ", at), score = serverLog.find(" score", at);
  if (silver == npos || score == npos)
    return {};
  std::vector<int> out;
  std::istringstream in(serverLog.substr(silver + 8, score - silver - 8));
  for (int v; in >> v;)
    out.push_back(v);
  return out;
}

class SafeBoxGame : public gamee2e::GamePeersTest {
protected:
  void SetUp() override
  {
    GamePeersTest::SetUp();
    if (!m_x.start("1366x768x24"))
      GTEST_SKIP() << "Xvfb could not start";
    setenv("DISPLAY", m_x.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("VRAK_DISPLAY", "sdl", 1);
    ASSERT_TRUE(m_user.open(m_x.display())) << "no XTest on " << m_x.display();
  }
  void TearDown() override
  {
    // The fixture ends every process started with the test's environment, the X server too.
    m_user.close();
    GamePeersTest::TearDown();
    m_x.stop();
  }
  // A safe-box room with takes allowed, whose player sits down with the minimum.
  void StartPeers()
  {
    std::string ini = m_root + "/server.ini";
    std::ofstream(ini) << "[Room]\nMinSilver=" << kMinSilver << "\nSilverBase=1\nSettleMode=7\nFixedFee=" << kFee
                       << "\n[Welfare]\nWelfareLine=" << kMinSilver << "\n[User1001]\nSilver=" << kMinSilver
                       << "\nSafeBox=" << kSafeBox << "\nProtectPassword=" << kProtectPassword << "\n";
    ASSERT_TRUE(server.Start({"--ini", ini, "--log", m_root + "/server.log", "--robots", "on", "--robot-delay", "30",
                              "--pause", "300", "--seed", "7"}))
        << server.error();
    setenv("VRAK_AUTOPLAY", "1", 1);
    bool started = hall.Start({"--folder", m_root + "/hall", "--client", VRAK_PROGRAM, "--client-home",
                               m_root + "/home", "--port", std::to_string(server.port()), "--log", m_root + "/hall.log",
                               "--player", "1001:2", "--table", "3", "--room-options", std::to_string(ROOM_OPT_SAFEBOX),
                               "--room-flags", std::to_string(ROOM_FLAG2_SAFEBOX_ALLOWED)});
    unsetenv("VRAK_AUTOPLAY");
    ASSERT_TRUE(started) << hall.error();
    size_t ready = hall.WaitFor("game ready: window ", 30000);
    ASSERT_NE(ready, npos);
    m_main = (HWND)(intptr_t)atol(hall.output().c_str() + ready + strlen("game ready: window "));
  }
  // Waits for the viewable top-level window of the title, drawn: not of one colour.
  unsigned long WaitWindow(const std::string& title, testutil::XUser::Rect* where)
  {
    int64_t end = testutil::now_ms() + kWindowMs;
    while (testutil::now_ms() < end) {
      unsigned long w = m_user.window_titled(title);
      dt::Pixels shot;
      if (w && m_user.placed(w, where) && Shot(*where, &shot)) {
        for (uint32_t p : shot.data)
          if (p != shot.data[0]) {
            testutil::pause_ms(300);  // the last controls' paint
            return m_user.placed(w, where) ? w : 0;
          }
      }
      testutil::pause_ms(100);
    }
    ADD_FAILURE() << "no window \"" << title << "\" drawn; on the screen:" << Windows();
    return 0;
  }
  // The windows on the screen, for the failures.
  std::string Windows()
  {
    std::string out;
    for (unsigned long w : m_user.windows()) {
      testutil::XUser::Rect r;
      m_user.placed(w, &r);
      out += "\n  \"" + m_user.title(w) + "\" " + std::to_string(r.width) + "x" + std::to_string(r.height) + " at " +
             std::to_string(r.x) + "," + std::to_string(r.y);
    }
    return out;
  }
  bool WaitGone(unsigned long window, int ms)
  {
    testutil::XUser::Rect r;
    int64_t end = testutil::now_ms() + ms;
    while (m_user.placed(window, &r)) {
      if (testutil::now_ms() > end)
        return false;
      testutil::pause_ms(100);
    }
    return true;
  }
  // The screen's part under the rectangle.
  bool Shot(const testutil::XUser::Rect& r, dt::Pixels* out)
  {
    dt::Pixels all;
    if (!testutil::screenshot(m_x.display(), &all.width, &all.height, &all.data))
      return false;
    out->width = std::max(0, std::min(r.width, all.width - r.x));
    out->height = std::max(0, std::min(r.height, all.height - r.y));
    if (r.x < 0 || r.y < 0 || out->width <= 0 || out->height <= 0)
      return false;
    out->data.clear();
    for (int y = 0; y < out->height; y++)
      for (int x = 0; x < out->width; x++)
        out->data.push_back(all.data[size_t(r.y + y) * all.width + r.x + x]);
    return true;
  }
  void SavePicture(const testutil::XUser::Rect& r, const std::string& name)
  {
    dt::Pixels shot;
    ASSERT_TRUE(Shot(r, &shot));
    fs::create_directories(VRAK_SCREENSHOT_DIR);
    EXPECT_TRUE(dt::write_png(shot, std::string(VRAK_SCREENSHOT_DIR) + "/" + name));
  }
  // The player's part of the n-th take (from 0), once the client offers it: Return on the take
  // dialog's preset amount, the answer typed into the challenge dialog and Return, Return on the
  // success box. Answers the amount the server logged as taken.
  int TakeAsThePlayer(int n, bool pictures)
  {
    testutil::XUser::Rect where;
    unsigned long take = WaitWindow(kTakeCaption, &where);
    EXPECT_NE(take, 0u) << "no take dialog on the screen";
    if (!take)
      return -1;
    m_known = m_user.windows();
    if (pictures)
      SavePicture(where, "safebox-take-dialog.png");
    // The pointer rests on the dialog, as a player's hand would; Return is its default button.
    m_user.move_pointer(where.x + where.width / 2, where.y + where.height / 2);
    EXPECT_TRUE(m_user.press("Return"));
    EXPECT_TRUE(Wait(false, "user 1001 safe box challenge ", n + 1, 30000)) << "the take's OK asked no challenge";
    std::vector<int> challenge = NumbersAfter(ServerLog(), "user 1001 safe box challenge ", n);
    if (challenge.size() != 1)
      return ADD_FAILURE() << "no challenge in the server's log", -1;
    unsigned long ask = WaitWindow(kChallengeCaption, &where);
    EXPECT_NE(ask, 0u) << "no challenge dialog on the screen";
    if (!ask)
      return -1;
    if (pictures)
      SavePicture(where, "safebox-challenge-dialog.png");
    // The player clicks into the answer field (below the challenge's picture, right of its
    // label) and types once the dialog has the keyboard.
    m_user.click(where.x + where.width / 2, where.y + where.height * 57 / 100);
    for (int64_t end = testutil::now_ms() + 10000; m_user.focus() != ask && testutil::now_ms() < end;)
      testutil::pause_ms(50);
    EXPECT_EQ(m_user.focus(), ask) << "the challenge dialog never got the keyboard";
    EXPECT_TRUE(m_user.type(std::to_string(AnswerTo(challenge[0]))));
    testutil::pause_ms(500);
    if (pictures)
      SavePicture(where, "safebox-challenge-typed.png");
    EXPECT_TRUE(m_user.press("Return"));
    EXPECT_TRUE(WaitGone(ask, 30000)) << "Return did not end the challenge dialog";
    EXPECT_TRUE(Wait(false, "user 1001 took ", n + 1, 30000)) << "the take did not happen";
    // The success box comes over the take dialog: the topmost window that was not there with the
    // dialogs and stays (the wait texts come and go). The take dialog ends once it is confirmed.
    unsigned long box = 0;
    int64_t end = testutil::now_ms() + 30000;
    while (!box && testutil::now_ms() < end) {
      std::vector<unsigned long> all = m_user.windows();
      unsigned long top = all.empty() ? 0 : all.back();
      bool known = top == ask || std::find(m_known.begin(), m_known.end(), top) != m_known.end();
      testutil::pause_ms(known ? 100 : 400);
      all = m_user.windows();
      if (!known && !all.empty() && all.back() == top)
        box = top;
    }
    EXPECT_NE(box, 0u) << "no success box over the take dialog";
    if (box && m_user.placed(box, &where)) {
      if (pictures)
        SavePicture(where, "safebox-take-done.png");
      m_user.move_pointer(where.x + where.width / 2, where.y + where.height / 2);
      EXPECT_TRUE(m_user.press("Return"));
    }
    EXPECT_TRUE(WaitGone(take, 30000)) << "the take dialog stayed";
    std::vector<int> took = NumbersAfter(ServerLog(), "user 1001 took ", n);
    return took.size() == 3 ? took[0] : -1;
  }
  testutil::Xvfb m_x;
  testutil::XUser m_user;
  std::vector<unsigned long> m_known;  // the windows on the screen with the take dialog
  HWND m_main = nullptr;
};

// The player sits down with the room's minimum; the first game's fee leaves it short, so the
// start asks the safe box for the difference: the player confirms the preset amount, answers the
// challenge from the protect password and confirms the success. The second game starts with the
// minimum again and its settlement takes the whole fee from it, more than the player held before
// the take; what the player holds after it is what the next take's preset makes up.
TEST_F(SafeBoxGame, ATakeWithTheChallengeBetweenGamesAndTheNextGameSettlesOnTheNewSilver)
{
  StartPeers();
  ASSERT_TRUE(Wait(false, "user 1001 entered table 3 chair 2", 1, 30000));
  ASSERT_TRUE(Wait(false, "table 3 game 1: finish", 1, kGameMs)) << "the first game did not end";
  std::vector<int> first = SilverResults(ServerLog(), 1);
  ASSERT_EQ(first.size(), 4u);
  int before = kMinSilver + first[2];
  ASSERT_LT(before, kMinSilver) << "the first game's gain outweighed the fee";

  // The autoplay presses start, which the server refuses for the silver; the client offers the
  // take of the difference.
  ASSERT_TRUE(Wait(true, "start: result 210090", 1, 60000));
  int taken = TakeAsThePlayer(0, true);
  if (HasFailure())
    return;
  EXPECT_EQ(taken, kMinSilver - before) << "the take's preset amount";
  std::vector<int> took = NumbersAfter(ServerLog(), "user 1001 took ", 0);
  ASSERT_EQ(took.size(), 3u);
  EXPECT_EQ(took[1], kMinSilver) << "game silver after the take";
  EXPECT_EQ(took[2], kSafeBox - taken) << "safe box after the take";

  // Start again, as the player would press it.
  ASSERT_TRUE(::PostMessageA(m_main, WM_COMMAND, IDC_START, 0));
  ASSERT_TRUE(Wait(false, "table 3 game 2: finish", 1, kGameMs)) << "the second game did not end";
  std::vector<int> second = SilverResults(ServerLog(), 2);
  ASSERT_EQ(second.size(), 4u);
  // The client shows the server's settlement: its game-end line, and the result window's
  // gross gain, whose difference from the net is the fee, taken whole from the new silver
  // (the silver before the take could not have paid it).
  ASSERT_TRUE(Wait(true, "result window: ", 2, 60000));
  std::string client = ClientLog();
  std::vector<int> end = NumbersAfter(client, "game end: flags ", 1, "silver ");
  ASSERT_EQ(end.size(), 4u) << client;
  EXPECT_EQ(end[2], second[2]);
  std::vector<int> gross = NumbersAfter(client, "result window: ", 1);
  ASSERT_EQ(gross.size(), 4u);
  EXPECT_EQ(gross[2] - second[2], kFee);
  EXPECT_GT(kFee, before);

  // The second game leaves the player short again: the next take's preset is the minimum less
  // what the player holds, silver before the take + taken + the game's gain.
  ASSERT_TRUE(Wait(true, "start: result 210090", 2, 60000));
  int again = TakeAsThePlayer(1, false);
  EXPECT_EQ(again, kMinSilver - (before + taken + second[2]));
  EXPECT_EQ(CountOf(ServerLog(), " refused"), 0) << "a play of the client was refused";
  EXPECT_EQ(hall.output().find(") ended: exit code"), npos);
}

}  // namespace
