/*
 * Runs file and memory downloads on six worker threads fed from one queue. A request becomes a job
 * that enqueue appends; a worker in runWorker picks it, lets executeJob make the attempts and
 * complete the operation, and the callback is then posted to the message thread. The queue, the
 * count of active jobs and the list of running operations are guarded by queueMutex. The stop,
 * pause and limit settings are also changed under it, so that a worker about to wait cannot miss
 * the change. Once Shutdown has begun, new requests come back already cancelled.
 */
#include "DownloadManager.h"

#include "DownloadBatch.h"
#include "TemporaryDownloadFiles.h"

#include <zq/vqapi/ApiClient.h>

#include <algorithm>
#include <chrono>

namespace zq::Features::Download
{
namespace
{
// A file that was already there counts as a success, both in the batch counters and in the
// progress sent to listeners.
bool isSuccess (int status)
{
    return status == DownloadStatus::Succeeded || status == DownloadStatus::ExistingFileUsed;
}

DownloadResult makeResult (const juce::URL& url, int kind, int status)
{
    DownloadResult result;
    result.url = url;
    result.kind = kind;
    result.status = status;
    return result;
}
} // namespace

DownloadManager::DownloadManager()
{
    // The workers start at once and use the other members, which are all constructed before this
    // body runs. Six is therefore the ceiling for parallel jobs, whatever limit is set later.
    workers.reserve (6);

    for (int i = 0; i < 6; ++i)
        workers.emplace_back ([this] { runWorker(); });
}

DownloadManager::~DownloadManager()
{
    // The workers hold this pointer, so they must be joined before the members go away.
    Shutdown();
}

std::shared_ptr<DownloadOperation> DownloadManager::downloadToFile (const juce::URL& url,
                                                                    const juce::File& file,
                                                                    CompletionCallback onComplete,
                                                                    ProgressCallback onProgress,
                                                                    int attempts,
                                                                    DownloadDescriptor descriptor)
{
    // With skipIfExists false and overwriteExisting true, a file already at the target does not
    // end the request early.
    return enqueueFileJob (url, file, std::move (onComplete), std::move (onProgress),
                           false, true, attempts, DownloadPriority::Normal, nullptr, std::move (descriptor));
}

std::shared_ptr<DownloadOperation> DownloadManager::downloadToMemory (const juce::URL& url,
                                                                      CompletionCallback onComplete,
                                                                      ProgressCallback onProgress,
                                                                      int attempts,
                                                                      DownloadDescriptor descriptor,
                                                                      long long maxBytes)
{
    auto operation = std::make_shared<DownloadOperation> (++lastJobId);

    if (stopping.load())
    {
        operation->complete (makeResult (url, DownloadKind::Memory, DownloadStatus::Cancelled));
        return operation;
    }

    auto job = std::make_shared<DownloadJob>();
    job->operation = operation;
    job->url = url;
    job->kind = DownloadKind::Memory;
    job->onComplete = std::move (onComplete);
    job->onProgress = std::move (onProgress);
    // Zero or negative attempts still give one try.
    job->maxAttempts = std::max (1, attempts);
    job->descriptor = std::move (descriptor);
    job->memoryLimit = std::max (0LL, maxBytes);

    return enqueue (std::move (job));
}

std::shared_ptr<DownloadOperation> DownloadManager::enqueueFileJob (const juce::URL& url,
                                                                    const juce::File& file,
                                                                    CompletionCallback onComplete,
                                                                    ProgressCallback onProgress,
                                                                    bool skipIfExists,
                                                                    bool overwriteExisting,
                                                                    int attempts,
                                                                    DownloadPriority priority,
                                                                    std::shared_ptr<DownloadBatchState> batchState,
                                                                    DownloadDescriptor descriptor)
{
    auto operation = std::make_shared<DownloadOperation> (++lastJobId);

    if (stopping.load())
    {
        operation->complete (makeResult (url, DownloadKind::File, DownloadStatus::Cancelled));
        return operation;
    }

    // An empty file does not count as existing and is downloaded again. A hit is settled here on
    // the calling thread without a job, so listeners hear nothing of it, but the callback is still
    // posted and never runs inside this call.
    if (skipIfExists && file.getFullPathName().isNotEmpty() && file.existsAsFile() && file.getSize() > 0)
    {
        operation->setProgress (1.0f);
        auto result = makeResult (url, DownloadKind::File, DownloadStatus::ExistingFileUsed);
        result.file = file;
        operation->complete (result);

        // No worker will see this operation, so the batch counter has to be raised here.
        if (batchState != nullptr)
            ++batchState->completed;

        if (onComplete)
            postCompletion (onComplete, result);

        return operation;
    }

    auto job = std::make_shared<DownloadJob>();
    job->operation = operation;
    job->url = url;
    job->targetFile = file;
    job->kind = DownloadKind::File;
    job->tempFile = TemporaryDownloadFiles::getTemporaryFile (file, operation->getId());
    job->skipIfExists = skipIfExists;
    job->overwriteExisting = overwriteExisting;
    job->onComplete = std::move (onComplete);
    job->onProgress = std::move (onProgress);
    job->maxAttempts = attempts < 2 ? 1 : attempts;
    job->priority = priority;
    job->batchState = std::move (batchState);
    job->descriptor = std::move (descriptor);

    return enqueue (std::move (job));
}

std::shared_ptr<DownloadOperation> DownloadManager::enqueue (std::shared_ptr<DownloadJob> job)
{
    // Kept separately, because the job is moved into the queue below.
    auto operation = job->operation;
    // Sent before the job is queued; afterwards a fast worker could report the job finished before
    // it was reported as added.
    notifyJobAdded (operation->getId(), job->descriptor);

    {
        const std::lock_guard lock (queueMutex);

        // Checked again under the lock. Shutdown sets the flag and empties the queue under the
        // same lock, so a job can never slip in after that and wait for workers that have gone.
        if (stopping.load())
        {
            operation->complete (makeResult (job->url, job->kind, DownloadStatus::Cancelled));
            notifyJobFinished (*job, DownloadStatus::Cancelled);
            return operation;
        }

        queue.push_back (std::move (job));
    }

    queueCondition.notify_all();
    return operation;
}

std::shared_ptr<DownloadBatch> DownloadManager::createBatch (juce::String name, int maxConcurrent, DownloadPriority priority)
{
    return std::make_shared<DownloadBatch> (*this, std::move (name), maxConcurrent, priority);
}

void DownloadManager::setMaxConcurrentDownloads (int jobs)
{
    {
        const std::lock_guard lock (queueMutex);
        // Stored under the lock, or a worker that has just tested the old value could go to sleep
        // after the notification and miss it. A lower limit does not interrupt running jobs, it
        // only holds back new ones: going from 4 to 2, nothing starts until fewer than 2 are
        // active.
        maxConcurrentDownloads.store (jobs);
    }

    queueCondition.notify_all();
}

void DownloadManager::setPaused (bool shouldPause)
{
    {
        const std::lock_guard lock (queueMutex);
        // Pausing keeps workers from taking jobs, and a running job whose attempt failed waits in
        // executeJob before it goes on.
        paused.store (shouldPause);
    }

    queueCondition.notify_all();
}

int DownloadManager::getNumQueuedJobs() const
{
    const std::lock_guard lock (queueMutex);
    return static_cast<int> (queue.size());
}

int DownloadManager::getNumRunningJobs() const
{
    const std::lock_guard lock (queueMutex);
    return activeCount;
}

bool DownloadManager::isEligible (const DownloadJob& job) const
{
    // A job outside a batch is always eligible. With a limit of 2 and 2 active, the batch's other
    // jobs are passed over while jobs behind them may start.
    return job.batchState == nullptr || job.batchState->active.load() < job.batchState->maxConcurrent;
}

bool DownloadManager::hasEligibleJob() const
{
    // Walks the queue, so the caller must hold queueMutex.
    return std::any_of (queue.begin(), queue.end(), [this] (const auto& job) { return isEligible (*job); });
}

// The loop of one worker: wait, take a job and its slots under the lock, run it without the lock,
// then give the slots back and wake the others. It returns only when the manager is stopping.
void DownloadManager::runWorker()
{
    for (;;)
    {
        std::shared_ptr<DownloadJob> job;

        {
            std::unique_lock lock (queueMutex);

            // Stopping comes first, so that paused or idle workers also wake up to leave.
            // Otherwise there must be an eligible job as well as a free slot, or the worker would
            // wake with nothing to take.
            queueCondition.wait (lock, [this] {
                return stopping.load()
                       || (! queue.empty() && activeCount < maxConcurrentDownloads.load()
                           && ! paused.load() && hasEligibleJob());
            });

            if (stopping.load())
                return;

            // The first eligible Normal job, else the eligible job nearest the front.
            auto chosen = queue.end();

            // For a queue of A (not Normal), B (Normal, its batch full) and C (Normal), C is
            // taken: A is remembered as the fallback, B is skipped, and C ends the search.
            for (auto it = queue.begin(); it != queue.end(); ++it)
            {
                if (! isEligible (**it))
                    continue;

                if ((*it)->priority == DownloadPriority::Normal)
                {
                    chosen = it;
                    break;
                }

                if (chosen == queue.end())
                    chosen = it;
            }

            // The wait has just found an eligible job under this same lock; this guard keeps the
            // end iterator from ever being dereferenced.
            if (chosen == queue.end())
                continue;

            job = *chosen;
            queue.erase (chosen);
            // Both counts rise in the same locked section as the choice, so two workers cannot
            // take the last slot together.
            ++activeCount;

            if (job->batchState != nullptr)
                ++job->batchState->active;

            // Added under the lock that removed the job from the queue, so Shutdown finds it in
            // one of the two lists and can cancel it.
            runningOperations.push_back (job->operation);
        }

        executeJob (*job);

        {
            const std::lock_guard lock (queueMutex);
            const auto it = std::find (runningOperations.begin(), runningOperations.end(), job->operation);

            if (it != runningOperations.end())
                runningOperations.erase (it);
        }

        if (job->batchState != nullptr)
        {
            // Changed outside the lock, but before activeCount falls under it. A worker that wakes
            // on the notification below therefore sees both the batch slot and the general slot
            // free.
            --job->batchState->active;

            // The result can be read here because executeJob completes the operation on every path
            // before it returns.
            if (isSuccess (job->operation->getResult().status))
                ++job->batchState->completed;
            else
                ++job->batchState->failed;
        }

        {
            const std::lock_guard lock (queueMutex);
            --activeCount;
        }

        queueCondition.notify_all();
    }
}

// Tries the job up to maxAttempts times on the worker's thread, then turns the outcome into one
// result. Status, headers and body are kept outside the loop, so the result carries what the last
// attempt left in them. A job cancelled before its first attempt ends with 0 attempts and HTTP
// status 0.
void DownloadManager::executeJob (DownloadJob& job)
{
    auto& operation = *job.operation;

    // Applied once per job, not before each attempt.
    if (auto* client = zq::VQAPI::ApiClient::GetInstance())
        zq::VQAPI::SIMULATE_CONNECTION_DELAY ("DownloadManager::Worker", client->simulatedDelayMs.load());

    const auto shouldStop = [this, &operation] { return stopping.load() || operation.isCancelled(); };

    int remaining = job.maxAttempts;
    int attempts = 0;
    int httpStatus = 0;
    juce::StringPairArray headers;
    juce::MemoryBlock body;
    enum class Outcome
    {
        failed,
        succeeded,
        cancelled
    };
    auto outcome = Outcome::failed;

    while (remaining > 0)
    {
        if (shouldStop())
        {
            outcome = Outcome::cancelled;
            break;
        }

        ++attempts;
        --remaining;

        const auto ok = job.kind == DownloadKind::File ? tryDownloadToFile (job, httpStatus, headers)
                                                       : tryDownloadToMemory (job, body, httpStatus, headers);

        // Tested before cancellation: an attempt that finished its download counts as a success
        // even if a cancel came in meanwhile.
        if (ok)
        {
            outcome = Outcome::succeeded;
            break;
        }

        // An attempt that fails after a cancel is reported as cancelled, not as failed.
        if (operation.isCancelled())
        {
            outcome = Outcome::cancelled;
            break;
        }

        // No delay follows the last attempt. A delay of 1.5 seconds becomes 1500 ms, slept in
        // steps of 50 ms so that a cancel or shutdown is noticed soon. The steady clock keeps a
        // change of the system time from stretching or cutting the wait.
        if (remaining > 0 && retryDelaySeconds.load() > 0.0)
        {
            const auto until = std::chrono::steady_clock::now()
                               + std::chrono::milliseconds (static_cast<long long> (retryDelaySeconds.load() * 1000.0));

            while (std::chrono::steady_clock::now() < until && ! shouldStop())
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        while (paused.load() && ! shouldStop())
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

        // Both waits above also end on a stop or cancel, so the reason has to be tested again
        // here; a job stopped during them ends as cancelled.
        if (shouldStop())
        {
            outcome = Outcome::cancelled;
            break;
        }
    }

    auto result = makeResult (job.url, job.kind, DownloadStatus::Failed);
    result.httpStatus = httpStatus;
    result.attempts = attempts;
    result.responseHeaders = headers;

    // Used for the cancelled and failed outcomes, so that no partial file stays behind; memory
    // jobs have none to remove.
    const auto removeTemporaryFile = [&job] {
        if (job.kind == DownloadKind::File && job.tempFile.getFullPathName().isNotEmpty() && job.tempFile.existsAsFile())
            job.tempFile.deleteFile();
    };

    switch (outcome)
    {
        case Outcome::cancelled:
            result.status = DownloadStatus::Cancelled;
            removeTemporaryFile();
            break;

        case Outcome::succeeded:
            // The file may also turn out to exist during an attempt; the result then says so
            // instead of claiming a download.
            result.status = job.usedExistingFile ? DownloadStatus::ExistingFileUsed : DownloadStatus::Succeeded;

            if (job.kind == DownloadKind::File)
                result.file = job.targetFile;
            else
                result.data = std::make_shared<juce::MemoryBlock> (std::move (body));
            // The data is held by a shared pointer, so the copies of the result given to the
            // operation and the callback share one block instead of duplicating the bytes.
            break;

        case Outcome::failed:
            result.status = DownloadStatus::Failed;
            // The attempt's own message wins; without one the text is built from the last status,
            // such as "Download failed (HTTP 404)".
            result.errorMessage = job.failureMessage.isNotEmpty() ? job.failureMessage
                                                                  : "Download failed (HTTP " + juce::String (httpStatus) + ")";
            removeTemporaryFile();
            break;
    }

    // The operation is completed first, so that its result is already set when the listeners and
    // the callback hear of the end.
    operation.complete (result);
    notifyJobFinished (job, static_cast<DownloadStatus> (result.status));

    if (job.onComplete)
        postCompletion (job.onComplete, result);
}

// Stops the manager for good: queued jobs are completed as cancelled here, running ones are
// cancelled and finish on their workers, which are then joined. It must not be called on a worker
// thread, which would have to join itself.
void DownloadManager::Shutdown()
{
    // Serialises two callers of Shutdown, so the second one returns only once the workers are gone.
    const std::lock_guard shutdownLock (shutdownMutex);

    std::deque<std::shared_ptr<DownloadJob>> taken;
    std::vector<std::shared_ptr<DownloadOperation>> running;

    {
        // Raising the flag, taking the queue and copying the running list form one step, so no job
        // can move from the queue to a worker in between. The taken jobs are then completed
        // without the lock.
        const std::lock_guard lock (queueMutex);

        if (stopping.load())
            return;

        stopping.store (true);
        taken.swap (queue);
        running = runningOperations;
    }

    queueCondition.notify_all();

    for (const auto& job : taken)
    {
        job->operation->complete (makeResult (job->url, job->kind, DownloadStatus::Cancelled));

        // These jobs never reach a worker, so the batch counter, the callback and the notification
        // that a worker would handle are done here.
        if (job->batchState != nullptr)
            ++job->batchState->failed;

        if (job->onComplete)
            postCompletion (job->onComplete, job->operation->getResult());

        notifyJobFinished (*job, DownloadStatus::Cancelled);
    }

    // The stop flag alone ends a job only where executeJob tests it; cancelling also marks the
    // operation itself.
    for (const auto& operation : running)
        operation->cancel();

    for (auto& worker : workers)
        if (worker.joinable())
            worker.join();
}

void DownloadManager::notifyJobAdded (int jobId, const DownloadDescriptor& descriptor)
{
    // A descriptor of kind 0 keeps a job silent: listeners get neither its start, its progress nor
    // its end.
    if (descriptor.kind == 0)
        return;

    notifyListeners ({ this, DownloadManagerHint::JobAdded, makeActivityData (jobId, descriptor) }, Asynchronous);
}

DownloadActivityData DownloadManager::makeActivityData (int jobId, const DownloadDescriptor& descriptor)
{
    DownloadActivityData data;
    data.jobId = jobId;
    data.kind = descriptor.kind;
    data.title = descriptor.title;
    data.subtitle = descriptor.subtitle;
    return data;
}

void DownloadManager::notifyJobProgress (const DownloadJob& job, long long downloaded, long long total)
{
    if (job.descriptor.kind == 0)
        return;

    auto data = makeActivityData (job.operation->getId(), job.descriptor);
    data.downloadedBytes = downloaded;
    // The largest long long is not passed on as a size; listeners get -1 in its place.
    data.totalBytes = total == std::numeric_limits<long long>::max() ? -1 : total;
    data.progress = job.operation->getProgress();
    notifyListeners ({ this, DownloadManagerHint::JobProgress, data }, Asynchronous);
}

void DownloadManager::notifyJobFinished (const DownloadJob& job, DownloadStatus status)
{
    if (job.descriptor.kind == 0)
        return;

    auto data = makeActivityData (job.operation->getId(), job.descriptor);
    // A success is always shown as full, even if the last reported progress was lower; a failed or
    // cancelled job keeps the value it had reached.
    data.progress = isSuccess (status) ? 1.0f : job.operation->getProgress();
    data.status = status;
    notifyListeners ({ this, DownloadManagerHint::JobFinished, data }, Asynchronous);
}

void DownloadManager::postCompletion (const CompletionCallback& callback, const DownloadResult& result)
{
    // Dropped when the message loop has ended.
    juce::MessageManager::callAsync ([callback, result] { callback (result); });
}

void DownloadManager::postProgress (const ProgressCallback& callback, const DownloadProgress& progress)
{
    // Only queues the call, so a slow callback does not hold up the download thread.
    juce::MessageManager::callAsync ([callback, progress] { callback (progress); });
}
} // namespace zq::Features::Download
