// UniqueFd: one open file descriptor and its single owner, closed when the owner goes. Moves,
// never copies, so no descriptor is closed twice or left open on an early return.
#pragma once

#include <unistd.h>
#include <utility>

namespace srv {

class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : m_fd(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept
  {
    if (this != &other)
      reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  // Closes what is held and holds fd instead.
  void reset(int fd = -1)
  {
    if (m_fd >= 0)
      close(m_fd);
    m_fd = fd;
  }
  int release() { return std::exchange(m_fd, -1); }

private:
  int m_fd = -1;
};

}  // namespace srv
