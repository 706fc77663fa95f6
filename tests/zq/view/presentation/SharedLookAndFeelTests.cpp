/*
 * These tests run the program's look-and-feel as the desktop default and check the resources
 * shared between instances, the fixed scheme colours, the logos and the bubble drawing. The
 * fixture builds the object, applies its colours and installs it, then takes it down in reverse.
 * The embedded typeface and family name belong to the class and not to one object: the first
 * instance registers them and the last one releases them. The instance count is therefore exact
 * only while no other look-and-feel of this kind is alive.
 */
#include <zq/view/presentation/ImageCache.h>
#include <zq/view/presentation/KPXLookAndFeel.h>

#include <gtest/gtest.h>

using KPX::Presentation::KPXLookAndFeel;
using zq::View::Presentation::ZDNSharedLookAndFeel;

namespace
{
/** The program's look-and-feel as the desktop default for one test, as the program installs it. */
struct SharedFixture : ::testing::Test
{
    SharedFixture()
    {
        lookAndFeel = std::make_unique<KPXLookAndFeel>();
        // Colours go in before the install, because changing the default notifies the windows on
        // the desktop and they should find the final colours.
        lookAndFeel->applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    ~SharedFixture() override
    {
        // The desktop must let go of the object before it is destroyed. This also works for a test
        // that has already reset both.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    // Stretches the drawable to the given size, so pixel positions match the artwork's units only
    // when its natural size is passed.
    juce::Image render (juce::Drawable& drawable, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        drawable.drawWithin (g, { 0.0f, 0.0f, (float) width, (float) height }, juce::RectanglePlacement::stretchToFit, 1.0f);
        return image;
    }

    std::unique_ptr<KPXLookAndFeel> lookAndFeel;
};
} // namespace

TEST_F (SharedFixture, IsTheSharedLookAndFeel)
{
    EXPECT_EQ (&zq::View::Presentation::GetLookAndFeel(), lookAndFeel.get());
}

TEST_F (SharedFixture, FirstInstanceRegistersTheFontLastReleasesIt)
{
    // The fixture's object is the only one alive at this point.
    EXPECT_EQ (ZDNSharedLookAndFeel::getInstanceCount(), 1);
    EXPECT_EQ (ZDNSharedLookAndFeel::getSharedFamilyName(), "Beausite Classic");
    ASSERT_NE (ZDNSharedLookAndFeel::getSharedTypeface(), nullptr);
    // The framework's placeholder name for the default sans-serif, not a real family. The
    // look-and-feel is expected to swap in the embedded typeface for it.
    const juce::Font sans (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    EXPECT_EQ (lookAndFeel->getTypefaceForFont (sans).get(), ZDNSharedLookAndFeel::getSharedTypeface().get());

    // The shared font resolves to the embedded typeface through the default look-and-feel.
    const auto& font = lookAndFeel->getDefaultFont();
    EXPECT_EQ (font.getHeight(), 12.0f);
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
    EXPECT_EQ (font.getTypefacePtr().get(), ZDNSharedLookAndFeel::getSharedTypeface().get());
    // The embedded typeface reports a name of its own, which differs from the shared family name
    // checked above. The two cannot be used for each other.
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Inter");

    juce::ComboBox box;
    EXPECT_EQ (lookAndFeel->getComboBoxFont (box), font);
    EXPECT_EQ (lookAndFeel->getPopupMenuFont(), font);

    {
        // A second instance registers nothing of its own; the first's resources stay.
        ZDNSharedLookAndFeel second;
        // The count goes up, but the new object does not resolve the sans-serif name to the shared
        // typeface. Only the instance that registered the font does so.
        EXPECT_EQ (ZDNSharedLookAndFeel::getInstanceCount(), 2);
        EXPECT_NE (second.getTypefaceForFont (sans).get(), ZDNSharedLookAndFeel::getSharedTypeface().get());
    }

    EXPECT_EQ (ZDNSharedLookAndFeel::getInstanceCount(), 1);
    EXPECT_EQ (ZDNSharedLookAndFeel::getSharedFamilyName(), "Beausite Classic");

    // A copy and not a reference, because the font it comes from is destroyed two lines below.
    const auto copied = lookAndFeel->getDefaultFont();
    // Uninstalls and destroys the last instance by hand to reach a count of zero within the test.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();

    EXPECT_EQ (ZDNSharedLookAndFeel::getInstanceCount(), 0);
    EXPECT_TRUE (ZDNSharedLookAndFeel::getSharedFamilyName().isEmpty());
    EXPECT_EQ (ZDNSharedLookAndFeel::getSharedTypeface(), nullptr);
    EXPECT_EQ (copied.getHeight(), 12.0f); // copies keep their own references

    // Made again, the only instance registers the font set again.
    lookAndFeel = std::make_unique<KPXLookAndFeel>();
    // Puts the fixture back into its normal state, so its destructor finds an installed object
    // again.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    EXPECT_EQ (ZDNSharedLookAndFeel::getSharedFamilyName(), "Beausite Classic");
    EXPECT_NE (ZDNSharedLookAndFeel::getSharedTypeface(), nullptr);
}

TEST_F (SharedFixture, FixedColoursGoIntoTheSchemeMap)
{
    // A local scheme, so the test leaves the colours of the installed look-and-feel as they were.
    juce::LookAndFeel_V4::ColourScheme scheme = juce::LookAndFeel_V4::getDarkColourScheme();
    lookAndFeel->addColours (scheme);

    // Slot 0 is opaque in the framework's dark scheme, so the transparent value expected for it
    // shows that existing entries are overwritten and not just missing ones added.
    const std::vector<std::pair<int, juce::uint32>> rows {
        { 0, 0x00000000 },
        { 100, 0x00000000 },
        { 101, 0x00000000 },
        { 10016, 0xff000000 },
        { 10017, 0xffffffff },
        { 10018, 0xff808080 },
        { 10019, 0xffff0000 },
        { 10020, 0xff00ff00 },
        { 10021, 0xff0000ff },
        { 10022, 0xff00ffff },
        { 10023, 0xffff00ff },
        { 10024, 0xffffff00 },
        { 10025, 0xffffa500 },
        { 10026, 0xff800080 },
        { 10027, 0xffa52a2a },
        { 10028, 0xffffc0cb },
        { 10029, 0xffee82ee },
    };

    for (const auto& [id, argb] : rows)
        EXPECT_EQ (scheme.getUIColour (id).getARGB(), argb) << id;
}

TEST_F (SharedFixture, LogosByTypeInTheSchemeColours)
{
    // Types 1 and 2 have artwork of their own. The other values tried, 0, 3 and -1, share a third
    // logo instead of giving null.
    struct Row
    {
        int type;
        float width, height;
    };

    for (const auto& row : { Row { 1, 1687.0f, 165.0f }, Row { 2, 1802.0f, 165.0f }, Row { 0, 1175.0f, 166.0f },
                             Row { 3, 1175.0f, 166.0f }, Row { -1, 1175.0f, 166.0f } })
    {
        auto logo = lookAndFeel->getLogo (row.type);
        ASSERT_NE (logo, nullptr) << row.type;
        const auto bounds = logo->getDrawableBounds();
        EXPECT_NEAR (bounds.getWidth(), row.width, 0.5f) << row.type;
        EXPECT_NEAR (bounds.getHeight(), row.height, 0.5f) << row.type;
    }

    // A reference to the live scheme. Each getLogo call reads the colours anew, so these changes
    // affect logos made from here on.
    auto& scheme = lookAndFeel->getCurrentColourScheme();
    scheme.setUIColour (2017, juce::Colour (0xff00ff00));
    scheme.setUIColour (2018, juce::Colour (0xffffffff));
    scheme.setUIColour (2019, juce::Colour (0xffff0000));

    auto logo = lookAndFeel->getLogo (1);
    // Drawn at the logo's natural size, so the sample positions below are in the artwork's own
    // units.
    const auto image = render (*logo, 1687, 165);
    EXPECT_EQ (image.getPixelAt (80, 80).getARGB(), 0xff00ff00u); // the #223456 mark takes 2017
    EXPECT_EQ (image.getPixelAt (1667, 80).getARGB(), 0xffffffffu); // the black bar takes 2018

    // Two logos are independent; recolouring one leaves the other and the cache alone.
    auto other = lookAndFeel->getLogo (1);
    // Recolours the first logo only after the second exists, so shared contents would show up as
    // blue in the second.
    logo->replaceColour (juce::Colours::white, juce::Colours::blue);
    EXPECT_EQ (render (*other, 1687, 165).getPixelAt (1667, 80).getARGB(), 0xffffffffu);

    // With 2017 transparent (as an absent entry reads) the mark is transparent.
    scheme.setUIColour (2017, juce::Colours::transparentBlack);
    EXPECT_EQ (render (*lookAndFeel->getLogo (1), 1687, 165).getPixelAt (80, 80).getAlpha(), 0);
}

TEST_F (SharedFixture, BubblesAreRoundedWithoutAnArrow)
{
    // BubbleComponent is abstract. The overrides only make it concrete, since the test calls the
    // drawing method directly.
    struct Bubble : juce::BubbleComponent
    {
        void getContentSize (int& w, int& h) override
        {
            w = 60;
            h = 20;
        }
        void paintContent (juce::Graphics&, int, int) override {}
    };

    Bubble bubble;
    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff3060c0));
    bubble.setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xffffffff));

    juce::Image image (juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g (image);
        // The tip lies 9 pixels below the body's lower edge, which would leave room for an arrow
        // to be seen at (40, 36).
        lookAndFeel->drawBubble (g, bubble, { 40.0f, 39.0f }, { 10.0f, 10.0f, 60.0f, 20.0f });
    }

    EXPECT_EQ (image.getPixelAt (40, 20).getARGB(), 0xff3060c0u); // the body
    EXPECT_EQ (image.getPixelAt (40, 36).getAlpha(), 0); // no arrow toward the tip
    EXPECT_GT (image.getPixelAt (40, 8).getBrightness(), 0.5f); // the outline, moved up by 2
    EXPECT_LT (image.getPixelAt (10, 8).getAlpha(), 0x80); // a rounded corner
}
