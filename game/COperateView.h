// COperateView: the narrow pane at the top of the main frame's right column with four buttons:
// the rules page, the settings, the forum page and leaving the game, each handed to the main
// frame. The pane paints the skin's background and corner pictures and spaces the buttons
// evenly at the skin's button size; the main frame has it read the skin again after every skin
// change. The bitmaps belong to the skin library. UI thread only.
#pragma once

#include "afx/CButton.h"
#include "framework/CGameFormView.h"

#define OPERATE_BUTTON_COUNT 4

class COperateView : public CGameFormView {
  DECLARE_DYNCREATE(COperateView)

public:
  COperateView();
  ~COperateView() override;

  void DoDataExchange(CDataExchange* pDX) override;
  void OnInitialUpdate() override;

  // The background and corner bitmaps and the [DLGBAR] button values of the current skin.
  void LoadSkin();
  // Places the buttons for a client of that size (nothing while the width is 0 or the buttons
  // have no windows).
  void LayOut(int cx, int cy);

  int GetButtonWidth() const { return m_nButtonWidth; }
  int GetButtonHeight() const { return m_nButtonHeight; }
  int GetButtonTopOffset() const { return m_nButtonTopOffset; }
  int GetButtonInterval() const { return m_nButtonInterval; }
  HBITMAP GetBackground() const { return m_hBackground; }
  HBITMAP GetCorner() const { return m_hCorner; }

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRules();
  afx_msg void OnSettings();
  afx_msg void OnForum();
  afx_msg void OnExit();
  DECLARE_MESSAGE_MAP()

  HBITMAP m_hBackground = NULL;
  HBITMAP m_hCorner = NULL;
  int m_nButtonWidth = 0;
  int m_nButtonHeight = 0;
  int m_nButtonTopOffset = 0;
  int m_nButtonInterval = 4;
  CButton m_buttons[OPERATE_BUTTON_COUNT];
};
