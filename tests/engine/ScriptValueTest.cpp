/*
 * Checks the value type of the script language, which holds its content as text together with a
 * type and a flag. The type decides how that text is read, so the same characters can behave as a
 * number or as plain text. For sums and comparisons the left operand's type rules, which makes
 * swapped operands give different answers. The tests also cover wrapping integers, what assignment
 * and appending do to type and flag, and searching text with quotes and double-byte characters.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/CScriptValue.h"

namespace {

// Sets the type without touching the text, which allows pairs the constructors would not give,
// such as digits marked as text.
CScriptValue Typed(const char* text, BYTE nType)
{
  CScriptValue v(text);
  v.SetType(nType, 0);
  return v;
}

}  // namespace

TEST(ScriptValue, TheLeftOperandsTypeDecidesHowAddReadsBoth)
{
  struct Case {
    CScriptValue a, b;
    const char* text;
    BYTE nType;
  };
  // With an integer on the left, "3x" is read up to its first non-digit, so 12 + 3 gives 15; with
  // text on the left the two are joined to "123". Leading blanks and a plus sign are accepted, and
  // an empty text counts as 0. The other integer types give a plain SCRIPT_INT, and decimals print
  // six places.
  const Case cases[] = {
      {Typed("12", SCRIPT_INT), Typed("3x", SCRIPT_TEXT), "15", SCRIPT_INT},
      {Typed("12", SCRIPT_TEXT), CScriptValue(3), "123", SCRIPT_TEXT},
      {Typed("1.5", SCRIPT_DECIMAL), CScriptValue(2), "3.500000", SCRIPT_DECIMAL},
      {Typed("-4", SCRIPT_INT2), Typed("  +6", SCRIPT_TEXT), "2", SCRIPT_INT},
      {Typed("9", SCRIPT_INT4), Typed("", SCRIPT_NONE), "9", SCRIPT_INT},
      {CScriptValue("缓存"), CScriptValue(0), "缓存0", SCRIPT_TEXT},
  };
  for (const Case& c : cases) {
    const CScriptValue sum = c.a + c.b;
    EXPECT_EQ(sum.Text(), c.text);
    EXPECT_EQ(sum.GetType(), c.nType) << c.text;
  }
}

TEST(ScriptValue, IntegerArithmeticWrapsInsteadOfOverflowing)
{
  EXPECT_EQ((CScriptValue(INT_MAX) + CScriptValue(1)).Text(), "-2147483648");
  EXPECT_EQ((CScriptValue(INT_MIN) + CScriptValue(-1)).Text(), "2147483647");
  // Digits beyond the range wrap modulo 2^32: 4294967297 reads as 1.
  EXPECT_EQ(Typed("4294967297", SCRIPT_INT).AsInt(), 1);
  EXPECT_EQ(Typed("-2147483648", SCRIPT_INT).AsInt(), INT_MIN);
  // 99999999999 less 23 times 2^32 leaves 1215752191, which fits a signed integer and so stays
  // positive.
  EXPECT_EQ(Typed("99999999999", SCRIPT_INT).AsInt(), 1215752191);
}

TEST(ScriptValue, EqualityAndOrderFollowTheLeftType)
{
  EXPECT_TRUE(CScriptValue::Equal(CScriptValue(7), Typed("07", SCRIPT_TEXT)));
  // The reverse of the line above: text on the left compares characters, so "7" and "07" differ.
  // Equality is thus not symmetric when the types are mixed.
  EXPECT_FALSE(CScriptValue::Equal(Typed("7", SCRIPT_TEXT), Typed("07", SCRIPT_INT)));
  EXPECT_TRUE(CScriptValue::Equal(Typed("2.50", SCRIPT_DECIMAL), Typed("2.5", SCRIPT_TEXT)));
  EXPECT_TRUE(CScriptValue::Less(CScriptValue(9), Typed("10", SCRIPT_TEXT)));
  EXPECT_FALSE(CScriptValue::Less(Typed("9", SCRIPT_TEXT), Typed("10", SCRIPT_INT)));  // text order
  EXPECT_TRUE(CScriptValue::Less(Typed("ab", SCRIPT_TEXT), Typed("abc", SCRIPT_TEXT)));
  // Bytes compare unsigned: a GBK lead byte sorts after every ASCII letter.
  EXPECT_TRUE(CScriptValue::Less(Typed("z", SCRIPT_TEXT), Typed("牌", SCRIPT_TEXT)));
  EXPECT_TRUE(CScriptValue("牌").EqualsText("牌"));
  EXPECT_TRUE(CScriptValue("a").DiffersFromText("b"));
}

TEST(ScriptValue, AssignmentAndAppendCarryTypeAndFlagAsTheirFormSays)
{
  CScriptValue v(5, 3);
  EXPECT_EQ(v.GetType(), SCRIPT_INT);
  EXPECT_EQ(v.GetFlag(), 3);
  v = "abc";  // a character text keeps the flag
  EXPECT_EQ(v.GetType(), SCRIPT_TEXT);
  EXPECT_EQ(v.GetFlag(), 3);
  v = std::string("x");  // a string clears it
  EXPECT_EQ(v.GetFlag(), 0);
  // Unlike a sum, appending joins the texts whatever the types are, and then takes over the type
  // and flag of the right side.
  v += CScriptValue(2.0, 9);
  EXPECT_EQ(v.Text(), "x2.000000");
  EXPECT_EQ(v.GetType(), SCRIPT_DECIMAL);
  EXPECT_EQ(v.GetFlag(), 9);
  // A character text has no flag to give, so only the type changes and the 9 from before stays.
  v += "!";
  EXPECT_EQ(v.GetType(), SCRIPT_TEXT);
  EXPECT_EQ(v.GetFlag(), 9);
  v.ClearType();
  EXPECT_TRUE(v.IsNone());
  EXPECT_EQ(v.GetFlag(), 9);
  EXPECT_EQ(CScriptValue().GetType(), SCRIPT_NONE);
}

TEST(ScriptValue, FindsACharacterOutsideQuotes)
{
  EXPECT_EQ(CScriptValue("a\";\"b;c").FindOutsideQuotes(';'), 5);
  // A character that is not found gives the length of the text, not -1.
  EXPECT_EQ(CScriptValue("abc").FindOutsideQuotes(';'), 3);
  // The search starts at index 2, but the result still counts from the start of the text.
  EXPECT_EQ(CScriptValue("a;b;c").FindOutsideQuotes(';', 2), 3);
  // The trail byte of this character is 0x7C ('|'): it is no '|'.
  const char kTrail7C[] = {(char)0x81, (char)0x7C, '|', 0};
  EXPECT_EQ(CScriptValue(kTrail7C).FindOutsideQuotes('|'), 2);
}
