// The single-document application on the headless display: a frame with a dialog bar and a
// one-by-two static splitter holding a form view, commands from buttons, keys and the frame,
// modal and modeless dialogs, an owner-drawn popup menu and GBK text typed into an edit.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DialogTemplate.h"
#include "afx/afxwin.h"
#include "plat/controls.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"

// Runs a whole document/view application on a test display and checks what arrives where. Each
// test starts from OnFileNew, which builds a document, a frame and two views from the registered
// template; TearDown closes the frame and expects the instance counters back at zero. Command
// handlers only bump counters in g_events, which the tests read once pump() has let queued input
// through. Work that must happen inside a modal or menu loop is hung on g_events.on_tick, run by
// the frame's timer. Dialog templates must be registered before the first OnFileNew, because the
// form and the bar are created from them.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;

namespace {

constexpr UINT IDD_FORM = 300, IDD_MODAL = 301, IDD_MODELESS = 302, IDD_BAR = 303;
constexpr UINT IDC_PLAY = 1001, IDC_READY = 1002, IDC_NAME = 1003, IDC_LEFT = 1004, IDC_RIGHT = 1005;
// ID_DOC_COMMAND is mapped by both CTestDoc and CMainFrame, so the counter that moves shows which
// of them was asked first.
constexpr UINT ID_VIEW_COMMAND = 2002, ID_DOC_COMMAND = 2003, ID_FRAME_COMMAND = 2004;
constexpr UINT TIMER_FRAME = 7;

struct Events {
  int plays = 0, enters = 0, escapes = 0, view_commands = 0, doc_commands = 0, frame_commands = 0;
  int frame_ticks = 0, initial_updates = 0, docs_alive = 0, views_alive = 0, modeless_alive = 0;
  std::vector<UINT> measured, drawn;
  std::function<void()> on_tick;  // run by the frame's timer
};
Events g_events;

// Drains the queue in several rounds with a short sleep between them, so that timers and messages
// posted by earlier handlers also get their turn. An empty queue ends one round, not the pump.
void pump(int rounds = 10)
{
  for (int i = 0; i < rounds; ++i) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      // Quit is swallowed: TearDown closes the main window while further tests still have to run
      // on the same thread.
      if (msg.message == WM_QUIT)
        continue;
      // The library sees each message before it is dispatched. This is where a form view or dialog
      // turns Enter and Esc into commands, so skipping it would send those keys straight to the
      // focused control.
      if (!AfxGetApp()->PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    ::Sleep(1);
  }
}

POINT centre(HWND hWnd)
{
  RECT rc;
  ::GetWindowRect(hWnd, &rc);
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

class CTestDoc : public CDocument {
  // The document template and CreateView receive only a RUNTIME_CLASS, so these classes need
  // dynamic creation and a constructor without arguments.
  DECLARE_DYNCREATE(CTestDoc)

public:
  CTestDoc() { ++g_events.docs_alive; }
  ~CTestDoc() override { --g_events.docs_alive; }

protected:
  afx_msg void OnDocCommand() { ++g_events.doc_commands; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
  ON_COMMAND(ID_DOC_COMMAND, OnDocCommand)
END_MESSAGE_MAP()

class CTestForm : public CFormView {
  DECLARE_DYNCREATE(CTestForm)

public:
  CTestForm() : CFormView(IDD_FORM) { ++g_events.views_alive; }
  ~CTestForm() override { --g_events.views_alive; }

  CButton m_btnPlay;
  CEdit m_editName;
  int m_nReady = 1;
  // An index within the radio group, not a control id: 0 is IDC_LEFT and 1 is IDC_RIGHT, so the
  // form comes up with the right button checked.
  int m_nSide = 1;
  CString m_strName = "玩家";

  // Serves both directions: members go to the controls on the initial update, and controls to the
  // members under UpdateData(TRUE). DDX_Control attaches a member on the first pass and leaves it
  // alone once it has a window.
  void DoDataExchange(CDataExchange* pDX) override
  {
    DDX_Control(pDX, IDC_PLAY, m_btnPlay);
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Check(pDX, IDC_READY, m_nReady);
    // DDX_Radio takes the first button of the group and walks on until the next control with
    // WS_GROUP, so the order and styles in the IDD_FORM template matter here.
    DDX_Radio(pDX, IDC_LEFT, m_nSide);
    DDX_Text(pDX, IDC_NAME, m_strName);
  }
  void OnInitialUpdate() override
  {
    ++g_events.initial_updates;
    // The base call runs the data exchange that binds the controls and fills them; without it
    // m_btnPlay and m_editName would have no window.
    CFormView::OnInitialUpdate();
  }

protected:
  afx_msg void OnPlay() { ++g_events.plays; }
  afx_msg void OnEnter() { ++g_events.enters; }
  afx_msg void OnEscape() { ++g_events.escapes; }
  afx_msg void OnViewCommand() { ++g_events.view_commands; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestForm, CFormView)
BEGIN_MESSAGE_MAP(CTestForm, CFormView)
  ON_BN_CLICKED(IDC_PLAY, OnPlay)
  ON_COMMAND(IDOK, OnEnter)
  ON_COMMAND(IDCANCEL, OnEscape)
  ON_COMMAND(ID_VIEW_COMMAND, OnViewCommand)
END_MESSAGE_MAP()

class CSideView : public CView {
  DECLARE_DYNCREATE(CSideView)

public:
  CSideView() { ++g_events.views_alive; }
  ~CSideView() override { --g_events.views_alive; }
  void OnDraw(CDC* pDC) override
  {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, RGB(0, 128, 0));
  }
};
IMPLEMENT_DYNCREATE(CSideView, CView)

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

public:
  CSplitterWnd m_wndSplitter;
  CDialogBar m_wndBar;

protected:
  // Called from within CFrameWnd::OnCreate, so the splitter exists before the dialog bar. Passing
  // pContext on is what ties both panes to the same document. The first failing step yields FALSE,
  // which makes the frame's creation fail.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
  {
    return m_wndSplitter.CreateStatic(this, 1, 2) &&
           m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CTestForm), CSize(300, 200), pContext) &&
           m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CSideView), CSize(100, 200), pContext);
  }
  afx_msg int OnCreate(LPCREATESTRUCT lpcs)
  {
    if (CFrameWnd::OnCreate(lpcs) == -1)
      return -1;
    if (!m_wndBar.Create(this, IDD_BAR, CBRS_TOP, AFX_IDW_DIALOGBAR))
      return -1;
    // Timer messages are also dispatched by the loops of modal dialogs and popup menus, which lets
    // on_tick act while a test is blocked in DoModal or TrackPopupMenu.
    SetTimer(TIMER_FRAME, 5, NULL);
    return 0;
  }
  afx_msg void OnTimer(UINT nIDEvent)
  {
    if (nIDEvent != TIMER_FRAME)
      return;
    ++g_events.frame_ticks;
    if (g_events.on_tick) {
      // Called through a copy because an action may set on_tick to nullptr while it runs, which
      // would otherwise destroy the function object, captures included, in mid-call.
      auto action = g_events.on_tick;
      action();
    }
  }
  afx_msg void OnFrameCommand() { ++g_events.frame_commands; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_COMMAND(ID_FRAME_COMMAND, OnFrameCommand)
  ON_COMMAND(ID_DOC_COMMAND, OnFrameCommand)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
  CTestApp() : CWinApp("frame test") {}
};
// Constructing the application object registers it with the library, so it has to exist before
// AfxWinInit and AfxGetApp are used.
CTestApp theApp;

void register_templates()
{
  using testutil::DialogItem;
  // WS_GROUP on IDC_LEFT and on the closing static marks the ends of the radio group; without the
  // second one the group would run on into the static. The default push button carries IDOK, which
  // is the command Enter produces.
  testutil::register_dialog(
      IDD_FORM, testutil::dialog_template(
                    WS_CHILD, 180, 120, "",
                    {{BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 10, 50, 14, IDOK, 0x80, "确定"},
                     {BS_PUSHBUTTON | WS_TABSTOP, 70, 10, 50, 14, (uint16_t)IDC_PLAY, 0x80, "出牌"},
                     {BS_AUTOCHECKBOX | WS_TABSTOP, 10, 30, 60, 12, (uint16_t)IDC_READY, 0x80, "准备"},
                     {ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 50, 100, 14, (uint16_t)IDC_NAME, 0x81, ""},
                     {BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 70, 40, 12, (uint16_t)IDC_LEFT, 0x80, "左"},
                     {BS_AUTORADIOBUTTON, 60, 70, 40, 12, (uint16_t)IDC_RIGHT, 0x80, "右"},
                     {WS_GROUP, 10, 90, 40, 12, 1006, 0x82, "完"}}));
  testutil::register_dialog(
      IDD_MODAL, testutil::dialog_template(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 150, 60, "设置",
                                           {{ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 100, 14, 1010, 0x81, ""},
                                            {BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 35, 50, 14, IDOK, 0x80, "确定"},
                                            {BS_PUSHBUTTON | WS_TABSTOP, 70, 35, 50, 14, IDCANCEL, 0x80, "取消"}}));
  testutil::register_dialog(IDD_MODELESS, testutil::dialog_template(WS_POPUP | WS_CAPTION, 120, 40, "信息",
                                                                    {{0, 10, 10, 100, 12, 1020, 0x82, "请稍候"}}));
  // The first button has a handler in the frame's map and 2099 has none in any map, which gives
  // idle updating one button to keep enabled and one to disable.
  testutil::register_dialog(
      IDD_BAR, testutil::dialog_template(WS_CHILD, 200, 20, "",
                                         {{BS_PUSHBUTTON, 5, 3, 50, 14, (uint16_t)ID_FRAME_COMMAND, 0x80, "规则"},
                                          {BS_PUSHBUTTON, 60, 3, 50, 14, 2099, 0x80, "无人"}}));
}

class MfcFrame : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    AfxWinInit(NULL, NULL, const_cast<LPTSTR>(""), SW_SHOWNORMAL);
    register_templates();
    // Done once for the suite, and the application owns the template afterwards. With a second
    // template registered, MFC's OnFileNew would ask the user which one to use.
    theApp.AddDocTemplate(
        new CSingleDocTemplate(128, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CTestForm)));
  }

  void SetUp() override
  {
    // Has to precede OnFileNew, since the constructors of the new document and views already count
    // themselves.
    g_events = Events{};
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    theApp.OnFileNew();
    frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    // A fixed size keeps the layout tests independent of default window placement and leaves room
    // for a first column of 280 pixels.
    frame->MoveWindow(50, 50, 640, 480);
    pump();
    form = dynamic_cast<CTestForm*>(frame->m_wndSplitter.GetPane(0, 0));
    ASSERT_NE(form, nullptr);
  }

  void TearDown() override
  {
    // The action may hold references to locals of the finished test body, and the frame's timer
    // can still fire while the window is being closed.
    g_events.on_tick = nullptr;
    if (theApp.m_pMainWnd != nullptr)
      theApp.m_pMainWnd->SendMessage(WM_CLOSE);
    pump();
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(g_events.docs_alive, 0);
    EXPECT_EQ(g_events.views_alive, 0);
  }

  // Neither pointer owns anything: frame and view objects delete themselves with their windows, so
  // both are dead once TearDown has closed the frame.
  CMainFrame* frame = nullptr;
  CTestForm* form = nullptr;
};

TEST_F(MfcFrame, FileNewMakesTheDocumentFrameAndViewsAndBindsTheFormsControls)
{
  EXPECT_EQ(AfxGetMainWnd(), frame);
  EXPECT_TRUE(frame->IsWindowVisible());
  auto* doc = dynamic_cast<CTestDoc*>(frame->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(frame->GetActiveView(), form);  // the splitter's first pane
  EXPECT_EQ(form->GetDocument(), doc);
  EXPECT_EQ(static_cast<CView*>(frame->m_wndSplitter.GetPane(0, 1))->GetDocument(), doc);
  EXPECT_EQ(g_events.docs_alive, 1);
  EXPECT_EQ(g_events.views_alive, 2);
  // One rather than two, because CSideView does not count its initial update.
  EXPECT_EQ(g_events.initial_updates, 1);
  // Data exchange bound the controls and wrote the members into them.
  EXPECT_NE(form->m_btnPlay.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(form->m_btnPlay.m_hWnd), &form->m_btnPlay);
  EXPECT_EQ(form->IsDlgButtonChecked(IDC_READY), 1u);
  EXPECT_EQ(form->IsDlgButtonChecked(IDC_RIGHT), 1u);
  CString name;
  form->GetDlgItemText(IDC_NAME, name);
  EXPECT_STREQ(name, "玩家");
  // And reads them back.
  form->CheckDlgButton(IDC_READY, 0);
  form->CheckRadioButton(IDC_LEFT, IDC_RIGHT, IDC_LEFT);
  ASSERT_TRUE(form->UpdateData(TRUE));
  EXPECT_EQ(form->m_nReady, 0);
  EXPECT_EQ(form->m_nSide, 0);
  // The form is a control-parent child of the splitter without caption.
  EXPECT_TRUE(form->GetStyle() & WS_CHILD);
  EXPECT_FALSE(form->GetStyle() & WS_CAPTION);
  EXPECT_EQ(::GetParent(form->m_hWnd), frame->m_wndSplitter.m_hWnd);
}

TEST_F(MfcFrame, TheDialogBarTakesTheTopAndTheSplitterThePanesTheSizesAskedFor)
{
  CRect client, bar, splitter;
  frame->GetClientRect(&client);
  frame->m_wndBar.GetWindowRect(&bar);
  frame->ScreenToClient(&bar);
  frame->m_wndSplitter.GetWindowRect(&splitter);
  frame->ScreenToClient(&splitter);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(bar.Width(), client.Width());
  EXPECT_EQ(bar.Height(), frame->m_wndBar.m_sizeDefault.cy);
  EXPECT_GT(bar.Height(), 0);
  EXPECT_EQ(splitter.top, bar.bottom);
  EXPECT_EQ(splitter.bottom, client.bottom);

  CSplitterWnd& sp = frame->m_wndSplitter;
  // Ideal width 250, minimum 10. The call only stores the numbers; the panes move when
  // RecalcLayout runs.
  sp.SetColumnInfo(0, 250, 10);
  sp.RecalcLayout();
  int cur = 0, min = 0;
  sp.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 250);
  EXPECT_EQ(min, 10);
  CRect left, right, inside;
  sp.GetPane(0, 0)->GetWindowRect(&left);
  sp.GetPane(0, 1)->GetWindowRect(&right);
  sp.ScreenToClient(&left);
  sp.ScreenToClient(&right);
  sp.GetClientRect(&inside);
  EXPECT_EQ(left.left, sp.m_cxBorder);
  EXPECT_EQ(left.Width(), 250);
  EXPECT_EQ(right.left, sp.m_cxBorder + 250 + sp.m_cxSplitterGap);
  EXPECT_EQ(right.right, inside.right - sp.m_cxBorder);
  EXPECT_EQ(left.Height(), inside.Height() - 2 * sp.m_cyBorder);
  // A column whose ideal is below its minimum gets nothing; the last one takes it all.
  sp.SetColumnInfo(0, 5, 10);
  sp.RecalcLayout();
  sp.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 0);

  // Dragging the bar 30 pixels right makes the first column 30 pixels wider.
  sp.SetColumnInfo(0, 250, 10);
  sp.RecalcLayout();
  pump();
  // The first pane ends at the border plus 250, so 3 pixels further lies inside the gap where the
  // bar can be grabbed.
  EXPECT_EQ(sp.HitTest(CPoint(sp.m_cxBorder + 250 + 3, 50)), CSplitterWnd::vSplitterBar1);
  EXPECT_EQ(sp.HitTest(CPoint(sp.m_cxBorder + 100, 50)), CSplitterWnd::noHit);
  POINT grab{sp.m_cxBorder + 250 + 3, 50};
  sp.ClientToScreen(&grab);
  // Each input step is pumped before the next, so that tracking has started before the move and
  // the release ends it. The width becomes 250 + 30 = 280.
  dt::button_down(grab);
  pump();
  EXPECT_TRUE(sp.IsTracking());
  dt::mouse_move({grab.x + 30, grab.y});
  pump();
  dt::button_up({grab.x + 30, grab.y});
  pump();
  EXPECT_FALSE(sp.IsTracking());
  sp.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 280);
}

TEST_F(MfcFrame, CommandsReachTheViewTheDocumentAndTheFrameInThatOrder)
{
  // A click on the form's button reaches the view's map.
  dt::click(centre(form->m_btnPlay.m_hWnd));
  pump();
  EXPECT_EQ(g_events.plays, 1);
  // Frame commands go to the active view, its document, then the frame.
  frame->SendMessage(WM_COMMAND, ID_VIEW_COMMAND, 0);
  frame->SendMessage(WM_COMMAND, ID_DOC_COMMAND, 0);
  frame->SendMessage(WM_COMMAND, ID_FRAME_COMMAND, 0);
  EXPECT_EQ(g_events.view_commands, 1);
  EXPECT_EQ(g_events.doc_commands, 1);  // the document comes before the frame's own entry
  EXPECT_EQ(g_events.frame_commands, 1);
  // A dialog-bar button's command goes on to the frame.
  CWnd* barButton = frame->m_wndBar.GetDlgItem(ID_FRAME_COMMAND);
  ASSERT_NE(barButton, nullptr);
  dt::click(centre(barButton->m_hWnd));
  pump();
  // One from the direct WM_COMMAND above and one from this click.
  EXPECT_EQ(g_events.frame_commands, 2);
  // Idle updates leave a bar button with a handler enabled and disable one without.
  theApp.OnIdle(0);
  EXPECT_TRUE(barButton->IsWindowEnabled());
  EXPECT_FALSE(frame->m_wndBar.GetDlgItem(2099)->IsWindowEnabled());
}

TEST_F(MfcFrame, EnterGivesTheDefaultCommandAndEscCommandTwoInTheFormView)
{
  // Focus sits in the edit, not on a button, so Enter can yield IDOK only through the form's
  // default button.
  form->m_editName.SetFocus();
  pump();
  ASSERT_EQ(::GetFocus(), form->m_editName.m_hWnd);
  dt::key_press(VK_RETURN);
  pump();
  EXPECT_EQ(g_events.enters, 1);
  dt::key_press(VK_ESCAPE);
  pump();
  EXPECT_EQ(g_events.escapes, 1);
}

TEST_F(MfcFrame, TheEditTakesGbkTextThroughWmChar)
{
  // Removes the initial name so that the typed text stands alone. That text is two double-byte
  // characters and two ASCII ones, six bytes in GBK, so a lost or split lead byte would change the
  // result.
  form->m_editName.SetWindowText("");
  form->m_editName.SetFocus();
  pump();
  dt::text("出牌ab");
  pump();
  ASSERT_TRUE(form->UpdateData(TRUE));
  EXPECT_STREQ(form->m_strName, "出牌ab");
}

class CSettingsDlg : public CDialog {
public:
  CSettingsDlg(CWnd* pParent) : CDialog(IDD_MODAL, pParent) {}
  CString m_strText = "默认";
  BOOL m_bInitialised = FALSE;
  BOOL OnInitDialog() override
  {
    // The base class writes m_strText into control 1010, which is why the text is there by the
    // first tick that looks.
    CDialog::OnInitDialog();
    m_bInitialised = TRUE;
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1010, m_strText); }
};

TEST_F(MfcFrame, AModalDialogKeepsTheFramesTimerGoingAndEndsOnEsc)
{
  CSettingsDlg dlg(frame);
  int ticks_at_open = -1;
  BOOL owner_disabled = FALSE;
  CString text_seen;
  // DoModal blocks, so the frame's timer makes the observations. The first tick that finds the
  // dialog's window records the state; if that is tick 4, Esc is sent on tick 7. The value -1
  // means the dialog has not been seen yet.
  g_events.on_tick = [&] {
    if (ticks_at_open < 0 && dlg.m_hWnd != NULL) {
      ticks_at_open = g_events.frame_ticks;
      owner_disabled = !frame->IsWindowEnabled();
      dlg.GetDlgItemText(1010, text_seen);
    }
    // Three ticks after the dialog came up, Esc goes to its focused control.
    if (ticks_at_open >= 0 && g_events.frame_ticks == ticks_at_open + 3 && dlg.m_hWnd != NULL)
      dt::key_press(VK_ESCAPE);
  };
  INT_PTR result = dlg.DoModal();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(dlg.m_bInitialised);
  EXPECT_GE(g_events.frame_ticks, ticks_at_open + 3);
  EXPECT_TRUE(owner_disabled);
  EXPECT_STREQ(text_seen, "默认");
  EXPECT_TRUE(frame->IsWindowEnabled());
  EXPECT_EQ(dlg.m_hWnd, nullptr);

  // Enter takes the default button: OnOK reads the controls back.
  CSettingsDlg second(frame);
  g_events.on_tick = [&] {
    if (second.m_hWnd != NULL && second.IsWindowVisible()) {
      second.SetDlgItemText(1010, "新的");
      second.GetDlgItem(1010)->SetFocus();
      dt::key_press(VK_RETURN);
      // Clearing the action ensures that Enter is sent once, although the timer goes on ticking.
      g_events.on_tick = nullptr;
    }
  };
  EXPECT_EQ(second.DoModal(), IDOK);
  EXPECT_STREQ(second.m_strText, "新的");
}

class CNoticeDlg : public CDialog {
public:
  CNoticeDlg() { ++g_events.modeless_alive; }
  ~CNoticeDlg() override { --g_events.modeless_alive; }
  // The base OnCancel ends a modal loop and would leave a modeless window in existence, so the
  // window is destroyed here instead.
  void OnCancel() override { DestroyWindow(); }
  // The last call the library makes on the object, after the window is gone. It requires that the
  // dialog was made with new.
  void PostNcDestroy() override { delete this; }
};

TEST_F(MfcFrame, AModelessDialogDeletesItselfWhenItsWindowGoes)
{
  auto* dlg = new CNoticeDlg;
  ASSERT_TRUE(dlg->Create(IDD_MODELESS, frame));
  dlg->ShowWindow(SW_SHOW);
  EXPECT_EQ(g_events.modeless_alive, 1);
  EXPECT_EQ(CWnd::FromHandlePermanent(dlg->m_hWnd), dlg);
  CString text;
  dlg->GetDlgItemText(1020, text);
  EXPECT_STREQ(text, "请稍候");
  // The frame keeps working beside it.
  EXPECT_TRUE(frame->IsWindowEnabled());
  // The object is deleted during this call, so only the counter may be examined afterwards.
  dlg->SendMessage(WM_CLOSE);  // IDCANCEL, then OnCancel
  pump();
  EXPECT_EQ(g_events.modeless_alive, 0);
}

class COwnerDrawnMenu : public CMenu {
public:
  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override
  {
    g_events.measured.push_back(lpMIS->itemID);
    lpMIS->itemWidth = 80;
    lpMIS->itemHeight = 20;
  }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
  {
    g_events.drawn.push_back(lpDIS->itemID);
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    pDC->FillSolidRect(&lpDIS->rcItem, (lpDIS->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 255));
  }
};

TEST_F(MfcFrame, AnOwnerDrawnPopupMenuMeasuresDrawsAndReturnsTheChosenCommand)
{
  COwnerDrawnMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // With MF_OWNERDRAW the last argument is item data handed to the drawing code, not a string.
  menu.AppendMenu(MF_OWNERDRAW, 3001, reinterpret_cast<LPCTSTR>(1));
  menu.AppendMenu(MF_OWNERDRAW, 3002, reinterpret_cast<LPCTSTR>(2));
  menu.AppendMenu(MF_OWNERDRAW, 3003, reinterpret_cast<LPCTSTR>(3));
  EXPECT_EQ(menu.GetMenuItemCount(), 3);
  EXPECT_EQ(menu.GetMenuItemID(1), 3002u);
  // Waits until the popup's window exists, then clears itself so the keys are sent once. The first
  // Down selects 3001, the second 3002, and Enter chooses it.
  g_events.on_tick = [] {
    if (plat::tracked_popup_menu_window() == NULL)
      return;
    g_events.on_tick = nullptr;
    dt::key_press(VK_DOWN);
    dt::key_press(VK_DOWN);
    dt::key_press(VK_RETURN);
  };
  POINT at{200, 200};
  // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND to the form.
  UINT chosen = (UINT)menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, form);
  EXPECT_EQ(chosen, 3002u);
  EXPECT_EQ(g_events.measured, (std::vector<UINT>{3001, 3002, 3003}));
  EXPECT_FALSE(g_events.drawn.empty());
  // The temporary object of a menu nobody attached does not outlive the idle pause.
  HMENU handle = menu.Detach();
  // After Detach no permanent object is tied to the handle, so FromHandle makes a temporary one.
  // The handle now has to be destroyed by hand, and the pointer is dead after DeleteTempMap.
  CMenu* temporary = CMenu::FromHandle(handle);
  EXPECT_EQ(CMenu::FromHandlePermanent(handle), nullptr);
  EXPECT_EQ(temporary->GetMenuItemCount(), 3);
  ::DestroyMenu(handle);
  CMenu::DeleteTempMap();
}

}  // namespace
