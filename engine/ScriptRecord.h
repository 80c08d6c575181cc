// One registered script: its name, parameter count, translated text and the last error of
// reading its header. The executor's state of a running script is not part of this client.
#pragma once

#include <map>
#include <string>

#include "engine/CScriptValue.h"

class ScriptRecord {
public:
  explicit ScriptRecord(std::map<std::string, CScriptValue>* pGlobals = nullptr) : m_pGlobals(pGlobals) {}

  // Takes the translated text and reads its header; TRUE when the header is valid.
  BOOL SetText(const CScriptValue& text);
  BOOL ParseHeader();

  const CScriptValue& GetName() const { return m_strName; }
  const CScriptValue& GetText() const { return m_strText; }
  const CScriptValue& GetError() const { return m_strError; }
  int GetParameterCount() const { return m_nParameters; }
  // The interpreter's global variables, which every script of it shares.
  std::map<std::string, CScriptValue>* GetGlobals() const { return m_pGlobals; }

private:
  int m_nParameters = 0;
  CScriptValue m_strText;
  int m_nReadPos = 0;
  CScriptValue m_strName;
  CScriptValue m_strError;
  double m_dNumber = 0.0;
  std::map<std::string, CScriptValue>* m_pGlobals;
};
