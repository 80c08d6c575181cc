// CCmdTarget: the root of every class that has a message map. OnCmdMsg looks a command (or a
// notification, or a command-update request) up in the map chain of the object's class and
// calls the handler; frames, views and documents override it to pass the command along.
#pragma once

#include "afx/afxmsg.h"

class CCmdTarget;

// Filled instead of calling the handler when OnCmdMsg is asked only whether one exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  const AFX_MSGMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

public:
  CCmdTarget() = default;

  // nCode: the notification code in the low word and the message (0 = WM_COMMAND, WM_NOTIFY,
  // or a reflected form) in the high word; CN_UPDATE_COMMAND_UI as it stands.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The application's wait cursor, counted (nothing shows until the window layer has cursors).
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  // Looks up a thread or window message in the map chain and calls its handler.
  BOOL DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The wait cursor for the lifetime of the object.
class CWaitCursor {
public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// The enabled/checked/text state that ON_UPDATE_COMMAND_UI handlers set for one command.
class CCmdUI {
public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  UINT m_nIndexMax = 0;
  CMenu* m_pMenu = nullptr;     // the popup that shows the command, when it is a menu item
  CMenu* m_pSubMenu = nullptr;  // the item's own popup
  CWnd* m_pOther = nullptr;     // the control that shows the command, when there is one
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetText(LPCTSTR lpszText);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Routes the update through pTarget; with bDisableIfNoHndler a command nobody handles is
  // disabled. Answers whether a handler ran.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
