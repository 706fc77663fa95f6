/*
 * Carries a job's outcome and a cancel request between threads. One mutex guards the result and
 * the cancel callback. The atomic flags can be read without it.
 */
#include "DownloadOperation.h"

#include <chrono>

namespace zq::Features::Download
{
void DownloadOperation::cancel()
{
    // Set before the lock is taken, so a callback registered at the same moment is either seen
    // here or sees the flag itself. Both may happen, so the callback must bear a second call.
    cancelled.store (true);

    std::function<void()> callback;

    {
        const std::lock_guard lock (mutex);
        callback = cancelCallback;
    }

    // Called unlocked, so the callback may take locks of its own.
    if (callback)
        callback();
}

void DownloadOperation::setCancelCallback (std::function<void()> callback)
{
    std::function<void()> toCall;

    {
        const std::lock_guard lock (mutex);
        cancelCallback = std::move (callback);

        if (cancelled.load())
            toCall = cancelCallback;
    }

    // A transfer that registers after a cancel is cancelled at once.
    if (toCall)
        toCall();
}

void DownloadOperation::complete (DownloadResult newResult)
{
    {
        const std::lock_guard lock (mutex);
        result = std::move (newResult);
        // Raised under the mutex, or a waiter between its check and its sleep could miss the
        // wake-up.
        finished.store (true);
    }

    condition.notify_all();
}

void DownloadOperation::waitForCompletion()
{
    std::unique_lock lock (mutex);
    condition.wait (lock, [this] { return finished.load(); });
}

bool DownloadOperation::waitForCompletion (int timeoutMilliseconds)
{
    std::unique_lock lock (mutex);
    return condition.wait_for (lock, std::chrono::milliseconds (timeoutMilliseconds), [this] { return finished.load(); });
}

DownloadResult DownloadOperation::getResult() const
{
    const std::lock_guard lock (mutex);
    return result;
}
} // namespace zq::Features::Download
