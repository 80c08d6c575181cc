// The rich edit control on the headless display: runs of marked-up text keep their formats,
// positions count characters, pictures go in through the OLE calls, links report clicks, the
// view scrolls to the last line, and a read-only control refuses typing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/listview/CommctrlHost.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "plat/controls.h"
#include "plat/gdi_surface.h"
#include "win/richole.h"

// Sends rich edit messages to a control inside a host window and checks text, formats, positions,
// links, scrolling and painted pixels. append() is the main way in: it adds one formatted run at
// the end and returns the positions it took, which the tests then use to read formats or find a
// point to click. Positions count a double-byte character, a paragraph end and a picture as one
// each, while byte lengths differ. Pictures go through BitmapData and insert_picture(), which
// build an OLE object and give it to the control. Painting and mouse input need pump() before a
// check.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

namespace dt = plat::display_test;
using namespace testutil;

// Only the attributes named in the mask are applied, so the other bits set in kMarkupEffects
// change nothing.
constexpr DWORD kMarkupMask = 0xE8000027;     // size, colour, face, charset, link, underline, italic, bold
// The automatic-colour effect uses the same bit as the colour mask. It must be off, or the control
// would ignore crTextColor.
constexpr DWORD kMarkupEffects = 0xBFFFFFD8;  // all of those off, automatic colour off

struct Segment {
  const char* text;
  COLORREF colour;
  // In twips, a twentieth of a point: 180 is 9 points.
  LONG height;
  DWORD effects;  // CFE_ bits switched on
};

class RichEdit : public ::testing::Test {
protected:
  void SetUp() override
  {
    plat::register_common_controls();
    m_host = make_host(40, 40, 320, 240);
    ASSERT_NE(m_host, nullptr);
    // The control is 200 x 120, narrow and low enough for the tests on wrapping and scrolling. Its
    // id 1005 comes back in the link notices.
    m_edit = CreateWindowExA(0, RICHEDIT_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 10, 10, 200,
                             120, m_host, reinterpret_cast<HMENU>(1005), nullptr, nullptr);
    ASSERT_NE(m_edit, nullptr);
  }
  void TearDown() override
  {
    // The edit control is a child of the host and goes with it.
    DestroyWindow(m_host);
    pump();
  }
  LRESULT send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(m_edit, msg, wp, lp); }
  // One segment as the chat markup appends it: caret to the end, insert, format, hide.
  CHARRANGE append(const Segment& run)
  {
    send(EM_SETSEL, WPARAM(-1), -1);
    CHARRANGE range{};
    // Read before the insertion: cpMin is now the end of the old text and so the start of the new
    // run.
    send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(run.text));
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    // Fills the structure with the defaults first; the fields that the mask covers are then
    // overwritten.
    send(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
    cf.dwMask = kMarkupMask;
    cf.dwEffects = kMarkupEffects & ~DWORD(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK);
    cf.dwEffects |= run.effects;
    cf.crTextColor = run.colour;
    cf.yHeight = run.height;
    cf.bCharSet = GB2312_CHARSET;
    strcpy(cf.szFaceName, "宋体");
    // An end of -1 means the end of the text, so the new run is selected without counting its
    // characters. Its byte length would be wrong: a GBK character has two bytes but one position.
    CHARRANGE all{range.cpMin, -1};
    send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    EXPECT_TRUE(send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
    send(EM_HIDESELECTION, TRUE, 0);
    // The control has replaced -1 by the real end, so the caller gets usable positions for the
    // run.
    send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
  }
  // Reads the format by selecting the range, so it moves the selection as a side effect.
  CHARFORMATA format_of(LONG from, LONG to, DWORD* mask = nullptr)
  {
    CHARRANGE range{from, to};
    send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    // The returned mask has a bit only for attributes that are the same over the whole selection.
    DWORD got = DWORD(send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
    if (mask)
      *mask = got;
    return cf;
  }
  std::string range_text(LONG from, LONG to)
  {
    // The control is not told the buffer size, so the range asked for must fit into 511 bytes.
    char buffer[512] = {};
    TEXTRANGEA range{{from, to}, buffer};
    send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    return buffer;
  }
  LONG length(DWORD flags = GTL_NUMCHARS)
  {
    GETTEXTLENGTHEX query{flags, CP_ACP};
    return LONG(send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
  }
  // Gives a screen point for a click. EM_POSFROMCHAR returns the top left corner of the character,
  // and the default offsets move the point inside it.
  POINT screen_of(LONG cp, int dx = 2, int dy = 4)
  {
    POINT pt{};
    send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), cp);
    return to_screen(m_edit, pt.x + dx, pt.y + dy);
  }
  HWND m_host = nullptr;
  HWND m_edit = nullptr;
};

TEST_F(RichEdit, AppendedRunsKeepEachRunsFormat)
{
  const Segment runs[] = {
      {"红色", RGB(255, 0, 0), 180, 0},
      {"粗大", RGB(0, 0, 0), 300, CFE_BOLD},
      {"link", RGB(0, 0, 255), 180, CFE_LINK | CFE_UNDERLINE},
      {"plain\r\n", RGB(0, 128, 0), 240, CFE_ITALIC},
  };
  CHARRANGE ranges[4];
  for (int i = 0; i < 4; ++i)
    ranges[i] = append(runs[i]);
  LONG start = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(runs[i].text);
    // Each run must start where the one before ended: the first three take 0-2, 2-4 and 4-8.
    EXPECT_EQ(ranges[i].cpMin, start);
    DWORD mask = 0;
    CHARFORMATA cf = format_of(ranges[i].cpMin, ranges[i].cpMax, &mask);
    // The bits must all be set, which shows that the format is uniform inside the run and did not
    // spill over from its neighbours.
    EXPECT_EQ(mask & kMarkupMask, kMarkupMask);
    EXPECT_EQ(cf.crTextColor, runs[i].colour);
    EXPECT_EQ(cf.yHeight, runs[i].height);
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_LINK), runs[i].effects);
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
    EXPECT_STREQ(cf.szFaceName, "宋体");
    EXPECT_EQ(cf.bCharSet, GB2312_CHARSET);
    start = ranges[i].cpMax;
  }
  EXPECT_EQ(range_text(ranges[2].cpMin, ranges[2].cpMax), "link");
  // The line end went in as CR LF and is kept as a single CR.
  EXPECT_EQ(range_text(ranges[3].cpMin, ranges[3].cpMax), "plain\r");
  // Across runs the colour and the size disagree; the face still agrees.
  DWORD mask = 0;
  // The first two runs are red at 180 and black at 300, so the bits for colour and size must be
  // missing.
  format_of(0, ranges[1].cpMax, &mask);
  EXPECT_FALSE(mask & CFM_COLOR);
  EXPECT_FALSE(mask & CFM_SIZE);
  EXPECT_TRUE(mask & CFM_FACE);
}

TEST_F(RichEdit, GbkCharactersAndParagraphEndsCountAsOnePositionEach)
{
  send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("中文ab\r\n一"));
  // Four characters, one paragraph end and one more character make 6. With CR LF counted as two it
  // is 7, and in bytes 4 + 2 + 2 + 2 = 10.
  EXPECT_EQ(length(), 6);
  EXPECT_EQ(length(GTL_NUMCHARS | GTL_USECRLF), 7);
  EXPECT_EQ(length(GTL_NUMBYTES | GTL_USECRLF), 10);
  EXPECT_EQ(send(WM_GETTEXTLENGTH), 10);
  // The range starts at the second character and not at the second byte, so no character is cut in
  // half.
  EXPECT_EQ(range_text(1, 3), "文a");
  EXPECT_EQ(range_text(3, -1), "b\r一");
  send(EM_SETSEL, 1, 2);
  char selected[16] = {};
  // The return value counts bytes: one selected position gives 2.
  EXPECT_EQ(send(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(selected)), 2);
  EXPECT_STREQ(selected, "文");
  EXPECT_EQ(send(EM_GETLINECOUNT), 2);
  // The paragraph end sits at position 4, so the second line starts at 5. A line that does not
  // exist gives -1.
  EXPECT_EQ(send(EM_LINEINDEX, 1), 5);
  EXPECT_EQ(send(EM_LINEINDEX, 2), -1);
  char whole[32] = {};
  send(WM_GETTEXT, sizeof whole, reinterpret_cast<LPARAM>(whole));
  // Reading the whole text turns the stored CR back into CR LF.
  EXPECT_STREQ(whole, "中文ab\r\n一");
  DWORD from = 0, to = 0;
  send(EM_SETSEL, 0, -1);
  send(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 6u);
}

// The data object of the picture path: hands out copies of the bitmap it owns.
class BitmapData final : public IDataObject {
public:
  // Takes over the bitmap: the last Release() deletes it, so the caller must not.
  explicit BitmapData(HBITMAP bitmap) : m_bitmap(bitmap) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
  {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *out = this;
      // The caller receives a reference of its own and has to release it.
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
  ULONG STDMETHODCALLTYPE Release() override
  {
    // The count is copied first, because the object no longer exists after delete this.
    ULONG left = --m_count;
    if (left == 0) {
      DeleteObject(m_bitmap);
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM* medium) override
  {
    // The receiver gets a copy, since it will delete what it is given while this object still
    // holds the original.
    HANDLE copy = OleDuplicateData(m_bitmap, CF_BITMAP, 0);
    if (!copy)
      return E_HANDLE;
    medium->tymed = TYMED_GDI;
    medium->hBitmap = static_cast<HBITMAP>(copy);
    // Null here means that the receiver frees the medium itself, so the copied bitmap becomes its
    // property.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  // The creation of the static object has to manage with GetData alone; the remaining methods
  // answer that they are not implemented.
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
  // Private, so that an instance can be destroyed only through Release() and cannot live on the
  // stack.
  ~BitmapData() = default;
  HBITMAP m_bitmap;
  // Starts at 1 for the creator, which balances it with the Release() at the end of
  // insert_picture().
  ULONG m_count = 1;
};

HBITMAP solid_bitmap(int w, int h, COLORREF colour)
{
  HBITMAP bitmap = plat::create_surface_bitmap(w, h);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // Deselected before it is returned, because the new owner will copy and finally delete it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// The insertion steps of the chat box: data object, storage, static object, InsertObject.
HRESULT insert_picture(IRichEditOle* ole, HBITMAP bitmap)
{
  // From here the data object owns the bitmap, also when a later step fails.
  BitmapData* data = new BitmapData(bitmap);
  IOleClientSite* site = nullptr;
  ole->GetClientSite(&site);
  ILockBytes* bytes = nullptr;
  IStorage* storage = nullptr;
  // TRUE frees the memory block together with the last reference to the byte array. From here on
  // each step runs only if hr is still a success.
  HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
  if (SUCCEEDED(hr))
    hr = StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, &storage);
  IOleObject* object = nullptr;
  FORMATETC format{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
  if (SUCCEEDED(hr))
    hr = OleCreateStaticFromData(data, IID_IOleObject, OLERENDER_FORMAT, &format, site, storage,
                                 reinterpret_cast<void**>(&object));
  if (SUCCEEDED(hr)) {
    OleSetContainedObject(object, TRUE);
    REOBJECT reobject{};
    reobject.cbStruct = sizeof reobject;
    hr = object->GetUserClassID(&reobject.clsid);
    // Puts the picture at the current selection, replacing nothing when that is just a caret.
    reobject.cp = REO_CP_SELECTION;
    reobject.poleobj = object;
    reobject.pstg = storage;
    reobject.polesite = site;
    reobject.dvaspect = DVASPECT_CONTENT;
    if (SUCCEEDED(hr))
      hr = ole->InsertObject(&reobject);
    // Gives back only this function's reference. The picture stays in the text, so the control
    // must hold its own.
    object->Release();
  }
  // The pointers are still null if the chain stopped early, hence the checks.
  if (storage)
    storage->Release();
  if (bytes)
    bytes->Release();
  if (site)
    site->Release();
  data->Release();
  return hr;
}

TEST_F(RichEdit, APictureIsOnePositionAndIsDrawnInTheText)
{
  send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("ab"));
  IRichEditOle* ole = nullptr;
  ASSERT_TRUE(send(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole)));
  ASSERT_NE(ole, nullptr);
  const COLORREF blue = RGB(0, 0, 230);
  ASSERT_EQ(insert_picture(ole, solid_bitmap(12, 10, blue)), S_OK);
  // Inserting the picture leaves the caret behind it, so this character follows the picture
  // without a new selection.
  send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("中"));
  // Two letters, the picture and one double-byte character make four positions. In plain text the
  // picture reads as a space.
  EXPECT_EQ(length(), 4);
  EXPECT_EQ(ole->GetObjectCount(), 1);
  EXPECT_EQ(range_text(0, -1), "ab 中");
  CHARRANGE caret{};
  send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  EXPECT_EQ(caret.cpMin, 4);

  pump();
  POINT at{};
  send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), 2);
  POINT after{};
  send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&after), 3);
  // The distance between positions 2 and 3 is the picture's width of 12 pixels.
  EXPECT_EQ(after.x - at.x, 12);
  // The whole picture is drawn in the line: a column through it meets it 10 times.
  int blues = 0;
  ClientPixels pixels(m_edit);
  // Looks down one column, 5 pixels into the picture, over 30 rows. Exactly 10 hits mean the full
  // height was drawn, neither clipped nor stretched.
  for (int y = at.y; y < at.y + 30; ++y)
    blues += pixels.at(at.x + 5, y) == blue;
  EXPECT_EQ(blues, 10);

  // Removing the picture's position releases it; a second object is refused for being foreign.
  send(EM_SETSEL, 2, 3);
  // Replacing position 2 with nothing removes the object just as it would a letter.
  send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
  EXPECT_EQ(ole->GetObjectCount(), 0);
  REOBJECT foreign{};
  foreign.cbStruct = sizeof foreign;
  foreign.cp = REO_CP_SELECTION;
  // The structure holds no object, so the call must fail and leave the text alone.
  EXPECT_EQ(ole->InsertObject(&foreign), E_INVALIDARG);
  ole->Release();
}

TEST_F(RichEdit, AClickOnALinkReportsItsRangeAndTheMouseMessage)
{
  // Without this mask the control sends no EN_LINK at all.
  send(EM_SETEVENTMASK, 0, ENM_LINK);
  append({"see ", RGB(0, 0, 0), 180, 0});
  CHARRANGE link = append({"here", RGB(0, 0, 255), 180, CFE_LINK});
  append({" then http://x.cn/a go", RGB(0, 0, 0), 180, 0});
  send(EM_SETSEL, 0, 0);
  // Answering 1 to the press says that the host has dealt with it, so the control must not move
  // the caret or start a selection.
  answer() = [](NMHDR* nm) -> LRESULT {
    return nm->code == EN_LINK && reinterpret_cast<ENLINK*>(nm)->msg == WM_LBUTTONDOWN ? 1 : 0;
  };
  pump();
  dt::click(screen_of(link.cpMin + 1));
  pump();
  std::vector<Notice> links;
  // Hovering over a link also reports mouse moves and cursor requests, whose number is not fixed;
  // only press and release are counted.
  for (const Notice& n : notices())
    if (n.code == EN_LINK && n.link_msg != WM_SETCURSOR && n.link_msg != WM_MOUSEMOVE)
      links.push_back(n);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].link_msg, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(links[1].link_msg, UINT(WM_LBUTTONUP));
  // The text before the link is 4 characters long and the link 4 more, giving 4 to 8. The notice
  // must carry the whole range although the click hit the second letter.
  EXPECT_EQ(links[0].range.cpMin, 4);
  EXPECT_EQ(links[0].range.cpMax, 8);
  EXPECT_EQ(links[0].id, 1005u);
  // The parent took the press: the selection did not move.
  CHARRANGE selection{};
  send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  EXPECT_EQ(selection.cpMax, 0);

  // A detected address is a link only while detection is on.
  LONG url = 14;
  // The third run starts at 8 and the address follows 6 characters later, at 14. It is 13
  // characters long, so the range reported below ends at 27.
  EXPECT_EQ(range_text(url, url + 11), "http://x.cn");
  notices().clear();
  dt::click(screen_of(url + 3));
  pump();
  EXPECT_EQ(find_notice(EN_LINK), nullptr);
  // The text is already there when detection is turned on, so the control has to find addresses in
  // existing text too.
  send(EM_AUTOURLDETECT, TRUE, 0);
  dt::click(screen_of(url + 3));
  pump();
  const Notice* found = find_notice(EN_LINK);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->range.cpMin, url);
  EXPECT_EQ(found->range.cpMax, url + 13);
}

TEST_F(RichEdit, ScrollingToTheBottomAfterAppendsShowsTheLastLine)
{
  for (int i = 0; i < 30; ++i)
    append({(std::string("line ") + std::to_string(i) + "\r\n").c_str(), RGB(0, 0, 0), 180, 0});
  // Thirty line ends leave an empty line after them, hence 31.
  EXPECT_EQ(send(EM_GETLINECOUNT), 31);
  // Appending alone does not scroll the view.
  EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 0);
  send(WM_VSCROLL, SB_BOTTOM, 0);
  LONG last = LONG(send(EM_LINEINDEX, 29));
  POINT at{};
  send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), last);
  RECT client{};
  GetClientRect(m_edit, &client);
  EXPECT_GT(send(EM_GETFIRSTVISIBLELINE), 20);
  EXPECT_GE(at.y, 0);
  EXPECT_LT(at.y, client.bottom);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(m_edit, SB_VERT, &info));
  // At the bottom the page ends exactly at the end of the range, which includes nMax itself, hence
  // the + 1.
  EXPECT_EQ(info.nPos + int(info.nPage), info.nMax + 1);
  send(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 0);
}

// Lines of mixed heights can make a text shorter at the width beside the bar than at the full
// width: small, TALL | TALL, small wraps to small | TALL TALL small | small. Deciding the bar from
// the height at the current width flipped it at every paint, and the control never settled.
TEST_F(RichEdit, ATextThatFitsOnlyBesideTheBarSettlesWithTheBarShown)
{
  // Wide enough for the whole text on one line, so that the widths of the runs can be measured.
  SetWindowPos(m_edit, nullptr, 0, 0, 900, 400, SWP_NOMOVE | SWP_NOZORDER);
  append({"一二三四五六七八九十", RGB(0, 0, 0), 180, 0});
  append({"高", RGB(0, 0, 0), 600, 0});
  append({"大", RGB(0, 0, 0), 600, 0});
  append({"一二三四五六七八九十", RGB(0, 0, 0), 180, 0});
  pump();
  // Returns the whole point; the line height further down uses its y.
  auto x_of = [&](LONG cp) {
    POINT pt{};
    send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), cp);
    return pt;
  };
  int small_run = x_of(10).x - x_of(0).x;
  int tall = x_of(11).x - x_of(10).x;
  // Positions 0 to 9 are small, 10 and 11 are tall, and small ones follow. A tall character must
  // be wider than two small ones for the wrapping below.
  ASSERT_GT(tall, 2 * (x_of(1).x - x_of(0).x));

  // The full width holds the first run and one tall character, the width beside the bar does not.
  int bar = GetSystemMetrics(SM_CXVSCROLL);
  // Leaves room for both tall characters on one line beside the bar. Say the small run is 150, a
  // tall character 40 and the bar 17: of the 190 usable pixels 173 remain, too few for 150 + 40
  // but enough for 40 + 40.
  ASSERT_LT(tall + bar, small_run);
  int client_width = small_run + tall + 2;  // the view's margins
  SetWindowPos(m_edit, nullptr, 0, 0, client_width, 400, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  // Position 11 is the second tall character, the first on line two, so the difference is the
  // height of a line that holds a tall character.
  int tall_line = x_of(11).y - x_of(0).y;  // full width: small+TALL | TALL+small
  ASSERT_GT(tall_line, 0);
  int full_height = 2 * tall_line;
  // The height equals two tall lines and leaves nothing over. Beside the bar there is only one
  // tall line and two small ones, which need less.
  SetWindowPos(m_edit, nullptr, 0, 0, client_width, full_height, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  RECT dirty{};
  // An empty update region after pumping means that painting did not ask for another paint.
  EXPECT_FALSE(GetUpdateRect(m_edit, &dirty, FALSE)) << "the control keeps repainting";
  EXPECT_TRUE(GetWindowLongA(m_edit, GWL_STYLE) & WS_VSCROLL);
  // Beside the bar the text wraps to three lines and fits: nothing to scroll.
  EXPECT_EQ(send(EM_GETLINECOUNT), 3);
  send(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(send(EM_GETFIRSTVISIBLELINE), 0);
  // One more forced update must not change the decision about the bar either.
  UpdateWindow(m_edit);
  EXPECT_FALSE(GetUpdateRect(m_edit, &dirty, FALSE));
  EXPECT_TRUE(GetWindowLongA(m_edit, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(RichEdit, LongLinesWrapAtTheWindowUnlessTheTargetWidthSaysNot)
{
  std::string text;
  for (int i = 0; i < 8; ++i)
    text += "一二三四五 word ";
  // The text has no line end, so the line count comes from wrapping alone.
  send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
  LONG wrapped = LONG(send(EM_GETLINECOUNT));
  EXPECT_GT(wrapped, 2);
  // With no target device, a line width of 1 turns wrapping off and 0 wraps at the window again,
  // which must restore the former count.
  send(EM_SETTARGETDEVICE, 0, 1);
  EXPECT_EQ(send(EM_GETLINECOUNT), 1);
  send(EM_SETTARGETDEVICE, 0, 0);
  EXPECT_EQ(send(EM_GETLINECOUNT), wrapped);
  // Every wrapped line starts where the previous one ended.
  for (LONG line = 1; line < wrapped; ++line)
    EXPECT_GT(send(EM_LINEINDEX, line), send(EM_LINEINDEX, line - 1));
}

// Edits lay out only the paragraphs from the change on; the lines must match a fresh layout.
TEST_F(RichEdit, EditsAnywhereLayOutLikeAFreshLayout)
{
  // Collects the first position of each line, which describes the whole layout in a form that can
  // be compared.
  auto line_starts = [&] {
    std::vector<LRESULT> starts;
    for (LRESULT line = 0; line < send(EM_GETLINECOUNT); ++line)
      starts.push_back(send(EM_LINEINDEX, WPARAM(line)));
    return starts;
  };
  for (int i = 0; i < 6; ++i)
    append({"第一段 some text 一二三四五六七八九十\r\n", RGB(0, 0, 0), 180, 0});
  struct Edit {
    LONG from, to;
    const char* text;
  };
  // The edits build on each other and cover an insertion, a deletion at the start, a range
  // replaced by a paragraph end, a single letter and the whole text. Each paragraph starts with 25
  // positions, so 40 falls into the second one.
  const Edit edits[] = {{40, 40, "插入很长的一段文字 inserted words words words"},
                        {0, 3, ""},
                        {25, 60, "\r\n"},
                        {5, 5, "x"},
                        {0, -1, "short"}};
  for (const Edit& edit : edits) {
    send(EM_SETSEL, WPARAM(edit.from), edit.to);
    send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(edit.text));
    // Taken before the full layout is forced, or both sides of the comparison would come from the
    // same pass.
    auto incremental = line_starts();
    send(EM_SETTARGETDEVICE, 0, 0);  // lays everything out again
    EXPECT_EQ(incremental, line_starts()) << edit.text;
  }
}

TEST_F(RichEdit, ReadOnlyRefusesTypingAndTypedDoubleByteCharactersAreOne)
{
  send(EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLongA(m_edit, GWL_STYLE) & ES_READONLY);
  SetFocus(m_edit);
  pump();
  // Typing is tried through the keyboard, then as a direct message, then by pasting, so that no
  // way in gets past the read-only state.
  dt::text("ab");
  dt::key_press(VK_BACK);
  pump();
  send(WM_CHAR, 'x', 0);
  send(WM_PASTE);
  EXPECT_EQ(length(), 0);

  send(EM_SETREADONLY, FALSE, 0);
  send(WM_CHAR, 'a', 0);
  const char* zhong = "中";
  // A double-byte character arrives as two messages, and the control must keep the first byte
  // until the second comes. The cast to BYTE stops a negative char from being sign-extended.
  send(WM_CHAR, BYTE(zhong[0]), 0);
  send(WM_CHAR, BYTE(zhong[1]), 0);
  EXPECT_EQ(length(), 2);
  EXPECT_EQ(range_text(0, -1), "a中");
  // One backspace must take both bytes of the character.
  send(WM_CHAR, VK_BACK, 0);
  EXPECT_EQ(range_text(0, -1), "a");
  // Typing stops at the text limit.
  send(EM_EXLIMITTEXT, 0, 3);
  for (char c : std::string("bcd"))
    send(WM_CHAR, BYTE(c), 0);
  EXPECT_EQ(range_text(0, -1), "abc");
}

TEST_F(RichEdit, AMouseDragSelectsAndCopyPutsTheTextOnTheClipboard)
{
  append({"复制这段 text", RGB(0, 0, 0), 180, 0});
  pump();
  // One pixel inside the first character and one pixel before position 4. Each point is nearest to
  // its own boundary, so the selection must run from 0 to 4.
  POINT from = screen_of(0, 1), to = screen_of(4, -1);
  dt::mouse_move(from);
  dt::button_down(from);
  pump();
  dt::mouse_move(to);
  pump();
  dt::button_up(to);
  pump();
  CHARRANGE selection{};
  send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  EXPECT_EQ(selection.cpMin, 0);
  EXPECT_EQ(selection.cpMax, 4);
  send(WM_COPY);
  EXPECT_EQ(plat::clipboard_text(), "复制这段");
}

TEST_F(RichEdit, TextIsDrawnInItsRunsColourOnTheBackgroundColour)
{
  const COLORREF back = RGB(250, 250, 200), red = RGB(255, 0, 0);
  send(EM_SETBKGNDCOLOR, FALSE, LPARAM(back));
  // Solid blocks in a large size have an inside of pure text colour, whatever happens to the glyph
  // edges.
  append({"■■■■", red, 360, CFE_BOLD});
  pump();
  RECT client{};
  GetClientRect(m_edit, &client);
  // The bottom right corner is far from the single line of text, so it shows the background.
  EXPECT_EQ(client_pixel(m_edit, client.right - 5, client.bottom - 5), back);
  POINT at{};
  send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), 0);
  int reds = 0;
  ClientPixels pixels(m_edit);
  for (int y = at.y; y < at.y + 24; ++y)
    for (int x = at.x; x < at.x + 40; ++x)
      reds += pixels.at(x, y) == red;
  // Only a modest number of exact matches is asked for, so the test does not depend on the font's
  // precise shapes.
  EXPECT_GT(reds, 20);
}

TEST_F(RichEdit, TheModuleLoadsByNameOnceTheClassesAreRegistered)
{
  // Programs load this module to get the control's class and take null as failure, so a handle
  // must come back.
  HMODULE module = LoadLibraryA("RICHED20.DLL");
  EXPECT_NE(module, nullptr);
  if (module)
    FreeLibrary(module);
  WNDCLASSA info{};
  // Looks the class up by its literal name, as a dialog or a caller without the header's macro
  // would.
  EXPECT_TRUE(GetClassInfoA(nullptr, "RichEdit20A", &info));
}

}  // namespace
