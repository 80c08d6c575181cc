/*
 * Searches and trims script text in steps of CharLength, so a start position must lie on a
 * character boundary. The quote-aware scans begin as if outside quotes, so they must not be
 * started within a quoted text.
 */
#include "engine/ScriptText.h"

namespace script {

int FindText(const std::string& s, const std::string& pattern, int start)
{
  const int n = (int)s.size(), m = (int)pattern.size();
  if (m == 0)
    return start <= n ? start : -1;
  for (int i = start < 0 ? 0 : start; i + m <= n; i += CharLength(s, i)) {
    if (s.compare(i, m, pattern) == 0)
      return i;
  }
  return -1;
}

int FindOutside(const std::string& s, char ch, int start)
{
  bool bInside = false;
  for (int i = start < 0 ? 0 : start; i < (int)s.size(); i += CharLength(s, i)) {
    if (s[i] == '"')
      bInside = !bInside;
    else if (!bInside && s[i] == ch)
      return i;
  }
  return -1;
}

// open must index a '(': that character raises the depth to 1, and "(a(b)c)" from 0 gives 6.
int FindClosingParen(const std::string& s, int open)
{
  bool bInside = false;
  int nDepth = 0;
  for (int i = open; i < (int)s.size(); i += CharLength(s, i)) {
    const char c = s[i];
    if (c == '"') {
      bInside = !bInside;
    } else if (!bInside && c == '(') {
      ++nDepth;
    } else if (!bInside && c == ')') {
      if (--nDepth == 0)
        return i;
    }
  }
  return -1;
}

std::string RemoveBlanks(const std::string& s)
{
  std::string out;
  out.reserve(s.size());
  bool bInside = false;
  for (int i = 0; i < (int)s.size();) {
    const int k = CharLength(s, i);
    if (s[i] == '"')
      bInside = !bInside;
    // Both quote marks survive, as do blanks between them: a "b c" d becomes a"b c"d.
    if (bInside || k == 2 || !IsBlank(s[i]))
      out.append(s, i, k);
    i += k;
  }
  return out;
}

bool OnlyBlanks(const std::string& s, int start)
{
  for (int i = start < 0 ? 0 : start; i < (int)s.size(); ++i) {
    if (!IsBlank(s[i]))
      return false;
  }
  return true;
}

}  // namespace script
