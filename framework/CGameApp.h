// CGameApp: the framework's application. One object of a game's subclass lives for the whole
// run; it holds the hall's command line, the hall's enter data with 8 seat and 64 looker-on
// user records, the portraits and level names, the hall's room list and pending signature
// requests, and runs the framework's half of start-up and shut-down. Everything here runs on
// the UI thread, except OnHallSignAnswer, which the communication thread's wait dialog calls.
//
// The game derives from it and answers the virtual getters (connection, notification handler,
// skin, game-state buffer); the framework's defaults answer NULL or 0. Data handlers take the
// received data with its length and never read past it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "afx/CImageList.h"
#include "afx/CWinApp.h"
#include "afx/afxcoll.h"
#include "afx/afxtempl.h"
#include "framework/protocol/GameRecords.h"
#include "framework/protocol/HallBlocks.h"

class CGameNotifyHandler;
class CGameSkin;
class CGameConnection;
class CGameCommThread;

// The size of the game-state buffer that GetGameStateBuffer answers (the table-state record).
#define GAME_STATE_BUFFER_SIZE 2104

// Command-line fields.
#define HALL_CMDLINE_MAX_FIELDS 30
#define HALL_CMDLINE_MIN_FIELDS 9
#define HALL_HOST_SIZE 32
#define HALL_ROOM_NAME_SIZE 128
// The restart list's buffer: room for the longest list (eleven numbers of 11 characters, the
// host, the room name, the bars and the quotes: 297 characters).
#define HALL_RESTART_SIZE 320
// RelaunchWithArgs: the program path, a blank and the text, in all at most this minus one.
#define HALL_RELAUNCH_ARGS_SIZE 1024

// How long the UI thread waits for the hall's login signature.
#define HALL_SIGN_WAIT_MS 6000
// How long a message to the hall may take.
#define HALL_SEND_TIMEOUT_MS 5000
// How long the communication thread is given to end.
#define COMM_THREAD_STOP_MS 1000

// A request for the hall's login signature. Its token travels to the hall and back; the block
// stays listed until the application is destroyed, so a late answer still finds it.
struct HallSignRequest {
  int32_t nUserID;
  HANDLE hEvent;  // manual reset, set when the answer came
  char szSign[HALL_SIGN_SIZE];
  DWORD dwToken;  // what travels as lParam
};

// One activity's link: the window size and the address.
struct ActivityLink {
  int nWidth = 0;
  int nHeight = 0;
  CString strUrl;
};

class CGameApp : public CWinApp {
public:
  CGameApp(LPCTSTR pszShortName, int nDefaultPort, int nVersionMajor, int nVersionMinor);
  ~CGameApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // ---- Virtual operations, in slot order ----
  virtual BOOL IsPlaying();
  virtual CGameNotifyHandler* GetNotifyHandler();
  virtual CGameSkin* GetSkin();
  virtual CGameConnection* GetConnection();
  virtual int GetPlayerExtra();
  virtual BYTE* GetGameStateBuffer();  // GAME_STATE_BUFFER_SIZE bytes, or NULL
  virtual void PlaySoundById(UINT nSoundId, DWORD dwFlags);
  virtual BOOL RelaunchSelf();
  virtual void StartHall();
  virtual void LeaveAndDisconnect();
  virtual BOOL RelaunchWithArgs(LPCTSTR pszArgs);
  virtual void ListSoundFolders(CStringArray& listA, CStringArray& listB);
  virtual void OnRandomSeatData(const void* pData, int nLength);
  virtual void OnTableChangedData(const void* pData, int nLength);
  virtual CString AppendUserSign(LPCTSTR pszUrl, BOOL bSign);
  virtual void InitActivityKeys();
  virtual CString GetActivityUrl(int nIndex, int* pnWidth, int* pnHeight);
  virtual int GetPlayerRowCount();
  virtual BOOL IsSafeBoxAllowed();
  virtual void PromptTooLittleSilver(const void* pReply, int nLength);
  virtual void PromptTooMuchSilver(const void* pReply, int nLength);
  virtual void OnEnterGameData(const void* pData, int nLength);
  virtual void OnNamesChanged(const void* pData, int nLength);
  virtual void OnAllowanceConfigResult(BOOL bOk, LPCTSTR pszText, int nValue, const void* pConfig);
  virtual void OnSilverRewardResult(BOOL bOk, LPCTSTR pszText, int nValue, int nKind, int nAmount);
  virtual void OnAssetGain(const void* pData, int nLength);
  virtual void OnAssetSet(const void* pData, int nLength);
  virtual void OnGameResultData(const void* pData, int nLength);
  virtual BOOL OnClothingChanged(const void* pData, int nLength);
  virtual BOOL OnMemberChanged(const void* pData, int nLength);
  virtual BOOL ChangeToPrevRoom();
  virtual BOOL ChangeToNextRoom();
  virtual void AfterAssetSet(const void* pData, int nLength);

  // ---- Start-up and shut-down ----
  void CloseConnection();
  void SetRelaunchOnExit(BOOL bRelaunch) { m_bRelaunchOnExit = bRelaunch; }
  BOOL IsRelaunchOnExit() const { return m_bRelaunchOnExit; }
  BOOL IsSmallScreen() const { return m_bSmallScreen; }
  void SetLostWhilePlaying(BOOL bLost) { m_bLostWhilePlaying = bLost; }
  BOOL IsLostWhilePlaying() const { return m_bLostWhilePlaying; }
  BOOL HasGameInProgress() const { return m_bGameInProgress; }
  void SetGameInProgress(BOOL bInProgress) { m_bGameInProgress = bInProgress; }
  int GetServerVersionMajor() const { return m_nServerVersionMajor; }
  int GetServerVersionMinor() const { return m_nServerVersionMinor; }
  void SetServerVersion(int nMajor, int nMinor)
  {
    m_nServerVersionMajor = nMajor;
    m_nServerVersionMinor = nMinor;
  }
  int GetClientVersionMajor() const { return m_nClientVersionMajor; }
  int GetClientVersionMinor() const { return m_nClientVersionMinor; }

  // ---- Command line ----
  BOOL ParseHallCommandLine();
  // The same on a given text (what the process's command line gives).
  BOOL ParseHallCommandLineText(LPCTSTR pszCommandLine);
  // The restart list ("\"%d|%s|...|%d\""), FALSE when it would not fit HALL_RESTART_SIZE.
  BOOL FormatRestartList(CString& strList);
  int GetGameId() const { return m_nGameID; }
  CString GetServerHost() const { return m_szServerHost; }
  int GetRoomId() const { return m_nRoomID; }
  HWND GetHallWnd() const { return (HWND)(intptr_t)m_nHallWnd; }
  int GetUserId() const { return m_nUserID; }
  int GetTableNo() const { return m_nTableNo; }
  int GetChairNo() const { return m_nChairNo; }
  BOOL IsLookOn() const { return m_nLookOn != 0; }
  BOOL IsRelaunched() const { return m_nRelaunched != 0; }
  CString GetRoomName() const { return m_szRoomName; }
  int GetServerPort() const { return m_nServerPort; }
  int GetRoomOptions() const { return m_enterInfo.nRoomOptions; }
  void SetRoomOptions(int nOptions) { m_enterInfo.nRoomOptions = nOptions; }
  int GetRoomFlags2() const { return m_enterInfo.nRoomFlags2; }
  BOOL IsSafeBoxRoom() const { return (GetRoomOptions() & ROOM_OPT_SAFEBOX) != 0; }
  BOOL IsKeepPlayingRoom() const { return (GetRoomOptions() & ROOM_OPT_KEEP_PLAYING) != 0; }
  BOOL IsAutoMatchRoom() const { return (GetRoomFlags2() & ROOM_FLAG2_AUTO_MATCH) != 0; }
  BOOL IsHiddenTableRoom() const { return (GetRoomFlags2() & ROOM_FLAG2_HIDDEN_TABLE) != 0; }
  BOOL IsRandomSeatRoom() const { return (GetRoomFlags2() & ROOM_FLAG2_RANDOM_SEAT) != 0; }
  BOOL IsIdleKickRoom() const { return (GetRoomFlags2() & ROOM_FLAG2_IDLE_KICK) != 0; }

  // ---- Web pages ----
  void OpenWebPage(LPCTSTR pszUrl, BOOL bSign);
  CString GetWebSkinUrl();
  CString GetAdvertUrl();
  // The activity configuration that the connection's start-up query fills.
  int GetActivityKeyCount() const;
  void SetActivityEnabled(BOOL bEnabled);
  BOOL IsActivityEnabled() const { return m_bActivityEnabled; }
  void SetActivityLink(int nIndex, const ActivityLink& link);
  ActivityLink GetActivityLink(int nIndex) const;  // width 0, height 0, "" when not configured
  const std::vector<int>& GetConfiguredActivities() const { return m_activityIndices; }

  // ---- Paths ----
  CString GetTempDir();
  CString GetShortName() const { return m_strShortName; }
  CString GetGameIniPath();
  CString GetSkinIniPath();
  CString GetHallIniPath();
  CString GetUserDataPath();

  // ---- Hall messages and blocks ----
  // The hall's blocks arrive enciphered; these take them deciphered (DecodeHallData into a
  // buffer of the received length), with that length.
  BOOL OnHallEnterInfo(const void* pData, int nLength);
  // COPYDATA_LOOKON_ENTER: the record into the first free looker-on slot; its index, or -1.
  int OnHallLookOnEnter(const void* pData, int nLength);
  void NotifyWindowReady(HWND hMainWnd);
  void NotifyHallState(HWND hWnd);
  BOOL OpenPageViaHall(LPCTSTR pszUrl, BOOL bSign);
  CString GetHallSign();
  // COPYDATA_HALL_SIGN, deciphered: TRUE when it answered an outstanding request (the sign is
  // copied when the user id matches, and the waiting thread is woken). Any thread.
  BOOL OnHallSignAnswer(const void* pData, int nLength);
  int FindNeighbourRoom(BOOL bPrevious);
  BOOL ChangeRoom(int nTargetRoomID);
  void PostHallMessage(UINT message, WPARAM wParam, LPARAM lParam);
  int GetRoomListMode() const { return m_nRoomListMode; }
  const CArray<RoomListEntry, const RoomListEntry&>& GetRoomList() const { return m_roomList; }

  // ---- Users and tables ----
  UserRecord* FindUserRecord(int nUserID);
  UserRecord* GetSeatRecord(int nSeat);     // NULL outside 0..7
  UserRecord* GetLookOnRecord(int nIndex);  // NULL outside 0..63
  int GetSeatUserId(int nSeat);
  CString GetSeatName(int nSeat);
  CString GetSeatDisplayName(int nSeat);
  CString GetUserName(int nUserID);
  CString GetUserDisplayName(int nUserID);
  int GetUserChair(int nUserID);
  BOOL IsFriend(int nUserID);
  BOOL IsUnwelcome(int nUserID);
  BOOL IsKnown(int nUserID);
  BOOL IsMember(int nUserID);
  BOOL IsLookOnUser(int nUserID);
  int GetUserPortraitNo(int nUserID);
  CString GetLevelName(int nLevel);
  void SetLevelName(int nLevel, LPCTSTR pszName);
  int GetPortraitIndex(int nPortrait);
  CString GetPortraitDir();
  void LoadPortrait(int nPortrait);
  void LoadPortraits();
  CImageList& GetPortraitList32() { return m_portraits32; }
  CImageList& GetPortraitList16() { return m_portraits16; }
  BOOL CopyPlayerInfoToUserRecord(UserRecord* pRecord, const PlayerInfo* pInfo);
  const GameEnterInfo& GetEnterInfo() const { return m_enterInfo; }
  const TableInfo& GetTableInfo() const { return m_tableInfo; }
  int GetNotifyFileId() const { return m_enterInfo.nNotifyFileId; }
  CString GetAreaName() const;
  CString GetSiteRoot() const;
  CString GetPlaceName() const;
  CString GetAdvertRoot() const;  // GameEnterInfo's advert site root
  // Applies the GN_SCORES data (count, then ScoreEntry records from +20) to the records it
  // names; answers the entries applied.
  int ApplyScores(const void* pData, int nLength);
  // Applies GN_GAME_END's record to the seats: each chair's new level, level name, score and
  // silver, for the chairs below the record's chair count (at most 8), or only nOnlyChair when it
  // is 0..7. A record shorter than its layout changes nothing. Answers the chairs applied.
  int ApplyGameEnd(const void* pData, int nLength, int nOnlyChair = -1);
  // The text of GN_END_TIME_LIMIT: the notice and one line per open period (at most 8, and no
  // more than the data hold); *pnPeriods gets the number of lines.
  CString FormatEndTimeLimitText(const void* pData, int nLength, int* pnPeriods);

  // The advert URL of GN_ADVERT_URL (256 bytes).
  char m_szAdvertUrl[256] = {};

protected:
  // Kept by the connection step's version check, for the hall's state block.
  BOOL m_bSmallScreen = FALSE;
  BOOL m_bRelaunchOnExit = FALSE;
  int m_nServerVersionMajor = 0;
  int m_nServerVersionMinor = 0;
  int m_nClientVersionMajor = 0;
  int m_nClientVersionMinor = 0;
  int m_nDefaultPort = 0;
  CString m_strShortName;
  BOOL m_bLostWhilePlaying = FALSE;
  BOOL m_bGameInProgress = FALSE;

  // The command line.
  int m_nGameID = 0;
  char m_szServerHost[HALL_HOST_SIZE] = {};
  int m_nRoomID = 0;
  int m_nHallWnd = 0;
  int m_nField4 = 0;
  int m_nUserID = 0;
  int m_nTableNo = -1;
  int m_nChairNo = -1;
  int m_nLookOn = 0;
  int m_nRelaunched = 0;
  char m_szRoomName[HALL_ROOM_NAME_SIZE] = {};
  int m_nServerPort = 0;

  // The hall's enter data.
  GameEnterInfo m_enterInfo{};
  TableInfo m_tableInfo{};
  UserRecord m_seats[MAX_SEAT_COUNT]{};
  UserRecord m_lookOns[MAX_LOOKON_COUNT]{};

  // Portraits and level names.
  CImageList m_portraits32;
  CImageList m_portraits16;
  CMap<int, int, int, int> m_portraitIndex;
  CMap<int, int, CString, LPCTSTR> m_levelNames;

  // Signature requests the hall may still answer; m_signLock guards the list and the blocks'
  // texts and events.
  std::mutex m_signLock;
  CPtrArray m_signRequests;

  // The hall's room list.
  CArray<RoomListEntry, const RoomListEntry&> m_roomList;
  int m_nRoomListMode = 0;

  // Activities.
  CString m_activityKeys[7][2];
  std::map<int, ActivityLink> m_activityConfig;
  BOOL m_bActivityEnabled = FALSE;
  std::vector<int> m_activityIndices;

private:
  BOOL SendToHall(DWORD dwType, WPARAM wParam, const void* pBlock, DWORD cbBlock);
  void FreeSignRequests();
  void TakeSeatRecords(const BYTE* pRecords, int nCount, int nStride, BOOL bPlayerInfo);
};

// The reverse of CGameApp::CopyPlayerInfoToUserRecord (no level name).
void CopyUserRecordToPlayerInfo(PlayerInfo* pInfo, const UserRecord* pRecord);

// The application object, or NULL before it is constructed.
CGameApp* GetGameApp();

// ---- Communication thread and wait texts (UI thread) ----
// The running communication thread, or NULL.
CGameCommThread* GetCommThread();
BOOL StartCommThread();
// Asks the thread to end and waits for it; one that does not end in time is left alone (logged).
void StopCommThread();
// Whether StopCommThread found the thread ended.
BOOL CommThreadEnded();
void ShowWaitText(LPCTSTR pszText, BOOL bShow);
BOOL ShowWaitTextFor(LPCTSTR pszText, int nSeconds);
BOOL ConnectGameServer();

// ---- Countdown boxes on the main window ----
// The modal box: 1 for button 1, 2 for button 2; the seconds left are written back.
int ShowCountdownBox(LPCTSTR pszText, LPCTSTR pszCaption1, LPCTSTR pszCaption2, int* pnSeconds, int nIconType,
                     int nExtraHeight, int nExtraWidth, BOOL bSingleButton, BOOL bTemplate);
// The modeless boxes return at once and, when they go away, post WM_CLOSE to the main window.
void ShowCountdownBoxModeless(LPCTSTR pszText, LPCTSTR pszCaption1, LPCTSTR pszCaption2, int nSeconds, int nIconType,
                              int nExtraHeight, int nExtraWidth, BOOL bSingleButton, BOOL bFocusOk);
void ShowCountdownLinkBox(LPCTSTR pszText, LPCTSTR pszCaption1, LPCTSTR pszCaption2, LPCTSTR pszLink, BOOL bSign,
                          int nSeconds, int nIconType, int nExtraHeight, int nExtraWidth, BOOL bSingleButton);

// Adds a marked-up line to the main window's chat pane; 0 when there is none.
LRESULT AppendChatText(LPCTSTR pszText);
