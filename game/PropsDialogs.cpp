/*
 * Draws and drives the windows that offer two props and show a purchase's outcome. A prop type, 1
 * or 2, selects the texts, prices and pictures throughout, and every window is placed relative to
 * the main window's bottom-right corner. The purchase dialog and the recommendation popup share
 * one sequence of checks: it confirms the user through the safe box's challenge, disables the buy
 * button and starts a timed wait. That wait ends through a single routine, whether by timer,
 * failure, too little silver or closing. The two result windows only display what they were given.
 */
#include "game/PropsDialogs.h"

#include "afx/CDC.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/CGameTableView.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameLinks.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/RequestBodies.h"
#include "framework/CProtectPwdDlg.h"
#include "game/CGameKeypadDlg.h"
#include "res/resource.h"
#include "win/skinpp.h"

namespace {
// Indexed by type minus one, so the order must follow the PROP_ values. The numbers are compared
// with the safe box's silver while the strings are only drawn, so both must change together: 18000
// is shown as 1.8万两 and the member price 14400, four fifths of it, as 1.44万两. DrawRecommendation
// holds its own copy of the four price texts.
const PropInfo kProps[2] = {
    {PROP_CLEAR_NEGATIVE, "负分清零", "（可以使双扣的负分直接变成0）", 18000, 14400, "1.8万两", "1.44万两"},
    {PROP_SCORE_TO_30, "积分跃龙门", "（可以使双扣的积分提升到30）", 38000, 30400, "3.8万两", "3.04万两"},
};

// Asked afresh at each call, so a membership change shows at the next paint or price query.
// Without an application object the user counts as a non-member.
BOOL OwnUserIsMember()
{
  CGameApp* app = GetGameApp();
  return app && app->IsMember(app->GetUserId());
}

BOOL IsLookOn()
{
  CGameApp* app = GetGameApp();
  return app && app->IsLookOn();
}

CString RoomName()
{
  CGameApp* app = GetGameApp();
  return app ? app->GetRoomName() : CString();
}

// A page of the platform's site (a setting), opened through the hall with the user's sign.
void OpenSitePage(LPCTSTR pszPath)
{
  CString url = GetSiteUrl();
  // Trailing slashes go because the paths passed here begin with one; otherwise a setting that
  // ends in a slash would give a double slash at the join.
  while (!url.IsEmpty() && url[url.GetLength() - 1] == '/')
    url = url.Left(url.GetLength() - 1);
  url += pszPath;
  if (CGameApp* app = GetGameApp())
    app->OpenPageViaHall(url, TRUE);
}

void TextAt(CDC* pDC, int x, int y, LPCTSTR pszText, COLORREF color, CFont* pFont)
{
  // The previous font is put back at the end, since a CFont must not be destroyed while it is
  // still selected into a device context. Text colour and transparent mode stay changed.
  CFont* pOld = pDC->SelectObject(pFont);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(color);
  pDC->TextOut(x, y, pszText);
  pDC->SelectObject(pOld);
}

// Measures with the font that will draw the text, so that differently coloured or weighted runs
// can be set side by side on one line.
int TextWidth(CDC* pDC, LPCTSTR pszText, CFont* pFont)
{
  CSize size;
  GetTextSize(size, pDC, pFont, pszText);
  return size.cx;
}

// A picture that failed to load is skipped. The default -1 for width and height makes CxImage draw
// at the picture's own size.
void DrawPicture(CDC* pDC, const CxImage& image, int x, int y, int cx = -1, int cy = -1)
{
  if (image.IsValid())
    image.Draw(pDC->m_hDC, x, y, cx, cy);
}

void CreateSongFont(CFont& font, int nHeight, int nWeight)
{
  // A negative height asks for the character height instead of the cell height, so -12 gives
  // 12-pixel characters.
  font.CreateFont(nHeight, 0, 0, 0, nWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
}

// Places the window at (main window right - dx, main window bottom - dy) with the size.
void PlaceByMain(CWnd* pWnd, int dx, int dy, int cx, int cy)
{
  CRect main(0, 0, 0, 0);
  if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->m_hWnd)
    pMain->GetWindowRect(&main);
  // The offsets are the window's size plus a margin. With the main window's corner at (1024, 768),
  // the call (388, 196, 378, 186) puts the window at (636, 572), leaving 10 pixels free to the
  // right and below. Stacking order and activation stay untouched.
  pWnd->SetWindowPos(NULL, main.right - dx, main.bottom - dy, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveChild(CWnd* pParent, UINT nID, int x, int y, int cx, int cy)
{
  if (CWnd* child = pParent->GetDlgItem(nID))
    child->MoveWindow(x, y, cx, cy);
}
}  // namespace

// The result points into the static table and must not be freed. A null result is what callers
// test before they use type minus one as a picture index.
const PropInfo* FindProp(int nType) { return nType == 1 || nType == 2 ? &kProps[nType - 1] : nullptr; }

// For type 1 this is 14400 for a member and 18000 otherwise. An unknown type gives 0, which any
// balance would cover, so callers have to reject such a type themselves.
int GetPropPrice(int nType)
{
  const PropInfo* prop = FindProp(nType);
  if (!prop)
    return 0;
  return OwnUserIsMember() ? prop->nMemberPrice : prop->nPrice;
}

// ---- The purchase checks ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropsPurchaseDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CPropsPurchaseDlg::CPropsPurchaseDlg(UINT nIDTemplate, UINT nBuyID, CWnd* pParent, int nPropType)
    : CDialog(nIDTemplate, pParent), m_nBuyID(nBuyID), m_nPropType(nPropType)
{
}

// Runs wholly on the calling thread: the queries, the two short sleeps and the modal password
// dialog all finish before it returns. The buy button is disabled only after the user has been
// confirmed, so the early returns have nothing to undo; from then on each failure must go through
// StopPurchaseWait.
void CPropsPurchaseDlg::RunPurchaseChecks()
{
  if (!FindProp(m_nPropType))
    return;
  // The price is fixed here, before the dialogs run, and is the amount the safe box is compared
  // with at the end.
  int nPrice = GetPropPrice(m_nPropType);
  if (IsLookOn()) {
    int nSeconds = 10;
    ShowCountdownBox("旁观无法购买道具。", "确定", "取消", &nSeconds, 0, 0, 0, TRUE, FALSE);
    return;
  }
  CGameApp* app = GetGameApp();
  CGameConnection* connection = app ? app->GetConnection() : nullptr;
  if (!connection)
    return;
  CString error;
  SafeBoxChallenge challenge = {};
  challenge.nUserID = app->GetUserId();
  int nResult = 0;
  BOOL bOk = connection->QuerySafeBoxChallenge(error, &challenge, &nResult);
  ::Sleep(100);
  // Three outcomes: a challenge arrived and the user must answer it, GR_RESULT_NO_CHALLENGE lets
  // the checks go on without asking, and any other failure shows the returned error and stops.
  if (bOk) {
    INT_PTR answer;
    // The keypad needs its dialog template; where that is lacking, the plain password dialog takes
    // the same challenge. Anything but IDOK ends the checks silently.
    if (CGameKeypadDlg::HasTemplate()) {
      CGameKeypadDlg keypad(this);
      keypad.SetChallenge(challenge.nChallenge);
      answer = keypad.DoModal();
    } else {
      CProtectPwdDlg pwd(this);
      pwd.SetChallenge(challenge.nChallenge);
      answer = pwd.DoModal();
    }
    if (answer != IDOK)
      return;
  } else if (nResult != GR_RESULT_NO_CHALLENGE) {
    MessageBox(error, RoomName(), MB_ICONINFORMATION);
    return;
  }
  if (CWnd* buy = GetDlgItem(m_nBuyID))
    buy->EnableWindow(FALSE);
  ShowWaitText(PURCHASE_WAIT_TEXT, TRUE);
  // Set before the safe box is queried, because StopPurchaseWait does nothing while m_nWaitTimer
  // is 0 and would then leave the button disabled after a failed query.
  m_nWaitTimer = SetTimer(TIMER_PURCHASE_WAIT, PURCHASE_WAIT_MS, NULL);
  SafeBoxInfo info = {};
  bOk = connection->OpenSafeBox(error, &info);
  ::Sleep(100);
  if (!bOk) {
    StopPurchaseWait();
    MessageBox("获取保险箱银两失败，请重试或联系Orvane客服。", RoomName(), MB_ICONINFORMATION);
    return;
  }
  // Too little silver ends the wait at once and without a message: for a price of 18000, 17999
  // stops it. With 18000 or more the wait text stays until the timer fires or the window is
  // closed.
  if (info.nSafeBoxSilver < nPrice)
    StopPurchaseWait();
}

// The one way out of the waiting state. The timer id doubles as the state flag, so a call outside
// a wait, such as closing an idle dialog, changes nothing.
void CPropsPurchaseDlg::StopPurchaseWait()
{
  if (!m_nWaitTimer)
    return;
  KillTimer(TIMER_PURCHASE_WAIT);
  m_nWaitTimer = 0;
  // A user who has become an observer meanwhile keeps the button disabled.
  if (!IsLookOn())
    if (CWnd* buy = GetDlgItem(m_nBuyID))
      buy->EnableWindow(TRUE);
  ShowWaitText(PURCHASE_WAIT_TEXT, FALSE);
}

// The timer works as a one-shot, because StopPurchaseWait kills it on its first tick.
void CPropsPurchaseDlg::OnTimer(UINT nIDEvent)
{
  if (nIDEvent == TIMER_PURCHASE_WAIT)
    StopPurchaseWait();
}

// Reporting the top strip as caption lets Windows move these windows by it. The point arrives in
// screen coordinates and must be converted first. With the default height of 28, row 27 drags and
// row 28 does not. Buttons inside the strip still get their clicks, since child windows are
// hit-tested on their own.
LRESULT CPropsPurchaseDlg::OnNcHitTest(CPoint point)
{
  CPoint client = point;
  ScreenToClient(&client);
  CRect rect;
  GetClientRect(&rect);
  if (rect.PtInRect(client) && client.y < m_nDragHeight)
    return HTCAPTION;
  return (LRESULT)Default();
}

void LoadSkinPicture(CxImage& image, LPCTSTR pszFile) { image.Load(GetExeDir() + "skins\\skin1\\" + pszFile); }

// Pixels of exactly the key colour become transparent and let mouse clicks through to what lies
// beneath, which gives the background pictures their shape. The alpha argument 0 has no effect, as
// only LWA_COLORKEY is set.
void CPropsPurchaseDlg::MakeLayered()
{
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, PROPS_KEY_COLOR, 0, LWA_COLORKEY);
}

// ---- Purchase dialog --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropsBuyDlg, CPropsPurchaseDlg)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CPropsBuyDlg::CPropsBuyDlg(CWnd* pParent, int nPropType)
    : CPropsPurchaseDlg(IDD_PROPS_BUY, IDC_PROPS_BUY, pParent, nPropType)
{
  CreateSongFont(m_font, -12, 400);
  CreateSongFont(m_boldFont, -12, 700);
}

BOOL CPropsBuyDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Moving the window comes before the children, whose positions below are client coordinates for
  // this 378 by 186 size and for the background picture.
  PlaceByMain(this, 388, 196, 378, 186);
  LoadSkinPicture(m_background, "buyprops_bk.bmp");
  LoadSkinPicture(m_bottom, "PropsBottom.bmp");
  LoadSkinPicture(m_zhe, "zhe.png");
  LoadSkinPicture(m_diamond, "toolzuan.bmp");
  MoveChild(this, IDC_PROPS_BUY_CLOSE, 356, 6, 16, 16);
  MoveChild(this, IDC_PROPS_BUY, 270, 146, 80, 28);
  MoveChild(this, IDC_PROPS_BECOME_MEMBER, 300, 92, 56, 14);
  if (m_memberLink.SubclassDlgItem(IDC_PROPS_BECOME_MEMBER, this))
    m_memberLink.SetLinkColors(RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 0, 255));
  // Read once at opening. RunPurchaseChecks tests the observer state again, since it can change
  // while the dialog is open.
  if (IsLookOn())
    if (CWnd* buy = GetDlgItem(IDC_PROPS_BUY))
      buy->EnableWindow(FALSE);
  return TRUE;
}

BOOL CPropsBuyDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_PROPS_BUY && code == BN_CLICKED) {
    RunPurchaseChecks();
    return TRUE;
  }
  if (id == IDC_PROPS_BUY_CLOSE && code == BN_CLICKED) {
    // The wait has to end while the window still exists: KillTimer and the lookup of the buy
    // button both need its handle, and IsWaiting would otherwise stay true after the close.
    StopPurchaseWait();
    DestroyWindow();
    return TRUE;
  }
  if (id == IDC_PROPS_BECOME_MEMBER && code == STN_CLICKED) {
    CWnd* owner = GetParent();
    // Climbs the parent chain to the nearest window that implements CMembershipOpener, so the
    // dialog needs no knowledge of the table pane's class. If none does, the click is consumed
    // without effect.
    for (CWnd* w = owner; w; w = w->GetParent())
      if (auto* opener = dynamic_cast<CMembershipOpener*>(w)) {
        opener->OpenMembershipPage();
        break;
      }
    return TRUE;
  }
  return CPropsPurchaseDlg::OnCommand(wParam, lParam);
}

HBRUSH CPropsBuyDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  // Static controls get no background of their own, so the painted picture shows behind their
  // text. Other controls keep the default brush.
  if (nCtlColor == CTLCOLOR_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CPropsBuyDlg::OnPaint()
{
  // Constructed before the type check, because it is what validates the window; returning without
  // it would make Windows send WM_PAINT again and again.
  CPaintDC dc(this);
  const PropInfo* prop = FindProp(m_nPropType);
  if (!prop)
    return;
  MakeLayered();
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  if (m_background.IsValid())
    m_background.Draw(dc.m_hDC, client);
  TextAt(&dc, 10, 6, prop->pszName, RGB(255, 255, 255), &m_boldFont);
  DrawPicture(&dc, m_bottom, 16, 38, 98, 98);
  TextAt(&dc, 16, 142, "购买成功后，自动", RGB(0x80, 0x80, 0x80), &m_font);
  TextAt(&dc, 16, 158, "在当前游戏中使用", RGB(0x80, 0x80, 0x80), &m_font);
  int x = 130;
  TextAt(&dc, x, 40, prop->pszName, RGB(0, 0, 0), &m_boldFont);
  TextAt(&dc, x, 58, prop->pszEffect, RGB(0x80, 0x80, 0x80), &m_font);
  CString line;
  line.Format("道具价格：%s", prop->pszPrice);
  TextAt(&dc, x, 76, line, RGB(0, 0, 0), &m_font);
  TextAt(&dc, x, 94, "会员价格：", RGB(0, 0, 0), &m_font);
  int w = TextWidth(&dc, "会员价格：", &m_font);
  TextAt(&dc, x + w, 94, prop->pszMemberPrice, RGB(255, 0, 0), &m_font);
  // The two pictures follow the measured text. If the label is 60 wide and the price 44, the first
  // goes to 130 + 60 + 44 + 4 = 238. Should it be 20 wide, the second lands at 260; if it failed
  // to load, the second moves up to 238.
  int after = x + w + TextWidth(&dc, prop->pszMemberPrice, &m_font) + 4;
  DrawPicture(&dc, m_zhe, after, 92);
  DrawPicture(&dc, m_diamond, after + (m_zhe.IsValid() ? int(m_zhe.GetWidth()) + 2 : 0), 92);
  if (IsLookOn()) {
    TextAt(&dc, x, 150, "旁观状态无法购买", RGB(0, 0, 0), &m_font);
  } else {
    // This line shows the amount that applies to this user, chosen by the same membership test as
    // GetPropPrice, so the text and the checked price agree.
    BOOL member = OwnUserIsMember();
    const char* label = member ? "您仅需支付：" : "您需要支付：";
    TextAt(&dc, x, 150, label, RGB(0, 0, 0), &m_font);
    TextAt(&dc, x + TextWidth(&dc, label, &m_font), 150, member ? prop->pszMemberPrice : prop->pszPrice,
           member ? RGB(255, 0, 0) : RGB(0, 0, 0), &m_boldFont);
  }
}

// ---- Recommendation popup ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropsRecommendDlg, CPropsPurchaseDlg)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CPropsRecommendDlg::CPropsRecommendDlg(CWnd* pParent, int nPropType)
    : CPropsPurchaseDlg(IDD_PROPS_RECOMMEND, IDC_RECOMMEND_BUY, pParent, nPropType)
{
  // Narrower than the default strip, to suit this popup's lower title bar.
  m_nDragHeight = 26;
  CreateSongFont(m_font, -13, 400);
  CreateSongFont(m_boldFont, -13, 700);
}

BOOL CPropsRecommendDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  PlaceByMain(this, 236, 145, 226, 135);
  MoveChild(this, IDC_RECOMMEND_CLOSE, 210, 4, 12, 12);
  MoveChild(this, IDC_RECOMMEND_BUY, 120, 99, 70, 23);
  // The order of the two pictures follows the prop types, as they are picked by type minus one.
  LoadSkinPicture(m_background, "recommendbk.bmp");
  LoadSkinPicture(m_pictures[0], "recommendffql.bmp");
  LoadSkinPicture(m_pictures[1], "recommendjfylm.bmp");
  return TRUE;
}

BOOL CPropsRecommendDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id == IDC_RECOMMEND_BUY) {
    RunPurchaseChecks();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && id == IDC_RECOMMEND_CLOSE) {
    StopPurchaseWait();
    DestroyWindow();
    return TRUE;
  }
  return CPropsPurchaseDlg::OnCommand(wParam, lParam);
}

namespace {
// The recommendation's picture, lines and price, shared by the popup and its result.
void DrawRecommendation(CDC* pDC, int nType, const CxImage* pictures, CFont* pFont, CFont* pBold)
{
  const PropInfo* prop = FindProp(nType);
  if (!prop)
    return;
  // The array passed in must hold a picture for each type; the null check above keeps the index at
  // 0 or 1.
  DrawPicture(pDC, pictures[nType - 1], 10, 34);
  BOOL member = OwnUserIsMember();
  if (nType == PROP_CLEAR_NEGATIVE) {
    const char* lines[] = {"  今天发挥不好哦？", "积分是负的呢>_<！", "试试它马上清除负分", "哦！"};
    for (int i = 0; i < 4; i++)
      TextAt(pDC, 84, 30 + 16 * i, lines[i], RGB(0, 0, 0), pFont);
  } else {
    // The third line leaves a gap of spaces in which the 30 is drawn separately in bold red. Its x
    // is the measured width of the text before the gap plus one space, and its y of 62 is the
    // third line's 30 + 16 * 2. Rewording that line means changing the measured prefix as well.
    const char* lines[] = {"  游戏积分好像不够", "高呢>_<，试试它，", "马上升到    分哦！"};
    for (int i = 0; i < 3; i++)
      TextAt(pDC, 84, 30 + 16 * i, lines[i], RGB(0, 0, 0), pFont);
    TextAt(pDC, 84 + TextWidth(pDC, "马上升到 ", pFont), 62, "30", RGB(255, 0, 0), pBold);
  }
  // The number stands without its unit, which follows in black two pixels behind it, so the
  // strings of kProps cannot be used here.
  const char* price = nType == PROP_CLEAR_NEGATIVE ? (member ? "1.44" : "1.8") : (member ? "3.04" : "3.8");
  TextAt(pDC, 14, 104, price, RGB(255, 0, 0), pBold);
  TextAt(pDC, 14 + TextWidth(pDC, price, pBold) + 2, 104, "(万两)", RGB(0, 0, 0), pFont);
}
}  // namespace

void CPropsRecommendDlg::OnPaint()
{
  CPaintDC dc(this);
  MakeLayered();
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  if (m_background.IsValid())
    m_background.Draw(dc.m_hDC, client);
  TextAt(&dc, 6, 6, "推荐", RGB(255, 255, 255), &m_boldFont);
  DrawRecommendation(&dc, m_nPropType, m_pictures, &m_font, &m_boldFont);
}

// ---- Recommendation result --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRecommendResultDlg, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CRecommendResultDlg::CRecommendResultDlg(CWnd* pParent, int nPropType)
    : CDialog(IDD_RECOMMEND_RESULT, pParent), m_nPropType(nPropType)
{
  CreateSongFont(m_font, -13, 400);
  CreateSongFont(m_boldFont, -13, 700);
  CreateSongFont(m_bigFont, -15, 700);
}

BOOL CRecommendResultDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // Same place, size and pictures as the recommendation popup, so the result appears exactly where
  // the offer stood.
  PlaceByMain(this, 236, 145, 226, 135);
  MoveChild(this, IDC_RECOMMEND_RESULT_CLOSE, 210, 4, 12, 12);
  MoveChild(this, IDC_RECOMMEND_RESULT_OK, 120, 99, 70, 23);
  LoadSkinPicture(m_background, "recommendbk.bmp");
  LoadSkinPicture(m_pictures[0], "recommendffql.bmp");
  LoadSkinPicture(m_pictures[1], "recommendjfylm.bmp");
  return TRUE;
}

BOOL CRecommendResultDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  // Both buttons just close the window; no choice is reported back.
  if (HIWORD(wParam) == BN_CLICKED && (id == IDC_RECOMMEND_RESULT_CLOSE || id == IDC_RECOMMEND_RESULT_OK)) {
    DestroyWindow();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CRecommendResultDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  if (m_background.IsValid())
    m_background.Draw(dc.m_hDC, client);
  TextAt(&dc, 6, 6, "购买结果", RGB(255, 255, 255), &m_boldFont);
  const PropInfo* prop = FindProp(m_nPropType);
  if (!prop)
    return;
  DrawPicture(&dc, m_pictures[m_nPropType - 1], 10, 34);
  TextAt(&dc, 84, 40, "恭喜您，购买成功！", RGB(255, 0, 0), &m_bigFont);
  TextAt(&dc, 84, 62, prop->pszName, RGB(0, 0, 0), &m_font);
  // Membership is looked up at paint time, so this is the price for the user's present status and
  // not an amount recorded from a purchase.
  TextAt(&dc, 14, 104, OwnUserIsMember() ? prop->pszMemberPrice : prop->pszPrice, RGB(255, 0, 0), &m_boldFont);
}

// ---- Purchase result --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropsBuyResultDlg, CDialog)
  ON_WM_PAINT()
  ON_STN_CLICKED(IDC_PROPS_FORGOT_PWD, OnForgotPassword)
END_MESSAGE_MAP()

CPropsBuyResultDlg::CPropsBuyResultDlg(CWnd* pParent) : CDialog(IDD_PROPS_BUY_RESULT, pParent)
{
  CreateSongFont(m_font, -12, 400);
  CreateSongFont(m_boldFont, -15, 700);
}

// Can be called before the window exists: the values are then only stored, and OnInitDialog
// applies them. A null reason becomes an empty text.
void CPropsBuyResultDlg::SetResult(int nPropType, int nResult, LPCTSTR pszReason)
{
  m_nPropType = nPropType;
  m_nResult = nResult;
  m_strReason = pszReason ? pszReason : "";
  if (m_hWnd) {
    // The protect and pay buttons occupy the same rectangle, so exactly one may be visible:
    // protect for result 4, pay for every other code, success included.
    if (CWnd* protect = GetDlgItem(IDC_PROPS_RESULT_PROTECT))
      protect->ShowWindow(nResult == 4 ? SW_SHOW : SW_HIDE);
    if (CWnd* pay = GetDlgItem(IDC_PROPS_RESULT_PAY))
      pay->ShowWindow(nResult != 4 ? SW_SHOW : SW_HIDE);
    Invalidate();
  }
}

BOOL CPropsBuyResultDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetWindowText("购买结果");
  PlaceByMain(this, 388, 196, 378, 186);
  MoveChild(this, IDC_PROPS_RESULT_CLOSE, 356, 6, 16, 16);
  MoveChild(this, IDC_PROPS_RESULT_PROTECT, 147, 142, 85, 34);
  MoveChild(this, IDC_PROPS_RESULT_PAY, 147, 142, 85, 34);
  MoveChild(this, IDC_PROPS_FORGOT_PWD, 237, 160, 55, 16);
  m_forgotLink.SubclassDlgItem(IDC_PROPS_FORGOT_PWD, this);
  LoadSkinPicture(m_background, "buyprops_bk.bmp");
  LoadSkinPicture(m_bottom, "PropsBottom.bmp");
  LoadSkinPicture(m_props[0], "ffql_props.png");
  LoadSkinPicture(m_props[1], "jfylm_props.png");
  LoadSkinPicture(m_smile, "smile.png");
  LoadSkinPicture(m_cry, "cry.png");
  // Feeds the stored values through SetResult again, now that the window and its buttons exist, to
  // set their visibility. It must come after the controls have been placed.
  SetResult(m_nPropType, m_nResult, m_strReason);
  return TRUE;
}

BOOL CPropsBuyResultDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam);
  // BN_CLICKED and STN_CLICKED are both 0, so a click on the forgotten-password link enters this
  // block too. It matches no id and must fall through to the base class, which routes it to
  // OnForgotPassword.
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == IDC_PROPS_RESULT_CLOSE) {
      // Closing only hides this window, unlike the other dialogs here, so its handle and loaded
      // pictures remain and it can be shown again after another SetResult.
      ShowWindow(SW_HIDE);
      return TRUE;
    }
    if (id == IDC_PROPS_RESULT_PAY) {
      OpenSitePage("/game/?cm=19");
      return TRUE;
    }
    if (id == IDC_PROPS_RESULT_PROTECT) {
      if (m_nResult == 4)
        OpenSitePage("/securepwd_modify.html");
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CPropsBuyResultDlg::OnForgotPassword() { OpenSitePage("/securepwd_modify.html"); }

void CPropsBuyResultDlg::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  if (m_background.IsValid())
    m_background.Draw(dc.m_hDC, client);
  TextAt(&dc, 10, 6, "购买结果", RGB(255, 255, 255), &m_font);
  DrawPicture(&dc, m_bottom, 16, 38, 98, 98);
  // SetResult stores any type unchecked, so the range is tested here before it becomes an index;
  // other types simply draw no prop picture.
  if (m_nPropType == 1 || m_nPropType == 2)
    DrawPicture(&dc, m_props[m_nPropType - 1], 30, 52, 70, 70);
  // Only 0 counts as success. The line below it depends on the prop: type 2 reports a score of 30,
  // anything else a score of 0.
  if (m_nResult == 0) {
    DrawPicture(&dc, m_smile, 130, 44);
    TextAt(&dc, 170, 50, "恭喜您，购买成功！", RGB(255, 0, 0), &m_boldFont);
    TextAt(&dc, 170, 76, m_nPropType == 2 ? "（您当前的积分已为30）" : "（您当前的积分已为0）", RGB(0x80, 0x80, 0x80),
           &m_font);
  } else {
    DrawPicture(&dc, m_cry, 130, 44);
    TextAt(&dc, 170, 50, "很遗憾，购买失败！", RGB(0, 0, 0), &m_boldFont);
    CString reason;
    // An empty reason still draws the pair of brackets.
    reason.Format("（%s）", (LPCTSTR)m_strReason);
    TextAt(&dc, 170, 76, reason, RGB(0x80, 0x80, 0x80), &m_font);
  }
}
