/*
 * Turns a stored column layout into list view columns and looks up columns and rows. SetColumnSpec
 * only stores the text; BuildColumns and FindColumn each split it afresh with split_spec, so
 * FindColumn answers from a new layout even before BuildColumns has shown it. AttachHeader hooks
 * the list's header to m_wndHeader once, on whichever creation path first finds it, and OnNotify
 * refuses a divider drag for columns marked in m_nColumnLocked.
 */
#include "widgets/CSkinListCtrl.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "afx/afxwin.h"
#include "net/OskUtil.h"

namespace {

// The layout split into its fields; the buffer keeps the texts the fields point into.
struct SpecFields {
  // The pointers aim into buffer, so a copied SpecFields would still point into the original's
  // text.
  std::vector<char> buffer;
  std::vector<char*> fields;
  int count = 0;
  // An incomplete last triple is dropped: 8 fields give 8 / 3 = 2 columns.
  int triples() const { return count / 3; }
};

void split_spec(const CString& spec, int limit, SpecFields* out)
{
  const char* text = (LPCTSTR)spec;
  out->buffer.assign(text, text + strlen(text) + 1);
  out->fields.assign(size_t(limit), nullptr);
  char* rest = nullptr;
  out->count = SplitByBar(out->buffer.data(), out->fields.data(), limit, &rest);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkinListCtrl, CListCtrl)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CSkinListCtrl::CSkinListCtrl() { memset(m_nColumnLocked, 0, sizeof m_nColumnLocked); }

void CSkinListCtrl::AttachHeader()
{
  if (m_wndHeader.GetSafeHwnd() != NULL)
    return;
  HWND header = ListView_GetHeader(m_hWnd);
  if (header != NULL)
    m_wndHeader.SubclassWindow(header);
}

void CSkinListCtrl::PreSubclassWindow()
{
  // A list made by CreateEx comes here before it has made its header; OnCreate attaches it then.
  AttachHeader();
  CListCtrl::PreSubclassWindow();
}

int CSkinListCtrl::OnCreate(LPCREATESTRUCT)
{
  // Default passes WM_CREATE on to the list view, so the header exists only after it. Answering -1
  // makes the window's creation fail.
  if (Default() == -1)
    return -1;
  AttachHeader();
  return 0;
}

void CSkinListCtrl::SetColumnSpec(LPCTSTR lpszSpec) { m_strColumnSpec.Format("%s", lpszSpec ? lpszSpec : ""); }

void CSkinListCtrl::BuildColumns()
{
  CHeaderCtrl* header = GetHeaderCtrl();
  const int shown = header ? header->GetItemCount() : 0;
  // The remaining columns move down after each deletion, so index 0 is the next one each time.
  for (int i = 0; i < shown; ++i)
    DeleteColumn(0);

  SpecFields spec;
  split_spec(m_strColumnSpec, kMaxSpecFields, &spec);
  for (int i = 0; i < spec.triples(); ++i) {
    LVCOLUMN column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.pszText = spec.fields[size_t(i * 3)];
    column.cx = atoi(spec.fields[size_t(i * 3 + 1)]);
    column.fmt = atoi(spec.fields[size_t(i * 3 + 2)]);
    column.iSubItem = i;
    InsertColumn(i, &column);
  }
}

int CSkinListCtrl::FindColumn(LPCTSTR lpszName)
{
  if (lpszName == NULL)
    return -1;
  SpecFields spec;
  split_spec(m_strColumnSpec, kMaxSpecFields, &spec);
  for (int i = 0; i < spec.triples(); ++i) {
    if (lstrcmpi(spec.fields[size_t(i * 3)], lpszName) == 0)
      return i;
  }
  return -1;
}

int CSkinListCtrl::FindItemByData(DWORD_PTR dwData)
{
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    if (GetItemData(i) == dwData)
      return i;
  }
  return -1;
}

int CSkinListCtrl::ClearSelection()
{
  const int count = GetItemCount();
  for (int i = 0; i < count; ++i)
    SetItemState(i, 0, LVIS_SELECTED);
  return count;
}

void CSkinListCtrl::AddExtendedStyle(DWORD dwBits) { SetExtendedStyle(GetExtendedStyle() | dwBits); }

BOOL CSkinListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  NMHDR head{};
  // With lParam 0 head stays zeroed, so neither track code matches and the larger copy below is
  // not reached.
  if (lParam != 0)
    memcpy(&head, reinterpret_cast<const void*>(lParam), sizeof head);
  if (head.code == UINT(HDN_BEGINTRACKA) || head.code == UINT(HDN_BEGINTRACKW)) {
    NMHEADER notify{};
    memcpy(&notify, reinterpret_cast<const void*>(lParam), sizeof notify);
    // The range check must come before the array access; a column from index 256 on is left
    // draggable.
    if (notify.iItem >= 0 && notify.iItem < kMaxColumns && m_nColumnLocked[notify.iItem] == 1) {
      if (pResult)
        *pResult = TRUE;
      return TRUE;
    }
  }
  return CListCtrl::OnNotify(wParam, lParam, pResult);
}
