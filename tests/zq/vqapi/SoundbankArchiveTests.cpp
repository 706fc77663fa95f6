/*
 * Checks that extracting a sound-bank archive writes only inside the target folder and stays
 * within a size limit. The first two tests run juce::ZipFile directly to pin down what the
 * framework refuses and what it lets through; the rest run SoundbankArchiveExtractor on similar
 * archives. The tests share a fixture that builds a fresh temporary tree, writes the archive into
 * the target folder itself, and keeps a file with known text in a sibling folder. Changes to that
 * sibling show that an entry got out.
 */
#include <tests/support/ZipArchive.h>
#include <zq/vqapi/SoundbankArchiveExtractor.h>

#include <gtest/gtest.h>

namespace
{
using dorvane::test::ZipArchive;
using zq::VQAPI::SoundbankArchiveExtractor;

/** A temporary folder with the sound bank's folder and an "outside" folder beside it. */
class ArchiveTest : public testing::Test
{
public:
    ArchiveTest()
    {
        // createTempFile only picks an unused name. The root comes into being when createDirectory
        // makes the bank folder, because that call also creates missing parents.
        root = juce::File::createTempFile ("archive-test");
        folder = root.getChildFile ("bank");
        outside = root.getChildFile ("outside");
        folder.createDirectory();
        outside.createDirectory();
        victim = outside.getChildFile ("victim.txt");
        victim.replaceWithText ("keep me");
    }

    // deleteRecursively does not follow symbolic links by default, so links left in the bank
    // folder are removed as links.
    ~ArchiveTest() override { root.deleteRecursively(); }

    juce::File writeArchive (const ZipArchive& archive, const juce::String& name = "bank.zip") const
    {
        const auto file = folder.getChildFile (name);
        const auto bytes = archive.getBytes();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    /** Every file and link under the root except the archive itself, as paths relative to the root. */
    juce::StringArray listEverything (const juce::File& archive) const
    {
        juce::StringArray names;

        // Links are listed but not entered, so a link to the outside folder would appear as one
        // name. Hidden files are left out.
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, juce::File::FollowSymlinks::no))
            if (entry.getFile() != archive)
                names.add (entry.getFile().getRelativePathFrom (root));

        // Directory iteration has no promised order; sorting, here case-sensitively, lets a test
        // compare the result with one fixed string.
        names.sort (false);
        return names;
    }

    juce::File root, folder, outside, victim;
};

//==============================================================================
// What the framework's own extraction does with hostile entries (checked here, not assumed).

TEST_F (ArchiveTest, TheFrameworkRefusesEntriesThatClimbOutOrNameAnAbsolutePath)
{
    // The root's name differs from run to run, so the absolute entry name has to be built here.
    const auto absolute = outside.getChildFile ("absolute.txt").getFullPathName().toStdString();
    const auto archive = writeArchive (ZipArchive()
                                           .addFile ("../outside/climbed.txt", "x")
                                           .addFile (absolute, "x")
                                           .addFile ("sub/../../outside/climbed2.txt", "x")
                                           .addFile ("ok.txt", "fine"));

    juce::ZipFile zip (archive);
    // An assertion that stops the test, since the calls below address the entries by index, in the
    // order they were added.
    ASSERT_EQ (zip.getNumEntries(), 4);
    EXPECT_TRUE (zip.uncompressEntry (0, folder, true).failed());
    EXPECT_TRUE (zip.uncompressEntry (1, folder, true).failed());
    // From the bank folder, "sub/.." leads back to bank and the next ".." to the root, so the name
    // resolves to outside/climbed2.txt.
    EXPECT_TRUE (zip.uncompressEntry (2, folder, true).failed()) << "a \"..\" inside the name is resolved before the check";
    EXPECT_TRUE (zip.uncompressEntry (3, folder, true).wasOk());

    // The one child is victim.txt, made by the fixture.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (ArchiveTest, TheFrameworkMakesTheSymbolicLinksAnArchiveHolds)
{
    // The order matters: the link has to be extracted first for the second entry's path to run
    // through it.
    const auto archive = writeArchive (ZipArchive()
                                           .addSymbolicLink ("link", outside.getFullPathName().toStdString())
                                           .addFile ("link/victim.txt", "overwritten"));

    juce::ZipFile zip (archive);
    ASSERT_TRUE (zip.getEntry (0)->isSymbolicLink);

    EXPECT_TRUE (zip.uncompressEntry (0, folder, true).wasOk());
    EXPECT_TRUE (folder.getChildFile ("link").isSymbolicLink()) << "a link to a folder outside now stands in the folder";

    // Writing through the link is refused, but only after the existing file was deleted.
    EXPECT_TRUE (zip.uncompressEntry (1, folder, true).failed());
    // The last argument, true, permits overwriting, which is why the existing file is deleted
    // before the write is tried.
    EXPECT_FALSE (victim.exists()) << "the file outside was deleted";
}

//==============================================================================
// The sound-bank extraction.

TEST_F (ArchiveTest, HostileEntriesAreSkippedAndNothingOutsideTheFolderChanges)
{
    const auto absolute = outside.getChildFile ("absolute.txt").getFullPathName().toStdString();
    const auto archive = writeArchive (ZipArchive()
                                           .addFile ("bank.json", R"({"slug":"bank"})")
                                           .addFile ("../outside/climbed.txt", "x")
                                           .addFile ("sub/../../outside/climbed2.txt", "x")
                                           .addFile (absolute, "x")
                                           .addFile ("~/home.txt", "x")
                                           .addFile ("..\\outside\\back.txt", "x")
                                           .addSymbolicLink ("link", outside.getFullPathName().toStdString())
                                           .addFile ("link/victim.txt", "overwritten")
                                           .addSymbolicLink ("kick.wav", victim.getFullPathName().toStdString())
                                           .addFolder ("samples/")
                                           .addFile ("samples/kick.wav", "RIFF")
                                           .addFile ("sub/../inside.txt", "x"));

    const auto result = SoundbankArchiveExtractor::extract (archive, folder);

    // Skipped entries do not make the extraction fail; the remaining ones are still written.
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    // "sub/../inside.txt" would resolve to a place inside the folder, yet neither inside.txt nor
    // sub is expected. The kick.wav link is missing too, while samples/kick.wav is present as an
    // ordinary file.
    EXPECT_EQ (listEverything (archive).joinIntoString (" "), "bank bank/bank.json bank/link bank/link/victim.txt bank/samples bank/samples/kick.wav outside outside/victim.txt")
        << "the skipped link leaves a plain folder of that name inside";
    // Two entries could have changed this file: link/victim.txt by way of the folder link, and the
    // kick.wav link that points straight at it.
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    EXPECT_EQ (folder.getChildFile ("samples/kick.wav").loadFileAsString(), "RIFF");
}

TEST_F (ArchiveTest, AFolderLinkLeftByAnEarlierRunIsNotFollowed)
{
    // Puts a link named "old" in the bank folder, pointing to outside, before extraction starts.
    // Here the link comes from the disk, not from an entry, so skipping link entries would not be
    // enough.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("old"), true));
    const auto archive = writeArchive (ZipArchive().addFile ("old/victim.txt", "overwritten").addFile ("a.txt", "a"));

    EXPECT_TRUE (SoundbankArchiveExtractor::extract (archive, folder).wasOk());
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    // The entry after old/victim.txt is still extracted.
    EXPECT_EQ (folder.getChildFile ("a.txt").loadFileAsString(), "a");
}

TEST_F (ArchiveTest, AnArchiveBombFailsAndLeavesNoPartlyWrittenFile)
{
    // 8 MiB of zeros in a few kilobytes, with headers that claim 100 bytes.
    const auto bomb = ZipArchive::deflateZeros (8u << 20);
    // Keeps the packed data below the 1,048,576-byte limit used next. With a claimed size of 100
    // as well, only counting the bytes actually unpacked can reveal that 8,388,608 is too many.
    ASSERT_LT (bomb.size(), 600000u);

    const auto archive = writeArchive (ZipArchive().addFile ("first.txt", "first").addDeflated ("zeros.bin", bomb, 100));
    const auto result = SoundbankArchiveExtractor::extract (archive, folder, 1 << 20);

    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (folder.getChildFile ("zeros.bin").exists());
    // Entries finished before the failure are kept, so a failed extraction is not rolled back.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 2) << "the archive and the first entry only: no temporary file stays";

    // Within the bound the same entry extracts in full.
    EXPECT_TRUE (SoundbankArchiveExtractor::extract (archive, folder, 16 << 20).wasOk());
    // The size is the real unpacked one, not the claimed 100 bytes. This second run also succeeds
    // with first.txt already in place.
    EXPECT_EQ (folder.getChildFile ("zeros.bin").getSize(), 8 << 20);
}

TEST_F (ArchiveTest, AFileThatIsNoArchiveFailsTheExtraction)
{
    const auto notAnArchive = folder.getChildFile ("bank.zip");
    // Without this check, a failed write would leave no file, and the extraction could fail for
    // that reason instead of for the content.
    ASSERT_TRUE (notAnArchive.replaceWithText ("<?xml version=\"1.0\"?><Error/>"));

    EXPECT_TRUE (SoundbankArchiveExtractor::extract (notAnArchive, folder).failed());
}
} // namespace
