// CCardApp: the game's application. It owns the game's connection, notification handler, skin
// settings and game state box, keeps the [GAMESET] settings and the code names, runs the game's
// half of start-up (settings, the framework's start-up, the document template and the main
// window) and saves the settings at exit.
#pragma once

#include "framework/CGameApp.h"
#include "game/CCardConnection.h"
#include "game/CCardNotifyHandler.h"
#include "game/CCardSkin.h"
#include "game/CGameInfoBox.h"
#include "game/CodeNames.h"

#define CARD_APP_SHORT_NAME "vrak"
#define CARD_APP_DEFAULT_PORT 31624

struct GameSettings {
  int32_t nSilence;
  int32_t nSilenceForCard;
  int32_t nRejectKanPaiAsk;
  int32_t nSortFlag;
  int32_t nForbidChat;
};

class CCardApp : public CGameApp {
public:
  CCardApp();
  ~CCardApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  CGameNotifyHandler* GetNotifyHandler() override { return &m_notifyHandler; }
  CGameSkin* GetSkin() override { return &m_skin; }
  CGameConnection* GetConnection() override { return &m_connection; }
  int GetPlayerExtra() override { return 0; }
  BYTE* GetGameStateBuffer() override { return m_infoBox.GetStateBuffer(); }
  void PlaySoundById(UINT nSoundId, DWORD dwFlags) override;
  int GetPlayerRowCount() override { return 8; }
  void OnAllowanceConfigResult(BOOL bOk, LPCTSTR pszText, int nValue, const void* pConfig) override;

  void LoadGameSettings();
  void SaveGameSettings();
  void InitCodeNames();
  BOOL CreateMainWindow();
  void ShowNoticeBox(LPCTSTR pszText, int nSeconds, int nIconType);
  void ShowPaneForPlayer(CWnd* pWnd, BOOL bShow);

  CCardSkin& GetCardSkin() { return m_skin; }
  CCardConnection& GetCardConnection() { return m_connection; }
  CCardNotifyHandler& GetCardNotifyHandler() { return m_notifyHandler; }
  CGameInfoBox& GetInfoBox() { return m_infoBox; }
  GameSettings& GetGameSettings() { return m_settings; }
  const char* GetCodeName(int nIndex) const;
  // The welfare configuration (asked with the daily-silver amount): a heap block the caller
  // frees with free(), or NULL when a request failed.
  AllowanceConfig* QueryAllowanceConfig();
  // VRAK_AUTOPLAY=1 at start-up: the client presses start itself and plays every game under
  // trusteeship (for runs without a person).
  BOOL IsAutoPlay() const { return m_bAutoPlay; }
  void SetAutoPlay(BOOL bOn) { m_bAutoPlay = bOn; }

private:
  CCardSkin m_skin;
  GameSettings m_settings{};
  CCardConnection m_connection;
  CCardNotifyHandler m_notifyHandler;
  CGameInfoBox m_infoBox;
  char m_szCodeNames[CODE_NAME_COUNT][CODE_NAME_SIZE] = {};
  BOOL m_bAutoPlay = FALSE;
};
