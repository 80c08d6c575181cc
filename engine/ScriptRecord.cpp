/*
 * Stores a script's text and reads name and parameter count from its header, using the compiler's
 * text functions. SetText resets the reading state before ParseHeader runs on the stored text.
 */
#include "engine/ScriptRecord.h"

#include "engine/ScriptCompiler.h"
#include "engine/ScriptText.h"

BOOL ScriptRecord::SetText(const CScriptValue& text)
{
  m_strText = text;
  m_nReadPos = 0;
  m_dNumber = 1.0;
  return ParseHeader();
}

BOOL ScriptRecord::ParseHeader()
{
  const std::string& s = m_strText.Text();
  static const std::string kStart = "脚本开始";
  const int nStart = script::FindText(s, kStart, 0);
  // Only a refused name writes m_strError; a missing start mark or parenthesis returns FALSE
  // without a new text.
  if (nStart < 0)
    return FALSE;
  int nUsed = 0;
  const int nNamePos = nStart + (int)kStart.size();
  CScriptValue name = ExtractScriptName(m_strText, nNamePos, nUsed, m_strError);
  if (name.IsNone())
    return FALSE;
  m_strName = name;
  const int nOpen = script::FindOutside(s, '(', nNamePos + nUsed);
  const int nClose = nOpen < 0 ? -1 : script::FindOutside(s, ')', nOpen + 1);
  if (nClose < 0)
    return FALSE;
  m_nParameters = CountParameters(CScriptValue(s.substr((size_t)nOpen + 1, (size_t)(nClose - nOpen - 1))));
  return TRUE;
}
