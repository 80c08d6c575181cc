// CChatRichEdit: the read-only rich text box of a chat pane. Every line given to AppendMarkup
// is chat markup: text cut at each '<' into segments, a segment that starts with a complete tag
// ("<s=200,c=255,f=face,l=target,e=ubilp,z=12>") taking the tag's format, and any other segment
// shown in the control's default format. Link segments are remembered by their displayed text
// so that the chat pane can resolve a clicked link with LookupLink. UI thread only.
#pragma once

#include "afx/CRichEditCtrl.h"
#include "afx/afxwin.h"
#include "widgets/CChatLinkMap.h"
#include "widgets/ChatFormat.h"

class CChatRichEdit : public CRichEditCtrl {
public:
  CChatRichEdit() = default;
  ~CChatRichEdit() override;

  virtual void SetAutoUrlDetect(BOOL bEnable);
  // Loads the rich edit library first; FALSE (and no window) when it cannot be loaded.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

  void SetEmoticonPrefix(LPCSTR prefix) { m_strEmoticonPrefix = prefix ? prefix : ""; }
  void EnableLinks(BOOL bEnable) { m_bLinksEnabled = bEnable; }
  void SetMaxFontHeight(LONG twips) { m_nMaxFontHeight = twips; }
  void SetDefaultFont();

  // Appends one line of chat markup and scrolls to show its end.
  void AppendMarkup(LPCSTR text);
  // The target stored for a link's displayed text, with its player-link flag; an empty
  // target (and playerLink untouched) for a text that was never a link.
  CString LookupLink(LPCSTR text, int& playerLink) const;

protected:
  void AppendSegment(LPCSTR segment, int length);
  void ParseFormatTag(LPCSTR tag, ChatFormat& format);
  void InsertEmoticon(int n);

  LONG m_nMaxFontHeight = 2000;
  CFont m_fontDefault;
  CString m_strEmoticonPrefix;
  BOOL m_bLinksEnabled = TRUE;
  CChatLinkMap m_mapLinks;
};
