// vrak-server: the stand-in game server. Prints "vrak-server listening on <address>:<port>"
// once it accepts connections (port 0 lets the system choose, for tests) and one line per
// finished game; SIGINT or SIGTERM stop it.
#include <csignal>
#include <cstdio>

#include "tools/server/GameServer.h"

namespace {
srv::GameServer* g_pServer = nullptr;

void OnSignal(int)
{
  if (g_pServer)
    g_pServer->Stop();
}
}  // namespace

int main(int argc, char** argv)
{
  srv::ServerOptions options;
  std::string error;
  bool help = false;
  if (!srv::ParseServerOptions(argc, argv, &options, &error, &help)) {
    fprintf(stderr, "vrak-server: %s\n%s", error.c_str(), srv::ServerUsage());
    return 2;
  }
  if (help) {
    fputs(srv::ServerUsage(), stdout);
    return 0;
  }
  signal(SIGPIPE, SIG_IGN);
  srv::GameServer server(options);
  if (!server.Start(&error)) {
    fprintf(stderr, "vrak-server: %s\n", error.c_str());
    return 1;
  }
  g_pServer = &server;
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  printf("vrak-server listening on %s:%d\n", options.address.c_str(), server.port());
  fflush(stdout);
  int rc = server.Run();
  g_pServer = nullptr;
  return rc;
}
