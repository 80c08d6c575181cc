// Choosing the display of the process, and the hooks the window layer installs.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Displays.h"

namespace plat::display {

namespace {

std::atomic<InputSink*> g_sink{nullptr};
std::atomic<WindowLocator> g_locator{nullptr};

bool wants_sdl()
{
  const char* choice = std::getenv("VRAK_DISPLAY");
  if (choice && strcmp(choice, "headless") == 0)
    return false;
  if (choice && strcmp(choice, "sdl") == 0)
    return true;
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

Display& current()
{
  // Made once and never destroyed: windows of other threads may outlive the statics.
  static Display* display = [] {
    if (wants_sdl()) {
      if (Display* sdl = make_sdl_display())
        return sdl;
      fprintf(stderr, "vrak: the SDL display could not start; windows are not shown\n");
    }
    return make_headless_display();
  }();
  return *display;
}

void set_input_sink(InputSink* sink) { g_sink = sink; }
InputSink* input_sink() { return g_sink; }
void deliver(const InputEvent& event)
{
  if (InputSink* sink = g_sink)
    sink->input(event);
}

void set_window_locator(WindowLocator locator) { g_locator = locator; }
WindowLocator window_locator() { return g_locator; }

}  // namespace plat::display
