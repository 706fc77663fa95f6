#include <app/DorvaneApplication.h>
#include <app/KPXSettings.h>
#include <tests/app/ApplicationSingletons.h>
#include <zq/features/account/SignInManager.h>
#include <zq/settings/SettingsKeys.h>
#include <zq/utils/networking/Networking.h>

#include <standins/LocalRunSettings.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/support/AcceptingUpdateListener.h>
#include <tests/support/DesktopComponents.h>
#include <tests/support/MessageLoop.h>
#include <tests/support/PropertiesFileContents.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace Keys = zq::Settings::Keys;

namespace
{
using dorvane::test::StandInServer;
using ClientId = DorvaneApplication::ClientId;
using BuildInfo = DorvaneApplication::BuildInfo;
using UpdateManager = zq::Features::UpdateManager;

constexpr auto clientSecret = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr int waitMs = 20000;

/** What the views were sent through AppListener::onModelUpdated. */
class ModelListener : public DorvaneApplication::AppListener
{
public:
    struct Update
    {
        ClientId product;
        std::vector<juce::String> versions;
        std::vector<juce::String> displayVersions;
    };

    void onModelUpdated (const ClientId& product, const std::vector<BuildInfo>& builds) override
    {
        Update update { product, {}, {} };

        for (const auto& build : builds)
        {
            update.versions.push_back (build.version);
            update.displayVersions.push_back (build.displayVersion);
        }

        updates.push_back (update);
    }

    void onPeriodicRefresh() override {}

    std::vector<Update> updates;
};

/** The update manager's side: which product each check was for, and whether it was forced. */
class CheckRecorder : public dorvane::test::AcceptingUpdateListener
{
public:
    void latestBuildFound (const BuildInfo& build, bool, bool interactive) override
    {
        const std::scoped_lock lock (mutex);

        if (interactive)
            forced.insert (build.productClientId);
    }

    void updateCheckCompleted (ClientId product, const std::vector<BuildInfo>&) override
    {
        const std::scoped_lock lock (mutex);
        completed.push_back (product);
    }

    std::vector<ClientId> getCompleted() const
    {
        const std::scoped_lock lock (mutex);
        return completed;
    }

    std::set<ClientId> getForced() const
    {
        const std::scoped_lock lock (mutex);
        return forced;
    }

    mutable std::mutex mutex;
    std::vector<ClientId> completed;
    std::set<ClientId> forced;
};

/**
    A real application object with its real window, started against the stand-in services:
    the reachability probe (switchable), the accounts server and platform API, the versions API
    with the catalog of this program, Orvix and Lumo, and the analytics collectors.
*/
class UpdateCheckSequence : public ::testing::Test
{
protected:
    UpdateCheckSequence()
    {
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");

        dorvane::test::addReachabilityProbe (server, probe);
        dorvane::test::addAccountsServer (server, accounts);
        dorvane::test::addPlatformApi (server, accounts);
        dorvane::test::addVersionsApi (server, versions);
        dorvane::test::addAnalyticsSinks (server, std::make_shared<dorvane::test::AnalyticsSinks>());

        accounts->addClient (zq::VQAPI::kClientKeyDorvane, clientSecret);
        accounts->addUser ({ "u-1", "alice", "alice-password", {} });
        accounts->addUser ({ "u-2", "bob", "bob-password", {} });
        versions->setDocument (false, dorvane::test::makeCatalogDocument (server.getBaseUrl() + "/files"));
    }

    ~UpdateCheckSequence() override
    {
        stopApplication();

        // Workers still waiting for a stand-in end once it answers (or stops).
        server.stop();
        EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([] { return DorvaneApplication::getRunningCheckWorkers() == 0; }, waitMs));
        dorvane::test::deliverPostedMessages();

        dorvane::test::deleteApplicationSingletons();
        UpdateManager::deleteInstance();
    }

    juce::File settingsFile() const
    {
        return environment.getConfigHome().getChildFile ("Brindlex/Dorvane/Dorvane.settings");
    }

    /** The settings file of the start: the stand-ins' addresses, the secrets and these values. */
    void writeSettings (dorvane::test::PropertyValues values)
    {
        values["VersionsApiKey"] = dorvane::test::VersionsService::defaultApiKey;
        values["ClientSecretDorvaneProduction"] = clientSecret;
        ASSERT_TRUE (dorvane::test::writePropertiesFile (settingsFile(), values));
        ASSERT_TRUE (dorvane::test::pointSettingsAtStandIns (settingsFile(), server.getBaseUrl()));
    }

    /** Settings of a user who signed in with the browser in an earlier run. */
    void writeSignedInSettings (const juce::String& product = "1")
    {
        const auto token = accounts->issueRefreshToken ("u-1", zq::VQAPI::kClientKeyDorvane);
        writeSettings ({ { Keys::apiRefreshToken, token }, { Keys::userName, "alice" }, { Keys::userId, "u-1" }, { Keys::clientId, product } });
    }

    void startApplication()
    {
        // The web-API client lives for the whole process: no access token from an earlier test.
        auto* client = zq::VQAPI::ApiClient::GetInstance();
        client->SetAccessToken ({});
        client->loginFlow = zq::VQAPI::ApiClient::BrowserLoginFlow;

        // The settings the application opens first; the probe's answer is this test's, not
        // one cached by an earlier test.
        auto* settings = KPXSettings::create ("KPX100", "Dorvane", "1.2.0.024", {});
        zq::Utils::Networking::configure (*settings);
        (void) zq::Utils::Networking::isInternetAvailable (true);

        UpdateManager::getInstance()->addListener (&checks);

        app = std::make_unique<DorvaneApplication>();
        app->viewCallObserver = [this] (const juce::String& line) { viewCalls.push_back (line); };
        app->addAppListener (&model);
        app->initialise ({});
    }

    void stopApplication()
    {
        closeMessageBoxes();
        UpdateManager::getInstance()->removeListener (&checks);

        if (app == nullptr)
            return;

        app->removeAppListener (&model);
        app->shutdown();
        app.reset();
    }

    /** Runs the message loop until the sequence has ended (and its last posts are delivered). */
    bool waitForSequenceEnd()
    {
        const auto ended = dorvane::test::runMessageLoopUntil ([this] {
            return ! app->updateSequenceRunning && DorvaneApplication::getRunningCheckWorkers() == 0;
        },
                                                               waitMs);
        dorvane::test::deliverPostedMessages();
        return ended;
    }

    bool waitForViewCall (const juce::String& line)
    {
        return dorvane::test::runMessageLoopUntil ([this, line] { return countViewCalls (line) > 0; }, waitMs);
    }

    int countViewCalls (const juce::String& line) const
    {
        return static_cast<int> (std::count (viewCalls.begin(), viewCalls.end(), line));
    }

    int countVersionsRequests() const
    {
        const auto requests = server.getRequests();
        return static_cast<int> (std::count_if (requests.begin(), requests.end(), [] (const StandInServer::RecordedRequest& request) {
            return request.path == std::string (dorvane::test::VersionsService::defaultBasePath) + "/versions/release";
        }));
    }

    /** Goes offline now: the probe refuses and the program's next probe answer says so. */
    void goOffline()
    {
        probe->setReachable (false);
        EXPECT_FALSE (zq::Utils::Networking::isInternetAvailable (true));
    }

    /** The message boxes on the desktop: closed without choosing a button, their titles returned. */
    static juce::StringArray closeMessageBoxes()
    {
        juce::StringArray titles;
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

        while (auto* box = dorvane::test::findDesktopComponent<juce::AlertWindow>())
        {
            // A box that stays fails the test here rather than holding it until its time-out.
            if (juce::Time::getMillisecondCounter() > giveUpAt)
            {
                ADD_FAILURE() << "the box \"" << box->getName() << "\" does not close";
                break;
            }

            titles.add (box->getName());

            // The sign-in question's button (result 0) would start a sign-in.
            box->exitModalState (-1);
            dorvane::test::deliverPostedMessages();
            dorvane::test::dispatchFor (20);
        }

        return titles;
    }

    static const inline juce::String noInternetBox = "box Cannot Reach Internet | The requested service requires an internet connection. "
                                                     "Please check your internet connection, or firewall settings, and try again.";

    dorvane::test::TemporaryEnvironment environment;
    StandInServer server;
    std::shared_ptr<dorvane::test::ReachabilitySwitch> probe = std::make_shared<dorvane::test::ReachabilitySwitch>();
    std::shared_ptr<dorvane::test::PlatformAccounts> accounts = std::make_shared<dorvane::test::PlatformAccounts>();
    std::shared_ptr<dorvane::test::VersionsService> versions = std::make_shared<dorvane::test::VersionsService>();
    CheckRecorder checks;
    ModelListener model;
    std::vector<juce::String> viewCalls;
    std::unique_ptr<DorvaneApplication> app;
};

std::vector<juce::String> versionsOf (std::initializer_list<const char*> texts)
{
    return { texts.begin(), texts.end() };
}
} // namespace

TEST_F (UpdateCheckSequence, SignedInStartChecksThisProgramThenOrvixThenLumoAndShowsTheStoredProduct)
{
    writeSignedInSettings ("2");
    startApplication();

    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! model.updates.empty(); }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());

    EXPECT_EQ (checks.getCompleted(), (std::vector { ClientId::Dorvane, ClientId::Orvix, ClientId::Lumo }));
    EXPECT_TRUE (checks.getForced().empty()) << "the start-up sequence is not forced";
    EXPECT_EQ (countVersionsRequests(), 3);
    EXPECT_EQ (accounts->countGrants ("refresh_token"), 1) << "the first sign-in check refreshes the access token once";

    for (const auto& request : server.getRequests())
    {
        if (request.path.find ("/versions/") != std::string::npos)
        {
            EXPECT_EQ (request.getHeader ("x-api-key").value_or (""), dorvane::test::VersionsService::defaultApiKey);
        }
    }

    // Each check passed the sign-in gate; the tabs came in tab order, and the stored product
    // (Lumo) stayed the shown one.
    EXPECT_EQ (countViewCalls ("setLoginStatus 1 0 0"), 3);
    EXPECT_EQ (countViewCalls ("updateUserProfileImage"), 3);
    EXPECT_EQ (countViewCalls ("setClientTabs 2 1"), 1);
    EXPECT_EQ (countViewCalls ("showActivitySpinner 1 Getting Brindlex Lumo Updates..."), 1) << "the start-up's product switch";
    EXPECT_TRUE (app->modelReady);
    EXPECT_TRUE (app->signedIn);
    EXPECT_EQ (app->currentProduct, ClientId::Lumo);

    ASSERT_EQ (model.updates.size(), 1u);
    EXPECT_EQ (model.updates.back().product, ClientId::Lumo);
    EXPECT_EQ (model.updates.back().versions, versionsOf ({ "12.1.0.3", "5.1.0.0" }));

    // The filters of the shown product (Orvix now): production, then beta, then early access,
    // then the add-ons ("demoProjects" never, "DemoProjects" always); the older builds alone.
    app->setClientId (ClientId::Orvix);
    ASSERT_EQ (model.updates.back().product, ClientId::Orvix);
    EXPECT_EQ (model.updates.back().versions, versionsOf ({ "29.1.0.0", "2.0.0.0", "1.1.0.0" }));
    // The add-on that is no catalog product is shown by its display version: its short name.
    EXPECT_EQ (model.updates.back().displayVersions, versionsOf ({ "29.1.0.0", "2.0.0.0", "Demo Projects" }));
    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (countViewCalls ("showActivitySpinner 1 Getting Brindlex Orvix Updates..."), 1);

    struct Case
    {
        std::function<void()> change;
        bool updates;
        std::vector<juce::String> versions;
    };

    const Case cases[] {
        { [this] { app->setShowBeta (true); }, true, versionsOf ({ "29.1.0.0", "29.2.0.1", "2.0.0.0", "1.1.0.0" }) },
        { [this] { app->setShowEarlyAccess (true, false); }, false, {} },
        { [this] { app->setShowEarlyAccess (true, true); }, true, versionsOf ({ "29.1.0.0", "29.2.0.1", "29.3.0.2", "2.0.0.0", "1.1.0.0" }) },
        { [this] { app->setShowAddOns (false); }, true, versionsOf ({ "29.1.0.0", "29.2.0.1", "29.3.0.2", "2.0.0.0", "1.1.0.0" }) },
        { [this] { app->setShowRollbacks (true, true); }, true, versionsOf ({ "29.0.0.0", "29.0.5.0", "29.1.0.0" }) },
        { [this] { app->setShowRollbacks (false, false); }, false, {} },
        { [this] { app->setShowBeta (false); }, true, versionsOf ({ "29.1.0.0", "29.3.0.2", "2.0.0.0", "1.1.0.0" }) },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        const auto before = model.updates.size();
        cases[i].change();
        ASSERT_EQ (model.updates.size(), before + (cases[i].updates ? 1 : 0));

        if (cases[i].updates)
        {
            EXPECT_EQ (model.updates.back().versions, cases[i].versions);
        }
    }
}

TEST_F (UpdateCheckSequence, SignedOutStartAsksNothingAndOffersTheSignInThenASignInRunsTheChecks)
{
    writeSettings ({});
    startApplication();

    ASSERT_TRUE (waitForViewCall ("setLoginStatus 0 0 1"));
    ASSERT_TRUE (waitForSequenceEnd());
    EXPECT_EQ (countVersionsRequests(), 0);
    EXPECT_EQ (checks.getCompleted().size(), 0u);
    EXPECT_FALSE (app->modelReady);
    EXPECT_TRUE (model.updates.empty());

    for (const auto& line : viewCalls)
        EXPECT_FALSE (line.startsWith ("setClientTabs")) << line;

    // The web-API client signs the user in and posts the token and the identity.
    EXPECT_FALSE (zq::VQAPI::ApiClient::GetInstance()->Login ("alice", "alice-password").empty());

    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! model.updates.empty(); }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());

    EXPECT_FALSE (app->settings->getApiRefreshToken().empty());
    EXPECT_EQ (app->settings->getApiRefreshToken(), zq::VQAPI::ApiClient::GetInstance()->GetRefreshToken());
    EXPECT_EQ (app->settings->getUserName(), "alice");
    EXPECT_EQ (app->settings->getUserId(), "u-1");
    EXPECT_EQ (countViewCalls ("setLoginStatus 1 0 0"), 4) << "the token's arrival, then the three checks";
    EXPECT_EQ (countViewCalls ("tryCacheProfileImageForUser alice"), 1);
    EXPECT_EQ (checks.getCompleted(), (std::vector { ClientId::Dorvane, ClientId::Orvix, ClientId::Lumo }));
    EXPECT_EQ (model.updates.back().product, ClientId::Orvix);

    // Signing out: the stored token goes, the identity stays, the list empties, and the forced
    // sequence stops at the sign-in gate without asking the versions service.
    const auto requestsBefore = countVersionsRequests();
    const auto updatesBefore = model.updates.size();
    app->signOut();

    ASSERT_EQ (model.updates.size(), updatesBefore + 1);
    EXPECT_TRUE (model.updates.back().versions.empty());

    ASSERT_TRUE (waitForViewCall ("setLoginStatus 0 0 0"));
    ASSERT_TRUE (waitForViewCall ("setLoginStatus 0 0 1"));
    ASSERT_TRUE (waitForSequenceEnd());

    EXPECT_TRUE (app->settings->getApiRefreshToken().empty());
    EXPECT_EQ (app->settings->getUserName(), "alice");
    EXPECT_EQ (app->settings->getUserId(), "u-1");
    EXPECT_EQ (countVersionsRequests(), requestsBefore);
    EXPECT_FALSE (app->signedIn);
}

TEST_F (UpdateCheckSequence, OfflineShowsOneBoxThenPollsAndChecksOnceTheConnectionReturns)
{
    writeSignedInSettings();
    probe->setReachable (false);
    startApplication();

    ASSERT_TRUE (waitForViewCall ("setInternetStatus 0"));
    ASSERT_TRUE (waitForSequenceEnd());

    // More requests while offline: no second box.
    app->requestUpdateChecks (false);
    app->checkForUpdates();
    ASSERT_TRUE (waitForSequenceEnd());

    EXPECT_EQ (countViewCalls (noInternetBox), 1);
    EXPECT_EQ (countViewCalls ("setInternetStatus 0"), 1);
    EXPECT_EQ (closeMessageBoxes(), juce::StringArray ("Cannot Reach Internet"));
    EXPECT_FALSE (app->internetAvailable);
    EXPECT_TRUE (app->isTimerRunning (DorvaneApplication::InternetPollTimer));
    EXPECT_EQ (app->getTimerInterval (DorvaneApplication::InternetPollTimer), 5000);
    EXPECT_EQ (countVersionsRequests(), 0);
    EXPECT_EQ (accounts->countGrants ("refresh_token"), 0) << "no check got as far as the sign-in gate";

    // A poll while still offline changes nothing.
    const auto probes = probe->countProbes();
    app->timerCallback (DorvaneApplication::InternetPollTimer);
    EXPECT_GT (probe->countProbes(), probes) << "every poll probes afresh";
    EXPECT_FALSE (app->internetAvailable);

    // Back online: the poll timer finds it within its interval and a fresh sequence runs.
    probe->setReachable (true);
    ASSERT_TRUE (waitForViewCall ("setInternetStatus 1"));
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! model.updates.empty(); }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());

    EXPECT_TRUE (app->internetAvailable);
    EXPECT_FALSE (app->isTimerRunning (DorvaneApplication::InternetPollTimer));
    EXPECT_EQ (checks.getCompleted(), (std::vector { ClientId::Dorvane, ClientId::Orvix, ClientId::Lumo }));
    EXPECT_EQ (countViewCalls (noInternetBox), 1);
    EXPECT_TRUE (closeMessageBoxes().isEmpty());
}

TEST_F (UpdateCheckSequence, ASignInReportedOfflineKeepsItsIdentityAndCachesThePictureOnceOnline)
{
    writeSignedInSettings();
    startApplication();
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! model.updates.empty(); }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());
    const auto requestsOnline = countVersionsRequests();

    // Another user signs in while the probe refuses: the token and the identity are stored
    // together, so they name the same user.
    goOffline();
    EXPECT_FALSE (zq::VQAPI::ApiClient::GetInstance()->Login ("bob", "bob-password").empty());
    ASSERT_TRUE (waitForViewCall (noInternetBox));
    dorvane::test::deliverPostedMessages();

    EXPECT_EQ (app->settings->getUserName(), "bob");
    EXPECT_EQ (app->settings->getUserId(), "u-2");
    EXPECT_EQ (app->settings->getApiRefreshToken(), zq::VQAPI::ApiClient::GetInstance()->GetRefreshToken());
    EXPECT_EQ (countViewCalls ("tryCacheProfileImageForUser bob"), 0) << "the picture waits for the connection";
    EXPECT_EQ (countVersionsRequests(), requestsOnline);
    closeMessageBoxes();

    // The connection returns: the picture is cached for bob and the sequence runs.
    probe->setReachable (true);
    app->timerCallback (DorvaneApplication::InternetPollTimer);
    EXPECT_EQ (countViewCalls ("tryCacheProfileImageForUser bob"), 1);
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this, requestsOnline] { return countVersionsRequests() == requestsOnline + 3; }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());

    // Once is enough: the next restore has nothing left to follow up.
    goOffline();
    app->requestUpdateChecks (false);
    ASSERT_TRUE (waitForSequenceEnd());
    probe->setReachable (true);
    app->timerCallback (DorvaneApplication::InternetPollTimer);
    EXPECT_EQ (countViewCalls ("tryCacheProfileImageForUser bob"), 1);
}

TEST_F (UpdateCheckSequence, ARefusedRefreshEndsTheSessionBeforeAnyVersionsRequest)
{
    writeSignedInSettings();
    accounts->revokeRefreshTokens();
    startApplication();

    ASSERT_TRUE (waitForViewCall ("setLoginStatus 0 1 1"));
    ASSERT_TRUE (waitForSequenceEnd());

    EXPECT_EQ (accounts->countGrants ("refresh_token"), 1);
    EXPECT_EQ (countVersionsRequests(), 0);
    EXPECT_FALSE (app->signedIn);
    EXPECT_FALSE (app->modelReady);
    EXPECT_FALSE (zq::VQAPI::ApiClient::GetInstance()->HasCredentials());
}

TEST_F (UpdateCheckSequence, TheForcedCheckFromTheTitleForcesOnlyThisProgramsCheckAndRequestsQueueUpAsOne)
{
    writeSignedInSettings();
    startApplication();
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! model.updates.empty(); }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());
    ASSERT_EQ (countVersionsRequests(), 3);

    // The title's button: a forced sequence with the busy text of this program's check.
    app->checkForUpdates();
    EXPECT_FALSE (app->hasBetaBuilds()) << "the model was emptied";
    EXPECT_TRUE (app->updateSequenceRunning);

    // Three more requests while it runs: exactly one fresh sequence follows, forced because one
    // of them was.
    app->requestUpdateChecks (false);
    app->requestUpdateChecks (true);
    app->requestUpdateChecks (false);
    EXPECT_TRUE (app->updateRequestPending);
    EXPECT_TRUE (app->pendingRequestForced);

    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return countVersionsRequests() >= 7; }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());
    EXPECT_EQ (countVersionsRequests(), 7) << "the forced sequence ended after its own check (a request was pending), then one full sequence";
    EXPECT_FALSE (app->updateRequestPending);
    EXPECT_FALSE (app->pendingRequestForced);

    EXPECT_EQ (countViewCalls ("showActivitySpinner 1 Checking Brindlex Dorvane Updates..."), 2);
    EXPECT_EQ (checks.getForced(), (std::set { ClientId::Dorvane })) << "the workstations are always checked unforced";
    EXPECT_EQ (checks.getCompleted(), (std::vector { ClientId::Dorvane, ClientId::Orvix, ClientId::Lumo, ClientId::Dorvane, ClientId::Dorvane, ClientId::Orvix, ClientId::Lumo }));
    EXPECT_TRUE (app->hasBetaBuilds());
}

TEST_F (UpdateCheckSequence, FailedChecksLetTheSequenceGoOnAndNoProductGivesItsBox)
{
    // The own product's versions request fails: the workstations are still checked.
    // The stored product (the free edition) gets no tab: the first tab's product is shown.
    versions->scriptReply (StandInServer::Reply::json (503, R"({"message":"Service Unavailable"})"));
    writeSignedInSettings ("0");
    startApplication();

    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! model.updates.empty(); }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());
    EXPECT_EQ (checks.getCompleted(), (std::vector { ClientId::Dorvane, ClientId::Orvix, ClientId::Lumo }));
    EXPECT_EQ (app->currentProduct, ClientId::Lumo);
    EXPECT_EQ (model.updates.back().product, ClientId::Lumo);

    // Lumo's request fails now: Lumo keeps the builds of its last good check.
    versions->setDocument (false, dorvane::test::makeCatalogDocument (server.getBaseUrl() + "/files", "1.2.0.024", true, false));
    app->requestUpdateChecks (false);
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return checks.getCompleted().size() == 6; }, waitMs));
    ASSERT_TRUE (waitForSequenceEnd());
    EXPECT_EQ (countViewCalls ("setClientTabs 2 1"), 2);

    app->setClientId (ClientId::Lumo);
    EXPECT_EQ (model.updates.back().versions, versionsOf ({ "12.1.0.3", "5.1.0.0" }));
    EXPECT_TRUE (closeMessageBoxes().isEmpty());
}

TEST_F (UpdateCheckSequence, NoProductWithBuildsShowsNoProductsAvailableAndKeepsTheModelUnready)
{
    versions->setDocument (false, dorvane::test::makeCatalogDocument (server.getBaseUrl() + "/files", "1.2.0.024", false, false));
    writeSignedInSettings();
    startApplication();

    const juce::String box = "box No Products Available | No products available in Dorvane catalog. Please try again later.";
    ASSERT_TRUE (waitForViewCall (box));
    ASSERT_TRUE (waitForSequenceEnd());

    EXPECT_EQ (checks.getCompleted(), (std::vector { ClientId::Dorvane, ClientId::Orvix, ClientId::Lumo }));
    EXPECT_FALSE (app->modelReady);
    EXPECT_EQ (closeMessageBoxes(), juce::StringArray ("No Products Available"));

    // Filter changes show nothing while the model is not ready.
    app->setShowBeta (true);
    app->setClientId (ClientId::Lumo);
    EXPECT_TRUE (model.updates.empty());
}

TEST_F (UpdateCheckSequence, ARefusedCheckEndsTheSequenceAndACheckItDidNotStartStillRefilesItsProduct)
{
    writeSignedInSettings();

    // Someone else's check of Orvix holds the update manager when the sequence's own check
    // starts: the manager refuses it as busy.
    versions->scriptReply (StandInServer::Reply::json (200, dorvane::test::makeCatalogDocument (server.getBaseUrl() + "/files")).delayedBy (1500));
    auto* settings = KPXSettings::create ("KPX100", "Dorvane", "1.2.0.024", {});
    zq::Utils::Networking::configure (*settings);
    auto* manager = UpdateManager::getInstance();
    manager->configure (*settings);
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Orvix, 0, false), zq::Result::Ok);

    startApplication();
    ASSERT_TRUE (waitForViewCall ("showActivitySpinner 0 "));
    ASSERT_TRUE (waitForSequenceEnd());
    EXPECT_FALSE (app->updateSequenceRunning);

    // The other check completes later: Orvix is filed, although no sequence runs to show it.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return checks.getCompleted().size() == 1; }, waitMs));
    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (checks.getCompleted(), (std::vector { ClientId::Orvix }));
    EXPECT_EQ (countVersionsRequests(), 1);
    EXPECT_TRUE (model.updates.empty());
    EXPECT_FALSE (app->modelReady);

    app->currentProduct = ClientId::Orvix;
    EXPECT_TRUE (app->hasBetaBuilds());
    EXPECT_EQ (app->getLatestVersion (ClientId::Orvix), "29.1.0.0");
}

TEST_F (UpdateCheckSequence, SignInRequestsNeedTheInternetAndReuseOneSignInManager)
{
    writeSettings ({});
    startApplication();
    ASSERT_TRUE (waitForSequenceEnd());

    app->OnSignInRequired (5);
    ASSERT_NE (app->signInManager, nullptr);
    auto* manager = app->signInManager.get();
    EXPECT_EQ (manager->requestId, 5);
    EXPECT_EQ (manager->productKey, "kkndwvoe_lyshmsv");

    app->requestSignIn();
    EXPECT_EQ (app->signInManager.get(), manager) << "one manager for the run";
    EXPECT_EQ (manager->requestId, -1);
    EXPECT_EQ (countViewCalls ("startSignIn 5"), 1);
    EXPECT_EQ (countViewCalls ("startSignIn -1"), 1);

    // Offline: no sign-in starts, and the offline box comes once.
    goOffline();
    app->requestSignIn();
    app->requestSignIn();
    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (countViewCalls ("startSignIn -1"), 1);
    EXPECT_EQ (countViewCalls (noInternetBox), 1);
    closeMessageBoxes();

    // The notifications that the application ignores change nothing.
    const auto calls = viewCalls.size();
    app->OnAccessTokenRefreshed ("access-x");
    app->OnAuthCompletionStatus (-1, 5);
    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (viewCalls.size(), calls);

    app->removeAppListener (&model);
    app->shutdown();
    EXPECT_EQ (app->signInManager, nullptr);
    app.reset();
}

TEST_F (UpdateCheckSequence, QuittingWhileACheckWaitsForTheNetworkLeavesTheWorkerNothingToTouch)
{
    writeSignedInSettings();

    // The sign-in gate's token refresh hangs until the stand-in stops.
    accounts->scriptTokenReply (StandInServer::Reply::json (200, R"({"access_token":"late","expires_in":3600})").delayedBy (60000));
    startApplication();

    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return accounts->countGrants ("refresh_token") == 1; }, waitMs));
    ASSERT_EQ (DorvaneApplication::getRunningCheckWorkers(), 1);

    // Quit: shutdown and destruction do not wait for the worker.
    const auto updatesBefore = model.updates.size();
    stopApplication();
    EXPECT_EQ (DorvaneApplication::getRunningCheckWorkers(), 1) << "the worker still waits";

    // The stand-in answers (it stops): the worker finds the application gone and ends
    // without using it; nothing it could have posted reaches anyone.
    server.stop();
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([] { return DorvaneApplication::getRunningCheckWorkers() == 0; }, waitMs));
    dorvane::test::deliverPostedMessages();
    dorvane::test::dispatchFor (200);

    EXPECT_EQ (model.updates.size(), updatesBefore);
    EXPECT_EQ (DorvaneApplication::getInstance(), nullptr);
    EXPECT_EQ (countVersionsRequests(), 0);
}

TEST_F (UpdateCheckSequence, QuittingWhileTheVersionsRequestHangsEndsTheCheckWithTheApplication)
{
    writeSignedInSettings();
    versions->scriptReply (StandInServer::Reply::json (200, R"({"updates":{}})").delayedBy (60000));
    startApplication();

    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return countVersionsRequests() == 1; }, waitMs));
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([] { return DorvaneApplication::getRunningCheckWorkers() == 0; }, waitMs));

    // The update manager's own check thread is cancelled and joined by the destructor.
    stopApplication();
    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (checks.getCompleted().empty());
    EXPECT_TRUE (model.updates.empty());
}

TEST_F (UpdateCheckSequence, ProductSwitchesLoadTheStoredSignInMethodAtOnce)
{
    // A sign-in asked for as soon as the window shows must not wait for the configuration's
    // timed run to learn which form to use. (The client starts out with the browser.)
    writeSettings ({ { Keys::loginFlow, "0" } });
    startApplication();
    auto& client = *zq::VQAPI::ApiClient::GetInstance();
    EXPECT_EQ (client.loginFlow.load(), zq::VQAPI::ApiClient::PasswordLoginFlow);

    // So does every later switch to another product.
    client.loginFlow = zq::VQAPI::ApiClient::BrowserLoginFlow;
    app->setClientId (ClientId::Lumo);
    EXPECT_EQ (client.loginFlow.load(), zq::VQAPI::ApiClient::PasswordLoginFlow);

    ASSERT_TRUE (waitForSequenceEnd());
}
