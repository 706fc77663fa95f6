#pragma once

#include "SoundbankArchiveExtractor.h"
#include "SoundbankDownloadTypes.h"
#include "SoundbankInventory.h"

#include <zq/utils/Broadcaster.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zq::Features::Download
{
class DownloadBatch;
class DownloadManager;
class DownloadOperation;
} // namespace zq::Features::Download

namespace zq::VQAPI
{
class ApiClient;

/**
    The shared library's sound-bank downloader. It keeps a copy of the platform's sound-bank
    inventory in a root folder that its caller chooses, downloads the preview of every current
    sound bank, and brings one sound bank's content (its document, archive and samples) into its
    folder per queued job, on job workers of its own.

    Root folder layout: soundbanks.json and soundbanks.etag (the inventory and its entity tag),
    then one folder per sound bank named by its slug, holding {slug}.json (its document),
    {slug}.m4a (its preview), what its archive held and its samples. Slugs and file names from
    the service are used only when they are single plain names (see SoundbankPaths).

    It reports as broadcasts of SoundbankDownloadHint (payload SoundbankDownloadNotificationData)
    at priority Asynchronous to weakly held listeners.

    Threads: every public operation may be called from any thread. The inventory, preview and
    reset work runs on threads of its own, jobs on the job workers, downloads on the download
    manager's workers; the reset's and the single preview's callbacks run on the message thread.
    The one lock is held only briefly, never across downloads, waits, file work or broadcasts.
*/
class SoundbankDownloadCoordinator : public zq::Utils::Broadcaster<SoundbankDownloadHint>
{
public:
    /** Result codes of a job. */
    enum JobResult : int
    {
        Complete = 0, ///< the sound bank is complete
        Missing = 404, ///< the document, an address, a download or a downloaded file is missing or bad
        ExtractionFailed = 124, ///< extracting the archive failed
        DownloadCancelled = -1 ///< a download was cancelled
    };

    /** Uses the client for the inventory and the manager for every download; starts the job workers. */
    SoundbankDownloadCoordinator (ApiClient& client, Features::Download::DownloadManager& manager, int numJobWorkers = 2);

    /** Drops the waiting jobs, cancels every download and joins every thread. */
    ~SoundbankDownloadCoordinator() override;

    //==============================================================================
    /** Deletes the root folder, makes it again and downloads the inventory; onDone (message thread) gets the outcome. */
    void ResetSoundbanksAsync (juce::File folder, std::function<void (bool)> onDone);

    /** Downloads one sound bank's preview; onDone (message thread) gets whether the file is there. */
    void DownloadSoundbankPreviewAsync (juce::File folder, juce::String slug, std::function<void (bool)> onDone);

    /** Starts the inventory download and waits for it; returns its status. */
    int DownloadInventory (const juce::File& folder);

    /** Starts the inventory thread unless one runs or the coordinator stops. */
    void StartInventoryDownload (const juce::File& folder);

    /** Waits until no inventory download runs (the message thread keeps dispatching) and returns its status. */
    int WaitForInventoryDownload();

    /** True while an inventory download runs. */
    [[nodiscard]] bool IsInventoryDownloading() const;

    /** The cached inventory, loaded from the folder on first use. */
    std::shared_ptr<SoundbankInventory> GetInventory (const juce::File& folder);

    /** Starts a preview run over every current sound bank, or asks a running one to run again. */
    void DownloadPreviewsAsync (const juce::File& folder);

    /** Queues a job for the sound bank of this slug under the root folder; false for a slug that is no plain name. */
    bool QueueSoundbankDownload (const juce::File& folder, const juce::String& slug);

    /** Jobs being processed now. */
    [[nodiscard]] int getNumActiveJobs() const noexcept { return activeJobs.load(); }

    /** Jobs waiting in the queue. */
    [[nodiscard]] int getNumQueuedJobs() const;

    /** True while a preview run goes on. */
    [[nodiscard]] bool isPreviewRunning() const;

    /** The bound of the bytes one archive may bring when extracted. */
    void setMaxExtractedBytes (juce::int64 bytes) noexcept { maxExtractedBytes.store (bytes); }

    /** One sound bank's job (runs on the calling thread); returns its result code. */
    int runArchiveJob (const juce::String& slug, const juce::File& folder);

private:
    using DownloadBatch = Features::Download::DownloadBatch;
    using DownloadOperation = Features::Download::DownloadOperation;

    void loadInventory (const juce::File& folder);
    static juce::File getInventoryFile (const juce::File& folder);
    void inventoryWorker (juce::File folder);

    void previewWorker (juce::File folder);
    void downloadPreviews (const juce::File& folder);
    bool getPreviewDownload (const juce::File& folder, const juce::String& slug, const juce::var& document, FileDownload& item);
    static juce::var getPreviewUrl (const juce::var& value);

    static juce::var loadSoundbanksJson (const juce::File& folder);
    static juce::var findSoundbankEntry (const juce::var& document, const juce::String& slug);

    void jobWorker();
    bool waitForJob (SoundbankJob& job);

    void cancelPreviews();
    void cancelBatches();
    void cancelSinglePreviews();

    // The job's own steps (SoundbankDownloadCoordinatorJobs.cpp).
    juce::File writeDeprecatedSoundbankJson (const juce::File& root, const juce::String& slug);
    void setBatch (const juce::String& slug, std::shared_ptr<DownloadBatch> batch);
    void removeBatch (const juce::String& slug);
    void trackOperationProgress (const juce::String& slug, DownloadOperation& operation, const juce::String& file, float offset, float scale);
    void trackBatchProgress (const juce::String& slug, DownloadBatch& batch, float offset, float scale);
    void notifyProgress (const juce::String& slug, const juce::String& file, float progress);
    int notifyFinished (const juce::String& slug, int code);
    static SoundbankDownloadNotificationData makeNotificationData (const juce::String& slug, const juce::String& file, float progress, int result);
    int runSamples (const juce::String& slug, const juce::File& folder, const juce::File& document, float offset, float scale);

    ApiClient* apiClient = nullptr;
    Features::Download::DownloadManager* downloadManager = nullptr;
    mutable std::mutex mutex;
    std::shared_ptr<SoundbankInventory> inventory;
    std::thread inventoryThread;
    bool inventoryDownloading = false;
    int inventoryStatus = 0;
    std::condition_variable inventoryDone;
    std::atomic<juce::int64> maxExtractedBytes { SoundbankArchiveExtractor::defaultMaxExtractedBytes };
    std::map<juce::String, std::shared_ptr<DownloadBatch>> batches;
    std::shared_ptr<DownloadBatch> previewBatch;
    std::thread previewThread;
    bool previewRunning = false;
    bool previewRerun = false;
    bool previewsCancelled = false;
    std::shared_ptr<DownloadBatch> singlePreviewBatch;
    std::thread resetThread;
    std::mutex resetStartMutex; // serialises the starts of reset threads
    std::deque<SoundbankJob> jobs;
    std::condition_variable jobAvailable;
    std::vector<std::thread> workers;
    std::atomic<int> activeJobs { 0 };
    bool stopping = false;

    JUCE_DECLARE_NON_COPYABLE (SoundbankDownloadCoordinator)
};
} // namespace zq::VQAPI
