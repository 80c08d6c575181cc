/*
 * Shows the players and lookers-on of a table as rows of a list control, and lets the user greet,
 * inspect or call them by click or menu. Each row carries the user's ID as item data; that ID, not
 * the row number, links it to the application's user records. AddUser builds rows from those
 * records, and the update methods find a row by ID and rewrite its cells. Some of them store the
 * new values in the record themselves, others expect the application to have done so already. In a
 * hidden-table room a player sees only their own row.
 */
#include "framework/CGamePlayerView.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/CGameChatView.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CPlayerAskDlg.h"
#include "framework/FrameworkUtil.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/commctrl.h"

IMPLEMENT_DYNAMIC(CGamePlayerView, CGameFormView)

BEGIN_MESSAGE_MAP(CGamePlayerView, CGameFormView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CONTEXTMENU()
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_PLAYER_LIST, OnCustomDraw)
  ON_NOTIFY(NM_CLICK, IDC_PLAYER_LIST, OnListClick)
  ON_NOTIFY(NM_DBLCLK, IDC_PLAYER_LIST, OnListDoubleClick)
  ON_COMMAND(ID_USER_HELLO, OnUserHello)
  ON_COMMAND(ID_USER_DETAILS, OnUserDetails)
  ON_COMMAND(ID_USER_CALL, OnUserCall)
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
END_MESSAGE_MAP()

namespace {

// The headings double as keys: GetCell and SetCell find a column by its heading, so the code does
// not depend on the column order. Each must be spelled as in both specs below, or reads give empty
// text and writes do nothing.
const char kColName[] = "用户名";
const char kColSilver[] = "银子";
const char kColLevel[] = "级别";
const char kColScore[] = "积分";
const char kColWatching[] = "旁观对象";

// Silver is the second column in a safe-box room and the fourth elsewhere.
const char kSafeBoxColumns[] = "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|";
const char kColumns[] = "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|";

// A record's text field as a string: at most the field, cut on a character boundary.
CString FieldText(const char* field, size_t size)
{
  // The extra byte is for the terminator: a 16-byte field filled to its end is kept whole with a
  // limit of 17. Fields of 64 bytes or more are held to the buffer's size.
  char buf[64] = {};
  plat::Reader::copy_text(field, size, buf, size + 1 < sizeof buf ? size + 1 : sizeof buf);
  return buf;
}

// The main frame's chat pane, or NULL.
CGameChatView* FrameChatView()
{
  auto* frame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd());
  return frame ? frame->GetChatView() : nullptr;
}

}  // namespace

CGamePlayerView::CGamePlayerView(UINT nIDTemplate) : CGameFormView(nIDTemplate), m_allowedWatchers(10)
{
  // The table size is set while the map is still empty, before any watcher is added.
  m_allowedWatchers.InitHashTable(17);
}

CGamePlayerView::~CGamePlayerView()
{
  m_allowedWatchers.RemoveAll();
  // The list window goes before the fonts, since it still uses the normal one.
  if (m_list.m_hWnd)
    m_list.DestroyWindow();
  m_fontNormal.DeleteObject();
  m_fontBold.DeleteObject();
}

int CGamePlayerView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CGameFormView::OnCreate(lpCreateStruct) == -1)
    return -1;
  // Returning -1 makes the creation of the pane fail. The list is made before the fonts, so its
  // font is set here afterwards.
  if (!CreateList())
    return -1;
  CreateFonts();
  if (m_fontNormal.m_hObject)
    m_list.SetFont(&m_fontNormal);
  return 0;
}

void CGamePlayerView::CreateFonts()
{
  LOGFONT lf = {};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  // Old fonts are deleted first, so the method may run again. The bold font differs from the
  // normal one in its weight only.
  m_fontNormal.DeleteObject();
  m_fontNormal.CreateFontIndirect(&lf);
  lf.lfWeight = FW_BOLD;
  m_fontBold.DeleteObject();
  m_fontBold.CreateFontIndirect(&lf);
}

BOOL CGamePlayerView::CreateList()
{
  // Visible child, report, always show the selection.
  if (!m_list.Create(0x50000009, CRect(0, 0, 0, 0), this, IDC_PLAYER_LIST))
    return FALSE;
  m_list.AddExtendedStyle(LVS_EX_FULLROWSELECT);
  if (CGameApp* app = GetApp())
    m_list.SetImageList(app->IsSmallScreen() ? &app->GetPortraitList16() : &app->GetPortraitList32(), LVSIL_SMALL);
  // True only when the list is created after CreateFonts has run; on the first creation OnCreate
  // sets the font.
  if (m_fontNormal.m_hObject)
    m_list.SetFont(&m_fontNormal);
  return TRUE;
}

void CGamePlayerView::OnInitialUpdate()
{
  CGameFormView::OnInitialUpdate();
  // With no scroll range the form itself never scrolls; the list fills it and scrolls its own
  // rows.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  CGameApp* app = GetApp();
  if (!app)
    return;
  // The row colours are stored as decimal COLORREF numbers in the user's profile file. A missing
  // key gives the default; text that is not a number gives 0, which is black.
  CString path = app->GetUserDataPath();
  char text[64];
  ::GetPrivateProfileStringA("PLAYER", "KnowColor", "10715996", text, sizeof text, path);
  m_crKnown = (COLORREF)atoi(text);
  ::GetPrivateProfileStringA("PLAYER", "FriendColor", "8421440", text, sizeof text, path);
  m_crFriend = (COLORREF)atoi(text);
  ::GetPrivateProfileStringA("PLAYER", "UnwelcomeColor", "3158064", text, sizeof text, path);
  m_crUnwelcome = (COLORREF)atoi(text);
}

void CGamePlayerView::OnSize(UINT nType, int cx, int cy)
{
  CGameFormView::OnSize(nType, cx, cy);
  // A size message may arrive while there is no list window.
  if (m_list.m_hWnd)
    m_list.MoveWindow(0, 0, cx, cy);
}

// ---- Rows and cells -------------------------------------------------------------------------

CString CGamePlayerView::GetCell(int nRow, LPCTSTR pszColumn)
{
  // An unknown heading or a row outside the list gives an empty string, so callers can format the
  // result without a check.
  int col = m_list.FindColumn(pszColumn);
  if (col < 0 || nRow < 0 || nRow >= m_list.GetItemCount())
    return CString();
  return m_list.GetItemText(nRow, col);
}

void CGamePlayerView::SetCell(int nRow, LPCTSTR pszColumn, LPCTSTR pszText)
{
  int col = m_list.FindColumn(pszColumn);
  if (col >= 0 && nRow >= 0)
    m_list.SetItemText(nRow, col, pszText);
}

void CGamePlayerView::SetCellNumber(int nRow, LPCTSTR pszColumn, int nValue)
{
  SetCell(nRow, pszColumn, IntToString(nValue));
}

void CGamePlayerView::DeleteUserRow(int nUserID)
{
  // The ID goes through DWORD here and in AddUser, so that it is widened without its sign. A
  // negative ID would otherwise not match its stored form in a 64-bit build.
  int row = m_list.FindItemByData((DWORD_PTR)(DWORD)nUserID);
  if (row >= 0)
    m_list.DeleteItem(row);
}

// TRUE for a player in a hidden-table room. Lookers-on are exempt and see all rows.
BOOL CGamePlayerView::IsHiddenForMe()
{
  CGameApp* app = GetApp();
  return app && app->IsHiddenTableRoom() && !app->IsLookOn();
}

void CGamePlayerView::SetupColumns()
{
  CGameApp* app = GetApp();
  m_list.SetColumnSpec(app && app->IsSafeBoxRoom() ? kSafeBoxColumns : kColumns);
  m_list.BuildColumns();
  // Relation colours start switched off each time the columns are built.
  m_bRelationColors = FALSE;
}

LRESULT CGamePlayerView::OnGameEntered(WPARAM, LPARAM)
{
  // The columns must exist before rows are added, because AddUser fills cells by heading. Seats
  // come before lookers-on, and AddUser skips the empty records.
  SetupColumns();
  m_list.DeleteAllItems();
  if (CGameApp* app = GetApp()) {
    for (int i = 0; i < MAX_SEAT_COUNT; i++)
      AddUser(app->GetSeatRecord(i));
    for (int i = 0; i < MAX_LOOKON_COUNT; i++)
      AddUser(app->GetLookOnRecord(i));
  }
  return 0;
}

// Adds a user's row or replaces the one they have. Players stand in chair order, with the
// lookers-on after them.
void CGamePlayerView::AddUser(const UserRecord* pRecord)
{
  CGameApp* app = GetApp();
  if (!pRecord || !app)
    return;
  if (IsHiddenForMe() && pRecord->nUserID != app->GetUserId())
    return;
  CString name = FieldText(pRecord->szName, sizeof pRecord->szName);
  // A free record has ID 0 and is passed over, so callers may hand in every slot.
  if (pRecord->nUserID == 0 || name.IsEmpty())
    return;
  // Removing the user's old row before the rows are counted avoids duplicates and keeps the insert
  // position right.
  DeleteUserRow(pRecord->nUserID);

  BOOL lookOn = pRecord->nLookOn != 0;
  int count = m_list.GetItemCount();
  int pos = count;
  if (!lookOn) {
    for (int row = 0; row < count; row++) {
      int id = (int)m_list.GetItemData(row);
      // A player goes before the first looker-on or the first player in a higher chair. With
      // chairs 0 and 2 listed, chair 1 stops at row 1 and pushes chair 2 down; if no row
      // qualifies, the new one goes to the end.
      if (app->IsLookOnUser(id) || app->GetUserChair(id) > pRecord->nChair) {
        pos = row;
        break;
      }
    }
  }
  int row =
      lookOn ? m_list.InsertItem(pos, name) : m_list.InsertItem(pos, name, app->GetPortraitIndex(pRecord->nPortrait));
  if (row < 0)
    return;
  SetCell(row, kColLevel, FieldText(pRecord->szLevelName, sizeof pRecord->szLevelName));
  SetCellNumber(row, kColScore, pRecord->nScore);
  SetCellNumber(row, kColSilver, pRecord->nSilver);
  // Later updates, the drawing code and the menu all find the user through this value.
  m_list.SetItemData(row, (DWORD_PTR)(DWORD)pRecord->nUserID);
  if (lookOn)
    SetCell(row, kColWatching, app->GetSeatName(pRecord->nChair));
}

// The record's nLookOn field, not this call, decides whether the row is treated as a looker-on's.
void CGamePlayerView::AddLookerOn(UserRecord* pRecord) { AddUser(pRecord); }

// Removes the row, withdraws the permission to watch and frees the record. The record is zeroed
// last because both earlier steps need its user ID, and the caller must not read it afterwards.
void CGamePlayerView::RemoveUser(UserRecord* pRecord)
{
  if (!pRecord)
    return;
  DeleteUserRow(pRecord->nUserID);
  m_allowedWatchers.RemoveKey((DWORD)pRecord->nUserID);
  memset(pRecord, 0, sizeof(UserRecord));
}

// Leaves the record as it is, for callers that still need it.
void CGamePlayerView::RemovePlayerRow(const UserRecord* pRecord)
{
  if (pRecord)
    DeleteUserRow(pRecord->nUserID);
}

// Rebuilds the rows from the seat records, so the application must have stored the new seats
// before this is called.
void CGamePlayerView::OnRandomSeat()
{
  m_list.DeleteAllItems();
  if (CGameApp* app = GetApp())
    for (int i = 0; i < MAX_SEAT_COUNT; i++)
      AddUser(app->GetSeatRecord(i));
}

void CGamePlayerView::OnTableChanged(const void*, int) { OnRandomSeat(); }

// ---- Updates --------------------------------------------------------------------------------

void CGamePlayerView::OnGameEnd(const void* pData, int nLength)
{
  CGameApp* app = GetApp();
  plat::Reader reader(pData, nLength);
  // The record runs to the level names of eight chairs.
  if (!app || !reader.has(0, 416 + 16 * 8))
    return;
  // The chair count comes from the server, so both uses below also bound it by MAX_SEAT_COUNT.
  int chairs = reader.i32_at(8);
  auto apply = [&](int chair, int row) {
    UserRecord* seat = app->GetSeatRecord(chair);
    if (!seat)
      return;
    // Each chair has 4 bytes in the number arrays and 16 in the names: chair 2 has its level at
    // 392 and its level name at 448. The record is updated even when the row is -1; only the cells
    // are then left out.
    seat->nLevel = reader.i32_at(384 + 4 * (size_t)chair);
    reader.text_at(416 + 16 * (size_t)chair, 16, seat->szLevelName, sizeof seat->szLevelName);
    // Before and change, held at the integer range: both come from the server.
    auto sum = [&](size_t before, size_t change) {
      // The sum is made in 64 bits because two ints can overflow: 2147483000 plus 1000 is held at
      // 2147483647.
      long long total = (long long)reader.i32_at(before) + reader.i32_at(change);
      return int(std::clamp<long long>(total, INT_MIN, INT_MAX));
    };
    seat->nScore = sum(160 + 4 * (size_t)chair, 288 + 4 * (size_t)chair);
    seat->nSilver = sum(192 + 4 * (size_t)chair, 320 + 4 * (size_t)chair);
    if (row < 0 || row >= m_list.GetItemCount())
      return;
    SetCell(row, kColLevel, FieldText(seat->szLevelName, sizeof seat->szLevelName));
    SetCellNumber(row, kColScore, seat->nScore);
    SetCellNumber(row, kColSilver, seat->nSilver);
  };
  if (IsHiddenForMe()) {
    // Only the user's own row exists here, so only their own chair is applied; the other seat
    // records are left unchanged.
    int own = app->GetChairNo();
    int row = m_list.FindItemByData((DWORD_PTR)(DWORD)app->GetUserId());
    if (row < 0 || own < 0 || own >= chairs || own >= MAX_SEAT_COUNT)
      return;
    apply(own, row);
    return;
  }
  // Each chair's values go to the row of the user in that chair: with an empty chair before it,
  // row i is not chair i.
  for (int i = 0; i < chairs && i < MAX_SEAT_COUNT; i++) {
    UserRecord* seat = app->GetSeatRecord(i);
    apply(i, seat && seat->nUserID ? m_list.FindItemByData((DWORD_PTR)(DWORD)seat->nUserID) : -1);
  }
}

// The application must have stored the scores already: the body supplies only the user IDs, and
// the cells are filled from the user records.
void CGamePlayerView::OnScores(const void* pData, int nLength)
{
  CGameApp* app = GetApp();
  plat::Reader reader(pData, nLength);
  if (!app || !reader.has(0, 4))
    return;
  int count = reader.i32_at(0);
  auto rewrite = [&](int index) {
    // A 20-byte head is followed by entries of 52 bytes, each starting with a user ID, so entry 3
    // starts at 176. An entry that is not wholly inside the body gives -1.
    size_t at = 20 + 52 * (size_t)index;
    if (!reader.has(at, 52))
      return -1;
    int id = reader.i32_at(at);
    UserRecord* rec = app->FindUserRecord(id);
    int row = m_list.FindItemByData((DWORD_PTR)(DWORD)id);
    if (!rec || row < 0 || id == 0)
      return id;
    SetCell(row, kColLevel, FieldText(rec->szLevelName, sizeof rec->szLevelName));
    SetCellNumber(row, kColScore, rec->nScore);
    SetCellNumber(row, kColSilver, rec->nSilver);
    return id;
  };
  if (IsHiddenForMe()) {
    int own = app->GetChairNo();
    size_t at = 20 + 52 * (size_t)(own < 0 ? 0 : own);
    // The own entry is looked up by chair number and used only if it carries the user's own ID.
    if (own >= 0 && own < count && reader.has(at, 52) && reader.i32_at(at) == app->GetUserId())
      rewrite(own);
    return;
  }
  // The count is the server's word, so the loop is capped at 64 and also ends at the first entry
  // the body does not hold.
  for (int i = 0; i < count && i < 64; i++)
    if (rewrite(i) == -1)
      break;
}

// Finds the row by the user ID at offset 0 and the seat record by the chair at nChairOffset. It
// returns NULL if the body is too short, the chair is out of range or the user has no row. A chair
// at 112 requires 116 bytes, so callers may then read any earlier word.
UserRecord* CGamePlayerView::SeatOfNotify(const void* pData, int nLength, int nChairOffset, int* pnRow)
{
  CGameApp* app = GetApp();
  plat::Reader reader(pData, nLength);
  if (!app || !reader.has(0, (size_t)nChairOffset + 4))
    return nullptr;
  int chair = reader.i32_at((size_t)nChairOffset);
  if (chair < 0 || chair >= MAX_SEAT_COUNT)
    return nullptr;
  int row = m_list.FindItemByData((DWORD_PTR)(DWORD)reader.i32_at(0));
  if (row < 0)
    return nullptr;
  *pnRow = row;
  return app->GetSeatRecord(chair);
}

void CGamePlayerView::OnSilverChange(const void* pData, int nLength)
{
  int row = -1;
  UserRecord* seat = SeatOfNotify(pData, nLength, 4, &row);
  plat::Reader reader(pData, nLength);
  // The lookup has checked only the first 8 bytes, so the amount at 16 needs its own test.
  if (!seat || !reader.has(16, 4))
    return;
  seat->nSilver = reader.i32_at(16);
  SetCellNumber(row, kColSilver, seat->nSilver);
}

void CGamePlayerView::OnAssetGain(const void* pData, int nLength)
{
  int row = -1;
  UserRecord* seat = SeatOfNotify(pData, nLength, 112, &row);
  CGameApp* app = GetApp();
  plat::Reader reader(pData, nLength);
  // The row was found by ID and the record by chair. If they belong to different users, one user's
  // amount would land in another's row, so the IDs must agree. The body must also be for this game
  // and have 2 at offset 4.
  if (!seat || !app || seat->nUserID != reader.i32_at(0) || reader.i32_at(4) != 2 ||
      reader.i32_at(12) != app->GetGameId())
    return;
  // Kind 0 rewrites the silver cell and kind 1 the score cell, both from the record; other kinds
  // change nothing.
  int kind = reader.i32_at(8);
  if (kind == 0)
    SetCellNumber(row, kColSilver, seat->nSilver);
  else if (kind == 1)
    SetCellNumber(row, kColScore, seat->nScore);
}

void CGamePlayerView::OnGameResult(const void* pData, int nLength)
{
  int row = -1;
  if (UserRecord* seat = SeatOfNotify(pData, nLength, 8, &row))
    SetCellNumber(row, kColScore, seat->nScore);
}

void CGamePlayerView::OnAssetSet(const void* pData, int nLength)
{
  int row = -1;
  UserRecord* seat = SeatOfNotify(pData, nLength, 152, &row);
  plat::Reader reader(pData, nLength);
  // As in OnAssetGain, the user in the chair must be the one the row was found for.
  if (!seat || seat->nUserID != reader.i32_at(0))
    return;
  SetCellNumber(row, kColSilver, seat->nSilver);
  SetCellNumber(row, kColScore, seat->nScore);
}

void CGamePlayerView::OnNewClothes(const void*, int) {}
void CGamePlayerView::OnMemberChange(const void*, int) {}
void CGamePlayerView::OnLotteryState(const void*, int) {}
void CGamePlayerView::OnLotteryState2(const void*, int) {}
void CGamePlayerView::OnLotteryWin(const void*, int) {}
void CGamePlayerView::OnLotteryBroadcast(const void*, int) {}
void CGamePlayerView::OnServerText(const void*, int) {}

// ---- Drawing --------------------------------------------------------------------------------

void CGamePlayerView::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
  NMLVCUSTOMDRAW* draw = (NMLVCUSTOMDRAW*)pNMHDR;
  *pResult = 0;
  // The list asks in stages: the answer for the whole list requests a call per item, and the
  // answer for an item requests one per cell. Without either answer the cell case below would
  // never run.
  switch (draw->nmcd.dwDrawStage) {
  case CDDS_PREPAINT:
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT:
    *pResult = CDRF_NOTIFYSUBITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
    CGameApp* app = GetApp();
    // The item data that AddUser stored, so the user is known without a row lookup. The user's own
    // row is drawn bold.
    int id = (int)draw->nmcd.lItemlParam;
    BOOL own = app && id == app->GetUserId();
    ::SelectObject(draw->nmcd.hdc, own ? m_fontBold.m_hObject : m_fontNormal.m_hObject);
    if (m_bRelationColors && app) {
      // The first match wins: someone who is both friend and known gets the friend colour.
      // CDRF_NEWFONT below tells the list that the font was changed.
      if (app->IsFriend(id))
        draw->clrTextBk = m_crFriend;
      else if (app->IsKnown(id))
        draw->clrTextBk = m_crKnown;
      else if (app->IsUnwelcome(id))
        draw->clrTextBk = m_crUnwelcome;
    }
    *pResult = CDRF_NEWFONT;
    return;
  }
  default:
    return;
  }
}

// ---- Clicks and the menu --------------------------------------------------------------------

void CGamePlayerView::SendToChatInput(LPCTSTR pszText)
{
  // Sent and not posted, because the message carries a pointer to the caller's string, which may
  // be gone once the caller returns.
  if (CGameChatView* chat = FrameChatView())
    chat->SendMessage(WM_GAME_CHAT_SETINPUT, (WPARAM)pszText, 0);
}

void CGamePlayerView::PostPlayerInfo(int nUserID)
{
  CGameApp* app = GetApp();
  CWnd* main = AfxGetMainWnd();
  if (app)
    ::PostMessageA(app->GetHallWnd(), WM_HALL_GET_PLAYER_INFO, (WPARAM)(main ? main->m_hWnd : NULL), (LPARAM)nUserID);
}

void CGamePlayerView::OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  // A negative item means the click hit no row; the focused row would then be one the user did not
  // click.
  if (((NMITEMACTIVATE*)pNMHDR)->iItem < 0)
    return;
  int row = m_list.GetNextItem(-1, LVNI_FOCUSED);
  if (row >= 0)
    OnRowClick(row);
}

void CGamePlayerView::OnRowClick(int nRow)
{
  CString text;
  text.Format("%s,", (LPCTSTR)GetCell(nRow, kColName));
  SendToChatInput(text);
}

void CGamePlayerView::OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  if (((NMITEMACTIVATE*)pNMHDR)->iItem < 0)
    return;
  int row = m_list.GetNextItem(-1, LVNI_FOCUSED);
  if (row < 0)
    return;
  // The menu fields are set here too, so they refer to the user who was double-clicked.
  m_nMenuRow = row;
  m_dwMenuUser = (DWORD)m_list.GetItemData(row);
  OnRowDoubleClick(row);
}

void CGamePlayerView::OnRowDoubleClick(int nRow) { PostPlayerInfo((int)m_list.GetItemData(nRow)); }

void CGamePlayerView::OnContextMenu(CWnd*, CPoint point)
{
  if (!m_list.m_hWnd)
    return;
  CRect listRect;
  m_list.GetWindowRect(&listRect);
  int row = -1;
  // A point of (-1, -1) means the menu was asked for by keyboard. It then opens at the centre of
  // the selected row, or not at all without a selection.
  if (point.x == -1 && point.y == -1) {
    row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
      return;
    CRect rc;
    m_list.GetItemRect(row, &rc, LVIR_BOUNDS);
    m_list.ClientToScreen(&rc);
    point = rc.CenterPoint();
  } else if (listRect.PtInRect(point)) {
    CPoint client = point;
    m_list.ScreenToClient(&client);
    // The column header lies inside the list's rectangle, so a click on it has to be ruled out
    // before the row test.
    CHeaderCtrl* header = m_list.GetHeaderCtrl();
    if (header && header->m_hWnd) {
      CRect hr;
      header->GetWindowRect(&hr);
      if (hr.PtInRect(point))
        return;
    }
    row = m_list.HitTest(client);
    if (row < 0)
      return;
  } else {
    m_list.ClearSelection();
    return;
  }
  m_nMenuRow = row;
  // The commands use this ID and not the row, because rows can move or vanish while the menu is
  // open.
  m_dwMenuUser = (DWORD)m_list.GetItemData(row);
  ShowUserMenu(row, point);
}

void CGamePlayerView::ShowUserMenu(int nRow, CPoint point)
{
  CGameApp* app = GetApp();
  COwnerMenu menu;
  if (!app || !menu.LoadMenu(IDR_USER_MENU))
    return;
  COwnerMenu* popup = static_cast<COwnerMenu*>(menu.GetSubMenu(0));
  if (!popup)
    return;
  int user = (int)m_dwMenuUser;
  int portrait = app->GetPortraitIndex(app->GetUserPortraitNo(user));
  popup->ModifyItem(app->GetUserDisplayName(user), ID_USER_HELLO, portrait >= 0 ? &app->GetPortraitList16() : NULL,
                    portrait);
  // In a safe-box room the silver item is taken out and put back before the level item, which
  // matches the column order there. Its text is set further down in both cases.
  if (app->IsSafeBoxRoom()) {
    popup->RemoveMenu(ID_USER_SILVER, MF_BYCOMMAND);
    popup->InsertMenu(ID_USER_LEVEL, MF_BYCOMMAND, ID_USER_SILVER, "银子：");
  }
  CString text;
  text.Format("级别：%s", (LPCTSTR)GetCell(nRow, kColLevel));
  popup->SetItemText(ID_USER_LEVEL, text);
  text.Format("积分：%s分", (LPCTSTR)GetCell(nRow, kColScore));
  popup->SetItemText(ID_USER_SCORE, text);
  text.Format("银子：%s两", (LPCTSTR)GetCell(nRow, kColSilver));
  popup->SetItemText(ID_USER_SILVER, text);
  // Nobody can call themselves; lookers-on can neither call nor be called.
  if (user == app->GetUserId() || app->IsLookOn() || app->IsLookOnUser(user))
    popup->EnableMenuItem(ID_USER_CALL, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  popup->SetBoldItem(ID_USER_DETAILS);
  // Extra items are added after the standard ones are complete and before the menu is shown.
  AddUserMenuItems(nRow, popup);
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
  menu.DestroyOwnerMenu();
}

// A hook for a derived pane; the base menu gets no further items.
void CGamePlayerView::AddUserMenuItems(int, COwnerMenu*) {}

void CGamePlayerView::OnUserHello()
{
  CGameApp* app = GetApp();
  // The user may have left since the menu was opened, and is then no longer in the list.
  if (!app || m_list.FindItemByData(m_dwMenuUser) < 0)
    return;
  CString text;
  text.Format("%s,", (LPCTSTR)app->GetUserName((int)m_dwMenuUser));
  SendToChatInput(text);
}

void CGamePlayerView::OnUserDetails()
{
  if (m_list.FindItemByData(m_dwMenuUser) >= 0)
    PostPlayerInfo((int)m_dwMenuUser);
}

void CGamePlayerView::OnUserCall()
{
  CGameApp* app = GetApp();
  if (!app || app->IsHiddenTableRoom())
    return;
  int user = (int)m_dwMenuUser;
  if (!app->FindUserRecord(user))
    return;
  if (CGameConnection* conn = app->GetConnection())
    conn->CallPlayer(user);
  PlayResourceSound(IDR_SOUND_CALL);
  // The same kind of body that the chat pane gets when a call arrives from the server, so it can
  // handle the user's own call alike. Six of the ten words are filled and the rest are zero.
  int32_t call[10] = {app->GetUserId(),       app->GetRoomId(), app->GetTableNo(), app->GetChairNo(), user,
                      app->GetUserChair(user)};
  if (CGameChatView* chat = FrameChatView())
    chat->OnCallPlayer(call, (int)sizeof call);
}

// ---- Watchers -------------------------------------------------------------------------------

BOOL CGamePlayerView::HasAllowedWatcher(int nUserID)
{
  DWORD value = 0;
  // Only the presence of the key counts; the stored value is not looked at.
  return m_allowedWatchers.Lookup((DWORD)nUserID, value);
}

void CGamePlayerView::ShowWatchRequest(int nUserID)
{
  PlayResourceSound(IDR_SOUND_ASK);
  CPlayerAskDlg* ask = new CPlayerAskDlg(this);
  ask->SetUserId(nUserID);
  ask->SetBackColor(0x808000);
  ask->SetFadeColor(0x808000);
  int width = ScaleDpiX(160), height = ScaleDpiY(80);
  ask->SetSize(width, height);
  CWnd* main = AfxGetMainWnd();
  CRect mainRect(0, 0, 0, 0), work(0, 0, 0, 0);
  if (main && main->m_hWnd)
    main->GetWindowRect(&mainRect);
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The box ends 10 scaled units left of the main window's right edge. At normal scaling, a right
  // edge of 1200 and a width of 160 give a left of 1030.
  ask->SetLeft(mainRect.right - width - ScaleDpiX(10));
  // Adds the gap between the main window's bottom and that of the work area: with 900 and 1040 at
  // normal scaling the value is 10 + 140 = 150.
  ask->RaiseBottom(ScaleDpiY(10) + (work.bottom - mainRect.bottom));
  ask->SetShowSeconds(30);
  ask->Show(IDD_PLAYER_ASK, CWnd::FromHandle(::GetForegroundWindow()));
}
