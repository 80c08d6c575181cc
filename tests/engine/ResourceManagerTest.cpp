/*
 * Checks the resource registry end to end: each test writes small files into the program folder,
 * registers items that point at them, and looks them up by name, which makes the manager load
 * them. The fixture puts recorders in place of the message box and the exit, so even the fatal
 * path returns control and can be examined. The manager is one shared instance, and so is the
 * record of boxes and exits; the fixture clears the record before a test and releases the registry
 * after it. Helpers build items under a chosen hash order and BMP files in memory, while PPS files
 * come from the writer in testutil.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/CResourceManager.h"
#include "engine/EngineHooks.h"
#include "engine/EngineTestSupport.h"
#include "engine/EngineUtil.h"
#include "engine/PpsWriter.h"

using testutil::HostPath;
using testutil::WindowsPath;

namespace {

// Registered while globals are initialised, before the test runner starts, so the environment's
// set-up precedes the first test. GoogleTest owns the object from here on and deletes it; nothing
// else may free it.
testing::Environment* const g_folder = testing::AddGlobalTestEnvironment(new testutil::ProgramFolderEnvironment);

struct Watch {
  std::vector<std::string> boxes;
  std::vector<UINT> exits;
};
Watch g_watch;

// A null text is stored as an empty string, because a std::string cannot be built from a null
// pointer.
int WatchBox(LPCSTR text, LPCSTR, UINT)
{
  g_watch.boxes.push_back(text ? text : "");
  return 1;
}

// The fatal path must not end the test program; it must also have left the registry lock, so
// another thread can look an item up while the "exit" runs.
bool g_lockFree = false;
// Returns instead of ending the process, so the caller carries on after its fatal call. The lookup
// runs on another thread because a recursive lock would let the owning thread in again and hide
// that it is still held. If the lock is held, the wait gives up after five seconds and g_lockFree
// stays false rather than hanging the run.
void WatchExit(UINT code)
{
  g_watch.exits.push_back(code);
  HANDLE hOther = CreateThread(
      NULL, 0, [](LPVOID) -> DWORD { return CResourceManager::Instance().FindItem("nothing") == nullptr; }, NULL, 0,
      NULL);
  g_lockFree = hOther && WaitForSingleObject(hOther, 5000) == WAIT_OBJECT_0;
  // A thread that could not be created leaves g_lockFree false and has no handle to close. Closing
  // the handle does not stop a thread that is still waiting.
  if (hOther)
    CloseHandle(hOther);
}

class ResourceManagerTest : public testing::Test {
protected:
  void SetUp() override
  {
    // The record is global, so boxes and exits of an earlier test would otherwise count in this
    // one.
    g_watch = Watch{};
    engine::set_message_box_hook(WatchBox);
    engine::set_exit_hook(WatchExit);
  }
  void TearDown() override
  {
    // Released first, while the recorders are still installed, and needed because the single
    // instance would carry its items into the next test.
    CResourceManager::Instance().Release();
    engine::set_message_box_hook(nullptr);
    engine::set_exit_hook(nullptr);
  }

  // An item keyed by the rotation `probe` (0: RS first, 1: JS, 2: H31).
  static ResourceItem Item(const char* name, int probe, const std::string& path, const char* suffix, const char* kind)
  {
    const DWORD rs = HashRS(name), js = HashJS(name), h = HashH31(name);
    // Each row is the one before it shifted left by one, so the two check hashes follow the
    // primary hash in the fixed circle RS, JS, H31. Probe 1 gives JS as primary with H31 and RS as
    // checks. The index is not checked: probe must be 0, 1 or 2.
    const DWORD keys[3][3] = {{rs, js, h}, {js, h, rs}, {h, rs, js}};
    // Zeroed flags, offset and length describe a loose file; a test that wants a range inside a
    // package sets them afterwards.
    ResourceItem item{};
    item.nPrimaryHash = keys[probe][0];
    item.nCheckHash1 = keys[probe][1];
    item.nCheckHash2 = keys[probe][2];
    item.nTypeHash = HashRS(suffix);
    item.nKindHash = HashRS(kind);
    // Points into the caller's string, so that string must outlive the item. The tests therefore
    // keep each path in a named local instead of passing a temporary.
    item.pszPath = path.c_str();
    return item;
  }
};

// A bottom-up 24-bit BMP from rows given top first, colours as 0x00BBGGRR.
std::string Bmp24(const std::vector<std::vector<COLORREF>>& rows)
{
  // BMP rows are padded to a multiple of four bytes. A width of 1 gives 3 bytes and a stride of 4;
  // a width of 2 gives 6 and a stride of 8. The width comes from the first row alone, so there
  // must be at least one row and all must be equally long.
  const int h = (int)rows.size(), w = (int)rows[0].size(), stride = (w * 3 + 3) & ~3;
  std::string out;
  // Writes the low n bytes of v, lowest first, which is the byte order of BMP fields.
  auto put = [&out](uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      out.push_back((char)(v >> (8 * i)));
  };
  out += "BM";
  // File size: 14 bytes of file header, 40 of info header, then the padded rows. A 2 by 2 picture
  // gives 54 + 8 * 2 = 70.
  put(54 + stride * h, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(w, 4);
  put(h, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(stride * h, 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  // A positive height means that the bottom row is stored first, so the rows are written in
  // reverse.
  for (int r = h - 1; r >= 0; --r) {
    for (COLORREF c : rows[r]) {
      out.push_back((char)GetBValue(c));
      out.push_back((char)GetGValue(c));
      out.push_back((char)GetRValue(c));
    }
    // Fills the row up to the stride: two zero bytes for a width of 2.
    out.append(stride - w * 3, '\0');
  }
  return out;
}

}  // namespace

// A name that was never registered is an ordinary miss: null, with neither a box nor an exit. Only
// an item that is found and then fails to load may take the fatal path.
TEST_F(ResourceManagerTest, AnEmptyRegistryFindsNothingWithoutAMessage)
{
  EXPECT_EQ(CResourceManager::Instance().FindItem("anything.png"), nullptr);
  EXPECT_TRUE(g_watch.boxes.empty());
  EXPECT_TRUE(g_watch.exits.empty());
}

// One name can be stored under any of its three hashes as primary, and the lookup must accept each
// of them, but only with the checks in the matching order.
TEST_F(ResourceManagerTest, FindsAnItemUnderEachOfTheThreeRotations)
{
  testutil::WriteFile(HostPath("items/raw.txt"), "hello");
  CResourceManager& rm = CResourceManager::Instance();
  const std::string path = WindowsPath("items/raw.txt");
  const char* names[3] = {"first.txt", "second.txt", "third.txt"};
  for (int probe = 0; probe < 3; ++probe) {
    ASSERT_TRUE(rm.RegisterItem(Item(names[probe], probe, path, ".txt", ".text")));
    ResourceItem* item = rm.FindItem(names[probe]);
    ASSERT_NE(item, nullptr) << probe;
    ASSERT_NE(item->pResident, nullptr);
    // Reading the bytes as a C string relies on a zero after them; the length of 5 does not count
    // that zero.
    EXPECT_EQ(std::string((const char*)item->pResident), "hello");
    EXPECT_EQ(item->nLength, 5u);
  }
  // Keyed by its JS hash but with its checks in the order of another rotation: not this item.
  ResourceItem wrong = Item("fourth.txt", 1, path, ".txt", ".text");
  // Turns (JS, H31, RS) into (JS, RS, H31), which is none of the three rotations, so matching the
  // primary hash alone must not be enough.
  std::swap(wrong.nCheckHash1, wrong.nCheckHash2);
  ASSERT_TRUE(rm.RegisterItem(wrong));
  EXPECT_EQ(rm.FindItem("fourth.txt"), nullptr);
  // A primary hash of 0 never counts.
  ResourceItem zero{};
  zero.nCheckHash1 = HashJS("");
  zero.nCheckHash2 = HashH31("");
  // Makes sure the zeroed primary hash really equals the RS hash of the name looked up. The item
  // then matches the first rotation in full, and only the rule about zero can make the lookup
  // fail.
  ASSERT_EQ(HashRS(""), 0u);
  ASSERT_TRUE(rm.RegisterItem(zero));
  EXPECT_EQ(rm.FindItem(""), nullptr);
}

// Raw kinds are lenient: the lookup still returns the item, with a null pResident and a log line,
// and the program goes on. Callers must therefore check pResident as well as the item.
TEST_F(ResourceManagerTest, ARawItemWithoutItsFileCountsAsLoadedWithoutBytes)
{
  CResourceManager& rm = CResourceManager::Instance();
  const std::string path = WindowsPath("items/gone.wav");
  ASSERT_TRUE(rm.RegisterItem(Item("gone.sound", 0, path, ".wav", ".sound")));
  ResourceItem* item = rm.FindItem("gone.sound");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->pResident, nullptr);
  EXPECT_TRUE(testutil::LogHas("文件" + path + " 打开失败!"));
  EXPECT_TRUE(g_watch.exits.empty());
}

TEST_F(ResourceManagerTest, ReadsAnItemsRangeFromAnOpenPackageAndRefusesARangeBeyondIt)
{
  testutil::WriteFile(HostPath("items/pack.dat"), "0123456789");
  CResourceManager& rm = CResourceManager::Instance();
  const std::string path = WindowsPath("items/pack.dat");
  ASSERT_TRUE(rm.OpenPackage(path.c_str()));
  ResourceItem inside = Item("inside.txt", 0, path, ".txt", ".text");
  inside.nFlags = RESOURCE_IN_PACKAGE;
  // Offset 3 and length 4 select the bytes 3 to 6 of the ten digits, hence "3456".
  inside.nOffset = 3;
  inside.nLength = 4;
  ASSERT_TRUE(rm.RegisterItem(inside));
  ResourceItem* item = rm.FindItem("inside.txt");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(std::string((const char*)item->pResident), "3456");

  // Eight bytes from offset 5 would end at 13, beyond the 10 bytes of the package, so the read is
  // refused as a whole instead of being cut short.
  DWORD n = 8;
  EXPECT_EQ(rm.ReadItemBytes(path.c_str(), RESOURCE_IN_PACKAGE, 5, &n), nullptr);
  EXPECT_TRUE(testutil::LogHas("文件" + path + " 读取失败!"));
  // The length goes in by pointer, so it is set anew before each call rather than trusting what
  // the last one left there.
  n = 0;
  EXPECT_EQ(rm.ReadItemBytes(WindowsPath("items").c_str(), 0, 0, &n), nullptr);  // a folder
  n = 0;
  EXPECT_EQ(rm.ReadItemBytes(WindowsPath("items/unopened.dat").c_str(), RESOURCE_IN_PACKAGE, 0, &n), nullptr);
}

TEST_F(ResourceManagerTest, RegistersSuffixesOnceAndNamesImageSuffixesByHash)
{
  CResourceManager& rm = CResourceManager::Instance();
  DWORD kind = 0;
  ASSERT_TRUE(rm.SuffixKind(".png", &kind));
  EXPECT_EQ(kind, HashRS(".imge"));
  ASSERT_TRUE(rm.SuffixKind(".lua", &kind));
  EXPECT_EQ(kind, HashRS(".script"));
  // The first registration of a suffix wins: .png stays an image suffix although this call names
  // another kind.
  rm.RegisterSuffix(".png", ".sound");
  ASSERT_TRUE(rm.SuffixKind(".png", &kind));
  EXPECT_EQ(kind, HashRS(".imge"));
  EXPECT_FALSE(rm.SuffixKind(".exe", &kind));

  EXPECT_STREQ(TypeHashToSuffix(HashRS(".png")), ".png");
  EXPECT_STREQ(TypeHashToSuffix(HashRS(".wbmp")), ".wbmp");
  // An unknown hash gives an empty string, not null, so the result can be compared as text
  // directly.
  EXPECT_STREQ(TypeHashToSuffix(12345), "");
  EngineImage image{};
  const std::string bmp = Bmp24({{RGB(1, 2, 3)}});
  EXPECT_EQ(DecodeImageBuffer((const BYTE*)bmp.data(), (DWORD)bmp.size(), "", &image), 0);
  // The bytes are a valid BMP, so this refusal shows that the suffix picks the decoder, not the
  // signature in the data.
  EXPECT_EQ(DecodeImageBuffer((const BYTE*)bmp.data(), (DWORD)bmp.size(), ".png", &image), 0);  // not a PNG
}

TEST_F(ResourceManagerTest, DecodesAnImageFileWithItsKeyColour)
{
  const COLORREF magenta = RGB(255, 0, 255);
  testutil::WriteFile(HostPath("img/keyed.bmp"), Bmp24({{RGB(10, 20, 30), magenta}, {RGB(40, 50, 60), RGB(1, 1, 1)}}));
  // The extension on disk is in upper case while the item is registered with ".bmp"; the picture
  // must load all the same.
  testutil::WriteFile(HostPath("img/plain.BMP"), Bmp24({{RGB(10, 20, 30)}}));
  CResourceManager& rm = CResourceManager::Instance();
  const std::string keyed = WindowsPath("img/keyed.bmp"), plain = WindowsPath("img/plain.BMP");
  ASSERT_TRUE(rm.RegisterItem(Item("keyed.bmp", 0, keyed, ".bmp", ".imge")));
  ASSERT_TRUE(rm.RegisterItem(Item("plain.bmp", 2, plain, ".bmp", ".imge")));

  ResourceItem* item = rm.FindItem("keyed.bmp");
  ASSERT_NE(item, nullptr);
  const EngineImage* image = (const EngineImage*)item->pResident;
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->nId, item->nPrimaryHash);
  EXPECT_EQ(image->nWidth, 2);
  EXPECT_EQ(image->nHeight, 2);
  EXPECT_EQ(image->nFrames, 1);
  EXPECT_EQ(image->nKeyColour, magenta);
  EXPECT_EQ(image->nFlags & ENGINE_IMAGE_TRANSPARENT, ENGINE_IMAGE_TRANSPARENT);
  // Top row first, blue green red alpha; the magenta pixel is see-through.
  const std::vector<BYTE> expected = {30, 20, 10, 255, 255, 0, 255, 0, 60, 50, 40, 255, 1, 1, 1, 255};
  // Two by two pixels of four bytes make 16, so the 24-bit source has been widened and its row
  // padding dropped.
  ASSERT_EQ(image->nPixelBytes, expected.size());
  EXPECT_EQ(std::vector<BYTE>(image->pPixels, image->pPixels + 16), expected);

  item = rm.FindItem("plain.bmp");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(((const EngineImage*)item->pResident)->nFlags & ENGINE_IMAGE_TRANSPARENT, 0);  // no key pixel
  // Unloading frees the picture but keeps the item registered, so the item pointer stays usable
  // while earlier pointers to its image do not.
  rm.UnloadItemByHash(item->nPrimaryHash);
  EXPECT_EQ(item->pResident, nullptr);
}

// The image refers to a palette by name and shares the colours of the loaded record instead of
// copying them, so the record must outlive the image.
TEST_F(ResourceManagerTest, BorrowsANamedPaletteForAPpsImage)
{
  // The palette item: name, count, triples.
  std::string quad(32, '\0');
  std::memcpy(quad.data(), "desert", 6);
  // The explicit lengths matter: built from a plain literal, the string would stop at the zero
  // byte of the two-byte count.
  quad += std::string("\x03\x00", 2) + std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9);
  testutil::WriteFile(HostPath("pal/desert.quad"), quad);
  testutil::PpsFile pps;
  pps.nMethod = 1;
  pps.nFlags = ENGINE_IMAGE_NAMED_PALETTE | ENGINE_IMAGE_OWN_PALETTE;  // the name wins; nothing inline
  pps.paletteName = "desert";
  pps.nPaletteCount = 3;
  pps.nWidth = pps.nHeight = 2;
  pps.frames = {testutil::PackFrame(1, PPS_FRAME_INDEX, {0, 1, 2, 1})};
  const testutil::Bytes bytes = pps.Build();
  testutil::WriteFile(HostPath("pal/sand.pps"), std::string(bytes.begin(), bytes.end()));

  CResourceManager& rm = CResourceManager::Instance();
  const std::string quadPath = WindowsPath("pal/desert.quad"), ppsPath = WindowsPath("pal/sand.pps");
  ASSERT_TRUE(rm.RegisterItem(Item("desert.quad", 0, quadPath, ".quad", ".quad")));
  ASSERT_TRUE(rm.RegisterItem(Item("sand.pps", 1, ppsPath, ".pps", ".imge")));

  // Looking the palette up loads it, which has to happen before the image is looked up, since the
  // image needs it in memory.
  ResourceItem* palette = rm.FindItem("desert.quad");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->pResident, nullptr);  // palettes live in the palette map
  PaletteRecord* record = rm.FindPalette("desert");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->nCount, 3u);
  EXPECT_EQ(record->GetColours()[8], 0x90);

  ResourceItem* item = rm.FindItem("sand.pps");
  ASSERT_NE(item, nullptr);
  const EngineImage* image = (const EngineImage*)item->pResident;
  EXPECT_EQ(image->pPalette, record->GetColours());
  EXPECT_FALSE(image->bPaletteOwned);
  // One more than the largest byte index, so no index pixel can equal it.
  EXPECT_EQ(image->nKeyColour, 256u);
  // Unloading frees the picture, never the borrowed palette (the sanitizer watches).
  rm.UnloadItemByHash(item->nPrimaryHash);
  EXPECT_EQ(rm.FindPalette("desert")->GetColours()[0], 0x10);
}

// Covers the strict side of loading: an image whose named palette is missing or too short logs the
// reason, shows one box and exits once.
TEST_F(ResourceManagerTest, AFoundItemThatFailsToLoadEndsTheProgramAfterReleasingItsLock)
{
  struct Case {
    const char* what;
    int nPaletteCount;
    bool bRegisterPalette;
    const char* log;
  };
  const Case cases[] = {
      {"a palette that is not there", 3, false, "pps:结构加载错误,全局调色板nowhere未在内存中!"},
      {"a palette too short", 9, true, "pps:结构加载错误,全局调色板nowhere长度不匹配!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases run inside one test, so SetUp does not clear the record between them.
    g_watch = Watch{};
    g_lockFree = false;
    std::string quad(32, '\0');
    std::memcpy(quad.data(), "nowhere", 7);
    quad += std::string("\x03\x00", 2) + std::string(9, '\x11');
    testutil::WriteFile(HostPath("fail/nowhere.quad"), quad);
    testutil::PpsFile pps;
    pps.nMethod = 1;
    pps.nFlags = ENGINE_IMAGE_NAMED_PALETTE;
    pps.paletteName = "nowhere";
    pps.nPaletteCount = (WORD)c.nPaletteCount;
    pps.nWidth = pps.nHeight = 1;
    pps.frames = {testutil::PackFrame(1, PPS_FRAME_INDEX, {0})};
    const testutil::Bytes bytes = pps.Build();
    testutil::WriteFile(HostPath("fail/broken.pps"), std::string(bytes.begin(), bytes.end()));

    CResourceManager& rm = CResourceManager::Instance();
    const std::string quadPath = WindowsPath("fail/nowhere.quad"), ppsPath = WindowsPath("fail/broken.pps");
    // The palette file exists in both cases; only loading it through the registry makes it
    // available. In the second case it holds 3 colours where the image asks for 9.
    if (c.bRegisterPalette) {
      ASSERT_TRUE(rm.RegisterItem(Item("nowhere.quad", 0, quadPath, ".quad", ".quad")));
      ASSERT_NE(rm.FindItem("nowhere.quad"), nullptr);
    }
    ASSERT_TRUE(rm.RegisterItem(Item("broken.pps", 0, ppsPath, ".pps", ".imge")));
    // Control gets back here with null only because WatchExit returns.
    EXPECT_EQ(rm.FindItem("broken.pps"), nullptr);
    EXPECT_TRUE(testutil::LogHas(c.log));
    EXPECT_TRUE(testutil::LogHas("资源载入错误:" + ppsPath + "未找到"));
    EXPECT_EQ(g_watch.boxes, std::vector<std::string>{"资源:" + ppsPath + "未能正确的载入,请重新下载游戏!"});
    EXPECT_EQ(g_watch.exits, std::vector<UINT>{0});
    EXPECT_TRUE(g_lockFree);
    // The release before the end emptied the registry.
    EXPECT_EQ(rm.FindItem("nowhere.quad"), nullptr);
  }
}

// Unlike a raw item without its file, an image that cannot be decoded is fatal, and the exit is
// requested exactly once.
TEST_F(ResourceManagerTest, AnUndecodableImageFileIsAFailedLoad)
{
  testutil::WriteFile(HostPath("bad/noise.png"), "not a picture");
  CResourceManager& rm = CResourceManager::Instance();
  const std::string path = WindowsPath("bad/noise.png");
  ASSERT_TRUE(rm.RegisterItem(Item("noise.png", 0, path, ".png", ".imge")));
  EXPECT_EQ(rm.FindItem("noise.png"), nullptr);
  EXPECT_TRUE(testutil::LogHas("图片" + path + "加载失败!"));
  EXPECT_EQ(g_watch.exits.size(), 1u);
}

TEST_F(ResourceManagerTest, AScriptItemNeedsAnInterpreter)
{
  testutil::WriteFile(HostPath("scripts/a.xys"), "脚本开始 f(); 脚本结束;");
  CResourceManager& rm = CResourceManager::Instance();
  const std::string path = WindowsPath("scripts/a.xys");
  ResourceItem item = Item("a.xys", 0, path, ".xys", ".script");
  // The item is handed over directly, without being registered. Its file exists and this test sets
  // up no interpreter, so the load must report 0.
  EXPECT_EQ(rm.LoadScriptItem(&item), 0);
}
