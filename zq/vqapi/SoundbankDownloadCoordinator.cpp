/*
 * Runs inventory downloads, preview runs, resets and queued sound-bank jobs on background threads
 * that share their state under one mutex. Inventory, previews and resets each have one thread,
 * started on demand, while the job workers live as long as the object and take jobs from a common
 * queue. The cached inventory is replaced as a whole, so a reader keeps the copy it holds. Running
 * batches are kept in members so that another thread can cancel them. Shutdown depends on its
 * order: set the stop flag, cancel, then join.
 */
#include "SoundbankDownloadCoordinator.h"

#include "ApiClient.h"
#include "SoundbankPaths.h"

#include <zq/features/download/DownloadBatch.h>
#include <zq/features/download/DownloadManager.h>
#include <zq/utils/JsonText.h>
#include <zq/utils/networking/Networking.h>

namespace zq::VQAPI
{
namespace
{
using Features::Download::DownloadPriority;
using Features::Download::DownloadResult;
using Features::Download::DownloadStatus;

bool isOutcomeOfSuccess (int status)
{
    // Zero counts as success beside 200 to 204; 304 or 404, for example, does not.
    return status == 0 || (status >= 200 && status <= 204);
}

/** Parses a file's text; void when it cannot be read, is empty or is no JSON. */
juce::var parseFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto text = file.loadFileAsString();
    return text.isEmpty() ? juce::var() : zq::Utils::JsonText::parse (text);
}

void postCallToMessageThread (std::function<void()> call)
{
    // Once the message loop is gone or told to stop, the call is dropped, so a callback is not
    // certain to run during shutdown.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->hasStopMessageBeenSent())
        return;

    juce::MessageManager::callAsync (std::move (call));
}

/**
    Makes the folder of a preview; an empty preview file left by an earlier run goes, since
    the download keeps an existing file in place rather than overwrite it.
*/
void prepareTarget (const juce::File& file)
{
    file.getParentDirectory().createDirectory();

    if (file.existsAsFile() && file.getSize() == 0)
        file.deleteFile();
}

void joinUnlessCurrent (std::thread& thread)
{
    // A thread that joins itself would wait for its own end, so that case is left out, as is a
    // thread that was never started or is already joined.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}
} // namespace

//==============================================================================
SoundbankDownloadCoordinator::SoundbankDownloadCoordinator (ApiClient& client, Features::Download::DownloadManager& manager, int numJobWorkers) :
    Broadcaster (Asynchronous),
    apiClient (&client),
    downloadManager (&manager)
{
    // A count of zero or less still gives one worker, as queued jobs would otherwise never run.
    // The threads may use every member at once, because all are initialised before this body runs.
    for (int i = 0; i < std::max (1, numJobWorkers); ++i)
        workers.emplace_back ([this] { jobWorker(); });
}

SoundbankDownloadCoordinator::~SoundbankDownloadCoordinator()
{
    {
        // The flag is set under the lock so that a worker between testing its condition and going
        // to sleep cannot miss the notification that follows.
        const std::scoped_lock scope (mutex);
        stopping = true;
        jobs.clear();
    }

    jobAvailable.notify_all();
    // Cancelling comes before the joins: a worker in the middle of a job leaves its loop only
    // after that job returns.
    cancelBatches();
    cancelPreviews();
    cancelSinglePreviews();

    for (auto& worker : workers)
        if (worker.joinable())
            worker.join();

    {
        // Keeps a reset from being started while its thread is joined. The reset thread takes only
        // the other mutex, so holding this one here cannot block it.
        const std::scoped_lock resetScope (resetStartMutex);
        joinUnlessCurrent (resetThread);
    }

    if (inventoryThread.joinable())
        inventoryThread.join();
}

//==============================================================================
juce::File SoundbankDownloadCoordinator::getInventoryFile (const juce::File& folder)
{
    return folder.getChildFile ("soundbanks.json");
}

void SoundbankDownloadCoordinator::loadInventory (const juce::File& folder)
{
    // The new inventory is built aside and swapped in under the lock, so file work never holds the
    // lock up. A missing or unreadable file gives an empty inventory, not a null one.
    auto loaded = std::make_shared<SoundbankInventory>();
    const auto file = getInventoryFile (folder);

    if (file.existsAsFile())
    {
        const auto document = zq::Utils::JsonText::parse (file.loadFileAsString());

        if (document.isObject())
            loaded->fromJson (document);
    }

    const std::scoped_lock scope (mutex);
    inventory = std::move (loaded);
}

std::shared_ptr<SoundbankInventory> SoundbankDownloadCoordinator::GetInventory (const juce::File& folder)
{
    {
        const std::scoped_lock scope (mutex);

        if (inventory != nullptr)
            return inventory;
    }

    // Loaded without the lock, which loadInventory takes itself. Two first callers may both load;
    // the later result stays cached. From then on the folder argument plays no part, and only
    // loadInventory replaces the cache.
    loadInventory (folder);

    const std::scoped_lock scope (mutex);
    return inventory;
}

juce::var SoundbankDownloadCoordinator::loadSoundbanksJson (const juce::File& folder)
{
    return parseFile (getInventoryFile (folder));
}

juce::var SoundbankDownloadCoordinator::findSoundbankEntry (const juce::var& document, const juce::String& slug)
{
    // The list may stand under "soundbanks" in an object or be the document itself, so both
    // {"soundbanks": [...]} and [...] are searched.
    const auto list = document.isObject() && document.hasProperty ("soundbanks") ? document.getProperty ("soundbanks", {}) : document;

    if (const auto* elements = list.getArray())
        for (const auto& element : *elements)
            if (SoundbankInventory::getSlug (element) == slug)
                return SoundbankInventory::soundbankOrVoid (element);

    return {};
}

//==============================================================================
void SoundbankDownloadCoordinator::ResetSoundbanksAsync (juce::File folder, std::function<void (bool)> onDone)
{
    // One reset at a time: a new one waits for the previous one to end (which takes the lock).
    const std::scoped_lock resetScope (resetStartMutex);
    // Assigning to a std::thread that is still joinable ends the program, so the old one is joined
    // first. A caller therefore blocks here until an earlier reset is over.
    joinUnlessCurrent (resetThread);

    {
        const std::scoped_lock scope (mutex);

        if (stopping)
            return;
    }

    resetThread = std::thread ([this, folder, onDone = std::move (onDone)] {
        // The steps are chained: if the folder cannot be deleted or made again, nothing is
        // downloaded and onDone gets false.
        auto ok = folder.deleteRecursively() && folder.createDirectory().wasOk();

        if (ok)
            ok = isOutcomeOfSuccess (apiClient->DownloadSoundbanksInventory (folder));

        // Done after a failure too, so that the cache matches what is now on disk; with the file
        // gone that is an empty inventory.
        loadInventory (folder);

        if (onDone != nullptr)
            postCallToMessageThread ([onDone, ok] { onDone (ok); });
    });
}

//==============================================================================
void SoundbankDownloadCoordinator::StartInventoryDownload (const juce::File& folder)
{
    const std::scoped_lock scope (mutex);

    if (stopping || inventoryDownloading)
        return;

    // The previous worker has cleared inventoryDownloading by now, so this waits only for its
    // closing notifications.
    if (inventoryThread.joinable())
        inventoryThread.join();

    // Set before the thread starts, so that a wait begun right after this call sees a running
    // download and not the status of the last one.
    inventoryDownloading = true;
    inventoryThread = std::thread ([this, folder] { inventoryWorker (folder); });
}

void SoundbankDownloadCoordinator::inventoryWorker (juce::File folder)
{
    notifyWithPriority (SoundbankDownloadHint::InventoryStarted);

    const auto result = apiClient->DownloadSoundbanksInventory (folder);

    // The cache is renewed before the flag is cleared, so whoever waits for the download finds the
    // new inventory. After a failure the old one stays in use.
    if (isOutcomeOfSuccess (result))
        loadInventory (folder);

    {
        const std::scoped_lock scope (mutex);
        inventoryStatus = result;
        inventoryDownloading = false;
    }

    inventoryDone.notify_all();
    notifyWithPriority (SoundbankDownloadHint::InventoryFinished, makeNotificationData ({}, {}, 0.0f, result));
}

int SoundbankDownloadCoordinator::WaitForInventoryDownload()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The message thread must not sleep on the condition, or calls posted to it would stall.
        // It looks at the flag, releases the lock and dispatches messages for up to 50 ms at a
        // time.
        for (;;)
        {
            {
                const std::scoped_lock scope (mutex);

                if (! inventoryDownloading)
                    return inventoryStatus;
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
    }

    std::unique_lock lock (mutex);
    // The condition is tested before sleeping, so with no download running this returns at once
    // with the last status, or 0 when there was none.
    inventoryDone.wait (lock, [this] { return ! inventoryDownloading; });
    return inventoryStatus;
}

int SoundbankDownloadCoordinator::DownloadInventory (const juce::File& folder)
{
    StartInventoryDownload (folder);
    return WaitForInventoryDownload();
}

bool SoundbankDownloadCoordinator::IsInventoryDownloading() const
{
    const std::scoped_lock scope (mutex);
    return inventoryDownloading;
}

//==============================================================================
void SoundbankDownloadCoordinator::DownloadPreviewsAsync (const juce::File& folder)
{
    const std::scoped_lock scope (mutex);

    if (stopping)
        return;

    // Requests made during a run only set a flag, so ten of them lead to one further run and not
    // ten.
    if (previewRunning)
    {
        previewRerun = true;
        return;
    }

    if (previewThread.joinable())
        previewThread.join();

    // A cancel leaves this flag set, and it would stop the new run before its first download.
    previewsCancelled = false;
    previewRunning = true;
    previewThread = std::thread ([this, folder] { previewWorker (folder); });
}

bool SoundbankDownloadCoordinator::isPreviewRunning() const
{
    const std::scoped_lock scope (mutex);
    return previewRunning;
}

void SoundbankDownloadCoordinator::previewWorker (juce::File folder)
{
    for (;;)
    {
        downloadPreviews (folder);

        // The test for another run and the clearing of previewRunning share one lock. A request
        // thus arrives either early enough to be seen here or late enough to start a new thread,
        // and none is lost.
        const std::scoped_lock scope (mutex);

        if (! previewRerun || stopping || previewsCancelled)
        {
            previewRunning = false;
            return;
        }

        previewRerun = false;
    }
}

void SoundbankDownloadCoordinator::downloadPreviews (const juce::File& folder)
{
    if (! Utils::Networking::isInternetAvailable (false))
        return;

    const auto current = GetInventory (folder);
    // The inventory file is parsed once for the whole run and handed to each lookup, instead of
    // once per slug.
    const auto document = loadSoundbanksJson (folder);
    std::vector<FileDownload> items;

    for (const auto& slug : current->activeSlugs)
    {
        FileDownload item;

        if (getPreviewDownload (folder, juce::String (slug), document, item))
            items.push_back (item);
    }

    if (items.empty())
        return;

    auto batch = downloadManager->createBatch ("soundbank-previews", 3, DownloadPriority::Low);

    {
        const std::scoped_lock scope (mutex);

        // A cancel may have come before the batch was stored, when cancelPreviews had nothing to
        // stop. The flag closes that gap, and both sides use it under the lock.
        if (previewsCancelled)
        {
            batch->cancelAll();
            return;
        }

        previewBatch = batch;
    }

    for (const auto& item : items)
    {
        prepareTarget (item.file);
        batch->downloadToFileInBatch (item.url, item.file, {}, {}, true, false, {});
    }

    batch->waitForAll();

    const std::scoped_lock scope (mutex);

    // Only this run's own batch is released; cancelPreviews may have cleared the member already.
    if (previewBatch == batch)
        previewBatch.reset();
}

bool SoundbankDownloadCoordinator::getPreviewDownload (const juce::File& folder, const juce::String& slug, const juce::var& document, FileDownload& item)
{
    const auto soundbankFolder = SoundbankPaths::childInside (folder, slug);

    // An empty file object stands for a slug that is no plain name, so no path is ever built from
    // it.
    if (soundbankFolder == juce::File())
        return false;

    const auto previewFile = soundbankFolder.getChildFile (slug + ".m4a");

    // A file of zero bytes does not count as a preview; it passes on to prepareTarget, which
    // deletes it before the download.
    if (previewFile.existsAsFile() && previewFile.getSize() > 0)
        return false;

    juce::var address;
    // The sound bank's own document is asked first, and the inventory's entry only when that gives
    // no address. An m4a value that is present but empty is not void, so it ends the search
    // without a look at the inventory.
    const auto own = parseFile (soundbankFolder.getChildFile (slug + ".json"));

    if (! own.isVoid())
        address = getPreviewUrl (SoundbankInventory::soundbankOrVoid (own));

    if (address.isVoid() && ! document.isVoid())
        address = getPreviewUrl (findSoundbankEntry (document, slug));

    if (address.isVoid() || address.toString().isEmpty())
        return false;

    item.url = juce::URL (address.toString());
    item.file = previewFile;
    return true;
}

juce::var SoundbankDownloadCoordinator::getPreviewUrl (const juce::var& value)
{
    // A void value, as from a slug that is not in the list, simply gives the default here, so
    // callers need not test for it first.
    const auto preview = value.getProperty ("preview", {});

    if (preview.isVoid() || ! preview.hasProperty ("m4a"))
        return {};

    return preview.getProperty ("m4a", {});
}

void SoundbankDownloadCoordinator::DownloadSoundbankPreviewAsync (juce::File folder, juce::String slug, std::function<void (bool)> onDone)
{
    const auto report = [onDone] (bool ok) {
        if (onDone != nullptr)
            postCallToMessageThread ([onDone, ok] { onDone (ok); });
    };

    FileDownload item;

    if (! getPreviewDownload (folder, slug, loadSoundbanksJson (folder), item))
    {
        // Nothing to fetch: either the preview is there already or it has no address.
        const auto soundbankFolder = SoundbankPaths::childInside (folder, slug);
        const auto previewFile = soundbankFolder == juce::File() ? juce::File() : soundbankFolder.getChildFile (slug + ".m4a");
        report (previewFile != juce::File() && previewFile.existsAsFile() && previewFile.getSize() > 0);
        return;
    }

    std::shared_ptr<DownloadBatch> batch;

    {
        const std::scoped_lock scope (mutex);

        if (stopping)
            return;

        // One batch is made on first use and then shared by all single previews, which lets
        // cancelSinglePreviews stop them together.
        if (singlePreviewBatch == nullptr)
            singlePreviewBatch = downloadManager->createBatch ("soundbank-preview", 3, DownloadPriority::Low);

        batch = singlePreviewBatch;
    }

    prepareTarget (item.file);
    const auto file = item.file;

    // The callback holds copies of onDone and the file and no pointer to the coordinator. Success
    // needs more than a good status: the file must be there with at least one byte.
    batch->downloadToFileInBatch (item.url, item.file, [onDone, file] (DownloadResult result) {
        const auto ok = (result.status == DownloadStatus::Succeeded || result.status == DownloadStatus::ExistingFileUsed)
                        && file.existsAsFile() && file.getSize() > 0;

        if (onDone != nullptr)
            onDone (ok);
    },
                                  {}, true, false, {});
}

//==============================================================================
bool SoundbankDownloadCoordinator::QueueSoundbankDownload (const juce::File& folder, const juce::String& slug)
{
    const auto soundbankFolder = SoundbankPaths::childInside (folder, slug);

    if (soundbankFolder == juce::File())
        return false;

    {
        const std::scoped_lock scope (mutex);

        if (stopping)
            return false;

        // The job carries the sound bank's own folder, not the root, so runArchiveJob gets a path
        // whose slug has been checked.
        jobs.push_back ({ slug, soundbankFolder });
    }

    jobAvailable.notify_all();
    return true;
}

int SoundbankDownloadCoordinator::getNumQueuedJobs() const
{
    const std::scoped_lock scope (mutex);
    return static_cast<int> (jobs.size());
}

bool SoundbankDownloadCoordinator::waitForJob (SoundbankJob& job)
{
    std::unique_lock lock (mutex);
    // Wakes for a job or for shutdown, and shutdown wins: a worker returns false even if jobs are
    // still queued.
    jobAvailable.wait (lock, [this] { return stopping || ! jobs.empty(); });

    if (stopping)
        return false;

    // Taken from the front under the lock, so jobs start in the order they were queued and no two
    // workers get the same one.
    job = std::move (jobs.front());
    jobs.pop_front();
    return true;
}

void SoundbankDownloadCoordinator::jobWorker()
{
    SoundbankJob job;

    while (waitForJob (job))
    {
        ++activeJobs;
        runArchiveJob (job.slug, job.folder);
        --activeJobs;

        // The result is 0 whatever runArchiveJob returned, so this broadcast tells that the job
        // has ended, not how it went.
        notifyListeners ({ this, SoundbankDownloadHint::JobDone, makeNotificationData (job.slug, {}, 0.0f, 0) }, Asynchronous);
        jobAvailable.notify_all();
    }
}

//==============================================================================
void SoundbankDownloadCoordinator::cancelPreviews()
{
    std::shared_ptr<DownloadBatch> batch;

    {
        const std::scoped_lock scope (mutex);
        // Both flags are set before the batch is cancelled; otherwise the worker could see its
        // downloads end and begin another run.
        previewRerun = false;
        previewsCancelled = true;
        batch = previewBatch;
    }

    // Cancelling and joining happen without the lock, because the worker needs it to release its
    // batch and to end its run.
    if (batch != nullptr)
        batch->cancelAll();

    joinUnlessCurrent (previewThread);

    const std::scoped_lock scope (mutex);

    if (previewBatch == batch)
        previewBatch.reset();
}

void SoundbankDownloadCoordinator::cancelBatches()
{
    // The copied pointers keep each batch alive while it is cancelled, even if its job removes it
    // from the map meanwhile, and let the lock go before the cancelling starts.
    std::vector<std::shared_ptr<DownloadBatch>> running;

    {
        const std::scoped_lock scope (mutex);

        for (const auto& entry : batches)
            running.push_back (entry.second);
    }

    for (const auto& batch : running)
        batch->cancelAll();
}

void SoundbankDownloadCoordinator::cancelSinglePreviews()
{
    std::shared_ptr<DownloadBatch> batch;

    {
        const std::scoped_lock scope (mutex);
        batch = singlePreviewBatch;
    }

    if (batch == nullptr)
        return;

    batch->cancelAll();
    // Waiting for the cancelled downloads makes sure that none of them is still under way when the
    // batch is released.
    batch->waitForAll();

    const std::scoped_lock scope (mutex);

    if (singlePreviewBatch == batch)
        singlePreviewBatch.reset();
}
} // namespace zq::VQAPI
