// CGameNotifyHandler: the framework's handler of the game server's
// notifications. The main frame hands it every notification of the current
// connection but the library's own codes; each handler updates the
// application's user records and tells the panes through the main frame's
// getters. The game derives its own, handles its codes first and passes the
// rest on to DispatchNotify. No state of its own; UI thread only.
//
// Every handler takes the notification's body and its length (owned by the
// caller, valid only during the call). DispatchNotify drops a body shorter than
// the record its handler reads, with a log line; unknown codes are left alone.
#pragma once

#include "win/base.h"

class CGameApp;
class CGameFrameWnd;

// The sound of being called by another player.
#define SOUND_CALL_PLAYER 29012

class CGameNotifyHandler {
public:
  CGameNotifyHandler() = default;
  virtual ~CGameNotifyHandler();

  // ---- Virtual operations, in slot order ----
  // TRUE when a handler took the code.
  virtual BOOL DispatchNotify(int nCode, const void* pData, int nLength);
  virtual void OnScores(const void* pData, int nLength);
  virtual void OnGameAborted(const void* pData, int nLength);
  virtual void OnChat(const void* pData, int nLength);
  virtual void OnRoomText(const void* pData, int nLength);
  virtual void OnCallPlayer(const void* pData, int nLength);
  virtual void OnHallForward(const void* pData, int nLength);
  virtual void OnLookOnLeft(const void* pData, int nLength);
  virtual void OnEndNoSilver(const void* pData, int nLength);
  virtual void OnEndNoScore(const void* pData, int nLength);
  virtual void OnEndScoreLimit(const void* pData, int nLength);
  virtual void OnEndUserBoutLimit(const void* pData, int nLength);
  virtual void OnEndTableBoutLimit(const void* pData, int nLength);
  virtual void OnEndTimeLimit(const void* pData, int nLength);
  virtual void OnEndText(const void* pData, int nLength);
  virtual void OnSessionEnd(const void* pData, int nLength);
  virtual void OnSilverChanged(const void* pData, int nLength);
  virtual void OnTableChanged(const void* pData, int nLength);
  virtual void OnMemberSkill(const void* pData, int nLength);
  virtual void OnNamesChanged(const void* pData, int nLength);
  virtual void OnAssetGain(const void* pData, int nLength);
  virtual void OnAssetSet(const void* pData, int nLength);
  virtual void OnGameResult(const void* pData, int nLength);
  virtual void OnTableEvent(const void* pData, int nLength);
  virtual void OnClothingChanged(const void* pData, int nLength);
  virtual void OnMemberChanged(const void* pData, int nLength);
  virtual void OnLotteryState(const void* pData, int nLength);
  virtual void OnLotteryState2(const void* pData, int nLength);
  virtual void OnLotteryResult(const void* pData, int nLength);
  virtual void OnLotteryBroadcast(const void* pData, int nLength);
  virtual void OnServerText(const void* pData, int nLength);
  virtual void OnPlayerEntered(const void* pData, int nLength);
  virtual void OnPlayerLeft(const void* pData, int nLength);
  virtual void OnRandomSeat(const void* pData, int nLength);
  // What follows the seat records of GN_RANDOM_SEAT (the game's start record).
  virtual void OnRandomSeatGameData(const void* pData, int nLength);

  // The UI thread's main window, or NULL.
  CGameFrameWnd* GetMainFrame();

  // The handler of a code and the fewest bytes its body must hold; FALSE for a
  // code the framework does not know.
  using Handler = void (CGameNotifyHandler::*)(const void* pData, int nLength);
  static BOOL FindHandler(int nCode, Handler* pHandler, int* pnMinLength);

protected:
  CGameApp* GetApp();
  // The table-end box of 30 s with the user's name put into the text.
  void ShowUserEndBox(const char* pszFormat, const void* pData, int nLength);
};
