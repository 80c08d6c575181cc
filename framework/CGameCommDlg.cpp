/*
 * Shows one wait text and a moving bar on a skinned popup, and passes the hall's signature answer
 * on to the application. A skin change comes as a message carrying a heap copy of the settings
 * path; the handler stores the path, frees the copy and reloads picture and bar colours. Erasing
 * and painting share one routine, which fills with the button colour when no picture is loaded. A
 * nonzero m_nHideTimer marks a text that will hide itself.
 */
#include "framework/CGameCommDlg.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "afx/CDC.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "framework/protocol/HallCipher.h"
#include "net/OskUtil.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/user.h"

BEGIN_MESSAGE_MAP(CGameCommDlg, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_COPYDATA()
  ON_MESSAGE(WM_GAME_SKIN, OnSkin)
END_MESSAGE_MAP()

CGameCommDlg::CGameCommDlg() : CDialog(IDD_GAME_COMM) {}

CGameCommDlg::~CGameCommDlg()
{
  // OnDestroy sets the handle to NULL after deleting it, so this frees just a picture that is
  // still held and deletes none twice.
  if (m_hBackground)
    DeleteObject(m_hBackground);
}

void CGameCommDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WAIT_BAR, m_wndWaitBar);
}

BOOL CGameCommDlg::OnInitDialog()
{
  // The base call runs the data exchange that attaches the bar control, so the bar can't be used
  // before it.
  CDialog::OnInitDialog();
  m_wndWaitBar.SetColors(WAIT_BAR_DEFAULT_FG, WAIT_BAR_DEFAULT_BG);
  m_wndWaitBar.StartAnimation(WAIT_BAR_PERIOD_MS);
  // The skin's look comes the way a later skin change brings it: a heap copy of the path.
  CGameApp* app = GetGameApp();
  CString path = app ? app->GetSkinIniPath() : CString();
  // OnSkin passes MAX_PATH as the source length, so the block has that full size even for a short
  // path.
  if (auto* block = static_cast<char*>(calloc(1, MAX_PATH))) {
    plat::Reader::copy_text(path, size_t(path.GetLength()), block, MAX_PATH);
    // The handler frees the block before this call returns; don't touch it afterwards.
    SendMessage(WM_GAME_SKIN, reinterpret_cast<WPARAM>(block), 0);
  }
  return TRUE;
}

LRESULT CGameCommDlg::OnSkin(WPARAM wParam, LPARAM)
{
  auto* block = reinterpret_cast<char*>(wParam);
  if (!block)
    return 0;
  plat::Reader::copy_text(block, MAX_PATH, m_szSkinIni, sizeof(m_szSkinIni));
  free(block);
  LoadSkinLook();
  Invalidate();
  return 0;
}

void CGameCommDlg::LoadSkinLook()
{
  // The background picture, in the settings file's folder.
  char name[259] = {};
  GetPrivateProfileStringA("BitmapResource", "CommDlgBK", "", name, sizeof(name), m_szSkinIni);
  // The old picture goes first, so a missing name or a failed load leaves NULL and the plain
  // colour is painted.
  if (m_hBackground) {
    DeleteObject(m_hBackground);
    m_hBackground = NULL;
  }
  if (*name && *m_szSkinIni) {
    char folder[MAX_PATH] = {};
    SplitPathParts(m_szSkinIni, SPP_DRIVE | SPP_DIR, folder);
    CString file;
    file.Format("%s%s", folder, name);
    m_hBackground = (HBITMAP)LoadImageA(NULL, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  }

  // The bar's colours.
  char fg[64] = {}, bg[64] = {};
  GetPrivateProfileStringA("CommColors", "WaitBarfg", "", fg, sizeof(fg), m_szSkinIni);
  GetPrivateProfileStringA("CommColors", "WaitBarbg", "", bg, sizeof(bg), m_szSkinIni);
  m_wndWaitBar.SetColors(ParseRgb(fg, WAIT_BAR_DEFAULT_FG), ParseRgb(bg, WAIT_BAR_DEFAULT_BG));
}

void CGameCommDlg::ShowText(const char* text, int seconds)
{
  // The label paints no background of its own, so the old text goes only when the picture beneath
  // it is redrawn.
  Invalidate();
  SetDlgItemText(IDC_WAIT_TEXT, text ? text : "");
  SetForegroundWindow();
  ShowWindow(SW_SHOW);
  if (seconds > 0) {
    // A second text within the seconds starts them again.
    m_nHideTimer = UINT(SetTimer(TIMER_WAIT_HIDE, UINT(seconds) * 1000, NULL));
  } else if (m_nHideTimer) {
    // A text without seconds stays until it is taken down: an earlier text's timer goes.
    KillTimer(TIMER_WAIT_HIDE);
    m_nHideTimer = 0;
  }
}

void CGameCommDlg::HideText()
{
  if (m_nHideTimer) {
    KillTimer(TIMER_WAIT_HIDE);
    m_nHideTimer = 0;
  }
  ShowWindow(SW_HIDE);
}

void CGameCommDlg::PaintBackground(CDC* pDC, const RECT& rect)
{
  if (!pDC)
    return;
  if (m_hBackground) {
    BITMAP bm = {};
    GetObject(m_hBackground, sizeof(bm), &bm);
    HDC memory = CreateCompatibleDC(pDC->GetSafeHdc());
    HGDIOBJ old = SelectObject(memory, m_hBackground);
    StretchBlt(pDC->GetSafeHdc(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0,
               bm.bmWidth, bm.bmHeight, SRCCOPY);
    // A bitmap still selected into a device context can't be deleted, which would defeat the next
    // skin change.
    SelectObject(memory, old);
    DeleteDC(memory);
    return;
  }
  pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
}

BOOL CGameCommDlg::OnEraseBkgnd(CDC* pDC)
{
  if (!m_hBackground)
    return CDialog::OnEraseBkgnd(pDC);
  RECT rect;
  GetClientRect(&rect);
  PaintBackground(pDC, rect);
  return TRUE;
}

void CGameCommDlg::OnPaint()
{
  CPaintDC dc(this);
  RECT rect;
  GetClientRect(&rect);
  PaintBackground(&dc, rect);
  // The background covers the whole client area, so the bar is drawn after it.
  m_wndWaitBar.PaintBar();
}

void CGameCommDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
  CDialog::OnShowWindow(bShow, nStatus);
  if (bShow)
    m_wndWaitBar.StartAnimation(WAIT_BAR_PERIOD_MS);
  else
    m_wndWaitBar.StopAnimation();
}

void CGameCommDlg::OnTimer(UINT nIDEvent)
{
  if (nIDEvent != TIMER_WAIT_HIDE) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  ShowWindow(SW_HIDE);
  // SetTimer repeats until it is killed; this makes it fire once per text.
  KillTimer(TIMER_WAIT_HIDE);
  m_nHideTimer = 0;
}

void CGameCommDlg::OnDestroy()
{
  if (m_hBackground) {
    DeleteObject(m_hBackground);
    m_hBackground = NULL;
  }
  if (m_nHideTimer) {
    KillTimer(TIMER_WAIT_HIDE);
    m_nHideTimer = 0;
  }
  // The bar's window still exists here, since a parent gets WM_DESTROY before its children.
  m_wndWaitBar.StopAnimation();
  CDialog::OnDestroy();
}

HBRUSH CGameCommDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  if (nCtlColor == CTLCOLOR_STATIC) {
    // The text stands on the background picture.
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)GetStockObject(NULL_BRUSH);
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CGameCommDlg::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
  // The hall's answer to a signature request wakes the UI thread that waits for it.
  if (pCopyDataStruct && pCopyDataStruct->dwData == COPYDATA_HALL_SIGN && pCopyDataStruct->lpData) {
    int length = int(pCopyDataStruct->cbData);
    // The sender's data are valid only during this message, hence the own buffer. A size of 0, or
    // one that turns negative as an int, gives an empty buffer and skips decoding.
    std::vector<BYTE> plain(length > 0 ? size_t(length) : 0);
    CGameApp* app = GetGameApp();
    if (app && length > 0 && DecodeHallData(length, plain.data(), static_cast<const BYTE*>(pCopyDataStruct->lpData)))
      app->OnHallSignAnswer(plain.data(), length);
  }
  return CDialog::OnCopyData(pWnd, pCopyDataStruct);
}
