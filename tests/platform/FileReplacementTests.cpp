#include <platform/FileReplacement.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

namespace
{
TEST (FileReplacement, RenameReplacesTheTargetWithTheSource)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto root = environment.getRoot();

    const auto source = root.getChildFile ("Setup.exe.3.tmp");
    const auto target = root.getChildFile ("Setup.exe");
    ASSERT_TRUE (source.replaceWithText ("new"));
    ASSERT_TRUE (target.replaceWithText ("old"));

    // An open reader of the old file goes on reading it: the name moved, the file stayed.
    juce::FileInputStream oldReader (target);
    ASSERT_TRUE (oldReader.openedOk());

    EXPECT_TRUE (platform::replaceByRename (source, target));
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (oldReader.readEntireStreamAsString(), "old");

    // A target that does not exist yet is simply created.
    const auto second = root.getChildFile ("second.tmp");
    const auto fresh = root.getChildFile ("fresh.bin");
    ASSERT_TRUE (second.replaceWithText ("first copy"));
    EXPECT_TRUE (platform::replaceByRename (second, fresh));
    EXPECT_EQ (fresh.loadFileAsString(), "first copy");
    EXPECT_FALSE (second.exists());
}

TEST (FileReplacement, RefusedRenamesLeaveBothSides)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto root = environment.getRoot();

    const auto source = root.getChildFile ("picture.png.tmp");
    ASSERT_TRUE (source.replaceWithText ("png"));

    const auto folder = root.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("inside.txt").replaceWithText ("kept"));

    EXPECT_FALSE (platform::replaceByRename (source, folder));
    EXPECT_EQ (source.loadFileAsString(), "png");
    EXPECT_EQ (folder.getChildFile ("inside.txt").loadFileAsString(), "kept");

    const auto target = root.getChildFile ("target.bin");
    ASSERT_TRUE (target.replaceWithText ("target"));

    EXPECT_FALSE (platform::replaceByRename (root.getChildFile ("missing.tmp"), target));
    EXPECT_EQ (target.loadFileAsString(), "target");

    EXPECT_FALSE (platform::replaceByRename (source, root.getChildFile ("no-such-folder").getChildFile ("target.bin")));
    EXPECT_TRUE (source.existsAsFile());

    EXPECT_FALSE (platform::replaceByRename (juce::File(), target));
    EXPECT_FALSE (platform::replaceByRename (source, juce::File()));
    EXPECT_TRUE (source.existsAsFile());
}

TEST (FileReplacement, SyncFolderNeedsAFolder)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto root = environment.getRoot();

    const auto file = root.getChildFile ("file.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_TRUE (platform::syncFolder (root));
    EXPECT_FALSE (platform::syncFolder (file));
    EXPECT_FALSE (platform::syncFolder (root.getChildFile ("missing")));
    EXPECT_FALSE (platform::syncFolder (juce::File()));
}
} // namespace
