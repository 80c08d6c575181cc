// TokenBucket: a burst, then a steady rate. The request rate of a connection, its chat lines and
// the listener's new connections are each one.
#pragma once

#include <algorithm>
#include <cstdint>

namespace srv {

class TokenBucket {
public:
  // burst: what may go at once; perSecond: the steady rate.
  TokenBucket(double burst, double perSecond) : m_dBurst(burst), m_dPerMs(perSecond / 1000.0), m_dTokens(burst) {}

  void Refill(int64_t nNowMs)
  {
    if (nNowMs > m_nAtMs) {
      m_dTokens = std::min(m_dBurst, m_dTokens + (nNowMs - m_nAtMs) * m_dPerMs);
      m_nAtMs = nNowMs;
    }
  }
  bool can_take() const { return m_dTokens >= 1; }
  bool full() const { return m_dTokens >= m_dBurst; }
  bool Take()
  {
    if (!can_take())
      return false;
    m_dTokens -= 1;
    return true;
  }
  // When the next token is there, counted from the last refill; 0 when one is there now.
  int64_t next_ms() const
  {
    return can_take() || m_dPerMs <= 0 ? 0 : m_nAtMs + 1 + (int64_t)((1 - m_dTokens) / m_dPerMs);
  }

private:
  double m_dBurst;
  double m_dPerMs;
  double m_dTokens;
  int64_t m_nAtMs = 0;
};

}  // namespace srv
