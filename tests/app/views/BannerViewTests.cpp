/*
 * Checks what the banner shows for each product: background, picture, logo, pitch text, accent and
 * the page behind the button. The tests drive it through setProduct() and then read its parts, or
 * snapshots of them, back. Orvix and Lumo bring content of their own, while the other products
 * tried here only clear the background. The accent lives in the shared look and feel and not in
 * the banner, so it is state that outlasts a single product choice.
 */
#include "ViewsTestSupport.h"

#include <app/views/BannerView.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

#include <tests/support/ImageChecks.h>

namespace
{
using namespace dorvane::test;

/** The banner in a window of the builds area's width. */
struct BannerFixture : ViewsFixture
{
    BannerFixture()
    {
        banner = std::make_unique<BannerView>();
        window = std::make_unique<TestWindow> (*banner, juce::Rectangle<int> (100, 100, 760, 96));
    }

    // The window was built around a reference to the banner, so it goes first; the other order
    // would leave it holding a destroyed component.
    ~BannerFixture() override
    {
        window.reset();
        banner.reset();
    }

    static juce::Colour accent() { return zq::View::Presentation::GetLookAndFeel().getCurrentColourScheme().getUIColour (2019); }

    // Counts exact matches only, so edge pixels blended by anti-aliasing don't count. The call
    // inside has to be qualified: this member hides the free function of the same name, and an
    // unqualified call would find only the member, which takes no predicate.
    static int countPixels (const juce::Image& image, juce::Colour colour)
    {
        return dorvane::test::countPixels (image, [colour] (juce::Colour c) { return c == colour; });
    }

    std::unique_ptr<BannerView> banner;
    std::unique_ptr<TestWindow> window;
};

TEST_F (BannerFixture, NothingShowsBeforeTheFirstProduct)
{
    EXPECT_EQ (banner->getBackgroundColour(), juce::Colours::transparentBlack);
    EXPECT_EQ (banner->getLogo(), nullptr);
    EXPECT_EQ (banner->getPicture().getDrawable(), nullptr);
    EXPECT_EQ (banner->getPitchLabel().getText(), "");
    EXPECT_EQ (banner->getLearnMoreButton().getParentComponent(), nullptr);
}

TEST_F (BannerFixture, EachWorkstationBringsItsColoursPictureLogoPitchAndPage)
{
    struct Case
    {
        ClientId product;
        juce::uint32 accent;
        juce::uint32 background;
        const char* pitch;
        const char* path;
    };

    // Orvix comes twice, so that going back from Lumo must restore every value and not only set it
    // the first time.
    const Case cases[] {
        { ClientId::Orvix, 0xffff8626, 0xff501407, "The ultimate music production package for creative minds", "/orvix" },
        { ClientId::Lumo, 0xff33affe, 0xff14285b, "Easily turn your ideas into songs", "/lumo" },
        { ClientId::Orvix, 0xffff8626, 0xff501407, "The ultimate music production package for creative minds", "/orvix" },
    };

    for (const auto& c : cases)
    {
        banner->setProduct (c.product);
        dispatchFor (50);

        EXPECT_EQ (accent(), juce::Colour (c.accent));
        EXPECT_EQ (banner->getBackgroundColour(), juce::Colour (c.background));
        EXPECT_EQ (banner->getPitchLabel().getText(), c.pitch);
        EXPECT_EQ (banner->getProductPage().toString (false), "https://www.brindlex.com" + juce::String (c.path));
        // These two stop the test instead of only failing it, because the logo is dereferenced
        // below.
        ASSERT_NE (banner->getLogo(), nullptr);
        ASSERT_NE (banner->getPicture().getDrawable(), nullptr);
        EXPECT_TRUE (banner->getLearnMoreButton().isShowing());
        EXPECT_EQ (banner->getLearnMoreButton().getButtonText(), "Learn More");

        // The logo's accent parts are drawn in the accent; the background fills the strip.
        auto* logo = banner->getLogo();
        const auto logoImage = logo->createComponentSnapshot (logo->getLocalBounds(), true, 1.0f);
        EXPECT_GT (countPixels (logoImage, juce::Colour (c.accent)), 10);

        // The pixel at (2, 2) lies left of the logo, which starts at x 28, and above the pitch,
        // which starts at y 68, so only the background can colour it.
        const auto shot = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (shot.getPixelAt (2, 2), juce::Colour (c.background));
    }
}

TEST_F (BannerFixture, EveryProductChoiceMakesANewLogo)
{
    // The old logo is deleted (the leak checks of the sanitizer build see it) and leaves the banner.
    banner->setProduct (ClientId::Orvix);
    banner->setProduct (ClientId::Orvix);
    EXPECT_NE (banner->getLogo(), nullptr);
    // Four children with one logo among them: an old logo left behind would make five.
    EXPECT_EQ (banner->getNumChildComponents(), 4);
    EXPECT_EQ (banner->getLogo()->getParentComponent(), banner.get());
}

TEST_F (BannerFixture, TheLayoutFollowsTheWidth)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> picture;
        juce::Rectangle<int> logo;
        juce::Rectangle<int> pitch;
        juce::Rectangle<int> button;
    };

    // The picture and the logo keep 28 pixels free on both sides and shrink to fit: at 300 the
    // picture gets 300 - 56 = 244 of its 302, at 50 nothing. The pitch is the width less 44, so 6
    // at 50 and 0 at 40. The button ends 12 before the right edge, 760 - 12 - 100 = 648, but its x
    // stops at 0.
    const Case cases[] {
        { 760, { 430, 0, 302, 96 }, { 28, 0, 200, 96 }, { 22, 68, 716, 28 }, { 648, 58, 100, 20 } },
        { 300, { 28, 0, 244, 96 }, { 28, 0, 200, 96 }, { 22, 68, 256, 28 }, { 188, 58, 100, 20 } },
        { 50, { 28, 0, 0, 96 }, { 28, 0, 0, 96 }, { 22, 68, 6, 28 }, { 0, 58, 100, 20 } },
        { 40, { 28, 0, 0, 96 }, { 28, 0, 0, 96 }, { 22, 68, 0, 28 }, { 0, 58, 100, 20 } },
    };

    // A product has to be chosen first: until then getLogo() is null and the loop would
    // dereference it.
    banner->setProduct (ClientId::Orvix);

    for (const auto& c : cases)
    {
        banner->setSize (c.width, 96);
        EXPECT_EQ (banner->getPicture().getBounds(), c.picture) << c.width;
        EXPECT_EQ (banner->getLogo()->getBounds(), c.logo) << c.width;
        EXPECT_EQ (banner->getPitchLabel().getBounds(), c.pitch) << c.width;
        EXPECT_EQ (banner->getLearnMoreButton().getBounds(), c.button) << c.width;
    }

    // Lumo's logo is narrower.
    banner->setProduct (ClientId::Lumo);
    // The loop ended at a width of 40, so this is a real change of size; JUCE doesn't call
    // resized() when the size stays the same.
    banner->setSize (760, 96);
    EXPECT_EQ (banner->getLogo()->getBounds(), juce::Rectangle<int> (28, 0, 187, 96));
}

// Qlb has no banner content of its own: only the background is reset, while pitch, page and accent
// stay as Lumo left them.
TEST_F (BannerFixture, AnotherProductKeepsTheLastContentOnATransparentGround)
{
    banner->setProduct (ClientId::Lumo);
    banner->setProduct (ClientId::Qlb);

    EXPECT_EQ (banner->getBackgroundColour(), juce::Colours::transparentBlack);
    EXPECT_EQ (banner->getPitchLabel().getText(), "Easily turn your ideas into songs");
    EXPECT_EQ (banner->getProductPage().toString (false), "https://www.brindlex.com/lumo");
    EXPECT_EQ (accent(), juce::Colour (0xff33affe)) << "the accent stays until a workstation replaces it";
}

TEST_F (BannerFixture, LearnMoreOpensTheLastWorkstationsPageInTheBrowser)
{
    // Has to exist before the click, so that the opened address is caught here.
    FakeXdgOpen xdgOpen;

    banner->setProduct (ClientId::Orvix);
    banner->setProduct (ClientId::Dorvane);
    dispatchFor (50);
    click (banner->getLearnMoreButton());

    EXPECT_EQ (xdgOpen.waitForCalls(), juce::StringArray ({ "https://www.brindlex.com/orvix" }));
}

TEST_F (BannerFixture, ThePicturesAreDarkAndLetTheBackgroundThroughAtTheEdges)
{
    for (const auto product : { ClientId::Orvix, ClientId::Lumo })
    {
        banner->setProduct (product);
        const auto* drawable = dynamic_cast<const juce::DrawableImage*> (banner->getPicture().getDrawable());
        ASSERT_NE (drawable, nullptr);
        const auto image = drawable->getImage();
        // Three times the 302 x 96 area the picture has in the layout. The size also gives the
        // alpha checks their meaning, since getPixelAt() returns a transparent colour outside the
        // image.
        EXPECT_EQ (image.getWidth(), 906);
        EXPECT_EQ (image.getHeight(), 288);
        EXPECT_EQ (image.getPixelAt (0, 100).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (905, 100).getAlpha(), 0);
        // Ten pixels in from either end the picture is already mostly opaque, less so on the left
        // (0.65) than on the right (0.9).
        EXPECT_NEAR (image.getPixelAt (10, 100).getFloatAlpha(), 0.65f, 0.03f);
        EXPECT_NEAR (image.getPixelAt (895, 100).getFloatAlpha(), 0.9f, 0.03f);
    }
}
} // namespace
