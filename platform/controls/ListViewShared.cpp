// Class registration of the common controls and the helpers they share.
#include <mutex>

#include "ListViewShared.h"
#include "plat/commctrl.h"
#include "plat/resources.h"

namespace plat::commctrl {

// Sets up the window classes of the list view, header, tooltip and rich edit controls once per
// process, and gives their window procedures small helpers for notifying, painting, measuring and
// copying text. A notification is sent synchronously, so its header may live on the sender's
// stack. The helpers keep no state of their own and release the GDI objects they create before
// returning.
LRESULT send_notify(HWND control, UINT code, NMHDR* header, HWND to)
{
  if (!to)
    to = GetParent(control);
  header->hwndFrom = control;
  header->idFrom = UINT_PTR(GetDlgCtrlID(control));
  header->code = code;
  if (!to)
    return 0;
  return SendMessageA(to, WM_NOTIFY, WPARAM(header->idFrom), reinterpret_cast<LPARAM>(header));
}

void fill_solid(HDC dc, const RECT& rect, COLORREF colour)
{
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

int font_height(HFONT font)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : gui_font());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // A font that reports no usable height counts as 16 pixels, so callers can divide by the result.
  return tm.tmHeight > 0 ? int(tm.tmHeight) : 16;
}

int copy_text(const std::string& text, char* buffer, int size)
{
  if (!buffer || size <= 0)
    return 0;
  int n = 0;
  int limit = size - 1;
  while (n < int(text.size())) {
    // With size 4 the limit is 3: "a" plus two double-byte characters copies 1 + 2 bytes and
    // stops, as the next step would reach 5.
    int step = IsDBCSLeadByte(BYTE(text[size_t(n)])) && n + 1 < int(text.size()) ? 2 : 1;
    if (n + step > limit)
      break;
    n += step;
  }
  text.copy(buffer, size_t(n));
  buffer[n] = '\0';
  return n;
}

std::string text_from(LPCSTR text)
{
  if (!text || text == LPSTR_TEXTCALLBACKA)
    return {};
  return text;
}

BOOL set_class_cursor(HWND hwnd, LPARAM hit, LPCSTR cursor)
{
  (void)hwnd;
  if (LOWORD(hit) != HTCLIENT)
    return FALSE;
  SetCursor(LoadCursorA(nullptr, cursor));
  return TRUE;
}

}  // namespace plat::commctrl

namespace plat {

void register_common_controls()
{
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace plat::commctrl;
    struct Entry {
      const char* name;
      WNDPROC proc;
      UINT style;
    };
    const Entry entries[] = {
        {WC_LISTVIEWA, listview_proc, CS_DBLCLKS},
        {WC_HEADERA, header_proc, CS_DBLCLKS},
        {TOOLTIPS_CLASSA, tooltip_proc, CS_SAVEBITS},
        {"RichEdit20A", richedit_proc, CS_DBLCLKS},
    };
    for (const auto& e : entries) {
      WNDCLASSA wc{};
      wc.style = e.style | CS_GLOBALCLASS;
      wc.lpfnWndProc = e.proc;
      // Room for one pointer per window, which holds the control's state.
      wc.cbWndExtra = sizeof(void*);
      wc.lpszClassName = e.name;
      RegisterClassA(&wc);
    }
    register_builtin_module("RICHED20.DLL", {});
  });
}

}  // namespace plat
