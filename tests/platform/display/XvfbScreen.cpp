/*
 * Runs Xvfb as a child process and reads its root window back as pixels. start spawns the server
 * with one end of a pipe and blocks until a display number arrives on it, which becomes m_display;
 * stop ends the child and reaps it. screenshot does not use the class: it takes a display name,
 * runs xwd on it and decodes the dump.
 */
#include "XvfbScreen.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testutil {

bool Xvfb::start(const std::string& screen)
{
  stop();
  int fds[2];
  if (pipe(fds) != 0)
    return false;
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child keeps only the write end, whose number it gets in its arguments.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go, or the read below would never see the end of the
  // pipe when the server exits without writing.
  close(fds[1]);
  if (spawned != 0) {
    m_pid = 0;
    close(fds[0]);
    return false;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (number.empty()) {
    stop();
    return false;
  }
  m_display = ":" + number;
  return true;
}

void Xvfb::stop()
{
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }
}

namespace {

uint32_t be32(const std::vector<unsigned char>& d, size_t at)
{
  return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | uint32_t(d[at + 3]);
}

// Counts the zero bits below the mask: 0x00FF0000 gives 16. A zero mask gives 0 and does not loop
// for ever.
int shift_of(uint32_t mask)
{
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

bool screenshot(const std::string& display, int* width, int* height, std::vector<uint32_t>* pixels)
{
  std::string command = "xwd -root -silent -display " + display;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    perror("popen");
    return false;
  }
  std::vector<unsigned char> data;
  unsigned char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
    data.insert(data.end(), chunk, chunk + n);
  int status = pclose(pipe);
  if (status != 0 || data.size() < 100) {
    fprintf(stderr, "xwd: status %d, %zu bytes\n", status, data.size());
    return false;
  }
  uint32_t header = be32(data, 0), w = be32(data, 16), h = be32(data, 20), byte_order = be32(data, 28);
  uint32_t bpp = be32(data, 44), stride = be32(data, 48), red = be32(data, 56), green = be32(data, 60),
           blue = be32(data, 64), ncolors = be32(data, 76);
  // The pixels follow the header and a colour table of 12 bytes an entry.
  size_t at = size_t(header) + size_t(ncolors) * 12;
  size_t pixel_bytes = bpp == 32 ? 4 : bpp == 24 ? 3 : 0;
  if (!pixel_bytes || size_t(stride) < w * pixel_bytes || at + size_t(stride) * h > data.size()) {
    fprintf(stderr, "xwd: %u bits a pixel, %zu bytes\n", bpp, data.size());
    return false;
  }
  *width = int(w);
  *height = int(h);
  pixels->assign(size_t(w) * h, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const unsigned char* p = data.data() + at + size_t(y) * stride + size_t(x) * pixel_bytes;
      uint32_t v = 0;
      // With byte order 0 the first byte is the lowest; otherwise it is the highest, so three
      // bytes shift by 16, 8 and 0.
      for (size_t i = 0; i < pixel_bytes; ++i)
        v |= uint32_t(p[i]) << (byte_order == 0 ? 8 * i : 8 * (pixel_bytes - 1 - i));
      uint32_t r = (v & red) >> shift_of(red), g = (v & green) >> shift_of(green), b = (v & blue) >> shift_of(blue);
      (*pixels)[size_t(y) * w + x] = r << 16 | g << 8 | b;
    }
  return true;
}

}  // namespace testutil
