// Where the random helpers take their seed. The helpers reseed on every call, as the game has
// always done: by default with the current time in seconds (so two calls within one second with
// the same salt give the same numbers). The server and the tests pass a seeded source instead,
// which hands out a reproducible stream of seeds in place of the clock.
#pragma once

#include "win/base.h"

class CRandomSource {
public:
  virtual ~CRandomSource() = default;
  // The number that stands for "the current time in seconds" in the next reseed.
  virtual DWORD SeedTime() = 0;
};

// The current time in seconds (the platform clock, which tests can replace).
class CClockRandomSource : public CRandomSource {
public:
  DWORD SeedTime() override;
};

// A reproducible stream of seeds from one 64-bit start value (splitmix64).
class CSeededRandomSource : public CRandomSource {
public:
  explicit CSeededRandomSource(ULONGLONG seed) : m_state(seed) {}
  DWORD SeedTime() override;
  void Reseed(ULONGLONG seed) { m_state = seed; }

private:
  ULONGLONG m_state;
};
