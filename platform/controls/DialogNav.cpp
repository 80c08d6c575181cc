// Keyboard navigation in dialogs: tab and group order over the dialog's controls (descending
// into WS_EX_CONTROLPARENT children) and IsDialogMessage's keys: Tab/Shift+Tab, arrows within
// a group, Enter for the default button (or the focused push button), Esc for IDCANCEL.
#include <vector>

#include "Controls.h"
#include "Dialog.h"
#include "plat/controls.h"

namespace plat::controls {

namespace {

// By the control's own styles, not its dialog's: a dialog still hidden in WM_INITDIALOG (as every
// modal one is) has its first tab stop all the same, which gets the focus.
bool usable(HWND hwnd)
{
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in dialog order; control parents are replaced by their controls.
void collect(HWND parent, std::vector<HWND>* out, int depth)
{
  if (depth > 8)
    return;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    DWORD ex = DWORD(GetWindowLongA(child, GWL_EXSTYLE));
    if ((ex & WS_EX_CONTROLPARENT) && usable(child)) {
      collect(child, out, depth + 1);
      continue;
    }
    out->push_back(child);
  }
}

std::vector<HWND> controls_of(HWND dialog)
{
  std::vector<HWND> list;
  collect(dialog, &list, 0);
  return list;
}

int index_of(const std::vector<HWND>& list, HWND hwnd)
{
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == hwnd)
      return int(i);
  return -1;
}

bool is_push_button(HWND hwnd)
{
  return SendMessageA(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

void press(HWND dialog, UINT id, HWND control)
{
  if (control && !IsWindowEnabled(control)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

}  // namespace

}  // namespace plat::controls

using namespace plat::controls;

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
  std::vector<HWND> list = controls_of(hDlg);
  int n = int(list.size());
  if (n == 0)
    return nullptr;
  int at = hCtl ? index_of(list, hCtl) : -1;
  auto candidate = [&](HWND w) { return usable(w) && (GetWindowLongA(w, GWL_STYLE) & WS_TABSTOP); };
  int start = at < 0 ? (bPrevious ? n : -1) : at;
  for (int k = 1; k <= n; ++k) {
    int i = ((start + (bPrevious ? -k : k)) % n + n) % n;
    if (!candidate(list[size_t(i)]))
      continue;
    // A Tab into a radio group lands on its checked button.
    HWND w = list[size_t(i)];
    if (SendMessageA(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      for (HWND g = w;;) {
        if (SendMessageA(g, BM_GETCHECK, 0, 0) == BST_CHECKED && usable(g))
          return g;
        g = GetNextDlgGroupItem(hDlg, g, FALSE);
        if (!g || g == w)
          break;
      }
    }
    return w;
  }
  return hCtl && usable(hCtl) ? hCtl : nullptr;
}

HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
  std::vector<HWND> list = controls_of(hDlg);
  int n = int(list.size());
  if (n == 0)
    return nullptr;
  int at = hCtl ? index_of(list, hCtl) : 0;
  if (at < 0)
    at = 0;
  // The group runs from the nearest WS_GROUP control at or before `at` to the next one.
  int first = at;
  while (first > 0 && !(GetWindowLongA(list[size_t(first)], GWL_STYLE) & WS_GROUP))
    --first;
  int last = at + 1;
  while (last < n && !(GetWindowLongA(list[size_t(last)], GWL_STYLE) & WS_GROUP))
    ++last;
  int size = last - first;
  for (int k = 1; k <= size; ++k) {
    int offset = ((at - first) + (bPrevious ? -k : k)) % size;
    if (offset < 0)
      offset += size;
    HWND w = list[size_t(first + offset)];
    if (usable(w))
      return w;
  }
  return hCtl;
}

BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg)
{
  if (!hDlg || !lpMsg || !IsWindow(hDlg))
    return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))
    return FALSE;
  UINT msg = lpMsg->message;
  if (msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_SYSCHAR) {
    HWND target = lpMsg->hwnd;
    LRESULT code = SendMessageA(target, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
    if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
      if (msg == WM_KEYDOWN) {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (lpMsg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB)
            break;
          if (HWND next = GetNextDlgTabItem(hDlg, GetFocus(), shift))
            set_dialog_focus(next);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS)
            break;
          bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(hDlg, GetFocus(), back);
          if (next) {
            set_dialog_focus(next);
            LRESULT next_code = SendMessageA(next, WM_GETDLGCODE, 0, 0);
            if ((next_code & DLGC_RADIOBUTTON) && (GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
              SendMessageA(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND focus = GetFocus();
          if (focus && IsChild(hDlg, focus) && is_push_button(focus)) {
            press(hDlg, UINT(GetDlgCtrlID(focus)), focus);
            return TRUE;
          }
          LRESULT def = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
          UINT id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
          press(hDlg, id, GetDlgItem(hDlg, int(id)));
          return TRUE;
        }
        case VK_ESCAPE:
          press(hDlg, IDCANCEL, GetDlgItem(hDlg, IDCANCEL));
          return TRUE;
        default:
          break;
        }
      } else if (msg == WM_CHAR && !(code & DLGC_WANTCHARS)) {
        // The characters of the keys above were the dialog's.
        if (lpMsg->wParam == '\t' || lpMsg->wParam == '\r' || lpMsg->wParam == 0x1B)
          return TRUE;
      } else if (msg == WM_CHAR && (lpMsg->wParam == '\r' || lpMsg->wParam == 0x1B || lpMsg->wParam == '\t')) {
        // A control that wants characters but not these keys gets no stray Enter or Esc.
        if (!(code & DLGC_WANTTAB) && lpMsg->wParam == '\t')
          return TRUE;
        if (lpMsg->wParam != '\t' && !(code & DLGC_WANTALLKEYS))
          return TRUE;
      }
    }
  }
  TranslateMessage(lpMsg);
  DispatchMessageA(lpMsg);
  return TRUE;
}
