#include "widgets/CChatRichEdit.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "net/OskUtil.h"
#include "widgets/CImageDataObject.h"
#include "widgets/CRichEditModule.h"

namespace {

constexpr DWORD kSegmentMask =
    CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_LINK | CFM_UNDERLINE | CFM_ITALIC | CFM_BOLD;
static_assert(kSegmentMask == 0xE8000027);
// Bold, italic, underline, link and automatic colour off.
constexpr DWORD kSegmentEffects = 0xBFFFFFD8;
constexpr LONG kDefaultHeight = 180;
constexpr char kDefaultFace[] = "宋体";

// Where the key counts in the tag: its first occurrence, and only when it follows ' ', ',' or
// '<'. NULL when it does not count. The answer points at the key's value.
LPCSTR FindKey(LPCSTR tag, LPCSTR key)
{
  LPCSTR at = strstr(tag, key);
  if (!at || at == tag)
    return nullptr;
  char before = at[-1];
  if (before != ' ' && before != ',' && before != '<')
    return nullptr;
  return at + 2;
}

// The decimal number at the start of text (blanks and a sign first), read as far as its digits
// go; a value beyond the 32-bit range saturates.
LONG ReadNumber(LPCSTR text, size_t limit = SIZE_MAX)
{
  size_t i = 0;
  while (i < limit && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < limit && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  long long value = 0;
  for (; i < limit && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > (long long)INT_MAX + 1)
      value = (long long)INT_MAX + 1;
  }
  if (negative)
    value = -value;
  if (value > INT_MAX)
    value = INT_MAX;
  return LONG(value);
}

// The text value of a key: up to the first ',' after the key, else up to the tag's '>'.
CString ReadText(LPCSTR key, LPCSTR value)
{
  LPCSTR end = strchr(key, ',');
  if (!end)
    end = strchr(key, '>');
  if (!end || end < value)
    return CString();
  return CString(value, int(end - value));
}

}  // namespace

CChatRichEdit::~CChatRichEdit() = default;

void CChatRichEdit::SetAutoUrlDetect(BOOL bEnable) { SendMessage(EM_AUTOURLDETECT, (WPARAM)bEnable, 0); }

BOOL CChatRichEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  if (!LoadRichEdit())
    return FALSE;
  return CWnd::Create(RICHEDIT_CLASSA, NULL, dwStyle, rect, pParentWnd, nID);
}

void CChatRichEdit::SetDefaultFont()
{
  m_fontDefault.DeleteObject();
  m_fontDefault.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_STROKE_PRECIS,
                           CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, kDefaultFace);
  SendMessage(WM_SETFONT, (WPARAM)(HFONT)m_fontDefault, TRUE);
}

void CChatRichEdit::AppendMarkup(LPCSTR text)
{
  if (!text)
    return;
  // 1. Lines before.
  int linesBefore = GetLineCount();

  // 2. Each '<' begins a segment that runs to the next '<' or the end.
  LPCSTR start = text;
  while (*start) {
    LPCSTR next = strchr(start + 1, '<');
    int length = next ? int(next - start) : int(strlen(start));
    AppendSegment(start, length);
    start += length;
  }

  // 3. Show the end: the 9x family scrolls by the lines added, the NT family to the bottom.
  int linesAfter = GetLineCount();
  DWORD flags = OSF_NT4;
  GetOsFlags(&flags);
  if (flags < OSF_NT4)
    LineScroll(linesAfter - linesBefore);
  else
    SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
}

void CChatRichEdit::AppendSegment(LPCSTR segment, int length)
{
  // 1.
  if (length <= 0)
    return;
  CString piece(segment, length);
  LPCSTR whole = piece;

  // 2. The control's default format with every markup attribute switched off.
  ChatFormat format;
  memset(&format, 0, sizeof format);
  format.cf.cbSize = sizeof format.cf;
  GetDefaultCharFormat(format.cf);
  format.cf.dwMask = kSegmentMask;
  format.cf.dwEffects = kSegmentEffects;
  format.cf.bCharSet = GB2312_CHARSET;

  // 3. A complete tag sets the format (and may insert an emoticon before the text).
  LPCSTR textStart = whole;
  LPCSTR close = whole[0] == '<' ? strchr(whole, '>') : nullptr;
  if (close) {
    CString tag(whole, int(close - whole) + 1);
    ParseFormatTag(tag, format);
    textStart = close + 1;
  }

  // 4. Insert the text at the end.
  SetSel(-1, -1);
  CHARRANGE range{};
  GetSel(range);
  ReplaceSel(textStart, FALSE);

  // 5. Remember a link by its displayed text.
  if (format.cf.dwEffects & CFE_LINK)
    m_mapLinks.SetAt(textStart, format);

  // 6. Format the new text.
  SetSel(range.cpMin, -1);
  SetSelectionCharFormat(format.cf);
  SendMessage(EM_HIDESELECTION, TRUE, 0);
}

void CChatRichEdit::ParseFormatTag(LPCSTR tag, ChatFormat& format)
{
  LPCSTR value = FindKey(tag, CHAT_KEY_SIZE);
  LONG height = value ? ReadNumber(value) : kDefaultHeight;
  if (value && height > m_nMaxFontHeight)
    height = m_nMaxFontHeight;
  format.cf.yHeight = height;

  value = FindKey(tag, CHAT_KEY_COLOR);
  format.cf.crTextColor = value ? COLORREF(ReadNumber(value)) : 0;

  value = FindKey(tag, CHAT_KEY_FACE);
  lstrcpyn(format.cf.szFaceName, value ? (LPCSTR)ReadText(value - 2, value) : kDefaultFace,
           sizeof format.cf.szFaceName);

  value = FindKey(tag, CHAT_KEY_LINK);
  lstrcpyn(format.szLink, value ? (LPCSTR)ReadText(value - 2, value) : "", sizeof format.szLink);

  value = FindKey(tag, CHAT_KEY_EFFECTS);
  format.nPlayerLink = 0;
  if (value) {
    CString letters = ReadText(value - 2, value);
    if (letters.Find('u', 0) >= 0)
      format.cf.dwEffects |= CFE_UNDERLINE;
    if (letters.Find('b', 0) >= 0)
      format.cf.dwEffects |= CFE_BOLD;
    if (letters.Find('i', 0) >= 0)
      format.cf.dwEffects |= CFE_ITALIC;
    if (letters.Find('l', 0) >= 0 && m_bLinksEnabled)
      format.cf.dwEffects |= CFE_LINK;
    if (letters.Find('p', 0) >= 0)
      format.nPlayerLink = 1;
  }

  // The picture goes in now, so that it stands before the segment's text.
  value = FindKey(tag, CHAT_KEY_EMOTICON);
  if (value) {
    size_t available = strnlen(value, 3);
    InsertEmoticon(ReadNumber(value, available));
  }
}

void CChatRichEdit::InsertEmoticon(int n)
{
  char name[MAX_PATH];
  int written = snprintf(name, sizeof name, "%s%d.bmp", (LPCSTR)m_strEmoticonPrefix, n);
  if (written < 0 || written >= int(sizeof name))
    return;  // a cut name would name another file
  if (!PathExists(name, FALSE))
    return;
  HBITMAP bitmap = (HBITMAP)LoadImage(NULL, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (!bitmap)
    return;
  SetSel(-1, -1);
  IRichEditOle* ole = GetIRichEditOle();
  if (!ole) {
    DeleteObject(bitmap);
    return;
  }
  InsertBitmapObject(ole, bitmap);
  ole->Release();
}

CString CChatRichEdit::LookupLink(LPCSTR text, int& playerLink) const
{
  ChatFormat format;
  if (!text || !m_mapLinks.Lookup(text, format))
    return CString();
  playerLink = format.nPlayerLink;
  return CString(format.szLink);
}
