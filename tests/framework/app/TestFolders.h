// A private program folder (VRAK_HOME) and system folder (VRAK_SYSTEM_DIR) for one test, removed
// at the end; the hall's hxqe.ini can be written into the system folder with a hall folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/path.h"

namespace testutil {

class TestFolders {
public:
  TestFolders()
  {
    char pattern[] = "/tmp/vrak-app-XXXXXX";
    const char* dir = mkdtemp(pattern);
    m_root = dir ? dir : "";
    std::filesystem::create_directories(m_root + "/home");
    std::filesystem::create_directories(m_root + "/system");
    std::filesystem::create_directories(m_root + "/hall");
    setenv("VRAK_HOME", (m_root + "/home").c_str(), 1);
    setenv("VRAK_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
    plat::reset_folders();
  }
  ~TestFolders()
  {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
    unsetenv("VRAK_HOME");
    unsetenv("VRAK_SYSTEM_DIR");
    plat::reset_folders();
  }
  TestFolders(const TestFolders&) = delete;
  TestFolders& operator=(const TestFolders&) = delete;

  std::string host(const std::string& relative) const { return m_root + "/" + relative; }
  std::string windows(const std::string& relative) const { return plat::windows_path(host(relative)); }
  // hxqe.ini naming the hall's executable in the hall folder.
  void write_hall_ini(const std::string& extra = "") const
  {
    std::ofstream out(host("system/hxqe.ini"), std::ios::binary);
    out << "[SYSTEM]\r\nExePath=" << windows("hall") << "\\vrak-hall.exe\r\n" << extra;
  }
  std::string read(const std::string& relative) const
  {
    std::ifstream in(host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  std::string m_root;
};

}  // namespace testutil
