// CRichEditModule: the one process-wide holder of the rich edit library's module handle. The
// library is loaded at most once by LoadRichEdit and freed when the process's static objects
// are destroyed.
#pragma once

#include "win/base.h"
#include "win/kernel.h"

class CRichEditModule {
public:
  CRichEditModule() = default;
  virtual ~CRichEditModule();

  HMODULE m_hModule = NULL;  // "RICHED20.DLL", NULL until loaded

  static CRichEditModule& instance();
};

// Makes the rich edit control available: the class library's part first, then the library
// "RICHED20.DLL" once per process. TRUE when the library's handle is set.
BOOL LoadRichEdit();
