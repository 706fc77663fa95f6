#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/*
    The records of the web-API client's asset transfers: what a transfer is, how far a file of
    a batch got and what the batch progress that transfer listeners receive holds.
*/
namespace zq::VQAPI
{
/** The kind of asset; chosen by the caller of DownloadAssetWithUrl and carried unchanged. */
enum class XferType : int
{
    Generic = 0,
    Soundbank = 1,
    Preview = 2,
    Sample = 3,
    Image = 4
};

/** Which way the bytes go. */
enum class XferDirection : int
{
    Download = 0, ///< file downloads and their batches
    Upload = 1 ///< progress of a request body being sent
};

/** The outcome an end notification carries: the client's outcome code when the transfer ended. */
using WebApiResult = int;

/** How far one file of a batch got. */
enum FileTransferStatus : int
{
    Started = 0, ///< task created
    Receiving = 1, ///< bytes arriving, below the expected length or with no length known
    Received = 2, ///< all expected bytes arrived
    Completed = 3,
    Retrying = 4,
    Failed = 5,
    Cancelled = 6
};

/** One running download task. */
struct TransferRecord
{
    XferType type = XferType::Generic;
    juce::String batchKey; ///< the batch's juce::Uuid as text
    juce::URL url; ///< kept for the retry
    juce::File file; ///< the target
    juce::int64 totalBytes = -1; ///< expected length; -1 when unknown
    float fraction = 0.0f; ///< bytes done / expected length
};

/** One file of a batch. */
struct FileTransferState
{
    juce::File file;
    juce::String filePath; ///< the same full path as text
    int status = Started; ///< a FileTransferStatus
    juce::int64 bytesDone = 0;
    juce::int64 bytesTotal = -1; ///< -1 when unknown
    float fraction = 0.0f; ///< 1.0 only when Completed, else at most 0.99
    int attempts = 0; ///< the file's attempt counter when the state was written
    int statusCode = 0; ///< status code of a failed or retried download
};

/** The counts of one batch. */
struct BatchCounters
{
    int activeCount = 0; ///< downloads running
    int totalCount = 0; ///< downloads started (a retry counting again) and files already present
    int finishedCount = 0; ///< downloads that ended completed, failed or cancelled, and files already present
    int failedCount = 0;
    bool hadError = false;
    int lastErrorStatus = 0; ///< status code of the last failed download; 0 when no task could be created
};

/** What a batch progress notification tells. */
struct XferBatchProgress
{
    int totalFiles = 0;
    int completedFiles = 0;
    int failedFiles = 0;
    int retryingFiles = 0;
    juce::int64 bytesDone = 0;
    juce::int64 bytesTotal = 0;
    std::vector<FileTransferState> allFiles;
    std::vector<FileTransferState> completedFileStates;
    std::vector<FileTransferState> activeFiles;
};
} // namespace zq::VQAPI
