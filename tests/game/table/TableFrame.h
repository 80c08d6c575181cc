// The game's main frame and table pane in process, for the table tests and the play benchmark:
// an application seated at chair 1 in a private program folder, the frame from the document
// template, helpers that pump the window messages and build throw and pass notifications.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "afx/CDocument.h"
#include "framework/CGameDoc.h"
#include "game/CCardApp.h"
#include "game/CMainFrame.h"
#include "game/CTableView.h"
#include "game/GameTestApp.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "plat/clock.h"
#include "plat/path.h"
#include "res/resource.h"

namespace tabletest {

class TestCardApp : public CCardApp {
public:
  void SetLookOn(BOOL bLookOn) { m_nLookOn = bLookOn; }
  void Seat(int nChair)
  {
    char line[128];
    snprintf(line, sizeof line, "1|127.0.0.1|7|0|0|1001|3|%d|0|0|测试房间|31624|0|0", nChair);
    ParseHallCommandLineText(line);
    for (int c = 0; c < 4; c++) {
      m_seats[c] = UserRecord{};
      m_seats[c].nUserID = c == nChair ? 1001 : 2000 + c;
      m_seats[c].nChair = c;
      snprintf(m_seats[c].szName, sizeof m_seats[c].szName, c == nChair ? "自己" : "机器人%d", c);
    }
  }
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
  app().GetCardSkin().LoadSkin();
  auto* pTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CGameDoc), RUNTIME_CLASS(CMainFrame),
                                           RUNTIME_CLASS(CGameView));
  app().AddDocTemplate(pTemplate);
  pTemplate->OpenDocumentFile(NULL);
  auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (frame) {
    // No hall runs here: its watch would end the thread's message loops, modal ones too.
    frame->KillTimer(TIMER_HALL_WATCH);
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();
  }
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
