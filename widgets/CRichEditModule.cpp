/*
 * Keeps one static object whose handle LoadRichEdit fills on the first success and then reuses;
 * after a failed load it stays NULL, so the next call tries again.
 */
#include "widgets/CRichEditModule.h"

#include "afx/CRichEditCtrl.h"

namespace {
CRichEditModule g_richEditModule;
}

CRichEditModule::~CRichEditModule()
{
  if (m_hModule)
    FreeLibrary(m_hModule);
  m_hModule = NULL;
}

CRichEditModule& CRichEditModule::instance() { return g_richEditModule; }

BOOL LoadRichEdit()
{
  if (!AfxInitRichEdit())
    return FALSE;
  CRichEditModule& module = CRichEditModule::instance();
  if (!module.m_hModule)
    module.m_hModule = LoadLibrary("RICHED20.DLL");
  return module.m_hModule != NULL;
}
