#include <app/DorvaneApplication.h>
#include <app/KPXSettings.h>
#include <app/views/MainComponent.h>
#include <app/views/MainWindow.h>
#include <platform/SpawnedProcess.h>
#include <standins/LocalRunSettings.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/app/ApplicationSingletons.h>
#include <tests/support/PropertiesFileContents.h>
#include <tests/support/X11Windows.h>
#include <zq/settings/SettingsKeys.h>

#include <gtest/gtest.h>

#include <regex>

#include <csignal>

namespace Keys = zq::Settings::Keys;

namespace
{
constexpr int startTimeoutMs = 30000;
constexpr int exitTimeoutMs = 30000;

/** Runs the real program, in the test's private home, as the user would start it. */
class DorvaneProcessTest : public testing::Test
{
protected:
    DorvaneProcessTest()
    {
        // The child inherits this environment, so it gets no address of the session bus the tests
        // themselves run under.
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");

        // Every service the program talks to is a stand-in on this machine.
        dorvane::test::addAllServices (services);
    }

    // The addresses must be in the settings file before the program first starts. This is done
    // here and not in the constructor because ASSERT macros can't be used in a constructor, and a
    // fatal failure here also skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE (dorvane::test::pointSettingsAtStandIns (settingsFile(), services.getBaseUrl()));
    }

    // The result may be null, so each test checks it before use.
    std::unique_ptr<platform::SpawnedProcess> startDorvane (const juce::StringArray& arguments = {})
    {
        juce::StringArray commandLine { DORVANE_APP_PATH };
        commandLine.addArray (arguments);
        return platform::SpawnedProcess::start (commandLine);
    }

    /** The program's one window; fails the test when it does not come, or several do. */
    static unsigned long waitForTheWindow()
    {
        EXPECT_TRUE (dorvane::test::waitForWindow ("Dorvane", startTimeoutMs));

        // While it starts, the framework may still make the native window again: wait until
        // one window stands.
        for (int waited = 0; waited < startTimeoutMs; waited += 50)
        {
            const auto windows = dorvane::test::findTopLevelWindows ("Dorvane");

            // No window yet and several windows both lead to another round after 50 ms; several
            // also record a failure, but the wait goes on.
            if (windows.size() == 1)
                return windows.front();

            EXPECT_LE (windows.size(), 1u) << "more than one window";
            juce::Thread::sleep (50);
        }

        ADD_FAILURE() << "no window";
        // Window id 0 stands for "none"; X11 gives no window that id.
        return 0;
    }

    /**
        Closes the program's window as its close button would, and waits for a clean exit.

        A close request that reaches the program while it is still starting can be read into
        the X client's queue during one of the framework's round trips; the framework then
        handles it only with the next event from the server, and a bare X server sends none.
        So the request is repeated, as a user would click again, until the program ends.
    */
    static void closeAndWaitForExit (platform::SpawnedProcess& process, unsigned long window)
    {
        (void) dorvane::test::requestClose (window);

        // Each round waits up to a second for the exit before asking again. The counter reaches
        // 30000 after 31 waits without an exit, and the assertion then ends the loop.
        for (int waited = 0; ! process.waitForExit (1000); waited += 1000)
        {
            ASSERT_LT (waited, exitTimeoutMs) << "the program did not quit";

            // The windows are looked up anew, because the framework may have replaced the native
            // window whose id the caller holds.
            for (auto again : dorvane::test::findTopLevelWindows ("Dorvane"))
                (void) dorvane::test::requestClose (again);
        }

        EXPECT_EQ (process.getExitCode(), 0);
    }

    juce::File settingsFile() const
    {
        return environment.getConfigHome().getChildFile ("Brindlex/Dorvane/Dorvane.settings");
    }

    dorvane::test::PropertyValues readSettings() const { return dorvane::test::readPropertiesFile (settingsFile()); }

    /** Replaces the settings file with these values, the stand-in addresses kept. */
    void writeSettings (const dorvane::test::PropertyValues& values) const
    {
        ASSERT_TRUE (dorvane::test::writePropertiesFile (settingsFile(), values));
        ASSERT_TRUE (dorvane::test::pointSettingsAtStandIns (settingsFile(), services.getBaseUrl()));
    }

    // Declared before the server, so the private home is set up first and removed last.
    dorvane::test::TemporaryEnvironment environment;
    dorvane::test::StandInServer services;
};
} // namespace

TEST_F (DorvaneProcessTest, StartsWithItsWindowAndACleanQuitLeavesTheSettingsFile)
{
    auto dorvane = startDorvane();
    ASSERT_NE (dorvane, nullptr);

    const auto window = waitForTheWindow();
    EXPECT_TRUE (settingsFile().getParentDirectory().isDirectory());

    closeAndWaitForExit (*dorvane, window);

    const auto values = readSettings();

    for (const auto& [key, expected] : dorvane::test::PropertyValues {
             { Keys::clientId, "1" }, { Keys::showAddOns, "1" }, { Keys::showEarlyAccess, "0" }, { Keys::showBeta, "0" }, { Keys::normalExit, "1" } })
    {
        // The map's at() throws for an absent key, so the count is asserted first.
        ASSERT_EQ (values.count (key), 1u) << key;
        EXPECT_EQ (values.at (key), expected) << key;
    }

    EXPECT_TRUE (values.at (Keys::windowState).isNotEmpty());
    // The time is written without separators: eight digits, a T, six digits, a point and three
    // digits for milliseconds, then Z or a signed four-digit offset.
    EXPECT_TRUE (std::regex_match (values.at (Keys::lastCloseTime).toStdString(),
                                   std::regex (R"(^\d{8}T\d{6}\.\d{3}(Z|[+-]\d{4})$)")));
}

namespace
{
/** The children that a process has now, zombies included, from every one of its threads. */
juce::StringArray childrenOf (int processId)
{
    juce::StringArray children;

    // Linux lists children under the thread that created them, so reading the main thread's entry
    // alone could overlook some. A thread that ends meanwhile reads as empty text and adds
    // nothing.
    for (const auto& task : juce::File ("/proc/" + juce::String (processId) + "/task").findChildFiles (juce::File::findDirectories, false))
        children.addTokens (task.getChildFile ("children").loadFileAsString(), " \n", {});

    children.removeEmptyStrings();
    return children;
}
} // namespace

TEST_F (DorvaneProcessTest, TerminationSignalsQuitAsClosingTheWindowDoesAndNoChildIsLeft)
{
    for (const auto signalNumber : { SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (signalNumber == SIGTERM ? "SIGTERM" : "SIGHUP");
        // This replaces the file that the previous pass left, so the exit marks checked below must
        // come from this run. Product 2 differs from the 1 that a fresh start saves, which shows
        // that the stored choice is kept.
        writeSettings ({ { Keys::clientId, "2" } });

        auto dorvane = startDorvane();
        ASSERT_NE (dorvane, nullptr);
        ASSERT_NE (waitForTheWindow(), 0u);

        // Start-up is over once the window stands; the device id needed no helper process.
        juce::Thread::sleep (500);
        EXPECT_TRUE (childrenOf (dorvane->getProcessId()).isEmpty()) << childrenOf (dorvane->getProcessId()).joinIntoString (" ");

        // Both signals kill a process by default. Exit code 0 and a saved NormalExit therefore
        // show that the program handled the signal and went through its usual shutdown.
        ASSERT_EQ (::kill (dorvane->getProcessId(), signalNumber), 0);
        ASSERT_TRUE (dorvane->waitForExit (exitTimeoutMs)) << "the program did not quit";
        EXPECT_EQ (dorvane->getExitCode(), 0);

        const auto values = readSettings();
        ASSERT_EQ (values.count (Keys::normalExit), 1u);
        EXPECT_EQ (values.at (Keys::normalExit), "1");
        EXPECT_EQ (values.count (Keys::lastCloseTime), 1u);
        EXPECT_TRUE (values.at (Keys::windowState).isNotEmpty());
        EXPECT_EQ (values.at (Keys::clientId), "2");
    }
}

TEST_F (DorvaneProcessTest, WithoutADisplayItSaysSoAndFailsBeforeMakingAnything)
{
    for (const auto* display : { "", ":987" })
    {
        SCOPED_TRACE (display);
        // SetUp has already made this directory, so it is removed first; finding it again at the
        // end would mean that the program created it.
        settingsFile().getParentDirectory().deleteRecursively();

        // The empty entry stands for no DISPLAY variable at all, the other for a display name with
        // no server expected behind it.
        if (*display == 0)
            environment.unset ("DISPLAY");
        else
            environment.set ("DISPLAY", display);

        const auto errors = environment.getRoot().getChildFile ("errors.txt");
        // The shell sends standard error to a file: $0 is the program and $1 the file. With exec
        // the program takes the shell's place, so the exit code is its own.
        auto dorvane = platform::SpawnedProcess::start ({ "/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", DORVANE_APP_PATH, errors.getFullPathName() });
        ASSERT_NE (dorvane, nullptr);
        ASSERT_TRUE (dorvane->waitForExit (exitTimeoutMs)) << "the program did not end";

        EXPECT_EQ (dorvane->getExitCode(), 1);
        EXPECT_TRUE (errors.loadFileAsString().contains ("no display is available")) << errors.loadFileAsString();
        EXPECT_FALSE (settingsFile().getParentDirectory().exists()) << "nothing was made";
    }
}

TEST_F (DorvaneProcessTest, ASecondStartEndsAtOnceAndLeavesTheFirstAlone)
{
    auto first = startDorvane();
    ASSERT_NE (first, nullptr);
    const auto window = waitForTheWindow();

    // The argument asks for another product than the first instance uses, so the saved id at the
    // end tells whether it got through.
    auto second = startDorvane ({ "-clientId=2" });
    ASSERT_NE (second, nullptr);
    ASSERT_TRUE (second->waitForExit (exitTimeoutMs));
    EXPECT_EQ (second->getExitCode(), 0);

    EXPECT_TRUE (first->isRunning());
    EXPECT_EQ (dorvane::test::findTopLevelWindows ("Dorvane").size(), 1u);

    closeAndWaitForExit (*first, window);
    EXPECT_EQ (readSettings().at (Keys::clientId), "1") << "the second start's command line is ignored";
}

TEST_F (DorvaneProcessTest, TheStartProductComesFromTheSettingsAndTheCommandLine)
{
    struct Case
    {
        const char* stored;
        const char* argument;
        const char* expected;
    };

    // Rows without an argument show how a stored id is read: 4 becomes 1, 5 becomes 2, and 3
    // stays. An argument wins when its number is accepted, and 0 is. The quoted -1 and 100 are
    // refused, so the stored 2 remains, while "abc" has no digits and counts as 0.
    const Case cases[] {
        { "4", nullptr, "1" },
        { "5", nullptr, "2" },
        { "3", nullptr, "3" },
        { "1", "-clientId=2", "2" },
        { "1", "/clientId 0", "0" },
        { "2", "-clientId=\"-1\"", "2" },
        { "2", "-clientId=-1", "0" }, // the dash starts another option: clientId is left empty
        { "2", "-clientId=100", "2" },
        { "1", "-clientId=abc", "0" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (juce::String (testCase.stored) + " " + (testCase.argument != nullptr ? testCase.argument : ""));
        writeSettings ({ { Keys::clientId, testCase.stored } });

        juce::StringArray arguments;

        // Splitting at spaces turns "/clientId 0" into two arguments. No quote characters are
        // named and no shell is involved, so the quotes around -1 reach the program.
        if (testCase.argument != nullptr)
            arguments.addTokens (testCase.argument, " ", {});

        auto dorvane = startDorvane (arguments);
        ASSERT_NE (dorvane, nullptr);
        closeAndWaitForExit (*dorvane, waitForTheWindow());

        // Read after the exit, when the program has saved the product it settled on.
        EXPECT_EQ (readSettings().at (Keys::clientId), testCase.expected);
    }
}

TEST_F (DorvaneProcessTest, TheWindowAndTheFiltersComeBackAsTheyWereLeft)
{
    // The three filters are the reverse of what a fresh start saves, so defaults written over them
    // would show.
    const dorvane::test::PropertyValues saved {
        { Keys::windowState, "120 140 900 600" }, { Keys::showAddOns, "0" }, { Keys::showEarlyAccess, "1" }, { Keys::showBeta, "1" }
    };

    writeSettings (saved);

    auto dorvane = startDorvane();
    ASSERT_NE (dorvane, nullptr);
    closeAndWaitForExit (*dorvane, waitForTheWindow());

    const auto values = readSettings();

    for (const auto& [key, value] : saved)
        EXPECT_EQ (values.at (key), value) << key;
}

namespace
{
class CountingListener : public DorvaneApplication::AppListener
{
public:
    void onModelUpdated (const DorvaneApplication::ClientId&, const std::vector<DorvaneApplication::BuildInfo>&) override { ++updates; }
    void onPeriodicRefresh() override { ++refreshes; }
    int updates = 0;
    int refreshes = 0;
};
} // namespace

// Drives initialise, shutdown and destruction by hand, in the order the framework would, and
// checks after each step what exists and what has been saved.
TEST (DorvaneApplicationLifecycle, StartUpBuildsInOrderAndShutdownTakesItDownAgain)
{
    dorvane::test::TemporaryEnvironment environment;
    environment.unset ("DBUS_SESSION_BUS_ADDRESS");

    dorvane::test::StandInServer services;
    dorvane::test::addAllServices (services);
    ASSERT_TRUE (dorvane::test::pointSettingsAtStandIns (environment.getConfigHome().getChildFile ("Brindlex/Dorvane/Dorvane.settings"),
                                                         services.getBaseUrl()));

    {
        // The inner scope ends the application object's life before the checks that follow it,
        // while the settings object lives on.
        DorvaneApplication app;
        EXPECT_EQ (DorvaneApplication::getInstance(), &app);
        EXPECT_EQ (app.getMainComponent(), nullptr);

        app.initialise ("-clientId=2");

        // The settings exist and the look-and-feel is the desktop default before the window.
        ASSERT_NE (app.settings, nullptr);
        EXPECT_EQ (app.settings, KPXSettings::getInstance());
        ASSERT_NE (app.lookAndFeel, nullptr);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), app.lookAndFeel.get());
        EXPECT_NO_THROW ((void) zq::View::Presentation::GetLookAndFeel());

        ASSERT_NE (app.mainWindow, nullptr);
        EXPECT_EQ (&app.mainWindow->getLookAndFeel(), app.lookAndFeel.get());
        EXPECT_TRUE (app.mainWindow->isOnDesktop());
        EXPECT_GE (app.mainWindow->getWidth(), 780);
        ASSERT_NE (app.getMainComponent(), nullptr);

        // Id 2 from the command line has to reach the current product, the settings' product code
        // and the first tab candidate alike.
        EXPECT_EQ (app.currentProduct, DorvaneApplication::ClientId::Lumo);
        EXPECT_EQ (app.settings->getProductId(), "LUMX100");
        EXPECT_EQ (app.productTabCandidates, (std::vector { DorvaneApplication::ClientId::Lumo, DorvaneApplication::ClientId::Orvix }));
        ASSERT_NE (app.downloadManager, nullptr);
        // The shared UpdateManager points at the application's download manager, so shutdown has
        // to clear that pointer when the manager goes; this is checked again below.
        EXPECT_EQ (zq::Features::UpdateManager::getInstance()->getDownloadManager(), app.downloadManager.get());
        EXPECT_TRUE (app.isTimerRunning (DorvaneApplication::RefreshTimer));
        EXPECT_EQ (app.getTimerInterval (DorvaneApplication::RefreshTimer), 5000);

        CountingListener listener;
        app.addAppListener (&listener);
        // Called directly, so the test need not wait out the 5000 ms interval.
        app.timerCallback (DorvaneApplication::RefreshTimer);
        EXPECT_EQ (listener.refreshes, 1);
        // The listener is a local of this scope, so it is taken off before it is destroyed.
        app.removeAppListener (&listener);

        // Changed after start-up, so finding it in the settings proves that shutdown saves the
        // current filters.
        app.showBeta = true;
        app.shutdown();

        EXPECT_EQ (app.mainWindow, nullptr);
        EXPECT_EQ (app.downloadManager, nullptr);
        EXPECT_EQ (zq::Features::UpdateManager::getInstance()->getDownloadManager(), nullptr);
        auto* user = app.settings->getUserSettings();
        EXPECT_EQ (user->getIntValue (Keys::clientId), 2);
        EXPECT_TRUE (user->getBoolValue (Keys::showBeta));
        EXPECT_TRUE (user->getValue (Keys::windowState).isNotEmpty()) << "written before the window went";
        // Shutdown alone doesn't mark the exit as normal; the mark comes when the settings object
        // is deleted.
        EXPECT_FALSE (user->containsKey (Keys::normalExit));
    }

    // The application object is gone: its look-and-feel is no longer the default.
    EXPECT_EQ (dynamic_cast<KPX::Presentation::KPXLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // The same call succeeded while the application object lived, so its destruction must have
    // withdrawn the look-and-feel.
    EXPECT_THROW ((void) zq::View::Presentation::GetLookAndFeel(), std::runtime_error);

    // The framework deletes the settings last; that records the clean exit.
    dorvane::test::deleteApplicationSingletons();
    EXPECT_EQ (KPXSettings::getInstance(), nullptr);

    // The file is read from disk because the settings object no longer exists. The search text
    // relies on name being written directly before val.
    auto xml = juce::XmlDocument::parse (environment.getConfigHome().getChildFile ("Brindlex/Dorvane/Dorvane.settings"));
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->toString().indexOf ("name=\"NormalExit\" val=\"1\""), -1);
}
