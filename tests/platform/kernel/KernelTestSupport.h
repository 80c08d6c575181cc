// Small helpers for the kernel's tests: a temporary folder and whole-file reads and writes on
// host paths.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testutil {

class TempDir {
public:
  TempDir()
  {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vrak-kernel-XXXXXX";
    m_path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir()
  {
    if (!m_path.empty()) {
      std::string command = "rm -rf '" + m_path + "'";
      [[maybe_unused]] int r = system(command.c_str());
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The host path; with a name, the host path of that entry.
  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }
  // The folder in Windows form, ending in '\'.
  std::string windows() const
  {
    std::string w = m_path;
    for (char& c : w) {
      if (c == '/')
        c = '\\';
    }
    return w + "\\";
  }

private:
  std::string m_path;
};

inline void write_file(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace testutil
