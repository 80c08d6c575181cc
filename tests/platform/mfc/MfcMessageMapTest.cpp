// Message maps, reflection, command routing, subclassing and the handle maps of CWnd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "plat/clock.h"
#include "platform/user/PrivateRuntimeDir.h"

// Sends messages straight to small CWnd classes and checks which message-map handler gets them, in
// what order and with what result. Most handlers append a line to g_log, and the tests compare the
// whole log, so an extra or missing call fails as surely as a wrong one. The MfcMessageMap fixture
// supplies a parent and a child for notifications, reflection and command routing. The remaining
// tests make their own windows to follow object lifetime, subclassing and descendant traversal.
// Tests without the fixture have to clear g_log themselves before reading it.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

constexpr UINT WM_TEST_PING = WM_APP + 1;
constexpr UINT ID_CHILD = 200;
// Notification codes are unsigned but conventionally negative, hence the cast.
constexpr UINT NM_TEST_CODE = (UINT)-42;

std::vector<std::string> g_log;

// Copied byte for byte to and from the library's draw-item structure, so the order and types of
// the fields must stay as they are there.
struct TestDrawItem {
  UINT CtlType, CtlID, itemID, itemAction, itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};

// Drains the queue once and does not wait, which suffices because the timer test moves the clock
// by hand.
void pump()
{
  MSG msg;
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class CChildWnd : public CWnd {
public:
  BOOL m_bTakeClick = FALSE;
  HBRUSH m_hReflectBrush = NULL;

protected:
  // The extended reflection macro uses the return value: TRUE ends the handling here, FALSE lets
  // the parent's own map have the click as well.
  afx_msg BOOL OnReflectClicked()
  {
    g_log.push_back("child clicked");
    return m_bTakeClick;
  }
  // The plain reflection macro has no return value to decline with, so the notification stops here
  // and *pResult becomes the answer to WM_NOTIFY.
  afx_msg void OnReflectNotify(NMHDR*, LRESULT* pResult)
  {
    g_log.push_back("child notify");
    *pResult = 77;
  }
  // The log records the control type and whether a device context came along. Returning NULL hands
  // the choice of colours back to the parent.
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
  {
    g_log.push_back("child ctlcolor " + std::to_string(nCtlColor) + (pDC ? " dc" : ""));
    return m_hReflectBrush;
  }
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
  {
    TestDrawItem item;
    memcpy(&item, lpDrawItemStruct, sizeof item);
    g_log.push_back("child draw " + std::to_string(item.itemID));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChildWnd, CWnd)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectClicked)
  ON_NOTIFY_REFLECT(NM_TEST_CODE, OnReflectNotify)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

UINT g_registered = 0;

class CParentWnd : public CWnd {
public:
  CCmdTarget* m_pRouteFirst = nullptr;  // like a frame's active view
  int m_nCreates = 0;
  std::vector<UINT> m_timers;

  // Both commands and update requests come through here. A nonzero answer from the first target
  // ends the routing, so this window's map sees only what that target declined.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
  {
    if (m_pRouteFirst && m_pRouteFirst->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
      return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
  {
    ++m_nCreates;
    if (CWnd::OnCreate(lpCreateStruct) == -1)
      return -1;
    return lpCreateStruct->lpCreateParams == reinterpret_cast<void*>(1) ? -1 : 0;
  }
  afx_msg LRESULT OnPing(WPARAM wParam, LPARAM lParam) { return LRESULT(wParam * 10 + lParam); }
  afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) { return LRESULT(wParam + 1000); }
  afx_msg void OnTimer(UINT nIDEvent) { m_timers.push_back(nIDEvent); }
  afx_msg void OnCommand100() { g_log.push_back("parent 100"); }
  afx_msg void OnChildClicked() { g_log.push_back("parent clicked"); }
  afx_msg void OnRange(UINT nID) { g_log.push_back("parent range " + std::to_string(nID)); }
  // The map sends only 502 here, so the answer is always to disable; 503 never reaches this
  // handler.
  afx_msg void OnUpdateRange(CCmdUI* pCmdUI) { pCmdUI->Enable(pCmdUI->m_nID != 502); }
  afx_msg void OnChildNotify300(NMHDR*, LRESULT* pResult)
  {
    g_log.push_back("parent notify");
    *pResult = 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_TEST_PING, OnPing)
  ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
  ON_COMMAND(100, OnCommand100)
  ON_BN_CLICKED(ID_CHILD, OnChildClicked)
  ON_COMMAND_RANGE(500, 509, OnRange)
  ON_UPDATE_COMMAND_UI(502, OnUpdateRange)
  ON_NOTIFY(NM_TEST_CODE, ID_CHILD, OnChildNotify300)
END_MESSAGE_MAP()

class CViewTarget : public CCmdTarget {
public:
protected:
  // Command 100 is also mapped by CParentWnd, which makes the order of routing visible, while 101
  // is known only to this class.
  afx_msg void OnCommand100() { g_log.push_back("view 100"); }
  afx_msg void OnCommand101() { g_log.push_back("view 101"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CViewTarget, CCmdTarget)
  ON_COMMAND(100, OnCommand100)
  ON_COMMAND(101, OnCommand101)
END_MESSAGE_MAP()

class MfcMessageMap : public ::testing::Test {
protected:
  void SetUp() override
  {
    g_log.clear();
    ASSERT_TRUE(
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, NULL, NULL));
    ASSERT_TRUE(m_child.Create(NULL, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &m_parent, ID_CHILD));
  }
  void TearDown() override
  {
    // Destroying the parent takes the child's window with it, so the child needs no call of its
    // own.
    if (m_parent.m_hWnd)
      m_parent.DestroyWindow();
    CWnd::DeleteTempMap();
  }
  CParentWnd m_parent;
  CChildWnd m_child;
};

TEST_F(MfcMessageMap, WindowMessagesReachTheirHandlersWithUnpackedParameters)
{
  EXPECT_EQ(m_parent.m_nCreates, 1);
  EXPECT_EQ(m_parent.SendMessage(WM_TEST_PING, 4, 2), 42);
  EXPECT_EQ(CWnd::FromHandlePermanent(m_parent.m_hWnd), &m_parent);
  EXPECT_EQ(CWnd::FromHandlePermanent(m_child.m_hWnd), &m_child);
  // The parent and child lookups must return the very objects of the fixture, not temporary
  // wrappers around the same handles.
  EXPECT_EQ(m_child.GetParent(), &m_parent);
  EXPECT_EQ(m_parent.GetDlgItem(ID_CHILD), &m_child);
  EXPECT_EQ(m_child.GetDlgCtrlID(), (int)ID_CHILD);

  // The map entry refers to the variable rather than to its value, so an id assigned only now is
  // still matched. Registered messages start at 0xC000.
  g_registered = RegisterWindowMessageA("vrak mfc test message");
  ASSERT_GE(g_registered, 0xC000u);
  EXPECT_EQ(m_parent.SendMessage(g_registered, 5, 0), 1005);
}

TEST_F(MfcMessageMap, TimersArriveThroughOnTimerAndStopWhenKilled)
{
  // While this object lives, time passes only through advance_clock, so the timer cannot fire
  // before the full 1000 ms have been added.
  plat::ManualClockScope clock;
  ASSERT_EQ(m_parent.SetTimer(7, 1000, NULL), 7u);
  pump();
  EXPECT_TRUE(m_parent.m_timers.empty());
  plat::advance_clock(1000);
  pump();
  EXPECT_EQ(m_parent.m_timers, std::vector<UINT>{7});
  EXPECT_TRUE(m_parent.KillTimer(7));
  // Five periods pass after the timer is killed, and the count must still be 1.
  plat::advance_clock(5000);
  pump();
  EXPECT_EQ(m_parent.m_timers.size(), 1u);
}

TEST_F(MfcMessageMap, ChildNotificationsAreOfferedToTheChildFirst)
{
  // Table: whether the child's reflected handler takes the click, and who sees it.
  struct Case {
    BOOL take;
    std::vector<std::string> seen;
  } cases[] = {
      {FALSE, {"child clicked", "parent clicked"}},
      {TRUE, {"child clicked"}},
  };
  for (const Case& c : cases) {
    g_log.clear();
    m_child.m_bTakeClick = c.take;
    // A command someone took answers 1.
    EXPECT_EQ(m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHILD, BN_CLICKED), (LPARAM)m_child.m_hWnd), 1);
    EXPECT_EQ(g_log, c.seen) << "take " << c.take;
  }
}

TEST_F(MfcMessageMap, ReflectedNotifyTakesTheMessageAndSetsTheResult)
{
  NMHDR header{m_child.m_hWnd, ID_CHILD, NM_TEST_CODE};
  LRESULT result = m_parent.SendMessage(WM_NOTIFY, ID_CHILD, (LPARAM)&header);
  EXPECT_EQ(result, 77);
  EXPECT_EQ(g_log, std::vector<std::string>{"child notify"});

  // A child without its own map entry leaves the notification to the parent's ON_NOTIFY.
  CWnd plain;
  ASSERT_TRUE(plain.Create(NULL, "plain", WS_CHILD, CRect(0, 0, 5, 5), &m_parent, ID_CHILD + 1));
  // The parent's ON_NOTIFY entry matches by control id, so the plain window takes over ID_CHILD,
  // and m_child moves to another id to keep the two apart.
  plain.SetDlgCtrlID(ID_CHILD);
  m_child.SetDlgCtrlID(ID_CHILD + 2);
  g_log.clear();
  NMHDR other{plain.m_hWnd, ID_CHILD, NM_TEST_CODE};
  EXPECT_EQ(m_parent.SendMessage(WM_NOTIFY, ID_CHILD, (LPARAM)&other), 5);
  EXPECT_EQ(g_log, std::vector<std::string>{"parent notify"});
}

TEST_F(MfcMessageMap, ControlColoursAndOwnerDrawAreReflectedToTheControl)
{
  HDC dc = CreateCompatibleDC(NULL);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  m_child.m_hReflectBrush = brush;
  // The brush returned by the child must come back unchanged as the result of the parent's
  // message. The logged 6 is the message's distance from the first WM_CTLCOLOR message; for the
  // button variant below it is 3.
  EXPECT_EQ((HBRUSH)m_parent.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)m_child.m_hWnd), brush);
  EXPECT_EQ(g_log, std::vector<std::string>{"child ctlcolor 6 dc"});

  // A control that answers no brush leaves the colours to the parent's default handling.
  g_log.clear();
  m_child.m_hReflectBrush = NULL;
  m_parent.SendMessage(WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)m_child.m_hWnd);
  EXPECT_EQ(g_log, std::vector<std::string>{"child ctlcolor 3 dc"});

  g_log.clear();
  TestDrawItem item{};
  item.CtlType = 4;  // ODT_BUTTON
  item.CtlID = ID_CHILD;
  item.itemID = 9;
  item.hwndItem = m_child.m_hWnd;
  item.hDC = dc;
  m_parent.SendMessage(WM_DRAWITEM, ID_CHILD, (LPARAM)&item);
  EXPECT_EQ(g_log, std::vector<std::string>{"child draw 9"});
  DeleteObject(brush);
  DeleteDC(dc);
  // Reflection wraps the raw handle in a temporary CDC, which should not stay in the map once the
  // device context is deleted.
  CDC::DeleteTempMap();
}

TEST_F(MfcMessageMap, CommandsRouteToTheFirstTargetThenToTheWindow)
{
  CViewTarget view;
  m_parent.m_pRouteFirst = &view;
  m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), 0);
  m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(101, 0), 0);
  // With the first target gone, the same command 100 falls through to the parent's own handler.
  // The target is a local, so the pointer must not outlive this test.
  m_parent.m_pRouteFirst = nullptr;
  m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), 0);
  m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(505, 0), 0);
  // No handler, and id 0 is never a command.
  EXPECT_EQ(m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(999, 0), 0), 0);
  EXPECT_EQ(m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(0, 0), 0), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"view 100", "view 101", "parent 100", "parent range 505"}));

  // Command-update requests: an update handler decides, a plain handler enables, none disables.
  struct Probe : CCmdUI {
    // -1 marks that Enable was never called, which differs from both expected answers.
    BOOL enabled = -1;
    void Enable(BOOL bOn) override
    {
      // The base call also notes that the state was set, which tells DoUpdate that a handler has
      // already decided.
      CCmdUI::Enable(bOn);
      enabled = bOn;
    }
  };
  // 502 has an update handler that disables; 503 has only the range handler for 500 to 509, whose
  // presence enables; 999 has neither and is disabled because DoUpdate is given TRUE.
  for (auto [id, expected] : std::vector<std::pair<UINT, BOOL>>{{502, FALSE}, {503, TRUE}, {999, FALSE}}) {
    Probe probe;
    probe.m_nID = id;
    probe.DoUpdate(&m_parent, TRUE);
    EXPECT_EQ(probe.enabled, expected) << id;
  }
}

// Has to be created with new. The flag it points to must outlive the window, because the
// destructor writes to it.
class CSelfDeletingWnd : public CWnd {
public:
  explicit CSelfDeletingWnd(bool* deleted) : m_deleted(deleted) {}
  ~CSelfDeletingWnd() override { *m_deleted = true; }

protected:
  void PostNcDestroy() override { delete this; }
  bool* m_deleted;
};

TEST(MfcWindowLife, PostNcDestroyDeletesASelfOwnedWindowAfterItsHandleIsGone)
{
  bool deleted = false;
  auto* wnd = new CSelfDeletingWnd(&deleted);
  ASSERT_TRUE(wnd->CreateEx(0, AfxRegisterWndClass(0), "self", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
  // Saved first, because wnd is already deleted when DestroyWindow returns.
  HWND hwnd = wnd->m_hWnd;
  EXPECT_TRUE(::DestroyWindow(hwnd));
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

class CRefusing : public CSelfDeletingWnd {
public:
  using CSelfDeletingWnd::CSelfDeletingWnd;

protected:
  // Answering -1 to WM_CREATE makes the system destroy the half-made window, and that destruction
  // leads to PostNcDestroy.
  afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusing, CSelfDeletingWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(MfcWindowLife, AWindowRefusedInCreateFailsCreateAndRunsPostNcDestroy)
{
  bool deleted = false;
  auto* wnd = new CRefusing(&deleted);
  // The object has deleted itself by the time this returns FALSE, so deleting it again or touching
  // wnd would be wrong.
  EXPECT_FALSE(wnd->CreateEx(0, AfxRegisterWndClass(0), "no", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
  EXPECT_TRUE(deleted);
}

// Stands for a window procedure outside the library; its 1234 shows in the result whenever a
// message gets this far.
LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_TEST_PING)
    return 1234;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

class CPingOnly : public CWnd {
protected:
  // Default passes the current message on to the procedure that was there before subclassing, so
  // the answer is 1234 + 1 = 1235.
  afx_msg LRESULT OnPing(WPARAM, LPARAM) { return Default() + 1; }
  afx_msg void OnTimer(UINT) {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPingOnly, CWnd)
  ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

TEST(MfcSubclass, ASubclassedWindowPassesUnhandledMessagesToItsOwnProcedure)
{
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "MfcTestPlain";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "MfcTestPlain", "plain", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(SendMessageA(hwnd, WM_TEST_PING, 0, 0), 1234);

  // A foreign window seen through FromHandle is a temporary object until the thread is idle.
  CWnd* temp = CWnd::FromHandle(hwnd);
  EXPECT_EQ(CWnd::FromHandle(hwnd), temp);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);

  CPingOnly wnd;
  ASSERT_TRUE(wnd.SubclassWindow(hwnd));
  EXPECT_EQ(CWnd::FromHandle(hwnd), &wnd);
  EXPECT_EQ(SendMessageA(hwnd, WM_TEST_PING, 0, 0), 1235);  // the map, then the old procedure
  // Puts the old procedure back and returns the handle. The window itself lives on and has to be
  // destroyed separately.
  EXPECT_EQ(wnd.UnsubclassWindow(), hwnd);
  EXPECT_EQ(SendMessageA(hwnd, WM_TEST_PING, 0, 0), 1234);
  EXPECT_EQ(wnd.m_hWnd, nullptr);

  // CreateEx with a class whose procedure is not the library's subclasses it from the start.
  CPingOnly created;
  ASSERT_TRUE(created.CreateEx(0, "MfcTestPlain", "created", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
  EXPECT_EQ(created.SendMessage(WM_TEST_PING), 1235);
  created.DestroyWindow();
  EXPECT_EQ(created.m_hWnd, nullptr);

  DestroyWindow(hwnd);
  CWnd::DeleteTempMap();
}

// A window of a control class made through CreateEx sees its own creation messages, and the
// control behind it still gets them (its text comes from the window name).
class CCreationEdit : public CWnd {
public:
  std::vector<std::string> m_seen;

protected:
  // Mapped as a raw message to catch the step before WM_CREATE. Default must be called and its
  // answer returned, because a zero from WM_NCCREATE aborts the creation.
  afx_msg LRESULT OnNcCreateMessage(WPARAM, LPARAM lParam)
  {
    m_seen.push_back(std::string("nccreate ") + reinterpret_cast<LPCREATESTRUCT>(lParam)->lpszClass);
    return Default();
  }
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
  {
    // Shows that the object is already attached to its handle during creation, not only after
    // CreateEx returns.
    m_seen.push_back(std::string("create ") + (FromHandlePermanent(m_hWnd) == this ? "attached" : "stray"));
    // The base call lets the edit's own procedure handle WM_CREATE, so the text is read only after
    // it.
    if (CWnd::OnCreate(lpCreateStruct) == -1)
      return -1;
    char text[32] = "";
    ::GetWindowTextA(m_hWnd, text, sizeof text);
    m_seen.push_back(std::string("text ") + text);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCreationEdit, CWnd)
  ON_MESSAGE(WM_NCCREATE, OnNcCreateMessage)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(MfcSubclass, AControlClassMadeThroughCreateExSeesItsCreationThroughItsMap)
{
  InitCommonControls();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, NULL, "parent", WS_POPUP, 0, 0, 200, 100, NULL, NULL));
  CCreationEdit edit;
  ASSERT_TRUE(
      edit.CreateEx(0, "Edit", "hello", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, parent.m_hWnd, (HMENU)(UINT_PTR)7));
  std::vector<std::string> expected{"nccreate Edit", "create attached", "text hello"};
  EXPECT_EQ(edit.m_seen, expected);
  // The control works behind the map: a selection and a replacement reach its own procedure.
  edit.SendMessage(EM_SETSEL, 0, -1);
  edit.SendMessage(EM_REPLACESEL, FALSE, (LPARAM) "bye");
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, "bye");
  // The edit is a child, so it goes too, and its object's handle is cleared even though the object
  // is still in scope.
  parent.DestroyWindow();
  EXPECT_EQ(edit.m_hWnd, nullptr);
}

class CRecorder : public CWnd {
public:
  std::string name;

protected:
  afx_msg LRESULT OnPing(WPARAM, LPARAM)
  {
    g_log.push_back(name);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecorder, CWnd)
  ON_MESSAGE(WM_TEST_PING, OnPing)
END_MESSAGE_MAP()

TEST(MfcSubclass, DescendantsReceiveMessagesDepthFirst)
{
  g_log.clear();
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), "top", WS_POPUP, 0, 0, 100, 100, NULL, NULL));
  CRecorder a, b, a1;
  a.name = "a";
  b.name = "b";
  a1.name = "a1";
  ASSERT_TRUE(a.Create(NULL, "a", WS_CHILD, CRect(0, 0, 1, 1), &top, 1));
  // a1 is a child of a, not of top, so the tree is top with a and b below it and a1 below a.
  ASSERT_TRUE(a1.Create(NULL, "a1", WS_CHILD, CRect(0, 0, 1, 1), &a, 2));
  ASSERT_TRUE(b.Create(NULL, "b", WS_CHILD, CRect(0, 0, 1, 1), &top, 3));
  top.SendMessageToDescendants(WM_TEST_PING);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a", "a1", "b"}));
  g_log.clear();
  // With the deep flag FALSE only direct children are visited, so a1 drops out of the log.
  top.SendMessageToDescendants(WM_TEST_PING, 0, 0, FALSE);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a", "b"}));
  top.DestroyWindow();
  EXPECT_EQ(a1.m_hWnd, nullptr);
}

}  // namespace
