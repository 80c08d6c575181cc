// The game's tests: an application whose chair, screen size and room flags a test sets, a
// private program folder whose skins\ is the project's default skin, and a table pane stand-in
// of a given size for the painted elements.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/CGameApp.h"
#include "game/CCardBoard.h"
#include "game/CGameInfoBox.h"
#include "game/CSeatBoard.h"
#include "game/CTableElement.h"
#include "game/CodeNames.h"
#include "plat/path.h"
#include "win/skinpp.h"

namespace gametest {

class TestApp : public CGameApp {
public:
  TestApp() : CGameApp("vrak", 31624, 1, 3) {}
  void SetChair(int nChair) { m_nChairNo = nChair; }
  void SetSmallScreen(BOOL bSmall) { m_bSmallScreen = bSmall; }
  void SetLookOn(BOOL bLookOn) { m_nLookOn = bLookOn; }
  void SetRoomFlags2(int nFlags) { m_enterInfo.nRoomFlags2 = nFlags; }
  UserRecord* Seats() { return m_seats; }
};

inline TestApp& app()
{
  static TestApp* a = new TestApp;
  return *a;
}

// A private VRAK_HOME with skins -> the project's skins; the default skin loaded.
class TestHome {
public:
  TestHome()
  {
    char pattern[] = "/tmp/vrak-game-XXXXXX";
    const char* dir = mkdtemp(pattern);
    m_root = dir ? dir : "";
    std::filesystem::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", m_root + "/skins");
    setenv("VRAK_HOME", m_root.c_str(), 1);
    plat::reset_folders();
    SkinLoad(plat::windows_path(m_root + "/skins/skin1/skin.ini").c_str(), 1);
  }
  ~TestHome()
  {
    SkinUnload();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
    unsetenv("VRAK_HOME");
    plat::reset_folders();
  }
  std::string path(const std::string& relative) const { return m_root + "/" + relative; }

private:
  std::string m_root;
};

// The table pane as the elements see it: a size, the boards, and nothing on screen.
class TestTable : public CTableHost {
public:
  TestTable(int cx, int cy) : m_cx(cx), m_cy(cy)
  {
    s_pCurrent = this;
    SetTableLocator([]() -> CTableHost* { return s_pCurrent; });
  }
  ~TestTable() override
  {
    s_pCurrent = nullptr;
    SetTableLocator(nullptr);
  }
  CWnd* GetTableWnd() override { return nullptr; }
  int GetViewWidth() override { return m_cx; }
  int GetViewHeight() override { return m_cy; }
  void DrawExtras(CDC* pDC, const CRect& rect) override { pDC->FillSolidRect(&rect, RGB(0, 64, 0)); }
  void StartTurnClock() override { clockStarts++; }
  CCardBoard* GetCardBoard() override { return pCards; }
  CSeatBoard* GetSeatBoard() override { return pSeats; }

  int clockStarts = 0;
  CCardBoard* pCards = nullptr;
  CSeatBoard* pSeats = nullptr;

private:
  int m_cx, m_cy;
  static inline TestTable* s_pCurrent = nullptr;
};

// A game-end record with these result flags and bomb multiplier: chairs 1 and 3 win 570 after
// a fee of 30, chairs 0 and 2 lose 300; bomb bonus -12, 0, -12, 24; no hands shown.
inline GameEndInfo EndRecord(int nFlags, int nMultiplier)
{
  GameEndInfo info{};
  info.nResultFlags = nFlags;
  info.nEndFlags = 0x80000;
  const int silver[4] = {-300, 570, -300, 570};
  const int fees[4] = {0, 30, 0, 30};
  const int bomb[4] = {-12, 0, -12, 24};
  for (int i = 0; i < 4; i++) {
    info.nSilverResults[i] = silver[i];
    info.nFees[i] = fees[i];
    info.nBombBonus[i] = bomb[i];
    for (int k = 0; k < 27; k++)
      info.nHands[i][k] = -1;
  }
  info.nMultiplier = nMultiplier;
  return info;
}

}  // namespace gametest
