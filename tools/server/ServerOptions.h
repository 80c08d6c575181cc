// The stand-in game server's settings: from the command line, from an ini file named on it
// ([Server] and [Room]), and the built-in defaults, in that order of precedence. The key may
// also come from the environment; it is never printed.
#pragma once

#include <cstdint>
#include <string>

#include "framework/protocol/GameCodes.h"

namespace srv {

struct ServerOptions {
  std::string address = "127.0.0.1";    // loopback unless told otherwise
  int port = VRAK_DEFAULT_SERVER_PORT;  // 0: the system chooses, and the port is printed
  uint8_t key[VRAK_SERVER_KEY_BYTES];
  int tables = 50;
  bool robots = true;               // fill empty chairs next to a player with robots
  int robotTables = 0;              // tables of four robots that play by themselves
  int robotGames = 0;               // games each robot table plays; 0: no end
  bool exitWhenRobotsDone = false;  // stop once every robot table played its games
  int robotDelayMs = 800;           // how long a robot or a trustee thinks
  int pauseBetweenGamesMs = 3000;   // robots start the next game after this
  uint64_t seed = 0;                // 0: deals from the clock
  std::string logFile;              // empty: no log file
  std::string recordFile;           // every reply and notification sent, per connection; empty: none
  std::string iniFile;
  std::string rulesFile;  // vraksvr.ini; empty: beside the program
  bool quiet = false;     // no per-game lines on stdout

  int roomId = 1;
  int gameId = 1;
  int versionMajor = 1;
  int versionMinor = 3;
  int graceSeconds = 3;  // added to a connected player's turn clock
  int maxLookOnsPerTable = 64;

  // Money and rules of the room.
  int silverBase = 1;
  int minSilver = 0;
  int maxSilver = 0;  // 0: no maximum
  int scoreStake = 1;
  int settleMode = 2;  // 2: no fee
  int feeRate = 0;
  int fixedFee = 0;
  int defaultSilver = 10000;  // silver of a user the server has not met before
  int defaultSafeBox = 50000;
  int defaultScore = 0;
  int changeTableSeconds = 5;  // GR_CHANGE_TABLE at most this often

  // The daily allowance (the welfare activity) and the silver reward.
  int welfareActivity = 1;  // 0: no activity
  int welfareLine = 500;
  int welfareSendLine = 2000;
  int welfareDailyLimit = 3;
  int rewardAmount = 1000;

  std::string advertUrl;  // sent as GN_ADVERT_URL on entering when set

  // What one client may cost the others.
  int greetingSeconds = 5;  // a connection without its greeting by then is closed
  int idleSeconds = 180;    // a connection silent this long is closed (clients report every 60 s); 0: never
  int maxUsers = 10000;     // users kept for the run; beyond it the longest-gone offline users are forgotten
  int chatBurst = 5;        // chat lines one connection may send at once,
  int chatPerMinute = 30;   // and then per minute; a burst of 0: no limit
  int requestRate = 200;    // requests one connection may send at once and then per second; 0: no limit

  // Failures on purpose, for tests of how a client recovers.
  int refuseThrows = 0;   // the first N throws players send are refused
  int failTableInfo = 0;  // the first N whole-table requests fail
};

// Fills the options from argv (and the ini it names). Answers false with a message in *error
// for an unknown option or a bad value; *help is set for --help.
bool ParseServerOptions(int argc, char** argv, ServerOptions* options, std::string* error, bool* help);
// Reads 32 hexadecimal digits into a 16-byte key.
bool ParseKeyHex(const char* text, uint8_t* key);
const char* ServerUsage();

}  // namespace srv
