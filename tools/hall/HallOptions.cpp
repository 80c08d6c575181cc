/*
 * Turns the environment and the command line into a HallOptions whose defaults are already in
 * place. The environment is read first, so that options can override the host list key and the
 * hall key; then one pass over argv fills the fields and checks ranges and lengths. Scenario lines
 * and --step texts are joined only after that pass. An error ends the parsing at once and leaves
 * the options partly filled, so the caller must not use them then.
 */
#include "tools/hall/HallOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "net/OskUtil.h"
#include "framework/protocol/HallBlocks.h"

namespace hall {

namespace {

// Accepts a text only when the whole of it is a number inside the range; *out is untouched
// otherwise. Only a leading 0x selects hex, so "010" is ten, and "-0x10" is refused because
// decimal reading stops at the x.
bool ParseInt(const char* text, long nMin, long nMax, int* out)
{
  if (!text || !*text)
    return false;
  char* end = nullptr;
  bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');  // bit sets read well in hex
  long v = strtol(text, &end, hex ? 16 : 10);
  if (*end || v < nMin || v > nMax)
    return false;
  *out = (int)v;
  return true;
}

// "USER:CHAIR", the chair 0..3.
bool ParseSeat(const char* text, bool bLookOn, ClientSeat* seat)
{
  // The fourth conversion exists to catch trailing characters: "1001:2" fills three values and
  // passes, "1001:2x" fills four and is refused, and "1001" fills only one.
  int nUser = 0, nChair = 0;
  char colon = 0, rest = 0;
  if (sscanf(text, "%d%c%d%c", &nUser, &colon, &nChair, &rest) != 3 || colon != ':' || nUser <= 0 || nChair < 0 ||
      nChair > 3)
    return false;
  seat->nUserID = nUser;
  seat->nChair = nChair;
  seat->bLookOn = bLookOn;
  return true;
}

// Appends one step per line that still has text once its comment and outer blanks are gone: "
// wait ready 2  # both" gives "wait ready 2". A '#' cuts the line wherever it stands, so a step
// that needs one has to come through --step, which takes its text whole.
bool ReadScenario(const std::string& path, std::vector<std::string>* steps, std::string* error)
{
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the scenario " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos)
      line.resize(hash);
    // The carriage return counts as a blank, so files with Windows line ends give the same steps.
    size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos)
      continue;
    size_t b = line.find_last_not_of(" \t\r");
    steps->push_back(line.substr(a, b - a + 1));
  }
  return true;
}

}  // namespace

bool ParseKeyHex(const char* text, uint8_t* key) { return HexToBytes(text, key, 16) != FALSE; }

// Nothing ties this text to ParseHallOptions: an option, default or limit changed there must be
// changed here by hand.
const char* HallUsage()
{
  return "usage: vrak-hall [options]\n"
         "  --folder DIR        the hall folder (default: the folder the hall was started from)\n"
         "  --share DIR         the art copied into the hall's Share folder\n"
         "  --client PATH       the client program\n"
         "  --client-home DIR   the clients' program folder (VRAK_HOME)\n"
         "  --client-homes DIR  each client's program folder is DIR/USER (made when missing)\n"
         "  --server HOST       the game server (default 127.0.0.1)\n"
         "  --port N            the game server's port (default: the client's own)\n"
         "  --game N            game id (default 1)\n"
         "  --room N            room id (default 1)\n"
         "  --room-name TEXT    room name, the client's title\n"
         "  --room-options N    room option bits\n"
         "  --room-flags N      room flag bits (the second word)\n"
         "  --table N           table number (default 0)\n"
         "  --player USER:CHAIR start a client that plays at the chair (repeatable)\n"
         "  --looker USER:CHAIR start a client that watches the chair (repeatable)\n"
         "  --players N         start N clients, users 1001.., chairs 0..N-1\n"
         "  --hall-id N         hall id of the enter data (default 1)\n"
         "  --notice-period S   the clients' notice period in seconds (default 0)\n"
         "  --site URL          the platform site's root\n"
         "  --advert URL        the advert site's root\n"
         "  --hall-key HEX      the hall key, 32 hex digits (default: $" VRAK_HALL_KEY_ENV " or the built-in key)\n"
         "  --host-list-key HEX the host list's key (default: $" VRAK_HOST_LIST_KEY_ENV " or the built-in key)\n"
         "  --host NAME         a host of the browser views' list (repeatable; default 127.0.0.1, localhost)\n"
         "  --proxy T:HOST:PORT [PROXY] of RuriVeve.ini: type 1 SOCKS4, 2 SOCKS4A, 3 SOCKS5, 4 HTTP\n"
         "  --proxy-user NAME   the proxy user; the password is $VRAK_HALL_PROXY_PASSWORD\n"
         "  --sign TEXT         the login signature handed out (default: one made up per user)\n"
         "  --sign-delay MS     answer signature requests this late\n"
         "  --log FILE          log file\n"
         "  --scenario FILE     steps, one a line (# comments)\n"
         "  --step TEXT         one step, after the scenario's (repeatable)\n"
         "  --exit-when-done    end once the steps are done and every client has ended\n"
         "  --quiet             print only the window line\n"
         "  --help, --version\n"
         "steps: start USER CHAIR [look-on] | wait ready|states|ended N [MS] | sleep MS\n"
         "       enter | looker USER CHAIR | quit USER CHAIR | info USER | close | end\n";
}

// Expects *error to be empty on entry, because the bad() helper below keeps any message it finds
// there. --help and --version answer as soon as they are reached, so a faulty option before them
// is reported instead.
Parse ParseHallOptions(int argc, char** argv, HallOptions* o, std::string* error)
{
  // Runs before argv is looked at, so a malformed key in the environment is an error even when
  // --host-list-key would replace it.
  if (!GetHostListKey(o->hostListKey)) {
    *error = std::string(VRAK_HOST_LIST_KEY_ENV) + " must be 32 hexadecimal digits";
    return Parse::Error;
  }
  // Only the form is checked and the bytes are dropped, since the key is used from the
  // environment. A variable that is set but empty passes.
  if (const char* env = getenv(VRAK_HALL_KEY_ENV)) {
    uint8_t key[16];
    if (*env && !ParseKeyHex(env, key)) {
      *error = std::string(VRAK_HALL_KEY_ENV) + " must be 32 hexadecimal digits";
      return Parse::Error;
    }
  }
  if (const char* env = getenv("VRAK_HALL_PROXY_PASSWORD"))
    o->proxyPassword = env;
  // Held back until the loop ends, so the place of --scenario among the options does not matter;
  // given twice, the last one counts.
  std::string scenario;
  std::vector<std::string> steps;
  bool bHostsGiven = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // v looks one argument ahead and is null at the end of the line; need() is what consumes it by
    // moving i. The value is taken whatever it looks like, which lets "--room-options -1" work.
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto need = [&](const char* what) {
      if (!v) {
        *error = a + " needs " + what;
        return false;
      }
      i++;
      return true;
    };
    // When need() has already written that the value is missing, that message stays; otherwise the
    // refused value is named.
    auto bad = [&]() {
      if (error->empty())
        *error = "bad value for " + a + ": " + (v ? v : "");
      return Parse::Error;
    };
    auto number = [&](long nMin, long nMax, int* out) { return need("a number") && ParseInt(v, nMin, nMax, out); };
    if (a == "--help" || a == "-h")
      return Parse::Help;
    if (a == "--version")
      return Parse::Version;
    if (a == "--quiet") {
      o->quiet = true;
    } else if (a == "--exit-when-done") {
      o->exitWhenDone = true;
    } else if (a == "--folder" || a == "--share" || a == "--client" || a == "--client-home" || a == "--client-homes" ||
               a == "--server" || a == "--room-name" || a == "--site" || a == "--advert" || a == "--sign" ||
               a == "--log" || a == "--scenario" || a == "--step" || a == "--host" || a == "--proxy-user") {
      if (!need("a value"))
        return Parse::Error;
      std::string text = v;
      if (a == "--folder")
        o->folder = text;
      else if (a == "--share")
        o->shareSource = text;
      else if (a == "--client")
        o->clientPath = text;
      else if (a == "--client-home")
        o->clientHome = text;
      else if (a == "--client-homes")
        o->clientHomes = text;
      else if (a == "--server")
        o->serverHost = text;
      else if (a == "--room-name")
        o->roomName = text;
      else if (a == "--site")
        o->siteRoot = text;
      else if (a == "--advert")
        o->advertUrl = text;
      else if (a == "--sign")
        o->signText = text;
      else if (a == "--log")
        o->logFile = text;
      else if (a == "--scenario")
        scenario = text;
      else if (a == "--step")
        steps.push_back(text);
      else if (a == "--proxy-user")
        o->proxyUser = text;
      else {
        // The first --host drops the built-in names and later ones add to the list, so "--host a
        // --host b" leaves just a and b.
        if (!bHostsGiven)
          o->hosts.clear();
        bHostsGiven = true;
        // The same limit as in HallFolder::BuildHostList, tested here so that the message can name
        // the option.
        if (text.empty() || text.size() >= kHostRecordBytes)
          return bad();
        o->hosts.push_back(text);
      }
      // The command line of the clients is '|'-separated: a bar inside a text would shift fields.
      // The client keeps the host in 32 bytes and the room name in 128, as the hall promises.
      if ((a == "--server" || a == "--room-name") && text.find('|') != std::string::npos)
        return bad();
      // Sizes count bytes, one less than the client's fields to leave room for the final zero. A
      // room name of two-byte GBK characters may thus have 63 of them, 126 bytes.
      if ((a == "--server" && text.size() > 31) || (a == "--room-name" && text.size() > 127))
        return bad();
    } else if (a == "--port") {
      if (!number(0, 65535, &o->serverPort))
        return bad();
    } else if (a == "--game") {
      if (!number(0, 0x7FFFFFFF, &o->gameId))
        return bad();
    } else if (a == "--room") {
      if (!number(0, 0x7FFFFFFF, &o->roomId))
        return bad();
    } else if (a == "--room-options") {
      // The range covers both the signed and the unsigned reading of 32 bits, as these are bit
      // sets: 0xFFFFFFFF passes and is stored as -1, the same bits.
      if (!number(-0x7FFFFFFFL - 1, 0xFFFFFFFFL, &o->roomOptions))
        return bad();
    } else if (a == "--room-flags") {
      if (!number(-0x7FFFFFFFL - 1, 0xFFFFFFFFL, &o->roomFlags2))
        return bad();
    } else if (a == "--table") {
      if (!number(0, 9999, &o->tableNo))
        return bad();
    } else if (a == "--hall-id") {
      if (!number(0, 0x7FFFFFFF, &o->hallId))
        return bad();
    } else if (a == "--notice-period") {
      if (!number(0, 86400, &o->noticePeriod))
        return bad();
    } else if (a == "--sign-delay") {
      if (!number(0, 600000, &o->signDelayMs))
        return bad();
    } else if (a == "--player" || a == "--looker") {
      ClientSeat seat;
      if (!need("USER:CHAIR"))
        return Parse::Error;
      if (!ParseSeat(v, a == "--looker", &seat))
        return bad();
      // Seats are not compared with one another here; when two players name one chair,
      // HallTable::Sit lets the later one replace the earlier.
      o->clients.push_back(seat);
    } else if (a == "--players") {
      int n = 0;
      if (!number(1, 4, &n))
        return bad();
      // Adds to the seats given so far. "--players 3" gives users 1001, 1002 and 1003 at chairs 0,
      // 1 and 2; the limit of 4 follows from the chairs 0..3.
      for (int c = 0; c < n; c++)
        o->clients.push_back(ClientSeat{1001 + c, c, false});
    } else if (a == "--hall-key" || a == "--host-list-key") {
      if (!need("32 hex digits"))
        return Parse::Error;
      // Read into a local first, so bad digits leave the key in force unchanged. For --hall-key
      // this is a check only, and the text itself goes to the environment.
      uint8_t key[16];
      if (!ParseKeyHex(v, key)) {
        *error = a + " must be 32 hexadecimal digits";
        return Parse::Error;
      }
      if (a == "--host-list-key")
        memcpy(o->hostListKey, key, sizeof(key));
      else
        setenv(VRAK_HALL_KEY_ENV, v, 1);  // the hall's cipher and its clients read it there
    } else if (a == "--proxy") {
      if (!need("TYPE:HOST:PORT"))
        return Parse::Error;
      std::string text = v;
      // Split at the first and the last colon, so the host may hold colons itself: "3:::1:1080"
      // gives type 3, host "::1" and port 1080. Equal positions mean that a part is missing, and
      // neighbouring ones that the host is empty.
      size_t c1 = text.find(':'), c2 = text.rfind(':');
      int nType = 0, nPort = 0;
      if (c1 == std::string::npos || c2 == c1 || !ParseInt(text.substr(0, c1).c_str(), 1, 4, &nType) ||
          !ParseInt(text.substr(c2 + 1).c_str(), 1, 65535, &nPort) || c2 == c1 + 1)
        return bad();
      o->proxyNeed = 1;
      o->proxySock = nType;
      o->proxyHost = text.substr(c1 + 1, c2 - c1 - 1);
      o->proxyPort = nPort;
    } else {
      *error = "unknown option " + a;
      return Parse::Error;
    }
  }
  if (!scenario.empty() && !ReadScenario(scenario, &o->steps, error))
    return Parse::Error;
  // The --step texts always follow the scenario's lines, even when they came first on the command
  // line.
  o->steps.insert(o->steps.end(), steps.begin(), steps.end());
  return Parse::Run;
}

}  // namespace hall
