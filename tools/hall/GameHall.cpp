/*
 * Plays the hall for game clients: it opens a window, starts the clients with a command line that
 * names this window, and answers the messages they send to it. Create must succeed before Run,
 * which starts the configured clients and then pumps messages. A timer on the window polls the
 * client processes and carries the scripted steps forward, so messages, polling and steps share
 * one thread and one set of counters. Blocks sent to clients go through one enciphering path as
 * WM_COPYDATA. Destroying the window ends the loop, and after a close Run still watches the
 * clients for a while.
 */
#include "tools/hall/GameHall.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "framework/protocol/HallCipher.h"
#include "plat/path.h"
#include "plat/process.h"
#include "plat/reader.h"

namespace hall {

namespace {

// Host time, monotonic: the hall measures its clients by the wall, not by a test clock.
int64_t NowMs()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The hall's own messages to its window: send the enter data once the ready message returned.
const UINT WM_HALL_SEND_ENTER = WM_APP + 1;
const UINT_PTR kStepTimer = 1;
// Also the granularity of waits, delayed signatures and noticed client ends, as all three are
// checked on the tick.
const UINT kStepMs = 20;
const UINT kSendTimeoutMs = 5000;  // what the client allows itself, too
const int kDefaultWaitMs = 30000;

// CreateWindowExA passes the hall as creation parameter, which is stored at WM_NCCREATE for later
// messages. Until the hall reports this handle as its own window, messages of the creation itself
// take the default path.
LRESULT CALLBACK HallWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* hall = reinterpret_cast<GameHall*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (hall && hall->window() == hwnd)
    return hall->OnMessage(msg, wParam, lParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Window handles travel as 32-bit numbers, in the command line and in message parameters. WindowOf
// widens such a number with zeros, so the pair must be used together.
unsigned WindowValue(HWND hwnd) { return unsigned(reinterpret_cast<uintptr_t>(hwnd)); }
HWND WindowOf(WPARAM value) { return reinterpret_cast<HWND>(uintptr_t(uint32_t(value))); }

std::vector<std::string> Words(const std::string& text)
{
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string w;
  while (in >> w)
    words.push_back(w);
  return words;
}

// Accepts a word only if all of it is a decimal number: "12" passes, "12x" and an empty word do
// not. The range is symmetric, -2147483647 to 2147483647, and on failure the output keeps its old
// value, which is how defaults survive.
bool Number(const std::string& text, int* out)
{
  char* end = nullptr;
  long v = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < -0x7FFFFFFFL || v > 0x7FFFFFFFL)
    return false;
  *out = int(v);
  return true;
}

}  // namespace

GameHall::GameHall(const HallOptions& options, HallFolder& folder)
    : m_options(options), m_folder(folder), m_table(options.tableNo)
{
}

GameHall::~GameHall()
{
  // A window that outlives Run goes without ending the thread's message loop.
  if (m_hWnd && IsWindow(m_hWnd)) {
    // With the pointer cleared, HallWndProc gives WM_DESTROY to the default handler, so the
    // PostQuitMessage in OnMessage is not reached.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
  }
  for (Client& c : m_clients) {
    // Closing the handle only gives up the hall's hold on it; a client still running goes on.
    if (c.hProcess)
      CloseHandle(c.hProcess);
  }
  if (m_log)
    fclose(m_log);
}

// Writes one line to standard output as it is and to the log file with local time in front. Text
// beyond 1023 bytes is cut. Both are flushed per line, so a reader following along sees events as
// they happen.
void GameHall::LogLine(const char* format, ...)
{
  va_list ap;
  va_start(ap, format);
  char line[1024];
  vsnprintf(line, sizeof(line), format, ap);
  va_end(ap);
  if (!m_options.quiet) {
    printf("%s\n", line);
    fflush(stdout);
  }
  if (!m_log)
    return;
  time_t now = time(nullptr);
  struct tm tmNow;
  localtime_r(&now, &tmNow);
  fprintf(m_log, "%04d/%02d/%02d  %02d:%02d:%02d  %s\n", tmNow.tm_year + 1900, tmNow.tm_mon + 1, tmNow.tm_mday,
          tmNow.tm_hour, tmNow.tm_min, tmNow.tm_sec, line);
  fflush(m_log);
}

// Opens the log for appending before anything else, so that later events reach it. On false the
// error text is set and there is no window to run.
bool GameHall::Create(std::string* error)
{
  if (!m_options.logFile.empty()) {
    m_log = fopen(m_options.logFile.c_str(), "a");
    if (!m_log) {
      *error = "cannot open the log file " + m_options.logFile + ": " + strerror(errno);
      return false;
    }
  }
  WNDCLASSA wc = {};
  wc.lpfnWndProc = HallWndProc;
  wc.lpszClassName = HALL_FRAME_CLASS;
  // A class left registered by an earlier hall in the same process is good enough, as it has the
  // same name.
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    *error = "cannot register the hall's window class";
    return false;
  }
  m_hWnd = CreateWindowExA(0, HALL_FRAME_CLASS, "游戏大厅", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                           nullptr, this);
  if (!m_hWnd) {
    *error = "cannot create the hall's window";
    return false;
  }
  // Ticks are handled only once Run pumps messages, so the first step comes after the configured
  // clients were started.
  SetTimer(m_hWnd, kStepTimer, kStepMs, nullptr);
  return true;
}

// Builds the fifteen fields the client is started with, joined by '|'. The position gives a field
// its meaning, so order and count must stay. User 1001 at table 3, chair 1, playing, gives
// "1001|3|1|0" from the sixth field on. The host and room name must not contain '|' themselves.
std::string GameHall::CommandLine(const ClientSeat& seat) const
{
  const HallOptions& o = m_options;
  char line[512];
  snprintf(line, sizeof(line), "%d|%s|%d|%u|%d|%d|%d|%d|%d|0|%s|%d|%d|%d|%d", o.gameId, o.serverHost.c_str(), o.roomId,
           WindowValue(m_hWnd), o.field4, seat.nUserID, m_table.number(), seat.nChair, seat.bLookOn ? 1 : 0,
           o.roomName.c_str(), o.serverPort, o.roomOptions, o.roomFlags2, o.field14);
  return line;
}

// Starts one client process and seats its user. Trouble with the user file or the home folder is
// logged and the start goes on; without a program or a process it returns false and neither the
// client list nor the table changes.
bool GameHall::StartClient(const ClientSeat& seat)
{
  Client c;
  c.nIndex = int(m_clients.size()) + 1;
  c.seat = seat;
  if (m_options.clientPath.empty()) {
    LogLine("client %d (user %d): no client program (--client)", c.nIndex, seat.nUserID);
    return false;
  }
  std::string error;
  if (!m_folder.WriteUserFile(seat.nUserID, &error))
    LogLine("client %d (user %d): %s", c.nIndex, seat.nUserID, error.c_str());
  if (!m_options.clientHomes.empty()) {
    // Each client its own folder, so that their logs and settings stay apart.
    std::string home = m_options.clientHomes + "/" + std::to_string(seat.nUserID);
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    if (ec)
      LogLine("client %d (user %d): cannot make %s: %s", c.nIndex, seat.nUserID, home.c_str(), ec.message().c_str());
    // This changes the hall's own environment, so it must be set before CreateProcessA and again
    // for each client.
    setenv("VRAK_HOME", home.c_str(), 1);  // the client inherits it
  }
  std::string list = CommandLine(seat);
  // The list travels as the one argument; quoted so that a room name with blanks stays whole.
  std::string command = plat::quote_argument(list);
  // CreateProcessA wants a command line it may write to, hence the copy with its own terminating
  // zero.
  std::vector<char> buffer(command.begin(), command.end());
  buffer.push_back(0);
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  std::string program = plat::windows_path(m_options.clientPath);
  c.started = NowMs();
  if (!CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    LogLine("client %d (user %d): cannot start %s (error %u)", c.nIndex, seat.nUserID, m_options.clientPath.c_str(),
            unsigned(GetLastError()));
    return false;
  }
  if (pi.hThread)
    CloseHandle(pi.hThread);
  // The process handle is kept for PollClients to wait on, and the process id for ClientOfWindow
  // to match.
  c.hProcess = pi.hProcess;
  c.nPid = pi.dwProcessId;
  // Seated before the client's ready message can be handled, as the enter data is built from the
  // table.
  m_table.Sit(MakeUserRecord(seat.nUserID, m_table.number(), seat.nChair, seat.bLookOn));
  LogLine("client %d started: pid %u, user %d, table %d, chair %d%s: %s", c.nIndex, unsigned(c.nPid), seat.nUserID,
          m_table.number(), seat.nChair, seat.bLookOn ? ", watching" : "", list.c_str());
  m_clients.push_back(c);
  return true;
}

// Finds a client by the process that owns the window, so a client is recognised by whichever of
// its windows it uses. Gives null for a null or vanished window and for foreign processes. Ended
// clients stay in the list, so callers that care must check bEnded. The pointer holds only until
// another client is added.
GameHall::Client* GameHall::ClientOfWindow(HWND hwnd)
{
  DWORD pid = 0;
  if (!hwnd || !GetWindowThreadProcessId(hwnd, &pid))
    return nullptr;
  for (Client& c : m_clients) {
    if (c.nPid == pid)
      return &c;
  }
  return nullptr;
}

LRESULT GameHall::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_HALL_GAME_READY:
    OnGameReady(WindowOf(wParam), int(lParam));
    return TRUE;
  case WM_HALL_SEND_ENTER:
    SendEnterData(WindowOf(wParam));
    return 0;
  case WM_COPYDATA:
    return OnCopyData(WindowOf(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  case WM_HALL_FORWARD_NOTIFY:
    LogLine("forwarded notification from window %u: word %d", unsigned(wParam), int(lParam));
    return 0;
  case WM_HALL_GET_PLAYER_INFO:
    OnPlayerInfoRequest(WindowOf(wParam), int(lParam));
    return 0;
  case WM_HALL_GET_SIGN: {
    HWND hReply = WindowOf(wParam);
    // The signature logs its user in on the web: it goes only to a client this hall started,
    // for that client's user, whatever window asked.
    Client* c = ClientOfWindow(hReply);
    if (!c || c->bEnded) {
      LogLine("signature request from window %u refused: not a client of this hall", unsigned(wParam));
      return 0;
    }
    PendingSign sign{hReply, lParam, c->seat.nUserID, NowMs() + m_options.signDelayMs};
    LogLine("signature request from window %u (user %d)", unsigned(wParam), sign.nUserID);
    // Without a delay the answer is sent before this handler returns; otherwise PollClients sends
    // it on the first tick at or after the due time.
    if (m_options.signDelayMs > 0)
      m_signs.push_back(sign);
    else
      AnswerSign(sign);
    return 0;
  }
  case WM_HALL_CHANGE_CLOTHING:
    LogLine("change clothing: user %d", int(wParam));
    return 0;
  case WM_HALL_BECOME_MEMBER:
    LogLine("become member: user %d", int(wParam));
    return 0;
  case WM_TIMER:
    if (wParam == kStepTimer) {
      PollClients();
      RunSteps();
    }
    return 0;
  case WM_CLOSE:
    // Closed from outside, as the close step does it: the clients are watched as they go.
    m_bEnding = m_bClosed = true;
    // Set before the window goes, since Run measures the clients' ends from this moment.
    m_closed = NowMs();
    LogLine("the hall's window closes");
    DestroyWindow(m_hWnd);
    return 0;
  case WM_DESTROY:
    KillTimer(m_hWnd, kStepTimer);
    // Ends the message loop in Run.
    PostQuitMessage(m_nExitCode);
    return 0;
  }
  return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

// Notes the client's main window, which later sends go to. The ready count rises for every such
// message, also from windows that belong to no client, so "wait ready" counts messages rather than
// clients.
void GameHall::OnGameReady(HWND hMain, int nTableNo)
{
  Client* c = ClientOfWindow(hMain);
  m_nReady++;
  if (c) {
    c->hMain = hMain;
    c->bReady = true;
    long long ms = (long long)(NowMs() - c->started);
    LogLine("game ready: window %u, table %d, client %d (user %d), %lld ms after its start", WindowValue(hMain),
            nTableNo, c->nIndex, c->seat.nUserID, ms);
  } else {
    LogLine("game ready: window %u, table %d, not a client of this hall", WindowValue(hMain), nTableNo);
  }
  // The client waits in its send; the enter data go out once it has its answer.
  PostMessageA(m_hWnd, WM_HALL_SEND_ENTER, WPARAM(WindowValue(hMain)), 0);
}

// Enciphers the block into a buffer of the same size and sends it as WM_COPYDATA. True means the
// window answered within the time allowed, not that it accepted the content, as its result is not
// looked at. The send is synchronous, so the local buffer lives long enough.
bool GameHall::SendBlock(HWND hTo, DWORD type, const std::vector<uint8_t>& plain)
{
  std::vector<uint8_t> data(plain.size());
  if (!EncodeHallData(int(plain.size()), plain.data(), data.data()))
    return false;
  COPYDATASTRUCT cds = {type, DWORD(data.size()), data.data()};
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(hTo, WM_COPYDATA, WPARAM(WindowValue(m_hWnd)), reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                             kSendTimeoutMs, &result) != 0;
}

void GameHall::SendEnterData(HWND hMain)
{
  // Built anew for each send, so it shows the table as it is now, with those who came or left
  // since.
  std::vector<uint8_t> plain = m_table.BuildEnterData(m_options);
  bool sent = SendBlock(hMain, COPYDATA_ENTER_INFO, plain);
  LogLine("enter data to window %u: table %d, %zu seats, %zu lookers-on, %zu bytes%s", WindowValue(hMain),
          m_table.number(), m_table.seats().size(), m_table.lookers().size(), plain.size(), sent ? "" : ": not taken");
}

void GameHall::SendToClients(DWORD type, const std::vector<uint8_t>& plain, const char* what)
{
  for (Client& c : m_clients) {
    // Before its ready message a client has no known main window to send to.
    if (!c.bReady || c.bEnded)
      continue;
    bool sent = SendBlock(c.hMain, type, plain);
    LogLine("%s to window %u (user %d)%s", what, WindowValue(c.hMain), c.seat.nUserID, sent ? "" : ": not taken");
  }
}

// TRUE says that the type is known, even when the handler then refuses the block. The data belong
// to the sender and hold only during the call, so the handlers read them at once.
BOOL GameHall::OnCopyData(HWND hFrom, const COPYDATASTRUCT* cds)
{
  if (!cds)
    return FALSE;
  const BYTE* data = static_cast<const BYTE*>(cds->lpData);
  // A null pointer counts as zero bytes whatever size is claimed, so the size checks in the
  // handlers catch it.
  DWORD size = data ? cds->cbData : 0;
  switch (cds->dwData) {
  case COPYDATA_GAME_STATE:
  case COPYDATA_GAME_STATE_PLAYING:
    OnStateBlock(hFrom, DWORD(cds->dwData), data, size);
    return TRUE;
  case COPYDATA_OPEN_PAGE:
    OnPageRequest(hFrom, data, size);
    return TRUE;
  case COPYDATA_CHANGE_ROOM:
    OnChangeRoom(hFrom, data, size);
    return TRUE;
  }
  LogLine("copy data of unknown type %lu from window %u: %u bytes", (unsigned long)cds->dwData, WindowValue(hFrom),
          unsigned(size));
  return FALSE;
}

// Unlike the page and change-room requests, this block is read without deciphering. Only a
// complete one is counted for "wait states". It then takes the client's user off the table, using
// the user the hall seated and not the one named in the block.
void GameHall::OnStateBlock(HWND hFrom, DWORD type, const BYTE* data, DWORD size)
{
  plat::Reader in(data, size_t(size));
  HallStateBlock b;
  if (!in.record(b)) {
    LogLine("state block (type %u) from window %u refused: %u bytes", unsigned(type), WindowValue(hFrom),
            unsigned(size));
    return;
  }
  m_nStates++;
  LogLine("state block (type %u) from window %u: window %u, user %d, table %d, chair %d, look-on %d, "
          "lost while playing %d, game %d, room %d, server version %d.%d%s",
          unsigned(type), WindowValue(hFrom), unsigned(b.nWindow), b.nUserID, b.nTableNo, b.nChair, b.nLookOn,
          b.nLostWhilePlaying, b.nGameID, b.nRoomID, b.nVersionMajor, b.nVersionMinor,
          b.nWindow ? "" : ": the start failed");
  Client* c = ClientOfWindow(hFrom);
  // The sender may not be a window of a client, so the window named in the block is tried next.
  if (!c)
    c = ClientOfWindow(WindowOf(WPARAM(uint32_t(b.nWindow))));
  if (c)
    m_table.Leave(c->seat.nUserID);
}

void GameHall::OnPageRequest(HWND hFrom, const BYTE* data, DWORD size)
{
  // The size must cover the whole request and be a multiple of 16; a longer block passes and its
  // extra bytes are not used.
  if (size < sizeof(HallPageRequest) || size % 16) {
    LogLine("page request from window %u refused: %u bytes", WindowValue(hFrom), unsigned(size));
    return;
  }
  std::vector<BYTE> plain(size);
  if (!DecodeHallData(int(size), plain.data(), data)) {
    LogLine("page request from window %u refused: not deciphered", WindowValue(hFrom));
    return;
  }
  plat::Reader in(plain.data(), plain.size());
  int32_t nWindow = in.i32(), nUser = in.i32(), nGame = in.i32(), nRoom = in.i32();
  char url[HALL_PAGE_URL_SIZE];
  in.text(HALL_PAGE_URL_SIZE, url, sizeof(url));
  // Read by its offset in the record, independent of where reading the text ended.
  int32_t nSign = in.i32_at(offsetof(HallPageRequest, nSign));
  LogLine("page request from window %u: window %u, user %d, game %d, room %d, sign %d, url %s", WindowValue(hFrom),
          unsigned(nWindow), nUser, nGame, nRoom, nSign, url);
}

// Only checks and logs the request; neither the table nor the client's seat changes.
void GameHall::OnChangeRoom(HWND hFrom, const BYTE* data, DWORD size)
{
  if (size < sizeof(ChangeRoomRequest) || size % 16) {
    LogLine("change-room request from window %u refused: %u bytes", WindowValue(hFrom), unsigned(size));
    return;
  }
  std::vector<BYTE> plain(size);
  ChangeRoomRequest r;
  plat::Reader in(plain.data(), plain.size());
  // The order matters: deciphering fills the buffer that the record is then read from.
  if (!DecodeHallData(int(size), plain.data(), data) || !in.record(r)) {
    LogLine("change-room request from window %u refused: not deciphered", WindowValue(hFrom));
    return;
  }
  LogLine("change-room request from window %u: user %d, game %d, room %d, table %d, chair %d, mode %d, to room %d",
          WindowValue(hFrom), r.nUserID, r.nGameID, r.nRoomID, r.nTableNo, r.nChair, r.nMode, r.nTargetRoomID);
}

// Answers from the table if the user sits there, else with a made-up record whose table is -1. The
// scores depend only on the user number, so repeated requests agree: user 1004 has 13 wins, 9
// losses and 1 draw. They are set in a copy, and the table's record stays as it was.
void GameHall::OnPlayerInfoRequest(HWND hMain, int nUserID)
{
  const UserRecord* known = m_table.Find(nUserID);
  UserRecord r = known ? *known : MakeUserRecord(nUserID, m_table.number(), 0, false);
  if (!known)
    r.nTableNo = -1;
  r.nWins = 10 + nUserID % 7;
  r.nLosses = 5 + nUserID % 5;
  r.nDraws = 1;
  std::vector<uint8_t> plain(sizeof(r));
  memcpy(plain.data(), &r, sizeof(r));
  bool sent = SendBlock(hMain, COPYDATA_PLAYER_INFO, plain);
  LogLine("player details of user %d to window %u%s", nUserID, WindowValue(hMain), sent ? "" : ": not taken");
}

void GameHall::AnswerSign(const PendingSign& sign)
{
  HallSignAnswer a;
  // The record is sent as raw bytes, so everything not set below, padding included, must be zero.
  memset(&a, 0, sizeof(a));
  a.nUserID = sign.nUserID;
  // The low 32 bits of the request's lParam go back with the answer, so the client can match the
  // two.
  a.nRequest = int32_t(uint32_t(sign.nToken));
  if (!m_options.signText.empty()) {
    snprintf(a.szSign, sizeof(a.szSign), "%s", m_options.signText.c_str());
  } else {
    // A made-up signature, different per user and per run; never logged.
    unsigned mix = unsigned(sign.nUserID) * 2654435761u ^ unsigned(time(nullptr));
    snprintf(a.szSign, sizeof(a.szSign), "%08x%08x", mix, mix * 40503u + 12345u);
  }
  std::vector<uint8_t> plain(sizeof(a));
  memcpy(plain.data(), &a, sizeof(a));
  bool sent = SendBlock(sign.hReply, COPYDATA_HALL_SIGN, plain);
  LogLine("signature answer to window %u (user %d)%s", WindowValue(sign.hReply), sign.nUserID,
          sent ? "" : ": not taken");
}

// Runs on each tick, and from Run once the window is gone. The wait has a zero timeout and so does
// not block, and bEnded makes each end count once.
void GameHall::PollClients()
{
  for (Client& c : m_clients) {
    if (c.bEnded || !c.hProcess || WaitForSingleObject(c.hProcess, 0) != WAIT_OBJECT_0)
      continue;
    DWORD code = 0;
    GetExitCodeProcess(c.hProcess, &code);
    c.bEnded = true;
    m_nEnded++;
    // A client leaves the table with its state block; one that ended without it (restarting
    // itself, or gone wrong) keeps its chair, which the server also keeps for it.
    LogLine("client %d (user %d) ended: exit code %u, %lld ms after its start", c.nIndex, c.seat.nUserID,
            unsigned(code), (long long)(NowMs() - c.started));
  }
  auto now = NowMs();
  for (size_t i = 0; i < m_signs.size();) {
    if (m_signs[i].due <= now) {
      // Copied out first because erasing destroys the entry. The index stays, as the next entry
      // moves into this place.
      PendingSign sign = m_signs[i];
      m_signs.erase(m_signs.begin() + long(i));
      AnswerSign(sign);
    } else {
      i++;
    }
  }
}

// Runs steps in order until one has to wait, so several may finish in a single tick. An unfinished
// step is tried again on the next tick.
void GameHall::RunSteps()
{
  while (!m_bEnding && m_nStep < m_options.steps.size()) {
    if (!Step(m_options.steps[m_nStep]))
      return;
    m_nStep++;
    // Lets the next sleep or wait set a deadline of its own.
    m_bWaiting = false;
  }
  if (!m_bStepsDone && !m_bEnding) {
    m_bStepsDone = true;
    if (!m_options.steps.empty())
      LogLine("steps done");
  }
  // Reached only with all steps behind it. With no clients at all, 0 equals 0 and the hall ends at
  // once. As m_bClosed stays false, Run then returns without watching further.
  if (m_options.exitWhenDone && !m_bEnding && m_nEnded == int(m_clients.size())) {
    m_bEnding = true;
    LogLine("every client has ended");
    DestroyWindow(m_hWnd);
  }
}

// Carries out one line of the script. False means "not yet, call again" and comes only from sleep
// and wait; a step that is not understood is logged and counts as finished, so the script goes on.
bool GameHall::Step(const std::string& step)
{
  std::vector<std::string> w = Words(step);
  auto bad = [&]() {
    LogLine("step \"%s\": not understood", step.c_str());
    return true;
  };
  if (w.empty())
    return true;
  auto now = NowMs();
  if (w[0] == "start") {
    ClientSeat seat;
    if (w.size() < 3 || !Number(w[1], &seat.nUserID) || !Number(w[2], &seat.nChair) || seat.nChair < 0 ||
        seat.nChair > 3)
      return bad();
    // Any other fourth word is ignored and the user plays.
    seat.bLookOn = w.size() > 3 && w[3] == "look-on";
    StartClient(seat);
    return true;
  }
  if (w[0] == "sleep" || w[0] == "wait") {
    int nMs = kDefaultWaitMs, nCount = 0;
    bool isSleep = w[0] == "sleep";
    if (isSleep ? (w.size() < 2 || !Number(w[1], &nMs))
                : (w.size() < 3 || !Number(w[2], &nCount) || (w.size() > 3 && !Number(w[3], &nMs))))
      return bad();
    // The deadline is fixed at the first try, and later tries keep it. "wait ended 2 500" first
    // tried at 1000 ms has until 1500; if only one client has ended by then, it logs "timed out
    // with 1", sets exit code 3 and lets the script continue.
    if (!m_bWaiting) {
      m_bWaiting = true;
      m_waitUntil = now + nMs;
    }
    if (isSleep)
      return now >= m_waitUntil;
    // These are totals since the hall began, so a wait may be satisfied at once by earlier events.
    // An unknown word gives -1.
    int have = w[1] == "ready" ? m_nReady : w[1] == "states" ? m_nStates : w[1] == "ended" ? m_nEnded : -1;
    if (have < 0)
      return bad();
    if (have >= nCount)
      return true;
    if (now < m_waitUntil)
      return false;
    LogLine("step \"%s\": timed out with %d", step.c_str(), have);
    m_nExitCode = 3;
    return true;
  }
  if (w[0] == "enter") {
    for (Client& c : m_clients) {
      if (c.bReady && !c.bEnded)
        SendEnterData(c.hMain);
    }
    return true;
  }
  if (w[0] == "looker") {
    int nUser = 0, nChair = 0;
    if (w.size() < 3 || !Number(w[1], &nUser) || !Number(w[2], &nChair) || nUser <= 0 || nChair < 0 || nChair > 3)
      return bad();
    UserRecord r = MakeUserRecord(nUser, m_table.number(), nChair, true);
    // Seated first, so that enter data sent later includes the looker-on, who needs no client
    // process here.
    m_table.Sit(r);
    std::vector<uint8_t> plain(sizeof(r));
    memcpy(plain.data(), &r, sizeof(r));
    std::string what = "looker-on " + std::to_string(nUser) + " entered";
    SendToClients(COPYDATA_LOOKON_ENTER, plain, what.c_str());
    return true;
  }
  // Takes the user off the table and tells the ready clients; a process running for that user is
  // not touched.
  if (w[0] == "quit") {
    int nUser = 0, nChair = 0;
    if (w.size() < 3 || !Number(w[1], &nUser) || !Number(w[2], &nChair))
      return bad();
    PlayerQuitData q = {int32_t(WindowValue(m_hWnd)), nUser, m_table.number(), nChair};
    m_table.Leave(nUser);
    std::vector<uint8_t> plain(sizeof(q));
    memcpy(plain.data(), &q, sizeof(q));
    std::string what = "player " + std::to_string(nUser) + " quit";
    SendToClients(COPYDATA_PLAYER_QUIT, plain, what.c_str());
    return true;
  }
  if (w[0] == "info") {
    int nUser = 0;
    if (w.size() < 2 || !Number(w[1], &nUser))
      return bad();
    for (Client& c : m_clients) {
      if (c.bReady && !c.bEnded)
        OnPlayerInfoRequest(c.hMain, nUser);
    }
    return true;
  }
  if (w[0] == "close" || w[0] == "end") {
    m_bEnding = true;
    // Both words destroy the window and stop the script; only "close" makes Run stay to watch the
    // clients go.
    m_bClosed = w[0] == "close";
    LogLine("%s", m_bClosed ? "the hall's window closes" : "the hall ends");
    m_closed = NowMs();
    DestroyWindow(m_hWnd);
    return true;
  }
  return bad();
}

int GameHall::Run()
{
  for (const ClientSeat& seat : m_options.clients)
    StartClient(seat);
  MSG msg;
  // GetMessageA gives 0 for the quit message and -1 for an error, and either ends the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  m_hWnd = nullptr;
  // Without its window the hall only watches its clients go, for a while.
  int64_t until = NowMs() + 10000;
  // Polls every 10 ms for up to ten seconds. Clients still running after that are left alone, and
  // the exit code is not changed.
  while (m_bClosed && m_nEnded < int(m_clients.size()) && NowMs() < until) {
    Sleep(10);
    int before = m_nEnded;
    PollClients();
    // Several clients may end within one poll, so the line gives the new total and not one line
    // per client.
    if (m_nEnded > before) {
      long long ms = (long long)(NowMs() - m_closed);
      LogLine("%d of %zu clients ended, %lld ms after the window closed", m_nEnded, m_clients.size(), ms);
    }
  }
  return m_nExitCode;
}

}  // namespace hall
