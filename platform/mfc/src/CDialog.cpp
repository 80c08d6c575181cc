/*
 * Turns dialog templates into windows bound to library objects, runs modal dialogs and moves data
 * between controls and variables. AfxCreateDlgIndirect leaves the waiting object in the thread
 * state, and a hook attaches it as soon as the window exists, so WM_INITDIALOG can find it and
 * reach OnInitDialog. DoModal then pumps messages until EndDialog clears m_bContinueModal.
 * UpdateData hands a CDataExchange to DoDataExchange, and the DDX and DDV calls made there share
 * its failure flag and last control. OnOK closes the dialog only when that exchange succeeds.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AfxState.h"
#include "afx/afxwin.h"
#include "plat/controls.h"
#include "plat/reader.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

using plat::afx::thread_state;

namespace {

// The dialog manager's procedure for every window the library makes from a template. The
// window's messages reach the object through AfxWndProc first; this only answers
// WM_INITDIALOG, which a CDialog turns into OnInitDialog.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
  if (message != WM_INITDIALOG)
    return FALSE;
  // The creation hook has already attached the object, so the handle map knows it here. A window
  // whose object is not a CDialog, such as a dialog bar, gets FALSE.
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CDialog)))
    return static_cast<CDialog*>(pWnd)->OnInitDialog();
  return FALSE;
}

// The dialog manager calls this right after the dialog window exists: the object waiting for
// its window takes it over before the controls and WM_INITDIALOG.
void attach_created_dialog(HWND hWnd)
{
  auto& state = thread_state();
  CWnd* pWnd = state.window_being_created;
  // An object that already has a window is not waiting, so the new dialog is left alone.
  if (pWnd == nullptr || pWnd->m_hWnd != NULL)
    return;
  // Cleared before subclassing, so that a dialog created from inside that call cannot claim the
  // same object.
  state.window_being_created = nullptr;
  pWnd->SubclassWindow(hWnd);
}

// Offsets of the style words in the two template formats.
constexpr size_t kExSignatureAt = 2;
// The extended header puts version (2 bytes), signature (2), help ID (4) and extended style (4)
// before the style: 2 + 2 + 4 + 4 = 12. The classic header starts with the style, at offset 0.
constexpr size_t kExStyleAt = 12;

}  // namespace

// The returned pointer is into the module's resource data: callers must neither free nor write to
// it. Both outputs keep their old values when the result is FALSE.
BOOL AfxFindDialogTemplate(LPCTSTR lpszTemplateName, const void** ppTemplate, size_t* pnSize)
{
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hResource = ::FindResourceA(hInst, lpszTemplateName, RT_DIALOG);
  if (hResource == NULL)
    return FALSE;
  HGLOBAL hGlobal = ::LoadResource(hInst, hResource);
  const void* bytes = hGlobal ? ::LockResource(hGlobal) : nullptr;
  if (bytes == nullptr)
    return FALSE;
  *ppTemplate = bytes;
  *pnSize = ::SizeofResource(hInst, hResource);
  return TRUE;
}

// nSize is read only when bChild is set, because only then is the template copied and patched. The
// object must not have a window yet.
BOOL AfxCreateDlgIndirect(CWnd* pWnd, const void* lpTemplate, size_t nSize, CWnd* pParentWnd, BOOL bChild)
{
  ASSERT(pWnd->m_hWnd == NULL);
  if (lpTemplate == nullptr)
    return FALSE;
  // Declared outside the branch because lpTemplate may point into it until the create call
  // returns.
  std::vector<BYTE> copy;
  if (bChild) {
    // A pane or bar: the template's window becomes a hidden control-parent child.
    if (nSize < 18)
      return FALSE;
    copy.assign(static_cast<const BYTE*>(lpTemplate), static_cast<const BYTE*>(lpTemplate) + nSize);
    plat::Reader r(copy.data(), copy.size());
    // A 0xFFFF in the second word marks the extended format, so the style is read at 12; with any
    // other value it is read at 0.
    size_t at = r.u16_at(kExSignatureAt) == 0xFFFF ? kExStyleAt : 0;
    DWORD style = r.u32_at(at);
    if (!r)
      return FALSE;
    // WS_POPUP has to go because it cannot be combined with WS_CHILD. WS_VISIBLE goes too, so the
    // window stays hidden until its creator has placed it.
    style &=
        ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | DS_MODALFRAME | DS_CENTER | DS_SYSMODAL);
    style |= WS_CHILD | DS_CONTROL;
    memcpy(copy.data() + at, &style, sizeof style);
    lpTemplate = copy.data();
  }
  auto& state = thread_state();
  // Creation can nest, so the previous waiting object is kept and put back if the hook did not
  // take pWnd.
  CWnd* outer = state.window_being_created;
  state.window_being_created = pWnd;
  plat::set_dialog_created_hook(&attach_created_dialog);
  HWND hWnd = ::CreateDialogIndirectParamA(AfxGetInstanceHandle(), static_cast<LPCDLGTEMPLATE>(lpTemplate),
                                           pParentWnd ? pParentWnd->GetSafeHwnd() : NULL, &AfxDlgProc, 0);
  // Still pWnd means the hook never ran for it. Left there, the next dialog created on this thread
  // would attach to the wrong object.
  if (state.window_being_created == pWnd)
    state.window_being_created = outer;
  // Creation can fail after the hook has attached the object; detaching keeps it from holding a
  // handle to a window that is gone.
  if (hWnd == NULL) {
    if (pWnd->m_hWnd != NULL)
      pWnd->Detach();
    return FALSE;
  }
  ASSERT(pWnd->m_hWnd == hWnd);
  return pWnd->m_hWnd == hWnd;
}

// ---- CDialog ----

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

// Records the template only; the window is made later by DoModal. The numeric ID also serves as
// the help ID.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
  // The handle map must still name this object and the thread state must still exist, since a
  // dialog with static lifetime can be destroyed after that state.
  if (m_hWnd != NULL && plat::afx::thread_state_if_alive() && FromHandlePermanent(m_hWnd) == this)
    DestroyWindow();
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
  m_lpszTemplateName = lpszTemplateName;
  // A template given by number supplies the help ID, unless a constructor has already set one.
  if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
    m_nIDHelp = (UINT)(UINT_PTR)lpszTemplateName;
  const void* bytes = nullptr;
  size_t size = 0;
  if (!AfxFindDialogTemplate(lpszTemplateName, &bytes, &size))
    return FALSE;
  if (pParentWnd == nullptr)
    pParentWnd = AfxGetMainWnd();
  m_pParentWnd = pParentWnd;
  return AfxCreateDlgIndirect(this, bytes, size, pParentWnd, FALSE);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void*)
{
  if (pParentWnd == nullptr)
    pParentWnd = AfxGetMainWnd();
  m_pParentWnd = pParentWnd;
  // The size is nominal: with bChild FALSE it is not read.
  return AfxCreateDlgIndirect(this, lpDialogTemplate, 1 << 20, pParentWnd, FALSE);
}

// Only stores the pointer for DoModal, so the template memory must stay valid until DoModal has
// created the window.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void*)
{
  m_lpDialogTemplate = lpDialogTemplate;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

// Returns the value given to EndDialog, or -1 when the template is missing, creation fails or the
// loop ends without EndDialog.
INT_PTR CDialog::DoModal()
{
  // 1. The template.
  const void* bytes = m_lpDialogTemplate;
  size_t size = 1 << 20;
  if (bytes == nullptr && !AfxFindDialogTemplate(m_lpszTemplateName, &bytes, &size))
    return -1;

  // 2. The owner: the parent's top-level window, else the main window; disabled while the
  //    dialog runs.
  CWnd* pParent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  HWND hWndOwner = pParent ? pParent->GetSafeHwnd() : NULL;
  if (hWndOwner != NULL) {
    // Disabling a child window alone would leave the rest of its top-level window usable, so the
    // root is taken.
    HWND root = ::GetAncestor(hWndOwner, GA_ROOT);
    if (root != NULL)
      hWndOwner = root;
  }
  // Set only if this call disabled the owner. An owner already disabled, for example by an outer
  // modal dialog, must stay disabled afterwards.
  BOOL bEnableOwner = FALSE;
  if (hWndOwner != NULL && ::IsWindowEnabled(hWndOwner)) {
    ::EnableWindow(hWndOwner, FALSE);
    bEnableOwner = TRUE;
  }

  // 3. The dialog and its loop; OnInitDialog may end it before it shows.
  m_nModalResult = -1;
  // Must be set before creation: OnInitDialog runs inside the create call and may call EndDialog,
  // which clears it so that the dialog is neither shown nor pumped.
  m_bContinueModal = TRUE;
  if (AfxCreateDlgIndirect(this, bytes, size, hWndOwner ? CWnd::FromHandle(hWndOwner) : nullptr, FALSE)) {
    if (m_bContinueModal) {
      ShowWindow(SW_SHOWNORMAL);
      SetForegroundWindow();
      run_modal_loop();
    }
  }
  m_bContinueModal = FALSE;

  // 4. The owner comes back before the dialog goes, so activation returns to it.
  if (bEnableOwner && ::IsWindow(hWndOwner))
    ::EnableWindow(hWndOwner, TRUE);
  // The window may already have been destroyed while the loop ran.
  if (m_hWnd != NULL) {
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (hWndOwner != NULL && ::IsWindow(hWndOwner))
      ::SetActiveWindow(hWndOwner);
    DestroyWindow();
  }
  return m_nModalResult;
}

// Dispatches messages for the whole thread, so other windows keep painting while the dialog is up.
// The flag and the handle are tested between messages.
int CDialog::run_modal_loop()
{
  CWinThread* pThread = AfxGetThread();
  while (m_bContinueModal && m_hWnd != NULL) {
    if (pThread != nullptr) {
      if (!pThread->PumpMessage()) {
        // WM_QUIT ends the dialog and goes on to the outer loop.
        ::PostQuitMessage((int)pThread->m_msgCur.wParam);
        m_bContinueModal = FALSE;
        break;
      }
    } else {
      MSG msg;
      BOOL got = ::GetMessageA(&msg, NULL, 0, 0);
      // GetMessage gives 0 for WM_QUIT and -1 for an error. Both end the loop, but only the quit
      // is posted again for the outer loop.
      if (got <= 0) {
        if (got == 0)
          ::PostQuitMessage((int)msg.wParam);
        m_bContinueModal = FALSE;
        break;
      }
      if (!WalkPreTranslateTree(m_hWnd, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
  }
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
  // The result is stored before the flag is cleared, because DoModal returns m_nModalResult once
  // the loop stops.
  m_nModalResult = nResult;
  if (m_bContinueModal) {
    // The loop may be blocked waiting for a message and tests this flag only between messages,
    // hence the empty message posted next.
    m_bContinueModal = FALSE;
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
  }
  ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
  // Copies the variables into the controls. The TRUE below goes back through AfxDlgProc and lets
  // the dialog manager set the first focus; an override that sets focus itself returns FALSE.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnSetFont(CFont*) {}

void CDialog::OnOK()
{
  // A failed check keeps the dialog open with the focus on the offending control. OnCancel skips
  // the exchange, so the variables stay as they were.
  if (!UpdateData(TRUE))
    return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// With lParam 0, wParam gives the direction: 0 for the next control, 1 for the previous. With
// lParam nonzero, as in GotoDlgCtrl, wParam is the handle of the target.
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
  if (pWndCtrl != nullptr)
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, 1);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
// The low word is the ID and the high word is DC_HASDEFID; the result is 0 when there is no
// default button.
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

// TRUE means IsDialogMessage has already processed the message, so the caller must not translate
// or dispatch it again.
BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
  // Keys for the dialog or its controls go through the dialog manager (Tab, Enter, Esc).
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd != NULL &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return ::IsDialogMessageA(m_hWnd, pMsg);
  return FALSE;
}

// ---- Data exchange ----

HWND CDataExchange::PrepareCtrl(int nIDC)
{
  HWND hWndCtrl = NULL;
  m_pDlgWnd->GetDlgItem(nIDC, &hWndCtrl);
  // A missing control fails the whole exchange without a message box; the DDX caller only has to
  // return on NULL.
  if (hWndCtrl == NULL) {
    m_bFailed = TRUE;
    return NULL;
  }
  m_hWndLastControl = hWndCtrl;
  // Cleared for each control, so that Fail does not send an edit selection message to a button or
  // list left from an earlier call.
  m_bEditLastControl = FALSE;
  return hWndCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
  HWND hWnd = PrepareCtrl(nIDC);
  // Set after PrepareCtrl, which clears it.
  m_bEditLastControl = hWnd != NULL;
  return hWnd;
}

// Returns normally rather than unwinding, so the remaining DDX and DDV calls in DoDataExchange
// still run; UpdateData sees the failure through the flag.
void CDataExchange::Fail()
{
  m_bFailed = TRUE;
  if (m_bSaveAndValidate && m_hWndLastControl != NULL) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl)
      ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

// Ignores the direction of the exchange. A control that is already attached is skipped, which lets
// UpdateData run many times.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
  if (rControl.m_hWnd != NULL || pDX->m_bFailed)
    return;
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == NULL || !rControl.SubclassWindow(hWndCtrl))
    pDX->m_bFailed = TRUE;
}

namespace {

void text_of(HWND hWnd, CString& out)
{
  // The extra character is for the terminator; ReleaseBuffer then takes the string's length from
  // it.
  int length = ::GetWindowTextLengthA(hWnd);
  ::GetWindowTextA(hWnd, out.GetBuffer(length + 1), length + 1);
  out.ReleaseBuffer();
}

// Whole text as a number: optional blanks, sign (when bSigned), digits, blanks.
bool parse_number(const CString& text, bool bSigned, long long low, long long high, long long* out)
{
  const char* p = text;
  while (*p == ' ' || *p == '\t')
    ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') {
    // A minus is refused for unsigned targets, while a plus is accepted for both kinds.
    if (*p == '-' && !bSigned)
      return false;
    negative = *p == '-';
    ++p;
  }
  // At least one digit is needed, so an empty field, blanks or a lone sign fail.
  if (*p < '0' || *p > '9')
    return false;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Tested after each digit, which keeps value far below long long overflow however long the
    // text is: at most 4294967295 * 10 + 9 before the test.
    if (value > 0xFFFFFFFFll)
      return false;
  }
  while (*p == ' ' || *p == '\t')
    ++p;
  // Something other than blanks after the digits, as in "12a" or "1 2", rejects the whole text.
  if (*p != '\0')
    return false;
  if (negative)
    value = -value;
  // Applied after the sign: "-2147483648" is accepted for an int, while "3000000000" passes the
  // digit limit but fails here.
  if (value < low || value > high)
    return false;
  *out = value;
  return true;
}

void exchange_number(CDataExchange* pDX, int nIDC, long long* value, bool bSigned, long long low, long long high)
{
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (hWnd == NULL)
    return;
  if (pDX->m_bSaveAndValidate) {
    CString text;
    text_of(hWnd, text);
    long long parsed = 0;
    // On failure *value is left alone, so the typed DDX_Text callers write back the value they
    // started with.
    if (!parse_number(text, bSigned, low, high, &parsed)) {
      AfxMessageBox("请输入一个整数。", MB_ICONEXCLAMATION);
      pDX->Fail();
      return;
    }
    *value = parsed;
  } else {
    char text[32];
    snprintf(text, sizeof text, "%lld", *value);
    ::SetWindowTextA(hWnd, text);
  }
}

}  // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (hWnd == NULL)
    return;
  if (pDX->m_bSaveAndValidate)
    text_of(hWnd, value);
  else
    ::SetWindowTextA(hWnd, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen)
{
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  // nMaxLen counts the terminator: 8 reads at most 7 characters. Zero or less skips the exchange
  // in both directions.
  if (hWnd == NULL || nMaxLen <= 0)
    return;
  if (pDX->m_bSaveAndValidate)
    ::GetWindowTextA(hWnd, value, nMaxLen);
  else
    ::SetWindowTextA(hWnd, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
  long long v = value;
  // The limits make the narrowing cast below lossless.
  exchange_number(pDX, nIDC, &v, true, INT32_MIN, INT32_MAX);
  value = (int)v;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
  long long v = value;
  // Uses 32-bit limits for input even where long is wider.
  exchange_number(pDX, nIDC, &v, true, INT32_MIN, INT32_MAX);
  value = (long)v;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
  long long v = value;
  exchange_number(pDX, nIDC, &v, false, 0, UINT32_MAX);
  value = (UINT)v;
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (hWnd == NULL)
    return;
  // The states are 0 unchecked, 1 checked and 2 indeterminate. A value outside them, such as 5, is
  // shown as unchecked and the variable is not changed.
  if (pDX->m_bSaveAndValidate)
    value = (int)::SendMessageA(hWnd, BM_GETCHECK, 0, 0);
  else
    ::SendMessageA(hWnd, BM_SETCHECK, (WPARAM)((value < 0 || value > 2) ? 0 : value), 0);
}

// nIDC must be the first button of the group. The value is the position among the radio buttons,
// not a control ID; -1 stands for none checked and, on loading, clears them all.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (hWnd == NULL)
    return;
  if (pDX->m_bSaveAndValidate)
    value = -1;
  // The group runs from nIDC to the next window with WS_GROUP.
  int index = 0;
  for (HWND button = hWnd; button != NULL; button = ::GetWindow(button, GW_HWNDNEXT)) {
    // The first button normally carries WS_GROUP itself, so it is exempt from the stop test.
    if (button != hWnd && (::GetWindowLongA(button, GWL_STYLE) & WS_GROUP))
      break;
    // Other controls inside the group are passed over without using an index: radio, label, radio
    // gives 0 and 1.
    if (!(::SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
      continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
        value = index;
    } else {
      ::SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (hWnd == NULL)
    return;
  // -1 means no selection when reading, and clears the selection when writing.
  if (pDX->m_bSaveAndValidate)
    index = (int)::SendMessageA(hWnd, CB_GETCURSEL, 0, 0);
  else
    ::SendMessageA(hWnd, CB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (hWnd == NULL)
    return;
  if (pDX->m_bSaveAndValidate)
    index = (int)::SendMessageA(hWnd, LB_GETCURSEL, 0, 0);
  else
    ::SendMessageA(hWnd, LB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (hWnd == NULL)
    return;
  // On loading, CB_SELECTSTRING searches from the top for an item that begins with the text,
  // ignoring case, so "Re" can select "Red". Without a match the text is set directly.
  if (pDX->m_bSaveAndValidate) {
    text_of(hWnd, value);
  } else if (::SendMessageA(hWnd, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value) == CB_ERR) {
    ::SetWindowTextA(hWnd, value);
  }
}

void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
  // A length of exactly nChars passes. Call this right after the DDX for the same control, because
  // Fail puts the focus on the last one prepared.
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    char prompt[64];
    snprintf(prompt, sizeof prompt, "输入的字符不能超过 %d 个。", nChars);
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
  // Both bounds are allowed values. Nothing is checked while loading the controls.
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
    char prompt[96];
    snprintf(prompt, sizeof prompt, "请输入一个在 %d 和 %d 之间的整数。", minVal, maxVal);
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

// ---- Message boxes ----

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
  if (lpszCaption == NULL)
    lpszCaption = AfxGetAppName();
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
  // The box belongs to the thread's main window when it has one.
  CWnd* pMainWnd = AfxGetMainWnd();
  HWND hWndOwner = pMainWnd ? pMainWnd->GetSafeHwnd() : NULL;
  // An owner on another thread would tie the two threads' input together, so the box then goes
  // without an owner.
  if (hWndOwner != NULL && ::GetWindowThreadProcessId(hWndOwner, NULL) != ::GetCurrentThreadId())
    hWndOwner = NULL;
  return ::MessageBoxA(hWndOwner, lpszText, AfxGetAppName(), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
  char text[1024] = {};
  // A missing string shows its number instead: ID 1234 gives "1234".
  if (::LoadStringA(AfxGetResourceHandle(), nIDPrompt, text, sizeof text) == 0)
    snprintf(text, sizeof text, "%u", nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}
