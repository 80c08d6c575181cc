// The message port between the processes of one user (see MessagePort.h for the folder,
// the slots and the handles).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "MessagePort.h"
#include "UserState.h"
#include "win/kernel.h"

namespace plat::user::port {

namespace {

// Lets one process look up, post to and send to windows owned by other processes of the same user,
// over Unix sockets in a private folder. A process claims a numbered slot by locking a file and
// puts that number in the upper bits of its window handles, so a handle alone tells which socket
// to connect to. The calling side tests the slot's lock, then carries one request and one reply
// per connection; the serving side answers each connection on its own thread against the local
// window. Listing files let windows be enumerated without asking their owners. The slot is claimed
// by the first make_handle, and until then no listing is written.
constexpr uint32_t kMaxSlot = 0x7FFF;
constexpr uint32_t kMagic = 0x31495556;  // "VUI1"
// Bounds the whole exchange for queries and posts, so an unresponsive peer holds the caller for
// about two seconds at most.
constexpr int kQuickReplyMs = 2000;
// The serving side uses this twice: once for reading a whole request and again, from a fresh
// start, for writing the reply.
constexpr int kRequestReadMs = 5000;
// 1 MiB. A larger listing or message-name file is rejected as a whole, not cut short.
constexpr off_t kMaxListingBytes = 1 << 20;

enum Kind : uint32_t { kIsWindow = 1, kPost = 2, kSend = 3, kInfo = 4 };
// Travels as a plain number in Reply, so both processes must agree on the values. The calling side
// turns each one into a Windows error code.
enum Status : uint32_t { kOk = 0, kNoWindow = 1, kTimedOut = 2, kRefused = 3, kFailed = 4 };

// Sent as raw bytes, followed by copy_size bytes of payload when has_copy is set. hwnd fits in 32
// bits because handles stop at 0x7FFFFFFF.
struct Request {
  uint32_t magic;
  uint32_t kind;
  uint32_t hwnd;
  uint32_t msg;
  uint64_t wparam;
  int64_t lparam;
  uint32_t flags;
  uint32_t timeout;
  uint64_t copy_type;
  uint32_t copy_size;
  uint32_t has_copy;
};
// Both ends copy the struct byte for byte, so a size change would make processes built differently
// misread where the payload starts.
static_assert(sizeof(Request) == 56);

// Sent as raw bytes. After a kOk status come class_size bytes and then title_size bytes, without
// terminators; both sizes are zero for replies that carry no text.
struct Reply {
  uint32_t magic;
  uint32_t status;
  int64_t result;
  uint32_t error;
  uint32_t process_id;
  uint32_t thread_id;
  uint32_t class_size;
  uint32_t title_size;
  uint32_t reserved;
};
static_assert(sizeof(Reply) == 40);

struct PortState {
  std::once_flag folder_once;
  std::string folder;  // empty when there is no usable folder
  std::mutex mutex;    // slot claim, registration file, message names
  // Atomic because is_remote and registrations_changed read it without the mutex. Zero means no
  // slot is held.
  std::atomic<uint32_t> slot{0};
  // Set before the first attempt, so a failed claim is final for this process and is not repeated
  // for each new handle.
  bool slot_tried = false;
  // Held open for the life of the process: the lock belongs to this open file, and the kernel
  // drops it when the process ends, which is how others notice.
  int lock_fd = -1;
  int listen_fd = -1;
  std::map<std::string, UINT> local_messages;  // names ignoring case (lower-cased)
};

PortState& state()
{
  static PortState* port = new PortState;  // never destroyed: the port thread outlives statics
  return *port;
}

// Picks and checks the folder once; later calls return the same answer. An empty string means the
// port is unavailable, and callers then fall back to purely local behaviour.
const std::string& folder()
{
  auto& port = state();
  std::call_once(port.folder_once, [&port] {
    std::string path;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
      path = std::string(runtime) + "/vrak-ui";
    else
      path = "/tmp/vrak-ui-" + std::to_string(geteuid());
    // The result is ignored because the folder usually exists already; the check below decides.
    // Mode 0700 passes it, while 0750 leaves 050 after the mask and is rejected.
    mkdir(path.c_str(), 0700);
    struct stat st {};
    // Only a real folder of ours that nobody else may enter.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0)
      port.folder = path;
  });
  return port.folder;
}

std::string slot_path(uint32_t slot, const char* suffix) { return folder() + "/slot-" + std::to_string(slot) + suffix; }

// Takes the slot from bits 16 to 30. Handle 0x30012 gives slot 3, with 0x12 as the number inside
// that process. Values below 0x10000 or above 0x7FFFFFFF give 0, meaning no slot.
uint32_t slot_of(HWND hwnd)
{
  uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
  if (value < 0x10000 || value > 0x7FFFFFFF)
    return 0;
  return uint32_t(value >> 16);
}

// False when the slot's process has ended; its stale files are then removed under its lock,
// so a process that claims the slot meanwhile never loses fresh files.
bool slot_alive(uint32_t slot)
{
  int fd = open(slot_path(slot, ".lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  bool alive = false;
  // The owner keeps an exclusive lock while it runs, so getting the lock here proves that it has
  // gone. The non-blocking flag matters: without it this call would wait until the owner exits.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    unlink(slot_path(slot, ".sock").c_str());
    unlink(slot_path(slot, ".win").c_str());
    flock(fd, LOCK_UN);
  } else {
    // Only a lock held by someone else counts as alive; another locking error is treated as dead,
    // but the files are left in place.
    alive = errno == EWOULDBLOCK;
  }
  close(fd);
  return alive;
}

// Turns an absolute deadline into a poll timeout. A negative deadline becomes -1, which poll takes
// as waiting without limit; a passed one becomes 0. With a deadline of 5000 and a clock at 4200
// the answer is 800.
int remaining_ms(int64_t deadline_ms)
{
  if (deadline_ms < 0)
    return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t left = deadline_ms - (int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
  return left < 0 ? 0 : int(left);
}

// The monotonic clock keeps deadlines unaffected by changes to the system time. A negative ms
// gives -1, which remaining_ms reads as no deadline.
int64_t deadline_in(int ms)
{
  if (ms < 0)
    return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + ms;
}

// Sends the whole buffer or returns false; on false, part of it may already be sent, so the
// connection cannot be reused. A size of zero succeeds at once.
bool write_all(int fd, const void* data, size_t size, int64_t deadline)
{
  auto* bytes = static_cast<const char*>(data);
  while (size) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could end the
    // process. MSG_DONTWAIT moves any waiting to the poll below, where the deadline applies.
    ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes += n;
      size -= size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int left = remaining_ms(deadline);
      if (left == 0 || poll(&p, 1, left) <= 0)
        return false;
      continue;
    }
    return false;
  }
  return true;
}

// Fills the whole buffer or returns false. The remaining time is worked out again on each pass, so
// a peer that trickles bytes cannot stretch the deadline.
bool read_all(int fd, void* data, size_t size, int64_t deadline)
{
  auto* bytes = static_cast<char*>(data);
  while (size) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return false;
    ssize_t n = recv(fd, bytes, size, MSG_DONTWAIT);
    if (n > 0) {
      bytes += n;
      size -= size_t(n);
      continue;
    }
    // Readiness reported by poll is no promise that recv will find data, so an empty read goes
    // back to waiting.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
      continue;
    return false;  // the peer went away
  }
  return true;
}

// Asks the kernel for the other end's user, which the peer cannot choose itself. Both the
// connecting and the accepting side make this test.
bool peer_is_us(int fd)
{
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == geteuid();
}

// Returns a connected socket that the caller must close, or -1.
int connect_to(uint32_t slot)
{
  std::string path = slot_path(slot, ".sock");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero, so a length equal to the size of sun_path is
  // already too long.
  if (path.size() >= sizeof address.sun_path)
    return -1;
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !peer_is_us(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads one length-prefixed text. Calls can be chained: once ok is false the later ones do
// nothing. A null out still consumes the bytes, keeping the next text in position.
void read_text(int fd, uint32_t size, std::string* out, int64_t deadline, bool* ok)
{
  if (!*ok)
    return;
  // The size comes from the peer, so it is checked before the string is allocated.
  if (size > kMaxTextBytes) {
    *ok = false;
    return;
  }
  std::string text(size, '\0');
  *ok = read_all(fd, text.data(), size, deadline);
  if (out)
    *out = std::move(text);
}

// One request and its reply. False when the process cannot be reached or went away.
bool exchange(uint32_t slot, const Request& request, const std::vector<BYTE>& data, Reply* reply, RemoteWindow* info,
              int timeout_ms)
{
  int fd = connect_to(slot);
  if (fd < 0)
    return false;
  // One deadline covers the request, the payload, the reply and the texts together. Connecting
  // happens before it starts.
  int64_t deadline = deadline_in(timeout_ms);
  bool ok = write_all(fd, &request, sizeof request, deadline) &&
            (data.empty() || write_all(fd, data.data(), data.size(), deadline)) &&
            read_all(fd, reply, sizeof *reply, deadline) && reply->magic == kMagic;
  // The texts are read in the order reply_to writes them, class name first. A failure here turns
  // the whole exchange into false, even though the reply itself arrived.
  if (ok && reply->status == kOk && request.kind == kInfo) {
    read_text(fd, reply->class_size, info ? &info->class_name : nullptr, deadline, &ok);
    read_text(fd, reply->title_size, info ? &info->title : nullptr, deadline, &ok);
  }
  close(fd);
  return ok;
}

Request make_request(Kind kind, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  Request request{};
  request.magic = kMagic;
  request.kind = kind;
  request.hwnd = uint32_t(reinterpret_cast<uintptr_t>(hwnd));
  request.msg = msg;
  request.wparam = wp;
  request.lparam = lp;
  return request;
}

// ---- The serving side -------------------------------------------------------------------

void reply_to(int fd, Reply reply, const std::string& class_name = {}, const std::string& title = {})
{
  reply.magic = kMagic;
  int64_t deadline = deadline_in(kRequestReadMs);
  // read_text rejects anything longer than kMaxTextBytes, so a long title is cut here instead of
  // failing the whole query. The sizes must be taken from the cut strings.
  std::string cls = class_name.substr(0, kMaxTextBytes), text = title.substr(0, kMaxTextBytes);
  reply.class_size = uint32_t(cls.size());
  reply.title_size = uint32_t(text.size());
  if (write_all(fd, &reply, sizeof reply, deadline) && reply.status == kOk) {
    write_all(fd, cls.data(), cls.size(), deadline);
    write_all(fd, text.data(), text.size(), deadline);
  }
}

// Handles one connection from request to reply and closes fd on every path. It runs on its own
// thread because a send can last as long as the window takes to answer. A malformed or incomplete
// request is dropped without a reply; a well-formed one that is not allowed gets kRefused.
void serve(int fd)
{
  int64_t deadline = deadline_in(kRequestReadMs);
  Request request{};
  Reply reply{};
  if (!read_all(fd, &request, sizeof request, deadline) || request.magic != kMagic) {
    close(fd);
    return;
  }
  // The size is checked before anything is allocated for the bytes.
  std::vector<BYTE> data;
  // Payload bytes are accepted for a sent WM_COPYDATA alone, so another kind of request cannot
  // make this process allocate and wait for data.
  if (request.has_copy) {
    if (request.kind != kSend || request.msg != WM_COPYDATA || request.copy_size > kMaxCopyDataBytes) {
      reply.status = kRefused;
      reply_to(fd, reply);
      close(fd);
      return;
    }
    data.resize(request.copy_size);
    if (!read_all(fd, data.data(), data.size(), deadline)) {
      close(fd);
      return;
    }
  }
  HWND hwnd = reinterpret_cast<HWND>(uintptr_t(request.hwnd));
  auto window = find_window(hwnd);
  reply.process_id = getpid();
  if (!window || window->destroying) {
    reply.status = kNoWindow;
    reply_to(fd, reply);
    close(fd);
    return;
  }
  reply.thread_id = window->thread_id;
  switch (request.kind) {
  case kIsWindow:
    reply.status = kOk;
    reply_to(fd, reply);
    break;
  case kInfo: {
    std::string title;
    {
      // The text is copied under the lock, and the lock is released before the reply is written,
      // so a slow reader cannot hold up other users of the window list.
      std::lock_guard lock(windows_mutex());
      title = window->text;
    }
    reply.status = kOk;
    reply_to(fd, reply, window->window_class->name, title);
    break;
  }
  case kPost:
    // Checked here as well as in remote_post, since the request comes from another process. A
    // parameter that is an address would mean nothing in this one.
    if (!message_has_plain_parameters(request.msg) || message_carries_pointer(request.msg)) {
      reply.status = kRefused;
    } else if (post_to_queue(window->queue, hwnd, request.msg, WPARAM(request.wparam), LPARAM(request.lparam))) {
      reply.status = kOk;
    } else {
      reply.status = kFailed;
      reply.error = GetLastError();
    }
    reply_to(fd, reply);
    break;
  case kSend: {
    LPARAM lp = LPARAM(request.lparam);
    COPYDATASTRUCT cds{};
    if (request.msg == WM_COPYDATA) {
      if (!request.has_copy) {
        reply.status = kRefused;
        reply_to(fd, reply);
        break;
      }
      // The sender's pointer is not valid in this process, so the structure is rebuilt around the
      // received bytes. An empty payload gets a null lpData.
      cds = {ULONG_PTR(request.copy_type), DWORD(data.size()), data.empty() ? nullptr : data.data()};
      lp = reinterpret_cast<LPARAM>(&cds);
    } else if (!message_has_plain_parameters(request.msg)) {
      reply.status = kRefused;
      reply_to(fd, reply);
      break;
    }
    LRESULT result = 0;
    // Just these two flags are taken from the sender; other bits are dropped.
    UINT flags = request.flags & (SMTO_ABORTIFHUNG | SMTO_BLOCK);
    if (send_local(window, request.msg, WPARAM(request.wparam), lp, flags, request.timeout, &result)) {
      reply.status = kOk;
      reply.result = result;
    } else {
      // Read before reply_to, whose own calls could replace the value. A timeout gets its own
      // status so that the sender can report ERROR_TIMEOUT.
      reply.error = GetLastError();
      reply.status = reply.error == ERROR_TIMEOUT ? kTimedOut : kFailed;
    }
    reply_to(fd, reply);
    break;
  }
  default:
    reply.status = kRefused;
    reply_to(fd, reply);
    break;
  }
  close(fd);
}

void accept_loop(int listen_fd)
{
  for (;;) {
    int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // These errors are temporary. When descriptors or memory run short the waiting connection
      // stays queued and accept would fail again at once, so a 10 ms pause prevents a busy loop.
      // Another error ends the thread.
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE || errno == ENOBUFS ||
          errno == ENOMEM) {
        if (errno != EINTR && errno != ECONNABORTED)
          usleep(10000);
        continue;
      }
      return;
    }
    if (!peer_is_us(fd)) {
      close(fd);
      continue;
    }
    // The thread takes over fd and closes it in serve, so the loop can accept the next connection
    // at once, even while a send is still running.
    std::thread(serve, fd).detach();
  }
}

// Must be called with the slot's lock held, because it removes whatever socket file is at the
// path.
bool start_listening(PortState& port, uint32_t slot)
{
  std::string path = slot_path(slot, ".sock");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    return false;
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  // A socket file outlives its process, and bind fails on an existing path, so a leftover from the
  // slot's former owner has to go first.
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return false;
  }
  port.listen_fd = fd;
  std::thread(accept_loop, fd).detach();
  return true;
}

// Takes the lowest slot whose lock is free and returns its number, or 0 when there is none. If
// slots 1 and 2 are locked by running processes, this one gets 3. Later calls return the first
// result.
uint32_t claim_slot()
{
  auto& port = state();
  std::lock_guard lock(port.mutex);
  if (port.slot_tried)
    return port.slot.load();
  port.slot_tried = true;
  if (folder().empty())
    return 0;
  for (uint32_t slot = 1; slot <= kMaxSlot; ++slot) {
    int fd = open(slot_path(slot, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
      return 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    // The former owner's listing goes before this process starts serving, so its old windows are
    // not shown as ours.
    unlink(slot_path(slot, ".win").c_str());
    if (!start_listening(port, slot)) {
      close(fd);
      return 0;
    }
    port.lock_fd = fd;
    // Stored last, once the socket is listening, so a nonzero slot means that requests can be
    // answered.
    port.slot.store(slot);
    return slot;
  }
  return 0;
}

// Makes names fit for files split by spaces and newlines: "Ab" becomes "4162", and a space inside
// a title becomes "20". An empty text becomes "-" so that its field does not vanish.
std::string hex(const std::string& text)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "-" : out;
}

// Reverses hex and accepts lower-case digits only. On false, out may hold the part decoded so far.
bool unhex(const std::string& text, std::string* out)
{
  out->clear();
  if (text == "-")
    return true;
  if (text.size() % 2 || text.size() > 2 * kMaxTextBytes)
    return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9')
        return c - '0';
      if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
      return -1;
    };
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    *out += char(hi * 16 + lo);
  }
  return true;
}

// A whole small file, or false when it is missing, too large or unreadable.
bool read_small_file(int fd, std::string* out)
{
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxListingBytes)
    return false;
  out->assign(size_t(st.st_size), '\0');
  // pread leaves the file position alone. If the file shrinks or a read fails, the loop stops and
  // the function still returns true with the bytes it got.
  size_t got = 0;
  while (got < out->size()) {
    ssize_t n = pread(fd, out->data() + got, out->size() - got, off_t(got));
    if (n <= 0)
      break;
    got += size_t(n);
  }
  out->resize(got);
  return true;
}

// Parses the listing that registrations_changed writes: a header with the process id, then one
// line per window. In slot 3, "30012 77 42 -" is handle 0x30012, thread 77, class "B" and an empty
// title. A bad header gives an empty list; a bad window line is skipped.
std::vector<RemoteWindow> read_listing(uint32_t slot)
{
  std::vector<RemoteWindow> windows;
  int fd = open(slot_path(slot, ".win").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return windows;
  std::string content;
  bool ok = read_small_file(fd, &content);
  close(fd);
  if (!ok)
    return windows;
  unsigned pid = 0;
  size_t line_start = 0;
  bool header = true;
  while (line_start < content.size()) {
    size_t end = content.find('\n', line_start);
    if (end == std::string::npos)
      break;  // a line without its end is not trusted
    std::string line = content.substr(line_start, end - line_start);
    line_start = end + 1;
    if (header) {
      if (sscanf(line.c_str(), "vrak-ui 1 %u", &pid) != 1)
        return windows;
      header = false;
      continue;
    }
    char handle_text[16], thread_text[16];
    size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1),
           c = b == std::string::npos ? b : line.find(' ', b + 1);
    // Ten characters hold any 32-bit value in hex or decimal and leave room for the terminator in
    // the 16-byte buffers copied to below.
    if (c == std::string::npos || a > 10 || b - a - 1 > 10)
      continue;
    memcpy(handle_text, line.data(), a);
    handle_text[a] = 0;
    memcpy(thread_text, line.data() + a + 1, b - a - 1);
    thread_text[b - a - 1] = 0;
    RemoteWindow window;
    unsigned long handle = strtoul(handle_text, nullptr, 16);
    window.handle = reinterpret_cast<HWND>(uintptr_t(handle));
    window.thread_id = DWORD(strtoul(thread_text, nullptr, 10));
    window.process_id = pid;
    // A handle that names another slot is dropped, so a listing can describe only windows of its
    // own process.
    if (slot_of(window.handle) != slot || !unhex(line.substr(b + 1, c - b - 1), &window.class_name) ||
        !unhex(line.substr(c + 1), &window.title))
      continue;
    windows.push_back(std::move(window));
  }
  return windows;
}

bool remote_failure(DWORD error)
{
  SetLastError(error);
  return false;
}

}  // namespace

// Combines the slot with the low 16 bits of the local number: slot 3 and number 0x12 give 0x30012.
// Without a slot the handle stays below 0x10000, which slot_of maps to 0, so it counts as local.
HWND make_handle(uint32_t local_number)
{
  uint32_t slot = claim_slot();
  return reinterpret_cast<HWND>(uintptr_t((slot << 16) | (local_number & 0xFFFF)));
}

bool is_remote(HWND hwnd)
{
  uint32_t slot = slot_of(hwnd);
  return slot != 0 && slot != state().slot.load() && !folder().empty();
}

// Rewrites this process's whole listing from its current top-level windows. It does nothing before
// a slot is claimed.
void registrations_changed()
{
  auto& port = state();
  uint32_t slot = port.slot.load();
  if (!slot)
    return;
  std::string content = "vrak-ui 1 " + std::to_string(getpid()) + "\n";
  char head[40];
  for (auto& entry : top_level_windows()) {
    snprintf(head, sizeof head, "%lx %u ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(entry.handle)),
             unsigned(entry.thread_id));
    content +=
        head + hex(entry.class_name.substr(0, kMaxTextBytes)) + " " + hex(entry.title.substr(0, kMaxTextBytes)) + "\n";
  }
  // All writers in this process share one temporary name, so the mutex keeps two threads from
  // mixing their output.
  std::lock_guard lock(port.mutex);
  std::string path = slot_path(slot, ".win"), temporary = path + ".tmp";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return;
  // The listing becomes visible through the rename alone, which replaces the old file in one step,
  // so a reader sees a complete old or new version. A short write leaves the old listing in place.
  bool ok = write(fd, content.data(), content.size()) == ssize_t(content.size());
  close(fd);
  if (ok)
    rename(temporary.c_str(), path.c_str());
  else
    unlink(temporary.c_str());
}

bool remote_is_window(HWND hwnd)
{
  uint32_t slot = slot_of(hwnd);
  if (!slot_alive(slot))
    return false;
  Reply reply{};
  // Any reply settles the question, including kNoWindow.
  if (exchange(slot, make_request(kIsWindow, hwnd, 0, 0, 0), {}, &reply, nullptr, kQuickReplyMs))
    return reply.status == kOk;
  // A live process that does not answer in time: its listing decides.
  for (auto& window : read_listing(slot))
    if (window.handle == hwnd)
      return true;
  return false;
}

// exchange fills in the class name and title; the remaining fields are set here once the reply is
// known to be good.
bool remote_window_info(HWND hwnd, RemoteWindow* info)
{
  uint32_t slot = slot_of(hwnd);
  if (!slot_alive(slot))
    return false;
  Reply reply{};
  if (!exchange(slot, make_request(kInfo, hwnd, 0, 0, 0), {}, &reply, info, kQuickReplyMs) || reply.status != kOk)
    return false;
  info->handle = hwnd;
  info->process_id = reply.process_id;
  info->thread_id = reply.thread_id;
  return true;
}

bool remote_post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  // Refused before any connection is made. The receiver applies this test again and also turns
  // away messages that carry a pointer.
  if (!message_has_plain_parameters(msg))
    return remote_failure(ERROR_NOT_SUPPORTED);
  uint32_t slot = slot_of(hwnd);
  if (!slot_alive(slot))
    return remote_failure(ERROR_INVALID_WINDOW_HANDLE);
  Reply reply{};
  if (!exchange(slot, make_request(kPost, hwnd, msg, wp, lp), {}, &reply, nullptr, kQuickReplyMs))
    return remote_failure(ERROR_INVALID_WINDOW_HANDLE);
  // Success means the message was queued, not that the window has handled it. kNoWindow takes the
  // default branch and reports an invalid handle.
  switch (reply.status) {
  case kOk:
    return true;
  case kRefused:
    return remote_failure(ERROR_NOT_SUPPORTED);
  case kFailed:
    return remote_failure(reply.error ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
  default:
    return remote_failure(ERROR_INVALID_WINDOW_HANDLE);
  }
}

bool remote_send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout, LRESULT* result)
{
  Request request = make_request(kSend, hwnd, msg, wp, lp);
  std::vector<BYTE> data;
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    // A null lpData is accepted when cbData is zero.
    if (!cds || (cds->cbData && !cds->lpData))
      return remote_failure(ERROR_INVALID_PARAMETER);
    if (cds->cbData > kMaxCopyDataBytes)
      return remote_failure(ERROR_NOT_ENOUGH_MEMORY);
    // The bytes are copied because the helper thread may still be sending them after this call has
    // timed out and the caller has freed its buffer.
    data.assign(static_cast<const BYTE*>(cds->lpData), static_cast<const BYTE*>(cds->lpData) + cds->cbData);
    // The address has no meaning in the other process; serve builds a new structure and passes its
    // own pointer.
    request.lparam = 0;
    request.has_copy = 1;
    request.copy_size = cds->cbData;
    request.copy_type = cds->dwData;
  } else if (!message_has_plain_parameters(msg)) {
    return remote_failure(ERROR_NOT_SUPPORTED);
  }
  uint32_t slot = slot_of(hwnd);
  // A window of a process that has ended fails at once.
  if (!slot_alive(slot))
    return remote_failure(ERROR_INVALID_WINDOW_HANDLE);
  request.flags = flags;
  request.timeout = timeout;

  // The socket is worked by a helper thread, so that this thread can wait the way every send
  // waits: handling sends to its own windows (the peer may call back) and on the plat clock.
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->msg = msg;
  sent->sender = current_queue();
  {
    std::lock_guard lock(send_mutex());
    sent->started = true;
  }
  // The lambda shares ownership of sent and holds its own request and data, so it uses nothing
  // from this stack frame. Its exchange has no time limit: after a timeout here it keeps waiting
  // until the peer replies or closes the connection.
  std::thread([sent, request, data = std::move(data), slot] {
    Reply reply{};
    if (!exchange(slot, request, data, &reply, nullptr, -1))
      complete_send(sent, 0, true, ERROR_INVALID_WINDOW_HANDLE);
    else if (reply.status == kOk)
      complete_send(sent, LRESULT(reply.result), false);
    else if (reply.status == kTimedOut)
      complete_send(sent, 0, true, ERROR_TIMEOUT);
    else if (reply.status == kRefused)
      complete_send(sent, 0, true, ERROR_NOT_SUPPORTED);
    else
      complete_send(sent, 0, true, reply.error ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
  }).detach();
  // The timeout is applied on both sides: here to the wait, and in the receiver through
  // request.timeout.
  Ticks deadline = timeout == INFINITE ? kNoDeadline : deadline_after(timeout);
  bool ok = wait_for_reply(sent, deadline, (flags & SMTO_BLOCK) != 0, nullptr);
  // complete_send may run on the helper thread at this moment, so the result is read under the
  // lock. It is written to the caller even when the wait failed.
  std::lock_guard lock(send_mutex());
  *result = sent->result;
  return ok;
}

std::vector<RemoteWindow> remote_top_level_windows()
{
  std::vector<RemoteWindow> windows;
  if (folder().empty())
    return windows;
  std::vector<uint32_t> slots;
  if (DIR* dir = opendir(folder().c_str())) {
    while (dirent* entry = readdir(dir)) {
      unsigned slot = 0;
      char tail[8] = {};
      // An unfinished "slot-3.win.tmp" leaves "win.tmp" in tail and is passed over, as are the
      // lock and socket files. This process's own slot is left out.
      if (sscanf(entry->d_name, "slot-%u.%7s", &slot, tail) == 2 && strcmp(tail, "win") == 0 && slot >= 1 &&
          slot <= kMaxSlot && slot != state().slot.load())
        slots.push_back(slot);
    }
    closedir(dir);
  }
  // readdir gives no fixed order, so sorting makes the windows come out by slot number.
  std::sort(slots.begin(), slots.end());
  for (uint32_t slot : slots) {
    // This also deletes the files of ended processes, which is why the slots are collected before
    // the folder is closed and only then tested.
    if (!slot_alive(slot))
      continue;
    for (auto& window : read_listing(slot))
      windows.push_back(std::move(window));
  }
  return windows;
}

// Returns the number for a message name, ignoring ASCII case. It looks in this process's map
// first, then in the shared file, and adds the name there if it is new. Zero means that the
// numbers have run out.
UINT register_message(const char* name)
{
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  auto& port = state();
  std::lock_guard lock(port.mutex);
  if (auto it = port.local_messages.find(key); it != port.local_messages.end())
    return it->second;
  UINT value = 0;
  int fd =
      folder().empty() ? -1 : open((folder() + "/messages").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // The lock spans both the search and the append. Otherwise two processes could count the same
  // lines and give one number to different names.
  if (fd >= 0 && flock(fd, LOCK_EX) == 0) {
    // The shared list keeps one value per name for every process of the user.
    std::string content;
    if (read_small_file(fd, &content)) {
      UINT count = 0;
      size_t start = 0;
      while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
          break;
        std::string line = content.substr(start, end - start), stored;
        start = end + 1;
        size_t blank = line.find(' ');
        if (blank == std::string::npos || !unhex(line.substr(blank + 1), &stored))
          continue;
        ++count;
        if (stored == key)
          value = UINT(strtoul(line.substr(0, blank).c_str(), nullptr, 16));
      }
      // New values follow the count of readable lines: with two names stored, the next is 0xC002.
      // Nothing is added past 0xFFFF.
      if (!value && 0xC000 + count <= 0xFFFF) {
        char head[16];
        snprintf(head, sizeof head, "%x ", 0xC000 + count);
        std::string line = head + hex(key) + "\n";
        // The value is adopted only when the whole line was written, since other processes can
        // learn it from the file alone.
        if (pwrite(fd, line.data(), line.size(), off_t(content.size())) == ssize_t(line.size()))
          value = 0xC000 + count;
      }
    }
    flock(fd, LOCK_UN);
  }
  if (fd >= 0)
    close(fd);
  if (!value) {
    // Without the shared list the values are this process's own.
    UINT next = 0xC000 + UINT(port.local_messages.size());
    if (next > 0xFFFF) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    value = next;
  }
  // The number is remembered even when it came from the local fallback, so a name keeps its value
  // for the life of the process.
  port.local_messages.emplace(key, value);
  return value;
}

}  // namespace plat::user::port
