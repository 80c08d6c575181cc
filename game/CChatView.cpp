/*
 * Extends the framework's chat pane with the game's own lines and hands received chat on to the
 * table pane. Incoming text goes to the base class first; then a bounds-checked reader takes the
 * sender and text out of the same bytes for the bubble. The table is looked up through the main
 * window at each use and no pointer to it is kept, so the callers test for NULL. The plain white
 * pane at the end shares no state with the chat pane.
 */
#include "game/CChatView.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameTableView.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "game/CChatBubbleHost.h"
#include "game/CGameInfoBox.h"
#include "game/CPopupOwner.h"
#include "game/protocol/CardRecords.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "plat/text.h"
#include "res/resource.h"

namespace {

// Kept in decimal because they are printed with %d into the line's colour tag. 8421504 is
// 0x808080, equal parts of red, green and blue.
constexpr int kStartedColor = 8421504;
constexpr int kLookCardsColor = 2906200;
// Where the texts start: the room text's at 36 (its kind at 8), the table chat's at 48.
constexpr int kRoomTextHead = (int)offsetof(RoomTextNotify, szText);
constexpr int kTableChatHead = (int)offsetof(ChatRequest, szText);

CGameTableView* FrameTable()
{
  // The cast gives NULL when there is no main window or it is of another class.
  auto* pFrame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd());
  return pFrame ? pFrame->GetTableView() : nullptr;
}

// A cross-cast: it succeeds only when the table pane's class also derives from CChatBubbleHost,
// and a NULL table gives NULL.
CChatBubbleHost* BubbleHost() { return dynamic_cast<CChatBubbleHost*>(FrameTable()); }

// The zero-terminated text at the offset, within its field and the data, cut on a character
// boundary.
CString TextAt(const plat::Reader& r, size_t nOffset, size_t nField)
{
  if (!r.has(nOffset, 0))
    return CString();
  // The test above keeps this subtraction from wrapping round. With 60 bytes of data and offset
  // 48, at most 12 bytes are read even if the field is larger; the buffer gets one byte more for
  // the terminator.
  size_t n = std::min(nField, r.size() - nOffset);
  CString text;
  char* pBuf = text.GetBuffer(int(n) + 1);
  plat::Reader::copy_text(r.data() + nOffset, n, pBuf, n + 1);
  text.ReleaseBuffer();
  return text;
}

}  // namespace

// ---- CChatView ----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CChatView, CGameChatView)

BEGIN_MESSAGE_MAP(CChatView, CGameChatView)
  ON_MESSAGE(WM_GAME_CHAT_LINK, OnChatLink)
END_MESSAGE_MAP()

CChatView::CChatView() : CGameChatView(IDD_CHAT_VIEW)
{
  m_nChatBoxId = IDC_CHAT_BOX;
  m_bShowFaceButton = TRUE;
  m_dwLastSendTime = 0;
}

CChatView::~CChatView() = default;

void CChatView::OnInitialUpdate()
{
  CGameChatView::OnInitialUpdate();
  SetFaceButtonIcon(IDI_FACE_BUTTON);
}

void CChatView::SendChat()
{
  char text[CHAT_INPUT_SIZE];
  ReadInput(text);
  // Returns before the box is cleared, so a line that cannot go yet stays there for another try.
  if (!text[0] || !CanSendNow())
    return;
  CGameApp* pApp = GetApp();
  if (CGameConnection* pConnection = pApp ? pApp->GetConnection() : nullptr)
    pConnection->SendRoomChat(text);
  m_inputBox.SetWindowText("");
  m_dwLastSendTime = ::GetTickCount();
}

void CChatView::OnChatText(const void* pData, int nLength)
{
  CGameChatView::OnChatText(pData, nLength);
  plat::Reader r(pData, pData ? nLength : 0);
  // The base class has already had the data, whatever its length; only the bubble needs a complete
  // head.
  if (!r.has(0, kTableChatHead))
    return;
  if (CChatBubbleHost* pHost = BubbleHost())
    pHost->ShowChatBubble(r.i32_at(0), TextAt(r, kTableChatHead, CHAT_TEXT_SIZE));
}

void CChatView::OnRoomText(const void* pData, int nLength)
{
  CGameChatView::OnRoomText(pData, nLength);
  plat::Reader r(pData, pData ? nLength : 0);
  // The length is tested first, because the kind at 8 may be read only once the head is known to
  // be there. Room lines of other kinds make no bubble.
  if (!r.has(0, kRoomTextHead) || r.i32_at(8) != ROOM_TEXT_CHAT)
    return;
  if (CChatBubbleHost* pHost = BubbleHost())
    pHost->ShowRoomChatBubble(r.i32_at(0), TextAt(r, kRoomTextHead, ROOM_TEXT_SIZE));
}

void CChatView::OnMemberSkill(const void*, int) {}

void CChatView::ShowRoundStart()
{
  CGameApp* pApp = GetApp();
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pApp || !pBox)
    return;
  const GameStartInfo& start = pBox->GetTableInfo().start;
  // The chair picks the seat name below, so a value outside 0 to 3 drops the whole line.
  if (start.nFirstLeadChair < 0 || start.nFirstLeadChair > 3) {
    OskLogWrite("chat: bout start with lead chair %d refused", start.nFirstLeadChair);
    return;
  }
  CString line;
  line.Format("【第%d局】基础分<c=255>%d<>分,<c=255>%s<>先出\r\n", start.nBoutNumber, start.nScoreStake,
              (LPCTSTR)pApp->GetSeatName(start.nFirstLeadChair));
  AppendLine(line);
}

void CChatView::ShowPlayerStarted(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  plat::Reader r(pData, pData ? nLength : 0);
  if (!pApp || !r.has(0, sizeof(PlayerStartedNotify)))
    return;
  int nUserID = r.i32_at(0);
  CString name = pApp->IsHiddenTableRoom() ? pApp->GetUserName(nUserID) : pApp->GetUserDisplayName(nUserID);
  if (name.IsEmpty())
    return;  // nobody of that id at the table
  CString line;
  line.Format("<c=%d> %s 已经开始\r\n", kStartedColor, (LPCTSTR)name);
  AppendLine(line);
}

void CChatView::ShowLookCardsPermission(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  plat::Reader r(pData, pData ? nLength : 0);
  if (!pApp || !r.has(0, sizeof(LookCardsAnswerNotify)))
    return;
  LookCardsAnswerNotify answer;
  r.bytes(&answer, sizeof answer);
  CString line;
  line.Format(" <c=%d>%s%s%s看牌 \r\n", kLookCardsColor, (LPCTSTR)pApp->GetUserName(answer.nPlayerUserID),
              answer.bAllowed ? "允许" : "禁止", (LPCTSTR)pApp->GetUserName(answer.nWatcherUserID));
  AppendLine(line);
}

BOOL CChatView::StripResetTags(LPCTSTR pszSource, LPTSTR pszDest, size_t nDestSize)
{
  if (!pszDest || !nDestSize)
    return FALSE;
  size_t out = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pszSource ? pszSource : "");
  while (*p) {
    if (p[0] == '<' && p[1] == '>') {
      p += 2;
      continue;
    }
    // A lead byte right before the terminator counts as one byte; a step of two would carry p past
    // the end of the source.
    size_t step = plat::is_gbk_lead_byte(p[0]) && p[1] ? 2 : 1;
    // Keeps one byte for the terminator: "ab<>cd" into 4 bytes gives "abc", as d would need out +
    // step = 4. A double-byte character that does not fit is left out whole.
    if (out + step >= nDestSize)
      break;
    std::memcpy(pszDest + out, p, step);
    out += step;
    p += step;
  }
  pszDest[out] = 0;
  return out > 0;
}

LRESULT CChatView::OnChatLink(WPARAM wParam, LPARAM)
{
  ::ReleaseCapture();
  CString text = wParam ? (LPCTSTR)wParam : "";
  // The message carries the link's text, and a link without this phrase does nothing.
  if (text.Find("成为会员") >= 0)
    if (auto* pOwner = dynamic_cast<CPopupOwner*>(FrameTable()))
      pOwner->OpenMembershipPage();
  return 0;
}

// ---- CChatView2 ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CChatView2, CGameFormView)

BEGIN_MESSAGE_MAP(CChatView2, CGameFormView)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CChatView2::CChatView2() : CGameFormView(IDD_CHAT_VIEW2) {}

BOOL CChatView2::OnEraseBkgnd(CDC* pDC)
{
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, 0xFFFFFF);
  // TRUE tells Windows the background is done, so it is not erased again.
  return TRUE;
}
