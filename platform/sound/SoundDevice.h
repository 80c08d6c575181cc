// Opening and closing SDL_mixer's output, shared by system playback and the sound library (each
// has its own copy). SDL_mixer counts its opens, so both may hold the same output at once.
#pragma once

namespace plat::sound {

enum class Fallback { Dummy, None };

// Opens the mixer on the audio device; with Fallback::Dummy, on SDL's dummy driver when no
// device opens. Without it the dummy driver counts only when SDL_AUDIODRIVER asks for it.
bool open_mixer(Fallback fallback);
void close_mixer();

}  // namespace plat::sound
