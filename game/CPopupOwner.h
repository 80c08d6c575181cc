// CPopupOwner: what the table pane's popups ask of the pane that owns them: a window to centre
// over, clearing the table after a game's result, and the membership page.
#pragma once

class CWnd;

class CPopupOwner {
public:
  virtual ~CPopupOwner() = default;
  virtual CWnd* GetPopupAnchor() = 0;
  virtual void ResetForNextGame() = 0;
  virtual void OpenMembershipPage() = 0;
};
