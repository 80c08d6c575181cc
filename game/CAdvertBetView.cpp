/*
 * Runs a pane with two tabs: tab 0 holds a web page, tab 1 a score board with one row per player
 * and one column per bout. Page addresses arrive by window message and go to the web control,
 * whose loaded and failed flags the return timer reads before it swaps the board for the page.
 * Mouse moves and the timer only change the selected index and invalidate; the drawing code then
 * shows the matching child window. Results reach the board by chair, through a table from chair to
 * user id and from there to a row. So player rows must exist before results are written, and a
 * bout's column must be inserted before its cells are filled.
 */
#include "game/CAdvertBetView.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameMessages.h"
#include "framework/protocol/GameRecords.h"
#include "game/CGameInfoBox.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "res/resource.h"

namespace {

// The two fixed columns, name at 0 and total at 1. Totals are written to column 1, bouts are
// inserted at column 2, and the trimming loops count two fixed columns, so a change here must be
// matched there.
const char kScoreColumns[] = "用户名|100|0|总成绩|75|2|";
const COLORREF kStripColor = RGB(166, 180, 134);
const COLORREF kDefaultSelected = RGB(189, 202, 148);
const COLORREF kDefaultUnselected = RGB(165, 178, 120);
// The longest page address the pane takes from a message.
const size_t kMaxUrl = 1024;

// Only the searched text is lowered, so pszPart must be passed in lower case. A null text counts
// as empty.
BOOL ContainsNoCase(LPCTSTR pszText, const char* pszPart)
{
  CString lower = pszText ? pszText : "";
  lower.MakeLower();
  return lower.Find(pszPart) >= 0;
}

int ClampedSum(int a, int b)
{
  // The sum is formed in 64 bits and then limited, so a long run of results sticks at the int
  // limits instead of wrapping: 2147483647 + 1 stays 2147483647.
  long long sum = (long long)a + b;
  return (int)std::clamp<long long>(sum, INT_MIN, INT_MAX);
}

}  // namespace

// ---- CAdvertHtmlCtrl --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CAdvertHtmlCtrl, CGameHtmlCtrl)

BEGIN_EVENTSINK_MAP(CAdvertHtmlCtrl, CGameHtmlCtrl)
  ON_EVENT(CAdvertHtmlCtrl, AFX_IDW_PANE_FIRST, 271, OnNavigateErrorEvent,
           VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
END_EVENTSINK_MAP()

void CAdvertHtmlCtrl::OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName,
                                        CByteArray& baPostedData, LPCTSTR lpszHeaders, BOOL* pbCancel)
{
  // 1. and 2. A handled "memberclose" goes nowhere: this pane has no parent that wants it.
  CGameLink* link = new CGameLink(this, lpszURL);
  // A link that was not posted is deleted here. A posted one is left alive, because a posted
  // message is handled after this function has returned.
  BOOL posted = FALSE;
  if (link->Handle(&posted)) {
    if (!posted)
      delete link;
    *pbCancel = TRUE;
    return;
  }
  // 3.
  if (ContainsNoCase(lpszURL, "navcancl."))
    m_bNavigateFailed = TRUE;
  delete link;
  // The base class may set *pbCancel, so the test for a refused page has to come after this call.
  CFixHtmlView::OnBeforeNavigate2(lpszURL, nFlags, lpszTargetFrameName, baPostedData, lpszHeaders, pbCancel);
  // A page the allow list refuses never loads: the pane stops waiting for it.
  if (*pbCancel && !m_bPageLoaded)
    m_bNavigateFailed = TRUE;
}

void CAdvertHtmlCtrl::OnDocumentComplete(LPCTSTR lpszURL)
{
  if (!lpszURL || !*lpszURL)
    return;
  // The blank page does not count as the advert. Nor does a completion after a failure, which
  // keeps the browser's error page from being taken for a loaded advert.
  if (!ContainsNoCase(lpszURL, "about:blank") && !m_bNavigateFailed)
    m_bPageLoaded = TRUE;
}

void CAdvertHtmlCtrl::OnNavigateErrorEvent(LPDISPATCH, VARIANT* pvURL, VARIANT* pvFrame, VARIANT* pvStatusCode,
                                           VARIANT_BOOL* pvbCancel)
{
  // A missing VARIANT, or one that is not a non-null BSTR, becomes an empty text, so the handler
  // below gets valid strings.
  auto text = [](VARIANT* v) -> CString { return v && V_VT(v) == VT_BSTR && V_BSTR(v) ? V_BSTR(v) : ""; };
  CString url = text(pvURL), frame = text(pvFrame);
  DWORD dwStatus = pvStatusCode ? (DWORD)V_I4(pvStatusCode) : 0;
  BOOL bCancel = FALSE;
  OnNavigateFailed(url, frame, dwStatus, &bCancel);
  if (pvbCancel)
    *pvbCancel = bCancel ? VARIANT_TRUE : VARIANT_FALSE;
}

// Records the failure so that OnTimer stops waiting for the page; the navigation itself is not
// cancelled.
void CAdvertHtmlCtrl::OnNavigateFailed(LPCTSTR lpszURL, LPCTSTR, DWORD dwError, BOOL* pbCancel)
{
  // The browser goes on to show its error page.
  *pbCancel = FALSE;
  m_bNavigateFailed = TRUE;
  OskLogWrite("advert page: navigation failed (%lu) for %s", (unsigned long)dwError, lpszURL ? lpszURL : "");
}

// ---- CAdvertBetView ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CAdvertBetView, CGameFormView)

BEGIN_MESSAGE_MAP(CAdvertBetView, CGameFormView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
  ON_MESSAGE(WM_GAME_ADVERT_URL, OnAdvertUrl)
END_MESSAGE_MAP()

CAdvertBetView::CAdvertBetView() : CGameFormView(IDD_ADVERT_BET) {}
CAdvertBetView::~CAdvertBetView() = default;

void CAdvertBetView::DoDataExchange(CDataExchange* pDX) { CGameFormView::DoDataExchange(pDX); }

int CAdvertBetView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  return CGameFormView::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CAdvertBetView::OnInitialUpdate()
{
  // 1.
  CGameFormView::OnInitialUpdate();
  // 2.
  if (m_web.CreateFromStatic(IDC_ADVERT_PLACE, this)) {
    // Both limits are set before the first address arrives, so they already hold for the first
    // navigation.
    m_web.SetRestricted(TRUE);
    m_web.SetAllowListFile(GetDomainDatPath());
  } else {
    OskLogWrite("advert pane: no placeholder for the web control");
  }
  // 3.
  InitTabs();
  // 4. Without the list the pane has no board; nothing else depends on it.
  if (m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 0, 0), this, 1))
    m_list.AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The splitter may have sized the pane before its children existed.
  CRect client;
  GetClientRect(&client);
  // OnSize is called by hand because another WM_SIZE need not follow once the children exist. The
  // remembered size is cleared first, since OnSize places the children only when the base class
  // accepts the new size.
  m_nLastWidth = m_nLastHeight = 0;
  OnSize(SIZE_RESTORED, client.Width(), client.Height());
  ShowSelected();
}

void CAdvertBetView::InitTabs()
{
  // 1.
  LOGFONT lf = {};
  HFONT hFont = (HFONT)SendMessage(WM_GETFONT, 0, 0);
  // A window that uses the system font answers WM_GETFONT with null; a 12-pixel GB2312 font then
  // serves as the base for both tab fonts.
  if (!hFont || !::GetObject(hFont, sizeof lf, &lf)) {
    lf.lfHeight = -12;
    lf.lfCharSet = GB2312_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
  }
  // The old fonts are released first because a CFont must not be attached to a second handle when
  // the pane's window is made again.
  m_normalFont.DeleteObject();
  m_boldFont.DeleteObject();
  m_normalFont.CreateFontIndirect(&lf);
  lf.lfWeight = FW_BOLD;
  m_boldFont.CreateFontIndirect(&lf);
  // 2. to 4. A window made again for the same pane starts with no tabs.
  m_tabWidths.RemoveAll();
  m_tabTitles.RemoveAll();
  SetTabHeight(24);
  // The order fixes the meaning of the indexes: ShowSelected treats tab 0 as the web page and any
  // other as the board. AddTab measures with the bold font, so the fonts must be ready by now.
  AddTab("Orvane");
  AddTab("战绩榜");
  m_nSelectedTab = 1;
  // 5.
  CString ini;
  if (CGameApp* pApp = GetApp())
    ini = pApp->GetGameIniPath();
  m_nReturnDelay = (int)::GetPrivateProfileIntA("GAMESET", "AdvertACSencond", 10, ini);
  // A delay below a second would poll without pause.
  if (m_nReturnDelay < 1)
    m_nReturnDelay = 1;
  // Limits how often a mouse move to the board may start the return timer. The start in
  // OnGameEntered does not use up this count.
  m_nReturnsLeft = (int)::GetPrivateProfileIntA("GAMESET", "AdvertACMaxCount", 3, ini);
  COLORREF cr = (COLORREF)::GetPrivateProfileIntA("GAMESET", "TabSelColor", 0, ini);
  // 0 stands for "not set", so black cannot be chosen as a tab colour in the ini.
  m_crSelected = cr ? cr : kDefaultSelected;
  cr = (COLORREF)::GetPrivateProfileIntA("GAMESET", "TabUnSelColor", 0, ini);
  m_crUnselected = cr ? cr : kDefaultUnselected;
}

void CAdvertBetView::SetTabHeight(int nHeight) { m_nTabHeight = nHeight; }

void CAdvertBetView::AddTab(LPCTSTR lpszTitle)
{
  CClientDC dc(this);
  // Measured in bold because the selected tab is drawn bold; the width must hold the title in
  // either state.
  CFont* pOld = dc.SelectObject(&m_boldFont);
  CSize size = dc.GetTextExtent(lpszTitle, (int)strlen(lpszTitle));
  dc.SelectObject(pOld);
  m_tabWidths.Add(size.cx + 10);
  m_tabTitles.Add(lpszTitle);
}

int CAdvertBetView::GetTabLeft(int nTab)
{
  // Gives the left end of a tab's top edge. With height 24 and widths 50 and 60, tab 0 starts at
  // 12 and tab 1 at 12 + 50 + 12 = 74. An index past the last tab gives the place where the next
  // one would start.
  int h = m_nTabHeight, x = h / 2;
  for (int i = 0; i < GetTabCount() && i < nTab; i++)
    x += m_tabWidths[i] + h / 2;
  return x;
}

void CAdvertBetView::DrawTab(CDC* pDC, int x, int nTab, COLORREF crFill)
{
  int h = m_nTabHeight, w = m_tabWidths[nTab];
  // A trapezium whose first point is repeated so that Polyline closes the outline. With h = 24, x
  // = 12 and w = 50 the top runs from 12 to 62 and the base from 0 to 74. The next tab's base
  // starts at 62, so neighbours overlap by h / 2 = 12 pixels.
  POINT pts[5] = {{x - h / 2, h}, {x, 0}, {x + w, 0}, {x + w + h / 2, h}, {x - h / 2, h}};
  CRgn rgn;
  rgn.CreatePolygonRgn(pts, 5, ALTERNATE);
  CBrush brush(crFill);
  pDC->FillRgn(&rgn, &brush);
  CRect text(x, 0, x + w, h);
  pDC->DrawText(m_tabTitles[nTab], &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  pDC->Polyline(pts, 5);
}

void CAdvertBetView::PaintTabs(CDC* pDC)
{
  // 1.
  if (GetTabCount() == 0)
    return;
  CFont* pOld = pDC->SelectObject(&m_normalFont);
  pDC->SetBkMode(TRANSPARENT);
  // 2. and 3.
  int h = m_nTabHeight, x = h / 2, nSelectedX = -1;
  for (int i = 0; i < GetTabCount(); i++) {
    if (i == m_nSelectedTab)
      nSelectedX = x;
    else
      DrawTab(pDC, x, i, m_crUnselected);
    x += m_tabWidths[i] + h / 2;
  }
  // 4. The selected tab lies over its neighbours.
  if (nSelectedX >= 0) {
    pDC->SelectObject(&m_boldFont);
    DrawTab(pDC, nSelectedX, m_nSelectedTab, m_crSelected);
  }
  pDC->SelectObject(pOld);
}

// Returns the unselected tab under the point. Any other point gives the selected tab, so moving
// over empty strip changes nothing; without tabs the result is -1. The geometry must stay in step
// with DrawTab and PaintTabs.
int CAdvertBetView::HitTestTab(int x, int y)
{
  if (GetTabCount() == 0)
    return -1;
  int h = m_nTabHeight, left = h / 2;
  for (int i = 0; i < GetTabCount(); i++) {
    int w = m_tabWidths[i];
    if (i != m_nSelectedTab) {
      // The lower half of the right slope belongs to the neighbour drawn over it.
      POINT pts[6] = {{left - h / 2, h},         {left, 0},     {left + w, 0},
                      {left + w + h / 4, h / 2}, {left + w, h}, {left - h / 2, h}};
      // With h = 24, left = 12 and w = 50 the right side runs (62,0), (68,12), (62,24). The point
      // (68,12) is where the next tab's left slope, from (62,24) to (74,0), crosses this one's
      // right slope.
      CRgn rgn;
      if (rgn.CreatePolygonRgn(pts, 6, ALTERNATE) && rgn.PtInRegion(x, y))
        return i;
    }
    left += w + h / 2;
  }
  return m_nSelectedTab;
}

void CAdvertBetView::ShowSelected()
{
  BOOL bBoard = m_nSelectedTab != 0;
  if (m_list.GetSafeHwnd())
    m_list.ShowWindow(bBoard ? SW_SHOW : SW_HIDE);
  if (m_web.GetSafeHwnd())
    m_web.ShowWindow(bBoard ? SW_HIDE : SW_SHOW);
}

// Besides painting the strip, this is where a tab change takes effect: OnMouseMove and OnTimer
// only set the index and invalidate, and the closing ShowSelected swaps the child windows.
void CAdvertBetView::OnDraw(CDC* pDC)
{
  // 1. to 3.
  CRect client;
  GetClientRect(&client);
  CRect strip(client.left, 0, client.right, m_nTabHeight);
  if (!strip.IsRectEmpty()) {
    // The strip is composed in memory and copied in one step, so the fill and the overlapping tabs
    // do not flicker.
    CDC mem;
    CBitmap bitmap;
    if (mem.CreateCompatibleDC(pDC) && bitmap.CreateCompatibleBitmap(pDC, strip.Width(), strip.Height())) {
      CBitmap* pOld = mem.SelectObject(&bitmap);
      mem.FillSolidRect(0, 0, strip.Width(), strip.Height(), kStripColor);
      PaintTabs(&mem);
      pDC->BitBlt(0, 0, strip.Width(), strip.Height(), &mem, 0, 0, SRCCOPY);
      // The bitmap is deselected before it is destroyed, because GDI does not delete a bitmap
      // still selected into a device context.
      mem.SelectObject(pOld);
    }
  }
  // 4.
  ShowSelected();
}

// Reports the background as erased to avoid flicker: OnDraw repaints the strip, and the child
// windows are sized to cover the area below it.
BOOL CAdvertBetView::OnEraseBkgnd(CDC*) { return TRUE; }

void CAdvertBetView::OnSize(UINT nType, int cx, int cy)
{
  if (!CGameFormView::OnSize(nType, cx, cy))
    return;
  // A pane lower than the strip gives the children height 0 rather than a negative one: cy = 10
  // with a 24-pixel strip gives 0.
  int h = std::max(0, cy - m_nTabHeight);
  if (m_web.GetSafeHwnd())
    m_web.MoveWindow(0, m_nTabHeight, cx, h, TRUE);
  if (m_list.GetSafeHwnd())
    m_list.MoveWindow(0, m_nTabHeight, cx, h, TRUE);
}

// Hovering is enough to select a tab; no click is needed.
void CAdvertBetView::OnMouseMove(UINT nFlags, CPoint point)
{
  int t = HitTestTab(point.x, point.y);
  if (t != m_nSelectedTab) {
    m_nSelectedTab = t;
    if (t > 0 && m_nReturnsLeft > 0) {
      // Setting a timer that is already running restarts its period, so the delay counts from the
      // latest such switch. With the defaults, three switches to the board each start 10000 ms,
      // and later ones start none.
      SetTimer(kReturnTimer, (UINT)m_nReturnDelay * 1000, NULL);
      m_nReturnsLeft--;
    }
    Invalidate(FALSE);
  }
  CGameFormView::OnMouseMove(nFlags, point);
}

// Goes back to the page once it has loaded and the cursor has left the pane. Until then the early
// returns leave the timer running, so the test repeats every period. After the switch, or when tab
// 0 is already selected, the timer is stopped.
void CAdvertBetView::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != kReturnTimer)
    return;
  if (m_nSelectedTab != 0) {
    // A page that failed never loads: waiting for it would keep the timer for good.
    if (m_web.HasNavigationFailed() && !m_web.IsPageLoaded()) {
      // The board stays selected, since there is no page to go back to.
      KillTimer(kReturnTimer);
      return;
    }
    if (!m_web.IsPageLoaded())
      return;
    CPoint cursor;
    CRect window;
    ::GetCursorPos(&cursor);
    GetWindowRect(&window);
    if (window.PtInRect(cursor))
      return;
    m_nSelectedTab = 0;
    Invalidate(TRUE);
  }
  KillTimer(kReturnTimer);
}

// Takes ownership of the text in wParam: it must come from malloc, and the sender must not use it
// after sending. It is freed even when there is no web control. At most 1023 bytes are kept, and
// an empty address navigates nowhere.
void CAdvertBetView::NavigateHeapText(WPARAM wParam)
{
  char* pszHeap = reinterpret_cast<char*>(wParam);
  char szUrl[kMaxUrl];
  plat::Reader::copy_text(pszHeap, sizeof szUrl - 1, szUrl, sizeof szUrl);
  free(pszHeap);
  if (m_web.GetSafeHwnd() && szUrl[0])
    m_web.NavigateUrl(szUrl);
}

LRESULT CAdvertBetView::OnGameEntered(WPARAM wParam, LPARAM)
{
  // 1.
  NavigateHeapText(wParam);
  // The address has been handled before this test, so its buffer is freed even when the pane has
  // no board.
  if (!m_list.GetSafeHwnd())
    return 0;
  // 2.
  m_list.SetColumnSpec(kScoreColumns);
  m_list.BuildColumns();
  // 3. An empty image list only sets the row height.
  CGameApp* pApp = GetApp();
  m_rowImages.DeleteImageList();
  m_rowImages.Create(1, pApp && pApp->IsSmallScreen() ? 16 : 24, ILC_COLOR8, 0, 0);
  m_list.SetImageList(&m_rowImages, LVSIL_SMALL);
  m_list.AddExtendedStyle(LVS_EX_FULLROWSELECT);
  // 4. The board starts again with the rows: nothing of an earlier table stays in the totals.
  m_list.DeleteAllItems();
  std::fill(std::begin(m_nChairUser), std::end(m_nChairUser), 0);
  std::fill(std::begin(m_nTotals), std::end(m_nTotals), 0);
  if (pApp)
    for (int nSeat = 0; nSeat < 8; nSeat++)
      if (UserRecord* pRecord = pApp->GetSeatRecord(nSeat))
        AddPlayerRow(*pRecord);
  // 5.
  ShowSelected();
  // 6.
  SetTimer(kReturnTimer, (UINT)m_nReturnDelay * 1000, NULL);
  // 7.
  if (pApp && (pApp->HasGameInProgress() || pApp->IsLookOn()))
    RebuildFromTable();
  return 0;
}

LRESULT CAdvertBetView::OnAdvertUrl(WPARAM wParam, LPARAM)
{
  NavigateHeapText(wParam);
  return 0;
}

// Fills the board for someone who joins or watches a game already under way. The player rows must
// be in place, because SetChairCells skips a chair without one.
void CAdvertBetView::RebuildFromTable()
{
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pBox)
    return;
  int N = pBox->GetBoutNumber();
  // The table record stores silver results only; in a room without a silver stake it holds no
  // results to show, and the live board shows scores there.
  if (N <= 1 || pBox->GetSilverStake() <= 0)
    return;
  const GameTableInfo& table = pBox->GetTableInfo();
  // Totals are taken from the table as they stand, not summed from the bouts below, which may be
  // fewer than were played.
  for (int c = 0; c < 4; c++) {
    m_nTotals[c] = table.nTotals[c];
    SetChairCells(c, m_nTotals[c], nullptr);
  }
  // Bouts 1 to N - 1; bout N still runs. Only the stored bouts exist.
  int nLast = std::min(N - 1, kMaxBouts - 1);
  // Oldest first, because each insertion pushes the earlier bouts right. With N = 4 the columns
  // from 2 on end up as bouts 3, 2, 1. The results are indexed by bout number, so entry 0 is not
  // read.
  for (int b = 1; b <= nLast; b++) {
    InsertBoutColumn(b);
    for (int c = 0; c < 4; c++)
      SetChairCells(c, m_nTotals[c], &table.nBoutResults[c][b]);
  }
}

void CAdvertBetView::InsertBoutColumn(int nBout)
{
  CString title;
  title.Format("第%d局", nBout);
  m_list.InsertColumn(2, title, LVCFMT_CENTER, m_nBoutWidth);
  // The oldest bout goes once the board holds as many as the table stores.
  CHeaderCtrl* pHeader = m_list.GetHeaderCtrl();
  // New bouts enter at column 2, so the last column is the oldest one.
  while (pHeader && pHeader->GetItemCount() > 2 + kMaxBouts)
    m_list.DeleteColumn(pHeader->GetItemCount() - 1);
}

// Writes a chair's total and, when pnResult is given, its result in column 2, the newest bout.
// InsertBoutColumn must therefore run first, or the previous bout's result is overwritten. A chair
// without a row is skipped.
void CAdvertBetView::SetChairCells(int nChair, int nTotal, const int* pnResult)
{
  int nRow = RowOfChair(nChair);
  if (nRow < 0)
    return;
  CString text;
  text.Format("%d", nTotal);
  m_list.SetItemText(nRow, 1, text);
  if (pnResult) {
    text.Format("%d", *pnResult);
    m_list.SetItemText(nRow, 2, text);
  }
}

// Looks the row up by user id each time, because deleting a player shifts the rows below. Gives -1
// for a chair outside 0 to 3, for an empty chair (user id 0) or when there is no list.
int CAdvertBetView::RowOfChair(int nChair)
{
  if (nChair < 0 || nChair > 3 || !m_nChairUser[nChair] || !m_list.GetSafeHwnd())
    return -1;
  // The cast through DWORD gives the same zero-extended value that AddPlayerRow stored; a direct
  // cast would sign-extend a negative id in a 64-bit build and miss the row.
  return m_list.FindItemByData((DWORD_PTR)(DWORD)m_nChairUser[nChair]);
}

// Adds a finished bout to the running totals and shows it as the newest column.
void CAdvertBetView::AddBoutResult(const GameEndInfo& info)
{
  // 1.
  CGameInfoBox* pBox = GetGameInfoBox();
  // A missing box gives 0, so the test below also guards the later use of pBox.
  int N = pBox ? pBox->GetBoutNumber() : 0;
  if (N <= 0 || !(info.nResultFlags & GAME_RESULT_OVER) || !m_list.GetSafeHwnd())
    return;
  // 2. The same rule as the table record's: silver results in a room with a silver stake.
  const int* pResults = pBox->GetSilverStake() > 0 ? info.nSilverResults : info.nScoreResults;
  for (int c = 0; c < 4; c++)
    m_nTotals[c] = ClampedSum(m_nTotals[c], pResults[c]);
  // 3. and 4.
  InsertBoutColumn(N);
  for (int c = 0; c < 4; c++)
    SetChairCells(c, m_nTotals[c], &pResults[c]);
}

void CAdvertBetView::ClearBouts()
{
  if (!m_list.GetSafeHwnd())
    return;
  CHeaderCtrl* pHeader = m_list.GetHeaderCtrl();
  // Deleting from the right end keeps the name and total columns in place.
  while (pHeader && pHeader->GetItemCount() > 2)
    m_list.DeleteColumn(pHeader->GetItemCount() - 1);
  for (int i = 0; i < m_list.GetItemCount(); i++)
    m_list.SetItemText(i, 1, "0");
  std::fill(std::begin(m_nTotals), std::end(m_nTotals), 0);
}

void CAdvertBetView::AddPlayerRow(const UserRecord& record)
{
  // One byte more than the field, so a name that fills it without a terminator still fits whole.
  char szName[sizeof record.szName + 1];
  plat::Reader::copy_text(record.szName, sizeof record.szName, szName, sizeof szName);
  if (record.nUserID == 0 || !szName[0] || !m_list.GetSafeHwnd())
    return;
  if (record.nChair < 0 || record.nChair > 3) {
    OskLogWrite("advert pane: a row for chair %d refused", record.nChair);
    return;
  }
  DWORD_PTR dwId = (DWORD_PTR)(DWORD)record.nUserID;
  // A user has at most one row and one chair. If user 7 moves from chair 1 to chair 3, the old row
  // goes, chair 1 is set to 0, and a new row at the end is tied to chair 3.
  int nOld = m_list.FindItemByData(dwId);
  if (nOld >= 0)
    m_list.DeleteItem(nOld);
  for (int& nUser : m_nChairUser)
    if (nUser == record.nUserID)
      nUser = 0;
  int nRow = m_list.InsertItem(m_list.GetItemCount(), szName, 0);
  if (nRow < 0)
    return;
  m_list.SetItemText(nRow, 1, "0");
  m_list.SetItemData(nRow, dwId);
  // Set only after the row exists, so a failed insertion leaves no chair pointing to this user.
  m_nChairUser[record.nChair] = record.nUserID;
}

void CAdvertBetView::RemovePlayerRow(const UserRecord& record)
{
  // A departure clears the bouts and totals of the remaining players too, and does so even when
  // the leaver has no row.
  ClearBouts();
  if (!m_list.GetSafeHwnd() || record.nUserID == 0)
    return;
  int nRow = m_list.FindItemByData((DWORD_PTR)(DWORD)record.nUserID);
  if (nRow >= 0)
    m_list.DeleteItem(nRow);
  for (int& nUser : m_nChairUser)
    if (nUser == record.nUserID)
      nUser = 0;
}

// Rebuilds the rows from the current seats, with bouts and totals starting at zero. Eight seats
// are asked for, but AddPlayerRow accepts only chairs 0 to 3.
void CAdvertBetView::ResetPlayerRows()
{
  ClearBouts();
  if (!m_list.GetSafeHwnd())
    return;
  m_list.DeleteAllItems();
  std::fill(std::begin(m_nChairUser), std::end(m_nChairUser), 0);
  if (CGameApp* pApp = GetApp())
    for (int nSeat = 0; nSeat < 8; nSeat++)
      if (UserRecord* pRecord = pApp->GetSeatRecord(nSeat))
        AddPlayerRow(*pRecord);
}
