// The other process of the cross-process tests: owns one window of class "VrakPeer" with the
// title given as the first argument and answers a few messages.
//   WM_APP+1: wParam + lParam          WM_APP+2: sleeps wParam ms, then 7
//   WM_APP+3: ends the process         WM_COPYDATA: dwData * 1000 + the sum of the bytes
#include <cstdio>
#include <thread>

#include "win/kernel.h"
#include "win/user.h"

namespace {

LRESULT CALLBACK peer_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  switch (msg) {
  case WM_APP + 1:
    return LRESULT(wp + lp);
  case WM_APP + 2:
    std::this_thread::sleep_for(std::chrono::milliseconds(wp));
    return 7;
  case WM_APP + 3:
    PostQuitMessage(0);
    return 0;
  case WM_COPYDATA: {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    LRESULT sum = LRESULT(cds->dwData) * 1000;
    for (DWORD i = 0; i < cds->cbData; ++i)
      sum += static_cast<const BYTE*>(cds->lpData)[i];
    return sum;
  }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv)
{
  WNDCLASSA wc{};
  wc.lpfnWndProc = peer_proc;
  wc.lpszClassName = "VrakPeer";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "VrakPeer", argc > 1 ? argv[1] : "peer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  if (!hwnd)
    return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0))
    DispatchMessageA(&msg);
  return 0;
}
