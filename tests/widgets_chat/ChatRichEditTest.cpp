// The chat text control on the headless display: markup segments keep their formats (read back
// over each run's range), malformed tags fall back to the defaults, links are remembered by
// their text, emoticon pictures stand before their text, and appends scroll to the end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "plat/path.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "widgets/CChatRichEdit.h"
#include "widgets/CImageDataObject.h"
#include "widgets/CRichEditModule.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

// Formats are compared on these four effects only; other bits the control may report are masked
// out.
constexpr DWORD kShownEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK;
constexpr LONG kDefault = -1;  // expect the control's default value

// One stretch of expected text and the format the control must report over the whole of it. A
// paragraph end is written as "\r\n" here, though the control keeps it as one character.
struct Span {
  const char* text;
  LONG height;       // kDefault: the control's default height
  COLORREF colour;   // kDefault: the control's default colour
  const char* face;  // nullptr: the control's default face
  DWORD effects;     // of kShownEffects
};

// Positions of a GBK text in the control: a double-byte character and a paragraph end are one.
LONG positions(const char* text)
{
  LONG count = 0;
  // The p[1] tests stop a lone lead byte or '\r' at the end from stepping over the terminator. In
  // GBK "欢迎\r\n" is six bytes and counts as 3 positions.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++count) {
    if (*p >= 0x81 && p[1])
      p += 2;
    else if (*p == '\r' && p[1] == '\n')
      p += 2;
    else
      ++p;
  }
  return count;
}

// A 24-bit bottom-up .bmp file of one colour.
void write_bmp(const std::string& path, int width, int height, BYTE r, BYTE g, BYTE b)
{
  // Rows of a .bmp are padded to a multiple of four bytes: a width of 7 needs 21 bytes and gets
  // 24.
  int stride = (width * 3 + 3) & ~3;
  // 54 is the 14-byte file header plus the 40-byte info header. Fields not written below stay 0,
  // which for the compression field means plain pixels.
  std::vector<unsigned char> file(54 + size_t(stride) * height, 0);
  // The fields go in through memcpy because the 14-byte file header leaves the 32-bit ones after
  // it off their natural alignment.
  auto put32 = [&](size_t at, uint32_t v) { memcpy(&file[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { memcpy(&file[at], &v, 2); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, uint32_t(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  put16(26, 1);
  put16(28, 24);
  // A positive height means the bottom row comes first, which makes no difference with a single
  // colour. Each pixel is stored as blue, green, red.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
      file[at] = b;
      file[at + 1] = g;
      file[at + 2] = r;
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

// Gives each test a new parent window and an empty chat control, and reads the control's default
// format back so that expectations marked kDefault follow the control instead of fixed numbers.
class ChatRichEdit : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, NULL, NULL));
    // The chat pane's order of calls.
    ASSERT_TRUE(m_chat.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, CRect(0, 0, 300, 120),
                              &m_parent, 1001));
    m_chat.SetReadOnly(TRUE);
    m_chat.SetMaxFontHeight(2000);
    m_chat.SetDefaultFont();
    m_chat.EnableLinks(TRUE);
    m_chat.SetEventMask(ENM_LINK);
    m_chat.SetAutoUrlDetect(TRUE);
    m_default.cbSize = sizeof m_default;
    // Read after SetDefaultFont, so m_default holds what that call chose.
    m_chat.GetDefaultCharFormat(m_default);
  }
  void TearDown() override
  {
    m_chat.DestroyWindow();
    m_parent.DestroyWindow();
  }
  // The range should lie within one run, since a selection of mixed formats has no single answer.
  // The selection stays on the range afterwards.
  CHARFORMAT format_of(LONG from, LONG to)
  {
    m_chat.SetSel(from, to);
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    m_chat.GetSelectionCharFormat(cf);
    return cf;
  }
  // An end of -1 reads up to the end of the text.
  std::string text_of(LONG from, LONG to)
  {
    CString text;
    m_chat.GetTextRange(from, to, text);
    return std::string(LPCSTR(text));
  }
  LONG length() { return m_chat.GetTextLengthEx(GTL_NUMCHARS); }
  // Walks the runs from position 0, each starting where the one before ended, and checks the
  // format over each range. The length and text checks at the end catch anything the control holds
  // beyond the listed runs.
  void expect_runs(const std::vector<Span>& runs)
  {
    LONG at = 0;
    std::string all;
    for (const Span& run : runs) {
      SCOPED_TRACE(run.text);
      LONG end = at + positions(run.text);
      CHARFORMAT cf = format_of(at, end);
      EXPECT_EQ(cf.yHeight, run.height == kDefault ? m_default.yHeight : run.height);
      EXPECT_EQ(cf.crTextColor, run.colour == COLORREF(kDefault) ? m_default.crTextColor : run.colour);
      EXPECT_STREQ(cf.szFaceName, run.face ? run.face : m_default.szFaceName);
      EXPECT_EQ(cf.dwEffects & kShownEffects, run.effects);
      EXPECT_EQ(cf.bCharSet, GB2312_CHARSET);
      all += run.text;
      at = end;
    }
    EXPECT_EQ(length(), at);
    std::string shown = all;
    // The control gives a paragraph end back as a single '\r', so the '\n' is taken out of the
    // expected text: "欢迎\r\n" becomes "欢迎\r".
    for (size_t i = shown.find("\r\n"); i != std::string::npos; i = shown.find("\r\n", i))
      shown.erase(i + 1, 1);
    EXPECT_EQ(text_of(0, -1), shown);
  }
  CWnd m_parent;
  CChatRichEdit m_chat;
  CHARFORMAT m_default{};
};

// One markup text with the control settings it is appended under and the runs that must result.
struct MarkupCase {
  const char* name;
  const char* markup;
  LONG maxHeight;
  BOOL links;
  std::vector<Span> runs;
};

// As a colour this is 0xFFFFFFFF, which RGB() cannot produce because it leaves the top byte 0, so
// it never hides a real expectation.
const COLORREF kDef = COLORREF(kDefault);

TEST_F(ChatRichEdit, MarkupSegmentsKeepTheirFormatsAndMalformedTagsFallBackToDefaults)
{
  // The table keeps bare pointers into these strings, so they must outlive it. The face is cut to
  // 31 because szFaceName has room for 32 characters with the terminator.
  const std::string longFace(40, 'F');
  const std::string faceTag = "<f=" + longFace + ">x";
  const std::string keptFace = longFace.substr(0, 31);
  // Text before the first tag takes the control's defaults, while text after a complete tag, even
  // "<>", starts from height 180, colour 0 and 宋体 and changes only what the tag names. Colours are
  // decimal with red in the low byte: 255 is red, 65280 is green and 16711680 (0xFF0000) is blue.
  // In "<l=page?s=1&c=2,e=l>" the first "s=" follows '?' and the first "c=" follows '&', so
  // neither counts as a key and the run keeps 180 and 0.
  const std::vector<MarkupCase> cases = {
      {"plain text", "hello", 2000, TRUE, {{"hello", kDefault, kDef, nullptr, 0}}},
      {"colour then reset",
       "<c=255>red<>plain",
       2000,
       TRUE,
       {{"red", 180, RGB(255, 0, 0), "宋体", 0}, {"plain", 180, 0, "宋体", 0}}},
      {"colour is a decimal COLORREF", "<c=16711680>blue", 2000, TRUE, {{"blue", 180, RGB(0, 0, 255), "宋体", 0}}},
      {"key after another letter is absent", "<xs=200>a", 2000, TRUE, {{"a", 180, 0, "宋体", 0}}},
      {"key after a comma counts", "<a=1,s=200>a", 2000, TRUE, {{"a", 200, 0, "宋体", 0}}},
      {"key after a blank counts, value may start with blanks",
       "<c=1, s= 240>a",
       2000,
       TRUE,
       {{"a", 240, 1, "宋体", 0}}},
      {"size above the maximum is cut", "<s=5000>a", 300, TRUE, {{"a", 300, 0, "宋体", 0}}},
      {"size far beyond 32 bits is cut too", "<s=99999999999999999999>a", 300, TRUE, {{"a", 300, 0, "宋体", 0}}},
      {"first occurrence inside a value hides the key",
       "<l=page?s=1&c=2,e=l>go",
       2000,
       TRUE,
       {{"go", 180, 0, "宋体", CFE_LINK}}},
      {"effect letters anywhere",
       "<e=xbuiy>w",
       2000,
       TRUE,
       {{"w", 180, 0, "宋体", CFE_BOLD | CFE_UNDERLINE | CFE_ITALIC}}},
      {"unknown keys are ignored", "<q=1,zz=3>k", 2000, TRUE, {{"k", 180, 0, "宋体", 0}}},
      {"link letter while links are disabled", "<e=l>t", 2000, FALSE, {{"t", 180, 0, "宋体", 0}}},
      {"unterminated tag is text", "<abc", 2000, TRUE, {{"<abc", kDefault, kDef, nullptr, 0}}},
      {"unterminated tag after a tagged run",
       "<c=255>r<s=300 x",
       2000,
       TRUE,
       {{"r", 180, RGB(255, 0, 0), "宋体", 0}, {"<s=300 x", kDefault, kDef, nullptr, 0}}},
      {"trailing '<' is text",
       "ab<",
       2000,
       TRUE,
       {{"ab", kDefault, kDef, nullptr, 0}, {"<", kDefault, kDef, nullptr, 0}}},
      {"GBK face and text", "<f=黑体,c=65280>中文字", 2000, TRUE, {{"中文字", 180, RGB(0, 255, 0), "黑体", 0}}},
      {"face kept to 31 characters", faceTag.c_str(), 2000, TRUE, {{"x", 180, 0, keptFace.c_str(), 0}}},
      {"bold welcome line ends with a paragraph",
       "<s=180,c=128,e=b>欢迎\r\n",
       2000,
       TRUE,
       {{"欢迎\r\n", 180, 128, "宋体", CFE_BOLD}}},
      {"text, tagged run, reset",
       "a<s=400,e=u>b<>c",
       2000,
       TRUE,
       {{"a", kDefault, kDef, nullptr, 0}, {"b", 400, 0, "宋体", CFE_UNDERLINE}, {"c", 180, 0, "宋体", 0}}},
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The maximum height and the link switch stay in the control between cases, so each case sets
    // both again after emptying the text.
    m_chat.SetWindowText("");
    m_chat.SetMaxFontHeight(c.maxHeight);
    m_chat.EnableLinks(c.links);
    m_chat.AppendMarkup(c.markup);
    expect_runs(c.runs);
  }
}

TEST_F(ChatRichEdit, EmptyTextsAndEmptyFirstSegmentsAppendNothing)
{
  m_chat.AppendMarkup("");
  m_chat.AppendMarkup("<>");
  EXPECT_EQ(length(), 0);
  // A tag without text leaves nothing behind: the next call starts from the defaults, so "x" does
  // not get height 300.
  m_chat.AppendMarkup("<s=300>");
  m_chat.AppendMarkup("x");
  expect_runs({{"x", kDefault, kDef, nullptr, 0}});
}

TEST_F(ChatRichEdit, LinkSegmentsAreStoredUnderTheirTextWithTheirTargetAndPlayerFlag)
{
  m_chat.AppendMarkup("<l=page?a=1,e=l>go");
  // A link's text runs up to the next '<', blanks included. "dup " and the final "dup" are
  // therefore two entries with different targets.
  m_chat.AppendMarkup(" <l=a,b,e=lu>t2 <e=lp>me <l=first,e=l>dup <l=second,e=l>dup");
  // Starting from 7 shows that the lookup itself writes the flag: 0 for an ordinary link, 1 when
  // the effect letters contain 'p'.
  int player = 7;
  EXPECT_STREQ(m_chat.LookupLink("go", player), "page?a=1");
  EXPECT_EQ(player, 0);
  EXPECT_STREQ(m_chat.LookupLink("t2 ", player), "a");  // the target ends at the first comma
  player = 7;
  // A link without a target gives the same empty string as an unknown text; only the flag, changed
  // from 7 to 1, shows that the entry was found.
  EXPECT_STREQ(m_chat.LookupLink("me ", player), "");
  EXPECT_EQ(player, 1);
  EXPECT_STREQ(m_chat.LookupLink("dup ", player), "first");
  EXPECT_STREQ(m_chat.LookupLink("dup", player), "second");
  EXPECT_EQ(player, 0);

  // Unknown texts leave the flag alone; case counts; disabled links store nothing.
  player = 5;
  EXPECT_STREQ(m_chat.LookupLink("GO", player), "");
  EXPECT_STREQ(m_chat.LookupLink("nothing", player), "");
  EXPECT_EQ(player, 5);
  m_chat.EnableLinks(FALSE);
  m_chat.AppendMarkup("<l=x,e=lp>off");
  EXPECT_STREQ(m_chat.LookupLink("off", player), "");
  EXPECT_EQ(player, 5);

  // The later of two targets for one text wins; the link text's format is a link.
  m_chat.EnableLinks(TRUE);
  m_chat.AppendMarkup("<l=one,e=l>same<l=two,e=l>same");
  EXPECT_STREQ(m_chat.LookupLink("same", player), "two");
  LONG end = length();
  // The last four positions are the second "same".
  EXPECT_EQ(format_of(end - 4, end).dwEffects & CFE_LINK, DWORD(CFE_LINK));
}

// Adds a folder of small pictures named by number. Their widths all differ (16, 12 and 7 pixels),
// so the width of an inserted object tells which file was used; 9.bmp exists but holds no picture.
class ChatEmoticons : public ChatRichEdit {
protected:
  void SetUp() override
  {
    ChatRichEdit::SetUp();
    m_folder = g_runtime_dir.path() + "/faces";
    std::filesystem::create_directories(m_folder);
    write_bmp(m_folder + "/0.bmp", 16, 14, 200, 0, 0);
    write_bmp(m_folder + "/12.bmp", 12, 10, 0, 0, 230);
    write_bmp(m_folder + "/123.bmp", 7, 9, 0, 230, 0);
    std::ofstream(m_folder + "/9.bmp") << "not a picture";
    // The prefix is put straight before the file name, so it has to end in a backslash.
    m_chat.SetEmoticonPrefix((plat::windows_path(m_folder) + "\\").c_str());
  }
  // Returns -1 when there is no OLE interface, so that failure cannot pass for a count of 0. The
  // interface comes with a reference of its own, which is released here.
  LONG objects()
  {
    IRichEditOle* ole = m_chat.GetIRichEditOle();
    if (!ole)
      return -1;
    LONG count = ole->GetObjectCount();
    ole->Release();
    return count;
  }
  // The pixel distance from one position to the next, which is the character's or picture's width
  // as long as both stand on the same line.
  int width_at(LONG cp)
  {
    POINT a{}, b{};
    m_chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&a), cp);
    m_chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&b), cp + 1);
    return b.x - a.x;
  }
  std::string m_folder;
};

TEST_F(ChatEmoticons, APictureStandsBeforeItsTextAsOnePosition)
{
  m_chat.AppendMarkup("a<z=12,c=255>x");
  EXPECT_EQ(objects(), 1);
  EXPECT_EQ(length(), 3);
  // The picture takes one position and reads back as a blank, so "a", picture and "x" make three.
  EXPECT_EQ(text_of(0, -1), "a x");
  EXPECT_EQ(width_at(1), 12);
  CHARFORMAT cf = format_of(2, 3);
  EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));

  // Only three characters are read: 1234 is picture 123.
  m_chat.AppendMarkup("<z=1234>y");
  EXPECT_EQ(objects(), 2);
  EXPECT_EQ(text_of(3, -1), " y");
  // The second append starts at position 3 with its picture; a width of 7 pixels identifies
  // 123.bmp.
  EXPECT_EQ(width_at(3), 7);
}

TEST_F(ChatEmoticons, TheSystemNoticePrefixShowsPictureZero)
{
  m_chat.AppendMarkup(" <z=ov系统通知> 系统消息\r\n");
  EXPECT_EQ(objects(), 1);
  // Three blanks: the one before the tag, the picture at position 1 and the one after the tag.
  EXPECT_EQ(text_of(0, -1), "   系统消息\r");
  EXPECT_EQ(width_at(1), 16);
  // Positions 2 to 6 are the blank after the tag and the four characters, without the paragraph
  // end.
  CHARFORMAT cf = format_of(2, 7);
  EXPECT_EQ(cf.yHeight, 180);
  EXPECT_STREQ(cf.szFaceName, "宋体");
}

TEST_F(ChatEmoticons, MissingOrBrokenPictureFilesInsertNothingButTheText)
{
  // 5.bmp does not exist and 9.bmp is not a bitmap; the text after both tags must still appear.
  m_chat.AppendMarkup("<z=5>a<z=9>b");
  EXPECT_EQ(objects(), 0);
  EXPECT_EQ(text_of(0, -1), "ab");
  // A prefix of 301 characters is longer than MAX_PATH (260), and the text must still be appended.
  m_chat.SetEmoticonPrefix((std::string(300, 'p') + "\\").c_str());
  m_chat.AppendMarkup("<z=0>d");
  EXPECT_EQ(objects(), 0);
  EXPECT_EQ(text_of(0, -1), "abd");
}

TEST_F(ChatRichEdit, AppendsScrollToTheLastLine)
{
  for (int i = 0; i < 40; ++i)
    m_chat.AppendMarkup(("<c=255>line<> " + std::to_string(i) + "\r\n").c_str());
  // Forty lines each end in a paragraph, which leaves an empty 41st line. Index 39 is thus the
  // last line with text.
  EXPECT_EQ(m_chat.GetLineCount(), 41);
  // The control is only 120 pixels high, so a first visible line above 25 means that it has
  // scrolled.
  EXPECT_GT(m_chat.GetFirstVisibleLine(), 25);
  POINT at{};
  m_chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), m_chat.LineIndex(39));
  CRect client;
  m_chat.GetClientRect(&client);
  EXPECT_GE(at.y, 0);
  EXPECT_LT(at.y, client.bottom);
}

TEST(ChatRichEditModule, LoadsOnceAndKeepsTheHandle)
{
  ASSERT_TRUE(LoadRichEdit());
  HMODULE first = CRichEditModule::instance().m_hModule;
  EXPECT_NE(first, nullptr);
  EXPECT_TRUE(LoadRichEdit());
  EXPECT_EQ(CRichEditModule::instance().m_hModule, first);
}

// A bitmap in the screen's format with its pixels left unset; the tests use only its size and
// handle. The caller owns it.
HBITMAP solid(int w, int h)
{
  HDC screen = GetDC(NULL);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(NULL, screen);
  return bitmap;
}

TEST(ImageDataObject, HandsOutCopiesAndFreesItsOwnBitmapAtTheLastRelease)
{
  IDataObject* data = nullptr;
  IDataObject* object = new CImageDataObject;  // count 0 until asked
  // The count goes to 1 here, to 2 with the IUnknown pointer and to 3 with AddRef; the two
  // releases bring it back to 1, so the last Release below returns 0.
  ASSERT_EQ(object->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(data->QueryInterface(IID_IOleObject, &other), E_NOINTERFACE);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(data->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(data->AddRef(), 3u);
  EXPECT_EQ(data->Release(), 2u);
  unknown->Release();

  HBITMAP bitmap = solid(5, 4);
  FORMATETC format{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
  STGMEDIUM medium{};
  medium.tymed = TYMED_GDI;
  medium.hBitmap = bitmap;
  // TRUE hands the bitmap over to the object, so the test must not delete it itself.
  EXPECT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
  STGMEDIUM copy{};
  ASSERT_EQ(data->GetData(&format, &copy), S_OK);
  EXPECT_EQ(copy.tymed, DWORD(TYMED_GDI));
  // With no pUnkForRelease, ReleaseStgMedium deletes the bitmap it is given. The handle must
  // therefore be a copy, or the object would lose its own.
  EXPECT_EQ(copy.pUnkForRelease, nullptr);
  EXPECT_NE(copy.hBitmap, bitmap);
  BITMAP info{};
  ASSERT_NE(GetObject(copy.hBitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 5);
  ReleaseStgMedium(&copy);
  EXPECT_EQ(data->QueryGetData(&format), E_NOTIMPL);
  EXPECT_EQ(data->EnumDAdvise(nullptr), E_NOTIMPL);
  EXPECT_EQ(data->Release(), 0u);
  EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0);  // freed with the object
}

TEST(InsertBitmapObject, RefusesAMissingControlAndFreesTheBitmap)
{
  HBITMAP bitmap = solid(3, 3);
  // The call takes over the bitmap even when it fails, so a caller must not use or delete the
  // handle afterwards. GetObject returning 0 shows that the handle is gone.
  EXPECT_FALSE(SUCCEEDED(InsertBitmapObject(nullptr, bitmap)));
  BITMAP info{};
  EXPECT_EQ(GetObject(bitmap, sizeof info, &info), 0);
}

}  // namespace
