// CGameApp's web half: pages in the system browser, the hall's signature on links, the activity
// keys, configuration and signed links, the advert and skin addresses, and the chat line that
// framework and game write their notices with.
#include <cstdlib>
#include <cstring>

#include "afx/CCmdTarget.h"
#include "afx/CWinThread.h"
#include "framework/CGameApp.h"
#include "framework/CGameChatView.h"
#include "framework/CGameFrameWnd.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameLinks.h"
#include "net/OskLog.h"
#include "net/OskUtil.h"
#include "plat/reader.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

const char* const kActivityKeys[] = {"atv_signin", "atv_low",     "atv_recharge", "atv_exchange",
                                     "atv_quest",  "atv_lottery", "atv_rankmatch"};
const int kRechargeActivity = 2;
const int kOpeningTextChars = 32;
const int kOpeningSeconds = 15;

}  // namespace

void CGameApp::OpenWebPage(LPCTSTR pszUrl, BOOL bSign)
{
  // Only web addresses open; whatever else a link or a text names is dropped.
  if (!IsWebUrl(pszUrl)) {
    OskLogWrite("A page address that is not http or https was not opened.");
    return;
  }
  CWaitCursor wait;

  // 1. The wait text with the address's first characters.
  char head[kOpeningTextChars + 1];
  plat::Reader::copy_text(pszUrl, std::strlen(pszUrl), head, sizeof(head));
  CString text;
  text.Format("正在打开%s...", head);
  ShowWaitTextFor(text, kOpeningSeconds);

  // 2. The block: the main window and the (signed) address.
  auto* block = static_cast<BrowserLaunchBlock*>(calloc(1, sizeof(BrowserLaunchBlock)));
  if (!block)
    return;
  CWnd* main = AfxGetMainWnd();
  block->hWnd = main ? main->GetSafeHwnd() : NULL;
  CString url = AppendUserSign(pszUrl, bSign);
  plat::Reader::copy_text(url, size_t(url.GetLength()), block->szUrl, sizeof(block->szUrl));

  // 3. A plain thread; its handle is not kept.
  HANDLE thread = ::CreateThread(NULL, 0, BrowserLaunchThread, block, 0, NULL);
  if (thread)
    CloseHandle(thread);
  else
    free(block);
}

CString CGameApp::AppendUserSign(LPCTSTR pszUrl, BOOL bSign)
{
  CString url(pszUrl ? pszUrl : "");
  // The user's signature goes only to web addresses.
  if (!bSign || !IsWebUrl(url))
    return url;
  CString query;
  query.Format("uid=%d&sign=%s", GetUserId(), (LPCTSTR)GetHallSign());
  return AppendUrlQuery(url, query);
}

void CGameApp::InitActivityKeys()
{
  for (int i = 0; i < 7; i++) {
    m_activityKeys[i][0] = kActivityKeys[i];
    m_activityKeys[i][1].Empty();
  }
}

int CGameApp::GetActivityKeyCount() const
{
  int count = 0;
  while (count < 7 && !m_activityKeys[count][0].IsEmpty())
    count++;
  return count;
}

void CGameApp::SetActivityEnabled(BOOL bEnabled) { m_bActivityEnabled = bEnabled; }

void CGameApp::SetActivityLink(int nIndex, const ActivityLink& link)
{
  m_activityIndices.push_back(nIndex);
  m_activityConfig[nIndex] = link;
}

ActivityLink CGameApp::GetActivityLink(int nIndex) const
{
  auto found = m_activityConfig.find(nIndex);
  return found == m_activityConfig.end() ? ActivityLink() : found->second;
}

CString CGameApp::GetActivityUrl(int nIndex, int* pnWidth, int* pnHeight)
{
  if (pnWidth)
    *pnWidth = 0;
  if (pnHeight)
    *pnHeight = 0;
  // 1. Only the seven activities.
  if (nIndex < 0 || nIndex > 6)
    return CString();

  // 2. The configured entry.
  ActivityLink entry = GetActivityLink(nIndex);
  if (pnWidth)
    *pnWidth = entry.nWidth;
  if (pnHeight)
    *pnHeight = entry.nHeight;
  CString link = entry.strUrl;
  int hallId = GetEnterInfo().nHallId;

  // 3. The recharge link is signed with the time and the shared key.
  if (nIndex == kRechargeActivity) {
    long t = long(GetCurrentTimeSeconds());
    CString plain;
    plain.Format("hall_id%dgame_id%dgame_code%suser_id%dunix_time%ld%s", hallId, GetGameId(), (LPCTSTR)GetShortName(),
                 GetUserId(), t, (LPCTSTR)GetLinkSignKey());
    CString query;
    query.Format("v_sign=%s&unix_time=%ld", (LPCTSTR)SignUrlText(plain), t);
    link = AppendUrlQuery(link, query);
  }

  // 4.-5. The user's signature, then the game's and the hall's names.
  link = AppendUserSign(link, TRUE);
  CString tail;
  tail.Format("game_id=%d&game_code=%s&hall_id=%d", GetGameId(), (LPCTSTR)GetShortName(), hallId);
  return AppendUrlQuery(link, tail);
}

CString CGameApp::GetWebSkinUrl()
{
  CString url;
  url.Format("%sskin/%s/", (LPCTSTR)GetSiteUrl(), (LPCTSTR)GetShortName());
  return url;
}

CString CGameApp::GetAdvertUrl()
{
  char www3[256] = {};
  GetPrivateProfileStringA("ADVERT", "WWW3", "", www3, sizeof(www3), GetGameIniPath());
  TrimSpaces(www3);
  if (*www3)
    return CString(www3);
  CString url;
  url.Format("%s/advert/window/%d/xy.htm", (LPCTSTR)GetAdvertRoot(), GetGameId());
  return url;
}

LRESULT AppendChatText(LPCTSTR pszText)
{
  // The chat pane is reached through the main frame's slot; no frame or no pane: 0.
  auto* frame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd());
  CGameChatView* chat = frame ? frame->GetChatView() : nullptr;
  if (!chat || !chat->GetSafeHwnd())
    return 0;
  return chat->SendMessage(WM_GAME_CHAT_APPEND, reinterpret_cast<WPARAM>(pszText), 0);
}
