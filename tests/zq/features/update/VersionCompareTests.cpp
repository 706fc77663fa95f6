/*
 * Checks how version texts are split into four numbers and compared. Both groups are tables of
 * cases run by one parameterised test each: the first compares the parsed numbers, the second runs
 * every comparison function on a pair of texts, in two string types.
 */
#include <zq/features/update/VersionCompare.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <ostream>

namespace
{
using zq::Features::VersionNumbers;

struct ParseCase
{
    // Used as the test's name suffix, so it must be unique within the table and hold letters and
    // digits only.
    const char* name;
    const wchar_t* text;
    VersionNumbers numbers;
};

// GoogleTest finds this through the type's namespace and prints the quoted text instead of raw
// bytes.
void PrintTo (const ParseCase& c, std::ostream* out)
{
    *out << juce::String (c.text).quoted();
}

class ParseVersion : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseVersion, ReadsFourNumbers)
{
    EXPECT_EQ (zq::Features::parseVersion (GetParam().text), GetParam().numbers);
}

// Reading stops at the first part that is no number and leaves the rest at zero: "1.x.3" gives 1,
// 0, 0, 0 and the 3 is lost. A fifth number is dropped. A dash between numbers separates, but at
// the very start it is a sign, so "-1.2" gives -1 and 2.
INSTANTIATE_TEST_SUITE_P (
    Texts,
    ParseVersion,
    ::testing::Values (
        ParseCase { "FourNumbers", L"31.2.0.12", { 31, 2, 0, 12 } },
        ParseCase { "TwoNumbers", L"31.2", { 31, 2, 0, 0 } },
        ParseCase { "Dashes", L"31-2-0-12", { 31, 2, 0, 12 } },
        ParseCase { "LeadingLetter", L"v31.2", { 0, 0, 0, 0 } },
        ParseCase { "Empty", L"", { 0, 0, 0, 0 } },
        ParseCase { "FiveNumbers", L"1.2.3.4.5", { 1, 2, 3, 4 } },
        ParseCase { "Blanks", L" 7. 8", { 7, 8, 0, 0 } },
        ParseCase { "LetterInside", L"1.x.3", { 1, 0, 0, 0 } },
        ParseCase { "Negative", L"-1.2", { -1, 2, 0, 0 } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

struct CompareCase
{
    const char* name;
    const wchar_t* a;
    const wchar_t* b;
    // The expected answers, in the order of the four functions. Equality has no column because it
    // follows from them.
    bool less, lessOrEqual, greater, greaterOrEqual;
};

void PrintTo (const CompareCase& c, std::ostream* out)
{
    *out << juce::String (c.a).quoted() << " vs " << juce::String (c.b).quoted();
}

class CompareVersions : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P (CompareVersions, ComparesNumbersNotText)
{
    const auto& c = GetParam();

    // The same answers for standard wide strings and for the framework's strings.
    const auto check = [&c] (const auto& a, const auto& b) {
        EXPECT_EQ (zq::Features::isVersionLess (a, b), c.less);
        EXPECT_EQ (zq::Features::isVersionLessOrEqual (a, b), c.lessOrEqual);
        EXPECT_EQ (zq::Features::isVersionGreater (a, b), c.greater);
        EXPECT_EQ (zq::Features::isVersionGreaterOrEqual (a, b), c.greaterOrEqual);
        EXPECT_EQ (zq::Features::isVersionEqual (a, b), c.lessOrEqual && c.greaterOrEqual);
    };

    check (std::wstring (c.a), std::wstring (c.b));
    check (juce::String (c.a), juce::String (c.b));
}

INSTANTIATE_TEST_SUITE_P (
    Pairs,
    CompareVersions,
    ::testing::Values (
        CompareCase { "OlderMinor", L"31.1.0.5", L"31.2.0.12", true, true, false, false },
        CompareCase { "Same", L"31.2.0.12", L"31.2.0.12", false, true, false, true },
        CompareCase { "TenAfterNine", L"31.10.0.0", L"31.9.0.0", false, false, true, true },
        // Numerically equal texts are equal, however they are written.
        CompareCase { "ShortEqualsLong", L"31.2", L"31.2.0.0", false, true, false, true },
        CompareCase { "DashesEqualDots", L"1.0", L"1-0-0-0", false, true, false, true },
        CompareCase { "EmptyBelowOne", L"", L"0.0.0.1", true, true, false, false },
        CompareCase { "EmptyEqualsZeros", L"", L"0.0.0.0", false, true, false, true },
        CompareCase { "TwoBelowTen", L"2.0", L"10.0", true, true, false, false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
