// Any text as script source: the compiler ends and stays inside its stacks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/CScriptInterpreter.h"
#include "engine/EngineUtil.h"

namespace {

class QuietInterpreter : public CScriptInterpreter {
public:
  void ReportError(const CScriptValue&) override {}
};

}  // namespace

// The default report writes to the log, which the fuzz build does not carry.
void WriteLogLine(LPCSTR, ...) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text((const char*)data, size);
  QuietInterpreter interpreter;
  interpreter.Load(CScriptValue(text));
  interpreter.TranslateExpression(CScriptValue(text));
  return 0;
}
