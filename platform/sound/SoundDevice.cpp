/*
 * Opens and closes SDL's audio subsystem and SDL_mixer's output as a pair. A successful open_mixer
 * must be matched by one close_mixer.
 */
#include "SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>

namespace plat::sound {

namespace {

bool dummy_requested()
{
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && std::strcmp(driver, "dummy") == 0;
}

bool on_dummy_driver()
{
  const char* current = SDL_GetCurrentAudioDriver();
  return current && std::strcmp(current, "dummy") == 0;
}

bool open_output()
{
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    // Undoes the initialisation above, so a failed open leaves no count behind.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  return true;
}

}  // namespace

bool open_mixer(Fallback fallback)
{
  if (open_output()) {
    // The dummy driver (chosen by another user's fallback) is no device for a strict open.
    if (fallback == Fallback::None && on_dummy_driver() && !dummy_requested()) {
      // The output did open, so it must be closed again before failure is reported.
      close_mixer();
      return false;
    }
    return true;
  }
  if (fallback == Fallback::None)
    return false;
  // Override priority beats the environment variable. The hint stays set, so later opens use the
  // dummy driver too.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  return open_output();
}

void close_mixer()
{
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace plat::sound
