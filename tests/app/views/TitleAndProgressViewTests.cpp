/*
 * Checks the title strip and the progress panel inside a live main window. The layout tests resize
 * a view, or have the main component lay itself out again, and compare the children with exact
 * rectangles. The drawing tests read pixels from a snapshot of the main component. The click tests
 * count events through a listener, which comes off the button before the counter goes out of
 * scope. The panel starts hidden, so a test that needs it shows it by hand or sends a progress
 * report through the main component.
 */
#include "ViewsFixture.h"

#include <app/views/ProgressView.h>
#include <app/views/TitleView.h>
#include <tests/support/ImageChecks.h>

// The title strip and the progress panel in the main window: their layout, texts and drawing,
// and their buttons pressed with the real pointer.

using dorvane::test::MainWindowFixture;
using ClientId = DorvaneApplication::ClientId;
using Channel = zq::Features::UpdateManager::Channel;

namespace
{
/** Records the clicks a button reports. */
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

// Must match the font of the title button. The test derives the button's expected width from it,
// because text widths differ with the fonts of the platform and a fixed number would not hold
// everywhere.
juce::Font measuringFont()
{
    juce::Font font (12.0f);
    font.setTypefaceStyle ("Medium");
    return font;
}
} // namespace

TEST_F (MainWindowFixture, TheTitleCentresTheLogoAndTheButtonWithTheNameAndVersion)
{
    auto& title = *main->getTitleView();
    auto& button = title.getTitleButton();

    EXPECT_EQ (button.getButtonText(), "Dorvane 1.2.0.024");
    EXPECT_EQ (button.getTooltip(), "Check for Updates");
    EXPECT_NE (button.getImage (zq::View::Components::Button::offImageIndex), nullptr) << "the refresh icon";
    // An ARGB of 0 has no alpha, so neither the off nor the on state paints a face over the strip.
    EXPECT_EQ (button.findColour (zq::View::Components::Button::faceColourId).getARGB(), 0u);
    EXPECT_EQ (button.findColour (zq::View::Components::Button::onFaceColourId).getARGB(), 0u);
    ASSERT_NE (title.getLogo().getDrawable(), nullptr) << "the title logo";

    // The text gets 8 pixels more, the fraction is cut off, and 32 are added. A text 100.6 wide
    // gives 108 + 32 = 140.
    const auto expectedWidth = static_cast<int> (measuringFont().getStringWidthFloat ("Dorvane 1.2.0.024") + 8.0f) + 32;

    struct Case
    {
        int width;
        int height;
        juce::Rectangle<int> logo;
        int buttonY;
    };

    // The logo's x is (width - 114) / 2 in whole numbers, so 780 and 781 both give 333. At height
    // 56 the logo ends at y 24, where the button starts. At height 40 the logo keeps its y of 8
    // while the button moves up to 16, so the two overlap by 8 rows.
    const Case cases[] {
        { 780, 56, { 333, 8, 114, 16 }, 24 },
        { 1000, 56, { 443, 8, 114, 16 }, 24 },
        { 781, 40, { 333, 8, 114, 16 }, 16 },
        // Narrower than the button: the button's x is negative and it is clipped on both sides.
        { 60, 56, { -27, 8, 114, 16 }, 24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        title.setSize (c.width, c.height);
        EXPECT_EQ (title.getLogo().getBounds(), c.logo);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> ((c.width - expectedWidth) / 2, c.buttonY, expectedWidth, 24));
        EXPECT_EQ (button.getPadding(), std::optional<float> (2.0f));
    }

    // The size of the last case, 60 wide, still stands here. Laying out the main component again
    // gives the strip its real width, with the centre at 780 / 2 = 390. The tolerance covers a
    // button of odd width.
    EXPECT_LT (button.getX(), 0);
    main->resized();
    EXPECT_NEAR (button.getBounds().getCentreX(), 390, 1);

    // Logo and button are drawn over the main component's background.
    const auto shot = snapshot();
    // The logo's bounds are relative to the title view, so the title's position is added to get
    // the coordinates of the snapshot.
    EXPECT_GT (dorvane::test::maximumAlpha (shot.getClippedImage (title.getLogo().getBoundsInParent() + title.getPosition())), 0);
    keepSnapshot ("title");
}

TEST_F (MainWindowFixture, RestingOnTheTitleButtonShowsItsTooltipInTheWindow)
{
    auto& button = main->getTitleView()->getTitleButton();
    auto& tooltip = main->getTooltipWindow();

    // Two different points over the button guarantee a real movement, even if the pointer already
    // rested on its centre.
    ASSERT_TRUE (dorvane::test::movePointerTo (button.getScreenBounds().getCentre() + juce::Point<int> (3, 0)));
    ASSERT_TRUE (dorvane::test::movePointerTo (button.getScreenBounds().getCentre()));
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return tooltip.isVisible(); }, 5000));

    // A child of the main component, inside the window, with the button's text.
    EXPECT_EQ (tooltip.getParentComponent(), main);
    EXPECT_TRUE (main->getLocalBounds().contains (tooltip.getBounds()));
    EXPECT_EQ (tooltip.getTipFor (button), "Check for Updates");
    keepSnapshot ("title-tooltip");

    ASSERT_TRUE (dorvane::test::movePointerTo (main->localPointToGlobal (juce::Point<int> (400, 300))));
    EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return ! tooltip.isVisible(); }, 5000));
}

TEST_F (MainWindowFixture, TheTitleButtonEmptiesTheModelAndAsksForAForcedCheck)
{
    // A fresh model might hold no installed product, so one is planted first. Only then does
    // NotInstalled after the click show that the click emptied the model.
    app.buildModel.setStatus (ClientId::Orvix, VersionStatus::Installed);

    ClickCounter counter;
    auto& button = main->getTitleView()->getTitleButton();
    button.addListener (&counter);
    clickOn (button);
    // The button outlives the local counter and keeps a plain pointer to it.
    button.removeListener (&counter);

    EXPECT_EQ (counter.clicks, 1);
    EXPECT_EQ (app.buildModel.getStatus (ClientId::Orvix), VersionStatus::NotInstalled);
}

TEST_F (MainWindowFixture, TheProgressPanelLaysOutItsRowsFromTheTop)
{
    auto& panel = *main->getProgressView();
    EXPECT_FALSE (panel.isVisible()) << "hidden at start";
    EXPECT_EQ (panel.getHeadingLabel().getText(), "Progress");
    EXPECT_EQ (panel.getHeadingLabel().getJustificationType().getFlags(), juce::Justification::left);
    EXPECT_EQ (panel.getProductLabel().getJustificationType().getFlags(), juce::Justification::left);
    EXPECT_EQ (panel.getPercentLabel().getJustificationType().getFlags(), juce::Justification::right);
    // Compared with a newly made label rather than a fixed flag: the file label keeps the default
    // justification.
    EXPECT_EQ (panel.getFileLabel().getJustificationType().getFlags(), juce::Label().getJustificationType().getFlags());
    // JUCE stores a component's alpha in 8 bits, so 0.45 comes back as 115 / 255, about 0.451.
    EXPECT_NEAR (panel.getFileLabel().getAlpha(), 0.45f, 0.005f);
    EXPECT_NEAR (panel.getPercentLabel().getAlpha(), 0.45f, 0.005f);
    EXPECT_NE (panel.getCancelButton().getImage (zq::View::Components::Button::offImageIndex), nullptr) << "the cancel icon";

    // As the main component shows it: 780 x 114, the lowest 10 pixels left free.
    panel.setVisible (true);
    main->resized();
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 536, 780, 114));

    // Both sides keep a margin of 12, which leaves 780 - 24 = 756. The cancel button takes the
    // right 24 of the second row and the product label the other 732. The bar sits 5 pixels
    // further in on each side, and the last row is halved into 378 and 378.
    EXPECT_EQ (panel.getHeadingLabel().getBounds(), juce::Rectangle<int> (12, 16, 756, 16));
    EXPECT_EQ (panel.getCancelButton().getBounds(), juce::Rectangle<int> (744, 44, 24, 24));
    EXPECT_EQ (panel.getProductLabel().getBounds(), juce::Rectangle<int> (12, 44, 732, 24));
    EXPECT_EQ (panel.getBarBounds(), juce::Rectangle<float> (17.0f, 73.5f, 746.0f, 1.0f));
    EXPECT_EQ (panel.getFileLabel().getBounds(), juce::Rectangle<int> (12, 80, 378, 24));
    EXPECT_EQ (panel.getPercentLabel().getBounds(), juce::Rectangle<int> (390, 80, 378, 24));

    // Too small for every row: the later rows get what is left.
    panel.setSize (20, 50);
    // The margins need 24 of the 20 pixels, so widths stop at 0 instead of going negative. The
    // second row starts at 44 and gets the 6 pixels left of 50.
    EXPECT_EQ (panel.getHeadingLabel().getBounds(), juce::Rectangle<int> (12, 16, 0, 16));
    EXPECT_EQ (panel.getCancelButton().getBounds(), juce::Rectangle<int> (12, 44, 0, 6));
    EXPECT_EQ (panel.getFileLabel().getHeight(), 0);
}

TEST_F (MainWindowFixture, TheProgressPanelShowsTheBuildTheFileAndThePercentage)
{
    auto& panel = *main->getProgressView();
    panel.setVisible (true);
    main->resized();

    struct Case
    {
        const char* address;
        float fraction;
        const char* file;
        const char* percent;
        int barPixels;
    };

    // The name is what follows the last slash once the query is gone. The third address has a
    // slash in its query, so searching before cutting would give "2". Escapes such as %20 stay as
    // they are, and an address ending in a slash leaves the name empty. The bar is 746 times the
    // fraction, so 0.25 gives 186.5.
    const Case cases[] {
        { "http://127.0.0.1:9/files/orvix/setup.exe", 0.5f, "Downloading setup.exe", "50%", 373 },
        { "setup.exe", 0.004f, "Downloading setup.exe", "0%", 2 },
        { "http://127.0.0.1:9/a/b/Lumo%20Setup.exe?signature=1/2", 1.0f, "Downloading Lumo%20Setup.exe", "100%", 746 },
        { "http://127.0.0.1:9/files/", 0.25f, "Downloading ", "25%", 186 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        auto build = makeBuild (ClientId::Lumo, Channel::Production, "3.0.1.100", c.address);
        build.displayVersion = "3.0.1";
        panel.setProgress (build, c.fraction);

        EXPECT_EQ (panel.getProductLabel().getText(), "Brindlex Lumo 3.0.1");
        EXPECT_EQ (panel.getFileLabel().getText(), c.file);
        EXPECT_EQ (panel.getPercentLabel().getText(), c.percent);
        EXPECT_FLOAT_EQ (panel.getFraction(), c.fraction);

        // The part done in white over a faint track, 1 pixel high about y 74 (half on each of
        // the rows 73 and 74).
        const auto shot = snapshot();
        const auto row = panel.getY() + 73;
        // White at half coverage over the 0x24 background gives a red of about 0x91, well above
        // the limit of 0x60, while the faint track stays below it.
        const auto done = dorvane::test::countPixels (shot, { 17, row, 746, 1 }, [] (juce::Colour pixel) { return pixel.getRed() > 0x60; });
        EXPECT_NEAR (done, c.barPixels, 1);
        EXPECT_NEAR (shot.getPixelAt (17, row + 1).getRed(), shot.getPixelAt (17, row).getRed(), 2);
        EXPECT_NE (shot.getPixelAt (17 + 745, row).getARGB(), 0xff242424u) << "the track runs to the end";
        EXPECT_EQ (shot.getPixelAt (17 + 745, row + 2).getARGB(), 0xff242424u) << "one pixel high";

        if (c.fraction == 0.5f)
            keepSnapshot ("progress-panel");
    }

    // The same fraction again sets the texts but does not format the percentage again.
    panel.getPercentLabel().setText ("kept", juce::dontSendNotification);
    // The last case of the loop left the fraction at 0.25, which is why this call counts as
    // unchanged.
    panel.setProgress (makeBuild (ClientId::Orvix, Channel::Production, "2.0", "http://127.0.0.1:9/o.exe"), 0.25f);
    EXPECT_EQ (panel.getPercentLabel().getText(), "kept");
    EXPECT_EQ (panel.getProductLabel().getText(), "Brindlex Orvix 2.0");
    EXPECT_EQ (panel.getFileLabel().getText(), "Downloading o.exe");

    // Nothing is drawn for a fraction of 0.
    panel.setProgress (makeBuild (ClientId::Orvix, Channel::Production, "2.0"), 0.0f);
    // The point lies in the middle of the bar, so the plain background there means that the track
    // is left out as well.
    EXPECT_EQ (snapshot().getPixelAt (400, panel.getY() + 73).getARGB(), 0xff242424u);
}

TEST_F (MainWindowFixture, TheCancelButtonTakesARealClick)
{
    auto& panel = *main->getProgressView();
    const auto build = makeBuild (ClientId::Orvix, Channel::Production, "2.1.0");
    main->onModelUpdated (ClientId::Orvix, { build });
    // This report, not the test, makes the panel visible. A real click needs the button on the
    // screen.
    main->updateDownloadProgress (build, 1, 0.3f, false);
    ASSERT_TRUE (panel.isShowing());

    ClickCounter counter;
    panel.getCancelButton().addListener (&counter);
    clickOn (panel.getCancelButton());
    panel.getCancelButton().removeListener (&counter);
    EXPECT_EQ (counter.clicks, 1);

    // The shell reports the cancelled download as failed, which hides the panel.
    main->updateDownloadProgress (build, 2, 0.0f, true);
    EXPECT_FALSE (panel.isVisible());
}
