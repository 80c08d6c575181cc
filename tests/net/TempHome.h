// A fresh program folder for one test: VRAK_HOME names a new temporary folder, removed again at
// the end, and the local time zone is UTC so that stamps are predictable.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/path.h"

namespace testutil {

class TempHome {
public:
  TempHome()
  {
    char pattern[] = "/tmp/vrak-net-XXXXXX";
    const char* dir = mkdtemp(pattern);
    m_host = dir ? dir : "";
    setenv("VRAK_HOME", m_host.c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    plat::reset_folders();
  }
  ~TempHome()
  {
    std::error_code ec;
    std::filesystem::remove_all(m_host, ec);
    unsetenv("VRAK_HOME");
    plat::reset_folders();
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // Host path of a file in the folder.
  std::string host(const std::string& name) const { return m_host + "/" + name; }
  // Windows path of the folder, with its trailing '\'.
  std::string windows() const { return plat::windows_path(m_host) + "\\"; }
  bool exists(const std::string& name) const { return std::filesystem::exists(host(name)); }
  std::string read(const std::string& name) const
  {
    std::ifstream in(host(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  size_t file_count() const
  {
    size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(m_host)) {
      (void)entry;
      ++n;
    }
    return n;
  }

private:
  std::string m_host;
};

// Milliseconds since 1970 of a UTC date and time.
inline int64_t unix_ms(int year, int month, int day, int hour, int minute, int second)
{
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return int64_t(timegm(&t)) * 1000;
}

}  // namespace testutil
