/*
 * Two modal dialogs that turn a challenge number into an answer number. The caller sets the
 * challenge, runs DoModal and reads GetAnswer after IDOK. The first dialog paints the challenge
 * from bit masks, which OnInitDialog builds before the first paint, and parses the number typed
 * into its edit. The keypad gathers digits in m_strTyped and has SafeBoxAnswer combine them with
 * the challenge. Its shuffled digit order is shared by the button captions and the click handler,
 * so the two must stay in step.
 */
#include "framework/CProtectPwdDlg.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "framework/CGameApp.h"
#include "framework/CSafeBoxDlg.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameLinks.h"
#include "framework/protocol/RequestBodies.h"
#include "res/resource.h"
#include "win/skinpp.h"

BEGIN_MESSAGE_MAP(CProtectPwdDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_STN_CLICKED(IDC_PWD_HELP_LINK, OnHelpLink)
END_MESSAGE_MAP()

namespace {

// The glyphs at 7 x 9, drawn doubled into 14 x 18; '#' is ink.
const char* const kGlyphArt[PWD_GLYPH_COUNT][9] = {
    {".......", "...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#...", "......."},
    {".#####.", "##...##", "##..###", "##.#.##", "###..##", "##...##", "##...##", ".#####.", "......."},
    {"...##..", "..###..", ".####..", "...##..", "...##..", "...##..", "...##..", ".######", "......."},
    {".#####.", "##...##", ".....##", "....##.", "..###..", ".##....", "##.....", "#######", "......."},
    {".#####.", "##...##", ".....##", "..####.", ".....##", ".....##", "##...##", ".#####.", "......."},
    {"....##.", "...###.", "..####.", ".##.##.", "##..##.", "#######", "....##.", "....##.", "......."},
    {"#######", "##.....", "##.....", "######.", ".....##", ".....##", "##...##", ".#####.", "......."},
    {"..####.", ".##....", "##.....", "######.", "##...##", "##...##", "##...##", ".#####.", "......."},
    {"#######", ".....##", "....##.", "...##..", "..##...", "..##...", "..##...", "..##...", "......."},
    {".#####.", "##...##", "##...##", ".#####.", "##...##", "##...##", "##...##", ".#####.", "......."},
    {".#####.", "##...##", "##...##", "##...##", ".######", ".....##", "....##.", ".####..", "......."},
};

}  // namespace

CProtectPwdDlg::CProtectPwdDlg(CWnd* pParent) : CDialog(IDD_PROTECT_PWD, pParent)
{
  // Created here so that the font exists before OnInitDialog gives it to the edit. The edit does
  // not own it, so it has to live as long as the dialog.
  m_boldFont.CreateFont(28, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "system");
  m_hPicture = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(IDB_PROTECT_PWD));
}

CProtectPwdDlg::~CProtectPwdDlg()
{
  if (m_hPicture)
    ::DeleteObject(m_hPicture);
}

CString CProtectPwdDlg::HelpPageUrl()
{
  CString url = GetSiteUrl();
  url += PROTECT_PWD_HELP_PATH + 1;  // the site's address ends in '/'
  return url;
}

void CProtectPwdDlg::BuildGlyphs()
{
  for (int g = 0; g < PWD_GLYPH_COUNT; g++)
    for (int row = 0; row < PWD_GLYPH_HEIGHT; row++) {
      // A set bit is background; the two bits right of the 14 columns stay set.
      WORD bits = 0xFFFF;
      // Halving row and column doubles the art in both directions. In the plus sign's row
      // \"...#...\" the ink at column 3 covers columns 6 and 7, which clears 0x0200 and 0x0100 and
      // leaves 0xFCFF.
      const char* art = kGlyphArt[g][row / 2];
      for (int col = 0; col < PWD_GLYPH_WIDTH; col++)
        if (art[col / 2] == '#')
          bits &= (WORD) ~(0x8000u >> col);
      m_glyphs[g][row] = bits;
    }
}

BOOL CProtectPwdDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  skinppSetDialogEraseBkgnd(m_hWnd, TRUE);
  // The style bits go in first, since a static accepts an image only when its type matches. The
  // picture remains owned by the dialog and is deleted in the destructor.
  if (HWND picture = ::GetDlgItem(m_hWnd, IDC_PWD_PICTURE)) {
    ::SetWindowLongA(picture, GWL_STYLE, ::GetWindowLongA(picture, GWL_STYLE) | SS_BITMAP | SS_CENTERIMAGE);
    ::SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)m_hPicture);
  }
  // Subclassing attaches the member to the template's control; until then its m_hWnd is null and
  // the font could not be set.
  m_answerEdit.SubclassDlgItem(IDC_PWD_ANSWER, this);
  m_helpLink.SubclassDlgItem(IDC_PWD_HELP_LINK, this);
  m_helpLink.SetUnderline(TRUE, TRUE);
  BuildGlyphs();
  if (m_answerEdit.m_hWnd)
    m_answerEdit.SetFont(&m_boldFont);
  CRect client;
  GetClientRect(&client);
  if (CWnd* separator = GetDlgItem(IDC_SEPARATOR))
    separator->MoveWindow(10, client.Height() * 3 / 4, client.Width() - 20, 2);
  return TRUE;
}

BOOL CProtectPwdDlg::OnEraseBkgnd(CDC* pDC) { return SafeBoxEraseBackground(this, pDC); }

HBRUSH CProtectPwdDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  // The base class runs first, so controls other than statics keep the brush and colours it chose.
  return SafeBoxStaticColor(pDC, nCtlColor, CDialog::OnCtlColor(pDC, pWnd, nCtlColor));
}

void CProtectPwdDlg::DrawGlyph(CDC* pDC, int nGlyph, int x, int y)
{
  // An index outside the table draws nothing instead of reading past m_glyphs.
  if (nGlyph < 0 || nGlyph >= PWD_GLYPH_COUNT)
    return;
  // One word a row: the monochrome bitmap's rows are word-aligned; bits are read from the top.
  BYTE bits[PWD_GLYPH_HEIGHT * 2];
  for (int row = 0; row < PWD_GLYPH_HEIGHT; row++) {
    // The high byte holds the leftmost eight pixels and must come first. Copying the WORD as it
    // lies in memory would swap the halves on a little-endian machine: 0xFCFF has to be stored as
    // FC, FF.
    bits[row * 2] = (BYTE)(m_glyphs[nGlyph][row] >> 8);
    bits[row * 2 + 1] = (BYTE)(m_glyphs[nGlyph][row] & 0xFF);
  }
  CBitmap glyph;
  glyph.CreateBitmap(PWD_GLYPH_WIDTH, PWD_GLYPH_HEIGHT, 1, 1, bits);
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* old = mem.SelectObject(&glyph);
  // Ink (0) comes out black, background (1) white; AND leaves the white key out.
  COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
  COLORREF oldBack = pDC->SetBkColor(RGB(255, 255, 255));
  pDC->BitBlt(x, y, PWD_GLYPH_WIDTH, PWD_GLYPH_HEIGHT, &mem, 0, 0, SRCAND);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBack);
  // The glyph is taken out of the memory DC because a bitmap cannot be deleted while it is
  // selected.
  mem.SelectObject(old);
}

void CProtectPwdDlg::OnPaint()
{
  // Constructed before the early return on purpose: its BeginPaint validates the update region,
  // and without that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  CWnd* place = GetDlgItem(IDC_PWD_CHALLENGE);
  if (!place)
    return;
  CRect rc;
  place->GetWindowRect(&rc);
  ScreenToClient(&rc);
  // The placeholder control only marks a position; the digits start 28 pixels above its top edge.
  int x0 = rc.left, y0 = rc.top - 28;
  char digits[16];
  // Padding keeps the two groups of four filled: 1234 becomes \"00001234\". The loop below draws
  // at most the first eight characters and skips a minus sign.
  snprintf(digits, sizeof digits, "%08d", m_nChallenge);
  // Glyphs are 14 wide and stand 15 apart. The fourth digit ends at 59, the plus sign covers 64 to
  // 78, and the second group starts at 80.
  static const int kOffsets[8] = {0, 15, 30, 45, 80, 95, 110, 125};
  // Glyph 0 is the plus sign, so a digit is found one place further on: '5' uses glyph 6.
  for (int i = 0; i < 8 && digits[i]; i++)
    if (digits[i] >= '0' && digits[i] <= '9')
      DrawGlyph(&dc, 1 + (digits[i] - '0'), x0 + kOffsets[i], y0);
  DrawGlyph(&dc, 0, x0 + 64, y0);
}

void CProtectPwdDlg::OnHelpLink()
{
  ::ReleaseCapture();
  PlayShareSound("common", "hit.wav", 17);
  CWaitCursor wait;
  if (CGameApp* app = GetGameApp())
    app->OpenPageViaHall(HelpPageUrl(), 1);
}

void CProtectPwdDlg::OnOK()
{
  char text[16] = {};
  if (m_answerEdit.m_hWnd) {
    // Reading is allowed for this one call and switched off again straight after it, so both calls
    // must stay around GetWindowText.
    m_answerEdit.AllowTextRead(TRUE);
    m_answerEdit.GetWindowText(text, 16);
    m_answerEdit.AllowTextRead(FALSE);
  }
  // An empty or non-numeric entry gives 0, and the dialog still ends with IDOK.
  m_nAnswer = atoi(text);
  EndDialog(IDOK);
}

// ---- Keypad ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKeypadDlg, CDialog)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CKeypadDlg::CKeypadDlg(CWnd* pParent) : CKeypadDlg(IDD_KEYPAD, IDC_KEYPAD_DIGIT_FIRST, IDC_KEYPAD_DISPLAY, pParent) {}

// The twelve button ids must be consecutive, because OnInitDialog and OnCommand find a button by
// its offset from nFirstButton.
CKeypadDlg::CKeypadDlg(UINT nIDTemplate, UINT nFirstButton, UINT nDisplay, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nFirstButton(nFirstButton), m_nDisplay(nDisplay)
{
  m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
}

void CKeypadDlg::ShuffleDigits()
{
  // Each step swaps two entries, so whatever rand returns, the array still holds every digit from
  // 0 to 9 exactly once.
  srand((unsigned)time(NULL));
  for (int i = 0; i < 10; i++) {
    int j = rand() % 10;
    int t = m_nDigitOrder[i];
    m_nDigitOrder[i] = m_nDigitOrder[j];
    m_nDigitOrder[j] = t;
  }
}

BOOL CKeypadDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  // The size is fixed before the client area is measured, since the positions below are computed
  // from it.
  SetWindowPos(NULL, 0, 0, 200, 220, SWP_NOMOVE | SWP_NOZORDER);
  CRect client;
  GetClientRect(&client);
  if (CWnd* display = GetDlgItem(m_nDisplay)) {
    display->MoveWindow(14, 12, client.Width() - 28, 32);
    CRect inner;
    display->GetClientRect(&inner);
    CClientDC dc(display);
    CSize abc = dc.GetTextExtent("abc", 3);
    // Centres one line of text: an inner height of 28 and a text height of 16 move the top down by
    // 6. EM_SETRECT takes effect only in a multiline edit control.
    inner.top += (inner.Height() - abc.cy) / 2;
    display->SendMessage(EM_SETRECT, 0, (LPARAM)&inner);
  }
  for (int k = 0; k < 12; k++) {
    m_buttons[k].SubclassDlgItem(m_nFirstButton + k, this);
    // Four columns and three rows of 34-pixel buttons. The 164 is four buttons plus a margin of 14
    // on both sides, and the rest is split into three gaps: a client width of 194 gives gaps of 10
    // and columns at 14, 58, 102 and 146.
    int x = 14 + (k % 4) * ((client.Width() - 164) / 3 + 34);
    // The 170 is the 56 above the first row, three buttons and 12 below. A client height of 190
    // leaves gaps of 10 and rows at 56, 100 and 144.
    int y = 56 + (k / 4) * ((client.Height() - 170) / 2 + 34);
    if (m_buttons[k].m_hWnd)
      m_buttons[k].MoveWindow(x, y, 34, 34);
  }
  // Must come before the captions are set, or the buttons would show other digits than OnCommand
  // appends.
  ShuffleDigits();
  for (int k = 0; k < 10; k++)
    if (m_buttons[k].m_hWnd)
      m_buttons[k].SetWindowText(IntToString(m_nDigitOrder[k]));
  return TRUE;
}

BOOL CKeypadDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A nonzero lParam means the command came from a control, not a menu or accelerator. Double
  // clicks count as well, so that a quick second press of a button is not lost.
  if (lParam && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
    // The offset selects the shuffled digit: if entry 3 of the order is 7, the button at first + 3
    // appends '7'. Once the maximum length is reached, further digits are ignored.
    if (id >= m_nFirstButton && id < m_nFirstButton + 10) {
      if (m_strTyped.GetLength() < KEYPAD_MAX_DIGITS)
        m_strTyped += (char)('0' + m_nDigitOrder[id - m_nFirstButton]);
      ShowTyped();
      return TRUE;
    }
    if (id == m_nFirstButton + 10) {
      // Back on an empty entry changes nothing; without the test Left would be asked for -1
      // characters.
      if (!m_strTyped.IsEmpty())
        m_strTyped = m_strTyped.Left(m_strTyped.GetLength() - 1);
      ShowTyped();
      return TRUE;
    }
    if (id == m_nFirstButton + 11) {
      OnOK();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CKeypadDlg::ShowTyped()
{
  // The display receives only asterisks, one per digit; the digits themselves stay in m_strTyped.
  CString stars('*', m_strTyped.GetLength());
  SetDlgItemText(m_nDisplay, stars);
}

HBRUSH CKeypadDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  // Matched by id and not by colour type, because a read-only or disabled edit asks for its
  // colours as a static. The brush is a member since Windows uses the handle after this call
  // returns.
  if (pWnd && (UINT)pWnd->GetDlgCtrlID() == m_nDisplay) {
    pDC->SetBkColor(RGB(255, 255, 255));
    return (HBRUSH)m_whiteBrush.m_hObject;
  }
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CKeypadDlg::OnOK()
{
  // At most 16 digits in groups of four: the sum stays far inside 32 bits.
  m_nAnswer = SafeBoxAnswer(m_strTyped, m_nChallenge);
  EndDialog(IDOK);
}
