// CDialog: a dialog from a template run by the dialog manager. A modal dialog (DoModal) runs
// its own message loop through the thread's PumpMessage, so PreTranslateMessage, timers and
// posts of the thread's other windows keep working while it is up; its owner is disabled
// meanwhile. A modeless dialog (Create) lives until DestroyWindow. The object is attached to
// the dialog window before the controls and WM_INITDIALOG, so OnInitDialog and the message map
// see every message from then on. IDOK and IDCANCEL reach OnOK and OnCancel.
//
// CDataExchange and the DDX_ functions move values between a window's controls and members
// (DoDataExchange, called by UpdateData). A value that fails to convert shows a message box,
// puts the focus on its control and makes UpdateData answer FALSE.
#pragma once

#include "afx/CWnd.h"
#include "win/controls.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
  ~CDialog() override;

  // Modeless.
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = NULL);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = NULL, void* lpDialogInit = NULL);
  // Modal.
  BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = NULL, void* lpDialogInit = NULL);
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont* pFont);

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT lpRect) const;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  LPCTSTR m_lpszTemplateName = NULL;
  UINT m_nIDHelp = 0;
  LPCDLGTEMPLATE m_lpDialogTemplate = NULL;
  CWnd* m_pParentWnd = nullptr;
  int m_nModalResult = -1;

protected:
  virtual void OnOK();
  virtual void OnCancel();

  DECLARE_MESSAGE_MAP()

private:
  BOOL m_bContinueModal = FALSE;
  int run_modal_loop();
};

// What CFormView and CDialogBar share with CDialog: a window from a dialog template, attached
// to pWnd before the template's controls are made. With bChild the template's window becomes a
// control-parent child (WS_CHILD | DS_CONTROL, no caption, hidden until shown).
BOOL AfxCreateDlgIndirect(CWnd* pWnd, const void* lpTemplate, size_t nSize, CWnd* pParentWnd, BOOL bChild);
// The dialog template resource of that name (RT_DIALOG); FALSE when there is none.
BOOL AfxFindDialogTemplate(LPCTSTR lpszTemplateName, const void** ppTemplate, size_t* pnSize);

class CDataExchange {
public:
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  BOOL m_bFailed = FALSE;

  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  // The control's window (NULL when the window has no such control, which fails the exchange).
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Marks the exchange failed and gives the last prepared control the focus.
  void Fail();

private:
  HWND m_hWndLastControl = NULL;
  BOOL m_bEditLastControl = FALSE;
};

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first button of a group (the next WS_GROUP ends it); value is the checked
// button's index in the group, -1 for none.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
