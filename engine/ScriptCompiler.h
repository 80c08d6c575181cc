// The script compiler's text functions: cutting script blocks out of a text, removing comments,
// and reading the pieces of a statement (names, conditions, the two sides of an assignment,
// keywords, tokens). They keep no state; the translation itself, which needs the interpreter's
// stacks and error report, lives in CScriptInterpreter.
#pragma once

#include "engine/CScriptValue.h"

// Token kinds that NextToken gives.
enum : int {
  TOKEN_OPERAND = -1,     // a variable, number or quoted text
  TOKEN_PUNCTUATION = 0,  // '(' ')' ';' ',', a reserved word, or a call without arguments
  TOKEN_OPERATOR = 2,     // a binary operator
  TOKEN_END = -100,       // nothing further in the text
  TOKEN_BAD = -101,       // a '=' or '!' that starts no operator
};

// The block from "脚本开始" through the ';' after the next "脚本结束" at or after nPos, with
// nPos moved past it; type 0 when there is no further block.
CScriptValue NextScriptBlock(const CScriptValue& text, int& nPos);

// Deletes each "//" with everything up to and including the next line feed (or the end).
void StripComments(CScriptValue& block);

// The pieces of a statement. nUsed receives the characters taken from nPos on; strError the
// error text when the piece is refused.
CScriptValue ExtractScriptName(const CScriptValue& text, int nPos, int& nUsed, CScriptValue& strError);
CScriptValue ExtractCondition(const CScriptValue& text, int nPos, int& nUsed, CScriptValue& strError);
CScriptValue ExtractLeftSide(const CScriptValue& text, int nPos, int& nUsed, CScriptValue& strError);
CScriptValue ExtractRightSide(const CScriptValue& text, int nPos, int& nUsed, CScriptValue& strError);
CScriptValue ExtractKeyword(const CScriptValue& text, int nPos, int& nUsed);

// The next token of an expression and its kind; nPos moves past it.
CScriptValue NextToken(const CScriptValue& text, int& nPos, int& nKind);

// Commas outside quotes and parentheses, plus one when something follows the last one.
int CountParameters(const CScriptValue& text);

// Index of the assignment '=' of a statement (a '=' outside quotes that is no part of "==",
// ">=", "<=" or "!="); -1 when there is none.
int FindAssignment(const std::string& s);

BOOL IsReservedWord(const std::string& s);
BOOL IsPassThroughKeyword(const std::string& s);
BOOL IsOperatorToken(const std::string& s);
