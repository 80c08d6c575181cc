/*
 * Computes integer expressions by recursive descent, working out values while it consumes tokens,
 * with no tree in between. An Evaluator pulls tokens from a TokenStream: expression() enters
 * binary() at the loosest level, which calls itself for tighter levels until unary() and primary()
 * take single operands, and a parenthesis starts over at the top. Parsing stops at the first token
 * that cannot continue the expression and leaves it in the stream, so the caller must check what
 * follows.
 */
#include "Expression.h"

#include <cstring>

namespace rc {

// Past the last token this hands out an End token at the given end location; it lives in a member
// so that the returned reference stays valid.
const Token& TokenList::peek()
{
  if (m_index < m_tokens.size())
    return m_tokens[m_index];
  m_end.kind = TokenKind::End;
  m_end.where = m_end_location;
  return m_end;
}

Token TokenList::next()
{
  // Copied before the index moves; at the end the index stays put, so further calls keep answering
  // End.
  Token token = peek();
  if (m_index < m_tokens.size())
    ++m_index;
  return token;
}

bool starts_expression(const Token& token)
{
  if (token.kind == TokenKind::Number || token.kind == TokenKind::Identifier)
    return true;
  return token.is("(") || token.is("-") || token.is("~") || token.is("!") || token.is("+");
}

Evaluator::Evaluator(TokenStream& tokens, Mode mode, Lookup lookup, IsDefined is_defined)
    : m_tokens(tokens), m_mode(mode), m_lookup(std::move(lookup)), m_is_defined(std::move(is_defined))
{
}

int64_t Evaluator::expression() { return binary(0); }

int64_t Evaluator::style(int64_t initial)
{
  int64_t value = initial;
  for (;;) {
    bool negate = false;
    if (m_tokens.peek().is_keyword("NOT")) {
      m_tokens.next();
      negate = true;
    }
    // One item: everything that binds tighter than '|'.
    int64_t item = binary(3);
    // With an initial 0x50, the list "NOT 0x10 | 0x01" gives 0x40, then 0x41.
    value = negate ? (value & ~item) : (value | item);
    if (!m_tokens.peek().is("|"))
      return value;
    m_tokens.next();
  }
}

namespace {

// Binary operators by precedence level, lowest first.
const std::vector<std::vector<const char*>> kLevels = {
    {"||"},       {"&&"},     {"|"},           {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
    {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
};

}  // namespace

// Reads a left-associative chain at one level: 10 - 3 - 2 takes 10, then 7, then 5, since the
// right operand comes from the next tighter level. Levels index kLevels, and the one past its end
// is unary().
int64_t Evaluator::binary(int level)
{
  if (level >= int(kLevels.size()))
    return unary();
  int64_t left = binary(level + 1);
  for (;;) {
    const Token& op = m_tokens.peek();
    const char* which = nullptr;
    // The kind is checked because a string token can carry the same text as an operator.
    if (op.kind == TokenKind::Punct) {
      for (const char* candidate : kLevels[size_t(level)])
        if (op.text == candidate)
          which = candidate;
    }
    if (!which)
      return left;
    Token taken = m_tokens.next();
    // The right operand is evaluated even when the left already decides || or &&, because
    // evaluating is also what consumes its tokens.
    int64_t right = binary(level + 1);
    std::string o = which;
    if ((o == "/" || o == "%") && right == 0)
      fail(taken.where, "division by zero");
    if (o == "||")
      left = left || right;
    else if (o == "&&")
      left = left && right;
    else if (o == "|")
      left |= right;
    else if (o == "^")
      left ^= right;
    else if (o == "&")
      left &= right;
    else if (o == "==")
      left = left == right;
    else if (o == "!=")
      left = left != right;
    else if (o == "<")
      left = left < right;
    else if (o == ">")
      left = left > right;
    else if (o == "<=")
      left = left <= right;
    else if (o == ">=")
      left = left >= right;
    else if (o == "<<")
      left = int64_t(uint64_t(left) << (right & 63));
    else if (o == ">>")
      left >>= (right & 63);
    else if (o == "+")
      left += right;
    else if (o == "-")
      left -= right;
    else if (o == "*")
      left *= right;
    else if (o == "/")
      left /= right;
    else
      left %= right;
    // Resource values are 32 bits wide; keep sums from drifting past that.
    left = int64_t(int32_t(uint32_t(uint64_t(left))));
  }
}

int64_t Evaluator::unary()
{
  const Token& t = m_tokens.peek();
  if (t.is("-")) {
    m_tokens.next();
    return -unary();
  }
  if (t.is("+")) {
    m_tokens.next();
    return unary();
  }
  if (t.is("~")) {
    m_tokens.next();
    return int64_t(int32_t(~uint32_t(uint64_t(unary()))));
  }
  if (t.is("!")) {
    m_tokens.next();
    return !unary();
  }
  return primary();
}

int64_t Evaluator::primary()
{
  Token t = m_tokens.next();
  if (t.kind == TokenKind::Number)
    return t.number;
  if (t.is("(")) {
    int64_t value = expression();
    Token close = m_tokens.next();
    if (!close.is(")"))
      fail(close.where, "expected ')' in an expression");
    return value;
  }
  if (t.kind == TokenKind::Identifier) {
    if (m_mode == Mode::Preprocessor && t.text == "defined") {
      bool parenthesised = m_tokens.peek().is("(");
      if (parenthesised)
        m_tokens.next();
      // The name is taken straight from the stream, without a lookup, so that a defined symbol is
      // not replaced by its value.
      Token name = m_tokens.next();
      if (name.kind != TokenKind::Identifier)
        fail(name.where, "expected a name after 'defined'");
      if (parenthesised && !m_tokens.next().is(")"))
        fail(name.where, "expected ')' after 'defined(%s'", name.text.c_str());
      return m_is_defined && m_is_defined(name.text) ? 1 : 0;
    }
    int64_t value = 0;
    if (m_lookup(t, value))
      return value;
    if (m_mode == Mode::Preprocessor)
      return 0;
    fail(t.where, "undefined identifier '%s'", t.text.c_str());
  }
  if (t.kind == TokenKind::End)
    fail(t.where, "expected a number, found the end of the file");
  if (t.kind == TokenKind::String)
    fail(t.where, "expected a number, found a string");
  fail(t.where, "expected a number, found '%s'", t.text.c_str());
}

}  // namespace rc
