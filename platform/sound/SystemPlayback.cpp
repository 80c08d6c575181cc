// The system voice: one Mix_Music of SDL_mixer per process, fed from a copy of the sound's bytes
// that lives as long as it plays.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "SoundDevice.h"
#include "SoundFiles.h"
#include "SoundRecord.h"
#include "plat/reader.h"
#include "plat/sound.h"
#include "win/mmsystem.h"

namespace plat::sound {

namespace {

struct Voice {
  std::mutex lock;
  bool bOpen = false;
  Mix_Music* pMusic = nullptr;
  std::vector<unsigned char> bytes;
};

// Never destroyed: the mixer's audio thread may still read a playing sound's bytes while the
// process exits.
Voice& voice()
{
  static Voice* v = new Voice;
  return *v;
}

// The default sound: a short tone, 16-bit mono PCM.
const std::vector<unsigned char>& default_sound()
{
  static const std::vector<unsigned char> wav = [] {
    const int nRate = 22050, nSamples = nRate / 5;
    std::vector<unsigned char> out;
    auto put = [&out](uint32_t v, int n) {
      for (int i = 0; i < n; ++i)
        out.push_back((unsigned char)(v >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + nSamples * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(nRate, 4);
    put(nRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(nSamples * 2, 4);
    for (int i = 0; i < nSamples; ++i)
      put((uint32_t)(int16_t)(8000 * std::sin(2 * M_PI * 880.0 * i / nRate)), 2);
    return out;
  }();
  return wav;
}

void stop_locked(Voice& v)
{
  if (v.pMusic) {
    Mix_HaltMusic();
    Mix_FreeMusic(v.pMusic);
    v.pMusic = nullptr;
  }
  v.bytes.clear();
}

bool busy_locked(const Voice& v) { return v.pMusic && Mix_PlayingMusic(); }

// A WAV image in memory is as long as its RIFF header says.
bool copy_memory_wave(const void* p, std::vector<unsigned char>& out)
{
  const unsigned char* b = (const unsigned char*)p;
  if (std::memcmp(b, "RIFF", 4) != 0)
    return false;
  // The call carries no length: the RIFF header's own eight bytes are all that can be trusted.
  const uint32_t n = plat::Reader(b, size_t(8)).u32_at(4);
  if (n > (64u << 20))
    return false;
  out.assign(b, b + 8 + n);
  return true;
}

BOOL play(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound)
{
  Voice& v = voice();
  std::unique_lock<std::mutex> guard(v.lock);
  const bool bResource = (fdwSound & SND_RESOURCE) == SND_RESOURCE;
  const bool bMemory = !bResource && (fdwSound & SND_MEMORY);
  if (!pszSound) {
    record("system stop");
    stop_locked(v);
    return TRUE;
  }
  if ((fdwSound & SND_LOOP) && !(fdwSound & SND_ASYNC)) {
    record("system refuse loop-without-async flags=0x%08X", (unsigned)fdwSound);
    return FALSE;
  }
  if (!v.bOpen)
    v.bOpen = open_mixer(Fallback::Dummy);
  if (!v.bOpen) {
    record("system fail no-output flags=0x%08X", (unsigned)fdwSound);
    return FALSE;
  }
  if ((fdwSound & SND_NOSTOP) && busy_locked(v)) {
    record("system busy %s flags=0x%08X", bMemory ? "memory" : pszSound, (unsigned)fdwSound);
    return FALSE;
  }

  // 1. The sound's bytes, from memory, a resource or a file.
  std::vector<unsigned char> bytes;
  std::string source;
  bool bFound;
  if (bMemory) {
    bFound = copy_memory_wave(pszSound, bytes);
    source = "memory";
  } else if (bResource) {
    bFound = read_sound_resource(hmod, pszSound, bytes);
    source = "resource=" + resource_name(pszSound);
  } else {
    bFound = read_sound_file(pszSound, bytes);
    source = std::string("file=") + pszSound;
  }

  // 2. Replace what plays; a sound that is not there or does not decode gives the default.
  stop_locked(v);
  Mix_Music* pMusic = nullptr;
  if (bFound) {
    v.bytes = std::move(bytes);
    pMusic = Mix_LoadMUS_RW(SDL_RWFromConstMem(v.bytes.data(), (int)v.bytes.size()), 1);
  }
  if (!pMusic) {
    v.bytes.clear();
    if (fdwSound & SND_NODEFAULT) {
      record("system missing %s flags=0x%08X", source.c_str(), (unsigned)fdwSound);
      return FALSE;
    }
    source = "default";
    v.bytes = default_sound();
    pMusic = Mix_LoadMUS_RW(SDL_RWFromConstMem(v.bytes.data(), (int)v.bytes.size()), 1);
    if (!pMusic)
      return FALSE;
  }
  const bool bLoop = fdwSound & SND_LOOP;
  record("system play %s flags=0x%08X%s%s", source.c_str(), (unsigned)fdwSound, bLoop ? " loop" : "",
         (fdwSound & SND_ASYNC) ? "" : " sync");
  if (Mix_PlayMusic(pMusic, bLoop ? -1 : 0) != 0) {
    Mix_FreeMusic(pMusic);
    v.bytes.clear();
    return FALSE;
  }
  v.pMusic = pMusic;

  // 3. A synchronous sound returns when it has played.
  if (!(fdwSound & SND_ASYNC)) {
    while (v.pMusic == pMusic && Mix_PlayingMusic()) {
      guard.unlock();
      SDL_Delay(5);
      guard.lock();
    }
  }
  return TRUE;
}

}  // namespace

bool system_voice_busy()
{
  Voice& v = voice();
  std::lock_guard<std::mutex> guard(v.lock);
  return busy_locked(v);
}

bool wait_system_voice_idle(unsigned timeout_ms)
{
  const Uint64 nEnd = SDL_GetTicks64() + timeout_ms;
  while (system_voice_busy()) {
    if (SDL_GetTicks64() >= nEnd)
      return false;
    SDL_Delay(5);
  }
  return true;
}

}  // namespace plat::sound

BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound)
{
  return plat::sound::play(pszSound, hmod, fdwSound);
}

BOOL WINAPI sndPlaySoundA(LPCSTR pszSound, UINT fuSound) { return plat::sound::play(pszSound, NULL, fuSound); }

MCIERROR WINAPI mciSendStringA(LPCSTR lpstrCommand, LPSTR lpstrReturnString, UINT uReturnLength, HWND)
{
  if (lpstrReturnString && uReturnLength > 0)
    lpstrReturnString[0] = 0;
  const char* p = lpstrCommand ? lpstrCommand : "";
  while (*p == ' ')
    ++p;
  plat::sound::record("system mci %s", p);
  // Nothing can be opened, so every alias that "close" names is unknown.
  if (SDL_strncasecmp(p, "close", 5) == 0 && (p[5] == ' ' || p[5] == 0))
    return MCIERR_INVALID_DEVICE_NAME;
  return MCIERR_UNRECOGNIZED_COMMAND;
}
