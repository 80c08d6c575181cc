// The sounds, voices and small pictures that the play flow asks for, in their plainest form:
// the play only needs them to be there.
#include "game/CTableView.h"
#include "net/OskLog.h"

void CTableView::PlaySoundFile(LPCTSTR pszName) { (void)pszName; }

void CTableView::PlayThrowVoice(int nChair, const int* pIDs, BOOL bWasLead)
{
  (void)nChair;
  (void)pIDs;
  (void)bWasLead;
}

void CTableView::PlayPassVoice(int nChair) { (void)nChair; }

void CTableView::ShowPassTip(BOOL bOn)
{
  m_bPassTip = bOn;
  Invalidate(FALSE);
}

void CTableView::SetWaitAnimation(BOOL bOn) { m_bWaitAnimation = bOn; }

BOOL CTableView::CheckWelfare() { return FALSE; }

void CTableView::OnLowSilver(int a, int b) { OskLogWrite("start: too little silver (%d, %d)", a, b); }
