/*
 * Carries commands and window messages to handler functions by walking a chain of message maps
 * from the target's own class towards its bases. OnCmdMsg serves commands and update queries,
 * DispatchMapMessage serves other messages, and both take the first entry AfxFindMessageEntry
 * returns. CCmdUI::DoUpdate sends itself through OnCmdMsg, so an update handler can call back into
 * Enable, SetCheck or SetText to change one menu item or control. The wait cursor calls pass +1,
 * -1 or 0 to the application object, and do nothing when there is none.
 */
#include "afx/CCmdTarget.h"

#include "afx/afxwin.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
  // The null pfn ends the entry scan, and the null base getter in the map below ends the walk up
  // the chain.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Linear scan in which the first match wins, so order matters when ID ranges overlap. Both ends of
// a range are included: an entry for 100 to 109 takes 109 but not 110.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID)
{
  for (; lpEntry->pfn != nullptr; ++lpEntry) {
    UINT message = lpEntry->pnRegistered ? *lpEntry->pnRegistered : lpEntry->nMessage;
    // A registered message whose registration has not happened yet holds 0 and matches nothing.
    if (lpEntry->pnRegistered && message == 0)
      continue;
    if (message == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
      return lpEntry;
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  UINT nMsg = 0;
  UINT code = (UINT)nCode;
  // The update code is tested before the split so that it stays whole. Other codes may carry a
  // message in the high word: 0x004E0005 becomes message 0x4E with code 5, while a plain 5 has a
  // zero high word and falls back to WM_COMMAND.
  if (code != CN_UPDATE_COMMAND_UI) {
    nMsg = HIWORD(code);
    code = LOWORD(code);
  }
  if (nMsg == 0)
    nMsg = WM_COMMAND;

  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, nMsg, code, nID);
    if (!entry)
      continue;
    // A caller that passes pHandlerInfo only learns who would handle the command; the handler is
    // not run.
    if (pHandlerInfo) {
      pHandlerInfo->pTarget = this;
      pHandlerInfo->pEntry = entry;
      return TRUE;
    }
    LRESULT ignored = 0;
    AFX_MSGCALL call{nMsg, 0, 0, nID, pExtra, &ignored};
    if (code == CN_UPDATE_COMMAND_UI) {
      // The handler decides; a handler that asks to continue routing did not take it.
      auto* cmdui = static_cast<CCmdUI*>(pExtra);
      cmdui->m_bContinueRouting = FALSE;
      entry->pfn(this, call);
      return !cmdui->m_bContinueRouting;
    }
    return entry->pfn(this, call);
  }
  return FALSE;
}

BOOL CCmdTarget::DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(map->lpEntries, message, 0, 0);
    if (!entry)
      continue;
    LRESULT result = 0;
    AFX_MSGCALL call{message, wParam, lParam, 0, nullptr, &result};
    // A handler that returns FALSE ends the search too: base maps are not tried, and *pResult
    // keeps its old value.
    if (!entry->pfn(this, call))
      return FALSE;
    if (pResult)
      *pResult = result;
    return TRUE;
  }
  return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(0);
}

CWaitCursor::CWaitCursor()
{
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
  if (CWinApp* app = AfxGetApp())
    app->DoWaitCursor(0);
}

void CCmdUI::Enable(BOOL bOn)
{
  // Set even when nothing below changes, because DoUpdate reads it to learn whether a handler has
  // already decided the state.
  m_bEnableChanged = TRUE;
  if (m_pMenu != nullptr) {
    if (m_pSubMenu == nullptr)
      m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    return;
  }
  if (m_pOther && m_pOther->GetSafeHwnd()) {
    // A control that goes disabled while it has the focus gives it on to the next one.
    if (!bOn && ::GetFocus() == m_pOther->GetSafeHwnd())
      m_pOther->GetParent()->SendMessage(WM_NEXTDLGCTL, 0, FALSE);
    m_pOther->EnableWindow(bOn);
  }
}

void CCmdUI::SetCheck(int nCheck)
{
  if (m_pMenu != nullptr) {
    if (m_pSubMenu == nullptr)
      m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    return;
  }
  if (m_pOther && m_pOther->GetSafeHwnd() && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
    m_pOther->SendMessage(BM_SETCHECK, (WPARAM)nCheck, 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
  if (m_pMenu != nullptr) {
    if (m_pSubMenu == nullptr) {
      // ModifyMenu replaces the item's flags along with its text, so the current grey, disabled
      // and check bits are read first and passed back.
      UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
      m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
    }
    return;
  }
  if (m_pOther && m_pOther->GetSafeHwnd())
    m_pOther->SetWindowText(lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  m_bEnableChanged = FALSE;
  // An update handler that only sets text or a check mark leaves m_bEnableChanged FALSE, so the
  // second lookup still decides whether the item is enabled. The return value reports this first
  // pass alone.
  BOOL handled = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    // Commands with a plain handler stay enabled; commands nobody takes are disabled.
    AFX_CMDHANDLERINFO info{};
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}
