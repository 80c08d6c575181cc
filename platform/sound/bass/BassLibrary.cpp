// The sound library stand-in, built as libbass.so (the newer generation) or, with
// VRAK_BASS_OLDER, as the older generation. Samples are SDL_mixer chunks decoded once at load
// (WAV, MP3, OGG); each playback takes a mixer channel. The library keeps its own copy of what
// it loads. It plays on an audio device, or on SDL's dummy driver when SDL_AUDIODRIVER=dummy asks
// for it; without either, BASS_Init fails with BASS_ERROR_DEVICE. Every call is recorded in the
// sink of plat/sound.h.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dirent.h>
#include <iconv.h>
#include <strings.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SoundDevice.h"
#include "SoundRecord.h"
#include "plat/soundlib.h"

#define BASS_EXPORT extern "C" __attribute__((visibility("default")))

using plat::sound::record;

namespace {

// pChunk is owned here and is freed by BASS_SampleFree or BASS_Free. nMax caps the playbacks that
// may be active at once, and nFlags is kept because BASS_SAMPLE_OVER_POS matters when a channel is
// asked for, long after loading.
struct Sample {
  Mix_Chunk* pChunk = nullptr;
  DWORD nMax = 1;
  DWORD nFlags = 0;
};

// The entry outlives its playback: once the sound has ended, get_channel can hand the same handle
// out again. Entries go away when their sample is freed or the library is.
struct Channel {
  HSAMPLE hSample = 0;
  int nMix = -1;  // the mixer channel of its playback, -1 before the first
  // Value of Library::nStarts at the latest start, so a smaller number means a longer-running
  // playback.
  uint64_t nStarted = 0;
  int nVolume = MIX_MAX_VOLUME;
};

// State shared by the exported calls, which take the lock first; active, halt, get_channel and
// play_channel take no lock and rely on the caller holding it. BASS_Free empties the containers
// but leaves the counters running, so handles from before it are not issued again after a new
// BASS_Init.
struct Library {
  std::recursive_mutex lock;
  bool bInit = false;
  std::map<HSAMPLE, Sample> samples;
  std::map<HCHANNEL, Channel> channels;
  std::vector<HCHANNEL> owners;  // per mixer channel: the channel handle playing on it
  HSAMPLE hNextSample = 1;
  // Sample handles count from 1, so the two ranges stay apart for the first 65535 samples.
  HCHANNEL hNextChannel = 0x10000;
  uint64_t nStarts = 0;
};

Library& lib()
{
  static Library l;
  return l;
}

// Kept per thread: a failure on one thread is not visible to BASS_ErrorGetCode on another.
thread_local int t_nError = BASS_OK;

// Also used for success, with BASS_OK, so that an earlier error does not linger. The type of the
// result argument sets the return type, hence the casts of 0 at the callers.
template <class T>
T fail(int nError, T result)
{
  t_nError = nError;
  return result;
}

// Windows path (GBK, '\') to host path (UTF-8, '/'), each component matched ignoring ASCII case
// when it is not there with its exact case; what the platform's kernel does for the program.
std::string host_path(const char* pszPath)
{
  std::string in = pszPath;
  // The drive is dropped, so "C:\snd\a.wav" is looked up as "/snd/a.wav".
  if (in.size() >= 2 && in[1] == ':')
    in.erase(0, 2);
  std::string out;
  size_t i = 0;
  // Without a leading separator, out stays empty and the first component is searched in the
  // current folder.
  if (!in.empty() && (in[0] == '\\' || in[0] == '/')) {
    out = "/";
    i = 1;
  }
  while (i <= in.size()) {
    size_t j = i;
    while (j < in.size() && in[j] != '\\' && in[j] != '/') {
      const unsigned char c = (unsigned char)in[j];
      // A GBK lead byte takes its second byte along, because that byte may be 0x5C, the code of
      // '\'. The pair 0x95 0x5C therefore stays one character instead of splitting the path.
      j += (c >= 0x81 && c <= 0xFE && j + 1 < in.size()) ? 2 : 1;
    }
    std::string part = in.substr(i, j - i);
    if (!part.empty()) {
      // A character grows to at most three bytes in UTF-8, so three times the input length is
      // enough room.
      std::string utf8(part.size() * 3 + 1, '\0');
      iconv_t cd = iconv_open("UTF-8", "GBK");
      if (cd != (iconv_t)-1) {
        char* src = part.data();
        size_t nSrc = part.size(), nDst = utf8.size();
        char* dst = utf8.data();
        // When the conversion fails, the component keeps its original bytes.
        if (iconv(cd, &src, &nSrc, &dst, &nDst) != (size_t)-1)
          part.assign(utf8.data(), (size_t)(dst - utf8.data()));
        iconv_close(cd);
      }
      const std::string folder = out.empty() ? "." : out;
      std::string exact = folder + "/" + part;
      // Opening serves as the existence test. On Linux a folder can be opened for reading this way
      // too, so inner components pass the same test as the file name.
      if (FILE* f = std::fopen(exact.c_str(), "rb")) {
        std::fclose(f);
      } else if (DIR* d = opendir(folder.c_str())) {
        std::string best;
        while (dirent* e = readdir(d)) {
          // Among several matches the smallest in byte order wins, which makes the choice
          // independent of the order readdir delivers. For "a.wav", "A.wav" is preferred to
          // "a.WAV".
          if (strcasecmp(e->d_name, part.c_str()) == 0 && (best.empty() || std::string(e->d_name) < best))
            best = e->d_name;
        }
        closedir(d);
        // With no match the component stays as asked for, and the caller's own open then reports
        // the failure.
        if (!best.empty())
          part = best;
      }
      if (!out.empty() && out.back() != '/')
        out += "/";
      out += part;
    }
    i = j + 1;
  }
  return out;
}

// The mixer gives a finished channel's number to the next playback, so c.nMix alone may point at
// another handle's sound; owners settles whose it is. Mix_Playing is also true for a paused
// channel, so a paused playback counts as active.
bool active(const Library& l, HCHANNEL h, const Channel& c)
{
  return c.nMix >= 0 && (size_t)c.nMix < l.owners.size() && l.owners[c.nMix] == h && Mix_Playing(c.nMix);
}

// The mixer channel is stopped only while h still owns it; otherwise a stale number would cut off
// another handle's sound. Owner 0 marks the slot as free, since no channel handle is 0.
void halt(Library& l, HCHANNEL h, Channel& c)
{
  if (c.nMix >= 0 && (size_t)c.nMix < l.owners.size() && l.owners[c.nMix] == h) {
    Mix_HaltChannel(c.nMix);
    l.owners[c.nMix] = 0;
  }
  c.nMix = -1;
}

// Collects the encoded bytes from memory or a file, decodes them in one go and files the chunk
// under a new handle. Both generations' BASS_SampleLoad end here.
HSAMPLE load(BOOL bMem, const void* pFile, QWORD nOffset, DWORD nLength, DWORD nMax, DWORD nFlags)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  // In memory mode pFile is not text, so the record gets a fixed word instead.
  const std::string what = bMem ? "memory" : std::string(pFile ? (const char*)pFile : "");
  if (!l.bInit || !pFile || nMax < 1 || nMax > 65535) {
    record("bass BASS_SampleLoad mem=%d file=%s refused", bMem ? 1 : 0, what.c_str());
    // A missing BASS_Init takes precedence over bad arguments in the error code.
    return fail(l.bInit ? BASS_ERROR_ILLPARAM : BASS_ERROR_INIT, (HSAMPLE)0);
  }
  std::vector<unsigned char> bytes;
  if (bMem) {
    // Memory carries no size of its own, so a zero length is refused here, whereas for a file it
    // means everything up to the end.
    if (nLength == 0)
      return fail(BASS_ERROR_ILLPARAM, (HSAMPLE)0);
    const unsigned char* p = (const unsigned char*)pFile + nOffset;
    bytes.assign(p, p + nLength);
  } else {
    FILE* f = std::fopen(host_path((const char*)pFile).c_str(), "rb");
    if (!f) {
      record("bass BASS_SampleLoad mem=0 file=%s missing", what.c_str());
      return fail(BASS_ERROR_FILEOPEN, (HSAMPLE)0);
    }
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    // An offset equal to the file size passes, leaves no bytes and ends as BASS_ERROR_FORMAT
    // below.
    if (nOffset > bytes.size())
      return fail(BASS_ERROR_ILLPARAM, (HSAMPLE)0);
    bytes.erase(bytes.begin(), bytes.begin() + (ptrdiff_t)nOffset);
    // A length beyond the end is ignored: 1000 bytes with offset 200 and length 900 leave the
    // remaining 800.
    if (nLength && nLength < bytes.size())
      bytes.resize(nLength);
  }
  // The stream reads straight from bytes, which must stay alive during the call. The 1 makes the
  // mixer close the stream, and the chunk holds decoded audio of its own, so bytes may go
  // afterwards.
  Mix_Chunk* pChunk = bytes.empty() ? nullptr : Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), (int)bytes.size()), 1);
  if (!pChunk) {
    record("bass BASS_SampleLoad mem=%d file=%s undecodable", bMem ? 1 : 0, what.c_str());
    return fail(BASS_ERROR_FORMAT, (HSAMPLE)0);
  }
  // The number is taken only after decoding succeeded, so a failed load uses up no handle.
  const HSAMPLE h = l.hNextSample++;
  l.samples[h] = Sample{pChunk, nMax, nFlags};
  record("bass BASS_SampleLoad mem=%d file=%s offset=%llu length=%u max=%u flags=0x%X sample=%u", bMem ? 1 : 0,
         what.c_str(), (unsigned long long)nOffset, (unsigned)nLength, (unsigned)nMax, (unsigned)nFlags, (unsigned)h);
  return fail(BASS_OK, h);
}

// Picks a handle but starts nothing. The handle stays idle until play_channel runs, so asking
// twice without playing, and without bOnlyNew, gives the same one.
HCHANNEL get_channel(HSAMPLE hSample, BOOL bOnlyNew)
{
  Library& l = lib();
  auto s = l.samples.find(hSample);
  if (!l.bInit)
    return fail(BASS_ERROR_INIT, (HCHANNEL)0);
  if (s == l.samples.end())
    return fail(BASS_ERROR_HANDLE, (HCHANNEL)0);
  DWORD nActive = 0;
  HCHANNEL hIdle = 0, hOldest = 0;
  uint64_t nOldest = UINT64_MAX;
  // One pass counts the active playbacks and notes the idle handle with the lowest number and the
  // active one started first.
  for (auto& [h, c] : l.channels) {
    if (c.hSample != hSample)
      continue;
    if (active(l, h, c)) {
      ++nActive;
      if (c.nStarted < nOldest) {
        nOldest = c.nStarted;
        hOldest = h;
      }
    } else if (!hIdle) {
      hIdle = h;
    }
  }
  // With nMax 2, one active and one idle channel yield the idle one, or a new handle under
  // bOnlyNew; two active channels fall through to the override.
  if (nActive < s->second.nMax) {
    if (hIdle && !bOnlyNew)
      return fail(BASS_OK, hIdle);
    const HCHANNEL h = l.hNextChannel++;
    l.channels[h] = Channel{hSample};
    return fail(BASS_OK, h);
  }
  if (!(s->second.nFlags & BASS_SAMPLE_OVER_POS))
    return fail(BASS_ERROR_NOCHAN, (HCHANNEL)0);
  // All playbacks busy: the longest-playing one gives way.
  record("bass override channel=%u", (unsigned)hOldest);
  // load refuses nMax below 1, so reaching this point means at least one channel is active and
  // hOldest is a real handle.
  halt(l, hOldest, l.channels[hOldest]);
  return fail(BASS_OK, hOldest);
}

// Starts the handle's sample on any free mixer channel; nLoops is 0 for one pass and -1 for
// endless repetition. The caller must hold the lock.
[[maybe_unused]] BOOL play_channel(HCHANNEL h, BOOL bRestart, int nLoops)
{
  Library& l = lib();
  auto c = l.channels.find(h);
  if (c == l.channels.end())
    return fail(BASS_ERROR_HANDLE, FALSE);
  if (active(l, h, c->second) && !bRestart)
    return fail(BASS_OK, TRUE);
  halt(l, h, c->second);
  // The sample is present, because BASS_SampleFree removes a sample's channels together with it.
  Mix_Chunk* pChunk = l.samples[c->second.hSample].pChunk;
  int nMix = Mix_PlayChannel(-1, pChunk, nLoops);
  if (nMix < 0) {
    // The inner call with -1 only reads the current count, so a full mixer grows from 32 to 48
    // channels, and then the start is tried once more.
    Mix_AllocateChannels(Mix_AllocateChannels(-1) + 16);
    nMix = Mix_PlayChannel(-1, pChunk, nLoops);
  }
  if (nMix < 0)
    return fail(BASS_ERROR_NOCHAN, FALSE);
  if ((size_t)nMix >= l.owners.size())
    l.owners.resize((size_t)nMix + 1, 0);
  // Overwriting the slot also ends the claim of an earlier handle whose nMix still holds this
  // number.
  l.owners[nMix] = h;
  // Volume sticks to the mixer channel rather than the sound, so it is set anew at each start;
  // otherwise the previous user's volume would carry over.
  Mix_Volume(nMix, c->second.nVolume);
  c->second.nMix = nMix;
  c->second.nStarted = ++l.nStarts;
  return fail(BASS_OK, TRUE);
}

// The device, frequency and flags are recorded but do not influence how the mixer is opened.
BOOL init(int nDevice, DWORD nFreq, DWORD nFlags)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  if (l.bInit) {
    record("bass BASS_Init device=%d freq=%u flags=%u already", nDevice, (unsigned)nFreq, (unsigned)nFlags);
    return fail(BASS_ERROR_ALREADY, FALSE);
  }
  if (!plat::sound::open_mixer(plat::sound::Fallback::None)) {
    record("bass BASS_Init device=%d freq=%u flags=%u no-device", nDevice, (unsigned)nFreq, (unsigned)nFlags);
    return fail(BASS_ERROR_DEVICE, FALSE);
  }
  Mix_AllocateChannels(32);
  // Set only once the mixer is open, so BASS_Init can be tried again after a failure.
  l.bInit = true;
  record("bass BASS_Init device=%d freq=%u flags=%u", nDevice, (unsigned)nFreq, (unsigned)nFlags);
  return fail(BASS_OK, TRUE);
}

}  // namespace

BASS_EXPORT int BASS_ErrorGetCode() { return t_nError; }

#ifdef VRAK_BASS_OLDER
BASS_EXPORT BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND) { return init(device, freq, flags); }
#else
BASS_EXPORT BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND, const void*) { return init(device, freq, flags); }
#endif

BASS_EXPORT BOOL BASS_Start()
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  record("bass BASS_Start");
  if (!l.bInit)
    return fail(BASS_ERROR_INIT, FALSE);
  Mix_Resume(-1);
  return fail(BASS_OK, TRUE);
}

BASS_EXPORT BOOL BASS_Stop()
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  record("bass BASS_Stop");
  if (!l.bInit)
    return fail(BASS_ERROR_INIT, FALSE);
  // Pausing keeps the playbacks and their positions, so BASS_Start continues them where they
  // stood.
  Mix_Pause(-1);
  return fail(BASS_OK, TRUE);
}

BASS_EXPORT BOOL BASS_Free()
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  record("bass BASS_Free");
  if (!l.bInit)
    return fail(BASS_ERROR_INIT, FALSE);
  // Playback stops first, then the chunks are freed, and the mixer closes last, so nothing plays
  // from freed memory.
  Mix_HaltChannel(-1);
  for (auto& [h, s] : l.samples)
    Mix_FreeChunk(s.pChunk);
  l.samples.clear();
  l.channels.clear();
  l.owners.clear();
  plat::sound::close_mixer();
  l.bInit = false;
  return fail(BASS_OK, TRUE);
}

#ifdef VRAK_BASS_OLDER
BASS_EXPORT HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags)
{
  return load(mem, file, offset, length, max, flags);
}
#else
BASS_EXPORT HSAMPLE BASS_SampleLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags)
{
  return load(mem, file, offset, length, max, flags);
}
#endif

BASS_EXPORT BOOL BASS_SampleFree(HSAMPLE handle)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  record("bass BASS_SampleFree sample=%u", (unsigned)handle);
  auto s = l.samples.find(handle);
  if (s == l.samples.end())
    return fail(BASS_ERROR_HANDLE, FALSE);
  // The sample's channels are halted and dropped before its chunk is freed, since they may still
  // be playing from it. Their handles are unknown from then on.
  for (auto it = l.channels.begin(); it != l.channels.end();) {
    if (it->second.hSample == handle) {
      halt(l, it->first, it->second);
      it = l.channels.erase(it);
    } else {
      ++it;
    }
  }
  Mix_FreeChunk(s->second.pChunk);
  l.samples.erase(s);
  return fail(BASS_OK, TRUE);
}

#ifdef VRAK_BASS_OLDER

// Chooses a channel and plays it in one step under a single lock. start, freq and pan go into the
// record only.
BASS_EXPORT HCHANNEL BASS_SamplePlayEx(HSAMPLE handle, DWORD start, int freq, int volume, int pan, int loop)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  const HCHANNEL h = get_channel(handle, FALSE);
  // Maps 0 to 100 onto the mixer's 0 to 128: 50 becomes 64, values above 100 count as 100, and a
  // negative one means full volume.
  const int nVolume = volume < 0 ? MIX_MAX_VOLUME : (volume > 100 ? 100 : volume) * MIX_MAX_VOLUME / 100;
  // A negative loop defers to the sample's own BASS_SAMPLE_LOOP flag. The count check comes first
  // because operator[] would insert an entry for an unknown handle.
  const bool bLoop = loop < 0 ? (l.samples.count(handle) && (l.samples[handle].nFlags & BASS_SAMPLE_LOOP)) : loop != 0;
  // With no channel, the call is still recorded, with channel=0, and the error code set by
  // get_channel stands.
  if (h) {
    l.channels[h].nVolume = nVolume;
    if (!play_channel(h, TRUE, bLoop ? -1 : 0)) {
      record("bass BASS_SamplePlayEx sample=%u failed", (unsigned)handle);
      return 0;
    }
  }
  record("bass BASS_SamplePlayEx sample=%u start=%u freq=%d volume=%d pan=%d loop=%d channel=%u", (unsigned)handle,
         (unsigned)start, freq, volume, pan, loop, (unsigned)h);
  return h;
}

#else

BASS_EXPORT HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlynew)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  const HCHANNEL h = get_channel(handle, onlynew);
  record("bass BASS_SampleGetChannel sample=%u onlynew=%d channel=%u", (unsigned)handle, onlynew ? 1 : 0, (unsigned)h);
  return h;
}

#ifndef VRAK_BASS_WITHOUT_CHANNELPLAY
BASS_EXPORT BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  const BOOL bOk = play_channel(handle, restart, 0);
  record("bass BASS_ChannelPlay channel=%u restart=%d result=%d", (unsigned)handle, restart ? 1 : 0, bOk);
  return bOk;
}
#endif

BASS_EXPORT DWORD BASS_GetVersion() { return 0x01000000; }

BASS_EXPORT BOOL BASS_ChannelPause(DWORD handle)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  auto c = l.channels.find(handle);
  // A handle that is known but not playing is refused as well, since it has no mixer channel of
  // its own to pause.
  if (c == l.channels.end() || !active(l, handle, c->second))
    return fail(BASS_ERROR_HANDLE, FALSE);
  Mix_Pause(c->second.nMix);
  return fail(BASS_OK, TRUE);
}

BASS_EXPORT BOOL BASS_ChannelStop(DWORD handle)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  auto c = l.channels.find(handle);
  if (c == l.channels.end())
    return fail(BASS_ERROR_HANDLE, FALSE);
  // The handle stays registered and can be played again.
  halt(l, handle, c->second);
  return fail(BASS_OK, TRUE);
}

BASS_EXPORT DWORD BASS_ChannelIsActive(DWORD handle)
{
  Library& l = lib();
  std::lock_guard<std::recursive_mutex> guard(l.lock);
  auto c = l.channels.find(handle);
  // An unknown handle reads as stopped, and the thread's error code is left alone.
  if (c == l.channels.end() || !active(l, handle, c->second))
    return BASS_ACTIVE_STOPPED;
  return Mix_Paused(c->second.nMix) ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_PLAYING;
}

// Streams, channel attributes and positions: exported, not offered.
BASS_EXPORT HSTREAM BASS_StreamCreateFile(BOOL, const void*, QWORD, QWORD, DWORD)
{
  return fail(BASS_ERROR_NOTAVAIL, (HSTREAM)0);
}
BASS_EXPORT BOOL BASS_StreamFree(HSTREAM) { return fail(BASS_ERROR_HANDLE, FALSE); }
BASS_EXPORT BOOL BASS_ChannelGetInfo(DWORD, void*) { return fail(BASS_ERROR_NOTAVAIL, FALSE); }
// The calls returning DWORD or QWORD report failure with all bits set, not with 0.
BASS_EXPORT DWORD BASS_ChannelFlags(DWORD, DWORD, DWORD) { return fail(BASS_ERROR_NOTAVAIL, (DWORD)-1); }
BASS_EXPORT BOOL BASS_ChannelSetAttribute(DWORD, DWORD, float) { return fail(BASS_ERROR_NOTAVAIL, FALSE); }
BASS_EXPORT BOOL BASS_ChannelGetAttribute(DWORD, DWORD, float*) { return fail(BASS_ERROR_NOTAVAIL, FALSE); }
BASS_EXPORT BOOL BASS_ChannelIsSliding(DWORD, DWORD) { return FALSE; }
BASS_EXPORT DWORD BASS_ChannelGetData(DWORD, void*, DWORD) { return fail(BASS_ERROR_NOTAVAIL, (DWORD)-1); }
BASS_EXPORT QWORD BASS_ChannelGetLength(DWORD, DWORD) { return fail(BASS_ERROR_NOTAVAIL, (QWORD)-1); }
BASS_EXPORT QWORD BASS_ChannelGetPosition(DWORD, DWORD) { return fail(BASS_ERROR_NOTAVAIL, (QWORD)-1); }
BASS_EXPORT BOOL BASS_ChannelSetPosition(DWORD, QWORD, DWORD) { return fail(BASS_ERROR_NOTAVAIL, FALSE); }
BASS_EXPORT QWORD BASS_ChannelSeconds2Bytes(DWORD, double) { return fail(BASS_ERROR_NOTAVAIL, (QWORD)-1); }
BASS_EXPORT double BASS_ChannelBytes2Seconds(DWORD, QWORD) { return fail(BASS_ERROR_NOTAVAIL, -1.0); }

#endif
