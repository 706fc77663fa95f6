/*
 * Drives the real main window through a shared fixture and checks what shows on the outside:
 * bounds, painted pixels, overlay text, alert boxes and window moves. Status calls on the content
 * are posted, so a test makes the call, lets deliverPostedMessages run the queue and only then
 * looks at the result. Download reports act at once: onModelUpdated first creates the rows, then
 * updateDownloadProgress feeds both the matching row and the progress panel. The fixture's app
 * object records sign-in requests and listeners, and tests set its fields to stage the
 * surroundings.
 */
#include "ViewsFixture.h"

#include <app/KPXSettings.h>
#include <app/views/BuildsViewContainer.h>
#include <app/views/ProgressView.h>
#include <app/views/SidebarView.h>
#include <app/views/TitleView.h>
#include <tests/support/DesktopComponents.h>
#include <zq/settings/SettingsKeys.h>

#include <atomic>
#include <thread>

namespace Keys = zq::Settings::Keys;

// The main window and its content: building, layout, painting, the status entry points (from
// the message thread and from workers), the sign-in box, download reports and moving the
// window with the real pointer.

using dorvane::test::MainWindowFixture;
using ClientId = DorvaneApplication::ClientId;
using Channel = zq::Features::UpdateManager::Channel;

namespace
{
/** The open sign-in box, or null. */
juce::AlertWindow* findSignInBox()
{
    // The lookup goes by type alone, so the name decides whether the box counts: an alert box with
    // another name gives null, just like no box at all.
    auto* box = dorvane::test::findDesktopComponent<juce::AlertWindow>();
    return box != nullptr && box->getName() == "Sign-In Required" ? box : nullptr;
}

/** Closes every open alert box without answering it. */
void dismissAlertBoxes()
{
    // Looks the box up afresh on each pass, because the pointer from the last pass may be dead
    // after the dispatch. The loop ends when no alert box is left on the desktop.
    while (auto* box = dorvane::test::findDesktopComponent<juce::AlertWindow>())
    {
        // Leaving the modal state only schedules the callbacks, so the dispatch below has to run
        // before the next lookup. The result -1 starts no sign-in; the prompt test relies on that
        // when it expects signInRequests to stay empty.
        box->exitModalState (-1);
        dorvane::test::dispatchFor (50);
    }
}
} // namespace

TEST_F (MainWindowFixture, TheWindowHoldsTheFourAreasUnderTheOverlay)
{
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getName(), "Dorvane");
    // Masking with the one flag lets the window carry other style flags without failing the check.
    EXPECT_EQ (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton, juce::ComponentPeer::windowHasCloseButton);

    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 780);
    EXPECT_EQ (limits->getMinimumHeight(), 500);
    EXPECT_EQ (limits->getMaximumWidth(), 32768);
    EXPECT_EQ (limits->getMaximumHeight(), 32768);

    // A first start without a saved state: a centred window with a 780 x 650 client area.
    EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, 780, 650));
    // The user area leaves out taskbars and docks. Each axis may be 1 pixel off, since an odd
    // amount of spare space cannot be halved evenly: 501 pixels split into 250 and 251.
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (std::abs (window->getScreenBounds().getCentre().x - display.getCentre().x), 1);
    EXPECT_LE (std::abs (window->getScreenBounds().getCentre().y - display.getCentre().y), 1);

    ASSERT_TRUE (main->isInitialised());
    ASSERT_NE (main->getTitleView(), nullptr);
    ASSERT_NE (main->getSidebar(), nullptr);
    ASSERT_NE (main->getBuildsView(), nullptr);
    ASSERT_NE (main->getProgressView(), nullptr);

    // The areas, then the overlay over them; the tooltip window (always on top of its
    // siblings) above everything.
    const std::vector<juce::Component*> children { main->getTitleView(), main->getSidebar(), main->getBuildsView(),
                                                   main->getProgressView(), &main->getOverlay(), &main->getTooltipWindow() };
    // Asserted rather than expected, so the loop below cannot index past the end of the expected
    // list.
    ASSERT_EQ (main->getNumChildComponents(), static_cast<int> (children.size()));

    // JUCE keeps children in z-order with index 0 at the back, so comparing indexes also checks
    // which area paints over which.
    for (int i = 0; i < main->getNumChildComponents(); ++i)
        EXPECT_EQ (main->getChildComponent (i), children[static_cast<size_t> (i)]) << i;

    EXPECT_FALSE (main->getTooltipWindow().isVisible());
    EXPECT_FALSE (main->getProgressView()->isVisible());
    EXPECT_FALSE (main->getOverlay().isVisible());
    EXPECT_TRUE (main->getTitleView()->isVisible());
    EXPECT_TRUE (main->getSidebar()->isVisible());
    EXPECT_TRUE (main->getBuildsView()->isVisible());

    // It follows the build list: once, however often it is added.
    EXPECT_EQ (app.appListeners.size(), 1);
    app.addAppListener (main);
    EXPECT_EQ (app.appListeners.size(), 1);

    keepSnapshot ("main-window-signed-out");
}

TEST_F (MainWindowFixture, TheAreasFollowTheSizeAndTheProgressPanel)
{
    struct Case
    {
        int width, height;
        bool downloading;
        juce::Rectangle<int> title, sidebar, builds, progress;
    };

    // The title takes 56 pixels below an 8 pixel strip, the panel 114 at the bottom, the sidebar
    // 160 at the left. For 780 x 500 with the panel: 500 - 64 - 114 = 322 for the middle, and the
    // panel starts at 386. In the 100 x 40 row the title is cut to 32, nothing is left below it,
    // and the sidebar takes the whole width, leaving the builds 0.
    const Case cases[] {
        { 780, 650, false, { 0, 8, 780, 56 }, { 0, 64, 160, 586 }, { 160, 64, 620, 586 }, {} },
        { 780, 500, false, { 0, 8, 780, 56 }, { 0, 64, 160, 436 }, { 160, 64, 620, 436 }, {} },
        { 780, 500, true, { 0, 8, 780, 56 }, { 0, 64, 160, 322 }, { 160, 64, 620, 322 }, { 0, 386, 780, 114 } },
        { 1000, 700, true, { 0, 8, 1000, 56 }, { 0, 64, 160, 522 }, { 160, 64, 840, 522 }, { 0, 586, 1000, 114 } },
        // Smaller than the window allows, as the layout alone would place it.
        { 100, 40, true, { 0, 8, 100, 32 }, { 0, 40, 100, 0 }, { 100, 40, 0, 0 }, { 0, 40, 100, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.downloading ? " downloading" : ""));
        // Set before the layout runs, because the layout reserves the panel's 114 pixels only
        // while the panel is visible.
        main->getProgressView()->setVisible (c.downloading);
        main->setSize (c.width, c.height);
        // setSize lays out only when the size changes. The third row keeps the 780 x 500 of the
        // second and differs just in the panel, so without this call the old bounds would stay.
        main->resized();

        EXPECT_EQ (main->getTitleView()->getBounds(), c.title);
        EXPECT_EQ (main->getSidebar()->getBounds(), c.sidebar);
        EXPECT_EQ (main->getBuildsView()->getBounds(), c.builds);
        EXPECT_EQ (main->getOverlay().getBounds(), main->getLocalBounds());

        // A hidden panel has no place in the layout, so the rows with empty progress bounds make
        // no claim about where it is.
        if (c.downloading)
        {
            EXPECT_EQ (main->getProgressView()->getBounds(), c.progress);
        }
    }
}

TEST_F (MainWindowFixture, TheBackgroundIsDarkWithSeparatorsBetweenTheAreas)
{
    // Takes a new snapshot on every call, so the reads after the panel appears see the new
    // painting and not a stored picture.
    const auto argbAt = [this] (int x, int y) { return snapshot().getPixelAt (x, y).getARGB(); };

    EXPECT_EQ (argbAt (400, 3), 0xff242424u) << "the empty strip above the title";
    // The title ends at 8 + 56 = 64, so its line is row 63 and row 62 is plain background again.
    // In the same way column 159 is the last of the 160 pixel sidebar.
    EXPECT_EQ (argbAt (20, 63), 0xff3b3b3bu) << "under the title";
    EXPECT_EQ (argbAt (700, 63), 0xff3b3b3bu) << "under the title";
    EXPECT_EQ (argbAt (20, 62), 0xff242424u);
    EXPECT_EQ (argbAt (159, 300), 0xff3b3b3bu) << "right of the sidebar";
    EXPECT_EQ (argbAt (158, 300), 0xff242424u);
    EXPECT_EQ (argbAt (160, 300), 0xff242424u);
    // 650 - 114 = 536 is the first row the panel will take once it is visible; the same pixel is
    // read again after the layout below.
    EXPECT_EQ (argbAt (400, 536), 0xff242424u) << "no panel, no line over it";

    main->getProgressView()->setVisible (true);
    main->resized();
    EXPECT_EQ (argbAt (400, 536), 0xff3b3b3bu) << "over the progress panel";
    EXPECT_EQ (argbAt (400, 537), 0xff242424u);
}

TEST_F (MainWindowFixture, TheSpinnerShowsItsTextOrTheDefaultAndHidesWithAnEmptyText)
{
    struct Case
    {
        bool show;
        const char* text;
        bool visible;
        const char* shown;
    };

    const Case cases[] {
        { true, "", true, "Getting updates..." },
        { true, "Checking Brindlex Orvix Updates...", true, "Checking Brindlex Orvix Updates..." },
        { true, "Getting Brindlex Lumo Updates...", true, "Getting Brindlex Lumo Updates..." },
        { false, "Checking Brindlex Orvix Updates...", false, "" },
        { false, "", false, "" },
    };

    auto& overlay = main->getOverlay();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.show ? "show " : "hide ") + c.text);
        // The cases share one overlay: the second to fourth start with it visible from the case
        // before, so the state is remembered instead of assumed to be hidden.
        const auto before = overlay.isVisible();
        main->showActivitySpinner (c.show, c.text);
        EXPECT_EQ (overlay.isVisible(), before) << "posted, not done at once";

        dorvane::test::deliverPostedMessages();
        EXPECT_EQ (overlay.isVisible(), c.visible);
        // The animation has to stop together with the overlay, or a hidden spinner would keep its
        // timer firing.
        EXPECT_EQ (overlay.getSpinner().isTimerRunning(), c.visible);
        EXPECT_EQ (overlay.getLabel().getText(), c.shown);

        if (c.visible)
            keepSnapshot ("overlay");
    }
}

TEST_F (MainWindowFixture, StatusCallsFromWorkersArriveInTheOrderTheyWerePosted)
{
    juce::String text ("Checking Brindlex Orvix Updates...");

    std::thread worker ([this, &text] {
        main->showActivitySpinner (true, text);
        // The caller's text may change at once: the posted call holds its own copy.
        text = "changed";
        main->setInternetStatus (false);
        main->showActivitySpinner (true, "Getting Brindlex Lumo Updates...");
    });
    // Joining before the queue is delivered makes sure all three calls are waiting by then, and it
    // ends the worker's use of text before this thread goes on.
    worker.join();

    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (main->getOverlay().isVisible());
    // The offline call in the middle sets a text of its own, "Looking for Internet...". Finding
    // the last call's text shows that the calls ran in posting order.
    EXPECT_EQ (main->getOverlay().getLabel().getText(), "Getting Brindlex Lumo Updates...");

    std::thread second ([this] { main->setLoginStatus (true, false, false); });
    second.join();

    // The sign-in state hides the overlay through one more posted call.
    dorvane::test::deliverPostedMessages();
    EXPECT_FALSE (main->getOverlay().isVisible());
    // The user is signed in with a running session and prompt is false; either one is enough to
    // keep the box away.
    EXPECT_EQ (findSignInBox(), nullptr);
}

TEST_F (MainWindowFixture, GoingOfflineCoversTheWindowAndHidesTheProgressPanel)
{
    main->getProgressView()->setVisible (true);
    main->resized();

    main->setInternetStatus (false);
    dorvane::test::deliverPostedMessages();

    auto& overlay = main->getOverlay();
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (overlay.getSpinner().isTimerRunning());
    EXPECT_EQ (overlay.getLabel().getText(), "Looking for Internet...");
    EXPECT_FALSE (main->getProgressView()->isVisible());
    // 472 is 586 - 114, the height with the panel in place: going offline hides the panel but does
    // not lay out the areas again.
    EXPECT_EQ (main->getSidebar()->getHeight(), 472) << "the freed space waits for the next layout";
    keepSnapshot ("offline");

    main->setInternetStatus (true);
    dorvane::test::deliverPostedMessages();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getLabel().getText(), "");
}

TEST_F (MainWindowFixture, TheSignInStatePromptsOnlyWhenAskedAndSignedOutOrExpired)
{
    struct Case
    {
        bool signedIn, sessionExpired, prompt;
        bool asks;
    };

    // The box is expected when prompt is set and the user is signed out or the session has
    // expired. The third row is signed in but expired and still asks; the last is signed out and
    // expired but stays quiet, as prompt is off.
    const Case cases[] {
        { false, false, true, true },
        { false, true, true, true },
        { true, true, true, true },
        { true, false, true, false },
        { false, false, false, false },
        { false, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.signedIn) + " " + juce::String ((int) c.sessionExpired) + " " + juce::String ((int) c.prompt));
        // Brings the overlay up in every case, so finding it hidden afterwards is the work of
        // setLoginStatus and not a leftover.
        main->showActivitySpinner (true, {});
        main->setLoginStatus (c.signedIn, c.sessionExpired, c.prompt);
        dorvane::test::deliverPostedMessages();
        // The first round runs the status call itself, the second whatever that call posted in
        // turn, such as hiding the overlay.
        dorvane::test::deliverPostedMessages();

        EXPECT_FALSE (main->getOverlay().isVisible());
        EXPECT_EQ (findSignInBox() != nullptr, c.asks);
        // A box left open would be found again in the next case and would make the rows that
        // expect none fail.
        dismissAlertBoxes();
    }

    EXPECT_TRUE (app.signInRequests.empty()) << "closing the box otherwise starts nothing";
}

TEST_F (MainWindowFixture, TheSignInBoxStartsTheSignInFromItsOneButton)
{
    main->showSignInDialog (true);
    // Waits for the box to be showing and not just to exist, since the click further down needs a
    // place on the screen.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([] { return findSignInBox() != nullptr && findSignInBox()->isShowing(); }, 10000));

    auto* box = findSignInBox();
    EXPECT_EQ (box->getName(), "Sign-In Required");
    ASSERT_EQ (box->getNumButtons(), 1);

    juce::Button* button = nullptr;

    // The loop keeps the last button it meets, which is the right one only because exactly one was
    // asserted above.
    for (auto* child : box->getChildren())
        if (auto* each = dynamic_cast<juce::Button*> (child))
            button = each;

    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Sign In");
    keepSnapshot ("sign-in-box", *box);

    dorvane::test::dispatchFor (200);
    clickOn (*button);

    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! app.signInRequests.empty(); }, 10000));
    // Comparing the whole list also catches a click that is handled twice. The sidebar's sign-in
    // button records the same -1.
    EXPECT_EQ (app.signInRequests, std::vector<int> { -1 });
    EXPECT_EQ (findSignInBox(), nullptr);
}

TEST_F (MainWindowFixture, StatusCallsPostedBeforeTheWindowWentAreDropped)
{
    std::atomic<bool> posted { false };

    // All three kinds of status call are queued from the worker and again from the message thread,
    // so each way of posting has work pending when the window goes.
    std::thread worker ([this, &posted] {
        main->setLoginStatus (false, false, true);
        main->setInternetStatus (false);
        main->showActivitySpinner (true, "Getting Brindlex Orvix Updates...");
        posted = true;
    });
    worker.join();
    ASSERT_TRUE (posted);

    main->setLoginStatus (false, true, true);
    main->setInternetStatus (true);
    main->showActivitySpinner (false, {});

    // The window and its content go before any of the posted calls has run.
    window.reset();
    // The content was destroyed with the window, so the pointer is cleared rather than left
    // dangling.
    main = nullptr;

    dorvane::test::deliverPostedMessages();
    dorvane::test::deliverPostedMessages();
    // Both login calls had prompt set and a signed-out state, so either of them would have opened
    // the box had it still run.
    EXPECT_EQ (findSignInBox(), nullptr) << "nothing asks for a window that is gone";
    EXPECT_EQ (app.appListeners.size(), 0) << "the content left the listeners";
}

TEST_F (MainWindowFixture, DownloadReportsDriveTheRowAndTheProgressPanel)
{
    auto build = makeBuild (ClientId::Orvix, Channel::Production, "2.1.0", "http://127.0.0.1:9/files/orvix/OrvixSetup-2.1.0.exe");
    // Differs from the version 2.1.0 on purpose of the labels below: the product label shows 2.1,
    // while the file label takes the last part of the URL, which still says 2.1.0.
    build.displayVersion = "2.1";
    const auto other = makeBuild (ClientId::Orvix, Channel::Production, "2.0.0");

    main->onModelUpdated (ClientId::Orvix, { build, other });
    const auto row = main->getBuildsView()->findVersionItem (build.uuid);
    ASSERT_NE (row, nullptr);

    auto* panel = main->getProgressView();

    // A row left with a fraction starts its new download at 0.
    row->setDownloadFraction (0.9f);
    // The second argument is the stage as these tests use it: 0 starts a download, 1 carries its
    // progress and 2 ends it. The last argument marks a failure.
    main->updateDownloadProgress (build, 0, 0.0f, false);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FLOAT_EQ (row->getDownloadFraction(), 0.0f);
    EXPECT_EQ (main->getSidebar()->getHeight(), 586);

    main->updateDownloadProgress (build, 1, 0.0f, false);
    EXPECT_FALSE (panel->isVisible()) << "no bytes yet";

    main->updateDownloadProgress (build, 1, 0.5f, false);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_FLOAT_EQ (row->getDownloadFraction(), 0.5f);
    EXPECT_EQ (panel->getPercentLabel().getText(), "50%");
    EXPECT_EQ (panel->getProductLabel().getText(), "Brindlex Orvix 2.1");
    EXPECT_EQ (panel->getFileLabel().getText(), "Downloading OrvixSetup-2.1.0.exe");
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 536, 780, 114));
    // No resized() call is needed here: unlike going offline, a report that shows or ends the
    // panel lays out the areas at once, 586 - 114 = 472.
    EXPECT_EQ (main->getSidebar()->getHeight(), 472);
    keepSnapshot ("downloading");

    // Offline the panel hides; the next report shows it again.
    main->setInternetStatus (false);
    dorvane::test::deliverPostedMessages();
    EXPECT_FALSE (panel->isVisible());
    main->updateDownloadProgress (build, 1, 0.75f, false);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getPercentLabel().getText(), "75%");

    // A failed progress report ends the download.
    main->updateDownloadProgress (build, 1, 0.8f, true);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FLOAT_EQ (row->getDownloadFraction(), 0.0f) << "the row took the end of its download";
    EXPECT_EQ (main->getSidebar()->getHeight(), 586);
}

TEST_F (MainWindowFixture, AFinishedDownloadReachesItsRowWhileOffline)
{
    const auto build = makeBuild (ClientId::Orvix, Channel::Production, "2.1.0");
    main->onModelUpdated (ClientId::Orvix, { build });
    const auto row = main->getBuildsView()->findVersionItem (build.uuid);
    ASSERT_NE (row, nullptr);

    // A successful and a failed end must both clear the row. Each pass first asserts 0.6, so the 0
    // found later cannot be a value left from before.
    for (const auto failed : { false, true })
    {
        SCOPED_TRACE (failed ? "failed" : "complete");
        main->updateDownloadProgress (build, 1, 0.6f, false);
        ASSERT_FLOAT_EQ (row->getDownloadFraction(), 0.6f);

        // The connection went while the last bytes arrived.
        app.internetAvailable = false;
        main->setInternetStatus (false);
        dorvane::test::deliverPostedMessages();

        main->updateDownloadProgress (build, 2, 0.0f, failed);
        EXPECT_FLOAT_EQ (row->getDownloadFraction(), 0.0f) << "the row is not left downloading";
        EXPECT_FALSE (main->getProgressView()->isVisible());

        app.internetAvailable = true;
        main->setInternetStatus (true);
        dorvane::test::deliverPostedMessages();
    }
}

TEST_F (MainWindowFixture, ReportsForABuildWithoutARowStillMoveThePanel)
{
    const auto listed = makeBuild (ClientId::Lumo, Channel::Production, "3.0.0");
    main->onModelUpdated (ClientId::Lumo, { listed });

    // The user switched products during the download: its row is gone.
    const auto elsewhere = makeBuild (ClientId::Orvix, Channel::Production, "2.1.0", "setup.exe");
    ASSERT_EQ (main->getBuildsView()->findVersionItem (elsewhere.uuid), nullptr);

    main->updateDownloadProgress (elsewhere, 1, 0.25f, false);
    EXPECT_TRUE (main->getProgressView()->isVisible());
    EXPECT_EQ (main->getProgressView()->getPercentLabel().getText(), "25%");
    EXPECT_EQ (main->getProgressView()->getFileLabel().getText(), "Downloading setup.exe");

    // There is no row to reset, yet the end of the download must still hide the panel.
    main->updateDownloadProgress (elsewhere, 2, 0.0f, true);
    EXPECT_FALSE (main->getProgressView()->isVisible());
}

TEST_F (MainWindowFixture, TheTitleStripMovesAndMaximisesTheWindowAndTheBackgroundMovesIt)
{
    auto& title = *main->getTitleView();
    const auto dragFrom = [&] (juce::Component& where, juce::Point<int> local, juce::Point<int> delta) {
        // Worked out once in screen coordinates before the press. The component moves along with
        // the window, so converting again during the drag would add the movement twice.
        const auto start = where.localPointToGlobal (local);
        ASSERT_TRUE (dorvane::test::movePointerTo (start));
        ASSERT_TRUE (dorvane::test::pressPointerButton (dorvane::test::PointerButton::left));

        // Multiplying before dividing makes the last step land exactly on delta: for (40, 30) the
        // offsets are (10, 7), (20, 15), (30, 22) and (40, 30). A failed ASSERT leaves just this
        // lambda, but the failure is still recorded.
        for (int step = 1; step <= 4; ++step)
            ASSERT_TRUE (dorvane::test::movePointerTo (start + delta * step / 4));

        ASSERT_TRUE (dorvane::test::releasePointerButton (dorvane::test::PointerButton::left));
    };

    // Pressing and dragging the strip beside the button moves the window.
    auto before = window->getScreenPosition();
    dragFrom (title, { 60, 30 }, { 40, 30 });
    EXPECT_EQ (window->getScreenPosition(), before + juce::Point<int> (40, 30));

    // So does the content's own background above the strip.
    before = window->getScreenPosition();
    // Row 4 lies in the 8 pixel strip above the title, so the content itself receives the press.
    dragFrom (*main, { 300, 4 }, { -30, -20 });
    EXPECT_EQ (window->getScreenPosition(), before + juce::Point<int> (-30, -20));

    // A double-click on the background does nothing.
    const auto normal = window->getBounds();
    clickOn (*main, { 300, 4 });
    clickOn (*main, { 300, 4 });
    dorvane::test::dispatchFor (200);
    EXPECT_FALSE (window->isFullScreen());
    EXPECT_EQ (window->getBounds(), normal);

    // A double-click on the strip maximises the window; another restores it.
    dorvane::test::dispatchFor (600);
    clickOn (title, { 60, 30 });
    clickOn (title, { 60, 30 });
    // (Without a window manager the native window keeps its size: only its state changes.)
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return window->isFullScreen(); }, 5000));
    // Read from the window instead of the display, so the check after the drag holds whether or
    // not the native window grew.
    const auto maximised = window->getScreenBounds();

    // Maximised, a drag does not move it.
    dragFrom (title, { 60, 30 }, { 40, 30 });
    EXPECT_EQ (window->getScreenBounds(), maximised);

    // Lets time pass after the drag, whose press was at this same spot and could otherwise count
    // as the first click of the pair.
    dorvane::test::dispatchFor (600);
    clickOn (title, { 60, 30 });
    clickOn (title, { 60, 30 });
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return ! window->isFullScreen(); }, 5000));
    EXPECT_EQ (window->getBounds(), normal);
}

TEST_F (MainWindowFixture, TheSavedStateBringsTheWindowBackAndTheDestructorRestoresTheDefaultLookAndFeel)
{
    window->setBounds (120, 140, 900, 600);
    const auto state = window->getWindowStateAsString();
    window.reset();

    // The cast gives null for a default of another class, which differs from the fixture's object
    // just as well.
    EXPECT_NE (dynamic_cast<KPX::Presentation::KPXLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), lookAndFeel.get())
        << "the window hands the desktop back to the framework's look-and-feel";

    // The saved state lives in the settings, under Keys::windowState.
    app.settings->getUserSettings()->setValue (Keys::windowState, state);

    // The destructor above took this default away, so it is set again before the new window and
    // its children are built.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    window = std::make_unique<MainWindow> ("Dorvane");
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (120, 140, 900, 600));
    // With a native title bar the frame lies outside the JUCE component, so the content gets the
    // window's full 900 x 600.
    EXPECT_EQ (window->getContentComponent()->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));
}
