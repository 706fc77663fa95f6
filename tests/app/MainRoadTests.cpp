#include <platform/SpawnedProcess.h>
#include <standins/StandInDemo.h>
#include <standins/StandInInstallers.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/support/ImageChecks.h>
#include <tests/support/PropertiesFileContents.h>
#include <tests/support/RealKeyboard.h>
#include <tests/support/RealMouse.h>
#include <tests/support/TestShots.h>
#include <tests/support/X11Windows.h>
#include <zq/settings/SettingsKeys.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace Keys = zq::Settings::Keys;

/*
    The main road, walked as a user walks it: the real program as a child process on the
    display, under a window manager, against the demo's stand-in services and installers, with
    the real pointer and keyboard. Its controls are found by where the window's layout puts
    them, and its states by the windows it opens, the files the stand-ins leave and the pixels
    on the screen. A picture of the screen is written at each step.
*/
namespace
{
using dorvane::test::StandInDemo;

constexpr int longWaitMs = 30000;

/** A pixel's test. */
using ColourTest = std::function<bool (juce::Colour)>;

bool isOrange (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 80 && c.getGreen() < 180 && c.getBlue() < 90; }
bool isGreen (juce::Colour c) { return c.getGreen() > 120 && c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 20; }
bool isBright (juce::Colour c) { return c.getBrightness() > 0.6f; }
bool isRibbonRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 110 && c.getBlue() > 60 && c.getBlue() < 140; }
bool isRibbonYellow (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 180 && c.getBlue() < 80; }

class MainRoad : public testing::Test
{
protected:
    MainRoad()
    {
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");

        // The stand-in xdg-open comes first on the path.
        const auto tools = environment.getRoot().getChildFile ("bin");
        EXPECT_TRUE (dorvane::test::writeStandInXdgOpen (tools, xdgOpenLog()));
        environment.set ("PATH", (tools.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")).toStdString());

        demo.addTo (services);
    }

    void SetUp() override
    {
        ASSERT_TRUE (StandInDemo::writeSettings (settingsFile(), services.getBaseUrl()));
        ASSERT_TRUE (dorvane::test::internWindowManagerAtoms());
        shots.deleteRecursively();
        ASSERT_TRUE (shots.createDirectory());

        const auto windowManager = juce::File ("/usr/bin/openbox");
        ASSERT_TRUE (windowManager.existsAsFile()) << "the window manager is missing: run .ci/install-deps";
        windowManagerProcess = platform::SpawnedProcess::start ({ windowManager.getFullPathName() });
        ASSERT_NE (windowManagerProcess, nullptr);
        ASSERT_TRUE (dorvane::test::waitForWindowManager (longWaitMs)) << "the window manager did not start";
    }

    void TearDown() override
    {
        for (auto* process : { program.get(), windowManagerProcess.get() })
        {
            if (process != nullptr && process->isRunning())
            {
                ::kill (process->getProcessId(), SIGTERM);
                (void) process->waitForExit (10000);
            }
        }

        demo.files->releaseAll();
    }

    juce::File settingsFile() const { return environment.getConfigHome().getChildFile ("Brindlex/Dorvane/Dorvane.settings"); }
    juce::File xdgOpenLog() const { return environment.getRoot().getChildFile ("xdg-open.args"); }
    juce::File machineData() const { return environment.getMachineDataDir(); }

    /** The program's one window, and where it is. */
    juce::Rectangle<int> windowBounds()
    {
        const auto windows = dorvane::test::findTopLevelWindows ("Dorvane");
        return windows.size() == 1 ? dorvane::test::getScreenBounds (windows.front()) : juce::Rectangle<int>();
    }

    /** Where a window of this title is, once one stands. */
    juce::Rectangle<int> waitForWindowTitled (const juce::String& title)
    {
        EXPECT_TRUE (dorvane::test::waitForWindow (title, longWaitMs)) << "no window \"" << title << "\"";
        juce::Thread::sleep (300);
        const auto windows = dorvane::test::findTopLevelWindows (title);
        return windows.empty() ? juce::Rectangle<int>() : dorvane::test::getScreenBounds (windows.front());
    }

    /** Where a window of this title is, once one of the given size (give or take a few pixels) stands. */
    juce::Rectangle<int> waitForWindowOfSize (const juce::String& title, juce::Point<int> size)
    {
        juce::Rectangle<int> found;

        const auto stands = [&] {
            for (auto window : dorvane::test::findTopLevelWindows (title))
            {
                const auto bounds = dorvane::test::getScreenBounds (window);

                if (std::abs (bounds.getWidth() - size.x) <= 8 && std::abs (bounds.getHeight() - size.y) <= 8)
                {
                    found = bounds;
                    return true;
                }
            }

            return false;
        };

        EXPECT_TRUE (waitFor (stands)) << "no window \"" << title << "\" of " << size.x << " x " << size.y;
        juce::Thread::sleep (300);
        return found;
    }

    /** Waits, polling, for a state of the walk; false when the time ran out. */
    static bool waitFor (const std::function<bool()>& state, int timeoutMs = longWaitMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 100)
        {
            if (state())
                return true;

            dorvane::test::dispatchFor (100);
        }

        return state();
    }

    /** How many pixels of this area of the window (window coordinates) pass the test. */
    int countPixels (juce::Rectangle<int> area, const ColourTest& test)
    {
        const auto window = windowBounds();
        const auto screen = dorvane::test::captureScreen();
        return dorvane::test::countPixels (screen, area.translated (window.getX(), window.getY()), test);
    }

    bool waitForPixels (juce::Rectangle<int> area, const ColourTest& test, int atLeast = 10)
    {
        return waitFor ([&] { return countPixels (area, test) >= atLeast; });
    }

    bool waitForNoPixels (juce::Rectangle<int> area, const ColourTest& test)
    {
        return waitFor ([&] { return countPixels (area, test) == 0; });
    }

    /** Clicks at a point of the program's window (window coordinates). */
    void clickInWindow (juce::Point<int> point)
    {
        clickAt (windowBounds().getPosition() + point);
    }

    static void clickAt (juce::Point<int> screenPoint)
    {
        ASSERT_TRUE (dorvane::test::movePointerTo (screenPoint));
        ASSERT_TRUE (dorvane::test::clickPointer());
        dorvane::test::dispatchFor (200);
    }

    /** A picture of the whole screen into the build folder, named after the step. */
    void shoot (const juce::String& step)
    {
        const auto name = "main-road/" + juce::String (++shotCount).paddedLeft ('0', 2) + "-" + step + ".png";
        EXPECT_TRUE (dorvane::test::saveTestShot (dorvane::test::captureScreen(), name)) << name;
    }

    juce::String installedVersion (const juce::String& key) const
    {
        const auto file = dorvane::test::getInstalledVersionFile (machineData(), key);
        return file.existsAsFile() ? juce::JSON::parse (file)[juce::Identifier (key)]["version"].toString() : juce::String();
    }

    dorvane::test::TemporaryEnvironment environment;
    StandInDemo demo { { environment.getMachineDataDir(), environment.getRoot().getChildFile ("installers"), 5000, 1 } };
    dorvane::test::StandInServer services;
    std::unique_ptr<platform::SpawnedProcess> windowManagerProcess;
    std::unique_ptr<platform::SpawnedProcess> program;
    juce::File shots { dorvane::test::getTestShotsFolder().getChildFile ("main-road") };
    int shotCount = 0;
};

// Where the layout puts things, in the window's coordinates (the window is 780 x 650).
const juce::Point<int> orvixTab { 40, 118 };
const juce::Point<int> signOutButton { 30, 627 };
const juce::Rectangle<int> betaSwitch { 545, 175, 30, 14 };
const juce::Rectangle<int> earlyAccessSwitch { 642, 175, 30, 14 };
const juce::Rectangle<int> rollbackSwitch { 724, 175, 30, 14 };

/** The rows of the list with the beta and early-access filters on: Orvix, its beta, its early-access build, two add-ons. */
constexpr int rowCentres[] { 221, 300, 378, 455, 506 };
constexpr int rowButtonX = 646;
constexpr int rowChevronX = 192;
const juce::Rectangle<int> orvixIcon { 205, 200, 45, 45 };
juce::Rectangle<int> statusTextOf (int row) { return { 250, rowCentres[row] + 2, 60, 12 }; }

/** The corner of a row's icon, where the beta and early-access ribbons lie. */
juce::Rectangle<int> ribbonOf (int row) { return { 195, rowCentres[row] - 22, 50, 44 }; }

/** The progress panel's title, at the bottom of the window while it shows. */
const juce::Rectangle<int> progressTitle { 14, 548, 60, 16 };
const juce::Point<int> progressCancel { 755, 591 };
} // namespace

TEST_F (MainRoad, SignInInstallQueueCancelReleaseNotesSignOutAndQuit)
{
    // Orvix is installed at its newest production build, so that a beta over it asks first.
    ASSERT_TRUE (dorvane::test::writeInstalledVersion (machineData(), "Orvix", "29.1.0.0"));

    program = platform::SpawnedProcess::start ({ DORVANE_APP_PATH });
    ASSERT_NE (program, nullptr);
    ASSERT_TRUE (dorvane::test::waitForWindow ("Dorvane", longWaitMs));
    ASSERT_TRUE (waitFor ([this] { return windowBounds().getWidth() == 780; })) << "the window is not 780 wide";

    // 1. Signed out, the program asks for a sign-in.
    const auto question = waitForWindowOfSize ("Sign-In Required", { 422, 215 });
    shoot ("signed-out");
    clickAt ({ question.getCentreX(), question.getBottom() - 37 });

    // 2. The user-name and password form.
    const auto form = waitForWindowOfSize ("Sign-In Required", { 331, 217 });
    clickAt (form.getPosition() + juce::Point<int> (165, 89));
    ASSERT_TRUE (dorvane::test::typeText (StandInDemo::userName));
    clickAt (form.getPosition() + juce::Point<int> (165, 133));
    ASSERT_TRUE (dorvane::test::typeText (StandInDemo::password));
    shoot ("sign-in-form");
    clickAt (form.getPosition() + juce::Point<int> (176, 181));
    ASSERT_TRUE (dorvane::test::waitForNoWindow ("Sign-In Required", longWaitMs));
    EXPECT_EQ (demo.accounts->countGrants ("password"), 1);

    // 3. Orvix, chosen, shows its builds: its icon heads the list.
    clickInWindow (orvixTab);
    ASSERT_TRUE (waitForPixels (orvixIcon, isOrange, 40)) << "Orvix's builds do not show";
    shoot ("orvix");

    // Every section: the beta and early-access builds join the list; the older builds show alone.
    clickInWindow (betaSwitch.getCentre());
    clickInWindow (earlyAccessSwitch.getCentre());
    ASSERT_TRUE (waitForPixels (ribbonOf (1), isRibbonRed, 40)) << "no beta build";
    ASSERT_TRUE (waitForPixels (ribbonOf (2), isRibbonYellow, 40)) << "no early-access build";
    shoot ("beta-and-early-access");

    clickInWindow (rollbackSwitch.getCentre());
    ASSERT_TRUE (waitForNoPixels (ribbonOf (1), isRibbonRed)) << "the rollback list shows the beta";
    shoot ("rollbacks");
    clickInWindow (rollbackSwitch.getCentre());
    ASSERT_TRUE (waitForPixels (ribbonOf (1), isRibbonRed, 40));
    dorvane::test::dispatchFor (500);

    // 4. A beta over the newest production build asks first; Yes.
    clickInWindow ({ rowButtonX, rowCentres[1] });
    (void) waitForWindowTitled ("Confirm Beta Installation");
    shoot ("confirm-install");
    ASSERT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::returnKey));
    ASSERT_TRUE (dorvane::test::waitForNoWindow ("Confirm Beta Installation", longWaitMs));

    // 5. The progress panel shows the download, then the installer runs and the row turns installed.
    ASSERT_TRUE (waitForPixels (progressTitle, isBright)) << "no progress panel";
    shoot ("downloading");

    const auto betaLog = demo.getArgumentLog ("Orvix-29.2b.exe");
    ASSERT_TRUE (waitFor ([&] { return betaLog.existsAsFile(); })) << "the installer did not run";
    ASSERT_TRUE (waitFor ([&] { return installedVersion ("Orvix") == "29.2.0.1"; }));
    ASSERT_TRUE (waitForNoPixels (progressTitle, isBright)) << "the progress panel stays";
    ASSERT_TRUE (waitForPixels (statusTextOf (1), isGreen)) << "the row does not turn installed";
    shoot ("installed");

    const auto betaArguments = dorvane::test::readArgumentLog (betaLog);
    ASSERT_FALSE (betaArguments.isEmpty());
    EXPECT_TRUE (betaArguments[0].endsWith ("/Orvix-29.2b.exe"));
    EXPECT_TRUE (betaArguments.contains ("/SILENT")) << "an installed product updates silently";

    // 6. Two more: the second add-on downloads, the first is queued behind it (Yes to the box).
    clickInWindow ({ rowButtonX, rowCentres[4] });
    ASSERT_TRUE (waitForPixels (progressTitle, isBright));
    clickInWindow ({ rowButtonX, rowCentres[3] });
    (void) waitForWindowTitled ("Download In Progress");
    shoot ("queue-question");
    ASSERT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::returnKey));
    ASSERT_TRUE (dorvane::test::waitForNoWindow ("Download In Progress", longWaitMs));
    shoot ("queued");

    // The running one is cancelled in the progress panel; the queued one then follows and installs.
    clickInWindow (progressCancel);
    const auto queuedLog = demo.getArgumentLog ("Kettrune-2.0.exe");
    ASSERT_TRUE (waitFor ([&] { return queuedLog.existsAsFile(); })) << "the queued installer did not run";
    ASSERT_TRUE (waitFor ([&] { return installedVersion ("kettrune") == "2.0.0.0"; }));
    EXPECT_FALSE (demo.getArgumentLog ("DemoProjects-1.1.exe").existsAsFile()) << "a cancelled download was installed";
    EXPECT_TRUE (installedVersion ("DemoProjects").isEmpty());
    ASSERT_TRUE (waitForNoPixels (progressTitle, isBright));
    ASSERT_TRUE (waitForPixels (statusTextOf (3), isGreen)) << "the queued add-on does not turn installed";
    shoot ("cancelled-and-queued-installed");

    // 7. Release notes, from Orvix's expanded row, go to the browser.
    const juce::Rectangle<int> releaseNotesButton { 600, rowCentres[0] + 37, 90, 16 };
    clickInWindow ({ rowChevronX, rowCentres[0] });
    ASSERT_TRUE (waitForPixels (releaseNotesButton, isBright)) << "the row does not expand";
    dorvane::test::dispatchFor (500);
    shoot ("expanded");
    clickInWindow (releaseNotesButton.getCentre());
    ASSERT_TRUE (waitFor ([&] { return xdgOpenLog().existsAsFile(); })) << "no browser was asked to open the release notes";
    const auto opened = dorvane::test::readArgumentLog (xdgOpenLog());
    ASSERT_EQ (opened.size(), 2);
    EXPECT_EQ (opened[1], juce::String (services.getBaseUrl()) + StandInDemo::webSitePath + "/whats-new/orvix-29.1.0.0");

    // 8. Signing out empties the list.
    clickInWindow (signOutButton);
    ASSERT_TRUE (waitForNoPixels (orvixIcon, isOrange)) << "the builds stay after signing out";
    shoot ("signed-out-again");

    // 9. Quit, as the window's close button does.
    const auto windows = dorvane::test::findTopLevelWindows ("Dorvane");
    ASSERT_EQ (windows.size(), 1u);
    (void) dorvane::test::requestClose (windows.front());
    ASSERT_TRUE (program->waitForExit (longWaitMs));
    EXPECT_EQ (program->getExitCode(), 0);

    // What the stand-ins saw: one download of each installer asked for, the cancelled one included.
    EXPECT_EQ (demo.countDownloads ("Orvix-29.2b.exe"), 1);
    EXPECT_EQ (demo.countDownloads ("Kettrune-2.0.exe"), 1);
    EXPECT_EQ (demo.countDownloads ("DemoProjects-1.1.exe"), 1);
    EXPECT_EQ (demo.countDownloads ("Orvix-29.0.exe"), 0);
    EXPECT_FALSE (demo.sinks->getBodies (dorvane::test::AnalyticsSinks::Sink::amplitude).empty());

    // What the settings hold: the sign-in method, the filters chosen, nobody signed in, a clean exit.
    const auto settings = dorvane::test::readPropertiesFile (settingsFile());
    const auto value = [&settings] (const char* key) {
        const auto found = settings.find (key);
        return found != settings.end() ? found->second : juce::String();
    };

    EXPECT_EQ (value (Keys::loginFlow), "0");
    // The beta filter stays as chosen; the early-access one went off with the list's last
    // early-access build when the user signed out.
    EXPECT_EQ (value (Keys::showBeta), "1");
    EXPECT_EQ (value (Keys::showEarlyAccess), "0");
    EXPECT_TRUE (value (Keys::apiRefreshToken).isEmpty()) << "a token stays after signing out";
    EXPECT_EQ (value (Keys::normalExit), "1");
}
