// Integer expressions of resource scripts and #if lines, with C precedence: numbers, symbols
// (#define'd or built in), parentheses, unary - ~ !, and * / % + - << >> comparisons & ^ | && ||.
// Style lists add NOT: "WS_CHILD | NOT WS_VISIBLE" clears the bit from what is on its left and
// from the statement's default style, as resource compilers do.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Lexer.h"

namespace rc {

class TokenStream {
public:
  virtual ~TokenStream() = default;
  virtual const Token& peek() = 0;
  virtual Token next() = 0;
};

// Tokens of a #define body or a directive line.
class TokenList : public TokenStream {
public:
  TokenList(const std::vector<Token>& tokens, Location end) : m_tokens(tokens), m_end_location(std::move(end)) {}
  const Token& peek() override;
  Token next() override;
  bool at_end() const { return m_index >= m_tokens.size(); }

private:
  const std::vector<Token>& m_tokens;
  size_t m_index = 0;
  Token m_end;
  Location m_end_location;
};

class Evaluator {
public:
  enum class Mode { Script, Preprocessor };
  // Answers a symbol's value; false when the symbol is unknown. In preprocessor mode an unknown
  // symbol is 0 and `defined` asks `is_defined`.
  using Lookup = std::function<bool(const Token& symbol, int64_t& value)>;
  using IsDefined = std::function<bool(const std::string& name)>;

  Evaluator(TokenStream& tokens, Mode mode, Lookup lookup, IsDefined is_defined = {});

  int64_t expression();
  // A style list: `initial` with each '|'-separated item or'ed in, or cleared by NOT.
  int64_t style(int64_t initial);

private:
  int64_t binary(int level);
  int64_t unary();
  int64_t primary();

  TokenStream& m_tokens;
  Mode m_mode;
  Lookup m_lookup;
  IsDefined m_is_defined;
};

// Whether a token can start an expression (a number, a symbol, '(', or a unary operator).
bool starts_expression(const Token& token);

}  // namespace rc
