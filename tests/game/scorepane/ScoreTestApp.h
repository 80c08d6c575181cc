// The score pane's tests: the game's application with seats a test fills, a private program
// folder (VRAK_HOME, VRAK_SYSTEM_DIR) with the hall's allow list for the loopback host, message
// pumps that sleep on the host, and game-end records.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "afx/afxwin.h"
#include "widgets_html/AllowListFile.h"
#include "framework/app/TestFolders.h"
#include "game/FrameTestApp.h"

namespace scoretest {

class ScoreApp : public gametest::FrameTestApp {
public:
  using FrameTestApp::Seat;
  void ClearSeats()
  {
    for (UserRecord& r : m_seats)
      r = UserRecord{};
  }
  UserRecord& Seat(int nSeat, int nUserID, int nChair, const char* pszName)
  {
    UserRecord& r = m_seats[nSeat];
    r = UserRecord{};
    r.nUserID = nUserID;
    r.nChair = nChair;
    snprintf(r.szName, sizeof r.szName, "%s", pszName);
    return r;
  }
};

inline ScoreApp& app()
{
  static ScoreApp* a = new ScoreApp;
  return *a;
}

inline void pump_once()
{
  MSG msg;
  for (int round = 0; round < 4; round++)
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
}

inline bool pump_until(const std::function<bool()>& done, int ms = 10000)
{
  for (int waited = 0; waited < ms; waited += 5) {
    pump_once();
    if (done())
      return true;
    usleep(5000);
  }
  return done();
}

// The folders of one test, with the skins and the allow list naming 127.0.0.1.
class Folders : public testutil::TestFolders {
public:
  Folders()
  {
    write_hall_ini();
    std::filesystem::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", host("home/skins"));
    testutil::write_allow_list(host("hall/Share/advert/domain.dat"), {"127.0.0.1"});
  }
  // Lines of the game's ini (vrak.ini beside the program).
  void write_game_ini(const std::string& text) const
  {
    FILE* f = fopen(host("home/vrak.ini").c_str(), "wb");
    if (f) {
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
    }
  }
};

// A game-over record whose silver and score results of chair c are silver[c] and score[c].
inline GameEndInfo EndRecord(const int silver[4], const int score[4], int nFlags = GAME_RESULT_OVER)
{
  GameEndInfo info{};
  info.nResultFlags = nFlags;
  for (int c = 0; c < 4; c++) {
    info.nSilverResults[c] = silver[c];
    info.nScoreResults[c] = score[c];
  }
  return info;
}

}  // namespace scoretest
