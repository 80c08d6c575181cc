// The SDL2 display: one SDL window per visible top-level window, all driven by one display
// thread that owns SDL. The window layer's calls only queue commands (present copies the
// pixels first) and wake the thread; SDL's events become InputEvents for the window layer's
// sink, which posts them to the windows' threads. So the display thread never waits on a UI
// thread, and a blocked UI thread freezes only its own windows.
//
// Window contents go through each SDL window's surface (no renderer, so it works on any X
// server). Layered opacity uses SDL_SetWindowOpacity. Window regions and colour keys give the
// X window its shape through the shape extension (SdlShape.h), set again whenever the region,
// the size or, for a colour key, the picture changes; SDL's own shaped windows cannot change
// size or shape after creation on X11, so they are not used.
#include <SDL2/SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <unordered_map>

#include "Displays.h"
#include "SdlShape.h"
#include "plat/text.h"

namespace plat::display {

namespace {

struct Command {
  enum class Kind { Update, Present, Remove, Cursor, CursorImage, Warp, Flash };
  Command(Kind k, HWND w = nullptr) : kind(k), window(w) {}
  Kind kind;
  HWND window;
  WindowState state;
  std::vector<BYTE> pixels;  // Present: width * height * 4, tightly packed
  int width = 0, height = 0;
  Cursor cursor = Cursor::Arrow;
  CursorImage image;
  POINT point{};
};

struct Shown {
  SDL_Window* sdl = nullptr;
  WindowState state;
  std::vector<BYTE> frame;
  int width = 0, height = 0;
  bool shaped = false;        // the X window has a shape of ours
  std::vector<RECT> applied;  // that shape
};

bool same_rects(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const RECT& x, const RECT& y) {
           return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
         });
}

UINT vk_from_sdl(SDL_Keycode key)
{
  if (key >= SDLK_a && key <= SDLK_z)
    return UINT('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return UINT('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return UINT(0x70 + (key - SDLK_F1));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
    return UINT(0x61 + (key - SDLK_KP_1));
  switch (key) {
  case SDLK_KP_0:
    return 0x60;
  case SDLK_BACKSPACE:
    return 0x08;
  case SDLK_TAB:
    return 0x09;
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    return 0x0D;
  case SDLK_LSHIFT:
  case SDLK_RSHIFT:
    return 0x10;
  case SDLK_LCTRL:
  case SDLK_RCTRL:
    return 0x11;
  case SDLK_LALT:
  case SDLK_RALT:
    return 0x12;
  case SDLK_PAUSE:
    return 0x13;
  case SDLK_CAPSLOCK:
    return 0x14;
  case SDLK_ESCAPE:
    return 0x1B;
  case SDLK_SPACE:
    return 0x20;
  case SDLK_PAGEUP:
    return 0x21;
  case SDLK_PAGEDOWN:
    return 0x22;
  case SDLK_END:
    return 0x23;
  case SDLK_HOME:
    return 0x24;
  case SDLK_LEFT:
    return 0x25;
  case SDLK_UP:
    return 0x26;
  case SDLK_RIGHT:
    return 0x27;
  case SDLK_DOWN:
    return 0x28;
  case SDLK_INSERT:
    return 0x2D;
  case SDLK_DELETE:
    return 0x2E;
  case SDLK_KP_MULTIPLY:
    return 0x6A;
  case SDLK_KP_PLUS:
    return 0x6B;
  case SDLK_KP_MINUS:
    return 0x6D;
  case SDLK_KP_PERIOD:
    return 0x6E;
  case SDLK_KP_DIVIDE:
    return 0x6F;
  case SDLK_SEMICOLON:
    return 0xBA;
  case SDLK_EQUALS:
    return 0xBB;
  case SDLK_COMMA:
    return 0xBC;
  case SDLK_MINUS:
    return 0xBD;
  case SDLK_PERIOD:
    return 0xBE;
  case SDLK_SLASH:
    return 0xBF;
  case SDLK_BACKQUOTE:
    return 0xC0;
  case SDLK_LEFTBRACKET:
    return 0xDB;
  case SDLK_BACKSLASH:
    return 0xDC;
  case SDLK_RIGHTBRACKET:
    return 0xDD;
  case SDLK_QUOTE:
    return 0xDE;
  default:
    return 0;
  }
}

SDL_SystemCursor sdl_cursor(Cursor cursor)
{
  switch (cursor) {
  case Cursor::IBeam:
    return SDL_SYSTEM_CURSOR_IBEAM;
  case Cursor::Wait:
    return SDL_SYSTEM_CURSOR_WAIT;
  case Cursor::Cross:
    return SDL_SYSTEM_CURSOR_CROSSHAIR;
  case Cursor::SizeNWSE:
    return SDL_SYSTEM_CURSOR_SIZENWSE;
  case Cursor::SizeNESW:
    return SDL_SYSTEM_CURSOR_SIZENESW;
  case Cursor::SizeWE:
    return SDL_SYSTEM_CURSOR_SIZEWE;
  case Cursor::SizeNS:
    return SDL_SYSTEM_CURSOR_SIZENS;
  case Cursor::SizeAll:
    return SDL_SYSTEM_CURSOR_SIZEALL;
  case Cursor::No:
    return SDL_SYSTEM_CURSOR_NO;
  case Cursor::Hand:
    return SDL_SYSTEM_CURSOR_HAND;
  case Cursor::AppStarting:
    return SDL_SYSTEM_CURSOR_WAITARROW;
  default:
    return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class SdlDisplay final : public Display {
public:
  bool start()
  {
    m_thread = std::thread([this] { run(); });
    std::unique_lock lock(m_mutex);
    m_started.wait(lock, [this] { return m_state != State::Starting; });
    if (m_state == State::Failed) {
      lock.unlock();
      m_thread.join();
      return false;
    }
    m_thread.detach();
    return true;
  }

  const char* name() const override { return "sdl"; }
  SIZE screen_size() const override { return m_screen; }
  bool delivers_text() const override { return true; }

  void set_buffer(HWND window, const BYTE* bits, int width, int height, int pitch) override
  {
    std::lock_guard lock(registry().mutex);
    registry().buffers[window] = {bits, width, height, pitch};
  }
  void update_window(HWND window, const WindowState& state) override
  {
    {
      std::lock_guard lock(registry().mutex);
      registry().states[window] = state;
    }
    Command command{Command::Kind::Update, window};
    command.state = state;
    queue(std::move(command));
  }
  void present(HWND window) override
  {
    Command command{Command::Kind::Present, window};
    {
      std::lock_guard lock(registry().mutex);
      auto it = registry().buffers.find(window);
      if (it == registry().buffers.end() || !it->second.bits)
        return;
      const BufferView& view = it->second;
      record_presented_locked(window);
      command.width = view.width;
      command.height = view.height;
      command.pixels.resize(size_t(view.width) * size_t(view.height) * 4);
      for (int y = 0; y < view.height; ++y)
        memcpy(command.pixels.data() + size_t(y) * size_t(view.width) * 4, view.bits + ptrdiff_t(y) * view.pitch,
               size_t(view.width) * 4);
    }
    queue(std::move(command));
  }
  void remove_window(HWND window) override
  {
    {
      std::lock_guard lock(registry().mutex);
      registry().buffers.erase(window);
      registry().states.erase(window);
      registry().presented.erase(window);
    }
    queue({Command::Kind::Remove, window});
  }
  void set_cursor(Cursor cursor) override
  {
    {
      std::lock_guard lock(registry().mutex);
      registry().cursor = cursor;
      registry().custom_cursor = false;
    }
    Command command{Command::Kind::Cursor};
    command.cursor = cursor;
    queue(std::move(command));
  }
  void set_cursor_image(const CursorImage& image) override
  {
    {
      std::lock_guard lock(registry().mutex);
      registry().custom_cursor = true;
      registry().cursor_image = image;
    }
    Command command{Command::Kind::CursorImage};
    command.image = image;
    queue(std::move(command));
  }
  void warp_pointer(POINT screen) override
  {
    Command command{Command::Kind::Warp};
    command.point = screen;
    queue(std::move(command));
  }
  void flash(HWND window) override { queue({Command::Kind::Flash, window}); }
  void beep() override {}

private:
  enum class State { Starting, Running, Failed };

  void queue(Command command)
  {
    {
      std::lock_guard lock(m_mutex);
      // A newer frame of the same window replaces one not yet shown.
      if (command.kind == Command::Kind::Present)
        for (auto& waiting : m_commands)
          if (waiting.kind == Command::Kind::Present && waiting.window == command.window) {
            waiting = std::move(command);
            goto queued;
          }
      m_commands.push_back(std::move(command));
    queued:;
    }
    SDL_Event wake{};
    wake.type = m_wake_event;
    SDL_PushEvent(&wake);
  }

  void run()
  {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL's own capture at a press grabs the pointer for the window with the keyboard, which
    // is not the pressed one at a click that activates a window: its moves, and a click that
    // follows fast, went there. The display captures itself (follow_press).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Window surfaces go straight to the X server: no GL context per window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) {
      m_wake_event = SDL_RegisterEvents(1);
      SDL_DisplayMode mode{};
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
        m_screen = {mode.w, mode.h};
      ok = m_wake_event != Uint32(-1);
    }
    {
      std::lock_guard lock(m_mutex);
      m_state = ok ? State::Running : State::Failed;
    }
    m_started.notify_all();
    if (!ok)
      return;
    SDL_StartTextInput();
    for (;;) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, 100)) {
        handle(event);
        while (SDL_PollEvent(&event))
          handle(event);
      }
      run_commands();
    }
  }

  void run_commands()
  {
    std::deque<Command> commands;
    {
      std::lock_guard lock(m_mutex);
      commands.swap(m_commands);
    }
    for (auto& command : commands) {
      switch (command.kind) {
      case Command::Kind::Update:
        apply(command.window, command.state);
        break;
      case Command::Kind::Present: {
        Shown& shown = m_shown[command.window];
        shown.frame = std::move(command.pixels);
        shown.width = command.width;
        shown.height = command.height;
        draw(shown);
        break;
      }
      case Command::Kind::Remove: {
        auto it = m_shown.find(command.window);
        if (it != m_shown.end()) {
          if (it->second.sdl)
            SDL_DestroyWindow(it->second.sdl);
          m_shown.erase(it);
        }
        if (m_active == command.window)
          m_active = nullptr;
        focus_active();
        break;
      }
      case Command::Kind::Cursor: {
        if (command.cursor == Cursor::Hidden) {
          SDL_ShowCursor(SDL_DISABLE);
          break;
        }
        SDL_ShowCursor(SDL_ENABLE);
        SDL_SystemCursor id = sdl_cursor(command.cursor);
        if (!m_cursors[id])
          m_cursors[id] = SDL_CreateSystemCursor(id);
        if (m_cursors[id])
          SDL_SetCursor(m_cursors[id]);
        break;
      }
      case Command::Kind::CursorImage:
        show_cursor_image(command.image);
        break;
      case Command::Kind::Warp:
        SDL_WarpMouseGlobal(command.point.x, command.point.y);
        break;
      case Command::Kind::Flash: {
        auto it = m_shown.find(command.window);
        if (it != m_shown.end() && it->second.sdl)
          SDL_FlashWindow(it->second.sdl, SDL_FLASH_BRIEFLY);
        break;
      }
      }
    }
  }

  void apply(HWND window, const WindowState& state)
  {
    Shown& shown = m_shown[window];
    int width = std::max<int>(1, state.rect.right - state.rect.left);
    int height = std::max<int>(1, state.rect.bottom - state.rect.top);
    std::string title;
    if (!gbk_to_utf8(state.title, title))
      title.clear();
    if (!shown.sdl && state.visible) {
      Uint32 flags = SDL_WINDOW_HIDDEN;
      if (state.tool_window)
        flags |= SDL_WINDOW_SKIP_TASKBAR;
      if (state.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
      shown.sdl = SDL_CreateWindow(title.c_str(), state.rect.left, state.rect.top, width, height, flags);
      if (!shown.sdl)
        return;
    }
    if (!shown.sdl)
      return;
    SDL_SetWindowTitle(shown.sdl, title.c_str());
    int x, y, w, h;
    SDL_GetWindowPosition(shown.sdl, &x, &y);
    SDL_GetWindowSize(shown.sdl, &w, &h);
    if (w != width || h != height)
      SDL_SetWindowSize(shown.sdl, width, height);
    if (x != state.rect.left || y != state.rect.top)
      SDL_SetWindowPosition(shown.sdl, state.rect.left, state.rect.top);
    SDL_SetWindowAlwaysOnTop(shown.sdl, state.topmost ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowOpacity(shown.sdl, float(state.alpha) / 255.0f);
    bool was_visible = shown.state.visible, was_active = shown.state.active;
    shown.state = state;
    refresh_shape(shown);
    if (state.visible && !was_visible) {
      SDL_ShowWindow(shown.sdl);
      draw(shown);
    } else if (!state.visible && was_visible) {
      SDL_HideWindow(shown.sdl);
    }
    if (state.active)
      m_active = window;
    else if (m_active == window)
      m_active = nullptr;
    if (state.visible != was_visible || state.active != was_active)
      focus_active();
  }

  // The keyboard goes to the active window. Without a window manager SDL gives it to each
  // window it shows, and to none once that window hides again (a wait text of another thread,
  // say), so every show, hide and activation hands it back to the active window.
  void focus_active()
  {
    auto it = m_active ? m_shown.find(m_active) : m_shown.end();
    if (it != m_shown.end() && it->second.sdl && it->second.state.visible)
      SDL_SetWindowInputFocus(it->second.sdl);
  }

  void draw(Shown& shown)
  {
    if (!shown.sdl || !shown.state.visible || shown.frame.empty())
      return;
    SDL_Surface* surface = SDL_GetWindowSurface(shown.sdl);
    if (!surface)
      return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(shown.frame.data(), shown.width, shown.height, 32,
                                                             shown.width * 4, SDL_PIXELFORMAT_RGB888);
    if (source) {
      SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(source, nullptr, surface, nullptr);
      SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(shown.sdl);
    if (shown.state.has_key)
      refresh_shape(shown);
  }

  // A colour cursor per cursor handle, made once; the cache is emptied when it grows large.
  void show_cursor_image(const CursorImage& image)
  {
    SDL_ShowCursor(SDL_ENABLE);
    auto it = m_image_cursors.find(image.id);
    if (it == m_image_cursors.end()) {
      if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height))
        return;
      if (m_image_cursors.size() >= 64) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        for (auto& [id, cursor] : m_image_cursors)
          SDL_FreeCursor(cursor);
        m_image_cursors.clear();
      }
      std::vector<uint32_t> pixels = image.pixels;
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), image.width, image.height, 32,
                                                                image.width * 4, SDL_PIXELFORMAT_ARGB8888);
      if (!surface)
        return;
      SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotspot.x, image.hotspot.y);
      SDL_FreeSurface(surface);
      if (!cursor)
        return;
      it = m_image_cursors.emplace(image.id, cursor).first;
    }
    SDL_SetCursor(it->second);
  }

  // The window's shape from its region and its colour key over the last frame; the window
  // system is told only when the shape changed.
  void refresh_shape(Shown& shown)
  {
    if (!shown.sdl)
      return;
    const WindowState& state = shown.state;
    if (!state.has_shape && !state.has_key) {
      if (shown.shaped)
        set_window_shape(shown.sdl, nullptr);
      shown.shaped = false;
      shown.applied.clear();
      return;
    }
    int width = std::max<int>(1, state.rect.right - state.rect.left);
    int height = std::max<int>(1, state.rect.bottom - state.rect.top);
    const BYTE* frame = nullptr;
    if (state.has_key) {
      // The key needs the picture; a frame of the old size waits for the next one.
      if (shown.frame.empty() || shown.width != width || shown.height != height)
        return;
      frame = shown.frame.data();
    }
    std::vector<RECT> rects = window_shape(width, height, state.has_shape ? &state.shape : nullptr, frame,
                                           state.has_key ? &state.key : nullptr);
    if (shown.shaped && same_rects(rects, shown.applied))
      return;
    if (set_window_shape(shown.sdl, &rects)) {
      shown.shaped = true;
      shown.applied = std::move(rects);
    }
  }

  HWND window_of(Uint32 id)
  {
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    for (auto& [hwnd, shown] : m_shown)
      if (shown.sdl == sdl)
        return hwnd;
    return nullptr;
  }

  // While a button is held the pressed window keeps the pointer's moves beyond its edges (SDL
  // drops them otherwise). SDL captures for the window with the keyboard only, so the capture
  // waits until the pressed window has it, as it does once the press has activated it.
  void follow_press(Uint32 window_id)
  {
    if (!m_held) {
      if (m_capturing)
        SDL_CaptureMouse(SDL_FALSE);
      m_capturing = false;
      return;
    }
    SDL_Window* pressed = SDL_GetWindowFromID(window_id);
    if (!m_capturing && pressed && pressed == SDL_GetKeyboardFocus())
      m_capturing = SDL_CaptureMouse(SDL_TRUE) == 0;
  }

  void mouse_event(InputEvent::Kind kind, Uint32 window_id, int x, int y, int button)
  {
    HWND window = window_of(window_id);
    if (!window)
      return;
    const Shown& shown = m_shown[window];
    InputEvent event;
    event.kind = kind;
    event.window = window;
    event.point = {shown.state.rect.left + x, shown.state.rect.top + y};
    event.button = button;
    m_last_point = event.point;
    deliver(event);
  }

  void handle(const SDL_Event& event)
  {
    switch (event.type) {
    case SDL_MOUSEMOTION:
      follow_press(event.motion.windowID);
      mouse_event(InputEvent::Kind::MouseMove, event.motion.windowID, event.motion.x, event.motion.y, 0);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = event.button.button == SDL_BUTTON_RIGHT ? 1 : event.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
      if (event.button.button > SDL_BUTTON_RIGHT)
        break;
      if (event.type == SDL_MOUSEBUTTONDOWN)
        m_held |= 1u << button;
      else
        m_held &= ~(1u << button);
      follow_press(event.button.windowID);
      mouse_event(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp,
                  event.button.windowID, event.button.x, event.button.y, button);
      break;
    }
    case SDL_MOUSEWHEEL: {
      InputEvent wheel;
      wheel.kind = InputEvent::Kind::Wheel;
      wheel.window = window_of(event.wheel.windowID);
      wheel.point = m_last_point;
      int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      wheel.wheel = steps * 120;
      if (wheel.wheel)
        deliver(wheel);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      InputEvent key;
      key.kind = event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
      key.window = window_of(event.key.windowID);
      key.vk = vk_from_sdl(event.key.keysym.sym);
      if (key.vk)
        deliver(key);
      break;
    }
    case SDL_TEXTINPUT: {
      InputEvent text;
      text.kind = InputEvent::Kind::Text;
      text.window = window_of(event.text.windowID);
      if (utf8_to_gbk(event.text.text, text.text) && !text.text.empty())
        deliver(text);
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        if (HWND window = window_of(event.window.windowID))
          draw(m_shown[window]);
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        InputEvent close;
        close.kind = InputEvent::Kind::Close;
        close.window = window_of(event.window.windowID);
        if (close.window)
          deliver(close);
      }
      break;
    default:
      break;
    }
  }

  std::thread m_thread;
  unsigned m_held = 0;        // buttons down, a bit each
  bool m_capturing = false;   // SDL follows the mouse beyond the pressed window
  std::mutex m_mutex;
  std::condition_variable m_started;
  State m_state = State::Starting;
  std::deque<Command> m_commands;
  Uint32 m_wake_event = 0;
  SIZE m_screen{1366, 768};
  POINT m_last_point{};
  // Only the display thread touches these.
  std::unordered_map<HWND, Shown> m_shown;
  HWND m_active = nullptr;
  SDL_Cursor* m_cursors[SDL_NUM_SYSTEM_CURSORS] = {};
  std::unordered_map<uintptr_t, SDL_Cursor*> m_image_cursors;
};

}  // namespace

Display* make_sdl_display()
{
  auto* display = new SdlDisplay;
  if (!display->start()) {
    delete display;
    return nullptr;
  }
  return display;
}

}  // namespace plat::display
