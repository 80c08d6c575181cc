// System sound playback with the Win32 names: one system voice per process that plays a WAV,
// MP3 or OGG file, bytes in memory, or a "sound" resource of the program. A new sound replaces
// the one playing unless SND_NOSTOP is given, in which case it is refused while the voice is
// busy; SND_LOOP (only with SND_ASYNC) repeats until a null name stops the voice; a file or
// resource that cannot be found plays the default sound unless SND_NODEFAULT is given.
// mciSendString knows the "close" command only; no media item can be opened.
#pragma once

#include "win/base.h"

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_FILENAME 0x00020000L
#define SND_RESOURCE 0x00040004L

typedef DWORD MCIERROR;
#define MCIERR_BASE 256
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)

BOOL WINAPI sndPlaySoundA(LPCSTR pszSound, UINT fuSound);
BOOL WINAPI PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound);
MCIERROR WINAPI mciSendStringA(LPCSTR lpstrCommand, LPSTR lpstrReturnString, UINT uReturnLength, HWND hwndCallback);

#define sndPlaySound sndPlaySoundA
#define PlaySound PlaySoundA
#define mciSendString mciSendStringA
