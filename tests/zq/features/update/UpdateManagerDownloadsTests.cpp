#include <tests/support/MessageLoop.h>
#include <tests/support/StandInInstallers.h>
#include <tests/support/StandInServer.h>
#include <tests/support/StandInServices.h>
#include <tests/support/TemporaryEnvironment.h>
#include <zq/features/download/DownloadManager.h>
#include <zq/features/update/ChangeLogClient.h>
#include <zq/features/update/UpdateManager.h>
#include <zq/settings/AppSettings.h>
#include <zq/utils/networking/Networking.h>

#include <gtest/gtest.h>

namespace
{
using dorvane::test::HostedFiles;
using dorvane::test::StandInServer;
using dorvane::test::VersionsService;
using zq::Features::ChangeLogClient;
using zq::Features::UpdateManager;
using BuildInfo = UpdateManager::BuildInfo;
using Channel = UpdateManager::Channel;
using ClientId = UpdateManager::ClientId;

class DownloadSettings : public zq::Settings::AppSettings
{
public:
    DownloadSettings() :
        AppSettings ("KPX100", "Dorvane", "1.2.0.024", {})
    {
        initialiseProperties();
    }
};

// Takes every offered item, so the build list depends on the versions document alone. The
// remaining callbacks do nothing, because these tests read results from the manager.
class AcceptEverything : public UpdateManager::UpdateManagerListener
{
public:
    bool acceptUpdateItem (UpdateManager::DownloadableItemData&, bool) override { return true; }
    bool isBuildExpired (int) override { return false; }
    bool checkBuildExpired() override { return false; }
    void latestBuildFound (const BuildInfo&, bool, bool) override {}
    void updateCheckCompleted (ClientId, const std::vector<BuildInfo>&) override {}
};

/** The update manager after a check of Orvix whose installers the stand-in file host serves. */
class OwnDownloadPath : public ::testing::Test
{
protected:
    // The order matters: the scripts come first because the document states their sizes, the
    // addresses are stored before Networking and the manager are configured, and the check runs
    // last because it needs all of these.
    void SetUp() override
    {
        // Without this variable, code that looks up the desktop session bus through it finds no
        // address from the developer's or build machine's session.
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");
        dorvane::test::addReachabilityProbe (server);
        dorvane::test::addVersionsApi (server, versions);
        dorvane::test::addFileHost (server, files);

        // Just these two files are hosted. The other entries of the document name files with a
        // made-up size of 10, so they serve for look-ups and not for downloads.
        production = installer ("Orvix-29.1.sh", "29.1.0.0");
        earlyAccess = installer ("Orvix-29.3.sh", "29.3.0.2");

        const auto base = juce::String (server.getBaseUrl()) + "/files/";
        // Builds one version object. The stated size appears both beside and inside "downloadWin".
        // A non-empty extra must end with its own comma, since it is pasted directly before the
        // next key.
        const auto entry = [&] (const char* version, const char* date, const juce::String& file, std::size_t size, const char* extra) {
            return juce::String (R"({"version":")") + version + R"(","releaseDate":")" + date + R"(",)" + extra
                   + R"("installerFileSize":)" + juce::String ((int) size) + R"(,"downloadWin":{"installer":")" + base + file
                   + R"(","installerFileSize":)" + juce::String ((int) size) + "}}";
        };

        document = juce::String (R"({"updates":{"Orvix":{)")
                   + R"("production":{"version":"29.9.0.0","changelog_id":"cl-outer","versions":[)"
                   + entry ("29.0.0.0", "2024-06-10T09:00:00Z", "Orvix-29.0.sh", 10, "") + ","
                   + entry ("29.1.0.0", "2025-02-10T09:00:00Z", "Orvix-29.1.sh", production.size(), R"("changelog_id":"cl-2910",)") + "]},"
                   + R"("beta":)" + entry ("29.2.0.1", "2025-02-20T09:00:00Z", "Orvix-29.2b.sh", 10, R"("changelog_id":"cl-beta",)") + ","
                   + R"("earlyAccess":{"versions":[)" + entry ("29.3.0.2", "2025-03-01T09:00:00Z", "Orvix-29.3.sh", earlyAccess.size(), "") + "]}},"
                   + R"("dorvane":{"production":)" + entry ("1.3.0.0", "2025-02-01T09:00:00Z", "DorvaneSetup-1.3.sh", 10, R"("changelog_id":"cl-kpx-13",)") + "}}}";
        versions->setDocument (false, document.toStdString());

        auto* file = settings.getUserSettings();
        file->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::reachabilityProbe), juce::String (server.getBaseUrl()) + "/");
        file->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::versionsApi), juce::String (server.getBaseUrl()) + VersionsService::defaultBasePath);
        file->setValue ("VersionsApiKey", VersionsService::defaultApiKey);
        zq::Utils::Networking::configure (settings);

        // The manager is a single shared instance, so what is set here lasts until TearDown
        // deletes it.
        manager = UpdateManager::getInstance();
        manager->configure (settings);
        manager->addListener (&listener);
        manager->setDownloadManager (&downloadManager);
        manager->setDownloadFolder (downloads);

        // A fatal failure here makes GoogleTest skip the test body, so no test works on an empty
        // build list. TearDown still runs.
        ASSERT_EQ (manager->CheckForUpdate (ClientId::Orvix, 0, false), zq::Result::Ok);
        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! manager->isCheckRunning(); }, 10000));
    }

    // Takes things apart in reverse: held replies are let go first so that no transfer is left
    // waiting on the host, and the manager loses its listener and download manager while both
    // still exist, since they are members of the fixture.
    void TearDown() override
    {
        files->releaseAll();
        manager->removeListener (&listener);
        manager->setDownloadManager (nullptr);
        downloadManager.Shutdown();
        UpdateManager::deleteInstance();
    }

    // Hosts a script under the given name and returns its text. Tests compare the downloaded file
    // with that text, and SetUp takes the stated size from its length. The script gets the path of
    // its log, so each installer has a log of its own.
    std::string installer (const std::string& name, const juce::String& version)
    {
        const auto script = dorvane::test::makeStandInInstallerScript ({ environment.getMachineDataDir(), "Orvix", version, log (name), 0 });
        files->add (name, script);
        return script;
    }

    // For "Orvix-29.1.sh" this is "Orvix-29.1.sh.args" in the environment's root. Tests take its
    // existence as the sign that the script ran.
    juce::File log (const std::string& name) const { return environment.getRoot().getChildFile (name + ".args"); }

    // Gives the first build of the channel. A missing channel is recorded as a failure but does
    // not stop the test, because GoogleTest's fatal assertions need a void function; the caller
    // then goes on with index 0.
    unsigned indexOf (Channel channel) const
    {
        const auto builds = manager->getBuilds();

        for (unsigned i = 0; i < builds.size(); ++i)
            if (builds[i].channel == channel)
                return i;

        ADD_FAILURE() << "no build of that channel";
        return 0;
    }

    // Reads the list afresh on each call, so the polling sees changes. An index past the end
    // throws through at().
    int stateOf (unsigned index) const { return manager->getBuilds().at (index).downloadState; }

    // Waits for exactly this state. A download that ends in another one uses up the whole 15 s
    // before the wait gives up.
    bool waitForState (unsigned index, int state)
    {
        return dorvane::test::runMessageLoopUntil ([&] { return stateOf (index) == state; }, 15000);
    }

    // Must stay the first member: it is built before the settings and destroyed after everything
    // else, and the initialiser of downloads reads its root.
    dorvane::test::TemporaryEnvironment environment;
    StandInServer server;
    std::shared_ptr<VersionsService> versions = std::make_shared<VersionsService>();
    std::shared_ptr<HostedFiles> files = std::make_shared<HostedFiles>();
    DownloadSettings settings;
    AcceptEverything listener;
    zq::Features::Download::DownloadManager downloadManager;
    // Just a path at this point; the test that needs an existing file in it creates the folder
    // itself.
    juce::File downloads = environment.getRoot().getChildFile ("downloads");
    // Not owned through this pointer; deleteInstance() in TearDown ends its life.
    UpdateManager* manager = nullptr;
    std::string production, earlyAccess;
    // Kept after SetUp so that a test can publish the same document with other addresses.
    juce::String document;
};
} // namespace

TEST_F (OwnDownloadPath, ASecondDownloadWaitsInTheQueueAndStartsWhenTheFirstSucceeds)
{
    const auto first = indexOf (Channel::Production);
    const auto second = indexOf (Channel::EarlyAccess);
    // Holding the file keeps the first download running for as long as the queue is examined.
    files->setHeld ("Orvix-29.1.sh", true);

    EXPECT_EQ (manager->DownloadFile (first), zq::Result::Ok);
    EXPECT_EQ (stateOf (first), UpdateManager::Downloading);
    EXPECT_EQ (manager->DownloadFile (first + 100), zq::Result::InvalidIndex) << "outside the list, even while busy";
    // Busy does not mean refused: the same call has put the build into the queue, as the next two
    // checks show.
    EXPECT_EQ (manager->DownloadFile (second), zq::Result::Busy);
    EXPECT_EQ (stateOf (second), UpdateManager::Queued);
    EXPECT_EQ (manager->getItemDownloadQueue(), (std::deque<unsigned> { second }));

    files->releaseHeld ("Orvix-29.1.sh");
    ASSERT_TRUE (waitForState (first, UpdateManager::Downloaded));
    // No further call asks for the second build; the success of the first one starts it.
    ASSERT_TRUE (waitForState (second, UpdateManager::Downloaded));
    EXPECT_EQ (downloads.getChildFile ("Orvix-29.3.sh").loadFileAsString().toStdString(), earlyAccess);

    // Downloaded and still there: nothing is fetched again.
    const auto requests = files->countRequests ("Orvix-29.1.sh");
    // Ok is also the answer when there is nothing to do. The 200 ms give an unwanted request time
    // to show up in the count.
    EXPECT_EQ (manager->DownloadFile (first), zq::Result::Ok);
    dorvane::test::dispatchFor (200);
    EXPECT_EQ (files->countRequests ("Orvix-29.1.sh"), requests);
}

TEST_F (OwnDownloadPath, AnExistingFileIsReplacedOnlyOnceTheNewOneIsComplete)
{
    const auto index = indexOf (Channel::Production);
    const auto destination = downloads.getChildFile ("Orvix-29.1.sh");
    ASSERT_TRUE (downloads.createDirectory());
    ASSERT_TRUE (destination.replaceWithText ("old"));

    files->setHeld ("Orvix-29.1.sh", true);
    EXPECT_EQ (manager->DownloadFile (index), zq::Result::Ok) << "no wait, no deletion first";
    // Waits until the request is held at the host, so the old text is checked during a transfer
    // and not before it began.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return files->countHeld ("Orvix-29.1.sh") == 1; }, 10000));
    EXPECT_EQ (destination.loadFileAsString(), "old") << "the old file stays while the new one arrives";

    files->releaseHeld ("Orvix-29.1.sh");
    ASSERT_TRUE (waitForState (index, UpdateManager::Downloaded));
    EXPECT_EQ (destination.loadFileAsString().toStdString(), production);
}

TEST_F (OwnDownloadPath, FailedAndRefusedDownloadsNeitherInstallNorGoOnWithTheQueue)
{
    const auto first = indexOf (Channel::Production);
    const auto second = indexOf (Channel::EarlyAccess);

    // A body of another size than stated fails, and the queue waits.
    files->add ("Orvix-29.1.sh", production + "# tampered\n");
    files->setHeld ("Orvix-29.1.sh", true);
    EXPECT_EQ (manager->DownloadFile (first), zq::Result::Ok);
    EXPECT_EQ (manager->DownloadFile (second), zq::Result::Busy);
    files->releaseHeld ("Orvix-29.1.sh");
    ASSERT_TRUE (waitForState (first, UpdateManager::Failed));
    EXPECT_FALSE (downloads.getChildFile ("Orvix-29.1.sh").exists());
    EXPECT_FALSE (manager->startInstaller (first));
    // A queue that went on by itself would do so within this pause; the second build must still be
    // queued and its file not requested.
    dorvane::test::dispatchFor (200);
    EXPECT_EQ (stateOf (second), UpdateManager::Queued);
    EXPECT_EQ (files->countRequests ("Orvix-29.3.sh"), 0);

    // The queue's front goes when asked.
    EXPECT_EQ (manager->downloadFrontQueued(), zq::Result::Ok);
    ASSERT_TRUE (waitForState (second, UpdateManager::Downloaded));
    // The successful call above took the one queued build, so an empty queue answers like a bad
    // index.
    EXPECT_EQ (manager->downloadFrontQueued(), zq::Result::InvalidIndex);
    EXPECT_EQ (manager->queueItemDownload (99), zq::Result::InvalidIndex);

    // Without a download manager nothing can start.
    manager->setDownloadManager (nullptr);
    EXPECT_EQ (manager->DownloadFile (first), zq::Result::NotReady);
    // The refused attempt leaves the state of the earlier failure as it was.
    EXPECT_EQ (stateOf (first), UpdateManager::Failed);
}

TEST_F (OwnDownloadPath, TheLaunchFollowsTheRunningDownloadAndStartsTheInstallerSilently)
{
    const auto index = indexOf (Channel::Production);
    files->setHeld ("Orvix-29.1.sh", true);
    ASSERT_EQ (manager->DownloadFile (index), zq::Result::Ok);

    auto launched = 0;
    // Asked for while the download runs, the launch is remembered and carried out after the
    // download. The counter shows when the callback comes.
    manager->LaunchInstaller (index, [&] { ++launched; });
    dorvane::test::dispatchFor (200);
    EXPECT_EQ (launched, 0) << "waits for the download";
    EXPECT_FALSE (log ("Orvix-29.1.sh").exists());

    files->releaseHeld ("Orvix-29.1.sh");
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return launched == 1; }, 15000));
    EXPECT_EQ (stateOf (index), UpdateManager::Installing);

    // The script runs as a process of its own and may write its log after the callback, so the log
    // needs a separate wait.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return log ("Orvix-29.1.sh").existsAsFile(); }, 10000));
    const auto destination = downloads.getChildFile ("Orvix-29.1.sh").getFullPathName();
    // The first logged argument is the path of the script itself, followed by the two switches.
    EXPECT_EQ (dorvane::test::readArgumentLog (log ("Orvix-29.1.sh")).joinIntoString ("|"), destination + "|/SILENT|/AUTORUN");

    // No download runs: a launch happens at once; a missing file starts nothing.
    ASSERT_TRUE (juce::File (destination).deleteFile());
    manager->LaunchInstaller (index, [&] { ++launched; });
    // The count stays at 1 because the callback is not called when the file is gone.
    EXPECT_EQ (launched, 1);
}

TEST_F (OwnDownloadPath, OnlyASecureOrLocalAddressIsDownloaded)
{
    // Swaps the local server's address for a plain http address on another host. The versions
    // service itself stays reachable, so the new check succeeds.
    versions->setDocument (false, document.replace (juce::String (server.getBaseUrl()), "http://downloads.invalid").toStdString());
    ASSERT_EQ (manager->CheckForUpdate (ClientId::Orvix, 0, false), zq::Result::Ok);
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! manager->isCheckRunning(); }, 10000));

    // The build is still listed, as indexOf finds it, but it cannot be downloaded and its state
    // stays None.
    EXPECT_EQ (manager->DownloadFile (indexOf (Channel::Production)), zq::Result::InvalidIndex);
    EXPECT_EQ (stateOf (indexOf (Channel::Production)), UpdateManager::None);
}

//==============================================================================
TEST_F (OwnDownloadPath, ReleaseNotesAddressesCarryTheBuildsEntryAndTheProductCode)
{
    // The page address is just text to build on; the test compares addresses and does not load the
    // page.
    ChangeLogClient::Configuration configuration;
    configuration.changelogPageUrl = "https://static.invalid/contentful/changelog.html";
    const ChangeLogClient client (configuration);

    const auto before = manager->getBuilds().size();

    struct Case
    {
        ClientId product;
        const char* version;
        juce::String address;
    };

    const Case cases[] {
        { ClientId::Orvix, "29.1.0.0", "https://static.invalid/contentful/changelog.html?entry=cl-2910&clientId=orvix" },
        { ClientId::Orvix, "29.2.0.1", "https://static.invalid/contentful/changelog.html?entry=cl-beta&clientId=orvix" }, // a channel without an array
        { ClientId::Dorvane, "1.3.0.0", "https://static.invalid/contentful/changelog.html?entry=cl-kpx-13&clientId=kpx" },
        { ClientId::Orvix, "29.0.0.0", {} }, // no change-log id
        { ClientId::Orvix, "29.9.0.0", {} }, // a channel with an array matches only its entries
        { ClientId::Orvix, "29.1.0.00", {} }, // the exact text only
        { ClientId::Instruments, "29.1.0.0", {} }, // a product without a code
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.version);
        EXPECT_EQ (client.getReleaseNotesUrl (testCase.product, testCase.version).toString (true), testCase.address);
    }

    // The look-ups left the last check's results alone.
    EXPECT_EQ (manager->getCurrentClientId(), ClientId::Orvix);
    EXPECT_EQ (manager->getBuilds().size(), before);
    EXPECT_EQ (manager->getVersionsUrl().toString (true), manager->getVersionsAddress().toString (true));

    // The membership products share the code of their main product, and a product without a code
    // gives an empty string.
    for (const auto& [product, code] : { std::pair { ClientId::Qlb, "qlb" }, std::pair { ClientId::Orvix, "orvix" }, std::pair { ClientId::Lumo, "lumo" },
                                         std::pair { ClientId::Dorvane, "kpx" }, std::pair { ClientId::OrvixMembership, "orvix" },
                                         std::pair { ClientId::LumoMembership, "lumo" }, std::pair { ClientId::Instruments, "" }, std::pair { ClientId::None, "" } })
        EXPECT_EQ (ChangeLogClient::getReleaseNotesProductCode (product), code);

    BuildInfo record;
    EXPECT_FALSE (manager->findBuildInfo (ClientId::None, "29.1.0.0", record));
}
