/*
 * The tests open modal dialogs, library windows and a progress task on a real X display and check
 * them from two sides: through the components, and through what the X server reports for their
 * native windows. All of them run in one fixture that installs the look-and-feel and clears away
 * leftover modal components. A typical test shows a dialog, finds it on the desktop, ends it, then
 * runs the message loop until the close handler has filled a CloseRecord. Where the call under
 * test blocks, the checks are queued with callAsync beforehand, so that they run inside its nested
 * loop.
 */
#include <zq/view/DefaultDialogWindow.h>
#include <zq/view/Dialog.h>
#include <zq/view/TaskWithProgressWindow.h>
#include <zq/view/WebviewDialog.h>
#include <zq/view/Window.h>
#include <zq/view/ZDNComponentT.h>
#include <zq/view/help/IHelpProvider.h>
#include <zq/view/presentation/KPXLookAndFeel.h>
#include <zq/view/utils/WindowUtilities.h>

#include <tests/support/DesktopComponents.h>
#include <tests/support/MessageLoop.h>
#include <tests/support/RealKeyboard.h>
#include <tests/support/X11Windows.h>
#include <tests/zq/view/NativeWindowFacts.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// Windows and modal dialogs as real windows on an X server (run under Xvfb, no window manager).

namespace dialogtests
{
using zq::View::Dialog;

/** Runs the message loop until the condition holds, for 3 s at most. */
bool runUntil (const std::function<bool()>& condition)
{
    // The result has to be checked by the caller: a condition that is never met ends the wait
    // after 3000 ms instead of hanging the test run.
    return dorvane::test::runMessageLoopUntil (condition, 3000);
}

using dorvane::test::findDesktopComponent;

// Turns the peer's handle, which on X11 is a window id stored in a pointer, back into a number. A
// component that is not on the desktop has no peer and gives 0, which is no valid window id.
unsigned long nativeIdOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()) : 0;
}

/** Dialog content: an in-house view that can refuse to close and names a help topic. */
class SampleContent : public zq::View::ZDNComponentT<juce::Component>, public zq::View::Help::IHelpProvider
{
public:
    SampleContent()
    {
        // Later checks are worked out from this size: with a border of 1 pixel on each side the
        // dialog is 302 x 202, so its last column is x = 301 and its last row y = 201.
        setSize (300, 200);
        // The dialog itself does not want the focus, so the content has to take it; the Escape
        // tests depend on a focused component inside the dialog.
        setWantsKeyboardFocus (true);
        addAndMakeVisible (inner);
        inner.setBounds (10, 10, 50, 20);
    }

    // Consulted for a close request. Escape ends the dialog even while this returns false.
    bool canClose() override { return closable; }
    int getHelpId() override { return 42; }

    bool canModalEventBeSentToComponent (const juce::Component*) override { return passesModalEvents; }

    bool closable = true;
    bool passesModalEvents = false;
    // Sits two levels below the dialog, so a search for the enclosing dialog that starts here has
    // to climb through the content.
    juce::Component inner;
};

/** A look-and-feel with known colours for the dialog's fill and frame. */
class KnownColoursLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KnownColoursLookAndFeel()
    {
        setColour (Dialog::dialogBackgroundColourId, juce::Colour (0xff336699));
        // The scheme is changed in place through the returned reference. The outline is a scheme
        // colour without a colour id of its own here, so it cannot be set with setColour like the
        // fill above.
        getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::outline, juce::Colour (0xffcc2211));
    }
};

/** What a dialog's close handler saw. */
struct CloseRecord
{
    // Empty until the handler has run. A plain int could not tell "still open" from "closed with
    // 0", and 0 is a result that many tests expect.
    std::optional<int> result;
    bool mainWindowHadFocus = false;
};

/** The program's look-and-feel installed as it is at start, and optionally a main document window. */
class DialogFixture : public ::testing::Test
{
protected:
    DialogFixture()
    {
        lookAndFeel = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
        lookAndFeel->applyBaseColourScheme();
        // Only a raw pointer is handed over, so the fixture has to own the object and keep it
        // alive until the default is set back.
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    // The order matters: modal components end first, then their pending callbacks run while the
    // main window still exists, then the window goes, and the look-and-feel is deleted only after
    // it has stopped being the default.
    ~DialogFixture() override
    {
        // Nothing modal may outlive a test.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);

        // Ending a modal state only queues its callbacks. They are delivered here, because the
        // handlers from recordInto read mainWindow and must not run after it is gone.
        dorvane::test::dispatchFor (50);
        mainWindow.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    // The reference is valid until the next call or the end of the test, since a second call
    // replaces the window and deletes the earlier one.
    juce::DocumentWindow& showMainWindow()
    {
        // The last argument keeps the constructor from putting the window on the desktop, so the
        // native title bar and the bounds are settled before the X window is created.
        mainWindow = std::make_unique<juce::DocumentWindow> ("Main window", juce::Colours::black, juce::DocumentWindow::allButtons, false);
        mainWindow->setUsingNativeTitleBar (true);
        mainWindow->setBounds (200, 150, 800, 600);
        mainWindow->addToDesktop();
        mainWindow->setVisible (true);
        dorvane::test::dispatchFor (50);
        return *mainWindow;
    }

    // The handler keeps references to the record and the fixture, so the record must outlive the
    // dialog. That is why tests wait for the result before the record goes out of scope.
    std::function<void (int)> recordInto (CloseRecord& record)
    {
        return [this, &record] (int result) {
            record.result = result;
            // Read inside the handler, so it shows whether the focus was back before the handler
            // was called, not merely some time later. The argument true also counts a focused
            // child of the main window.
            record.mainWindowHadFocus = mainWindow != nullptr && mainWindow->hasKeyboardFocus (true);
        };
    }

    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::DocumentWindow> mainWindow;
};

TEST_F (DialogFixture, ShowModalReturnsAtOnceAndHandsOverTheExactResultAfterFocusingTheMainWindow)
{
    auto& main = showMainWindow();

    // Zero, a negative number and a large one are included because the result must arrive
    // unchanged, without being reduced to a yes or no or cut to a small range.
    for (const int expected : { 0, 1, 4, 8, 16, -3, 123456 })
    {
        auto content = std::make_shared<SampleContent>();
        CloseRecord record;

        Dialog::showModal (&main, "Question", content, false, nullptr, recordInto (record));

        auto* dialog = findDesktopComponent<Dialog>();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->isCurrentlyModal());
        // Shows that showModal came back without waiting: the dialog is modal already, but its
        // handler has not run.
        EXPECT_FALSE (record.result.has_value());
        EXPECT_EQ (dialog->getContentComponent(), content.get());
        EXPECT_EQ (dialog->getName(), "Question");

        dialog->exitModalState (expected);

        ASSERT_TRUE (runUntil ([&] { return record.result.has_value(); }));
        EXPECT_EQ (*record.result, expected);
        EXPECT_TRUE (record.mainWindowHadFocus);

        // The dialog is gone and has let go of the content.
        EXPECT_EQ (findDesktopComponent<Dialog>(), nullptr);
        // One owner left means just the local pointer. A count of 2 would show that the dialog or
        // its callback still held the content after closing.
        EXPECT_EQ (content.use_count(), 1);
        EXPECT_EQ (content->getParentComponent(), nullptr);
    }
}

TEST_F (DialogFixture, OverAParentWindowTheDialogIsATopLevelWindowOwnedByIt)
{
    auto& main = showMainWindow();
    auto content = std::make_shared<SampleContent>();
    CloseRecord record;

    Dialog::showModal (&main, "Owned", content, false, nullptr, recordInto (record));
    auto* dialog = findDesktopComponent<Dialog>();
    ASSERT_NE (dialog, nullptr);
    dorvane::test::dispatchFor (50);

    EXPECT_EQ (dialog->getParentComponent(), nullptr);
    EXPECT_TRUE (dialog->isOnDesktop());
    EXPECT_NE (dialog->getPeer(), main.getPeer());

    const auto facts = dorvane::test::getNativeWindowFacts (nativeIdOf (*dialog));
    ASSERT_TRUE (facts.exists);
    // An X top-level window is a direct child of the root window. The comparison holds because no
    // window manager runs that could put a frame window in between.
    EXPECT_EQ (facts.parent, facts.root);
    EXPECT_EQ (facts.transientFor, nativeIdOf (main));

    // Centred around the parent, at the content's size plus the 1-pixel border.
    EXPECT_EQ (dialog->getWidth(), 302);
    EXPECT_EQ (dialog->getHeight(), 202);
    // Halving whole numbers may shift a centre by one pixel, hence the tolerance. A main window at
    // (200, 150) of 800 x 600 has its centre at (600, 450), which puts a dialog of 302 x 202 at
    // (449, 349).
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreX() - main.getScreenBounds().getCentreX()), 1);
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreY() - main.getScreenBounds().getCentreY()), 1);

    dialog->exitModalState (0);
    EXPECT_TRUE (runUntil ([&] { return record.result.has_value(); }));
}

TEST_F (DialogFixture, TheOwnedPopUpFlagDecidesBetweenAChildWindowAndAnOwnedTopLevelWindow)
{
    auto& main = showMainWindow();
    const auto parentId = nativeIdOf (main);

    struct Case
    {
        int extraFlags;
        bool expectTopLevel;
    };

    for (const auto& c : { Case { juce::ComponentPeer::windowIsOwnedPopup, true }, Case { 0, false } })
    {
        juce::Component window;
        window.setBounds (10, 10, 100, 80);
        // The same native handle is passed in both cases. With the flag it becomes the owner,
        // noted as the transient-for hint; without it, it becomes the real X parent and no hint is
        // set.
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | c.extraFlags, main.getPeer()->getNativeHandle());
        window.setVisible (true);
        dorvane::test::dispatchFor (30);

        const auto facts = dorvane::test::getNativeWindowFacts (nativeIdOf (window));
        ASSERT_TRUE (facts.exists);

        if (c.expectTopLevel)
        {
            EXPECT_EQ (facts.parent, facts.root);
            EXPECT_EQ (facts.transientFor, parentId);

            // Its bounds are screen bounds of its own, not relative to the parent.
            EXPECT_EQ (window.getScreenPosition(), juce::Point<int> (10, 10));
        }
        else
        {
            EXPECT_EQ (facts.parent, parentId);
            EXPECT_EQ (facts.transientFor, 0ul);
        }

        window.removeFromDesktop();
    }
}

TEST_F (DialogFixture, AlwaysOnTopExactlyWhenAVisibleWindowOfTheProcessIsAndThereIsNoOwner)
{
    struct Case
    {
        bool topmostWindowExists;
        bool topmostWindowVisible;
        bool withParent;
        bool expectOnTop;
    };

    // Read against the first row, each later row adds a condition: a visible topmost window raises
    // the dialog, a hidden one does not, and a parent cancels the effect even when the topmost
    // window is visible.
    const std::vector<Case> cases {
        { false, false, false, false },
        { true, true, false, true },
        { true, false, false, false },
        { true, true, true, false },
    };

    for (const auto& c : cases)
    {
        auto& main = showMainWindow();
        // Created anew in each round and taken off the desktop at its end, so that one case's
        // topmost window cannot influence the next dialog.
        juce::Component topmost;

        if (c.topmostWindowExists)
        {
            topmost.setAlwaysOnTop (true);
            topmost.setBounds (0, 0, 50, 50);
            topmost.addToDesktop (0);
            topmost.setVisible (c.topmostWindowVisible);
        }

        CloseRecord record;
        auto content = std::make_shared<SampleContent>();

        if (c.withParent)
            Dialog::showModal (&main, "Topmost?", content, false, nullptr, recordInto (record));
        else
            Dialog::showModal (Dialog::Parent {}, "Topmost?", content, false, nullptr, recordInto (record));

        auto* dialog = findDesktopComponent<Dialog>();
        ASSERT_NE (dialog, nullptr);
        // The streamed flags name the failing row: "100" is the hidden topmost window without a
        // parent, "111" the visible one with a parent.
        EXPECT_EQ (dialog->isAlwaysOnTop(), c.expectOnTop) << c.topmostWindowExists << c.topmostWindowVisible << c.withParent;

        dialog->exitModalState (0);
        EXPECT_TRUE (runUntil ([&] { return record.result.has_value(); }));
        topmost.removeFromDesktop();
    }
}

TEST_F (DialogFixture, WithoutAParentTheDialogIsCentredOnTheScreen)
{
    CloseRecord record;
    Dialog::showModal (Dialog::Parent {}, "Centred", std::make_shared<SampleContent>(), false, nullptr, recordInto (record));

    auto* dialog = findDesktopComponent<Dialog>();
    ASSERT_NE (dialog, nullptr);

    // The user area leaves out space reserved on the display, so the centre is compared with that
    // area and not with the full screen.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreX() - screen.getCentreX()), 1);
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreY() - screen.getCentreY()), 1);

    // A native handle as parent is an owner, but nothing to centre on.
    dialog->exitModalState (0);
    ASSERT_TRUE (runUntil ([&] { return record.result.has_value(); }));
}

TEST_F (DialogFixture, PaintsTheInHouseBackgroundWithAFrameInTheSchemeOutline)
{
    KnownColoursLookAndFeel known;

    struct Case
    {
        juce::LookAndFeel* given;
        juce::Colour fill;
        juce::Colour frame;
    };

    auto& program = *lookAndFeel;
    // The first case passes a look-and-feel explicitly; the second passes null and must fall back
    // to the program's default. The expected colours of the second are looked up, so they follow
    // the program's scheme.
    const std::vector<Case> cases {
        { &known, juce::Colour (0xff336699), juce::Colour (0xffcc2211) },
        { nullptr,
          program.findColour (Dialog::dialogBackgroundColourId),
          program.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::outline) },
    };

    for (const auto& c : cases)
    {
        CloseRecord record;
        // No pointer to the content is kept here, so the dialog's share alone has to keep it alive
        // for the checks on getContentComponent below.
        Dialog::showModal (Dialog::Parent {}, "Look", std::make_shared<SampleContent>(), false, c.given, recordInto (record));

        auto* dialog = findDesktopComponent<Dialog>();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (&dialog->getLookAndFeel(), c.given != nullptr ? c.given : static_cast<juce::LookAndFeel*> (&program));

        // The window's background colour is looked up under the in-house id too.
        EXPECT_EQ (dialog->getBackgroundColour(), c.fill);
        EXPECT_EQ (dialog->getContentComponent()->getBounds(), juce::Rectangle<int> (1, 1, 300, 200));

        // At scale 1.0 one image pixel is one component pixel, so the coordinates below can be
        // read as positions in the dialog.
        const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
        // The frame is sampled at the left, right and bottom edges of the 302 x 202 dialog. Pixel
        // (1, 1) is the first one inside the border, and the fill shows there because the content
        // paints nothing of its own.
        EXPECT_EQ (image.getPixelAt (0, 0), c.frame);
        EXPECT_EQ (image.getPixelAt (301, 100), c.frame);
        EXPECT_EQ (image.getPixelAt (150, 201), c.frame);
        EXPECT_EQ (image.getPixelAt (1, 1), c.fill);
        EXPECT_EQ (image.getPixelAt (150, 100), c.fill);

        dialog->exitModalState (0);
        ASSERT_TRUE (runUntil ([&] { return record.result.has_value(); }));
    }
}

TEST_F (DialogFixture, FlagsBordersHelpAndModalEventsFollowTheContent)
{
    auto content = std::make_shared<SampleContent>();
    CloseRecord record;
    Dialog::showModal (Dialog::Parent {}, "Facts", content, false, nullptr, recordInto (record));
    auto* dialog = findDesktopComponent<Dialog>();
    ASSERT_NE (dialog, nullptr);

    const auto flags = dialog->getDesktopWindowStyleFlags();
    EXPECT_EQ (flags & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasDropShadow, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowIsOwnedPopup, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowIsResizable, 0);
    // Pins the numeric value of the flag, so a change of its bit is noticed here.
    EXPECT_EQ (juce::ComponentPeer::windowIsOwnedPopup, 0x100000);
    EXPECT_EQ (dialog->getBorderThickness(), juce::BorderSize<int> (1));
    EXPECT_EQ (dialog->getContentComponentBorder(), juce::BorderSize<int> (1));
    EXPECT_FALSE (dialog->getWantsKeyboardFocus());
    EXPECT_TRUE (content->hasKeyboardFocus (false));
    EXPECT_EQ (dialog->getHelpId(), 42);

    for (const bool passes : { false, true })
    {
        // The answer is changed while the dialog is open: the dialog has to ask the content at
        // each call and may not remember an earlier reply.
        content->passesModalEvents = passes;
        EXPECT_EQ (dialog->canModalEventBeSentToComponent (nullptr), passes);
    }

    dialog->exitModalState (0);
    ASSERT_TRUE (runUntil ([&] { return record.result.has_value(); }));

    // Without shared content nothing passes and there is no help.
    juce::Component plain;
    plain.setSize (50, 50);
    Dialog bare ("Bare", juce::Colours::grey);
    // The dialog only points at the plain component. It is declared before the dialog and
    // therefore destroyed after it.
    bare.setContentNonOwned (&plain, true);
    EXPECT_FALSE (bare.canModalEventBeSentToComponent (nullptr));
    EXPECT_EQ (bare.getHelpId(), 0);
}

TEST_F (DialogFixture, TheCloseRequestAsksTheContentAndEscapeClosesAnywayWithZero)
{
    auto& main = showMainWindow();

    for (const bool closable : { true, false })
    {
        auto content = std::make_shared<SampleContent>();
        content->closable = closable;
        CloseRecord record;

        Dialog::showModal (&main, "Closing", content, false, nullptr, recordInto (record));
        auto* dialog = findDesktopComponent<Dialog>();
        ASSERT_NE (dialog, nullptr);
        dorvane::test::dispatchFor (50);

        // What a window manager sends when the title bar's close button is clicked.
        ASSERT_TRUE (dorvane::test::requestClose (nativeIdOf (*dialog)));

        if (closable)
        {
            ASSERT_TRUE (runUntil ([&] { return record.result.has_value(); }));
            EXPECT_EQ (*record.result, 0);
            continue;
        }

        // That nothing happens cannot be waited for as a condition, so the loop runs for a fixed
        // time in which a wrongly accepted close would show up.
        dorvane::test::dispatchFor (200);
        EXPECT_FALSE (record.result.has_value());
        ASSERT_EQ (findDesktopComponent<Dialog>(), dialog);
        EXPECT_TRUE (dialog->isShowing());

        // Escape with a modifier is no Escape; without one the dialog goes, content not asked.
        ASSERT_TRUE (content->hasKeyboardFocus (false));
        // The second argument adds the modifier. This press has to come first, because the plain
        // Escape below ends the dialog.
        ASSERT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::escape, true));
        dorvane::test::dispatchFor (100);
        EXPECT_FALSE (record.result.has_value());

        ASSERT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::escape));
        ASSERT_TRUE (runUntil ([&] { return record.result.has_value(); }));
        EXPECT_EQ (*record.result, 0);
        EXPECT_EQ (findDesktopComponent<Dialog>(), nullptr);
    }
}

TEST_F (DialogFixture, TheDeprecatedEntryRunsANestedLoopAndReturnsItsResult)
{
    auto& main = showMainWindow();
    void* owner = main.getPeer()->getNativeHandle();

    struct Case
    {
        const char* how;
        int expected;
    };

    for (const auto& c : { Case { "exit", 7 }, Case { "close", 0 }, Case { "escape", 0 }, Case { "refused close, then escape", 0 } })
    {
        const juce::String how (c.how);
        // Lives on the stack and is passed by reference, not shared, which is why getSharedContent
        // is null below. The dialog must let go of it before the call returns.
        SampleContent content;
        content.closable = ! how.startsWith ("refused");

        bool checked = false;

        // Queued before the blocking call and run by its nested loop. Capturing locals by
        // reference works because they are still in scope while that call waits.
        juce::MessageManager::callAsync ([&] {
            auto* dialog = findDesktopComponent<zq::View::DefaultDialogWindow>();
            ASSERT_NE (dialog, nullptr);

            // A key goes to the window with the keyboard focus, which a busy display hands to
            // the new dialog a while after it shows. Without it the Escape would be lost and the
            // nested loop would never end, so the dialog is then ended here and the case fails.
            if (! dorvane::test::runMessageLoopUntil ([&] {
                    auto* peer = dialog->getPeer();
                    return peer != nullptr && peer->isFocused();
                },
                                                      20000))
            {
                ADD_FAILURE() << c.how << ": the dialog never had the keyboard focus";
                // No case expects -1, so the comparison of the result fails as well, while the
                // nested loop still gets its end.
                dialog->exitModalState (-1);
                return;
            }

            EXPECT_TRUE (dialog->isCurrentlyModal());
            EXPECT_EQ (dialog->getContentComponent(), &content);
            EXPECT_TRUE (dialog->isUsingNativeTitleBar());
            EXPECT_FALSE (dialog->isResizable());
            EXPECT_EQ (dialog->getSharedContent(), nullptr);
            EXPECT_FALSE (dialog->isAlwaysOnTop());

            const auto facts = dorvane::test::getNativeWindowFacts (nativeIdOf (*dialog));
            EXPECT_EQ (facts.parent, facts.root);
            EXPECT_EQ (facts.transientFor, nativeIdOf (main));
            // Set after the checks and before the dialog is ended, so the outer test can tell that
            // the queued code really got this far.
            checked = true;

            if (how == "exit")
            {
                dialog->exitModalState (7);
            }
            else if (how == "close")
            {
                EXPECT_TRUE (dorvane::test::requestClose (nativeIdOf (*dialog)));
            }
            else if (how == "escape")
            {
                EXPECT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::escape));
            }
            else
            {
                EXPECT_TRUE (dorvane::test::requestClose (nativeIdOf (*dialog)));
                dorvane::test::dispatchFor (200);
                EXPECT_TRUE (dialog->isShowing());
                EXPECT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::escape));
            }
        });

        const auto result = Dialog::showModalDialog_Deprecated (owner, "Sign in", content, false, nullptr);

        EXPECT_TRUE (checked) << c.how;
        EXPECT_EQ (result, c.expected) << c.how;
        EXPECT_EQ (findDesktopComponent<zq::View::DefaultDialogWindow>(), nullptr) << c.how;
        EXPECT_EQ (content.getParentComponent(), nullptr) << c.how;
        // The focus change may arrive from the X server only after the call has returned, so it is
        // waited for rather than read once.
        EXPECT_TRUE (runUntil ([&] { return main.hasKeyboardFocus (true); })) << c.how;
    }
}

TEST_F (DialogFixture, ExitModalDialogEndsTheEnclosingDialogOnly)
{
    auto content = std::make_shared<SampleContent>();
    CloseRecord record;
    Dialog::showModal (Dialog::Parent {}, "Exit", content, false, nullptr, recordInto (record));

    // From a component outside any dialog, and from the dialog itself, nothing happens.
    juce::Component outside;
    // Both calls use 3 and the effective one below uses 9, so a late effect of these two would
    // also be seen in the recorded result.
    zq::View::Utils::exitModalDialog (outside, 3);
    zq::View::Utils::exitModalDialog (*findDesktopComponent<Dialog>(), 3);
    dorvane::test::dispatchFor (100);
    EXPECT_FALSE (record.result.has_value());

    zq::View::Utils::exitModalDialog (content->inner, 9);
    ASSERT_TRUE (runUntil ([&] { return record.result.has_value(); }));
    EXPECT_EQ (*record.result, 9);
}

TEST_F (DialogFixture, TheMainDocumentWindowIsTheFirstDocumentWindowOnTheDesktop)
{
    EXPECT_EQ (zq::View::Utils::findMainDocumentWindow(), nullptr);

    juce::Component plain;
    // On the desktop but not a document window, so the search has to go by type and not simply
    // take the first component.
    plain.setBounds (0, 0, 40, 40);
    plain.addToDesktop (0);
    EXPECT_EQ (zq::View::Utils::findMainDocumentWindow(), nullptr);

    auto& main = showMainWindow();
    juce::DocumentWindow second ("Second", juce::Colours::grey, 0, true);

    EXPECT_EQ (zq::View::Utils::findMainDocumentWindow(), &main);

    plain.removeFromDesktop();
}

/** A window of the library that the test can show modally. */
class SampleWindow : public zq::View::Window
{
public:
    SampleWindow() :
        zq::View::Window ("Sample window", juce::Colours::darkgrey)
    {
        // The window takes ownership of the content and, with true, adopts its size.
        setContentOwned (new SampleContent(), true);
    }

    using zq::View::Window::showModal;
};

TEST_F (DialogFixture, AWindowWithoutParentShowsNothingAndAnswersZero)
{
    SampleWindow window;
    std::optional<int> closed;

    // The casts choose between the overloads for a native handle and for a peer, as a bare nullptr
    // would not say which is meant. The handler must stay uncalled, since nothing was shown that
    // could close.
    EXPECT_EQ (window.showModal (static_cast<void*> (nullptr), [&] (int r) { closed = r; }), 0);
    EXPECT_EQ (window.showModal (static_cast<juce::ComponentPeer*> (nullptr)), 0);
    EXPECT_FALSE (window.isOnDesktop());
    EXPECT_FALSE (closed.has_value());

    const auto flags = window.getDesktopWindowStyleFlags();
    EXPECT_EQ (flags & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowIsOwnedPopup, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasTitleBar, 0);
    EXPECT_EQ (flags & (juce::ComponentPeer::windowHasCloseButton | juce::ComponentPeer::windowHasMinimiseButton), 0);
}

TEST_F (DialogFixture, AModalWindowClosesOnEscapeOnlyWhileItIsTheForemostModalComponent)
{
    auto& main = showMainWindow();
    SampleWindow window;
    std::optional<int> closed;
    bool mainFocusedWhenClosed = false;
    bool checked = false;

    juce::MessageManager::callAsync ([&] {
        dorvane::test::dispatchFor (50);
        EXPECT_TRUE (window.isCurrentlyModal());

        const auto facts = dorvane::test::getNativeWindowFacts (nativeIdOf (window));
        EXPECT_EQ (facts.parent, facts.root);
        EXPECT_EQ (facts.transientFor, nativeIdOf (main));

        // Another modal component above it: Escape does nothing and goes on.
        juce::Component above;
        above.setBounds (0, 0, 30, 30);
        above.addToDesktop (0);
        above.enterModalState (false);
        // Calling keyPressed directly avoids any dependence on X focus. False means the key was
        // not used, so it may travel on to other handlers.
        EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        above.exitModalState (0);
        above.removeFromDesktop();
        // Lets the end of the other modal component be processed before it is destroyed, and
        // leaves the window as the foremost one again for the checks that follow.
        dorvane::test::dispatchFor (50);

        EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_FALSE (window.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_TRUE (window.isVisible());
        checked = true;

        // Has to be last: this key press ends the modal state, and with it the nested loop this
        // code runs in.
        EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    });

    const auto result = window.showModal (main.getPeer(),
                                          [&] (int r) {
                                              closed = r;
                                              mainFocusedWhenClosed = main.hasKeyboardFocus (true);
                                          });

    EXPECT_TRUE (checked);
    EXPECT_EQ (result, 0);
    // Checked straight after showModal without running the loop again, so the handler must have
    // been called before it returned.
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (*closed, 0);
    EXPECT_TRUE (mainFocusedWhenClosed);

    // Hidden and off the desktop, not deleted.
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isOnDesktop());
}

TEST_F (DialogFixture, AModalWindowEndsWithTheResultItIsGivenAndIsCentredOnItsParent)
{
    auto& main = showMainWindow();
    SampleWindow window;
    // Differs from the 300 x 200 that the content gave the window, so the centring must use the
    // window's current size.
    window.setSize (200, 100);

    juce::MessageManager::callAsync ([&] {
        EXPECT_LE (std::abs (window.getScreenBounds().getCentreX() - main.getScreenBounds().getCentreX()), 1);
        EXPECT_LE (std::abs (window.getScreenBounds().getCentreY() - main.getScreenBounds().getCentreY()), 1);
        window.exitModalState (5);
    });

    EXPECT_EQ (window.showModal (main.getPeer()), 5);
    EXPECT_FALSE (window.isOnDesktop());
}
} // namespace dialogtests

namespace dialogtests
{
/** A component that notes its own end. */
struct NotingComponent : juce::Component
{
    explicit NotingComponent (bool& deletedFlag) :
        deleted (deletedFlag)
    {}
    ~NotingComponent() override { deleted = true; }
    // A reference to the caller's flag, which has to outlive the component because the destructor
    // writes to it.
    bool& deleted;
};

TEST_F (DialogFixture, AWebviewWindowFillsItselfWithItsBrowserAndDeletesIt)
{
    bool deleted = false;

    {
        // The window receives sole ownership of the component. The inner block ends the window's
        // life early, so the flag can be checked after it.
        zq::View::WebviewDialog window ("Sign in", std::make_unique<NotingComponent> (deleted));
        ASSERT_NE (window.getBrowser(), nullptr);

        // Grows and then shrinks the window, so the browser has to follow each resize and not just
        // the first layout.
        for (const auto& size : { juce::Point<int> (640, 480), juce::Point<int> (300, 200) })
        {
            window.setSize (size.x, size.y);
            EXPECT_EQ (window.getBrowser()->getBounds(), window.getLocalBounds());
        }

        EXPECT_FALSE (deleted);
    }

    EXPECT_TRUE (deleted);
}

/** A task that reports a little progress, then waits until it is told to end (or to stop). */
class SampleTask : public zq::View::TaskWithProgressWindow
{
public:
    using zq::View::TaskWithProgressWindow::TaskWithProgressWindow;

    // Runs on the task's own thread while the test drives the message loop. It checks both
    // conditions about every 10 ms: finish is the normal end, threadShouldExit the cancelled one.
    void run() override
    {
        setProgress (0.42);
        setStatusMessage ("Working");

        while (! threadShouldExit() && ! finish)
            wait (10);
    }

    void dialogClosedWhileRunning() override { ++closedWhileRunning; }
    void displayFinished (bool threadWasRunning) override { finishedWith = threadWasRunning; }

    // Atomic because the test's thread sets it while the task's thread polls it.
    std::atomic<bool> finish { false };
    int closedWhileRunning = 0;
    // Stays empty if displayFinished is never called, which the cancel test relies on; false would
    // mean it was called with that value.
    std::optional<bool> finishedWith;
};

TEST_F (DialogFixture, ATaskShowsItsProgressRunsTheDisplayUpToTheEndAndEndsTheDialog)
{
    SampleTask task ("Task");
    task.launch();

    auto* dialog = task.getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getContentComponent(), &task.getView());
    EXPECT_EQ (task.getView().getMessage(), "Running...");

    // The reported fraction 0.42 appears as 42 on a scale that ends at 100.
    ASSERT_TRUE (runUntil ([&] { return task.getView().getDisplayedValue() == 42; }));
    EXPECT_EQ (task.getView().getMessage(), "Working");

    // Once the thread ends the display rises by at most 5 a step to 100.
    task.finish = true;
    // Collects the displayed value each time the condition is evaluated. From 42 the rise covers
    // 58, so steps of 5 need at least 12: eleven lead to 97 and a last one to 100.
    std::vector<int> seen;
    ASSERT_TRUE (runUntil ([&] {
        seen.push_back (task.getView().getDisplayedValue());
        return task.finishedWith.has_value();
    }));

    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE (seen[i] - seen[i - 1], 5);

    EXPECT_EQ (task.getView().getDisplayedValue(), 100);
    EXPECT_TRUE (*task.finishedWith);
    EXPECT_EQ (task.closedWhileRunning, 0);
    EXPECT_TRUE (runUntil ([&] { return task.getDialog() == nullptr; }));
}

TEST_F (DialogFixture, ATaskWhoseDialogIsCancelledIsStopped)
{
    SampleTask task ("Task", true);
    task.launch();
    ASSERT_NE (task.getDialog(), nullptr);
    EXPECT_TRUE (task.getView().isIndeterminate());

    // The indeterminate bar cycles by 3.
    const auto before = task.getView().getDisplayedValue();
    ASSERT_TRUE (runUntil ([&] { return task.getView().getDisplayedValue() != before; }));
    // The modulus keeps the value between 0 and 100: 50 becomes 53, while 99 becomes 102 % 101 =
    // 1.
    EXPECT_EQ (task.getView().getDisplayedValue(), (before + 3) % 101);

    // The click is delivered through the message loop, so its effect is only visible after the
    // wait below.
    task.getView().getButton().triggerClick();

    ASSERT_TRUE (runUntil ([&] { return task.closedWhileRunning == 1; }));
    EXPECT_FALSE (task.isThreadRunning());
    // A cancelled task reports through dialogClosedWhileRunning alone; displayFinished belongs to
    // the normal end.
    EXPECT_FALSE (task.finishedWith.has_value());
    EXPECT_EQ (task.getDialog(), nullptr);
}
} // namespace dialogtests
