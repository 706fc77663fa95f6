/*
 * Groups file jobs that the manager's workers run, and answers for them as a whole. The batch
 * keeps the operations for progress, waiting and cancelling, while the shared state carries the
 * limit and the counters that the manager updates as jobs start and end. The mutex guards only the
 * list of operations; the counters are atomic.
 */
#include "DownloadBatch.h"

namespace zq::Features::Download
{
DownloadBatch::DownloadBatch (DownloadManager& owner, juce::String batchName, int maxConcurrent, DownloadPriority batchPriority) :
    manager (&owner),
    name (std::move (batchName)),
    priority (batchPriority)
{
    // At least 1, because a job is eligible only while active is below this limit; with 0 the
    // batch's jobs would stay queued for good.
    state->maxConcurrent = std::max (1, maxConcurrent);
}

std::shared_ptr<DownloadOperation> DownloadBatch::downloadToFileInBatch (const juce::URL& url,
                                                                         const juce::File& file,
                                                                         DownloadManager::CompletionCallback onComplete,
                                                                         DownloadManager::ProgressCallback onProgress,
                                                                         bool skipIfExists,
                                                                         bool overwriteExisting,
                                                                         DownloadDescriptor descriptor)
{
    auto operation = manager->enqueueFileJob (url, file, std::move (onComplete), std::move (onProgress),
                                              skipIfExists, overwriteExisting, 3, priority, state, std::move (descriptor));

    const std::lock_guard lock (mutex);
    operations.push_back (operation);
    return operation;
}

float DownloadBatch::getProgress() const
{
    const std::lock_guard lock (mutex);

    if (operations.empty())
        return 0.0f;

    float sum = 0.0f;

    // Each operation weighs the same whatever its size: 1.0, 0.5 and 0.0 give 0.5.
    for (const auto& operation : operations)
        sum += operation->getProgress();

    return sum / static_cast<float> (operations.size());
}

int DownloadBatch::getRemainingCount() const
{
    const std::lock_guard lock (mutex);
    return static_cast<int> (operations.size()) - state->completed.load() - state->failed.load();
}

void DownloadBatch::waitForAll()
{
    std::vector<std::shared_ptr<DownloadOperation>> copy;

    {
        // Waits on a copy, so that the lock is not held meanwhile and other threads can still add
        // jobs, read the progress or cancel.
        const std::lock_guard lock (mutex);
        copy = operations;
    }

    for (const auto& operation : copy)
        operation->waitForCompletion();
}

void DownloadBatch::cancelAll()
{
    state->cancelled.store (true);

    const std::lock_guard lock (mutex);

    for (const auto& operation : operations)
        operation->cancel();
}
} // namespace zq::Features::Download
