/*
 * Checks, extends and signs web addresses, reads the two link settings from the environment, and
 * opens a page on a worker thread. IsWebUrl is the common gate: the site setting and the address
 * to be launched both have to pass it. A setting that fails its check gives way to the built-in
 * default.
 */
#include "framework/GameLinks.h"

#include <cstdlib>
#include <cstring>

#include "afx/CCmdTarget.h"
#include "net/OskLog.h"
#include "net/OskMd5.h"
#include "net/OskUtil.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

bool starts_with_nocase(const char* text, const char* prefix)
{
  // The prefix must be given in lower case. A text shorter than it fails at its own zero, so
  // nothing beyond is read.
  for (; *prefix; text++, prefix++) {
    char c = *text;
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
    if (c != *prefix)
      return false;
  }
  return true;
}

}  // namespace

BOOL IsWebUrl(LPCTSTR pszUrl)
{
  if (!pszUrl)
    return FALSE;
  size_t scheme = starts_with_nocase(pszUrl, "http://") ? 7 : starts_with_nocase(pszUrl, "https://") ? 8 : 0;
  if (!scheme)
    return FALSE;
  const char* host = pszUrl + scheme;
  if (!*host || *host == '/' || *host == '?' || *host == '#')
    return FALSE;
  // Read as unsigned, since bytes from 0x80 up could otherwise be negative and count as control
  // characters.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszUrl); *p; p++) {
    if (*p <= 0x20 || *p == 0x7F)
      return FALSE;
  }
  return TRUE;
}

CString AppendUrlQuery(LPCTSTR pszUrl, LPCTSTR pszQuery)
{
  CString url(pszUrl ? pszUrl : "");
  if (!pszQuery || !*pszQuery)
    return url;
  // The query goes before a fragment.
  CString fragment;
  int hash = url.Find('#');
  if (hash >= 0) {
    fragment = url.Mid(hash);
    url = url.Left(hash);
  }
  // Searched after the fragment is cut off, so a '?' inside it does not count. "p?x=1#top" with
  // "y=2" becomes "p?x=1&y=2#top".
  if (url.Find('?') < 0)
    url += '?';
  else if (!url.IsEmpty() && url[url.GetLength() - 1] != '?' && url[url.GetLength() - 1] != '&')
    url += '&';
  url += pszQuery;
  url += fragment;
  return url;
}

CString SignUrlText(LPCTSTR pszText)
{
  Md5Context context;
  Md5Init(&context, nullptr);
  if (pszText)
    Md5Update(&context, reinterpret_cast<const BYTE*>(pszText), DWORD(std::strlen(pszText)));
  Md5Final(&context);
  CString hex;
  BytesToHex(context.digest, 16, hex);
  return hex;
}

CString GetLinkSignKey()
{
  const char* text = std::getenv(VRAK_LINK_SIGN_KEY_ENV);
  if (text && std::strlen(text) == LINK_SIGN_KEY_LENGTH) {
    bool good = true;
    for (const char* p = text; *p; p++)
      good = good && ((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'));
    if (good)
      return CString(text);
  }
  if (text && *text)
    OskLogWrite("The setting %s is not 16 lower-case letters and digits; the built-in key is used.",
                VRAK_LINK_SIGN_KEY_ENV);
  return CString(DEFAULT_LINK_SIGN_KEY);
}

CString GetSiteUrl()
{
  const char* text = std::getenv(VRAK_SITE_URL_ENV);
  CString url(text && IsWebUrl(text) ? text : DEFAULT_SITE_URL);
  // Either choice above is non-empty, so the last index is valid.
  if (url[url.GetLength() - 1] != '/')
    url += '/';
  return url;
}

DWORD WINAPI BrowserLaunchThread(LPVOID pBlock)
{
  auto* block = static_cast<BrowserLaunchBlock*>(pBlock);
  if (!block)
    return 0;
  {
    CWaitCursor wait;
    // Only a web address goes to the browser, as its one argument, never through a shell.
    if (IsWebUrl(block->szUrl)) {
      HINSTANCE answer = ShellExecuteA(NULL, "open", block->szUrl, NULL, NULL, SW_SHOWNORMAL);
      if (reinterpret_cast<intptr_t>(answer) <= 32)
        OskLogWrite("The system browser did not take the page (%d).", int(reinterpret_cast<intptr_t>(answer)));
    }
  }
  // Posted even when no page was opened, so the window still gets its block back. After a
  // successful post the receiver may already have freed the block, so it must not be touched here
  // again.
  if (!block->hWnd || !PostMessageA(block->hWnd, WM_GAME_HIDE_WAIT, reinterpret_cast<WPARAM>(block), 0))
    free(block);
  return 0;
}
