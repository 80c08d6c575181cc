// CGameConnection: the client's connection to the game server. It is the transport's socket
// (COskSocket) with what the framework adds: the hall's proxy settings and the tunnel socket
// used while connecting, the codec under the server key, and SendRequest, the one path by which
// every request of the framework and of the game leaves the client (time-outs by request code,
// result texts, round-trip statistics). One method per server request sits on top of it.
//
// The application owns one connection by value for the whole run. Every operation runs on the
// UI thread; SendRequest blocks it for at most the request's time-out while the communication
// thread keeps the wait dialog moving. Replies are read with plat::Reader within their received
// length; a reply shorter than what a method reads counts as a failed request.
#pragma once

#include <cstdlib>

#include "afx/CString.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/GameRecords.h"
#include "framework/protocol/RequestBodies.h"
#include "net/COskBlockingProxySocket.h"
#include "net/COskSocket.h"

class CGameApp;

#define GAME_CONNECT_TIMEOUT_SECONDS 10
#define GAME_GREETING_WAIT_MS 10000
#define GAME_MAX_CHUNK 4000

// Connect's reason out: the proxy tunnel failed.
#define CONNECT_REASON_PROXY 1

#define PROXY_SETTING_SIZE 32

// The connection key: VRAK_SERVER_KEY_ENV (32 hexadecimal digits) when it is set and well formed,
// otherwise kDefaultServerKey. FALSE (and the default) for a malformed setting.
BOOL LoadServerKey(BYTE key[VRAK_SERVER_KEY_BYTES]);

class CGameConnection : public COskSocket {
public:
  CGameConnection(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags);
  ~CGameConnection() override;

  using COskSocket::Connect;

  // ---- The connection and its request layer ----
  // SetCodec under the server key (AES-128 stage alone, no compression).
  virtual BOOL InitCodec();
  // Closes the tunnel object, then the socket.
  virtual BOOL Disconnect();
  // Through the proxy when [PROXY] Need is set, else directly; then the greeting. *reason becomes
  // CONNECT_REASON_PROXY when the tunnel failed and is left alone otherwise.
  virtual BOOL Connect(const char* name, const char* host, int port, int* reason);
  virtual CString GetProxyHost();
  virtual void SetNotifyThreadId(DWORD threadId);
  // [PROXY] Need (0), Port (1080), Sock (3), Host, User, pwd of the given ini.
  virtual void LoadProxySettings(const char* iniPath);
  // Sends the request; with wantReply waits for the reply. TRUE when the exchange worked (the
  // caller then judges *result); FALSE with the error text, and *result 1030 (time-out) or 1031
  // (not connected); a reply of 60031 is FALSE with the server's text. *replyData (malloc'ed,
  // *length bytes) belongs to the caller, who frees it with free().
  virtual BOOL SendRequest(CString& error, int code, int* length, void* body, int* result, char** replyData,
                           BOOL wantReply);
  virtual int GetRequestTimeout(int code);
  // Replaces the text for the codes it knows; leaves it alone for any other.
  virtual void GetErrorText(CString& text, int code);
  virtual CGameApp* GetApp();

  // ---- Framework requests, in their slot order ----
  virtual BOOL IsInGame();
  virtual BOOL GetTableInfo();
  virtual BOOL CheckVersion(CString& error, int* serverMajor, int* serverMinor);
  virtual BOOL QueryActivityConfig();
  virtual BOOL EnterGame(CString& error);
  virtual BOOL ClaimSilverReward(CString& error, int rewardIndex);
  virtual BOOL SendStarted();
  virtual BOOL LeaveTable(int userId, int chair);
  virtual BOOL LeaveGame(CString& error, int userId, int chair);
  virtual BOOL SendChat(const char* text);
  virtual BOOL SendRoomChat(const char* text);
  virtual BOOL CallPlayer(int targetUserId);
  virtual BOOL SendValue201180(int value);
  virtual BOOL ReportNetStats();
  virtual BOOL SendLotteryDraw();
  virtual BOOL SendLottery214104();
  virtual BOOL FillPlayerInfoEx(PlayerInfoEx* info);
  virtual BOOL FillPlayerInfo(PlayerInfo* info);
  virtual void CopyToGameBuffer(const BYTE* data, int length);
  virtual BOOL StartGame(CString& error);
  virtual BOOL ChangeTable(CString& error);
  virtual BOOL AutoMatch(CString& error);
  virtual BOOL OpenSafeBox(CString& error, SafeBoxInfo* info);
  virtual BOOL SaveToSafeBox(CString& error, int* amount, int* result);
  virtual BOOL TakeFromSafeBox(CString& error, int amount, int answer);
  virtual BOOL QuerySafeBoxChallenge(CString& error, SafeBoxChallenge* challenge, int* result);
  virtual void GetSafeBoxErrorText(CString& text, int code);
  virtual void GetExtErrorText(CString& text, int code);
  virtual BOOL QueryAllowanceConfig(CString& error, int value, AllowanceConfig* config);
  virtual BOOL ClaimAllowance(CString& error, int value, int kind, int* out);
  virtual BOOL ClaimAllowance2(CString& error, int value, int kind, int* out);

  // Round-trip statistics of the requests that waited for a reply (UI thread only).
  int GetRoundTripTotal() const { return m_nRoundTripTotal; }
  unsigned GetRoundTripCount() const { return m_nRoundTripCount; }
  unsigned GetRoundTripMax() const { return m_nRoundTripMax; }
  DWORD GetNotifyThreadId() const { return m_dwNotifyThread; }
  int GetConnectedPort() const { return m_nConnectedPort; }
  const char* GetConnectedHost() const { return m_szHost; }
  BOOL GetProxyNeed() const { return m_bProxyNeed; }
  int GetProxyPort() const { return m_nProxyPort; }
  int GetProxyType() const { return m_nProxyType; }

protected:
  // The identity block: zeroed by the constructor.
  int m_nConnectedPort;
  char m_szName[32];
  char m_szHost[32];
  int m_nReserved1;
  BOOL m_bProxyNeed;
  int m_nProxyPort;
  int m_nProxyType;
  char m_szProxyHost[PROXY_SETTING_SIZE];
  char m_szProxyUser[PROXY_SETTING_SIZE];
  char m_szProxyPassword[PROXY_SETTING_SIZE];
  int m_nReserved2;
  DWORD m_dwNotifyThread = 0;
  COskBlockingProxySocket m_tunnel;
  int m_nRoundTripTotal = 0;
  unsigned m_nRoundTripCount = 0;
  unsigned m_nRoundTripMax = 0;
  // The server key the codec reads (the socket keeps a pointer to it).
  BYTE m_serverKey[VRAK_SERVER_KEY_BYTES];

private:
  // One exchange's reply; its data are freed with it.
  struct Reply {
    int nResult = 0;
    int nLength = 0;
    char* pData = nullptr;
    Reply() = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() { free(pData); }
    // The first int32 of the data; FALSE when fewer than four bytes came.
    BOOL FirstInt(int* value) const;
  };
  BOOL Exchange(CString& error, int code, const void* body, int size, BOOL wantReply, Reply& reply);
  // The requests whose body is the common head and zeros.
  BOOL SendHeadRequest(CString& error, int code, Reply& reply);
  void FillHead(RequestHead& head);
  void FillLeaveBody(LeaveRequest& body, int userId, int chair);
  void FillSafeBoxBody(SafeBoxMoveRequest& body, int amount, int answer, int kind);
  BOOL SendChatCode(int code, const char* text);
  BOOL SendLottery(int code);
  BOOL Claim(CString& error, int code, int size, int value, int kind, int* out);
  // The safe box's open and challenge queries: the same body, a block of outSize bytes back.
  BOOL SafeBoxQuery(CString& error, int code, void* out, size_t outSize, int* result);
  // What StartGame and AutoMatch do with the start results.
  BOOL OnStartResult(const Reply& reply);
};
