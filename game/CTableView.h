// CTableView: the card-table pane. It owns the card board and the seat board, paints the table
// off screen in one blit, and applies the server's game notifications to them. Its buttons sort,
// select and play the own hand and open the pane's popups (quick chat, the membership and the
// exchange web popups, the phone panel with its QR code); its timers run the waiting, voucher,
// chat-bubble and pass-tip animations; it speaks the throws and passes and the quick phrases. It
// owns the result window, which a game over brings up and whose closing clears the table for the
// next game, the member popup and the roll bar. Layout and drawing: CTableViewDraw.cpp; buttons,
// timers, animations, voices and the welfare check: CTableViewCommands.cpp; the play at the own
// chair (throws, passes, the turn clock, trusteeship, the start button, the reset between games):
// CTableViewPlay.cpp; the notifications: CTableViewNotify.cpp. UI thread only.
#pragma once

#include "afx/CButton.h"
#include "afx/CToolTipCtrl.h"
#include "engine/CSoundPlayer.h"
#include "framework/CGameTableView.h"
#include "game/CCardBoard.h"
#include "game/CChatBubbleHost.h"
#include "game/CMemberDlg.h"
#include "game/CPopupOwner.h"
#include "game/CQuickChatDlg.h"
#include "game/CResultDlg.h"
#include "game/CRollBarDlg.h"
#include "game/CSeatBoard.h"
#include "game/CTableElement.h"
#include "game/CWebPopupDlg.h"
#include "game/PropsDialogs.h"
#include "image/CxImage.h"
#include "logic/CRandomSource.h"
#include "logic/CardModel.h"

// The pane's window timers (the turn clock is the base's).
#define TIMER_ASK_LOOK_COOLDOWN 7
#define TIMER_AUTO_PASS 8
#define TIMER_TRUSTEE_PLAY 20
#define TIMER_BUBBLE 31  // 31 to 34, one per screen seat
// TIMER_DEAL (123) is the card board's.
#define TIMER_PASS_TIP 334
#define TIMER_WAIT_ANIM 335
#define TIMER_START_TIMEOUT 336
#define TIMER_VOUCHER_ANIM 337

#define AUTO_PASS_MS 2000
#define TRUSTEE_PLAY_MS 1700
#define START_TIMEOUT_MS 30000
#define ASK_LOOK_COOLDOWN_MS 15000
#define BUBBLE_MS 7000
#define PASS_TIP_MS 2000
#define WAIT_ANIM_MS 500
#define VOUCHER_STEP_MS 100
#define VOUCHER_HOLD_MS 3000
#define VOUCHER_STAGES 9
#define VOUCHER_DIGITS 10
#define QR_MODULE_PIXELS 8
#define BUBBLE_WIDTH 187
#define BUBBLE_HEIGHT 144
// How often one throw is sent again with the cards the server names before the table state is
// fetched instead.
#define THROW_RESELECT_LIMIT 3

// Web addresses the pane opens; each is a setting (environment) with a default on the site.
#define VRAK_APP_PAGE_URL_ENV "VRAK_APP_PAGE_URL"
#define VRAK_SHOP_URL_ENV "VRAK_SHOP_URL"
#define VRAK_MALL_URL_ENV "VRAK_MALL_URL"
#define VRAK_MALL_GUID_ENV "VRAK_MALL_GUID"
#define DEFAULT_MALL_GUID "5d1c0a4e-7b2f-4c39-9e61-0f8a3b6d2c17"

class CTableView : public CGameTableView,
                   public CTableHost,
                   public CPopupOwner,
                   public CQuickPhraseSender,
                   public CChatBubbleHost {
  DECLARE_DYNCREATE(CTableView)

public:
  CTableView();
  ~CTableView() override;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  void OnTableEvent(const void* pData, int nLength) override;
  void ClearTable() override;
  void DrawExtras(CDC* pDC, const CRect& rect) override;
  void OnPlayerEnterTable(const UserRecord* pRecord) override;
  void OnPlayerLeaveTable(const UserRecord* pRecord) override;
  void OnRandomSeat() override;

  // CTableHost.
  CWnd* GetTableWnd() override { return this; }
  int GetViewWidth() override { return CGameTableView::GetViewWidth(); }
  int GetViewHeight() override { return CGameTableView::GetViewHeight(); }
  void StartTurnClock() override { CGameTableView::StartClockTimer(); }
  CCardBoard* GetCardBoard() override { return &m_cardBoard; }
  CSeatBoard* GetSeatBoard() override { return &m_seatBoard; }
  void InitIdleSeconds() override { CGameTableView::InitIdleSeconds(); }
  void SetReadyMarks() override { m_bReadyMarks = TRUE; }
  void DrawChatBubble(CDC* pDC, int nSeat) override;
  void DrawTrusteePicture(CDC* pDC) override;

  // CPopupOwner.
  CWnd* GetPopupAnchor() override { return this; }
  void ResetForNextGame() override;
  void OpenMembershipPage() override;

  // CQuickPhraseSender.
  BOOL SendQuickPhrase(int nPhrase) override;

  CResultDlg& GetResultDlg() { return m_resultDlg; }
  CMemberDlg& GetMemberDlg() { return m_memberDlg; }
  CRollBarDlg& GetRollBarDlg() { return m_rollBarDlg; }
  CInnerWebDlg& GetInnerWebDlg() { return m_innerWebDlg; }
  CQuickChatDlg& GetQuickChatDlg() { return m_quickChatDlg; }
  CExchActDlg* GetExchangeDlg() { return m_pExchangeDlg; }
  CToolTipCtrl& GetToolTip() { return m_toolTip; }

  void LoadSkinImages();
  void CreateFonts();
  CFont& GetBoldFont() { return m_boldFont; }

  // Rectangles of the layout (client coordinates).
  CRect GetTrusteeRect();
  CRect GetReadyRect(int nSeat);
  CRect GetFinishPlaceRect(int nChair);
  CRect GetPassTipRect();
  CRect GetWaitRect();
  CRect GetBubbleRect(int nSeat);
  CRect GetVoucherRect();
  CRect GetPhoneRect();  // the phone picture; empty while it is missing
  CRect GetQrRect();     // where the QR image is stretched

  // The play buttons (throw, pass, hint) and the hand buttons (select, sort, trustee).
  void ShowPlayButtons(BOOL bShow);
  void UpdateThrowButton();
  void UpdatePassButtons();
  void ShowHandButtons(BOOL bShow);
  BOOL CanThrowSelection();
  BOOL CanPass();
  void ShowExchangeButton();

  // Animations.
  void SetWaitAnimation(BOOL bOn);
  BOOL IsWaitAnimation() const { return m_bWaitAnim; }
  int GetWaitFrame() const { return m_nWaitFrame; }
  void ShowPassTip(BOOL bOn);
  BOOL IsPassTipShown() const { return m_bPassTip; }
  void StartVoucherAnimation(const void* pData, int nLength);
  int GetVoucherStage() const { return m_nVoucherStage; }
  int GetVoucherCount() const { return m_nVoucherCount; }
  // CChatBubbleHost: the chat record's sender id and text.
  void ShowChatBubble(int nUserID, LPCTSTR pszText) override;
  void ShowRoomChatBubble(int nUserID, LPCTSTR pszLine) override;
  BOOL IsBubbleShown(int nSeat) const { return nSeat >= 0 && nSeat < 4 && m_bBubbleShown[nSeat]; }
  CString GetBubbleText(int nSeat) const { return nSeat >= 0 && nSeat < 4 ? m_strBubbleText[nSeat] : CString(); }
  BOOL IsQrShown() const { return m_bQrShown; }
  const CxImage& GetQrImage() const { return m_qrImage; }
  BOOL BuildQrImage(LPCTSTR pszText);

  // Sounds and voices.
  void PlaySoundFile(LPCTSTR pszName);
  BOOL SoundFileExists(LPCTSTR pszName);
  void PlayVoice(LPCTSTR pszName, int nGender);
  void PlayThrowVoice(int nChair, const int* pIDs, BOOL bWasLead);
  void PlayPassVoice(int nChair);
  // The voice of a group: "" when it has none. A bomb's two voices take nRandom (0 or 1).
  static CString GroupVoiceName(int nType, int nKeyRank, int nCards, int nRandom);
  // What a throw plays, in order: voices (spoken with the thrower's gender) and effects (without).
  struct ThrowSounds {
    CString voices[2];
    int nVoices = 0;
    CString effects[2];
    int nEffects = 0;
  };
  // bSilenceForCard: only the effect; left: the thrower's cards after the throw; bTenSeen: the
  // thrower's ten-cards flag (set here when this throw is the first at ten or fewer); nBeat: the
  // type to beat now; group: the thrown group; pRandom: the random choices' source (NULL: clock).
  static ThrowSounds ChooseThrowSounds(BOOL bSilenceForCard, int nLeft, BOOL* pbTenSeen, int nCards, int nBeat,
                                       const CardGroup& group, BOOL bWasLead, CRandomSource* pRandom);
  // The phrase voices a chat line of this gender plays (entry indices), those whose whole text
  // begins the line.
  static int MatchPhrases(int nGender, LPCTSTR pszLine, int* pnOut, int nMax);

  // Welfare and silver.
  BOOL CheckWelfare();
  BOOL IsWelfareDue() const { return m_bWelfareDue; }
  void SetWelfareDue(BOOL bDue) { m_bWelfareDue = bDue; }
  int GetWelfareActivityId() const { return m_nActivityID; }
  void OnLowSilver(int a, int b);
  int GetFinishPlace(int nChair) const { return nChair >= 0 && nChair < 4 ? m_nFinishPlaces[nChair] : 0; }
  int GetTrusteeCount() const { return m_nTrusteeCount; }
  BOOL IsDealing() const { return m_cardBoard.IsAnimating(); }
  void SetSessionEnded(BOOL bEnded) { m_bSessionEnded = bEnded; }

  // Notifications, with the received data and its length (refused when short or out of range).
  void OnGameStart();
  void OnGameEnd(const void* pData, int nLength);
  void OnCardsThrown(const void* pData, int nLength);
  void OnCardsPassed(const void* pData, int nLength);
  void OnPlayerStarted(const void* pData, int nLength);
  void OnSeatStates(const void* pData, int nLength);
  void OnSeatStatus(const void* pData, int nLength);
  void OnTableReset();
  void OnShowCards(const void* pData, int nLength);
  void OnLookCardsAnswer(const void* pData, int nLength);
  void OnRevealCards(const void* pData, int nLength);
  void LoadFromTableInfo();

  // The play at the own chair.
  void ThrowSelected();
  void PassTurn();
  void RefreshTableState();
  void OnTurnTimeout();
  void TrusteePlay();
  void OnTrusteeButton();
  void OnHintButton();
  void OnStartButton();
  // A click of the user ends trusteeship; FALSE when clicks are ignored (the fourth time-out).
  BOOL CancelTrusteeship();
  void ClearSelection();
  void SetFinishPlace(int nChair, int nCardsLeft);
  BOOL IsStartTimeoutRunning() const { return m_nStartTimeout != 0; }
  void FinishDeal();
  // Handles the play flow's timers; FALSE for any other id.
  BOOL OnPlayTimer(UINT_PTR nIDEvent);

protected:
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  afx_msg BOOL OnSize(UINT nType, int cx, int cy);
  afx_msg void OnAskLookButton();
  afx_msg void OnSelectButton(UINT nID);
  afx_msg void OnSortButton(UINT nID);
  afx_msg void OnPhoneButton();
  afx_msg void OnAppPageButton();
  afx_msg void OnPhoneCloseButton();
  afx_msg void OnMembershipButton();
  afx_msg void OnQuickChatButton();
  afx_msg void OnExchangeButton();
  DECLARE_MESSAGE_MAP()

  // The timers of CTableViewCommands.cpp; FALSE for any other id.
  BOOL OnCommandTimer(UINT nIDEvent);
  // Hides a button, telling the skin library first.
  static void HideButton(CWnd& button);
  void RepaintRect(const CRect& rect);
  void LayOutButtons(int cx, int cy);
  void DrawBubble(CDC* pDC, int nSeat);
  void DrawWaitAnimation(CDC* pDC);
  void DrawQrCode(CDC* pDC);
  void DrawVoucher(CDC* pDC);
  void DrawReadyMarks(CDC* pDC);
  void DrawFinishPlaces(CDC* pDC);
  void DrawPassTip(CDC* pDC);
  void FreeVoucherPictures();
  CString SkinFolder();
  int ChairGender(int nChair);

private:
  // Phone panel and QR code.
  CxImage m_phonePicture;
  CxImage m_qrImage;
  BOOL m_bQrShown = FALSE;
  CButton m_btnPhone, m_btnAppPage, m_btnPhoneClose, m_btnQuickChat;
  // Voucher animation: pictures owned here.
  CxImage* m_pVoucherTips[VOUCHER_STAGES] = {};
  CxImage* m_pVoucherDigits[VOUCHER_DIGITS] = {};
  int m_nVoucherStage = -1;
  int m_nVoucherCount = 0;
  CButton m_btnExchange;
  CExchActDlg* m_pExchangeDlg = nullptr;
  CButton m_btnTrustee, m_btnSortCount, m_btnSortRight, m_btnSortLeft, m_btnBombs, m_btnTriples, m_btnPairs,
      m_btnSingles, m_btnPass, m_btnThrow, m_btnAskLook, m_btnStart, m_btnHint;
  CToolTipCtrl m_toolTip;
  BOOL m_bSelectToggles[4] = {};  // singles, pairs, triples, bombs
  BOOL m_bReadyMarks = TRUE;
  BOOL m_bPassTip = FALSE;
  CFont m_boldFont;
  CCardBoard m_cardBoard;
  CSeatBoard m_seatBoard;
  int m_nTrusteeCount = 0;
  UINT_PTR m_nTrusteeTimer = 0;
  int m_nFinishPlaces[4] = {};
  BOOL m_bBubbleShown[4] = {};
  CString m_strBubbleText[4];
  CxImage m_bubbles[4];
  CxImage m_trusteePicture;
  CxImage m_waitPicture;
  BOOL m_bWaitAnim = FALSE;
  UINT_PTR m_nWaitTimer = 0;
  int m_nWaitFrame = 0;
  CSoundPlayer m_soundPlayer;
  BOOL m_bSessionEnded = FALSE;
  UINT_PTR m_nStartTimeout = 0;
  CResultDlg m_resultDlg;
  CMemberDlg m_memberDlg;
  CRollBarDlg m_rollBarDlg;
  CInnerWebDlg m_innerWebDlg;
  CButton m_btnMembership;
  CPropsRecommendDlg m_recommend0;
  CPropsRecommendDlg m_recommend1;
  CQuickChatDlg m_quickChatDlg;
  // Welfare: the last check's values; the safe-box silver it read (-1 until read).
  int m_nWelfareValue = 0;
  BOOL m_bWelfareDue = FALSE;
  int m_nDailyLimit = 0;
  int m_nWelfareLine = 0;
  int m_nSendLine = 0;
  int m_nActivityID = 0;
  int m_nSafeBoxSilver = -1;
  // The skin's bitmaps (the skin library's, never freed here).
  HBITMAP m_hReady = NULL;
  HBITMAP m_hPlaces = NULL;
  HBITMAP m_hMaxDelay = NULL;
  HBITMAP m_hPassTip = NULL;
  // The last full paint's picture; its context is the skin library's background context.
  CDC m_memDC;
  CBitmap m_memBitmap;
  HGDIOBJ m_hOldMemBitmap = NULL;

  BOOL IsPlayer();
  // Step of the turn reaching the own seat: buttons, the pass tip and automatic pass, the
  // trustee's play.
  void OnTurnAtOwnSeat();
  void StartTrusteeTimer();
  void StartStartTimeout();
  void StopStartTimeout();
  INT_PTR DoModalWithoutStartTimeout(CDialog& dlg);
  void ShowStartButton();
  void SetTrusteeOn();
  void RedrawTrusteePicture();
  // The own throw's success: hand, rows, clock and voice.
  void ApplyOwnThrow(int* pIDs, int n, BOOL bLed, int nNextChair, BOOL bNextLeads);
  // The turn moves on: the clock to the next chair's seat, its leading flag, its old row gone.
  void MoveTurn(int nFromSeat, int nNextChair, BOOL bNextLeads);
  // Hand-clicks are ignored for lookers-on, while dealing, and after the fourth time-out.
  BOOL ClicksIgnored();
  BOOL HitOwnSlot(CPoint point, int* pnSlot);
};
