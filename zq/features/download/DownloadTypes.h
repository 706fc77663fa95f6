#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/*
    The plain records and enums of the download engine: what a job is, how it ended and what
    its broadcasts carry.
*/
namespace zq::Features::Download
{
/** The outcome of a job. */
enum DownloadStatus : int
{
    Succeeded = 0, ///< the body arrived completely with status 200 and (for a file) is in place
    Failed = 1, ///< every attempt failed
    Cancelled = 2, ///< the operation was cancelled, or the manager was stopping
    ExistingFileUsed = 3 ///< the target file that was already there is taken as the result
};

/** Where a job's body goes. */
enum DownloadKind : int
{
    Memory = 0, ///< collected in a memory block
    File = 1 ///< written to the target file through a temporary file
};

/** A queued Normal job is taken before any other eligible job; every other value counts alike. */
enum class DownloadPriority : int
{
    Normal = 0,
    Low = 1
};

/** The hints of the manager's broadcasts. */
enum class DownloadManagerHint : int
{
    JobAdded = 0,
    JobProgress = 1,
    JobFinished = 2
};

/** What a progress callback is told. */
struct DownloadProgress
{
    long long downloadedBytes = 0; ///< bytes received so far in the current attempt
    long long totalBytes = -1; ///< length of the body, -1 when the server gave none
};

/** What a job shows to listeners of the manager's broadcasts. */
struct DownloadDescriptor
{
    int kind = 0; ///< 0: never broadcast; any other value is carried in the broadcasts
    juce::String title; ///< text for a listener
    juce::String subtitle; ///< second text for a listener
};

/** How a job ended. Copies share the body block. */
struct DownloadResult
{
    juce::URL url; ///< the job's address
    int kind = DownloadKind::File; ///< the job's kind
    int status = DownloadStatus::Failed; ///< the outcome
    int httpStatus = 0; ///< status of the last response that arrived; 0 when none did
    int attempts = 0; ///< attempts started
    juce::String errorMessage; ///< why a Failed job failed; empty otherwise
    juce::StringPairArray responseHeaders; ///< headers of the last response that arrived
    juce::File file; ///< the target of a Succeeded or ExistingFileUsed file job
    std::shared_ptr<juce::MemoryBlock> data; ///< the body of a Succeeded memory job
};

/** Shared by a batch and its jobs. */
struct DownloadBatchState
{
    int maxConcurrent = 1; ///< how many of the batch's jobs may run at once (at least 1)
    std::atomic<int> completed { 0 }; ///< jobs that ended Succeeded or ExistingFileUsed
    std::atomic<int> failed { 0 }; ///< jobs that ended otherwise
    std::atomic<int> active { 0 }; ///< jobs of the batch running now
    std::atomic<bool> cancelled { false }; ///< set by DownloadBatch::cancelAll
};

/** The payload of every broadcast of the manager. */
struct DownloadActivityData
{
    int jobId = 0;
    int kind = 0;
    juce::String title;
    juce::String subtitle;
    long long downloadedBytes = 0;
    long long totalBytes = -1;
    float progress = 0.0f;
    int status = 0;
};
} // namespace zq::Features::Download
