/*
 * Parses addresses into parts and puts them back together in one normal form. http, https and file
 * addresses get a host, port, path, query and fragment; in other schemes everything after the
 * colon is kept as the path. parse() cleans and checks absolute text, and resolve() applies a
 * reference to an address already parsed, handing absolute references to parse(). Scheme and host
 * are stored in lower case, which kind() relies on, and the parts are stored percent-encoded, so
 * str() only joins them.
 */
#include "plat/browser/Url.h"

#include <cctype>
#include <vector>

namespace plat::browser {

namespace {

std::string lower(std::string_view s)
{
  std::string out(s);
  for (char& c : out)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Percent-encodes what may not stand in a URL as it is; '%' stays, so encoded text is kept.
std::string encode(std::string_view s)
{
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    // Controls, space, non-ASCII bytes and a few delimiters are encoded: a space becomes %20 and
    // byte 0xE4 becomes %E4.
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

bool is_hierarchical(const std::string& scheme) { return scheme == "http" || scheme == "https" || scheme == "file"; }

// RFC 3986 5.2.4: removes "." and ".." segments.
std::string remove_dot_segments(std::string_view path)
{
  std::vector<std::string> out;
  size_t i = 0;
  bool absolute = !path.empty() && path[0] == '/';
  if (absolute)
    i = 1;
  bool trailing = false;
  // Uses <= so that the empty segment after a closing slash is seen too: "/a/" gives "a" and "",
  // which join to "/a/" again.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos)
      j = path.size();
    std::string_view seg = path.substr(i, j - i);
    trailing = false;
    if (seg == ".") {
      trailing = true;
    } else if (seg == "..") {
      // Surplus ".." segments are dropped, so a path cannot climb above its root: "/../x" becomes
      // "/x".
      if (!out.empty())
        out.pop_back();
      trailing = true;
    } else {
      out.emplace_back(seg);
    }
    i = j + 1;
  }
  std::string joined = absolute ? "/" : "";
  for (size_t k = 0; k < out.size(); ++k) {
    if (k)
      joined += '/';
    joined += out[k];
  }
  // A path ending in "." or ".." names a directory and keeps a closing slash: "/a/b/.." becomes
  // "/a/".
  if (trailing && (joined.empty() || joined.back() != '/'))
    joined += '/';
  return joined;
}

// The fragment is cut off first, since a question mark after '#' belongs to it: "p?x#y?z" gives
// path "p", query "x" and fragment "y?z". Query and fragment are left untouched when absent, so
// callers pass them in empty.
void split_tail(std::string_view rest, std::string& path, std::string& query, std::string& fragment)
{
  size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    fragment = encode(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  size_t q = rest.find('?');
  if (q != std::string_view::npos) {
    query = encode(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  path = encode(rest);
}

std::string_view trim(std::string_view s)
{
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
    s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
    s.remove_suffix(1);
  return s;
}

}  // namespace

// Accepts absolute addresses only. When it returns false, out may be partly filled and must not be
// used.
bool Url::parse(std::string_view text, Url& out)
{
  text = trim(text);
  out = Url{};
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0)
    return false;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A scheme starts with a letter; digits, '+', '-' and '.' are allowed after that.
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok)
      return false;
  }
  out.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  if (!is_hierarchical(out.scheme)) {
    std::string path, query, fragment;
    // Question marks and '#' are not split off here: "about:blank" has the path "blank", and
    // "about:blank#x" the path "blank#x".
    out.path = encode(rest);
    return true;
  }
  out.hierarchical = true;
  // Backslashes separate as slashes do in the browser control's URLs.
  std::string fixed(rest);
  for (char& c : fixed)
    if (c == '\\')
      c = '/';
  // rest and the views cut from it point into fixed, which therefore has to stay unchanged until
  // the end.
  rest = fixed;
  // A form such as "http:page" is refused rather than read as relative.
  if (rest.substr(0, 2) != "//")
    return false;
  rest.remove_prefix(2);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // User information is dropped: the engine never sends credentials taken from a URL.
  size_t at = authority.rfind('@');
  // The last '@' counts, so "a@b@host" gives "host".
  if (at != std::string_view::npos)
    authority = authority.substr(at + 1);
  std::string_view host = authority;
  size_t port_colon = authority.rfind(':');
  if (port_colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    std::string_view port = authority.substr(port_colon + 1);
    host = authority.substr(0, port_colon);
    // A colon with nothing after it, as in "host:", means no port was given.
    if (!port.empty()) {
      // Five digits at most keep value below 100000, so it cannot overflow before the range test.
      if (port.size() > 5)
        return false;
      int value = 0;
      for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
          return false;
        value = value * 10 + (c - '0');
      }
      if (value < 1 || value > 65535)
        return false;
      out.port = value;
    }
  }
  for (unsigned char c : host)
    if (c <= 0x20 || c >= 0x7F || c == '%' || c == '/' || c == '\\')
      return false;
  out.host = lower(host);
  if (out.host.empty() && out.scheme != "file")
    return false;
  split_tail(tail, out.path, out.query, out.fragment);
  out.path = remove_dot_segments(out.path.empty() ? "/" : out.path);
  return true;
}

// Turns a link, image or redirect target into a full address, with this object as the base. False
// means that the reference has no usable absolute form.
bool Url::resolve(std::string_view reference, Url& out) const
{
  reference = trim(reference);
  // A reference with its own scheme is absolute.
  size_t colon = reference.find(':');
  size_t first_sep = reference.find_first_of("/?#");
  // A colon marks a scheme only before the first separator, so "a/b:c" remains a relative path.
  if (colon != std::string_view::npos && colon > 0 && (first_sep == std::string_view::npos || colon < first_sep)) {
    Url candidate;
    if (parse(reference, candidate)) {
      out = candidate;
      return true;
    }
    // Text such as "http:page" looks like a scheme but did not parse, so it is refused. With other
    // characters before the colon, as in "a b:c", it goes on as a relative path.
    bool scheme_chars = true;
    for (size_t i = 0; i < colon; ++i)
      if (!std::isalnum(static_cast<unsigned char>(reference[i])) && reference[i] != '+' && reference[i] != '-' &&
          reference[i] != '.')
        scheme_chars = false;
    if (scheme_chars)
      return false;
  }
  // A base such as "about:blank" has no path hierarchy to apply a relative reference to.
  if (!hierarchical)
    return false;
  std::string fixed(reference);
  for (char& c : fixed)
    if (c == '\\')
      c = '/';
  reference = fixed;
  if (reference.substr(0, 2) == "//")
    return parse(scheme + ":" + std::string(reference), out);
  out = *this;
  out.fragment.clear();
  std::string path, query, fragment;
  split_tail(reference, path, query, fragment);
  // An empty query string does not show whether a '?' was there, so it is looked up, and it counts
  // only before any '#'.
  bool has_query = reference.find('?') != std::string_view::npos &&
                   reference.find('?') < std::min(reference.find('#'), reference.size());
  // "#top" keeps the path and query of the base, "?q=1" replaces the query, and a lone "?" clears
  // it.
  if (path.empty()) {
    if (has_query)
      out.query = query;
  } else if (path[0] == '/') {
    out.path = remove_dot_segments(path);
    out.query = query;
  } else {
    size_t slash = this->path.rfind('/');
    // The reference replaces what follows the last slash of the base path: "../x" on "/dir/page"
    // merges to "/dir/../x" and ends as "/x".
    std::string merged = (slash == std::string::npos ? std::string("/") : this->path.substr(0, slash + 1)) + path;
    out.path = remove_dot_segments(merged);
    out.query = query;
  }
  out.fragment = fragment;
  return true;
}

Scheme Url::kind() const
{
  if (scheme == "http")
    return Scheme::Http;
  if (scheme == "https")
    return Scheme::Https;
  if (scheme == "file")
    return Scheme::File;
  if (scheme == "about")
    return Scheme::About;
  if (scheme == "javascript")
    return Scheme::JavaScript;
  return Scheme::Other;
}

int Url::effective_port() const
{
  // An explicit port wins; 0 means none was given, and is also the result for schemes without a
  // default here.
  if (port)
    return port;
  return kind() == Scheme::Https ? 443 : kind() == Scheme::Http ? 80 : 0;
}

// The form used for requests and as the key of an image, so addresses that differ only in their
// fragment share a key.
std::string Url::str_without_fragment() const
{
  std::string s = scheme + ":";
  if (hierarchical) {
    s += "//" + host;
    if (port)
      s += ":" + std::to_string(port);
  }
  s += path;
  if (!query.empty())
    s += "?" + query;
  return s;
}

std::string Url::str() const
{
  std::string s = str_without_fragment();
  if (!fragment.empty())
    s += "#" + fragment;
  return s;
}

// Text that does not parse gives an empty string, which no parsed address can produce because its
// scheme is never empty.
std::string normalize_url(std::string_view text)
{
  Url url;
  return Url::parse(text, url) ? url.str() : std::string();
}

}  // namespace plat::browser
