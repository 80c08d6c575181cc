// The "Static" class: text (left, centred, right, no word wrap, simple), icons and bitmaps,
// rectangles and frames, etched lines, owner-drawn statics. With SS_NOTIFY a click gives
// STN_CLICKED and a double click STN_DBLCLK; without it the static is transparent to the mouse.
#include "Controls.h"
#include "plat/controls.h"

namespace plat::controls {

namespace {

// Draws a static according to the type in its low style bits and keeps just a font and an image
// handle as state; the text stays with the window. WM_NCCREATE attaches the state and loads an
// image named by the template, then WM_CREATE sizes the window to it. Later changes of font, text,
// image or enabled state only store the value and invalidate, and one paint routine serves both
// WM_PAINT and WM_PRINTCLIENT.
struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // HICON for SS_ICON, HBITMAP for SS_BITMAP
};

// The type is a number in the masked bits, not a set of flags, so it is compared with == after
// masking.
UINT type_of(HWND hwnd) { return style_of(hwnd) & SS_TYPEMASK; }

// Gives 0 by 0 when there is no image or its data cannot be read.
SIZE image_size(HWND hwnd, HANDLE image)
{
  SIZE size{};
  if (!image)
    return size;
  if (type_of(hwnd) == SS_ICON) {
    ICONINFO info{};
    if (GetIconInfo(static_cast<HICON>(image), &info)) {
      BITMAP bm{};
      GetObject(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
      // An icon without a colour bitmap keeps two masks stacked in one bitmap, so the height is
      // halved: a 32 by 64 mask means a 32 by 32 icon.
      size = {bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
      // GetIconInfo makes new bitmaps that the caller owns; without these deletes each measurement
      // would leak them.
      if (info.hbmColor)
        DeleteObject(info.hbmColor);
      if (info.hbmMask)
        DeleteObject(info.hbmMask);
    }
  } else {
    BITMAP bm{};
    if (GetObject(image, sizeof(bm), &bm))
      size = {bm.bmWidth, bm.bmHeight};
  }
  return size;
}

// An image static takes the image's size unless it centres the image or keeps its own size.
void fit_to_image(HWND hwnd, StaticState* s)
{
  DWORD style = style_of(hwnd);
  if (!s->image || (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
    return;
  SIZE size = image_size(hwnd, s->image);
  SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void paint(HWND hwnd, HDC dc, StaticState* s)
{
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = style_of(hwnd);
  UINT type = type_of(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  HGDIOBJ old_font = SelectObject(dc, font_or_default(s->font));
  switch (type) {
  case SS_OWNERDRAW: {
    // The parent draws the whole item with this DC, in which the static's font is already
    // selected.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = UINT(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = enabled ? 0 : ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    if (HWND parent = GetParent(hwnd))
      SendMessageA(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
    break;
  }
  case SS_BLACKRECT:
  case SS_GRAYRECT:
  case SS_WHITERECT:
    fill_rect(dc, rc,
              GetSysColor(type == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                          : type == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                : COLOR_WINDOW));
    break;
  case SS_BLACKFRAME:
  case SS_GRAYFRAME:
  case SS_WHITEFRAME:
    frame_rect(dc, rc,
               GetSysColor(type == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                           : type == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                  : COLOR_WINDOW));
    break;
  case SS_ETCHEDHORZ:
    // One side of an etched edge makes a line along the top; the vertical type does the same with
    // the left side.
    DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP);
    break;
  case SS_ETCHEDVERT:
    DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT);
    break;
  case SS_ETCHEDFRAME:
    DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
    break;
  case SS_ICON:
  case SS_BITMAP: {
    HBRUSH back = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
    if (back)
      FillRect(dc, &rc, back);
    if (!s->image)
      break;
    SIZE size = image_size(hwnd, s->image);
    int x = rc.left, y = rc.top;
    if (style & SS_CENTERIMAGE) {
      // A 32 pixel image in a 100 pixel client starts at 34. An image larger than the client gets
      // a negative offset and is cut on both sides: 32 in 20 starts at -6.
      x = rc.left + (rc.right - rc.left - size.cx) / 2;
      y = rc.top + (rc.bottom - rc.top - size.cy) / 2;
    }
    UINT kind = type == SS_ICON ? DST_ICON : DST_BITMAP;
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(s->image), 0, x, y, size.cx, size.cy,
               kind | (enabled ? DSS_NORMAL : DSS_DISABLED));
    break;
  }
  // Text types, and any type without a case above, which is drawn left aligned with word wrap.
  default: {
    HBRUSH back = control_colours(hwnd, dc, WM_CTLCOLORSTATIC);
    // A hollow brush answer means the parent draws the background: leave it.
    if (back && back != GetStockObject(NULL_BRUSH))
      FillRect(dc, &rc, back);
    std::string text = text_of(hwnd);
    // Without SS_NOPREFIX an ampersand is taken as the mark for an underlined letter.
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    if (type == SS_CENTER)
      format |= DT_CENTER | DT_WORDBREAK;
    else if (type == SS_RIGHT)
      format |= DT_RIGHT | DT_WORDBREAK;
    else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE)
      format |= DT_LEFT | DT_SINGLELINE;
    else
      format |= DT_LEFT | DT_WORDBREAK;
    // DT_VCENTER works only together with DT_SINGLELINE, so centring gives up the word wrap.
    if (style & SS_CENTERIMAGE) {
      format &= ~DT_WORDBREAK;
      format |= DT_SINGLELINE | DT_VCENTER;
    }
    if (style & SS_ENDELLIPSIS)
      format |= DT_END_ELLIPSIS;
    // Opaque text would paint boxes over the background that the parent drew.
    if (GetBkMode(dc) == OPAQUE && back == GetStockObject(NULL_BRUSH))
      SetBkMode(dc, TRANSPARENT);
    draw_text(dc, text, &rc, format | DT_EXPANDTABS, enabled);
    break;
  }
  }
  // Drawn last so that the fill and the contents do not cover the edge.
  if (style & SS_SUNKEN)
    DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
  SelectObject(dc, old_font);
}

}  // namespace

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  StaticState* s = state_of<StaticState>(hwnd);
  if (!s && msg != WM_NCCREATE)
    return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: {
    // Attached before the default handling, so the image can be stored below and messages sent
    // during creation find a state.
    s = attach_state<StaticState>(hwnd);
    LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
    // An image static created from a template names its image by resource in its text.
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    UINT type = DWORD(cs->style) & SS_TYPEMASK;
    if ((type == SS_ICON || type == SS_BITMAP) && cs->lpszName) {
      // The id is stored low byte first: after the two 0xFF bytes, 0x01 0x02 gives 0x0201, which
      // is 513.
      LPCSTR name = cs->lpszName;
      // "\xFF\xFF" followed by a 16-bit id stands for an ordinal; text names a resource by name.
      if (BYTE(name[0]) == 0xFF && BYTE(name[1]) == 0xFF)
        name = MAKEINTRESOURCEA(BYTE(name[2]) | (BYTE(name[3]) << 8));
      // The ordinal test must come first, because an ordinal is not a readable pointer and *name
      // would fault on it. Empty text loads nothing.
      if (IS_INTRESOURCE(name) || *name)
        s->image = type == SS_ICON ? static_cast<HANDLE>(LoadIconA(cs->hInstance, name))
                                   : static_cast<HANDLE>(LoadBitmapA(cs->hInstance, name));
      // The text only named the resource, so it is cleared and does not show up as the window's
      // text.
      SetWindowTextA(hwnd, "");
    }
    return r;
  }
  case WM_CREATE:
    fit_to_image(hwnd, s);
    return 0;
  case WM_NCDESTROY:
    detach_state<StaticState>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  case WM_NCHITTEST:
    // HTTRANSPARENT hands the mouse on to the window underneath, so a static without SS_NOTIFY
    // gets no clicks.
    return (style_of(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
  case WM_LBUTTONDOWN:
    if (style_of(hwnd) & SS_NOTIFY)
      notify_parent(hwnd, STN_CLICKED);
    return 0;
  case WM_LBUTTONDBLCLK:
    if (style_of(hwnd) & SS_NOTIFY)
      notify_parent(hwnd, STN_DBLCLK);
    return 0;
  case WM_ERASEBKGND:
    // The erase is claimed here because paint fills the background itself where the type needs it.
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint(hwnd, dc, s);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    paint(hwnd, reinterpret_cast<HDC>(wp), s);
    return 0;
  case WM_SETFONT:
    s->font = reinterpret_cast<HFONT>(wp);
    // The low word of lParam is the sender's request for a redraw.
    if (LOWORD(lp))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s->font);
  case WM_SETTEXT: {
    // The default handler stores the text first; the repaint then reads it back from the window.
    LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
    InvalidateRect(hwnd, nullptr, TRUE);
    return r;
  }
  case WM_ENABLE:
    InvalidateRect(hwnd, nullptr, TRUE);
    if (style_of(hwnd) & SS_NOTIFY)
      notify_parent(hwnd, wp ? STN_ENABLE : STN_DISABLE);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  case STM_SETICON:
  case STM_SETIMAGE: {
    HANDLE old = s->image;
    // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The image type in wParam
    // is not looked at: the window style decides how the handle is drawn.
    s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wp : lp);
    fit_to_image(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    // The previous image goes back to the sender and is not destroyed here.
    return reinterpret_cast<LRESULT>(old);
  }
  case STM_GETICON:
  case STM_GETIMAGE:
    return reinterpret_cast<LRESULT>(s->image);
  default:
    break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace plat::controls
