#include "UpdateFixtures.h"

#include <standins/StandInServer.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/support/DeepJson.h>
#include <tests/support/MessageLoop.h>
#include <tests/support/TestAppSettings.h>
#include <zq/features/update/UpdateManager.h>
#include <zq/utils/networking/Networking.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>
#include <ostream>

namespace
{
using dorvane::test::StandInServer;
using dorvane::test::VersionsService;
using zq::Features::UpdateManager;
using ClientId = UpdateManager::ClientId;
using Channel = UpdateManager::Channel;
using BuildInfo = UpdateManager::BuildInfo;

/** Records every call with the thread it came on. */
class RecordingListener : public UpdateManager::UpdateManagerListener
{
public:
    // One latestBuildFound call. The build is a copy, so it stays readable after the manager has
    // been deleted.
    struct Found
    {
        BuildInfo build;
        bool updateAvailable;
        bool interactive;
        bool onMessageThread;
    };

    // Called on the check's thread, unlike the calls that deliver results, hence the lock.
    bool acceptUpdateItem (UpdateManager::DownloadableItemData& item, bool) override
    {
        const std::scoped_lock lock (mutex);
        // Once true, it stays true, so a single call on the message thread is enough to be
        // noticed.
        acceptedOnMessageThread = acceptedOnMessageThread || juce::MessageManager::existsAndIsCurrentThread();
        ++acceptCalls;

        // The item is passed by reference, so the listener supplies the installed version. The
        // first test finds this value again in the delivered production build.
        if (item.channel == Channel::Production)
            item.installedVersion = "29.0.0.0";

        return acceptAll;
    }

    // Records the number of days it was asked about; the first test expects 3.
    bool isBuildExpired (int gracePeriodDays) override
    {
        gracePeriodSeen = gracePeriodDays;
        return expired;
    }

    bool checkBuildExpired() override { return false; }

    void latestBuildFound (const BuildInfo& build, bool updateAvailable, bool interactive) override
    {
        found.push_back ({ build, updateAvailable, interactive, juce::MessageManager::existsAndIsCurrentThread() });
    }

    // Keeps the last product and list but counts the calls, so a second delivery for one check
    // would be noticed.
    void updateCheckCompleted (ClientId product, const std::vector<BuildInfo>& builds) override
    {
        completedProduct = product;
        completedBuilds = builds;
        completedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        ++completedCalls;
    }

    std::mutex mutex;
    // Set to false before a check to refuse every item.
    bool acceptAll = true;
    bool expired = false;
    int acceptCalls = 0;
    bool acceptedOnMessageThread = false;
    // Stays at -1 as long as isBuildExpired has not been called.
    int gracePeriodSeen = -1;
    std::vector<Found> found;
    ClientId completedProduct = ClientId::None;
    std::vector<BuildInfo> completedBuilds;
    bool completedOnMessageThread = false;
    int completedCalls = 0;
};

// Sets up the server, settings and manager for one check. No download manager is set, since these
// tests end with the delivered results.
class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");
        dorvane::test::addReachabilityProbe (server);
        dorvane::test::addVersionsApi (server, versions);
        // False selects the document of the release endpoint, true that of the test endpoint.
        versions.get()->setDocument (false, update_test::loadFixture ("versions-release.json").toStdString());
        versions.get()->setDocument (true, update_test::loadFixture ("versions-test.json").toStdString());

        // Must come before the manager is configured and before any check, since it also
        // configures Networking for the reachability probe.
        update_test::useStandInVersionsService (settings, server);

        manager = UpdateManager::getInstance();
        manager->configure (settings);
        manager->addListener (&listener);
    }

    // The listener goes before the manager is deleted, and alerts still open are closed so that
    // they do not turn up in the next test's count.
    void TearDown() override
    {
        manager->removeListener (&listener);
        UpdateManager::deleteInstance();
        closeAlerts();
    }

    /** Runs the message loop until the check delivered its results (10 s at most). */
    bool deliverResults()
    {
        (void) dorvane::test::runMessageLoopUntil ([this] { return ! manager->isCheckRunning(); }, 10000);
        // Gives messages posted around the end of the check a short time to arrive before the test
        // reads the records.
        dorvane::test::dispatchFor (25);
        // Asks again instead of using the loop's result; false means that the check still ran
        // after the time limit.
        return ! manager->isCheckRunning();
    }

    // Dismisses the open alert windows and returns their titles, so it serves both as clean-up and
    // as the check of what the user was shown.
    static juce::StringArray closeAlerts()
    {
        juce::StringArray titles;
        auto& desktop = juce::Desktop::getInstance();

        // Runs from the last component to the first, so that a window leaving the desktop does not
        // shift those still to be visited.
        for (auto i = desktop.getNumComponents(); --i >= 0;)
        {
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            {
                titles.add (alert->getName());
                alert->exitModalState (0);
            }
        }

        // Leaving the modal state is completed through the message loop, so the loop has to turn
        // once more.
        dorvane::test::dispatchFor (20);
        return titles;
    }

    // A failed check still reports: one latestBuildFound call with a placeholder build of channel
    // Unknown and status Invalid, then one completion with an empty list. The fatal assertion on
    // the size guards the element access below it, but leaves just this helper and not the calling
    // test.
    void expectFailureCalls (ClientId product, bool interactive)
    {
        ASSERT_EQ (listener.found.size(), 1u);
        EXPECT_EQ (listener.found[0].build.productClientId, product);
        EXPECT_EQ (listener.found[0].build.channel, Channel::Unknown);
        EXPECT_EQ (listener.found[0].build.updateStatus, UpdateManager::UpdateStatus::Invalid);
        EXPECT_FALSE (listener.found[0].updateAvailable);
        EXPECT_EQ (listener.found[0].interactive, interactive);
        EXPECT_EQ (listener.completedCalls, 1);
        EXPECT_TRUE (listener.completedBuilds.empty());
    }

    // Stays first so that the temporary environment exists before the settings are built and
    // outlives them.
    dorvane::test::TemporaryEnvironment environment;
    StandInServer server;
    std::shared_ptr<VersionsService> versions = std::make_shared<VersionsService>();
    dorvane::test::TestAppSettings settings;
    RecordingListener listener;
    UpdateManager* manager = nullptr;
};

TEST_F (UpdateCheck, DeliversTheProductsBuildsOverHttp)
{
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Orvix, 0, false), zq::Result::Ok);
    // A second check is refused while the first one runs; the single versions request counted
    // below confirms that it sent nothing.
    EXPECT_EQ (manager->CheckForUpdate (ClientId::Orvix, 0, false), zq::Result::Busy);
    ASSERT_TRUE (deliverResults());

    const auto requests = server.getRequests();
    // The server also records the reachability probe, so the versions requests have to be picked
    // out by path.
    const auto versionRequests = std::count_if (requests.begin(), requests.end(), [] (const auto& r) { return r.path.find ("/versions/") != std::string::npos; });
    // Has to be fatal: the next line dereferences the search result, which needs a match.
    ASSERT_EQ (versionRequests, 1);
    const auto& request = *std::find_if (requests.begin(), requests.end(), [] (const auto& r) { return r.path.find ("/versions/") != std::string::npos; });
    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.path, "/brindlex-aws-api/versions/release");
    EXPECT_EQ (request.getHeader ("x-api-key").value_or (""), VersionsService::defaultApiKey);
    EXPECT_FALSE (request.getHeader ("Authorization").has_value());

    // Items on the check thread; everything else on the message thread.
    EXPECT_EQ (listener.acceptCalls, 8);
    EXPECT_FALSE (listener.acceptedOnMessageThread);
    EXPECT_EQ (listener.gracePeriodSeen, 3);
    EXPECT_TRUE (listener.completedOnMessageThread);
    EXPECT_EQ (listener.completedProduct, ClientId::Orvix);
    ASSERT_EQ (listener.completedBuilds.size(), 8u);

    const auto& production = listener.completedBuilds[1];
    EXPECT_EQ (production.channel, Channel::Production);
    // This is the value the listener wrote into the item, not one from the document.
    EXPECT_EQ (production.installedVersion, "29.0.0.0");
    EXPECT_EQ (production.displayVersion, "2025.02");
    EXPECT_EQ (production.rollbackBuilds.size(), 2u);
    EXPECT_EQ (listener.completedBuilds[3].displayVersion, "29.3 EA2");
    EXPECT_EQ (listener.completedBuilds[4].addOnKey, "instruments");

    // An update is there: no stand-in call, then each build once, all with updateAvailable.
    ASSERT_EQ (listener.found.size(), 8u);

    for (const auto& found : listener.found)
    {
        EXPECT_TRUE (found.onMessageThread);
        EXPECT_TRUE (found.updateAvailable);
        EXPECT_FALSE (found.interactive);
    }

    EXPECT_TRUE (manager->isUpdateAvailable());
    EXPECT_EQ (manager->getBuilds().size(), 8u);
    EXPECT_EQ (manager->getMinSupportedVersion(), "29.0.0.0");
    EXPECT_EQ (manager->getTerminalVersions(), juce::StringArray ("29.0.5.0"));
    EXPECT_EQ (manager->getLatestProductionVersion(), "29.1.0.0");
    EXPECT_EQ (manager->getDownloadUrl (1).toString (false), "https://dl.invalid/orvix/OrvixUpdate-29.1.exe");
    // With no download folder set, the file name at the end of the address is placed in
    // Downloads/Brindlex below the home folder.
    EXPECT_EQ (manager->getDownloadFile (1), environment.getHome().getChildFile ("Downloads/Brindlex/OrvixUpdate-29.1.exe"));
    // An index outside the list gives an empty file instead of an error.
    EXPECT_EQ (manager->getDownloadFile (99), juce::File());

    // The next check may start.
    EXPECT_EQ (manager->CheckForUpdate (ClientId::Dorvane, 0, false), zq::Result::Ok);
    EXPECT_TRUE (deliverResults());
}

TEST_F (UpdateCheck, RefusingEveryItemStillDeliversAnEmptyList)
{
    listener.acceptAll = false;
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Orvix, 0, false), zq::Result::Ok);
    ASSERT_TRUE (deliverResults());
    // Differs from a failed check: there is no placeholder call, just the completion with an empty
    // list.
    EXPECT_TRUE (listener.found.empty());
    EXPECT_EQ (listener.completedCalls, 1);
    EXPECT_TRUE (listener.completedBuilds.empty());
}

TEST_F (UpdateCheck, ProductWithoutItemsGivesTheFailureCalls)
{
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Qlb, 0, false), zq::Result::Ok);
    ASSERT_TRUE (deliverResults());
    // The request itself succeeds here; a product without items in the document is reported like a
    // failure.
    expectFailureCalls (ClientId::Qlb, false);
    EXPECT_TRUE (closeAlerts().isEmpty());
}

TEST_F (UpdateCheck, NotBeforeHoldsBackANonInteractiveCheck)
{
    // The limit is in seconds, while the clock gives milliseconds; 86400 s is one day.
    const auto tomorrow = juce::Time::currentTimeMillis() / 1000 + 86400;
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Dorvane, tomorrow, false), zq::Result::Ok);
    ASSERT_TRUE (deliverResults());
    ASSERT_EQ (listener.found.size(), 1u);
    EXPECT_EQ (listener.found[0].build.channel, Channel::Unknown);
    // The builds are read and delivered in full. Just the announcement is held back, and a
    // placeholder takes its place.
    EXPECT_EQ (listener.completedBuilds.size(), 2u);

    // The listener collects calls over several checks, so the first check's placeholder has to go.
    listener.found.clear();
    // A check the user asked for ignores the limit, so with the same value the real build is
    // announced.
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Dorvane, tomorrow, true), zq::Result::Ok);
    ASSERT_TRUE (deliverResults());
    ASSERT_FALSE (listener.found.empty());
    EXPECT_EQ (listener.found.back().build.version, "1.3.0.0");
}

TEST_F (UpdateCheck, TestEndpointAndWrongKeyShowTheErrorToAUserWhoAsked)
{
    manager->setUseTestEndpoints (true);
    // Changes the key on the server's side; the settings still send the default one, so the
    // request is turned down.
    versions->setApiKey ("another key");

    ASSERT_EQ (manager->CheckForUpdate (ClientId::Dorvane, 0, true), zq::Result::Ok);
    ASSERT_TRUE (deliverResults());
    EXPECT_EQ (server.getRequests().back().path, "/brindlex-aws-api/versions/test");
    expectFailureCalls (ClientId::Dorvane, true);
    EXPECT_EQ (closeAlerts(), juce::StringArray ("Update Check Error"));
}

// One bad answer of the versions service, scripted in place of the document.
struct BadAnswerCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    StandInServer::Reply reply;
};

void PrintTo (const BadAnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class UpdateCheckBadAnswer : public UpdateCheck, public ::testing::WithParamInterface<BadAnswerCase>
{
};

TEST_P (UpdateCheckBadAnswer, EndsWithFailureCallsAndNoAlertUnlessAsked)
{
    // The scripted reply goes in before the check starts, because the request leaves on another
    // thread soon after.
    versions->scriptReply (GetParam().reply);
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Orvix, 0, false), zq::Result::Ok);
    ASSERT_TRUE (deliverResults());
    expectFailureCalls (ClientId::Orvix, false);
    EXPECT_TRUE (closeAlerts().isEmpty());

    // Nothing follows a redirect.
    for (const auto& request : server.getRequests())
        EXPECT_NE (request.path, "/elsewhere");
}

// ErrorCode arrives with status 200, so the body has to be examined as well. DeeplyNested has
// 100000 levels, which a parser that calls itself for each level could not take without running
// out of stack. CutShort is well-formed JSON as a whole, so it is the early end of the transfer
// that must be noticed.
INSTANTIATE_TEST_SUITE_P (Answers, UpdateCheckBadAnswer, ::testing::Values (BadAnswerCase { "ErrorCode", StandInServer::Reply::json (200, R"({"errorCode":503,"errors":[{"message":"down"}]})") }, BadAnswerCase { "GatewayError", StandInServer::Reply::json (500, R"({"message":"Internal server error"})") }, BadAnswerCase { "Redirect", StandInServer::Reply::redirect (302, "/elsewhere") }, BadAnswerCase { "NotJson", StandInServer::Reply::text (200, "<html>") }, BadAnswerCase { "DeeplyNested", StandInServer::Reply::json (200, dorvane::test::deeplyNestedJson (100000)) }, BadAnswerCase { "CutShort", StandInServer::Reply::json (200, R"({"updates":{"Orvix":{"production":{"version":"1.0"}}}})").cutShortAfter (20) }), [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (UpdateCheck, ReachabilityComesBeforeTheProduct)
{
    // The probe still answers here, so the missing product is what gets reported.
    EXPECT_EQ (manager->CheckForUpdate (ClientId::None, 0, false), zq::Result::NoProduct);

    // Now the probe fails as well. The same call gives NoInternet, which shows that reachability
    // is tested first.
    server.on ("HEAD", "/", StandInServer::Reply::empty (503));
    settings.getUserSettings()->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::reachabilityProbe), juce::String (server.getBaseUrl()) + "/?offline");
    zq::Utils::Networking::configure (settings);
    EXPECT_EQ (manager->CheckForUpdate (ClientId::None, 0, false), zq::Result::NoInternet);
    EXPECT_TRUE (listener.found.empty());
}

TEST_F (UpdateCheck, StopCancelsTheRequestAndNothingIsDeliveredAfterwards)
{
    // The reply is delayed by 20 s, longer than the 10 s wait below, so the request is still open
    // when the manager is deleted.
    versions->scriptReply (StandInServer::Reply::json (200, R"({"updates":{}})").delayedBy (20000));
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Orvix, 0, true), zq::Result::Ok);
    // The probe and the versions request make two, so from here on the check is waiting for its
    // answer.
    ASSERT_TRUE (server.waitForRequestCount (2, 10000));

    UpdateManager::deleteInstance();
    // Lets results posted too late come through, so that they would be recorded. The check was
    // interactive, so a failure would also have opened an alert.
    dorvane::test::dispatchFor (50);
    EXPECT_TRUE (listener.found.empty());
    EXPECT_EQ (listener.completedCalls, 0);
    EXPECT_TRUE (closeAlerts().isEmpty());

    // The old pointer is dangling after deleteInstance(), and TearDown calls removeListener()
    // through it, so it needs a new instance.
    manager = UpdateManager::getInstance();
}
} // namespace
