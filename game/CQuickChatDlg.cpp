/*
 * Creates the phrase buttons of all sets once, stacks the sets in the same places and shows only
 * the set asked for. Prepare has to come first, since ShowPhrases does nothing without a window.
 * ShowPhrases keeps the table pane's pointer, and a later click goes through OnCommand to that
 * pane. Painting builds the picture in memory and cuts the window's shape from it.
 */
#include "game/CQuickChatDlg.h"

#include "afx/CDC.h"
#include "afx/CGdiObject.h"
#include "res/resource.h"
#include "win/skinpp.h"

BEGIN_MESSAGE_MAP(CQuickChatDlg, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CQuickChatDlg::CQuickChatDlg(CWnd* pParent) : CDialog(IDD_QUICK_CHAT, pParent) {}

CQuickChatDlg::~CQuickChatDlg()
{
  // The window goes while the button members still exist, because members are destroyed only after
  // this body.
  if (m_hWnd)
    DestroyWindow();
}

void CQuickChatDlg::Prepare()
{
  m_hBackground = skinppGetBitmapRes("GameChatBg");
  if (!m_hWnd)
    Create(IDD_QUICK_CHAT, NULL);
}

CRect CQuickChatDlg::GetPhraseRect(int nPhrase)
{
  // The remainder gives the place within a set, so equal places of different sets coincide: place
  // 2 spans 2 * 25 + 10 = 60 to 85.
  int top = (nPhrase % QUICK_PHRASES_PER_GENDER) * 25 + 10;
  return CRect(12, top, 244, top + 25);
}

BOOL CQuickChatDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
  if (m_close.SubclassDlgItem(IDC_QUICK_CHAT_CLOSE, this)) {
    m_close.MoveWindow(256, 8, 19, 28);
    m_close.ShowWindow(SW_SHOW);
  }
  for (int i = 0; i < QUICK_PHRASE_COUNT; i++) {
    if (!m_phrases[i].SubclassDlgItem(IDC_QUICK_PHRASE_FIRST + i, this))
      continue;
    // The caption is the phrase itself, so the player reads what a click sends.
    m_phrases[i].SetWindowText(GetQuickPhrase(i));
    m_phrases[i].MoveWindow(GetPhraseRect(i));
    m_phrases[i].ShowWindow(SW_HIDE);
  }
  m_hBackground = skinppGetBitmapRes("GameChatBg");
  return TRUE;
}

void CQuickChatDlg::ShowPhrases(CWnd* pTable, int nGender)
{
  if (!m_hWnd)
    return;
  m_pTable = pTable;
  int nTableHeight = 0;
  if (pTable && pTable->m_hWnd) {
    CRect rect;
    pTable->GetClientRect(&rect);
    nTableHeight = rect.Height();
  }
  // Without a live table the height stays 0 and the popup lands at y = -450; a table 700 high
  // gives y = 250.
  SetWindowPos(NULL, 100, nTableHeight - 450, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  int nFirst = FirstQuickPhrase(nGender);
  for (int i = 0; i < QUICK_PHRASE_COUNT; i++)
    if (m_phrases[i].m_hWnd)
      m_phrases[i].ShowWindow(i >= nFirst && i < nFirst + QUICK_PHRASES_PER_GENDER ? SW_SHOW : SW_HIDE);
  ShowWindow(SW_SHOW);
  RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL CQuickChatDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == IDC_QUICK_CHAT_CLOSE) {
      ShowWindow(SW_HIDE);
      return TRUE;
    }
    if (id >= IDC_QUICK_PHRASE_FIRST && id < IDC_QUICK_PHRASE_FIRST + QUICK_PHRASE_COUNT) {
      // Gives null when no table is set or the pane is no CQuickPhraseSender; the popup then stays
      // open, as it does when sending fails.
      auto* sender = dynamic_cast<CQuickPhraseSender*>(m_pTable);
      if (sender && sender->SendQuickPhrase(int(id - IDC_QUICK_PHRASE_FIRST)))
        ShowWindow(SW_HIDE);
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CQuickChatDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* pOld = memory.SelectObject(&canvas);
  // Whatever the background does not cover keeps the key colour and so falls outside the window's
  // shape.
  memory.FillSolidRect(&client, RGB(255, 0, 255));
  if (m_hBackground) {
    BITMAP info = {};
    ::GetObject(m_hBackground, sizeof info, &info);
    CDC picture;
    picture.CreateCompatibleDC(&dc);
    HGDIOBJ hOldPicture = ::SelectObject(picture.m_hDC, m_hBackground);
    memory.BitBlt(0, 0, info.bmWidth, info.bmHeight, &picture, 0, 0, SRCCOPY);
    ::SelectObject(picture.m_hDC, hOldPicture);
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The canvas leaves the memory context before its handle is passed on, since GDI lets a bitmap
  // be selected into one context at a time.
  memory.SelectObject(pOld);
  // The window takes the painted picture's shape; magenta is left out.
  if (HRGN hRegion = skinppCreateRgnFromFile((HBITMAP)canvas.m_hObject, RGB(255, 0, 255)))
    ::SetWindowRgn(m_hWnd, hRegion, FALSE);
}
