// The two ways to answer the safe box's protect-password challenge. CProtectPwdDlg shows the
// server's eight-digit challenge (drawn from a glyph table, "1234+5678") and takes the answer the
// user computed; CKeypadDlg takes the protect password itself on shuffled digit buttons and
// computes the answer (SafeBoxAnswer). The protect password never leaves the client. UI thread
// only.
#pragma once

#include "afx/CButton.h"
#include "afx/CDialog.h"
#include "afx/CGdiObject.h"
#include "afx/CStatic.h"
#include "widgets/CLinkStatic.h"
#include "widgets/CPasswordEdit.h"

// The help page on computing the answer, below the platform's site (a setting).
#define PROTECT_PWD_HELP_PATH "/service/security/calculate.aspx"

#define PWD_GLYPH_WIDTH 14
#define PWD_GLYPH_HEIGHT 18
#define PWD_GLYPH_COUNT 11  // the plus sign, then the digits 0 to 9

class CProtectPwdDlg : public CDialog {
public:
  explicit CProtectPwdDlg(CWnd* pParent = NULL);
  ~CProtectPwdDlg() override;

  void SetChallenge(int nChallenge) { m_nChallenge = nChallenge; }
  int GetAnswer() const { return m_nAnswer; }
  // The help page's address: VRAK_SITE_URL (the platform's site) and the help path.
  static CString HelpPageUrl();

  int m_nAnswer = 0;
  int m_nChallenge = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnHelpLink();
  DECLARE_MESSAGE_MAP()

  void BuildGlyphs();
  void DrawGlyph(CDC* pDC, int nGlyph, int x, int y);

  CFont m_boldFont;
  HBITMAP m_hPicture = NULL;
  CPasswordEdit m_answerEdit;
  CLinkStatic m_helpLink;
  WORD m_glyphs[PWD_GLYPH_COUNT][PWD_GLYPH_HEIGHT] = {};
};

#define KEYPAD_MAX_DIGITS 16

class CKeypadDlg : public CDialog {
public:
  explicit CKeypadDlg(CWnd* pParent = NULL);

  void SetChallenge(int nChallenge) { m_nChallenge = nChallenge; }
  int GetAnswer() const { return m_nAnswer; }
  const int* GetDigitOrder() const { return m_nDigitOrder; }
  const CString& GetTyped() const { return m_strTyped; }

protected:
  // Another template with its own ids: ten digits, back and enter from nFirstButton, the display.
  CKeypadDlg(UINT nIDTemplate, UINT nFirstButton, UINT nDisplay, CWnd* pParent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  void ShuffleDigits();
  void ShowTyped();

  CButton m_buttons[12];
  int m_nChallenge = 0;
  int m_nAnswer = 0;
  int m_nDigitOrder[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CString m_strTyped;
  CBrush m_whiteBrush;
  UINT m_nFirstButton;
  UINT m_nDisplay;
};
