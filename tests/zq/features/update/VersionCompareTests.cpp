#include <zq/features/update/VersionCompare.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <ostream>

namespace
{
using zq::Features::VersionNumbers;

struct ParseCase
{
    const wchar_t* text;
    VersionNumbers numbers;
};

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

INSTANTIATE_TEST_SUITE_P (Texts, ParseVersion, ::testing::Values (
    ParseCase { L"31.2.0.12", { 31, 2, 0, 12 } },
    ParseCase { L"31.2", { 31, 2, 0, 0 } },
    ParseCase { L"31-2-0-12", { 31, 2, 0, 12 } },
    ParseCase { L"v31.2", { 0, 0, 0, 0 } },
    ParseCase { L"", { 0, 0, 0, 0 } },
    ParseCase { L"1.2.3.4.5", { 1, 2, 3, 4 } },
    ParseCase { L" 7. 8", { 7, 8, 0, 0 } },
    ParseCase { L"1.x.3", { 1, 0, 0, 0 } },
    ParseCase { L"-1.2", { -1, 2, 0, 0 } }));

struct CompareCase
{
    const wchar_t* a;
    const wchar_t* b;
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
    const auto check = [&c] (const auto& a, const auto& b)
    {
        EXPECT_EQ (zq::Features::isVersionLess (a, b), c.less);
        EXPECT_EQ (zq::Features::isVersionLessOrEqual (a, b), c.lessOrEqual);
        EXPECT_EQ (zq::Features::isVersionGreater (a, b), c.greater);
        EXPECT_EQ (zq::Features::isVersionGreaterOrEqual (a, b), c.greaterOrEqual);
        EXPECT_EQ (zq::Features::isVersionEqual (a, b), c.lessOrEqual && c.greaterOrEqual);
    };

    check (std::wstring (c.a), std::wstring (c.b));
    check (juce::String (c.a), juce::String (c.b));
}

INSTANTIATE_TEST_SUITE_P (Pairs, CompareVersions, ::testing::Values (
    CompareCase { L"31.1.0.5", L"31.2.0.12", true, true, false, false },
    CompareCase { L"31.2.0.12", L"31.2.0.12", false, true, false, true },
    CompareCase { L"31.10.0.0", L"31.9.0.0", false, false, true, true },
    // Numerically equal texts are equal, however they are written.
    CompareCase { L"31.2", L"31.2.0.0", false, true, false, true },
    CompareCase { L"1.0", L"1-0-0-0", false, true, false, true },
    CompareCase { L"", L"0.0.0.1", true, true, false, false },
    CompareCase { L"", L"0.0.0.0", false, true, false, true },
    CompareCase { L"2.0", L"10.0", true, true, false, false }));
} // namespace
