// The vrak program with the real peers while a game runs: vrak-server with robots in three
// chairs, vrak-hall, and vrak playing its chair by trusteeship (VRAK_AUTOPLAY=1) on the headless
// display. What happens mid-game when the server fails the client is judged by the server's log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GamePeersTest.h"
#include "plat/display_test.h"
#include "platform/display/XvfbScreen.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"
#include "win/user.h"

namespace fs = std::filesystem;

namespace {

testutil::PrivateRuntimeDir g_runtime;
const size_t npos = std::string::npos;
// A game of robots that think for 30 ms and a client under trusteeship takes about a minute; the
// bounds leave room for a loaded machine.
const int kGameMs = 240000;

using gamee2e::CountOf;
using gamee2e::ReadFile;

// A second skin made from the first: the same files, but its pictures' colours inverted and its
// colours changed, so every picture of it differs from the first skin's.
void WriteInvertedBitmap(const fs::path& from, const fs::path& to)
{
  std::string b = ReadFile(from.string());
  auto at = [&](size_t i, size_t n) {
    uint32_t v = 0;
    for (size_t k = 0; k < n && i + k < b.size(); k++)
      v |= uint32_t(uint8_t(b[i + k])) << (8 * k);
    return v;
  };
  if (b.size() > 54 && b[0] == 'B' && b[1] == 'M') {
    size_t bits = at(10, 4), info = 14 + at(14, 4), depth = at(28, 2);
    // Palette pictures change their palette, the others their pixels.
    for (size_t i = depth <= 8 ? info : bits; i < (depth <= 8 ? bits : b.size()) && i < b.size(); i++)
      if (depth > 8 || (i - info) % 4 != 3)
        b[i] = char(~uint8_t(b[i]));
  }
  std::ofstream(to, std::ios::binary) << b;
}

void MakeSecondSkin(const fs::path& skins)
{
  fs::path first = fs::path(VRAK_SOURCE_DIR) / "skins" / "skin1", second = skins / "skin2";
  fs::create_directories(skins);
  fs::create_directory_symlink(first, skins / "skin1");
  fs::create_directories(second / "bitmaps");
  for (const auto& entry : fs::directory_iterator(first)) {
    std::string name = entry.path().filename().string();
    if (name == "bitmaps" || name == "skin.ini")
      continue;
    if (entry.path().extension() == ".bmp")
      WriteInvertedBitmap(entry.path(), second / name);
    else
      fs::create_symlink(entry.path(), second / name);
  }
  for (const auto& entry : fs::directory_iterator(first / "bitmaps"))
    WriteInvertedBitmap(entry.path(), second / "bitmaps" / entry.path().filename());
  std::string ini = ReadFile((first / "skin.ini").string());
  std::istringstream lines(ini);
  std::ostringstream out;
  std::string line, section;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[')
      section = line;
    size_t eq = line.find('=');
    bool colour = section == "[FRAMECOLOR]" || section == "[CommColors]" || section == "[SkinColors]";
    if (colour && eq != npos) {
      std::istringstream rgb(line.substr(eq + 1));
      int r = 0, g = 0, bl = 0;
      rgb >> r >> g >> bl;
      line = line.substr(0, eq + 1) + std::to_string(255 - r) + " " + std::to_string(255 - g) + " " +
             std::to_string(255 - bl);
    }
    out << line << "\n";
  }
  std::ofstream(second / "skin.ini", std::ios::binary) << out.str();
}

class MidGame : public gamee2e::GamePeersTest {
protected:
  void StartPeers(std::vector<std::string> serverArgs)
  {
    std::vector<std::string> args = {"--log", m_root + "/server.log", "--robots", "on", "--robot-delay", "30", "--seed",
                                     "7"};
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    ASSERT_TRUE(server.Start(args)) << server.error();
    setenv("VRAK_AUTOPLAY", "1", 1);
    bool started = hall.Start({"--folder", m_root + "/hall", "--client", VRAK_PROGRAM, "--client-home",
                               m_root + "/home", "--port", std::to_string(server.port()), "--log", m_root + "/hall.log",
                               "--player", "1001:2", "--table", "3"});
    unsetenv("VRAK_AUTOPLAY");
    ASSERT_TRUE(started) << hall.error();
  }
};

// The server refuses the client's first throw; the client asks for the whole table, which fails
// too, so it starts itself again with the restart command line: the new process enters as the
// same user at the same chair, and the game goes on with its plays to its end.
TEST_F(MidGame, AFailedWholeTableRequestRestartsTheClientWhichSitsBackAtItsChair)
{
  StartPeers({"--refuse-throws", "1", "--fail-table-info", "1"});
  ASSERT_TRUE(Wait(false, "user 1001 entered table 3 chair 2", 1, 30000));
  ASSERT_TRUE(Wait(false, "(user 1001): throw refused: on purpose", 1, kGameMs));
  ASSERT_TRUE(Wait(false, "(user 1001): whole table failed on purpose", 1, 30000));
  ASSERT_TRUE(Wait(true, "table state: the request failed; the client starts again", 1, 30000));
  // The first process ends, and the one it started enters in its place.
  ASSERT_NE(hall.WaitFor("client 1 (user 1001) ended: exit code ", 30000), npos);
  ASSERT_TRUE(Wait(false, "user 1001 entered table 3 chair 2", 2, 60000));
  std::string log = ServerLog();
  size_t back = log.find("user 1001 entered table 3 chair 2", log.find("whole table failed on purpose"));
  ASSERT_NE(back, npos);
  std::string line = log.substr(back, log.find('\n', back) - back);
  EXPECT_EQ(line.find(" watching"), npos) << line;

  // The game goes on with the client's own plays, and ends.
  ASSERT_TRUE(Wait(false, "table 3 game 1: finish", 1, kGameMs));
  log = ServerLog();
  back = log.find("user 1001 entered table 3 chair 2", log.find("whole table failed on purpose"));
  std::string after = log.substr(back, log.find("table 3 game 1: finish") - back);
  EXPECT_GT(CountOf(after, "table 3 chair 2 throws type ") + CountOf(after, "table 3 chair 2 passes (its request"), 0)
      << "the restarted client played";
  EXPECT_EQ(CountOf(log, "throw refused: "), 1);
  EXPECT_EQ(CountOf(log, "pass refused: "), 0);
}

}  // namespace

namespace dt = plat::display_test;

// Of the region's pixels, the share that changed.
double ChangedPixels(const dt::Pixels& a, const dt::Pixels& b, int left, int top, int right, int bottom)
{
  size_t n = 0;
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++)
      n += a.data[size_t(y) * a.width + x] != b.data[size_t(y) * b.width + x];
  return bottom > top && right > left ? double(n) / (double(bottom - top) * (right - left)) : 0;
}

// The skin chosen mid-game, as the skin menu's choice does it: every pane is drawn again in the
// new skin's pictures and colours, and the game goes on where it was: the client's plays are
// taken, its seat plates count what the server counts, and the game ends.
TEST_F(MidGame, ASkinSwitchMidGameRedrawsEveryPaneAndTheGameGoesOn)
{
  testutil::Xvfb x;
  if (!x.start("1366x768x24"))
    GTEST_SKIP() << "Xvfb could not start";
  setenv("DISPLAY", x.display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("VRAK_DISPLAY", "sdl", 1);
  fs::remove(m_root + "/home/skins");
  MakeSecondSkin(m_root + "/home/skins");
  // Robots that think long keep the table still while the screen is compared.
  StartPeers({"--robot-delay", "700"});
  size_t ready = hall.WaitFor("game ready: window ", 30000);
  ASSERT_NE(ready, npos);
  HWND hMain = (HWND)(intptr_t)atol(hall.output().c_str() + ready + strlen("game ready: window "));
  ASSERT_TRUE(Wait(false, "table 3 chair 2 throws type ", 1, kGameMs)) << "the client did not play";
  ASSERT_TRUE(Wait(true, "cards thrown: chair 2", 1, 30000));
  testutil::pause_ms(300);

  dt::Pixels before, after;
  ASSERT_TRUE(testutil::screenshot(x.display(), &before.width, &before.height, &before.data));
  // Both skins are offered; the current one is no choice, so the other is taken.
  for (int n = 0; n < 2; n++)
    ASSERT_TRUE(::PostMessageA(hMain, WM_APP + 1460, ID_SKIN_FIRST + n, 0));
  std::string ini = m_root + "/home/vrak.ini";
  int64_t end = testutil::now_ms() + 20000;
  while (ReadFile(ini).find("skin2") == npos && testutil::now_ms() < end)
    testutil::pause_ms(50);
  ASSERT_NE(ReadFile(ini).find("skin2"), npos) << ReadFile(ini);
  testutil::pause_ms(800);
  ASSERT_TRUE(testutil::screenshot(x.display(), &after.width, &after.height, &after.data));
  fs::create_directories(VRAK_SCREENSHOT_DIR);
  EXPECT_TRUE(dt::write_png(before, std::string(VRAK_SCREENSHOT_DIR) + "/skin-switch-before.png"));
  EXPECT_TRUE(dt::write_png(after, std::string(VRAK_SCREENSHOT_DIR) + "/skin-switch-after.png"));
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(before.height, after.height);

  std::string log = ClientLog();
  size_t at = log.find("left column ");
  ASSERT_NE(at, npos);
  int split = atoi(log.c_str() + at + strlen("left column "));
  ASSERT_GT(split, 100);
  int bottom = after.height - 40, right = split + 8;  // the task bar's strip; the splitter
  // The table pane is drawn on the skin's cloth and plates: most of it changes.
  EXPECT_GT(ChangedPixels(before, after, 0, 0, split, bottom), 0.6) << "the table pane";
  // At the top of the right column the operations pane is drawn on the skin's pictures; the
  // score, player and chat panes below it draw in the system's colours and keep what they show.
  EXPECT_GT(ChangedPixels(before, after, right, 0, after.width, bottom / 4), 0.1) << "the operations pane";
  EXPECT_LT(ChangedPixels(before, after, right, bottom / 4, after.width, bottom), 0.05) << "the lists and the chat";

  // The game goes on from where it was: every play of the client is taken, every plate shows
  // the count the server sent ("name(n)"), and the result window comes.
  ASSERT_TRUE(Wait(false, "table 3 game 1: finish", 1, kGameMs));
  ASSERT_TRUE(Wait(true, "result window: ", 1, 60000));
  std::string serverLog = ServerLog();
  log = ClientLog();
  EXPECT_EQ(CountOf(serverLog, "throw refused: "), 0);
  EXPECT_EQ(CountOf(serverLog, "pass refused: "), 0);
  EXPECT_EQ(CountOf(log, "table state: fetched again"), 0);
  for (size_t at = log.find("cards thrown: chair "); at != npos; at = log.find("cards thrown: chair ", at + 1)) {
    std::string line = log.substr(at, log.find('\n', at) - at);
    while (!line.empty() && line.back() == '\r')
      line.pop_back();
    size_t left = line.find(" left;"), comma = line.rfind(", ", left), open = line.rfind('(');
    ASSERT_TRUE(left != npos && comma != npos) << line;
    int shown = open != npos && line.size() > 2 && line[line.size() - 2] == ')' ? atoi(line.c_str() + open + 1) : 0;
    EXPECT_EQ(shown, atoi(line.c_str() + comma + 2)) << line;
  }
  EXPECT_EQ(hall.output().find(") ended: exit code"), npos);
}
