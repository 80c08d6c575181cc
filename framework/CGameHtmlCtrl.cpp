/*
 * Sorts navigation targets by their scheme and carries out the platform's own links in place of
 * the browser. OnBeforeNavigate2 wraps the target in a heap CGameLink and asks Handle, whose two
 * answers say whether to cancel the navigation and whether the link has been given away. A posted
 * link comes back through OnHtmlLink, which opens and frees it; a link that was not posted is
 * freed by OnBeforeNavigate2 or handed on to the parent window. Whoever passes a link to
 * PostGameLink must not touch it afterwards.
 */
#include "framework/CGameHtmlCtrl.h"

#include <cstring>
#include <strings.h>

#include "framework/CGameApp.h"
#include "framework/GameLinks.h"
#include "framework/protocol/HallBlocks.h"

IMPLEMENT_DYNAMIC(CGameHtmlCtrl, CHtmlCtrl)

BEGIN_MESSAGE_MAP(CGameHtmlCtrl, CHtmlCtrl)
  ON_MESSAGE(WM_GAME_HTML_LINK, OnHtmlLink)
END_MESSAGE_MAP()

namespace {

// The colon is part of each prefix, so IsAppCommand adds just the slashes and the command.
const char kOldScheme[] = "vykold:";
const char kNewScheme[] = "vyknew:";
const char kAppScheme[] = "vykapp:";

BOOL StartsWithNoCase(const CString& text, const char* prefix)
{
  size_t n = strlen(prefix);
  return (size_t)text.GetLength() >= n && strncasecmp(text, prefix, n) == 0;
}

}  // namespace

// Takes over the link whatever the result: the receiver of the message must delete it, or it is
// deleted here. A NULL window counts as a failed post.
BOOL PostGameLink(HWND hWnd, CGameLink* pLink)
{
  if (hWnd && ::IsWindow(hWnd) && ::PostMessageA(hWnd, WM_GAME_HTML_LINK, (WPARAM)pLink, 0))
    return TRUE;
  delete pLink;
  return FALSE;
}

// ---- CGameLink ------------------------------------------------------------------------------

CGameLink::CGameLink(CFixHtmlView* pOwner, LPCTSTR pszLink) : m_pOwner(pOwner)
{
  // The link goes in as an argument, not as the format, because URLs often hold percent signs.
  m_strLink.Format("%s", pszLink ? pszLink : "");
}

BOOL CGameLink::IsOldScheme() { return StartsWithNoCase(m_strLink, kOldScheme); }
BOOL CGameLink::IsNewScheme() { return StartsWithNoCase(m_strLink, kNewScheme); }
BOOL CGameLink::IsAppScheme() { return StartsWithNoCase(m_strLink, kAppScheme); }
BOOL CGameLink::IsBlank() { return m_strLink.CompareNoCase("about:blank") == 0; }
BOOL CGameLink::IsHttp() { return StartsWithNoCase(m_strLink, "http:"); }

BOOL CGameLink::IsAppCommand(LPCTSTR pszCommand)
{
  CString command;
  command.Format("%s//%s/", kAppScheme, pszCommand);
  return m_strLink.CompareNoCase(command) == 0;
}

BOOL CGameLink::IsChangeClothing() { return IsAppCommand("changeclothing"); }
BOOL CGameLink::IsBecomeMember() { return IsAppCommand("becomemember"); }
BOOL CGameLink::IsMemberClose() { return IsAppCommand("memberclose"); }

CString CGameLink::ToHttpUrl()
{
  int colon = m_strLink.Find(':');
  if (colon < 0)
    return "http";
  return "http" + m_strLink.Mid(colon);
}

// An app command that is none of the three known ones answers FALSE, so it goes on to the base
// class like an ordinary address.
BOOL CGameLink::Handle(BOOL* pbPosted)
{
  if (pbPosted)
    *pbPosted = FALSE;
  // 1. Carried out later, on the owner's message: the link now belongs to the owner (or, when
  // the owner's window is gone, has been freed).
  if (IsOldScheme() || IsNewScheme()) {
    if (pbPosted)
      *pbPosted = TRUE;
    // A failed post has already deleted this object, so no member may be used from here on.
    // *pbPosted is TRUE even then, which keeps the caller from deleting the link again.
    PostGameLink(m_pOwner ? m_pOwner->GetSafeHwnd() : NULL, this);
    return TRUE;
  }
  // 2.
  if (!IsAppScheme())
    return FALSE;
  CGameApp* app = GetGameApp();
  // 3. and 4.
  if (IsChangeClothing()) {
    // Without an app nothing is sent, but the command still counts as handled and the navigation
    // is cancelled.
    if (app)
      app->PostHallMessage(WM_HALL_CHANGE_CLOTHING, (WPARAM)app->GetUserId(), 0);
    return TRUE;
  }
  if (IsBecomeMember()) {
    if (app)
      app->PostHallMessage(WM_HALL_BECOME_MEMBER, (WPARAM)app->GetUserId(), 0);
    return TRUE;
  }
  // 5. and 6.
  return IsMemberClose();
}

// Runs from OnHtmlLink. The http form no longer carries a platform scheme, so Handle would not
// post it a second time if the navigation came back to it.
BOOL CGameLink::Open()
{
  CString http = ToHttpUrl();
  CGameApp* app = GetGameApp();
  if (!app)
    return TRUE;
  if (IsNewScheme())
    app->OpenWebPage(http, TRUE);
  else if (IsOldScheme() && m_pOwner && m_pOwner->GetSafeHwnd())
    m_pOwner->NavigateUrl(app->AppendUserSign(http, TRUE));
  return TRUE;
}

// ---- CGameHtmlCtrl --------------------------------------------------------------------------

void CGameHtmlCtrl::OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName,
                                      CByteArray& baPostedData, LPCTSTR lpszHeaders, BOOL* pbCancel)
{
  // 1.
  CGameLink* link = new CGameLink(this, lpszURL);
  // 2.
  BOOL posted = FALSE;
  if (link->Handle(&posted)) {
    if (!posted) {
      // The link may still be read here because it was not posted. If there is no parent, the NULL
      // handle makes PostGameLink free it.
      if (m_bNotifyParent && link->IsMemberClose()) {
        CWnd* parent = GetParent();
        PostGameLink(parent ? parent->m_hWnd : NULL, link);
      } else {
        delete link;
      }
    }
    *pbCancel = TRUE;
    return;
  }
  // 3.
  delete link;
  CFixHtmlView::OnBeforeNavigate2(lpszURL, nFlags, lpszTargetFrameName, baPostedData, lpszHeaders, pbCancel);
}

LRESULT CGameHtmlCtrl::OnHtmlLink(WPARAM wParam, LPARAM)
{
  CGameLink* link = reinterpret_cast<CGameLink*>(wParam);
  if (link) {
    link->Open();
    delete link;
  }
  return 0;
}

// The comparison is exact and case-sensitive, and the loop goes on after a match: with links
// "Buy", "buy" and "Buy", the text "Buy" clicks the first and the third.
BOOL CGameHtmlCtrl::ClickLink(LPCTSTR pszText)
{
  if (!pszText)
    return FALSE;
  IHTMLDocument2* doc = GetHtmlDocument();
  if (!doc)
    return FALSE;
  IHTMLElementCollection* links = nullptr;
  HRESULT hr = doc->get_links(&links);
  // Released before the result is checked, so the early return below leaves no reference behind.
  doc->Release();
  if (FAILED(hr) || !links)
    return FALSE;
  long count = 0;
  BOOL clicked = FALSE;
  if (SUCCEEDED(links->get_length(&count))) {
    for (long i = 0; i < count; i++) {
      IHTMLElement* element = nullptr;
      if (FAILED(links->item(i, &element)) || !element)
        continue;
      CString text;
      // A link that went stale with its page answers a failure: it is passed over.
      if (SUCCEEDED(element->get_innerText(&text)) && strcmp(text, pszText) == 0 && SUCCEEDED(element->click()))
        clicked = TRUE;
      element->Release();
    }
  }
  links->Release();
  return clicked;
}
