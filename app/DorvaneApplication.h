#pragma once

#include <analytics/AnalyticsConfig.h>
#include <analytics/KPXAnalyticsController.h>
#include <app/BuildModel.h>
#include <platform/QuitSignals.h>
#include <platform/SpawnedProcess.h>
#include <zq/features/account/SignInManager.h>
#include <zq/features/download/DownloadManager.h>
#include <zq/features/update/UpdateManager.h>
#include <zq/view/presentation/KPXLookAndFeel.h>
#include <zq/vqapi/ApiClient.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KPXSettings;
class MainComponent;
class MainWindow;

namespace zq::Features::Account
{
class SignInManager;
}

/**
    Dorvane's one application object: it makes sure only one instance runs, builds every
    long-lived object in a fixed order, runs the application's timers, tells the views when the
    build list changes, asks before quitting while a download runs and takes everything down
    again in a fixed order.

    Threads: everything here runs on the message thread unless a member says otherwise; worker
    threads reach it only through posted calls.
*/
class DorvaneApplication : public juce::JUCEApplication, public zq::VQAPI::ApiClient::IVQAPILoginStateListener, public zq::Features::UpdateManager::UpdateManagerListener, public juce::MultiTimer
{
public:
    using ClientId = zq::Features::UpdateManager::ClientId;
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;

    /** A download waiting behind the running one. */
    struct QueuedDownload
    {
        BuildInfo build;
        juce::File target;
    };

    /** The views that follow the build list (the main component is one). */
    class AppListener
    {
    public:
        virtual ~AppListener() = default;

        /** The product's filtered build list, sent synchronously by updateModel. */
        virtual void onModelUpdated (const ClientId& product, const std::vector<zq::Features::UpdateManager::BuildInfo>& builds) = 0;

        /** Every 5000 ms: the rows recompute their status and buttons. */
        virtual void onPeriodicRefresh() = 0;
    };

    /** Ids of the application's timers; each runs every 5000 ms. */
    enum TimerId
    {
        InternetPollTimer = 0,
        RefreshTimer = 1,
        InstallPollTimerBase = 2
    };

    static constexpr int timerIntervalMs = 5000;

    DorvaneApplication();
    ~DorvaneApplication() override;

    //==============================================================================
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLineText) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLineText) override;
    void systemRequestedQuit() override;

    void timerCallback (int timerId) override;

    //==============================================================================
    // The web-API client's login-state callbacks, on the message thread
    // (DorvaneApplicationSignIn.cpp).
    void OnSignInRequired (int requestId) override;
    void OnSignedIn (const std::string& userName, const std::string& userId) override;
    void OnRefreshTokenReceived (const std::string& refreshToken) override;
    void OnAccessTokenRefreshed (const std::string& accessToken) override;
    void OnSignedOut() override;
    void OnAuthCompletionStatus (int status, int requestId) override;

    //==============================================================================
    // The update manager's callbacks: acceptUpdateItem on its check thread, the others on the
    // message thread. updateCheckCompleted belongs to the update-check sequence
    // (DorvaneApplicationUpdateChecks.cpp); the rest to the self-update and expiry handling
    // (DorvaneApplicationDownloads.cpp).
    bool acceptUpdateItem (zq::Features::UpdateManager::DownloadableItemData& item, bool interactive) override;
    bool isBuildExpired (int gracePeriodDays) override;
    bool checkBuildExpired() override;
    void latestBuildFound (const BuildInfo& build, bool updateAvailable, bool interactive) override;
    void updateCheckCompleted (ClientId product, const std::vector<BuildInfo>& builds) override;

    //==============================================================================
    /** The running application, or null when there is none or it is of another class. */
    static DorvaneApplication* getInstance();

    /** The creation function handed to the framework. */
    static juce::JUCEApplicationBase* createApplication();

    /** The main window's content component; null when there is no window or content. */
    MainComponent* getMainComponent() const;

    void addAppListener (AppListener* listener);
    void removeAppListener (AppListener* listener);

    /** The setting "WindowState": the main window's saved position, size and state. */
    static juce::String getSavedWindowState();

    /** Stores the main window's state under "WindowState", when the window exists. */
    void saveWindowState();

    //==============================================================================
    /** Reads the command line's options (a dash or slash, a key, then "=" or a blank and a value). */
    void parseCommandLine (const juce::String& text);

    /** True when an option's key equals the key, letter case ignored. */
    bool hasCommandLineOption (const std::string& key) const;

    /** The value of the first option, in key order, whose key equals the key (case ignored). */
    std::string getCommandLineOption (const std::string& key) const;

    /** The product's long or short display name; empty for ids without one. */
    static juce::String getProductName (ClientId id, bool shortForm);

    /** The product's code ("QLBO100", "ORVX100", "LUMX100", "KPX100"); empty for other ids. */
    static juce::String getProductCode (ClientId id);

    /** The product with that exact code, or ClientId::None. */
    static ClientId getClientIdForProductCode (const juce::String& code);

    /** Switches the product whose builds the window shows. */
    void setClientId (ClientId id);

    //==============================================================================
    // The update-check sequence, the build filters and the internet and sign-in gates
    // (DorvaneApplicationUpdateChecks.cpp).

    /** Asks for an update-check sequence; any thread. A forced check shows the busy overlay. */
    void requestUpdateChecks (bool force);

    /** Empties the build model and asks for a forced sequence (the title's "Check for Updates"). */
    void checkForUpdates();

    /** Sends the product's filtered build list to the views once the model is ready. */
    void updateModel (const ClientId& product);

    /** The internet gate: false (and the offline handling started) when the probe fails. */
    bool doInternetCheck();

    /** The sign-in gate; any thread. */
    bool checkSignInState();

    /** The build filters: each sets its flag and rebuilds the list (the two with update only when asked). */
    void setShowAddOns (bool show);
    void setShowEarlyAccess (bool show, bool update);
    void setShowRollbacks (bool show, bool update);
    void setShowBeta (bool show);

    /** The newest version of the product in the model; empty when there is none. */
    juce::String getLatestVersion (ClientId product) const;

    /** The installed version of the product with that catalog key; empty when unknown. */
    std::string getInstalledVersion (const std::string& productKey) const;

    /** Whether the current product has beta, early-access or older builds in the model. */
    bool hasBetaBuilds() const;
    bool hasEarlyAccessBuilds() const;
    bool hasRollbackBuilds() const;

    //==============================================================================
    // Sign-in state (DorvaneApplicationSignIn.cpp).

    /** Starts the sign-in, as the sign-in dialog's and the sidebar's buttons do. */
    void requestSignIn();

    /** Signs the user out and shows the signed-out state. */
    void signOut();

    //==============================================================================
    // What the update-check sequence and the sign-in handling hand to the views, told as it
    // happens, for tests that watch the application without the views: each call to the main
    // component's status entry points, its product tabs, the message boxes and the picture
    // cache, as one line of text: "setLoginStatus 1 0 0", "box " + title + " | " + message, ...
    // Called on the message thread only, before the call reaches the views; empty by default.
    std::function<void (const juce::String&)> viewCallObserver;

    /** How many update-check workers are still running (they may outlive the application). */
    static int getRunningCheckWorkers();

    //==============================================================================
    // Downloads, installer runs, self-update, the profile picture and release notes
    // (DorvaneApplicationDownloads.cpp).

    /** Starts the download of the build's installer into the target. */
    void downloadInstaller (const BuildInfo& build, const juce::File& target);

    /** Starts the download when none runs, else queues it; the entry queued last starts first. */
    void queueDownload (BuildInfo build, juce::File target);

    /** True when a queued entry has the same target (full path, letter case ignored). */
    bool isDownloadQueued (const juce::File& target) const;

    /** Cancels the running download. */
    void cancelDownload();

    /** Runs the installer and starts watching the product's installed version. */
    void installBuild (const juce::File& installer, VersionStatus status, const BuildInfo& build);

    /** Starts the installer; true when its process runs. */
    bool runInstaller (const juce::File& installer, ClientId product);

    /** The folder installers are downloaded to. */
    static juce::File getDownloadsFolder();

    /** The end of a download: reports it, runs a finished self-update and starts the next queued one. */
    void onDownloadFinished (const BuildInfo& build, const juce::File& target, const zq::Features::Download::DownloadResult& result);

    /** After the delay, asks the application to quit (a running download still asks first). */
    static void exitApp (int delayMs);

    /** Where the installer of selfUpdateBuild is downloaded. */
    juce::File getSelfUpdateInstallerFile() const;

    /** One installed-version poll of the product; a changed status stops its poll and refreshes the views. */
    void checkInstalledStatus (ClientId product);

    /** Start and stop the product's installed-version poll (timer InstallPollTimerBase + id). */
    void startInstallPollTimer (ClientId product);
    void stopInstallPollTimer (ClientId product);

    /** Opens the build's release notes in the browser. */
    void showReleaseNotes (const BuildInfo& build);

    //==============================================================================
    // Self-update and build expiry (DorvaneApplicationSelfUpdate.cpp).

    /** Offers this program's newer build, or says there is none when the user asked. */
    void showSelfUpdatePrompt (const BuildInfo& build, bool updateAvailable, bool interactive);

    /** The "Update Required" dialog, once per run (again after a failed update attempt). */
    void handleBuildExpired();

    /** Bit value 16 of the setting "VersionData". */
    bool readBuildExpiredFlag() const;

    /** Sets buildExpired and stores it in "VersionData". */
    void storeBuildExpiredFlag (bool expired);

    //==============================================================================
    // The profile picture cache (DorvaneApplicationProfileImage.cpp).

    /** Refreshes the cached picture of the user who just signed in (placeholder first). */
    void tryCacheProfileImageForUser (std::string userName);

    /** Has the sidebar reload the cached picture; any thread. */
    void updateUserProfileImage();

    /** The cached picture, or the placeholder; null without settings. */
    juce::Image loadCachedProfileImage() const;

    /** The placeholder picture (200 by 200); any thread. */
    static juce::Image createProfilePlaceholderImage();

    /** "ProfileImage.png" in the signed-in user's images folder; empty without settings or user. */
    juce::File getProfileImageFile() const;

    //==============================================================================
    // Test seams of the downloads and installs. When set, each takes the place of one step that
    // a test cannot take part in: the views' download reports go to the observer as well, and
    // the confirmed quit goes to the handler instead of the framework's message loop.
    std::function<void (const BuildInfo&, int phase, float fraction, bool failed)> downloadProgressObserver;
    std::function<void()> quitOverride;

    //==============================================================================
    /**
        Asks a question in an asynchronous modal dialog over the component: the message above one,
        two or three buttons with the captions given (the second and third only when not empty).
        The handler is called on the message thread with the button bar's kind of the button
        clicked: okKind, custom1Kind or custom2Kind for the first, second or third button, and 0
        when the dialog is closed otherwise.
    */
    static void showChoiceDialog (juce::Component* near, std::function<void (int)> onResult, const juce::String& title, const juce::String& message, const juce::String& first, const juce::String& second, const juce::String& third);

    //==============================================================================
    /** The analytics configuration of this program and machine, in the order the trackers use. */
    static AnalyticsConfig createAnalyticsConfig (const juce::String& userId);

    //==============================================================================
    // State that the other parts of the application shell read and write.
    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<zq::Features::Account::SignInManager> signInManager; ///< made on the first sign-in request
    bool expiryDialogShown = false;
    KPXSettings* settings = nullptr;
    ClientId currentProduct = ClientId::Orvix;
    bool showAddOns = true;
    bool showEarlyAccess = false;
    bool showRollbacks = false;
    bool showBeta = false;
    bool modelReady = false;
    juce::String commandLine;
    std::map<std::string, std::string> commandLineOptions;
    std::map<ClientId, bool> productCheckMap { { ClientId::Orvix, false }, { ClientId::Lumo, false } };
    bool updateSequenceRunning = false;
    bool updateRequestPending = false;
    bool pendingRequestForced = false;
    BuildModel buildModel;
    juce::ListenerList<AppListener> appListeners;
    bool internetAvailable = true;
    std::atomic<bool> signedIn { false };
    bool buildExpired = false;
    bool selfUpdatePromptShown = false;
    std::unique_ptr<zq::Features::Download::DownloadManager> downloadManager;
    std::deque<QueuedDownload> downloadQueue;
    std::shared_ptr<zq::Features::Download::DownloadOperation> currentDownload;
    BuildInfo currentDownloadBuild;
    BuildInfo selfUpdateBuild;
    juce::File selfUpdateInstallerFile;
    std::vector<ClientId> productTabCandidates;
    AnalyticsConfig analyticsConfig;

    /** The analytics session: made at the end of start-up, ended first in shutdown. */
    std::unique_ptr<KPXAnalyticsController> analytics;

private:
    //==============================================================================
    // Private steps of the update-check sequence and the sign-in state handling.

    /**
        What the detached workers hold of the application: the pointer, cleared first thing
        in the destructor. A worker uses the application only while it holds the lock with the
        pointer set, and posted calls do nothing once it is cleared, so nothing reaches a
        destroyed application. Long waits (network requests) happen without the lock.
    */
    struct WorkerGuard
    {
        explicit WorkerGuard (DorvaneApplication* app) :
            application (app)
        {}

        std::mutex mutex;
        DorvaneApplication* application;
    };

    /** What the sign-in gate found, read from the web-API client alone (any thread). */
    struct SignInState
    {
        bool signedIn = false;
        bool sessionExpired = false;
    };

    void startUpdateCheck (ClientId product, bool force);
    void endUpdateSequence();
    void onUpdateChecksComplete (ClientId product);
    void onInternetLost();
    void onInternetRestored();

    /** A tick of InternetPollTimer: probes again while offline. */
    void pollInternetConnection();

    static bool isValidBuild (const BuildInfo& build);
    static SignInState readSignInState();
    void applySignInState (const SignInState& state);
    static void runUpdateCheckWorker (std::shared_ptr<WorkerGuard> guard, ClientId product, bool force);

    /** Runs the call on the message thread later, unless the application is gone by then. */
    void postToMessageThread (std::function<void (DorvaneApplication&)> call);

    /** Tells viewCallObserver, when set (message thread). */
    void tellObserver (const juce::String& record) const;

    /** Hands something to the main component now (message thread), telling the observer first. */
    void callViews (const juce::String& record, const std::function<void (MainComponent&)>& call);

    /** The same, posted to the message thread (any thread). */
    void postToViews (const juce::String& record, std::function<void (MainComponent&)> call);

    /** Posts the framework's modal box with an OK button and no icon over the main component. */
    void postMessageBox (const juce::String& title, const juce::String& message);

    /** Clears the workers' pointer to this application (the destructor's first step). */
    void endWorkerLifetime();

    std::shared_ptr<WorkerGuard> workerGuard = std::make_shared<WorkerGuard> (this);

    /** A sign-in reported while offline: its picture is cached once the connection returns. */
    bool signInFollowUpPending = false;
    std::string signInFollowUpUser;

    //==============================================================================
    // Private steps of downloads, installs, self-update, the picture and release notes.

    /** The download gate: the internet check, then the sign-in check. */
    bool passesDownloadGate();

    /** How startDownload ended. */
    enum class DownloadStart
    {
        started,
        gateClosed, ///< offline or signed out: nothing was reported
        refused ///< no secure address or no file name: reported to the row as failed
    };

    /** downloadInstaller's work. */
    DownloadStart startDownload (const BuildInfo& build, const juce::File& target);

    /** Starts the front queued downloads until one starts; the others are reported failed. */
    void startNextQueuedDownload();

    /** Hands a download report to the main component and the observer. */
    void reportDownloadProgress (const BuildInfo& build, int phase, float fraction, bool failed);

    /** runInstaller's work; expectedSize is the size the versions document states (0: none). */
    bool startInstallerProcess (const juce::File& installer, ClientId product, juce::int64 expectedSize);

    /** True for a file downloaded complete in this run, or one whose size is the stated size. */
    bool isTrustedInstaller (const juce::File& installer, juce::int64 expectedSize) const;

    /** The self-update installer is present and may be run. */
    bool isSelfUpdateInstallerPresent() const;

    /** An attempt to update an expired build failed: the "Update Required" dialog again. */
    void selfUpdateAttemptFailed();

    /** Opens a release-notes address (the launcher, or the test seam). */
    void openReleaseNotesAddress (const juce::String& address);

    /** The process of the last installer started; the installer itself runs on when it goes. */
    std::unique_ptr<platform::SpawnedProcess> installerProcess;

    /** Installers downloaded complete in this run: full path and size. */
    std::map<juce::String, juce::int64> downloadedInstallers;

    /** The user chose "Download" in the "Update Required" dialog before the newer build was known. */
    bool selfUpdateDownloadWanted = false;

    /** SIGTERM and SIGHUP as quit requests, from the start of start-up to the end. */
    std::unique_ptr<platform::QuitSignals> quitSignals;

    /** Posted calls and workers hold a weak copy: once the application is gone they do nothing. */
    std::shared_ptr<DorvaneApplication*> lifetimeToken = std::make_shared<DorvaneApplication*> (this);

    //==============================================================================
    void initialiseAnalytics();

    /** Cancels the current download, if there is one, and lets go of it. */
    void dropCurrentDownload();
    ClientId readStartProduct() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvaneApplication)
};
