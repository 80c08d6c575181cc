// CRollBarDlg: the semi-transparent strip over the table that scrolls one notice line at a time
// from right to left. A line shown more than 45 s after the bar was last shown shows the bar and
// the table pane's membership button and is echoed to the chat; within 45 s it scrolls hidden.
// The bar is created hidden with the table pane. UI thread only.
#pragma once

#include "afx/CDialog.h"
#include "afx/CGdiObject.h"
#include "image/CxImage.h"

#define TIMER_ROLLBAR_QUEUE 111
#define TIMER_ROLLBAR_SCROLL 112
#define ROLLBAR_QUEUE_MS 1000
#define ROLLBAR_SCROLL_MS 40
#define ROLLBAR_SHOW_GAP_MS 45000
#define ROLLBAR_KEY_COLOR RGB(0x49, 0x6A, 0x4A)  // 0x4A6A49
#define ROLLBAR_OPACITY 230
#define ROLLBAR_SLOTS 100
#define ROLLBAR_MAX_LINES 99

class CRollBarDlg : public CDialog {
public:
  CRollBarDlg();
  ~CRollBarDlg() override;

  // Creates the bar once (the table pane its parent) and starts the queue's timer.
  BOOL CreateBar(CWnd* pTable);
  // Queues a line at the end; FALSE when the queue is full.
  BOOL AddLine(LPCTSTR pszLine);
  void StartScroll();

  int GetLineCount() const { return m_nLineCount; }
  CString GetLine(int n) const { return n >= 0 && n < m_nLineCount ? m_lines[n] : CString(); }
  BOOL IsScrolling() const { return m_nScrollTimer != 0; }
  int GetTextX() const { return m_nTextX; }

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  void RetireLine();
  void ShowMemberButton(BOOL bShow);
  void EchoToChat(const CString& strLine);

  CxImage m_background;
  CFont m_font;
  CWnd* m_pTable = nullptr;
  CString m_lines[ROLLBAR_SLOTS];
  int m_nLineCount = 0;
  int m_nTextX = 0;
  int m_nTextY = 0;
  UINT_PTR m_nQueueTimer = 0;
  UINT_PTR m_nScrollTimer = 0;
  DWORD m_dwLastShown = 0;
  BOOL m_bShownOnce = FALSE;
};
