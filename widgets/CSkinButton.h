// CSkinButton: the client's flat owner-drawn push button. It lights up while the mouse is over
// it, shows one icon normally and another while hovered or pressed, fills its face with six
// configurable colours and carries a tooltip. The button owns its icons and destroys them.
// Owners create it (empty caption, WS_CHILD | WS_VISIBLE), then set the icons, colours and tip.
#pragma once

#include "afx/CToolTipCtrl.h"
#include "afx/afxwin.h"

// Indices into m_crColors, a back and a text colour for each state. BTNCLR_MAX_COLORS is both the
// array size and the bound the setters check, so it must stay one above the last index.
enum {
  BTNCLR_HOVER_BACK = 0,
  BTNCLR_HOVER_TEXT = 1,
  BTNCLR_NORMAL_BACK = 2,
  BTNCLR_NORMAL_TEXT = 3,
  BTNCLR_FOCUS_BACK = 4,
  BTNCLR_FOCUS_TEXT = 5,
  BTNCLR_MAX_COLORS = 6,
};

// Results of the setters. The index, shift and style errors leave the button unchanged, but after
// BTNRES_ICON_FAILED it has no icons at all.
enum {
  BTNRES_OK = 0,
  BTNRES_ICON_FAILED = 1,
  BTNRES_BAD_INDEX = 3,
  BTNRES_BAD_SHIFT = 5,
  BTNRES_BAD_STYLE = 6,
};

// Passed as the second icon: a grey copy of the first.
#define BTN_ICON_GREY ((HICON)(INT_PTR)-2)

class CSkinButton : public CButton {
  DECLARE_DYNAMIC(CSkinButton)

public:
  CSkinButton();
  ~CSkinButton() override;

  DWORD SetIconPair(HICON hIconIn, HICON hIconOut);
  DWORD LoadIconPair(int nIconIn, int nIconOut);
  DWORD SetFaceColor(BYTE byColorIndex, COLORREF crColor, BOOL bRepaint = TRUE);
  // Accepts offsets from -255 to 255 and may apply less than asked, so that no channel overflows.
  DWORD ShiftFaceColor(BYTE byColorIndex, short shOffset, BOOL bRepaint = TRUE);
  void ResetFaceColors(BOOL bRepaint = TRUE);
  DWORD SetPressShift(int nStyle, BOOL bRepaint = TRUE);
  void SetTipText(LPCTSTR lpszText, BOOL bActivate = TRUE);
  BOOL IsChecked() const { return m_nCheck != 0; }

  // A bad index gives 0, which can't be told from black.
  COLORREF GetFaceColor(BYTE byColorIndex) const
  {
    return byColorIndex < BTNCLR_MAX_COLORS ? m_crColors[byColorIndex] : 0;
  }
  BOOL IsHovered() const { return m_bMouseOnButton; }
  BOOL IsDefault() const { return m_bIsDefault; }
  // The type from before the switch to owner drawing, with BS_DEFPUSHBUTTON reported as
  // BS_PUSHBUTTON; IsDefault tells those two apart.
  UINT GetCreationType() const { return m_nTypeStyle; }
  CToolTipCtrl& GetToolTip() { return m_ToolTip; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

protected:
  void PreSubclassWindow() override;

  virtual DWORD DrawBackground(CDC* pDC, CRect* pRect);
  virtual DWORD DrawBorder(CDC* pDC, CRect* pRect);
  virtual void DrawIconImage(CDC* pDC, BOOL bHasTitle, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed,
                             BOOL bIsDisabled);
  virtual void DrawBitmapImage(CDC* pDC, BOOL bHasTitle, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed,
                               BOOL bIsDisabled);
  virtual void DrawCaption(CDC* pDC, BOOL bHasTitle, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed, BOOL bIsDisabled);

  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnCancelMode();
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg UINT OnGetDlgCode();
  afx_msg BOOL OnClicked();
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg void OnSysColorChange();
  afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void CancelHover();
  void FreeResources(BOOL bCheckForNULL = TRUE);
  void InitToolTip();
  void PrepareImageRect(BOOL bHasTitle, RECT* rpItem, CRect* rpTitle, BOOL bIsPressed, DWORD dwWidth, DWORD dwHeight,
                        CRect* rpImage) const;
  HICON CreateGrayscaleIcon(HICON hIcon);
  void Repaint();

  // One icon with its size in pixels, measured once in SetIconPair so that drawing need not query
  // it.
  struct IconInfo {
    HICON hIcon;
    DWORD dwWidth;
    DWORD dwHeight;
  };

  int m_nImageMarginX = 3, m_nImageMarginY = 3;
  int m_nPressShiftX = 1, m_nPressShiftY = 1;
  BOOL m_bIsFlat = TRUE;
  // Set in OnMouseMove and cleared in CancelHover; it selects the colours and, for a push button,
  // the icon.
  BOOL m_bMouseOnButton = FALSE;
  // This and the next two flags are refreshed by each DrawItem from the item state, so between
  // paints they describe the last one.
  BOOL m_bIsPressed = FALSE;
  BOOL m_bIsFocused = FALSE;
  BOOL m_bIsDisabled = FALSE;
  BOOL m_bIsDefault = FALSE;
  BOOL m_bIsCheckBox = FALSE;
  BYTE m_byAlign = 0;
  BOOL m_bDrawBorder = TRUE;
  COLORREF m_crColors[BTNCLR_MAX_COLORS];
  CToolTipCtrl m_ToolTip;
  // While TRUE the button reacts to the mouse even if the calling thread has no active window.
  BOOL m_bAlwaysTrack = TRUE;
  int m_nCheck = 0;
  // Stays 31 until PreSubclassWindow runs; BS_TYPEMASK keeps four bits, so no real type has this
  // value.
  UINT m_nTypeStyle = 31;
  // Slot 0 is for hover or press, slot 1 for the normal state. DrawItem draws no icon while slot 0
  // is empty.
  IconInfo m_csIcons[2] = {{NULL, 0, 0}, {NULL, 0, 0}};
};
