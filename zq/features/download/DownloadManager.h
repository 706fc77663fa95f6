#pragma once

#include "DownloadOperation.h"
#include "DownloadTypes.h"

#include <zq/utils/Broadcaster.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zq::Features::Download
{
class DownloadBatch;

/**
    The background download engine: jobs (an address, a target, a completion and a progress
    callback) wait in one queue and run on six worker threads started by the constructor and
    joined by Shutdown().

    Every file is written first to "<target name>.<job id>.tmp" in the target's folder and
    moved over the target in one rename once the whole body arrived with status 200. Only http
    and https addresses are fetched, and a redirect never leaves https.

    Completion and progress callbacks run on the message thread (posted); everything else may
    be called from any thread. Broadcasts (DownloadManagerHint, payload DownloadActivityData)
    go out for jobs whose descriptor kind is not 0.
*/
class DownloadManager : public zq::Utils::Broadcaster<DownloadManagerHint>
{
public:
    using CompletionCallback = std::function<void (DownloadResult)>;
    using ProgressCallback = std::function<void (const DownloadProgress&)>;

    /** Starts the six workers. */
    DownloadManager();

    /** Calls Shutdown(). */
    ~DownloadManager() override;

    /** Downloads the address into the file, replacing an existing file; never returns null. */
    std::shared_ptr<DownloadOperation> downloadToFile (const juce::URL& url,
                                                       const juce::File& file,
                                                       CompletionCallback onComplete,
                                                       ProgressCallback onProgress,
                                                       int attempts,
                                                       DownloadDescriptor descriptor);

    /**
        Collects the body of the address in memory (decoded when the server sent it gzip-encoded);
        the result's data holds it. A body that holds more than maxBytes, as received or once
        decoded, fails the job (tooLargeMessage) as soon as it is seen to. Never returns null.
    */
    std::shared_ptr<DownloadOperation> downloadToMemory (const juce::URL& url,
                                                         CompletionCallback onComplete,
                                                         ProgressCallback onProgress,
                                                         int attempts,
                                                         DownloadDescriptor descriptor,
                                                         long long maxBytes = defaultMemoryLimitBytes);

    /** A batch whose jobs run at most maxConcurrent (at least 1) at a time. */
    [[nodiscard]] std::shared_ptr<DownloadBatch> createBatch (juce::String name, int maxConcurrent, DownloadPriority priority);

    /** Cancels every job and joins the workers; safe to call twice; not on a worker thread. */
    void Shutdown();

    /** The number of jobs waiting in the queue. */
    [[nodiscard]] int getNumQueuedJobs() const;

    /** The number of jobs being executed. */
    [[nodiscard]] int getNumRunningJobs() const;

    /** Connection time-out of every request (30000 ms; the framework rounds it to whole seconds). */
    void setConnectionTimeoutMs (int milliseconds) noexcept { connectionTimeoutMs.store (milliseconds); }

    /** Least time between two progress reports of one transfer (1000 ms). */
    void setProgressIntervalMs (int milliseconds) noexcept { progressIntervalMs.store (milliseconds); }

    /** Bytes asked for per read (128000; never more). */
    void setChunkSize (int bytes) noexcept { chunkSize.store (bytes); }

    /** Wait between two attempts of one job (0 s). */
    void setRetryDelaySeconds (double seconds) noexcept { retryDelaySeconds.store (seconds); }

    /** Jobs that may run at the same time (6; more than the six workers has no effect). */
    void setMaxConcurrentDownloads (int jobs);

    /** While set, no job starts and a running transfer fails its attempt. */
    void setPaused (bool shouldPause);

    /** The text of a job whose file could not be moved over the target. */
    static constexpr const char* moveFailedMessage = "Download failed (the file could not be moved into place)";

    /** The text of a job whose body could not be written completely (a full disk, for one). */
    static constexpr const char* writeFailedMessage = "Download failed (the file could not be written)";

    /** The text of a memory job whose body would hold more than its limit. */
    static constexpr const char* tooLargeMessage = "Download failed (the body is larger than allowed)";

    /** The most a memory job holds unless its caller says otherwise: 32 MiB. */
    static constexpr long long defaultMemoryLimitBytes = 32LL * 1024 * 1024;

    /** Largest read. */
    static constexpr int maxChunkSize = 128000;

private:
    friend class DownloadBatch;

    /** One queued job. */
    struct DownloadJob
    {
        std::shared_ptr<DownloadOperation> operation;
        juce::URL url;
        juce::File targetFile;
        juce::File tempFile;
        DownloadKind kind = DownloadKind::File;
        CompletionCallback onComplete;
        ProgressCallback onProgress;
        bool skipIfExists = false;
        bool overwriteExisting = false;
        bool usedExistingFile = false;
        int maxAttempts = 1;
        DownloadPriority priority = DownloadPriority::Normal;
        std::shared_ptr<DownloadBatchState> batchState;
        DownloadDescriptor descriptor;

        /** The most bytes a memory job's body may hold, received or decoded. */
        long long memoryLimit = defaultMemoryLimitBytes;

        /** Set by an attempt that failed for a reason of its own (not the HTTP status). */
        juce::String failureMessage;
    };

    /** An open response of one attempt, after any redirects. */
    struct Response;
    struct BodyRead;

    std::shared_ptr<DownloadOperation> enqueueFileJob (const juce::URL& url,
                                                       const juce::File& file,
                                                       CompletionCallback onComplete,
                                                       ProgressCallback onProgress,
                                                       bool skipIfExists,
                                                       bool overwriteExisting,
                                                       int attempts,
                                                       DownloadPriority priority,
                                                       std::shared_ptr<DownloadBatchState> batchState,
                                                       DownloadDescriptor descriptor);

    std::shared_ptr<DownloadOperation> enqueue (std::shared_ptr<DownloadJob> job);
    void runWorker();
    bool isEligible (const DownloadJob& job) const;
    bool hasEligibleJob() const;
    void executeJob (DownloadJob& job);

    bool tryDownloadToFile (DownloadJob& job, int& httpStatus, juce::StringPairArray& responseHeaders);
    bool tryDownloadToMemory (DownloadJob& job, juce::MemoryBlock& body, int& httpStatus, juce::StringPairArray& responseHeaders);
    std::unique_ptr<Response> openResponse (DownloadJob& job, int& httpStatus, juce::StringPairArray& responseHeaders);
    BodyRead readBody (DownloadJob& job,
                       const Response& response,
                       juce::OutputStream& output,
                       long long limit,
                       const std::function<void (long long written)>& afterWrite);
    void updateProgress (DownloadJob& job, long long downloaded, long long total, bool force, unsigned int& lastReportTime, long long& lastReportedBytes);
    void removeStaleTemporaryFilesOnce (const juce::File& folder);

    static DownloadActivityData makeActivityData (int jobId, const DownloadDescriptor& descriptor);
    void notifyJobAdded (int jobId, const DownloadDescriptor& descriptor);
    void notifyJobProgress (const DownloadJob& job, long long downloaded, long long total);
    void notifyJobFinished (const DownloadJob& job, DownloadStatus status);

    static void postCompletion (const CompletionCallback& callback, const DownloadResult& result);
    static void postProgress (const ProgressCallback& callback, const DownloadProgress& progress);

    std::atomic<int> lastJobId { 0 };
    std::atomic<int> connectionTimeoutMs { 30000 };
    std::atomic<int> progressIntervalMs { 1000 };
    std::atomic<int> chunkSize { maxChunkSize };
    std::atomic<double> retryDelaySeconds { 0.0 };
    std::atomic<int> maxConcurrentDownloads { 6 };
    std::atomic<bool> paused { false };
    std::atomic<bool> stopping { false };

    mutable std::mutex queueMutex;
    std::condition_variable queueCondition;
    std::deque<std::shared_ptr<DownloadJob>> queue;
    std::vector<std::shared_ptr<DownloadOperation>> runningOperations;
    int activeCount = 0;

    // Folders already cleared of temporary files left by an earlier run.
    std::mutex cleanedFoldersMutex;
    std::set<juce::String> cleanedFolders;

    std::mutex shutdownMutex;
    std::vector<std::thread> workers;

    DownloadManager (const DownloadManager&) = delete;
    DownloadManager& operator= (const DownloadManager&) = delete;
};
} // namespace zq::Features::Download
