/*
 * Fetches http and https addresses with libcurl and hands the reply back as a read-only file held
 * in memory. OpenURL blocks until the whole body has arrived through on_data, then moves it into a
 * new CHttpFile. From there CInternetFile serves reads, lines and seeks from m_data with the
 * cursor m_nPos, without touching the network. Failures return NULL and leave a WinINet-style code
 * in the last error.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "afx/afxinet.h"
#include "plat/text.h"

IMPLEMENT_DYNAMIC(CInternetFile, CStdioFile)
IMPLEMENT_DYNAMIC(CHttpFile, CInternetFile)
IMPLEMENT_DYNAMIC(CInternetSession, CObject)

namespace {

// Collects the body during one transfer; OpenURL keeps it on its stack while curl runs.
struct Download {
  std::string data;
  bool too_big = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user)
{
  auto* d = static_cast<Download*>(user);
  size_t n = size * count;
  // A body of exactly kMaxDownload bytes still passes. Returning fewer bytes than were offered
  // makes curl stop the transfer, and too_big records why.
  if (d->data.size() + n > CInternetSession::kMaxDownload) {
    d->too_big = true;
    return 0;
  }
  d->data.append(data, n);
  return n;
}

DWORD error_for(CURLcode code, bool too_big)
{
  if (too_big)
    return ERROR_INTERNET_CONNECTION_ABORTED;
  switch (code) {
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
    return ERROR_INTERNET_NAME_NOT_RESOLVED;
  case CURLE_COULDNT_CONNECT:
    return ERROR_INTERNET_CANNOT_CONNECT;
  case CURLE_OPERATION_TIMEDOUT:
    return ERROR_INTERNET_TIMEOUT;
  case CURLE_URL_MALFORMAT:
    return ERROR_INTERNET_INVALID_URL;
  case CURLE_UNSUPPORTED_PROTOCOL:
    return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CACERT_BADFILE:
    return ERROR_INTERNET_SEC_CERT_ERRORS;
  default:
    return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

// The URL as curl takes it: GBK becomes UTF-8, and bytes that may not stand in a URL are
// percent-encoded. Leading and trailing blanks go.
std::string wire_url(LPCTSTR url)
{
  std::string text = url;
  size_t b = text.find_first_not_of(" \t\r\n");
  size_t e = text.find_last_not_of(" \t\r\n");
  text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  std::string utf8;
  // If the conversion fails, the original bytes are percent-encoded as they are.
  if (!plat::gbk_to_utf8(text, utf8))
    utf8 = text;
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    // '%' itself is left alone, so escapes already in the URL survive. A blank inside the text,
    // 0x20, becomes "%20" from its high digit 2 and low digit 0.
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

bool has_prefix_nocase(const std::string& s, const char* prefix)
{
  return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

}  // namespace

// ---- CInternetFile ---------------------------------------------------------------------------

UINT CInternetFile::Read(void* lpBuf, UINT nCount)
{
  // The cursor never passes the end of the data, so the subtraction below cannot wrap.
  if (!lpBuf || m_nPos >= m_data.size())
    return 0;
  UINT n = UINT(std::min<ULONGLONG>(nCount, m_data.size() - m_nPos));
  std::memcpy(lpBuf, m_data.data() + m_nPos, n);
  m_nPos += n;
  return n;
}

BOOL CInternetFile::ReadString(CString& rString)
{
  rString.Empty();
  if (m_nPos >= m_data.size())
    return FALSE;
  size_t end = m_data.find('\n', size_t(m_nPos));
  size_t stop = end == std::string::npos ? m_data.size() : end;
  size_t len = stop - size_t(m_nPos);
  // The length test keeps a blank line from looking at a byte before its own start. With
  // "ab\r\ncd" the first call finds '\n' at 3, returns "ab" and moves to 4; the second returns
  // "cd" and the third returns FALSE.
  if (len > 0 && m_data[stop - 1] == '\r')
    --len;
  rString = CString(m_data.data() + m_nPos, int(len));
  m_nPos = end == std::string::npos ? m_data.size() : end + 1;
  return TRUE;
}

LPTSTR CInternetFile::ReadString(LPTSTR lpsz, UINT nMax) { return CStdioFile::ReadString(lpsz, nMax); }

void CInternetFile::Write(const void*, UINT) { SetLastError(ERROR_ACCESS_DENIED); }

ULONGLONG CInternetFile::Seek(LONGLONG lOff, UINT nFrom)
{
  LONGLONG base = nFrom == CFile::begin ? 0 : nFrom == CFile::current ? LONGLONG(m_nPos) : LONGLONG(m_data.size());
  LONGLONG pos = base + lOff;
  // A target outside the data is ignored and the old position returned. The end itself is allowed,
  // and reads there give nothing.
  if (pos >= 0 && pos <= LONGLONG(m_data.size()))
    m_nPos = ULONGLONG(pos);
  return m_nPos;
}

ULONGLONG CInternetFile::GetLength() const { return m_data.size(); }

ULONGLONG CInternetFile::GetPosition() const { return m_nPos; }

void CInternetFile::SetLength(ULONGLONG) { SetLastError(ERROR_ACCESS_DENIED); }

// Drops the downloaded body, so later reads find no data and the length is 0.
void CInternetFile::Close()
{
  m_data.clear();
  m_data.shrink_to_fit();
  m_nPos = 0;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const
{
  dwStatusCode = m_dwStatus;
  // A status of 0 means that no HTTP status was recorded.
  return m_dwStatus != 0;
}

// ---- CInternetSession ------------------------------------------------------------------------

CInternetSession::CInternetSession(LPCTSTR pstrAgent, DWORD_PTR, DWORD, LPCTSTR, LPCTSTR, DWORD)
    : m_strAgent(pstrAgent ? pstrAgent : "Mozilla/4.0 (compatible; vrak)")
{
  // curl's global setup must run once before any handle is made, even if several threads create
  // sessions together.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CInternetSession::~CInternetSession() { Close(); }

void CInternetSession::Close() {}

// Stores a timeout in milliseconds for later OpenURL calls; options other than these two are
// refused.
BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD)
{
  if (dwOption == INTERNET_OPTION_CONNECT_TIMEOUT) {
    m_dwConnectTimeout = dwValue;
    return TRUE;
  }
  if (dwOption == INTERNET_OPTION_RECEIVE_TIMEOUT) {
    m_dwReceiveTimeout = dwValue;
    return TRUE;
  }
  return FALSE;
}

CStdioFile* CInternetSession::OpenURL(LPCTSTR pstrURL, DWORD_PTR, DWORD, LPCTSTR pstrHeaders, DWORD dwHeadersLength)
{
  if (!pstrURL) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return NULL;
  }
  // The scheme is tested on the trimmed text, so leading blanks do not cause a refusal.
  std::string url = wire_url(pstrURL);
  if (!has_prefix_nocase(url, "http://") && !has_prefix_nocase(url, "https://")) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return NULL;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    SetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
    return NULL;
  }
  Download download;
  curl_slist* headers = NULL;
  if (pstrHeaders) {
    // A length of -1 means that the headers end at their NUL; otherwise the length is an upper
    // limit, and an earlier NUL still ends them.
    std::string text(pstrHeaders,
                     dwHeadersLength == (DWORD)-1 ? std::strlen(pstrHeaders) : strnlen(pstrHeaders, dwHeadersLength));
    size_t i = 0;
    while (i < text.size()) {
      size_t j = text.find_first_of("\r\n", i);
      if (j == std::string::npos)
        j = text.size();
      std::string line = text.substr(i, j - i);
      // Only lines with a name before the colon are sent. The split at CR and at LF yields an
      // empty piece between the two, which is dropped here.
      if (line.find(':') != std::string::npos && line[0] != ':')
        headers = curl_slist_append(headers, line.c_str());
      i = j + 1;
    }
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same two schemes, since the prefix test above sees only the first
  // URL.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_dwConnectTimeout));
  // This limit covers the whole transfer, connecting included, and not just a pause between
  // packets, so a long download needs a larger value.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_dwReceiveTimeout));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, m_strAgent.GetString());
  // Lets curl refuse a body whose announced size is too large; on_data counts the bytes for
  // replies that announce none.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)kMaxDownload);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
  if (headers)
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // curl does not copy the header list, so it may be freed only after the transfer. The status
  // must likewise be read before the handle goes.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    SetLastError(error_for(code, download.too_big || code == CURLE_FILESIZE_EXCEEDED));
    return NULL;
  }
  // curl counts an HTTP error page as a success, so the status needs its own test.
  if (status >= 400) {
    SetLastError(status == 404 || status == 410 ? ERROR_FILE_NOT_FOUND : ERROR_HTTP_INVALID_SERVER_RESPONSE);
    return NULL;
  }
  // The caller owns the returned object and must delete it. It holds its own data, so it does not
  // depend on the session staying alive.
  auto* file = new CHttpFile;
  file->m_strURL = pstrURL;
  file->m_data = std::move(download.data);
  file->m_dwStatus = DWORD(status);
  return file;
}
