#include "DorvaneApplication.h"

#include "KPXSettings.h"
#include "views/MainComponent.h"
#include "views/MainWindow.h"

#include <zq/utils/networking/Networking.h>

#include <algorithm>
#include <system_error>
#include <thread>

// The update-check sequence: this program's own product first, then the workstations of
// productCheckMap, each on a detached worker; the refiling of each product's builds; the tabs
// and the shown product at the end; the shown list (updateModel); the build filters; and the
// two gates every check, download and sign-in passes (doInternetCheck, checkSignInState).

namespace
{
using ClientId = DorvaneApplication::ClientId;
using Channel = zq::Features::UpdateManager::Channel;

std::atomic<int> runningCheckWorkers { 0 };

/** Counts a worker from its start to its end, however it ends. */
struct RunningCheckWorker
{
    RunningCheckWorker() { ++runningCheckWorkers; }
    ~RunningCheckWorker() { --runningCheckWorkers; }
};

bool isBrowsableProduct (ClientId product)
{
    return product == ClientId::Qlb || product == ClientId::Orvix || product == ClientId::Lumo;
}

juce::String flag (bool value)
{
    return value ? "1" : "0";
}
} // namespace

//==============================================================================
int DorvaneApplication::getRunningCheckWorkers()
{
    return runningCheckWorkers.load();
}

void DorvaneApplication::endWorkerLifetime()
{
    // Waits for a worker that is using the application at this moment (never for a network
    // request: workers wait for those without the lock).
    const std::scoped_lock lock (workerGuard->mutex);
    workerGuard->application = nullptr;
}

void DorvaneApplication::postToMessageThread (std::function<void (DorvaneApplication&)> call)
{
    juce::MessageManager::callAsync ([guard = workerGuard, call = std::move (call)] {
        // The application is destroyed on the message thread, so it cannot go while this runs.
        if (auto* app = guard->application)
            call (*app);
    });
}

void DorvaneApplication::tellObserver (const juce::String& record) const
{
    if (viewCallObserver)
        viewCallObserver (record);
}

void DorvaneApplication::callViews (const juce::String& record, const std::function<void (MainComponent&)>& call)
{
    tellObserver (record);

    if (auto* mainComponent = getMainComponent())
        call (*mainComponent);
}

void DorvaneApplication::postToViews (const juce::String& record, std::function<void (MainComponent&)> call)
{
    postToMessageThread ([record, call = std::move (call)] (DorvaneApplication& app) { app.callViews (record, call); });
}

void DorvaneApplication::postMessageBox (const juce::String& title, const juce::String& message)
{
    postToMessageThread ([title, message] (DorvaneApplication& app) {
        app.tellObserver ("box " + title + " | " + message);

        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::NoIcon)
                                 .withTitle (title)
                                 .withMessage (message)
                                 .withButton ("OK")
                                 .withAssociatedComponent (app.getMainComponent());

        juce::NativeMessageBox::showAsync (options, nullptr);
    });
}

//==============================================================================
void DorvaneApplication::requestUpdateChecks (bool force)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        postToMessageThread ([force] (DorvaneApplication& app) { app.requestUpdateChecks (force); });
        return;
    }

    if (updateSequenceRunning)
    {
        updateRequestPending = true;
        pendingRequestForced = pendingRequestForced || force;
        return;
    }

    updateSequenceRunning = true;

    for (auto& entry : productCheckMap)
        entry.second = false;

    startUpdateCheck (ClientId::Dorvane, force);
}

void DorvaneApplication::checkForUpdates()
{
    buildModel.clear();
    requestUpdateChecks (true);
}

void DorvaneApplication::endUpdateSequence()
{
    updateSequenceRunning = false;

    if (updateRequestPending)
    {
        const auto force = pendingRequestForced;
        updateRequestPending = false;
        pendingRequestForced = false;
        requestUpdateChecks (force);
    }
}

void DorvaneApplication::startUpdateCheck (ClientId product, bool force)
{
    if (product == ClientId::Dorvane)
        selfUpdatePromptShown = false;

    if (! doInternetCheck())
    {
        endUpdateSequence();
        return;
    }

    // Detached: a worker may wait for the network while the program quits. It reaches the
    // application only through the guard (see WorkerGuard).
    try
    {
        std::thread (runUpdateCheckWorker, workerGuard, product, force).detach();
    }
    catch (const std::system_error&)
    {
        // No thread for the check: it ends as a refused check does.
        callViews ("showActivitySpinner 0 ", [] (MainComponent& views) { views.showActivitySpinner (false, {}); });
        endUpdateSequence();
    }
}

void DorvaneApplication::runUpdateCheckWorker (std::shared_ptr<WorkerGuard> guard, ClientId product, bool force)
{
    const RunningCheckWorker counted;

    // The sign-in gate's requests run without the application.
    const auto state = readSignInState();

    std::shared_ptr<zq::Features::UpdateManager> updateManager;
    auto useTestEndpoints = false;

    {
        const std::scoped_lock lock (guard->mutex);
        auto* app = guard->application;

        if (app == nullptr)
            return;

        app->applySignInState (state);

        if (! state.signedIn)
        {
            app->postToMessageThread ([] (DorvaneApplication& a) { a.endUpdateSequence(); });
            return;
        }

        // The manager is deleted by the application's destructor, which cannot run while the
        // lock is held; the shared reference keeps it for the call below (a stopped manager
        // answers Busy).
        if (auto* manager = zq::Features::UpdateManager::getInstance())
            updateManager = manager->shared_from_this();

        if (app->settings != nullptr)
            useTestEndpoints = app->settings->getUseTestEndpoints() != 0;

        if (updateManager != nullptr && force)
        {
            const auto text = "Checking " + getProductName (product, false) + " Updates...";
            app->postToViews ("showActivitySpinner 1 " + text, [text] (MainComponent& views) { views.showActivitySpinner (true, text); });
        }
    }

    auto result = zq::Result::NotReady;

    if (updateManager != nullptr)
    {
        updateManager->setUseTestEndpoints (useTestEndpoints);
        result = updateManager->CheckForUpdate (product, juce::Time::currentTimeMillis() / 1000, force);
    }

    // Ok: the update manager reports through the listener slots.
    if (result == zq::Result::Ok)
        return;

    const std::scoped_lock lock (guard->mutex);

    if (auto* app = guard->application)
    {
        app->postToMessageThread ([] (DorvaneApplication& a) {
            a.callViews ("showActivitySpinner 0 ", [] (MainComponent& views) { views.showActivitySpinner (false, {}); });
            a.endUpdateSequence();
        });
    }
}

bool DorvaneApplication::isValidBuild (const BuildInfo& build)
{
    return build.updateStatus != zq::Features::UpdateManager::UpdateStatus::Invalid
           && build.displayVersion.isNotEmpty()
           && build.channel != Channel::Unknown;
}

void DorvaneApplication::updateCheckCompleted (ClientId product, const std::vector<BuildInfo>& builds)
{
    const auto anyValid = std::any_of (builds.begin(), builds.end(), isValidBuild);

    // A check without a valid build leaves the product with the builds of its last good one.
    if (anyValid && isBrowsableProduct (product))
        buildModel.clearProduct (product);

    for (const auto& build : builds)
    {
        if (! isValidBuild (build))
            continue;

        if (build.channel == Channel::AddOns && build.addOnKey == "demoProjects")
            continue;

        buildModel.addBuild (build, false);

        if (build.channel == Channel::Production)
            for (const auto& older : build.rollbackBuilds)
                buildModel.addBuild (older, true);
    }

    // A check that the sequence did not start still refiles its product.
    if (! updateSequenceRunning)
        return;

    if (const auto entry = productCheckMap.find (product); entry != productCheckMap.end())
        entry->second = true;

    if (buildExpired || updateRequestPending)
    {
        endUpdateSequence();
        return;
    }

    for (const auto& [next, handled] : productCheckMap)
    {
        if (! handled)
        {
            // The update manager counts its check as running until this call returns, so the
            // next check starts once it has: started at once, it could be refused as busy.
            postToMessageThread ([next = next] (DorvaneApplication& app) { app.startUpdateCheck (next, false); });
            return;
        }
    }

    updateSequenceRunning = false;
    onUpdateChecksComplete (currentProduct);
}

void DorvaneApplication::onUpdateChecksComplete (ClientId product)
{
    // A product gets a tab when it has production builds or add-ons; read from a copy, so the
    // list the views show stays as it is.
    auto model = buildModel;
    std::vector<ClientId> available;

    for (const auto candidate : productTabCandidates)
        if (! model.getFilteredBuilds (candidate, false, false, false).empty())
            available.push_back (candidate);

    if (available.empty())
    {
        postMessageBox ("No Products Available",
                        "No products available in " + getApplicationName() + " catalog. Please try again later.");
        return;
    }

    std::vector<int> tabs;
    juce::String record ("setClientTabs");

    for (const auto id : available)
    {
        tabs.push_back (static_cast<int> (id));
        record << " " << static_cast<int> (id);
    }

    callViews (record, [&tabs] (MainComponent& views) { views.setClientTabs (tabs); });

    const auto keep = std::find (available.begin(), available.end(), product) != available.end();
    setClientId (keep ? product : available.front());
    modelReady = true;
    updateModel (currentProduct);
}

void DorvaneApplication::updateModel (const ClientId& product)
{
    if (! modelReady)
        return;

    postToViews ("showActivitySpinner 0 ", [] (MainComponent& views) { views.showActivitySpinner (false, {}); });

    const auto& list = buildModel.getFilteredBuilds (product, showEarlyAccess, showRollbacks, showBeta);
    appListeners.call ([&product, &list] (AppListener& listener) { listener.onModelUpdated (product, list); });
}

//==============================================================================
void DorvaneApplication::setShowAddOns (bool show)
{
    showAddOns = show;
    updateModel (currentProduct);
}

void DorvaneApplication::setShowEarlyAccess (bool show, bool update)
{
    showEarlyAccess = show;

    if (update)
        updateModel (currentProduct);
}

void DorvaneApplication::setShowRollbacks (bool show, bool update)
{
    showRollbacks = show;

    if (update)
        updateModel (currentProduct);
}

void DorvaneApplication::setShowBeta (bool show)
{
    showBeta = show;
    updateModel (currentProduct);
}

juce::String DorvaneApplication::getLatestVersion (ClientId product) const
{
    return buildModel.getLatestVersion (product);
}

std::string DorvaneApplication::getInstalledVersion (const std::string& productKey) const
{
    if (zq::Features::UpdateManager::getInstance() == nullptr)
        return {};

    const auto product = zq::Features::UpdateManager::clientIdFromKey (juce::String::fromUTF8 (productKey.c_str()));
    return zq::Features::UpdateManager::getInstalledProductVersion (product).toStdString();
}

bool DorvaneApplication::hasBetaBuilds() const
{
    return buildModel.hasBetaBuilds (currentProduct);
}

bool DorvaneApplication::hasEarlyAccessBuilds() const
{
    return buildModel.hasEarlyAccessBuilds (currentProduct);
}

bool DorvaneApplication::hasRollbackBuilds() const
{
    return buildModel.hasRollbackBuilds (currentProduct);
}

//==============================================================================
bool DorvaneApplication::doInternetCheck()
{
    if (zq::Utils::Networking::isInternetAvailable (false))
    {
        // internetAvailable, when clear, is left for the poll to restore.
        callViews ("setInternetStatus 1", [] (MainComponent& views) { views.setInternetStatus (true); });
        return true;
    }

    // One box per offline period: only the first failure goes offline.
    if (internetAvailable)
    {
        internetAvailable = false;

        postToMessageThread ([] (DorvaneApplication& app) { app.onInternetLost(); });
        postMessageBox ("Cannot Reach Internet",
                        "The requested service requires an internet connection. Please check your internet connection, or firewall settings, and try again.");
    }

    return false;
}

void DorvaneApplication::onInternetLost()
{
    callViews ("setInternetStatus 0", [] (MainComponent& views) { views.setInternetStatus (false); });
    startTimer (InternetPollTimer, timerIntervalMs);
}

void DorvaneApplication::pollInternetConnection()
{
    if (internetAvailable)
    {
        stopTimer (InternetPollTimer);
        return;
    }

    // A fresh probe on every tick: the probe's cached answer would outlast several ticks.
    internetAvailable = zq::Utils::Networking::isInternetAvailable (true);

    if (internetAvailable)
        onInternetRestored();
}

void DorvaneApplication::onInternetRestored()
{
    callViews ("setInternetStatus 1", [] (MainComponent& views) { views.setInternetStatus (true); });
    stopTimer (InternetPollTimer);

    // A sign-in reported while offline kept its identity; its picture follows now, and the
    // sequence below is the one it would have started.
    if (signInFollowUpPending)
    {
        signInFollowUpPending = false;
        const auto userName = std::exchange (signInFollowUpUser, {});
        tellObserver ("tryCacheProfileImageForUser " + juce::String::fromUTF8 (userName.c_str()));
        tryCacheProfileImageForUser (userName);
    }

    requestUpdateChecks (false);
}

//==============================================================================
DorvaneApplication::SignInState DorvaneApplication::readSignInState()
{
    auto* client = zq::VQAPI::ApiClient::GetInstance();

    const auto before = client->HasCredentials();
    (void) client->IsLoggedIn(); // may refresh the access token over the network

    SignInState state;
    state.signedIn = client->HasCredentials();

    // The id look-up may ask for a sign-in itself; it runs only for a session that just went.
    state.sessionExpired = ! state.signedIn && before && ! client->GetUserId (true).empty();
    return state;
}

void DorvaneApplication::applySignInState (const SignInState& state)
{
    signedIn = state.signedIn;

    const auto record = "setLoginStatus " + flag (state.signedIn) + " " + flag (state.sessionExpired) + " " + flag (! state.signedIn);

    postToViews (record, [state] (MainComponent& views) {
        views.setLoginStatus (state.signedIn, state.sessionExpired, ! state.signedIn);
    });

    postToMessageThread ([] (DorvaneApplication& app) {
        app.tellObserver ("updateUserProfileImage");
        app.updateUserProfileImage();
    });
}

bool DorvaneApplication::checkSignInState()
{
    const auto state = readSignInState();
    applySignInState (state);
    return state.signedIn;
}
