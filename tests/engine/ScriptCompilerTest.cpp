/*
 * Fixes the exact text into which the script compiler turns source, and the errors it reports on
 * the way. Single statements and expressions go straight to the translating methods; whole scripts
 * go through Load and are read back with FindScript. In the translated text one line passes
 * operands out, the next applies an operator or calls a function, and a third takes the result
 * into a variable or a numbered temporary. The interpreter used here collects its error texts in
 * order, so a test can compare results and messages together. The last tests check the tokenizer
 * and the parameter counter below all this.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CScriptInterpreter.h"
#include "engine/ScriptCompiler.h"

namespace {

// One translated statement: seven blanks, the statement, ";\r\n".
std::string L(const std::string& s) { return "       " + s + ";\r\n"; }

// Takes bare pointers and copies their text at once, so a pointer into a temporary string is fine
// as long as that string lives to the end of the calling expression.
std::string Lines(std::initializer_list<const char*> lines)
{
  std::string out;
  for (const char* s : lines)
    out += L(s);
  return out;
}

// Overrides the error report so that messages pile up in call order instead of going wherever the
// base class sends them. The list is never cleared, so the tests use a new interpreter for each
// case.
class RecordingInterpreter : public CScriptInterpreter {
public:
  void ReportError(const CScriptValue& strError) override { errors.push_back(strError.Text()); }
  std::vector<std::string> errors;
};

// The header gets its own ';' and line end, but the body must bring its own. Several results can
// be joined to make a text with more than one script.
std::string Script(const std::string& header, const std::string& body)
{
  return "脚本开始 " + header + ";\r\n" + body + "脚本结束;\r\n";
}

}  // namespace

// In the first case b * 2 binds tighter, so it is worked out first and parked in 缓存0, and then a +
// 缓存0 goes to x. A unary minus becomes a subtraction from 0 and is done before the operator around
// it, as in a - -b. Without an assignment the last result is not taken anywhere.
TEST(ScriptCompiler, TranslatesStatementsByPrecedence)
{
  struct Case {
    const char* statement;
    std::string expected;
  };
  // A temporary is free again once it has been passed out: in the && case 缓存0 and 缓存1 are both
  // used up, so the result goes back into 缓存0. The operators | and & rank equally and run from
  // left to right, so a % 3 | 1 & b means ((a % 3) | 1) & b.
  const Case cases[] = {
      {"x = a + b * 2;", Lines({"传出 b,2", "运算 *", "传入 缓存0", "传出 a,缓存0", "运算 +", "传入 x"})},
      {"a - -b;", Lines({"传出 0,b", "运算 -", "传入 缓存0", "传出 a,缓存0", "运算 -"})},
      {"y = -a * b;", Lines({"传出 0,a", "运算 -", "传入 缓存0", "传出 缓存0,b", "运算 *", "传入 y"})},
      {"y = a * -b;", Lines({"传出 0,b", "运算 -", "传入 缓存0", "传出 a,缓存0", "运算 *", "传入 y"})},
      {"-(-a);", Lines({"传出 0,a", "运算 -", "传入 缓存0", "传出 0,缓存0", "运算 -"})},
      {"a != b;", Lines({"传出 a,b", "运算 !="})},
      {"f(x, y);", Lines({"传出 x,y", "函数 f"})},
      {"f();", Lines({"函数 f"})},
      {"x = f() + 1;", Lines({"函数 f", "传入 缓存0", "传出 缓存0,1", "运算 +", "传入 x"})},
      {"f(g(x), -y);",
       Lines({"传出 x", "函数 g", "传入 缓存0", "传出 0,y", "运算 -", "传入 缓存1", "传出 缓存0,缓存1", "函数 f"})},
      {"z = (a + b) * c;", Lines({"传出 a,b", "运算 +", "传入 缓存0", "传出 缓存0,c", "运算 *", "传入 z"})},
      {"x = a > b && c <= d || e;",
       Lines({"传出 a,b", "运算 >", "传入 缓存0", "传出 c,d", "运算 <=", "传入 缓存1", "传出 缓存0,缓存1", "运算 &&",
              "传入 缓存0", "传出 缓存0,e", "运算 ||", "传入 x"})},
      {"x = \"a;b=c\" + \"d e\";", Lines({"传出 \"a;b=c\",\"d e\"", "运算 +", "传入 x"})},
      {"x = a;", Lines({"传出 a", "传入 x"})},
      {"x = a % 3 | 1 & b;", Lines({"传出 a,3", "运算 %", "传入 缓存0", "传出 缓存0,1", "运算 |", "传入 缓存0",
                                    "传出 缓存0,b", "运算 &", "传入 x"})},
  };
  for (const Case& c : cases) {
    RecordingInterpreter interpreter;
    const CScriptValue result = interpreter.TranslateAssignment(CScriptValue(c.statement));
    // A refused expression comes back with no type at all, so the type is checked along with the
    // text.
    EXPECT_EQ(result.GetType(), SCRIPT_TEXT) << c.statement;
    EXPECT_EQ(result.Text(), c.expected) << c.statement;
    EXPECT_TRUE(interpreter.errors.empty()) << c.statement;
  }
}

// Runs every kind of statement through Load at once, because the order of the pieces around a
// block matters as much as the pieces themselves.
TEST(ScriptCompiler, TranslatesAWholeScript)
{
  const std::string text = Script("test(a, b)", "// a comment = here;\r\n"
                                                "x = a + b * 2;\r\n"
                                                "如果 (x > 3)\r\n{\r\n  y = 1;\r\n}\r\n"
                                                "否则\r\n{\r\n  y = 2;\r\n}\r\n"
                                                "当 (y < 10) {\r\n  y = y + 1;\r\n}\r\n"
                                                "从 (i = 0; i < 3; i = i + 1) {\r\n  跳出;\r\n}\r\n"
                                                "返回 y;\r\n");
  // The comment line vanishes. Conditions are computed into 缓存0 ahead of the line that tests it.
  // For a 当 loop the start marker stands before that computation, so a jump back to it repeats the
  // test. For a 从 loop the start value comes first, then the step, and only then the condition,
  // each under its own marker, although the source names the step last. Loops keep just their
  // closing brace, while 如果 and 否则 keep both.
  const std::string expected = "脚本开始 test(a, b);\r\n" +
                               Lines({"传出 b,2",
                                      "运算 *",
                                      "传入 缓存0",
                                      "传出 a,缓存0",
                                      "运算 +",
                                      "传入 x",
                                      "传出 x,3",
                                      "运算 >",
                                      "传入 缓存0",
                                      "如果 缓存0",
                                      "{",
                                      "传出 1",
                                      "传入 y",
                                      "}",
                                      "否则",
                                      "{",
                                      "传出 2",
                                      "传入 y",
                                      "}",
                                      "%WhileStart%",
                                      "传出 y,10",
                                      "运算 <",
                                      "传入 缓存0",
                                      "当 缓存0",
                                      "传出 y,1",
                                      "运算 +",
                                      "传入 y",
                                      "}",
                                      "传出 0",
                                      "传入 i",
                                      "%ForStart%",
                                      "传出 i,1",
                                      "运算 +",
                                      "传入 i",
                                      "%ForBeGin%",
                                      "传出 i,3",
                                      "运算 <",
                                      "传入 缓存0",
                                      "%ForIF% 缓存0",
                                      "跳出",
                                      "}"}) +
                               "       \r\n返回 y;\r\n"  // executor statements are copied with what stands before them
                               "\r\n脚本结束;\r\n";
  RecordingInterpreter interpreter;
  // The result is the number of script blocks read.
  EXPECT_EQ(interpreter.Load(CScriptValue(text)), 1);
  EXPECT_TRUE(interpreter.errors.empty());
  const ScriptRecord* record = interpreter.FindScript("test");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetParameterCount(), 2);
  EXPECT_EQ(record->GetText().Text(), expected);
}

TEST(ScriptCompiler, CountsBlocksAndKeepsTheFirstScriptOfAName)
{
  RecordingInterpreter interpreter;
  // Without the end marker the text holds no complete block, which gives 0 and not an error.
  EXPECT_EQ(interpreter.Load(CScriptValue("脚本开始 f(a); x = 1;")), 0);  // no end: no block
  const std::string two = Script("f(a)", "x = 1;\r\n") + Script("f(a, b, c)", "x = 2;\r\n") + Script("g()", "");
  // Counts blocks, not stored scripts: the second f is read and counted but not kept. That is why
  // the result is 3 while GetScriptCount gives 2, and why f still has one parameter.
  EXPECT_EQ(interpreter.Load(CScriptValue(two)), 3);
  ASSERT_NE(interpreter.FindScript("f"), nullptr);
  EXPECT_EQ(interpreter.FindScript("f")->GetParameterCount(), 1);
  EXPECT_EQ(interpreter.FindScript("g")->GetParameterCount(), 0);
  EXPECT_EQ(interpreter.GetScriptCount(), 2u);
}

// The upper limit itself is allowed; the next test has a name one byte longer refused.
TEST(ScriptCompiler, AcceptsANameOfThirtyTwoBytes)
{
  RecordingInterpreter interpreter;
  EXPECT_EQ(interpreter.Load(CScriptValue(Script(std::string(32, 'n') + "()", ""))), 1);
  EXPECT_NE(interpreter.FindScript(std::string(32, 'n')), nullptr);
}

// Refusals come in different strengths. Most give -1 with a message that quotes the source from
// the point of failure. Unbalanced brackets are reported, yet Load still returns 1, and an
// operator without its operand gives -1 with no message. Code that calls Load therefore cannot
// judge by the result or by the messages alone.
TEST(ScriptCompiler, RefusesBadScriptsWithTheirErrorTexts)
{
  const std::string longName(33, 'n');
  const std::string longLeft(257, 'v');
  struct Case {
    const char* what;
    std::string text;
    int nResult;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"a name of 33 bytes", Script(longName + "()", ""), -1, {"函数名超长:" + longName + "();\r\n\r\n脚本结束;\r\n"}},
      {"no name", "脚本开始 ;\r\n脚本结束;", -1, {"脚本名为空!"}},
      {"no parameter list", Script("f", "x = 1;\r\n"), -1, {""}},
      {"a left side of 257 bytes", Script("f()", longLeft + " = 1;\r\n"), -1, {"前缀超长:\r\n" + longLeft + " = 1;"}},
      {"a ')' without '('", Script("f()", "x = a) + b;\r\n"), 1, {"运算格式括号不匹配!"}},
      {"a '(' without ')'", Script("f()", "x = (a + b;\r\n"), 1, {"运算格式括号不匹配!"}},
      {"an operation without its operands", Script("f()", "x = a + ;\r\n"), -1, {}},
      {"a lone '!'", Script("f()", "x = !a;\r\n"), -1, {"语句格式错误:!a;"}},
      {"a lone '=' in a condition", Script("f()", "如果 (a = b) { }\r\n"), -1, {"语句格式错误: = b;"}},
      {"a condition without ')'", Script("f()", "如果 (a\r\n"), -1, {"语句格式错误:(a\r\n脚本结束;"}},
      {"a loop without '{'", Script("f()", "当 (a) x = 1;\r\n"), -1, {"语句格式错误: x = 1;\r\n脚本结束;"}},
      {"a counted loop with one ';'",
       Script("f()", "从 (i = 0; i) {\r\n"),
       -1,
       {"语句格式错误:\r\n从 (i = 0; i) {\r\n脚本结束;"}},
  };
  for (const Case& c : cases) {
    RecordingInterpreter interpreter;
    // The messages must match in number, order and text, so an extra report fails a case just as a
    // missing one does.
    EXPECT_EQ(interpreter.Load(CScriptValue(c.text)), c.nResult) << c.what;
    EXPECT_EQ(interpreter.errors, c.errors) << c.what;
  }
}

// An overlong condition or right side does not stop the load, unlike an overlong left side: the
// piece is reported, treated as empty, and translation goes on.
TEST(ScriptCompiler, ReportsTooLongPiecesAndGoesOnWithThemEmpty)
{
  RecordingInterpreter interpreter;
  const std::string longCondition(1100, 'c');
  const std::string longRight(1100, 'r');
  EXPECT_EQ(
      interpreter.Load(CScriptValue(Script("f()", "如果 (" + longCondition + ") { }\r\nx = " + longRight + ";\r\n"))),
      1);
  ASSERT_EQ(interpreter.errors.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // message goes on with the rest of the source.
  EXPECT_EQ(interpreter.errors[0].rfind("条件超长:(" + longCondition + ")", 0), 0u);
  EXPECT_EQ(interpreter.errors[1], "后缀超长: " + longRight + ";");
  // The lines that would pass operands out are missing for both empty pieces, but the lines that
  // take a result into 缓存0 and x are still written.
  EXPECT_EQ(interpreter.FindScript("f")->GetText().Text(),
            "脚本开始 f();\r\n" + Lines({"传入 缓存0", "如果 缓存0", "{", "}", "传入 x"}) + "\r\n脚本结束;\r\n");
}

// Each limit is crossed on its own. Going over one gives a value without a type and exactly one
// message.
TEST(ScriptCompiler, KeepsItsStackAndTemporaryLimits)
{
  struct Case {
    const char* what;
    std::string expression;
  };
  std::string deep(41, '(');
  deep += "a" + std::string(41, ')') + ";";
  // One a and 31 times "+a" make 32 operands and 31 operators, 63 tokens before the ';'.
  std::string longSum = "a";
  for (int i = 0; i < 31; ++i)
    longSum += "+a";
  longSum += ";";
  // In the last case the brackets lean to the right, so each product has to wait in a temporary
  // until everything to its right is done. With a*b up to k*l, six of them are alive at the same
  // moment.
  const Case cases[] = {
      {"41 pending '('", deep},
      {"61 queue entries", longSum},
      {"six temporaries at once", "(a*b)+((c*d)+((e*f)+((g*h)+((i*j)+(k*l)))));"},
  };
  for (const Case& c : cases) {
    RecordingInterpreter interpreter;
    EXPECT_TRUE(interpreter.TranslateExpression(CScriptValue(c.expression)).IsNone()) << c.what;
    ASSERT_EQ(interpreter.errors.size(), 1u) << c.what;
    EXPECT_EQ(interpreter.errors[0].rfind("运算式过于复杂:", 0), 0u) << c.what;
  }
  // Just inside the limits.
  RecordingInterpreter interpreter;
  // The same shape with one product fewer needs five temporaries, which still fit.
  EXPECT_FALSE(interpreter.TranslateExpression(CScriptValue("(a*b)+((c*d)+((e*f)+((g*h)+(i*j))));")).IsNone());
  EXPECT_TRUE(interpreter.errors.empty());
}

// For a function name the kind is its number of parameters, and its '(' is swallowed with it, even
// after a blank. Kind 0 is shared by commas, closing brackets, functions without parameters and
// the word 整数, so the kind must be read together with the text.
TEST(ScriptCompiler, ReadsTokensAndParameterCounts)
{
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, int>> tokens;
  };
  const Case cases[] = {
      {"a>=b", {{"a", TOKEN_OPERAND}, {">=", TOKEN_OPERATOR}, {"b", TOKEN_OPERAND}}},
      {"f (x, g(y))", {{"f", 2}, {"x", TOKEN_OPERAND}, {",", 0}, {"g", 1}, {"y", TOKEN_OPERAND}, {")", 0}, {")", 0}}},
      {"h()+整数", {{"h", 0}, {")", 0}, {"+", TOKEN_OPERATOR}, {"整数", 0}}},
      {"\"x(y)\"*2", {{"\"x(y)\"", TOKEN_OPERAND}, {"*", TOKEN_OPERATOR}, {"2", TOKEN_OPERAND}}},
      {"= !", {{"=", TOKEN_BAD}, {"!", TOKEN_BAD}}},
  };
  for (const Case& c : cases) {
    CScriptValue text(c.text);
    int nPos = 0, nKind = 0;
    std::vector<std::pair<std::string, int>> got;
    // NextToken moves nPos forward and sets nKind by reference. The kind is tested before the
    // token is stored, so the end token never gets into the list.
    for (CScriptValue t = NextToken(text, nPos, nKind); nKind != TOKEN_END; t = NextToken(text, nPos, nKind))
      got.push_back({t.Text(), nKind});
    EXPECT_EQ(got, c.tokens) << c.text;
  }
  // Commas inside quotes or inside a nested call do not separate parameters, so this counts 3 and
  // not 5.
  EXPECT_EQ(CountParameters(CScriptValue("a, \"b,c\", f(d, e)")), 3);
  EXPECT_EQ(CountParameters(CScriptValue("  ")), 0);
  // A trailing comma does not open another parameter.
  EXPECT_EQ(CountParameters(CScriptValue("a,")), 1);
}

TEST(ScriptCompiler, StepsOverDoubleByteCharactersWhole)
{
  // 0x81 0x7C is one character whose trail byte is '|': it stays inside the operand.
  const std::string name = std::string("v") + (char)0x81 + (char)0x7C;
  RecordingInterpreter interpreter;
  // Only the '|' standing alone may split the expression. The temporary string behind c_str()
  // lives until this whole statement ends, which is after Lines has copied it.
  EXPECT_EQ(interpreter.TranslateAssignment(CScriptValue("x = " + name + " | b;")).Text(),
            Lines({("传出 " + name + ",b").c_str(), "运算 |", "传入 x"}));
}
