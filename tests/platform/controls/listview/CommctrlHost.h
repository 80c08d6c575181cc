// A top-level window that hosts common controls in tests: it records every WM_NOTIFY and
// WM_COMMAND its children send and lets a test answer WM_NOTIFY.
#pragma once

#include <functional>
#include <vector>

#include "plat/commctrl.h"
#include "plat/display_test.h"
#include "win/commctrl.h"
#include "win/kernel.h"

namespace testutil {

// Keeps what a host window's child controls report, sends them input and samples what they paint.
// Notifications and commands reach host_proc, which flattens them into function-local statics that
// the test reads back later. Those statics are shared by every host in the process, and make_host
// resets them. Queued messages take effect only once pump has dispatched them, so it comes before
// reading results or pixels.
struct Notice {
  UINT code = 0;
  UINT_PTR id = 0;
  HWND from = nullptr;
  int item = -1;  // NMITEMACTIVATE/NMLISTVIEW/NMHEADER item
  int sub_item = -1;
  int width = -1;     // NMHEADER pitem->cxy when given
  UINT link_msg = 0;  // ENLINK
  CHARRANGE range{};  // ENLINK
};

inline std::vector<Notice>& notices()
{
  static std::vector<Notice> list;
  return list;
}
inline std::vector<std::pair<WORD, WORD>>& commands()  // (id, code)
{
  static std::vector<std::pair<WORD, WORD>> list;
  return list;
}
// While this is empty, host_proc returns 0 for each notification; a handler stays installed until
// it is replaced or make_host runs.
inline std::function<LRESULT(NMHDR*)>& answer()
{
  static std::function<LRESULT(NMHDR*)> fn;
  return fn;
}

inline LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMHDR*>(lp);
    Notice n;
    n.code = nm->code;
    n.id = nm->idFrom;
    n.from = nm->hwndFrom;
    if (nm->code == NM_CLICK || nm->code == NM_DBLCLK || nm->code == NM_RCLICK || nm->code == LVN_ITEMACTIVATE) {
      auto* a = reinterpret_cast<NMITEMACTIVATE*>(lp);
      n.item = a->iItem;
      n.sub_item = a->iSubItem;
    } else if (nm->code == LVN_ITEMCHANGED || nm->code == LVN_COLUMNCLICK || nm->code == LVN_DELETEITEM) {
      auto* l = reinterpret_cast<NMLISTVIEW*>(lp);
      n.item = l->iItem;
      n.sub_item = l->iSubItem;
    } else if (nm->code >= HDN_TRACKW && nm->code <= HDN_ITEMCHANGINGA) {
      // Header codes count down as unsigned values, so HDN_TRACKW is the low end of the range and
      // HDN_ITEMCHANGINGA the high end.
      auto* h = reinterpret_cast<NMHEADERA*>(lp);
      n.item = h->iItem;
      if (h->pitem && (h->pitem->mask & HDI_WIDTH))
        n.width = h->pitem->cxy;
    } else if (nm->code == EN_LINK) {
      auto* e = reinterpret_cast<ENLINK*>(lp);
      n.link_msg = e->msg;
      n.range = e->chrg;
    }
    if (nm->code != NM_CUSTOMDRAW)
      notices().push_back(n);
    // The notice is already recorded here, and custom draw, though left out of the list, still
    // reaches the handler.
    return answer() ? answer()(nm) : 0;
  }
  // A null lp means a menu or accelerator, not a control.
  if (msg == WM_COMMAND && lp)
    commands().emplace_back(LOWORD(wp), HIWORD(wp));
  return DefWindowProcA(hwnd, msg, wp, lp);
}

inline HWND make_host(int x, int y, int cx, int cy)
{
  // The static initialiser registers the class once per process, since registering the same name
  // again would fail.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = host_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "CommctrlTestHost";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  notices().clear();
  commands().clear();
  answer() = nullptr;
  return CreateWindowExA(0, "CommctrlTestHost", "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, cx, cy, nullptr,
                         nullptr, nullptr, nullptr);
}

inline void pump()
{
  MSG msg;
  // The cap ends the loop even if handlers keep posting messages.
  for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Returns the oldest match; the pointer dies when the list grows or is cleared.
inline const Notice* find_notice(UINT code)
{
  for (auto& n : notices())
    if (n.code == code)
      return &n;
  return nullptr;
}

inline POINT to_screen(HWND hwnd, int x, int y)
{
  POINT pt{x, y};
  ClientToScreen(hwnd, &pt);
  return pt;
}

// A window's client pixels as its top-level window's back buffer holds them now.
class ClientPixels {
public:
  // Pixels and window origin are captured once, so later painting needs a new object.
  explicit ClientPixels(HWND hwnd) : m_hwnd(hwnd)
  {
    HWND top = GetAncestor(hwnd, GA_ROOT);
    GetWindowRect(top, &m_top);
    m_ok = plat::display_test::window_pixels(top, &m_pixels);
  }
  COLORREF at(int x, int y) const
  {
    // Negative coordinates reach the border: with the top-level window at 40 and the client origin
    // at 50, x = -1 reads column 9.
    POINT pt = to_screen(m_hwnd, x, y);
    int px = pt.x - m_top.left, py = pt.y - m_top.top;
    if (!m_ok || px < 0 || py < 0 || px >= m_pixels.width || py >= m_pixels.height)
      return CLR_INVALID;
    return m_pixels.at(px, py);
  }

private:
  HWND m_hwnd;
  RECT m_top{};
  bool m_ok = false;
  plat::display_test::Pixels m_pixels;
};

inline COLORREF client_pixel(HWND hwnd, int x, int y) { return ClientPixels(hwnd).at(x, y); }

}  // namespace testutil
