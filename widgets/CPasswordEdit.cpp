#include "widgets/CPasswordEdit.h"

LRESULT CPasswordEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (!m_bAllowTextRead && (message == WM_GETTEXT || message == EM_GETLINE)) {
    // Callers size their buffer by the length, which stays readable; an emptied buffer keeps
    // them from taking what was in it before for the text.
    if (message == WM_GETTEXT && wParam > 0 && lParam != 0)
      *reinterpret_cast<char*>(lParam) = '\0';
    return 0;
  }
  return CEdit::DefWindowProc(message, wParam, lParam);
}
