// The sound library part of the resource manager: loading "bass.dll" by name, resolving the
// entry points of its generation, starting the output, and the cache of loaded samples.
#include <cstring>
#include <string>

#include "engine/CResourceManager.h"
#include "engine/EngineUtil.h"

namespace {

const DWORD kMaxPlaybacks = 3;

template <class F>
void Resolve(HMODULE hModule, const char* pszName, F& pfn)
{
  // Through the generic function pointer type, as a module's exports are cast back.
  pfn = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(hModule, pszName)));
}

}  // namespace

BOOL CResourceManager::ResolveBass(BOOL bOlder)
{
  HMODULE h = m_hBass;
  if (bOlder) {
    BassOlder& t = m_older;
    Resolve(h, "BASS_SamplePlayEx", t.SamplePlayEx);
    Resolve(h, "BASS_Init", t.Init);
    Resolve(h, "BASS_Start", t.Start);
    Resolve(h, "BASS_SampleLoad", t.SampleLoad);
    Resolve(h, "BASS_SampleFree", t.SampleFree);
    Resolve(h, "BASS_Stop", t.Stop);
    Resolve(h, "BASS_Free", t.Free);
    return t.SamplePlayEx && t.Init && t.Start && t.SampleLoad && t.Stop && t.Free;
  }
  BassNewer& t = m_newer;
  Resolve(h, "BASS_GetVersion", t.GetVersion);
  Resolve(h, "BASS_Init", t.Init);
  Resolve(h, "BASS_SampleGetChannel", t.SampleGetChannel);
  Resolve(h, "BASS_StreamCreateFile", t.StreamCreateFile);
  Resolve(h, "BASS_StreamFree", t.StreamFree);
  Resolve(h, "BASS_ChannelGetInfo", t.ChannelGetInfo);
  Resolve(h, "BASS_ChannelFlags", t.ChannelFlags);
  Resolve(h, "BASS_ChannelSetAttribute", t.ChannelSetAttribute);
  Resolve(h, "BASS_ChannelGetAttribute", t.ChannelGetAttribute);
  Resolve(h, "BASS_ChannelIsSliding", t.ChannelIsSliding);
  Resolve(h, "BASS_ChannelGetData", t.ChannelGetData);
  Resolve(h, "BASS_ChannelPlay", t.ChannelPlay);
  Resolve(h, "BASS_ChannelPause", t.ChannelPause);
  Resolve(h, "BASS_ChannelStop", t.ChannelStop);
  Resolve(h, "BASS_ChannelIsActive", t.ChannelIsActive);
  Resolve(h, "BASS_ChannelGetLength", t.ChannelGetLength);
  Resolve(h, "BASS_ChannelGetPosition", t.ChannelGetPosition);
  Resolve(h, "BASS_ChannelSetPosition", t.ChannelSetPosition);
  Resolve(h, "BASS_ChannelSeconds2Bytes", t.ChannelSeconds2Bytes);
  Resolve(h, "BASS_ChannelBytes2Seconds", t.ChannelBytes2Seconds);
  Resolve(h, "BASS_Start", t.Start);
  Resolve(h, "BASS_SampleLoad", t.SampleLoad);
  Resolve(h, "BASS_SampleFree", t.SampleFree);
  Resolve(h, "BASS_Stop", t.Stop);
  Resolve(h, "BASS_Free", t.Free);
  return t.Init && t.Start && t.SampleLoad && t.SampleGetChannel && t.ChannelPlay && t.Stop && t.Free;
}

HMODULE CResourceManager::LoadBass()
{
  // 1. The library must lie in the program folder, under its own name or the host's form of it.
  if (!ProgramFileExists("bass.dll") && !ProgramFileExists("libbass.so") && !ProgramFileExists("bass.so"))
    return NULL;

  // 2. Load it.
  m_hBass = LoadLibraryA("bass.dll");
  if (!m_hBass)
    return NULL;

  // 3. The generation: the older one exports BASS_SamplePlayEx.
  const BOOL bOlder = GetProcAddress(m_hBass, "BASS_SamplePlayEx") != NULL;
  Resolve(m_hBass, "BASS_ErrorGetCode", m_pfnErrorGetCode);
  if (!ResolveBass(bOlder)) {
    FreeLibrary(m_hBass);
    m_hBass = NULL;
    return NULL;
  }

  // 4. Start the output. Without a device to play on the library is no use: the player then
  //    keeps the system playback rather than going silent. A second start finds it running.
  const BOOL bInit = bOlder ? m_older.Init(-1, 44100, 0, NULL) : m_newer.Init(-1, 44100, 0, NULL, NULL);
  if (!bInit && !(m_pfnErrorGetCode && m_pfnErrorGetCode() == BASS_ERROR_ALREADY)) {
    FreeLibrary(m_hBass);
    m_hBass = NULL;
    return NULL;
  }
  if (bOlder)
    m_older.Start();
  else
    m_newer.Start();

  // 5. Loaded; the flags name the generation that PlaySample and LoadSample call.
  m_nFlags = (m_nFlags & ~(DWORD)RM_BASS_OLDER) | RM_BASS_LOADED | (bOlder ? (DWORD)RM_BASS_OLDER : 0u);
  return m_hBass;
}

void CResourceManager::UnloadBass()
{
  if (!m_hBass)
    return;
  if (m_nFlags & RM_BASS_OLDER) {
    m_older.Stop();
    m_older.Free();
  } else {
    m_newer.Stop();
    m_newer.Free();
  }
  FreeLibrary(m_hBass);
  m_hBass = NULL;
  // BASS_Free released the samples.
  m_samples.clear();
  m_itLastSample = m_samples.end();
  m_failedSamples.clear();
  m_nFlags &= ~(DWORD)RM_BASS_LOADED;
}

HSAMPLE CResourceManager::FindSample(LPCSTR pszPath)
{
  if (!(m_nFlags & RM_BASS_LOADED) || !pszPath)
    return 0;
  m_itLastSample = m_samples.find(pszPath);
  return m_itLastSample == m_samples.end() ? 0 : m_itLastSample->second;
}

HSAMPLE CResourceManager::LoadSampleFrom(BOOL bMemory, const void* pFile, DWORD nLength)
{
  if (m_nFlags & RM_BASS_OLDER)
    return m_older.SampleLoad(bMemory, pFile, 0, nLength, kMaxPlaybacks, BASS_SAMPLE_OVER_POS);
  return m_newer.SampleLoad(bMemory, pFile, (QWORD)0, nLength, kMaxPlaybacks, BASS_SAMPLE_OVER_POS);
}

HSAMPLE CResourceManager::LoadSample(LPCSTR pszPath)
{
  if (!(m_nFlags & RM_BASS_LOADED) || !pszPath)
    return 0;
  // A path that failed once is not loaded again: each try would read and decode the file anew.
  if (m_failedSamples.count(pszPath))
    return 0;

  char szExtension[MAX_PATH], szBase[MAX_PATH];
  GetExtensionLower(pszPath, szExtension);
  GetBaseName(pszPath, szBase);
  const std::string extension = szExtension;
  HSAMPLE hSample = 0;
  const bool bFile = extension == ".wav" || extension == ".mp3" || extension == ".ogg" || extension == ".sound";
  const bool bItem = extension == ".sound" || extension.empty();
  if (bFile)
    hSample = LoadSampleFrom(FALSE, pszPath, 0);
  if (!hSample && bItem) {
    const std::string name = std::string(szBase) + ".sound";
    if (ResourceItem* pItem = FindItem(name.c_str())) {
      if (pItem->pResident && pItem->nLength) {
        hSample = LoadSampleFrom(TRUE, pItem->pResident, pItem->nLength);
        // The library keeps its own copy of the bytes.
        UnloadItemByHash(pItem->nPrimaryHash);
      }
    }
  }
  if (!hSample) {
    m_failedSamples.insert(pszPath);
    return 0;
  }
  m_itLastSample = m_samples.emplace(pszPath, hSample).first;
  return hSample;
}

BOOL CResourceManager::PlaySample(HSAMPLE hSample, int nVolume)
{
  if (!(m_nFlags & RM_BASS_LOADED) || !hSample)
    return FALSE;
  if (m_nFlags & RM_BASS_OLDER)
    return m_older.SamplePlayEx(hSample, 0, -1, nVolume, -101, -1) != 0;
  const HCHANNEL hChannel = m_newer.SampleGetChannel(hSample, FALSE);
  return m_newer.ChannelPlay(hChannel, TRUE);
}
