// The message port: how windows of the processes of one user reach each other.
//
// The folder is $XDG_RUNTIME_DIR/vrak-ui/ (else /tmp/vrak-ui-<uid>/), mode 0700 and owned by
// the user; a folder that is anything else (a link, another owner, open to others) is not used,
// and the process then has no cross-process messages. In it, a process that creates a window
// claims a slot n by holding an flock on slot-<n>.lock for its whole life, listens on the
// Unix-domain socket slot-<n>.sock and lists its top-level windows in slot-<n>.win. Window
// handles are (n << 16) | local number, so a handle names the process that owns it, and the
// values stay below 2^31. A slot whose lock nobody holds belongs to a process that has ended:
// its files are stale, are ignored and are removed by whoever notices.
//
// Requests on the socket are one fixed header (and for WM_COPYDATA its bytes) answered by one
// fixed reply; the peer must run as the same user, and sizes are checked before anything is
// allocated. Each connection is served on a thread of its own, so a send that waits for a busy
// window does not hold up posts to the others.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

namespace plat::user::port {

// A new handle of this process (its slot is claimed on first use); `in_use` tells which local
// values are taken.
HWND make_handle(uint32_t local_number);
// True when the handle belongs to another process's slot.
bool is_remote(HWND hwnd);
// The top-level windows of this process changed: rewrite the registration.
void registrations_changed();

bool remote_is_window(HWND hwnd);
// The last error is set on failure.
bool remote_post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
bool remote_send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout, LRESULT* result);

struct RemoteWindow {
  HWND handle = nullptr;
  DWORD process_id = 0;
  DWORD thread_id = 0;
  std::string class_name;
  std::string title;
};
// Asks the owner; false when the window or its process is gone.
bool remote_window_info(HWND hwnd, RemoteWindow* info);
// Registered top-level windows of the other live processes, by slot.
std::vector<RemoteWindow> remote_top_level_windows();

UINT register_message(const char* name);

constexpr uint32_t kMaxCopyDataBytes = 4u << 20;
constexpr size_t kMaxTextBytes = 4096;

}  // namespace plat::user::port
