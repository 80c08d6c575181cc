// The engine's one process-wide object: a registry of named resource items found by three
// string hashes and made resident on first use by a loader chosen by the item's kind (images,
// named palettes, scripts, raw bytes), the suffix table, the named palettes, a text renderer,
// and the sound library's state with its sample cache (CResourceManagerBass.cpp).
//
// The registry is guarded by a recursive lock for each lookup and load; everything else is
// used from the user-interface thread only. Reached through Instance(), which constructs the
// object on first use; it is destroyed at program exit (the sound library stays loaded).
#pragma once

#include <cstdio>
#include <list>
#include <map>
#include <set>
#include <string>

#include "engine/CTextRenderer.h"
#include "engine/EngineImage.h"
#include "engine/ResourceItem.h"
#include "plat/soundlib.h"
#include "win/kernel.h"

class CScriptInterpreter;

enum : DWORD {
  RM_BASS_LOADED = 0x1,
  RM_BASS_OLDER = 0x2,  // the older interface generation (it exports BASS_SamplePlayEx)
};

// The kind constants: HashRS of ".imge", ".script", ".sound", ".quad", ".unkown" and ".pps".
DWORD KindImage();
DWORD KindScript();
DWORD KindSound();
DWORD KindPalette();
DWORD KindUnknown();
DWORD KindPps();

// The image suffix whose HashRS is the hash, or the empty text.
LPCSTR TypeHashToSuffix(DWORD nTypeHash);
// Decoding through the imaging kit; 1 on success, 0 on failure.
int DecodeImageFile(LPCSTR pszPath, LPCSTR pszSuffix, EngineImage* pImage);
int DecodeImageBuffer(const BYTE* pBytes, DWORD nLength, LPCSTR pszSuffix, EngineImage* pImage);

// The default item unloader: frees an image item's picture or another item's bytes.
void UnloadResourceItem(ResourceItem* pItem);

class CResourceManager {
public:
  static CResourceManager& Instance();
  virtual ~CResourceManager();

  // Registry.
  void RegisterSuffix(LPCSTR pszSuffix, LPCSTR pszKind);
  ResourceItem* FindItem(LPCSTR pszName);
  int LoadItem(ResourceItem* pItem);
  int LoadImageItem(ResourceItem* pItem);
  int LoadPaletteItem(ResourceItem* pItem);
  int LoadScriptItem(ResourceItem* pItem);
  DWORD LoadPpsItem(BYTE* pBytes, DWORD nLength, EngineImage* pImage);
  BYTE* ReadItemBytes(LPCSTR pszPath, DWORD nFlags, DWORD nOffset, DWORD* pnLength);
  int FreeBytes(BYTE* pBytes);
  PaletteRecord* FindPalette(LPCSTR pszName);
  void UnloadItemByHash(DWORD nHash);
  // Logs, shows the fatal box, releases everything and ends the process with code 0.
  void FailMissingResource(LPCSTR pszPath);
  void Release();
  void FreeDeferredList();

  // What the builder of a package index does: an item under its primary hash (the path is
  // copied; an existing key is kept) and an open package file for RESOURCE_IN_PACKAGE items.
  BOOL RegisterItem(const ResourceItem& item);
  BOOL OpenPackage(LPCSTR pszPath);
  BOOL SuffixKind(LPCSTR pszSuffix, DWORD* pnKindHash) const;

  // Sound library (CResourceManagerBass.cpp).
  HMODULE LoadBass();
  void UnloadBass();
  HSAMPLE FindSample(LPCSTR pszPath);
  HSAMPLE LoadSample(LPCSTR pszPath);
  DWORD GetFlags() const { return m_nFlags; }
  HMODULE GetBassModule() const { return m_hBass; }
  BOOL PlaySample(HSAMPLE hSample, int nVolume);

private:
  CResourceManager();
  CResourceManager(const CResourceManager&) = delete;
  CResourceManager& operator=(const CResourceManager&) = delete;

  struct RegistryEntry {
    ResourceItem item;
    std::string path;
  };
  struct RegistryLock {
    CRITICAL_SECTION section;
    BOOL bHeld = FALSE;
  };
  // The older generation's entry points; those the engine calls are required.
  struct BassOlder {
    BASS_SamplePlayExProc SamplePlayEx;
    BASS_InitOlder Init;
    BASS_VoidProc Start;
    BASS_SampleLoadOlder SampleLoad;
    BASS_SampleFreeProc SampleFree;
    BASS_VoidProc Stop;
    BASS_VoidProc Free;
  };
  struct BassNewer {
    FARPROC GetVersion;
    BASS_InitNewer Init;
    BASS_SampleGetChannelProc SampleGetChannel;
    FARPROC StreamCreateFile, StreamFree, ChannelGetInfo, ChannelFlags, ChannelSetAttribute, ChannelGetAttribute,
        ChannelIsSliding, ChannelGetData;
    BASS_ChannelPlayProc ChannelPlay;
    FARPROC ChannelPause, ChannelStop, ChannelIsActive, ChannelGetLength, ChannelGetPosition, ChannelSetPosition,
        ChannelSeconds2Bytes, ChannelBytes2Seconds;
    BASS_VoidProc Start;
    BASS_SampleLoadNewer SampleLoad;
    BASS_SampleFreeProc SampleFree;
    BASS_VoidProc Stop;
    BASS_VoidProc Free;
  };

  ResourceItem* Probe(DWORD nKey, DWORD nCheck1, DWORD nCheck2);
  HSAMPLE LoadSampleFrom(BOOL bMemory, const void* pFile, DWORD nLength);
  BOOL ResolveBass(BOOL bOlder);

  int m_nSet = 1;
  std::map<DWORD, RegistryEntry> m_items;
  std::map<DWORD, RegistryEntry>::iterator m_itLastItem;
  std::map<DWORD, DWORD> m_suffixes;
  std::map<std::string, FILE*> m_packages;
  std::map<std::string, HSAMPLE> m_samples;
  std::map<std::string, HSAMPLE>::iterator m_itLastSample;
  std::set<std::string> m_failedSamples;  // loads that failed, not tried again
  std::list<DeferredFree> m_deferred;
  std::map<std::string, PaletteRecord> m_palettes;
  std::map<std::string, PaletteRecord>::iterator m_itLastPalette;
  CTextRenderer m_textRenderer;
  char m_szProgramFolder[MAX_PATH];
  CScriptInterpreter* m_pInterpreter = nullptr;
  int m_nReferences = 0;
  HMODULE m_hBass = NULL;
  DWORD m_nFlags = 0;
  BassOlder m_older{};
  BassNewer m_newer{};
  BASS_ErrorGetCodeProc m_pfnErrorGetCode = nullptr;
  RegistryLock m_lock;
  void (*m_pfnUnloadItem)(ResourceItem*) = UnloadResourceItem;
};
