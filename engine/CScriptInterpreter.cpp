/*
 * Turns script source into flat statements that pass values out (传出), run an operation or function
 * (运算, 函数) and take the result in (传入), and keeps the resulting records by name. Load cuts the
 * text into blocks, and TranslateScript walks each block statement by statement, handing
 * conditions to TranslateExpression and assignments to TranslateAssignment, which uses
 * TranslateExpression in turn. That method orders tokens by precedence into a postfix queue and
 * then writes the queue out. Its operator stack, queue and operand stack are members reset at each
 * call, so it must not be entered again while running. A None value means failure and makes Load
 * return -1.
 */
#include "engine/CScriptInterpreter.h"

#include "engine/EngineUtil.h"
#include "engine/ScriptCompiler.h"
#include "engine/ScriptText.h"

namespace {

// Put before each generated line and before copied keyword statements, but not before the script
// start and end lines.
const char kIndent[] = "       ";
const char kTooComplex[] = "运算式过于复杂:";
const char kBadStatement[] = "语句格式错误:";
const char kParenMismatch[] = "运算格式括号不匹配!";
// Holds the result of a condition. Expressions may use the same name for their own intermediate
// values; that does no harm, because these are consumed before the condition's result is stored.
const char kTemporary[] = "缓存0";

std::string Line(const std::string& statement) { return kIndent + statement + ";\r\n"; }

// Binding strength, where a higher number is applied first. && and || share a rank, so a || b && c
// groups as (a || b) && c. & and | rank below the comparisons, so in a & b == c the comparison
// comes first. A token not listed gets 15, the strongest.
int Rank(const std::string& t)
{
  if (t.empty() || t == ";")
    return 0;
  if (t == ",")
    return 1;
  if (t == "&&" || t == "||")
    return 2;
  if (t == "&" || t == "|")
    return 3;
  if (t == ">" || t == "<" || t == "==" || t == ">=" || t == "<=" || t == "!=")
    return 4;
  if (t == "+" || t == "-")
    return 5;
  if (t == "*" || t == "/" || t == "%")
    return 10;
  return 15;
}

// A queue entry that is neither an operator nor a reserved word is taken as a function name.
bool IsCall(const std::string& t) { return !IsOperatorToken(t) && !IsReservedWord(t); }

}  // namespace

void CScriptInterpreter::ReportError(const CScriptValue& strError) { WriteLogLine("%s", strError.c_str()); }

const ScriptRecord* CScriptInterpreter::FindScript(const std::string& name) const
{
  auto it = m_scripts.find(name);
  return it == m_scripts.end() ? nullptr : &it->second;
}

// Returns the number of blocks read, or -1 at the first one that fails; scripts stored before that
// stay. A block whose name is already present is still counted.
int CScriptInterpreter::Load(const CScriptValue& text)
{
  int nPos = 0, nBlocks = 0;
  for (CScriptValue block = NextScriptBlock(text, nPos); !block.IsNone(); block = NextScriptBlock(text, nPos)) {
    ++nBlocks;
    StripComments(block);
    CScriptValue translated = TranslateScript(block);
    if (translated.IsNone())
      return -1;
    ScriptRecord record(&m_globals);
    if (!record.SetText(translated)) {
      ReportError(record.GetError());
      return -1;
    }
    // The first script of a name stays.
    m_scripts.emplace(record.GetName().Text(), record);
  }
  return nBlocks;
}

// Logs the message with the offending text. The callers still have to return None themselves.
BOOL CScriptInterpreter::Fail(const char* pszText, const std::string& where)
{
  ReportError(CScriptValue(std::string(pszText) + where));
  return FALSE;
}

// Each pass of the loop handles one statement or keyword and moves nPos past it; the output is
// joined in source order.
CScriptValue CScriptInterpreter::TranslateScript(const CScriptValue& block)
{
  const std::string& s = block.Text();
  const int n = (int)s.size();
  std::string out;
  int nPos = 0;
  while (nPos < n && !script::OnlyBlanks(s, nPos)) {
    int nUsed = 0;
    const CScriptValue word = ExtractKeyword(block, nPos, nUsed);
    const std::string& w = word.Text();
    const bool bWord = !word.IsNone();

    if (bWord && (w == "脚本开始" || w == "脚本结束" || IsPassThroughKeyword(w))) {
      // Copied from the position on, so the blanks and line breaks before the word come along.
      int nSemi = script::FindOutside(s, ';', nPos);
      // Without a closing ';' the rest of the block is taken as the statement.
      if (nSemi < 0)
        nSemi = n - 1;
      if (w != "脚本开始" && w != "脚本结束")
        out += kIndent;
      out += s.substr((size_t)nPos, (size_t)(nSemi + 1 - nPos)) + "\r\n";
      nPos = nSemi + 1;
      continue;
    }
    if (bWord && (IsReservedWord(w) || w == "否则")) {
      out += Line(w);
      nPos += nUsed;
      continue;
    }
    // The condition's statements come first, then its result is stored in 缓存0, and the keyword
    // tests that name: 如果 (a > b) ends in "传入 缓存0;" and "如果 缓存0;".
    if (bWord && (w == "如果" || w == "或者" || w == "当")) {
      nPos += nUsed;
      CScriptValue strError;
      int nCondUsed = 0;
      const CScriptValue condition = ExtractCondition(block, nPos, nCondUsed, strError);
      if (condition.IsNone()) {
        ReportError(strError);
        return CScriptValue();
      }
      // An error text that comes with a usable condition is logged, and the translation goes on.
      if (!strError.Text().empty())
        ReportError(strError);
      nPos += nCondUsed;
      const CScriptValue expression = TranslateExpression(CScriptValue(condition.Text() + ";"));
      if (expression.IsNone())
        return CScriptValue();
      if (w == "当") {
        // The loop's '{' is skipped here because %WhileStart% is written in its place. The marker
        // must precede the condition's statements, so that they lie inside the loop.
        const int nBrace = script::FindOutside(s, '{', nPos);
        if (nBrace < 0) {
          Fail(kBadStatement, s.substr((size_t)nPos));
          return CScriptValue();
        }
        nPos = nBrace + 1;
        out += Line("%WhileStart%");
      }
      out += expression.Text() + Line(std::string("传入 ") + kTemporary) + Line(w + " " + kTemporary);
      continue;
    }
    // The header must hold two ';' outside quoted or nested text as FindOutside judges it, and a
    // '{' must follow.
    if (bWord && w == "从") {
      const int nFrom = nPos;
      nPos += nUsed;
      CScriptValue strError;
      int nCondUsed = 0;
      const CScriptValue header = ExtractCondition(block, nPos, nCondUsed, strError);
      if (header.IsNone()) {
        ReportError(strError);
        return CScriptValue();
      }
      if (!strError.Text().empty())
        ReportError(strError);
      nPos += nCondUsed;
      const std::string& h = header.Text();
      const int nFirst = script::FindOutside(h, ';', 0);
      const int nSecond = nFirst < 0 ? -1 : script::FindOutside(h, ';', nFirst + 1);
      const int nBrace = script::FindOutside(s, '{', nPos);
      if (nSecond < 0 || nBrace < 0) {
        Fail(kBadStatement, s.substr((size_t)nFrom));
        return CScriptValue();
      }
      nPos = nBrace + 1;
      // For the header "i=0;i<5;i=i+1" the semicolons are at 3 and 7, giving the start "i=0;", the
      // condition "i<5;" and the step "i=i+1" with a ';' added.
      const CScriptValue start = TranslateAssignment(CScriptValue(h.substr(0, (size_t)nFirst + 1)));
      if (start.IsNone())
        return CScriptValue();
      const CScriptValue step = TranslateAssignment(CScriptValue(h.substr((size_t)nSecond + 1) + ";"));
      if (step.IsNone())
        return CScriptValue();
      const CScriptValue condition =
          TranslateExpression(CScriptValue(h.substr((size_t)nFirst + 1, (size_t)(nSecond - nFirst))));
      if (condition.IsNone())
        return CScriptValue();
      // The step is written between %ForStart% and %ForBeGin%, ahead of the condition, although
      // the header names it last. The markers delimit these parts, so their order must be kept.
      out += start.Text() + Line("%ForStart%") + step.Text() + Line("%ForBeGin%") + condition.Text() +
             Line(std::string("传入 ") + kTemporary) + Line(std::string("%ForIF% ") + kTemporary);
      continue;
    }

    // An expression statement or an assignment, up to its ';'.
    int nSemi = script::FindOutside(s, ';', nPos);
    if (nSemi < 0)
      nSemi = n - 1;
    const CScriptValue statement =
        TranslateAssignment(CScriptValue(s.substr((size_t)nPos, (size_t)(nSemi + 1 - nPos))));
    if (statement.IsNone())
      return CScriptValue();
    out += statement.Text();
    nPos = nSemi + 1;
  }
  return CScriptValue(out);
}

// The right side is computed first and its result then taken into the left side: i=i+1 gives "传出
// i,1;", "运算 +;" and "传入 i;". Without an assignment just the expression is written.
CScriptValue CScriptInterpreter::TranslateAssignment(const CScriptValue& statement)
{
  const std::string& s = statement.Text();
  const int nEqual = FindAssignment(s);
  CScriptValue strError;
  int nUsed = 0;
  if (nEqual < 0) {
    const CScriptValue right = ExtractRightSide(statement, 0, nUsed, strError);
    if (!strError.Text().empty())
      ReportError(strError);
    return TranslateExpression(CScriptValue(right.Text() + ";"));
  }
  const CScriptValue left = ExtractLeftSide(statement, 0, nUsed, strError);
  if (left.IsNone()) {
    ReportError(strError);
    return CScriptValue();
  }
  const CScriptValue right = ExtractRightSide(statement, nEqual + 1, nUsed, strError);
  if (!strError.Text().empty())
    ReportError(strError);
  const CScriptValue expression = TranslateExpression(CScriptValue(right.Text() + ";"));
  if (expression.IsNone())
    return CScriptValue();
  return CScriptValue(expression.Text() + Line("传入 " + left.Text()));
}

// Only the counts are reset; old entries remain in the arrays and are overwritten.
void CScriptInterpreter::ResetStacks()
{
  m_nOperators = m_nQueue = m_nOperands = 0;
  m_bOverflow = false;
}

// Appends to the postfix queue. Despite the name, operators and function names also pass through
// here when they leave the operator stack.
BOOL CScriptInterpreter::PushOperand(const CScriptValue& token, int nKind, bool bPrefix)
{
  if (m_nQueue >= MAX_QUEUE) {
    m_bOverflow = true;
    return FALSE;
  }
  m_queue[m_nQueue++] = StackEntry{token, nKind, bPrefix};
  return TRUE;
}

// Equal ranks pop, which makes operators group from the left: a-b-c becomes a b - c -. A '(' stops
// the popping, and a prefix entry counts as 15 whatever its token is.
BOOL CScriptInterpreter::PopsBefore(const StackEntry& top, const CScriptValue& incoming) const
{
  if (top.token.Text() == "(")
    return FALSE;
  const int nTop = top.bPrefix ? 15 : Rank(top.token.Text());
  return nTop >= Rank(incoming.Text());
}

// Returns FALSE just when a stack is full, with m_bOverflow set for TranslateExpression to check.
// An unmatched ')' is logged and otherwise ignored.
BOOL CScriptInterpreter::PushOperator(const CScriptValue& token, int nKind, bool bPrefix)
{
  const std::string& t = token.Text();
  if (t == ")") {
    while (m_nOperators > 0 && m_operators[m_nOperators - 1].token.Text() != "(") {
      const StackEntry& top = m_operators[--m_nOperators];
      if (!PushOperand(top.token, top.nKind, top.bPrefix))
        return FALSE;
    }
    if (m_nOperators == 0)
      ReportError(CScriptValue(kParenMismatch));
    else
      --m_nOperators;
    return TRUE;
  }
  // A '(' waits for its ')'; a negation or a function name binds to what follows, so neither
  // moves anything before it.
  if (t != "(" && !bPrefix) {
    while (m_nOperators > 0 && PopsBefore(m_operators[m_nOperators - 1], token)) {
      const StackEntry& top = m_operators[--m_nOperators];
      if (!PushOperand(top.token, top.nKind, top.bPrefix))
        return FALSE;
    }
  }
  // A comma has done its work once the operators of the argument before it are in the queue, so it
  // is not stacked.
  if (t == ",")
    return TRUE;
  if (m_nOperators >= MAX_OPERATORS) {
    m_bOverflow = true;
    return FALSE;
  }
  m_operators[m_nOperators++] = StackEntry{token, nKind, bPrefix};
  return TRUE;
}

// Picks the lowest number not waiting on the operand stack, so names are reused once consumed. For
// (a+b)*(c+d) the first sum takes 缓存0 and the second 缓存1; None means that every name is in use.
CScriptValue CScriptInterpreter::NewTemporary() const
{
  for (int i = 0; i < MAX_TEMPORARIES; ++i) {
    const CScriptValue name = CScriptValue("缓存") + CScriptValue(i);
    bool bInUse = false;
    for (int k = 0; k < m_nOperands && !bInUse; ++k)
      bInUse = m_operands[k].Text() == name.Text();
    if (!bInUse)
      return name;
  }
  return CScriptValue();
}

CScriptValue CScriptInterpreter::TranslateExpression(const CScriptValue& expression)
{
  const std::string& s = expression.Text();
  ResetStacks();

  // 1. Tokens into the postfix queue, by precedence.
  int nPos = 0;
  bool bValueBefore = false;  // the last token ended an operand: a '-' now subtracts
  for (;;) {
    const int nStart = nPos;
    int nKind = 0;
    const CScriptValue token = NextToken(expression, nPos, nKind);
    const std::string& t = token.Text();
    if (nKind == TOKEN_END) {
      PushOperator(CScriptValue(";"), TOKEN_PUNCTUATION);
      break;
    }
    if (nKind == TOKEN_BAD) {
      Fail(kBadStatement, s.substr((size_t)nStart));
      return CScriptValue();
    }
    if (nKind == TOKEN_OPERATOR && IsOperatorToken(t)) {
      // A negation is written as a subtraction from 0. Marked as a prefix it binds before other
      // operators: -a*b gives 0 a - b *, which is (0-a)*b.
      if (t == "-" && !bValueBefore) {
        PushOperand(CScriptValue("0"));
        PushOperator(token, TOKEN_OPERATOR, true);
      } else {
        PushOperator(token, TOKEN_OPERATOR);
      }
      bValueBefore = false;
    } else if (nKind == TOKEN_OPERAND) {
      PushOperand(token);
      bValueBefore = true;
    } else if (nKind == TOKEN_PUNCTUATION && (t == ";" || t == "(" || t == ")" || t == ",")) {
      PushOperator(token, TOKEN_PUNCTUATION);
      // After ')' a '-' subtracts, while after '(' or ',' it negates, as in f(a,-b).
      bValueBefore = t == ")";
      if (t == ";")
        break;
    } else if (nKind == TOKEN_PUNCTUATION && IsReservedWord(t)) {
      PushOperator(token, TOKEN_PUNCTUATION);
      bValueBefore = true;
    } else {
      // A function call: its name, then the '(' that NextToken consumed.
      PushOperator(token, nKind, true);
      PushOperator(CScriptValue("("), TOKEN_PUNCTUATION);
      bValueBefore = false;
    }
    // The results of the pushes above are not looked at one by one; the flag catches an overflow
    // from any of them. The final ';' leaves the loop earlier, so the flag is checked again below.
    if (m_bOverflow) {
      Fail(kTooComplex, s.substr((size_t)nStart));
      return CScriptValue();
    }
  }
  // What the final ';' could not move lies below an unclosed '('.
  while (m_nOperators > 0) {
    const StackEntry top = m_operators[--m_nOperators];
    if (top.token.Text() == "(")
      ReportError(CScriptValue(kParenMismatch));
    else if (top.token.Text() != ";" && !PushOperand(top.token, top.nKind, top.bPrefix))
      break;
  }
  if (m_bOverflow) {
    Fail(kTooComplex, s);
    return CScriptValue();
  }

  // 2. The queue into statements; operands and temporaries wait on the operand stack.
  std::string out;
  auto joinOperands = [this](int nFrom) {
    std::string list;
    for (int k = nFrom; k < m_nOperands; ++k) {
      if (k > nFrom)
        list += ",";
      list += m_operands[k].Text();
    }
    return list;
  };
  // For b+c*d the queue is b c d * +. This gives "传出 c,d;", "运算 *;", "传入 缓存0;", then "传出 b,缓存0;"
  // and "运算 +;".
  for (int i = 0; i < m_nQueue; ++i) {
    const StackEntry& e = m_queue[i];
    const std::string& t = e.token.Text();
    if (e.nKind == TOKEN_OPERAND) {
      if (m_nOperands >= MAX_OPERANDS) {
        Fail(kTooComplex, s);
        return CScriptValue();
      }
      m_operands[m_nOperands++] = e.token;
      continue;
    }
    const bool bCall = IsCall(t);
    // An entry of kind 0 that is not a call, such as a reserved word, becomes a line of its own
    // and takes no operands.
    if (e.nKind == 0 && !bCall) {
      out += Line(t);
      continue;
    }
    // For operators and calls the kind is also the number of operands to take. They are removed
    // before a temporary is chosen, so the result can reuse a name just consumed. A call of kind 0
    // passes nothing out.
    if (e.nKind > 0) {
      if (m_nOperands < e.nKind)
        return CScriptValue();
      out += Line("传出 " + joinOperands(m_nOperands - e.nKind));
      m_nOperands -= e.nKind;
    }
    out += Line((bCall ? "函数 " : "运算 ") + t);
    // The last result is left for the line the caller appends, normally a 传入, so it needs no
    // temporary.
    if (i == m_nQueue - 1 && m_nOperands == 0)
      continue;
    // The result waits in a temporary for the operation that takes it.
    const CScriptValue temporary = NewTemporary();
    if (temporary.IsNone() || m_nOperands >= MAX_OPERANDS) {
      Fail(kTooComplex, s);
      return CScriptValue();
    }
    out += Line("传入 " + temporary.Text());
    m_operands[m_nOperands++] = temporary;
  }
  // Covers an expression without an operation, such as the b in a=b, and values left side by side,
  // which go out as one list separated by commas.
  if (m_nOperands > 0)
    out += Line("传出 " + joinOperands(0));
  return CScriptValue(out);
}
