/*
 * Drives the rows of the builds list by clicks and checks which questions they ask and what state
 * they end in. A click on a row's main button can bring up message boxes, which a
 * MessageBoxAnswerer answers in order while it records their titles and buttons. Most tests start
 * a download first, so that a row which gets past the installation question shows itself by asking
 * to queue. Publishing the list again replaces the rows, so tests look them up by build when they
 * need them and hold on to one only where it is meant to survive.
 */
#include "ViewsTestSupport.h"

#include <app/views/DeferredInstall.h>

#include <chrono>

namespace
{
using namespace dorvane::test;

/** The builds area with Orvix's builds in a window, as a user meets the rows' questions. */
struct VersionItemActionFixture : ViewsFixture
{
    // The model and the installed version are in place before show() creates the rows, so the
    // first rows already see 2024.01.1 as installed.
    VersionItemActionFixture()
    {
        window = std::make_unique<TestWindow> (container, juce::Rectangle<int> (100, 100, 760, 720));
        app().currentProduct = ClientId::Orvix;
        fileInModel (builds);
        setInstalledVersion (ClientId::Orvix, "2024.01.1");
        show();
    }

    // An open menu is a desktop window of its own and would outlast the test window, so it is
    // closed first, while the container and its rows still exist.
    ~VersionItemActionFixture() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
    }

    // Replaces the rows, so a pointer taken earlier refers to a row that is no longer in the list.
    // The short dispatch lets messages posted by the rebuild run before a test clicks.
    void show()
    {
        container.showBuilds (ClientId::Orvix, builds);
        dispatchFor (50);
    }

    // Finds the row by the build's uuid, so the order on screen does not matter. The result shares
    // ownership: keeping it keeps a replaced row alive.
    std::shared_ptr<VersionItem> rowOf (size_t index) { return container.findVersionItem (builds[index].uuid); }

    static juce::StringArray buttonsOf (const MessageBoxAnswerer::SeenBox& box) { return box.buttons; }

    // 0 production (newer), 1 production (installed), 2 production (older), 3 early access,
    // 4 beta, 5 rollback, 6 add-on.
    std::vector<BuildInfo> builds {
        makeBuild (ClientId::Orvix, Channel::Production, "2024.02.1"),
        makeBuild (ClientId::Orvix, Channel::Production, "2024.01.1"),
        makeBuild (ClientId::Orvix, Channel::Production, "2023.12.4"),
        makeBuild (ClientId::Orvix, Channel::EarlyAccess, "2024.03.0.112"),
        makeBuild (ClientId::Orvix, Channel::Beta, "2024.04.0.7"),
        makeBuild (ClientId::Orvix, Channel::Rollback, "2023.11.2"),
        makeAddOn (ClientId::Orvix, "palettor", "1.0"),
    };

    // Declared before the window, so it is destroyed after the window that shows it.
    BuildsViewContainer container;
    std::unique_ptr<TestWindow> window;
};

TEST_F (VersionItemActionFixture, TheInstallQuestionAsksWhereItReplacesAnInstallation)
{
    // A download runs, so a row that goes on to download asks to queue instead ("Download In
    // Progress"): that tells which rows went ahead without the installation question.
    startSomeDownload();

    struct Case
    {
        const char* installed;
        size_t row;
        const char* firstBox; // the first question the click brings
    };

    // The question depends on the row's channel and on what is installed. With 2024.02.1
    // installed, the beta in row 4 gets its own title while the early access build in row 3 counts
    // as an overwrite. Version 2024.03.0.112 is the early access build itself, so going back to
    // production from it names Early Access.
    const Case cases[] {
        { "2024.01.1", 5, "Confirm Installation Rollback" },
        { "2024.01.1", 0, "Download In Progress" }, // newer production build: no question
        { "2024.01.1", 2, "Confirm Installation Overwrite" }, // older production build
        { "2024.02.1", 3, "Confirm Installation Overwrite" }, // early access over the latest
        { "2024.02.1", 4, "Confirm Beta Installation" },
        { "2024.03.0.112", 0, "Confirm Early Access Installation" },
        { "2024.01.1", 6, "Download In Progress" }, // add-ons never ask
        { "", 5, "Download In Progress" }, // nothing installed: never asks
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.installed) + " / row " + juce::String (static_cast<int> (c.row)));
        setInstalledVersion (ClientId::Orvix, c.installed);
        // Gives Palettor an installed version as well, so that the add-on case does not go without
        // a question merely because nothing is there to replace.
        setInstalledVersion (ClientId::Palettor, "0.9");
        container.refreshItems();

        // Looked up after the refresh, so that a row held from an earlier case is not clicked by
        // mistake.
        const auto row = rowOf (c.row);
        ASSERT_NE (row, nullptr);
        const auto before = row->getButtonStatus();

        // No, Cancel or No again: nothing changes.
        MessageBoxAnswerer answerer ({ { "No", {} }, { "No", {} } });
        // The boxes are read right after this call without any waiting, so click() must not return
        // until they have been answered.
        click (row->getMainButton());

        ASSERT_FALSE (answerer.getSeen().empty());
        EXPECT_EQ (answerer.getSeen().front().title, c.firstBox);

        // The title tells the two kinds of box apart: questions about an installation also offer
        // Cancel, the one about the queue does not.
        if (juce::String (c.firstBox).startsWith ("Confirm"))
        {
            EXPECT_EQ (answerer.getSeen().size(), 1u) << "No stops at the first question";
            EXPECT_EQ (buttonsOf (answerer.getSeen().front()), juce::StringArray ({ "Yes", "No", "Cancel" }));
        }
        else
        {
            EXPECT_EQ (buttonsOf (answerer.getSeen().front()), juce::StringArray ({ "Yes", "No" }));
        }

        EXPECT_EQ (row->getButtonStatus(), before);
        // A box left open would take the click of the next case.
        EXPECT_EQ (MessageBoxAnswerer::findBox(), nullptr);
    }
}

TEST_F (VersionItemActionFixture, TheQuestionsNameTheProductTheVersionsAndTheKind)
{
    setInstalledVersion (ClientId::Orvix, "2024.01.1");
    container.refreshItems();

    // Called directly, without a click or a box. The new version comes first and the installed one
    // second; the result is the title and the text.
    const auto rollback = rowOf (5)->describeConfirmation ("2023.11.2", "2024.01.1");
    EXPECT_EQ (rollback.first, "Confirm Installation Rollback");
    EXPECT_EQ (rollback.second,
               "An existing installation of Brindlex Orvix (Version 2024.01.1) was detected.\n\n"
               "Do you wish to proceed with installing Rollback Version 2023.11.2? This will replace the current installation.");

    EXPECT_TRUE (rowOf (3)->describeConfirmation ("2024.03.0.112", "2024.01.1").second.contains ("installing Early Access Version 2024.03.0.112?"));
    EXPECT_TRUE (rowOf (4)->describeConfirmation ("2024.04.0.7", "2024.01.1").second.contains ("installing Beta Version 2024.04.0.7?"));

    setInstalledVersion (ClientId::Orvix, "2024.03.0.112");
    // Both kinds appear in one text: the opening names the kind of the installed build, the
    // question the kind of the row's own build.
    const auto overEarlyAccess = rowOf (0)->describeConfirmation ("2024.02.1", "2024.03.0.112");
    EXPECT_EQ (overEarlyAccess.first, "Confirm Early Access Installation");
    EXPECT_TRUE (overEarlyAccess.second.startsWith ("An Early Access installation of Brindlex Orvix (Version 2024.03.0.112)"));
    EXPECT_TRUE (overEarlyAccess.second.contains ("installing Production Version 2024.02.1?"));
}

TEST_F (VersionItemActionFixture, YesToBothQuestionsQueuesTheBuildAndTheButtonWaits)
{
    startSomeDownload();
    const auto row = rowOf (5);

    // The first Yes accepts replacing 2024.01.1 by the rollback, the second accepts waiting behind
    // the running download.
    MessageBoxAnswerer answerer ({ { "Yes", {} }, { "Yes", {} } });
    click (row->getMainButton());

    ASSERT_EQ (answerer.getSeen().size(), 2u);
    EXPECT_EQ (answerer.getSeen()[0].title, "Confirm Installation Rollback");
    EXPECT_EQ (answerer.getSeen()[1].title, "Download In Progress");
    EXPECT_EQ (row->getButtonStatus(), VersionItem::ButtonStatus::Queued);
    EXPECT_TRUE (row->isQueued());
    EXPECT_EQ (row->getMainButton().getButtonText(), "Waiting...");
    EXPECT_EQ (row->getMainButton().getTooltip(), "Waiting to Download");
    EXPECT_FALSE (row->getMainButton().showImage);

    // Clicking the waiting button only sets the state again.
    click (row->getMainButton());
    EXPECT_EQ (row->getButtonStatus(), VersionItem::ButtonStatus::DownloadAndInstall);
    EXPECT_FALSE (row->isQueued());
    // Back in the download state, the button shows the size again in place of the waiting text.
    EXPECT_EQ (row->getMainButton().getButtonText(), "512 MB");
}

TEST_F (VersionItemActionFixture, ARowRebuiltWhileItsQuestionIsOpenIsNotTouchedAfterwards)
{
    startSomeDownload();
    const auto uuid = builds[5].uuid;
    // A weak pointer, so that the test itself does not keep the old row alive and hide a use of it
    // after its removal.
    std::weak_ptr<VersionItem> old = rowOf (5);

    {
        auto row = old.lock();

        // The list is republished while each box is open, as an update check or a download
        // report would do; the old row is gone when the boxes return.
        MessageBoxAnswerer answerer ({ { "Yes",
                                         [this] {
                                             container.refreshItems();
                                             show();
                                         } },
                                       { "Yes", [this] { show(); } } });
        auto& button = row->getMainButton();
        // Gives up the test's ownership before the click. The button reference stays valid because
        // the container still owns the row, but only until the first answer republishes the list,
        // so it must not be used after the click.
        row.reset();
        click (button);

        // The rows were replaced during the first box, yet the second question still came: the
        // action goes on with the build and not with the row.
        ASSERT_EQ (answerer.getSeen().size(), 2u) << "the answer still stands for the build";
        EXPECT_EQ (answerer.getSeen()[1].title, "Download In Progress");
    }

    // Neither the container nor the finished click still owns the old row.
    EXPECT_TRUE (old.expired());

    // The new row is a fresh one (the queue is the application's; its placeholder queues nothing).
    const auto fresh = container.findVersionItem (uuid);
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (fresh->getButtonStatus(), VersionItem::ButtonStatus::DownloadAndInstall);
    EXPECT_EQ (MessageBoxAnswerer::findBox(), nullptr);
}

TEST_F (VersionItemActionFixture, TheMenuOffersTheRightItemAndItsResultReachesTheRow)
{
    struct Case
    {
        size_t row;
        const char* first;
    };

    // Row 1 is the installed build, row 0 is not, so the same first item carries a different text.
    for (const auto& c : { Case { 1, "Reinstall" }, Case { 0, "Download (512 MB)" } })
    {
        const auto menu = rowOf (c.row)->createKebabMenu();
        // The iterator starts before the first item, so next() has to succeed before getItem() is
        // read. Item 3 stands above item 2: the position in the menu does not follow the ids.
        juce::PopupMenu::MenuItemIterator items (menu);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, 3);
        EXPECT_EQ (items.getItem().text, c.first);
        EXPECT_TRUE (items.getItem().isEnabled);
        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, 2);
        EXPECT_EQ (items.getItem().text, "Show Installer Location");
        EXPECT_FALSE (items.getItem().isEnabled) << "no installer in the download folder";
        EXPECT_FALSE (items.next());
    }

    // The real menu under the kebab button; its first item goes through onInstallClicked.
    startSomeDownload();
    const auto row = rowOf (0);
    auto& desktop = juce::Desktop::getInstance();
    // The menu opens as a new component on the desktop. The count from before the click shows when
    // it has appeared, and the last index then gives the newest window.
    const auto before = desktop.getNumComponents();

    click (row->getKebabButton());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return desktop.getNumComponents() > before; }, 5000));
    auto* menuWindow = desktop.getComponent (desktop.getNumComponents() - 1);
    EXPECT_GE (menuWindow->getScreenY(), row->getKebabButton().getScreenBounds().getY()) << "the menu opens at the button";

    juce::Component* firstItem = nullptr;

    // Picks the topmost visible child by its y position, so that the order of the children and any
    // empty ones do not matter.
    for (auto* child : menuWindow->getChildren())
        if (child->isVisible() && child->getHeight() > 0 && (firstItem == nullptr || child->getY() < firstItem->getY()))
            firstItem = child;

    ASSERT_NE (firstItem, nullptr);

    // A menu ignores a release that comes right after it opened.
    dispatchFor (400);

    MessageBoxAnswerer answerer (std::vector<MessageBoxAnswerer::Answer> { { "No", {} } });
    ASSERT_TRUE (movePointerTo (firstItem->getScreenBounds().getCentre()));
    ASSERT_TRUE (clickPointer());
    // The menu delivers its result later through the message loop, so the question cannot be
    // expected as soon as the pointer is released.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! answerer.getSeen().empty(); }, 5000));
    EXPECT_EQ (answerer.getSeen().front().title, "Download In Progress");
}

TEST_F (VersionItemActionFixture, AMenuResultForARowThatIsGoneIsDropped)
{
    startSomeDownload();
    auto& desktop = juce::Desktop::getInstance();
    const auto before = desktop.getNumComponents();

    // The row is used only as a temporary, which leaves the container as its owner. Holding it in
    // a variable would keep it alive through the rebuild below and defeat the test.
    click (rowOf (0)->getKebabButton());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return desktop.getNumComponents() > before; }, 5000));
    auto* menuWindow = desktop.getComponent (desktop.getNumComponents() - 1);
    const auto itemPoint = menuWindow->getScreenBounds().getCentre().withY (menuWindow->getScreenY() + 12);

    show(); // the rows are rebuilt while the menu is open
    MessageBoxAnswerer answerer (std::vector<MessageBoxAnswerer::Answer> { { "No", {} } });
    ASSERT_TRUE (movePointerTo (itemPoint));
    ASSERT_TRUE (clickPointer());
    // A dropped result gives no event to wait for, so the loop runs for a fixed half second in
    // which a question could appear.
    dispatchFor (500);
    EXPECT_TRUE (answerer.getSeen().empty());
}

TEST_F (VersionItemActionFixture, TheDeferredInstallWaitsASecondWithoutHoldingTheMessageThread)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock, so that a change of the system time cannot disturb the differences.
    const auto started = Clock::now();
    std::optional<Clock::time_point> ran;
    std::optional<Clock::time_point> posted;
    auto runs = 0;

    DeferredInstall::start (1000, [&] {
        ran = Clock::now();
        ++runs;
    });
    // Posted after start() has returned. If start() slept for its 1000 ms, this message would run
    // after that and miss the limit of 500 ms below.
    juce::MessageManager::callAsync ([&] { posted = Clock::now(); });

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ran.has_value(); }, 5000));
    ASSERT_TRUE (posted.has_value());
    EXPECT_LT (*posted, started + std::chrono::milliseconds (500)) << "the message thread went on meanwhile";
    // The 10 ms below the full second allow for the coarseness of timers.
    EXPECT_GE (*ran, started + std::chrono::milliseconds (990));

    // Longer than the delay itself, so a timer that kept repeating would fire again and raise the
    // count to 2.
    dispatchFor (1200);
    EXPECT_EQ (runs, 1);
}

TEST_F (VersionItemActionFixture, TheReleaseNotesLinkShowsOnlyForExpandedWorkstationRows)
{
    const auto row = rowOf (0);
    EXPECT_FALSE (row->getReleaseNotesButton().isVisible());

    click (row->getExpandButton());
    // isShowing() is stricter than isVisible(): the parents have to be visible too, so the link is
    // really on the screen.
    EXPECT_TRUE (row->getReleaseNotesButton().isShowing());
    EXPECT_EQ (row->getReleaseNotesButton().getButtonText(), "Release Notes");

    // Clicking it hands the build to the application (whose placeholder opens nothing).
    click (row->getReleaseNotesButton());
    // The click on the link must not reach the row as a click that folds it up.
    EXPECT_TRUE (row->isExpanded());
}
} // namespace
