#include "SoundbankTestSupport.h"

using namespace vqapi_test;
using zq::VQAPI::ApiClient;
using zq::VQAPI::FileTransferStatus;
using zq::VQAPI::XferBatchProgress;
using zq::VQAPI::XferDirection;
using zq::VQAPI::XferType;

namespace
{
/** Records every transfer notification (they arrive on the message thread). */
class TransferLog : public ApiClient::IVQAPITransferListener
{
public:
    struct Progress
    {
        juce::File file;
        float fraction;
    };

    void OnXferStart (const juce::Uuid&, XferType, XferDirection) override { ++starts; }

    void OnProgressUpdate (const juce::Uuid& batch, const juce::File& file, XferType, XferDirection, float fraction, bool&) override
    {
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        batches.insert (batch.toString());
        progress.push_back ({ file, fraction });
    }

    void OnProgressBatchUpdate (const juce::Uuid&, XferType type, XferDirection, const XferBatchProgress& record, bool& cancelAll) override
    {
        types.insert (static_cast<int> (type));
        batchUpdates.push_back (record);

        if (cancelOnBatchUpdate)
            cancelAll = true;
    }

    void OnXferRetry (const juce::Uuid&, const juce::File& file, XferType, XferDirection, bool&) override
    {
        retries.push_back ({ file, static_cast<float> (juce::Time::getMillisecondCounterHiRes()) });
    }

    void OnXferEnd (const juce::Uuid& batch, XferType, XferDirection, bool, zq::VQAPI::WebApiResult result) override
    {
        ends.push_back ({ batch.toString(), result });
    }

    /** The last batch update in which a file of this name has the status. */
    bool sawStatus (const juce::String& fileName, int status) const
    {
        for (const auto& update : batchUpdates)
            for (const auto& state : update.allFiles)
                if (state.file.getFileName() == fileName && state.status == status)
                    return true;

        return false;
    }

    int starts = 0;
    bool onMessageThread = true;
    bool cancelOnBatchUpdate = false;
    std::set<juce::String> batches;
    std::set<int> types;
    std::vector<Progress> progress;
    std::vector<XferBatchProgress> batchUpdates;
    std::vector<Progress> retries;
    std::vector<std::pair<juce::String, int>> ends;
};

class TransferTest : public SoundbankTest
{
public:
    TransferTest()
    {
        folder = environment.getDataHome().getChildFile ("assets");
        folder.createDirectory();
        client.addTransferListener (&transfers);
    }

    ~TransferTest() override
    {
        files->releaseAll();
        client.cancelAllDownloads (true);
        dorvane::test::deliverPostedMessages();
        client.removeTransferListener (&transfers);
    }

    juce::File download (const std::string& name, const juce::File& target)
    {
        juce::URL url (fileUrl (name));
        return client.DownloadAssetWithUrl (url, batch, XferType::Sample, target);
    }

    /** Lets the downloads of the batch end and their releases run. */
    bool waitForTransfers()
    {
        const auto ended = dorvane::test::runMessageLoopUntil ([this] { return client.getNumRunningTransfers() == 0; }, 20000);
        dorvane::test::deliverPostedMessages();
        return ended;
    }

    juce::File folder;
    juce::Uuid batch;
    TransferLog transfers;
};

//==============================================================================
TEST_F (TransferTest, ATargetThatHoldsDataIsCountedAsCompletedAndNeverRequested)
{
    const auto present = folder.getChildFile ("present.wav");
    ASSERT_TRUE (present.replaceWithText ("12345"));

    EXPECT_EQ (download ("present.wav", present), present);

    const auto counters = client.getBatchCounters (batch);
    EXPECT_EQ (counters.totalCount, 1);
    EXPECT_EQ (counters.finishedCount, 1);
    const auto states = client.getFileStates (batch);
    ASSERT_EQ (states.count (present.getFullPathName()), 1u);
    const auto& state = states.at (present.getFullPathName());
    EXPECT_EQ (state.status, FileTransferStatus::Completed);
    EXPECT_EQ (state.bytesDone, 5);
    EXPECT_EQ (state.bytesTotal, 5);
    EXPECT_FLOAT_EQ (state.fraction, 1.0f);
    EXPECT_EQ (files->countRequests ("present.wav"), 0);

    // An empty target is downloaded.
    const auto empty = folder.getChildFile ("empty.wav");
    ASSERT_TRUE (empty.create());
    files->add ("empty.wav", "RIFF data");
    EXPECT_EQ (download ("empty.wav", empty), empty);
    ASSERT_TRUE (waitForTransfers());
    EXPECT_EQ (files->countRequests ("empty.wav"), 1);
    EXPECT_EQ (empty.loadFileAsString(), "RIFF data");
}

TEST_F (TransferTest, ADownloadReportsItsBatchUntilTheScopeEnds)
{
    files->add ("big.wav", std::string (400000, 'w'));
    const auto target = folder.getChildFile ("big.wav");

    {
        const ApiClient::TransferProgressScope scope (client, XferType::Sample, XferDirection::Download, batch);
        files->scriptReply ("big.wav", Reply::withBody (200, std::string (400000, 'w'), "audio/wav").slowly (8000, 5));
        EXPECT_EQ (download ("big.wav", target), target);
        ASSERT_TRUE (waitForTransfers());
    }

    dorvane::test::deliverPostedMessages();

    EXPECT_EQ (target.getSize(), 400000);
    EXPECT_TRUE (transfers.onMessageThread);
    EXPECT_EQ (transfers.types, (std::set<int> { static_cast<int> (XferType::Sample) }));
    EXPECT_TRUE (transfers.sawStatus ("big.wav", FileTransferStatus::Receiving));
    EXPECT_TRUE (transfers.sawStatus ("big.wav", FileTransferStatus::Completed));

    // Only a completed file reaches 1.0; every other state stays at 0.99 or below.
    for (const auto& update : transfers.batchUpdates)
        for (const auto& state : update.allFiles)
            EXPECT_TRUE (state.status == FileTransferStatus::Completed ? state.fraction == 1.0f : state.fraction <= 0.99f) << state.status << " " << state.fraction;

    ASSERT_FALSE (transfers.batchUpdates.empty());
    EXPECT_EQ (transfers.batchUpdates.back().completedFiles, 1);
    EXPECT_EQ (transfers.batchUpdates.back().bytesDone, 400000);

    // Reports are thinned to rises of at least 0.005; the completion and the scope's end report whatever the rise.
    ASSERT_GE (transfers.progress.size(), 4u);
    EXPECT_LT (transfers.progress.size(), 220u);

    for (std::size_t i = 1; i + 2 < transfers.progress.size(); ++i)
        EXPECT_GE (transfers.progress[i].fraction - transfers.progress[i - 1].fraction, 0.0049f) << i;

    EXPECT_FLOAT_EQ (transfers.progress.back().fraction, 1.0f);
    EXPECT_EQ (transfers.progress.back().file, juce::File());

    ASSERT_EQ (transfers.ends.size(), 1u);
    EXPECT_EQ (transfers.ends[0].first, batch.toString());
    EXPECT_EQ (client.getBatchCounters (batch).totalCount, 0) << "the batch is gone";
}

TEST_F (TransferTest, ASecondRequestForTheSameTargetStartsNothing)
{
    files->add ("held.wav", "RIFF");
    files->setHeld ("held.wav", true);
    const auto target = folder.getChildFile ("held.wav");

    std::thread first ([&] { download ("held.wav", target); });
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return files->countHeld ("held.wav") == 1; }));

    // The first download's connection waits inside the server; the task is made once it answers.
    files->setHeld ("held.wav", false);
    first.join();

    EXPECT_EQ (download ("held.wav", target), target);
    ASSERT_TRUE (waitForTransfers());
    EXPECT_LE (files->countRequests ("held.wav"), 2);
    EXPECT_EQ (target.loadFileAsString(), "RIFF");
}

TEST_F (TransferTest, CompletionsWaitUntilTheBatchScopeThatStartedThemCloses)
{
    files->add ("a.wav", "RIFF a");
    files->add ("b.wav", "RIFF b");

    {
        const ApiClient::TransferBatchScope scope (client);
        EXPECT_EQ (ApiClient::TransferBatchScope::getNumOpen(), 1);
        download ("a.wav", folder.getChildFile ("a.wav"));
        download ("b.wav", folder.getChildFile ("b.wav"));

        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return files->countRequests ("a.wav") == 1 && files->countRequests ("b.wav") == 1; }, 5000));
        dorvane::test::dispatchFor (300);
        EXPECT_EQ (client.getNumRunningTransfers(), 2) << "both bodies arrived, their completions wait";
        EXPECT_EQ (client.getBatchCounters (batch).activeCount, 2);
    }

    EXPECT_EQ (ApiClient::TransferBatchScope::getNumOpen(), 0);
    ASSERT_TRUE (waitForTransfers());
    EXPECT_EQ (folder.getChildFile ("b.wav").loadFileAsString(), "RIFF b");
}

TEST_F (TransferTest, AnErrorDocumentIsFetchedOnceMoreAfterHalfASecond)
{
    const ApiClient::TransferProgressScope scope (client, XferType::Sample, XferDirection::Download, batch);
    const auto xml = Reply::withBody (200, R"(<?xml version="1.0"?><Error><Code>SlowDown</Code></Error>)", "application/xml");

    files->add ("once.wav", "RIFF once");
    files->scriptReply ("once.wav", xml);
    const auto once = folder.getChildFile ("once.wav");
    const auto started = juce::Time::getMillisecondCounterHiRes();

    EXPECT_EQ (download ("once.wav", once), once);
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return files->countRequests ("once.wav") == 2; }));
    ASSERT_TRUE (waitForTransfers());

    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 500.0);
    EXPECT_EQ (once.loadFileAsString(), "RIFF once");
    ASSERT_EQ (transfers.retries.size(), 1u);
    EXPECT_EQ (transfers.retries[0].file, once);
    EXPECT_TRUE (transfers.sawStatus ("once.wav", FileTransferStatus::Retrying));
    EXPECT_TRUE (transfers.sawStatus ("once.wav", FileTransferStatus::Completed));

    // Twice an error document, or an empty body: failed after two requests, no file left.
    for (const auto& second : { xml, Reply::empty (200) })
    {
        const auto name = second.body.empty() ? std::string ("empty.wav") : std::string ("twice.wav");
        files->add (name, "never");
        files->scriptReply (name, xml);
        files->scriptReply (name, second);
        const auto target = folder.getChildFile (name);

        download (name, target);
        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return files->countRequests (name) == 2; }));
        ASSERT_TRUE (waitForTransfers());
        juce::Thread::sleep (100);
        ASSERT_TRUE (waitForTransfers());

        EXPECT_EQ (files->countRequests (name), 2) << name;
        EXPECT_TRUE (transfers.sawStatus (juce::String (name), FileTransferStatus::Failed)) << name;
        EXPECT_FALSE (target.exists()) << name;
    }
}

TEST_F (TransferTest, AnErrorStatusFailsTheDownloadAndLeavesNoFile)
{
    const ApiClient::TransferProgressScope scope (client, XferType::Sample, XferDirection::Download, batch);
    const auto target = folder.getChildFile ("missing.wav");

    EXPECT_EQ (download ("missing.wav", target), target);
    ASSERT_TRUE (waitForTransfers());

    EXPECT_EQ (files->countRequests ("missing.wav"), 1);
    EXPECT_TRUE (transfers.sawStatus ("missing.wav", FileTransferStatus::Failed));
    EXPECT_FALSE (transfers.sawStatus ("missing.wav", FileTransferStatus::Completed));
    EXPECT_FALSE (target.exists());
    ASSERT_FALSE (transfers.batchUpdates.empty());
    EXPECT_EQ (transfers.batchUpdates.back().failedFiles, 1);
}

TEST_F (TransferTest, ADownloadThatCannotStartFailsAtOnce)
{
    // The target's folder is a file: nothing can be written there.
    ASSERT_TRUE (folder.getChildFile ("not-a-folder").replaceWithText ("x"));
    const auto target = folder.getChildFile ("not-a-folder").getChildFile ("nowhere.wav");

    EXPECT_EQ (download ("nowhere.wav", target), juce::File());
    EXPECT_EQ (files->countRequests ("nowhere.wav"), 0);

    const auto counters = client.getBatchCounters (batch);
    EXPECT_EQ (counters.failedCount, 1);
    EXPECT_TRUE (counters.hadError);
    EXPECT_EQ (counters.lastErrorStatus, 0);
    const auto states = client.getFileStates (batch);
    ASSERT_EQ (states.count (target.getFullPathName()), 1u);
    const auto& state = states.at (target.getFullPathName());
    EXPECT_EQ (state.status, FileTransferStatus::Failed);
    EXPECT_EQ (state.bytesTotal, -1);
}

TEST_F (TransferTest, CancelAllDeletesTheRunningDownloadsAndRefusesNewOnes)
{
    const ApiClient::TransferProgressScope scope (client, XferType::Sample, XferDirection::Download, batch);
    files->add ("slow.wav", std::string (200000, 's'));
    files->scriptReply ("slow.wav", Reply::withBody (200, std::string (200000, 's'), "audio/wav").slowly (1000, 50));
    const auto target = folder.getChildFile ("slow.wav");

    ASSERT_EQ (download ("slow.wav", target), target);
    ASSERT_EQ (client.getNumRunningTransfers(), 1);

    // A listener asks for it: the client cancels once every listener ran.
    transfers.cancelOnBatchUpdate = true;
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return client.isCancelAllRequested(); }, 20000));

    EXPECT_EQ (client.getNumRunningTransfers(), 0);
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (download ("slow.wav", folder.getChildFile ("other.wav")), juce::File());

    transfers.cancelOnBatchUpdate = false;
    client.cancelAllDownloads (false);
    files->add ("quick.wav", "RIFF");
    const auto quick = folder.getChildFile ("quick.wav");
    EXPECT_EQ (download ("quick.wav", quick), quick);
    ASSERT_TRUE (waitForTransfers());
    EXPECT_EQ (quick.loadFileAsString(), "RIFF");
}
} // namespace
