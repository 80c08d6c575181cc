// Our own calls around the standard controls: class registration, the process-wide text buffer
// that stands in for the clipboard, and the message-box script for the headless display.
#pragma once

#include <string>
#include <vector>

#include "win/controls.h"

namespace plat {

// Registers the control classes, the dialog class and the menu popup class once per process.
// Every entry point of win/controls.h calls it; code that creates controls by class name
// without going through those (the class library) calls it (or InitCommonControls) first.
void register_control_classes();

// The text that WM_COPY/WM_CUT put and WM_PASTE takes, shared by every control of the process.
std::string clipboard_text();
void set_clipboard_text(std::string text);

// A message box shown: what it said and what answered it.
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string text;     // GBK, as given
  std::string caption;  // GBK, "错误" when the caller gave NULL
  UINT type = 0;
  int answer = 0;
};

// Scripted answers: while answers are queued, MessageBox shows its dialog, answers with the
// next one (IDOK, IDYES ...) and closes at once. The environment variable VRAK_MESSAGEBOX_ANSWER
// (a number, or "ok", "cancel", "yes", "no", "retry", "abort", "ignore") answers every box
// when no scripted answer is queued. Without either the box waits for input like on Windows.
void push_message_box_answer(int answer);
void set_message_box_answer(int answer);  // clears the queue and queues this one answer
void clear_message_box_answers();
// Every box shown in this process, oldest first.
std::vector<MessageBoxRecord> message_box_log();
void clear_message_box_log();

// Called on the creating thread with each new dialog window, right after it exists and before
// its controls and WM_INITDIALOG (the class library attaches its window object here). NULL: none.
using DialogCreatedHook = void (*)(HWND dialog);
void set_dialog_created_hook(DialogCreatedHook hook);

// The window of the popup menu the calling thread tracks (for tests that click into it), or NULL.
HWND tracked_popup_menu_window();
// The list window of a combo box (for tests), or NULL.
HWND combo_list_window(HWND combo);

}  // namespace plat
