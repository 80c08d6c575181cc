// One request at a time over libcurl, bounded in time and size, on the page's worker thread.
// Redirects are never followed here: a 3xx comes back with its Location, so that the page can
// offer the target to BeforeNavigate2 first. file: URLs are read from disk through the
// kernel's path mapping.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/base.h"

typedef void CURLSH;

namespace plat::browser {

struct FetchRequest {
  std::string url;  // normal form (plat/browser/Url.h)
  bool post = false;
  std::string post_data;
  std::vector<std::string> headers;  // "Name: value" lines without line ends
  std::string referer;
  long connect_timeout_ms = 10000;
  long total_timeout_ms = 30000;
  size_t max_bytes = 0;
};

struct FetchResult {
  HRESULT error = S_OK;  // an INET_E_ code when the transfer failed
  long status = 0;       // the HTTP status; 200 for a file that was read
  std::string content_type;
  std::string location;  // a redirect's Location header, as sent
  std::string body;
  bool aborted = false;  // stopped by the caller: nothing to report
};

class Fetcher {
public:
  Fetcher();
  ~Fetcher();
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  // `keep_going` is asked while the transfer runs; false aborts it.
  FetchResult fetch(const FetchRequest& request, const std::function<bool()>& keep_going);

private:
  FetchResult fetch_web(const FetchRequest& request, const std::function<bool()>& keep_going);
  FetchResult fetch_file(const FetchRequest& request);
  CURLSH* m_share = nullptr;  // the page's cookies (and DNS answers), for the page's life
};

// The request lines of a Navigate headers text: split at CR and LF; lines without a ':' and
// empty lines are dropped.
std::vector<std::string> split_header_lines(const std::string& headers);

}  // namespace plat::browser
