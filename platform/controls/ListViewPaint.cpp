// Drawing the list view: rows below the header, cell by cell, with the parent's custom draw
// (NM_CUSTOMDRAW) at the list, row and cell stages, selection colours, the small images,
// grid lines and the focus rectangle.
#include <algorithm>

#include "ListView.h"

namespace plat::commctrl {

namespace {

// CLR_DEFAULT may come from the stored state or from a custom draw handler, and it is swapped for
// a real colour before drawing. CLR_NONE passes through unchanged, so draw_cell can still tell "no
// background" apart.
COLORREF resolve(COLORREF colour, COLORREF fallback) { return colour == CLR_DEFAULT ? fallback : colour; }

// The header is the first member of the structure, so the parent can cast its pointer back to the
// whole NMLVCUSTOMDRAW and write new colours into it. Callers therefore read `cd` again after the
// call, besides the returned CDRF_ flags.
LRESULT custom_draw(HWND hwnd, NMLVCUSTOMDRAW* cd) { return send_notify(hwnd, NM_CUSTOMDRAW, &cd->nmcd.hdr); }

struct RowColours {
  COLORREF text;
  COLORREF back;  // CLR_NONE: leave the background
};

// Paints in layers: background, then image, then text. `colours` must already be resolved. A
// highlight takes precedence over the background in it, and over its text colour too when the list
// has the focus.
void draw_cell(HWND hwnd, ListState& s, HDC dc, int item, int column, const RECT& rc, const RowColours& colours,
               bool selected_look, bool focused_list)
{
  bool full_row = s.ex_style & LVS_EX_FULLROWSELECT;
  RECT cell = rc;
  RECT text_rect = rc;
  SIZE image = small_image_size(s);
  const ListItem& row = s.items[size_t(item)];
  bool highlight = selected_look && (full_row || column == 0);

  // With 16-pixel images, an indent of 2 and a cell starting at 0, the image lands at 34 and the
  // text at 52. The image's space is kept even when the row has none, so labels stay aligned.
  int image_left = cell.left + 2 + row.indent * image.cx;
  if (column == 0 && s.small_images && image.cx > 0) {
    text_rect.left = image_left + image.cx + 2;
  } else {
    text_rect.left += column == 0 ? 2 : 6;
  }
  text_rect.right -= column == 0 ? 2 : 6;

  // Background: the selection covers the label of column 0, or the whole row.
  RECT back = cell;
  // Starts the highlight just before the text, so the image and the indent stay outside it.
  if (highlight && column == 0 && !full_row && s.small_images && image.cx > 0)
    back.left = text_rect.left - 2;
  COLORREF text_colour = colours.text;
  if (highlight) {
    fill_solid(dc, back, GetSysColor(focused_list ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (focused_list)
      text_colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (colours.back != CLR_NONE) {
    fill_solid(dc, cell, colours.back);
  }

  if (column == 0 && s.small_images && image.cx > 0 && row.image >= 0)
    ImageList_Draw(s.small_images, row.image, dc, image_left, cell.top + (cell.bottom - cell.top - image.cy) / 2,
                   ILD_TRANSPARENT | (highlight && focused_list ? ILD_SELECTED : ILD_NORMAL));

  std::string text = cell_text(hwnd, s, item, column);
  // A column narrower than its margins leaves no width for text, so nothing is drawn.
  if (!text.empty() && text_rect.right > text_rect.left) {
    int fmt = column == 0 ? LVCFMT_LEFT : column_format(s, column) & LVCFMT_JUSTIFYMASK;
    UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    SetTextColor(dc, text_colour);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text.c_str(), int(text.size()), &text_rect,
             align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
}

// Draws one row; where the focus rectangle goes is left in `focus` (empty: none), to be drawn
// over the grid lines.
void draw_row(HWND hwnd, ListState& s, HDC dc, int item, LRESULT list_answer, HFONT list_font, RECT* focus_rect)
{
  *focus_rect = RECT{};
  RECT rc = row_rect(hwnd, s, item);
  const ListItem& row = s.items[size_t(item)];
  bool focused = row.state & LVIS_FOCUSED;
  bool selected = row.state & LVIS_SELECTED;
  // A selected row loses its highlight while the list lacks the focus, unless LVS_SHOWSELALWAYS is
  // set; the parent is still told CDIS_SELECTED below.
  bool show_selection = selected && (s.has_focus || (GetWindowLongA(hwnd, GWL_STYLE) & LVS_SHOWSELALWAYS));

  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  cd.nmcd.dwItemSpec = DWORD_PTR(item);
  cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | (focused && s.has_focus ? CDIS_FOCUS : 0);
  cd.nmcd.lItemlParam = row.param;
  cd.clrText = s.text;
  cd.clrTextBk = s.text_background;

  LRESULT item_answer = CDRF_DODEFAULT;
  HFONT row_font = list_font;
  if (list_answer & CDRF_NOTIFYITEMDRAW) {
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    item_answer = custom_draw(hwnd, &cd);
    // Returning here leaves the focus rectangle empty, so a row the parent drew itself gets none
    // from paint_list.
    if (item_answer & CDRF_SKIPDEFAULT)
      return;
    if (item >= int(s.items.size()))
      return;  // the handler deleted rows
    if (item_answer & CDRF_NEWFONT)
      row_font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    // The handler can clear CDIS_SELECTED to suppress the highlight, but setting it on an
    // unselected row adds none.
    show_selection = show_selection && (cd.nmcd.uItemState & CDIS_SELECTED);
  }
  // Kept apart because `cd` is reused for each cell: one cell's colours must not carry over to the
  // next.
  COLORREF item_text = cd.clrText, item_back = cd.clrTextBk;

  // A list without columns still draws column 0, the item's own text.
  for (int column = 0; column < std::max(1, column_count(s)); ++column) {
    RECT cell = cell_rect(hwnd, s, item, column);
    if (cell.right <= cell.left)
      continue;
    HFONT cell_font = row_font;
    SelectObject(dc, row_font);
    RowColours colours{resolve(item_text, s.text), resolve(item_back, s.text_background)};
    if (item_answer & CDRF_NOTIFYSUBITEMDRAW) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
      cd.nmcd.rc = cell;
      cd.iSubItem = column;
      cd.clrText = item_text;
      cd.clrTextBk = item_back;
      LRESULT cell_answer = custom_draw(hwnd, &cd);
      // The handler may have deleted rows, so the index is checked again before the row is used.
      if (item >= int(s.items.size()))
        return;
      if (cell_answer & CDRF_SKIPDEFAULT)
        continue;
      if (cell_answer & CDRF_NEWFONT)
        cell_font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
      colours = RowColours{resolve(cd.clrText, s.text), resolve(cd.clrTextBk, s.text_background)};
    }
    SelectObject(dc, cell_font);
    draw_cell(hwnd, s, dc, item, column, cell, colours, show_selection, s.has_focus);
  }
  SelectObject(dc, list_font);

  if (focused && s.has_focus)
    *focus_rect = (s.ex_style & LVS_EX_FULLROWSELECT) ? rc : cell_rect(hwnd, s, item, 0);
  if (item_answer & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    cd.nmcd.rc = rc;
    cd.iSubItem = 0;
    custom_draw(hwnd, &cd);
  }
}

}  // namespace

void paint_list(HWND hwnd, ListState& s, HDC dc)
{
  RECT client{};
  GetClientRect(hwnd, &client);
  // Both exits must restore this state, which undoes the font, text colour and clipping changes
  // made while painting.
  int saved = SaveDC(dc);
  HFONT list_font = s.font ? s.font : gui_font();
  SelectObject(dc, list_font);

  NMLVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = client;
  cd.clrText = s.text;
  cd.clrTextBk = s.text_background;
  LRESULT answer = custom_draw(hwnd, &cd);
  if (answer & CDRF_SKIPDEFAULT) {
    RestoreDC(dc, saved);
    return;
  }
  // The handler may have selected another font during the list stage.
  SelectObject(dc, list_font);

  // The rows never draw over the header, which paints itself.
  IntersectClipRect(dc, 0, s.header_height, client.right, client.bottom);
  if (s.background != CLR_NONE)
    fill_solid(dc, RECT{0, s.header_height, client.right, client.bottom}, s.background);

  int per_page = rows_per_page(hwnd, s) + 1;
  RECT focus{};
  // The size is read again on each pass because handlers called from draw_row can delete rows.
  for (int item = s.top; item < int(s.items.size()) && item < s.top + per_page; ++item) {
    RECT row_focus;
    draw_row(hwnd, s, dc, item, answer, list_font, &row_focus);
    if (!IsRectEmpty(&row_focus))
      focus = row_focus;
  }

  if (s.ex_style & LVS_EX_GRIDLINES) {
    COLORREF grid = GetSysColor(COLOR_BTNFACE);
    int right = std::min<LONG>(client.right, total_width(s) - s.scroll_x);
    // With a header of 20 and rows of 16, the first line is at y = 35, the row's last pixel line.
    // Lines continue below the last item. The row height must be positive for the loop to advance.
    for (int y = s.header_height + s.row_height - 1; y < client.bottom; y += s.row_height)
      fill_solid(dc, RECT{0, y, right, y + 1}, grid);
    for (int column = 0; column < column_count(s); ++column) {
      int x = column_left(s, column) + column_width(s, column) - 1 - s.scroll_x;
      fill_solid(dc, RECT{x, s.header_height, x + 1, client.bottom}, grid);
    }
  }
  // The focus goes over the grid, which would otherwise cover its bottom and right edges.
  if (!IsRectEmpty(&focus))
    DrawFocusRect(dc, &focus);

  if (answer & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
    custom_draw(hwnd, &cd);
  }
  RestoreDC(dc, saved);
}

}  // namespace plat::commctrl
