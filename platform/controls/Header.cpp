// The "SysHeader32" class: a row of captions with widths, which the list view uses as its column
// header (the header is the keeper of the columns' captions, widths and formats). Dragging a
// divider resizes the item on its left: HDN_BEGINTRACK first (a nonzero answer keeps the
// width), HDN_TRACK while moving, HDN_ENDTRACK at the end, and HDN_ITEMCHANGING/HDN_ITEMCHANGED
// around every width change. With HDS_BUTTONS a click on an item sends HDN_ITEMCLICK.
// Items with HDF_OWNERDRAW are drawn by the parent (WM_DRAWITEM, ODT_HEADER).
#include <algorithm>
#include <vector>

#include "ListViewShared.h"

namespace plat::commctrl {

namespace {

// Reach of a divider in pixels on both sides of an item's right edge: with the edge at 50, x from
// 46 to 54 is on it.
constexpr int kDividerSlop = 4;

struct HeaderItem {
  std::string text;
  int width = 0;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM lparam = 0;
  int image = -1;
  HBITMAP bitmap = nullptr;
};

// State of one header window, from WM_NCCREATE to WM_NCDESTROY. At most one gesture is meant by it
// at a time: `tracking` with the track_ fields, or `pressed` >= 0. The font and image list are
// plain handles that nothing here destroys, so they stay the caller's.
struct HeaderState {
  std::vector<HeaderItem> items;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  // Divider drag.
  bool tracking = false;
  int track_item = -1;
  int track_start_x = 0;
  int track_start_width = 0;
  // Button press.
  int pressed = -1;
  bool pressed_inside = false;
};

// Items have no stored position; the left edge is the sum of the widths before it. The index must
// already be checked, as the vector is read without a test.
RECT item_rect(HWND hwnd, const HeaderState& s, int index)
{
  RECT client{};
  GetClientRect(hwnd, &client);
  int x = 0;
  for (int i = 0; i < index; ++i)
    x += s.items[size_t(i)].width;
  return RECT{x, 0, x + s.items[size_t(index)].width, client.bottom};
}

// The item under x, and whether x is on the divider at that item's right edge.
int hit_item(HWND hwnd, const HeaderState& s, POINT pt, bool* on_divider)
{
  *on_divider = false;
  RECT client{};
  GetClientRect(hwnd, &client);
  if (pt.y < 0 || pt.y >= client.bottom)
    return -1;
  int x = 0;
  int hit = -1;
  // Once a divider is found, the body of a later item cannot replace it, only another divider can.
  // With widths 50 and 100, x = 52 answers item 0's divider though it lies in item 1. With widths
  // 50 and 0, x = 48 is on both edges and answers item 1.
  for (int i = 0; i < int(s.items.size()); ++i) {
    int right = x + s.items[size_t(i)].width;
    if (pt.x >= right - kDividerSlop && pt.x <= right + kDividerSlop) {
      *on_divider = true;
      hit = i;  // the last one wins, so a zero-width item can be opened again
    } else if (!*on_divider && pt.x >= x && pt.x < right) {
      hit = i;
    }
    x = right;
  }
  return hit;
}

// Fills just the fields named in the mask and leaves the mask itself alone. Text goes into the
// caller's own buffer, so a null or callback pointer gets nothing written.
void fill_item(const HeaderItem& item, HDITEMA* out)
{
  if (out->mask & HDI_WIDTH)
    out->cxy = item.width;
  if (out->mask & HDI_FORMAT)
    out->fmt = item.fmt;
  if (out->mask & HDI_LPARAM)
    out->lParam = item.lparam;
  if (out->mask & HDI_IMAGE)
    out->iImage = item.image;
  if (out->mask & HDI_BITMAP)
    out->hbm = item.bitmap;
  if ((out->mask & HDI_TEXT) && out->pszText && out->pszText != LPSTR_TEXTCALLBACKA)
    copy_text(item.text, out->pszText, out->cchTextMax);
}

// Returns what send_notify answers; callers read nonzero as a refusal where the notification
// allows one. `pitem` is passed by pointer, so the parent can edit it, and end_track reads the
// width back from it.
LRESULT notify(HWND hwnd, UINT code, int item, HDITEMA* pitem, int button = 0)
{
  NMHEADERA nm{};
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = pitem;
  return send_notify(hwnd, code, &nm.hdr);
}

// Changes an item's width with HDN_ITEMCHANGING/HDN_ITEMCHANGED; false when refused.
bool change_width(HWND hwnd, HeaderState* s, int index, int width)
{
  width = std::max(0, width);
  HDITEMA change{};
  change.mask = HDI_WIDTH;
  change.cxy = width;
  if (notify(hwnd, HDN_ITEMCHANGINGA, index, &change))
    return false;
  // The parent's handler runs inside notify and may have deleted items, so the index is tested
  // again before the vector is touched.
  if (index >= int(s->items.size()))
    return false;
  s->items[size_t(index)].width = width;
  InvalidateRect(hwnd, nullptr, TRUE);
  notify(hwnd, HDN_ITEMCHANGEDA, index, &change);
  return true;
}

// Copies the masked fields except the width, which callers handle themselves: an insertion stores
// it directly, a later change goes through change_width so that the parent is asked.
void set_item(HWND hwnd, HeaderState* s, int index, const HDITEMA& in)
{
  HeaderItem& item = s->items[size_t(index)];
  if (in.mask & HDI_TEXT)
    item.text = text_from(in.pszText);
  if (in.mask & HDI_FORMAT)
    item.fmt = in.fmt;
  if (in.mask & HDI_LPARAM)
    item.lparam = in.lParam;
  if (in.mask & HDI_IMAGE)
    item.image = in.iImage;
  if (in.mask & HDI_BITMAP)
    item.bitmap = in.hbm;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Text height plus 6, raised to the image height plus 4 when that is more. A font height of 13
// gives 19, and 16-pixel images lift it to 20.
int header_height(HWND hwnd, const HeaderState& s)
{
  if (style_of(hwnd) & HDS_HIDDEN)
    return 0;
  int height = font_height(s.font) + 6;
  int cx = 0, cy = 0;
  if (s.images && ImageList_GetIconSize(s.images, &cx, &cy))
    height = std::max(height, cy + 4);
  return height;
}

void paint(HWND hwnd, HeaderState* s, HDC dc)
{
  RECT client{};
  GetClientRect(hwnd, &client);
  HGDIOBJ old_font = SelectObject(dc, s->font ? s->font : gui_font());
  SetBkMode(dc, TRANSPARENT);
  COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
           light = GetSysColor(COLOR_BTNHIGHLIGHT);
  int x = 0;
  for (int i = 0; i < int(s->items.size()); ++i) {
    const HeaderItem& item = s->items[size_t(i)];
    RECT rc{x, 0, x + item.width, client.bottom};
    // Advanced before the zero-width test and the owner-draw `continue`, so that each later item
    // starts at the right place whichever way this one leaves the loop.
    x = rc.right;
    if (item.width <= 0)
      continue;
    bool pressed = i == s->pressed && s->pressed_inside;
    if (item.fmt & HDF_OWNERDRAW) {
      DRAWITEMSTRUCT di{};
      di.CtlType = ODT_HEADER;
      di.CtlID = UINT(GetDlgCtrlID(hwnd));
      di.itemID = UINT(i);
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = pressed ? ODS_SELECTED : 0;
      di.hwndItem = hwnd;
      di.hDC = dc;
      di.rcItem = rc;
      di.itemData = ULONG_PTR(item.lparam);
      HWND parent = GetParent(hwnd);
      if (parent) {
        // The parent may select its own font, colours or clipping into the DC. Saving and
        // restoring around the message keeps those from reaching the items painted after this one.
        int saved = SaveDC(dc);
        SendMessageA(parent, WM_DRAWITEM, WPARAM(di.CtlID), reinterpret_cast<LPARAM>(&di));
        RestoreDC(dc, saved);
      }
      continue;
    }
    fill_solid(dc, rc, face);
    if (pressed) {
      fill_solid(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, shadow);
      fill_solid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, shadow);
    } else {
      fill_solid(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, light);
      fill_solid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, light);
      fill_solid(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, shadow);
      fill_solid(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, shadow);
    }
    RECT text = rc;
    InflateRect(&text, -6, 0);
    if (pressed)
      OffsetRect(&text, 1, 1);
    int icx = 0, icy = 0;
    // An image needs both the HDF_IMAGE format bit and an index of 0 or more. It is centred
    // vertically: 20 pixels of height and a 16-pixel image leave 2 above. The text then starts 2
    // pixels after it.
    if ((item.fmt & HDF_IMAGE) && s->images && item.image >= 0 && ImageList_GetIconSize(s->images, &icx, &icy)) {
      ImageList_Draw(s->images, item.image, dc, text.left, rc.top + (rc.bottom - rc.top - icy) / 2, ILD_TRANSPARENT);
      text.left += icx + 2;
    }
    UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                 : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                              : DT_LEFT;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, item.text.c_str(), int(item.text.size()), &text,
             align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  // The strip right of the last item must be filled here, because WM_ERASEBKGND paints nothing.
  if (x < client.right) {
    RECT rest{x, 0, client.right, client.bottom};
    fill_solid(dc, rest, face);
    fill_solid(dc, RECT{rest.left, rest.bottom - 1, rest.right, rest.bottom}, shadow);
  }
  SelectObject(dc, old_font);
}

// Starts a divider drag or a button press, both under mouse capture so that moves and the release
// arrive from outside the window too. A double click only notifies and starts neither. Dividers
// are tested before HDS_BUTTONS, so they work without that style.
LRESULT on_button_down(HWND hwnd, HeaderState* s, LPARAM lparam, bool dbl)
{
  POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  bool divider = false;
  int hit = hit_item(hwnd, *s, pt, &divider);
  if (hit < 0)
    return 0;
  if (divider) {
    if (dbl) {
      notify(hwnd, HDN_DIVIDERDBLCLICKA, hit, nullptr);
      return 0;
    }
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = s->items[size_t(hit)].width;
    if (notify(hwnd, HDN_BEGINTRACKA, hit, &item))
      return 0;  // the parent keeps the width
    // The HDN_BEGINTRACK handler may have removed the item, and its width is read again just
    // below.
    if (hit >= int(s->items.size()))
      return 0;
    s->tracking = true;
    s->track_item = hit;
    s->track_start_x = pt.x;
    s->track_start_width = s->items[size_t(hit)].width;
    SetCapture(hwnd);
    return 0;
  }
  if (!(style_of(hwnd) & HDS_BUTTONS))
    return 0;
  if (dbl) {
    notify(hwnd, HDN_ITEMDBLCLICKA, hit, nullptr);
    return 0;
  }
  s->pressed = hit;
  s->pressed_inside = true;
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// Finishes a drag; with `apply` false it sends no HDN_ENDTRACK and sets no width. The new width is
// the starting one plus the mouse travel, never below 0: a width of 80 gripped at x = 200 becomes
// 30 at 150 and 0 at 100.
void end_track(HWND hwnd, HeaderState* s, int x, bool apply)
{
  if (!s->tracking)
    return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this window before it
  // returns.
  s->tracking = false;
  int index = s->track_item;
  int width = std::max(0, s->track_start_width + (x - s->track_start_x));
  if (GetCapture() == hwnd)
    ReleaseCapture();
  if (!apply || index >= int(s->items.size()))
    return;
  HDITEMA item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  notify(hwnd, HDN_ENDTRACKA, index, &item);
  // Uses item.cxy, as the parent may have adjusted it. With HDS_FULLDRAG the last move has often
  // set this width already, and the test then spares a second pair of change notifications.
  if (index < int(s->items.size()) && s->items[size_t(index)].width != item.cxy)
    change_width(hwnd, s, index, item.cxy);
}

}  // namespace

LRESULT CALLBACK header_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
  HeaderState* s = state_of<HeaderState>(hwnd);
  // Without state only WM_NCCREATE does anything of its own: it attaches a HeaderState. Messages
  // before it or after WM_NCDESTROY get default handling, so the cases below can rely on `s`.
  if (!s) {
    if (msg == WM_NCCREATE)
      attach_state<HeaderState>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  switch (msg) {
  case WM_NCDESTROY:
    detach_state<HeaderState>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  case WM_SETFONT:
    s->font = reinterpret_cast<HFONT>(wparam);
    if (LOWORD(lparam))
      InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(s->font);
  case WM_ERASEBKGND:
    // Claims the background as erased; paint covers it itself, which avoids a flash between
    // erasing and drawing.
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
      paint(hwnd, s, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINTCLIENT:
    paint(hwnd, s, reinterpret_cast<HDC>(wparam));
    return 0;
  case WM_SETCURSOR: {
    // WM_SETCURSOR carries no mouse position, so it is fetched and converted to client
    // coordinates. During a drag the sizing cursor stays even when the pointer has left the
    // divider.
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
    bool divider = false;
    if (LOWORD(lparam) == HTCLIENT && (s->tracking || (hit_item(hwnd, *s, pt, &divider) >= 0 && divider))) {
      SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
      return TRUE;
    }
    return set_class_cursor(hwnd, lparam, IDC_ARROW);
  }
  case WM_LBUTTONDOWN:
    return on_button_down(hwnd, s, lparam, false);
  case WM_LBUTTONDBLCLK:
    return on_button_down(hwnd, s, lparam, true);
  case WM_MOUSEMOVE: {
    POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (s->tracking) {
      int width = std::max(0, s->track_start_width + (pt.x - s->track_start_x));
      HDITEMA item{};
      item.mask = HDI_WIDTH;
      item.cxy = width;
      // A nonzero answer ends the drag at once. Under HDS_FULLDRAG the item keeps the width it had
      // reached, since end_track does not put the starting width back.
      if (notify(hwnd, HDN_TRACKA, s->track_item, &item)) {
        end_track(hwnd, s, pt.x, false);
        return 0;
      }
      // Without HDS_FULLDRAG the item keeps its old width until the button is released. The index
      // is tested again because the parent has just run.
      if ((style_of(hwnd) & HDS_FULLDRAG) && s->track_item < int(s->items.size()) &&
          s->items[size_t(s->track_item)].width != width)
        change_width(hwnd, s, s->track_item, width);
    } else if (s->pressed >= 0) {
      bool divider = false;
      // The divider zone counts as outside, so a press released there sends no click.
      bool inside = hit_item(hwnd, *s, pt, &divider) == s->pressed && !divider;
      if (inside != s->pressed_inside) {
        s->pressed_inside = inside;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
    }
    return 0;
  }
  case WM_LBUTTONUP: {
    POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    if (s->tracking) {
      end_track(hwnd, s, pt.x, true);
    } else if (s->pressed >= 0) {
      // Both values are copied and the press is cleared before ReleaseCapture, because
      // WM_CAPTURECHANGED would reset `pressed`. The click goes out last, when the header is
      // already back at rest.
      int item = s->pressed;
      bool inside = s->pressed_inside;
      s->pressed = -1;
      s->pressed_inside = false;
      if (GetCapture() == hwnd)
        ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      if (inside)
        notify(hwnd, HDN_ITEMCLICKA, item, nullptr);
    }
    return 0;
  }
  case WM_CAPTURECHANGED:
    // Another window took the capture, or it was released: the gesture is dropped without a click
    // or HDN_ENDTRACK. After this control's own ReleaseCapture calls the fields are already clear
    // and nothing changes.
    if (reinterpret_cast<HWND>(lparam) != hwnd) {
      s->tracking = false;
      if (s->pressed >= 0) {
        s->pressed = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
    }
    return 0;

  case HDM_GETITEMCOUNT:
    return LRESULT(s->items.size());
  case HDM_INSERTITEMA: {
    auto* in = reinterpret_cast<const HDITEMA*>(lparam);
    if (!in)
      return -1;
    // An index out of range is moved to the nearest end: with 3 items, 100 appends at 3 and -1
    // inserts at 0. The index really used is returned.
    int index = std::clamp(int(wparam), 0, int(s->items.size()));
    HeaderItem item;
    if (in->mask & HDI_WIDTH)
      item.width = std::max(0, in->cxy);
    s->items.insert(s->items.begin() + index, item);
    set_item(hwnd, s, index, *in);
    return index;
  }
  case HDM_DELETEITEM: {
    int index = int(wparam);
    if (index < 0 || index >= int(s->items.size()))
      return FALSE;
    s->items.erase(s->items.begin() + index);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
  }
  case HDM_GETITEMA: {
    int index = int(wparam);
    auto* out = reinterpret_cast<HDITEMA*>(lparam);
    if (!out || index < 0 || index >= int(s->items.size()))
      return FALSE;
    fill_item(s->items[size_t(index)], out);
    return TRUE;
  }
  case HDM_SETITEMA: {
    int index = int(wparam);
    auto* in = reinterpret_cast<const HDITEMA*>(lparam);
    if (!in || index < 0 || index >= int(s->items.size()))
      return FALSE;
    set_item(hwnd, s, index, *in);
    // The other fields are already stored when the parent is asked about the width. An unchanged
    // width sends no notifications, and a refused one still answers TRUE.
    if ((in->mask & HDI_WIDTH) && s->items[size_t(index)].width != std::max(0, in->cxy))
      change_width(hwnd, s, index, in->cxy);
    return TRUE;
  }
  // Moves no window; it only works out where the header belongs and takes its height off the
  // caller's rectangle. For a rectangle 200 wide with top 0 and a height of 19, the position is
  // 200 by 19 and the top becomes 19. A hidden header takes 0.
  case HDM_LAYOUT: {
    auto* layout = reinterpret_cast<HDLAYOUT*>(lparam);
    if (!layout || !layout->prc || !layout->pwpos)
      return FALSE;
    int height = header_height(hwnd, *s);
    WINDOWPOS* pos = layout->pwpos;
    *pos = WINDOWPOS{};
    pos->hwnd = hwnd;
    pos->x = layout->prc->left;
    pos->y = layout->prc->top;
    pos->cx = layout->prc->right - layout->prc->left;
    pos->cy = height;
    pos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
    layout->prc->top += height;
    return TRUE;
  }
  case HDM_GETITEMRECT: {
    int index = int(wparam);
    auto* out = reinterpret_cast<RECT*>(lparam);
    if (!out || index < 0 || index >= int(s->items.size()))
      return FALSE;
    *out = item_rect(hwnd, *s, index);
    return TRUE;
  }
  case HDM_HITTEST: {
    auto* info = reinterpret_cast<HDHITTESTINFO*>(lparam);
    if (!info)
      return -1;
    RECT client{};
    GetClientRect(hwnd, &client);
    bool divider = false;
    info->iItem = hit_item(hwnd, *s, info->pt, &divider);
    // hit_item answers -1 for a point above, below or beside the items alike, so the vertical
    // tests come first to tell them apart. A point past the last item and its divider gives
    // HHT_NOWHERE.
    if (info->pt.y < 0)
      info->flags = HHT_ABOVE;
    else if (info->pt.y >= client.bottom)
      info->flags = HHT_BELOW;
    else if (info->iItem < 0)
      info->flags = info->pt.x < 0 ? HHT_TOLEFT : HHT_NOWHERE;
    else
      info->flags = divider ? HHT_ONDIVIDER : HHT_ONHEADER;
    return info->iItem;
  }
  case HDM_SETIMAGELIST: {
    // The previous list is handed back, not destroyed, so the caller can still release or reuse
    // it.
    HIMAGELIST old = s->images;
    s->images = reinterpret_cast<HIMAGELIST>(lparam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
  }
  case HDM_GETIMAGELIST:
    return reinterpret_cast<LRESULT>(s->images);
  case HDM_ORDERTOINDEX:
    // Items are shown in index order, so an order position is its own index; HDM_GETORDERARRAY
    // fills in the same identity.
    return LRESULT(wparam);
  case HDM_GETORDERARRAY: {
    auto* out = reinterpret_cast<int*>(lparam);
    // `wparam` is the room in the caller's array, in items. Room for 2 with 3 items fails before
    // anything is written, while a larger array is filled only up to the item count.
    if (!out || wparam < s->items.size())
      return FALSE;
    for (size_t i = 0; i < s->items.size(); ++i)
      out[i] = int(i);
    return TRUE;
  }
  default:
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

}  // namespace plat::commctrl
