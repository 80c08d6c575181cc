/*
 * Plays sounds by one of two roads, chosen by the flag that Init sets and Uninit clears. On the
 * library road Play gets a sample handle from the resource manager, which is asked for a cached
 * one before it loads the file, and starts it at this player's volume.
 */
#include "engine/CSoundPlayer.h"

#include <cstdio>

#include "engine/CResourceManager.h"
#include "win/mmsystem.h"

CSoundPlayer::~CSoundPlayer()
{
  if (m_bMusicOpen) {
    char szCommand[540];
    std::snprintf(szCommand, sizeof(szCommand), "close %s", m_szMediaAlias);
    mciSendStringA(szCommand, m_szMediaReply, sizeof(m_szMediaReply), NULL);
    m_bMusicOpen = 0;
    m_nMusicWords[0] = m_nMusicWords[1] = 0;
  }
  Uninit();
}

void CSoundPlayer::Init()
{
  if (CResourceManager::Instance().LoadBass())
    m_bBassReady = 1;
}

void CSoundPlayer::Play(LPCSTR pszPath)
{
  if (m_bMute || !pszPath)
    return;
  if (m_bBassReady) {
    // No system fallback while the library is ready: a sound it cannot load stays silent.
    if (HSAMPLE hSample = FindOrLoad(pszPath))
      PlaySample(hSample);
    return;
  }
  // SND_NOSTOP leaves a sound that is already playing alone, and the new one is then dropped.
  sndPlaySoundA(pszPath, SND_FILENAME | SND_NOSTOP | SND_ASYNC);
}

HSAMPLE CSoundPlayer::FindOrLoad(LPCSTR pszPath)
{
  if (!m_bBassReady)
    return 0;
  CResourceManager& manager = CResourceManager::Instance();
  if (HSAMPLE hSample = manager.FindSample(pszPath))
    return hSample;
  return manager.LoadSample(pszPath);
}

void CSoundPlayer::PlaySample(HSAMPLE hSample) { CResourceManager::Instance().PlaySample(hSample, m_nVolume); }
