/*
 * Cuts script text into ever smaller pieces: NextScriptBlock finds a block, StripComments shortens
 * it, the Extract functions take a statement apart and NextToken splits an expression. Nothing is
 * kept between calls, so the position is the caller's affair. NextScriptBlock and NextToken move
 * nPos themselves, whereas the Extract functions report nUsed and leave the adding to the caller.
 * strError is written on refusal and not cleared on success.
 */
#include "engine/ScriptCompiler.h"

#include <cstring>

#include "engine/ScriptText.h"

using script::CharLength;
using script::IsBlank;

namespace {

const char kScriptStart[] = "脚本开始";
const char kScriptEnd[] = "脚本结束";

const char* const kReservedWords[] = {"并行", "整数", "小数", "句柄", "字符", "默认类型", "匹配完毕", "跳出", "{", "}"};
const char* const kPassThrough[] = {"解释器", "传入", "传出", "变量", "全局变量", "函数",
                                    "跳转",   "标记", "运算", "返回", "匹配"};
const char* const kTwoCharOperators[] = {"==", "&&", "||", ">=", "<=", "!="};

// strchr also matches the terminating zero, so a zero byte has to be ruled out first or it would
// pass as an operator.
bool IsOperatorChar(char c) { return c != 0 && std::strchr("+-*/%&|><", c) != nullptr; }

template <size_t N>
bool InList(const char* const (&list)[N], const std::string& s)
{
  for (const char* p : list) {
    if (s == p)
      return true;
  }
  return false;
}

CScriptValue Refuse(CScriptValue& strError, const char* pszText, const std::string& where)
{
  strError = std::string(pszText) + where;
  return CScriptValue();
}

}  // namespace

BOOL IsReservedWord(const std::string& s) { return InList(kReservedWords, s); }
BOOL IsPassThroughKeyword(const std::string& s) { return InList(kPassThrough, s); }

BOOL IsOperatorToken(const std::string& s)
{
  if (s.size() == 1)
    return IsOperatorChar(s[0]);
  return InList(kTwoCharOperators, s);
}

// nPos is written only after both marks and the ';' are found, so a failed search leaves it where
// it was.
CScriptValue NextScriptBlock(const CScriptValue& text, int& nPos)
{
  const std::string& s = text.Text();
  const int nStart = script::FindText(s, kScriptStart, nPos);
  if (nStart < 0)
    return CScriptValue();
  const int nEnd = script::FindText(s, kScriptEnd, nStart + (int)std::strlen(kScriptStart));
  if (nEnd < 0)
    return CScriptValue();
  const size_t nSemi = s.find(';', (size_t)nEnd + std::strlen(kScriptEnd));
  if (nSemi == std::string::npos)
    return CScriptValue();
  nPos = (int)nSemi + 1;
  return CScriptValue(s.substr((size_t)nStart, nSemi + 1 - (size_t)nStart));
}

void StripComments(CScriptValue& block)
{
  std::string s = block.Text();
  for (int i = script::FindText(s, "//", 0); i >= 0; i = script::FindText(s, "//", i)) {
    const size_t nLineEnd = s.find('\n', (size_t)i + 2);
    // The line feed goes too, so "a;//x\nb;" becomes "a;b;". The next search starts at i again
    // because the following text has moved there.
    s.erase((size_t)i, nLineEnd == std::string::npos ? std::string::npos : nLineEnd + 1 - (size_t)i);
  }
  // Type and flag are read before the text is assigned and put back afterwards, so the block keeps
  // both.
  const BYTE nType = block.GetType(), nFlag = block.GetFlag();
  block = s;
  block.SetType(nType, nFlag);
}

CScriptValue ExtractScriptName(const CScriptValue& text, int nPos, int& nUsed, CScriptValue& strError)
{
  const std::string& s = text.Text();
  const int n = (int)s.size();
  int i = nPos;
  while (i < n && IsBlank(s[i]))
    ++i;
  int j = i;
  while (j < n && s[j] != 0 && !IsBlank(s[j]) && !std::strchr("(),;=", s[j]))
    j += CharLength(s, j);
  // Leading blanks count as used, and the value is set before the checks, so it holds for a
  // refused name as well: " ab(x)" gives "ab" and 3.
  nUsed = j - nPos;
  if (j - i > 32)
    return Refuse(strError, "函数名超长:", s.substr((size_t)i));
  if (j == i)
    return Refuse(strError, "脚本名为空!", "");
  return CScriptValue(s.substr((size_t)i, (size_t)(j - i)));
}

CScriptValue ExtractCondition(const CScriptValue& text, int nPos, int& nUsed, CScriptValue& strError)
{
  const std::string& s = text.Text();
  const int nOpen = script::FindOutside(s, '(', nPos);
  const int nClose = nOpen < 0 ? -1 : script::FindClosingParen(s, nOpen);
  if (nClose < 0) {
    nUsed = 0;
    return Refuse(strError, "语句格式错误:", s.substr((size_t)nPos));
  }
  nUsed = nClose + 1 - nPos;
  // An overlong condition still reports nUsed through its ')', while a missing parenthesis reports
  // 0. The result is an empty text, so strError tells it from "()".
  if (nClose - nOpen - 1 > 1024) {
    strError = std::string("条件超长:") + s.substr((size_t)nPos);
    return CScriptValue("");
  }
  return CScriptValue(s.substr((size_t)nOpen + 1, (size_t)(nClose - nOpen - 1)));
}

CScriptValue ExtractLeftSide(const CScriptValue& text, int nPos, int& nUsed, CScriptValue& strError)
{
  const std::string& s = text.Text();
  const int nRel = FindAssignment(s.substr((size_t)nPos));
  if (nRel < 0) {
    nUsed = 0;
    return Refuse(strError, "语句格式错误:", s.substr((size_t)nPos));
  }
  // nRel counts from nPos and the '=' is taken too: "a = 1" gives nRel 2, nUsed 3 and the left
  // side "a".
  nUsed = nRel + 1;
  const std::string left = script::RemoveBlanks(s.substr((size_t)nPos, (size_t)nRel));
  if (left.size() > 256)
    return Refuse(strError, "前缀超长:", s.substr((size_t)nPos));
  if (left.empty())
    return Refuse(strError, "语句格式错误:", s.substr((size_t)nPos));
  return CScriptValue(left);
}

CScriptValue ExtractRightSide(const CScriptValue& text, int nPos, int& nUsed, CScriptValue& strError)
{
  const std::string& s = text.Text();
  int nEnd = script::FindOutside(s, ';', nPos);
  // A last statement without ';' runs to the end of the text, and nUsed then has no semicolon to
  // add.
  if (nEnd < 0)
    nEnd = (int)s.size();
  nUsed = (nEnd < (int)s.size() ? nEnd + 1 : nEnd) - nPos;
  const std::string right = script::RemoveBlanks(s.substr((size_t)nPos, (size_t)(nEnd - nPos)));
  if (right.size() > 1024) {
    strError = std::string("后缀超长:") + s.substr((size_t)nPos);
    return CScriptValue("");
  }
  return CScriptValue(right);
}

CScriptValue ExtractKeyword(const CScriptValue& text, int nPos, int& nUsed)
{
  const std::string& s = text.Text();
  const int n = (int)s.size();
  int i = nPos;
  while (i < n && IsBlank(s[i]))
    ++i;
  if (i >= n || s[i] == 0) {
    nUsed = i - nPos;
    return CScriptValue();
  }
  if (s[i] == '{' || s[i] == '}') {
    nUsed = i + 1 - nPos;
    return CScriptValue(s.substr((size_t)i, 1));
  }
  int j = i;
  while (j < n && s[j] != 0 && !IsBlank(s[j]) && s[j] != ';' && s[j] != '(' && s[j] != '{')
    j += CharLength(s, j);
  const int nWordEnd = j;
  // One space or ';' after the word is swallowed, but '(' and '{' stay for the next read: "匹配(a)"
  // leaves "(a)", which ExtractCondition can take.
  if (j < n && (s[j] == ' ' || s[j] == ';'))
    ++j;
  nUsed = j - nPos;
  if (nWordEnd - i > 16)
    return CScriptValue();
  return CScriptValue(s.substr((size_t)i, (size_t)(nWordEnd - i)));
}

CScriptValue NextToken(const CScriptValue& text, int& nPos, int& nKind)
{
  const std::string& s = text.Text();
  const int n = (int)s.size();
  while (nPos < n && IsBlank(s[nPos]))
    ++nPos;
  if (nPos >= n || s[nPos] == 0) {
    nKind = TOKEN_END;
    return CScriptValue();
  }
  // Pairs are tried first, since ">=" would otherwise split into '>' and a bad '='.
  if (nPos + 1 < n && InList(kTwoCharOperators, s.substr((size_t)nPos, 2))) {
    nKind = TOKEN_OPERATOR;
    nPos += 2;
    return CScriptValue(s.substr((size_t)nPos - 2, 2));
  }
  const char c = s[nPos];
  if (IsOperatorChar(c)) {
    nKind = TOKEN_OPERATOR;
    return CScriptValue(s.substr((size_t)nPos++, 1));
  }
  if (c == ';' || c == '(' || c == ')' || c == ',') {
    nKind = TOKEN_PUNCTUATION;
    return CScriptValue(s.substr((size_t)nPos++, 1));
  }
  if (c == '=' || c == '!') {
    // No operator starts with these alone; reading on would take nothing.
    nKind = TOKEN_BAD;
    return CScriptValue(s.substr((size_t)nPos++, 1));
  }
  // Blanks, operators and punctuation were dealt with above, so this loop takes at least one
  // character and the scan cannot stand still.
  int j = nPos;
  bool bInside = false;
  while (j < n) {
    const char d = s[j];
    if (d == '"')
      bInside = !bInside;
    else if (!bInside && (d == 0 || IsOperatorChar(d) || IsBlank(d) || std::strchr("=!();,", d)))
      break;
    j += CharLength(s, j);
  }
  const std::string token = s.substr((size_t)nPos, (size_t)(j - nPos));
  nPos = j;
  if (IsReservedWord(token)) {
    nKind = TOKEN_PUNCTUATION;
    return CScriptValue(token);
  }
  int k = j;
  while (k < n && IsBlank(s[k]))
    ++k;
  // A name followed by '(' is a call: nKind becomes its parameter count and nPos stops just inside
  // the parenthesis, so the arguments follow as tokens of their own. "f(a,b)" gives "f", kind 2
  // and nPos 2; that kind equals TOKEN_OPERATOR, so the text has to tell the two apart.
  if (k < n && s[k] == '(') {
    const int nClose = script::FindClosingParen(s, k);
    const std::string inner = nClose < 0 ? s.substr((size_t)k + 1) : s.substr((size_t)k + 1, (size_t)(nClose - k - 1));
    nKind = CountParameters(CScriptValue(inner));
    nPos = k + 1;
    return CScriptValue(token);
  }
  nKind = TOKEN_OPERAND;
  return CScriptValue(token);
}

// The tail adds one only if it holds more than blanks and "();,": "a,b" gives 2, "a," gives 1, an
// empty text 0, and "f(x,y),z" gives 2 because the inner comma lies at depth 1.
int CountParameters(const CScriptValue& text)
{
  const std::string& s = text.Text();
  int nCommas = 0, nDepth = 0, nAfterLast = 0;
  bool bInside = false;
  for (int i = 0; i < (int)s.size(); i += CharLength(s, i)) {
    const char c = s[i];
    if (c == '"')
      bInside = !bInside;
    else if (!bInside && c == '(')
      ++nDepth;
    else if (!bInside && c == ')')
      --nDepth;
    else if (!bInside && nDepth == 0 && c == ',') {
      ++nCommas;
      nAfterLast = i + 1;
    }
  }
  for (int i = nAfterLast; i < (int)s.size(); ++i) {
    if (!IsBlank(s[i]) && !std::strchr("();,", s[i]))
      return nCommas + 1;
  }
  return nCommas;
}

int FindAssignment(const std::string& s)
{
  bool bInside = false;
  const int n = (int)s.size();
  for (int i = 0; i < n; i += CharLength(s, i)) {
    const char c = s[i];
    if (c == '"') {
      bInside = !bInside;
    } else if (!bInside && c == '=') {
      // Both neighbours matter: in "a==b" the first '=' is rejected by the one after it, the
      // second by the one before it.
      const bool bAfterComparison = i > 0 && s[i - 1] != 0 && std::strchr("=<>!", s[i - 1]) != nullptr;
      const bool bBeforeEqual = i + 1 < n && s[i + 1] == '=';
      if (!bAfterComparison && !bBeforeEqual)
        return i;
    }
  }
  return -1;
}
