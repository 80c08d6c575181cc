// GameServer: the event loop, connections and the log.
#include "tools/server/GameServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/protocol/GameCodes.h"
#include "game/protocol/CardCodes.h"

namespace srv {

// The monotonic clock does not jump when the system time is set, so deadlines stay right. 5 s and
// 250000000 ns give 5250.
int64_t NowMs()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// m_users is built from the member copy, not the caller's object; m_options is declared before it
// and so is ready by then.
GameServer::GameServer(const ServerOptions& options) : m_options(options), m_users(m_options) {}

GameServer::~GameServer()
{
  // Connections go before the files are closed, because their sent hook writes to m_record.
  m_connections.clear();
  m_tables.clear();
  if (m_log)
    fclose(m_log);
  if (m_record)
    fclose(m_record);
}

void GameServer::LogLine(const char* format, ...)
{
  if (!m_log)
    return;
  time_t now = time(nullptr);
  struct tm tmNow;
  localtime_r(&now, &tmNow);
  fprintf(m_log, "%04d/%02d/%02d  %02d:%02d:%02d  ", tmNow.tm_year + 1900, tmNow.tm_mon + 1, tmNow.tm_mday,
          tmNow.tm_hour, tmNow.tm_min, tmNow.tm_sec);
  va_list ap;
  va_start(ap, format);
  vfprintf(m_log, format, ap);
  va_end(ap);
  fputc('\n', m_log);
  // Flushed line by line, so the log is complete up to the last event even if the process dies.
  fflush(m_log);
}

// Called through the hook that Accept() installs only when m_record is open, hence no null test
// here.
void GameServer::Record(const ServerConnection& c, bool bReply, int nCode, int nResult, const void* pData, int nLength)
{
  int nTable = -1, nChair = -1, bLookOn = 0;
  // User id 0 means that the connection speaks for nobody; the line then shows -1 for table and
  // chair.
  if (const ServerUser* u = c.m_nUserID ? m_users.Find(c.m_nUserID) : nullptr) {
    nTable = u->nTable;
    nChair = u->nChair;
    bLookOn = u->bLookOn;
  }
  bool bBody = !bReply || nCode == GR_ENTER_GAME || nCode == GR_GET_TABLE_INFO || nCode == GR_THROW_CARDS;
  // A null body counts as empty: the line says length 0 and no hex follows.
  if (nLength < 0 || !pData)
    nLength = 0;
  fprintf(m_record, "conn %d user %d table %d chair %d look %d ", c.id(), c.m_nUserID, nTable, nChair, bLookOn);
  if (bReply)
    fprintf(m_record, "reply %d result %d %d", nCode, nResult, nLength);
  else
    fprintf(m_record, "notify %d %d", nCode, nLength);
  if (bBody && nLength > 0) {
    fputc(' ', m_record);
    for (int i = 0; i < nLength; i++)
      fprintf(m_record, "%02x", ((const BYTE*)pData)[i]);
  }
  fputc('\n', m_record);
  fflush(m_record);
}

bool GameServer::Start(std::string* error)
{
  if (!m_options.logFile.empty()) {
    m_log = fopen(m_options.logFile.c_str(), "a");
    if (!m_log) {
      *error = "cannot open the log file " + m_options.logFile + ": " + strerror(errno);
      return false;
    }
  }
  if (!m_options.recordFile.empty()) {
    m_record = fopen(m_options.recordFile.c_str(), "a");
    if (!m_record) {
      *error = "cannot open the record file " + m_options.recordFile + ": " + strerror(errno);
      return false;
    }
  }
  if (m_options.rulesFile.empty())
    m_rules = std::make_unique<CIniRulesSettings>();
  else
    m_rules = std::make_unique<CIniRulesSettings>(m_options.rulesFile.c_str());
  // A seed of 0 asks for a random one. The shift binds tighter than the xor, so the clock is mixed
  // in above the low 20 bits.
  m_seed = m_options.seed ? m_options.seed : std::random_device{}() ^ (uint64_t)NowMs() << 20;
  // RunTimers() uses a table's number as its index here, so the order of this vector must not
  // change.
  for (int i = 0; i < m_options.tables; i++)
    m_tables.push_back(std::make_unique<ServerTable>(i, m_options.roomId, m_rules.get(), m_seed));

  // Non-blocking, because Accept() calls accept4 until nothing is waiting and must not hang there.
  m_listenFd.reset(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!m_listenFd) {
    *error = std::string("socket: ") + strerror(errno);
    return false;
  }
  int one = 1;
  // Lets the server bind again soon after a restart, while old connections on the port are still
  // in TIME_WAIT.
  setsockopt(m_listenFd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)m_options.port);
  // Only a dotted IPv4 address passes; a host name such as localhost is refused.
  if (inet_pton(AF_INET, m_options.address.c_str(), &a.sin_addr) != 1) {
    *error = "bad listen address " + m_options.address;
    return false;
  }
  if (bind(m_listenFd.get(), (sockaddr*)&a, sizeof(a)) < 0 || listen(m_listenFd.get(), 512) < 0) {
    *error = "cannot listen on " + m_options.address + ":" + std::to_string(m_options.port) + ": " + strerror(errno);
    return false;
  }
  // With port 0 the system picks a free one, so the real number is read back.
  socklen_t len = sizeof(a);
  getsockname(m_listenFd.get(), (sockaddr*)&a, &len);
  m_nPort = ntohs(a.sin_port);

  m_epollFd.reset(epoll_create1(EPOLL_CLOEXEC));
  m_wakeFd.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!m_epollFd || !m_wakeFd) {
    *error = std::string("epoll: ") + strerror(errno);
    return false;
  }
  // Held in reserve for ShedConnection(). A failure is no reason not to start: Sweep() tries
  // again.
  m_spareFd.reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
  for (int fd : {m_listenFd.get(), m_wakeFd.get()}) {
    epoll_event ev = {};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (epoll_ctl(m_epollFd.get(), EPOLL_CTL_ADD, fd, &ev) < 0) {
      *error = std::string("epoll_ctl: ") + strerror(errno);
      return false;
    }
  }

  // Tables of four robots start playing at once.
  for (int i = 0; i < m_options.robotTables && i < (int)m_tables.size(); i++) {
    ServerTable& t = *m_tables[i];
    t.m_bRobotTable = true;
    for (int c = 0; c < 4; c++)
      t.Sit(c, m_users.MakeRobot(i, c));
    for (int c = 0; c < 4; c++)
      t.seat(c).started = true;
    // A deadline of now makes the first RunTimers() round call TryStartGame() for the table.
    SetDeadline(t, NowMs());
  }
  LogLine("listening on %s:%d, %d tables, %d robot tables", m_options.address.c_str(), m_nPort, m_options.tables,
          m_options.robotTables);
  return true;
}

// Run() does not read the eventfd's counter back, so a stop asked for after Start() but before
// Run() still ends Run() at its first wait.
void GameServer::Stop()
{
  uint64_t one = 1;
  if (m_wakeFd) {
    ssize_t n = write(m_wakeFd.get(), &one, sizeof(one));
    (void)n;
  }
}

int GameServer::Run()
{
  epoll_event events[128];
  for (;;) {
    int64_t now = NowMs();
    int64_t next = NextDeadline();
    // The wait ends at the earliest thing due. At 10000 with a turn due at 10300 and the sweep at
    // 10800 the timeout is 300 ms. A time already past gives 0, and the cap is one second.
    int64_t wake = next < 0 ? m_nNextSweepMs : std::min(next, m_nNextSweepMs);
    if (m_bAcceptPaused)
      wake = std::min(wake, m_nAcceptResumeMs);
    for (const auto& entry : m_readPaused)
      wake = std::min(wake, entry.second);
    int timeout = (int)std::max<int64_t>(0, std::min<int64_t>(wake - now, 1000));
    int n = epoll_wait(m_epollFd.get(), events, 128, timeout);
    // A signal gives n = -1 with EINTR: the event loop below is then skipped and the timers still
    // run.
    if (n < 0 && errno != EINTR) {
      LogLine("epoll_wait: %s", strerror(errno));
      return 1;
    }
    for (int i = 0; i < n; i++) {
      int fd = events[i].data.fd;
      if (fd == m_wakeFd.get()) {
        LogLine("stopping: %lld games finished", (long long)m_stats.nGamesFinished);
        // What is queued still goes out; then every connection closes.
        for (auto& entry : m_connections)
          entry.second->Flush();
        m_connections.clear();
        return 0;
      }
      if (fd == m_listenFd.get())
        Accept();
      else
        OnConnectionEvent(fd, events[i].events);
    }
    // Read again, since the wait and the requests took time.
    now = NowMs();
    ResumeReading(now);
    if (m_bAcceptPaused && now >= m_nAcceptResumeMs)
      ResumeAccept(now);
    if (now >= m_nNextSweepMs) {
      Sweep(now);
      m_nNextSweepMs = now + 1000;
    }
    RunTimers(now);
    // Replies and notifications made by this round go out now.
    for (auto& entry : m_connections) {
      ServerConnection* c = entry.second.get();
      // A closed connection stays in the map until ReapClosed(), which is why CloseConnection()
      // may be called inside this loop.
      if (c->m_bClosed)
        continue;
      // Measured before the flush, when the most output is held.
      m_stats.nPeakHeldOutput = std::max(m_stats.nPeakHeldOutput, c->held_output());
      if (c->has_pending_output() && !c->is_failed()) {
        if (!c->Flush())
          CloseConnection(c, "write failed");
        else if (!UpdateWriteInterest(c))
          CloseConnection(c, "epoll refused the connection");
      }
      if (c->is_failed())
        CloseConnection(c, c->last_error().c_str());
    }
    // Last in the round: the pointers and iterators used above must stay valid until here.
    ReapClosed();
  }
}

void GameServer::Accept()
{
  int64_t now = NowMs();
  m_accepts.Refill(now);
  // A bounded number per turn and per second, so that a storm of connections does not hold up
  // the tables.
  for (int i = 0; i < 64; i++) {
    // Out of tokens: the listener rests until the bucket has the next one, and clients wait in the
    // backlog.
    if (!m_accepts.can_take())
      return PauseAccept(m_accepts.next_ms());
    UniqueFd fd(accept4(m_listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      // The waiting client gave up or a signal came; the next one may be fine. The turn still
      // counts towards the 64.
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      if (errno == EMFILE || errno == ENFILE) {
        ShedConnection();
        if (m_bAcceptPaused)
          return;
        continue;
      }
      // The client stays in the queue, so epoll would report the listener again at once; the pause
      // keeps the loop from spinning.
      if (errno == ENOBUFS || errno == ENOMEM)
        PauseAccept(now + 1000);
      // The usual way out: EAGAIN, nobody is waiting any more.
      return;
    }
    m_accepts.Take();
    int one = 1;
    // Sends small messages at once instead of holding them back to be joined with later ones.
    setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    epoll_event ev = {};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd.get();
    if (epoll_ctl(m_epollFd.get(), EPOLL_CTL_ADD, fd.get(), &ev) < 0)
      continue;  // the socket closes with its owner
    // The number is taken before the move, after which fd no longer owns the socket; it becomes
    // the key in m_connections.
    int nFd = fd.get();
    auto c = std::make_unique<ServerConnection>(std::move(fd), ++m_nConnectionIds, m_options.key, NowMs());
    c->SetRequestRate(m_options.requestRate);
    if (m_record) {
      c->SetSentHook([this](const ServerConnection& from, bool bReply, int nCode, int nResult, const void* pData,
                            int nLength) { Record(from, bReply, nCode, nResult, pData, nLength); });
    }
    m_stats.nConnections++;
    m_connections[nFd] = std::move(c);
  }
}

void GameServer::ShedConnection()
{
  int64_t now = NowMs();
  // At most one line a second, or a storm of connections would flood the log.
  if (now - m_nShedLoggedMs >= 1000) {
    LogLine("out of descriptors (%d connections): new connections are closed at once", (int)m_connections.size());
    m_nShedLoggedMs = now;
  }
  if (!m_spareFd)
    return PauseAccept(now + 1000);
  // Closing the spare frees one descriptor, which the accept below takes. The client is then
  // closed, and the spare is opened again in the freed place.
  m_spareFd.reset();
  UniqueFd shed(accept4(m_listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (shed)
    m_stats.nShedConnections++;
  shed.reset();
  m_spareFd.reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!m_spareFd)
    PauseAccept(now + 1000);
}

// The listener stays registered with an empty event mask. A pause already running keeps its time.
// If epoll refuses, the flag stays false, so the state matches what is really watched.
void GameServer::PauseAccept(int64_t until)
{
  if (m_bAcceptPaused)
    return;
  epoll_event ev = {};
  ev.data.fd = m_listenFd.get();
  if (epoll_ctl(m_epollFd.get(), EPOLL_CTL_MOD, m_listenFd.get(), &ev) == 0) {
    m_bAcceptPaused = true;
    m_nAcceptResumeMs = until;
  }
}

void GameServer::ResumeAccept(int64_t now)
{
  epoll_event ev = {};
  ev.events = EPOLLIN;
  ev.data.fd = m_listenFd.get();
  // The watch is level-triggered, so clients who queued during the pause are reported at the next
  // wait. On failure the pause goes on for another second.
  if (epoll_ctl(m_epollFd.get(), EPOLL_CTL_MOD, m_listenFd.get(), &ev) == 0)
    m_bAcceptPaused = false;
  else
    m_nAcceptResumeMs = now + 1000;
}

void GameServer::PauseReading(ServerConnection* c, int64_t until)
{
  // Set before UpdateWriteInterest(), which builds the event mask from this flag. Unread bytes
  // then stay in the socket's buffer.
  c->m_bReadPaused = true;
  m_readPaused[c->fd()] = until;
  if (!UpdateWriteInterest(c))
    CloseConnection(c, "epoll refused the connection");
}

void GameServer::ResumeReading(int64_t now)
{
  // Collected first, because handling a connection below can pause it again or close it, and both
  // change m_readPaused.
  std::vector<int> due;
  for (const auto& entry : m_readPaused) {
    if (entry.second <= now)
      due.push_back(entry.first);
  }
  for (int fd : due) {
    m_readPaused.erase(fd);
    auto it = m_connections.find(fd);
    if (it == m_connections.end() || it->second->m_bClosed)
      continue;
    ServerConnection* c = it->second.get();
    c->m_bReadPaused = false;
    if (!UpdateWriteInterest(c)) {
      CloseConnection(c, "epoll refused the connection");
      continue;
    }
    // What it sent meanwhile may all be buffered already: it is handled now, not on new bytes.
    OnConnectionEvent(fd, EPOLLIN);
  }
}

// Closing only marks the connection, so the loop over the map stays valid. An idle time of 0
// seconds turns that limit off; the greeting limit has no such setting.
void GameServer::Sweep(int64_t now)
{
  const int64_t nGreetMs = m_options.greetingSeconds * 1000LL;
  const int64_t nIdleMs = m_options.idleSeconds * 1000LL;
  for (auto& entry : m_connections) {
    ServerConnection* c = entry.second.get();
    if (c->m_bClosed)
      continue;
    const char* why = nullptr;
    if (!c->greeted() && now - c->connected_ms() >= nGreetMs)
      why = "no greeting in time";
    else if (nIdleMs > 0 && now - c->heard_ms() >= nIdleMs)
      why = "silent past the idle time";
    if (why) {
      m_stats.nTimedOut++;
      CloseConnection(c, why);
    }
  }
  // A spare that could not be reopened is tried for again here, each second.
  if (!m_spareFd)
    m_spareFd.reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
}

// Sets reading as well as writing. EPOLLOUT is asked for only while output is pending: a socket
// with room is ready nearly always and would wake the loop without end.
bool GameServer::UpdateWriteInterest(ServerConnection* c)
{
  epoll_event ev = {};
  ev.events =
      (c->m_bReadPaused ? 0u : (uint32_t)(EPOLLIN | EPOLLRDHUP)) | (c->has_pending_output() ? (uint32_t)EPOLLOUT : 0u);
  ev.data.fd = c->fd();
  return epoll_ctl(m_epollFd.get(), EPOLL_CTL_MOD, c->fd(), &ev) == 0;
}

void GameServer::OnConnectionEvent(int fd, uint32_t events)
{
  // Events are matched by descriptor. An earlier event in the same batch may have closed this
  // connection, so the flags are tested before anything is done.
  auto it = m_connections.find(fd);
  if (it == m_connections.end())
    return;
  ServerConnection* c = it->second.get();
  if (c->is_failed() || c->m_bClosed)
    return;
  if (events & EPOLLOUT) {
    if (!c->Flush()) {
      CloseConnection(c, "write failed");
      return;
    }
    // Once the output is gone this drops EPOLLOUT; with some left it keeps it.
    if (!UpdateWriteInterest(c)) {
      CloseConnection(c, "epoll refused the connection");
      return;
    }
  }
  if (c->m_bReadPaused) {
    // Hang-ups are reported whatever is watched: the client is gone.
    if (events & (EPOLLHUP | EPOLLERR))
      CloseConnection(c, "closed by the client");
    return;
  }
  // Hang-ups take the reading path too, so that requests sent just before the client left can
  // still be read.
  if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
    int64_t now = NowMs();
    // A handler may close this very connection. The object lives on until ReapClosed(), so c can
    // still be used afterwards.
    ServerConnection::Status s = c->OnReadable([&](const Request& r) { HandleRequest(*c, r); }, now);
    if (s == ServerConnection::Status::Closed)
      CloseConnection(c, "closed by the client");
    else if (s == ServerConnection::Status::Error) {
      // Counts failures reported by reading only; failed writes are closed elsewhere without it.
      m_stats.nProtocolErrors++;
      CloseConnection(c, c->last_error().c_str());
    } else if (int64_t until = c->throttled_until(); until > 0 && !c->m_bClosed)
      PauseReading(c, until);
  }
}

// Takes the connection out of service, but destroys nothing: the map entry and the object remain
// until ReapClosed().
void GameServer::CloseConnection(ServerConnection* c, const char* why)
{
  if (c->m_bClosed)
    return;
  // Set before anything else, so that a second call, also one made from within OnUserGone(),
  // returns at once.
  c->m_bClosed = true;
  LogLine("connection %d (user %d) closed: %s", c->id(), c->m_nUserID, why);
  if (c->m_nUserID) {
    ServerUser* u = m_users.Find(c->m_nUserID);
    // If the user already speaks through another connection, the old one closing must not count as
    // the user leaving.
    if (u && u->pConnection == c) {
      // Cleared before OnUserGone(), which thus sees the user as disconnected.
      u->pConnection = nullptr;
      m_users.Touch(u);
      OnUserGone(u);
    }
    // Reset only now, since the log line and the lookup above need the id.
    c->m_nUserID = 0;
  }
  // Closing the socket would take it out of the set too; a failure here changes nothing.
  if (c->fd() >= 0)
    epoll_ctl(m_epollFd.get(), EPOLL_CTL_DEL, c->fd(), nullptr);
  m_readPaused.erase(c->fd());
  m_closing.push_back(c->fd());
}

void GameServer::ReapClosed()
{
  // Erasing the entry destroys the connection, so no pointer to it may be used after this.
  for (int fd : m_closing)
    m_connections.erase(fd);
  m_closing.clear();
}

// Keeps m_deadlines and the table's own field in step, with at most one entry a table; 0 means no
// deadline. Change the field only through here, or its old entry stays in the set and fires.
void GameServer::SetDeadline(ServerTable& t, int64_t at)
{
  // The entry is found by its old time, so it must go before the field is overwritten.
  if (t.m_nDeadlineMs)
    m_deadlines.erase({t.m_nDeadlineMs, t.number()});
  t.m_nDeadlineMs = at;
  if (at)
    m_deadlines.insert({at, t.number()});
}

// The pairs are sorted by time first, so the first is the earliest; -1 tells Run() that no table
// is waiting.
int64_t GameServer::NextDeadline() const { return m_deadlines.empty() ? -1 : m_deadlines.begin()->first; }

void GameServer::RunTimers(int64_t now)
{
  // Each due table acts once per round, so a clock of 0 ms cannot starve the sockets.
  std::vector<int> due;
  // The numbers are copied out first, because acting on a table changes m_deadlines.
  for (auto it = m_deadlines.begin(); it != m_deadlines.end() && it->first <= now; ++it)
    due.push_back(it->second);
  for (int no : due) {
    ServerTable& t = *m_tables[no];
    // Cleared before the table acts, so that a deadline set by that action is kept.
    SetDeadline(t, 0);
    if (t.is_playing())
      PlayForChair(t, true);
    else
      TryStartGame(t);
  }
}

int GameServer::CountRunningGames() const
{
  int n = 0;
  // is_playing() adds 1 or 0: three tables of which two are playing give 2.
  for (const auto& t : m_tables)
    n += t->is_playing();
  return n;
}

}  // namespace srv
