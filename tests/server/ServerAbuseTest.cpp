// One client trying to slow, starve or bloat the server that every player of a local game shares:
// a slow reader, compressed bombs, a chat flood, idle sockets under a low descriptor limit, a
// take-over of a live player, a flood of refused enters and silver at the limit. In each, an
// honest client keeps getting its version check answered, within generous bounds.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "ServerHarness.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "net/COskCipher.h"
#include "net/COskCodec.h"

using namespace testutil;

namespace {

int64_t Now()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

bool VersionAnswered(TestClient& c)
{
  Message r;
  return c.Request(GR_CHECK_VERSION, nullptr, 0, &r, 10000) && r.nCode == GR_RESULT_OK && r.size() == 28;
}

// A safe-box take or save and its reply.
Message MoveSilver(TestClient& c, int nCode, int nUserID, int nAmount)
{
  SafeBoxMoveRequest m = {};
  m.nUserID = nUserID;
  m.nAmount = nAmount;
  Message r;
  EXPECT_TRUE(c.Request(nCode, m, &r));
  return r;
}

std::vector<uint8_t> Bytes(const COskByteBuffer& b) { return {b.GetData(), b.GetData() + b.GetSize()}; }

// The greeting and the frames of one request, its body through the codec with the compression
// of the caller's choosing.
std::vector<uint8_t> GreetingAndRequest(int nCode, const std::vector<uint8_t>& body, int nCompression)
{
  COskByteBuffer out, encoded;
  out.Clear();
  encoded.Clear();
  net::BuildGreeting(out, OSK_GREETING_TEXT, OSK_GREETING_LENGTH);
  OskMessage m = {};
  m.nHeader[1] = nCode;
  m.nDataLength = (int)body.size();
  m.pData = (BYTE*)body.data();
  net::EncodeMessage(m, kDefaultServerKey, 128, OSK_CIPHER_AES, nCompression, encoded);
  int32_t seq = 0;
  net::BuildMessageFrames(out, encoded, OSK_FRAME_MESSAGE, 1, &seq, 1, OSK_MAX_CHUNK, TRUE);
  return Bytes(out);
}

// A private folder with a server ini, removed with the object.
class IniFolder {
public:
  explicit IniFolder(const std::string& text)
  {
    char dir[] = "/tmp/vrak-server-abuse-XXXXXX";
    if (mkdtemp(dir))
      m_dir = dir;
    m_path = m_dir + "/server.ini";
    std::ofstream(m_path) << text;
  }
  ~IniFolder()
  {
    unlink(m_path.c_str());
    rmdir(m_dir.c_str());
  }
  const std::string& path() const { return m_path; }

private:
  std::string m_dir, m_path;
};

}  // namespace

TEST(ServerAbuse, AConnectionThatNeverQuiteCatchesUpHoldsNoMoreThanItsPendingOutput)
{
  // The output of one connection against a reader that takes three quarters of each megabyte
  // queued: the queue never drains, and what was sent must still be let go.
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv), 0);
  srv::ServerConnection c(srv::UniqueFd(sv[0]), 1, kDefaultServerKey, 0);
  std::vector<uint8_t> body(16000, 'n');
  std::vector<uint8_t> buf(65536);
  size_t nQueued = 0, nMostHeld = 0;
  for (int step = 0; step < 24; step++) {
    size_t before = c.pending_output();
    for (int i = 0; i < 64; i++)
      ASSERT_TRUE(c.SendNotify(GN_CHAT, body.data(), (int)body.size()));
    size_t added = c.pending_output() - before;
    nQueued += added;
    size_t budget = added * 3 / 4;
    while (budget > 0) {
      ASSERT_TRUE(c.Flush());
      ssize_t n = recv(sv[1], buf.data(), std::min(buf.size(), budget), 0);
      ASSERT_GT(n, 0);
      budget -= (size_t)n;
    }
    ASSERT_TRUE(c.Flush());
    nMostHeld = std::max(nMostHeld, c.held_output());
    EXPECT_LE(c.held_output(), c.pending_output() + 2 * srv::ServerConnection::kOutputBlock) << step;
  }
  EXPECT_GT(nQueued, 20u << 20);
  EXPECT_TRUE(c.has_pending_output());
  EXPECT_LE(nMostHeld, srv::ServerConnection::kMaxPendingOutput + 2 * srv::ServerConnection::kOutputBlock);
  close(sv[1]);
}

TEST(ServerAbuse, ASlowLookerOnAtABusyTableCostsOthersNothing)
{
  srv::ServerOptions o = TestOptions();
  o.robotTables = 1;
  ServerHarness server(o);
  ASSERT_TRUE(server.started());
  ScriptedSeat honest;
  ASSERT_TRUE(honest.Enter(server.port(), 1100, 4, 0));
  // The robots play without pause; the looker-on reads one block now and then.
  TestClient slow;
  ASSERT_TRUE(slow.Connect(server.port()));
  slow.ShrinkReceiveBuffer(4096);
  std::vector<uint8_t> body = EnterBody(1101, 0, 0, true);
  Message r;
  ASSERT_TRUE(slow.Request(GR_ENTER_GAME, body.data(), (int)body.size(), &r));
  ASSERT_EQ(r.nCode, GR_RESULT_ENTER_OK_DATA);
  int64_t end = Now() + 3000;
  int nAnswered = 0;
  while (Now() < end && !slow.is_closed()) {
    for (int i = 0; i < 10; i++) {
      slow.ReadOnce(0);
      slow.m_notifications.clear();
      usleep(2000);
    }
    ASSERT_TRUE(VersionAnswered(honest.client));
    nAnswered++;
  }
  EXPECT_GT(nAnswered, 0);
  server.Stop();
  EXPECT_GT(server.stats().nGamesFinished, 0);
  EXPECT_LE(server.stats().nPeakHeldOutput,
            srv::ServerConnection::kMaxPendingOutput + 2 * srv::ServerConnection::kOutputBlock);
}

TEST(ServerAbuse, CompressedRequestsAreRefusedBeforeTheyAreInflated)
{
  ServerHarness server(TestOptions());
  ScriptedSeat honest;
  ASSERT_TRUE(honest.Enter(server.port(), 1110, 3, 0));
  // Four megabytes of zeros deflate to about four kilobytes: under the request limit encoded.
  std::vector<uint8_t> bomb = GreetingAndRequest(GR_CHAT, std::vector<uint8_t>(4 << 20, 0), OSK_COMPRESS_ZLIB);
  ASSERT_LT(bomb.size(), srv::ServerConnection::kMaxRequestBytes);
  std::vector<uint8_t> small = GreetingAndRequest(GR_CHECK_VERSION, {}, OSK_COMPRESS_ZLIB);
  std::vector<uint8_t> tooLong = GreetingAndRequest(GR_CHAT, std::vector<uint8_t>(16 * 1024, 'x'), 0);
  for (int round = 0; round < 50; round++) {
    TestClient attackers[4];
    const std::vector<uint8_t>* bytes[4] = {&bomb, &bomb, &small, &tooLong};
    for (int i = 0; i < 4; i++) {
      ASSERT_TRUE(attackers[i].Connect(server.port(), false));
      attackers[i].SendRaw(bytes[i]->data(), bytes[i]->size());
    }
    ASSERT_TRUE(VersionAnswered(honest.client)) << round;
    for (TestClient& a : attackers)
      EXPECT_TRUE(a.WaitClosed(5000)) << round;
  }
  server.Stop();
  EXPECT_EQ(server.stats().nProtocolErrors, 200);
}

TEST(ServerAbuse, AChatFloodIsCutToTheRateAndTheTableIsStillServed)
{
  ServerHarness server(TestOptions());
  ScriptedSeat honest, flooder;
  ASSERT_TRUE(honest.Enter(server.port(), 1120, 2, 0));
  ASSERT_TRUE(flooder.Enter(server.port(), 1121, 2, 1));
  ChatRequest line = {};
  line.head = {1121, 1, 2, 1};
  strcpy(line.szText, "flood flood flood flood flood");
  // Beyond its request burst the flooder's lines wait in its socket at the request rate.
  const int kLines = 1000;
  std::atomic<bool> done{false};
  int64_t start = Now();
  std::thread flood([&] {
    for (int i = 0; i < kLines && !flooder.client.is_closed(); i++)
      flooder.client.Post(GR_CHAT, &line, sizeof(line));
    done = true;
  });
  int nAnswered = 0;
  while (!done) {
    ASSERT_TRUE(VersionAnswered(honest.client));
    nAnswered++;
  }
  flood.join();
  // Every line reached the server once the flooder's next request is answered.
  ASSERT_TRUE(VersionAnswered(flooder.client));
  double seconds = (Now() - start) / 1000.0;
  honest.client.Pump(300);
  EXPECT_FALSE(honest.client.is_closed());
  EXPECT_TRUE(VersionAnswered(honest.client));
  int nLines = 0;
  for (const Message& m : honest.client.m_notifications)
    nLines += m.nCode == GN_CHAT;
  srv::ServerOptions o = TestOptions();
  EXPECT_GE(nLines, o.chatBurst);
  EXPECT_LE(nLines, o.chatBurst + 1 + (int)(seconds * o.chatPerMinute / 60.0) + 1);
  int nTold = 0;
  for (const Message& m : flooder.client.m_notifications)
    nTold += m.nCode == GN_ROOM_TEXT && m.int_at(8) == ROOM_TEXT_SYSTEM;
  EXPECT_EQ(nTold, 1);
  server.Stop();
  EXPECT_GE(server.stats().nChatDropped, kLines - nLines);
}

TEST(ServerAbuse, IdleSocketsUnderALowDescriptorLimitNeitherSpinNorLockOutAPlayer)
{
  // The server in a child with 128 descriptors; 1,100 sockets that connect and say nothing.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit low = {128, 128};
    setrlimit(RLIMIT_NOFILE, &low);
    srv::ServerOptions o = TestOptions();
    o.greetingSeconds = 1;
    o.idleSeconds = 3;
    srv::GameServer s(o);
    std::string error;
    int nPort = s.Start(&error) ? s.port() : 0;
    if (write(pipeFds[1], &nPort, sizeof(nPort)) != sizeof(nPort) || !nPort)
      _exit(1);
    s.Run();
    _exit(0);
  }
  close(pipeFds[1]);
  int nPort = 0;
  ASSERT_EQ(read(pipeFds[0], &nPort, sizeof(nPort)), (ssize_t)sizeof(nPort));
  close(pipeFds[0]);
  ASSERT_GT(nPort, 0);
  rlimit mine;
  getrlimit(RLIMIT_NOFILE, &mine);
  if (mine.rlim_cur < 1400 && mine.rlim_max >= 1400) {
    mine.rlim_cur = 1400;
    setrlimit(RLIMIT_NOFILE, &mine);
  }
  std::vector<int> idle;
  for (int i = 0; i < 1100; i++) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
      break;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)nPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, (sockaddr*)&a, sizeof(a));
    idle.push_back(fd);
  }
  EXPECT_EQ(idle.size(), 1100u);
  // The server's CPU time over two seconds of this: a loop that spins on the listener would use
  // all of it.
  auto cpuMs = [&] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t at = text.rfind(')');
    std::istringstream in(at == std::string::npos ? std::string() : text.substr(at + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && in >> field; i++) {
      if (i == 14 || i == 15)
        ticks += std::stol(field);
    }
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
  };
  long before = cpuMs();
  usleep(2000 * 1000);
  long used = cpuMs() - before;
  EXPECT_LT(used, 1000) << "ms of CPU in 2 s";
  // A player still gets in while the idle sockets are there: the silent ones are let go.
  bool bServed = false;
  for (int64_t end = Now() + 20000; !bServed && Now() < end;) {
    TestClient honest;
    if (honest.Connect(nPort))
      bServed = VersionAnswered(honest);
    if (!bServed)
      usleep(200 * 1000);
  }
  EXPECT_TRUE(bServed);
  for (int fd : idle)
    close(fd);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST(ServerAbuse, SilentConnectionsAreClosedAndAPlayerWhoSpeaksStays)
{
  srv::ServerOptions o = TestOptions();
  o.greetingSeconds = 1;
  o.idleSeconds = 2;
  ServerHarness server(o);
  ScriptedSeat player;
  ASSERT_TRUE(player.Enter(server.port(), 1160, 0, 0));
  TestClient mute, silent;
  ASSERT_TRUE(mute.Connect(server.port(), false));  // no greeting
  ASSERT_TRUE(silent.Connect(server.port()));       // greets, then says nothing
  // The player asks something every few tenths of a second meanwhile, and is still served.
  for (int64_t end = Now() + 10000; Now() < end && !(mute.is_closed() && silent.is_closed());) {
    ASSERT_TRUE(VersionAnswered(player.client));
    mute.ReadOnce(0);
    silent.ReadOnce(0);
    usleep(300 * 1000);
  }
  EXPECT_TRUE(mute.is_closed());
  EXPECT_TRUE(silent.is_closed());
  EXPECT_TRUE(VersionAnswered(player.client));
  server.Stop();
  EXPECT_EQ(server.stats().nTimedOut, 2);
}

TEST(ServerAbuse, ALivePlayerIsNotTakenOverAndAHundredThousandRefusedEntersKeepNoUsers)
{
  srv::ServerOptions o = TestOptions();
  ServerHarness server(o);
  ScriptedSeat player;
  ASSERT_TRUE(player.Enter(server.port(), 1130, 1, 0));
  TestClient attacker;
  ASSERT_TRUE(attacker.Connect(server.port()));
  // The player's own id from another connection is refused while the player is connected.
  Message r;
  std::vector<uint8_t> take = EnterBody(1130, 1, 0);
  ASSERT_TRUE(attacker.Request(GR_ENTER_GAME, take.data(), (int)take.size(), &r));
  EXPECT_EQ(r.nCode, GR_RESULT_ENTER_FAILED);
  EXPECT_TRUE(VersionAnswered(player.client));
  // A hundred thousand new ids at the player's chair, a burst of requests from each of 500
  // connections (one connection alone is held to its request rate): each refused, none kept.
  const int kPerConnection = srv::ServerConnection::kRequestBurst;
  for (int n = 0; n < 100000 / kPerConnection; n += 10) {
    TestClient more[10];
    for (int k = 0; k < 10; k++) {
      ASSERT_TRUE(more[k].Connect(server.port()));
      for (int i = 0; i < kPerConnection; i++) {
        std::vector<uint8_t> body = EnterBody(200000 + (n + k) * kPerConnection + i, 1, 0);
        ASSERT_TRUE(more[k].Post(GR_ENTER_GAME, body.data(), (int)body.size()));
      }
    }
    ASSERT_TRUE(VersionAnswered(player.client)) << n;
  }
  ASSERT_TRUE(VersionAnswered(attacker));
  server.Stop();
  EXPECT_EQ(server.CountUsers(), 1u);
}

TEST(ServerAbuse, TheUserStoreForgetsTheUsersGoneLongestFirst)
{
  srv::ServerOptions o = TestOptions();
  o.maxUsers = 16;
  ServerHarness server(o);
  // A player who stays, with silver the store must not forget.
  ScriptedSeat stays;
  ASSERT_TRUE(stays.Enter(server.port(), 1140, 0, 0));
  ASSERT_EQ(MoveSilver(stays.client, GR_SAFEBOX_TAKE, 1140, 700).nCode, GR_RESULT_OK);
  Message r;
  for (int i = 0; i < 60; i++) {
    ScriptedSeat passer;
    ASSERT_TRUE(passer.Enter(server.port(), 1200 + i, 1 + i % 6, 0)) << i;
    passer.client.Close();
    EXPECT_TRUE(VersionAnswered(stays.client));
  }
  SafeBoxOpenRequest open = {};
  open.nUserID = 1140;
  ASSERT_TRUE(stays.client.Request(GR_SAFEBOX_OPEN, open, &r));
  EXPECT_EQ(r.as<SafeBoxInfo>().nGameSilver, 10000 + 700);
  server.Stop();
  EXPECT_LE(server.CountUsers(), 16u);
}

TEST(ServerAbuse, SilverAtTheLimitIsRefusedNeverWrapped)
{
  const int kNearMax = 2147483000;
  IniFolder ini("[User1150]\r\nSilver=" + std::to_string(kNearMax) +
                "\r\nSafeBox=100000\r\n"
                "[User1151]\r\nSilver=" +
                std::to_string(srv::kMaxTableSilver) + "\r\nSafeBox=100000\r\n");
  srv::ServerOptions o = TestOptions();
  o.iniFile = ini.path();
  ServerHarness server(o);
  ScriptedSeat rich, edge;
  ASSERT_TRUE(rich.Enter(server.port(), 1150, 0, 0));
  ASSERT_TRUE(edge.Enter(server.port(), 1151, 1, 0));
  Message r = MoveSilver(rich.client, GR_SAFEBOX_TAKE, 1150, 1000);
  EXPECT_EQ(r.nCode, GR_RESULT_ABOVE_ROOM_MAX);
  EXPECT_EQ(r.int_at(0), srv::kMaxTableSilver);
  ClaimSilverRewardRequest reward = {};
  reward.nUserID = 1150;
  reward.nRewardIndex = 0;
  ASSERT_TRUE(rich.client.Request(GR_CLAIM_SILVER_REWARD, reward, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_ABOVE_ROOM_MAX);
  HeadRequest start = {};
  start.head = {1150, 1, 0, 0};
  ASSERT_TRUE(rich.client.Request(GR_START_GAME, start, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_TOO_MUCH_SILVER);
  EXPECT_EQ(r.as<SilverLimitReply>().nLimit, srv::kMaxTableSilver);
  // Saving takes it below the limit; then the player may play.
  EXPECT_EQ(MoveSilver(rich.client, GR_SAFEBOX_SAVE, 1150, kNearMax - srv::kMaxTableSilver).nCode, GR_RESULT_OK);
  ASSERT_TRUE(rich.client.Request(GR_START_GAME, start, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_OK);
  // At the limit exactly a take of one more is refused, and the player may still play.
  EXPECT_EQ(MoveSilver(edge.client, GR_SAFEBOX_TAKE, 1151, 1).nCode, GR_RESULT_ABOVE_ROOM_MAX);
  start.head = {1151, 1, 1, 0};
  ASSERT_TRUE(edge.client.Request(GR_START_GAME, start, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_OK);
  EXPECT_TRUE(VersionAnswered(rich.client));
}
