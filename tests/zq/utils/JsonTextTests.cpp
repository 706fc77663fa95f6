#include <tests/support/DeepJson.h>
#include <zq/utils/JsonText.h>

#include <gtest/gtest.h>

namespace
{
using zq::Utils::JsonText;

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
    EXPECT_TRUE (JsonText::parse (dorvane::test::deeplyNestedJson (100000)).isVoid());
    EXPECT_TRUE (JsonText::parse (nested (100000, R"({"a":)", "}", "1")).isVoid());

    // Unclosed: the opening brackets alone are enough to refuse it.
    EXPECT_TRUE (JsonText::parse (juce::String::repeatedString ("[", 100000)).isVoid());
}
} // namespace
