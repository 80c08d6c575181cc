// The stand-in hall's settings: the command line, the environment (the keys and the proxy
// password) and the built-in defaults. Keys and passwords are never printed or logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hall {

// The host list holds one enciphered host name, zero-padded, a record.
constexpr int kHostRecordBytes = 64;

// One client the hall starts: who sits (or watches) where.
struct ClientSeat {
  int nUserID = 0;
  int nChair = 0;
  bool bLookOn = false;
};

struct HallOptions {
  std::string folder;       // the hall folder; empty: the folder the hall was started from
  std::string shareSource;  // the art copied into the hall's Share folder
  std::string clientPath;   // the client executable
  std::string clientHome;   // VRAK_HOME of the clients; empty: theirs is inherited
  std::string clientHomes;  // each client's VRAK_HOME is a folder of its user id below this one

  // What the command line of each client names.
  std::string serverHost = "127.0.0.1";
  int serverPort = 0;  // 0: the client's default
  int gameId = 1;
  int roomId = 1;
  std::string roomName = "测试房间";
  int roomOptions = 0;
  int roomFlags2 = 0;
  int field4 = 0;  // carried by the client into its restart line only
  int field14 = 0;
  int tableNo = 0;
  std::vector<ClientSeat> clients;  // started at once, in this order

  // The enter data beyond the seats.
  int hallId = 1;
  int noticeFileId = 0;
  int noticePeriod = 0;   // seconds
  std::string siteRoot;   // the platform site's root URL (empty: none)
  std::string advertUrl;  // the advert site's root URL (empty: none)

  // The hall key lives in the environment (VRAK_HALL_KEY), where the hall's cipher and the
  // clients it starts both read it; --hall-key sets it there.
  uint8_t hostListKey[16] = {};
  std::vector<std::string> hosts = {"127.0.0.1", "localhost"};  // the browser views' host list

  // [PROXY] of RuriVeve.ini; the password comes from the environment only.
  int proxyNeed = 0;
  int proxySock = 3;
  std::string proxyHost;
  int proxyPort = 1080;
  std::string proxyUser;
  std::string proxyPassword;

  std::string signText;  // the login signature the hall hands out; empty: one made up per user
  int signDelayMs = 0;   // how long the hall takes to answer a signature request

  std::string logFile;             // empty: no log file
  std::vector<std::string> steps;  // the scenario: --scenario lines, then --step texts
  bool exitWhenDone = false;       // end once the scenario is through and every client has ended
  bool quiet = false;              // no lines on stdout beyond the window line
};

enum class Parse { Run, Help, Version, Error };

// Fills the options from argv. Error comes with a message in *error.
Parse ParseHallOptions(int argc, char** argv, HallOptions* options, std::string* error);
const char* HallUsage();
// Reads 32 hexadecimal digits into a 16-byte key.
bool ParseKeyHex(const char* text, uint8_t* key);

}  // namespace hall
