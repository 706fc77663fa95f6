#pragma once

#include "BuildInfo.h"
#include "CatalogTypes.h"
#include "DownloadableItemData.h"
#include "Result.h"
#include "VersionsDocument.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zq::Settings
{
class AppSettings;
}

namespace zq::Features::Download
{
class DownloadManager;
class DownloadOperation;
struct DownloadResult;
} // namespace zq::Features::Download

namespace zq::Features
{
/**
    The process-wide client of the versions web API.

    One update check covers one product: on a thread of its own it fetches the versions document
    (GET <base>/versions/release, or /versions/test with test endpoints, with the one extra
    header "x-api-key"), reads the product's expiration policy, offers each item of the product to
    the listeners (acceptUpdateItem, on the check thread), turns every accepted item into a
    BuildInfo and then, on the message thread, tells the listeners about the newest builds
    (latestBuildFound) and hands them the list (updateCheckCompleted). One check runs at a time.

    Threads: any thread may start a check or read the results; the getters hand out copies taken
    under a lock. Listener calls are made with the listener lock held for reading; add and remove
    listeners from any thread.
*/
class UpdateManager : private juce::WebInputStream::Listener, public std::enable_shared_from_this<UpdateManager>
{
public:
    using ClientId = Update::ClientId;
    using Channel = Update::Channel;
    using UpdateStatus = Update::UpdateStatus;
    using BuildInfo = Update::BuildInfo;
    using DownloadableItemData = Update::DownloadableItemData;

    /** Hears of the checks; see the class description for the threads of each call. */
    class UpdateManagerListener
    {
    public:
        virtual ~UpdateManagerListener() = default;

        /** Check thread: false drops the item; the listener may fill its installedVersion. */
        virtual bool acceptUpdateItem (DownloadableItemData& item, bool interactive) = 0;

        /** Message thread: true makes a check deliver its builds even before its notBefore time. */
        virtual bool isBuildExpired (int gracePeriodDays) = 0;

        /** The listener's own expiry test; never called by the manager. */
        virtual bool checkBuildExpired() = 0;

        /** Message thread: one build of the check, or the build that stands for no update. */
        virtual void latestBuildFound (const BuildInfo& build, bool updateAvailable, bool interactive) = 0;

        /** Message thread: the check is over. */
        virtual void updateCheckCompleted (ClientId product, const std::vector<BuildInfo>& builds) = 0;
    };

    //==============================================================================
    /** The manager of the process, created on the first call (message thread, at start-up). */
    [[nodiscard]] static UpdateManager* getInstance();

    /** Stops the manager and lets it go; a later getInstance makes a new one. */
    static void deleteInstance();

    ~UpdateManager() override;

    /** Registers a listener (once). */
    void addListener (UpdateManagerListener* listener);

    /** Removes a listener; a call in progress on another thread finishes first. */
    void removeListener (UpdateManagerListener* listener);

    //==============================================================================
    /**
        Starts a check of one product. notBefore (seconds since 1970): before then a
        non-interactive check without an expired build reports no update. interactive: the user
        asked; failures show their alerts. Busy while a check runs or the manager stops.
    */
    [[nodiscard]] zq::Result CheckForUpdate (ClientId product, long long notBefore, bool interactive);

    /** Ends the manager's work for good: cancels the request in flight and joins the check thread. */
    void stop();

    /** Takes the versions API's base address and key from the settings. */
    void configure (const zq::Settings::AppSettings& settings);

    /** Whether the versions request asks for the test document. */
    void setUseTestEndpoints (bool useTest);

    /** Attaches the download manager (not owned; null detaches it). */
    void setDownloadManager (Download::DownloadManager* manager);

    /** The attached download manager, or null. */
    [[nodiscard]] Download::DownloadManager* getDownloadManager() const;

    //==============================================================================
    /** The product of the last check. */
    [[nodiscard]] ClientId getCurrentClientId() const;

    /** A copy of the builds of the last check, in item order. */
    [[nodiscard]] std::vector<BuildInfo> getBuilds() const;

    /** The product's lowest supported version from the last check. */
    [[nodiscard]] juce::String getMinSupportedVersion() const;

    /** The product's terminal versions from the last check. */
    [[nodiscard]] juce::StringArray getTerminalVersions() const;

    /** The product's grace period in days from the last check (7 unless the document says). */
    [[nodiscard]] int getGracePeriod() const;

    /** The version of the product's newest production entry in the last check. */
    [[nodiscard]] juce::String getLatestProductionVersion() const;

    /** True from CheckForUpdate's Ok until the check's last listener call. */
    [[nodiscard]] bool isCheckRunning() const noexcept { return checkRunning.load(); }

    /** The last check found a production, beta or early-access build with an update. */
    [[nodiscard]] bool isUpdateAvailable() const noexcept { return updateAvailable.load(); }

    /** The download address of a build of the last check; empty outside the list. */
    [[nodiscard]] juce::URL getDownloadUrl (unsigned index) const;

    /** Where the manager's own download of that build goes; an empty file without a usable address. */
    [[nodiscard]] juce::File getDownloadFile (unsigned index) const;

    //==============================================================================
    /** The versions document, or void when there is no usable one (alerts when showAlerts). */
    [[nodiscard]] juce::var getVersionsJson (bool showAlerts);

    /** Whether an answer is usable; posts "Update Check Error" when not and showAlerts. */
    [[nodiscard]] bool validateUpdateResponse (const juce::var& answer, int httpStatus, bool showAlerts) const;

    /** The address of the document the next request asks for. */
    [[nodiscard]] juce::URL getVersionsAddress() const;

    /** The id of a product key; None for an unknown key. */
    [[nodiscard]] static ClientId clientIdFromKey (const juce::String& key) { return Update::clientIdFromKey (key); }

    /** The product key of an id; empty for ids without one. */
    [[nodiscard]] static juce::String keyFromClientId (ClientId id) { return Update::keyFromClientId (id); }

    /** The installed version of a product from its installed-version file; empty when none. */
    [[nodiscard]] static juce::String getInstalledProductVersion (ClientId product);

    //==============================================================================
    /** The state of a build on the manager's own download path (BuildInfo::downloadState). */
    enum DownloadState : int
    {
        None = 0, ///< the record was made
        Queued = 1, ///< waits in the manager's item queue
        Downloading = 2, ///< DownloadFile started its download
        Downloaded = 3, ///< the download succeeded
        Installing = 4, ///< its installer was started and runs
        Failed = 5, ///< the download failed, or no download manager is attached
        Cancelled = 6 ///< the download was cancelled
    };

    /**
        Fills the record from the build of the product whose "version" is exactly that text, from
        a fresh versions request (no alerts); false when there is none. Blocks the caller for the
        request; leaves the results of the last check alone.
    */
    bool findBuildInfo (ClientId product, const juce::String& version, BuildInfo& record);

    /** The address of the versions document (test or release, as set). */
    [[nodiscard]] juce::URL getVersionsUrl() const;

    /**
        Message thread: downloads a build of the last check into its download file (secure
        addresses only, http only from this machine), or queues it behind the manager's own
        running download (Busy).
    */
    zq::Result DownloadFile (unsigned index);

    /** Message thread: puts a build in the manager's item queue. */
    zq::Result queueItemDownload (unsigned index);

    /** Message thread: takes the front of the item queue and downloads it. */
    zq::Result downloadFrontQueued();

    /**
        Message thread: starts the build's installer silently, once the manager's running download
        has ended (at once when none runs); onLaunched follows a start that runs.
    */
    void LaunchInstaller (unsigned index, std::function<void()> onLaunched);

    /**
        Message thread: starts the build's downloaded installer with "/SILENT" and "/AUTORUN". Only
        a file the manager downloaded complete, or one of the size the document states, is run;
        true when its process runs.
    */
    bool startInstaller (unsigned index);

    /** Sets the folder of the manager's own downloads (empty: the user's downloads folder + "Brindlex"). */
    void setDownloadFolder (const juce::File& folder);

    /** A copy of the item queue, front first. */
    [[nodiscard]] std::deque<unsigned> getItemDownloadQueue() const;

private:
    UpdateManager();

    bool postDataSendProgress (juce::WebInputStream& request, int bytesSent, int totalBytes) override;

    bool postCallback (std::function<void()> function);
    void postAlert (const juce::String& title, const juce::String& text) const;
    void runUpdateCheck (long long notBeforeTime, bool interactive, ClientId product);
    void finishUpdateCheck (bool interactive, long long notBeforeTime, ClientId product);
    void reportCheckFailure (bool interactive, ClientId product);
    void notifyCheckFailure (bool interactive, ClientId product);
    bool getLatestBuildInfo (const juce::var& document, BuildInfo& build, bool showAlerts);

    std::mutex checkMutex;
    std::thread checkThread;
    std::atomic<bool> stopping { false };
    std::atomic<bool> cancelRequested { false };
    std::mutex requestMutex;
    std::shared_ptr<juce::WebInputStream> openRequest;
    std::atomic<bool> useTestEndpoints { false };
    std::atomic<bool> checkRunning { false };
    std::atomic<bool> updateAvailable { false };

    // The results of the current or last check: written by the check thread, read by
    // listeners and views on other threads.
    mutable std::mutex resultsMutex;
    std::vector<BuildInfo> builds;
    juce::String latestProductionVersion;
    Update::VersionsDocument::ExpirationPolicy expiration;
    ClientId currentClientId = ClientId::None;
    long long notBefore = 0;

    juce::ListenerList<UpdateManagerListener, juce::Array<UpdateManagerListener*, juce::DummyCriticalSection>> listeners;
    juce::ReadWriteLock listenersLock;

    mutable std::mutex configurationMutex;
    juce::String versionsBaseAddress;
    juce::String versionsApiKey;

    void downloadFileFinished (unsigned index, const Download::DownloadResult& result);
    void setDownloadState (unsigned index, int state);
    [[nodiscard]] int getDownloadState (unsigned index) const;
    [[nodiscard]] bool isOwnDownloadRunning() const;

    std::string downloadFolder;
    unsigned currentDownloadIndex = 1000;
    std::atomic<Download::DownloadManager*> downloadManager { nullptr };
    std::recursive_mutex versionsRequestMutex;

    // The manager's own download path: message thread only.
    std::deque<unsigned> itemDownloadQueue;
    std::shared_ptr<Download::DownloadOperation> currentDownloadOperation;
    std::vector<std::pair<unsigned, std::function<void()>>> pendingLaunches;

    UpdateManager (const UpdateManager&) = delete;
    UpdateManager& operator= (const UpdateManager&) = delete;
};
} // namespace zq::Features
