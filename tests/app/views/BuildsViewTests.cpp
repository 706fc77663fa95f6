/*
 * Runs the builds area, banner and scrolling list together, in a real window. Most tests pass a
 * product and its builds through show() and then read back the entries, geometry, switches or
 * rows; some go on with clicks or direct calls on a row. The switches also depend on flags in the
 * app object and on builds filed in the model, so both are set up before show(). Two tests save
 * screenshots for a person to look at.
 */
#include "ViewsTestSupport.h"

#include <tests/support/ImageChecks.h>
#include <tests/support/TestShots.h>

namespace
{
using namespace dorvane::test;

/** The builds area in a window of 760 x 720, as the main window shows it beside the sidebar. */
struct BuildsViewFixture : ViewsFixture
{
    BuildsViewFixture()
    {
        window = std::make_unique<TestWindow> (container, juce::Rectangle<int> (100, 100, 760, 720));
    }

    // The window shows the container, so it is taken down while the container member is still
    // alive.
    ~BuildsViewFixture() override { window.reset(); }

    // The app's current product is set before showBuilds(), so that the two agree while the list
    // is being filled.
    void show (ClientId product, const std::vector<BuildInfo>& builds)
    {
        app().currentProduct = product;
        container.showBuilds (product, builds);
        dispatchFor (50);
    }

    BuildListView& list() { return *container.getList(); }

    /** The texts of the headers and the versions of the rows, in display order. */
    juce::StringArray describeEntries()
    {
        juce::StringArray lines;

        for (const auto& entry : list().getEntries())
        {
            if (const auto* row = std::get_if<std::shared_ptr<VersionItem>> (&entry))
                lines.add ("  " + (*row)->getBuild().version);
            else
                lines.add (std::get<std::shared_ptr<UpdateSectionHeader>> (entry)->getText());
        }

        return lines;
    }

    // The channels are mixed on purpose, so that the section order can't come from the input
    // order. Tests pick builds by index: 1 is the newer production build, 3 early access, 6 the
    // unknown channel. Each call makes new records with new unique ids, so a test that looks rows
    // up has to keep one result and use it throughout.
    static std::vector<BuildInfo> orvixBuilds()
    {
        return {
            makeBuild (ClientId::Orvix, Channel::Rollback, "2023.11.2"),
            makeBuild (ClientId::Orvix, Channel::Production, "2024.02.1"),
            makeAddOn (ClientId::Orvix, "instruments", "3.1.0"),
            makeBuild (ClientId::Orvix, Channel::EarlyAccess, "2024.03.0.112"),
            makeBuild (ClientId::Orvix, Channel::Beta, "2024.04.0.7"),
            makeBuild (ClientId::Orvix, Channel::Production, "2024.01.1"),
            makeBuild (ClientId::Orvix, Channel::Unknown, "9.9.9"),
        };
    }

    BuildsViewContainer container;
    std::unique_ptr<TestWindow> window;
};

TEST_F (BuildsViewFixture, BuildsStandInTheirSectionsInAFixedOrderAndOtherChannelsAreDropped)
{
    show (ClientId::Orvix, orvixBuilds());

    EXPECT_EQ (describeEntries(), juce::StringArray ({ "App", "  2024.02.1", "  2024.01.1", "Beta", "  2024.04.0.7", "Early Access", "  2024.03.0.112", "Rollbacks", "  2023.11.2", "Add-ons", "  3.1.0" }));

    // Every header is 22 high and lets clicks through; every row 48; gaps of 4 between them.
    const auto entries = list().getEntries();
    // The expected y follows from the bottom of the entry before, so order and gaps are checked
    // without fixing any height here.
    auto y = 0;

    for (const auto& entry : entries)
    {
        juce::Component* component = nullptr;

        if (const auto* row = std::get_if<std::shared_ptr<VersionItem>> (&entry))
            component = row->get();
        else
            component = std::get<std::shared_ptr<UpdateSectionHeader>> (entry).get();

        EXPECT_EQ (component->getY(), y);
        EXPECT_EQ (component->getWidth(), list().getWidth());
        y = component->getBottom() + 4;
    }

    // Five headers of 24 + 4 and six rows of 48 + 4, plus 28.
    EXPECT_EQ (list().getTotalHeight(), 5 * 28 + 6 * 52 + 28);
    EXPECT_EQ (list().getHeight(), list().getTotalHeight());

    // A republished list brings new rows, never the old ones.
    const auto before = container.findVersionItem (orvixBuilds().front().uuid);
    const auto first = list().getVersionItems().front();
    show (ClientId::Orvix, { orvixBuilds()[1] });
    EXPECT_EQ (list().getVersionItems().size(), 1u);
    EXPECT_NE (list().getVersionItems().front(), first);
    EXPECT_EQ (before, nullptr) << "a new record has a new unique id";
}

TEST_F (BuildsViewFixture, RowsAreFoundByTheirBuildsUniqueIdAndRefreshedInPlace)
{
    const auto builds = orvixBuilds();
    show (ClientId::Orvix, builds);

    const auto row = container.findVersionItem (builds[3].uuid);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getBuild().version, "2024.03.0.112");
    // A default-constructed juce::Uuid is a new random id, not a null one, so it stands for a
    // build the list has never seen.
    EXPECT_EQ (container.findVersionItem (juce::Uuid()), nullptr);
    EXPECT_EQ (container.findVersionItem (builds[6].uuid), nullptr) << "the unknown channel has no row";

    // A refresh re-reads the installed version: the row turns installed without being rebuilt.
    EXPECT_EQ (row->getStatus(), VersionStatus::NotInstalled);
    // Same version as the row's build, which is what makes the row count as installed after the
    // refresh.
    setInstalledVersion (ClientId::Orvix, "2024.03.0.112");
    container.refreshItems();
    EXPECT_EQ (container.findVersionItem (builds[3].uuid), row);
    EXPECT_EQ (row->getStatus(), VersionStatus::Installed);
    EXPECT_TRUE (row->getInstalledLabel().isVisible());
}

TEST_F (BuildsViewFixture, EmptyListsShowTheUnavailableHeaderOnlyForTheWorkstations)
{
    struct Case
    {
        ClientId product;
        juce::StringArray expected;
    };

    // The message is a header entry without rows. Qlb comes after the workstations, so its empty
    // result also shows that their header is gone from the list.
    const Case cases[] {
        { ClientId::Orvix, { "Updates currently unavailable, please try again later." } },
        { ClientId::Lumo, { "Updates currently unavailable, please try again later." } },
        { ClientId::Qlb, {} },
    };

    for (const auto& c : cases)
    {
        show (c.product, {});
        // The cast is there because a scoped enum can't be streamed into the failure message as it
        // is.
        EXPECT_EQ (describeEntries(), c.expected) << static_cast<int> (c.product);
    }

    // Only add-ons: a single section.
    show (ClientId::Qlb, { makeAddOn (ClientId::Qlb, "rzk", "1.0"), makeAddOn (ClientId::Qlb, "tonavik", "2.0") });
    EXPECT_EQ (describeEntries(), juce::StringArray ({ "Add-ons", "  1.0", "  2.0" }));
}

TEST_F (BuildsViewFixture, TheBannerStandsAboveTheListOnlyForTheWorkstations)
{
    show (ClientId::Orvix, orvixBuilds());
    EXPECT_EQ (container.getBanner().getBounds(), juce::Rectangle<int> (0, 0, 760, 96));
    // A margin of 12 on every side below the 96 high banner: y is 96 + 12 = 108, the width 760 -
    // 24 = 736 and the height 600.
    EXPECT_EQ (container.getViewport().getBounds(), juce::Rectangle<int> (12, 108, 736, 720 - 96 - 24));
    // Room for the scroll bar is kept even when it isn't needed: these builds take 480 pixels and
    // the viewport has 600.
    EXPECT_EQ (list().getWidth(), 736 - container.getViewport().getScrollBarThickness());

    // Another product: the banner is not placed and the list starts at the top.
    show (ClientId::Qlb, { makeBuild (ClientId::Qlb, Channel::Production, "5.0") });
    // Without the banner the same margins count from the top of the area, which gives a height of
    // 696.
    EXPECT_EQ (container.getViewport().getBounds(), juce::Rectangle<int> (12, 12, 736, 720 - 24));
    EXPECT_EQ (container.getBanner().getBackgroundColour(), juce::Colours::transparentBlack);
}

TEST_F (BuildsViewFixture, TheSwitchesFollowWhatTheProductHas)
{
    // Orvix with early-access, beta and older builds in the model.
    const auto builds = orvixBuilds();
    fileInModel (builds);
    // Set by hand to see that it survives show() when the product has early-access builds; the
    // Lumo part below is the opposite case.
    app().showEarlyAccess = true;
    show (ClientId::Orvix, builds);

    // These references are used again after later show() calls, so the test relies on the list
    // keeping the same switches when its builds are replaced.
    auto& earlyAccess = list().getSwitch (BuildListView::earlyAccessFilter);
    auto& rollbacks = list().getSwitch (BuildListView::rollbacksFilter);
    auto& beta = list().getSwitch (BuildListView::betaFilter);
    auto& addOns = list().getSwitch (BuildListView::addOnsFilter);

    EXPECT_TRUE (earlyAccess.isShowing());
    EXPECT_TRUE (rollbacks.isShowing());
    EXPECT_TRUE (beta.isShowing());
    EXPECT_FALSE (addOns.isShowing()) << "the Add-ons switch is never added";
    EXPECT_EQ (addOns.getParentComponent(), nullptr);
    EXPECT_TRUE (earlyAccess.isEnabled());
    EXPECT_TRUE (beta.isEnabled());
    EXPECT_TRUE (app().showEarlyAccess);
    EXPECT_EQ (rollbacks.findColour (zq::View::Components::Button::onFaceColourId), juce::Colour (0xffff8626));

    // Right-aligned in the top strip, from the right: Rollbacks, Early Access, Beta, each label
    // left of its switch, 8 pixels between the groups.
    const auto right = list().getWidth() - 8;
    EXPECT_EQ (rollbacks.getRight(), right);
    EXPECT_EQ (list().getSwitchLabel (BuildListView::rollbacksFilter).getRight(), rollbacks.getX());
    EXPECT_EQ (earlyAccess.getRight(), list().getSwitchLabel (BuildListView::rollbacksFilter).getX() - 8);
    EXPECT_EQ (beta.getRight(), list().getSwitchLabel (BuildListView::earlyAccessFilter).getX() - 8);
    EXPECT_LT (rollbacks.getBottom(), 24);

    // Turning Rollbacks on with a real click disables the others (the setter stores the flag).
    click (rollbacks);
    EXPECT_TRUE (rollbacks.getToggleState());
    EXPECT_TRUE (app().showRollbacks);
    EXPECT_FALSE (earlyAccess.isEnabled());
    EXPECT_FALSE (beta.isEnabled());
    EXPECT_FALSE (addOns.isEnabled());

    click (rollbacks);
    EXPECT_FALSE (rollbacks.getToggleState());
    EXPECT_TRUE (earlyAccess.isEnabled());
    EXPECT_TRUE (beta.isEnabled());

    // Lumo without early-access or older builds: those pairs hidden, disabled and switched off.
    app().showEarlyAccess = true;
    // Flag and switch are both put on first, so that finding them off after show() proves they
    // were cleared. Without a notification no listener runs, and the state is just what is set
    // here.
    earlyAccess.setToggleState (true, juce::dontSendNotification);
    show (ClientId::Lumo, { makeBuild (ClientId::Lumo, Channel::Production, "11.0") });
    EXPECT_FALSE (earlyAccess.isVisible());
    EXPECT_FALSE (earlyAccess.isEnabled());
    EXPECT_FALSE (earlyAccess.getToggleState());
    EXPECT_FALSE (app().showEarlyAccess) << "the flag is cleared";
    EXPECT_FALSE (rollbacks.isVisible());
    // Beta needs no beta build: Lumo was given a single production build and still shows the
    // switch.
    EXPECT_TRUE (beta.isShowing());
    EXPECT_EQ (beta.findColour (zq::View::Components::Button::onFaceColourId), juce::Colour (0xff33affe));
    // Hidden pairs leave no gap. With Orvix, Beta stood left of the Early Access label; here it
    // moves to the edge where Rollbacks was.
    EXPECT_EQ (beta.getRight(), list().getWidth() - 8) << "Beta alone at the right";

    // Basalplug shows Beta only; the free workstation shows none.
    show (ClientId::Basalplug, { makeBuild (ClientId::Basalplug, Channel::Production, "1.0") });
    EXPECT_TRUE (beta.isShowing());
    EXPECT_FALSE (earlyAccess.isVisible());
    EXPECT_FALSE (rollbacks.isVisible());

    show (ClientId::Qlb, { makeBuild (ClientId::Qlb, Channel::Production, "1.0") });
    EXPECT_FALSE (beta.isVisible());
}

TEST_F (BuildsViewFixture, ExpandingARowGrowsTheListByTheRowsExtraHeightWhateverTheResizes)
{
    show (ClientId::Orvix, orvixBuilds());
    const auto before = list().getTotalHeight();

    const auto row = list().getVersionItems().front();
    click (row->getExpandButton());
    ASSERT_TRUE (row->isExpanded());
    EXPECT_EQ (row->getHeight(), row->getPreferredHeight());
    // A collapsed row takes 48, so the list may grow only by what the open row needs beyond that.
    EXPECT_EQ (list().getTotalHeight(), before + row->getPreferredHeight() - 48);
    EXPECT_EQ (list().getHeight(), list().getTotalHeight());

    // The widths go up and down and end at the starting 760, so the collapsed height can be
    // compared with the first one. Extra height added again on each resize would show up there.
    for (const auto width : { 900, 780, 1200, 760 })
    {
        window->setSize (width, 720);
        EXPECT_EQ (list().getHeight(), list().getTotalHeight()) << width;
    }

    click (row->getExpandButton());
    EXPECT_FALSE (row->isExpanded());
    EXPECT_EQ (list().getTotalHeight(), before);
}

TEST_F (BuildsViewFixture, SectionHeadersDrawTheirCaptionDimmed)
{
    UpdateSectionHeader header (2);
    header.setBounds (0, 0, 200, 22);
    // The caption colour is fully opaque here, so any transparency in the snapshot comes from the
    // header's own drawing.
    header.setColour (0x30000503, juce::Colours::white);

    const auto image = header.createComponentSnapshot (header.getLocalBounds(), true, 1.0f);
    // The lower bound makes sure that a caption was drawn at all; a blank image would pass the
    // upper one. The upper bound is 0.6 * 255 = 153, or 0x99.
    EXPECT_GT (maximumAlpha (image), 0);
    EXPECT_LE (maximumAlpha (image), 0x99) << "the caption colour at alpha 0.6";

    // Nothing left of x 10.
    EXPECT_TRUE (isBlank (image.getClippedImage ({ 0, 0, 10, 22 })));
    EXPECT_EQ (header.getText(), "App");
    // A kind without a caption gives an empty text.
    EXPECT_EQ (UpdateSectionHeader::getTextForKind (7), "");
}

/** The builds area as a user sees it: a screenshot for a person to look at. */
TEST_F (BuildsViewFixture, ScreenshotOfOrvixBuildsWithOneDownloadingAndOneExpanded)
{
    // Set before show(), so the rows are created with this version already installed and need no
    // refreshItems() afterwards.
    setInstalledVersion (ClientId::Orvix, "2024.01.1");
    const auto builds = orvixBuilds();
    fileInModel (builds);
    show (ClientId::Orvix, builds);

    const auto downloading = container.findVersionItem (builds[1].uuid);
    ASSERT_NE (downloading, nullptr);
    // The row is told about the download directly, with its own build's id, so it shows 40 percent
    // with no transfer running.
    downloading->onDownloadStarted (builds[1].uuid);
    downloading->onDownloadProgress (builds[1].uuid, 0.4f);

    const auto early = container.findVersionItem (builds[3].uuid);
    click (early->getExpandButton());
    dispatchFor (200);

    const auto shot = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (saveTestShot (shot, "views/builds-view-orvix.png"));

    // The banner's Orvix background in its left margin.
    EXPECT_EQ (shot.getPixelAt (5, 5), juce::Colour (0xff501407));
}

TEST_F (BuildsViewFixture, ScreenshotOfLumoWithItsOlderBuildsAndTheInstallQuestion)
{
    setInstalledVersion (ClientId::Lumo, "11.0");
    const std::vector<BuildInfo> builds {
        makeBuild (ClientId::Lumo, Channel::Production, "11.0"),
        makeBuild (ClientId::Lumo, Channel::Rollback, "10.5"),
        makeBuild (ClientId::Lumo, Channel::Rollback, "10.2"),
        makeAddOn (ClientId::Lumo, "helpDocs", "1.2"),
        makeAddOn (ClientId::Lumo, "stripvane", "2.0"),
    };
    fileInModel (builds);
    // With the flag off the older builds still get their rows, and the lookup of 10.2 below
    // depends on it: the list shows what show() is given, whatever this flag says.
    app().showRollbacks = false;
    show (ClientId::Lumo, builds);
    EXPECT_EQ (container.getBanner().getBackgroundColour(), juce::Colour (0xff14285b));

    const auto older = container.findVersionItem (builds[2].uuid);
    ASSERT_NE (older, nullptr);

    // Has to be in place before the click that opens the question. The action takes its screenshot
    // while the box is still open, since findBox() must find it, and Cancel is the answer given.
    // The ASSERT inside leaves only the lambda, not the test.
    MessageBoxAnswerer answerer ({ { "Cancel", [] {
                                        auto* box = MessageBoxAnswerer::findBox();
                                        ASSERT_NE (box, nullptr);
                                        EXPECT_TRUE (saveTestShot (*box, "views/install-question.png"));
                                    } } });
    EXPECT_TRUE (saveTestShot (*window, "views/builds-view-lumo.png"));
    // The installed version is 11.0 and this row is 10.2, so the button asks about a rollback and
    // not a plain installation.
    click (older->getMainButton());

    // Exactly one question may have come up, and front() below needs at least one.
    ASSERT_EQ (answerer.getSeen().size(), 1u);
    EXPECT_EQ (answerer.getSeen().front().title, "Confirm Installation Rollback");
}
} // namespace
