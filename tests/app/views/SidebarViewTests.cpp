/*
 * Checks the sidebar inside the running main window, from its tabs and sign-in button to the
 * painted dots and the round profile picture. State flows in through the main component:
 * setClientTabs builds the tabs, the posted setLoginStatus switches the button and user label, and
 * onModelUpdated moves the selection mark and refreshes each tab's status from app.buildModel.
 * Clicks flow out into app.currentProduct, app.signInRequests and the API client's credentials. A
 * test therefore fills the model before it publishes a list, and delivers posted messages before
 * it reads the login state.
 */
#include "ViewsFixture.h"

#include <app/views/ClientTabButton.h>
#include <app/views/SidebarView.h>

// The sidebar in the main window: the product tabs, their marks and dots, the sign-in button
// and the profile row, driven by the real pointer.

using dorvane::test::MainWindowFixture;
using ClientId = DorvaneApplication::ClientId;
using Channel = zq::Features::UpdateManager::Channel;

namespace
{
/** The tab's own picture. */
juce::Image render (juce::Component& component)
{
    // At scale 1.0 one picture pixel is one component pixel, so the tests can use component
    // coordinates. The parents do not paint here, so places the component leaves unpainted show no
    // background colour.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// The helpers fetch the sidebar and its tabs anew on each call, so no reference to a tab has to
// outlive a call to setClientTabs.
class SidebarFixture : public MainWindowFixture
{
protected:
    SidebarView& sidebar() { return *main->getSidebar(); }

    // at() throws on an index past the end, so a missing tab ends the test instead of reading
    // stray memory.
    ClientTabButton& tab (size_t index) { return *sidebar().getTabs().at (index); }

    /** Lists the two workstations, as the application does once its checks are done. */
    void listProducts() { main->setClientTabs ({ 2, 1 }); }

    /** A 24 x 24 picture in one colour. */
    static juce::Image makePicture (juce::Colour colour)
    {
        // The image is 48 pixels a side while the sidebar's frame is 24, so showing it includes
        // scaling it down.
        juce::Image picture (juce::Image::ARGB, 48, 48, true);
        // The Graphics is a temporary, so its drawing context is gone before the picture is
        // returned.
        juce::Graphics (picture).fillAll (colour);
        return picture;
    }
};
} // namespace

TEST_F (SidebarFixture, SignedOutTheTabsAreShownButDisabledAndTheButtonSignsIn)
{
    listProducts();
    ASSERT_EQ (sidebar().getTabs().size(), 2u);

    // The tabs keep the order given to setClientTabs: id 2, Lumo, comes first and id 1, Orvix,
    // second.
    EXPECT_EQ (tab (0).getButtonText(), "Brindlex Lumo");
    EXPECT_EQ (tab (1).getButtonText(), "Brindlex Orvix");
    EXPECT_EQ (tab (0).getTooltip(), "Show Brindlex Lumo updates");
    EXPECT_EQ (tab (1).getTooltip(), "Show Brindlex Orvix updates");

    for (auto& each : sidebar().getTabs())
    {
        EXPECT_FALSE (each->isEnabled());
        EXPECT_FALSE (each->getToggleState());
        // Although the tabs share a radio group, a click does not toggle them. The mark follows
        // the list published through onModelUpdated.
        EXPECT_FALSE (each->getClickingTogglesState());
        EXPECT_EQ (each->getRadioGroupId(), 1);
        EXPECT_EQ (each->getStatus(), 0);
        EXPECT_EQ (each->kind, 5);
        EXPECT_EQ (each->textJustification, juce::Justification::centredLeft);
        EXPECT_EQ (each->horizontalContent, 0);
        EXPECT_EQ (each->getStyleId(), 0);
    }

    EXPECT_EQ (sidebar().getSignInButton().getButtonText(), "Sign In");
    EXPECT_EQ (sidebar().getSignInButton().findColour (zq::View::Components::Button::foregroundColourId).getARGB(), 0xffc6c7c7u);
    EXPECT_FALSE (sidebar().getUserLabel().isVisible());
    EXPECT_FALSE (sidebar().getProfilePicture().isVisible());

    // A click on a disabled tab changes nothing; the button asks for a sign-in.
    app.currentProduct = ClientId::Orvix;
    clickOn (tab (0));
    EXPECT_EQ (app.currentProduct, ClientId::Orvix);

    clickOn (sidebar().getSignInButton());
    EXPECT_EQ (app.signInRequests, std::vector<int> { -1 });
    keepSnapshot ("sidebar-signed-out");
}

TEST_F (SidebarFixture, TheTabNamesFollowTheProductTable)
{
    // Ids 4, 5, 42 and 100 have no name and must give an empty text. The table holds plain
    // integers because 42 and its like are cast to ClientId below without needing an enumerator.
    const std::pair<int, const char*> names[] {
        { 0, "Brindlex by Vantrel" },
        { 1, "Brindlex Orvix" },
        { 2, "Brindlex Lumo" },
        { 3, "Brindlex Dorvane" },
        { 4, "" },
        { 5, "" },
        { 6, "Brindlex Sonvalia" },
        { 7, "Brindlex Thwackel" },
        { 8, "Brindlex Kettrune" },
        { 9, "Palettor" },
        { 10, "Helpdex" },
        { 11, "Brindlex Lumo Helpdex" },
        { 12, "Brindlex Orvix Helpdex" },
        { 13, "Qlb Helpdex" },
        { 14, "Grevolt RZ-K" },
        { 15, "Sarvell Tonavik Trial" },
        { 16, "Brindlex Basalplug" },
        { 17, "Exactra" },
        { 18, "Stripvane Modules" },
        { 19, "ZEL to Scriptolo Converter" },
        { 100, "" },
        { 42, "" },
    };

    for (const auto& [id, name] : names)
    {
        ClientTabButton button (static_cast<ClientId> (id));
        EXPECT_EQ (button.getButtonText(), name) << id;
        EXPECT_EQ (button.getName(), name) << id;
    }

    // A tab reads as the product its tooltip names.
    main->setClientTabs ({ 0, 1, 2, 3, 10, 11, 12, 13, 19 });

    for (auto& each : sidebar().getTabs())
        EXPECT_EQ ("Show " + each->getButtonText() + " updates", each->getTooltip());
}

TEST_F (SidebarFixture, SignedInTheTabsChooseTheProductAndTheButtonSignsOut)
{
    signIn ("ada");
    main->setLoginStatus (true, false, false);
    dorvane::test::deliverPostedMessages();
    listProducts();

    EXPECT_EQ (sidebar().getSignInButton().getButtonText(), "Sign Out");
    EXPECT_TRUE (sidebar().getUserLabel().isVisible());
    EXPECT_EQ (sidebar().getUserLabel().getText(), "@ada");
    // JUCE stores a component's alpha in 8 bits, so 0.7 comes back as 178/255 or 179/255, about
    // 0.698 or 0.702. Hence the tolerance.
    EXPECT_NEAR (sidebar().getUserLabel().getAlpha(), 0.7f, 0.005f);

    for (auto& each : sidebar().getTabs())
        EXPECT_TRUE (each->isEnabled());

    // The published list marks the product's tab.
    app.currentProduct = ClientId::Orvix;
    main->onModelUpdated (ClientId::Orvix, {});
    EXPECT_FALSE (tab (0).getToggleState());
    EXPECT_TRUE (tab (1).getToggleState());
    keepSnapshot ("sidebar-signed-in");

    // The current product's tab does nothing; the other makes its product current.
    clickOn (tab (1));
    EXPECT_EQ (app.currentProduct, ClientId::Orvix);
    clickOn (tab (0));
    EXPECT_EQ (app.currentProduct, ClientId::Lumo);

    // Its published list moves the mark.
    main->onModelUpdated (ClientId::Lumo, {});
    EXPECT_TRUE (tab (0).getToggleState());
    EXPECT_FALSE (tab (1).getToggleState());

    // Signing out forgets the tokens and empties the model at once.
    app.buildModel.setStatus (ClientId::Lumo, VersionStatus::Installed);
    clickOn (sidebar().getSignInButton());
    EXPECT_FALSE (zq::VQAPI::ApiClient::GetInstance()->HasCredentials());
    EXPECT_EQ (app.buildModel.getStatus (ClientId::Lumo), VersionStatus::NotInstalled);
    // The same button asks for a sign-in while signed out, so this shows that the click took the
    // other path.
    EXPECT_TRUE (app.signInRequests.empty());

    // The application then reports the signed-out state.
    main->setLoginStatus (false, false, false);
    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (sidebar().getSignInButton().getButtonText(), "Sign In");
    EXPECT_FALSE (sidebar().getUserLabel().isVisible());
}

TEST_F (SidebarFixture, TheTabsStackFromTheTopAndTheProfileRowSitsAboveTheButton)
{
    signIn ("ada");
    main->setLoginStatus (true, false, false);
    dorvane::test::deliverPostedMessages();
    listProducts();

    // Height 586 in a 780 x 650 window.
    EXPECT_EQ (tab (0).getBounds(), juce::Rectangle<int> (0, 10, 160, 24));
    EXPECT_EQ (tab (1).getBounds(), juce::Rectangle<int> (0, 42, 160, 24));
    EXPECT_EQ (sidebar().getSignInButton().getBounds(), juce::Rectangle<int> (4, 552, 156, 24));

    // Signed in without a picture, the row has no place yet.
    EXPECT_TRUE (sidebar().getUserLabel().isVisible());
    EXPECT_TRUE (sidebar().getUserLabel().getBounds().isEmpty());
    EXPECT_TRUE (sidebar().getProfilePicture().getBounds().isEmpty());

    // The picture is placed at the following layout.
    main->setProfileImage (makePicture (juce::Colours::orange));
    EXPECT_TRUE (sidebar().getProfilePicture().getBounds().isEmpty());
    // setProfileImage does not lay out the sidebar by itself, so the test does. The row then sits
    // right above the button at 552 - 24 = 528, and the label starts where the picture ends, 9 +
    // 24 = 33, leaving 127 of the 160 pixels.
    sidebar().resized();
    EXPECT_EQ (sidebar().getProfilePicture().getBounds(), juce::Rectangle<int> (9, 528, 24, 24));
    EXPECT_EQ (sidebar().getUserLabel().getBounds(), juce::Rectangle<int> (33, 528, 127, 24));

    // The picture is a circle: its corners show the background.
    const auto shot = snapshot();
    // Taking off the content's screen position turns the bounds into coordinates of the snapshot.
    const auto picture = sidebar().getProfilePicture().getScreenBounds() - main->getScreenPosition();
    EXPECT_EQ (shot.getPixelAt (picture.getCentreX(), picture.getCentreY()).getARGB(), juce::Colours::orange.getARGB());
    EXPECT_EQ (shot.getPixelAt (picture.getX(), picture.getY()).getARGB(), 0xff242424u);
    keepSnapshot ("sidebar-profile");

    // More tabs than fit: the later tabs, then the button and the row, get no height.
    main->setClientTabs ({ 0, 1, 2, 3, 6, 7, 8, 9 });
    // With 10 pixels kept at the bottom, 140 is the limit. The first four tabs end at 130, the
    // fifth starts at 138 and gets the last 2 pixels, and nothing remains for the rest. The new
    // size triggers the layout.
    sidebar().setSize (160, 150);
    const int expectedHeights[] { 24, 24, 24, 24, 2, 0, 0, 0 };

    for (size_t i = 0; i < std::size (expectedHeights); ++i)
        EXPECT_EQ (tab (i).getHeight(), expectedHeights[i]) << i;

    EXPECT_EQ (sidebar().getSignInButton().getHeight(), 0);
    EXPECT_EQ (sidebar().getProfilePicture().getHeight(), 0);
}

TEST_F (SidebarFixture, APictureThatIsNotSquareShowsItsCentreSquareInTheCircle)
{
    signIn ("ada");
    main->setLoginStatus (true, false, false);
    dorvane::test::deliverPostedMessages();
    listProducts();

    struct Case
    {
        const char* what;
        int width, height;
    };

    // Orange in the centre square, blue on the parts beyond it.
    const Case cases[] { { "wide", 72, 24 }, { "tall", 24, 72 }, { "a wide strip", 3, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        juce::Image picture (juce::Image::ARGB, c.width, c.height, true);
        {
            // The inner scope ends this Graphics before the picture is handed on, so all drawing
            // is finished by then.
            juce::Graphics g (picture);
            g.fillAll (juce::Colours::blue);
            // For 72 x 24 the square covers columns 24 to 47. For 3 x 2 the offset (3 - 2) / 2
            // rounds down to 0, so the square is the left two columns and the blue one lies at the
            // right.
            const auto side = std::min (c.width, c.height);
            g.setColour (juce::Colours::orange);
            g.fillRect ((c.width - side) / 2, (c.height - side) / 2, side, side);
        }

        main->setProfileImage (picture);
        sidebar().resized();

        const auto shot = snapshot();
        const auto frame = sidebar().getProfilePicture().getScreenBounds() - main->getScreenPosition();
        // The points below are set in from the edges of a 24 pixel frame, so another size would
        // make them meaningless.
        ASSERT_EQ (frame.getWidth(), 24);
        ASSERT_EQ (frame.getHeight(), 24);

        // The whole circle is the picture's centre: near its top, bottom and sides too.
        const juce::Point<int> inside[] { frame.getCentre(),
                                          { frame.getCentreX(), frame.getY() + 2 },
                                          { frame.getCentreX(), frame.getBottom() - 3 },
                                          { frame.getX() + 2, frame.getCentreY() },
                                          { frame.getRight() - 3, frame.getCentreY() } };

        // getBottom() and getRight() lie one past the last pixel, so -3 mirrors +2: offsets 2 and
        // 21 of 0 to 23. Squeezing the whole 72 x 24 picture into the frame would leave blue at
        // the side points.
        for (const auto& point : inside)
            EXPECT_EQ (shot.getPixelAt (point.x, point.y).getARGB(), juce::Colours::orange.getARGB()) << point.toString();

        // Its corners still show the background.
        EXPECT_EQ (shot.getPixelAt (frame.getX(), frame.getY()).getARGB(), 0xff242424u);
    }

    keepSnapshot ("sidebar-profile-not-square");
}

TEST_F (SidebarFixture, ADotMarksAProductOrAnAddOnThatIsNotInstalledOrCanBeUpdated)
{
    signIn ("ada");
    listProducts();

    const auto knownAddOn = zq::Features::Update::keyFromClientId (ClientId::Thwackel);
    const auto secondAddOn = zq::Features::Update::keyFromClientId (ClientId::Kettrune);
    ASSERT_TRUE (knownAddOn.isNotEmpty());

    struct Case
    {
        const char* what;
        VersionStatus product;
        std::vector<std::pair<juce::String, VersionStatus>> addOns;
        int status;
    };

    // Each expected status fits the lowest value among the product and its add-ons, with not
    // installed as 0, update available 1, installed 2 and newer 3. So newer with one add-on merely
    // installed gives 2, and newer alone gives 3. An add-on with an unknown key counts as 0 even
    // when its status says installed.
    const std::vector<Case> cases {
        { "not installed", VersionStatus::NotInstalled, {}, 0 },
        { "update available", VersionStatus::UpdateAvailable, { { knownAddOn, VersionStatus::Installed } }, 1 },
        { "installed, no add-ons", VersionStatus::Installed, {}, 2 },
        { "installed, an add-on not installed", VersionStatus::Installed, { { knownAddOn, VersionStatus::Installed }, { secondAddOn, VersionStatus::NotInstalled } }, 0 },
        { "installed, an add-on to update", VersionStatus::Installed, { { knownAddOn, VersionStatus::UpdateAvailable } }, 1 },
        { "newer, add-ons installed", VersionStatus::InstalledNewer, { { knownAddOn, VersionStatus::Installed }, { secondAddOn, VersionStatus::InstalledNewer } }, 2 },
        { "newer, no add-ons", VersionStatus::InstalledNewer, {}, 3 },
        { "installed, an unknown add-on", VersionStatus::Installed, { { "no-such-add-on", VersionStatus::Installed } }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Add-ons from the case before would drag the result down: the missing one in the fourth
        // case would turn the fifth from 1 into 0.
        app.buildModel.clear();

        for (const auto& [key, status] : c.addOns)
        {
            // The build ties the add-on to Orvix, while the status is stored under the key alone,
            // so each add-on needs both calls.
            app.buildModel.addBuild (makeBuild (ClientId::Orvix, Channel::AddOns, "1.0", "http://127.0.0.1:9/addon.exe", key), false);
            app.buildModel.setAddOnStatus (key, status);
        }

        app.buildModel.setStatus (ClientId::Orvix, c.product);
        // The published list is empty because the status comes from the model, which has to be
        // complete before this call.
        main->onModelUpdated (ClientId::Orvix, {});

        auto& orvix = tab (1);
        EXPECT_EQ (orvix.getStatus(), c.status);
        EXPECT_TRUE (orvix.getToggleState());

        // The dot after the text in white at half alpha; the bar at the left edge.
        const auto picture = render (orvix);
        const auto dot = orvix.getDotBounds().getCentre().toInt();
        const auto dotPixel = picture.getPixelAt (dot.x, dot.y);
        // A dot is expected for 0 and 1 only. Asking for a bright red channel as well as some
        // alpha keeps dark paint at that spot from passing as a dot.
        EXPECT_EQ (dotPixel.getAlpha() > 0 && dotPixel.getRed() > 0x80, c.status < 2) << dotPixel.toDisplayString (true);
        EXPECT_EQ (picture.getPixelAt (0, 12).getARGB(), 0xffffffffu) << "the selection bar";
        EXPECT_NE (picture.getPixelAt (0, 2).getARGB(), 0xffffffffu) << "the bar leaves 3 pixels free";
        EXPECT_NE (picture.getPixelAt (1, 12).getARGB(), 0xffffffffu) << "the bar is 1 pixel wide";

        // The other tab's product has no status at all.
        EXPECT_EQ (tab (0).getStatus(), 0);
        EXPECT_FALSE (tab (0).getToggleState());
    }

    keepSnapshot ("sidebar-dots");
}
