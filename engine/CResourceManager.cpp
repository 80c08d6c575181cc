/*
 * Keeps a registry of resources keyed by hashes of their names and loads an item when a lookup
 * first needs it. FindItem probes under the registry lock and hands a non-resident item to
 * LoadItem, which picks the image, script, palette or raw path by kind hash; they read through
 * ReadItemBytes, except for a loose image, which is decoded straight from its path. A package has
 * to be opened before its items are looked up, and a named palette loaded before a pps image that
 * uses it. A registered item that fails to load ends the program through FailMissingResource.
 */
#include "engine/CResourceManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/CScriptInterpreter.h"
#include "engine/CScriptValue.h"
#include "engine/EngineHooks.h"
#include "engine/EngineUtil.h"
#include "engine/Pps.h"
#include "plat/reader.h"
#include "win/crt.h"

namespace {

// Leaves the registry lock when the scope ends, the held flag with it.
class RegistryScope {
public:
  RegistryScope(CRITICAL_SECTION& section, BOOL& bHeld) : m_section(section), m_bHeld(bHeld)
  {
    m_bHeld = TRUE;
    EnterCriticalSection(&m_section);
  }
  ~RegistryScope() { Leave(); }
  // m_bEntered lets FindItem leave early without the destructor leaving the section a second time.
  void Leave()
  {
    if (m_bEntered) {
      m_bEntered = false;
      m_bHeld = FALSE;
      LeaveCriticalSection(&m_section);
    }
  }

private:
  CRITICAL_SECTION& m_section;
  BOOL& m_bHeld;
  bool m_bEntered = true;
};

std::string Format(const char* pszFormat, const char* pszText)
{
  const int n = std::snprintf(nullptr, 0, pszFormat, pszText);
  std::string out((size_t)(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, pszFormat, pszText);
  return out;
}

}  // namespace

DWORD KindImage()
{
  static const DWORD h = HashRS(".imge");
  return h;
}
DWORD KindScript()
{
  static const DWORD h = HashRS(".script");
  return h;
}
DWORD KindSound()
{
  static const DWORD h = HashRS(".sound");
  return h;
}
DWORD KindPalette()
{
  static const DWORD h = HashRS(".quad");
  return h;
}
DWORD KindUnknown()
{
  static const DWORD h = HashRS(".unkown");
  return h;
}
// Compared with an item's nTypeHash, not its nKindHash: .pps is one of the suffixes of the image
// kind.
DWORD KindPps()
{
  static const DWORD h = HashRS(".pps");
  return h;
}

// The layout is a 32-byte name, a 16-bit count, then three bytes a colour. A count of 300 is cut
// to 256, so 768 bytes are read. nCount is set last and stays 0 when the colours are short.
BOOL PaletteRecord::Parse(const BYTE* pBytes, DWORD nLength)
{
  std::memset(this, 0, sizeof(*this));
  if (!pBytes)
    return FALSE;
  plat::Reader r(pBytes, size_t(nLength));
  r.bytes(szName, 32);
  szName[31] = 0;
  const DWORD nKept = std::min<DWORD>(r.u16(), 256);
  if (!r.bytes(aColours, nKept * 3))
    return FALSE;
  nCount = nKept;
  return TRUE;
}

// The item stays registered and can be loaded again. Pointer and flag are cleared together,
// because LoadItem tests the one and FindItem the other. Scripts and palettes have no resident
// object, and delete[] on null does nothing.
void UnloadResourceItem(ResourceItem* pItem)
{
  if (!pItem)
    return;
  if (pItem->nKindHash == KindImage()) {
    EngineImage* pImage = (EngineImage*)pItem->pResident;
    FreeEngineImage(pImage);
    delete pImage;
  } else {
    delete[](BYTE*) pItem->pResident;
  }
  pItem->pResident = nullptr;
  pItem->nFlags &= ~(DWORD)RESOURCE_RESIDENT;
}

CResourceManager& CResourceManager::Instance()
{
  // Constructed once, on first use, and destroyed at program exit.
  static CResourceManager manager;
  return manager;
}

CResourceManager::CResourceManager()
{
  m_itLastItem = m_items.end();
  m_itLastSample = m_samples.end();
  m_itLastPalette = m_palettes.end();
  m_textRenderer.Create();
  InitializeCriticalSection(&m_lock.section);
  lstrcpynA(m_szProgramFolder, GetProgramFolder(), MAX_PATH);

  static const struct {
    const char* kind;
    const char* suffixes[13];
  } kSuffixes[] = {
      {".imge", {".pps", ".png", ".jpg", ".gif", ".bmp", ".mng", ".ico", ".tga", ".tif", ".pcx", ".wbmp", ".wmf"}},
      {".sound", {".mp3", ".wav", ".ogg", ".mid"}},
      {".text", {".txt", ".doc"}},
      {".ini", {".ini", ".xyi"}},
      {".vedio", {".avi", ".rm", ".rmvb", ".mpeg"}},
      {".script", {".xys", ".lua"}},
      {".flash", {".swf", ".flv"}},
      {".http", {".htm", ".asp", ".html", ".aspx", ".jsp", ".php", ".cgi"}},
  };
  for (const auto& row : kSuffixes) {
    for (const char* suffix : row.suffixes) {
      if (suffix)
        RegisterSuffix(suffix, row.kind);
    }
  }
}

CResourceManager::~CResourceManager()
{
  if (m_lock.bHeld) {
    m_lock.bHeld = FALSE;
    LeaveCriticalSection(&m_lock.section);
  }
  DeleteCriticalSection(&m_lock.section);
  m_textRenderer.Destroy();
  m_textRenderer.ClearLines();
  // Images go before m_palettes is cleared, since pps images may point into it. After a full
  // Release the item and package maps are already empty, so nothing is freed or closed twice.
  for (auto& [hash, entry] : m_items)
    m_pfnUnloadItem(&entry.item);
  for (auto& [path, file] : m_packages)
    std::fclose(file);
  m_items.clear();
  m_packages.clear();
  m_palettes.clear();
  m_samples.clear();
  FreeDeferredList();
}

void CResourceManager::RegisterSuffix(LPCSTR pszSuffix, LPCSTR pszKind)
{
  m_suffixes.emplace(HashRS(pszSuffix), HashRS(pszKind));
}

BOOL CResourceManager::SuffixKind(LPCSTR pszSuffix, DWORD* pnKindHash) const
{
  auto it = m_suffixes.find(HashRS(pszSuffix));
  if (it == m_suffixes.end())
    return FALSE;
  if (pnKindHash)
    *pnKindHash = it->second;
  return TRUE;
}

BOOL CResourceManager::RegisterItem(const ResourceItem& item)
{
  RegistryScope scope(m_lock.section, m_lock.bHeld);
  auto [it, bNew] = m_items.try_emplace(item.nPrimaryHash);
  if (!bNew)
    return FALSE;
  it->second.path = item.pszPath ? item.pszPath : "";
  it->second.item = item;
  // The stored path belongs to the entry, so the caller's string may go. The pointer holds only
  // while the map leaves its entries in place.
  it->second.item.pszPath = it->second.path.c_str();
  return TRUE;
}

// The path is the key exactly as given, and an item in the package must carry the same spelling.
// The handle stays open until Release or the destructor.
BOOL CResourceManager::OpenPackage(LPCSTR pszPath)
{
  if (!pszPath || m_packages.count(pszPath))
    return FALSE;
  FILE* f = _fsopen(pszPath, "rb", _SH_DENYNO);
  if (!f)
    return FALSE;
  m_packages[pszPath] = f;
  return TRUE;
}

// The key alone is not enough: the other two hashes must match too, so another name that collides
// on one hash is not returned.
ResourceItem* CResourceManager::Probe(DWORD nKey, DWORD nCheck1, DWORD nCheck2)
{
  m_itLastItem = m_items.find(nKey);
  if (m_itLastItem == m_items.end())
    return nullptr;
  ResourceItem& item = m_itLastItem->second.item;
  if (item.nCheckHash1 != nCheck1 || item.nCheckHash2 != nCheck2 || item.nPrimaryHash == 0)
    return nullptr;
  return &item;
}

ResourceItem* CResourceManager::FindItem(LPCSTR pszName)
{
  RegistryScope scope(m_lock.section, m_lock.bHeld);
  // For hashes 10, 20 and 30 the tries are key 10 with checks 20 and 30, key 20 with 30 and 10,
  // then key 30 with 10 and 20.
  const DWORD rs = HashRS(pszName), js = HashJS(pszName), h = HashH31(pszName);
  // An item is keyed by one of three rotations of its hashes, so that a name whose first hash
  // collides can move to the second or third key.
  ResourceItem* pItem = Probe(rs, js, h);
  if (!pItem)
    pItem = Probe(js, h, rs);
  if (!pItem)
    pItem = Probe(h, rs, js);
  if (!pItem)
    return nullptr;
  if ((pItem->nFlags & RESOURCE_RESIDENT) || LoadItem(pItem))
    return pItem;
  // The lock goes before the program ends, so that nothing waits on it during the release.
  const std::string path = pItem->pszPath ? pItem->pszPath : "";
  // The path was copied because Release destroys the entry it came from.
  scope.Leave();
  FailMissingResource(path.c_str());
  return nullptr;
}

int CResourceManager::LoadItem(ResourceItem* pItem)
{
  if (pItem->pResident)
    return 1;
  if (pItem->nKindHash == KindImage())
    return LoadImageItem(pItem);
  if (pItem->nKindHash == KindScript())
    return LoadScriptItem(pItem);
  if (pItem->nKindHash == KindPalette())
    return LoadPaletteItem(pItem);
  // Raw bytes: a missing file still counts as loaded, without a resident object.
  pItem->pResident = ReadItemBytes(pItem->pszPath, pItem->nFlags, pItem->nOffset, &pItem->nLength);
  return 1;
}

// pnLength goes in as the wanted length and comes out as the length read, changed only on success.
// Zero or null asks for the whole file, which fits only with offset 0. The caller owns the buffer
// and frees it with delete[].
BYTE* CResourceManager::ReadItemBytes(LPCSTR pszPath, DWORD nFlags, DWORD nOffset, DWORD* pnLength)
{
  const char* pszName = pszPath ? pszPath : "";
  FILE* f = nullptr;
  const bool bPackage = nFlags & RESOURCE_IN_PACKAGE;
  if (bPackage) {
    auto it = m_packages.find(pszName);
    f = it == m_packages.end() ? nullptr : it->second;
  } else {
    const DWORD nAttributes = GetFileAttributesA(pszName);
    if (nAttributes != INVALID_FILE_ATTRIBUTES && !(nAttributes & FILE_ATTRIBUTE_DIRECTORY))
      f = _fsopen(pszName, "rb", _SH_DENYNO);
  }
  if (!f) {
    char szMessage[100];
    std::snprintf(szMessage, sizeof(szMessage), "文件%s 打开失败!", pszName);
    WriteLogLine("%s", szMessage);
    return nullptr;
  }
  // The range must lie inside the file and be read whole.
  long nSize = -1;
  if (std::fseek(f, 0, SEEK_END) == 0)
    nSize = std::ftell(f);
  DWORD nLength = pnLength ? *pnLength : 0;
  if (nLength == 0 && nSize >= 0 && (unsigned long)nSize < 0xFFFFFFFFul)
    nLength = (DWORD)nSize;
  BYTE* pBytes = nullptr;
  // Added in 64 bits so that the sum cannot wrap: offset 0xFFFFFFF0 plus 0x20 is 0x100000010 and
  // fails, not 0x10.
  const bool bInside = nSize >= 0 && (uint64_t)nOffset + nLength <= (uint64_t)nSize && nLength < 0xFFFFFFFFu;
  if (bInside && std::fseek(f, (long)nOffset, SEEK_SET) == 0)
    pBytes = new (std::nothrow) BYTE[(size_t)nLength + 1];
  if (pBytes && nLength > 0 && std::fread(pBytes, 1, nLength, f) != nLength) {
    delete[] pBytes;
    pBytes = nullptr;
  }
  // Package handles are shared by their items and stay with m_packages.
  if (!bPackage)
    std::fclose(f);
  if (!pBytes) {
    char szMessage[100];
    std::snprintf(szMessage, sizeof(szMessage), "文件%s 读取失败!", pszName);
    WriteLogLine("%s", szMessage);
    return nullptr;
  }
  // This terminator is not counted in the length; an empty file yields it alone, not null.
  pBytes[nLength] = 0;
  if (pnLength)
    *pnLength = nLength;
  return pBytes;
}

int CResourceManager::FreeBytes(BYTE* pBytes)
{
  delete[] pBytes;
  return 0;
}

// There are three routes: pps data, bytes of a known length decoded by the type's suffix, and,
// with length 0, the file at the path decoded by its own extension. The pps test comes first, as
// such an item may have length 0.
int CResourceManager::LoadImageItem(ResourceItem* pItem)
{
  EngineImage* pImage = new EngineImage{};
  pImage->nId = pItem->nPrimaryHash;
  pImage->nKeyColour = 0xFF00FF;
  pImage->nFlags = ENGINE_IMAGE_TRANSPARENT;
  // Set before decoding, so the item owns the image and unloading frees it even after a failure.
  pItem->pResident = pImage;

  if (pItem->nTypeHash == KindPps()) {
    DWORD nLength = pItem->nLength;
    BYTE* pBytes = ReadItemBytes(pItem->pszPath, pItem->nFlags, pItem->nOffset, &nLength);
    return LoadPpsItem(pBytes, nLength, pImage) ? 1 : 0;
  }
  if (pItem->nLength != 0) {
    DWORD nLength = pItem->nLength;
    BYTE* pBytes = ReadItemBytes(pItem->pszPath, pItem->nFlags, pItem->nOffset, &nLength);
    const int nOk = pBytes ? DecodeImageBuffer(pBytes, nLength, TypeHashToSuffix(pItem->nTypeHash), pImage) : 0;
    FreeBytes(pBytes);
    if (!nOk) {
      WriteLogLine("资源包图片%d,%d,%d加载失败!", (int)pItem->nPrimaryHash, (int)pItem->nCheckHash1,
                   (int)pItem->nCheckHash2);
      return 0;
    }
    return 1;
  }
  char szPath[MAX_PATH];
  lstrcpynA(szPath, pItem->pszPath ? pItem->pszPath : "", MAX_PATH);
  char szSuffix[MAX_PATH];
  GetExtensionLower(szPath, szSuffix);
  LowerAsciiInPlace(szSuffix);
  if (!DecodeImageFile(szPath, szSuffix, pImage)) {
    WriteLogLine("图片%s加载失败!", szPath);
    return 0;
  }
  return 1;
}

// Takes over pBytes and frees it whether or not decoding works.
DWORD CResourceManager::LoadPpsItem(BYTE* pBytes, DWORD nLength, EngineImage* pImage)
{
  if (!pBytes)
    return 0;
  const DWORD nResult = DecodePps(pBytes, nLength, pImage);
  FreeBytes(pBytes);
  if (nResult && (pImage->nFlags & ENGINE_IMAGE_NAMED_PALETTE)) {
    const char* pszName = (const char*)pImage->pPalette;  // 32 bytes and a terminator
    PaletteRecord* pPalette = FindPalette(pszName);
    if (!pPalette) {
      WriteLogLine("%s", Format("pps:结构加载错误,全局调色板%s未在内存中!", pszName).c_str());
      return 0;
    }
    // Image indexes could run past a shorter palette: 16 colours for an image of 200 are refused,
    // 256 are accepted.
    if (pPalette->nCount < pImage->nPaletteCount) {
      WriteLogLine("%s", Format("pps:结构加载错误,全局调色板%s长度不匹配!", pszName).c_str());
      return 0;
    }
    // The name goes; the palette's triples are borrowed, never freed with the image.
    delete[] pImage->pPalette;
    pImage->pPalette = pPalette->aColours;
    pImage->bPaletteOwned = FALSE;
  }
  return nResult;
}

int CResourceManager::LoadPaletteItem(ResourceItem* pItem)
{
  DWORD nLength = pItem->nLength;
  BYTE* pBytes = ReadItemBytes(pItem->pszPath, pItem->nFlags, pItem->nOffset, &nLength);
  if (!pBytes)
    return 0;
  PaletteRecord record;
  const BOOL bOk = record.Parse(pBytes, nLength);
  FreeBytes(pBytes);
  if (!bOk)
    return 0;
  // A name already present keeps its first record, so images that borrow its colours are not
  // disturbed.
  m_itLastPalette = m_palettes.emplace(std::string(record.szName), record).first;
  return 1;
}

int CResourceManager::LoadScriptItem(ResourceItem* pItem)
{
  if (!m_pInterpreter)
    return 0;
  DWORD nLength = pItem->nLength;
  BYTE* pBytes = ReadItemBytes(pItem->pszPath, pItem->nFlags, pItem->nOffset, &nLength);
  if (!pBytes)
    return 0;
  // Built with the length, so zero bytes inside the text survive, and copied before the buffer is
  // freed.
  const CScriptValue text(std::string((const char*)pBytes, nLength));
  FreeBytes(pBytes);
  return m_pInterpreter->Load(text) == -1 ? 0 : 1;
}

// Reads at most 32 characters, so the name needs no terminator within them. The result points into
// m_palettes and lasts until that is cleared.
PaletteRecord* CResourceManager::FindPalette(LPCSTR pszName)
{
  m_itLastPalette = m_palettes.find(std::string(pszName ? pszName : "", pszName ? strnlen(pszName, 32) : 0));
  return m_itLastPalette == m_palettes.end() ? nullptr : &m_itLastPalette->second;
}

void CResourceManager::UnloadItemByHash(DWORD nHash)
{
  m_itLastItem = m_items.find(nHash);
  if (m_itLastItem != m_items.end())
    m_pfnUnloadItem(&m_itLastItem->second.item);
}

void CResourceManager::FailMissingResource(LPCSTR pszPath)
{
  WriteLogLine("%s", Format("资源载入错误:%s未找到", pszPath).c_str());
  engine::show_message_box(Format("资源:%s未能正确的载入,请重新下载游戏!", pszPath).c_str(), NULL, MB_OK);
  Release();
  engine::end_process(0);
}

// With 3 references this only counts down to 2; with 1 or 0 it tears down. The lock, suffix table
// and text renderer remain, so the manager can be filled again.
void CResourceManager::Release()
{
  if (m_nReferences > 1) {
    --m_nReferences;
    return;
  }
  m_nReferences = 0;
  for (auto& [hash, entry] : m_items)
    m_pfnUnloadItem(&entry.item);
  for (auto& [path, file] : m_packages)
    std::fclose(file);
  if (m_nFlags & RM_BASS_LOADED)
    UnloadBass();
  m_packages.clear();
  m_items.clear();
  m_itLastItem = m_items.end();
  m_palettes.clear();
  m_itLastPalette = m_palettes.end();
  FreeDeferredList();
}

// An entry without its own deleter is freed as a byte array.
void CResourceManager::FreeDeferredList()
{
  for (DeferredFree& entry : m_deferred) {
    if (entry.pfnDelete)
      entry.pfnDelete(entry.pData);
    else
      delete[](BYTE*) entry.pData;
    entry.pData = nullptr;
    entry.nSize = 0;
  }
  m_deferred.clear();
}
