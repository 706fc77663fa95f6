#pragma once

#include "DownloadTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace zq::Features::Download
{
/**
    The caller's handle of one download job: wait for it, read its progress, cancel it.

    Shared by the caller, the job, the manager's list of running operations and a batch. Any
    thread may use it.
*/
class DownloadOperation
{
public:
    /** An operation with the given job id. */
    explicit DownloadOperation (int jobId) noexcept :
        id (jobId)
    {}

    /** The job id, unique per manager (the first job of a manager has 1). */
    [[nodiscard]] int getId() const noexcept { return id; }

    /** 0.0 to 1.0; 1.0 once a file result is in place. */
    [[nodiscard]] float getProgress() const noexcept { return progress.load(); }

    /** True once the result is stored. */
    [[nodiscard]] bool isFinished() const noexcept { return finished.load(); }

    /** True once cancel() was called. */
    [[nodiscard]] bool isCancelled() const noexcept { return cancelled.load(); }

    /** Asks the job to stop; closes its connection when one is open. Never undone. */
    void cancel();

    /** Replaces the function that closes the open connection; calls it at once when already cancelled. */
    void setCancelCallback (std::function<void()> callback);

    /** Stores the result, marks the operation finished and wakes every waiter. */
    void complete (DownloadResult newResult);

    /** Blocks until the operation is finished. */
    void waitForCompletion();

    /** Blocks until the operation is finished or the time ran out; true when finished. */
    [[nodiscard]] bool waitForCompletion (int timeoutMilliseconds);

    /** A copy of the result (meaningful once finished). */
    [[nodiscard]] DownloadResult getResult() const;

    /** Written by the transfer; read through getProgress(). */
    void setProgress (float newProgress) noexcept { progress.store (newProgress); }

private:
    const int id;
    std::atomic<bool> cancelled { false };
    std::atomic<bool> finished { false };
    std::atomic<float> progress { 0.0f };

    mutable std::mutex mutex;
    std::condition_variable condition;
    DownloadResult result;
    std::function<void()> cancelCallback;

    DownloadOperation (const DownloadOperation&) = delete;
    DownloadOperation& operator= (const DownloadOperation&) = delete;
};
} // namespace zq::Features::Download
