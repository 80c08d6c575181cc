// Kernel string helpers and code-page conversions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Internal.h"
#include "plat/text.h"

using namespace plat;
using namespace plat::kernel;

// Gives the program Windows' narrow and wide string calls with GBK (936) as the fixed ANSI code
// page. Both converters build the whole result in a local string first, then answer a size query,
// refuse a short buffer or copy it out, so a failed call leaves the caller's buffer untouched. GBK
// goes through the plat text helpers, while UTF-8 is decoded and encoded here. The narrow string
// calls work on bytes and accept null pointers.
#define ERROR_NO_UNICODE_TRANSLATION 1113L

BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) { return is_gbk_lead_byte(TestChar); }

UINT WINAPI GetACP() { return 936; }

namespace {

// CP_ACP and CP_OEMCP both end up as GBK, because the converters branch only on CP_UTF8.
bool supported(UINT code_page)
{
  return code_page == CP_ACP || code_page == 936 || code_page == CP_UTF8 || code_page == CP_OEMCP;
}

// Strict UTF-8 decoding; false on a malformed sequence.
bool decode_utf8(std::string_view s, std::u32string& out)
{
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
      return false;
    char32_t ch = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t >> 6) != 2)
        return false;
      // Each continuation byte adds six bits: E4 BD A0 starts as 4, becomes 0x13D, then 0x4F60.
      ch = (ch << 6) | (t & 0x3F);
    }
    out.push_back(ch);
    i += n;
  }
  return true;
}

void encode_utf8(char32_t ch, std::string& out)
{
  if (ch < 0x80) {
    out += char(ch);
  } else if (ch < 0x800) {
    out += char(0xC0 | (ch >> 6));
    out += char(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += char(0xE0 | (ch >> 12));
    out += char(0x80 | ((ch >> 6) & 0x3F));
    out += char(0x80 | (ch & 0x3F));
  } else {
    out += char(0xF0 | (ch >> 18));
    out += char(0x80 | ((ch >> 12) & 0x3F));
    out += char(0x80 | ((ch >> 6) & 0x3F));
    out += char(0x80 | (ch & 0x3F));
  }
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
  if (!supported(CodePage) || !lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length means null-terminated input, and the +1 converts the terminator too, so it
  // is counted in the result. With an explicit length no terminator is added.
  std::string_view source(lpMultiByteStr, cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : size_t(cbMultiByte));
  std::u32string text;
  if (CodePage == CP_UTF8) {
    if (!decode_utf8(source, text)) {
      if (dwFlags & MB_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      // The failed decode may have left characters in text, so start over: ASCII bytes are kept
      // and every other byte becomes one U+FFFD, even those of well-formed sequences.
      text.clear();
      for (unsigned char c : source)
        text.push_back(c < 0x80 ? char32_t(c) : U'\uFFFD');
    }
  } else {
    text = gbk_to_utf32(source);
    // gbk_to_utf32 reports bad input only by putting U+FFFD in its result, hence the search.
    if ((dwFlags & MB_ERR_INVALID_CHARS) && text.find(U'\uFFFD') != std::u32string::npos) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  }
  // A zero capacity asks for the needed size, so this must come before the capacity check.
  if (cchWideChar == 0)
    return int(text.size());
  if (text.size() > size_t(cchWideChar)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t i = 0; i < text.size(); ++i)
    lpWideCharStr[i] = WCHAR(text[i]);
  return int(text.size());
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                               int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
  if (!supported(CodePage) || !lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = 0;
  if (cchWideChar < 0) {
    while (lpWideCharStr[length])
      ++length;
    ++length;
  } else {
    length = size_t(cchWideChar);
  }
  std::string out;
  bool used_default = false;
  if (CodePage == CP_UTF8) {
    for (size_t i = 0; i < length; ++i)
      encode_utf8(char32_t(lpWideCharStr[i]), out);
  } else {
    const char* fallback = lpDefaultChar ? lpDefaultChar : "?";
    for (size_t i = 0; i < length; ++i) {
      char32_t ch = char32_t(lpWideCharStr[i]);
      // Characters go one at a time because utf32_to_gbk marks a failure only with "?"; comparing
      // with the source character tells a failure from a genuine question mark.
      std::string piece = utf32_to_gbk(std::u32string_view(&ch, 1));
      if (piece == "?" && ch != U'?') {
        piece = fallback;
        used_default = true;
      }
      out += piece;
    }
  }
  // Written before the size check, so size queries and short buffers report it too; for UTF-8 it
  // is false.
  if (lpUsedDefaultChar)
    *lpUsedDefaultChar = used_default;
  if (cbMultiByte == 0)
    return int(out.size());
  if (out.size() > size_t(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpMultiByteStr, out.data(), out.size());
  return int(out.size());
}

LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength)
{
  if (!lpString1 || iMaxLength <= 0)
    return lpString1;
  int i = 0;
  if (lpString2) {
    // Stops one short of the limit to leave room for the terminator: "hello" with a limit of 4
    // gives "hel". A null source gives an empty string.
    for (; i < iMaxLength - 1 && lpString2[i]; ++i)
      lpString1[i] = lpString2[i];
  }
  lpString1[i] = '\0';
  return lpString1;
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b)
{
  // Null sorts before any string, and two nulls are equal.
  if (!a || !b)
    return a == b ? 0 : a ? 1 : -1;
  for (;; ++a, ++b) {
    // Unsigned bytes make GBK bytes sort after ASCII; only ASCII letters are folded.
    unsigned char x = static_cast<unsigned char>(ascii_lower(*a)), y = static_cast<unsigned char>(ascii_lower(*b));
    if (x != y)
      return x < y ? -1 : 1;
    if (!x)
      return 0;
  }
}

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b)
{
  if (!a || !b)
    return a == b ? 0 : a ? 1 : -1;
  int r = strcmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int WINAPI lstrlenA(LPCSTR s) { return s ? int(strlen(s)) : 0; }

LPSTR WINAPI lstrcpyA(LPSTR to, LPCSTR from)
{
  if (!to || !from)
    return NULL;
  return strcpy(to, from);
}

LPSTR WINAPI lstrcatA(LPSTR to, LPCSTR from)
{
  if (!to || !from)
    return NULL;
  return strcat(to, from);
}

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator)
{
  if (nDenominator == 0)
    return -1;
  // The 64-bit product cannot overflow for two 32-bit factors.
  int64_t product = int64_t(nNumber) * nNumerator;
  int64_t half = (nDenominator < 0 ? -int64_t(nDenominator) : int64_t(nDenominator)) / 2;
  bool negative = (product < 0) != (nDenominator < 0);
  int64_t magnitude = (product < 0 ? -product : product);
  int64_t divisor = nDenominator < 0 ? -int64_t(nDenominator) : int64_t(nDenominator);
  // Adding half the divisor to the magnitude rounds halves away from zero: 7 * 1 / 2 gives (7 + 1)
  // / 2 = 4, and -7 gives -4.
  int64_t result = (magnitude + half) / divisor;
  if (negative)
    result = -result;
  // Overflow answers -1, as a zero denominator does, so callers cannot tell either from a true -1.
  if (result > INT32_MAX || result < INT32_MIN)
    return -1;
  return int(result);
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
  // Read once, at the first call; later changes to the environment have no effect.
  static const bool enabled = getenv("VRAK_DEBUG") != nullptr;
  if (enabled && lpOutputString)
    fputs(lpOutputString, stderr);
}
