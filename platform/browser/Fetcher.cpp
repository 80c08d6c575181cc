/*
 * Loads a URL into a FetchResult, over libcurl for web addresses and straight from disk for file
 * ones. fetch parses the URL and picks the route; fetch_web hands curl a Transfer from its own
 * stack, through which the callbacks fill the result, enforce the size limit and ask the caller
 * whether to go on. Failures on both routes come back as INET_E_ codes with an empty body. Cookies
 * and DNS answers outlast a call in a curl share that has no lock callbacks, so requests on one
 * Fetcher must not overlap.
 */
#include "Fetcher.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Charset.h"
#include "plat/browser/Url.h"
#include "plat/path.h"
#include "win/urlmon.h"

namespace plat::browser {

namespace {

void global_init()
{
  // curl's global set-up must finish before a handle is made; with Fetchers built on several
  // threads, call_once makes the later ones wait.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Borrowed pointers for the callbacks of one request: the result, keep_going and the Transfer
// itself must stay alive until curl_easy_perform returns.
struct Transfer {
  FetchResult* result;
  size_t max_bytes;
  bool too_big = false;
  const std::function<bool()>* keep_going;
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Checked before the append, so the body never passes the limit: with max_bytes 100 and 90 bytes
  // held, a chunk of 10 fits and one of 11 ends the transfer.
  if (t->result->body.size() + n > t->max_bytes) {
    t->too_big = true;
    return 0;  // makes curl stop with a write error
  }
  t->result->body.append(data, n);
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    t->result->location.clear();  // a new response (after 100 Continue) starts afresh
  } else if (line.size() > 9 && strncasecmp(line.c_str(), "location:", 9) == 0) {
    size_t i = 9;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    // When a response has several Location headers the last one wins; a value is cut at 4096
    // bytes.
    t->result->location = line.substr(i, 4096);
  }
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
  auto* t = static_cast<Transfer*>(user);
  // A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which fetch_web turns into
  // aborted. keep_going must hold a callable: an empty std::function throws here.
  return (*t->keep_going)() ? 0 : 1;
}

HRESULT map_error(CURLcode code)
{
  switch (code) {
  case CURLE_COULDNT_CONNECT:
    return INET_E_CANNOT_CONNECT;
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
    return INET_E_RESOURCE_NOT_FOUND;
  case CURLE_OPERATION_TIMEDOUT:
    return INET_E_CONNECTION_TIMEOUT;
  case CURLE_URL_MALFORMAT:
  case CURLE_UNSUPPORTED_PROTOCOL:
    return INET_E_INVALID_URL;
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_CACERT_BADFILE:
    return INET_E_SECURITY_PROBLEM;
  default:
    return INET_E_DOWNLOAD_FAILURE;
  }
}

}  // namespace

std::vector<std::string> split_header_lines(const std::string& headers)
{
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < headers.size()) {
    size_t j = headers.find_first_of("\r\n", i);
    if (j == std::string::npos)
      j = headers.size();
    std::string line = headers.substr(i, j - i);
    // The empty piece between a CR and its LF has no colon and is dropped. A colon in first place
    // has no name before it and is dropped too.
    size_t colon = line.find(':');
    if (colon != std::string::npos && colon > 0)
      lines.push_back(line);
    i = j + 1;
  }
  return lines;
}

Fetcher::Fetcher() { global_init(); }

Fetcher::~Fetcher()
{
  if (m_share)
    curl_share_cleanup(m_share);
}

FetchResult Fetcher::fetch(const FetchRequest& request, const std::function<bool()>& keep_going)
{
  Url url;
  if (!Url::parse(request.url, url)) {
    FetchResult r;
    r.error = INET_E_INVALID_URL;
    return r;
  }
  if (url.kind() == Scheme::File)
    return fetch_file(request);
  if (!url.is_web()) {
    FetchResult r;
    r.error = INET_E_UNKNOWN_PROTOCOL;
    return r;
  }
  return fetch_web(request, keep_going);
}

FetchResult Fetcher::fetch_web(const FetchRequest& request, const std::function<bool()>& keep_going)
{
  FetchResult result;
  if (!m_share) {
    m_share = curl_share_init();
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  CURL* c = curl_easy_init();
  if (!c || !m_share) {
    if (c)
      curl_easy_cleanup(c);
    result.error = INET_E_DOWNLOAD_FAILURE;
    return result;
  }
  curl_easy_setopt(c, CURLOPT_SHARE, m_share);
  Transfer t{&result, request.max_bytes, false, &keep_going};
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookies live in the share, in memory
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.total_timeout_ms);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // the size limit counts decoded bytes
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; vrak)");
  // Refuses early when the server declares a larger length; on_body still has to count, because
  // the length may be absent or describe compressed bytes.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)request.max_bytes);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (!request.referer.empty())
    curl_easy_setopt(c, CURLOPT_REFERER, request.referer.c_str());
  if (request.post) {
    // The size must be set before the copy: otherwise curl measures the data with strlen, and a
    // zero byte in it would cut the post short.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.post_data.size());
    curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, request.post_data.c_str());
  }
  curl_slist* headers = curl_slist_append(nullptr, "Accept-Language: zh-CN");
  for (const std::string& line : request.headers)
    headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

  CURLcode code = curl_easy_perform(c);
  curl_slist_free_all(headers);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  char* type = nullptr;
  // The string belongs to the handle, so it is copied before curl_easy_cleanup.
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
    result.content_type = type;
  curl_easy_cleanup(c);
  // An abort leaves error at S_OK and status at 0, and the body may hold part of the page, so
  // callers must look at aborted first.
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.aborted = true;
    return result;
  }
  if (code != CURLE_OK) {
    result.error = (t.too_big || code == CURLE_FILESIZE_EXCEEDED) ? INET_E_DOWNLOAD_FAILURE : map_error(code);
    result.body.clear();
    return result;
  }
  // A 404 or a redirect is a completed transfer too: error stays S_OK and the status tells them
  // apart.
  result.status = status;
  return result;
}

FetchResult Fetcher::fetch_file(const FetchRequest& request)
{
  FetchResult result;
  Url url;
  Url::parse(request.url, url);
  // Percent-decode the path; the bytes are UTF-8 on disk already (host paths).
  std::string path;
  for (size_t i = 0; i < url.path.size(); ++i) {
    char ch = url.path[i];
    // "%41" becomes 'A'; a '%' without two hex digits after it is kept as it stands.
    if (ch == '%' && i + 2 < url.path.size() && std::isxdigit(static_cast<unsigned char>(url.path[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(url.path[i + 2]))) {
      path += char(std::strtol(url.path.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      path += ch;
    }
  }
  // A decoded "%00" would end the C string passed to stat and fopen early, naming another file
  // than the URL does.
  if (path.find('\0') != std::string::npos) {
    result.error = INET_E_INVALID_URL;
    return result;
  }
  // "file:///C:/x" names a Windows path: the kernel's mapping drops the drive.
  // The kernel maps Windows paths, which are GBK.
  std::string windows = utf8_to_gbk_lossy(path.size() > 3 && path[2] == ':' ? path.substr(1) : path);
  std::string host = plat::host_path(windows);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = INET_E_OBJECT_NOT_FOUND;
    return result;
  }
  if (size_t(st.st_size) > request.max_bytes) {
    result.error = INET_E_DOWNLOAD_FAILURE;
    return result;
  }
  FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) {
    result.error = INET_E_OBJECT_NOT_FOUND;
    return result;
  }
  char buffer[16384];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // The file can grow after stat, so the limit is tested again while reading.
    if (result.body.size() + n > request.max_bytes) {
      std::fclose(f);
      result.body.clear();
      result.error = INET_E_DOWNLOAD_FAILURE;
      return result;
    }
    result.body.append(buffer, n);
  }
  std::fclose(f);
  result.status = 200;
  // The extension is compared in lower case, so A.TXT counts as text; other files leave
  // content_type empty.
  std::string low = host;
  for (char& ch : low)
    ch = char(std::tolower(static_cast<unsigned char>(ch)));
  if (low.size() > 4 && low.compare(low.size() - 4, 4, ".txt") == 0)
    result.content_type = "text/plain";
  return result;
}

}  // namespace plat::browser
