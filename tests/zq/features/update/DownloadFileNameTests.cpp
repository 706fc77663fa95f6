/*
 * Checks how a download address becomes a file name on disk. The last path segment is taken, its
 * escapes are decoded, and the decoded name is either accepted whole or refused; it is not
 * repaired. The destination is then built from an accepted name, so a refused one gives an empty
 * juce::File.
 */
#include <standins/TemporaryEnvironment.h>
#include <zq/features/update/DownloadFileName.h>

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using zq::Features::Update::DownloadFileName;

struct NameCase
{
    const char* name;
    const char* address;
    const char* expected; // nullptr: refused
};

void PrintTo (const NameCase& c, std::ostream* out)
{
    *out << c.address;
}

class DownloadFileNames : public ::testing::TestWithParam<NameCase>
{
};

// A refusal is an empty optional. The fallback text "<refused>" makes an unexpected refusal show
// up as a readable mismatch.
TEST_P (DownloadFileNames, TakesTheLastPathSegmentSafely)
{
    const auto name = DownloadFileName::fromUrl (juce::URL (juce::String::fromUTF8 (GetParam().address)));

    if (GetParam().expected == nullptr)
    {
        EXPECT_FALSE (name.has_value()) << name.value_or ("");
    }
    else
    {
        EXPECT_EQ (name.value_or ("<refused>"), juce::String::fromUTF8 (GetParam().expected));
    }
}

// In the query row the slash in "sig=a/b" must not count as a path separator, and %2B becomes a
// plus. Separators are judged after decoding: "..%2F..%2Fevil.exe" is one segment in the address
// but a path once decoded. Decoding happens once, so %25%30%30 gives the three harmless characters
// "%00" and not a NUL. Real NULs are refused even at the end, where cutting the text would leave a
// plausible "Setup.exe".
INSTANTIATE_TEST_SUITE_P (
    Addresses,
    DownloadFileNames,
    ::testing::Values (
        NameCase { "Plain", "https://dl.invalid/orvix/OrvixSetup.exe", "OrvixSetup.exe" },
        NameCase { "EscapesQueryAndFragment", "https://dl.invalid/orvix/Orvix%20Setup%2B1.exe?sig=a/b#frag", "Orvix Setup+1.exe" },
        NameCase { "Utf8", "https://dl.invalid/orvix/Caf%C3%A9.exe", "Caf\xc3\xa9.exe" },
        NameCase { "TrailingSlash", "https://dl.invalid/orvix/", nullptr },
        NameCase { "NoPath", "https://dl.invalid", nullptr },
        NameCase { "DotDot", "https://dl.invalid/a/..", nullptr },
        NameCase { "EscapedDotDot", "https://dl.invalid/a/%2E%2E", nullptr },
        NameCase { "Dot", "https://dl.invalid/a/.", nullptr },
        NameCase { "Hidden", "https://dl.invalid/a/.bashrc", nullptr },
        NameCase { "Tilde", "https://dl.invalid/a/~setup.exe", nullptr },
        NameCase { "EscapedTraversal", "https://dl.invalid/a/..%2F..%2Fevil.exe", nullptr },
        NameCase { "EscapedSlash", "https://dl.invalid/a/x%2Fy.exe", nullptr },
        NameCase { "EscapedBackslash", "https://dl.invalid/a/x%5Cy.exe", nullptr },
        NameCase { "LineFeed", "https://dl.invalid/a/x%0Ay.exe", nullptr },
        NameCase { "ControlCharacter", "https://dl.invalid/a/x%01y.exe", nullptr },
        NameCase { "NulBeforeExtension", "https://dl.invalid/a/x%00.exe", nullptr },
        NameCase { "OnlyNul", "https://dl.invalid/a/%00", nullptr },
        NameCase { "NulAtEnd", "https://dl.invalid/a/Setup.exe%00", nullptr },
        NameCase { "EscapedPercent", "https://dl.invalid/a/%25%30%30.exe", "%00.exe" },
        // Found by fuzzing: escapes that decode to bytes that are no UTF-8.
        NameCase { "LoneContinuationByte", "https://dl.invalid/a/x%A9.exe", nullptr },
        NameCase { "CutSequenceInside", "https://dl.invalid/a/x%C3.exe", nullptr },
        NameCase { "CutSequenceAtEnd", "https://dl.invalid/a/%E2%82", nullptr }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// The limit counts UTF-8 bytes and not characters: 255 pass and 256 fail.
TEST (DownloadFileName, RefusesNamesLongerThan255Bytes)
{
    EXPECT_TRUE (DownloadFileName::isAcceptable (juce::String::repeatedString ("a", 255)));
    EXPECT_FALSE (DownloadFileName::isAcceptable (juce::String::repeatedString ("a", 256)));
    // 128 two-byte characters: 256 bytes.
    EXPECT_FALSE (DownloadFileName::isAcceptable (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128)));
}

// The second address decodes to "../Setup.exe", which would land beside the folder. Both a refused
// name and an empty folder give an empty juce::File, so callers need to check for that before
// writing.
TEST (DownloadFileName, DestinationIsADirectChildOfTheFolder)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto folder = environment.getRoot().getChildFile ("Downloads");

    EXPECT_EQ (DownloadFileName::getDestination (folder, juce::URL ("https://dl.invalid/x/Setup.exe")), folder.getChildFile ("Setup.exe"));
    EXPECT_EQ (DownloadFileName::getDestination (folder, juce::URL ("https://dl.invalid/x/..%2FSetup.exe")), juce::File());
    EXPECT_EQ (DownloadFileName::getDestination (juce::File(), juce::URL ("https://dl.invalid/x/Setup.exe")), juce::File());
}
} // namespace
