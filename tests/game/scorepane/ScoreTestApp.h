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
#include "framework/FrameworkUtil.h"
#include "framework/app/TestFolders.h"
#include "game/CCardApp.h"
#include "net/COskCipher.h"
#include "net/OskUtil.h"

namespace scoretest {

class ScoreApp : public CCardApp {
public:
  void SetLookOn(BOOL bLookOn) { m_nLookOn = bLookOn; }
  // Entered by the hall at this chair of table 3, the other chairs taken by robots.
  void Seat(int nChair)
  {
    char line[128];
    snprintf(line, sizeof line, "1|127.0.0.1|7|0|0|1001|3|%d|0|0|测试房间|31624|0|0", nChair);
    ParseHallCommandLineText(line);
    for (int c = 0; c < 4; c++)
      Seat(c, c == nChair ? 1001 : 2000 + c, c, c == nChair ? "自己" : ("机器人" + std::to_string(c)).c_str());
  }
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

// Host names as the hall writes them: zero-padded 64-byte records, each enciphered alone.
inline bool write_allow_list(const std::string& path, const std::vector<std::string>& hosts)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  BYTE key[16];
  GetHostListKey(key);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  for (const std::string& host : hosts) {
    BYTE plain[64] = {};
    memcpy(plain, host.data(), host.size() < 64 ? host.size() : 64);
    BYTE coded[80];
    int length = 0;
    COskCipher::Process(key, 128, plain, 64, coded, &length, OSK_CIPHER_AES | OSK_CODEC_ENCODE);
    fwrite(coded, 1, 64, f);
  }
  fclose(f);
  return true;
}

// The folders of one test, with the skins and the allow list naming 127.0.0.1.
class Folders : public testutil::TestFolders {
public:
  Folders()
  {
    write_hall_ini();
    std::filesystem::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", host("home/skins"));
    write_allow_list(host("hall/Share/advert/domain.dat"), {"127.0.0.1"});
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
