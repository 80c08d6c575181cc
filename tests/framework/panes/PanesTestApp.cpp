#include "PanesTestApp.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace testutil {

PanesTestApp& app()
{
  static PanesTestApp* a = new PanesTestApp;
  return *a;
}

void pump_for(int ms)
{
  pump_until([] { return false; }, ms);
}

bool pump_until(const std::function<bool()>& done, int ms)
{
  for (int waited = 0; waited <= ms; waited += 2) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      // As the application's loop does: the windows under the message see it first.
      if (app().PreTranslateMessage(&msg))
        continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

std::string png_path(const std::string& name)
{
  return (std::filesystem::temp_directory_path() / ("vrak-" + name + ".png")).string();
}

plat::display_test::Pixels snapshot(HWND hWnd, const std::string& name)
{
  plat::display_test::Pixels pixels;
  ::UpdateWindow(hWnd);
  pump_for(20);
  plat::display_test::window_pixels(hWnd, &pixels);
  plat::display_test::write_png(pixels, png_path(name));
  return pixels;
}

void write_file(const std::string& path, const std::string& bytes)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string bmp_bytes(int width, int height, COLORREF color)
{
  int row = (width * 3 + 3) & ~3;
  int size = 54 + row * height;
  std::string b(size, '\0');
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; i++)
      b[at + i] = (char)((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  b[26] = 1;
  b[28] = 24;
  put32(34, row * height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      int at = 54 + y * row + x * 3;
      // A white border keeps the mask colour in every face.
      bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      COLORREF c = edge ? RGB(255, 255, 255) : color;
      b[at] = (char)GetBValue(c);
      b[at + 1] = (char)GetGValue(c);
      b[at + 2] = (char)GetRValue(c);
    }
  return b;
}

MainWindow::MainWindow(int width, int height) : m_pFrame(new PanesFrame)
{
  if (m_pFrame->Create(NULL, "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height))) {
    m_hWnd = m_pFrame->m_hWnd;
    // There is no hall whose going would end the tests.
    m_pFrame->KillTimer(TIMER_HALL_WATCH);
  }
  app().m_pMainWnd = m_pFrame;
}

MainWindow::~MainWindow()
{
  // A notice download the panes started (with the game's entry) ends before the test does:
  // under load it can outlast the test and run into the next one's folders or the exit.
  for (int waited = 0; waited < 20000 && ::IsWindow(m_hWnd) && !m_pFrame->NoticeThreadsEnded(); waited += 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  app().m_pMainWnd = nullptr;
  // The frame deletes itself with its window.
  if (::IsWindow(m_hWnd))
    ::DestroyWindow(m_hWnd);
  else
    delete m_pFrame;
}

}  // namespace testutil
