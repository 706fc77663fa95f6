/*
 * Pins the lifetime rule of ScopedTemporaryFile on real files: when the object goes out of scope,
 * the file at its path is deleted unless the object counts as committed. commitTo reaches that
 * state by moving the file onto a target, markCommitted by the caller's word after a move of its
 * own. A refused commitTo changes nothing, so the file is still deleted later. The tests end the
 * object's life with an inner block and then look at the disk.
 */
#include <standins/TemporaryEnvironment.h>
#include <zq/utils/ScopedTemporaryFile.h>

#include <gtest/gtest.h>

namespace
{
using zq::Utils::ScopedTemporaryFile;

TEST (ScopedTemporaryFile, GoesOnEveryWayOutButACommit)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto root = environment.getRoot();
    const auto path = root.getChildFile ("Setup.exe.4.tmp");

    {
        ScopedTemporaryFile partial (path);
        EXPECT_EQ (partial.getFile(), path);
        EXPECT_FALSE (path.exists()); // nothing is created for the caller

        ASSERT_TRUE (partial.getFile().replaceWithText ("half a download"));
        EXPECT_FALSE (partial.isCommitted());
    }

    EXPECT_FALSE (path.exists());

    // One that was never written leaves nothing either, and touches nothing beside it.
    const auto neighbour = root.getChildFile ("Setup.exe");
    ASSERT_TRUE (neighbour.replaceWithText ("installed"));

    {
        const ScopedTemporaryFile unused (path);
    }

    EXPECT_FALSE (path.exists());
    EXPECT_EQ (neighbour.loadFileAsString(), "installed");
}

TEST (ScopedTemporaryFile, ACommitPutsTheFileInPlaceOfTheTarget)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto root = environment.getRoot();
    const auto target = root.getChildFile ("soundbanks.json");
    const auto path = root.getChildFile ("soundbanks.json.new");
    // The target already exists, so the commit has to replace it and not merely move to a free
    // name.
    ASSERT_TRUE (target.replaceWithText ("old"));

    {
        ScopedTemporaryFile partial (path);
        ASSERT_TRUE (partial.getFile().replaceWithText ("new"));

        EXPECT_TRUE (partial.commitTo (target));
        EXPECT_TRUE (partial.isCommitted());
        EXPECT_FALSE (path.exists());

        // Only one commit: the file is no longer there to move.
        ASSERT_TRUE (path.replaceWithText ("written again"));
        // The path holds a file again, so this refusal comes from the commit already made and not
        // from a missing source. The target keeps "new".
        EXPECT_FALSE (partial.commitTo (target));
    }

    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_TRUE (path.existsAsFile()); // a committed file's path is no longer this object's
}

TEST (ScopedTemporaryFile, ARefusedCommitStillDeletesTheFile)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto root = environment.getRoot();
    const auto folder = root.getChildFile ("Setup.exe");
    ASSERT_TRUE (folder.createDirectory());
    // A folder with something in it stands where the target should go. The commit must fail, and
    // inside.txt shows afterwards that nothing was cleared away to make room.
    ASSERT_TRUE (folder.getChildFile ("inside.txt").replaceWithText ("kept"));
    const auto path = root.getChildFile ("Setup.exe.2.tmp");

    {
        ScopedTemporaryFile partial (path);
        ASSERT_TRUE (partial.getFile().replaceWithText ("whole download"));

        EXPECT_FALSE (partial.commitTo (folder));
        EXPECT_FALSE (partial.isCommitted());
        // The failed commit leaves the file alone until the object is destroyed, so the caller can
        // still reach it in between.
        EXPECT_TRUE (path.existsAsFile());
    }

    EXPECT_FALSE (path.exists());
    EXPECT_EQ (folder.getChildFile ("inside.txt").loadFileAsString(), "kept");
}

TEST (ScopedTemporaryFile, AMoveMadeByTheCallerIsKept)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto root = environment.getRoot();
    const auto target = root.getChildFile ("picture.png");
    const auto path = root.getChildFile ("picture.png.tmp");

    {
        ScopedTemporaryFile partial (path);
        ASSERT_TRUE (partial.getFile().replaceWithText ("png"));
        ASSERT_TRUE (partial.getFile().moveFileTo (target));

        // A new file at the path after the move is not the one this object answered for.
        ASSERT_TRUE (path.replaceWithText ("someone else's"));
        // This moves nothing; it only ends the object's claim on the path. Without it, the end of
        // the block would delete the stranger's file.
        partial.markCommitted();
        EXPECT_TRUE (partial.isCommitted());
    }

    EXPECT_EQ (target.loadFileAsString(), "png");
    EXPECT_EQ (path.loadFileAsString(), "someone else's");
}
} // namespace
