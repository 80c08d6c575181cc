// The recording sink shared by system playback and the sound library (each has its own copy).
#pragma once

namespace plat::sound {

// Appends one line (a newline is added) to the file named by VRAK_SOUND_RECORD, if any.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat::sound
