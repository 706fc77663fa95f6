/*
 * Opens the application's choice dialog over a real desktop window and checks which buttons it
 * offers, what it answers and whose look-and-feel it wears. The dialog appears and answers through
 * the message loop, so the tests run that loop until a condition holds instead of checking
 * straight after a call. Each dialog must be gone before the next is opened, because the fixture
 * finds a dialog by its type.
 */
#include <app/DorvaneApplication.h>
#include <zq/features/ViewWithButtonBar.h>
#include <zq/view/Dialog.h>

#include <tests/support/DesktopComponents.h>
#include <tests/support/MessageLoop.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
/** The program's look-and-feel on a parent window for the dialogs to appear over. */
struct ChoiceDialogFixture : ::testing::Test
{
    ChoiceDialogFixture()
    {
        lookAndFeel.applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        parent.setBounds (100, 100, 600, 400);
        parent.addToDesktop (0);
        parent.setVisible (true);
    }

    // The default look-and-feel is a member that dies right after this body, so JUCE must stop
    // pointing at it first.
    ~ChoiceDialogFixture() override
    {
        parent.removeFromDesktop();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Runs the message loop until done() holds, for 5 s at most. */
    static bool runUntil (const std::function<bool()>& done) { return dorvane::test::runMessageLoopUntil (done, 5000); }

    /** The dialog on the desktop, or null. */
    static zq::View::Dialog* findDialog() { return dorvane::test::findDesktopComponent<zq::View::Dialog>(); }

    /** The dialog, once it is on the desktop. */
    static zq::View::Dialog* waitForDialog()
    {
        return runUntil ([] { return findDialog() != nullptr; }) ? findDialog() : nullptr;
    }

    static bool dialogGone() { return findDialog() == nullptr; }

    // Declared before the parent, so it is destroyed after the component that draws with it.
    KPX::Presentation::KPXLookAndFeel lookAndFeel;
    juce::Component parent;
};
} // namespace

TEST_F (ChoiceDialogFixture, EachButtonAnswersWithItsKindAndClosingAnswersZero)
{
    struct Case
    {
        juce::String second, third;
        // Listed in the order in which the test probes the bar: ok, deny, custom1, custom2.
        std::vector<int> kinds;
        int answer; // 0: the dialog is closed instead
    };

    using zq::Features::ButtonBar;
    constexpr int ok = ButtonBar::okKind, custom1 = ButtonBar::custom1Kind, custom2 = ButtonBar::custom2Kind;

    const Case cases[] = {
        { {}, {}, { ok }, ok },
        { "Later", {}, { ok, custom1 }, custom1 },
        { "Later", "Skip", { ok, custom1, custom2 }, custom2 },
        { "Later", "Skip", { ok, custom1, custom2 }, ok },
        { "Later", {}, { ok, custom1 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // An optional tells "not answered yet" from the answer 0 that closing gives.
        std::optional<int> result;
        DorvaneApplication::showChoiceDialog (
            &parent, [&] (int r) { result = r; }, "Update Required", "A newer build is required.",
            "Update Now", c.second, c.third);

        auto* dialog = waitForDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Update Required");

        auto* view = dynamic_cast<zq::Features::ViewWithButtonBar*> (dialog->getContentComponent());
        ASSERT_NE (view, nullptr);
        auto& bar = view->getButtonBar();

        std::vector<int> kinds;

        // The deny kind is probed to show that it is absent. The braced list needs a single
        // element type, hence the conversion to int.
        for (const auto kind : { ok, int (ButtonBar::denyKind), custom1, custom2 })
            if (bar.findButton (kind) != nullptr)
                kinds.push_back (kind);

        EXPECT_EQ (kinds, c.kinds);
        EXPECT_EQ (bar.findButton (ok)->getButtonText(), "Update Now");

        if (c.answer == 0)
            dialog->closeButtonPressed();
        else
            ASSERT_TRUE (bar.clickButton (c.answer));

        ASSERT_TRUE (runUntil ([&] { return result.has_value(); }));
        EXPECT_EQ (*result, c.answer);
        // A dialog still on the desktop would be taken for the next case's dialog.
        EXPECT_TRUE (runUntil (dialogGone));
    }
}

TEST_F (ChoiceDialogFixture, TheDialogTakesTheLookAndFeelOfTheComponentItIsShownOver)
{
    // A second object of the same class as the default, so comparing addresses shows which one the
    // dialog took. It is set on the parent while the dialog is shown over the child, which
    // inherits it.
    KPX::Presentation::KPXLookAndFeel ownLookAndFeel;
    parent.setLookAndFeel (&ownLookAndFeel);

    juce::Component child;
    parent.addAndMakeVisible (child);
    DorvaneApplication::showChoiceDialog (&child, nullptr, "Question", "Well?", "OK", {}, {});

    auto* dialog = waitForDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (&dialog->getLookAndFeel(), &ownLookAndFeel);

    dialog->closeButtonPressed();
    EXPECT_TRUE (runUntil (dialogGone));
    // The child and its look-and-feel are locals that die before the fixture's parent, so both are
    // detached here.
    parent.removeChildComponent (&child);
    parent.setLookAndFeel (nullptr);
}
