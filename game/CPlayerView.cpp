/*
 * Lets the player allow or forbid a looker-on to see the own cards. The menu command is turned
 * into the same WM_GAME_PLAYER_ANSWER message that OnPlayerAnswer handles, so sending, remembering
 * and reporting happen in one place. The set of allowed watchers decides both the menu text and
 * which way the next toggle goes.
 */
#include "game/CPlayerView.h"

#include "framework/CGameApp.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CPlayerAskDlg.h"
#include "game/CCardBoard.h"
#include "game/CCardConnection.h"
#include "game/CChatView.h"
#include "game/CTableElement.h"
#include "res/resource.h"

IMPLEMENT_DYNCREATE(CPlayerView, CGamePlayerView)

BEGIN_MESSAGE_MAP(CPlayerView, CGamePlayerView)
  ON_MESSAGE(WM_GAME_PLAYER_ANSWER, OnPlayerAnswer)
  ON_COMMAND(ID_USER_ALLOW_LOOK, OnToggleWatch)
END_MESSAGE_MAP()

namespace {

// Whether the own hand on the table still holds cards.
BOOL OwnHandHasCards()
{
  // Place 3 on the board is the own hand. A missing table or board counts as an empty hand.
  CTableHost* pTable = CTableElement::GetTableView();
  CCardBoard* pCards = pTable ? pTable->GetCardBoard() : nullptr;
  return pCards && pCards->CountCards(3) > 0;
}

// What the chat line of an answer reads: the player, the looker-on and the answer, in the
// layout of the server's look-at-cards answer.
struct LocalPermissionRecord {
  int32_t nUserID;
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nWatcherUserID;
  int32_t bAllowed;
  int32_t nUnused24[4];
};
// Ten 32-bit values, the last four unused. The chat pane takes the record as raw bytes, so order
// and size must stay.
static_assert(sizeof(LocalPermissionRecord) == 40);

}  // namespace

CPlayerView::CPlayerView() : CGamePlayerView(IDD_PLAYER_VIEW) {}

CPlayerView::~CPlayerView() = default;

void CPlayerView::OnInitialUpdate() { CGamePlayerView::OnInitialUpdate(); }

void CPlayerView::AddUserMenuItems(int nRow, COwnerMenu* pMenu)
{
  if (!pMenu)
    return;
  // Greyed first, so that each early return below leaves the item disabled.
  pMenu->EnableMenuItem(ID_USER_ALLOW_LOOK, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  CGameApp* pApp = GetApp();
  int nUser = (int)m_dwMenuUser;
  // The permission needs a looker-on in the row, an own seat in the game instead of looking on,
  // and cards in hand.
  if (!pApp || !pApp->IsLookOnUser(nUser) || pApp->IsLookOn() || !OwnHandHasCards())
    return;
  CString name = m_list.GetItemText(nRow, 0);
  CString text;
  // The text names what a click will do, the opposite of the present state.
  text.Format(HasAllowedWatcher(nUser) ? "禁止%s看牌" : "允许%s看牌", (LPCTSTR)name);
  pMenu->SetItemText(ID_USER_ALLOW_LOOK, text);
  // A looker-on behind another chair gets the text, but the item stays grey.
  if (pApp->GetUserChair(nUser) == pApp->GetChairNo())
    pMenu->EnableMenuItem(ID_USER_ALLOW_LOOK, MF_BYCOMMAND | MF_ENABLED);
}

void CPlayerView::OnToggleWatch()
{
  // The user may have left the list while the menu was open.
  if (m_list.FindItemByData(m_dwMenuUser) < 0)
    return;
  SendMessage(WM_GAME_PLAYER_ANSWER, (WPARAM)m_dwMenuUser, HasAllowedWatcher((int)m_dwMenuUser) ? 0 : 1);
}

LRESULT CPlayerView::OnPlayerAnswer(WPARAM wParam, LPARAM lParam)
{
  CGameApp* pApp = GetApp();
  auto* pConnection = dynamic_cast<CCardConnection*>(pApp ? pApp->GetConnection() : nullptr);
  DWORD dwUser = (DWORD)wParam;
  BOOL bAllow = lParam != 0;
  // If the answer was not sent, neither the set nor the chat changes. A connection can only come
  // from pApp, so pApp needs no test below.
  if (!pConnection || !pConnection->SendAllowLookCards((int)dwUser, bAllow))
    return 0;
  if (bAllow)
    m_allowedWatchers.SetAt(dwUser, dwUser);
  else
    m_allowedWatchers.RemoveKey(dwUser);
  LocalPermissionRecord record = {};
  record.nUserID = pApp->GetUserId();
  record.nRoomID = pApp->GetRoomId();
  record.nTableNo = pApp->GetTableNo();
  record.nChair = pApp->GetChairNo();
  record.nWatcherUserID = (int32_t)dwUser;
  record.bAllowed = bAllow ? 1 : 0;
  auto* pFrame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd());
  // Without a chat pane the permission still holds; only the line is left out.
  if (auto* pChat = dynamic_cast<CChatView*>(pFrame ? pFrame->GetChatView() : nullptr))
    pChat->ShowLookCardsPermission(&record, sizeof record);
  return 0;
}
