#include <app/DorvaneApplication.h>
#include <app/KPXSettings.h>
#include <standins/LocalRunSettings.h>
#include <standins/StandInInstallers.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/app/ApplicationSingletons.h>
#include <tests/support/AcceptingUpdateListener.h>
#include <tests/support/DesktopComponents.h>
#include <tests/support/MessageLoop.h>
#include <zq/features/DialogContentView.h>
#include <zq/features/ViewWithButtonBar.h>
#include <zq/features/update/DownloadFileName.h>
#include <zq/settings/SettingsKeys.h>
#include <zq/view/Dialog.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace Keys = zq::Settings::Keys;

namespace
{
using dorvane::test::HostedFiles;
using dorvane::test::StandInServer;
using BuildInfo = DorvaneApplication::BuildInfo;
using ClientId = DorvaneApplication::ClientId;
using Channel = zq::Features::UpdateManager::Channel;
using UpdateStatus = zq::Features::UpdateManager::UpdateStatus;

constexpr auto clientSecret = "0f8fad5b-d9cb-469f-a165-70867728950e";

/** One report the application handed to the views. */
struct Report
{
    juce::String version;
    // As the tests read it: 0 is a start, 1 is progress and 2 is an end, good or bad.
    int phase;
    // Read together with phase 2, where it tells a failed or cancelled end from a good one.
    bool failed;
    float fraction = 0.0f;
};

/** Answers the next modal alert box (a message box of the framework) and remembers its title. */
class AlertAnswerer : private juce::Timer
{
public:
    // The result has to suit the box in question: the tests pass 1 for yes, 0 for no and -1 to
    // close the sign-in box. Create the object before the call that opens the box, since that call
    // may not return until the box is answered.
    explicit AlertAnswerer (int resultToGive) :
        result (resultToGive)
    {
        // The answer comes from a timer callback on the message thread, so it works inside a modal
        // loop too, while the test itself is blocked in the call that opened the box.
        startTimer (20);
    }
    ~AlertAnswerer() override { stopTimer(); }

    // One entry per answered box, so an empty list proves that no box was answered and a size of 1
    // that nothing was asked twice.
    juce::StringArray titles;
    int result;

private:
    void timerCallback() override
    {
        // Dialogs that are not alert windows fail the cast and stay open. The timer keeps running
        // after an answer, so later alerts get the same result for as long as the object lives.
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            // The title is read first, because ending the modal state can lead to the window being
            // deleted.
            titles.add (alert->getName());
            alert->exitModalState (result);
        }
    }
};

/** The one "Update Required" style dialog on the desktop, or null. */
zq::View::Dialog* findDialog()
{
    return dorvane::test::findDesktopComponent<zq::View::Dialog>();
}

// Returns the text of the first text editor found inside the dialog, or an empty string if it has
// none, so a missing editor shows up as a failed text comparison and not as a crash.
juce::String dialogText (zq::View::Dialog& dialog)
{
    // A std::function and not a plain auto lambda, because the body calls itself by name; the
    // reference capture is sound since the search ends before this function returns.
    std::function<juce::TextEditor*(juce::Component&)> find = [&find] (juce::Component& component) -> juce::TextEditor* {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
            return editor;

        // Depth first: a child's whole subtree is searched before its next sibling, and the first
        // hit ends the search.
        for (auto* child : component.getChildren())
            if (auto* found = find (*child))
                return found;

        return nullptr;
    };

    auto* editor = find (dialog);
    return editor != nullptr ? editor->getText() : juce::String();
}

// Null when the dialog has no content or its content has no button bar, since the cast of either
// gives null. Callers find buttons by their number: 1 and 4 in the expiry dialog.
zq::Features::ButtonBar* dialogButtons (zq::View::Dialog& dialog)
{
    auto* view = dynamic_cast<zq::Features::ViewWithButtonBar*> (dialog.getContentComponent());
    return view != nullptr ? &view->getButtonBar() : nullptr;
}

/** A real application object, started against the stand-in services in a private home. */
class ApplicationInstalls : public testing::Test
{
protected:
    ApplicationInstalls()
    {
        // Takes away the address of the desktop session's bus, so the tests do not depend on the
        // session they are run from.
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");
        dorvane::test::addReachabilityProbe (services);
        dorvane::test::addAccountsServer (services, accounts);
        dorvane::test::addPlatformApi (services, accounts);
        dorvane::test::addFileHost (services, files);
        dorvane::test::addAnalyticsSinks (services, sinks);
        dorvane::test::addVersionsApi (services, versions);

        // The client and the user u-9 have to be known here before signIn() asks for a refresh
        // token in their names.
        accounts->addClient (zq::VQAPI::kClientKeyDorvane, clientSecret);
        accounts->addUser ({ "u-9", "dana", "dana-password", {} });
    }

    // Prepares the settings file but leaves the launch to the test, which may first add settings
    // or a versions document that start-up should find.
    void SetUp() override
    {
        ASSERT_TRUE (dorvane::test::pointSettingsAtStandIns (settingsFile(), services.getBaseUrl()));
        setSetting ("VersionsApiKey", dorvane::test::VersionsService::defaultApiKey);
        setSetting ("ClientSecretDorvaneProduction", clientSecret);
    }

    void TearDown() override
    {
        // Held replies are let go before the application shuts down, so a download that a test
        // left waiting can come to its end.
        files->releaseAll();
        stop();
        // The singletons go after the application that uses them, and before the next test builds
        // its own.
        dorvane::test::deleteApplicationSingletons();
    }

    /** Starts the application; settings written before this are what it finds. */
    void start()
    {
        app = std::make_unique<DorvaneApplication>();
        // Both callbacks are set between construction and initialise(), so nothing reported during
        // start-up is missed. A quit request is counted here and the test process goes on.
        app->quitOverride = [this] { ++quitRequests; };
        app->downloadProgressObserver = [this] (const BuildInfo& build, int phase, float fraction, bool failed) { reports.push_back ({ build.version, phase, failed, fraction }); };
        app->initialise ({});

        // A signed-out start ends its first update-check sequence by asking for a sign-in; these
        // tests are about other boxes, so that one is closed without signing in.
        AlertAnswerer dismiss (-1);
        // A failed ASSERT leaves this helper but not the test that called it; signIn() is then
        // skipped and the test's later expectations fail as well.
        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! app->updateSequenceRunning; }, 10000));
        // The sign-in box may appear just after the sequence is marked as ended. These 200 ms keep
        // the loop going while the answerer is still alive to close it.
        dorvane::test::dispatchFor (200);

        // Then the user is signed in, so that downloads pass the sign-in gate.
        signIn();
    }

    /** Leaves the web-API client as a finished sign-in does: the next gate refreshes its token at the stand-in. */
    void signIn()
    {
        // No access token is set, which is what forces the refresh; the user name and id match the
        // user registered in the constructor.
        auto* client = zq::VQAPI::ApiClient::GetInstance();
        client->SetRefreshToken (accounts->issueRefreshToken ("u-9", zq::VQAPI::kClientKeyDorvane));
        client->SetUserName ("dana");
        client->SetUserId ("u-9");
    }

    /** Forgets the client's tokens, as a session that ended does: the sign-in gate stays closed. */
    static void signOut()
    {
        auto* client = zq::VQAPI::ApiClient::GetInstance();
        // Both tokens have to go: with a refresh token left, the gate could fetch a new access
        // token and open again.
        client->SetRefreshToken ({});
        client->SetAccessToken ({});
    }

    void stop()
    {
        // Makes a second call harmless, so a test can stop the application itself and TearDown can
        // still call this.
        if (app == nullptr)
            return;

        app->shutdown();
        // Calls posted during shutdown are delivered while the object still exists; only then is
        // it destroyed.
        dorvane::test::deliverPostedMessages();
        app.reset();
    }

    // The path lies in the temporary home, so the developer's own settings are neither read nor
    // changed.
    juce::File settingsFile() const { return environment.getConfigHome().getChildFile ("Brindlex/Dorvane/Dorvane.settings"); }

    void setSetting (const juce::String& key, const juce::var& value)
    {
        // Opens the file afresh on each call and so keeps the values written earlier. Use it
        // before start(); once the application runs, the tests go through its own settings object
        // instead.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // A negative delay turns the automatic save off, which leaves the save() below as the one
        // write, with a result that can be checked.
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile properties (settingsFile(), options);
        properties.setValue (key, value);
        ASSERT_TRUE (properties.save());
    }

    juce::File machineData() const { return environment.getMachineDataDir(); }
    juce::File argumentLog (const juce::String& name) const { return environment.getRoot().getChildFile (name + ".args"); }

    /** A build whose installer the file host serves; its stated size is the file's unless told. */
    BuildInfo hostedBuild (ClientId product, const juce::String& version, const std::string& fileName, const std::string& bytes)
    {
        // The file host must know the bytes before the download is queued; a test may still script
        // another reply for the same name afterwards.
        files->add (fileName, bytes);

        BuildInfo build;
        build.productClientId = product;
        build.channel = Channel::Production;
        build.version = version;
        build.displayVersion = version;
        build.updateStatus = UpdateStatus::UpdateAvailable;
        build.downloadUrl = juce::URL (juce::String (services.getBaseUrl()) + "/files/" + fileName);
        build.fileSize = (juce::int64) bytes.size();
        return build;
    }

    /** A build whose installer is a stand-in installer of the product. */
    BuildInfo installerBuild (ClientId product, const juce::String& version, const std::string& fileName, int runSeconds = 0)
    {
        // The script notes its arguments in the log and records the version as installed in the
        // machine data. A runSeconds above 0 makes the installation take time, so a test can look
        // at the state in between.
        const dorvane::test::StandInInstaller installer { machineData(), zq::Features::UpdateManager::keyFromClientId (product), version,
                                                          argumentLog (fileName), runSeconds };
        return hostedBuild (product, version, fileName, dorvane::test::makeStandInInstallerScript (installer));
    }

    // Uses the application's own rule for the file name, so test and program agree on the path. It
    // depends on downloadUrl, so call it after any change to that address.
    static juce::File targetOf (const BuildInfo& build)
    {
        return zq::Features::Update::DownloadFileName::getDestination (DorvaneApplication::getDownloadsFolder(), build.downloadUrl);
    }

    int countReports (const juce::String& version, int phase) const
    {
        return (int) std::count_if (reports.begin(), reports.end(), [&] (const Report& r) { return r.version == version && r.phase == phase; });
    }

    // Walks the list backwards to get the latest end, since a cancelled download has two. The
    // pointer refers into reports and is stale once another report arrives or the list is cleared.
    const Report* lastFinished (const juce::String& version) const
    {
        for (auto r = reports.rbegin(); r != reports.rend(); ++r)
            if (r->version == version && r->phase == 2)
                return &*r;

        return nullptr;
    }

    // Counts good and failed ends alike since the list was last cleared, and returns at once if
    // enough are there already. A cancelled download needs a count of 2 to wait for its real end.
    // Returns false after 20 seconds.
    bool waitForFinished (const juce::String& version, int count = 1)
    {
        return dorvane::test::runMessageLoopUntil ([&] { return countReports (version, 2) >= count; }, 20000);
    }

    /** The versions in which downloads started, in order. */
    std::vector<juce::String> startedVersions() const
    {
        std::vector<juce::String> started;

        for (const auto& r : reports)
            if (r.phase == 0)
                started.push_back (r.version);

        return started;
    }

    // Declared first, so it is set up before the server and the application and is torn down after
    // them.
    dorvane::test::TemporaryEnvironment environment;
    StandInServer services;
    std::shared_ptr<dorvane::test::PlatformAccounts> accounts = std::make_shared<dorvane::test::PlatformAccounts>();
    std::shared_ptr<HostedFiles> files = std::make_shared<HostedFiles>();
    std::shared_ptr<dorvane::test::AnalyticsSinks> sinks = std::make_shared<dorvane::test::AnalyticsSinks>();
    std::shared_ptr<dorvane::test::VersionsService> versions = std::make_shared<dorvane::test::VersionsService>();

    // The application's callbacks write to the two members below, which are destroyed before this
    // one. TearDown therefore has to reset it through stop() first.
    std::unique_ptr<DorvaneApplication> app;
    int quitRequests = 0;
    std::vector<Report> reports;
};
} // namespace

//==============================================================================
TEST_F (ApplicationInstalls, TheQueueHandsOutItsNewestEntryFirstAndACancelReportsAFailure)
{
    start();

    const auto a = hostedBuild (ClientId::Orvix, "1.0.0.1", "a.bin", std::string (5000, 'a'));
    const auto b = hostedBuild (ClientId::Orvix, "1.0.0.2", "b.bin", std::string (3000, 'b'));
    const auto c = hostedBuild (ClientId::Orvix, "1.0.0.3", "c.bin", std::string (4000, 'c'));
    // With its reply held back, A keeps the single download slot busy, so what is queued next has
    // to wait.
    files->setHeld ("a.bin", true);

    // Nothing runs: the first one starts at once.
    app->queueDownload (a, targetOf (a));
    // A held request shows that the download has really reached the server, not merely that it was
    // queued.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return files->countHeld ("a.bin") == 1; }, 10000));
    EXPECT_EQ (startedVersions(), (std::vector<juce::String> { "1.0.0.1" }));

    // The others wait; the queue knows their targets, whatever the letter case.
    app->queueDownload (b, targetOf (b));
    app->queueDownload (c, targetOf (c));
    // The running download is not counted: A is under way, and B and C make 2.
    EXPECT_EQ (app->downloadQueue.size(), 2u);
    EXPECT_TRUE (app->isDownloadQueued (targetOf (b)));
    EXPECT_TRUE (app->isDownloadQueued (juce::File (targetOf (c).getFullPathName().toUpperCase())));
    EXPECT_FALSE (app->isDownloadQueued (targetOf (a)));

    // A cancel is reported as a failed end at once, and again when the download ends.
    app->cancelDownload();
    // No message loop runs between the cancel and this check, so the failure has to be reported
    // inside cancelDownload() itself.
    ASSERT_NE (lastFinished ("1.0.0.1"), nullptr);
    EXPECT_TRUE (lastFinished ("1.0.0.1")->failed);

    // B is the last of the three to run, so its end implies that A and C have ended too: A is
    // cancelled, C was queued last and goes next, then B.
    ASSERT_TRUE (waitForFinished ("1.0.0.2"));
    // One report from the cancel and one from the download's own end. Views have to cope with
    // hearing of the same failure twice.
    EXPECT_EQ (countReports ("1.0.0.1", 2), 2);
    EXPECT_EQ (startedVersions(), (std::vector<juce::String> { "1.0.0.1", "1.0.0.3", "1.0.0.2" }));

    EXPECT_FALSE (lastFinished ("1.0.0.3")->failed);
    EXPECT_FALSE (lastFinished ("1.0.0.2")->failed);
    EXPECT_EQ (targetOf (c).loadFileAsString(), juce::String (std::string (4000, 'c')));
    EXPECT_EQ (targetOf (b).getSize(), 3000);
    // A cancelled download leaves nothing at its target, so a later look in the folder cannot
    // mistake it for an installer.
    EXPECT_FALSE (targetOf (a).exists());
    EXPECT_TRUE (app->downloadQueue.empty());
    EXPECT_EQ (app->currentDownload, nullptr);
}

TEST_F (ApplicationInstalls, ProgressReachesTheViewsOnlyWithAKnownTotal)
{
    start();

    const std::string bytes (3000, 'p');

    // The same 3000 bytes are sent twice, once with a stated length and once ended by closing the
    // connection; the way the reply is framed is the one difference between the rounds.
    for (const auto framing : { StandInServer::Framing::contentLength, StandInServer::Framing::untilClose })
    {
        reports.clear();
        const auto known = framing == StandInServer::Framing::contentLength;
        SCOPED_TRACE (known ? "with a length" : "without a length");

        auto build = hostedBuild (ClientId::Orvix, "2.0.0.0", "slow.bin", bytes);
        // Removes the size stated by the build, which leaves the reply's own length as the one
        // possible source of a total.
        build.fileSize = 0;
        // The body is sent slowly, so that there is time for reports between the start and the
        // end.
        files->scriptReply ("slow.bin", StandInServer::Reply::withBody (200, bytes, "application/octet-stream").withFraming (framing).slowly (500, 400));

        app->queueDownload (build, targetOf (build));
        ASSERT_TRUE (waitForFinished ("2.0.0.0"));
        EXPECT_FALSE (lastFinished ("2.0.0.0")->failed);

        std::vector<float> fractions;

        for (const auto& report : reports)
            if (report.phase == 1)
                fractions.push_back (report.fraction);

        if (! known)
        {
            // Without a total there is no fraction to give, so no progress is reported, although
            // the download itself succeeded above.
            EXPECT_TRUE (fractions.empty());
            continue;
        }

        ASSERT_FALSE (fractions.empty());

        for (const auto fraction : fractions)
        {
            EXPECT_GE (fraction, 0.0f);
            EXPECT_LE (fraction, 1.0f);
        }

        // The range check alone would also pass for a row of zeros, so at least one report has to
        // show real progress.
        EXPECT_GT (*std::max_element (fractions.begin(), fractions.end()), 0.0f) << "the body's arrival is seen";
    }
}

TEST_F (ApplicationInstalls, ADownloadThatLeftNoCompleteInstallerNeverStartsOne)
{
    start();

    struct Case
    {
        const char* name;
        // Spoils one thing about a build that would otherwise install: either the server's reply
        // or the build's own data.
        std::function<void (BuildInfo&, const std::string& bytes)> arrange;
        // Tells a download that failed on the way from one that was refused before a request was
        // sent.
        bool requested;
    };

    const std::string fileName = "setup.sh";

    // The first three cases fail during or after the transfer: a 503 status, a body broken off
    // after 20 bytes, and a full body whose stated size is 7 bytes too large. The fourth is turned
    // down because of its address, so the file host must not see a request.
    const Case cases[] {
        { "an error status", [&] (BuildInfo&, const std::string&) { files->scriptReply (fileName, StandInServer::Reply::empty (503)); }, true },
        { "a body cut short", [&] (BuildInfo&, const std::string& bytes) { files->scriptReply (fileName, StandInServer::Reply::withBody (200, bytes, "application/octet-stream").cutShortAfter (20)); }, true },
        { "another size than stated", [] (BuildInfo& build, const std::string&) { build.fileSize += 7; }, true },
        { "a plain http address of another host", [] (BuildInfo& build, const std::string&) { build.downloadUrl = juce::URL ("http://downloads.invalid/files/setup.sh"); }, false },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        reports.clear();

        auto build = installerBuild (ClientId::Lumo, "3.0.0.0", fileName);
        const auto bytes = files->getBytes (fileName);
        testCase.arrange (build, bytes);
        // Compared as growth, because the cases share one file name and earlier requests would
        // otherwise count towards later ones.
        const auto requestsBefore = files->countRequests (fileName);

        app->queueDownload (build, targetOf (build));
        ASSERT_TRUE (waitForFinished ("3.0.0.0"));

        EXPECT_TRUE (lastFinished ("3.0.0.0")->failed) << "the row hears of a failure";
        EXPECT_EQ (files->countRequests (fileName) > requestsBefore, testCase.requested);
        EXPECT_FALSE (targetOf (build).exists());

        // Whatever the row then asks for, nothing is started.
        app->installBuild (targetOf (build), VersionStatus::UpdateAvailable, build);
        // Checked apart from installBuild(), since runInstaller() has to refuse a missing file by
        // itself as well.
        EXPECT_FALSE (app->runInstaller (targetOf (build), ClientId::Lumo));
        // Gives a process that was started by mistake the time to write its log before the log's
        // absence is checked.
        juce::Thread::sleep (300);
        EXPECT_FALSE (argumentLog (fileName).exists());
        // A product's poll timer has the base plus the product's number as its id; the 2 stands
        // for Lumo.
        EXPECT_FALSE (app->isTimerRunning (DorvaneApplication::InstallPollTimerBase + 2));
    }
}

TEST_F (ApplicationInstalls, AQueuedDownloadThatCannotStartIsReportedAndTheQueueGoesOn)
{
    start();

    const auto a = hostedBuild (ClientId::Orvix, "1.0.0.1", "a.bin", std::string (100, 'a'));
    const auto b = hostedBuild (ClientId::Orvix, "1.0.0.2", "b.bin", std::string (100, 'b'));
    const auto c = hostedBuild (ClientId::Orvix, "1.0.0.3", "c.bin", std::string (100, 'c'));
    files->setHeld ("a.bin", true);

    app->queueDownload (a, targetOf (a));
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return files->countHeld ("a.bin") == 1; }, 10000));
    app->queueDownload (b, targetOf (b));
    app->queueDownload (c, targetOf (c));

    // Signed out when A ends: C (queued last, so tried first) cannot start and is reported
    // failed, then B is tried and cannot start either.
    signOut();
    // A passed the gate before the sign-out, so it still finishes well; its end is what makes the
    // application turn to the queue.
    files->releaseHeld ("a.bin");

    // B is tried last, so by its end C's failure has been reported too.
    ASSERT_TRUE (waitForFinished ("1.0.0.2"));
    EXPECT_FALSE (lastFinished ("1.0.0.1")->failed);
    ASSERT_NE (lastFinished ("1.0.0.3"), nullptr);
    EXPECT_TRUE (lastFinished ("1.0.0.3")->failed);
    EXPECT_TRUE (lastFinished ("1.0.0.2")->failed);
    EXPECT_EQ (startedVersions(), std::vector<juce::String> { "1.0.0.1" }) << "neither B nor C started";
    // Compares positions in the report list: the iterator to C's first end has to lie before the
    // one to B's.
    EXPECT_LT (std::find_if (reports.begin(), reports.end(), [] (const Report& r) { return r.version == "1.0.0.3" && r.phase == 2; }),
               std::find_if (reports.begin(), reports.end(), [] (const Report& r) { return r.version == "1.0.0.2" && r.phase == 2; }))
        << "C is tried first";
    // The gate is closed before a connection is made, so the file host sees no request for either
    // file.
    EXPECT_EQ (files->countRequests ("b.bin"), 0);
    EXPECT_EQ (files->countRequests ("c.bin"), 0);
    EXPECT_TRUE (app->downloadQueue.empty());

    // A download the user starts while signed out does nothing at all.
    reports.clear();
    app->downloadInstaller (c, targetOf (c));
    // Unlike an entry taken from the queue, which is reported as failed, a direct call behind the
    // closed gate leaves no report.
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (app->currentDownload, nullptr);

    // Signed in again, the queue takes downloads as before: B downloads.
    signIn();
    app->queueDownload (b, targetOf (b));
    ASSERT_TRUE (waitForFinished ("1.0.0.2"));
    EXPECT_FALSE (lastFinished ("1.0.0.2")->failed);
    // Exactly one request over the whole test: the earlier failed attempt made none and this one
    // made one.
    EXPECT_EQ (files->countRequests ("b.bin"), 1);
}

TEST_F (ApplicationInstalls, TheInstallerRunsWithItsSwitchesAndThePollSeesTheNewVersion)
{
    start();

    // Orvix is installed in an older version; Lumo is not installed.
    ASSERT_TRUE (dorvane::test::writeInstalledVersion (machineData(), "Orvix", "29.0.0.0"));

    struct Case
    {
        ClientId product;
        juce::String version;
        std::string fileName;
        // The status the views had on record for the product. It decides the switches: an update
        // runs silently, a first installation runs without them.
        VersionStatus recorded;
        bool silent;
    };

    const Case cases[] {
        { ClientId::Orvix, "29.1.0.0", "Orvix-29.1.sh", VersionStatus::UpdateAvailable, true },
        { ClientId::Lumo, "3.2.0.0", "Lumo-3.2.sh", VersionStatus::NotInstalled, false },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.version);
        // The installer runs for about a second, so its log appears while the installation is
        // still going on.
        const auto build = installerBuild (testCase.product, testCase.version, testCase.fileName, 1);
        // The tick compares the installed version with the builds and the status held in this
        // model, so both have to be there before the poll.
        app->buildModel.addBuild (build, false);
        app->buildModel.setStatus (testCase.product, testCase.recorded);

        app->queueDownload (build, targetOf (build));
        ASSERT_TRUE (waitForFinished (testCase.version));
        ASSERT_FALSE (lastFinished (testCase.version)->failed);

        const auto pollTimer = DorvaneApplication::InstallPollTimerBase + (int) testCase.product;
        app->installBuild (targetOf (build), testCase.recorded, build);
        EXPECT_TRUE (app->isTimerRunning (pollTimer));
        // Much longer than the installation takes here, which is why the test calls the timer
        // callback by hand further down.
        EXPECT_EQ (app->getTimerInterval (pollTimer), 5000);

        // The installer was made executable for its owner and started with an argument vector.
        struct stat status
        {};
        ASSERT_EQ (::stat (targetOf (build).getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_NE (status.st_mode & S_IXUSR, 0u);

        const auto log = argumentLog (testCase.fileName);
        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return log.existsAsFile(); }, 10000));

        // The log starts with the program's own path. An update gives path|/SILENT|/AUTORUN, and
        // the first installation gives the path alone.
        juce::StringArray expected { targetOf (build).getFullPathName() };

        if (testCase.silent)
            expected.addArray ({ "/SILENT", "/AUTORUN" });

        EXPECT_EQ (dorvane::test::readArgumentLog (log).joinIntoString ("|"), expected.joinIntoString ("|"));

        // A tick before the installation ends changes nothing; the tick after it records the
        // installed build and ends the poll.
        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return zq::Features::UpdateManager::getInstalledProductVersion (testCase.product) == testCase.version; }, 10000));
        // The wait above ended when the installed version matched the build, so this tick finds
        // the change, records it and stops its own timer.
        app->timerCallback (pollTimer);
        EXPECT_EQ (app->buildModel.getStatus (testCase.product), VersionStatus::Installed);
        EXPECT_FALSE (app->isTimerRunning (pollTimer));
    }

    // Each installation went to analytics, with its product and version.
    stop();
    // The sinks belong to the fixture and outlive the application, so events sent during its
    // shutdown are still collected. The bodies are joined because the two versions may arrive in
    // separate requests.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] {
        auto all = juce::String();
        for (const auto& body : sinks->getBodies (dorvane::test::AnalyticsSinks::Sink::amplitude))
            all << juce::String (body);
        return all.contains ("29.1.0.0") && all.contains ("3.2.0.0");
    },
                                                     20000));
}

TEST_F (ApplicationInstalls, AFileFoundInTheDownloadFolderRunsOnlyWithTheStatedSize)
{
    start();

    const dorvane::test::StandInInstaller installer { machineData(), "Orvix", "29.1.0.0", argumentLog ("found"), 0 };
    const auto script = dorvane::test::makeStandInInstallerScript (installer);

    BuildInfo build;
    build.productClientId = ClientId::Orvix;
    build.channel = Channel::Production;
    build.version = "29.1.0.0";
    // Used for the file name and nothing else: the installer is put in place by the test, so this
    // host is not contacted.
    build.downloadUrl = juce::URL ("https://downloads.invalid/Orvix-29.1.sh");

    const auto file = targetOf (build);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Plain line feeds and no byte-order mark keep the file exactly as long as the script. With
    // other line endings the size check further down would refuse it.
    ASSERT_TRUE (file.replaceWithText (script, false, false, "\n"));

    // One byte too many, and no size at all. A stated size of 0 counts as unknown, and unknown is
    // refused just like wrong.
    for (const auto stated : { (juce::int64) script.size() + 1, (juce::int64) 0 })
    {
        SCOPED_TRACE (stated);
        build.fileSize = stated;
        app->installBuild (file, VersionStatus::UpdateAvailable, build);
        juce::Thread::sleep (300);
        EXPECT_FALSE (argumentLog ("found").exists());
        EXPECT_FALSE (app->isTimerRunning (DorvaneApplication::InstallPollTimerBase + 1));
    }

    // The same file and the same call as before; the matching size alone makes the difference.
    build.fileSize = (juce::int64) script.size();
    app->installBuild (file, VersionStatus::UpdateAvailable, build);
    EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return argumentLog ("found").existsAsFile(); }, 10000));
    EXPECT_TRUE (app->isTimerRunning (DorvaneApplication::InstallPollTimerBase + 1));
}

TEST_F (ApplicationInstalls, AQuitConfirmedDuringADownloadEmptiesTheQueue)
{
    start();

    const auto a = hostedBuild (ClientId::Orvix, "1.0.0.1", "a.bin", std::string (100, 'a'));
    const auto b = hostedBuild (ClientId::Orvix, "1.0.0.2", "b.bin", std::string (100, 'b'));
    files->setHeld ("a.bin", true);

    app->queueDownload (a, targetOf (a));
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return files->countHeld ("a.bin") == 1; }, 10000));
    app->queueDownload (b, targetOf (b));

    // "No" keeps everything.
    {
        // The title is checked right after the call, so the box opens and is answered inside
        // systemRequestedQuit(). The answerer has to be running before that.
        AlertAnswerer answerer (0);
        app->systemRequestedQuit();
        EXPECT_EQ (answerer.titles, juce::StringArray { "Download In Progress" });
    }

    EXPECT_EQ (quitRequests, 0);
    // B is still waiting and A is still held by the server, just as before the question.
    EXPECT_EQ (app->downloadQueue.size(), 1u);
    EXPECT_FALSE (app->currentDownload->isFinished());

    // "Yes" cancels the download and drops the queue, so nothing starts while the program goes.
    {
        AlertAnswerer answerer (1);
        app->systemRequestedQuit();
        EXPECT_EQ (answerer.titles.size(), 1);
    }

    EXPECT_EQ (quitRequests, 1);
    EXPECT_TRUE (app->downloadQueue.empty());
    // The first end comes with the cancel itself and the second when the transfer has really
    // stopped; waiting for 2 makes sure that the queue has had its chance to go on.
    ASSERT_TRUE (waitForFinished ("1.0.0.1", 2));
    // Further time in which B would start if it were still queued.
    dorvane::test::dispatchFor (300);
    EXPECT_EQ (countReports ("1.0.0.2", 0), 0);
    EXPECT_EQ (files->countRequests ("b.bin"), 0);

    // With no download running, a quit asks nothing.
    {
        AlertAnswerer answerer (1);
        app->systemRequestedQuit();
        EXPECT_TRUE (answerer.titles.isEmpty());
    }

    // Without a box there is nothing to refuse, so the request goes straight through: 1 from the
    // confirmed quit and 1 from this one.
    EXPECT_EQ (quitRequests, 2);
}

TEST_F (ApplicationInstalls, TheSelfUpdateIsOfferedOncePerSequenceAndInstallsSilently)
{
    start();

    // The question's title follows the channel and whether the installer is here.
    struct Case
    {
        Channel channel;
        const char* title;
    };

    for (const auto& testCase : { Case { Channel::Production, "Update Available" }, Case { Channel::Beta, "Update Available (Beta)" },
                                  Case { Channel::EarlyAccess, "Update Available (Early Access)" } })
    {
        SCOPED_TRACE (testCase.title);
        // The build is of this program itself, which is what turns a found build into a question
        // to the user.
        auto build = installerBuild (ClientId::Dorvane, "1.3.0.0", "DorvaneSetup-1.3.sh");
        build.channel = testCase.channel;
        // Plays the start of a new check sequence. Without it, the second and third channel would
        // get no question.
        app->selfUpdatePromptShown = false;

        AlertAnswerer refuse (0);
        // The second argument says that a newer build was found, the third that the user asked for
        // the check.
        app->latestBuildFound (build, true, false);
        EXPECT_EQ (refuse.titles, juce::StringArray { testCase.title }) << refuse.titles.joinIntoString (" | ");
        EXPECT_TRUE (app->selfUpdatePromptShown);

        // Not again in the same sequence.
        app->latestBuildFound (build, true, true);
        // The same answerer was alive for both calls, so a size of 1 means that the second call
        // opened no box, even though it came as a user's check.
        EXPECT_EQ (refuse.titles.size(), 1);
    }

    EXPECT_EQ (files->countRequests ("DorvaneSetup-1.3.sh"), 0) << "refused: nothing downloaded";
    EXPECT_EQ (quitRequests, 0);

    // Accepted in a later sequence: downloaded, run with the switches, then the program quits.
    auto build = installerBuild (ClientId::Dorvane, "1.3.0.0", "DorvaneSetup-1.3.sh", 1);
    app->selfUpdatePromptShown = false;

    {
        AlertAnswerer accept (1);
        app->latestBuildFound (build, true, false);
        EXPECT_EQ (accept.titles, juce::StringArray { "Update Available" });
    }

    // Noted as soon as the offer is accepted, before the download has ended.
    EXPECT_EQ (app->selfUpdateInstallerFile, targetOf (build));
    ASSERT_TRUE (waitForFinished ("1.3.0.0"));
    EXPECT_FALSE (lastFinished ("1.3.0.0")->failed);

    const auto log = argumentLog ("DorvaneSetup-1.3.sh");
    // The test does not call installBuild() here: the finished download starts the installer by
    // itself.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return log.existsAsFile(); }, 10000));
    EXPECT_EQ (dorvane::test::readArgumentLog (log).joinIntoString ("|"), targetOf (build).getFullPathName() + "|/SILENT|/AUTORUN");
    // The path is stored in the user's settings, where it outlives this run of the program.
    EXPECT_EQ (app->settings->getUserSettings()->getValue (Keys::installerPath), targetOf (build).getFullPathName());

    // The request comes some time after the installer's start, so it is waited for and not read at
    // once.
    EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return quitRequests == 1; }, 5000)) << "the program asks to quit";

    // The installer is here now: the next offer says so.
    app->selfUpdatePromptShown = false;
    AlertAnswerer refuse (0);
    app->latestBuildFound (build, true, false);
    EXPECT_EQ (refuse.titles, juce::StringArray { "An Update Is Ready to Install" });

    // A user's check without a newer build gets the notice; an automatic one nothing.
    auto current = build;
    // From here on the build found is no newer than the one installed, so what counts is who asked
    // for the check.
    current.updateStatus = UpdateStatus::UpToDate;
    current.installedVersion = "1.2.0.024";
    app->selfUpdatePromptShown = false;
    app->latestBuildFound (current, false, false);
    // The automatic check leaves the flag clear, so a later question in the same sequence would
    // still be possible.
    EXPECT_FALSE (app->selfUpdatePromptShown);
    app->latestBuildFound (current, false, true);
    EXPECT_TRUE (app->selfUpdatePromptShown);
    dorvane::test::dispatchFor (200);

    // Counts down because closing a window can shorten the desktop's list during the loop.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
        {
            EXPECT_EQ (alert->getName(), "Dorvane: No Updates Available");
            alert->exitModalState (0);
        }

    dorvane::test::dispatchFor (200);
}

TEST_F (ApplicationInstalls, AStoredExpiryShowsTheDialogAtStartUpAndAgainAfterAFailedUpdate)
{
    // Gives 21: the 16 is the expiry flag and the 5 fills lower bits that must not disturb it. It
    // has to be written before start(), which reads it.
    setSetting (Keys::versionData, 16 | 5);
    start();

    // No newer build is known yet: the dialog offers the download all the same.
    auto* dialog = findDialog();
    // The dialog does not block: start() has returned and the dialog is still open.
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Update Required");
    EXPECT_TRUE (app->expiryDialogShown);
    EXPECT_EQ (dialogText (*dialog), "This version of Dorvane has expired. You must update the application to continue using it.\n\nDownload the latest version now?");

    auto* bar = dialogButtons (*dialog);
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->findButton (1)->getButtonText(), "Download");
    EXPECT_EQ (bar->findButton (4)->getButtonText(), "Exit");

    ASSERT_TRUE (bar->clickButton (1));
    // The click is handled first and the dialog goes a little later, so its end is waited for.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([] { return findDialog() == nullptr; }, 5000));
    EXPECT_EQ (quitRequests, 0);

    // The answer asks for a check, which the stand-in answers with nothing newer; it ends before
    // the check that finds a newer build is played here, so the two do not cross.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! app->updateSequenceRunning; }, 10000));

    // The check finds the build still expired and its newer build: the download starts, fails,
    // and the dialog comes back.
    auto build = hostedBuild (ClientId::Dorvane, "1.3.0.0", "DorvaneSetup-1.3.sh", "#!/bin/sh\n");
    // The server fails the download, which is the one way in this test to see the dialog return.
    files->scriptReply ("DorvaneSetup-1.3.sh", StandInServer::Reply::empty (500));
    // Set by hand, because latestBuildFound() is called directly here, without the check that
    // would have stored the flag.
    app->storeBuildExpiredFlag (true);
    // No answerer is running: with an expired build the download starts without a question.
    app->latestBuildFound (build, true, false);

    ASSERT_TRUE (waitForFinished ("1.3.0.0"));
    EXPECT_TRUE (lastFinished ("1.3.0.0")->failed);
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([] { return findDialog() != nullptr; }, 5000));
    EXPECT_EQ (findDialog()->getName(), "Update Required");

    // "Exit" quits.
    ASSERT_TRUE (dialogButtons (*findDialog())->clickButton (4));
    EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return quitRequests == 1; }, 5000));
    EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([] { return findDialog() == nullptr; }, 5000));
}

TEST_F (ApplicationInstalls, TheExpiryFlagFollowsEveryCheckOfThisProgramOnly)
{
    start();

    auto* user = app->settings->getUserSettings();

    // The flag is the bit of value 16. 16 and 17 have it; 15 has the four bits below it and still
    // does not count as expired, and neither does 0.
    for (const auto& [stored, expired] : { std::pair { 16, true }, std::pair { 17, true }, std::pair { 15, false }, std::pair { 0, false } })
    {
        user->setValue (Keys::versionData, stored);
        EXPECT_EQ (app->readBuildExpiredFlag(), expired) << stored;
    }

    struct Case
    {
        const char* expiration;
        bool expired;
    };

    const Case cases[] {
        { R"({"minSupportedVersion":"1.2.0.25"})", true },
        { R"({"minSupportedVersion":"1.2.0.24","terminalVersions":["1.2.0.024"]})", true },
        { R"({"minSupportedVersion":"1.2.0.24","terminalVersions":["1.2.0.24"]})", false },
        { R"({"minSupportedVersion":"1.2.0.23"})", false },
    };

    auto* updateManager = zq::Features::UpdateManager::getInstance();
    updateManager->configure (*app->settings);

    // Runs one check to its end. The listener is added before the request, so that a quick answer
    // is not missed.
    const auto runCheck = [&] (ClientId product) {
        auto completed = false;

        struct Completion : dorvane::test::AcceptingUpdateListener
        {
            // A local class cannot use the variables of the function around it, so it reaches the
            // flag through a pointer.
            bool* flag = nullptr;
            void updateCheckCompleted (ClientId, const std::vector<BuildInfo>&) override { *flag = true; }
        } listener;

        listener.flag = &completed;
        updateManager->addListener (&listener);
        ASSERT_EQ (updateManager->CheckForUpdate (product, 0, false), zq::Result::Ok);
        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return completed; }, 20000));
        // The manager was given a pointer to a local object, so it has to be removed before this
        // lambda returns.
        updateManager->removeListener (&listener);
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.expiration);
        versions->setDocument (false, std::string (R"({"updates":{"dorvane":{"expiration":)") + testCase.expiration
                                          + R"(,"production":{"version":"1.2.0.024","releaseDate":"2025-02-01T09:00:00Z","downloadWin":{"installer":"https://downloads.invalid/DorvaneSetup.sh"}}},)"
                                          + R"("Orvix":{"expiration":{"minSupportedVersion":"99.0.0.0"},"production":{"version":"29.1.0.0","releaseDate":"2025-02-01T09:00:00Z","downloadWin":{"installer":"https://downloads.invalid/Orvix.sh"}}}}})");
        runCheck (ClientId::Dorvane);
        EXPECT_EQ (app->buildExpired, testCase.expired);
        EXPECT_EQ (app->readBuildExpiredFlag(), testCase.expired);

        // A check of another product leaves both alone.
        const auto storedBefore = user->getIntValue (Keys::versionData);
        runCheck (ClientId::Orvix);
        EXPECT_EQ (app->buildExpired, testCase.expired);
        // Compares the whole stored number and not just the flag, so a change to the lower bits
        // would be seen as well.
        EXPECT_EQ (user->getIntValue (Keys::versionData), storedBefore);

        // An expired build got the dialog (once per run): dismissed, it asks to quit.
        if (auto* dialog = findDialog())
        {
            dialog->closeButtonPressed();
            ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([] { return findDialog() == nullptr; }, 5000));
        }
    }

    // Two of the four cases are expired, but the dialog appears for the first alone, so there is
    // one dismissal and one quit request.
    EXPECT_EQ (quitRequests, 1);
}

TEST_F (ApplicationInstalls, TheProfilePictureIsCachedBesideAndAFailedWriteKeepsTheOldOne)
{
    start();

    const auto pictureUrl = std::string (services.getBaseUrl()) + "/api/pictures/u-1.png";
    accounts->addUser ({ "u-1", "kim", "secret", pictureUrl });
    auto* client = zq::VQAPI::ApiClient::GetInstance();
    // Replaces the user that start() signed in. The access token is issued directly, so it does
    // not have to be fetched first.
    client->SetRefreshToken ("refresh-kim");
    client->SetAccessToken (accounts->issueAccessToken ("u-1"));
    client->SetUserId ("u-1");
    // The cache folder carries this name, so it has to be set before the file's path is asked for.
    app->settings->setUserName ("kim");

    const auto file = app->getProfileImageFile();
    ASSERT_NE (file, juce::File());
    EXPECT_EQ (file.getFileName(), "ProfileImage.png");
    EXPECT_TRUE (file.getFullPathName().contains ("Users Cache/kim/Images"));

    const auto cachedFlag = [&] { return app->settings->getUserSettings()->getBoolValue (Keys::profileImageCachedPrefix + juce::String ("kim"), false); };
    // Reads the file anew on each call. A file that cannot be read as an image gives 0 by 0, which
    // matches none of the sizes expected here.
    const auto pictureSize = [&] { auto image = juce::ImageFileFormat::loadFrom (file); return std::pair { image.getWidth(), image.getHeight() }; };

    // Hold the picture: the placeholder is written at once.
    services.on ("GET", "/api/pictures/u-1.png", [] (const StandInServer::RecordedRequest&) {
        // Runs on the server's side, so the delay holds back the reply while the test's message
        // loop goes on.
        juce::Thread::sleep (1500);
        return StandInServer::Reply::withBody (200, dorvane::test::PlatformAccounts::getPictureBytes(), "image/png");
    });

    app->tryCacheProfileImageForUser ("kim");
    // No message loop has run since the call, so the placeholder of 200 by 200 was written before
    // it returned.
    EXPECT_EQ (pictureSize(), (std::pair { 200, 200 }));
    EXPECT_FALSE (cachedFlag());

    // Then the picture replaces it, and only then is it flagged.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return cachedFlag(); }, 15000));
    EXPECT_EQ (pictureSize(), (std::pair { 3, 2 }));
    // The picture is written to this sibling first and then takes the real file's place, which
    // keeps a half-written file from being read as the picture.
    EXPECT_FALSE (file.getSiblingFile ("ProfileImage.png.tmp").exists());

    // A large picture is fitted into 256 by 256.
    juce::Image wide (juce::Image::ARGB, 512, 256, true);
    juce::Graphics (wide).fillAll (juce::Colours::red);
    juce::MemoryOutputStream wideBytes;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (wide, wideBytes));
    services.on ("GET", "/api/pictures/u-1.png", StandInServer::Reply::withBody (200, std::string (static_cast<const char*> (wideBytes.getData()), wideBytes.getDataSize()), "image/png"));

    app->tryCacheProfileImageForUser ("kim");
    // The flag may still be set from the picture before, so the new size is required along with
    // it.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return cachedFlag() && pictureSize() == std::pair { 256, 256 }; }, 15000));
    const auto fitted = juce::ImageFileFormat::loadFrom (file);
    // 512 by 256 is halved to 256 by 128 and centred, which leaves 64 transparent rows above and
    // below. Row 10 lies in the upper band and row 128 in the picture.
    EXPECT_EQ (fitted.getPixelAt (128, 10).getAlpha(), 0) << "transparent above";
    EXPECT_EQ (fitted.getPixelAt (128, 128).getAlpha(), 255) << "the picture in the middle";

    // A write that cannot happen keeps the picture there and leaves the flag clear.
    const auto blocker = file.getSiblingFile ("ProfileImage.png.tmp");
    ASSERT_TRUE (blocker.createDirectory());
    // A folder in the temporary file's place blocks the write, and the file inside keeps that
    // folder from being removed as an empty one.
    ASSERT_TRUE (blocker.getChildFile ("keep").replaceWithText ("x"));
    services.on ("GET", "/api/pictures/u-1.png", StandInServer::Reply::withBody (200, dorvane::test::PlatformAccounts::getPictureBytes(), "image/png"));
    // The wait below looks for the picture's path in the recorded requests, so the earlier ones
    // have to go first.
    services.clearRequests();

    app->tryCacheProfileImageForUser ("kim");
    EXPECT_FALSE (cachedFlag());
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] {
        for (const auto& request : services.getRequests())
            if (request.path == "/api/pictures/u-1.png")
                return true;
        return false;
    },
                                                     15000));
    // The request has been seen, but its answer and the attempt to write come later; this gives
    // them time to happen.
    dorvane::test::dispatchFor (1000);
    EXPECT_EQ (pictureSize(), (std::pair { 256, 256 }));
    EXPECT_FALSE (cachedFlag());

    // A folder in the picture's place reads as the placeholder.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    // A folder cannot be read as an image, so the caller gets the placeholder instead of an empty
    // image.
    const auto loaded = app->loadCachedProfileImage();
    EXPECT_EQ (loaded.getWidth(), 200);
    EXPECT_EQ (loaded.getHeight(), 200);
}

TEST_F (ApplicationInstalls, ReleaseNotesReachTheBrowserWithTheirEntryAndProduct)
{
    const auto bin = environment.getRoot().getChildFile ("bin");
    const auto log = environment.getRoot().getChildFile ("xdg-open.args");
    ASSERT_TRUE (dorvane::test::writeStandInXdgOpen (bin, log));
    environment.set ("PATH", (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")).toStdString());

    versions->setDocument (false, R"({"updates":{"Orvix":{"production":{"versions":[)"
                                  R"({"version":"29.0.0.0","releaseDate":"2024-06-10T09:00:00Z","downloadWin":{"installer":"https://downloads.invalid/o-29.0.exe"}},)"
                                  R"({"version":"29.1.0.0","releaseDate":"2025-02-10T09:00:00Z","changelog_id":"cl 2910","downloadWin":{"installer":"https://downloads.invalid/o-29.1.exe"}}]}},)"
                                  R"("zdn":{"production":{"version":"3.0.0.0","releaseDate":"2025-02-10T09:00:00Z","downloadWin":{"installer":"https://downloads.invalid/l.exe"}}}}})");
    start();

    const auto page = juce::String (services.getBaseUrl()) + "/contentful/changelog.html";

    struct Case
    {
        ClientId product;
        const char* version;
        const char* whatsNew;
        juce::String opened; // empty: nothing opened
    };

    // With an entry, the changelog page opens, the space becomes %20 and the product is added in
    // lower case. Without one, Orvix falls back to the build's own link. The Lumo build has no
    // entry either and opens nothing, although it carries the same link.
    const Case cases[] {
        { ClientId::Orvix, "29.1.0.0", "https://example.invalid/new", page + "?entry=cl%202910&clientId=orvix" },
        { ClientId::Orvix, "29.0.0.0", "https://example.invalid/new", "https://example.invalid/new" },
        { ClientId::Lumo, "3.0.0.0", "https://example.invalid/new", {} },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.version);
        (void) log.deleteFile();
        // The wait below must see this case's request and not one left over from the case before.
        services.clearRequests();

        BuildInfo build;
        build.productClientId = testCase.product;
        build.version = testCase.version;
        build.linkWhatsNew = juce::URL (testCase.whatsNew);

        app->showReleaseNotes (build);

        // The versions request is made on a worker; the launch comes back to the message thread.
        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] {
            for (const auto& request : services.getRequests())
                if (request.path.find ("/versions/release") != std::string::npos)
                    return true;
            return false;
        },
                                                         15000));

        if (testCase.opened.isEmpty())
        {
            // Nothing marks the end of a launch that does not happen, so the test allows it a
            // second to show up.
            dorvane::test::dispatchFor (1000);
            EXPECT_FALSE (log.exists());
            continue;
        }

        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return log.existsAsFile(); }, 10000));
        const auto lines = dorvane::test::readArgumentLog (log);
        // The program and one argument: the address arrives whole and not split at a character
        // that a shell would treat specially.
        ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("|");
        EXPECT_EQ (lines[0], bin.getChildFile ("xdg-open").getFullPathName()) << "the one on PATH";
        EXPECT_EQ (lines[1], testCase.opened);
    }
}

TEST_F (ApplicationInstalls, TheTimerIdsAfterTheRefreshTimerPollOneProductEach)
{
    start();

    // Product 0 was recorded with an update, but the model has no builds of it any more.
    app->buildModel.setStatus (ClientId::Qlb, VersionStatus::UpdateAvailable);
    app->startInstallPollTimer (ClientId::Qlb);
    app->startInstallPollTimer (static_cast<ClientId> (99));
    // The ids are the base of 2 plus the product's number: 0 gives 2 and 99 gives 101.
    ASSERT_TRUE (app->isTimerRunning (2));
    ASSERT_TRUE (app->isTimerRunning (101));

    app->timerCallback (2);
    // With no builds in the model the product can no longer have an update, so the status drops to
    // not installed. That is a change, and a change ends the poll.
    EXPECT_EQ (app->buildModel.getStatus (ClientId::Qlb), VersionStatus::NotInstalled);
    EXPECT_FALSE (app->isTimerRunning (2));

    // Unchanged: the poll goes on.
    app->timerCallback (101);
    EXPECT_TRUE (app->isTimerRunning (101));

    // No timer was started for this id; a tick for it must not leave one running.
    app->timerCallback (102);
    EXPECT_FALSE (app->isTimerRunning (102));
    app->stopInstallPollTimer (static_cast<ClientId> (99));
    EXPECT_FALSE (app->isTimerRunning (101));

    // The window's state: empty until saved.
    EXPECT_TRUE (DorvaneApplication::getSavedWindowState().isEmpty());
    app->saveWindowState();
    EXPECT_TRUE (DorvaneApplication::getSavedWindowState().isNotEmpty());
}

TEST_F (ApplicationInstalls, WorkersStillWaitingWhenTheApplicationGoesDoNothingAfterwards)
{
    start();

    accounts->addUser ({ "u-1", "kim", "secret", std::string (services.getBaseUrl()) + "/api/pictures/u-1.png" });
    auto* client = zq::VQAPI::ApiClient::GetInstance();
    client->SetRefreshToken ("refresh-kim");
    client->SetAccessToken (accounts->issueAccessToken ("u-1"));
    client->SetUserId ("u-1");
    app->settings->setUserName ("kim");

    // Both replies take 1.5 seconds, so the two workers are still waiting when the application is
    // destroyed.
    services.on ("GET", "/api/pictures/u-1.png", StandInServer::Reply::withBody (200, dorvane::test::PlatformAccounts::getPictureBytes(), "image/png").delayedBy (1500));
    versions->scriptReply (StandInServer::Reply::json (200, R"({"updates":{}})").delayedBy (1500));

    app->tryCacheProfileImageForUser ("kim");
    BuildInfo build;
    build.productClientId = ClientId::Orvix;
    build.version = "29.1.0.0";
    app->showReleaseNotes (build);

    // Both workers wait on the stand-ins while the application goes.
    ASSERT_TRUE (services.waitForRequestCount (1, 5000));
    // Asked for now, because the path comes from the application, which is gone after the next
    // call.
    const auto file = app->getProfileImageFile();
    stop();

    // Their answers arrive and their posted calls find no application.
    dorvane::test::dispatchFor (3000);
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), 3) << "the worker finished its own work";
    // The release notes worker must not put up a box either, once its application is gone.
    EXPECT_EQ (dorvane::test::findDesktopComponent<juce::AlertWindow>(), nullptr);
}
