/*
 * Shows one looker-on's picture and name, and turns a click on either link into a message posted
 * to the owner window. SetUserId has to be called before the window is created, because
 * OnInitDialog reads the id once to pick both picture and name. The two click handlers differ only
 * in the flag they hand to Answer.
 */
#include "framework/CPlayerAskDlg.h"

#include "afx/CStatic.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CPlayerAskDlg, CNoticePopup)
  ON_STN_CLICKED(IDC_ASK_AGREE, OnAgree)
  ON_STN_CLICKED(IDC_ASK_REFUSE, OnRefuse)
END_MESSAGE_MAP()

CPlayerAskDlg::CPlayerAskDlg(CWnd* pOwner)
    : m_pOwner(pOwner), m_hDefaultPortrait(::LoadBitmapA(NULL, MAKEINTRESOURCE(IDB_DEFAULT_PORTRAIT)))
{
}

CPlayerAskDlg::~CPlayerAskDlg()
{
  // The static control only displays the bitmap it was sent; the handle still belongs to this
  // object.
  if (m_hPortrait)
    ::DeleteObject(m_hPortrait);
  if (m_hDefaultPortrait)
    ::DeleteObject(m_hDefaultPortrait);
}

void CPlayerAskDlg::DoDataExchange(CDataExchange* pDX)
{
  CNoticePopup::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ASK_NAME, m_name);
  DDX_Control(pDX, IDC_ASK_REFUSE, m_refuse);
  DDX_Control(pDX, IDC_ASK_AGREE, m_agree);
}

BOOL CPlayerAskDlg::OnInitDialog()
{
  CNoticePopup::OnInitDialog();
  CGameApp* pApp = GetGameApp();
  // The looker-on's portrait file, else the default picture.
  if (pApp) {
    CString strFile;
    // Portrait number 12 gives the directory text followed directly by 12_0.bmp, so the directory
    // must bring its own trailing separator.
    strFile.Format("%s%d_0.bmp", (LPCTSTR)pApp->GetPortraitDir(), pApp->GetUserPortraitNo(m_nUserID));
    m_hPortrait = (HBITMAP)::LoadImageA(NULL, strFile, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  }
  if (CWnd* pPortrait = GetDlgItem(IDC_ASK_PORTRAIT))
    pPortrait->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)(m_hPortrait ? m_hPortrait : m_hDefaultPortrait));
  m_agree.SetLinkColors(0, 0, 0xFFFFFF);
  m_refuse.SetLinkColors(0, 0, 0xFFFFFF);
  m_name.SetLinkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
  m_name.SetLinkCursor(NULL);
  if (pApp)
    m_name.SetWindowText(pApp->GetUserName(m_nUserID));
  return TRUE;
}

void CPlayerAskDlg::Answer(BOOL bAllow)
{
  ::ReleaseCapture();
  PlayResourceSound(IDR_SOUND_LINK_CLICK);
  StartHide();
  // Posting lets this click handler finish before the owner acts on the answer.
  if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd()))
    m_pOwner->PostMessage(WM_GAME_PLAYER_ANSWER, (WPARAM)m_nUserID, bAllow ? 1 : 0);
}

void CPlayerAskDlg::OnAgree() { Answer(TRUE); }

void CPlayerAskDlg::OnRefuse() { Answer(FALSE); }
