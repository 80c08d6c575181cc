// Test helpers for the sound road: a recording sink of the test's own, read back as lines, and
// the program folder's sound library chosen by the test program (a link named libbass.so).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "plat/sound.h"

namespace testutil {

class SoundRecord {
public:
  explicit SoundRecord(const std::string& name) : m_path(ProgramFolder() + name + ".record")
  {
    std::filesystem::remove(m_path);
    setenv("VRAK_SOUND_RECORD", m_path.c_str(), 1);
  }
  ~SoundRecord() { unsetenv("VRAK_SOUND_RECORD"); }

  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(m_path));
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
  // The lines that begin with one of the prefixes, in order.
  std::vector<std::string> Starting(std::initializer_list<const char*> prefixes) const
  {
    std::vector<std::string> out;
    for (const std::string& line : Lines()) {
      for (const char* p : prefixes) {
        if (line.rfind(p, 0) == 0) {
          out.push_back(line);
          break;
        }
      }
    }
    return out;
  }

private:
  std::string m_path;
};

// Puts the library at `library` into the program folder under the name the kernel loads.
class SoundLibraryEnvironment : public ProgramFolderEnvironment {
public:
  explicit SoundLibraryEnvironment(const char* library) : m_library(library) {}
  void SetUp() override
  {
    ProgramFolderEnvironment::SetUp();
    if (*m_library)
      std::filesystem::create_symlink(m_library, ProgramFolder() + "libbass.so");
  }

private:
  const char* m_library;
};

}  // namespace testutil
