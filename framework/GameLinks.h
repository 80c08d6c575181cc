// The framework's web links: joining a query to an address, the signature of the recharge link,
// the settings the links are built from (site address, link-signing key), the test that lets only
// web addresses reach the browser, and the worker that hands a page to the system browser.
// CGameApp's web operations (OpenWebPage, AppendUserSign, the activity links, the advert and
// skin addresses) are built on these.
#pragma once

#include "afx/CString.h"
#include "win/base.h"

#define WM_GAME_HIDE_WAIT (0x8000 + 1560)  // WM_APP + 1560, wParam: a BrowserLaunchBlock

#define LINK_SIGN_KEY_LENGTH 16
#define VRAK_LINK_SIGN_KEY_ENV "VRAK_LINK_SIGN_KEY"
#define VRAK_SITE_URL_ENV "VRAK_SITE_URL"
#define DEFAULT_LINK_SIGN_KEY "v7rak2sign9link4"
#define DEFAULT_SITE_URL "http://127.0.0.1/"
#define BROWSER_URL_SIZE 1024

// Handed to BrowserLaunchThread; malloc'ed, freed with free() by the receiver of
// WM_GAME_HIDE_WAIT, or by the thread when that post fails.
struct BrowserLaunchBlock {
  HWND hWnd;
  char szUrl[BROWSER_URL_SIZE];
};

// TRUE for an address that begins with "http://" or "https://" (any case), has a host part and
// holds no control characters or blanks: the only addresses that go to a browser or get the
// user's signature.
BOOL IsWebUrl(LPCTSTR pszUrl);

// The address with the query joined by '?' when it has none yet, else by '&' (nothing when it
// already ends in '?' or '&'); a fragment stays at the end. An empty query adds nothing.
CString AppendUrlQuery(LPCTSTR pszUrl, LPCTSTR pszQuery);

// The MD5 digest of the text's bytes as 32 lower-case hexadecimal digits.
CString SignUrlText(LPCTSTR pszText);

// The link-signing key: VRAK_LINK_SIGN_KEY_ENV when it holds 16 lower-case letters and digits,
// otherwise the built-in default.
CString GetLinkSignKey();
// The platform site's address with a trailing '/': VRAK_SITE_URL_ENV when it is a web address,
// otherwise the built-in default.
CString GetSiteUrl();

// The worker of CGameApp::OpenWebPage: opens the block's address in the system browser, then
// posts WM_GAME_HIDE_WAIT with the block to the block's window.
DWORD WINAPI BrowserLaunchThread(LPVOID pBlock);
