// The game's main frame and table pane in process, for the table tests and the play benchmark:
// an application seated at chair 1 in a private program folder, the frame from the document
// template, helpers that pump the window messages and build throw and pass notifications.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/CCardApp.h"
#include "game/CTableView.h"
#include "game/FrameTestApp.h"
#include "game/GameTestApp.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "plat/clock.h"
#include "plat/path.h"
#include "res/resource.h"

namespace tabletest {

// The frame tests' application, with what the table tests change of it.
class TestCardApp : public gametest::FrameTestApp {
public:
  // A connection of the test's in place of the game's (NULL: the game's).
  void UseConnection(CGameConnection* pConnection) { m_pConnection = pConnection; }
  CGameConnection* GetConnection() override { return m_pConnection ? m_pConnection : CCardApp::GetConnection(); }
  UserRecord* Seats() { return m_seats; }
  void SetHallId(int nHallId) { m_enterInfo.nHallId = nHallId; }

private:
  CGameConnection* m_pConnection = nullptr;
};

inline TestCardApp& app()
{
  static TestCardApp* a = new TestCardApp;
  return *a;
}

inline void pump(int ms)
{
  for (int waited = 0; waited <= ms; waited += 5) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  }
}

// Handles what is queued without sleeping (the test clock does not move by itself).
inline void drain()
{
  MSG msg;
  for (int round = 0; round < 4; round++)
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
}

inline std::vector<BYTE> thrown(int chair, int next, int left, std::vector<int> ids, int type = CG_SINGLE)
{
  CardsThrownNotify n = {};
  n.nChair = chair;
  n.nNextChair = next;
  n.nCardsLeft = left;
  n.nGroupType = type;
  n.nCount = int(ids.size());
  for (size_t i = 0; i < ids.size() && i < 64; i++)
    n.nCards[i] = ids[i];
  std::vector<BYTE> v(sizeof n);
  std::memcpy(v.data(), &n, sizeof n);
  return v;
}

inline std::vector<BYTE> passed(int chair, int next)
{
  CardsPassedNotify n = {};
  n.nChair = chair;
  n.nNextChair = next;
  std::vector<BYTE> v(sizeof n);
  std::memcpy(v.data(), &n, sizeof n);
  return v;
}

// The frame in a private program folder whose skins are the project's; NULL when it cannot be
// built. The folder's path goes to root.
inline CMainFrame* OpenTableFrame(std::string& root)
{
  char pattern[] = "/tmp/vrak-table-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir)
    return nullptr;
  root = dir;
  std::filesystem::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", root + "/skins");
  setenv("VRAK_HOME", root.c_str(), 1);
  plat::reset_folders();
  app().Seat(1);
  CMainFrame* frame = gametest::OpenMainFrame(app());
  pump(100);
  return frame;
}

inline void CloseTableFrame(CMainFrame* frame, const std::string& root)
{
  if (frame && frame->GetSafeHwnd())
    frame->DestroyWindow();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

}  // namespace tabletest
