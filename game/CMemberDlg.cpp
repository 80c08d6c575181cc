/*
 * Shows a layered popup whose client is first filled with the key colour, so that what the frame
 * picture leaves uncovered is cut out of the window. The constructor loads the five pictures and
 * the font once. CreatePopup makes the window on the first call, and the close box only hides it,
 * so position and controls stay for the next showing. The open button does nothing until an owner
 * pane has been set.
 */
#include "game/CMemberDlg.h"

#include <cstring>

#include "framework/FrameworkUtil.h"
#include "game/CPopupOwner.h"
#include "res/resource.h"
#include "widgets/COffscreenDC.h"
#include "win/kernel.h"
#include "win/skinpp.h"

BOOL SetLayeredAttributes(HWND hWnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
  using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
  HMODULE hUser = ::LoadLibraryA("user32.dll");
  if (!hUser)
    return FALSE;
  BOOL bResult = FALSE;
  if (FARPROC proc = ::GetProcAddress(hUser, "SetLayeredWindowAttributes")) {
    SetLayeredFn pfn;
    static_assert(sizeof pfn == sizeof proc);
    // FARPROC has another signature; copying the bytes changes the type without a function pointer
    // cast, and the assertion above holds the sizes equal.
    std::memcpy(&pfn, &proc, sizeof pfn);
    bResult = pfn(hWnd, crKey, bAlpha, dwFlags);
  }
  ::FreeLibrary(hUser);
  return bResult;
}

BEGIN_MESSAGE_MAP(CMemberDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_MEMBER_OPEN, OnOpen)
  ON_BN_CLICKED(IDC_MEMBER_CLOSE, OnCloseBox)
END_MESSAGE_MAP()

CMemberDlg::CMemberDlg(CWnd* pParent) : CDialog(IDD_MEMBER, pParent)
{
  // The order is that of the frame modes: index 0 has no pointer, then right, left, up and down.
  static const char* const kFrames[MEMBER_FRAME_MODES] = {"框", "框right", "框left", "框up", "框down"};
  CString strExeDir = GetExeDir();
  for (int i = 0; i < MEMBER_FRAME_MODES; i++) {
    CString strPath;
    strPath.Format("%sskins\\skin1\\%s.png", (LPCTSTR)strExeDir, kFrames[i]);
    m_frames[i].Load(strPath, CXIMAGE_FORMAT_PNG);
  }
  m_font.CreateFont(-14, 0, 0, 0, 400, 0, 0, 0, 0, 1, 2, 1, 1, "宋体");
}

CMemberDlg::~CMemberDlg() = default;

BOOL CMemberDlg::CreatePopup(CWnd* pParent)
{
  if (m_hWnd)
    return TRUE;
  return Create(IDD_MEMBER, pParent);
}

BOOL CMemberDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
  // The style must come first: the attributes cannot be set on a window that is not layered.
  ModifyStyleEx(0, WS_EX_LAYERED);
  SetLayeredAttributes(m_hWnd, m_crKey, MEMBER_OPACITY, LWA_COLORKEY | LWA_ALPHA);
  return TRUE;
}

void CMemberDlg::OnSize(UINT nType, int cx, int cy)
{
  CDialog::OnSize(nType, cx, cy);
  // A size can arrive before the template's controls exist, hence the tests. A width of 278 puts
  // the button at (278 - 78) / 2 = 100.
  if (CWnd* pOpen = GetDlgItem(IDC_MEMBER_OPEN))
    pOpen->MoveWindow((cx - 78) / 2, cy - 44, 78, 30);
  if (CWnd* pClose = GetDlgItem(IDC_MEMBER_CLOSE))
    pClose->MoveWindow(cx - 28, 10, 19, 16);
}

// OnPaint covers the whole client from an off-screen picture, so erasing first would only flicker.
BOOL CMemberDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CMemberDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect rcClient;
  GetClientRect(&rcClient);
  COffscreenDC memDC(&dc, rcClient);
  memDC.FillSolidRect(&rcClient, m_crKey);
  // Any mode outside 1 to 4 falls back to the plain frame, which keeps the index within m_frames.
  int nMode = m_nFrameMode >= 1 && m_nFrameMode <= 4 ? m_nFrameMode : 0;
  if (m_frames[nMode].IsValid())
    m_frames[nMode].Draw(memDC.m_hDC, rcClient);
  CFont* pOldFont = memDC.SelectObject(&m_font);
  memDC.SetBkMode(TRANSPARENT);
  memDC.SetTextColor(RGB(255, 255, 255));
  memDC.TextOut(20, 15, "会员特权：");
  CString strLine;
  strLine.Format("%d.一定概率积分翻倍", 1);
  memDC.TextOut(50, 35, strLine);
  strLine.Format("%d.一定概率输分减免", 2);
  memDC.TextOut(50, 55, strLine);
  memDC.SelectObject(pOldFont);
}

void CMemberDlg::OnOpen()
{
  if (m_pOwner)
    m_pOwner->OpenMembershipPage();
}

void CMemberDlg::OnCloseBox() { ShowWindow(SW_HIDE); }
