// Text scanning helpers shared by the script compiler's functions. Every scan steps over a
// double-byte character whole (lead bytes 0x81..0xFE), so that a trail byte such as 0x7C or 0x7B
// is never taken for '|' or '{'.
#pragma once

#include <string>

namespace script {

inline int CharLength(const std::string& s, int i)
{
  const unsigned char c = (unsigned char)s[i];
  return (c >= 0x81 && c <= 0xFE && i + 1 < (int)s.size()) ? 2 : 1;
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Index of pattern at or after start, on a character boundary; -1 when absent.
int FindText(const std::string& s, const std::string& pattern, int start);

// Index of ch at or after start outside double quotes; -1 when absent.
int FindOutside(const std::string& s, char ch, int start);

// Index of the ')' that closes the '(' at open, outside quotes; -1 when absent.
int FindClosingParen(const std::string& s, int open);

// The text with blanks outside double quotes removed.
std::string RemoveBlanks(const std::string& s);

bool OnlyBlanks(const std::string& s, int start);

}  // namespace script
