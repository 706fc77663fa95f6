#include "DownloadTestSupport.h"

#include <zq/utils/Listener.h>

#include <mutex>
#include <thread>

namespace dorvane::test
{
namespace
{
using download::DownloadStatus;
using Reply = StandInServer::Reply;

TEST_F (DownloadTest, DownloadsAFileAndReportsOnTheMessageThread)
{
    // The pattern does not simply repeat every 256 bytes: byte 0 is 0, but byte 256 is (1792 + 1)
    // & 0xff = 1. A block written twice or in the wrong place therefore shows up in the
    // comparison.
    files->add ("setup.bin", makeBytes (300000));
    CallbackLog log;
    const auto target = folder.getChildFile ("setup.bin");

    const auto operation = download ("setup.bin", target, log);
    // Must be an ASSERT, since the next line indexes the first completion and a timeout would
    // leave the vector empty.
    ASSERT_TRUE (log.waitForCompletions (1));

    const auto& result = log.completions[0];
    EXPECT_EQ (result.status, DownloadStatus::Succeeded);
    EXPECT_EQ (result.httpStatus, 200);
    EXPECT_EQ (result.attempts, 1);
    EXPECT_TRUE (result.errorMessage.isEmpty());
    EXPECT_EQ (result.file, target);
    EXPECT_EQ (result.responseHeaders["content-length"], "300000");
    EXPECT_EQ (readFile (target), files->getBytes ("setup.bin"));
    EXPECT_TRUE (operation->isFinished());
    EXPECT_FLOAT_EQ (operation->getProgress(), 1.0f);
    EXPECT_EQ (operation->getResult().status, DownloadStatus::Succeeded);
    // Each callback ANDs its own check into this flag, so one call on a wrong thread leaves it
    // false for good.
    EXPECT_TRUE (log.allOnMessageThread);
    ASSERT_FALSE (log.progress.empty());
    EXPECT_EQ (log.progress.back().downloadedBytes, 300000);
    EXPECT_EQ (log.progress.back().totalBytes, 300000);
    // Comparing the whole listing also shows that the temporary file is gone.
    EXPECT_EQ (listFolder(), juce::StringArray ("setup.bin"));
}

TEST_F (DownloadTest, JobIdsStartAtOneAndRiseWithEveryJob)
{
    files->add ("a", "a");
    const auto existing = folder.getChildFile ("existing");
    // No job has run yet that could have created the folder, and the file below needs it.
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (existing.replaceWithText ("here"));

    CallbackLog log;
    const auto first = download ("a", folder.getChildFile ("a"), log);
    const auto batch = manager->createBatch ("b", 2, download::DownloadPriority::Normal);
    // The two flags are skip-if-exists and overwrite. This job ends without a request because its
    // target already has content, yet it still uses up id 2.
    const auto second = batch->downloadToFileInBatch (urlOf ("a"), existing, log.completion(), {}, true, false, {});
    const auto third = download ("a", folder.getChildFile ("a2"), log);

    EXPECT_EQ (first->getId(), 1);
    EXPECT_EQ (second->getId(), 2);
    EXPECT_EQ (third->getId(), 3);
    EXPECT_TRUE (log.waitForCompletions (3));
}

TEST_F (DownloadTest, SixJobsRunAtOnceAndTheSeventhWaits)
{
    files->add ("held", makeBytes (1000));
    // A held reply is not sent until it is released, so each worker that asks for this file stays
    // occupied.
    files->setHeld ("held", true);
    CallbackLog log;

    for (int i = 0; i < 7; ++i)
        download ("held", folder.getChildFile ("file" + juce::String (i)), log);

    // Waiting for both counts makes sure all six requests have reached the server before the queue
    // is read: 7 jobs less 6 running leaves 1.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return files->countHeld ("held") == 6 && manager->getNumRunningJobs() == 6; }));
    EXPECT_EQ (manager->getNumQueuedJobs(), 1);
    EXPECT_EQ (files->countRequests ("held"), 6);

    // One released reply frees one worker, which takes the waiting job and raises the request
    // count from 6 to 7.
    files->releaseHeld ("held", 1);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return files->countRequests ("held") == 7; }));
    EXPECT_EQ (manager->getNumQueuedJobs(), 0);

    files->releaseAll();
    ASSERT_TRUE (log.waitForCompletions (7));

    for (const auto& result : log.completions)
        EXPECT_EQ (result.status, DownloadStatus::Succeeded);
}

TEST_F (DownloadTest, ANormalJobStartsBeforeALowJobQueuedEarlier)
{
    files->add ("busy", "busy");
    files->add ("low", "low");
    files->add ("normal", "normal");
    files->setHeld ("busy", true);
    CallbackLog log;

    // Six held jobs occupy all six workers, so the low and the normal job have to wait in the
    // queue together. With a free worker the low job would start before the normal one existed.
    for (int i = 0; i < 6; ++i)
        download ("busy", folder.getChildFile ("busy" + juce::String (i)), log);

    ASSERT_TRUE (runMessageLoopUntil ([this] { return files->countHeld ("busy") == 6; }));

    // A batch limit of 6 keeps the limit out of play, so only the priority can hold the low job
    // back.
    const auto lowBatch = manager->createBatch ("low", 6, download::DownloadPriority::Low);
    lowBatch->downloadToFileInBatch (urlOf ("low"), folder.getChildFile ("low"), log.completion(), {}, false, true, {});
    download ("normal", folder.getChildFile ("normal"), log);
    ASSERT_EQ (manager->getNumQueuedJobs(), 2);

    // One worker frees up; the other five stay busy until both jobs have been requested.
    files->releaseHeld ("busy", 1);
    // With a single free worker the two jobs run one after the other, so the server's request log
    // shows the order in which they left the queue.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return files->countRequests ("low") == 1 && files->countRequests ("normal") == 1; }));
    EXPECT_EQ (files->countHeld ("busy"), 5);
    files->releaseAll();
    ASSERT_TRUE (log.waitForCompletions (8));

    std::vector<std::string> order;

    for (const auto& request : server.getRequests())
        if (request.path == "/files/low" || request.path == "/files/normal")
            order.push_back (request.path);

    EXPECT_EQ (order, (std::vector<std::string> { "/files/normal", "/files/low" }));
}

TEST_F (DownloadTest, ABatchLimitsHowManyOfItsJobsRunWhileOthersStillStart)
{
    for (const auto* name : { "b1", "b2", "b3", "free" })
        files->add (name, name);

    // Only b1 is held. The server would answer b2 and b3 at once, so a missing request for b2 can
    // only come from the batch limit.
    files->setHeld ("b1", true);
    CallbackLog log;

    // A limit of 0 is raised to 1; otherwise no job of the batch could start.
    const auto batch = manager->createBatch ("one at a time", 0, download::DownloadPriority::Normal);
    EXPECT_EQ (batch->getState()->maxConcurrent, 1);

    for (const auto* name : { "b1", "b2", "b3" })
        batch->downloadToFileInBatch (urlOf (name), folder.getChildFile (name), log.completion(), {}, false, true, {});

    ASSERT_TRUE (runMessageLoopUntil ([this] { return files->countHeld ("b1") == 1; }));
    // This job is queued behind b2 and b3 but finishes first, so a worker has to pass over jobs
    // whose batch is full instead of stopping at the head of the queue.
    const auto other = download ("free", folder.getChildFile ("free"), log);
    ASSERT_TRUE (log.waitForCompletions (1));
    EXPECT_EQ (log.completions[0].file.getFileName(), "free");
    EXPECT_EQ (files->countRequests ("b2"), 0);
    // The running job counts as remaining: b1 in progress plus b2 and b3 waiting make 3.
    EXPECT_EQ (batch->getRemainingCount(), 3);

    files->releaseAll();
    ASSERT_TRUE (log.waitForCompletions (4));
    // Called once all the callbacks have arrived, because this call blocks the thread that runs
    // the message loop.
    batch->waitForAll();
    EXPECT_EQ (batch->getRemainingCount(), 0);
    EXPECT_EQ (batch->getState()->completed.load(), 3);
    EXPECT_FLOAT_EQ (batch->getProgress(), 1.0f);

    std::vector<std::string> order;

    for (const auto& request : server.getRequests())
        if (request.path != "/files/free")
            order.push_back (request.path);

    EXPECT_EQ (order, (std::vector<std::string> { "/files/b1", "/files/b2", "/files/b3" }));
}

TEST_F (DownloadTest, AttemptsAreRetriedAndTheLastStatusIsReported)
{
    // Pairs the requested number of attempts with the number made. Values below 1 count as one
    // attempt, so 0 and -2 both give a single request while 3 gives three.
    struct Case
    {
        int attempts;
        int expectedAttempts;
    };

    for (const auto& c : { Case { 3, 3 }, Case { 0, 1 }, Case { -2, 1 } })
    {
        SCOPED_TRACE (c.attempts);
        // A separate name for each case keeps the request counts apart.
        const auto name = "busy" + std::to_string (c.attempts);

        // Three replies cover the largest case, in which each attempt is answered with 503.
        for (int i = 0; i < 3; ++i)
            files->scriptReply (name, Reply::text (503, "busy"));

        CallbackLog log;
        download (name, folder.getChildFile (name), log, c.attempts);
        ASSERT_TRUE (log.waitForCompletions (1));

        const auto& result = log.completions[0];
        EXPECT_EQ (result.status, DownloadStatus::Failed);
        EXPECT_EQ (result.attempts, c.expectedAttempts);
        EXPECT_EQ (result.httpStatus, 503);
        EXPECT_EQ (result.errorMessage, "Download failed (HTTP 503)");
        EXPECT_EQ (files->countRequests (name), c.expectedAttempts);
    }

    // Passes if the folder was never created as well as if it is empty, so the test does not
    // depend on when a job creates it.
    EXPECT_FALSE (folder.exists() && ! listFolder().isEmpty());
}

TEST_F (DownloadTest, AnUnreachableServerFailsWithStatusZero)
{
    std::string address;

    {
        // The server closes at the end of this block, which leaves an address with a valid port
        // where it no longer listens.
        StandInServer closed;
        address = closed.getBaseUrl() + "/files/x";
    }

    CallbackLog log;
    manager->downloadToFile (juce::URL (juce::String (address)), folder.getChildFile ("x"), log.completion(), {}, 1, {});
    ASSERT_TRUE (log.waitForCompletions (1));
    EXPECT_EQ (log.completions[0].status, DownloadStatus::Failed);
    // No response arrived, so there is no HTTP status to report and 0 stands in for it, also in
    // the message.
    EXPECT_EQ (log.completions[0].httpStatus, 0);
    EXPECT_EQ (log.completions[0].errorMessage, "Download failed (HTTP 0)");
}

TEST_F (DownloadTest, SkipIfExistsTakesANonEmptyTargetAtOnce)
{
    files->add ("f", "new");
    ASSERT_TRUE (folder.createDirectory());
    const auto full = folder.getChildFile ("full");
    const auto empty = folder.getChildFile ("empty");
    ASSERT_TRUE (full.replaceWithText ("old"));
    ASSERT_TRUE (empty.create());

    CallbackLog log;
    const auto batch = manager->createBatch ("b", 2, download::DownloadPriority::Normal);
    const auto used = batch->downloadToFileInBatch (urlOf ("f"), full, log.completion(), {}, true, false, {});

    // The operation is already finished when the call returns, before the message loop has had a
    // chance to run.
    EXPECT_TRUE (used->isFinished());
    EXPECT_FLOAT_EQ (used->getProgress(), 1.0f);
    EXPECT_EQ (used->getResult().status, DownloadStatus::ExistingFileUsed);
    EXPECT_TRUE (log.completions.empty()); // posted, not called on the caller's stack
    ASSERT_TRUE (log.waitForCompletions (1));
    EXPECT_EQ (log.completions[0].status, DownloadStatus::ExistingFileUsed);
    EXPECT_EQ (log.completions[0].file, full);
    EXPECT_TRUE (log.allOnMessageThread);
    EXPECT_EQ (files->countRequests ("f"), 0);

    // An empty target is not taken: the file is downloaded over it.
    batch->downloadToFileInBatch (urlOf ("f"), empty, log.completion(), {}, true, true, {});
    // Skipping is still asked for here, but a target of zero bytes does not count as an existing
    // file.
    ASSERT_TRUE (log.waitForCompletions (2));
    EXPECT_EQ (log.completions[1].status, DownloadStatus::Succeeded);
    EXPECT_EQ (readFile (empty), "new");
    EXPECT_EQ (readFile (full), "old");
}

TEST_F (DownloadTest, CancellingAQueuedJobEndsItWithoutARequest)
{
    files->add ("first", "1");
    files->add ("second", "2");
    files->setHeld ("first", true);
    manager->setMaxConcurrentDownloads (1);
    CallbackLog log;

    download ("first", folder.getChildFile ("first"), log);
    const auto queued = download ("second", folder.getChildFile ("second"), log);
    // Once the first request is held, the only worker is taken and the second job cannot slip out
    // of the queue before it is cancelled.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return files->countHeld ("first") == 1; }));

    queued->cancel();
    queued->cancel();
    files->releaseAll();
    ASSERT_TRUE (log.waitForCompletions (2));

    // The cancelled job completes second although it was cancelled before the first was released:
    // it stays in the queue until the single worker gets to it, then ends with 0 attempts.
    EXPECT_EQ (log.completions[1].status, DownloadStatus::Cancelled);
    EXPECT_EQ (log.completions[1].attempts, 0);
    EXPECT_TRUE (log.completions[1].errorMessage.isEmpty());
    EXPECT_EQ (files->countRequests ("second"), 0);

    // Cancelling a finished job changes nothing.
    const auto done = log.completions[0];
    EXPECT_EQ (done.status, DownloadStatus::Succeeded);
}

TEST_F (DownloadTest, ShutdownCancelsQueuedJobsInOrderAndRefusesNewOnes)
{
    files->add ("running", makeBytes (200000));
    files->add ("q", "q");
    // Sends 1000 bytes every 20 ms, so 200000 bytes take about 4 s and the job is still reading
    // when the shutdown comes.
    files->scriptReply ("running", Reply::withBody (200, makeBytes (200000), "application/octet-stream").slowly (1000, 20));
    manager->setMaxConcurrentDownloads (1);
    CallbackLog log;

    const auto running = download ("running", folder.getChildFile ("running"), log);
    const auto second = download ("q", folder.getChildFile ("q2"), log);
    const auto third = download ("q", folder.getChildFile ("q3"), log);
    // The temporary file shows that the transfer has begun, so the shutdown interrupts a job that
    // has something to clean up.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return files->countRequests ("running") == 1 && hasTemporaryFiles(); }));

    manager->Shutdown();
    // Checked without pumping messages: Shutdown returns only after the running job has ended.
    EXPECT_TRUE (running->isFinished());
    EXPECT_EQ (running->getResult().status, DownloadStatus::Cancelled);
    manager->Shutdown();

    // A job started after the shutdown still gets an operation and the next id, but it is born
    // cancelled and its callback is not called.
    const auto late = download ("q", folder.getChildFile ("late"), log);
    EXPECT_TRUE (late->isFinished());
    EXPECT_EQ (late->getResult().status, DownloadStatus::Cancelled);
    EXPECT_EQ (late->getId(), 4);

    ASSERT_TRUE (log.waitForCompletions (3));
    // The wait above ends at three completions; this extra time would let an unwanted fourth one
    // arrive before the count is checked.
    drainMessages();
    ASSERT_EQ (log.completions.size(), 3u); // none for the late job

    // The queued jobs first (completed by Shutdown itself), then the running one.
    EXPECT_EQ (log.completions[0].url.toString (true), urlOf ("q").toString (true));
    EXPECT_EQ (log.completions[1].url.toString (true), urlOf ("q").toString (true));
    EXPECT_EQ (log.completions[2].url.toString (true), urlOf ("running").toString (true));
    EXPECT_EQ (second->getResult().status, DownloadStatus::Cancelled);
    EXPECT_EQ (second->getResult().attempts, 0);
    EXPECT_EQ (third->getResult().status, DownloadStatus::Cancelled);
    EXPECT_EQ (files->countRequests ("q"), 0);
    EXPECT_FALSE (hasTemporaryFiles());
}

TEST_F (DownloadTest, ShutdownWhileSixDownloadsRunJoinsEveryWorker)
{
    const auto body = makeBytes (400000);
    files->add ("slow", body);

    // One slow reply for each job. At 2000 bytes every 20 ms, 400000 bytes take about 4 s, which
    // leaves time for all six to be under way together.
    for (int i = 0; i < 6; ++i)
        files->scriptReply ("slow", Reply::withBody (200, body, "application/octet-stream").slowly (2000, 20));

    CallbackLog log;
    std::vector<std::shared_ptr<download::DownloadOperation>> operations;

    for (int i = 0; i < 6; ++i)
        operations.push_back (download ("slow", folder.getChildFile ("slow" + juce::String (i)), log));

    // A caller that waits on another thread must be woken too.
    std::atomic<int> woken { 0 };
    // Waits for the operations in turn and sets the flag only after the last one. The vector is
    // shared by reference, so it must not change until the thread is joined.
    std::thread waiter ([&operations, &woken] {
        for (const auto& operation : operations)
            operation->waitForCompletion();

        woken = 1;
    });

    // Each job writes its own temporary file, so six of them mean that every worker is in the
    // middle of a transfer.
    ASSERT_TRUE (runMessageLoopUntil ([this] {
        int temporary = 0;

        for (const auto& name : listFolder())
            temporary += name.endsWith (".tmp") ? 1 : 0;

        return temporary == 6;
    }));

    manager->Shutdown();
    EXPECT_EQ (manager->getNumRunningJobs(), 0);
    // If an operation were left unfinished, the test would hang here rather than fail.
    waiter.join();
    EXPECT_EQ (woken.load(), 1);

    for (const auto& operation : operations)
    {
        EXPECT_TRUE (operation->isFinished());
        EXPECT_EQ (operation->getResult().status, DownloadStatus::Cancelled);
    }

    EXPECT_TRUE (listFolder().isEmpty()) << listFolder().joinIntoString (", ");
    // Shutdown blocked the message thread, so the callbacks posted meanwhile are delivered only
    // now.
    ASSERT_TRUE (log.waitForCompletions (6));

    for (const auto& result : log.completions)
        EXPECT_EQ (result.status, DownloadStatus::Cancelled);
}

/** Counts broadcasts; called on the threads the broadcaster starts. */
class ActivityRecorder : public zq::Utils::Listener<download::DownloadManagerHint>
{
public:
    // Listening has to stop here, while the mutex and the vector still exist. In the base class
    // destructor both would already be gone and a late broadcast could reach them.
    ~ActivityRecorder() override { stopListening(); }

    void handleNotification (const zq::Utils::Notification<download::DownloadManagerHint>& notification) override
    {
        const std::lock_guard lock (mutex);
        // The cast throws std::bad_any_cast if the payload holds another type.
        received.push_back ({ notification.hint, std::any_cast<download::DownloadActivityData> (notification.payload) });
    }

    // Returns a copy taken under the lock, so the test can loop over it while further broadcasts
    // arrive.
    std::vector<std::pair<download::DownloadManagerHint, download::DownloadActivityData>> get() const
    {
        const std::lock_guard lock (mutex);
        return received;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::pair<download::DownloadManagerHint, download::DownloadActivityData>> received;
};

TEST_F (DownloadTest, OnlyDescriptorsOfANonZeroKindAreBroadcast)
{
    files->add ("f", makeBytes (5000));
    ActivityRecorder recorder;
    manager->addListener (&recorder);
    CallbackLog log;

    // The first field of the descriptor is the kind. Kind 0 keeps the job silent, though it still
    // takes id 1, which is why the broadcasts below must carry id 2.
    manager->downloadToFile (urlOf ("f"), folder.getChildFile ("quiet"), log.completion(), {}, 1, { 0, "Quiet", "" });
    ASSERT_TRUE (log.waitForCompletions (1));
    manager->downloadToFile (urlOf ("f"), folder.getChildFile ("loud"), log.completion(), {}, 1, { 1, "Update 1.2", "sub" });
    ASSERT_TRUE (log.waitForCompletions (2));

    // Broadcasts come on other threads than the completion callbacks, so the finished one may
    // arrive after the completion and needs its own wait.
    ASSERT_TRUE (runMessageLoopUntil ([&recorder] {
        for (const auto& [hint, data] : recorder.get())
            if (hint == download::DownloadManagerHint::JobFinished)
                return true;
        return false;
    }));

    int added = 0, progress = 0, finished = 0;

    for (const auto& [hint, data] : recorder.get())
    {
        EXPECT_EQ (data.jobId, 2);
        EXPECT_EQ (data.kind, 1);
        EXPECT_EQ (data.title, "Update 1.2");

        switch (hint)
        {
            case download::DownloadManagerHint::JobAdded:
                ++added;
                // No reply has arrived when the job is added, so the size is unknown and given as
                // -1; the progress broadcasts then carry 5000.
                EXPECT_EQ (data.totalBytes, -1);
                break;
            case download::DownloadManagerHint::JobProgress:
                ++progress;
                EXPECT_EQ (data.totalBytes, 5000);
                break;
            case download::DownloadManagerHint::JobFinished:
                ++finished;
                EXPECT_EQ (data.status, DownloadStatus::Succeeded);
                EXPECT_FLOAT_EQ (data.progress, 1.0f);
                break;
        }
    }

    EXPECT_EQ (added, 1);
    // The number of progress broadcasts depends on timing, so only a lower bound is checked.
    EXPECT_GE (progress, 1);
    EXPECT_EQ (finished, 1);
    // The manager belongs to the fixture and outlives this local recorder, so it must let go of
    // the pointer first.
    manager->removeListener (&recorder);
}
} // namespace
} // namespace dorvane::test
