// The player of the framework's countdown boxes in tests: finds the box a thread shows, reads its
// text and presses one of its buttons from another thread, as a player would.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "res/resource.h"
#include "win/user.h"

namespace testutil {

// The first visible countdown box of the thread, or NULL.
inline HWND FindCountdownBox(DWORD thread)
{
  HWND found = NULL;
  ::EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        if (::GetDlgItem(hwnd, IDC_MSG_TEXT) && ::IsWindowVisible(hwnd)) {
          *reinterpret_cast<HWND*>(lParam) = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      LPARAM(&found));
  return found;
}

// Runs the call on this thread while another thread waits for a countdown box of this thread,
// reads its text and presses the button; a modal box returns the call, a modeless one goes
// while this thread pumps afterwards. Answers the box's text, "" when none came in 20 seconds
// (host time, generous for a loaded machine; the kernel's Sleep may follow a test clock).
inline std::string PressCountdownBox(const std::function<void()>& call, int button = IDOK)
{
  std::mutex lock;
  std::string seen;
  bool pressed = false;
  const DWORD ui = ::GetCurrentThreadId();
  std::atomic<bool> done{false};
  std::atomic<bool> finished{false};
  std::thread player([&] {
    struct Finish {
      std::atomic<bool>& flag;
      ~Finish() { flag = true; }
    } finish{finished};
    while (!done) {
      if (HWND box = FindCountdownBox(ui)) {
        char text[512] = {};
        ::GetDlgItemTextA(box, IDC_MSG_TEXT, text, sizeof text);
        {
          std::lock_guard<std::mutex> hold(lock);
          seen = text;
          pressed = true;
        }
        ::PostMessageA(box, WM_COMMAND, WPARAM(button), 0);
        return;
      }
      usleep(2000);
    }
  });
  call();
  auto host_ms = [] {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  };
  for (int64_t end = host_ms() + 20000; host_ms() < end;) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
      ::DispatchMessageA(&msg);
    {
      std::lock_guard<std::mutex> hold(lock);
      if (pressed && !FindCountdownBox(ui))
        break;
    }
    usleep(5000);
  }
  // The player may be in a send to this thread's box: keep pumping until it has finished.
  done = true;
  while (!finished) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
      ::DispatchMessageA(&msg);
    std::this_thread::yield();
  }
  player.join();
  std::lock_guard<std::mutex> hold(lock);
  return seen;
}

}  // namespace testutil
