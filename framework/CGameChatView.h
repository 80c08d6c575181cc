// CGameChatView: the framework's chat pane. A read-only chat box above a one-line input box with
// its history and, at its right, the face button that opens the face picker. It sends what the
// player types as room chat and the faces the player picks as table chat (each at most once in
// 2000 ms), and writes every chat, table and system line the client shows: one operation per
// notification that concerns the chat, the welcome line when the game is entered, and the
// downloaded notice texts. Every line is chat markup, appended through WM_GAME_CHAT_APPEND sent
// to the pane itself. The game derives its chat pane from it. UI thread only.
//
// The notification operations take the server message's data block with its length; a block
// shorter than the fields a line needs writes nothing, and texts stop at the block's end (cut on
// a character boundary), so no data are read past it. Markup in other players' texts is kept:
// faces travel as markup.
#pragma once

#include "afx/CComboBox.h"
#include "framework/CGameFaceWnd.h"
#include "framework/CGameFormView.h"
#include "framework/GameMessages.h"
#include "framework/protocol/GameRecords.h"
#include "widgets/CChatRichEdit.h"
#include "widgets/CSkinButton.h"

// The input box and the face button; their ids are the dialog's OK and cancel commands.
#define IDC_CHAT_INPUT 1
#define IDC_CHAT_FACE 2
// Sending again within this time is refused.
#define CHAT_SEND_INTERVAL_MS 2000
// The input buffer: at most 61 bytes of text and the zero.
#define CHAT_INPUT_SIZE 64
#define CHAT_INPUT_LIMIT 62

class CGameChatView : public CGameFormView {
  DECLARE_DYNAMIC(CGameChatView)

public:
  ~CGameChatView() override;

  void OnInitialUpdate() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void DoDataExchange(CDataExchange* pDX) override;

  // ---- Virtual operations, in slot order ----
  virtual void SendChatEcho();
  virtual void SendChat();
  virtual void SendFace(int nFace);
  virtual void ShowNotifyText(LPCTSTR pszText);
  virtual void OnLookerOnEnter(const UserRecord* pRecord);
  virtual void OnLookerOnLeave(const UserRecord* pRecord);
  virtual void OnChatText(const void* pData, int nLength);
  virtual void OnRoomText(const void* pData, int nLength);
  virtual void OnSilverChange(const void* pData, int nLength);
  virtual void OnRechargeResult(const void* pData, int nLength);
  virtual void OnGameResult(const void* pData, int nLength);
  virtual void OnTableChanged(const void* pData, int nLength);
  virtual void OnCallPlayer(const void* pData, int nLength);
  virtual void OnPlayerEnterTable(const UserRecord* pRecord);
  virtual void OnPlayerLeaveTable(const UserRecord* pRecord);
  virtual void OnRandomSeat();
  virtual void OnMemberSkill(const void* pData, int nLength);
  virtual void OnNamesChanged();
  virtual void OnNewClothes(const void* pData, int nLength);
  virtual void OnMemberChange(const void* pData, int nLength);
  virtual void OnLotteryState(const void* pData, int nLength);
  virtual void OnLotteryState2(const void* pData, int nLength);
  virtual void OnLotteryWin(const void* pData, int nLength);
  virtual void OnLotteryBroadcast(const void* pData, int nLength);
  virtual void OnServerText(const void* pData, int nLength);
  virtual void SetMaxFontSize(int nTwips);
  virtual void SetFaceButtonIcon(UINT nIconId);
  virtual void SetFaceDir(LPCTSTR pszFolder);
  virtual void LoadInputHistory(LPCTSTR pszPath);
  virtual void EnableLinks(BOOL bEnable);
  virtual void ShowFaceButton(BOOL bShow);
  virtual void CreateChatFont();
  virtual void CreateInputBox();
  virtual void CreateFaceButton();

  // Appends one marked-up line (WM_GAME_CHAT_APPEND to the own window).
  void AppendLine(LPCTSTR pszMarkup);

  CChatRichEdit& GetChatBox() { return m_chatBox; }
  CComboBox& GetInputBox() { return m_inputBox; }
  CSkinButton& GetFaceButton() { return m_faceButton; }
  CGameFaceWnd& GetFacePicker() { return m_facePicker; }
  DWORD GetLastSendTime() const { return m_dwLastSendTime; }

protected:
  explicit CGameChatView(UINT nIDTemplate);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnOK();
  afx_msg void OnFaceButton();
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChatClear(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChatAppend(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChatSetInput(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFaceChosen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChatLink(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void LayOut(int cx, int cy);
  // Whether a line may go now: something sent before and fewer than 2000 ms since refuses.
  BOOL CanSendNow() const;
  // The input box's text as the request takes it: at most 61 bytes, cut before a double-byte
  // character that would not fit whole.
  void ReadInput(char (&out)[CHAT_INPUT_SIZE]);
  // A user's name, "" when no user of that id is at the table.
  CString NameOf(int nUserID);
  BOOL IsHiddenForMe();

  DWORD m_dwLastSendTime = 0;
  BOOL m_bShowFaceButton = FALSE;
  CChatRichEdit m_chatBox;
  int m_nChatBoxId = 0;
  CComboBox m_inputBox;
  CSkinButton m_faceButton;
  CGameFaceWnd m_facePicker;
  CFont m_chatFont;
};
