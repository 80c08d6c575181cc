// The browser control's navigation flags and the dispatch ids of the events the class library's
// HTML view sinks. The page engine (plat/browser/HtmlPage.h) raises the events as calls.
#pragma once

#include "win/base.h"

// Navigate / Navigate2 flags (BrowserNavConstants). The engine passes them on to
// BeforeNavigate2 and otherwise ignores them: it keeps no history and no cache.
enum BrowserNavConstants : DWORD {
  navOpenInNewWindow = 0x1,
  navNoHistory = 0x2,
  navNoReadFromCache = 0x4,
  navNoWriteToCache = 0x8,
  navAllowAutosearch = 0x10,
  navBrowserBar = 0x20,
  navHyperlink = 0x40,
};

#define DISPID_BEFORENAVIGATE2 250
#define DISPID_NAVIGATECOMPLETE2 252
#define DISPID_DOCUMENTCOMPLETE 259
#define DISPID_NAVIGATEERROR 271
