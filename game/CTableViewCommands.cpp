// The table pane's buttons, timers, small animations, sounds and voices, the QR code, the
// popups its buttons open, the welfare check and the answer to too little silver.
#include <qrencode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/CSafeBoxDlg.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameLinks.h"
#include "framework/GameMessages.h"
#include "framework/protocol/RequestBodies.h"
#include "game/CCardApp.h"
#include "game/CChatView.h"
#include "game/CDailySilverDlg.h"
#include "game/CGameInfoBox.h"
#include "game/CTableView.h"
#include "game/QuickPhrases.h"
#include "logic/CPartnerTableLogic.h"
#include "logic/GameHelpers.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/skinpp.h"

namespace {
// The cast gives null when there is no application object or it is not a CCardApp, so callers test
// the result before using it.
CCardApp* App() { return dynamic_cast<CCardApp*>(GetGameApp()); }

// A setting from the environment when it is a web address, else the default.
CString WebSetting(const char* pszEnv, const CString& strDefault)
{
  const char* text = std::getenv(pszEnv);
  return text && IsWebUrl(text) ? CString(text) : strDefault;
}

CString ShopUrl() { return WebSetting(VRAK_SHOP_URL_ENV, GetSiteUrl()); }
CString MallUrl() { return WebSetting(VRAK_MALL_URL_ENV, GetSiteUrl()); }
// The default is plain concatenation, so it relies on GetSiteUrl() ending in '/'. The shop and
// mall addresses get their paths through JoinPath instead, which accepts either ending.
CString AppPageUrl() { return WebSetting(VRAK_APP_PAGE_URL_ENV, GetSiteUrl() + "mobile/"); }

CString MallGuid()
{
  // An unset, empty, overlong or badly formed value falls back to the default as a whole. No part
  // of a rejected value is used.
  const char* text = std::getenv(VRAK_MALL_GUID_ENV);
  if (!text || !*text || std::strlen(text) > 64)
    return DEFAULT_MALL_GUID;
  // Only what a GUID is made of goes into the query.
  for (const char* p = text; *p; p++)
    if (!isxdigit((unsigned char)*p) && *p != '-')
      return DEFAULT_MALL_GUID;
  return text;
}

// The address without a trailing '/', then the path.
CString JoinPath(CString strHost, LPCTSTR pszPath)
{
  // Strips every trailing slash, so "host//" joined with "/pc/mall" gives "host/pc/mall". The path
  // has to bring its own leading '/', because none is added here.
  while (!strHost.IsEmpty() && strHost[strHost.GetLength() - 1] == '/')
    strHost = strHost.Left(strHost.GetLength() - 1);
  return strHost + pszPath;
}
}  // namespace

// ---- Buttons ------------------------------------------------------------------------------

void CTableView::HideButton(CWnd& button)
{
  if (!button.GetSafeHwnd())
    return;
  // The skin library's hook runs before the window is hidden, so code that hides a button should
  // come through here and not call ShowWindow(SW_HIDE) itself.
  SkinBeforeHide(button.GetSafeHwnd());
  button.ShowWindow(SW_HIDE);
}

void CTableView::ShowExchangeButton()
{
  if (m_btnExchange.GetSafeHwnd()) {
    m_btnExchange.ShowWindow(SW_SHOW);
    RepaintRect(GetVoucherRect());
  }
}

void CTableView::OnSelectButton(UINT nID)
{
  // The four button ids must be consecutive from IDC_SELECT_SINGLES, because the offset is used as
  // the index into m_bSelectToggles.
  int nIndex = int(nID) - IDC_SELECT_SINGLES;
  if (nIndex < 0 || nIndex > 3)
    return;
  PlaySoundFile("hit.mp3");
  // The old selection is always dropped first, so a second press of the same button only clears.
  // Pressing index 1 selects with count 2 and sets its toggle; pressing it again finds the toggle
  // set, selects nothing and resets it.
  m_cardBoard.SelectAll(3, FALSE);
  if (!m_bSelectToggles[nIndex]) {
    if (nIndex == 3)
      m_cardBoard.SelectBombs(3);
    else
      m_cardBoard.SelectByCount(3, nIndex + 1);
    // At most one toggle stays set. Without this, returning to an earlier button would be taken
    // for its second press and would only clear.
    for (int i = 0; i < 4; i++)
      if (i != nIndex)
        m_bSelectToggles[i] = FALSE;
  }
  m_bSelectToggles[nIndex] = !m_bSelectToggles[nIndex];
  m_cardBoard.RedrawSeat(3);
  UpdateThrowButton();
}

void CTableView::OnSortButton(UINT nID)
{
  CCardApp* pApp = App();
  if (!pApp)
    return;
  PlaySoundFile("hit.mp3");
  // A reference into the application's settings, so the assignments below change the stored sort
  // order itself and not a local copy.
  int& nSortFlag = pApp->GetGameSettings().nSortFlag;
  switch (nID) {
  case IDC_SORT_LEFT:
    m_cardBoard.SortLeft(3);
    nSortFlag = SORT_LEFT;
    // The left and right buttons take turns: the one just used is hidden and the other shown.
    // Sorting by count leaves both as they are.
    HideButton(m_btnSortLeft);
    m_btnSortRight.ShowWindow(SW_SHOW);
    break;
  case IDC_SORT_RIGHT:
    m_cardBoard.SortRight(3);
    nSortFlag = SORT_RIGHT;
    HideButton(m_btnSortRight);
    m_btnSortLeft.ShowWindow(SW_SHOW);
    break;
  case IDC_SORT_COUNT:
    m_cardBoard.SortByCount(3);
    nSortFlag = SORT_BY_COUNT;
    break;
  default:
    return;
  }
  m_cardBoard.RedrawSeat(3);
}

void CTableView::OnAskLookButton()
{
  // Asking makes sense only for a looker-on, while seat 3 holds cards that are not yet face up. In
  // all other cases the press does nothing, not even a sound.
  CCardApp* pApp = App();
  if (!pApp || !pApp->IsLookOn() || m_cardBoard.CountCards(3) == 0 || m_cardBoard.IsFaceUp(3))
    return;
  PlaySoundFile("hit.mp3");
  // The button stays disabled until OnCommandTimer receives this timer, which limits how often
  // requests can be sent.
  SetTimer(TIMER_ASK_LOOK_COOLDOWN, ASK_LOOK_COOLDOWN_MS, NULL);
  m_btnAskLook.EnableWindow(FALSE);
  pApp->GetCardConnection().SendAskLookCards();
  CString strLine;
  strLine.Format(" <c=%d>请求%s给我看牌\r\n", 2906200, (LPCTSTR)pApp->GetSeatDisplayName(pApp->GetChairNo()));
  AppendChatText(strLine);
}

void CTableView::OnPhoneButton()
{
  // One flag drives the whole phone pane. The two buttons are brought into line with it and the
  // view is repainted; BuildQrImage also reads it to decide whether a new code needs drawing at
  // once.
  m_bQrShown = !m_bQrShown;
  for (CButton* pButton : {&m_btnAppPage, &m_btnPhoneClose}) {
    if (m_bQrShown)
      pButton->ShowWindow(SW_SHOW);
    else
      HideButton(*pButton);
  }
  Invalidate(FALSE);
}

void CTableView::OnAppPageButton()
{
  CGameApp* pApp = GetGameApp();
  if (!pApp)
    return;
  CWaitCursor wait;
  pApp->OpenWebPage(AppPageUrl(), FALSE);
}

void CTableView::OnPhoneCloseButton()
{
  m_bQrShown = FALSE;
  HideButton(m_btnAppPage);
  HideButton(m_btnPhoneClose);
  Invalidate(FALSE);
}

void CTableView::OnMembershipButton() { OpenMembershipPage(); }

void CTableView::OpenMembershipPage()
{
  // The same button opens and closes the page: if the window exists, this press only destroys it.
  if (m_innerWebDlg.GetSafeHwnd()) {
    m_innerWebDlg.DestroyWindow();
    return;
  }
  CGameApp* pApp = GetGameApp();
  if (!pApp || !m_innerWebDlg.Create(IDD_INNER_WEB, this))
    return;
  m_innerWebDlg.ShowAndRedraw();
  CString strUrl = pApp->AppendUserSign(JoinPath(ShopUrl(), "/buyvip.aspx"), TRUE);
  // The address is posted to the dialog's window, so the dialog must already have been created
  // when this runs.
  CWebPopupDlg::PostPageAddress(m_innerWebDlg.GetSafeHwnd(), strUrl);
}

void CTableView::OnQuickChatButton()
{
  if (!m_quickChatDlg.GetSafeHwnd())
    return;
  if (m_quickChatDlg.IsWindowVisible()) {
    m_quickChatDlg.ShowWindow(SW_HIDE);
    return;
  }
  CGameApp* pApp = GetGameApp();
  const UserRecord* pOwn = pApp ? pApp->GetSeatRecord(pApp->GetChairNo()) : nullptr;
  // Without an own seat record the phrases for gender 0 are shown.
  m_quickChatDlg.ShowPhrases(this, pOwn ? pOwn->nGender : 0);
  CRect button, popup;
  m_btnQuickChat.GetWindowRect(&button);
  m_quickChatDlg.GetWindowRect(&popup);
  // Puts the popup's bottom edge on the button's top edge and its right edge 48 pixels right of
  // the button's left edge. With the button at (600, 500) and a popup of 200 by 300, the corner
  // lands at (448, 200).
  m_quickChatDlg.SetWindowPos(NULL, button.left + 48 - popup.Width(), button.top - popup.Height(), 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTableView::OnExchangeButton()
{
  if (m_pExchangeDlg) {
    // Visibility has to be read before the window is hidden and destroyed below. A visible dialog
    // means this press was meant to close it; a hidden or already destroyed one is discarded and a
    // new one opened.
    BOOL bWasVisible = m_pExchangeDlg->GetSafeHwnd() && m_pExchangeDlg->IsWindowVisible();
    if (m_pExchangeDlg->GetSafeHwnd()) {
      m_pExchangeDlg->ShowWindow(SW_HIDE);
      m_pExchangeDlg->DestroyWindow();
    }
    // The view owns this heap object and deletes it itself, after its window is gone. The pointer
    // is then cleared so that it is never used or deleted twice.
    delete m_pExchangeDlg;
    m_pExchangeDlg = nullptr;
    if (bWasVisible)
      return;
  }
  CGameApp* pApp = GetGameApp();
  if (!pApp)
    return;
  m_pExchangeDlg = new CExchActDlg(this);
  if (!m_pExchangeDlg->Create(IDD_EXCH_ACT, NULL)) {
    // A failed creation leaves the pointer null, so the next press starts afresh.
    delete m_pExchangeDlg;
    m_pExchangeDlg = nullptr;
    return;
  }
  m_pExchangeDlg->ShowAndRedraw();
  CString strQuery;
  strQuery.Format("activityGuid=%s&gameid=%d", (LPCTSTR)MallGuid(), pApp->GetGameId());
  CString strUrl = pApp->AppendUserSign(AppendUrlQuery(JoinPath(MallUrl(), "/pc/mall"), strQuery), TRUE);
  CWebPopupDlg::PostPageAddress(m_pExchangeDlg->GetSafeHwnd(), strUrl);
}

BOOL CTableView::SendQuickPhrase(int nPhrase)
{
  CGameApp* pApp = GetGameApp();
  const char* pszPhrase = GetQuickPhrase(nPhrase);
  if (!pApp || !pszPhrase || pApp->IsLookOn())
    return FALSE;
  int nOwnSeat = 3;
  // While the player's own bubble is up no further phrase is accepted, so the bubble's lifetime
  // also spaces out quick phrases.
  if (m_bBubbleShown[nOwnSeat])
    return FALSE;
  CGameConnection* pConnection = pApp->GetConnection();
  if (pConnection)
    pConnection->SendRoomChat(pszPhrase);
  // TRUE tells the caller that the phrase passed the checks above. It does not confirm delivery.
  return TRUE;
}

// ---- Timers -------------------------------------------------------------------------------

BOOL CTableView::OnCommandTimer(UINT nIDEvent)
{
  switch (nIDEvent) {
  case TIMER_ASK_LOOK_COOLDOWN:
    KillTimer(TIMER_ASK_LOOK_COOLDOWN);
    if (m_btnAskLook.GetSafeHwnd())
      m_btnAskLook.EnableWindow(TRUE);
    return TRUE;
  // Each seat has its own timer, TIMER_BUBBLE plus the seat number. The four ids must stay
  // consecutive and free of other timers.
  case TIMER_BUBBLE:
  case TIMER_BUBBLE + 1:
  case TIMER_BUBBLE + 2:
  case TIMER_BUBBLE + 3: {
    int nSeat = int(nIDEvent) - TIMER_BUBBLE;
    KillTimer(nIDEvent);
    // The rectangle is taken before the flag and text are cleared, so the repaint covers the area
    // the bubble had while shown.
    CRect rect = GetBubbleRect(nSeat);
    m_bBubbleShown[nSeat] = FALSE;
    m_strBubbleText[nSeat].Empty();
    RepaintRect(rect);
    return TRUE;
  }
  // This timer is not killed here: it keeps advancing the frame until SetWaitAnimation stops it.
  case TIMER_WAIT_ANIM:
    m_nWaitFrame++;
    RepaintRect(GetWaitRect());
    return TRUE;
  case TIMER_VOUCHER_ANIM:
    // A one-shot timer, set again for each stage because the delays differ. From -1 the ticks lead
    // to stages 0, 1, 2 and 3 at the step delay, stage 4 is held for VOUCHER_HOLD_MS, and reaching
    // VOUCHER_STAGES puts the stage back to -1.
    KillTimer(TIMER_VOUCHER_ANIM);
    m_nVoucherStage++;
    RepaintRect(GetVoucherRect());
    if (m_nVoucherStage == 4)
      SetTimer(TIMER_VOUCHER_ANIM, VOUCHER_HOLD_MS, NULL);
    else if (m_nVoucherStage < VOUCHER_STAGES)
      SetTimer(TIMER_VOUCHER_ANIM, VOUCHER_STEP_MS, NULL);
    else
      m_nVoucherStage = -1;
    return TRUE;
  default:
    return FALSE;
  }
}

// ---- Animations ---------------------------------------------------------------------------

void CTableView::SetWaitAnimation(BOOL bOn)
{
  m_bWaitAnim = bOn;
  // Killed in both cases, so switching on an animation that is already running restarts it from
  // frame 0 with a full interval.
  KillTimer(TIMER_WAIT_ANIM);
  m_nWaitTimer = 0;
  if (bOn) {
    m_nWaitFrame = 0;
    m_nWaitTimer = SetTimer(TIMER_WAIT_ANIM, WAIT_ANIM_MS, NULL);
  }
  RepaintRect(GetWaitRect());
}

void CTableView::ShowPassTip(BOOL bOn)
{
  m_bPassTip = bOn;
  RepaintRect(GetPassTipRect());
}

void CTableView::StartVoucherAnimation(const void* pData, int nLength)
{
  // The reads are not checked one by one. A message that is too short shows up in the single test
  // of r below, and neither value is used before that test.
  plat::Reader r(pData, nLength);
  int nUserID = r.i32();
  r.seek(16);
  int nCount = r.i32();
  CGameApp* pApp = GetGameApp();
  // Messages about another user's vouchers are ignored.
  if (!r || !pApp || nUserID != pApp->GetUserId())
    return;
  PlaySoundFile("reward.mp3");
  m_nVoucherCount = nCount;
  SetTimer(TIMER_VOUCHER_ANIM, VOUCHER_STEP_MS, NULL);
}

// Writes the numbers of the matching phrases to pnOut, at most nMax of them, and returns how many.
// Several can match when one phrase begins with another. A gender other than 1 searches the
// phrases of gender 0.
int CTableView::MatchPhrases(int nGender, LPCTSTR pszLine, int* pnOut, int nMax)
{
  if (!pszLine || !pnOut)
    return 0;
  int nFirst = FirstQuickPhrase(nGender == 1 ? 1 : 0), n = 0;
  for (int i = nFirst; i < nFirst + QUICK_PHRASES_PER_GENDER && n < nMax; i++) {
    const char* pszPhrase = GetQuickPhrase(i);
    // The whole phrase must begin the line: an empty or short line matches nothing.
    if (pszPhrase && *pszPhrase && std::strncmp(pszLine, pszPhrase, std::strlen(pszPhrase)) == 0)
      pnOut[n++] = i;
  }
  return n;
}

void CTableView::ShowChatBubble(int nUserID, LPCTSTR pszText)
{
  CGameApp* pApp = GetGameApp();
  // Nothing a looker-on says makes a sound or a bubble, and neither does a line starting with this
  // tag.
  if (!pApp || !pszText || pApp->IsLookOnUser(nUserID) || std::strncmp(pszText, "<><z=", 5) == 0)
    return;
  const UserRecord* pSender = pApp->FindUserRecord(nUserID);
  int nGender = pSender ? pSender->nGender : 0;
  // Room for every phrase of one gender, which is the most MatchPhrases can find in its search.
  int matches[QUICK_PHRASES_PER_GENDER];
  int nMatches = MatchPhrases(nGender, pszText, matches, QUICK_PHRASES_PER_GENDER);
  for (int i = 0; i < nMatches; i++) {
    char szName[64];
    snprintf(szName, sizeof szName, "chatsound\\group_%d\\%d.mp3", pApp->GetEnterInfo().nHallId, matches[i]);
    // A recording for the hall comes before the general one. For hall 7 and phrase 12,
    // "chatsound\group_7\12.mp3" is tried first, then "chatsound\12.mp3".
    if (!SoundFileExists(szName))
      snprintf(szName, sizeof szName, "chatsound\\%d.mp3", matches[i]);
    PlaySoundFile(szName);
  }
  // Removing tags cannot lengthen the text, so the original length plus the terminator is room
  // enough.
  std::vector<char> stripped(std::strlen(pszText) + 1);
  if (!CChatView::StripResetTags(pszText, stripped.data(), stripped.size()) || !pSender)
    return;
  CString strText(stripped.data());
  int nSeat = CTableElement::ChairToSeat(pSender->nChair);
  if (nSeat < 0)
    return;
  // A new line replaces the one on show. Restarting the timer gives it the full BUBBLE_MS and
  // keeps the old timer from cutting it short.
  KillTimer(TIMER_BUBBLE + nSeat);
  m_bBubbleShown[nSeat] = TRUE;
  m_strBubbleText[nSeat] = strText;
  SetTimer(TIMER_BUBBLE + nSeat, BUBBLE_MS, NULL);
  RepaintRect(GetBubbleRect(nSeat));
}

void CTableView::ShowRoomChatBubble(int nUserID, LPCTSTR pszLine)
{
  if (!pszLine)
    return;
  // Whatever precedes the first '>' is dropped as a prefix; a line without one is passed on from
  // its start.
  const char* pszText = std::strchr(pszLine, '>');
  pszText = pszText ? pszText + 1 : pszLine;
  if (std::strlen(pszText) > 2 && pszText[0] == '#' && pszText[1] != '#') {
    const char* pszHash = std::strchr(pszLine, '#');
    pszText = pszHash + 1;
  }
  ShowChatBubble(nUserID, pszText);
}

// ---- Sounds and voices --------------------------------------------------------------------

void CTableView::PlaySoundFile(LPCTSTR pszName)
{
  CCardApp* pApp = App();
  // The general mute is tested here, and voices reach this method through PlayVoice, so they obey
  // it too.
  if (!pApp || !pszName || pApp->GetGameSettings().nSilence)
    return;
  CString strFolder = SkinFolder();
  if (strFolder.IsEmpty())
    return;
  // The name is appended directly, so the skin folder must end with a separator.
  m_soundPlayer.Play(strFolder + pszName);
}

BOOL CTableView::SoundFileExists(LPCTSTR pszName)
{
  CString strFolder = SkinFolder();
  if (strFolder.IsEmpty() || !pszName)
    return FALSE;
  return ::GetFileAttributesA(strFolder + pszName) != INVALID_FILE_ATTRIBUTES;
}

// The gender picks the folder: "guo" for gender 1 becomes "CardSound\FemaleSound\female_guo.mp3",
// for gender 0 "CardSound\MaleSound\guo.mp3". Any other value stays in "CardSound\", which is how
// the effects are played with -1.
void CTableView::PlayVoice(LPCTSTR pszName, int nGender)
{
  CString strName = "CardSound\\";
  if (nGender == 1)
    strName += "FemaleSound\\female_";
  else if (nGender == 0)
    strName += "MaleSound\\";
  strName += pszName;
  strName += ".mp3";
  PlaySoundFile(strName);
}

int CTableView::ChairGender(int nChair)
{
  CGameApp* pApp = GetGameApp();
  const UserRecord* pRecord = pApp && nChair >= 0 && nChair < 4 ? pApp->GetSeatRecord(nChair) : nullptr;
  // An invalid chair or one without a record gives -1, which PlayVoice turns into a file name
  // without a gender folder.
  return pRecord ? pRecord->nGender : -1;
}

// Returns a file name without folder or extension, or an empty string when the group has no voice.
// The card count matters only for joker bombs, the random number only for the other bombs.
CString CTableView::GroupVoiceName(int nType, int nKeyRank, int nCards, int nRandom)
{
  static const char* const kHigh[] = {"J", "Q", "K", "A", "2"};  // key ranks 9 to 13
  CString name;
  int k = nKeyRank;
  switch (nType) {
  case CG_SINGLE:
  case CG_PAIR:
  case CG_TRIPLE: {
    int nTimes = nType == CG_SINGLE ? 1 : nType == CG_PAIR ? 2 : 3;
    CString one;
    // Ranks 1 to 8 are spoken as 3 to 10 and the name is repeated once per card: a triple of rank
    // 1 gives "333", a pair of rank 9 "JJ". Ranks 15 and 16 have names of their own for singles
    // and pairs; a rank outside these cases gives no voice.
    if (k >= 1 && k <= 8)
      one.Format("%d", k + 2);
    else if (k >= 9 && k <= 13)
      one = kHigh[k - 9];
    else if ((k == 15 || k == 16) && nType != CG_TRIPLE)
      return CString(nType == CG_SINGLE ? (k == 15 ? "joker_xiao" : "joker_da")
                                        : (k == 15 ? "joker_xiaodui" : "joker_dadui"));
    else
      return name;
    for (int i = 0; i < nTimes; i++)
      name += one;
    return name;
  }
  case CG_STRAIGHT:
    return "shunzi";
  case CG_PAIR_STRAIGHT:
    return "liandui";
  case CG_TRIPLE_STRAIGHT:
    return "feiji";
  case CG_BOMB:
  case CG_BOMB_STRAIGHT:
    return nRandom ? "Boom2" : "Boom";
  case CG_JOKER_BOMB:
    return nCards == 4 ? "tianwangzha" : "wangzha";
  default:
    return name;
  }
}

// Picks the sounds for one throw without playing them. At most two voices and two effects are
// added, so both arrays in ThrowSounds need room for two. The effect for the group's type is added
// whether or not card voices are silenced.
CTableView::ThrowSounds CTableView::ChooseThrowSounds(BOOL bSilenceForCard, int nLeft, BOOL* pbTenSeen, int nCards,
                                                      int nBeat, const CardGroup& group, BOOL bWasLead,
                                                      CRandomSource* pRandom)
{
  ThrowSounds sounds;
  int N = group.nType;
  BOOL bBomb = CPartnerTableLogic::IsBombType(N);
  if (!bSilenceForCard) {
    // Zero cards left is excluded, so a final throw still gets its sounds. The flag is touched
    // only when voices are on; a throw made with them silenced does not use up the one-time case.
    if (nLeft >= 1 && nLeft <= 10 && pbTenSeen && !*pbTenSeen) {
      *pbTenSeen = TRUE;
      return sounds;  // the first throw at ten cards or fewer is silent
    }
    // Played ahead of the normal voice when the hand is emptied by seven or more cards that are
    // not a bomb.
    if (nLeft == 0 && nCards >= 7 && !bBomb)
      sounds.voices[sounds.nVoices++] = "taopai";
    CString strVoice;
    // On a lead, or against a single, pair or triple, the cards themselves are named. This is
    // tested first, so a pair beating a pair is announced by rank and not with one of the general
    // phrases below.
    if (nBeat == 0 || nBeat == CG_SINGLE || nBeat == CG_PAIR || nBeat == CG_TRIPLE) {
      strVoice = GroupVoiceName(N, group.nKeyRank, nCards, RandomBelow(2, pRandom));
    } else if (bBomb) {
      // Only a bomb thrown on a bomb gets one of "boomya0" to "boomya3". A bomb on a straight is
      // named "Boom" or "Boom2".
      if (CPartnerTableLogic::IsBombType(nBeat) && !bWasLead)
        strVoice.Format("boomya%d", RandomBelow(4, pRandom));
      else
        strVoice = GroupVoiceName(N, group.nKeyRank, nCards, RandomBelow(2, pRandom));
    } else if (nBeat == N && !bWasLead) {
      // The last name stands twice, so it is drawn about half the time and the other two a quarter
      // each.
      static const char* const kBeats[4] = {"dashang", "guanshang", "daniyidian", "daniyidian"};
      strVoice = kBeats[RandomBelow(4, pRandom)];
    } else {
      strVoice = GroupVoiceName(N, group.nKeyRank, nCards, RandomBelow(2, pRandom));
    }
    if (!strVoice.IsEmpty())
      sounds.voices[sounds.nVoices++] = strVoice;
  } else {
    sounds.effects[sounds.nEffects++] = "throw";
  }
  const char* pszEffect = nullptr;
  switch (N) {
  case CG_STRAIGHT:
    pszEffect = "Snd_abtsingle";
    break;
  case CG_PAIR_STRAIGHT:
    pszEffect = "Snd_abtcouple";
    break;
  case CG_TRIPLE_STRAIGHT:
    pszEffect = "Snd_feiji";
    break;
  case CG_BOMB:
    // Size decides the effect: four cards small, five middle, any other count big.
    pszEffect = nCards == 4 ? "Snd_bombsmall" : nCards == 5 ? "Snd_bombmiddle" : "Snd_bombbig";
    break;
  case CG_BOMB_STRAIGHT:
    pszEffect = "Snd_bombbig";
    break;
  case CG_JOKER_BOMB:
    pszEffect = nCards == 4 ? "Snd_bombbig" : "Snd_bombmiddle";
    break;
  default:
    break;
  }
  if (pszEffect)
    sounds.effects[sounds.nEffects++] = pszEffect;
  return sounds;
}

void CTableView::PlayThrowVoice(int nChair, const int* pIDs, BOOL bWasLead)
{
  CCardApp* pApp = App();
  int nSeat = CTableElement::ChairToSeat(nChair);
  if (!pApp || !pIDs || nSeat < 0)
    return;
  int ids[CARD_SLOTS];
  int nCards = 0;
  for (int i = 0; i < CARD_SLOTS; i++) {
    ids[i] = pIDs[i];
    // Negative ids mark empty slots, so only the others count as cards.
    nCards += pIDs[i] >= 0 ? 1 : 0;
  }
  CPartnerTableLogic logic;
  // The wild-card rule is chosen before classifying, since it belongs to the logic object that
  // ClassifyGroup works with.
  logic.SelectWildRule();
  CardGroup group = {};
  logic.ClassifyGroup(CARD_SLOTS, ids, &group);
  BOOL bTenSeen = m_cardBoard.IsTenCardsSeen(nSeat);
  // The hand count must be what remains after the throw, because ChooseThrowSounds takes 0 to mean
  // that the player has gone out.
  ThrowSounds sounds = ChooseThrowSounds(pApp->GetGameSettings().nSilenceForCard, m_cardBoard.CountCards(nSeat),
                                         &bTenSeen, nCards, m_cardBoard.GetTypeToBeat(), group, bWasLead, nullptr);
  // ChooseThrowSounds changes only the local flag; it is copied back here so that the seat's next
  // throw is heard.
  if (bTenSeen)
    m_cardBoard.SetTenCardsSeen(nSeat);
  int nGender = ChairGender(nChair);
  for (int i = 0; i < sounds.nVoices; i++)
    PlayVoice(sounds.voices[i], nGender);
  for (int i = 0; i < sounds.nEffects; i++)
    PlayVoice(sounds.effects[i], -1);
}

void CTableView::PlayPassVoice(int nChair)
{
  CCardApp* pApp = App();
  if (!pApp)
    return;
  // With card voices silenced, one sound without gender replaces the three spoken variants.
  if (pApp->GetGameSettings().nSilenceForCard) {
    PlayVoice("pass", -1);
    return;
  }
  static const char* const kPasses[3] = {"yaobuqi", "guo", "buyao"};
  PlayVoice(kPasses[RandomBelow(3)], ChairGender(nChair));
}

// ---- QR code ------------------------------------------------------------------------------

BOOL CTableView::BuildQrImage(LPCTSTR pszText)
{
  if (!pszText)
    return FALSE;
  // Version 0 lets the library choose the smallest code that fits the text, at the lowest error
  // correction level, as 8-bit data with case kept. It returns null on failure, for example when
  // the text is too long.
  QRcode* pCode = QRcode_encodeString(pszText, 0, QR_ECLEVEL_L, QR_MODE_8, 1);
  if (!pCode)
    return FALSE;
  int w = pCode->width, nSide = w * QR_MODULE_PIXELS;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = nSide;
  info.bmiHeader.biHeight = -nSide;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // Bitmap rows must fill whole groups of four bytes: a side of 63 pixels needs 189 bytes and is
  // rounded up to 192.
  int nStride = (nSide * 3 + 3) & ~3;
  // The image starts all white, so the loops only have to paint the dark modules.
  std::vector<BYTE> pixels(size_t(nStride) * nSide, 0xFF);
  for (int my = 0; my < w; my++)
    for (int mx = 0; mx < w; mx++) {
      // The library stores one byte per module, and its lowest bit says whether the module is
      // dark.
      if (!(pCode->data[my * w + mx] & 1))
        continue;
      for (int y = my * QR_MODULE_PIXELS; y < (my + 1) * QR_MODULE_PIXELS; y++)
        std::memset(&pixels[size_t(y) * nStride + size_t(mx) * QR_MODULE_PIXELS * 3], 0, QR_MODULE_PIXELS * 3);
    }
  // Released as soon as the pixels are drawn, so the early return below does not leak it.
  QRcode_free(pCode);
  CClientDC screen(nullptr);
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&screen, nSide, nSide))
    return FALSE;
  ::SetDIBits(screen.GetSafeHdc(), (HBITMAP)bitmap.GetSafeHandle(), 0, nSide, pixels.data(), &info, DIB_RGB_COLORS);
  // The local bitmap is deleted when this method returns, so m_qrImage must not depend on the
  // handle afterwards.
  BOOL bOk = m_qrImage.CreateFromHBITMAP((HBITMAP)bitmap.GetSafeHandle());
  if (m_bQrShown)
    RepaintRect(GetQrRect());
  return bOk;
}

void CTableView::OnTableEvent(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  int nShow = r.i32();
  // The length test keeps nLength - 32 positive for the code below: a message of 33 bytes can
  // carry one character of text.
  if (!r || nShow <= 0 || nLength <= 32)
    return;
  // The text runs from +32 to its terminator, within what was received.
  const char* pszText = static_cast<const char*>(pData) + 32;
  CString strText(pszText, (int)strnlen(pszText, size_t(nLength - 32)));
  if (m_btnPhone.GetSafeHwnd())
    m_btnPhone.ShowWindow(SW_SHOW);
  BuildQrImage(strText);
}

// ---- Welfare and silver -------------------------------------------------------------------

BOOL CTableView::CheckWelfare()
{
  CCardApp* pApp = App();
  // Cleared first, so every early return leaves the player marked as not due.
  m_bWelfareDue = FALSE;
  if (!pApp)
    return 0;
  CString strIni = pApp->GetGameIniPath();
  auto read = [&](const char* key, int nDefault) {
    return (int)::GetPrivateProfileIntA("Welfare", key, nDefault, strIni);
  };
  long long now = (long long)::time(nullptr);
  // A missing user entry reads as -1, so an empty cache is not taken for this player's.
  int nCachedUser = read("UserID", -1), nRecordTime = read("RecordTime", 0);
  AllowanceConfig config = {};
  // The cached settings serve one user for one hour after their record time. With a record time of
  // 1000 they are still used at 4600 and fetched again at 4601. A record time in the future is
  // refused as well.
  if (nCachedUser == pApp->GetUserId() && nRecordTime != 0 && now >= nRecordTime &&
      now <= (long long)nRecordTime + 3600) {
    config.nRecordTime = nRecordTime;
    config.nActivityID = read("ActivityID", 0);
    config.nBeginTime = read("BeginTime", 0);
    config.nEndTime = read("EndTime", 0);
    config.nWelfareLine = read("WelfareLine", 0);
    config.nStatus = read("Status", 0);
    config.nDailyLimit = read("DailyLimitNum", 0);
    config.nSendLine = read("SendLine", 0);
  } else {
    AllowanceConfig* pFetched = pApp->QueryAllowanceConfig();
    if (!pFetched)
      return 0;
    config = *pFetched;
    // The caller owns the fetched settings, so they are copied and then freed.
    free(pFetched);
    auto write = [&](const char* key, int nValue) {
      char szValue[16];
      snprintf(szValue, sizeof szValue, "%d", nValue);
      ::WritePrivateProfileStringA("Welfare", key, szValue, strIni);
    };
    write("UserID", pApp->GetUserId());
    write("RecordTime", config.nRecordTime);
    write("ActivityID", config.nActivityID);
    write("BeginTime", config.nBeginTime);
    write("EndTime", config.nEndTime);
    write("WelfareLine", config.nWelfareLine);
    write("Status", config.nStatus);
    write("DailyLimitNum", config.nDailyLimit);
    write("SendLine", config.nSendLine);
  }
  m_nDailyLimit = config.nDailyLimit;
  m_nSendLine = config.nSendLine;
  m_nWelfareLine = config.nWelfareLine;
  m_nActivityID = config.nActivityID;
  const UserRecord* pOwn = pApp->GetSeatRecord(pApp->GetChairNo());
  int nSilver = pOwn ? pOwn->nSilver : 0;
  // These tests need only local data and come before the safe box is queried, which spares the
  // request when the answer is already no.
  if (config.nActivityID <= 0 || now < config.nBeginTime || now > config.nEndTime || config.nStatus == 2 ||
      nSilver > config.nWelfareLine)
    return 0;
  CString strError;
  SafeBoxInfo box = {};
  if (!pApp->GetConnection() || !pApp->GetConnection()->OpenSafeBox(strError, &box))
    return 0;
  // Kept for OnLowSilver, which uses it to judge whether the box could cover a shortage.
  m_nSafeBoxSilver = box.nSafeBoxSilver;
  // Hand and box count together, and the sum must be below the line. With a line of 2000 and 500
  // in hand, a box of 1000 makes the player due, a box of 1500 does not. The wider type keeps the
  // sum from overflowing.
  if ((long long)m_nSafeBoxSilver + nSilver < config.nWelfareLine) {
    m_bWelfareDue = TRUE;
    return 1;
  }
  return 0;
}

// The start time-out is for a player who does nothing: while a dialog we opened at the start
// is up the start button cannot be pressed, so it is held and given its whole time afresh after.
INT_PTR CTableView::DoModalWithoutStartTimeout(CDialog& dlg)
{
  // Must be read before the timer is stopped, or the restart below would never happen.
  BOOL bTiming = IsStartTimeoutRunning();
  StopStartTimeout();
  INT_PTR nResult = dlg.DoModal();
  CWnd* pStart = GetDlgItem(IDC_START);
  // The table can change while the dialog is up, so the time-out restarts only if the session
  // still runs and the start button is still visible.
  if (bTiming && !m_bSessionEnded && pStart && pStart->IsWindowVisible())
    StartStartTimeout();
  return nResult;
}

// Tries three answers in turn: taking silver from the safe box, the welfare dialog, and last a
// notice with a countdown. If the box cannot be opened, the next answer is tried.
void CTableView::OnLowSilver(int a, int b)
{
  CCardApp* pApp = App();
  if (!pApp)
    return;
  int c = m_nSafeBoxSilver;
  // With a = 300, b = 1000 and c = 800 the sum 1100 exceeds 1000, so the box is opened and 700 is
  // preset as the amount. With c = 700 the sum only equals b and the box is skipped. A negative c
  // rules it out too.
  if (c >= 0 && (long long)b < (long long)a + c) {
    ShowWaitText("正在打开保险箱，请稍等......", TRUE);
    CString strError;
    SafeBoxInfo box = {};
    BOOL bOpened = pApp->GetConnection() && pApp->GetConnection()->OpenSafeBox(strError, &box);
    ShowWaitText("正在打开保险箱，请稍等......", FALSE);
    if (bOpened) {
      CSafeBoxTakeDlg take(this);
      take.SetSafeBoxValue(box.nSafeBoxValue);
      take.SetGameId(pApp->GetGameId());
      take.SetPresetAmount(b - a);
      take.SetGameName(pApp->GetRoomName());
      DoModalWithoutStartTimeout(take);
      // Ends here whatever the player did in the dialog, so cancelling it does not bring up the
      // next answer.
      return;
    }
  }
  if (m_bWelfareDue) {
    CDailySilverDlg daily(this, m_nDailyLimit, m_nActivityID, m_nWelfareLine, m_nSendLine);
    DoModalWithoutStartTimeout(daily);
    return;
  }
  ShowCountdownBoxModeless("您的银子不足，明天系统将赠送大量银子。\r\n不想等待？立刻充值，马上游戏！", "确定", "取消",
                           10, 48, 0, 0, FALSE, TRUE);
}
