// Test and maintenance access to the sound stand-ins.
//
// Recording sink: when the environment variable VRAK_SOUND_RECORD names a file, system playback
// and the sound library append one line per event to it ("system play file=... flags=0x...",
// "bass BASS_SampleLoad ...", ...), in the order they happen, so that tests see what was
// played, with what flags. The variable is read at every event.
//
// Devices: system playback uses the audio device when one opens and SDL's dummy driver
// otherwise, so it never goes silent for want of a device. The sound library plays only on a
// device, or on the dummy driver when SDL_AUDIODRIVER=dummy asks for it.
#pragma once

namespace plat::sound {

// Whether the system voice is playing.
bool system_voice_busy();
// Waits until the system voice is silent, at most timeout_ms; true when it is.
bool wait_system_voice_idle(unsigned timeout_ms);

}  // namespace plat::sound
