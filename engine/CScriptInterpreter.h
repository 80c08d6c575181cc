// The script engine object as far as this client carries it: the compiler that turns a text of
// script blocks into translated statements for a stack-based executor and registers each script
// by name. Expressions are translated by operator precedence over three bounded stacks (pending
// operators, the postfix queue, operands and temporaries); every limit that is reached is an
// error, never an overrun. Errors go to ReportError, which logs them unless a subclass says
// otherwise. One thread uses an interpreter at a time.
#pragma once

#include <map>
#include <string>

#include "engine/CScriptValue.h"
#include "engine/ScriptRecord.h"

class CScriptInterpreter {
public:
  enum { MAX_OPERATORS = 40, MAX_QUEUE = 60, MAX_OPERANDS = 60, MAX_TEMPORARIES = 5 };

  CScriptInterpreter() = default;
  virtual ~CScriptInterpreter() = default;

  // The number of script blocks in the text, or -1 when one of them fails.
  int Load(const CScriptValue& text);
  virtual void ReportError(const CScriptValue& strError);

  CScriptValue TranslateScript(const CScriptValue& block);
  CScriptValue TranslateAssignment(const CScriptValue& statement);
  CScriptValue TranslateExpression(const CScriptValue& expression);

  const ScriptRecord* FindScript(const std::string& name) const;
  size_t GetScriptCount() const { return m_scripts.size(); }

private:
  struct StackEntry {
    CScriptValue token;
    int nKind = 0;
    bool bPrefix = false;  // a negation or a function name: binds to what follows
  };

  void ResetStacks();
  BOOL PushOperator(const CScriptValue& token, int nKind, bool bPrefix = false);
  BOOL PushOperand(const CScriptValue& token, int nKind = -1, bool bPrefix = false);
  BOOL PopsBefore(const StackEntry& top, const CScriptValue& incoming) const;
  CScriptValue NewTemporary() const;
  BOOL Fail(const char* pszText, const std::string& where);

  std::map<std::string, ScriptRecord> m_scripts;
  std::map<std::string, CScriptValue> m_globals;

  StackEntry m_operators[MAX_OPERATORS];
  StackEntry m_queue[MAX_QUEUE];
  CScriptValue m_operands[MAX_OPERANDS];
  int m_nOperators = 0;
  int m_nQueue = 0;
  int m_nOperands = 0;
  bool m_bOverflow = false;
};
