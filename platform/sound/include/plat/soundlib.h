// The sound library's interface, in its two generations, as the engine loads it by name from
// "bass.dll" (libbass.so in the program folder) and as our stand-in library exports it.
//
// Both generations: init the output, start it, load a sample from a file or from memory (at
// most `max` playbacks of it at once; with BASS_SAMPLE_OVER_POS a further playback overrides the
// longest-playing one), free a sample, stop and free the output, and the last error code.
// The older generation plays a sample in one call (BASS_SamplePlayEx); the newer one takes a
// channel of the sample (BASS_SampleGetChannel) and plays it (BASS_ChannelPlay), takes the
// sample offset as 64 bits and its init a device identifier, and offers stream and channel
// calls besides. Handles are nonzero 32-bit values; 0 (or FALSE) is a failure, with the reason
// in BASS_ErrorGetCode.
#pragma once

#include <cstdint>

#include "win/base.h"

typedef DWORD HSAMPLE;
typedef DWORD HCHANNEL;
typedef DWORD HSTREAM;
typedef uint64_t QWORD;

#define BASS_SAMPLE_LOOP 4
#define BASS_SAMPLE_OVER_POS 0x20000

#define BASS_OK 0
#define BASS_ERROR_MEM 1
#define BASS_ERROR_FILEOPEN 2
#define BASS_ERROR_HANDLE 5
#define BASS_ERROR_FORMAT 6
#define BASS_ERROR_INIT 8
#define BASS_ERROR_ALREADY 14
#define BASS_ERROR_NOCHAN 18
#define BASS_ERROR_ILLPARAM 20
#define BASS_ERROR_DEVICE 23
#define BASS_ERROR_NOTAVAIL 37

#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_PAUSED 3

// Entry point types, by generation where they differ.
typedef BOOL (*BASS_InitOlder)(int device, DWORD freq, DWORD flags, HWND win);
typedef BOOL (*BASS_InitNewer)(int device, DWORD freq, DWORD flags, HWND win, const void* clsid);
typedef HSAMPLE (*BASS_SampleLoadOlder)(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags);
typedef HSAMPLE (*BASS_SampleLoadNewer)(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags);
typedef HCHANNEL (*BASS_SamplePlayExProc)(HSAMPLE handle, DWORD start, int freq, int volume, int pan, int loop);
typedef HCHANNEL (*BASS_SampleGetChannelProc)(HSAMPLE handle, BOOL onlynew);
typedef BOOL (*BASS_ChannelPlayProc)(DWORD handle, BOOL restart);
typedef BOOL (*BASS_SampleFreeProc)(HSAMPLE handle);
typedef BOOL (*BASS_VoidProc)();  // BASS_Start, BASS_Stop, BASS_Free
typedef int (*BASS_ErrorGetCodeProc)();
