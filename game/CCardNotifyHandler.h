// CCardNotifyHandler: the game's notification handler. The game's own codes are handled here
// first, every other code goes to the framework's dispatcher. Throws and passes that arrive
// while the table pane deals are parked in its queue and replayed, in arrival order, when the
// deal ends. UI thread only.
#pragma once

#include "framework/CGameNotifyHandler.h"
#include "game/CMsgRecordQueue.h"

class CChatView;
class CTableView;
class CAdvertBetView;

class CCardNotifyHandler : public CGameNotifyHandler {
public:
  CCardNotifyHandler();
  ~CCardNotifyHandler() override;

  BOOL DispatchNotify(int nCode, const void* pData, int nLength) override;
  void OnScores(const void* pData, int nLength) override;
  void OnGameAborted(const void* pData, int nLength) override;
  void OnSessionEnd(const void* pData, int nLength) override;
  void OnRandomSeatGameData(const void* pData, int nLength) override;

  // ---- Added, in slot order ----
  virtual void ReplayNotify(int nCode, const OskMessage* pMessage);
  virtual void OnVoucherGain(const void* pData, int nLength);

  BOOL DispatchGameNotify(int nCode, const void* pData, int nLength);
  // The queue, for the table pane.
  CMsgRecordQueue& GetQueue() { return m_queue; }
  // Replays every queued record in arrival order, then empties the queue.
  void ReplayQueued();

private:
  CMsgRecordQueue m_queue;
  CTableView* GetTable();
  CChatView* GetChat();
  CAdvertBetView* GetAdvert();
  // Asks the advert page to reload its ranking, when an advert address came.
  void RefreshRanking();
  void OnGameStart(const void* pData, int nLength);
  void OnUserOnline(const void* pData, int nLength);
  void OnAskLookCards(const void* pData, int nLength);
  void OnAdvertUrl(const void* pData, int nLength);
};
