// What the module knows about each socket beyond the host's own state: connect progress,
// errors that WinSock reports differently, and the WSAAsyncSelect registration with its
// re-enabling flags. One table, one lock; the poller thread and the socket calls both go
// through it. Internal to platform/winsock.
#pragma once

#include "win/base.h"
#include "win/user.h"

namespace winsock::detail {

// WinSock's error for an errno value.
int wsa_error_from_errno(int error);

// Called by the socket functions (fd = the host descriptor).
void forget(int fd);           // before the descriptor is closed
void connect_done(int fd);     // a connect succeeded at once
void connect_started(int fd);  // a non-blocking connect is in progress
void listening(int fd);
void accepted(int listen_fd, int new_fd);  // new_fd < 0: the accept failed
void after_recv(int fd, int host_errno);   // host_errno 0 when the call succeeded
void send_would_block(int fd);
void send_shut_down(int fd);
bool is_async(int fd);
// The reset the poller saw (host errno), which the next recv or send reports; 0 when none.
int reset_error(int fd);
bool send_is_shut_down(int fd);
// select(): a connect in progress that finished; 0 when it worked, else the host errno (kept
// for SO_ERROR). Answers -1 when no connect was in progress.
int finish_connect(int fd);
// SO_ERROR: the kept connect error (host errno, cleared by reading), or -1 when there is none.
int take_connect_error(int fd);
// Milliseconds of the monotonic clock when the socket was connected, 0 when unknown.
uint64_t connected_at(int fd);
// WSAAsyncSelect itself; answers 0 or a WinSock error.
int async_select(int fd, HWND hwnd, UINT msg, long events);

}  // namespace winsock::detail
