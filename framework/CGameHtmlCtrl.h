// CGameHtmlCtrl: the framework's browser control, which sees every navigation first. The target
// is wrapped in a CGameLink that decides: "vykold:" links open in the control itself with the
// user's sign, "vyknew:" links in the system browser, "vykapp:" commands become messages to the
// hall (change clothing, become member) or, for "memberclose" when asked, to the parent; every
// other navigation goes on to the allow list of the browser view. The links of the first two
// kinds are carried out after the browser's callback has returned, by a posted
// WM_GAME_HTML_LINK. UI thread only.
#pragma once

#include "framework/GameMessages.h"
#include "widgets/CHtmlCtrl.h"

class CGameLink;

class CGameHtmlCtrl : public CHtmlCtrl {
  DECLARE_DYNAMIC(CGameHtmlCtrl)

public:
  CGameHtmlCtrl() = default;

  void SetNotifyParent(BOOL bNotify) { m_bNotifyParent = bNotify; }
  void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName, CByteArray& baPostedData,
                         LPCTSTR lpszHeaders, BOOL* pbCancel) override;
  // Clicks every link of the page whose inner text equals the text; FALSE when the page has no
  // document, its links cannot be read, or no link has that text.
  virtual BOOL ClickLink(LPCTSTR pszText);

protected:
  afx_msg LRESULT OnHtmlLink(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  BOOL m_bNotifyParent = FALSE;
};

// One navigation target of a CGameHtmlCtrl and what it means. Made on the heap for every
// navigation; a link posted in WM_GAME_HTML_LINK belongs to the receiver, and a link whose post
// cannot be delivered is freed by its sender.
class CGameLink {
public:
  CGameLink(CFixHtmlView* pOwner, LPCTSTR pszLink);
  virtual ~CGameLink() = default;

  virtual BOOL IsOldScheme();
  virtual BOOL IsNewScheme();
  virtual BOOL IsBlank();
  virtual BOOL IsHttp();
  virtual BOOL IsAppScheme();
  // Acts on the link at navigation time; TRUE when it is the platform's and the navigation must
  // not go ahead. An old- or new-scheme link is then posted to the owner and belongs to it
  // (*pbPosted TRUE).
  virtual BOOL Handle(BOOL* pbPosted = NULL);
  virtual BOOL Open();
  virtual CString ToHttpUrl();

  BOOL IsChangeClothing();
  BOOL IsBecomeMember();
  BOOL IsMemberClose();

  const CString& GetLink() const { return m_strLink; }
  CFixHtmlView* GetOwner() const { return m_pOwner; }

protected:
  BOOL IsAppCommand(LPCTSTR pszCommand);

  CString m_strLink;
  CFixHtmlView* m_pOwner;
};

// Posts the link to the window; when the post fails (the window is gone) the link is freed.
BOOL PostGameLink(HWND hWnd, CGameLink* pLink);
