/*
 * Runs asset downloads as tasks, counts them per batch and reports progress to listeners on the
 * message thread. DownloadAssetWithUrl puts a task into the tasks map; the task then calls
 * progress and finished, which update the counters and file states. An ended task waits in
 * endedTasks until a posted call deletes it. Where both locks are needed, transferMutex is taken
 * before transferMapMutex, and the maps are guarded by the latter. A batch scope holds back
 * completions while files are being started, and cancelling raises a flag that makes waiting task
 * threads give up.
 */
#include "ApiClient.h"

#include <algorithm>
#include <thread>

namespace zq::VQAPI
{
namespace
{
// Both counts are shared by the whole process, so scopes opened on different clients add up.
std::atomic<int> openProgressScopes { 0 };
std::atomic<int> openBatchScopes { 0 };

// False before a message manager exists and after its stop message was sent, when a posted call
// might never run.
bool canPostToMessageThread()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && ! messageManager->hasStopMessageBeenSent();
}

/** The range of statuses that deliver the asset itself. */
bool isSuccessfulStatus (int status) noexcept
{
    return status >= 200 && status <= 299;
}
} // namespace

//==============================================================================
class ApiClient::TransferListenerHub
{
public:
    // The array carries its own lock. Posted calls hold the hub by shared pointer, so this list
    // stays valid for them even after the client is gone.
    juce::ListenerList<IVQAPITransferListener, juce::Array<IVQAPITransferListener*, juce::CriticalSection>> list;

    // Cleared by the client's destructor (message thread), so a late notification reaches no one.
    std::atomic<ApiClient*> owner { nullptr };
};

std::shared_ptr<ApiClient::TransferListenerHub> ApiClient::makeTransferListenerHub()
{
    auto hub = std::make_shared<TransferListenerHub>();
    hub->owner = this;
    return hub;
}

// The owner is cleared first, so calls already in the queue find no client. The reset then deletes
// the ended tasks that those calls would have released.
void ApiClient::endTransfers()
{
    transferListeners->owner = nullptr;
    resetTransfers();
}

//==============================================================================
ApiClient::TransferProgressScope::TransferProgressScope (ApiClient& clientToUse, XferType typeToUse, XferDirection directionToUse, const juce::Uuid& batchToUse) :
    client (clientToUse),
    type (typeToUse),
    direction (directionToUse),
    batch (batchToUse)
{
    ++openProgressScopes;
}

// With nested scopes only the last one to close reports the end: of two open scopes, the first
// leaves the count at 1 and returns. The final update carries an empty file because it stands for
// the whole batch.
ApiClient::TransferProgressScope::~TransferProgressScope()
{
    if (--openProgressScopes > 0)
        return;

    client.PostNotifyProgressUpdate (batch, {}, type, direction, 1.0f);
    client.PostNotifyXFerEnd (batch, type, direction, client.getLastError());

    if (direction == XferDirection::Download)
    {
        const std::scoped_lock scope (client.transferMapMutex);
        client.forgetBatch (batch.toString());
    }
}

int ApiClient::TransferProgressScope::getNumOpen() noexcept
{
    return openProgressScopes.load();
}

ApiClient::TransferBatchScope::TransferBatchScope (ApiClient& clientToUse) :
    client (clientToUse)
{
    // Held for the life of the scope, so finished cannot complete a task meanwhile. Three files
    // started under one scope bring activeCount to 3 before the first completion lowers it;
    // without this a quick first file could end the batch early. The scope must close on the
    // thread that opened it.
    client.transferMutex.lock();
    ++openBatchScopes;
}

ApiClient::TransferBatchScope::~TransferBatchScope()
{
    if (--openBatchScopes == 0)
    {
        const std::scoped_lock scope (client.transferMapMutex);

        // Finished bytes are dropped only when nothing is running, since running batches still
        // need them for their progress.
        if (client.tasks.empty())
            client.clearBatchBytes();
    }

    client.transferMutex.unlock();
}

int ApiClient::TransferBatchScope::getNumOpen() noexcept
{
    return openBatchScopes.load();
}

//==============================================================================
bool ApiClient::pollLock (std::recursive_mutex& mutex)
{
    // Polls instead of blocking because cancelAllDownloads deletes tasks while it holds both
    // mutexes, and deleting a task waits for its thread. A thread blocked here would never end. On
    // true the caller owns the lock and must release it.
    while (! mutex.try_lock())
    {
        if (cancelAllRequested)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    // The flag may have been raised between the last test and taking the lock.
    if (cancelAllRequested)
    {
        mutex.unlock();
        return false;
    }

    return true;
}

//==============================================================================
juce::File ApiClient::DownloadAssetWithUrl (juce::URL& url, const juce::Uuid& batch, XferType type, const juce::File& target)
{
    const auto key = batch.toString();

    // An empty result means the download was refused or could not start. A returned target means
    // only that the file is present or its download was accepted, not that it is complete.
    if (cancelAllRequested || getLastError() == 1)
        return {};

    {
        const std::scoped_lock scope (transferMapMutex);
        batchCounters.try_emplace (key);
    }

    // A file that already has content counts as downloaded: a 500-byte file adds 500 finished
    // bytes and raises both the total and finished counts by one. An empty file is fetched again.
    if (target.getFullPathName().isNotEmpty() && target.existsAsFile() && target.getSize() > 0)
    {
        const std::scoped_lock scope (transferMapMutex);
        const auto size = target.getSize();
        batchBytes[key] += size;
        auto& counters = batchCounters[key];
        ++counters.totalCount;
        ++counters.finishedCount;
        setFileState ({ type, key, url, target, size, 1.0f }, Completed, size, size, 1.0f, 0);
        updateBatchProgress (key, type, target, true);
        return target;
    }

    // The map lock is held while the task is made: its thread may end before the task is in
    // the map, and its completion must still find it there.
    std::unique_lock mapLock (transferMapMutex);

    // A second request for the same file in the same batch joins the running download and leaves
    // the counters alone.
    for (const auto& entry : tasks)
        if (entry.second.batchKey == key && entry.second.file == target)
            return target;

    SIMULATE_CONNECTION_DELAY ("zq::VQAPI::ApiClient::DownloadAssetWithUrl", simulatedDelayMs);

    auto created = url.downloadToFile (target, juce::URL::DownloadTaskOptions().withListener (this));
    TransferRecord record { type, key, url, target, -1, 0.0f };
    auto& counters = batchCounters[key];

    // This path does not raise totalCount. The Failed state still makes the file count, as
    // updateBatchProgress raises the total to at least the number of file states.
    if (created == nullptr)
    {
        ++counters.failedCount;
        counters.hadError = true;
        counters.lastErrorStatus = 0;
        setFileState (record, Failed, 0, -1, 0.0f, 0);
        updateBatchProgress (key, type, target, true);
        return {};
    }

    // From here the raw pointer is owned through the tasks or endedTasks map.
    auto* task = created.release();

    // Cancel-all may have been raised while the task was being made. The task then skips the
    // running map and goes straight to the release step, so it never enters activeCount.
    if (cancelAllRequested)
    {
        endedTasks.emplace (task, record);
        postReleaseTask (task, false);
        return {};
    }

    ++counters.activeCount;
    ++counters.totalCount;
    // Any negative length is stored as -1, which marks an unknown size in the progress sums.
    record.totalBytes = task->getTotalLength() < 0 ? -1 : task->getTotalLength();
    tasks.emplace (task, record);

    const auto path = target.getFullPathName();

    // Must come before setFileState, which itself adds a 0 entry for an unknown path; the first
    // start would then already count as 1.
    if (auto found = attempts.find (path); found == attempts.end())
        attempts.emplace (path, 0);
    else
        ++found->second;

    setFileState (record, Started, 0, record.totalBytes, 0.0f, 0);
    mapLock.unlock();

    // On the message thread, and outside a batch scope, waiting calls get 200 ms to run. The map
    // lock is released before this so that task threads can record their work meanwhile.
    if (TransferBatchScope::getNumOpen() == 0 && juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    return getLastError() == 1 ? juce::File() : target;
}

void ApiClient::cancelAllDownloads (bool on)
{
    // Setting the value it already has does nothing, and passing false only lowers the flag. The
    // flag is raised before the locks are taken, so threads waiting in pollLock leave.
    if (cancelAllRequested.exchange (on) == on || ! on)
        return;

    const std::scoped_lock transferScope (transferMutex);
    const std::scoped_lock mapScope (transferMapMutex);

    for (auto& [task, record] : tasks)
    {
        // The task's thread gives up on the locks as soon as it sees cancel-all set.
        delete task;
        // The partial file goes after its task, which has stopped writing by then.
        record.file.deleteFile();
    }

    tasks.clear();
}

//==============================================================================
void ApiClient::progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength)
{
    if (cancelAllRequested || ! transferListenerAdded || transferListeners->list.isEmpty())
        return;

    // A busy lock just skips this report. The byte counts are absolute, so the next report makes
    // up for it, and the transfer is not held up.
    std::unique_lock lock (transferMapMutex, std::try_to_lock);

    if (! lock.owns_lock())
        return;

    const auto found = tasks.find (task);

    if (found == tasks.end())
        return;

    auto& record = found->second;

    if (totalLength > 0)
    {
        record.totalBytes = totalLength;
        // For example, 250 of 1000 bytes gives 0.25.
        record.fraction = static_cast<float> (static_cast<double> (bytesDownloaded) / static_cast<double> (totalLength));
        setFileState (record, bytesDownloaded < totalLength ? Receiving : Received, bytesDownloaded, totalLength, record.fraction, 0);
    }
    else
    {
        record.totalBytes = -1;
        record.fraction = 0.0f;
        setFileState (record, Receiving, bytesDownloaded, -1, 0.0f, 0);
    }

    updateBatchProgress (record.batchKey, record.type, record.file, false);
}

void ApiClient::finished (juce::URL::DownloadTask* task, bool success)
{
    // The first look only asks whether the task is still in the map, before the pointer is used.
    // The map lock is then released because transferMutex has to be taken first; keeping it would
    // reverse the lock order and could deadlock.
    if (! pollLock (transferMapMutex))
        return;

    const auto known = tasks.count (task) > 0;
    transferMapMutex.unlock();

    if (! known)
        return;

    // An error page is no asset, whatever its body: the status must be one of success.
    success = success && ! task->hadError() && isSuccessfulStatus (task->statusCode());

    if (! pollLock (transferMutex))
        return;

    if (! pollLock (transferMapMutex))
    {
        transferMutex.unlock();
        return;
    }

    // Looked up again because a cancel may have removed the task while no lock was held.
    // Extracting takes it out of the running set but does not delete it.
    auto node = tasks.extract (task);

    if (node.empty())
    {
        transferMapMutex.unlock();
        transferMutex.unlock();
        return;
    }

    const auto record = node.mapped();
    const auto statusCode = task->statusCode();
    auto failed = ! success;
    auto retried = false;

    // A success status can still bring an XML document or an empty file in place of the asset.
    // That gets another attempt before it counts as a failure.
    if (success && isErrorDocument (record))
    {
        if (retryTransfer (record))
        {
            retried = true;
        }
        else
        {
            failed = true;
            retryDeclined = true;
        }
    }

    if (failed)
        downloadFailed = true;

    auto ended = true;

    // A restarted download has already raised activeCount inside retryTransfer, so with a single
    // file the count goes 1, 2, 1 and the batch does not end here.
    if (auto counters = batchCounters.find (record.batchKey); counters != batchCounters.end())
    {
        auto& batch = counters->second;

        if (failed)
        {
            ++batch.failedCount;
            batch.hadError = true;
            batch.lastErrorStatus = statusCode;
        }

        // Failed files count as finished too; only a retried one is still open.
        if (! retried)
            ++batch.finishedCount;

        --batch.activeCount;
        ended = batch.activeCount < 1;
    }

    // The task has left the running map, so its size moves to the finished bytes; otherwise the
    // byte progress would fall back.
    if (! retried && record.totalBytes > 0)
        batchBytes[record.batchKey] += record.totalBytes;

    const auto length = record.totalBytes >= 0 ? record.totalBytes : record.file.getSize();

    // A retry has written its state already (Retrying, then Started by the new download).
    if (! retried)
    {
        if (! failed)
            setFileState (record, Completed, length, length, 1.0f, 0);
        else
            setFileState (record, cancelAllRequested ? Cancelled : Failed, 0, length, 0.0f, statusCode);
    }

    updateBatchProgress (record.batchKey, record.type, record.file, true);

    // Comes after the last progress update, which still reads these entries. Afterwards the
    // getters return empty results for the batch.
    if (ended)
        forgetBatch (record.batchKey);

    // This runs in the task's own callback, so the task cannot be deleted here. endedTasks keeps
    // ownership until releaseTask or a reset.
    endedTasks.emplace (task, record);
    postReleaseTask (task, ended);

    transferMapMutex.unlock();
    transferMutex.unlock();
}

bool ApiClient::isErrorDocument (const TransferRecord& record) const
{
    // A cancelled transfer is not taken for an error document, so it is not retried.
    if (cancelAllRequested)
        return false;

    if (record.totalBytes == 0 || ! record.file.existsAsFile() || record.file.getSize() == 0)
        return true;

    juce::FileInputStream in (record.file);

    // A file that cannot be read is no asset either.
    if (! in.openedOk())
        return true;

    char start[6] = {};
    // All six bytes must be there and match. A file of four bytes is therefore accepted as an
    // asset.
    return in.read (start, 6) == 6 && std::string (start, 6) == "<?xml ";
}

// Allows one retry per path. The first start stores 0, the first error document makes it 1 and the
// restart 2; a second error document makes it 3, and the result is false. The counts last until
// resetTransfers, so a later batch for the same path carries on from them.
bool ApiClient::retryTransfer (const TransferRecord& record)
{
    const auto path = record.file.getFullPathName();
    const auto found = attempts.find (path);

    if (found == attempts.end())
        return true;

    ++found->second;
    // Without this, DownloadAssetWithUrl would find a file with content and count the error
    // document as a completed asset.
    record.file.deleteFile();

    if (found->second > 1)
        return false;

    setFileState (record, Retrying, 0, record.totalBytes, 0.0f, 0);
    updateBatchProgress (record.batchKey, record.type, record.file, true);

    // The caller, finished, holds both transfer mutexes during this pause, so other completions
    // wait and progress reports are skipped.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    const juce::Uuid batch (record.batchKey);
    PostNotifyXferRetry (batch, record.file, record.type, XferDirection::Download);

    // A copy, since the record is const and the download takes its URL by non-const reference.
    auto url = record.url;
    DownloadAssetWithUrl (url, batch, record.type, record.file);
    return true;
}

void ApiClient::postReleaseTask (juce::URL::DownloadTask* task, bool batchEnded)
{
    if (! canPostToMessageThread())
        return; // stays in endedTasks until the reset or the client goes

    // The call keeps the hub alive, not the client, and asks for the client only when it runs.
    const auto hub = transferListeners;

    juce::MessageManager::callAsync ([hub, task, batchEnded] {
        if (auto* client = hub->owner.load())
            client->releaseTask (task, batchEnded);
    });
}

void ApiClient::releaseTask (juce::URL::DownloadTask* task, bool batchEnded)
{
    {
        const std::scoped_lock scope (transferMapMutex);

        // No entry means a reset has already deleted the task, so the pointer must not be used.
        // The lock ends with this block, before the delete, which may wait for the task's thread.
        if (endedTasks.erase (task) == 0)
            return;
    }

    const auto target = task->getTargetLocation();
    // Read before the delete, as the task answers these questions. A retry follows only a success
    // status, so releasing the earlier task leaves the file of the new download alone.
    const auto incomplete = ! task->isFinished() || task->hadError() || ! isSuccessfulStatus (task->statusCode());
    delete task;

    if (incomplete && target.getFullPathName().isNotEmpty() && target.existsAsFile())
        target.deleteFile();

    if (batchEnded)
    {
        const std::scoped_lock scope (transferMapMutex);
        batchBytes.clear();
        batchesEnded = true;
    }
}

void ApiClient::clearBatchBytes()
{
    const std::scoped_lock scope (transferMapMutex);
    batchBytes.clear();
    batchesEnded = true;
}

// The caller must hold transferMapMutex.
void ApiClient::forgetBatch (const juce::String& batchKey)
{
    batchCounters.erase (batchKey);
    fileStates.erase (batchKey);
    batchBytes.erase (batchKey);
}

// Running tasks are cancelled first, then the ended ones are deleted. Release calls still in the
// queue find no entry afterwards and do nothing.
void ApiClient::resetTransfers()
{
    cancelAllDownloads (true);

    {
        const std::scoped_lock transferScope (transferMutex);
        const std::scoped_lock mapScope (transferMapMutex);

        for (auto& entry : endedTasks)
            delete entry.first;

        endedTasks.clear();
        batchBytes.clear();
        attempts.clear();
        batchCounters.clear();
        fileStates.clear();
        uploadBytesTotal = 0;
        uploadBytesFinished = 0;
    }

    // Lowered only after the deletions, because threads of tasks being deleted rely on the flag to
    // leave pollLock.
    cancelAllRequested = false;
    downloadFailed = false;
    retryDeclined = false;
    batchesEnded = false;
    progressOffset = 0.0f;
    progressScale = 1.0f;
    lastReportedProgress = 0.0f;
}

//==============================================================================
void ApiClient::setFileState (const TransferRecord& record, int status, juce::int64 bytesDone, juce::int64 bytesTotal, float fraction, int statusCode)
{
    // The caller must hold transferMapMutex, since both the file states and the attempts are
    // changed here.
    const auto path = record.file.getFullPathName();
    auto& state = fileStates[record.batchKey][path];

    state.file = record.file;
    state.filePath = path;
    state.status = status;
    state.bytesDone = bytesDone < 1 ? 0 : bytesDone;
    state.bytesTotal = bytesTotal;
    // Only Completed shows 1.0. A file with 1000 of 1000 bytes in state Received stays at 0.99
    // until finished has checked it.
    state.fraction = status == Completed ? 1.0f : juce::jlimit (0.0f, 0.99f, fraction);
    state.attempts = attempts[path];
    state.statusCode = statusCode;
}

void ApiClient::updateBatchProgress (const juce::String& batchKey, XferType type, const juce::File& file, bool force)
{
    // Needs transferMapMutex held. Byte sums come from the running tasks and batchBytes, while the
    // file lists and counts come from the recorded states when there are any.
    XferBatchProgress batch;

    if (auto counters = batchCounters.find (batchKey); counters != batchCounters.end())
    {
        batch.totalFiles = counters->second.totalCount;
        batch.completedFiles = counters->second.finishedCount;
    }

    auto lengthsKnown = true;
    auto fractionSum = 0.0f;
    juce::int64 bytesDone = 0, bytesTotal = 0;

    for (const auto& [task, record] : tasks)
    {
        if (record.batchKey != batchKey)
            continue;

        FileTransferState active;
        active.file = record.file;
        active.filePath = record.file.getFullPathName();
        active.status = Receiving;
        active.fraction = record.fraction;

        if (record.totalBytes < 0)
        {
            lengthsKnown = false;
            active.bytesTotal = -1;
        }
        else
        {
            active.bytesDone = static_cast<juce::int64> (static_cast<double> (record.totalBytes) * record.fraction);
            active.bytesTotal = record.totalBytes;
            bytesDone += active.bytesDone;
            bytesTotal += record.totalBytes;
        }

        batch.activeFiles.push_back (active);
        fractionSum += record.fraction;
    }

    const auto finishedBytes = batchBytes.count (batchKey) > 0 ? batchBytes[batchKey] : 0;
    // A 1000-byte file at 0.5 beside 500 finished bytes gives 1000 of 1500.
    batch.bytesDone = bytesDone + finishedBytes;
    batch.bytesTotal = bytesTotal + finishedBytes;

    if (batch.totalFiles == 0)
        batch.totalFiles = static_cast<int> (batch.activeFiles.size()) + batch.completedFiles;

    if (auto states = fileStates.find (batchKey); states != fileStates.end())
    {
        // The states replace the list built from the tasks. A file that has only Started is then
        // in allFiles but not in activeFiles.
        batch.activeFiles.clear();
        batch.completedFiles = 0;

        for (const auto& [path, state] : states->second)
        {
            batch.allFiles.push_back (state);

            if (state.status == Receiving || state.status == Received)
                batch.activeFiles.push_back (state);
            else if (state.status == Completed)
            {
                batch.completedFileStates.push_back (state);
                ++batch.completedFiles;
            }
            else if (state.status == Retrying)
                ++batch.retryingFiles;
            else if (state.status == Failed)
                ++batch.failedFiles;
        }

        batch.totalFiles = std::max (batch.totalFiles, static_cast<int> (batch.allFiles.size()));
    }

    float fraction;

    // One unknown length makes the byte total unusable, so the mean of the fractions is taken:
    // files at 0.6 and, with unknown length, 0.0 give 0.3 when both are Receiving.
    if (lengthsKnown && batch.bytesTotal > 0)
        fraction = static_cast<float> (static_cast<double> (batch.bytesDone) / static_cast<double> (batch.bytesTotal));
    else if (! batch.activeFiles.empty())
        fraction = fractionSum / static_cast<float> (batch.activeFiles.size());
    else
        fraction = fractionSum;

    // Maps the batch into a part of a larger job: offset 0.5, scale 0.5 and fraction 0.4 give 0.7.
    const auto overall = progressOffset.load() + progressScale.load() * fraction;
    auto changed = false;

    // Unforced updates must advance by about half a percent, which limits the messages posted.
    // From 0.400, a value of 0.403 is held back and 0.406 goes out. A forced update may also lower
    // the value.
    if (force || overall >= lastReportedProgress.load() + 0.005f)
    {
        lastReportedProgress = overall;
        changed = true;
    }

    if (TransferProgressScope::getNumOpen() > 0)
    {
        const juce::Uuid batchId (batchKey);

        // The single-file update depends on that step; the batch update goes out on each call
        // while a progress scope is open.
        if (changed)
            PostNotifyProgressUpdate (batchId, file, type, XferDirection::Download, lastReportedProgress);

        PostNotifyProgressBatchUpdate (batchId, type, XferDirection::Download, batch);
    }
}

std::function<bool (int, int)> ApiClient::makeBodyProgressCallback (std::shared_ptr<TransferRecord> record)
{
    // Returns true on every path, so the upload goes on. The callback keeps the record alive but
    // holds the client by plain pointer, so the client must outlive it.
    return [this, record] (int bytesSent, int totalBytes) {
        if (record == nullptr)
            return true;

        if (totalBytes > 0)
            record->fraction = static_cast<float> (bytesSent) / static_cast<float> (totalBytes);

        juce::int64 total, finishedBytes;

        {
            const std::scoped_lock scope (transferMapMutex);
            total = uploadBytesTotal;
            finishedBytes = uploadBytesFinished;
        }

        // With 300 bytes finished, 100 sent and a total of 800 this gives 0.5. The 100 for an
        // empty total is cut to 1 by PostNotifyProgressUpdate before listeners see it.
        const auto value = total == 0 ? 100.0f : static_cast<float> (static_cast<double> (finishedBytes + bytesSent) / static_cast<double> (total));

        if (value >= lastReportedProgress.load() + 0.005f)
        {
            lastReportedProgress = value;

            if (TransferProgressScope::getNumOpen() > 0)
                PostNotifyProgressUpdate (juce::Uuid (record->batchKey), record->file, record->type, XferDirection::Upload, value);
        }

        return true;
    };
}

//==============================================================================
void ApiClient::postToTransferListeners (std::function<void (IVQAPITransferListener&, bool&)> call, bool applyCancelAll)
{
    if (! canPostToMessageThread())
        return;

    const auto hub = transferListeners;

    juce::MessageManager::callAsync ([hub, call = std::move (call), applyCancelAll] {
        auto* client = hub->owner.load();

        if (client == nullptr)
            return;

        // One flag passes through all the listeners in turn, starting from the current cancel
        // state. It is acted on only after the last listener has been called.
        auto cancelAll = client->cancelAllRequested.load();
        hub->list.call ([&] (IVQAPITransferListener& listener) { call (listener, cancelAll); });

        if (applyCancelAll && cancelAll)
            client->cancelAllDownloads (true);
    });
}

void ApiClient::PostNotifyProgressUpdate (const juce::Uuid& batch, const juce::File& file, XferType type, XferDirection direction, float fraction)
{
    const auto capped = std::min (fraction, 1.0f);

    postToTransferListeners ([batch, file, type, direction, capped] (IVQAPITransferListener& listener, bool& cancelAll) {
        listener.OnProgressUpdate (batch, file, type, direction, capped, cancelAll);
    },
                             true);
}

void ApiClient::PostNotifyProgressBatchUpdate (const juce::Uuid& batch, XferType type, XferDirection direction, const XferBatchProgress& progress)
{
    postToTransferListeners ([batch, type, direction, progress] (IVQAPITransferListener& listener, bool& cancelAll) {
        listener.OnProgressBatchUpdate (batch, type, direction, progress, cancelAll);
    },
                             true);
}

void ApiClient::PostNotifyXferRetry (const juce::Uuid& batch, const juce::File& file, XferType type, XferDirection direction)
{
    postToTransferListeners ([batch, file, type, direction] (IVQAPITransferListener& listener, bool& cancelAll) {
        listener.OnXferRetry (batch, file, type, direction, cancelAll);
    },
                             true);
}

void ApiClient::PostNotifyXFerEnd (juce::Uuid batch, XferType type, XferDirection direction, WebApiResult result)
{
    // Reset at once and not in the posted call; otherwise the low first values of the next batch
    // would fail the half-percent test.
    lastReportedProgress = 0.0f;

    postToTransferListeners ([batch, type, direction, result] (IVQAPITransferListener& listener, bool& cancelAll) {
        // The false means that a cancel set by a listener at this point is ignored.
        listener.OnXferEnd (batch, type, direction, cancelAll, result);
    },
                             false);
}

void ApiClient::addTransferListener (IVQAPITransferListener* listener)
{
    transferListeners->list.add (listener);
    // Stays set when listeners are removed, which is why progress also tests whether the list is
    // empty.
    transferListenerAdded = true;
}

void ApiClient::removeTransferListener (IVQAPITransferListener* listener)
{
    transferListeners->list.remove (listener);
}

//==============================================================================
BatchCounters ApiClient::getBatchCounters (const juce::Uuid& batch) const
{
    // Returns a copy made under the lock, or default counters for a batch that is unknown or
    // already forgotten.
    const std::scoped_lock scope (transferMapMutex);
    const auto found = batchCounters.find (batch.toString());
    return found != batchCounters.end() ? found->second : BatchCounters {};
}

std::map<juce::String, FileTransferState> ApiClient::getFileStates (const juce::Uuid& batch) const
{
    const std::scoped_lock scope (transferMapMutex);
    const auto found = fileStates.find (batch.toString());
    return found != fileStates.end() ? found->second : std::map<juce::String, FileTransferState> {};
}

int ApiClient::getNumRunningTransfers() const
{
    const std::scoped_lock scope (transferMapMutex);
    // Ended tasks that still wait for release are not counted.
    return static_cast<int> (tasks.size());
}
} // namespace zq::VQAPI
