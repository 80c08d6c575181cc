// CHtmlCtrl: the browser view as a plain child control of a dialog or pane. It is a member of its
// owner, so its window never deletes it, and it never tries to become a frame's active view.
#pragma once

#include "widgets/CFixHtmlView.h"

class CHtmlCtrl : public CFixHtmlView {
  DECLARE_DYNAMIC(CHtmlCtrl)

public:
  // Replaces the parent's static placeholder of that id by the control, at its place and with
  // its id; FALSE (and nothing created) when the parent has no such child.
  BOOL CreateFromStatic(UINT nID, CWnd* pParent);

protected:
  void PostNcDestroy() override {}
  afx_msg void OnDestroy();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

  DECLARE_MESSAGE_MAP()
};
