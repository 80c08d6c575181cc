// The props screens for the two props bought with silver from the safe box: the props pane with
// its hover tips, the purchase dialog per prop, the purchase-result dialog, the recommendation
// popup per prop and its result. Nothing in the running game opens them, and the purchase checks
// end in a waiting state without a request that buys: they check the observer state, answer the
// safe box's challenge and look whether the safe box holds the price. UI thread only.
#pragma once

#include "afx/CButton.h"
#include "afx/CDialog.h"
#include "afx/CGdiObject.h"
#include "framework/CGameFormView.h"
#include "image/CxImage.h"
#include "widgets/CLinkStatic.h"

#define PROP_CLEAR_NEGATIVE 1  // 负分清零
#define PROP_SCORE_TO_30 2     // 积分跃龙门

#define TIMER_PURCHASE_WAIT 1111
#define PURCHASE_WAIT_MS 10000
#define TIMER_PROPS_TIP1 1112
#define TIMER_PROPS_TIP2 1113
#define PROPS_TIP_MS 100
#define PROPS_TIP_REST_MS 500
#define PROPS_KEY_COLOR RGB(255, 0, 255)
// Where the skin has no background picture for the pane or the tip.
#define PROPS_FALLBACK_COLOR RGB(255, 255, 225)
#define PURCHASE_WAIT_TEXT "正在购买中，请稍候..."

struct PropInfo {
  int nType;
  const char* pszName;
  const char* pszEffect;
  int nPrice;
  int nMemberPrice;
  const char* pszPrice;        // "1.8万两"
  const char* pszMemberPrice;  // "1.44万两"
};

// What the props screens need of the table pane: its membership page.
class CMembershipOpener {
public:
  virtual ~CMembershipOpener() = default;
  virtual void OpenMembershipPage() = 0;
};

// The prop of a type (1 or 2), or NULL.
const PropInfo* FindProp(int nType);
// What the own user pays: the member price for a member.
int GetPropPrice(int nType);
// Loads a picture of the skin folder; a missing one stays invalid and is not drawn.
void LoadSkinPicture(CxImage& image, LPCTSTR pszFile);

// The purchase checks one body serves for the purchase dialog and the recommendation popup.
class CPropsPurchaseDlg : public CDialog {
public:
  int GetPropType() const { return m_nPropType; }
  BOOL IsWaiting() const { return m_nWaitTimer != 0; }
  void RunPurchaseChecks();
  void StopPurchaseWait();

protected:
  CPropsPurchaseDlg(UINT nIDTemplate, UINT nBuyID, CWnd* pParent, int nPropType);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

  // The window layered, magenta transparent.
  void MakeLayered();

  UINT m_nBuyID;
  int m_nPropType;
  int m_nDragHeight = 28;
  UINT_PTR m_nWaitTimer = 0;
};

class CPropsBuyDlg : public CPropsPurchaseDlg {
public:
  CPropsBuyDlg(CWnd* pParent, int nPropType);

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  CxImage m_background, m_bottom, m_zhe, m_diamond;
  CFont m_font, m_boldFont;
  CLinkStatic m_memberLink;
};

class CPropsRecommendDlg : public CPropsPurchaseDlg {
public:
  CPropsRecommendDlg(CWnd* pParent, int nPropType);

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  CxImage m_background, m_pictures[2];
  CFont m_font, m_boldFont;
};

class CPropsBuyResultDlg : public CDialog {
public:
  explicit CPropsBuyResultDlg(CWnd* pParent = NULL);
  // The result to show: 0 success, another code a failure with its reason.
  void SetResult(int nPropType, int nResult, LPCTSTR pszReason);

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg void OnForgotPassword();
  DECLARE_MESSAGE_MAP()

  int m_nPropType = PROP_CLEAR_NEGATIVE;
  int m_nResult = 0;
  CString m_strReason;
  CxImage m_background, m_bottom, m_props[2], m_smile, m_cry;
  CFont m_font, m_boldFont;
  CLinkStatic m_forgotLink;
};

class CRecommendResultDlg : public CDialog {
public:
  CRecommendResultDlg(CWnd* pParent, int nPropType);

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  int m_nPropType;
  CxImage m_background, m_pictures[2];
  CFont m_font, m_boldFont, m_bigFont;
};

class CPropsTipDlg : public CDialog {
public:
  explicit CPropsTipDlg(CWnd* pParent = NULL);
  void SetTipText(LPCTSTR pszText) { m_strText = pszText; }
  void SetArrowOffset(int nOffset) { m_nArrowOffset = nOffset; }
  const CString& GetTipText() const { return m_strText; }

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  CString m_strText;
  CFont m_font;
  int m_nArrowOffset = 0;
  CxImage m_arrow;
};

class CPropsView : public CGameFormView {
  DECLARE_DYNCREATE(CPropsView)

public:
  CPropsView();
  ~CPropsView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  static CRect GetSlotRect(int nSlot);

  CPropsTipDlg& GetTip() { return m_tip; }
  CPropsBuyDlg* GetBuyDialog(int nType) { return nType == 1 ? m_pBuy1 : nType == 2 ? m_pBuy2 : nullptr; }
  CPropsBuyResultDlg& GetResultDialog() { return m_result; }
  // One tick of a slot's tip timer (1 or 2).
  void TickTip(int nSlot);

protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnSlot1();
  afx_msg void OnSlot2();
  afx_msg void OnShop();
  DECLARE_MESSAGE_MAP()

  void ToggleBuy(int nType);
  BOOL CursorOverOpenDialog(CPoint point);

  CPropsTipDlg m_tip;
  CPropsBuyDlg* m_pBuy1 = nullptr;
  CPropsBuyDlg* m_pBuy2 = nullptr;
  CPropsBuyResultDlg m_result;
  CxImage m_slotFrame, m_placeFrame;
  CPoint m_lastCursor = CPoint(-100000, -100000);
  DWORD m_dwLastMove = 0;
  BOOL m_bTipShown[2] = {FALSE, FALSE};
};
