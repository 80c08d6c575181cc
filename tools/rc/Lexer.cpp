/*
 * Reads a resource script and its includes as one stream of tokens, carrying out directives on the
 * way. m_sources is a stack of open files: lex() works on the top one, directive() may push
 * another through include() and open(), and an included file that ends is popped so that reading
 * goes on after its #include. A one-token buffer serves peek(), next() and raw_word(). Macros are
 * recorded in m_defines but not expanded in the token stream; they are followed here only when an
 * #if or #elif is evaluated. Until open() has been called, lex() answers End.
 */
#include "Lexer.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Expression.h"
#include "Symbols.h"
#include "Text.h"

namespace rc {

namespace {

// Counts the files open at once, the script included, so a header that keeps including itself ends
// in an error instead of going on without end.
constexpr size_t kMaxIncludeDepth = 32;

bool is_ident_start(char c) { return std::isalpha(uint8_t(c)) || c == '_'; }
bool is_ident_char(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

bool file_exists(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folder_of(const std::string& path)
{
  size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

bool ends_with_ignoring_case(const std::string& s, const char* suffix)
{
  size_t n = std::strlen(suffix);
  if (s.size() < n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(uint8_t(s[s.size() - n + i])) != std::tolower(uint8_t(suffix[i])))
      return false;
  return true;
}

// Carriage returns count as blanks, which is what removes the one a CRLF line leaves at its end.
std::string trim(const std::string& s)
{
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos)
    return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// System headers of Windows resource scripts: the built-in symbol table takes their place.
bool is_system_header(std::string name)
{
  for (char& c : name)
    c = char(std::tolower(uint8_t(c)));
  static const char* const known[] = {"windows.h",  "winres.h", "winresrc.h", "afxres.h", "winuser.h", "commctrl.h",
                                      "richedit.h", "dlgs.h",   "winnt.h",    "ntdef.h",  "afxres.rc"};
  for (const char* k : known)
    if (name == k)
      return true;
  return false;
}

}  // namespace

// Only the token's letters are raised to upper case, so the word must be given in capitals: a
// token "Not" matches "NOT", and no token matches "not".
bool Token::is_keyword(const char* word) const
{
  if (kind != TokenKind::Identifier || text.size() != std::strlen(word))
    return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(uint8_t(text[i])) != uint8_t(word[i]))
      return false;
  return true;
}

Lexer::Lexer(std::vector<std::string> include_dirs) : m_include_dirs(std::move(include_dirs))
{
  define("RC_INVOKED", 1);
}

void Lexer::define(const std::string& name, int64_t value)
{
  Token t;
  t.kind = TokenKind::Number;
  t.number = value;
  m_defines[name] = Define{{t}, Location{"<built-in>", 0}};
}

void Lexer::open(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in || !file_exists(path))
    fail_without_location("cannot open '%s'", path.c_str());
  std::ostringstream text;
  text << in.rdbuf();
  // Each source has its own heap object, so the references that lex() and directive() hold to the
  // including file survive when the stack grows.
  auto source = std::make_unique<Source>();
  source->path = path;
  source->folder = folder_of(path);
  source->text = text.str();
  // A UTF-8 byte order mark is allowed and skipped.
  if (source->text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    source->pos = 3;
  // From these files only the directives count; lex() skips their other text, as it is C and not
  // resource statements.
  source->header = ends_with_ignoring_case(path, ".h") || ends_with_ignoring_case(path, ".hpp") ||
                   ends_with_ignoring_case(path, ".c");
  m_files.push_back(path);
  m_sources.push_back(std::move(source));
}

std::string Lexer::current_folder() const { return m_sources.empty() ? std::string(".") : m_sources.back()->folder; }

// Filling the buffer can run directives and open or close files, so current_folder() and the
// defines may already be ahead of the token last taken by next().
const Token& Lexer::peek()
{
  if (!m_has_peek) {
    m_peek = lex();
    m_has_peek = true;
  }
  return m_peek;
}

Token Lexer::next()
{
  if (m_has_peek) {
    m_has_peek = false;
    return std::move(m_peek);
  }
  return lex();
}

// Takes an unquoted file name up to the next white space. A peeked token is given back first,
// because lexing would cut "res/vrak.ico" at the slash: the source's position and line return to
// where that token began.
Token Lexer::raw_word()
{
  if (m_has_peek) {
    m_has_peek = false;
    if (m_peek.kind == TokenKind::End)
      fail(m_peek.where, "expected a file name, found the end of the file");
    Source& s = *m_sources[m_peek.source_index];
    s.pos = m_peek.offset;
    s.line = m_peek.where.line;
    while (m_sources.size() > m_peek.source_index + 1)
      m_sources.pop_back();
  }
  Source& s = *m_sources.back();
  while (s.pos < s.text.size() && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t'))
    ++s.pos;
  Token t;
  t.kind = TokenKind::String;
  t.where = Location{s.path, s.line};
  while (s.pos < s.text.size() && !std::isspace(uint8_t(s.text[s.pos])))
    t.host.push_back(s.text[s.pos++]);
  if (t.host.empty())
    fail(t.where, "expected a file name");
  t.text = t.host;
  return t;
}

// The innermost condition is enough, because directive() makes one active only when its parent is.
bool Lexer::active(const Source& s) const { return s.conditions.empty() || s.conditions.back().active; }

// Loops until there is a token to give. Blanks and directives come first, so that an #endif is
// seen even in a skipped branch; the first file is kept at its end, so later calls answer End
// again and raw_word() still has a source.
Token Lexer::lex()
{
  for (;;) {
    if (m_sources.empty()) {
      Token end;
      end.where = m_files.empty() ? Location{} : Location{m_files.front(), 0};
      return end;
    }
    Source& s = *m_sources.back();
    if (skip_blanks(s)) {
      directive(s);
      continue;
    }
    if (s.pos >= s.text.size()) {
      if (!s.conditions.empty())
        fail(s.conditions.back().where, "#if without #endif");
      if (m_sources.size() == 1) {
        Token end;
        end.where = Location{s.path, s.line};
        end.source_index = 0;
        end.offset = s.pos;
        return end;
      }
      m_sources.pop_back();
      continue;
    }
    if (s.header || !active(s)) {
      skip_header_line(s);
      continue;
    }
    Token t = lex_token(s);
    // Together with the offset this lets raw_word() find the token's start again.
    t.source_index = m_sources.size() - 1;
    return t;
  }
}

// True means a '#' that opens its line, with the position still on it; false means a character to
// read or the end of the text. Comments leave line_start alone, so a directive may follow one on
// its line.
bool Lexer::skip_blanks(Source& s)
{
  const std::string& x = s.text;
  while (s.pos < x.size()) {
    char c = x[s.pos];
    if (c == '\n') {
      ++s.line;
      ++s.pos;
      s.line_start = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++s.pos;
    } else if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '/') {
      while (s.pos < x.size() && x[s.pos] != '\n')
        ++s.pos;
    } else if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '*') {
      int start = s.line;
      s.pos += 2;
      for (;;) {
        if (s.pos + 1 >= x.size())
          fail(Location{s.path, start}, "unterminated comment");
        if (x[s.pos] == '*' && x[s.pos + 1] == '/') {
          s.pos += 2;
          break;
        }
        if (x[s.pos] == '\n')
          ++s.line;
        ++s.pos;
      }
    } else if (c == '#' && s.line_start) {
      return true;
    } else {
      return false;
    }
  }
  return false;
}

// Stops in front of the newline, since skip_blanks() must see it to count the line and allow a
// directive on the next.
void Lexer::skip_header_line(Source& s)
{
  // Passes over one line of a header's declarations (or of an inactive branch), minding strings
  // and comments so that a '#' inside them is not taken for a directive.
  const std::string& x = s.text;
  s.line_start = false;
  while (s.pos < x.size() && x[s.pos] != '\n') {
    char c = x[s.pos];
    if (c == '/' && s.pos + 1 < x.size() && (x[s.pos + 1] == '*' || x[s.pos + 1] == '/'))
      return;  // skip_blanks handles comments
    if (c == '"' || c == '\'') {
      ++s.pos;
      // A literal also ends at the newline, so a lone apostrophe, as in "don't" inside a skipped
      // branch, affects no more than its own line.
      while (s.pos < x.size() && x[s.pos] != c && x[s.pos] != '\n') {
        if (x[s.pos] == '\\' && s.pos + 1 < x.size() && x[s.pos + 1] != '\n')
          ++s.pos;
        ++s.pos;
      }
      if (s.pos < x.size() && x[s.pos] == c)
        ++s.pos;
      continue;
    }
    ++s.pos;
  }
}

// Gathers the whole directive into one line before acting on it: from "#  define A 1" the name is
// "define" and the rest "A 1". Errors name the line of the '#', while s.line moves on with each
// joined line.
void Lexer::directive(Source& s)
{
  Location where{s.path, s.line};
  // The directive's text, with continuation lines joined and comments left out.
  std::string line;
  const std::string& x = s.text;
  ++s.pos;  // '#'
  while (s.pos < x.size() && x[s.pos] != '\n') {
    char c = x[s.pos];
    if (c == '\\' && s.pos + 1 < x.size() &&
        (x[s.pos + 1] == '\n' || (x[s.pos + 1] == '\r' && s.pos + 2 < x.size() && x[s.pos + 2] == '\n'))) {
      s.pos += x[s.pos + 1] == '\r' ? 3 : 2;
      ++s.line;
      line.push_back(' ');
      continue;
    }
    if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '/') {
      while (s.pos < x.size() && x[s.pos] != '\n')
        ++s.pos;
      break;
    }
    if (c == '/' && s.pos + 1 < x.size() && x[s.pos + 1] == '*') {
      s.pos += 2;
      while (s.pos + 1 < x.size() && !(x[s.pos] == '*' && x[s.pos + 1] == '/')) {
        if (x[s.pos] == '\n')
          ++s.line;
        ++s.pos;
      }
      if (s.pos + 1 >= x.size())
        fail(where, "unterminated comment");
      s.pos += 2;
      line.push_back(' ');
      continue;
    }
    line.push_back(c);
    ++s.pos;
  }
  line = trim(line);
  size_t name_end = 0;
  while (name_end < line.size() && is_ident_char(line[name_end]))
    ++name_end;
  std::string name = line.substr(0, name_end);
  std::string rest = trim(line.substr(name_end));

  // Conditionals are followed even inside inactive branches; everything else only when active.
  if (name == "if" || name == "ifdef" || name == "ifndef") {
    // In an inactive branch the test is not evaluated, so it cannot fail there, but a condition is
    // still pushed to pair with its #endif.
    bool parent = active(s);
    bool value = false;
    if (parent) {
      if (name == "if") {
        value = evaluate_condition(tokenize(rest, where), where) != 0;
      } else {
        std::vector<Token> tokens = tokenize(rest, where);
        if (tokens.size() != 1 || tokens[0].kind != TokenKind::Identifier)
          fail(where, "#%s needs one name", name.c_str());
        bool defined = m_defines.count(tokens[0].text) != 0;
        value = name == "ifdef" ? defined : !defined;
      }
    }
    s.conditions.push_back(Condition{parent && value, parent && value, parent, where});
    return;
  }
  if (name == "elif" || name == "else") {
    if (s.conditions.empty())
      fail(where, "#%s without #if", name.c_str());
    Condition& c = s.conditions.back();
    // Once a branch has been taken, or if the surrounding text is inactive, later tests are not
    // even evaluated: #if 0, #elif 1, #else gives inactive, active, inactive.
    if (c.taken || !c.parent_active) {
      c.active = false;
    } else {
      bool value = name == "else" ? true : evaluate_condition(tokenize(rest, where), where) != 0;
      c.active = value;
      c.taken = value;
    }
    return;
  }
  if (name == "endif") {
    if (s.conditions.empty())
      fail(where, "#endif without #if");
    s.conditions.pop_back();
    return;
  }
  if (!active(s))
    return;

  if (name == "include") {
    include(s, rest, where);
  } else if (name == "define") {
    size_t n = 0;
    while (n < rest.size() && is_ident_char(rest[n]))
      ++n;
    if (n == 0 || !is_ident_start(rest[0]))
      fail(where, "#define needs a name");
    // Only a parenthesis right after the name marks parameters; in "A (1)" the body is a number in
    // parentheses.
    if (n < rest.size() && rest[n] == '(')
      fail(where, "macros with parameters are not supported");
    std::string symbol = rest.substr(0, n);
    // The body is kept as tokens and worked out at use, so it may name symbols that are defined
    // later.
    m_defines[symbol] = Define{tokenize(rest.substr(n), where), where};
  } else if (name == "undef") {
    m_defines.erase(trim(rest));
  } else if (name == "pragma") {
    std::vector<Token> tokens = tokenize(rest, where);
    if (!tokens.empty() && tokens[0].is_keyword("CODE_PAGE")) {
      // The script is read as UTF-8 whatever it says; a pragma that claims another code page
      // would mean its bytes are not what we think.
      bool utf8 =
          tokens.size() == 4 && tokens[1].is("(") && tokens[3].is(")") &&
          ((tokens[2].kind == TokenKind::Number && tokens[2].number == 65001) || tokens[2].is_keyword("DEFAULT"));
      if (!utf8)
        fail(where, "scripts are UTF-8: only '#pragma code_page(65001)' is accepted");
    }
    // Other pragmas (once, warnings) mean nothing to resources.
  } else if (name == "error") {
    fail(where, "#error %s", rest.c_str());
  } else if (name == "line" || name.empty()) {
    // Nothing to do.
  } else {
    fail(where, "unknown directive '#%s'", name.c_str());
  }
}

// The quoted form looks first in the including file's folder; both forms then try the include
// folders in their order, and the first existing file wins. An absolute path is tried as it is.
void Lexer::include(Source& s, const std::string& rest, const Location& where)
{
  if (rest.size() < 2 || !((rest.front() == '"' && rest.find('"', 1) != std::string::npos) ||
                           (rest.front() == '<' && rest.find('>', 1) != std::string::npos)))
    fail(where, "#include needs \"file\" or <file>");
  bool quoted = rest.front() == '"';
  std::string name = rest.substr(1, rest.find(quoted ? '"' : '>', 1) - 1);
  for (char& c : name)
    if (c == '\\')
      c = '/';
  std::vector<std::string> candidates;
  if (!name.empty() && name[0] == '/') {
    candidates.push_back(name);
  } else {
    if (quoted)
      candidates.push_back(s.folder + "/" + name);
    for (const std::string& dir : m_include_dirs)
      candidates.push_back(dir + "/" + name);
  }
  for (const std::string& path : candidates) {
    if (file_exists(path)) {
      if (m_sources.size() >= kMaxIncludeDepth)
        fail(where, "#include nested too deeply");
      // Remember where the including file goes on after the directive.
      open(path);
      return;
    }
  }
  // Tested last, so a real file with such a name found on the search path is read rather than
  // passed over.
  if (is_system_header(name.substr(name.find_last_of('/') + 1)))
    return;
  fail(where, "cannot open include file '%s'", name.c_str());
}

// Runs the ordinary lexer over a piece of a directive, held in a temporary Source. With line_start
// false, a '#' there is no directive but an unexpected character. Tokens carry the directive's
// line, while their offsets count from the start of the piece.
std::vector<Token> Lexer::tokenize(const std::string& text, const Location& where)
{
  Source line;
  line.path = where.file;
  line.line = where.line;
  line.text = text;
  line.line_start = false;
  std::vector<Token> tokens;
  for (;;) {
    skip_blanks(line);
    if (line.pos >= line.text.size())
      return tokens;
    tokens.push_back(lex_token(line));
  }
}

// Follows macros by value: each body is evaluated as an expression of its own, so with A defined
// as 1 + 2, "A * 2" is 3 * 2 = 6. Names in the expanding set are being worked out already; in a
// cycle such as A to B to A, the second A goes to the built-in table and, if unknown there, counts
// as 0.
int64_t Lexer::evaluate_condition(const std::vector<Token>& tokens, const Location& where)
{
  TokenList list(tokens, where);
  std::set<std::string> expanding;
  // Declared before it is assigned, since the lambda passes itself on to the inner evaluator.
  Evaluator::Lookup lookup;
  lookup = [&](const Token& symbol, int64_t& value) {
    auto found = m_defines.find(symbol.text);
    if (found == m_defines.end() || expanding.count(symbol.text))
      return lookup_builtin(symbol.text, value);
    expanding.insert(symbol.text);
    TokenList body(found->second.body, found->second.where);
    Evaluator inner(body, Evaluator::Mode::Preprocessor, lookup,
                    [&](const std::string& n) { return m_defines.count(n) != 0; });
    value = body.at_end() ? 0 : inner.expression();
    expanding.erase(symbol.text);
    return true;
  };
  Evaluator e(list, Evaluator::Mode::Preprocessor, lookup,
              [&](const std::string& n) { return m_defines.count(n) != 0; });
  if (tokens.empty())
    fail(where, "#if needs an expression");
  int64_t value = e.expression();
  if (!list.at_end())
    fail(where, "unexpected '%s' in #if", list.peek().text.c_str());
  return value;
}

Token Lexer::lex_token(Source& s)
{
  const std::string& x = s.text;
  s.line_start = false;
  Token t;
  t.where = Location{s.path, s.line};
  t.offset = s.pos;
  char c = x[s.pos];
  // Tested before names, or the L would be read as an identifier of its own.
  if ((c == 'L' || c == 'l') && s.pos + 1 < x.size() && x[s.pos + 1] == '"') {
    ++s.pos;
    return lex_string(s, true);
  }
  if (c == '"')
    return lex_string(s, false);
  if (is_ident_start(c)) {
    t.kind = TokenKind::Identifier;
    while (s.pos < x.size() && is_ident_char(x[s.pos]))
      t.text.push_back(x[s.pos++]);
    return t;
  }
  if (std::isdigit(uint8_t(c))) {
    t.kind = TokenKind::Number;
    size_t start = s.pos;
    uint64_t value = 0;
    bool hex = c == '0' && s.pos + 1 < x.size() && (x[s.pos + 1] == 'x' || x[s.pos + 1] == 'X');
    if (hex) {
      s.pos += 2;
      if (s.pos >= x.size() || !std::isxdigit(uint8_t(x[s.pos])))
        fail(t.where, "bad number");
      while (s.pos < x.size() && std::isxdigit(uint8_t(x[s.pos]))) {
        char d = x[s.pos++];
        value = value * 16 + uint64_t(std::isdigit(uint8_t(d)) ? d - '0' : std::tolower(uint8_t(d)) - 'a' + 10);
        // Checked after each digit, so the 64-bit value cannot wrap before the 32-bit limit is
        // noticed.
        if (value > 0xFFFFFFFFull)
          fail(t.where, "number too large");
      }
    } else {
      while (s.pos < x.size() && std::isdigit(uint8_t(x[s.pos]))) {
        value = value * 10 + uint64_t(x[s.pos++] - '0');
        if (value > 0xFFFFFFFFull)
          fail(t.where, "number too large");
      }
    }
    while (s.pos < x.size() && (x[s.pos] == 'L' || x[s.pos] == 'l' || x[s.pos] == 'U' || x[s.pos] == 'u'))
      ++s.pos;
    // The quoted text takes in the offending character: 12abc reports '12a'.
    if (s.pos < x.size() && is_ident_char(x[s.pos]))
      fail(t.where, "bad number '%s'", x.substr(start, s.pos - start + 1).c_str());
    // Kept as a sign-extended 32-bit value, the form Evaluator::binary() reduces its results to:
    // 0xFFFFFFFF becomes -1 and 0x80000000 becomes -2147483648.
    t.number = int64_t(int32_t(uint32_t(value)));
    t.text = x.substr(start, s.pos - start);
    return t;
  }
  // Pairs are tried before single characters, or "<<" would come out as two "<".
  static const char* const two[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
  for (const char* p : two) {
    if (x.compare(s.pos, 2, p) == 0) {
      t.kind = TokenKind::Punct;
      t.text = p;
      s.pos += 2;
      return t;
    }
  }
  if (std::strchr(",|&+-~()!{}*/%<>^=", c)) {
    t.kind = TokenKind::Punct;
    t.text = std::string(1, c);
    ++s.pos;
    return t;
  }
  if (uint8_t(c) >= 0x80)
    fail(t.where, "unexpected non-ASCII character outside a string");
  fail(t.where, "unexpected character '%c'", c);
}

// Fills three forms of the literal: text in GBK, wide in UTF-16, and host with the characters as
// written and each escape reduced to one byte.
Token Lexer::lex_string(Source& s, bool wide)
{
  // Narrow literals: the written characters (UTF-8) become GBK, and escapes give bytes of that
  // GBK text. Wide literals (L"...") hold UTF-16, and their \x escapes give code units.
  const std::string& x = s.text;
  Token t;
  t.kind = TokenKind::String;
  t.where = Location{s.path, s.line};
  t.offset = s.pos;
  ++s.pos;          // the opening quote
  std::string run;  // written characters not yet converted
  std::string gbk;
  std::u16string utf16;
  auto flush = [&]() {
    if (run.empty())
      return;
    if (wide) {
      std::u16string part;
      if (!utf8_to_utf16(run, part))
        fail(t.where, "the string is not valid UTF-8");
      utf16 += part;
    } else {
      std::string part;
      if (!utf8_to_gbk(run, part))
        fail(t.where, "the string holds a character that GBK cannot express, or is not valid UTF-8");
      gbk += part;
    }
    run.clear();
  };
  // Escapes skip the conversion; flushing first keeps them in order with the text before them. Two
  // can form one character: the narrow escapes \xC4\xE3 together are a single GBK character,
  // U+4F60.
  auto unit = [&](uint32_t value) {
    flush();
    if (wide)
      utf16.push_back(char16_t(value));
    else
      gbk.push_back(char(value));
  };
  for (;;) {
    if (s.pos >= x.size() || x[s.pos] == '\n')
      fail(t.where, "unterminated string");
    char c = x[s.pos];
    if (c == '"') {
      if (s.pos + 1 < x.size() && x[s.pos + 1] == '"') {  // "" stands for one quote
        run.push_back('"');
        t.host.push_back('"');
        s.pos += 2;
        continue;
      }
      ++s.pos;
      break;
    }
    if (c == '\\' && s.pos + 1 < x.size()) {
      char e = x[s.pos + 1];
      s.pos += 2;
      uint32_t value = 0;
      switch (e) {
      case '\\':
        value = '\\';
        break;
      case '"':
        value = '"';
        break;
      case 'n':
        value = '\n';
        break;
      case 't':
        value = '\t';
        break;
      case 'r':
        value = '\r';
        break;
      case 'a':
        value = 0x08;
        break;  // right-aligns the rest of a menu item's text
      case 'x':
      case 'X': {
        int digits = 0;
        // The digit limit decides where the escape ends: "\x41B" is 'A' and then 'B', while
        // L"\x41B" is the one unit 0x041B.
        while (digits < (wide ? 4 : 2) && s.pos < x.size() && std::isxdigit(uint8_t(x[s.pos]))) {
          char d = x[s.pos++];
          value = value * 16 + uint32_t(std::isdigit(uint8_t(d)) ? d - '0' : std::tolower(uint8_t(d)) - 'a' + 10);
          ++digits;
        }
        if (digits == 0)
          fail(t.where, "\\x without hex digits");
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          value = uint32_t(e - '0');
          for (int digits = 1; digits < 3 && s.pos < x.size() && x[s.pos] >= '0' && x[s.pos] <= '7'; ++digits)
            value = value * 8 + uint32_t(x[s.pos++] - '0');
          if (!wide && value > 0xFF)
            fail(t.where, "octal escape out of range");
        } else if (e == '\n') {
          fail(t.where, "unterminated string");
        } else {
          // Not an escape: the backslash stays, as in file names like "res\bitmaps".
          run.push_back('\\');
          t.host.push_back('\\');
          // Steps back to the character after the backslash, so that it is read again as ordinary
          // text.
          s.pos -= 1;
          continue;
        }
      }
      unit(value);
      t.host.push_back(char(value));
      continue;
    }
    run.push_back(c);
    t.host.push_back(c);
    ++s.pos;
  }
  flush();
  if (wide) {
    // A wide literal may hold characters outside GBK; its text is then left empty instead of
    // failing, and the UTF-16 form still has the whole string.
    t.wide = utf16;
    if (!utf16_to_gbk(utf16, t.text))
      t.text.clear();
  } else {
    t.text = gbk;
    if (!gbk_to_utf16(gbk, t.wide))
      fail(t.where, "the string's escapes do not form valid GBK text");
  }
  return t;
}

}  // namespace rc
