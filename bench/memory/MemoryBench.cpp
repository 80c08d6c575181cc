// Resident memory of a client at the table: the game's application with its main frame, table
// pane and right column on the headless display, the default skin and its cards loaded, and the
// face picker holding every face of the hall's face folder; against the same process before it
// built anything. Reads VmRSS from /proc/self/status.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/CGameFaceWnd.h"
#include "plat/path.h"
#include "tests/fuzz/client/FuzzClient.h"

namespace {

// Kilobytes resident, or -1.
long ResidentKb()
{
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f)
    return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmRSS:", 6) == 0)
      kb = std::strtol(line + 6, nullptr, 10);
  std::fclose(f);
  return kb;
}

}  // namespace

int main()
{
  long bare = ResidentKb();
  CMainFrame& frame = fuzzclient::Frame();
  fuzzclient::Paint();
  CGameFaceWnd picker;
  std::string faces = plat::windows_path(std::string(VRAK_SOURCE_DIR) + "/tools/hall/share/Image/face") + "\\";
  picker.SetFaceDir(faces.c_str());
  picker.CreateEx(0, AfxRegisterWndClass(0), "", 0xC0880000, CRect(0, 0, 0, 0), &frame, 0);
  fuzzclient::Drain();
  long loaded = ResidentKb();
  if (bare <= 0 || loaded <= 0) {
    std::printf("VmRSS could not be read\n");
    return 1;
  }
  std::printf("Resident memory at the table with the skin, its cards and %d faces loaded: %.1f MB; "
              "bare process %.1f MB; ratio %.2f\n",
              picker.GetCount(), loaded / 1024.0, bare / 1024.0, double(loaded) / double(bare));
  return 0;
}
