// CCardConnection: the game's connection to the game server. The framework's connection with one
// method per game request, the game's enter request and the throw request's time-out. Requests
// are synchronous on the UI thread; replies are read within their received length.
#pragma once

#include "framework/CGameConnection.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"

#define THROW_TIMEOUT_SECONDS 10

class CCardConnection : public CGameConnection {
public:
  CCardConnection();
  ~CCardConnection() override;

  int GetRequestTimeout(int code) override;
  void GetErrorText(CString& text, int code) override;
  BOOL EnterGame(CString& error) override;

  BOOL SendStartGame(CString& error, int* pnResult, int* pnCarried, int* pnLimit);
  // pIDs: the selected ids up to the first -1 (at most 27). pCardsOut (27 ids) gets the server's
  // choice on a reselect reply. Out 1 / out 2: the next chair and its leading flag.
  BOOL SendThrow(const int* pIDs, int* pCardsOut, int* pnOut1, int* pnOut2);
  BOOL SendPass(int* pnOut1, int* pnOut2);
  BOOL SendTimeoutThrow(int nChair);
  BOOL SendTimeoutPass(int nChair);
  BOOL SendUserOnline();
  BOOL SendAskLookCards();
  BOOL SendAllowLookCards(int nWatcherUserID, BOOL bAllow);
  BOOL RequestTableInfo();
  BOOL QuerySeatStates();
  int QueryDailySilver();
  int QueryWelfare(int nActivityID);

  // The result of the last request these methods sent.
  int GetLastResult() const { return m_nLastResult; }
  // The group type the last throw named for its cards.
  int GetLastThrowType() const { return m_nLastThrowType; }

private:
  int m_nLastResult = 0;
  int m_nLastThrowType = 0;
  BOOL Send(CString& error, int code, void* body, int size, BOOL bWantReply, int* pnResult, char** ppReply,
            int* pnLength);
  void FillHead(RequestHead& head);
  // A request without a wanted reply.
  BOOL Post(int code, void* body, int size);
  // A request with a wanted reply: TRUE only for result 10; the reply (malloc'ed) to the caller.
  BOOL AskOk(int code, void* body, int size, char** ppReply, int* pnLength);
  // The first word of a result-10 reply, else 0.
  int AskValue(int code, void* body, int size);
  // The time-out forms: the head of the timed-out chair.
  BOOL SendTimeout(int code, int nChair, int nSize);
};
