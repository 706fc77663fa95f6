#include <platform/Launcher.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>

namespace
{
/*  A private environment with a fake xdg-open first on PATH. The fake records each call as
    "call <count>", one "arg <value>" line per argument, then "end". */
class FakeXdgOpen
{
public:
    FakeXdgOpen()
    {
        const auto bin = environment.getRoot().getChildFile ("bin");
        bin.createDirectory();

        const auto script = bin.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n"
                                "{ printf 'call %s\\n' \"$#\"; for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; done; echo end; } >> '"
                                    + log.getFullPathName() + "'\n",
                                false, false, "\n");
        ::chmod (script.getFullPathName().toRawUTF8(), 0755);

        const char* path = std::getenv ("PATH");
        environment.set ("PATH", bin.getFullPathName().toStdString() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    }

    /** Waits for the given number of finished calls, then returns the record, one line each. */
    juce::String waitForCalls (int count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        for (;;)
        {
            juce::StringArray lines;
            log.readLines (lines);
            lines.removeEmptyStrings();

            if (countOf (lines, "end") >= count || std::chrono::steady_clock::now() > deadline)
                return lines.joinIntoString ("\n");

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    static int countOf (const juce::StringArray& lines, const juce::String& line)
    {
        int count = 0;

        for (const auto& l : lines)
            if (l == line)
                ++count;

        return count;
    }

    dorvane::test::TemporaryEnvironment environment;
    juce::File log { environment.getRoot().getChildFile ("xdg-open.log") };
};

juce::String recordOfOneCall (const juce::String& argument)
{
    return "call 1\narg " + argument + "\nend";
}

TEST (Launcher, PassesTheAddressVerbatimAsOneArgument)
{
    FakeXdgOpen fake;
    const auto marker = fake.environment.getRoot().getChildFile ("executed");
    const auto markerPath = marker.getFullPathName();

    // What a shell would run: touch, twice. Spaces are not allowed in an address; $IFS is.
    const auto address = "https://example.invalid/$(touch$IFS" + markerPath + ")?a=1;b&c='d';touch$IFS" + markerPath;

    ASSERT_TRUE (platform::openUrlInBrowser (address));

    EXPECT_EQ (fake.waitForCalls (1), recordOfOneCall (address));
    EXPECT_FALSE (marker.exists());
}

TEST (Launcher, AcceptsOrdinaryWebAddresses)
{
    const char* accepted[] = {
        "https://example.invalid",
        "http://example.invalid/",
        "HTTPS://Example.Invalid/Path?query=1#fragment",
        "https://example.invalid:8443/a/b",
        "http://127.0.0.1:8080/x",
        "http://[::1]:8080/",
        "https://example.invalid/caf%C3%A9?q=a%20b",
    };

    for (auto* address : accepted)
        EXPECT_TRUE (platform::isOpenableWebAddress (address)) << address;
}

TEST (Launcher, RefusesOtherAddressesWithoutStartingAnything)
{
    FakeXdgOpen fake;

    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.invalid/file",
        "mailto:someone@example.invalid",
        "data:text/html,hello",
        "https:example.invalid",
        "https://",
        "https:///path",
        "https://:443/",
        "https://user:secret@example.invalid/",
        "https://example.invalid:99999/",
        "https://example.invalid:80x/",
        "https://example.invalid/$(touch /tmp/x)?a=1;b",
        "https://example.invalid/a b",
        "https://example.invalid/\ttab",
        "https://example.invalid/\nnewline",
        "https://example.invalid/\x7f",
        "https://example.invalid/\"quoted\"",
        "https://example.invalid/<script>",
        "https://example.invalid\\@evil.invalid/",
        "https://example.invalid/%zz",
        "https://example.invalid/%4",
        " https://example.invalid/",
        "-https://example.invalid/",
        "--help",
        "example.invalid",
        "",
        "junk",
    };

    for (auto* address : refused)
        EXPECT_FALSE (platform::openUrlInBrowser (address)) << address;

    EXPECT_FALSE (platform::openUrlInBrowser (juce::String::fromUTF8 ("https://exa\xc3\xa9mple.invalid/")));
    EXPECT_FALSE (platform::openUrlInBrowser (juce::String::fromUTF8 ("https://example.invalid/\xe2\x80\xae")));

    // One accepted call afterwards: it must be the only one recorded.
    ASSERT_TRUE (platform::openUrlInBrowser ("https://example.invalid/last"));
    EXPECT_EQ (fake.waitForCalls (1), recordOfOneCall ("https://example.invalid/last"));
}

TEST (Launcher, FailsWhenXdgOpenIsMissing)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto emptyBin = environment.getRoot().getChildFile ("empty-bin");
    ASSERT_TRUE (emptyBin.createDirectory());
    environment.set ("PATH", emptyBin.getFullPathName().toStdString());

    EXPECT_FALSE (platform::openUrlInBrowser ("https://example.invalid/"));
    EXPECT_FALSE (platform::openFolderInFileManager (environment.getHome()));
}

TEST (Launcher, OpensExistingFoldersOnly)
{
    FakeXdgOpen fake;

    const auto folder = fake.environment.getRoot().getChildFile ("My 'Folder' $(x) ; -n");
    ASSERT_TRUE (folder.createDirectory());

    const auto file = fake.environment.getRoot().getChildFile ("a-file.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_FALSE (platform::openFolderInFileManager (fake.environment.getRoot().getChildFile ("missing")));
    EXPECT_FALSE (platform::openFolderInFileManager (file));
    EXPECT_FALSE (platform::openFolderInFileManager (juce::File()));

    ASSERT_TRUE (platform::openFolderInFileManager (folder));
    EXPECT_EQ (fake.waitForCalls (1), recordOfOneCall (folder.getFullPathName()));
}
} // namespace
