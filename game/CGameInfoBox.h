// CGameInfoBox: the client's one store of the game at the table (a copy of the table-state
// record, whose head is the running game's start record), the status tests of the play flow,
// and the small painted box in the table pane's top-left corner that shows the stake. The game's
// application holds the one object for the whole run. UI thread only.
#pragma once

#include "game/CTableElement.h"
#include "logic/GameRecords.h"

// Status bits of the table record.
#define GAME_STATUS_RUNNING 0x1
#define GAME_STATUS_DEALT 0x4
#define GAME_STATUS_THROWING 0x100
#define GAME_STATUS_GROUP_TO_BEAT 0x200

// The width of one digit glyph of "infonum".
#define INFO_DIGIT_WIDTH 13

class CGameInfoBox : public CTableElement {
public:
  CGameInfoBox();
  ~CGameInfoBox() override;

  void SetStartInfo(const GameStartInfo& info);
  // From received data: FALSE (logged) for data shorter than the record.
  BOOL SetStartInfoData(const void* pData, int nLength);
  void SetEndInfo(const GameEndInfo& info);
  // The whole table record from received data: at most its size is copied, and only what came.
  // FALSE (logged, record unchanged) for data shorter than the record.
  BOOL SetTableInfoData(const void* pData, int nLength);
  void Reset();
  void SetVisible(BOOL bVisible) { m_bVisible = bVisible; }
  BOOL IsVisible() const { return m_bVisible; }
  void ShowIfActive();
  void ClearStatus() { m_info.nStatus = 0; }
  void SetThrowing() { m_info.nStatus = GAME_STATUS_THROWING | GAME_STATUS_RUNNING; }

  // No game runs while the running bit is clear, whatever else the server left in the word.
  BOOL IsIdle() const { return (m_info.nStatus & GAME_STATUS_RUNNING) == 0; }
  BOOL IsThrowing() const { return (m_info.nStatus & GAME_STATUS_THROWING) != 0; }
  BOOL HasGroupToBeat() const { return (m_info.nStatus & GAME_STATUS_GROUP_TO_BEAT) != 0; }
  BOOL IsDealtNotThrowing() const { return (m_info.nStatus & GAME_STATUS_DEALT) && !IsThrowing(); }
  BOOL IsFirstThrow() const { return m_info.nThrowCount == 0; }
  int GetThrowTime(BOOL bFirst) const { return bFirst ? m_info.start.nFirstThrowTime : m_info.start.nSecondThrowTime; }
  int GetLastThrower() const { return m_info.nLastThrower; }
  int GetAnyChairFlag() const { return m_info.start.nAnyFlag4000; }
  int GetBoutNumber() const { return m_info.start.nBoutNumber; }
  int GetSilverStake() const { return m_info.start.nSilverStake; }
  void SetSilverStake(int nStake) { m_info.start.nSilverStake = nStake; }
  int GetScoreStake() const { return m_info.start.nScoreStake; }
  int GetCurrentChair() const { return m_info.start.nCurrentChair; }
  int GetDealStartChair() const { return m_info.start.nDealStartChair; }
  int GetFirstChair() const { return m_info.start.nFirstChair; }
  int GetStatus() const { return m_info.nStatus; }

  // The table record in place (what CGameApp::GetGameStateBuffer answers).
  GameTableInfo& GetTableInfo() { return m_info; }
  const GameTableInfo& GetTableInfo() const { return m_info; }
  BYTE* GetStateBuffer() { return reinterpret_cast<BYTE*>(&m_info); }

  // From (0, 0) to the right and bottom edge of what Draw paints, with 2 pixels below.
  CRect GetBoxRect() const;
  void LoadImages();
  void Draw(CDC* pDC);
  void DrawNumber(CDC* pDC, int x, int y, int nValue);
  void Redraw();

  // Decimal digits of a value drawn by DrawNumber (negative values draw as 0).
  static int DigitCount(int nValue);

private:
  GameTableInfo m_info;
  BOOL m_bVisible;
  HBITMAP m_hInfoLeft = NULL;
  HBITMAP m_hInfoLeft2 = NULL;
  HBITMAP m_hInfoNum = NULL;
  HBITMAP m_hInfoRight = NULL;
  HBITMAP m_hInfoRight2 = NULL;

  // The pictures and value the box shows now.
  void GetShown(HBITMAP* phLeft, HBITMAP* phRight, int* pnValue) const;
};

// The game's one state box (the application's); NULL before it exists.
CGameInfoBox* GetGameInfoBox();
