/*
 * Checks on real files, folders and links that existence is judged through links, and that asking
 * to hide a file changes nothing and just tells whether it is there.
 */
#include <platform/FileAttributes.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
TEST (FileAttributes, ExistenceFollowsStat)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto root = environment.getRoot();

    const auto file = root.getChildFile ("settings.xml");
    ASSERT_TRUE (file.replaceWithText ("<settings/>"));

    const auto folder = root.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());

    const auto dangling = root.getChildFile ("dangling");
    // The link itself exists, but its target doesn't. Existence follows the link, so this one
    // counts as missing while the link to a real file counts as present.
    ASSERT_EQ (::symlink ("nowhere", dangling.getFullPathName().toRawUTF8()), 0);

    const auto linkToFile = root.getChildFile ("link");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), linkToFile.getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (platform::fileExists (file));
    EXPECT_TRUE (platform::fileExists (folder));
    EXPECT_TRUE (platform::fileExists (linkToFile));
    EXPECT_FALSE (platform::fileExists (dangling));
    EXPECT_FALSE (platform::fileExists (root.getChildFile ("missing")));
    // A default-constructed File has an empty path and counts as missing.
    EXPECT_FALSE (platform::fileExists (juce::File()));
}

TEST (FileAttributes, SetFileHiddenOnlyReportsExistence)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto file = environment.getRoot().getChildFile ("machine.id");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_TRUE (platform::setFileHidden (file));
    EXPECT_TRUE (file.existsAsFile());
    // The name stays as it was: no leading dot is added.
    EXPECT_EQ (file.getFileName(), "machine.id");

    EXPECT_FALSE (platform::setFileHidden (environment.getRoot().getChildFile ("missing")));
}
} // namespace
