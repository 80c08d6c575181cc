// Every test process gets a runtime folder of its own before anything reads it, so that tests
// running side by side never see each other's windows; a child started by the test inherits it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace testutil {

class PrivateRuntimeDir {
public:
  PrivateRuntimeDir()
  {
    char pattern[] = "/tmp/vrak-user-test-XXXXXX";
    if (mkdtemp(pattern)) {
      m_path = pattern;
      setenv("XDG_RUNTIME_DIR", pattern, 1);
    }
  }
  ~PrivateRuntimeDir()
  {
    std::error_code ignored;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }
  const std::string& path() const { return m_path; }

private:
  std::string m_path;
};

}  // namespace testutil
