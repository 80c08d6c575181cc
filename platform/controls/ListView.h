// The list view's state, shared by its message handling (ListView.cpp) and its drawing
// (ListViewPaint.cpp).
#pragma once

#include <string>
#include <vector>

#include "ListViewShared.h"

namespace plat::commctrl {

struct ListCell {
  std::string text;
  bool callback = false;  // LPSTR_TEXTCALLBACK: the parent gives the text (LVN_GETDISPINFO)
};

// A row. cells[0] is the item's own text; cells[c] the text shown in column c. There is always
// at least one cell, and never more cells than max(1, number of columns).
struct ListItem {
  std::vector<ListCell> cells{1};
  int image = I_IMAGENONE;
  LPARAM param = 0;
  UINT state = 0;
  int indent = 0;
};

// What a column keeps besides its caption, width and format, which live in the header.
struct ListColumn {
  int sub_item = 0;
  int image = -1;
  int order = 0;
};

struct ListState {
  HWND header = nullptr;
  std::vector<ListColumn> columns;
  std::vector<ListItem> items;
  COLORREF background = 0;
  COLORREF text = 0;
  COLORREF text_background = 0;
  DWORD ex_style = 0;
  UINT callback_mask = 0;
  HIMAGELIST normal_images = nullptr;
  HIMAGELIST small_images = nullptr;
  HIMAGELIST state_images = nullptr;
  HFONT font = nullptr;
  int header_height = 0;
  int row_height = 16;
  int top = 0;       // first row shown
  int scroll_x = 0;  // how far the columns are scrolled to the left, in pixels
  int mark = -1;
  bool has_focus = false;
  bool updating_scroll = false;
  // Mouse presses waiting for their release.
  bool left_down = false;
  bool right_down = false;
  int down_item = -1;
  int down_sub_item = -1;
  POINT down_point{};
};

ListState* list_state(HWND hwnd);

// Geometry (client coordinates).
int column_count(const ListState& s);
int column_width(const ListState& s, int column);
int column_left(const ListState& s, int column);
int total_width(const ListState& s);
int column_format(const ListState& s, int column);
int rows_per_page(HWND hwnd, const ListState& s);
RECT row_rect(HWND hwnd, const ListState& s, int item);
RECT cell_rect(HWND hwnd, const ListState& s, int item, int column);
// The small image's size (0 x 0 without a small image list).
SIZE small_image_size(const ListState& s);

// The text of a cell, asking the parent for callback texts.
std::string cell_text(HWND hwnd, ListState& s, int item, int column);

void paint_list(HWND hwnd, ListState& s, HDC dc);

}  // namespace plat::commctrl
