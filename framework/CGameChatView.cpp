/*
 * Runs the chat pane of the game window: a rich text box for the lines, with an input box and a
 * face button below it. Lines are built as markup and go through AppendLine and the
 * WM_GAME_CHAT_APPEND message to OnChatAppend, which hands them to the box. Typed text and faces
 * go out over the app's connection, and both share one minimum interval kept in m_dwLastSendTime.
 * The notification methods read server blocks at fixed offsets through NotifyData and take user
 * names from the app's records, so those records must be up to date when a line is written.
 */
#include "framework/CGameChatView.h"

#include <cstdio>
#include <cstring>

#include "afx/CStdioFile.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "framework/FrameworkUtil.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "plat/reader.h"
#include "win/richedit.h"

// Gives the class run-time type information without creation by class name, which would need a
// constructor without arguments.
IMPLEMENT_DYNAMIC(CGameChatView, CGameFormView)

BEGIN_MESSAGE_MAP(CGameChatView, CGameFormView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnFaceButton)
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
  ON_MESSAGE(WM_GAME_CHAT_CLEAR, OnChatClear)
  ON_MESSAGE(WM_GAME_CHAT_APPEND, OnChatAppend)
  ON_MESSAGE(WM_GAME_CHAT_SETINPUT, OnChatSetInput)
  ON_MESSAGE(WM_GAME_FACE_CHOSEN, OnFaceChosen)
  ON_MESSAGE(WM_GAME_CHAT_LINK, OnChatLink)
END_MESSAGE_MAP()

namespace {

// Colours of the lines, as decimal COLORREFs in the markup.
constexpr int kChatTextColor = 8421440;
constexpr int kLookOnColor = 2906200;
// A COLORREF keeps red in its lowest byte, so 255 is pure red, while 32768, which is 128 * 256, is
// a medium green.
constexpr int kTableColor = 255;
constexpr int kCallColor = 32768;
constexpr int kSkillColor = 15114240;
constexpr int kWelcomeColor = 10715996;

// A notification block read at fixed offsets: a block shorter than what a line needs is
// refused as a whole, and texts stop at the block's end.
class NotifyData {
public:
  // With a null pointer the length counts as 0 whatever was passed, so has() fails for every read
  // that follows.
  NotifyData(const void* pData, int nLength) : m_reader(pData, nLength), m_nLength(pData ? nLength : 0) {}
  bool has(int nBytes) const { return nBytes >= 0 && m_nLength >= nBytes; }
  // A number outside the block reads as 0, which looks like a real 0; callers therefore test has()
  // for their last fixed field first.
  int i32(int offset) { return has(offset + 4) ? m_reader.i32_at((size_t)offset) : 0; }
  // The zero-terminated text at the offset, at most its field (to the block's end when 0).
  CString text(int offset, int field = 0)
  {
    // At least one byte must exist at the offset; otherwise the length computed below would be
    // zero or negative.
    if (!has(offset + 1))
      return CString();
    size_t n = (size_t)(m_nLength - offset);
    // The smaller of field and remaining block wins: at offset 48 of a 60-byte block, a field of
    // 200 is cut to 12 bytes.
    if (field > 0 && (size_t)field < n)
      n = (size_t)field;
    CString out;
    // One byte more than the text for the terminator; ReleaseBuffer then finds the real length by
    // that terminator, so it must come before the string is used.
    char* buf = out.GetBuffer((int)n + 1);
    plat::Reader::copy_text(m_reader.data() + offset, n, buf, n + 1);
    out.ReleaseBuffer();
    return out;
  }

private:
  plat::Reader m_reader;
  int m_nLength;
};

}  // namespace

CGameChatView::CGameChatView(UINT nIDTemplate) : CGameFormView(nIDTemplate) {}

CGameChatView::~CGameChatView()
{
  m_chatFont.DeleteObject();
  // The handle is null for windows that were never made, such as the picker, which is created on
  // first use.
  if (m_facePicker.m_hWnd)
    m_facePicker.DestroyWindow();
  if (m_faceButton.m_hWnd)
    m_faceButton.DestroyWindow();
  if (m_inputBox.m_hWnd)
    m_inputBox.DestroyWindow();
  if (m_chatBox.m_hWnd)
    m_chatBox.DestroyWindow();
}

void CGameChatView::DoDataExchange(CDataExchange* pDX)
{
  CGameFormView::DoDataExchange(pDX);
  // The chat box comes from the dialog template and is bound to m_chatBox here; until this has run
  // its m_hWnd is null, which the other methods test for.
  DDX_Control(pDX, m_nChatBoxId, m_chatBox);
}

int CGameChatView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CGameFormView::OnCreate(lpCreateStruct) == -1)
    return -1;
  return 0;
}

// Creates the font, button and input box, then sets them up. The font must exist before the
// SetFont calls, and the windows before LayOut can place them.
void CGameChatView::OnInitialUpdate()
{
  CGameFormView::OnInitialUpdate();
  // A zero extent keeps the form from showing scroll bars of its own; the chat box scrolls by
  // itself.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  CreateChatFont();
  CreateFaceButton();
  CreateInputBox();
  m_facePicker.SetTarget(this);
  if (m_chatBox.m_hWnd) {
    m_chatBox.SetReadOnly(TRUE);
    // The height is in twips, twenty to a point, so 300 allows letters of up to 15 points.
    // ShowNotifyText returns to this value.
    m_chatBox.SetMaxFontHeight(300);
    m_chatBox.SetDefaultFont();
    m_chatBox.EnableLinks(FALSE);
  }
  if (m_inputBox.m_hWnd) {
    m_inputBox.SetFont(&m_chatFont);
    m_inputBox.SetFocus();
  }
  if (m_faceButton.m_hWnd)
    m_faceButton.SetFont(&m_chatFont);
  // The folder ends in a backslash because SetFaceDir also hands it to the chat box as a prefix
  // for file names.
  CString folder;
  folder.Format("%sShare\\Image\\face\\", (LPCTSTR)GetHallDir());
  SetFaceDir(folder);
}

void CGameChatView::CreateChatFont()
{
  LOGFONT lf = {};
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  // Releases a font from an earlier call, since CreateFontIndirect needs an object with nothing
  // attached.
  m_chatFont.DeleteObject();
  m_chatFont.CreateFontIndirect(&lf);
}

// The height of 200 takes in the dropped-down list; the closed box has its own smaller height,
// which LayOut measures.
void CGameChatView::CreateInputBox()
{
  // Child, vertical scroll bar, no integral height, automatic horizontal scroll, drop-down;
  // shown when the game is entered.
  m_inputBox.Create(0x40200442, CRect(0, 0, 0, 200), this, IDC_CHAT_INPUT);
}

// Created without a size; LayOut gives it its place.
void CGameChatView::CreateFaceButton()
{
  m_faceButton.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_CHAT_FACE);
}

void CGameChatView::SetFaceButtonIcon(UINT nIconId) { m_faceButton.LoadIconPair((int)nIconId, 0); }

void CGameChatView::SetFaceDir(LPCTSTR pszFolder)
{
  CString folder = pszFolder ? pszFolder : "";  // the text may be one of the two being replaced
  m_facePicker.SetFaceDir(folder);
  m_chatBox.SetEmoticonPrefix(folder);
}

void CGameChatView::SetMaxFontSize(int nTwips) { m_chatBox.SetMaxFontHeight(nTwips); }

void CGameChatView::EnableLinks(BOOL bEnable)
{
  m_chatBox.EnableLinks(bEnable);
  if (m_chatBox.m_hWnd) {
    // The control sends EN_LINK only with this bit in its event mask, and OnNotify depends on it.
    // The bit is added to the others and stays set when links are turned off again.
    m_chatBox.SetEventMask(m_chatBox.GetEventMask() | ENM_LINK);
    m_chatBox.SetAutoUrlDetect(bEnable);
  }
}

void CGameChatView::ShowFaceButton(BOOL bShow)
{
  // The flag is stored even without a window, so the first layout after creation respects it.
  m_bShowFaceButton = bShow;
  if (m_hWnd) {
    CRect rc;
    GetClientRect(&rc);
    LayOut(rc.Width(), rc.Height());
  }
}

// Adds the file's lines to the input box's drop-down list. A null path or a file that can't be
// opened leaves the list as it is.
void CGameChatView::LoadInputHistory(LPCTSTR pszPath)
{
  CStdioFile file;
  if (!pszPath || !file.Open(pszPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeText))
    return;
  char line[1024];
  // ReadString stops at the buffer's size, so a line of 1024 characters or more arrives in pieces
  // and becomes several entries.
  while (file.ReadString(line, sizeof line)) {
    line[strcspn(line, "\r\n")] = 0;
    TrimSpaces(line);
    if (m_inputBox.m_hWnd)
      m_inputBox.AddString(line);
  }
}

// ---- Layout and painting ----------------------------------------------------------------------

void CGameChatView::OnSize(UINT nType, int cx, int cy)
{
  CGameFormView::OnSize(nType, cx, cy);
  // Size messages can arrive before the child windows exist; LayOut returns early in that case.
  LayOut(cx, cy);
}

void CGameChatView::LayOut(int cx, int cy)
{
  if (cx == 0 || cy == 0 || !m_inputBox.m_hWnd || !m_chatBox.m_hWnd || !m_faceButton.m_hWnd)
    return;
  CRect input;
  m_inputBox.GetWindowRect(&input);
  // The input box's height serves as the height of the bottom row and as the width of the square
  // face button; 20 stands in if it measures zero.
  int i = input.Height() ? input.Height() : 20;
  // With a pane of 300 by 200 and a row of 20, the chat box gets 300 by 180, the input box a width
  // of 280, and the button starts at x = 280.
  m_chatBox.MoveWindow(0, 0, cx, cy - i);
  if (m_bShowFaceButton) {
    m_inputBox.MoveWindow(0, cy - i, cx - i, i);
    m_faceButton.MoveWindow(cx - i, cy - i, i, i);
  } else {
    m_inputBox.MoveWindow(0, cy - i, cx, i);
    // The button is put away by a zero size at the corner, so it remains a valid window and the
    // check at the top still passes.
    m_faceButton.MoveWindow(cx, cy, 0, 0);
  }
}

BOOL CGameChatView::OnEraseBkgnd(CDC* pDC)
{
  CRect rc;
  GetClientRect(&rc);
  TileBitmap(pDC, rc, NULL, 0xFFFFF0);
  // TRUE tells Windows that the background is done, so it does not erase it again.
  return TRUE;
}

// ---- Sending --------------------------------------------------------------------------------

BOOL CGameChatView::CanSendNow() const
{
  // Zero means nothing has been sent yet. The unsigned subtraction stays right when the tick count
  // wraps: from 0xFFFFFFF0 to 0x10 it gives 32 ms.
  return m_dwLastSendTime == 0 || (DWORD)(::GetTickCount() - m_dwLastSendTime) >= CHAT_SEND_INTERVAL_MS;
}

void CGameChatView::ReadInput(char (&out)[CHAT_INPUT_SIZE])
{
  // Cleared first, so without an input box the caller sees an empty text and sends nothing.
  memset(out, 0, sizeof out);
  if (!m_inputBox.m_hWnd)
    return;
  CString all;
  m_inputBox.GetWindowText(all);
  // The copy is bounded by CHAT_INPUT_LIMIT, not by the array, so that constant must not exceed
  // CHAT_INPUT_SIZE.
  plat::Reader::copy_text((LPCTSTR)all, (size_t)all.GetLength(), out, CHAT_INPUT_LIMIT);
}

void CGameChatView::OnOK() { SendChat(); }

// Sends the typed text with SendRoomChat and writes nothing to the pane itself, unlike
// SendChatEcho.
void CGameChatView::SendChat()
{
  char text[CHAT_INPUT_SIZE];
  ReadInput(text);
  // Returning here leaves the text in the input box, so the user can send it again once the
  // interval has passed.
  if (!text[0] || !CanSendNow())
    return;
  CGameApp* app = GetApp();
  CGameConnection* conn = app ? app->GetConnection() : nullptr;
  if (conn)
    conn->SendRoomChat(text);
  // Clearing, remembering the text in the list and starting the interval also happen without a
  // connection.
  m_inputBox.SetWindowText("");
  m_inputBox.AddString(text);
  m_dwLastSendTime = ::GetTickCount();
}

// Sends through SendChat and writes the user's own line at once, without waiting for the server.
void CGameChatView::SendChatEcho()
{
  char text[CHAT_INPUT_SIZE];
  ReadInput(text);
  if (!text[0] || !CanSendNow())
    return;
  CGameApp* app = GetApp();
  CGameConnection* conn = app ? app->GetConnection() : nullptr;
  if (conn)
    conn->SendChat(text);
  CString color, line;
  color.Format("<c=%d>", kChatTextColor);
  line.Format(" 我说：%s%s<>\r\n", (LPCTSTR)color, text);
  AppendLine(line);
  m_inputBox.SetWindowText("");
  m_inputBox.AddString(text);
  m_dwLastSendTime = ::GetTickCount();
}

// Shares the send interval with typed text but leaves the input box untouched, so a half-written
// message survives.
void CGameChatView::SendFace(int nFace)
{
  if (!CanSendNow())
    return;
  CString face, line;
  // The same markup is sent and shown: face 5 becomes "<><z=5>".
  face.Format("<><z=%d>", nFace);
  CGameApp* app = GetApp();
  CGameConnection* conn = app ? app->GetConnection() : nullptr;
  if (conn)
    conn->SendChat(face);
  line.Format(" 我说：%s\r\n", (LPCTSTR)face);
  AppendLine(line);
  m_dwLastSendTime = ::GetTickCount();
}

// Also runs for the IDCANCEL command. The picker is made on the first call and kept for later
// ones; the destructor removes it.
void CGameChatView::OnFaceButton()
{
  if (!m_facePicker.m_hWnd) {
    CWaitCursor wait;
    // Popup, child, border, system menu: a window of its own, owned by the pane.
    m_facePicker.CreateEx(0, AfxRegisterWndClass(0), "", 0xC0880000, CRect(0, 0, 0, 0), this, 0);
  }
  // Creation can fail, and the calls below need a window; the next click tries again.
  if (!m_facePicker.m_hWnd)
    return;
  int w = 0, h = 0;
  m_facePicker.GetPickerSize(w, h);
  CRect button;
  m_faceButton.GetWindowRect(&button);
  // Places the picker's bottom right corner on the button's top right corner, in screen
  // coordinates: a button at right 500, top 400 and a picker of 200 by 150 give 300, 250.
  m_facePicker.SetWindowPos(NULL, button.right - w, button.top - h, w, h, SWP_NOZORDER);
  m_facePicker.ShowWindow(SW_SHOW);
  m_facePicker.SetFocus();
}

LRESULT CGameChatView::OnFaceChosen(WPARAM wParam, LPARAM)
{
  // The picker was given this view as its target, and wParam carries the number of the chosen
  // face.
  SendFace((int)wParam);
  return 0;
}

// ---- Lines ----------------------------------------------------------------------------------

void CGameChatView::AppendLine(LPCTSTR pszMarkup)
{
  // SendMessage returns after the line has been added, so callers may pass the text of a local
  // string; a posted message would find it gone.
  if (m_hWnd)
    SendMessage(WM_GAME_CHAT_APPEND, (WPARAM)pszMarkup, 0);
}

LRESULT CGameChatView::OnChatAppend(WPARAM wParam, LPARAM)
{
  if (wParam && m_chatBox.m_hWnd)
    m_chatBox.AppendMarkup((LPCSTR)wParam);
  return 0;
}

LRESULT CGameChatView::OnChatSetInput(WPARAM wParam, LPARAM)
{
  // A null pointer empties the input box.
  if (m_inputBox.m_hWnd)
    m_inputBox.SetWindowText(wParam ? (LPCTSTR)wParam : "");
  return 0;
}

LRESULT CGameChatView::OnChatClear(WPARAM, LPARAM)
{
  if (m_chatBox.m_hWnd) {
    m_chatBox.SetReadOnly(FALSE);
    // From 0 to -1 selects the whole text, which the empty replacement then removes; read-only is
    // lifted for this step and set again after it.
    m_chatBox.SetSel(0, -1);
    m_chatBox.ReplaceSel("");
    m_chatBox.SetReadOnly(TRUE);
  }
  return 0;
}

// Lifts the font limit to 150 points and turns link detection on for one text. This works because
// AppendLine finishes before the settings go back, and they go back to the values from
// OnInitialUpdate, not to whatever was set before the call.
void CGameChatView::ShowNotifyText(LPCTSTR pszText)
{
  SetMaxFontSize(3000);
  EnableLinks(TRUE);
  AppendLine(pszText);
  EnableLinks(FALSE);
  SetMaxFontSize(300);
}

LRESULT CGameChatView::OnGameEntered(WPARAM, LPARAM)
{
  if (m_inputBox.m_hWnd)
    m_inputBox.ShowWindow(SW_SHOW);
  if (CGameApp* app = GetApp()) {
    CString line;
    // A player in a room with hidden tables is not told the table's number; a looker-on there
    // still is. Table numbers count from 0 inside and from 1 on screen.
    if (app->IsHiddenTableRoom() && !app->IsLookOn())
      line.Format(" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s \r\n", kWelcomeColor, (LPCTSTR)app->GetAreaName(),
                  (LPCTSTR)app->GetPlaceName());
    else
      line.Format(" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n", kWelcomeColor,
                  (LPCTSTR)app->GetAreaName(), (LPCTSTR)app->GetPlaceName(), app->GetTableNo() + 1);
    AppendLine(line);
  }
  // The cast gives null if the main window is another kind of frame or none, and the download is
  // then not started.
  if (auto* frame = dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd()))
    frame->StartNotifyDownload();
  return 0;
}

// ---- Links ----------------------------------------------------------------------------------

BOOL CGameChatView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  NMHDR* hdr = (NMHDR*)lParam;
  // Notifications from other controls, and other codes from the chat box, go straight to the base
  // class.
  if (hdr && (int)hdr->idFrom == m_nChatBoxId && hdr->code == EN_LINK && m_chatBox.m_hWnd) {
    ENLINK* link = (ENLINK*)lParam;
    *pResult = 0;
    // The link is followed on the press of the button. A result of 1 tells the control to leave
    // the click alone, as it does for the release below.
    if (link->msg == WM_LBUTTONDOWN) {
      CHARRANGE saved;
      m_chatBox.GetSel(saved);
      CString text;
      m_chatBox.GetTextRange(link->chrg.cpMin, link->chrg.cpMax, text);
      // Puts back the user's selection, saved before the link's text was fetched.
      m_chatBox.SetSel(saved);
      SendMessage(WM_GAME_CHAT_LINK, (WPARAM)(LPCTSTR)text, (LPARAM)link->chrg.cpMin);
      *pResult = 1;
      return TRUE;
    }
    if (link->msg == WM_LBUTTONUP)
      *pResult = 1;
  }
  return CGameFormView::OnNotify(wParam, lParam, pResult);
}

LRESULT CGameChatView::OnChatLink(WPARAM wParam, LPARAM)
{
  ::ReleaseCapture();
  CString text = wParam ? (LPCTSTR)wParam : "";
  int playerLink = 0;
  // Yields the address behind the shown text. An empty answer means the text is no stored link,
  // and it is then taken as the address itself.
  CString target = m_chatBox.LookupLink(text, playerLink);
  if (target.IsEmpty())
    target = text;
  TrimSpaces(target);
  if (CGameApp* app = GetApp()) {
    CWaitCursor wait;
    // playerLink becomes the signing flag, so the user's signature is added when it is nonzero.
    // OpenWebPage drops what is not a web address.
    app->OpenWebPage(target, playerLink);
  }
  return 0;
}

// ---- Notification lines -----------------------------------------------------------------------

CString CGameChatView::NameOf(int nUserID)
{
  CGameApp* app = GetApp();
  // Gives an empty string for a user who is neither seated nor looking on; several callers drop
  // their line in that case.
  return app ? app->GetUserName(nUserID) : CString();
}

BOOL CGameChatView::IsHiddenForMe()
{
  CGameApp* app = GetApp();
  // Applies to players in a hidden-table room, who must not learn who comes and goes; lookers-on
  // in the same room get the lines.
  return app && app->IsHiddenTableRoom() && !app->IsLookOn();
}

void CGameChatView::OnLookerOnEnter(const UserRecord* pRecord)
{
  if (!pRecord || !GetApp())
    return;
  CString line;
  line.Format(" <c=%d>%s进入旁观 \r\n", kLookOnColor, (LPCTSTR)NameOf(pRecord->nUserID));
  AppendLine(line);
}

void CGameChatView::OnLookerOnLeave(const UserRecord* pRecord)
{
  if (!pRecord || !GetApp())
    return;
  // The name is looked up by id and not taken from pRecord, so this must be called while the app's
  // record still exists, or the line has no name.
  CString line;
  line.Format(" <c=%d>%s退出旁观 \r\n", kLookOnColor, (LPCTSTR)NameOf(pRecord->nUserID));
  AppendLine(line);
}

void CGameChatView::OnChatText(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  if (!GetApp() || !d.has(48))
    return;
  // The sender's id is at offset 0. If it matches no record here the whole message is dropped.
  CString name = NameOf(d.i32(0));
  if (name.IsEmpty())
    return;
  CString color, line;
  color.Format("<c=%d>", kChatTextColor);
  line.Format(" %s说：%s%s\r\n", (LPCTSTR)name, (LPCTSTR)color, (LPCTSTR)d.text(48, CHAT_TEXT_SIZE));
  AppendLine(line);
}

void CGameChatView::OnRoomText(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  CGameApp* app = GetApp();
  if (!app || !d.has(36))
    return;
  int kind = d.i32(8);
  // Kind 2 is shown as it comes, as ready markup; kind 8 is speech and gets its speaker in front.
  // Other kinds are ignored.
  if (kind == 2) {
    AppendLine(d.text(36, ROOM_TEXT_SIZE));
  } else if (kind == 8) {
    int id = d.i32(0);
    CString name = NameOf(id);
    if (name.IsEmpty())
      return;
    if (id == app->GetUserId())
      name = "我";
    CString line;
    line.Format(" %s说：%s", (LPCTSTR)name, (LPCTSTR)d.text(36, ROOM_TEXT_SIZE));
    AppendLine(line);
  }
}

void CGameChatView::OnCallPlayer(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  // The last field is the called user's id at offset 16, hence 20 bytes.
  if (!GetApp() || !d.has(20))
    return;
  CString line;
  line.Format(" %s呼叫 <c=%d>%s\r\n", (LPCTSTR)NameOf(d.i32(0)), kCallColor, (LPCTSTR)NameOf(d.i32(16)));
  AppendLine(line);
}

void CGameChatView::OnPlayerEnterTable(const UserRecord* pRecord)
{
  if (!pRecord || !GetApp() || IsHiddenForMe())
    return;
  CString line;
  line.Format(" <c=%d>%s进入第%d桌 \r\n", kTableColor, (LPCTSTR)NameOf(pRecord->nUserID), pRecord->nTableNo + 1);
  AppendLine(line);
}

void CGameChatView::OnPlayerLeaveTable(const UserRecord* pRecord)
{
  CGameApp* app = GetApp();
  if (!pRecord || !app || IsHiddenForMe())
    return;
  // The own departure is addressed to the user directly; for others the name lookup needs the
  // record to be still in place.
  CString name = pRecord->nUserID == app->GetUserId() ? CString("您") : NameOf(pRecord->nUserID);
  CString line;
  line.Format(" <c=%d>%s离开第%d桌 \r\n", kTableColor, (LPCTSTR)name, pRecord->nTableNo + 1);
  AppendLine(line);
}

void CGameChatView::OnRandomSeat()
{
  CGameApp* app = GetApp();
  if (!app)
    return;
  // A hidden-table room gets a line without the number. Otherwise the number comes from the app,
  // so CGameApp::OnRandomSeatData has to run before this.
  if (IsHiddenForMe()) {
    AppendLine(" <c=255>随机分桌成功，游戏开始\r\n");
  } else {
    CString line;
    line.Format(" <c=255>您已经被随机分配到第%d桌\r\n", app->GetTableNo() + 1);
    AppendLine(line);
  }
}

void CGameChatView::OnTableChanged(const void*, int)
{
  CGameApp* app = GetApp();
  // Here lookers-on are left out as well, as the test is for the room alone. The number printed is
  // the app's, already updated by OnTableChangedData.
  if (!app || app->IsHiddenTableRoom())
    return;
  CString line;
  line.Format(" <c=255>您已经被换到第%d桌\r\n", app->GetTableNo() + 1);
  AppendLine(line);
}

void CGameChatView::OnMemberSkill(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  CGameApp* app = GetApp();
  // Bit 0 of the first number switches the lines on. Eight ids from offset 4 and eight point
  // values from 36 follow, which makes 68 bytes.
  if (!app || !d.has(68) || !(d.i32(0) & 1))
    return;
  for (int i = 0; i < 8; i++) {
    // Player 2 has the id at 12 and the points at 44.
    int id = d.i32(4 + 4 * i);
    int points = d.i32(36 + 4 * i);
    // Empty places have id 0, for which IsMember is FALSE, so they are passed over too.
    if (!app->IsMember(id) || points <= 0)
      continue;
    CString line;
    line.Format(" <c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n", kSkillColor, (LPCTSTR)NameOf(id),
                kSkillColor, 255, points);
    AppendLine(line);
  }
}

void CGameChatView::OnNamesChanged() {}

void CGameChatView::OnNewClothes(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  CGameApp* app = GetApp();
  if (!app || !d.has(4))
    return;
  int id = d.i32(0);
  BOOL own = id == app->GetUserId();
  // Changes to lookers-on are not announced, except the user's own when he is one.
  if (!own && app->IsLookOnUser(id))
    return;
  CString name = NameOf(id);
  if (name.IsEmpty())
    return;
  CString line;
  line.Format(" <c=255>%s穿上了一件新服装! \r\n", own ? "我" : (LPCTSTR)name);
  AppendLine(line);
}

void CGameChatView::OnMemberChange(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  CGameApp* app = GetApp();
  if (!app || !d.has(12))
    return;
  int id = d.i32(0);
  BOOL own = id == app->GetUserId();
  if (!own && app->IsLookOnUser(id))
    return;
  CString name = NameOf(id);
  if (name.IsEmpty())
    return;
  CString line;
  // The number at offset 8 chooses the text: nonzero for a new member, zero for one whose
  // membership ran out. The casts matter, since Format needs plain pointers.
  line.Format(d.i32(8) ? " <c=255>%s成为了会员 \r\n" : " <c=255>%s的会员身份到期 \r\n", own ? "我" : (LPCTSTR)name);
  AppendLine(line);
}

void CGameChatView::OnGameResult(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  CGameApp* app = GetApp();
  if (!app || !d.has(16))
    return;
  CString line;
  line.Format("<c=255>【系统】<>您刚刚进行的[%s]游戏桌号[%d]，椅子号[%d],结果为：积分<c=255>%d<>。 \r\n",
              (LPCTSTR)app->GetRoomName(), d.i32(4), d.i32(8), d.i32(12));
  AppendLine(line);
}

void CGameChatView::OnServerText(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  // Sixteen bytes come before the text, so 17 means at least one byte of it; it runs to its
  // terminator or the block's end.
  if (!GetApp() || !d.has(17))
    return;
  CString line;
  line.Format("<c=255>【系统】<>%s\r\n", (LPCTSTR)d.text(16));
  AppendLine(line);
}

void CGameChatView::OnLotteryBroadcast(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  // The sender's field takes 32 bytes from offset 20 and so ends at 52, where the message begins;
  // 53 bytes include its first one. Blocks with another value than 1 at offset 16 are not shown.
  if (!GetApp() || !d.has(53) || d.i32(16) != 1)
    return;
  CString line;
  line.Format("<c=255>【系统】<>收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n", (LPCTSTR)d.text(20, 32), (LPCTSTR)d.text(52));
  AppendLine(line);
}

void CGameChatView::OnSilverChange(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  if (!GetApp() || !d.has(28))
    return;
  CString name = NameOf(d.i32(0));
  int kind = d.i32(8), amount = d.i32(12), silver = d.i32(16), base = d.i32(20), dest = d.i32(24);
  CString line;
  switch (kind) {
  case 1:
    line.Format("【保险箱】<c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", (LPCTSTR)name,
                amount, silver);
    break;
  case 2:
    line.Format("【保险箱】<c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n", (LPCTSTR)name, amount,
                silver);
    break;
  case 3:
    line.Format("<c=255>【系统】<>%s领取了低保到%s, 共<c=255>%d<>两银子 \r\n", (LPCTSTR)name, dest ? "后备箱" : "游戏",
                amount);
    break;
  case 4:
    line.Format(" <z=ov系统通知> <c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n",
                (LPCTSTR)name, amount, silver);
    break;
  // An unknown kind leaves the line empty and is not shown, but the line about the base amount
  // below can still appear.
  default:
    break;
  }
  if (!line.IsEmpty())
    AppendLine(line);
  // A base amount of zero or less gets no line; the kind decides whether it is headed as a system
  // or a safe box notice.
  if (base > 0) {
    CString baseLine;
    if (kind == 3 || kind == 4)
      baseLine.Format("<c=255>【系统】<>当前基础银为<c=255>%d<>两 \r\n", base);
    else
      baseLine.Format("【保险箱】当前基础银为<c=255>%d<>两 \r\n", base);
    AppendLine(baseLine);
  }
}

void CGameChatView::OnRechargeResult(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  CGameApp* app = GetApp();
  if (!app || !d.has(44))
    return;
  int id = d.i32(0), dest = d.i32(4), kind = d.i32(8), game = d.i32(12), current = d.i32(24), gained = d.i32(32),
      flags = d.i32(40);
  // If both bits are set, bit 0 wins and the reward text is not used; with neither the prefix is
  // empty.
  const char* prefix = (flags & 1) ? "充值成功 " : (flags & 2) ? "充值活动奖励成功 " : "";
  CString amountText, gainLine;
  // The kind picks the unit and prepares two phrases: a short amount for goods waiting in a box,
  // and a full sentence ending with the new balance for goods already in a game.
  switch (kind) {
  case 0:
    amountText.Format("银子<c=255>%d<>两", gained);
    gainLine.Format("%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", prefix, gained, current);
    break;
  case 1:
    amountText.Format("积分<c=255>%d<>", gained);
    gainLine.Format("%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n", prefix, gained, current);
    break;
  case 2:
    amountText.Format("通宝<c=255>%d<>", gained);
    gainLine.Format("%s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n", prefix, gained, current);
    break;
  default:
    // For an unknown kind neither phrase can be built, so a general success line is shown and the
    // destination is not looked at.
    AppendLine(" <z=ov系统通知> 充值成功 \r\n");
    return;
  }
  CString line;
  // Destination 2 is a game. In this game the receiver may be someone else at the table and is
  // then named; for another game the line addresses the user.
  if (dest == 2 && game == app->GetGameId()) {
    if (id == app->GetUserId())
      line.Format(" <z=ov系统通知> 您%s", (LPCTSTR)gainLine);
    else
      line.Format(" <z=ov系统通知> 玩家[%s]%s", (LPCTSTR)NameOf(id), (LPCTSTR)gainLine);
  } else if (dest == 2) {
    line.Format(" <z=ov系统通知> 您在其他游戏%s", (LPCTSTR)gainLine);
  } else if (dest == 0) {
    // Destinations 0 and 1 still have to be collected, so these lines name the place and leave out
    // the balance.
    line.Format(" <z=ov系统通知> 您%s得到了%s, 请到保险箱领取 \r\n", prefix, (LPCTSTR)amountText);
  } else if (dest == 1) {
    line.Format(" <z=ov系统通知> 您%s得到了%s, 请到后备箱领取 \r\n", prefix, (LPCTSTR)amountText);
  }
  AppendLine(line);
}

namespace {

// Shared by the two state methods, whose blocks hold the same numbers in different orders; the
// arguments must follow this text, not the block.
const char kLotteryStatus[] = "myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n";

}  // namespace

void CGameChatView::OnLotteryState(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  CGameApp* app = GetApp();
  if (!app || !d.has(24))
    return;
  CString text = d.text(40);
  // A text sent by the server takes precedence. A block of 40 bytes or less gives an empty one,
  // and the line is then made from the numbers.
  if (text.IsEmpty())
    text.Format(kLotteryStatus, app->GetUserId(), d.i32(0), d.i32(4), d.i32(8), d.i32(12), d.i32(16), d.i32(20));
  AppendLine(text);
}

void CGameChatView::OnLotteryState2(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  CGameApp* app = GetApp();
  if (!app || !d.has(24))
    return;
  CString text = d.text(24);
  // Compared with OnLotteryState the text starts at 24 rather than 40, and the numbers are picked
  // in the order 12, 16, 8, 4, 20.
  if (text.IsEmpty())
    text.Format(kLotteryStatus, app->GetUserId(), d.i32(0), d.i32(12), d.i32(16), d.i32(8), d.i32(4), d.i32(20));
  AppendLine(text);
}

void CGameChatView::OnLotteryWin(const void* pData, int nLength)
{
  NotifyData d(pData, nLength);
  if (!GetApp() || !d.has(32))
    return;
  int state = d.i32(4), prize = d.i32(8), remaining = d.i32(12), used = d.i32(16), played = d.i32(20),
      perDraw = d.i32(24), most = d.i32(28);
  // The prize name has 16 bytes from offset 32 and the code name follows from 48. Both are empty
  // if the block ends at 32, the least that is accepted.
  CString prizeName = d.text(32, 16), codeName = d.text(48);
  CString text;
  // Without a win the prize name's field carries the message to show. Otherwise a code name is
  // printed if there is one, and the prize number directly after the name if not.
  if (state < 0 || (state == 0 && prize == 0))
    text.Format("<c=255>【系统】<>%s\r\n", (LPCTSTR)prizeName);
  else if (!codeName.IsEmpty())
    text.Format("抽中%s, 代号%s\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", (LPCTSTR)prizeName,
                (LPCTSTR)codeName, remaining, played, perDraw, most, used);
  else
    text.Format("抽中%s%d\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", (LPCTSTR)prizeName, prize,
                remaining, played, perDraw, most, used);
  AppendLine(text);
}
