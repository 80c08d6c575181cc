// The message-box script and log (plat/controls.h) and the process-wide text buffer.
#include <cstdlib>
#include <deque>
#include <mutex>
#include <strings.h>

#include "Controls.h"
#include "plat/controls.h"

namespace plat {

namespace {

// Keeps scripted message-box answers, a log of shown boxes and a text buffer, all guarded by one
// mutex. Answers form a queue: pushes add at the back and scripted_message_box_answer takes from
// the front, falling back to an environment variable and then to 0. Readers get copies made under
// the lock, so they hold no reference into the shared state.
struct ScriptState {
  std::mutex mutex;
  std::deque<int> answers;
  std::vector<MessageBoxRecord> log;
  std::string clipboard;
};

ScriptState& state()
{
  static ScriptState s;
  return s;
}

}  // namespace

std::string clipboard_text()
{
  std::lock_guard lock(state().mutex);
  return state().clipboard;
}

void set_clipboard_text(std::string text)
{
  std::lock_guard lock(state().mutex);
  state().clipboard = std::move(text);
}

void push_message_box_answer(int answer)
{
  std::lock_guard lock(state().mutex);
  state().answers.push_back(answer);
}

void set_message_box_answer(int answer)
{
  std::lock_guard lock(state().mutex);
  // Clearing and pushing under one lock keeps other threads from seeing an empty queue in between.
  state().answers.clear();
  state().answers.push_back(answer);
}

void clear_message_box_answers()
{
  std::lock_guard lock(state().mutex);
  state().answers.clear();
}

std::vector<MessageBoxRecord> message_box_log()
{
  std::lock_guard lock(state().mutex);
  return state().log;
}

void clear_message_box_log()
{
  std::lock_guard lock(state().mutex);
  state().log.clear();
}

namespace controls {

int scripted_message_box_answer()
{
  {
    // The inner block releases the lock before the environment is read.
    std::lock_guard lock(state().mutex);
    if (!state().answers.empty()) {
      int answer = state().answers.front();
      state().answers.pop_front();
      return answer;
    }
  }
  const char* env = getenv("VRAK_MESSAGEBOX_ANSWER");
  if (!env || !*env)
    return 0;
  static const struct {
    const char* name;
    int answer;
  } names[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
               {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
  for (const auto& n : names)
    if (strcasecmp(env, n.name) == 0)
      return n.answer;
  // atoi yields 0 for text without a leading number, so "maybe" and "-3" both return 0, while "6"
  // returns 6.
  int value = atoi(env);
  return value > 0 ? value : 0;
}

void log_message_box(const MessageBoxRecord& record)
{
  std::lock_guard lock(state().mutex);
  state().log.push_back(record);
}

}  // namespace controls

}  // namespace plat
