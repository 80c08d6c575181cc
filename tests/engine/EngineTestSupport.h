// Test helpers of the engine: a program folder of its own (VRAK_HOME) made before the engine
// first asks for it, file writers, Windows forms of host paths, the daily log's lines, and WAV
// files of a given length.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/path.h"
#include "win/kernel.h"

namespace testutil {

// The program folder as a host path ending in '/'.
inline std::string& ProgramFolder()
{
  static std::string folder;
  return folder;
}

// Makes a fresh program folder and points VRAK_HOME at it; installed once per test program.
class ProgramFolderEnvironment : public testing::Environment {
public:
  void SetUp() override
  {
    char pattern[] = "/tmp/vrak-engine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ProgramFolder() = std::string(pattern) + "/";
    setenv("VRAK_HOME", pattern, 1);
    plat::reset_folders();
  }
  void TearDown() override
  {
    std::error_code ec;
    std::filesystem::remove_all(ProgramFolder(), ec);
  }
};

inline std::string HostPath(const std::string& relative) { return ProgramFolder() + relative; }
inline std::string WindowsPath(const std::string& relative) { return plat::windows_path(HostPath(relative)); }

inline void WriteFile(const std::string& host, const std::string& bytes)
{
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& host)
{
  std::ifstream in(host, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Today's log file of the program folder, as lines without their CR LF.
inline std::vector<std::string> LogLines()
{
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  std::snprintf(name, sizeof(name), "Game%d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(HostPath(name)));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Whether a log line ends in the text (after the engine's date and time).
inline bool LogHas(const std::string& text)
{
  for (const std::string& line : LogLines()) {
    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
      return true;
  }
  return false;
}

// A mono 16-bit PCM WAV of the given length: a quiet tone, so that it decodes as sound.
inline std::string Wave(int milliseconds, int rate = 22050)
{
  const int n = rate * milliseconds / 1000;
  std::string out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.push_back((char)(v >> (8 * i)));
  };
  out += "RIFF";
  put(36 + n * 2, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  out += "data";
  put(n * 2, 4);
  for (int i = 0; i < n; ++i)
    put((uint32_t)(int16_t)(1000 * std::sin(i * 0.1)), 2);
  return out;
}

}  // namespace testutil
