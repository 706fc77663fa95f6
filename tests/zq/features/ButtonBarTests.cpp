/*
 * Checks button bars by their kinds, bounds, painted pixels and results, on bars that stand alone
 * and on bars inside modal dialogs driven by a real pointer and keyboard. Tables of cases drive
 * many of the tests: makeConfig() turns a row into a bar, and exact rectangles are compared after
 * setBounds(). The dialog tests share one path: a ViewWithButtonBar goes to showModal(), the
 * message loop runs briefly so that the window is up, input is sent, and runUntil() waits for the
 * callback to fill an optional result. The fixture installs the default look-and-feel before a
 * test's body and takes it away afterwards, since the expected widths and colours depend on it.
 */
#include <zq/features/ButtonBar.h>
#include <zq/features/DialogContentView.h>
#include <zq/features/ViewWithButtonBar.h>
#include <zq/view/Dialog.h>
#include <zq/view/help/IHelpProvider.h>
#include <zq/view/presentation/KPXLookAndFeel.h>

#include <tests/support/MessageLoop.h>
#include <tests/support/RealKeyboard.h>
#include <tests/support/RealMouse.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// The button bar, the view with a button bar and the message-box text; dialogs with them as real
// windows under Xvfb, answered by real clicks and keys.

namespace buttonbartests
{
using zq::Features::ButtonBar;
using zq::Features::ViewWithButtonBar;
using zq::Features::ZDNDialog::DialogContentView;

/** Runs the message loop until the condition holds, for 3 s at most. */
bool runUntil (const std::function<bool()>& condition)
{
    // The limit is in milliseconds. The return value tells whether the condition came true, so
    // callers assert on it instead of going on with an answer that never arrived.
    return dorvane::test::runMessageLoopUntil (condition, 3000);
}

// The defaults describe a horizontal bar with an automatic Cancel button and no help button; -1 as
// the help id means that there is no topic.
ButtonBar::Config makeConfig (juce::uint32 buttons, bool noCancel = false, bool vertical = false, int helpId = -1)
{
    ButtonBar::Config config;
    config.buttons = buttons;
    config.noCancelButton = noCancel;
    config.vertical = vertical;
    config.helpId = helpId;
    return config;
}

// Keeps the order of getButtons(), which is the order of creation and not the left-to-right order
// on screen: mask 13 without Cancel gives 1, 4, 8, while 8 sits leftmost.
std::vector<int> kindsOf (const ButtonBar& bar)
{
    std::vector<int> kinds;

    for (auto& button : bar.getButtons())
        kinds.push_back (button->kind);

    return kinds;
}

// Works out the expected width apart from the bar: the text width rounded up plus 12, but at least
// 80. A text of 100.2 pixels gives 101 + 12 = 113, and up to 68 pixels the minimum wins. The font
// has to be the one the bar draws with, or the numbers drift apart.
int idealWidthOf (const juce::String& caption, zq::View::Presentation::ZDNSharedLookAndFeel& lookAndFeel)
{
    return std::max (80, (int) std::ceil (lookAndFeel.getDefaultFont().getStringWidthFloat (caption)) + 12);
}

/** Records what the bar tells its listeners. */
struct RecordingListener : ButtonBar::Listener
{
    void buttonBarButtonClicked (int kind) override { clicked.push_back (kind); }
    void buttonBarButtonPressed (int kind) override { pressed.push_back (kind); }

    // Kept apart because the two calls differ: a button with a preset modal result reports its
    // press but no click.
    std::vector<int> clicked, pressed;
};

/** Content that names a help topic. */
struct HelpfulContent : juce::Component, zq::View::Help::IHelpProvider
{
    // The size has to be set before the view takes the content, because the view works out its own
    // size from it.
    HelpfulContent() { setSize (200, 100); }
    int getHelpId() override { return 77; }
};

// Gives each test a fresh look-and-feel as the JUCE default and clears up dialogs that a failed
// assertion may have left open.
class ButtonBarFixture : public ::testing::Test
{
protected:
    ButtonBarFixture()
    {
        lookAndFeel = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
        lookAndFeel->applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    ~ButtonBarFixture() override
    {
        // exitModalState() takes a component off the active modal ones at once, so the loop moves
        // on to the next and ends when none is left. The modal callbacks themselves come later,
        // through the message loop.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);

        // Lets the callbacks of the dialogs just ended run and their windows close while the
        // look-and-feel still exists.
        dorvane::test::dispatchFor (50);
        // JUCE keeps only a reference to the default look-and-feel, so it is unset before the
        // object is destroyed.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
};

TEST_F (ButtonBarFixture, TheMaskChoosesTheButtonsInTheirOrderWithCancelLast)
{
    struct Case
    {
        juce::uint32 mask;
        std::vector<int> kinds;
    };

    // The mask adds up kinds, such as 13 = 1 + 4 + 8, but only certain sums count. 0, 2, 7 and 31
    // give no button of their own, although 7 and 31 are made of known bits; a Cancel button is
    // still added to them unless it is switched off.
    const std::vector<Case> cases {
        { 1, { 1 } },
        { 3, { 1, 2 } },
        { 4, { 4 } },
        { 5, { 1, 4 } },
        { 12, { 4, 8 } },
        { 13, { 1, 4, 8 } },
        { 28, { 4, 8, 16 } },
        { 29, { 1, 4, 8, 16 } },
        { 0, {} },
        { 2, {} },
        { 7, {} },
        { 31, {} },
    };

    for (const auto& c : cases)
    {
        for (const bool noCancel : { true, false })
        {
            ButtonBar bar (makeConfig (c.mask, noCancel), nullptr);
            auto expected = c.kinds;

            // Cancel has kind 0, so it has no bit in the mask; only noCancelButton decides about
            // it, and it is appended after the others.
            if (! noCancel)
                expected.push_back (0);

            EXPECT_EQ (kindsOf (bar), expected) << c.mask << " " << noCancel;

            for (auto& button : bar.getButtons())
            {
                EXPECT_EQ (button->getButtonText(), ButtonBar::getButtonCaption (button->kind));
                // -1 means that no result is preset, so a click answers with the button's kind. 0
                // could not serve for this, as it is a real answer.
                EXPECT_EQ (button->modalResult, -1);
                EXPECT_TRUE (button->isVisible());
                EXPECT_EQ (button->getParentComponent(), &bar);
                EXPECT_EQ (button->getStyleId(), 503);
            }
        }
    }

    // A caption belongs to one exact kind. A sum of kinds such as 3, or an unknown bit such as 32,
    // gives an empty string and not a fallback.
    const std::vector<std::pair<int, const char*>> captions {
        { 0, "Cancel" },
        { 1, "OK" },
        { 2, "Deny" },
        { 4, "Custom1" },
        { 8, "Custom2" },
        { 16, "Custom3" },
        { 3, "" },
        { 32, "" },
    };

    for (const auto& [kind, caption] : captions)
        EXPECT_EQ (ButtonBar::getButtonCaption (kind), juce::String (caption)) << kind;
}

// The layout starts 12 pixels from the right edge and works leftwards. With Cancel at 508 in a
// 600-pixel bar, OK stands 8 pixels away at 508 - 8 - 80 = 420, and the next ones follow 4 apart
// at 336 and 252. Without Cancel the wider gap goes too, so OK takes 508.
TEST_F (ButtonBarFixture, HorizontallyTheButtonsSitRightToLeftWithCancelSetApart)
{
    struct Case
    {
        bool noCancel;
        std::vector<std::pair<int, juce::Rectangle<int>>> bounds;
    };

    // 600 wide: 576 to share; every caption is narrower than the 80-pixel minimum.
    const std::vector<Case> cases {
        { false, { { 0, { 508, 12, 80, 24 } }, { 1, { 420, 12, 80, 24 } }, { 4, { 336, 12, 80, 24 } }, { 8, { 252, 12, 80, 24 } } } },
        { true, { { 1, { 508, 12, 80, 24 } }, { 4, { 424, 12, 80, 24 } }, { 8, { 340, 12, 80, 24 } } } },
    };

    for (const auto& c : cases)
    {
        ButtonBar bar (makeConfig (13, c.noCancel), nullptr);
        bar.setBounds (0, 0, 600, 48);

        for (const auto& [kind, expected] : c.bounds)
            EXPECT_EQ (bar.findButton (kind)->getBounds(), expected) << kind << " " << c.noCancel;

        // Both margins make 24 and each button counts 80 + 4. Cancel adds a further 4 for its
        // wider gap, so the minimum is 276 without it and 364 with it.
        EXPECT_EQ (bar.getMinimumWidth(), c.noCancel ? 24 + 3 * 84 : 24 + 4 * 84 + 4);
        EXPECT_EQ (bar.getPreferredHeight(), 48);
    }
}

// Pins how a caption affects the layout: a button of kind 4 that reads "Cancel", in a bar without
// the real one, keeps its old bounds when the bar is resized. At 400 pixels an ordinary caption
// would put it at 308 - 84 = 224, but 124 is expected, while OK moves as usual.
TEST_F (ButtonBarFixture, ACustomButtonCaptionedCancelWithoutTheCancelButtonIsLeftWhereItIs)
{
    ButtonBar bar (makeConfig (5, true), nullptr);
    bar.setBounds (0, 0, 300, 48);
    const auto before = bar.findButton (4)->getBounds();
    EXPECT_EQ (before, juce::Rectangle<int> (124, 12, 80, 24));

    bar.setButtonText (4, "Cancel");
    bar.setBounds (0, 0, 400, 48);

    EXPECT_EQ (bar.findButton (4)->getBounds(), before);
    EXPECT_EQ (bar.findButton (1)->getBounds(), juce::Rectangle<int> (308, 12, 80, 24));
}

TEST_F (ButtonBarFixture, WideCaptionsWidenButtonsAndANarrowBarNarrowsThemDownToNothing)
{
    const juce::String wide ("A caption that is far wider than sixty-eight pixels");
    const auto wideWidth = idealWidthOf (wide, *lookAndFeel);
    // Guards the test itself: if the font made this caption fit the minimum, the checks below
    // would pass without showing any widening.
    ASSERT_GT (wideWidth, 80);

    ButtonBar bar (makeConfig (5, true), nullptr);
    bar.setButtonText (1, wide, "The tooltip");
    bar.setBounds (0, 0, 800, 48);
    // The right edge stays at 800 - 12 = 788, so a wider button grows to the left.
    EXPECT_EQ (bar.findButton (1)->getBounds(), juce::Rectangle<int> (788 - wideWidth, 12, wideWidth, 24));
    EXPECT_EQ (bar.findButton (1)->getTooltip(), "The tooltip");

    // An empty tooltip keeps the one there is; a kind the bar lacks changes nothing.
    bar.setButtonText (1, wide, {});
    bar.setButtonText (16, "Nobody");
    EXPECT_EQ (bar.findButton (1)->getTooltip(), "The tooltip");

    // At 100 pixels only 76 remain between the margins. Cancel is placed first and takes them all,
    // 4 less than its ideal 80, and the others end with width 0 instead of a negative one.
    ButtonBar narrow (makeConfig (13, false), nullptr);
    narrow.setBounds (0, 0, 100, 48);
    EXPECT_EQ (narrow.findButton (0)->getBounds(), juce::Rectangle<int> (12, 12, 76, 24));

    for (const int kind : { 1, 4, 8 })
        EXPECT_EQ (narrow.findButton (kind)->getWidth(), 0) << kind;
}

// Stacked buttons are 24 high and inset by 16 on both sides, so a 200-pixel bar gives 168. The
// first starts at 8.
TEST_F (ButtonBarFixture, VerticallyTheButtonsStackWithTheLastOneSetApart)
{
    struct Case
    {
        bool noCancel;
        int preferredHeight;
        std::vector<int> tops;
    };

    // With Cancel the three tops are 8, 40 and 80: 8 pixels between ordinary buttons, 16 before
    // the last, and 80 + 24 + 8 = 112 in all. Without it the two tops are 8 and 32, so the buttons
    // touch, and the height is 64.
    for (const auto& c : { Case { false, 8 + 32 + 40 + 32, { 8, 40, 80 } }, Case { true, 8 + 24 + 32, { 8, 32 } } })
    {
        ButtonBar bar (makeConfig (5, c.noCancel, true), nullptr);
        EXPECT_EQ (bar.getPreferredHeight(), c.preferredHeight);
        EXPECT_EQ (bar.getMinimumWidth(), 0);

        bar.setBounds (0, 0, 200, bar.getPreferredHeight());

        ASSERT_EQ (bar.getButtons().size(), c.tops.size());

        for (size_t i = 0; i < c.tops.size(); ++i)
            EXPECT_EQ (bar.getButtons()[i]->getBounds(), juce::Rectangle<int> (16, c.tops[i], 168, 24)) << i;

        // A faint white line 10 pixels above the last button.
        juce::Image image (juce::Image::ARGB, 200, bar.getHeight(), true);
        juce::Graphics g (image);
        // paint() draws the bar alone and not its children. That is why the line can be read at y
        // = 22 in the case without Cancel, where the first button would cover it on screen.
        bar.paint (g);
        const auto lineY = c.tops.back() - 10;
        EXPECT_EQ (image.getPixelAt (100, lineY), juce::Colours::white.withAlpha (0.1f)) << lineY;
        EXPECT_EQ (image.getPixelAt (100, lineY - 1).getAlpha(), 0);
    }
}

// Follows the left side from the margin onwards: help button 12 to 92, extra component 92 to 152,
// then the group. Each part starts where the one before it ends, so a change of one width moves
// everything after it.
TEST_F (ButtonBarFixture, HelpButtonExtraComponentAndGroupsFillTheLeftSide)
{
    auto extra = std::make_unique<juce::Component>();
    extra->setSize (60, 20);
    // The bar takes ownership of the extra component below, so only this plain pointer remains for
    // the checks; it is good for as long as the bar lives. firstMember is used in the same way
    // after the group has been moved in.
    auto* extraPointer = extra.get();

    ButtonBar bar (makeConfig (1, true, false, 7), std::move (extra));
    std::vector<std::unique_ptr<juce::Component>> members;
    members.push_back (std::make_unique<ButtonBar::Button> (bar));
    members.push_back (std::make_unique<ButtonBar::Button> (bar));
    auto* firstMember = members.front().get();
    bar.addGroup (2, std::move (members));
    bar.setBounds (0, 0, 700, 48);

    auto& help = bar.getHelpButton();
    EXPECT_TRUE (help.isVisible());
    EXPECT_EQ (help.getButtonText(), "Help");
    EXPECT_EQ (help.getCommandID(), 7);
    EXPECT_EQ (help.getBounds(), juce::Rectangle<int> (12, 12, 80, 24));

    // The extra component keeps its preferred width, at least 24 high, after the help button.
    EXPECT_EQ (extraPointer->getBounds(), juce::Rectangle<int> (92, 12, 60, 24));

    // A kind-2 group: a 17-pixel gap with a separator in its middle, members 4 apart.
    EXPECT_EQ (firstMember->getBounds(), juce::Rectangle<int> (152 + 17, 12, 80, 24));
    ASSERT_EQ (bar.getSeparatorPositions().size(), 1u);
    EXPECT_FLOAT_EQ (bar.getSeparatorPositions()[0], 152.0f + 8.5f);

    // Margins 24, help 80, extra 60, group 17 + 80 + 4 + 80 = 181, and OK with its gap 84 make
    // 429. The closing + 4 and - 4 cancel each other out.
    EXPECT_EQ (bar.getMinimumWidth(), 24 + 80 + 60 + (17 + 80 + 4 + 80) + 84 + 4 - 4);

    // The separator is drawn 1 x 16 at its x (160.5: half on each of two pixel columns),
    // vertically centred, in the scheme's outline colour.
    lookAndFeel->getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::outline, juce::Colour (0xff00ff00));
    juce::Image image (juce::Image::ARGB, 700, 48, true);
    juce::Graphics g (image);
    bar.paint (g);

    // Rows 16 to 31 are the 16 drawn ones, as (48 - 16) / 2 = 16. A 1-pixel line from 160.5 to
    // 161.5 covers half of columns 160 and 161, hence an alpha of about 0x80 in both and nothing
    // in 159 and 162.
    for (const int column : { 160, 161 })
    {
        EXPECT_EQ (image.getPixelAt (column, 15).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (column, 16).getGreen(), 0xff) << column;
        EXPECT_EQ (image.getPixelAt (column, 31).getGreen(), 0xff) << column;
        EXPECT_EQ (image.getPixelAt (column, 32).getAlpha(), 0);
        EXPECT_NEAR (image.getPixelAt (column, 24).getAlpha(), 0x80, 2) << column;
    }

    EXPECT_EQ (image.getPixelAt (159, 24).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (162, 24).getAlpha(), 0);

    // A width the owner gives the extra component becomes its preferred width.
    extraPointer->setSize (100, 24);
    EXPECT_EQ (extraPointer->getBounds(), juce::Rectangle<int> (92, 12, 100, 24));
    EXPECT_EQ (firstMember->getX(), 192 + 17);

    // Without a help id there is no help button.
    ButtonBar plain (makeConfig (1), nullptr);
    EXPECT_FALSE (plain.getHelpButton().isVisible());
    EXPECT_EQ (plain.getHelpButton().getParentComponent(), nullptr);
}

// The face colour 0x30000600 is derived from the foreground 0x30000602 at an alpha of 0.2, which
// is 0.2 * 255 = 51 = 0x33. Cancel gets no colour of its own and so keeps what the look-and-feel
// gives it.
TEST_F (ButtonBarFixture, ButtonsOtherThanCancelHaveAFaintFaceOfTheirOwnForeground)
{
    ButtonBar bar (makeConfig (29, false, false, 1), nullptr);

    for (auto& button : bar.getButtons())
    {
        if (button->kind == 0)
        {
            EXPECT_FALSE (button->isColourSpecified (0x30000600));
            continue;
        }

        const auto face = button->findColour (0x30000600);
        EXPECT_EQ (face.getAlpha(), 0x33) << button->kind;
        EXPECT_EQ (face.withAlpha ((juce::uint8) 0xff), button->findColour (0x30000602).withAlpha ((juce::uint8) 0xff)) << button->kind;
    }

    EXPECT_EQ (bar.getHelpButton().findColour (0x30000600), bar.findColour (0x30000602).withAlpha (0.2f));

    // A new look-and-feel gives new faces.
    juce::LookAndFeel_V4 other;
    other.setColour (0x30000602, juce::Colour (0xff112233));
    bar.setLookAndFeel (&other);
    EXPECT_EQ (bar.findButton (4)->findColour (0x30000600), juce::Colour (0x33112233));
    EXPECT_EQ (bar.getHelpButton().findColour (0x30000600), juce::Colour (0x33112233));
    // The local look-and-feel is destroyed before the bar, which was declared earlier, so the bar
    // has to let go of it here.
    bar.setLookAndFeel (nullptr);
}

// Sends a real click to one button per case and compares the dialog's answer with what the
// listener heard. Without a preset result the listener hears the click and the dialog ends with
// the kind. With one, the dialog ends with that value and only the press is heard.
TEST_F (ButtonBarFixture, ClicksEndTheEnclosingDialogWithTheKindOrThePresetResult)
{
    struct Case
    {
        juce::uint32 mask;
        int kind;
        int presetResult;
        std::optional<int> expected;
        std::vector<int> heardClicks;
    };

    // Row { 13, 4, 0, 0 } shows that a preset 0 counts as a result, unlike -1. In the last row,
    // kind 2 is clicked and heard but ends nothing, so the dialog stays open.
    const std::vector<Case> cases {
        { 29, 1, -1, 1, { 1 } },
        { 29, 4, -1, 4, { 4 } },
        { 29, 8, -1, 8, { 8 } },
        { 29, 16, -1, 16, { 16 } },
        { 29, 0, -1, 0, { 0 } },
        { 13, 8, 8, 8, {} },
        { 13, 4, 0, 0, {} },
        { 3, 2, -1, std::nullopt, { 2 } },
    };

    for (const auto& c : cases)
    {
        auto content = std::make_unique<DialogContentView> ("Which one?");
        auto view = std::make_shared<ViewWithButtonBar> (makeConfig (c.mask), std::move (content), nullptr, juce::String());
        view->setModalResult (c.kind, c.presetResult);

        RecordingListener listener;
        view->getButtonBar().addListener (&listener);

        std::optional<int> result;
        zq::View::Dialog::showModal (static_cast<juce::Component*> (nullptr), "Question", view, false, nullptr, [&] (int r) { result = r; });
        // The button needs a place on the screen before the pointer can be moved to it, so the
        // window gets time to appear.
        dorvane::test::dispatchFor (100);

        auto* button = view->getButtonBar().findButton (c.kind);
        ASSERT_NE (button, nullptr);
        ASSERT_TRUE (button->isShowing());
        ASSERT_TRUE (dorvane::test::movePointerTo (button->getScreenBounds().getCentre()));
        ASSERT_TRUE (dorvane::test::clickPointer());

        if (c.expected.has_value())
        {
            ASSERT_TRUE (runUntil ([&] { return result.has_value(); })) << c.kind;
            EXPECT_EQ (*result, *c.expected) << c.kind;
        }
        else
        {
            dorvane::test::dispatchFor (200);
            EXPECT_FALSE (result.has_value());
            EXPECT_TRUE (view->isShowing());
        }

        EXPECT_EQ (listener.clicked, c.heardClicks) << c.kind;
        EXPECT_EQ (listener.pressed, std::vector<int> { c.kind }) << c.kind;

        // The listener is declared after the view and is destroyed first, so it has to be taken
        // off the bar before the case ends.
        view->getButtonBar().removeListener (&listener);

        // The callback writes to this case's result by reference, so a dialog that is still open
        // is ended and its answer awaited before that variable goes out of scope.
        if (! c.expected.has_value())
        {
            view->findParentComponentOfClass<juce::DialogWindow>()->exitModalState (0);
            ASSERT_TRUE (runUntil ([&] { return result.has_value(); }));
        }

        // Ending the dialog has to release its share of the view; a count above 1 would mean that
        // something still holds on to it.
        EXPECT_EQ (view.use_count(), 1);
    }
}

// Only OK, bit 1 of the mask, can be the default button. Mask 12 = 4 + 8 has none, so Return does
// nothing there, yet Escape ends the dialog with 0 even though no Cancel button exists.
TEST_F (ButtonBarFixture, ReturnClicksTheDefaultButtonAndNothingWithoutOne)
{
    for (const juce::uint32 mask : { 1u, 5u, 13u, 12u })
    {
        auto view = std::make_shared<ViewWithButtonBar> (makeConfig (mask, true), std::make_unique<DialogContentView> ("Press Return."), nullptr, juce::String());

        std::optional<int> result;
        zq::View::Dialog::showModal (static_cast<juce::Component*> (nullptr), "Return", view, false, nullptr, [&] (int r) { result = r; });
        dorvane::test::dispatchFor (100);
        // Passing false leaves children out, so the view itself must hold the focus; a focused
        // button could otherwise answer Return on its own.
        ASSERT_TRUE (view->hasKeyboardFocus (false));

        const bool hasOk = (mask & 1u) != 0;
        EXPECT_EQ (view->getButtonBar().getDefaultButtonKind(), hasOk ? std::optional<int> (1) : std::nullopt);

        // Return with shift is no Return.
        ASSERT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::returnKey, true));
        dorvane::test::dispatchFor (100);
        EXPECT_FALSE (result.has_value());

        ASSERT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::returnKey));

        if (hasOk)
        {
            ASSERT_TRUE (runUntil ([&] { return result.has_value(); })) << mask;
            EXPECT_EQ (*result, 1);
            continue;
        }

        dorvane::test::dispatchFor (200);
        EXPECT_FALSE (result.has_value()) << mask;
        EXPECT_FALSE (view->getButtonBar().clickDefaultButton());

        // Escape still answers 0.
        ASSERT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::escape));
        ASSERT_TRUE (runUntil ([&] { return result.has_value(); }));
        EXPECT_EQ (*result, 0);
    }

    // This bar has an OK button, but no view around it, and then it has no default button.
    ButtonBar bare (makeConfig (1), nullptr);
    EXPECT_FALSE (bare.getDefaultButtonKind().has_value());
    EXPECT_FALSE (bare.clickDefaultButton());
}

// clickButton() returns false for a kind the bar lacks, for a disabled button and for a button
// whose bar is disabled, because a JUCE component counts as enabled only if its parents are.
TEST_F (ButtonBarFixture, ClickButtonSkipsDisabledButtonsAndClicksOutsideADialogEndNothing)
{
    ButtonBar bar (makeConfig (5, true), nullptr);
    RecordingListener listener;
    bar.addListener (&listener);

    EXPECT_FALSE (bar.clickButton (8));

    bar.findButton (4)->setEnabled (false);
    EXPECT_FALSE (bar.clickButton (4));

    bar.findButton (4)->setEnabled (true);
    bar.setEnabled (false);
    EXPECT_FALSE (bar.clickButton (4));

    bar.setEnabled (true);
    EXPECT_TRUE (bar.clickButton (4));
    // True means that the click was accepted, not that it has been delivered: the listener hears
    // it from the message loop.
    EXPECT_TRUE (runUntil ([&] { return ! listener.clicked.empty(); }));
    EXPECT_EQ (listener.clicked, std::vector<int> { 4 });

    bar.removeListener (&listener);
}

// The view adds a 12-pixel margin around the content, an optional 50-pixel header and the 48-pixel
// bar. For 200 x 100 content that makes 172 high, or 222 with a title. The width is the larger of
// 200 + 24 and the bar's minimum.
TEST_F (ButtonBarFixture, TheViewFitsItsContentAndBarAndPaintsItsAreas)
{
    struct Case
    {
        bool showTitle;
        int headerHeight;
    };

    auto& lf = *lookAndFeel;
    lf.setColour (0x30000000, juce::Colour (0xff102030));
    lf.setColour (0x30000001, juce::Colour (0xff405060));
    lf.getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::outline, juce::Colour (0xffa0b0c0));

    for (const auto& c : { Case { false, 0 }, Case { true, 50 } })
    {
        auto config = makeConfig (13, true);
        config.showTitle = c.showTitle;
        auto content = std::make_unique<HelpfulContent>();
        auto* contentPointer = content.get();
        ViewWithButtonBar view (config, std::move (content), nullptr, "The title");
        // The configuration carries no help id, so the 77 has to come from the content.
        EXPECT_EQ (view.getHelpId(), 77);

        juce::Component host;
        host.setBounds (0, 0, 800, 600);
        host.addToDesktop (0);
        host.setVisible (true);
        host.addAndMakeVisible (view);
        ASSERT_TRUE (view.isInitialised());

        const auto minimumWidth = view.getButtonBar().getMinimumWidth();
        const auto width = std::max (200 + 24, minimumWidth);
        EXPECT_EQ (view.getWidth(), width);
        EXPECT_EQ (view.getHeight(), c.headerHeight + 100 + 24 + 48);
        EXPECT_EQ (view.getHeaderArea(), juce::Rectangle<int> (0, 0, width, c.headerHeight));
        EXPECT_EQ (view.getBarArea(), juce::Rectangle<int> (0, c.headerHeight + 124, width, 48));
        EXPECT_EQ (view.getButtonBar().getBounds(), view.getBarArea());
        EXPECT_EQ (contentPointer->getBounds(), juce::Rectangle<int> (12, c.headerHeight + 12, width - 24, 100));

        auto& label = view.getTitleLabel();
        EXPECT_EQ (label.isShowing(), c.showTitle);

        if (c.showTitle)
        {
            EXPECT_EQ (label.getText(), "The title");
            EXPECT_EQ (label.getStyle(), 6);
            EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 5, width / 2, 40));
        }

        // A longer caption widens the bar and the view follows.
        view.setButtonText (1, "A much longer caption for the OK button than before");
        EXPECT_EQ (view.getWidth(), std::max (224, view.getButtonBar().getMinimumWidth()));
        EXPECT_GT (view.getButtonBar().getMinimumWidth(), minimumWidth);

        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paint (g);
        const auto barTop = view.getBarArea().getY();
        // Lies inside the 12-pixel margin, so the pixels read below belong to the view's own
        // areas.
        const auto x = 3;

        EXPECT_EQ (image.getPixelAt (x, c.headerHeight), juce::Colour (0xff102030));
        // The middle rectangle is (0, header bottom + 1, width, bar top - 2): below a header it
        // reaches into the bar.
        EXPECT_EQ (image.getPixelAt (x, barTop - 1), juce::Colour (c.showTitle ? 0xff405060 : 0xff102030));
        EXPECT_EQ (image.getPixelAt (x, c.headerHeight + 1), juce::Colour (0xff405060));
        EXPECT_EQ (image.getPixelAt (x, barTop - 2), juce::Colour (0xff405060));
        EXPECT_EQ (image.getPixelAt (x, barTop), juce::Colour (0xffa0b0c0));
        EXPECT_EQ (image.getPixelAt (x, barTop + 1), juce::Colour (0xff405060));

        if (c.showTitle)
        {
            EXPECT_EQ (image.getPixelAt (x, 10), juce::Colour (0xff405060));
        }

        host.removeFromDesktop();
    }
}

// The view is always 400 wide and the text 355, with 30 pixels to the left and above and 15 to the
// right and below. Only the height follows the text, which is why both sizes add 45.
TEST_F (ButtonBarFixture, TheMessageTextIsAWordWrappedReadOnlyViewSizedToIt)
{
    for (const auto& text : { juce::String ("Short."),
                              juce::String ("A message long enough to wrap over several lines of the message box, because it says "
                                            "a lot more than a single line of 355 pixels can hold at this size of font.") })
    {
        DialogContentView view (text);
        auto& editor = view.getEditor();

        EXPECT_EQ (editor.getText(), text);
        EXPECT_TRUE (editor.isMultiLine());
        EXPECT_TRUE (editor.isReadOnly());
        EXPECT_FALSE (editor.areScrollbarsShown());
        EXPECT_EQ (editor.getFont().getHeight(), 12.0f);
        EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);

        EXPECT_EQ (view.getWidth(), 400);
        EXPECT_EQ (editor.getWidth(), 355);
        EXPECT_EQ (editor.getHeight(), editor.getTextHeight());
        EXPECT_EQ (view.getHeight(), editor.getTextHeight() + 45);

        view.resized();
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 30, 355, editor.getTextHeight()));
    }

    DialogContentView shortView ("Short.");
    DialogContentView longView (juce::String::repeatedString ("word ", 200));
    EXPECT_GT (longView.getHeight(), shortView.getHeight() * 3);
}

TEST_F (ButtonBarFixture, TheProgramsMessageBoxesShowTheirButtonsAndAnswer)
{
    // As the program builds them: masks 1, 5 and 13, no automatic Cancel, captions and results set.
    struct Case
    {
        juce::uint32 mask;
        std::vector<std::pair<int, juce::String>> captions;
        int clickKind;
    };

    const std::vector<Case> cases {
        { 1, { { 1, "Got it" } }, 1 },
        { 5, { { 1, "Update" }, { 4, "Later" } }, 4 },
        { 13, { { 1, "Update Now" }, { 4, "Remind Me" }, { 8, "Skip" } }, 8 },
    };

    for (const auto& c : cases)
    {
        auto view = std::make_shared<ViewWithButtonBar> (makeConfig (c.mask, true),
                                                         std::make_unique<DialogContentView> ("A newer build is required to continue."),
                                                         nullptr,
                                                         juce::String());

        for (const auto& [kind, caption] : c.captions)
        {
            view->setButtonText (kind, caption);

            // OK keeps -1 and answers with its kind, 1, by way of the ordinary click. The custom
            // buttons preset their own kind, so they give the same number by the other path.
            if (kind != 1)
                view->setModalResult (kind, kind);
        }

        std::optional<int> result;
        zq::View::Dialog::showModal (static_cast<juce::Component*> (nullptr), "Update Required", view, false, nullptr, [&] (int r) { result = r; });
        dorvane::test::dispatchFor (100);

        // The bar's buttons left to right are the reverse of their kinds, OK at the right edge.
        auto& bar = view->getButtonBar();
        EXPECT_EQ (bar.getButtons().size(), c.captions.size());
        EXPECT_EQ (bar.findButton (1)->getRight(), bar.getWidth() - 12);

        for (const auto& [kind, caption] : c.captions)
            EXPECT_EQ (bar.findButton (kind)->getButtonText(), caption);

        auto* dialog = view->findParentComponentOfClass<zq::View::Dialog>();
        ASSERT_NE (dialog, nullptr);
        // The dialog is 2 pixels larger than the view in both directions, so its size follows the
        // view and not the other way round.
        EXPECT_EQ (dialog->getWidth(), view->getWidth() + 2);
        EXPECT_EQ (dialog->getHeight(), view->getHeight() + 2);

        auto* button = bar.findButton (c.clickKind);
        ASSERT_TRUE (dorvane::test::movePointerTo (button->getScreenBounds().getCentre()));
        ASSERT_TRUE (dorvane::test::clickPointer());
        ASSERT_TRUE (runUntil ([&] { return result.has_value(); }));
        EXPECT_EQ (*result, c.clickKind);
    }
}
} // namespace buttonbartests
