// The engine's two ways out to the user and the system, replaceable so that tests can watch
// them: the message box of its two boxes (the last-error box and the fatal missing-resource
// box) and the end of the process after the fatal box.
#pragma once

#include "win/base.h"

#ifndef MB_OK
#define MB_OK 0x00000000L
#endif
#ifndef MB_ICONERROR
#define MB_ICONERROR 0x00000010L
#endif

namespace engine {

using MessageBoxHook = int (*)(LPCSTR pszText, LPCSTR pszCaption, UINT nType);
using ExitHook = void (*)(UINT nExitCode);

// A null hook restores the default: the platform's MessageBoxA without an owner (the text goes
// to stderr when no message box is linked in), and ExitProcess.
void set_message_box_hook(MessageBoxHook hook);
void set_exit_hook(ExitHook hook);

int show_message_box(LPCSTR pszText, LPCSTR pszCaption, UINT nType);
void end_process(UINT nExitCode);

}  // namespace engine
