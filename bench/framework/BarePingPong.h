// The reference of the request benchmark: a bare TCP ping-pong on loopback with the host's own
// sockets (an echo thread answers each message with the same bytes).
#pragma once

#include <cstddef>
#include <vector>

namespace bench {

// Seconds per round trip of `count` messages of `bytes` bytes; empty when the sockets fail.
std::vector<double> bare_ping_pong(int count, size_t bytes);
double now_seconds();

}  // namespace bench
