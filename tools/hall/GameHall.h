// GameHall: the stand-in hall's window and everything it does. It owns the window of the hall's
// class, starts clients with the hall's '|' command line, answers their ready message with the
// enciphered enter data, takes their state blocks, page and change-room requests, forwarded
// notifications and posted requests (player details, the login signature, clothing, membership),
// and logs each on one line. Its steps (a scenario) run from a timer of the window, so tests
// drive it from its command line. Everything runs on the thread that calls Run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/hall/HallFolder.h"
#include "tools/hall/HallOptions.h"
#include "tools/hall/HallTable.h"
#include "win/kernel.h"
#include "win/user.h"

namespace hall {

class GameHall {
public:
  GameHall(const HallOptions& options, HallFolder& folder);
  ~GameHall();
  GameHall(const GameHall&) = delete;
  GameHall& operator=(const GameHall&) = delete;

  // Opens the log and creates the window; false with the reason in *error.
  bool Create(std::string* error);
  // Starts the clients of the options and runs the steps and the messages until the hall ends
  // (a step, the window closed, or with --exit-when-done all done). Answers the exit code:
  // 0, or 3 when a step's wait ran out.
  int Run();

  HWND window() const { return m_hWnd; }
  HallTable& table() { return m_table; }

  // The client's command line for a seat, as the hall passes it (the list alone).
  std::string CommandLine(const ClientSeat& seat) const;
  // Starts a client for the seat and seats its record; false when the program does not start.
  bool StartClient(const ClientSeat& seat);

  // The window's messages; public so tests can hand it messages directly.
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void LogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int ready_count() const { return m_nReady; }
  int state_count() const { return m_nStates; }
  int ended_count() const { return m_nEnded; }

private:
  struct Client {
    int nIndex = 0;
    ClientSeat seat;
    HANDLE hProcess = nullptr;
    DWORD nPid = 0;
    int64_t started = 0;  // host milliseconds
    HWND hMain = nullptr;
    bool bReady = false;
    bool bEnded = false;
  };
  struct PendingSign {
    HWND hReply;
    LPARAM nToken;
    int nUserID;
    int64_t due;
  };

  Client* ClientOfWindow(HWND hwnd);
  BOOL OnCopyData(HWND hFrom, const COPYDATASTRUCT* cds);
  void OnStateBlock(HWND hFrom, DWORD type, const BYTE* data, DWORD size);
  void OnPageRequest(HWND hFrom, const BYTE* data, DWORD size);
  void OnChangeRoom(HWND hFrom, const BYTE* data, DWORD size);
  void OnGameReady(HWND hMain, int nTableNo);
  void OnPlayerInfoRequest(HWND hMain, int nUserID);
  void AnswerSign(const PendingSign& sign);
  // Enciphers and sends one block; false when the window did not take it in time.
  bool SendBlock(HWND hTo, DWORD type, const std::vector<uint8_t>& plain);
  void SendEnterData(HWND hMain);
  void SendToClients(DWORD type, const std::vector<uint8_t>& plain, const char* what);
  void PollClients();
  void RunSteps();
  // One step: true when it is done, false while it waits.
  bool Step(const std::string& step);

  HallOptions m_options;
  HallFolder& m_folder;
  HallTable m_table;
  HWND m_hWnd = nullptr;
  FILE* m_log = nullptr;
  std::vector<Client> m_clients;
  std::vector<PendingSign> m_signs;
  size_t m_nStep = 0;
  bool m_bWaiting = false;
  int64_t m_waitUntil = 0;
  bool m_bStepsDone = false;
  bool m_bEnding = false;
  bool m_bClosed = false;  // the window went away by the close step
  int64_t m_closed = 0;
  int m_nExitCode = 0;
  int m_nReady = 0;
  int m_nStates = 0;
  int m_nEnded = 0;
};

}  // namespace hall
