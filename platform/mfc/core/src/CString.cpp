/*
 * Implements a byte string that knows GBK double-byte characters. m_pchData points at the text,
 * and a header just before it holds the length and the capacity; empty strings can share g_empty
 * instead of owning a block. Changes go through reserve, set_length, assign and append, which keep
 * the length and the closing NUL in step. Lengths and indexes count bytes, while searches and
 * trims step by whole characters from the start, because a byte's role cannot be told from the
 * middle of the text.
 */
#include "afx/CString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "afx/debug.h"
#include "plat/afx_resources.h"
#include "plat/mbcs.h"

namespace {

// The empty string that every new CString points at; it is never written.
struct {
  // These fields must keep the layout of Header, since GetLength reads the length through header()
  // for the shared empty string too.
  int nDataLength = 0;
  int nAllocLength = 0;
  char data[4] = {0, 0, 0, 0};
} g_empty;

plat::StringResourceLoader g_loader = nullptr;

inline bool lead_at(const char* s, int i, int length)
{
  // A lead byte at the very end has no partner and counts as a single byte, so no step runs past
  // the text.
  return plat::is_gbk_lead(static_cast<unsigned char>(s[i])) && i + 1 < length;
}

inline int step_at(const char* s, int i, int length) { return lead_at(s, i, length) ? 2 : 1; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Whether the character starting at text[i] (of the given byte length) is in the set, comparing
// double-byte characters whole.
bool char_in_set(const char* set, const char* ch, int n)
{
  for (const char* p = set; *p;) {
    int m = plat::gbk_char_length(p);
    // Equal lengths are required, so a single byte cannot match half of a double-byte character.
    // The set itself must not be NULL.
    if (m == n && memcmp(p, ch, n) == 0)
      return true;
    p += m;
  }
  return false;
}

// Only ASCII letters change; bytes from 0x80 up, GBK lead bytes among them, pass through whatever
// the locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

}  // namespace

namespace plat {
// Passing nullptr makes LoadString fail from then on.
void set_string_resource_loader(StringResourceLoader loader) { g_loader = loader; }
StringResourceLoader string_resource_loader() { return g_loader; }
}  // namespace plat

CString::CString() : m_pchData(g_empty.data) {}

CString::CString(const CString& other) : m_pchData(g_empty.data) { assign(other.m_pchData, other.GetLength()); }

// Takes over the block without copying and leaves the source as a valid empty string.
CString::CString(CString&& other) noexcept : m_pchData(other.m_pchData) { other.m_pchData = g_empty.data; }

CString::CString(LPCSTR psz) : m_pchData(g_empty.data)
{
  if (psz)
    assign(psz, int(strlen(psz)));
}

CString::CString(LPCSTR pch, int nLength) : m_pchData(g_empty.data)
{
  // The caller must supply nLength readable bytes; a NUL among them is copied like any other byte.
  if (pch && nLength > 0)
    assign(pch, nLength);
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

CString::CString(char ch, int nRepeat) : m_pchData(g_empty.data)
{
  if (nRepeat > 0) {
    reserve(nRepeat);
    memset(m_pchData, ch, nRepeat);
    set_length(nRepeat);
  }
}

CString::~CString()
{
  if (!is_shared_empty())
    free(header());
}

// Tells whether the block may be written and freed, not whether the text is empty: an owned block
// can also have length 0, for example after trimming.
bool CString::is_shared_empty() const { return m_pchData == g_empty.data; }

void CString::reserve(int nLength)
{
  ASSERT(nLength >= 0);
  // The shared empty string never passes this test, so even a request for 0 bytes gives it a block
  // of its own. GetBuffer relies on that.
  if (!is_shared_empty() && header()->nAllocLength >= nLength)
    return;
  int old_length = GetLength();
  int alloc = nLength;
  if (!is_shared_empty()) {
    // Growing by half keeps repeated appends cheap: a block of 100 that needs 101 gets 150. A
    // first block is sized exactly.
    int grown = header()->nAllocLength + header()->nAllocLength / 2;
    if (grown > alloc)
      alloc = grown;
  }
  auto* h = static_cast<Header*>(malloc(sizeof(Header) + size_t(alloc) + 1));
  if (!h)
    abort();
  h->nAllocLength = alloc;
  h->nDataLength = old_length;
  // The old block is freed only after its text and NUL are copied. Pointers into it are invalid
  // afterwards.
  memcpy(h->data(), m_pchData, size_t(old_length) + 1);
  if (!is_shared_empty())
    free(header());
  m_pchData = h->data();
}

void CString::set_length(int nLength)
{
  // The shared empty string must never be written. For an owned block the caller has to make sure
  // that nLength fits the capacity.
  if (is_shared_empty()) {
    ASSERT(nLength == 0);
    return;
  }
  header()->nDataLength = nLength;
  m_pchData[nLength] = 0;
}

void CString::assign(const char* pch, int nLength)
{
  if (nLength <= 0) {
    Empty();
    return;
  }
  // The source may lie inside this string.
  if (pch >= m_pchData && pch <= m_pchData + GetLength()) {
    // Copying first keeps the source alive, since the steps below could free or overwrite it.
    CString copy(pch, nLength);
    *this = static_cast<CString&&>(copy);
    return;
  }
  if (is_shared_empty() || header()->nAllocLength < nLength) {
    // Dropping the old text first spares reserve from copying bytes that are about to be replaced.
    Empty();
    reserve(nLength);
  }
  memcpy(m_pchData, pch, size_t(nLength));
  set_length(nLength);
}

void CString::append(const char* pch, int nLength)
{
  if (nLength <= 0)
    return;
  int old = GetLength();
  if (pch >= m_pchData && pch <= m_pchData + old) {
    // In s += s the source is this very block, which reserve may free, so a separate copy is
    // appended.
    CString copy(pch, nLength);
    append(copy.m_pchData, nLength);
    return;
  }
  reserve(old + nLength);
  memcpy(m_pchData + old, pch, size_t(nLength));
  set_length(old + nLength);
}

CString& CString::operator=(const CString& other)
{
  if (this != &other)
    assign(other.m_pchData, other.GetLength());
  return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
  if (this != &other) {
    if (!is_shared_empty())
      free(header());
    m_pchData = other.m_pchData;
    other.m_pchData = g_empty.data;
  }
  return *this;
}

CString& CString::operator=(LPCSTR psz)
{
  // NULL is taken as empty text.
  assign(psz ? psz : "", psz ? int(strlen(psz)) : 0);
  return *this;
}

CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }

CString& CString::operator=(char ch)
{
  assign(&ch, 1);
  return *this;
}

CString& CString::operator+=(const CString& other)
{
  append(other.m_pchData, other.GetLength());
  return *this;
}

CString& CString::operator+=(LPCSTR psz)
{
  if (psz)
    append(psz, int(strlen(psz)));
  return *this;
}

CString& CString::operator+=(char ch)
{
  append(&ch, 1);
  return *this;
}

int CString::GetLength() const { return header()->nDataLength; }

void CString::Empty()
{
  if (!is_shared_empty())
    free(header());
  m_pchData = g_empty.data;
}

char CString::GetAt(int nIndex) const
{
  // The index may equal the length, which reads the closing NUL; SetAt does not allow that place.
  ASSERT(nIndex >= 0 && nIndex <= GetLength());
  return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
  ASSERT(nIndex >= 0 && nIndex < GetLength());
  // The range is tested again at run time, which also keeps the shared empty string from being
  // written.
  if (nIndex >= 0 && nIndex < GetLength())
    m_pchData[nIndex] = ch;
}

int CString::Compare(LPCTSTR psz) const { return strcmp(m_pchData, psz ? psz : ""); }

int CString::CompareNoCase(LPCTSTR psz) const
{
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_pchData);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
  for (;;) {
    // Inside a double-byte character the trail bytes compare as they are.
    if (plat::is_gbk_lead(*a) && a[1] && *a == *b) {
      // A trail byte can have the value of an ASCII letter, so folding its case would make two
      // different characters equal.
      if (a[1] != b[1])
        return a[1] < b[1] ? -1 : 1;
      a += 2;
      b += 2;
      continue;
    }
    unsigned char ca = static_cast<unsigned char>(ascii_lower(char(*a)));
    unsigned char cb = static_cast<unsigned char>(ascii_lower(char(*b)));
    if (ca != cb)
      return ca < cb ? -1 : 1;
    if (!ca)
      return 0;
    ++a;
    ++b;
  }
}

// A negative start yields a count that is too large, which the other overload cuts back to the
// whole text.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

CString CString::Mid(int nFirst, int nCount) const
{
  int length = GetLength();
  if (nFirst < 0)
    nFirst = 0;
  if (nCount < 0)
    nCount = 0;
  if (nFirst > length)
    nFirst = length;
  if (nCount > length - nFirst)
    nCount = length - nFirst;
  // A start inside a character moves past it; an end inside a character leaves it out.
  int start = plat::gbk_floor_boundary(m_pchData, length, nFirst);
  // Take 'a', the pair D6 D0 and 'b'. Mid(2, 2) starts inside the pair: the floor is 1, the step
  // moves the start to 3, and the result is "b". Mid(0, 2) ends inside it, so the end falls back
  // to 1 and gives "a".
  if (start < nFirst)
    start += step_at(m_pchData, start, length);
  int end = plat::gbk_floor_boundary(m_pchData, length, nFirst + nCount);
  if (end <= start)
    return CString();
  return CString(m_pchData + start, end - start);
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const
{
  int length = GetLength();
  if (nCount < 0)
    nCount = 0;
  if (nCount > length)
    nCount = length;
  // If the cut falls inside a double-byte character, Mid drops that character and the result is
  // shorter than asked.
  return Mid(length - nCount, nCount);
}

// Returns the longest start of the text made up only of characters from the set.
CString CString::SpanIncluding(LPCTSTR pszCharSet) const
{
  int length = GetLength();
  int i = 0;
  while (i < length) {
    int n = step_at(m_pchData, i, length);
    if (!char_in_set(pszCharSet, m_pchData + i, n))
      break;
    i += n;
  }
  return Left(i);
}

CString CString::SpanExcluding(LPCTSTR pszCharSet) const
{
  int length = GetLength();
  int i = 0;
  while (i < length) {
    int n = step_at(m_pchData, i, length);
    if (char_in_set(pszCharSet, m_pchData + i, n))
      break;
    i += n;
  }
  return Left(i);
}

void CString::MakeUpper()
{
  int length = GetLength();
  // The step skips trail bytes, whose values may look like letters. Lead bytes do reach
  // ascii_upper but come back unchanged, so the step still sees them as leads.
  for (int i = 0; i < length; i += step_at(m_pchData, i, length))
    m_pchData[i] = ascii_upper(m_pchData[i]);
}

void CString::MakeLower()
{
  int length = GetLength();
  for (int i = 0; i < length; i += step_at(m_pchData, i, length))
    m_pchData[i] = ascii_lower(m_pchData[i]);
}

void CString::MakeReverse()
{
  // Reverses characters, keeping each double-byte character's bytes in order.
  int length = GetLength();
  if (length < 2)
    return;
  CString copy(*this);
  // Fills the text from its end while reading the copy from its start. 'a' followed by D6 D0 puts
  // 'a' at 2 and the pair at 0.
  int out = length;
  for (int i = 0; i < length;) {
    int n = step_at(copy.m_pchData, i, length);
    out -= n;
    memcpy(m_pchData + out, copy.m_pchData + i, size_t(n));
    i += n;
  }
}

void CString::TrimLeft()
{
  int length = GetLength();
  int i = 0;
  // None of these blanks can be a lead byte, so single steps are enough here.
  while (i < length && is_space(m_pchData[i]))
    ++i;
  Delete(0, i);
}

void CString::TrimLeft(char chTarget)
{
  int length = GetLength();
  int i = 0;
  // Stops at a double-byte character, so its lead byte is never taken for the target.
  while (i < length && !lead_at(m_pchData, i, length) && m_pchData[i] == chTarget)
    ++i;
  Delete(0, i);
}

void CString::TrimLeft(LPCTSTR pszTargets)
{
  if (!pszTargets)
    return;
  int length = GetLength();
  int i = 0;
  while (i < length) {
    int n = step_at(m_pchData, i, length);
    if (!char_in_set(pszTargets, m_pchData + i, n))
      break;
    i += n;
  }
  Delete(0, i);
}

void CString::TrimRight()
{
  // Scans forward, so that a trail byte is never mistaken for a trimmable character.
  int length = GetLength();
  int keep = 0;
  for (int i = 0; i < length;) {
    int n = step_at(m_pchData, i, length);
    // keep is the end of the last character that must stay. For "ab" and two blanks it ends at 2;
    // for blanks alone it stays 0 and the text becomes empty.
    if (n == 2 || !is_space(m_pchData[i]))
      keep = i + n;
    i += n;
  }
  if (keep < length)
    set_length(keep);
}

void CString::TrimRight(char chTarget)
{
  int length = GetLength();
  int keep = 0;
  for (int i = 0; i < length;) {
    int n = step_at(m_pchData, i, length);
    if (n == 2 || m_pchData[i] != chTarget)
      keep = i + n;
    i += n;
  }
  if (keep < length)
    set_length(keep);
}

void CString::TrimRight(LPCTSTR pszTargets)
{
  if (!pszTargets)
    return;
  int length = GetLength();
  int keep = 0;
  for (int i = 0; i < length;) {
    int n = step_at(m_pchData, i, length);
    // Here a double-byte character can be trimmed too, if the set contains it.
    if (!char_in_set(pszTargets, m_pchData + i, n))
      keep = i + n;
    i += n;
  }
  if (keep < length)
    set_length(keep);
}

int CString::Replace(char chOld, char chNew)
{
  if (chOld == chNew)
    return 0;
  int count = 0;
  int length = GetLength();
  for (int i = 0; i < length;) {
    int n = step_at(m_pchData, i, length);
    // Only single-byte characters are replaced, in place, so the length does not change.
    if (n == 1 && m_pchData[i] == chOld) {
      m_pchData[i] = chNew;
      ++count;
    }
    i += n;
  }
  return count;
}

int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew)
{
  int old_length = pszOld ? int(strlen(pszOld)) : 0;
  if (old_length == 0)
    return 0;
  int new_length = pszNew ? int(strlen(pszNew)) : 0;
  int length = GetLength();
  CString result;
  int count = 0;
  int copied = 0;
  for (int i = 0; i < length;) {
    // Matches begin only at character boundaries and do not overlap, and inserted text is not
    // searched again: replacing "aa" with "b" in "aaa" gives "ba". copied marks where the
    // unmatched text still to be carried over begins.
    if (i + old_length <= length && memcmp(m_pchData + i, pszOld, size_t(old_length)) == 0) {
      result.append(m_pchData + copied, i - copied);
      result.append(pszNew, new_length);
      i += old_length;
      copied = i;
      ++count;
      continue;
    }
    i += step_at(m_pchData, i, length);
  }
  // Without a match the string keeps its block untouched.
  if (count) {
    result.append(m_pchData + copied, length - copied);
    *this = static_cast<CString&&>(result);
  }
  return count;
}

int CString::Remove(char ch)
{
  int length = GetLength();
  int out = 0;
  int count = 0;
  for (int i = 0; i < length;) {
    int n = step_at(m_pchData, i, length);
    if (n == 1 && m_pchData[i] == ch) {
      ++count;
    } else {
      // Closes the gaps in place. out never gets ahead of i, but the two places of a double-byte
      // character may overlap, hence memmove.
      memmove(m_pchData + out, m_pchData + i, size_t(n));
      out += n;
    }
    i += n;
  }
  if (count)
    set_length(out);
  return count;
}

int CString::Insert(int nIndex, char ch) { return Insert(nIndex, CString(ch, 1)); }

int CString::Insert(int nIndex, LPCTSTR psz)
{
  int length = GetLength();
  if (nIndex < 0)
    nIndex = 0;
  if (nIndex > length)
    nIndex = length;
  int n = psz ? int(strlen(psz)) : 0;
  if (n) {
    // Building a separate result lets psz point into this string. The index is not moved to a
    // character boundary, so the caller must pass one.
    CString result(m_pchData, nIndex);
    result.append(psz, n);
    result.append(m_pchData + nIndex, length - nIndex);
    *this = static_cast<CString&&>(result);
  }
  return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
  int length = GetLength();
  if (nIndex < 0)
    nIndex = 0;
  if (nCount > 0 && nIndex < length) {
    // Too large a count deletes up to the end. Offsets are plain bytes, so a careless range can
    // split a double-byte character.
    if (nCount > length - nIndex)
      nCount = length - nIndex;
    memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, size_t(length - nIndex - nCount));
    set_length(length - nCount);
  }
  return GetLength();
}

int CString::Find(char ch, int nStart) const
{
  int length = GetLength();
  if (nStart < 0)
    nStart = 0;
  // The scan begins at 0 even for a later nStart, because only then is it known which bytes are
  // trail bytes.
  for (int i = 0; i < length;) {
    int n = step_at(m_pchData, i, length);
    if (i >= nStart && n == 1 && m_pchData[i] == ch)
      return i;
    i += n;
  }
  return -1;
}

int CString::Find(LPCTSTR pszSub, int nStart) const
{
  if (!pszSub)
    return -1;
  int length = GetLength();
  int sub_length = int(strlen(pszSub));
  if (nStart < 0)
    nStart = 0;
  if (nStart > length)
    return -1;
  for (int i = 0; i + sub_length <= length;) {
    // An empty search text matches at the first character boundary at or after nStart, so in "abc"
    // a start of 3 gives 3.
    if (i >= nStart && memcmp(m_pchData + i, pszSub, size_t(sub_length)) == 0)
      return i;
    if (i >= length)
      break;
    i += step_at(m_pchData, i, length);
  }
  return -1;
}

// Scans forward and remembers the last hit; going backward could mistake a trail byte for ch.
int CString::ReverseFind(char ch) const
{
  int length = GetLength();
  int found = -1;
  for (int i = 0; i < length;) {
    int n = step_at(m_pchData, i, length);
    if (n == 1 && m_pchData[i] == ch)
      found = i;
    i += n;
  }
  return found;
}

int CString::FindOneOf(LPCTSTR pszCharSet) const
{
  if (!pszCharSet)
    return -1;
  int length = GetLength();
  for (int i = 0; i < length;) {
    int n = step_at(m_pchData, i, length);
    if (char_in_set(pszCharSet, m_pchData + i, n))
      return i;
    i += n;
  }
  return -1;
}

void CString::Format(LPCTSTR pszFormat, ...)
{
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::FormatV(LPCTSTR pszFormat, va_list args)
{
  if (!pszFormat) {
    Empty();
    return;
  }
  va_list probe;
  // Measuring uses up an argument list, so the first pass runs on a copy and the real one stays
  // for the second pass.
  va_copy(probe, args);
  int n = vsnprintf(nullptr, 0, pszFormat, probe);
  va_end(probe);
  if (n <= 0) {
    Empty();
    return;
  }
  // Formatting into a separate string lets the arguments point at this string's own text.
  CString result;
  result.reserve(n);
  vsnprintf(result.m_pchData, size_t(n) + 1, pszFormat, args);
  result.set_length(n);
  *this = static_cast<CString&&>(result);
}

void CString::AppendFormat(LPCTSTR pszFormat, ...)
{
  // The piece is finished before this string changes, so its own text may be among the arguments.
  CString piece;
  va_list args;
  va_start(args, pszFormat);
  piece.FormatV(pszFormat, args);
  va_end(args);
  *this += piece;
}

BOOL CString::LoadString(UINT nID)
{
  // Clearing first means that a failed load leaves an empty string, not the old text.
  Empty();
  if (!g_loader)
    return FALSE;
  char buffer[1024];
  int n = g_loader(nID, buffer, int(sizeof buffer));
  if (n <= 0)
    return FALSE;
  // Keeps the count inside the buffer, so at most 1023 bytes are taken; strnlen then stops at an
  // earlier NUL.
  if (n >= int(sizeof buffer))
    n = int(sizeof buffer) - 1;
  assign(buffer, int(strnlen(buffer, size_t(n))));
  return TRUE;
}

// The recorded length does not follow what the caller writes, so ReleaseBuffer must be called
// after the text is changed. The pointer holds only until the block is replaced or freed.
LPTSTR CString::GetBuffer(int nMinBufLength)
{
  if (nMinBufLength < 0)
    nMinBufLength = 0;
  // Always leaves a block of our own, even for an empty text, so the caller may write to it.
  reserve(nMinBufLength > GetLength() ? nMinBufLength : GetLength());
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
  if (is_shared_empty())
    return;
  int alloc = header()->nAllocLength;
  // A negative length means: find the NUL. The search stops at the capacity, and the extra byte
  // allocated by reserve still has room for the terminator.
  if (nNewLength < 0)
    nNewLength = int(strnlen(m_pchData, size_t(alloc)));
  if (nNewLength > alloc)
    nNewLength = alloc;
  set_length(nNewLength);
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
  if (nNewLength < 0)
    nNewLength = 0;
  GetBuffer(nNewLength);
  // The length counts at once, but bytes beyond the old text have no defined value until the
  // caller fills them.
  set_length(nNewLength);
  return m_pchData;
}

void CString::FreeExtra()
{
  if (is_shared_empty() || header()->nAllocLength == GetLength())
    return;
  // A copy built from the shared empty string gets a block of the exact size. The move then frees
  // the larger one.
  CString copy(m_pchData, GetLength());
  *this = static_cast<CString&&>(copy);
}

CString operator+(const CString& a, const CString& b)
{
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, LPCTSTR b)
{
  CString r(a);
  r += b;
  return r;
}
CString operator+(LPCTSTR a, const CString& b)
{
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b)
{
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b)
{
  CString r(a, 1);
  r += b;
  return r;
}

namespace {
// NULL compares as empty text, so an empty CString equals a NULL pointer. The operators below
// accept NULL through this.
int cmp(LPCTSTR a, LPCTSTR b) { return strcmp(a ? a : "", b ? b : ""); }
}  // namespace

// Comparing lengths first settles many unequal pairs without reading the text.
bool operator==(const CString& a, const CString& b) { return a.GetLength() == b.GetLength() && cmp(a, b) == 0; }
bool operator==(const CString& a, LPCTSTR b) { return cmp(a, b) == 0; }
bool operator==(LPCTSTR a, const CString& b) { return cmp(a, b) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, LPCTSTR b) { return cmp(a, b) != 0; }
bool operator!=(LPCTSTR a, const CString& b) { return cmp(a, b) != 0; }
// Order goes by unsigned byte value and is case-sensitive, so double-byte characters sort after
// ASCII.
bool operator<(const CString& a, const CString& b) { return cmp(a, b) < 0; }
bool operator<(const CString& a, LPCTSTR b) { return cmp(a, b) < 0; }
bool operator<(LPCTSTR a, const CString& b) { return cmp(a, b) < 0; }
bool operator>(const CString& a, const CString& b) { return cmp(a, b) > 0; }
bool operator>(const CString& a, LPCTSTR b) { return cmp(a, b) > 0; }
bool operator>(LPCTSTR a, const CString& b) { return cmp(a, b) > 0; }
bool operator<=(const CString& a, const CString& b) { return cmp(a, b) <= 0; }
bool operator<=(const CString& a, LPCTSTR b) { return cmp(a, b) <= 0; }
bool operator<=(LPCTSTR a, const CString& b) { return cmp(a, b) <= 0; }
bool operator>=(const CString& a, const CString& b) { return cmp(a, b) >= 0; }
bool operator>=(const CString& a, LPCTSTR b) { return cmp(a, b) >= 0; }
bool operator>=(LPCTSTR a, const CString& b) { return cmp(a, b) >= 0; }
