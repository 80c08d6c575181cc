// CResultDlg: the window over the table at the end of a game: the skin's result picture with the
// kind of finish, the bomb pictures, one row per player and a close button. It closes itself
// after a 30-second countdown; every closing asks the owner pane to clear the table. It is dragged
// by its top strip and takes the shape of its picture (magenta left out). Owned by value by the
// table pane; UI thread only.
#pragma once

#include "afx/CDialog.h"
#include "afx/CGdiObject.h"
#include "game/CMemberDlg.h"
#include "image/CxImage.h"

class CPopupOwner;

#define TIMER_RESULT_COUNTDOWN 100
#define RESULT_COUNTDOWN_SECONDS 30
#define RESULT_DRAG_STRIP 35
#define RESULT_SHAPE_KEY RGB(255, 0, 255)
#define RESULT_CHAIRS 4
#define RESULT_NAME_SIZE 32  // a seat name's field

// Result flags of the game-end record: which finishers are partners.
#define RESULT_FLAG_FIRST_THIRD 0x10000
#define RESULT_FLAG_FIRST_SECOND 0x20000
#define RESULT_FLAG_SECOND_THIRD 0x40000

// The result pictures of the skin folder, in load order.
enum ResultPicture { RP_SK, RP_DK, RP_ZK, RP_JIABEI, RP_BOMB1, RP_BOMB2, RP_COUNT };

class CResultDlg : public CDialog {
public:
  explicit CResultDlg(CWnd* pParent = NULL);
  ~CResultDlg() override;

  // Loads the pictures, takes the background from the skin and creates the (hidden) window.
  void Prepare();
  // Shows the result of the four chairs: silver after fees, the fees, the bomb bonus.
  void ShowResult(CPopupOwner* pOwner, const int pnSilver[RESULT_CHAIRS], const int pnFees[RESULT_CHAIRS],
                  const int pnBombBonus[RESULT_CHAIRS], int nResultFlags, int nMultiplier);
  // The same from a received game-end record; a record shorter than its layout is refused
  // (FALSE, nothing shown).
  BOOL ShowEndInfo(CPopupOwner* pOwner, const void* pData, int nLength);

  CRect GetCountdownRect();
  int GetCountdown() const { return m_nCountdown; }
  int GetTotal(int nChair) const { return nChair >= 0 && nChair < RESULT_CHAIRS ? m_nTotals[nChair] : 0; }
  // The finish picture the result flags choose.
  static ResultPicture TitlePicture(int nResultFlags);
  CMemberDlg& GetMemberDlg() { return m_memberDlg; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}  // Enter does not close it; the button and the countdown do
  void OnCancel() override {}
  afx_msg void OnCloseButton();
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg UINT OnNcHitTest(CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  // Draws the whole picture at the client size.
  void Compose(CDC* pDC, const CRect& rcClient);
  // The composed picture in a new bitmap, selected into no context; FALSE without a client area.
  BOOL ComposePicture(CDC* pRefDC, CBitmap& bitmap);
  void DrawDialogBackground(CDC* pDC);
  void DrawResultTitle(CDC* pDC, const CRect& rcClient);
  void DrawResultRow(CDC* pDC, int nChair, int y);
  // The window takes the shape of the composed picture; called when the picture changes.
  void UpdateRegion();
  void Close();

  HBITMAP m_hBackground = NULL;  // the skin's
  int m_nTotals[RESULT_CHAIRS] = {};
  int m_nBombBonus[RESULT_CHAIRS] = {};
  int m_nResultFlags = 0;
  int m_nMultiplier = 0;
  int m_nCountdown = 0;
  UINT_PTR m_nTimer = 0;
  CPopupOwner* m_pOwner = nullptr;
  CFont m_font;
  CxImage m_pictures[RP_COUNT];
  CMemberDlg m_memberDlg;
};
