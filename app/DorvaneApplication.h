#pragma once

#include <analytics/AnalyticsConfig.h>
#include <analytics/KPXAnalyticsController.h>
#include <app/BuildModel.h>
#include <zq/features/account/SignInManager.h>
#include <zq/features/download/DownloadManager.h>
#include <zq/features/update/UpdateManager.h>
#include <zq/view/presentation/KPXLookAndFeel.h>
#include <zq/vqapi/ApiClient.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KPXSettings;
class MainComponent;
class MainWindow;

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

    /** The views that follow the build list (the main component is one). */
    class AppListener
    {
    public:
        virtual ~AppListener() = default;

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
    // The web-API client's login-state callbacks (message thread). The sign-in state handling
    // fills them in; until then a change of the sign-in state changes nothing here.
    void OnSignInRequired (int) override {}
    void OnSignedIn (const std::string&, const std::string&) override {}
    void OnRefreshTokenReceived (const std::string&) override {}
    void OnAccessTokenRefreshed (const std::string&) override {}
    void OnSignedOut() override {}
    void OnAuthCompletionStatus (int, int) override {}

    //==============================================================================
    // The update manager's callbacks: acceptUpdateItem on its check thread, the others on the
    // message thread. The update-check sequence and the expiry policy fill them in; until then
    // every item is accepted, the build counts as current and results change nothing here.
    bool acceptUpdateItem (zq::Features::UpdateManager::DownloadableItemData&, bool) override { return true; }
    bool isBuildExpired (int) override { return checkBuildExpired(); }
    bool checkBuildExpired() override { return false; }
    void latestBuildFound (const zq::Features::UpdateManager::BuildInfo&, bool, bool) override {}
    void updateCheckCompleted (ClientId, const std::vector<zq::Features::UpdateManager::BuildInfo>&) override {}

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
    /**
        Asks a question in an asynchronous modal dialog over the component: the message above one,
        two or three buttons with the captions given (the second and third only when not empty).
        The handler is called on the message thread with 1, 4 or 8 for the first, second or third
        button, and 0 when the dialog is closed otherwise.
    */
    static void showChoiceDialog (juce::Component* near, std::function<void (int)> onResult, const juce::String& title, const juce::String& message, const juce::String& first, const juce::String& second, const juce::String& third);

    //==============================================================================
    /** The analytics configuration of this program and machine, in the order the trackers use. */
    static AnalyticsConfig createAnalyticsConfig (const juce::String& userId);

    //==============================================================================
    // State that the other parts of the application shell read and write.
    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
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
    std::shared_ptr<zq::Features::Download::DownloadOperation> currentDownload;
    std::vector<ClientId> productTabCandidates;
    AnalyticsConfig analyticsConfig;

    /** The interactive sign-in: made on the first sign-in request, deleted in shutdown. */
    std::unique_ptr<zq::Features::Account::SignInManager> signInManager;

    /** The analytics session: made at the end of start-up, ended first in shutdown. */
    std::unique_ptr<KPXAnalyticsController> analytics;

private:
    void initialiseAnalytics();

    /** Cancels the current download, if there is one, and lets go of it. */
    void dropCurrentDownload();
    ClientId readStartProduct() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvaneApplication)
};
