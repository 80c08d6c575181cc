/*
 * Builds the server's settings in layers, each written over the one before: the struct's defaults,
 * the key from the environment, the ini file named in argv, then the rest of the command line.
 * ParseServerOptions runs these layers in order and hands the ini to ReadIni, which offers each
 * current value as the fallback. A parse that fails returns false with a message and may leave the
 * options partly filled.
 */
#include "tools/server/ServerOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/OskUtil.h"
#include "win/kernel.h"

namespace srv {

namespace {

// Accepts a decimal number only when the whole text is used up and the value lies between nMin and
// nMax, both included. On failure *out is not touched, so the option keeps the value of an earlier
// layer.
bool ParseInt(const char* text, int nMin, int nMax, int* out)
{
  if (!text || !*text)
    return false;
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  // "80x" stops at the x, so *end is not zero and the text is refused. 70000 for a port parses to
  // the end but exceeds the bound of 65535.
  if (*end || v < nMin || v > nMax)
    return false;
  *out = (int)v;
  return true;
}

int IniInt(const std::string& path, const char* section, const char* key, int value)
{
  // The API returns an unsigned number; the cast brings a negative fallback back as the same
  // negative int.
  return (int)GetPrivateProfileIntA(section, key, value, path.c_str());
}

std::string IniText(const std::string& path, const char* section, const char* key, const std::string& value)
{
  // Room for 511 characters and the terminator; the API cuts a longer setting to fit.
  char buf[512];
  GetPrivateProfileStringA(section, key, value.c_str(), buf, sizeof(buf), path.c_str());
  return buf;
}

// Each option goes in as its own fallback, so a key absent from the ini leaves the option as it
// was. This must run before the command line is applied, or the file would override it.
void ReadIni(const std::string& path, ServerOptions* o)
{
  o->address = IniText(path, "Server", "Address", o->address);
  o->port = IniInt(path, "Server", "Port", o->port);
  o->tables = IniInt(path, "Server", "Tables", o->tables);
  // The flag travels as an integer: 1 or 0 is the fallback, and a non-zero setting turns robots
  // on.
  o->robots = IniInt(path, "Server", "Robots", o->robots ? 1 : 0) != 0;
  o->robotTables = IniInt(path, "Server", "RobotTables", o->robotTables);
  o->robotDelayMs = IniInt(path, "Server", "RobotDelay", o->robotDelayMs);
  o->pauseBetweenGamesMs = IniInt(path, "Server", "PauseBetweenGames", o->pauseBetweenGamesMs);
  // The step through unsigned prevents sign extension: a setting of -1 becomes 4294967295 and not
  // a 64-bit value with all bits set. A seed from the ini is therefore 32 bits wide, while --seed
  // takes 64.
  o->seed = (uint64_t)(unsigned)IniInt(path, "Server", "Seed", (int)o->seed);
  o->logFile = IniText(path, "Server", "LogFile", o->logFile);
  o->recordFile = IniText(path, "Server", "RecordFile", o->recordFile);
  o->rulesFile = IniText(path, "Server", "RulesFile", o->rulesFile);
  std::string key = IniText(path, "Server", "Key", "");
  // Without a setting the parse is skipped, so the key from the environment or the built-in
  // default stays.
  if (!key.empty())
    ParseKeyHex(key.c_str(), o->key);
  o->roomId = IniInt(path, "Room", "RoomID", o->roomId);
  o->gameId = IniInt(path, "Room", "GameID", o->gameId);
  o->versionMajor = IniInt(path, "Server", "VersionMajor", o->versionMajor);
  o->versionMinor = IniInt(path, "Server", "VersionMinor", o->versionMinor);
  o->silverBase = IniInt(path, "Room", "SilverBase", o->silverBase);
  o->minSilver = IniInt(path, "Room", "MinSilver", o->minSilver);
  o->maxSilver = IniInt(path, "Room", "MaxSilver", o->maxSilver);
  o->scoreStake = IniInt(path, "Room", "ScoreStake", o->scoreStake);
  o->settleMode = IniInt(path, "Room", "SettleMode", o->settleMode);
  o->feeRate = IniInt(path, "Room", "FeeRate", o->feeRate);
  o->fixedFee = IniInt(path, "Room", "FixedFee", o->fixedFee);
  o->defaultSilver = IniInt(path, "Room", "DefaultSilver", o->defaultSilver);
  o->defaultSafeBox = IniInt(path, "Room", "DefaultSafeBox", o->defaultSafeBox);
  o->defaultScore = IniInt(path, "Room", "DefaultScore", o->defaultScore);
  o->changeTableSeconds = IniInt(path, "Room", "ChangeTableSeconds", o->changeTableSeconds);
  o->welfareActivity = IniInt(path, "Welfare", "ActivityID", o->welfareActivity);
  o->welfareLine = IniInt(path, "Welfare", "WelfareLine", o->welfareLine);
  o->welfareSendLine = IniInt(path, "Welfare", "SendLine", o->welfareSendLine);
  o->welfareDailyLimit = IniInt(path, "Welfare", "DailyLimit", o->welfareDailyLimit);
  o->rewardAmount = IniInt(path, "Welfare", "RewardAmount", o->rewardAmount);
  o->advertUrl = IniText(path, "Room", "AdvertUrl", o->advertUrl);
  o->greetingSeconds = IniInt(path, "Server", "GreetingTimeout", o->greetingSeconds);
  o->idleSeconds = IniInt(path, "Server", "IdleTimeout", o->idleSeconds);
  o->maxUsers = IniInt(path, "Server", "MaxUsers", o->maxUsers);
  o->chatBurst = IniInt(path, "Server", "ChatBurst", o->chatBurst);
  o->chatPerMinute = IniInt(path, "Server", "ChatPerMinute", o->chatPerMinute);
  o->requestRate = IniInt(path, "Server", "RequestRate", o->requestRate);
}

}  // namespace

// The environment, the ini and --key all come through here, so they accept the same form. The
// buffer must hold VRAK_SERVER_KEY_BYTES bytes.
bool ParseKeyHex(const char* text, uint8_t* key) { return HexToBytes(text, key, VRAK_SERVER_KEY_BYTES) != FALSE; }

const char* ServerUsage()
{
  // The defaults quoted in this text are typed by hand, so a changed initializer in ServerOptions
  // needs the same change here. The variable's name is joined in at compile time, which requires
  // VRAK_SERVER_KEY_ENV to be a string literal.
  return "usage: vrak-server [options]\n"
         "  --address A        listen address (default 127.0.0.1)\n"
         "  --port N           port; 0 chooses one and prints it (default 31624)\n"
         "  --key HEX          the connection key, 32 hex digits (default: $" VRAK_SERVER_KEY_ENV
         " or the built-in key)\n"
         "  --tables N         number of tables (default 50)\n"
         "  --robots on|off    fill empty chairs next to a player with robots (default on)\n"
         "  --robot-tables N   tables of four robots that play by themselves\n"
         "  --robot-games N    games each robot table plays (default: no end)\n"
         "  --exit-when-done   stop once the robot tables played their games\n"
         "  --robot-delay MS   how long robots and trustees think (default 800)\n"
         "  --pause MS         robots' pause between games (default 3000)\n"
         "  --request-rate N   requests a connection may send at once and then per second\n"
         "                     (default 200; 0: no limit, for benchmarks)\n"
         "  --seed N           seed for reproducible deals\n"
         "  --log FILE         log file\n"
         "  --record FILE      one line per reply and notification sent: connection, user, table,\n"
         "                     chair, looker-on, code and body (card-carrying replies only)\n"
         "  --ini FILE         settings ([Server], [Room], [Welfare], [User<id>])\n"
         "  --rules FILE       the rules settings (vraksvr.ini)\n"
         "  --room N           room id (default 1)\n"
         "  --version M.N      the version the server reports (default 1.3)\n"
         "  --greeting-timeout S  close connections without a greeting after S seconds (default 5)\n"
         "  --idle-timeout S   close connections silent for S seconds; 0: never (default 180)\n"
         "  --max-users N      users kept for the run (default 10000)\n"
         "  --refuse-throws N  refuse the first N throws players send (for tests)\n"
         "  --fail-table-info N  fail the first N whole-table requests (for tests)\n"
         "  --quiet            no line per game result\n";
}

bool ParseServerOptions(int argc, char** argv, ServerOptions* o, std::string* error, bool* help)
{
  *help = false;
  // The key field has no initializer in the struct, so it must be filled before the other sources
  // get their chance to replace it.
  memcpy(o->key, kDefaultServerKey, sizeof(o->key));
  if (const char* env = getenv(VRAK_SERVER_KEY_ENV)) {
    // An empty variable counts as unset. A malformed one ends the parse here, before argv is
    // looked at, so even a correct --key does not rescue it.
    if (*env && !ParseKeyHex(env, o->key)) {
      *error = std::string(VRAK_SERVER_KEY_ENV) + " must be 32 hexadecimal digits";
      return false;
    }
  }
  // The ini first, so that the command line overrides it.
  for (int i = 1; i + 1 < argc; i++) {
    // The scan runs to the end, so the last of several --ini options wins. It stops one short of
    // the final argument; an --ini there has no file name and is reported by the main loop.
    if (!strcmp(argv[i], "--ini"))
      o->iniFile = argv[i + 1];
  }
  if (!o->iniFile.empty())
    ReadIni(o->iniFile, o);
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // Peeks at the following argument and is null at the end of argv. Branches that take a value
    // must call need before they touch v.
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto need = [&](const char* what) {
      if (!v) {
        *error = a + " needs " + what;
        return false;
      }
      // Steps over the value, so the loop does not read it as the next option. Options without a
      // value never call need and leave i alone.
      i++;
      return true;
    };
    // Appends v to the message, so it may only be called once need has succeeded. It returns false
    // so that a branch can end with "return bad()".
    auto bad = [&]() {
      *error = "bad value for " + a + ": " + v;
      return false;
    };
    if (a == "--help" || a == "-h") {
      *help = true;
      // Ends the parse at once: later arguments are not checked and the table count below is not
      // adjusted. The caller has to look at *help before it uses the options.
      return true;
    } else if (a == "--quiet") {
      o->quiet = true;
    } else if (a == "--address") {
      if (!need("an address"))
        return false;
      o->address = v;
    } else if (a == "--port") {
      if (!need("a number"))
        return false;
      if (!ParseInt(v, 0, 65535, &o->port))
        return bad();
    } else if (a == "--key") {
      if (!need("32 hex digits"))
        return false;
      // This message leaves the value out, where bad() would repeat it, so a mistyped key does not
      // show up in the output.
      if (!ParseKeyHex(v, o->key)) {
        *error = "--key must be 32 hexadecimal digits";
        return false;
      }
    } else if (a == "--tables") {
      if (!need("a number"))
        return false;
      if (!ParseInt(v, 1, 10000, &o->tables))
        return bad();
    } else if (a == "--robots") {
      if (!need("on or off"))
        return false;
      // strcmp gives 0 for a match, so the chain is true only when the text equals none of the
      // four accepted words.
      if (strcmp(v, "on") && strcmp(v, "off") && strcmp(v, "1") && strcmp(v, "0"))
        return bad();
      o->robots = !strcmp(v, "on") || !strcmp(v, "1");
    } else if (a == "--robot-tables") {
      if (!need("a number"))
        return false;
      if (!ParseInt(v, 0, 10000, &o->robotTables))
        return bad();
    } else if (a == "--robot-games") {
      if (!need("a number"))
        return false;
      if (!ParseInt(v, 0, 1000000000, &o->robotGames))
        return bad();
    } else if (a == "--exit-when-done") {
      o->exitWhenRobotsDone = true;
    } else if (a == "--robot-delay") {
      if (!need("milliseconds"))
        return false;
      if (!ParseInt(v, 0, 600000, &o->robotDelayMs))
        return bad();
    } else if (a == "--request-rate") {
      if (!need("requests a second"))
        return false;
      if (!ParseInt(v, 0, 1000000, &o->requestRate))
        return bad();
    } else if (a == "--pause") {
      if (!need("milliseconds"))
        return false;
      if (!ParseInt(v, 0, 600000, &o->pauseBetweenGamesMs))
        return bad();
    } else if (a == "--seed") {
      if (!need("a number"))
        return false;
      char* end = nullptr;
      // ParseInt stops at the range of an int, and the seed needs all 64 bits. The field is
      // written before the check, so a refused value such as "12x" has already changed it.
      o->seed = strtoull(v, &end, 10);
      if (*end)
        return bad();
    } else if (a == "--log") {
      if (!need("a file"))
        return false;
      o->logFile = v;
    } else if (a == "--record") {
      if (!need("a file"))
        return false;
      o->recordFile = v;
    } else if (a == "--ini") {
      // The file was read before this loop. All that is left is to step over its name, or to
      // report that it is not there.
      if (!need("a file"))
        return false;
    } else if (a == "--rules") {
      if (!need("a file"))
        return false;
      o->rulesFile = v;
    } else if (a == "--room") {
      if (!need("a number"))
        return false;
      if (!ParseInt(v, 0, 0x7FFFFFFF, &o->roomId))
        return bad();
    } else if (a == "--version") {
      if (!need("M.N"))
        return false;
      int major = 0, minor = 0;
      char dot = 0, rest = 0;
      // The last %c catches leftovers: "1.3" fills three fields and passes, "1.3b" fills four and
      // "1" only one, so both are refused. The separator is read as a character and compared
      // afterwards, which turns down "1,3".
      if (sscanf(v, "%d%c%d%c", &major, &dot, &minor, &rest) != 3 || dot != '.' || major < 0 || minor < 0)
        return bad();
      // Stored only after the whole text has passed, so a bad version never leaves a new major
      // beside an old minor.
      o->versionMajor = major;
      o->versionMinor = minor;
    } else if (a == "--greeting-timeout") {
      if (!need("seconds"))
        return false;
      if (!ParseInt(v, 1, 3600, &o->greetingSeconds))
        return bad();
    } else if (a == "--idle-timeout") {
      if (!need("seconds"))
        return false;
      // The upper bound is a week, 604800 seconds; 0 is let through because it switches the
      // timeout off.
      if (!ParseInt(v, 0, 86400 * 7, &o->idleSeconds))
        return bad();
    } else if (a == "--max-users") {
      if (!need("a number"))
        return false;
      if (!ParseInt(v, 1, 10000000, &o->maxUsers))
        return bad();
    } else if (a == "--refuse-throws" || a == "--fail-table-info") {
      if (!need("a number"))
        return false;
      // Both test options share the range and the parsing; the name only selects which counter is
      // written.
      if (!ParseInt(v, 0, 1000000, a == "--refuse-throws" ? &o->refuseThrows : &o->failTableInfo))
        return bad();
    } else {
      *error = "unknown option " + a;
      return false;
    }
  }
  // Robot tables are part of the total, so the total grows to hold them: 50 tables with 80 robot
  // tables become 80. Done last, so that it covers values from the ini as well as from the command
  // line.
  if (o->robotTables > o->tables)
    o->tables = o->robotTables;
  return true;
}

}  // namespace srv
