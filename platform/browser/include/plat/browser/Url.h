// URLs as the page engine handles them: parsed once into scheme, host, port, path and query,
// resolved against a base, and written back in one normal form (ASCII only: bytes above 0x7E,
// spaces and control characters are percent-encoded; the scheme and host are lower case).
// Every decision about where a navigation may go reads the parsed parts, never the raw text.
#pragma once

#include <string>
#include <string_view>

namespace plat::browser {

enum class Scheme { Http, Https, File, About, JavaScript, Other };

struct Url {
  std::string scheme;    // lower case, without ':'
  std::string host;      // lower case; hierarchical schemes only
  int port = 0;          // the explicit port, 0 when none was given
  std::string path;      // "/..." for hierarchical schemes; the rest of the text otherwise
  std::string query;     // without '?'
  std::string fragment;  // without '#'
  bool hierarchical = false;

  // Parses an absolute URL (UTF-8 or ASCII text). False for text without a scheme, for a
  // hierarchical URL without "//", for a bad port, and for an http/https URL without a host.
  static bool parse(std::string_view text, Url& out);
  // Resolves `reference` (absolute or relative) against this URL as a base.
  bool resolve(std::string_view reference, Url& out) const;

  Scheme kind() const;
  bool is_web() const { return kind() == Scheme::Http || kind() == Scheme::Https; }
  int effective_port() const;  // the explicit port, else 80 / 443
  std::string str() const;     // the normal form, with the fragment
  std::string str_without_fragment() const;
};

// The normal form of `text`, or empty when it does not parse.
std::string normalize_url(std::string_view text);

}  // namespace plat::browser
