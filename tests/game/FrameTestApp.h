// The game's application entered by the hall at a table, with robots at the other chairs, and
// its main frame opened as the program opens it, for the tests that run the whole frame in
// process on the headless display.
#pragma once

#include <cstdio>

#include "afx/CDocument.h"
#include "framework/CGameDoc.h"
#include "game/CCardApp.h"
#include "game/CMainFrame.h"
#include "res/resource.h"

namespace gametest {

class FrameTestApp : public CCardApp {
public:
  void SetLookOn(BOOL bLookOn) { m_nLookOn = bLookOn; }
  // Entered at this chair of table 3 as user 1001 "自己"; chair c of the others is user
  // 2000 + c, "机器人<c>".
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

// The start record of a deal to chair 1's turn: the hand of ids 0, 4, ..., 104, 30 seconds for
// the first throw and 20 for the others.
inline GameStartInfo StartRecord()
{
  GameStartInfo start = {};
  start.nCurrentChair = 1;
  start.nFirstThrowTime = 30;
  start.nSecondThrowTime = 20;
  start.nRevealCard = -1;
  for (int i = 0; i < 27; i++)
    start.nHand[i] = i * 4;
  return start;
}

// The skin loaded and the document template's frame opened, maximized; NULL when it failed.
// No hall runs in these tests: its watch would end the thread's message loops, modal ones too.
inline CMainFrame* OpenMainFrame(CCardApp& app)
{
  app.GetCardSkin().LoadSkin();
  auto* pTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CGameDoc), RUNTIME_CLASS(CMainFrame),
                                           RUNTIME_CLASS(CGameView));
  app.AddDocTemplate(pTemplate);
  pTemplate->OpenDocumentFile(NULL);
  CMainFrame* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (pFrame) {
    pFrame->KillTimer(TIMER_HALL_WATCH);
    pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    pFrame->UpdateWindow();
  }
  return pFrame;
}

}  // namespace gametest
