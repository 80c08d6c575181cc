// Our own calls around the common controls (win/commctrl.h, win/richedit.h, win/richole.h).
#pragma once

#include <string>

#include "win/richole.h"

namespace plat {

// Registers "SysListView32", "SysHeader32", "tooltips_class32" and "RichEdit20A", and the
// built-in module "RICHED20.DLL" so that LoadLibrary finds it; once per process, any thread.
// InitCommonControls(Ex) and the class library's rich edit start-up are meant to call it; the
// image list functions and the OLE calls of win/richole.h call it too.
void register_common_controls();

// The tooltip window's state for tests: whether it is shown and the text it shows (GBK).
bool tooltip_shown(HWND tooltip);
std::string tooltip_text(HWND tooltip);

}  // namespace plat
