/*
 * Keeps a queue of notice lines and moves the first one across a layered strip. One timer looks
 * once a second for a waiting line, and a second one runs only while a line scrolls. StartScroll
 * decides whether the pass is visible, and RetireLine drops the line and frees the bar for the
 * next. The line on screen stays at index 0 until it retires, and a nonzero m_nScrollTimer marks
 * the bar as busy.
 */
#include "game/CRollBarDlg.h"

#include "afx/CDC.h"
#include "framework/CGameChatView.h"
#include "framework/CGameFrameWnd.h"
#include "framework/FrameworkUtil.h"
#include "res/resource.h"
#include "win/skinpp.h"

BEGIN_MESSAGE_MAP(CRollBarDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CRollBarDlg::CRollBarDlg() : CDialog(IDD_ROLL_BAR, NULL)
{
  m_font.CreateFont(-14, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 1, 2, 1, 1, "宋体");
}

CRollBarDlg::~CRollBarDlg()
{
  if (m_hWnd)
    DestroyWindow();
}

BOOL CRollBarDlg::CreateBar(CWnd* pTable)
{
  // A second call keeps the first table and timer and still reports success.
  if (m_hWnd)
    return TRUE;
  m_pTable = pTable;
  if (!Create(IDD_ROLL_BAR, pTable))
    return FALSE;
  m_nQueueTimer = SetTimer(TIMER_ROLLBAR_QUEUE, ROLLBAR_QUEUE_MS, NULL);
  return TRUE;
}

BOOL CRollBarDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
  // The layered style has to be set first, or SetLayeredWindowAttributes fails. Pixels of the key
  // colour vanish, the rest is drawn at 230 of 255, about 90 percent.
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, ROLLBAR_KEY_COLOR, ROLLBAR_OPACITY, LWA_COLORKEY | LWA_ALPHA);
  m_background.Load(GetExeDir() + "skins\\skin1\\rollbar.png", CXIMAGE_FORMAT_PNG);
  return TRUE;
}

BOOL CRollBarDlg::AddLine(LPCTSTR pszLine)
{
  if (m_nLineCount >= ROLLBAR_MAX_LINES)
    return FALSE;
  // A null pointer is queued as an empty line, which takes up a place like any other.
  m_lines[m_nLineCount++] = pszLine ? pszLine : "";
  return TRUE;
}

void CRollBarDlg::OnTimer(UINT nIDEvent)
{
  if (nIDEvent == TIMER_ROLLBAR_QUEUE) {
    // Starts a line only when none is scrolling, so a new line may wait up to a second.
    if (m_nLineCount >= 1 && m_nLineCount <= ROLLBAR_MAX_LINES && !m_nScrollTimer)
      StartScroll();
    return;
  }
  if (nIDEvent != TIMER_ROLLBAR_SCROLL)
    return;
  if (m_nLineCount < 1) {
    KillTimer(TIMER_ROLLBAR_SCROLL);
    m_nScrollTimer = 0;
    return;
  }
  m_nTextX--;
  RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
  // Allows 8 pixels for each byte of text: a line of 20 bytes retires when x reaches -161.
  if (m_nTextX < -8 * m_lines[0].GetLength())
    RetireLine();
}

void CRollBarDlg::StartScroll()
{
  if (!m_hWnd || m_nLineCount < 1)
    return;
  CRect client;
  GetClientRect(&client);
  // The text starts just beyond the right edge and enters from there.
  m_nTextX = client.Width();
  m_nTextY = 4;
  // The timer starts before the gap check, so a line that stays hidden still runs through and
  // retires.
  m_nScrollTimer = SetTimer(TIMER_ROLLBAR_SCROLL, ROLLBAR_SCROLL_MS, NULL);
  DWORD dwNow = ::GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
  // ms. The flag covers the first line, for which m_dwLastShown holds no time yet.
  if (m_bShownOnce && dwNow - m_dwLastShown <= ROLLBAR_SHOW_GAP_MS)
    return;
  ShowWindow(SW_SHOWNOACTIVATE);
  ShowMemberButton(TRUE);
  m_dwLastShown = dwNow;
  m_bShownOnce = TRUE;
  EchoToChat(m_lines[0]);
}

// Needs at least one queued line, since the count is lowered without a check; OnTimer sees to
// that. Clearing m_nScrollTimer lets the next queue tick start the following line.
void CRollBarDlg::RetireLine()
{
  KillTimer(TIMER_ROLLBAR_SCROLL);
  m_nScrollTimer = 0;
  for (int i = 1; i < m_nLineCount; i++)
    m_lines[i - 1] = m_lines[i];
  m_lines[--m_nLineCount].Empty();
  ShowWindow(SW_HIDE);
  ShowMemberButton(FALSE);
}

void CRollBarDlg::ShowMemberButton(BOOL bShow)
{
  CWnd* pButton = m_pTable && m_pTable->m_hWnd ? m_pTable->GetDlgItem(IDC_MEMBERSHIP) : nullptr;
  if (!pButton)
    return;
  pButton->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  if (!bShow) {
    // The table is painted again where the button stood.
    CRect rect;
    // A hidden window keeps its rectangle, so the place can still be read after hiding; it is then
    // converted from screen to table coordinates.
    pButton->GetWindowRect(&rect);
    m_pTable->ScreenToClient(&rect);
    m_pTable->InvalidateRect(&rect, TRUE);
    m_pTable->UpdateWindow();
  }
}

void CRollBarDlg::EchoToChat(const CString& strLine)
{
  auto* frame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd());
  CGameChatView* chat = frame ? frame->GetChatView() : nullptr;
  if (!chat || !chat->m_hWnd)
    return;
  // SendMessage returns only after the chat has handled the text, so the line's buffer stays valid
  // throughout. The pieces go out in reading order: line, space, link, line break.
  chat->SendMessage(WM_GAME_CHAT_APPEND, (WPARAM)(LPCTSTR)strLine, 0);
  chat->SendMessage(WM_GAME_CHAT_APPEND, (WPARAM) " ", 0);
  CString link;
  link.Format("<e=l>%s", "成为会员");
  chat->ShowNotifyText(link);
  chat->SendMessage(WM_GAME_CHAT_APPEND, (WPARAM) "\r\n", 0);
}

BOOL CRollBarDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CRollBarDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* pOld = memory.SelectObject(&canvas);
  // Where the background picture leaves this colour standing, the layered window is fully
  // transparent.
  memory.FillSolidRect(&client, ROLLBAR_KEY_COLOR);
  if (m_background.IsValid())
    m_background.Draw(memory.m_hDC, client);
  if (m_nLineCount >= 1 && m_nLineCount <= ROLLBAR_MAX_LINES) {
    CFont* pOldFont = memory.SelectObject(&m_font);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(RGB(255, 255, 255));
    memory.TextOut(m_nTextX, m_nTextY, m_lines[0]);
    memory.SelectObject(pOldFont);
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(pOld);
}
