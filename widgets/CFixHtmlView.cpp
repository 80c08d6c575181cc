#include "widgets/CFixHtmlView.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "afx/CFile.h"
#include "win/crt.h"
#include "net/COskCipher.h"
#include "net/OskLog.h"
#include "net/OskUtil.h"

IMPLEMENT_DYNCREATE(CFixHtmlView, CHtmlView)

namespace {

const int kRecordSize = 64;

bool starts_with_nocase(const char* text, const char* prefix) { return _strnicmp(text, prefix, strlen(prefix)) == 0; }

}  // namespace

CFixHtmlView::CFixHtmlView() = default;

void CFixHtmlView::NavigateUrl(LPCTSTR lpszUrl, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                               LPCTSTR lpszPostData, DWORD dwPostLength)
{
  if (lpszPostData && dwPostLength == 0)
    dwPostLength = (DWORD)strlen(lpszPostData);
  Navigate2(lpszUrl, dwFlags, lpszTargetFrameName, lpszHeaders, (LPVOID)lpszPostData, lpszPostData ? dwPostLength : 0);
}

void CFixHtmlView::OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName,
                                     CByteArray& baPostedData, LPCTSTR lpszHeaders, BOOL* pbCancel)
{
  if (m_bRestricted && !IsUrlAllowed(lpszURL)) {
    *pbCancel = TRUE;
    return;
  }
  CHtmlView::OnBeforeNavigate2(lpszURL, nFlags, lpszTargetFrameName, baPostedData, lpszHeaders, pbCancel);
}

CString CFixHtmlView::UrlHost(LPCTSTR lpszUrl)
{
  if (!lpszUrl)
    return CString();
  const char* p = lpszUrl;
  // A scheme ends at the first colon, before any '/', '?' or '#', unless digits follow it (a
  // host with a port). Only the web schemes name a host we judge.
  size_t scheme = strcspn(p, ":/?#");
  if (p[scheme] == ':' && scheme > 0 && !(p[scheme + 1] >= '0' && p[scheme + 1] <= '9')) {
    bool web = (scheme == 4 && starts_with_nocase(p, "http")) || (scheme == 5 && starts_with_nocase(p, "https"));
    if (!web || strncmp(p + scheme, "://", 3) != 0)
      return CString();
    p += scheme + 3;
  }
  // The authority ends at the path, the query or the fragment (a backslash counts as a slash,
  // as browsers read web addresses).
  size_t end = strcspn(p, "/?#\\");
  std::string authority(p, end);
  size_t at = authority.rfind('@');
  if (at != std::string::npos)
    authority.erase(0, at + 1);
  std::string host = authority;
  if (!host.empty() && host[0] == '[') {
    size_t close = host.find(']');
    host = close == std::string::npos ? std::string() : host.substr(0, close + 1);
  } else {
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
      std::string port = host.substr(colon + 1);
      if (port.find_first_not_of("0123456789") != std::string::npos)
        return CString();  // not a port: a malformed address
      host.erase(colon);
    }
  }
  for (char& c : host)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return CString(host.c_str());
}

BOOL CFixHtmlView::IsUrlAllowed(LPCTSTR lpszUrl)
{
  if (!lpszUrl)
    return FALSE;
  // Script addresses do nothing here (the view runs no scripts) and were always let through.
  if (starts_with_nocase(lpszUrl, "javascript:"))
    return TRUE;
  CString host = UrlHost(lpszUrl);
  if (host.IsEmpty())
    return FALSE;

  CStringList list;
  if (LoadAllowList(list) == 0)
    return FALSE;
  auto listed = [&list](const CString& name) { return list.Find(name) != NULL; };
  if (listed(host))
    return TRUE;
  int firstDot = host.Find('.');
  if (firstDot >= 0 && listed(host.Mid(firstDot + 1)))
    return TRUE;
  int lastDot = host.ReverseFind('.');
  if (lastDot > 0) {
    int secondLast = host.Left(lastDot).ReverseFind('.');
    if (secondLast >= 0 && firstDot != secondLast && listed(host.Mid(secondLast + 1)))
      return TRUE;
  }
  return FALSE;
}

int CFixHtmlView::LoadAllowList(CStringList& list)
{
  CFile file;
  if (m_strAllowListFile.IsEmpty() ||
      !file.Open(m_strAllowListFile, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
    OskLogWrite("allow list %s cannot be read: every host is refused", (LPCTSTR)m_strAllowListFile);
    return (int)list.GetCount();
  }
  BYTE key[16];
  if (!GetHostListKey(key))
    OskLogWrite(VRAK_HOST_LIST_KEY_ENV " is not 32 hexadecimal digits; the default key is used");
  BYTE record[kRecordSize];
  int names = 0;
  while (file.Read(record, kRecordSize) == (UINT)kRecordSize) {
    // The cipher writes a whole block more than its input; the name is the first 64 bytes.
    BYTE plain[kRecordSize + 16] = {};
    int plainLength = 0;
    if (!COskCipher::Process(key, 128, record, kRecordSize, plain, &plainLength, OSK_CIPHER_AES | OSK_CODEC_DECODE))
      continue;
    char name[kRecordSize + 1];
    memcpy(name, plain, kRecordSize);
    name[kRecordSize] = 0;
    CString host(name);
    host.MakeLower();
    list.AddTail(host);
    ++names;
  }
  file.Close();
  memset(key, 0, sizeof key);
  if (names == 0)
    OskLogWrite("allow list %s holds no host: every host is refused", (LPCTSTR)m_strAllowListFile);
  return (int)list.GetCount();
}
