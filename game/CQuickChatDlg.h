// CQuickChatDlg: the popup of ready-made chat phrases above the table pane's quick-chat button.
// It shows the phrase set of the player's voice gender; a click hands the phrase's number to the
// table pane, which sends it as chat. The popup paints the skin's "GameChatBg" and takes that
// picture's shape less its magenta. UI thread only.
#pragma once

#include "afx/CButton.h"
#include "afx/CDialog.h"
#include "game/QuickPhrases.h"

// What the popup needs of the table pane: TRUE when the phrase went out (the popup then hides).
class CQuickPhraseSender {
public:
  virtual ~CQuickPhraseSender() = default;
  virtual BOOL SendQuickPhrase(int nPhrase) = 0;
};

class CQuickChatDlg : public CDialog {
public:
  explicit CQuickChatDlg(CWnd* pParent = NULL);
  ~CQuickChatDlg() override;

  // Creates the popup (without a parent) unless it exists.
  void Prepare();
  // Moves the popup to (100, table height - 450), shows the set of the gender and the popup.
  void ShowPhrases(CWnd* pTable, int nGender);
  static CRect GetPhraseRect(int nPhrase);

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  HBITMAP m_hBackground = NULL;  // the skin's, never freed here
  CWnd* m_pTable = nullptr;
  CButton m_close;
  CButton m_phrases[QUICK_PHRASE_COUNT];
};
