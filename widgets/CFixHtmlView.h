// CFixHtmlView: the class library's browser view with two additions: navigation with headers
// and post data in one call, and an optional restriction of every navigation to the hosts of an
// enciphered allow list beside the hall (64-byte records, AES-128 ECB, no header). The list is
// read again on every restricted navigation, so a file the hall replaces applies at once.
// UI thread only.
#pragma once

#include "afx/CHtmlView.h"
#include "afx/afxcoll.h"

class CFixHtmlView : public CHtmlView {
  DECLARE_DYNCREATE(CFixHtmlView)

public:
  CFixHtmlView();

  // A post length of 0 takes the post data as a zero-terminated text.
  void NavigateUrl(LPCTSTR lpszUrl, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = NULL, LPCTSTR lpszHeaders = NULL,
                   LPCTSTR lpszPostData = NULL, DWORD dwPostLength = 0);
  void SetRestricted(BOOL bRestricted) { m_bRestricted = bRestricted; }
  void SetAllowListFile(LPCTSTR lpszPath) { m_strAllowListFile = lpszPath; }

  void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName, CByteArray& baPostedData,
                         LPCTSTR lpszHeaders, BOOL* pbCancel) override;
  virtual BOOL IsUrlAllowed(LPCTSTR lpszUrl);
  // Appends the file's host names, lower-cased, to the list; answers the list's count.
  virtual int LoadAllowList(CStringList& list);

  // The host a URL names, lower-cased: scheme, user info, port, path, query and fragment are cut
  // off. Empty for a URL of a scheme other than http or https, or without a host.
  static CString UrlHost(LPCTSTR lpszUrl);

protected:
  BOOL m_bRestricted = FALSE;
  CString m_strAllowListFile;
};
