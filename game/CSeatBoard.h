// CSeatBoard: the four seat plates of the table pane (name or code name, cards left, highlight),
// the turn clock at one seat and the gain pictures beside the plates. The table pane owns one
// and drives it; the clock is counted down by the pane's clock timer. UI thread only.
#pragma once

#include "game/CCardBoard.h"
#include "game/CTableElement.h"
#include "image/CxImage.h"
#include "logic/GameRecords.h"

#define SEAT_NAME_SIZE 32
#define SEAT_TEXT_SIZE 64
#define CLOCK_GLYPH_WIDTH 13
#define CLOCK_GLYPH_HEIGHT 23
#define CLOCK_WIDTH 30
#define CLOCK_HEIGHT 24

struct SeatRecord {
  int nTextX, nTextY;
  int nGainX, nGainY;
  int nChair;
  char szName[SEAT_NAME_SIZE];
  char szText[SEAT_TEXT_SIZE];
  BOOL bHighlighted;
  BOOL bStarted;
  int nGain;
};

class CSeatBoard : public CTableElement {
public:
  CSeatBoard();
  ~CSeatBoard() override;

  void LoadImages();
  void TakeNames();
  void LoadCodeNames();
  void GetSeatRect(int nSeat, CRect& rect);
  void DrawSeat(CDC* pDC, int nSeat);
  void RedrawSeat(int nSeat);
  void ClearSeats();
  void SetAllActive(BOOL bActive);
  void MarkStarted(int nChair);
  BOOL IsStarted(int nSeat) const;
  void SetGain(int nSeat, int nValue);
  void OnGameStarting();
  void OnGameEnd(const GameEndInfo& info);

  // A player takes the seat (name given) or leaves it (bSeated FALSE). In hidden-table rooms the
  // seat's code name is chosen here, never while painting.
  void SetSeated(int nSeat, BOOL bSeated, LPCTSTR pszName);
  // A random-seat assignment: every seat seated with no code name, then names chosen anew.
  void SetAllSeated();
  int GetCodeNameIndex(int nSeat) const;
  BOOL IsSeated(int nSeat) const;
  const SeatRecord* GetSeat(int nSeat) const;

  // Clock.
  void StartClock(int nSeat);
  void StartFirstClock();
  void StopClock();
  void SetClock(int nSeat, int nSeconds, BOOL bLeading);
  void SetSeconds(int nSeconds) { m_nSeconds = nSeconds; }
  int GetSeconds() const { return m_nSeconds; }
  void CountDown() { m_nSeconds--; }
  int GetClockSeat() const { return m_nClockSeat; }
  BOOL IsClockShown() const { return m_bShown; }
  BOOL IsClockRunning() const { return m_bRunning; }
  BOOL IsWarn() const { return m_bWarn; }
  BOOL IsLeading() const { return m_bLeading; }
  void SetLeading(BOOL bLeading) { m_bLeading = bLeading; }
  BOOL IsTrustee() const { return m_bTrustee; }
  void SetTrustee(BOOL bTrustee) { m_bTrustee = bTrustee; }
  void GetClockRect(int nSeat, CRect& rect);
  void DrawClock(CDC* pDC);
  void RedrawClock();
  void EraseClock(int nSeat);

  // The plates' fonts by screen seat (the second one is upright).
  CFont* GetFont(int n) { return n >= 0 && n < 4 ? &m_fonts[n] : nullptr; }

  // The gain's text ("f+12", "f-3"), "" for 0.
  static void FormatGain(int nValue, char* pszOut, int nSize);

private:
  // Clock.
  int m_nSeconds = 0;
  int m_nClockSeat = 0;
  BOOL m_bShown = FALSE;
  BOOL m_bWarn = FALSE;
  BOOL m_bLeading = FALSE;
  BOOL m_bRunning = FALSE;
  BOOL m_bTrustee = FALSE;

  SeatRecord m_seats[4];

  CxImage m_flower, m_add, m_minus, m_digits[10];
  CBitmap m_clockDigits;
  CBoardBuffer m_buffer;
  HBITMAP m_hHorizontal = NULL;
  HBITMAP m_hVertical = NULL;
  CFont m_fonts[4];

  int m_nCodeIndex[4];
  BOOL m_bSeated[4];

  BOOL ShowsCodeNames(int nSeat) const;
  // Step of the hidden-table rule for one seat: the seat's name from its code name.
  void ApplyCodeName(int nSeat);
  void ApplyCodeNames();
  int ChooseCodeName(int nSeat);
  void SetRecordName(int nSeat, const char* pszName);
  void DrawGain(CDC* pDC, int nSeat);
  const CxImage* GainPicture(char c) const;
  void PaintOffscreen(const CRect& rect, BOOL bSeat, int nSeat);
};
