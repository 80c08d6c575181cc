// The resource compiler's preprocessor and tokenizer in one: it reads the script and the files
// it includes, obeys #include, #define, #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma
// code_page and #error, and hands the parser the tokens of the active lines. Included C headers
// (.h, .hpp, .c) contribute only their directives, as resource compilers treat them; their
// declarations are passed over. Source files are UTF-8 (code page 65001); string literals come
// out as GBK bytes and as UTF-16.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Diagnostics.h"

namespace rc {

enum class TokenKind { End, Identifier, Number, String, Punct };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // identifier, punctuation, or a string's GBK bytes
  int64_t number = 0;
  std::u16string wide;  // a string's UTF-16 text
  std::string host;     // a string's bytes as written (UTF-8): for file names
  Location where;

  bool is(const char* punct) const { return kind == TokenKind::Punct && text == punct; }
  bool is_keyword(const char* word) const;  // an identifier, ignoring ASCII case

  // Where the token starts, so that a file name can be read raw from there.
  size_t source_index = 0;
  size_t offset = 0;
};

struct Define {
  std::vector<Token> body;
  Location where;
};

class Lexer {
public:
  explicit Lexer(std::vector<std::string> include_dirs);

  void open(const std::string& path);
  Token next();
  const Token& peek();
  // A file name that is not quoted: the characters up to the next blank, read from where the
  // peeked token starts.
  Token raw_word();

  const std::map<std::string, Define>& defines() const { return m_defines; }
  void define(const std::string& name, int64_t value);
  // Every file read, the script and its includes, in the order they were opened.
  const std::vector<std::string>& files() const { return m_files; }
  // The folder of the file that holds the current position, for file names relative to it.
  std::string current_folder() const;
  const std::vector<std::string>& include_dirs() const { return m_include_dirs; }

private:
  struct Condition {
    bool active;  // this branch is being read
    bool taken;   // some branch of this #if was active already
    bool parent_active;
    Location where;
  };
  struct Source {
    std::string path;
    std::string folder;
    std::string text;
    size_t pos = 0;
    int line = 1;
    bool header = false;
    bool line_start = true;
    std::vector<Condition> conditions;
  };

  Token lex();
  bool skip_blanks(Source& s);  // true at a directive ('#' first on a line)
  void skip_header_line(Source& s);
  void directive(Source& s);
  void include(Source& s, const std::string& rest, const Location& where);
  bool active(const Source& s) const;
  Token lex_token(Source& s);
  Token lex_string(Source& s, bool wide);
  std::vector<Token> tokenize(const std::string& text, const Location& where);
  int64_t evaluate_condition(const std::vector<Token>& tokens, const Location& where);

  std::vector<std::string> m_include_dirs;
  std::vector<std::unique_ptr<Source>> m_sources;  // the include stack
  std::vector<std::string> m_files;
  std::map<std::string, Define> m_defines;
  bool m_has_peek = false;
  Token m_peek;
};

}  // namespace rc
