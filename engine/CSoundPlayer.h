// The table pane's sound player: plays a sound file by its full path once and asynchronously,
// through the sound library when Init found and started it (samples cached by path, at most 3
// playbacks of one at a time), else through the system's asynchronous playback. Held by value
// in the pane; used from the user-interface thread only.
#pragma once

#include "plat/soundlib.h"
#include "win/base.h"

class CSoundPlayer {
public:
  CSoundPlayer() = default;
  ~CSoundPlayer();

  void Init();
  void Uninit() { m_bBassReady = 0; }
  void Play(LPCSTR pszPath);
  HSAMPLE FindOrLoad(LPCSTR pszPath);
  void PlaySample(HSAMPLE hSample);

  BOOL IsBassReady() const { return m_bBassReady; }

private:
  char m_szMediaReply[260];
  int m_bMusicOpen = 0;
  int m_nMusicWords[2] = {0, 0};
  int m_nVolume = 50;
  int m_nSecondLevel = 100;
  int m_nReserved = 0;
  int m_bMute = 0;
  char m_szMediaAlias[520];
  int m_bBassReady = 0;
};
