/*
 * Pins how JSON text is vetted: nesting is counted outside strings, while text that is too deep,
 * malformed or broken UTF-8 parses to a void value, and numbers of great length still give a
 * result. Deep inputs come from helpers that repeat an opening and a closing part around an inner
 * text. isNestedAtMost judges depth alone and parse judges the whole text, so one input can pass
 * the first and still be refused by the second.
 */
#include <tests/support/DeepJson.h>
#include <zq/utils/JsonText.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using zq::Utils::JsonText;

// With the defaults, 2 levels give "[[]]"; with {"a": as the opening part and 1 inside, they give
// {"a":{"a":1}}. An opening part must hold exactly one bracket outside strings, or levels no
// longer equals the depth.
juce::String nested (int levels, const char* open = "[", const char* close = "]", const char* inner = "")
{
    return juce::String::repeatedString (open, levels) + inner + juce::String::repeatedString (close, levels);
}

TEST (JsonText, DepthCountsOnlyBracketsOutsideStrings)
{
    struct Case
    {
        juce::String text;
        int depth;
        bool expected;
    };

    // The escape cases decide where a string ends. In ["\\", [[]]] the second backslash is itself
    // escaped, so the quote closes the string and the brackets after it reach depth 3, over the
    // limit of 2. In ["\"[[[["] the quote is escaped, the string goes on and the depth stays 1.
    // Single quotes delimit strings too, but not inside double quotes.
    const Case cases[] {
        { "", 0, true },
        { "1", 0, true },
        { "[]", 0, false },
        { "[]", 1, true },
        { "[[]]", 1, false },
        { R"({"a":{"b":[1]}})", 3, true },
        { R"({"a":{"b":[1]}})", 2, false },
        { "[[],[],[]]", 2, true },
        { "]]]]][[", 2, true },
        { R"(["[[[[", "{{{{"])", 1, true },
        { R"(['[[[[', "'[[["])", 1, true },
        { R"(["\"[[[["])", 1, true },
        { R"(["\\", [[]]])", 2, false },
        { R"(["\u005b[[["])", 1, true },
        { R"(["unterminated [[[[)", 1, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (JsonText::isNestedAtMost (c.text, c.depth), c.expected) << c.text << " at most " << c.depth;
}

TEST (JsonText, ParsesDocumentsUpToTheLimitAndRefusesDeeperOnes)
{
    EXPECT_EQ (JsonText::parse (R"({"a":[1,"x",{"b":null}]})")["a"][2].getDynamicObject()->hasProperty ("b"), true);
    EXPECT_TRUE (JsonText::parse ("not json").isVoid());

    // The limit is inclusive: maximumDepth levels parse and one more is refused, for arrays and
    // objects alike.
    EXPECT_TRUE (JsonText::parse (nested (JsonText::maximumDepth)).isArray());
    EXPECT_TRUE (JsonText::parse (nested (JsonText::maximumDepth + 1)).isVoid());
    EXPECT_TRUE (JsonText::parse (nested (JsonText::maximumDepth, R"({"a":)", "}", "1")).isObject());
    EXPECT_TRUE (JsonText::parse (nested (JsonText::maximumDepth + 1, R"({"a":)", "}", "1")).isVoid());

    // Brackets in strings do not count, however many.
    const auto manyInAString = "[\"" + juce::String::repeatedString ("[", 100000) + "\"]";
    EXPECT_EQ (JsonText::parse (manyInAString)[0].toString().length(), 100000);
}

TEST (JsonText, TextNestedAHundredThousandLevelsIsRefusedWithoutCrashing)
{
    // A parser that recursed once per level could exhaust the stack here and take the whole test
    // run down with it.
    EXPECT_TRUE (JsonText::parse (dorvane::test::deeplyNestedJson (100000)).isVoid());
    EXPECT_TRUE (JsonText::parse (nested (100000, R"({"a":)", "}", "1")).isVoid());

    // Unclosed: the opening brackets alone are enough to refuse it.
    EXPECT_TRUE (JsonText::parse (juce::String::repeatedString ("[", 100000)).isVoid());
}
TEST (JsonText, TextThatIsNotValidUtf8IsRefused)
{
    // Found by fuzzing: a sequence cut short at the end made the reading run past the text.
    const char* const texts[] { "[\"\xe2\x82", "{\"a\":\"\xf0\x9f\x98\"}", "[\"\xff\"]", "[\"\xc3\x28\"]" };

    for (const auto* bytes : texts)
    {
        const auto text = juce::String::fromUTF8 (bytes, static_cast<int> (std::strlen (bytes)));
        EXPECT_TRUE (JsonText::parse (text).isVoid()) << bytes;
        // Each text opens a single bracket, so depth is not what makes parse refuse it.
        EXPECT_TRUE (JsonText::isNestedAtMost (text, 1));
    }

    // The same lead bytes with their last byte present are accepted, so the refusal concerns
    // broken sequences and not characters outside ASCII.
    EXPECT_EQ (JsonText::parse (juce::String::fromUTF8 ("[\"\xe2\x82\xac\"]"))[0].toString(), juce::String::fromUTF8 ("\xe2\x82\xac"));
}

TEST (JsonText, NumbersOfAnyLengthAreReadWithoutOverflow)
{
    // Found by fuzzing: the framework's number reading overflowed past 19 integer digits and
    // past 9 exponent digits.
    EXPECT_EQ (static_cast<juce::int64> (JsonText::parse ("[-9223372036854775808]")[0]), std::numeric_limits<juce::int64>::min());
    // Both ends of the 64-bit range must come back exactly; a detour through double would round
    // this one up to 9223372036854775808.
    EXPECT_EQ (static_cast<juce::int64> (JsonText::parse ("[9223372036854775807]")[0]), std::numeric_limits<juce::int64>::max());
    EXPECT_TRUE (JsonText::parse ("[123456789012345678901234567890, -99999999999999999999999]").isArray());
    // The exponent is larger than a 32-bit int can hold, so it has to saturate: to infinity here,
    // to zero when negative.
    EXPECT_EQ (static_cast<double> (JsonText::parse ("[1.5e11111111111]")[0]), std::numeric_limits<double>::infinity());
    EXPECT_EQ (static_cast<double> (JsonText::parse ("[1.5e-11111111111]")[0]), 0.0);
    EXPECT_EQ (static_cast<double> (JsonText::parse ("[1.5e2]")[0]), 150.0);
}
} // namespace
