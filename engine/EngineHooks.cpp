#include "engine/EngineHooks.h"

#include <cstdio>

#include "win/kernel.h"

// The message box belongs to the window layer above the engine's own dependencies; it is taken
// when the program links it in.
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) __attribute__((weak));

namespace engine {

namespace {

MessageBoxHook g_messageBox = nullptr;
ExitHook g_exit = nullptr;

}  // namespace

void set_message_box_hook(MessageBoxHook hook) { g_messageBox = hook; }
void set_exit_hook(ExitHook hook) { g_exit = hook; }

int show_message_box(LPCSTR pszText, LPCSTR pszCaption, UINT nType)
{
  if (g_messageBox)
    return g_messageBox(pszText, pszCaption, nType);
  if (MessageBoxA)
    return MessageBoxA(NULL, pszText, pszCaption, nType);
  std::fprintf(stderr, "%s: %s\n", pszCaption ? pszCaption : "", pszText ? pszText : "");
  return 1;  // IDOK
}

void end_process(UINT nExitCode)
{
  if (g_exit) {
    g_exit(nExitCode);
    return;
  }
  ExitProcess(nExitCode);
}

}  // namespace engine
