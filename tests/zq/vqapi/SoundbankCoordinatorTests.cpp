/*
 * Runs sound-bank download jobs against the fixture's file host and inventory, and judges them by
 * the files left on disk, the requests made and the broadcasts logged. A test writes a bank's
 * document or leaves it out, hosts the files it names and queues a job; the job reports to the
 * shared log, from which the helpers pick the broadcasts of one slug. Holding a hosted file keeps
 * its transfer open, so that cancellation can be tested midway. The last tests cover previews,
 * which need a downloaded inventory first.
 */
#include "SoundbankTestSupport.h"

using namespace vqapi_test;
using dorvane::test::ZipArchive;
using zq::VQAPI::SoundbankDownloadCoordinator;

namespace
{
/** The sound-bank test with a download manager and a coordinator of its own. */
class CoordinatorTest : public SoundbankTest
{
public:
    CoordinatorTest()
    {
        coordinator = std::make_unique<SoundbankDownloadCoordinator> (client, manager);
        coordinator->addListener (&log);
    }

    ~CoordinatorTest() override
    {
        // Held replies are let go first so that no transfer stays blocked. The coordinator goes
        // next, while the manager it was given still exists, and the manager stops last.
        files->releaseAll();
        coordinator.reset();
        manager.Shutdown();
    }

    /** Writes a sound bank's own document. */
    void writeDocument (const std::string& slug, const std::string& json) const
    {
        // A fatal assertion in a void helper leaves the helper only: after a failed write the
        // calling test runs on, though it is marked as failed.
        ASSERT_TRUE (root.getChildFile (slug).createDirectory());
        ASSERT_TRUE (root.getChildFile (slug).getChildFile (slug + ".json").replaceWithText (json));
    }

    void hostArchive (const std::string& name, const ZipArchive& archive) const { files->add (name, archive.getBytes()); }

    /** Queues a job and waits for its worker to finish it; the job's result, or 1000 when it broadcast none. */
    int runJob (const std::string& slug)
    {
        // Taken before queueing because the log keeps the broadcasts of earlier jobs: with one
        // JobDone logged, the wait is for two. The count covers every slug, so jobs run through
        // this helper must not overlap.
        const auto done = log.of (SoundbankDownloadHint::JobDone).size();
        EXPECT_TRUE (coordinator->QueueSoundbankDownload (root, slug));
        EXPECT_TRUE (log.waitFor (SoundbankDownloadHint::JobDone, done + 1));

        // The broadcasts travel on threads of their own: let the last ones land.
        juce::Thread::sleep (150);

        for (const auto& broadcast : log.of (SoundbankDownloadHint::SoundbankFinished))
            if (broadcast.data.slug == juce::String (slug))
                return broadcast.data.result;

        // Differs from the other results expected of this helper (0, 124 and 404), so a job
        // without a SoundbankFinished cannot pass for one that had it.
        return 1000;
    }

    // Returns copies in the order of the log, so a test can go on reading them while further
    // broadcasts arrive.
    std::vector<Broadcast> broadcastsOf (SoundbankDownloadHint hint, const std::string& slug) const
    {
        std::vector<Broadcast> found;

        for (const auto& broadcast : log.of (hint))
            if (broadcast.data.slug == juce::String (slug))
                found.push_back (broadcast);

        return found;
    }

    // Names everything below the bank's folder, hidden files included, as relative paths joined by
    // spaces. The directory order is not fixed, hence the sort; comparing the whole text makes any
    // leftover file fail a test, not just a missing one.
    juce::String listBank (const std::string& slug) const
    {
        juce::StringArray names;

        for (const auto& item : juce::RangedDirectoryIterator (root.getChildFile (slug), true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            names.add (item.getFile().getRelativePathFrom (root.getChildFile (slug)));

        names.sort (false);
        return names.joinIntoString (" ");
    }

    zq::Features::Download::DownloadManager manager;
    BroadcastLog log;
    // Held by pointer so that a test can destroy or replace it early. Being declared after the
    // manager and the log, it is also destroyed before them.
    std::unique_ptr<SoundbankDownloadCoordinator> coordinator;
};

// Builds a bare "samples" member for pasting into a document, so callers add the comma and braces
// around it. The pair {"a", "u"} gives "samples":[{"fileName":"a","urls":{"wav":"u"}}]. Nothing is
// escaped: a quote or backslash in a name would break the JSON.
std::string samplesOf (const std::vector<std::pair<std::string, std::string>>& samples)
{
    std::string list;

    for (const auto& [fileName, url] : samples)
        list += std::string (list.empty() ? "" : ",") + R"({"fileName":")" + fileName + R"(","urls":{"wav":")" + url + R"("}})";

    return R"("samples":[)" + list + "]";
}

//==============================================================================
TEST_F (CoordinatorTest, AWavArchiveIsExtractedAndEndsTheJobWithoutSamples)
{
    // The document offers a WAV archive, an M4A archive and a sample at once, so the request
    // counts below show which of the three the job chose.
    writeDocument ("kit", R"({"slug":"kit","archive":{"wav":")" + fileUrl ("kit-wav.zip") + R"(","m4a":")" + fileUrl ("kit-m4a.zip") + R"("},)"
                              + samplesOf ({ { "snare", fileUrl ("snare.wav") } }) + "}");
    // Only the archive's copy of kit.json has the "from" member, which later tells it apart from
    // the one written above.
    hostArchive ("kit-wav.zip", ZipArchive().addFile ("kit.json", R"({"slug":"kit","from":"archive"})").addFolder ("loops/").addFile ("loops/kick.wav", "RIFFkick"));

    EXPECT_EQ (runJob ("kit"), 0);
    EXPECT_EQ (listBank ("kit"), "kit.json loops loops/kick.wav") << "the archive is deleted, the document came from it";
    EXPECT_EQ (parse (root.getChildFile ("kit/kit.json")).getProperty ("from", {}).toString(), "archive");
    EXPECT_EQ (files->countRequests ("kit-m4a.zip"), 0);
    EXPECT_EQ (files->countRequests ("snare.wav"), 0);

    ASSERT_EQ (broadcastsOf (SoundbankDownloadHint::SoundbankStarted, "kit").size(), 1u);
    const auto finished = broadcastsOf (SoundbankDownloadHint::SoundbankFinished, "kit");
    ASSERT_EQ (finished.size(), 1u);
    EXPECT_FLOAT_EQ (finished[0].data.progress, 1.0f);

    // Progress comes in two kinds: broadcasts that name the archive's path and broadcasts with an
    // empty file. The second kind has to pass through one half and one; both are exact as floats,
    // so comparing with == is sound.
    auto sawArchivePath = false, sawHalf = false, sawWhole = false;

    for (const auto& progress : broadcastsOf (SoundbankDownloadHint::SoundbankProgress, "kit"))
    {
        sawArchivePath = sawArchivePath || progress.data.file == root.getChildFile ("kit/kit-wav.zip").getFullPathName();
        sawHalf = sawHalf || (progress.data.file.isEmpty() && progress.data.progress == 0.5f);
        sawWhole = sawWhole || (progress.data.file.isEmpty() && progress.data.progress == 1.0f);
        EXPECT_LE (progress.data.progress, 1.0f);
    }

    EXPECT_TRUE (sawArchivePath && sawHalf && sawWhole);
}

TEST_F (CoordinatorTest, AnM4aArchiveBringsTheDocumentWhoseSamplesAreFetchedNext)
{
    writeDocument ("kit", R"({"slug":"kit","archive":{"m4a":")" + fileUrl ("kit.zip") + R"("}})");
    // Of the five samples only the first two can be stored. The name without a path, the one that
    // climbs out of the folder and the one without an address must each be passed over without
    // failing the job.
    const auto inner = R"({"slug":"kit",)" + samplesOf ({ { "snare", fileUrl ("snare.wav") }, { "hat.wav", fileUrl ("hat.wav") }, { "", fileUrl ("nameless.wav") }, { "../../escaped", fileUrl ("snare.wav") }, { "empty-address", "" } })
                       + "}";
    hostArchive ("kit.zip", ZipArchive().addFile ("kit.json", inner));
    files->add ("snare.wav", "RIFFsnare");
    files->add ("hat.wav", "RIFFhat");

    EXPECT_EQ (runJob ("kit"), 0);
    EXPECT_EQ (listBank ("kit"), "hat.wav.wav kit.json snare.wav") << "a name ending in .wav gets it twice; unnamed, unsafe and address-less samples are skipped";
    // The escaping sample shares this address, so a count of one also shows that it was not
    // fetched.
    EXPECT_EQ (files->countRequests ("snare.wav"), 1);
    EXPECT_EQ (files->countRequests ("nameless.wav"), 0);
    // From root/kit, "../../escaped" leads to the folder above root. Both that folder and root
    // itself are checked, so climbing by one level would show as well.
    EXPECT_FALSE (root.getChildFile ("escaped.wav").exists());
    EXPECT_FALSE (root.getParentDirectory().getChildFile ("escaped.wav").exists());

    // The document the archive brought has no archive of its own: a second job goes straight
    // to the samples and skips those that are there.
    EXPECT_EQ (runJob ("kit"), 0);
    EXPECT_EQ (files->countRequests ("snare.wav"), 1);
    EXPECT_EQ (files->countRequests ("kit.zip"), 1);
}

TEST_F (CoordinatorTest, DocumentsWithoutUsableContentFinishAsTheyShould)
{
    struct Case
    {
        std::string slug;
        // JSON text pasted straight after the slug, so it brings its own leading comma. An empty
        // text leaves a document with nothing but a slug.
        std::string members;
        int expected;
    };

    // A document with neither archive nor samples has nothing to do and ends with 0. A WAV address
    // that is present but empty gives 404 and does not fall back to the M4A one. An empty list or
    // a non-array under "samples" is 404 too, while a filled list whose entries are all unusable
    // still ends with 0.
    const std::vector<Case> cases {
        { "nothing", "", 0 },
        { "empty-wav", R"(,"archive":{"wav":"","m4a":")" + fileUrl ("never.zip") + "\"}", 404 },
        { "no-address", R"(,"archive":{})", 404 },
        { "empty-samples", R"(,"samples":[])", 404 },
        { "odd-samples", R"(,"samples":{"a":1})", 404 },
        { "useless-samples", R"(,"samples":[{"fileName":"a"},{"urls":{"wav":"x"}},{"fileName":"b","urls":{}}])", 0 },
        { "missing-archive", R"(,"archive":{"wav":")" + fileUrl ("missing.zip") + "\"}", 404 },
        { "address-without-name", R"(,"archive":{"wav":")" + base().toStdString() + "/files/..\"}", 404 },
    };

    for (const auto& item : cases)
    {
        writeDocument (item.slug, R"({"slug":")" + item.slug + "\"" + item.members + "}");
        EXPECT_EQ (runJob (item.slug), item.expected) << item.slug;
        EXPECT_EQ (broadcastsOf (SoundbankDownloadHint::SoundbankStarted, item.slug).size(), 1u) << item.slug;
    }

    EXPECT_EQ (files->countRequests ("never.zip"), 0);
    EXPECT_TRUE (broadcastsOf (SoundbankDownloadHint::SoundbankProgress, "nothing").empty());
    // Indexing with [0] relies on the loop above, where a result other than 1000 means that a
    // SoundbankFinished was logged. The final progress is 1 after success and 0 when the archive
    // could not be fetched.
    EXPECT_FLOAT_EQ (broadcastsOf (SoundbankDownloadHint::SoundbankFinished, "nothing")[0].data.progress, 1.0f);
    EXPECT_FLOAT_EQ (broadcastsOf (SoundbankDownloadHint::SoundbankFinished, "missing-archive")[0].data.progress, 0.0f);
    EXPECT_FALSE (root.getChildFile ("missing-archive/missing.zip").exists());
}

TEST_F (CoordinatorTest, AMissingDocumentOfADeprecatedSoundbankIsWrittenFromTheInventory)
{
    // No document is written to disk here, so the inventory's entry is the only source the job has
    // for one.
    inventory->setDocument (inventoryOf ({ R"({"slug":"vintage","isDeprecated":true})" }));

    EXPECT_EQ (runJob ("vintage"), 0);
    EXPECT_EQ (parse (root.getChildFile ("vintage/vintage.json")).getProperty ("slug", {}).toString(), "vintage");
    EXPECT_EQ (inventory->countRequests(), 1) << "the job fetched the inventory first";

    // Neither the disk nor the inventory knows this slug, so the job ends before it has started a
    // sound bank: no SoundbankFinished comes, and the helper returns its 1000.
    EXPECT_EQ (runJob ("unknown"), 1000);
    EXPECT_TRUE (broadcastsOf (SoundbankDownloadHint::SoundbankStarted, "unknown").empty()) << "only JobDone tells of it";
    EXPECT_EQ (broadcastsOf (SoundbankDownloadHint::JobDone, "unknown").size(), 1u);
}

TEST_F (CoordinatorTest, AFailedExtractionRestoresTheDocumentAndDeletesTheArchive)
{
    const auto document = R"({"slug":"kit","archive":{"wav":")" + fileUrl ("kit.zip") + "\"}}";
    writeDocument ("kit", document);
    // The download itself succeeds, but the body is an XML error text under an archive's name, so
    // the job fails at extraction and not at the transfer.
    files->add ("kit.zip", "<?xml version=\"1.0\"?><Error>no archive</Error>");

    EXPECT_EQ (runJob ("kit"), 124);
    EXPECT_EQ (listBank ("kit"), "kit.json");
    EXPECT_EQ (root.getChildFile ("kit/kit.json").loadFileAsString().toStdString(), document);

    // An interrupted extraction left the document aside: the next job sets the current one aside instead.
    ASSERT_TRUE (root.getChildFile ("kit/kit.json.pre-extract").replaceWithText ("stale"));
    // This archive is well formed: its single file of 5000 bytes against a bound of 1000 is what
    // makes the extraction fail.
    coordinator->setMaxExtractedBytes (1000);
    hostArchive ("kit.zip", ZipArchive().addFile ("big.bin", std::string (5000, 'x')));

    EXPECT_EQ (runJob ("kit"), 124) << "over the bound";
    // The text must be the current document and not "stale", and the listing after it shows that
    // the file set aside is gone too.
    EXPECT_EQ (root.getChildFile ("kit/kit.json").loadFileAsString().toStdString(), document);
    EXPECT_EQ (listBank ("kit"), "kit.json");
}

TEST_F (CoordinatorTest, SlugsThatAreNoPlainNamesQueueNoJob)
{
    // Used as paths, these would reach outside the bank's own folder: getChildFile takes "/tmp" as
    // an absolute path, and an empty name leads back to the root itself.
    for (const auto* slug : { "..", "~", ".", "/tmp", "a/b", "" })
    {
        EXPECT_FALSE (coordinator->QueueSoundbankDownload (root, slug)) << slug;
        // Called directly, past the queue, to show that the archive step refuses such slugs itself
        // and does not rely on the queue's check.
        EXPECT_EQ (coordinator->runArchiveJob (slug, root.getChildFile (slug)), 404) << slug;
    }

    EXPECT_FALSE (root.exists());
}

TEST_F (CoordinatorTest, DestroyingTheCoordinatorCancelsTheRunningJobAndDropsTheWaitingOnes)
{
    // Replaces the fixture's coordinator, so the log has to be added again. With 1 as the last
    // argument, the held first job keeps the other two waiting, which the zero counts below depend
    // on.
    coordinator = std::make_unique<SoundbankDownloadCoordinator> (client, manager, 1);
    coordinator->addListener (&log);

    for (const auto* slug : { "first", "second", "third" })
        writeDocument (slug, std::string (R"({"slug":")") + slug + R"(","archive":{"wav":")" + fileUrl (std::string (slug) + ".zip") + "\"}}");

    files->add ("first.zip", ZipArchive().addFile ("a", "a").getBytes());
    files->setHeld ("first.zip", true);

    ASSERT_TRUE (coordinator->QueueSoundbankDownload (root, "first"));
    ASSERT_TRUE (coordinator->QueueSoundbankDownload (root, "second"));
    ASSERT_TRUE (coordinator->QueueSoundbankDownload (root, "third"));
    // Waits until the host holds the request, so that the coordinator is destroyed in the middle
    // of a transfer and not before the job has begun.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return files->countHeld ("first.zip") == 1; }, 10000));

    // Broadcasts still on their way when the coordinator goes are dropped: what tells is what
    // was fetched, and that the destructor returns at all.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    // The file is still held at this point, so a destructor that waited for the transfer instead
    // of cancelling it would not return. The fixture's own reset later finds an empty pointer and
    // does nothing.
    coordinator.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 10000.0);
    EXPECT_EQ (files->countRequests ("second.zip"), 0);
    EXPECT_EQ (files->countRequests ("third.zip"), 0);
    EXPECT_FALSE (root.getChildFile ("first/a").exists());
}

TEST_F (CoordinatorTest, ACancelledArchiveDownloadFinishesTheJobWithMinusOne)
{
    writeDocument ("kit", R"({"slug":"kit","archive":{"wav":")" + fileUrl ("kit.zip") + "\"}}");
    files->add ("kit.zip", ZipArchive().addFile ("a", "a").getBytes());
    files->setHeld ("kit.zip", true);

    ASSERT_TRUE (coordinator->QueueSoundbankDownload (root, "kit"));
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return files->countHeld ("kit.zip") == 1; }, 10000));

    // Only the manager stops; the coordinator lives on and has to turn the cancelled transfer into
    // a finished job. The fixture's destructor calls Shutdown again, so it must bear being called
    // twice.
    manager.Shutdown();
    ASSERT_TRUE (log.waitFor (SoundbankDownloadHint::SoundbankFinished, 1));

    const auto finished = broadcastsOf (SoundbankDownloadHint::SoundbankFinished, "kit");
    ASSERT_EQ (finished.size(), 1u);
    EXPECT_EQ (finished[0].data.result, -1);
    EXPECT_FLOAT_EQ (finished[0].data.progress, 0.0f);
    EXPECT_TRUE (root.getChildFile ("kit/kit.json").existsAsFile());
}

//==============================================================================
TEST_F (CoordinatorTest, APreviewRunFetchesMissingAndEmptyPreviewsOnly)
{
    // "own" has a document of its own without a preview: the inventory's address serves.
    inventory->setDocument (inventoryOf ({ entry ("present"), entry ("empty"), entry ("own"), entry ("missing-file"), R"({"slug":"old","isDeprecated":true,"preview":{"m4a":"x"}})", R"({"slug":"bare"})" }));
    // Besides filling the inventory, this creates the folder and document of each current sound
    // bank, which the preview files written next need.
    ASSERT_EQ (coordinator->DownloadInventory (root), 200);
    ASSERT_TRUE (root.getChildFile ("present/present.m4a").replaceWithText ("here"));
    // Creates a file of zero bytes, which must count as a missing preview.
    ASSERT_TRUE (root.getChildFile ("empty/empty.m4a").create());
    writeDocument ("own", R"({"slug":"own"})");

    // "present" is hosted as well, so an unwanted fetch would succeed and be counted.
    // "missing-file" is left out to make its download fail.
    for (const auto* slug : { "present", "empty", "own" })
        files->add (std::string (slug) + ".m4a", std::string ("preview of ") + slug);

    coordinator->DownloadPreviewsAsync (root);
    // This wait relies on the run being marked as running by the time DownloadPreviewsAsync
    // returns; otherwise it would end at once.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! coordinator->isPreviewRunning(); }, 20000));

    EXPECT_EQ (files->countRequests ("present.m4a"), 0);
    EXPECT_EQ (root.getChildFile ("empty/empty.m4a").loadFileAsString(), "preview of empty");
    EXPECT_EQ (root.getChildFile ("own/own.m4a").loadFileAsString(), "preview of own");
    // At least one request, so the test leaves room for repeated attempts at a failing address.
    EXPECT_GE (files->countRequests ("missing-file.m4a"), 1);
    EXPECT_FALSE (root.getChildFile ("missing-file/missing-file.m4a").exists()) << "a failed preview leaves no file";
    EXPECT_FALSE (root.getChildFile ("old").exists());
}

TEST_F (CoordinatorTest, ASinglePreviewReportsWhetherItsFileArrived)
{
    inventory->setDocument (inventoryOf ({ entry ("drums"), entry ("keys") }));
    ASSERT_EQ (coordinator->DownloadInventory (root), 200);
    files->add ("drums.m4a", "drum preview");

    std::map<std::string, bool> outcomes;

    // Covers a hosted preview, a known slug whose file is not hosted, a slug the inventory lacks
    // and one that is no plain name. The wait needs four outcomes, so refused slugs must call back
    // too. The callbacks write the map without a lock and must therefore arrive on the message
    // thread.
    for (const auto* slug : { "drums", "keys", "unknown", ".." })
        coordinator->DownloadSoundbankPreviewAsync (root, slug, [&outcomes, slug] (bool ok) { outcomes[slug] = ok; });

    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return outcomes.size() == 4; }, 20000));
    EXPECT_EQ (outcomes, (std::map<std::string, bool> { { "drums", true }, { "keys", false }, { "unknown", false }, { "..", false } }));
    EXPECT_EQ (root.getChildFile ("drums/drums.m4a").loadFileAsString(), "drum preview");
}
} // namespace
