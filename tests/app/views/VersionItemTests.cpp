/*
 * Builds a real build row on a real window and checks what it shows: layout, texts, colours,
 * button states and installer handling. A check usually writes the world first (installed-version
 * file, model, installer on disk), then builds the row from a build record, and then reads its
 * children, its pixels or its status. Pointer checks move the real mouse and run the message loop
 * until the row has reacted, so they need a display. Download checks call the row's report methods
 * directly, so no transfer takes place.
 */
#include "ViewsTestSupport.h"

#include <tests/support/ImageChecks.h>

namespace
{
using namespace dorvane::test;

/** One row alone in a window, 700 pixels wide, as the list lays it out. */
struct VersionItemFixture : ViewsFixture
{
    // Replaces the row and its window with new ones, so a reference returned by an earlier call
    // dangles after the next one. Prepare the installed version, the model and the installer file
    // before calling this, so that the new row can find them.
    VersionItem& showRow (const BuildInfo& build, int width = 700)
    {
        // The old window goes first, so that no window is on the desktop while the row inside it
        // is exchanged.
        window.reset();
        row = std::make_unique<VersionItem> (build);
        holder.setSize (width, 48);
        // The window's constructor stretches the holder to the window's full 200 pixels, so the
        // height of 48 given above does not last. An expanded row of 116 pixels therefore still
        // fits inside the holder.
        window = std::make_unique<TestWindow> (holder, juce::Rectangle<int> (100, 100, width, 200));
        holder.addAndMakeVisible (*row);
        row->setBounds (0, 0, width, row->getPreferredHeight());
        dispatchFor (50);
        return *row;
    }

    /** The row as the screen shows it, over the window's background. */
    juce::Image snapshotRow() { return window->createComponentSnapshot (row->getBounds(), true, 1.0f); }

    // Takes down the window before the row it shows. Both go before the base fixture's destructor
    // runs, so the application and the look-and-feel still exist while the views are destroyed.
    ~VersionItemFixture() override
    {
        window.reset();
        row.reset();
    }

    // Parent of the row, owned by the fixture and not by the window. It is declared first so that
    // it is destroyed after the row and the window.
    juce::Component holder;
    std::unique_ptr<VersionItem> row;
    std::unique_ptr<TestWindow> window;
};

// Counts exact matches, so pixels blended at an antialiased edge are left out and the expected
// counts must allow for that. The call is qualified because an unqualified one would find this
// overload in the nearer scope and not the one that takes a predicate.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return dorvane::test::countPixels (image, area, [colour] (juce::Colour c) { return c == colour; });
}

// The numbers follow from both ends of the row. From the right: 8 pixels of margin, the kebab at
// 668 to 692, a gap of 4, the icon at 651 to 664, a gap of 4, the button at 527 to 647. The labels
// share the 451 pixels from 76 to 527 as 225 and 226, so the odd pixel goes to the version.
TEST_F (VersionItemFixture, ACollapsedRowOf700PixelsPlacesItsChildren)
{
    auto& item = showRow (makeBuild (ClientId::Orvix, Channel::Production, "2024.02.1"));

    EXPECT_EQ (item.getPreferredHeight(), 48);
    EXPECT_EQ (item.getKebabButton().getBounds(), juce::Rectangle<int> (668, 12, 24, 24));
    EXPECT_EQ (item.getStatusIcon().getBounds(), juce::Rectangle<int> (651, 12, 13, 24));
    EXPECT_EQ (item.getMainButton().getBounds(), juce::Rectangle<int> (527, 12, 120, 24));
    EXPECT_EQ (item.getExpandButton().getBounds(), juce::Rectangle<int> (8, 12, 24, 24));
    EXPECT_EQ (item.getProductIcon().getBounds(), juce::Rectangle<int> (36, 10, 40, 28));
    EXPECT_EQ (item.getNameLabel().getBounds(), juce::Rectangle<int> (76, 8, 225, 32));
    EXPECT_EQ (item.getVersionLabel().getBounds(), juce::Rectangle<int> (301, 8, 226, 32));
    EXPECT_FALSE (item.getDetailsVersionLabel().isVisible());
    EXPECT_FALSE (item.getNotesLabel().isVisible());
    EXPECT_FALSE (item.getReleaseNotesButton().isVisible());
}

// The expected height of 116 is the header band of 48, a gap of 8, the details line of 24, a gap
// of 8, one line of notes at 20 and 8 below it.
TEST_F (VersionItemFixture, AnExpandedRowShowsItsDetailsBelowASeparator)
{
    auto& item = showRow (makeBuild (ClientId::Orvix, Channel::Production, "2024.02.1", 1, {}, "One short line."));
    // Reads the height straight after expanding, before the row gets new bounds, because the list
    // needs the right height in order to lay the row out.
    const auto firstHeight = [&] { item.setExpanded (true); return item.getPreferredHeight(); }();
    EXPECT_EQ (firstHeight, 116) << "the first expansion measures the expanded layout";

    // The chevron expands for real and the list would give the row its preferred height.
    item.setExpanded (false);
    click (item.getExpandButton());
    ASSERT_TRUE (item.isExpanded());
    // Plays the list's part: the row reports its new height but keeps its old bounds until its
    // parent changes them.
    item.setBounds (0, 0, 700, item.getPreferredHeight());
    window->setSize (700, 200);
    dispatchFor (50);

    EXPECT_EQ (item.getPreferredHeight(), firstHeight);
    EXPECT_EQ (item.getDetailsVersionLabel().getBounds(), juce::Rectangle<int> (8, 56, 519, 24));
    EXPECT_EQ (item.getReleaseNotesButton().getBounds(), juce::Rectangle<int> (527, 56, 120, 24));
    EXPECT_EQ (item.getNotesLabel().getBounds(), juce::Rectangle<int> (8, 88, 527, 20));
    EXPECT_TRUE (item.getReleaseNotesButton().isVisible());
    EXPECT_TRUE (item.getNotesLabel().isVisible());
    EXPECT_EQ (item.getNotesLabel().getText(), "One short line.");

    const auto image = snapshotRow();
    // The header band covers y 0 to 47, so the separator is its last pixel line and the line above
    // must not have its colour.
    EXPECT_EQ (image.getPixelAt (350, 47), juce::Colour (0xff474747)) << "the separator under the header band";
    EXPECT_NE (image.getPixelAt (350, 46), juce::Colour (0xff474747));

    click (item.getExpandButton());
    EXPECT_FALSE (item.isExpanded());
    EXPECT_EQ (item.getPreferredHeight(), 48);
}

// Fills two lines as tightly as possible, so that a wrong line width would change the number of
// lines and with it the row's height.
TEST_F (VersionItemFixture, TheNotesTakeAsManyLinesAsTheLinkLeavesRoomFor)
{
    // At 665 pixels the link starts at x 492: 500 pixels per line.
    juce::String notes;
    const juce::Font font (12.0f, juce::Font::plain);

    // Stops just before one more word would pass 1000 pixels, which is two lines of 500. The width
    // is rounded up before it is compared.
    while (std::ceil (font.getStringWidthFloat (notes + "word ")) <= 1000.0f)
        notes << "word ";

    // Guards the premise: notes of 500 pixels or less would fit on one line and prove nothing
    // about wrapping.
    ASSERT_GT (std::ceil (font.getStringWidthFloat (notes)), 500.0f);

    auto& item = showRow (makeBuild (ClientId::Lumo, Channel::Production, "11.0", 1, {}, notes), 665);
    item.setExpanded (true);
    item.setBounds (0, 0, 665, item.getPreferredHeight());
    EXPECT_EQ (item.getReleaseNotesButton().getX(), 492);
    // 12 pixels more than the 116 of a row with a single line of notes, for the one extra line.
    EXPECT_EQ (item.getPreferredHeight(), 128);
}

TEST_F (VersionItemFixture, StatusTextsAndButtonFollowTheInstalledVersion)
{
    struct Case
    {
        // An empty string means that nothing is installed.
        const char* installed;
        Channel channel;
        const char* version;
        VersionStatus status;
        const char* tooltip;
        bool buttonVisible;
        bool statusIconShown;
        const char* name;
        const char* mark; // empty: hidden
    };

    const Case cases[] {
        { "2024.02.1", Channel::Production, "2024.02.1", VersionStatus::Installed, "Currently Installed Version", false, false, "Orvix", "Installed" },
        { "2.1.0.0", Channel::Production, "2.1", VersionStatus::InstalledNewer, "", true, false, "Orvix 2.1.0.0", "" },
        { "1.9.9.9", Channel::Production, "2.0", VersionStatus::UpdateAvailable, "Update Available", true, true, "Orvix 1.9.9.9", "" },
        { "1.9.9.9", Channel::EarlyAccess, "2.0", VersionStatus::UpdateAvailable, "Update Available", true, false, "Orvix (Early Access)", "" },
        { "2.1.0.0", Channel::Beta, "2.1", VersionStatus::InstalledNewer, "", true, true, "Orvix (Beta)", "" },
        { "", Channel::Production, "2.0", VersionStatus::NotInstalled, "Not Installed", true, false, "Orvix", "" },
        { "2.0", Channel::Rollback, "1.5", VersionStatus::InstalledNewer, "Install an earlier version", true, true, "Orvix", "" },
        { "1.5", Channel::Rollback, "1.5", VersionStatus::Installed, "Install an earlier version", false, true, "Orvix 1.5", "Installed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.installed) + " / " + c.version + " / channel " + juce::String (static_cast<int> (c.channel)));
        setInstalledVersion (ClientId::Orvix, c.installed);
        auto& item = showRow (makeBuild (ClientId::Orvix, c.channel, c.version, 5000000));

        EXPECT_EQ (item.getStatus(), c.status);
        EXPECT_EQ (item.getTooltip(), c.tooltip);
        EXPECT_EQ (item.getMainButton().isVisible(), c.buttonVisible);
        EXPECT_EQ (item.getStatusIcon().isVisible(), c.statusIconShown);
        EXPECT_EQ (item.getNameLabel().getText(), c.name);
        EXPECT_EQ (item.getInstalledLabel().isVisible(), juce::String (c.mark).isNotEmpty());

        if (juce::String (c.mark).isNotEmpty())
        {
            EXPECT_EQ (item.getInstalledLabel().getText(), c.mark);
            EXPECT_EQ (item.getInstalledLabel().findColour (juce::Label::textColourId), juce::Colour (0xff35e081));
            EXPECT_EQ (item.getInstalledLabel().getJustificationType(), juce::Justification::topLeft);
            // The name keeps its place and width but gives up half of its 32 pixels of height,
            // which leaves room for the mark.
            EXPECT_EQ (item.getNameLabel().getBounds(), juce::Rectangle<int> (76, 8, 225, 16));
        }

        if (c.buttonVisible)
        {
            EXPECT_EQ (item.getButtonStatus(), VersionItem::ButtonStatus::DownloadAndInstall);
            // 5000000 bytes are about 4.77 MB of 1048576 bytes each, and the fraction is cut off,
            // not rounded.
            EXPECT_EQ (item.getMainButton().getButtonText(), "4 MB");
            EXPECT_EQ (item.getMainButton().getTooltip(), "Download And Install");
        }
    }
}

TEST_F (VersionItemFixture, TheVersionTextTheSizeAndTheReleaseDate)
{
    const auto latest = makeBuild (ClientId::Orvix, Channel::Production, "2024.02.1");
    // The row compares its version with the builds in the model, so this comes first. The row for
    // 2024.02.1 is then marked as stable, and the ones for 2024.01.1 further down are not.
    fileInModel ({ latest });

    auto stable = latest;
    // JUCE counts months from 0, so month 2 is March, as the tooltip below says. Noon keeps the
    // date well away from a change of day.
    stable.releaseDate = juce::Time (2024, 2, 5, 12, 0).toMilliseconds();
    auto& item = showRow (stable);
    EXPECT_EQ (item.getVersionLabel().getText(), "2024.02.1 (Stable)");
    EXPECT_EQ (item.getVersionLabel().getTooltip(), "Released 5 Mar 2024");

    struct Case
    {
        juce::int64 size;
        const char* text;
    };

    // 536870912 is exactly 512 times 1048576. A size of zero or below counts as unknown and gives
    // an empty text, not "0 MB".
    for (const auto& c : { Case { 536870912, "512 MB" }, Case { 5000000, "4 MB" }, Case { 0, "" }, Case { -1, "" } })
    {
        auto& sized = showRow (makeBuild (ClientId::Orvix, Channel::Production, "2024.01.1", c.size));
        EXPECT_EQ (sized.getActionButtonText(), c.text) << c.size;
        EXPECT_EQ (sized.getVersionLabel().getText(), "2024.01.1");
        // makeBuild sets no release date, and a row without one has no tooltip here.
        EXPECT_EQ (sized.getVersionLabel().getTooltip(), "");
    }
}

// The name is the last part of the address's path with its escapes decoded, so %20 becomes a space
// and the query is dropped. A name that decodes to one with slashes, starts with a dot or is empty
// gives an empty File.
TEST_F (VersionItemFixture, InstallerFilesAreNamedByTheDownloadFileNameAndOnlyRegularFilesCount)
{
    const auto folder = environment.getRoot().getChildFile ("Downloads/Brindlex");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        const char* address;
        const char* name; // empty: refused
    };

    const Case cases[] {
        { "https://downloads.example/orvix/Orvix%20Setup%202024.exe", "Orvix Setup 2024.exe" },
        { "https://downloads.example/a/b/c/lumo.bin?token=1", "lumo.bin" },
        { "https://downloads.example/x/..%2F..%2Fescape.sh", "" },
        { "https://downloads.example/x/.hidden", "" },
        { "https://downloads.example/", "" },
    };

    for (const auto& c : cases)
    {
        const auto file = VersionItem::getInstallerFileFor (folder, juce::URL (c.address));

        if (juce::String (c.name).isEmpty())
            EXPECT_EQ (file, juce::File()) << c.address;
        else
            EXPECT_EQ (file, folder.getChildFile (c.name)) << c.address;
    }

    EXPECT_EQ (VersionItem::getInstallerFileFor (juce::File(), juce::URL ("https://downloads.example/a.exe")), juce::File()) << "no folder";

    // A folder, a missing file and no file are no installer; a regular file is.
    const auto installer = folder.getChildFile ("Setup.exe");
    EXPECT_FALSE (VersionItem::isInstallerPresent (installer));
    ASSERT_TRUE (installer.createDirectory());
    EXPECT_FALSE (VersionItem::isInstallerPresent (installer));
    // The folder has to go before a regular file can take the same name.
    ASSERT_TRUE (installer.deleteRecursively());
    ASSERT_TRUE (installer.replaceWithText ("installer"));
    EXPECT_TRUE (VersionItem::isInstallerPresent (installer));
    EXPECT_FALSE (VersionItem::isInstallerPresent (juce::File()));
}

TEST_F (VersionItemFixture, AnInstallerInTheDownloadFolderMakesTheButtonRunIt)
{
    const auto folder = DorvaneApplication::getDownloadsFolder();

    if (folder == juce::File())
        GTEST_SKIP() << "the application gives no download folder in this build";

    ASSERT_TRUE (folder.createDirectory());
    auto production = makeBuild (ClientId::Orvix, Channel::Production, "2024.02.1", 1, "https://downloads.example/o/OrvixSetup.exe");
    // Has the same name as the last part of the address above, which is how the row finds it.
    const auto installer = folder.getChildFile ("OrvixSetup.exe");

    // A folder of that name is no installer.
    ASSERT_TRUE (installer.createDirectory());
    EXPECT_EQ (showRow (production).getButtonStatus(), VersionItem::ButtonStatus::DownloadAndInstall);
    ASSERT_TRUE (installer.deleteRecursively());

    ASSERT_TRUE (installer.replaceWithText ("installer"));
    auto& item = showRow (production);
    EXPECT_EQ (item.getButtonStatus(), VersionItem::ButtonStatus::RunInstaller);
    EXPECT_EQ (item.getMainButton().getButtonText(), "Update");
    EXPECT_EQ (item.getMainButton().getTooltip(), "Run Installer");
    EXPECT_EQ (item.getInstallerFile(), installer);

    // "Show Installer Location" opens the installer's folder.
    {
        // Has to exist before the reveal call, because its constructor puts the recording script
        // first on PATH. The expected argument is the folder, not the installer itself.
        FakeXdgOpen xdgOpen;
        item.revealInstaller();
        EXPECT_EQ (xdgOpen.waitForCalls(), juce::StringArray ({ folder.getFullPathName() }));
    }

    // Shares the address and therefore the installer file with the production build, yet its
    // button says "Install" where the other says "Update".
    auto early = makeBuild (ClientId::Orvix, Channel::EarlyAccess, "2024.03.0.1", 1, "https://downloads.example/o/OrvixSetup.exe");
    EXPECT_EQ (showRow (early).getMainButton().getButtonText(), "Install");

    // Once the download has left its installer, the button offers it without the cancel image.
    auto& downloaded = showRow (production);
    downloaded.onDownloadStarted (production.uuid);
    EXPECT_TRUE (downloaded.getMainButton().showImage) << "the cancel image";
    // No progress was reported since the start, so the refresh does not keep the row downloading
    // and goes by the installer found on disk.
    downloaded.refresh();
    EXPECT_EQ (downloaded.getButtonStatus(), VersionItem::ButtonStatus::RunInstaller);
    EXPECT_EQ (downloaded.getMainButton().getButtonText(), "Update");
    EXPECT_FALSE (downloaded.getMainButton().showImage) << "no cancel image on a button that installs";

    // A failed download removes the partial installer and shows the size again.
    auto& downloading = showRow (production);
    downloading.onDownloadStarted (production.uuid);
    // The flag true means that the download failed. The installer written earlier stands in for
    // the partial file that the row has to delete.
    downloading.onDownloadCompleted (production.uuid, true);
    EXPECT_FALSE (installer.exists());
    EXPECT_EQ (downloading.getButtonStatus(), VersionItem::ButtonStatus::DownloadAndInstall);
}

TEST_F (VersionItemFixture, AnAddOnWithACatalogKeyStandsForThatProduct)
{
    setInstalledVersion (ClientId::Instruments, "3.0");
    // The build is filed under Orvix, but its key names a catalog product, so the row takes on
    // that product's id. Installed version, status and name then come from Instruments: 3.0
    // against 3.1.0 is an available update.
    auto& item = showRow (makeAddOn (ClientId::Orvix, "instruments", "3.1.0"));

    EXPECT_EQ (item.getBuild().productClientId, ClientId::Instruments);
    EXPECT_EQ (item.getInstalledVersion(), "3.0");
    EXPECT_EQ (item.getStatus(), VersionStatus::UpdateAvailable);
    EXPECT_EQ (item.getNameLabel().getText(), DorvaneApplication::getProductName (ClientId::Instruments, true) + " 3.0");
    EXPECT_TRUE (item.getProductIconTint().isTransparent()) << "its own logo, untinted";

    item.setExpanded (true);
    EXPECT_TRUE (item.getNotesLabel().isVisible());
    EXPECT_FALSE (item.getReleaseNotesButton().isVisible()) << "add-ons have no release-notes link";

    // An add-on without a logo of its own gets the generic image, tinted orange.
    EXPECT_EQ (showRow (makeAddOn (ClientId::Orvix, "palettor", "1.0")).getProductIconTint(), juce::Colour (0xffff8626));
}

TEST_F (VersionItemFixture, ProductIconsTakeTheProductsTintAndOlderBuildsAreFaint)
{
    struct Case
    {
        ClientId product;
        Channel channel;
        const char* version;
        juce::Colour tint;
    };

    setInstalledVersion (ClientId::Lumo, "10.5");
    setInstalledVersion (ClientId::Orvix, "2024.01.1");

    // With Lumo 10.5 installed, the rollback to 10.2 is older and gets white at 40 percent, while
    // 10.5 itself keeps the full tint. The empty colour stands for a logo drawn untinted, for
    // which the pixel check is skipped.
    const Case cases[] {
        { ClientId::Orvix, Channel::Production, "2024.02.1", juce::Colour (0xffff8626) },
        { ClientId::Lumo, Channel::Production, "11.0", juce::Colour (0xff5aabf8) },
        { ClientId::Lumo, Channel::Rollback, "10.2", juce::Colours::white.withAlpha (0.4f) },
        { ClientId::Lumo, Channel::Rollback, "10.5", juce::Colour (0xff5aabf8) },
        { ClientId::Qlb, Channel::Production, "5.0", juce::Colour() },
    };

    for (const auto& c : cases)
    {
        auto& item = showRow (makeBuild (c.product, c.channel, c.version));
        EXPECT_EQ (item.getProductIconTint(), c.tint) << c.version;
        ASSERT_NE (item.getProductIcon().getDrawable(), nullptr);

        // The icon is drawn in that tint.
        if (! c.tint.isTransparent())
        {
            // Draws the icon by itself and not over the row, so a translucent tint is not mixed
            // with the background and can be compared exactly.
            const auto image = item.getProductIcon().createComponentSnapshot (item.getProductIcon().getLocalBounds(), true, 1.0f);
            EXPECT_GT (countPixels (image, image.getBounds(), c.tint), 20) << c.version;
        }
    }
}

TEST_F (VersionItemFixture, EarlyAccessAndBetaRowsCarryARibbonAcrossTheIcon)
{
    struct Case
    {
        Channel channel;
        const char* text;
        juce::uint32 colour;
    };

    // A colour of 0 marks the channels without a ribbon. For those, both ribbon colours are
    // searched for and neither may appear.
    for (const auto& c : { Case { Channel::EarlyAccess, "Early Access", 0xffffd618 }, Case { Channel::Beta, "Beta", 0xfffe505d }, Case { Channel::Production, "", 0 }, Case { Channel::Rollback, "", 0 }, Case { Channel::AddOns, "", 0 } })
    {
        auto& item = showRow (makeBuild (ClientId::Orvix, c.channel, "2.0"));
        EXPECT_EQ (item.getRibbonText(), c.text);

        const auto image = snapshotRow();
        const juce::Rectangle<int> aroundIcon (0, 0, 130, 48);

        if (c.colour != 0)
        {
            EXPECT_GT (countPixels (image, aroundIcon, juce::Colour (c.colour)), 200) << c.text;
            // Looks along the whole width of y 47, the last line of the collapsed row, which the
            // slanted ribbon must leave free.
            EXPECT_EQ (countPixels (image, { 0, 47, 700, 1 }, juce::Colour (c.colour)), 0) << "clipped above the bottom line";
        }
        else
        {
            EXPECT_EQ (countPixels (image, aroundIcon, juce::Colour (0xffffd618)) + countPixels (image, aroundIcon, juce::Colour (0xfffe505d)), 0);
        }
    }
}

TEST_F (VersionItemFixture, TheMainButtonDrawsTheDownloadBarAndTheRowLightsUpUnderThePointer)
{
    const auto build = makeBuild (ClientId::Orvix, Channel::Production, "2024.02.1");
    auto& item = showRow (build);

    // The window starts at 100, 100 on the screen, so this point lies outside it and the row is
    // drawn without its highlight.
    ASSERT_TRUE (movePointerTo ({ 50, 50 }));
    // At y 2 the pixel lies above the labels and buttons, which start at y 8 or lower, so it shows
    // the row's own background.
    const auto plain = snapshotRow().getPixelAt (300, 2);

    ASSERT_TRUE (movePointerTo (item.getScreenBounds().getCentre().translated (-100, 0)));
    // The pointer is real and its events arrive through the message loop, so the state has to be
    // waited for.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return item.isHovered(); }, 3000));
    dispatchFor (100);
    const auto hovered = snapshotRow().getPixelAt (300, 2);
    EXPECT_GT (hovered.getBrightness(), plain.getBrightness());

    // Leaving through a child still counts as leaving.
    ASSERT_TRUE (movePointerTo (item.getKebabButton().getScreenBounds().getCentre()));
    // Goes from the kebab button straight out of the window, so the last component under the
    // pointer was a child and not the row itself.
    ASSERT_TRUE (movePointerTo ({ 50, 50 }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! item.isHovered(); }, 3000));

    // The download: the bar covers the done part of the button.
    item.onDownloadStarted (build.uuid);
    item.onDownloadProgress (build.uuid, 0.5f);
    // Gives the row time to paint, since the button receives its fraction during painting and not
    // from the progress report.
    dispatchFor (100);
    EXPECT_EQ (item.getMainButton().progress, 0.5f) << "painting hands the fraction to the button";

    const auto image = snapshotRow();
    const auto button = item.getMainButton().getBounds();
    // With the button at x 527 and 120 wide, the samples lie at 547 and 627, on either side of the
    // middle at 587.
    const auto done = image.getPixelAt (button.getX() + 20, button.getY() + 3);
    const auto toDo = image.getPixelAt (button.getRight() - 20, button.getY() + 3);
    EXPECT_GT (done.getBrightness(), toDo.getBrightness() + 0.1f);

    // The bar ends at the fraction of the button's width: half of it here.
    const auto middle = button.getX() + button.getWidth() / 2;
    // Three pixels to each side of the middle, 584 and 590, pin the edge of the bar down to a few
    // pixels while leaving room for a blended column.
    EXPECT_EQ (image.getPixelAt (middle - 3, button.getY() + 3), done);
    EXPECT_EQ (image.getPixelAt (middle + 3, button.getY() + 3), toDo);
}

TEST_F (VersionItemFixture, DownloadReportsDriveTheButtonAndReportsOfOtherBuildsAreIgnored)
{
    const auto build = makeBuild (ClientId::Orvix, Channel::Production, "2024.02.1");
    auto& item = showRow (build);
    // A default-constructed Uuid is a new random one, so it does not match the row's build.
    const auto other = juce::Uuid();

    item.onDownloadStarted (other);
    item.onDownloadProgress (other, 0.3f);
    EXPECT_EQ (item.getButtonStatus(), VersionItem::ButtonStatus::DownloadAndInstall);
    EXPECT_EQ (item.getDownloadFraction(), 0.0f);

    item.onDownloadStarted (build.uuid);
    EXPECT_EQ (item.getButtonStatus(), VersionItem::ButtonStatus::Downloading);
    EXPECT_EQ (item.getMainButton().getTooltip(), "Cancel Download");
    EXPECT_EQ (item.getMainButton().getButtonText(), "");
    EXPECT_TRUE (item.getMainButton().isVisible());

    // The periodic refresh keeps a row with a fraction downloading.
    item.onDownloadProgress (build.uuid, 0.3f);
    // With a fraction above zero and no installer on disk, the refresh must not fall back to
    // offering the download again.
    item.refresh();
    EXPECT_EQ (item.getButtonStatus(), VersionItem::ButtonStatus::Downloading);

    // A failed (or cancelled) download shows the size again, without a bar.
    item.onDownloadCompleted (build.uuid, true);
    EXPECT_EQ (item.getDownloadFraction(), 0.0f);
    EXPECT_EQ (item.getMainButton().progress, 0.0f);
    EXPECT_EQ (item.getButtonStatus(), VersionItem::ButtonStatus::DownloadAndInstall);
    // The default size in makeBuild, 536870912 bytes.
    EXPECT_EQ (item.getMainButton().getButtonText(), "512 MB");

    // A complete one hides the button while the installer starts.
    item.onDownloadStarted (build.uuid);
    item.onDownloadProgress (build.uuid, 1.0f);
    // The flag false means success. The fraction still returns to zero, so a later refresh does
    // not take the row for one that is downloading.
    item.onDownloadCompleted (build.uuid, false);
    EXPECT_FALSE (item.getMainButton().isVisible());
    EXPECT_EQ (item.getDownloadFraction(), 0.0f);
}
} // namespace
