/*
 * Fills a white dialog from one user record. SetRecord keeps a copy, writes the controls and has
 * LoadPortrait put the picture into an image list, which OnEraseBkgnd draws from. It therefore
 * needs the window to exist. The close link only hides the window, and the refresh link asks the
 * hall again for the user of the kept record.
 */
#include "game/CPlayerInfoDlg.h"

#include <cstring>

#include "afx/CDC.h"
#include "afx/CGdiObject.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "framework/protocol/HallBlocks.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/skinpp.h"

#define INFO_CLICK_SOUND 29010

namespace {
// A text field of the record, ended within the field (the last byte is its end) on a character
// boundary.
template <size_t N>
CString FieldText(const char (&field)[N])
{
  char text[N];
  plat::Reader::copy_text(field, N, text, sizeof text);
  return text;
}
}  // namespace

BEGIN_MESSAGE_MAP(CPlayerInfoDlg, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_STN_CLICKED(IDC_INFO_CLOSE, OnCloseLink)
  ON_STN_CLICKED(IDC_INFO_REFRESH, OnRefreshLink)
END_MESSAGE_MAP()

CPlayerInfoDlg::CPlayerInfoDlg(CWnd* pParent) : CDialog(IDD_PLAYER_INFO, pParent) {}

BOOL CPlayerInfoDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
  // The object outlives its window: a dialog made again starts with a list of its own.
  m_portraits.DeleteImageList();
  // The list holds one 32 by 32 portrait at a time; its mask lets the white background show
  // through.
  m_portraits.Create(32, 32, ILC_COLOR24 | ILC_MASK, 1, 1);
  m_refresh.SubclassDlgItem(IDC_INFO_REFRESH, this);
  m_close.SubclassDlgItem(IDC_INFO_CLOSE, this);
  return TRUE;
}

CString CPlayerInfoDlg::FormatRate(int nPart, int nGames, LPCTSTR pszNoGames)
{
  // No games returns the caller's text and avoids a division by zero. Otherwise 3 of 8 gives
  // "37.50%".
  if (nGames == 0)
    return pszNoGames;
  CString text;
  text.Format("%.2f%%", double(nPart) / double(nGames) * 100.0);
  return text;
}

void CPlayerInfoDlg::SetRecord(const UserRecord& record)
{
  // The copy supplies the user id when OnRefreshLink asks the hall again.
  m_record = record;
  LoadPortrait(record.nPortrait);
  CString wealth;
  GetWealthTitle(record.nSilver, wealth);
  CString number;
  auto setNumber = [&](UINT nID, LPCTSTR pszFormat, int nValue) {
    number.Format(pszFormat, nValue);
    SetDlgItemText(nID, number);
  };
  SetDlgItemText(IDC_INFO_NAME, FieldText(record.szName));
  SetDlgItemText(IDC_INFO_NICKNAME, FieldText(record.szName2));
  SetDlgItemText(IDC_INFO_WEALTH, wealth);
  setNumber(IDC_INFO_SILVER, "%d两", record.nSilver);
  SetDlgItemText(IDC_INFO_LEVEL, FieldText(record.szLevelName));
  setNumber(IDC_INFO_SCORE, "%d", record.nScore);
  setNumber(IDC_INFO_EXPERIENCE, "%d", record.nMinutes);
  // The hall's counters as it sends them; their sum is summed wide so no count overflows it.
  long long nGames = (long long)record.nWins + record.nLosses + record.nDraws;
  // FormatRate takes an int, so the wide sum is cut to its range: three counters of 2000000000
  // make 6000000000, which becomes 2147483647.
  int nGamesShown = nGames > 0x7FFFFFFF ? 0x7FFFFFFF : nGames < -0x7FFFFFFF ? -0x7FFFFFFF : int(nGames);
  // A player without games reads "0.00%" here but "100%" as the win rate below. With 3 wins, 1
  // loss and no draws the win rate is 75.00%.
  SetDlgItemText(IDC_INFO_BREAK_RATE, FormatRate(record.nDisconnects, nGamesShown, "0.00%"));
  setNumber(IDC_INFO_NET_SPEED, "%d", record.nNetSpeed);
  setNumber(IDC_INFO_WINS, "%d", record.nWins);
  setNumber(IDC_INFO_LOSSES, "%d", record.nLosses);
  setNumber(IDC_INFO_DRAWS, "%d", record.nDraws);
  SetDlgItemText(IDC_INFO_WIN_RATE, FormatRate(record.nWins, nGamesShown, "100%"));
  // The empty text matters: it clears the mark left by the player shown before.
  SetDlgItemText(IDC_INFO_FRIEND, record.nFriend ? "是" : "");
  SetDlgItemText(IDC_INFO_UNWELCOME, record.nUnwelcome ? "是" : "");
  SetDlgItemText(IDC_INFO_WATCHING, FieldText(record.szDetails));
}

void CPlayerInfoDlg::LoadPortrait(int nPortrait)
{
  // The list is made in OnInitDialog, so before that there is nowhere to put a picture.
  if (!m_portraits.m_hImageList)
    return;
  // Removing the old picture first keeps the current portrait at index 0, the one that is drawn.
  if (m_portraits.GetImageCount() > 0)
    m_portraits.Remove(0);
  CString path;
  CGameApp* pApp = GetGameApp();
  // Portrait 12 is read from "12_0.bmp" in the portrait folder.
  path.Format("%s%d_0.bmp", pApp ? (LPCTSTR)pApp->GetPortraitDir() : "", nPortrait);
  HBITMAP hBitmap = (HBITMAP)::LoadImageA(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (hBitmap) {
    CBitmap bitmap;
    bitmap.Attach(hBitmap);
    // The image list copies the pixels, so the bitmap can be deleted when its wrapper leaves this
    // block.
    m_portraits.Add(&bitmap, PORTRAIT_MASK_COLOR);
    return;
  }
  // A missing or unreadable file shows the default icon. Icons loaded this way are shared and need
  // no destroying.
  m_portraits.Add(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_DEFAULT_PORTRAIT)));
}

BOOL CPlayerInfoDlg::OnEraseBkgnd(CDC* pDC)
{
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(255, 255, 255));
  if (m_portraits.m_hImageList && m_portraits.GetImageCount() > 0)
    m_portraits.Draw(pDC, 0, CPoint(10, 4), ILD_NORMAL);
  return TRUE;
}

HBRUSH CPlayerInfoDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  if (nCtlColor == CTLCOLOR_STATIC) {
    // Transparent text and an empty brush keep the static controls from painting over the white
    // background.
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CPlayerInfoDlg::OnCloseLink()
{
  ::ReleaseCapture();
  PlayResourceSound(INFO_CLICK_SOUND);
  ShowWindow(SW_HIDE);
}

void CPlayerInfoDlg::OnRefreshLink()
{
  ::ReleaseCapture();
  PlayResourceSound(INFO_CLICK_SOUND);
  CGameApp* pApp = GetGameApp();
  // The request is posted, so the dialog does not wait. It carries the main window's handle, and
  // the hall's details reach that window as a message of their own.
  CWnd* pMain = AfxGetMainWnd();
  if (pApp)
    ::PostMessageA(pApp->GetHallWnd(), WM_HALL_GET_PLAYER_INFO, (WPARAM)(pMain ? pMain->m_hWnd : NULL),
                   (LPARAM)m_record.nUserID);
}
