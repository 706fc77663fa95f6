/*
 * Tests the button and the switch from construction to real clicks. The first tests read
 * properties, stored images and colours directly; where pictures matter, drawables are rendered
 * and compared pixel by pixel. The click tests put components in a TestWindow, move the pointer to
 * a point given in a child's coordinates and press there; the helpers run the message loop, so
 * callbacks have already arrived when the expectations are checked. Counters in listeners and
 * callbacks then tell menu, click and toggle notifications apart.
 */
#include "ButtonTestSupport.h"
#include <tests/support/RealMouse.h>

#include <zq/view/components/ButtonIcons.h>
#include <zq/view/components/ToggleSwitch.h>
#include <zq/view/presentation/ImageCache.h>

#include <optional>
#include <vector>

// The in-house button and switch: construction, presets, images, menu area, accessibility, and
// real clicks through the X server's pointer (run under Xvfb, one test at a time).

using dorvane::test::ButtonFixture;
using zq::View::Components::Button;
using zq::View::Components::ToggleSwitch;
namespace ButtonIcons = zq::View::Components::ButtonIcons;

namespace
{
constexpr int faceId = 0x30000600;
constexpr int onFaceId = 0x30000601;
constexpr int foregroundId = 0x30000602;
constexpr int onForegroundId = 0x30000603;

/** A button that counts its paints. */
class CountingButton : public Button
{
public:
    using Button::Button;
    int paints = 0;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        // Counted before the base class draws, so each paint that reaches the button adds one.
        ++paints;
        Button::paintButton (g, highlighted, down);
    }
};

/** Records what the framework's button listener hears. */
struct ListenerRecord : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void buttonStateChanged (juce::Button* button) override
    {
        // The framework also calls this for hover and press changes, so only a different toggle
        // state is counted. The comparison starts from off, so the record has to be attached to a
        // button that is off.
        if (button->getToggleState() != lastToggleState)
        {
            lastToggleState = button->getToggleState();
            ++toggleChanges;
        }
    }

    int clicks = 0;
    int toggleChanges = 0;
    bool lastToggleState = false;
};

/** A top-level window on the desktop holding the components at their bounds. */
struct TestWindow
{
    // Keeps no ownership of the children. The tests declare them before the window, so the window
    // goes first.
    explicit TestWindow (std::initializer_list<juce::Component*> children)
    {
        window.setBounds (200, 200, 300, 200);

        for (auto* child : children)
            window.addAndMakeVisible (child);

        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        // Time for the window to appear and be painted before the pointer or a paint counter is
        // used.
        dorvane::test::dispatchFor (300);
    }

    ~TestWindow() { window.removeFromDesktop(); }

    /** Moves the real pointer to a point of a child. */
    static void pointAt (juce::Component& child, juce::Point<int> local)
    {
        // With the window at (200, 200) and a child at (20, 20), the child's point (50, 15)
        // becomes (270, 235) on the screen.
        dorvane::test::movePointerTo (child.localPointToGlobal (local));
    }

    juce::Component window;
};

juce::Image renderDrawable (const juce::Drawable& drawable)
{
    return ButtonFixture::paint (16, 16, [&] (juce::Graphics& g) {
        // Stretching brings drawables with different grounds, such as 18 by 17, to the same 16 by
        // 16 image, so they can be compared pixel by pixel.
        drawable.drawWithin (g, { 0.0f, 0.0f, 16.0f, 16.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    });
}

juce::Image renderIcon (ButtonIcons::Icon icon)
{
    return renderDrawable (*zq::View::Presentation::ImageCache::getInstance()->getColouredDrawable (icon.data, icon.size));
}
} // namespace

//==============================================================================
TEST_F (ButtonFixture, ConstructionGivesTheDocumentedValues)
{
    Button button;
    EXPECT_EQ (button.getType(), 0u);
    EXPECT_EQ (button.getStyleId(), 503);
    EXPECT_TRUE (button.getName().isEmpty());
    EXPECT_EQ (button.getLastClickModifiers().getRawFlags(), 0);
    EXPECT_FALSE (button.getClickingTogglesState());

    // A new button holds no image at any index, so later tests can take a non-null image as one
    // that was set.
    for (int index = 0; index < Button::numImageIndexes; ++index)
        EXPECT_EQ (button.getImage (index), nullptr);

    // The argument's type picks the constructor: an int is a style id, an unsigned value a preset
    // type. Button (42) gets style 42, while Button (7u) keeps style 503 and becomes type 7.
    EXPECT_EQ (Button (42).getStyleId(), 42);

    const Button ok (7u);
    EXPECT_EQ (ok.getType(), 7u);
    EXPECT_EQ (ok.getStyleId(), 503);
    EXPECT_EQ (ok.getButtonText(), "OK");
}

TEST_F (ButtonFixture, PresetsGiveTheirTextsImagesAndSettings)
{
    // The defaults in the struct are the values that most presets share, so a row spells out only
    // what its preset changes.
    struct Case
    {
        unsigned type;
        const char* text;
        bool toggles;
        // An empty optional means that the preset must leave that image unset.
        std::optional<ButtonIcons::Icon> offImage, onImage;
        float iconSize = 16.0f, cornerRadius = 4.0f, paddingRatio = 0.1f;
        bool fixedIconSize = true;
    };

    using namespace ButtonIcons;
    const Case cases[] = {
        { 1, "", false, plus(), {} },
        { 2, "", false, document(), {} },
        { 3, "", false, folder(), {} },
        { 4, "", false, trash(), {} },
        { 5, "", false, cross(), {} },
        { 6, "", false, {}, {} },
        { 7, "OK", false, {}, {} },
        { 8, "Cancel", false, {}, {} },
        { 9, "Help", false, {}, {} },
        { 10, "Sign In", false, {}, {} },
        { 11, "", true, chevronRight(), chevronDown(), 10.0f },
        { 12, "", true, chevronLeft(), chevronRight() },
        { 13, "", true, chevronRight(), chevronLeft() },
        { 14, "", true, chevronUp(), chevronDown() },
        { 15, "", true, expandHorizontally(), collapseHorizontally() },
        { 16, "", true, expandVertically(), collapseVertically() },
        { 17, "", true, {}, {} },
        { 18, "", false, threeDots(), {} },
        { 19, "", false, {}, {}, 16.0f, 0.0f },
        { 20, "", true, windowClose(), {}, 16.0f, 0.0f, 0.175f, false },
        { 21, "", true, windowMinimise(), {}, 16.0f, 0.0f, 0.175f, false },
        { 22, "", true, windowMaximise(), windowRestore(), 16.0f, 0.0f, 0.175f, false },
        { 23, "", false, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type);
        Button button (c.type);
        EXPECT_EQ (button.getType(), c.type);
        EXPECT_EQ (button.getButtonText(), c.text);
        EXPECT_EQ (button.getClickingTogglesState(), c.toggles);
        EXPECT_FLOAT_EQ (button.iconSize, c.iconSize);
        EXPECT_FLOAT_EQ (button.cornerRadius, c.cornerRadius);
        EXPECT_FLOAT_EQ (button.paddingRatio, c.paddingRatio);
        EXPECT_EQ (button.fixedIconSize, c.fixedIconSize);
        EXPECT_EQ (button.horizontalContent, 1);

        // Compares renders and not pointers, because the button keeps drawables of its own. The
        // ASSERT leaves only this lambda, so the remaining checks of the loop still run.
        const auto checkImage = [&] (int index, const std::optional<Icon>& icon) {
            auto* image = button.getImage (index);
            ASSERT_EQ (image != nullptr, icon.has_value()) << "image " << index;

            if (image != nullptr)
            {
                EXPECT_TRUE (dorvane::test::sameImages (renderDrawable (*image), renderIcon (*icon))) << "image " << index;
            }
        };

        checkImage (Button::offImageIndex, c.offImage);
        checkImage (Button::onImageIndex, c.onImage);
    }
}

TEST_F (ButtonFixture, PresetIconsAreBlackGlyphsOnTheirGrounds)
{
    using namespace ButtonIcons;
    const std::pair<Icon, juce::Rectangle<float>> icons[] = {
        { plus(), { 16, 16 } },
        { document(), { 16, 16 } },
        { folder(), { 16, 16 } },
        { trash(), { 16, 16 } },
        { cross(), { 16, 16 } },
        { chevronRight(), { 16, 16 } },
        { threeDots(), { 16, 16 } },
        { windowClose(), { 18, 17 } },
        { windowMinimise(), { 17, 17 } },
        { windowMaximise(), { 17, 17 } },
        { windowRestore(), { 17, 17 } },
    };

    for (const auto& [icon, ground] : icons)
    {
        auto drawable = zq::View::Presentation::ImageCache::getInstance()->getColouredDrawable (icon.data, icon.size);
        ASSERT_NE (drawable, nullptr);
        EXPECT_EQ (drawable->getDrawableBounds(), ground);

        const auto image = renderDrawable (*drawable);
        EXPECT_GT (dorvane::test::maximumAlpha (image), 0);

        // Antialiased edges of a black glyph differ in alpha but keep red at zero, so a visible
        // pixel with some red means that the icon is not black.
        EXPECT_EQ (dorvane::test::countPixels (image, { 0, 0, 16, 16 }, [] (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() != 0; }), 0);
    }

    // The plus: two one-pixel bars crossing at the centre from 2 to 14.
    const auto plusImage = renderIcon (plus());
    EXPECT_EQ (opaqueBounds (plusImage, 255), juce::Rectangle<int> (2, 2, 12, 12));
    EXPECT_EQ (at (plusImage, 7, 7).getAlpha(), 255);
    // This pixel lies between the arms, so the icon is a cross and not a filled square.
    EXPECT_EQ (at (plusImage, 4, 4).getAlpha(), 0);
}

TEST_F (ButtonFixture, PresetColoursComeFromTheirLookAndFeels)
{
    // 11: the button's own look-and-feel, on a transparent face.
    juce::LookAndFeel_V4 own;
    own.setColour (foregroundId, juce::Colour (0xff112233));
    own.setColour (onForegroundId, juce::Colour (0xff445566));

    Button disclosure;
    // The preset reads its colours when the type is set, so the look-and-feel has to be in place
    // first.
    disclosure.setLookAndFeel (&own);
    disclosure.setType (11);
    EXPECT_EQ (disclosure.findColour (foregroundId).getARGB(), 0xff112233u);
    EXPECT_EQ (disclosure.findColour (onForegroundId).getARGB(), 0xff445566u);
    EXPECT_EQ (disclosure.findColour (faceId).getARGB(), 0u);
    EXPECT_EQ (disclosure.findColour (onFaceId).getARGB(), 0u);
    disclosure.setLookAndFeel (nullptr);

    // 12 to 16: the parent's look-and-feel, foregrounds swapped; the desktop default without a parent.
    juce::Component parent;
    parent.setLookAndFeel (&own);

    for (unsigned type = 12; type <= 16; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        Button child;
        // The child needs its parent before setType, because these presets look up the parent's
        // colours at that moment.
        parent.addChildComponent (child);
        child.setType (type);
        // The exchange: the parent's foreground 0xff112233 arrives as the child's on foreground,
        // and the parent's on foreground as its plain one.
        EXPECT_EQ (child.findColour (onForegroundId).getARGB(), 0xff112233u);
        EXPECT_EQ (child.findColour (foregroundId).getARGB(), 0xff445566u);
        EXPECT_EQ (child.findColour (faceId).getARGB(), 0u);
        EXPECT_EQ (child.findColour (onFaceId).getARGB(), 0u);
        parent.removeChildComponent (&child);
    }

    parent.setLookAndFeel (nullptr);

    // The type is given to the constructor, when the button cannot have a parent yet, so the
    // colours come from the desktop default.
    Button orphan (12u);
    EXPECT_EQ (orphan.findColour (onForegroundId), lookAndFeel.findColour (foregroundId));
    EXPECT_EQ (orphan.findColour (foregroundId), lookAndFeel.findColour (onForegroundId));

    // 19: the shared look-and-feel's colour-scheme map, elements 2029 and 2026.
    const auto& map = lookAndFeel.getCurrentColourScheme().getColourMap();
    // Checked first, so that the lookups with at() below find both elements.
    ASSERT_EQ (map.count (2029), 1u);
    ASSERT_EQ (map.count (2026), 1u);

    Button tab (19u);
    EXPECT_EQ (tab.findColour (onForegroundId), map.at (2029));
    EXPECT_EQ (tab.findColour (foregroundId), map.at (2026));
    EXPECT_EQ (tab.findColour (faceId).getARGB(), 0u);
    EXPECT_EQ (tab.findColour (onFaceId).getARGB(), 0u);
}

TEST_F (ButtonFixture, PresetsNeverUndoEarlierOnes)
{
    Button button (7u);
    // Type 11 brings images but no text, so the "OK" of type 7 has to survive next to the new
    // chevron.
    button.setType (11);
    EXPECT_EQ (button.getButtonText(), "OK");
    EXPECT_NE (button.getImage (0), nullptr);

    // Type 6 records the type and nothing else.
    Button plain;
    // A radius that is not the default, so that a reset by the preset would be noticed.
    plain.cornerRadius = 9.0f;
    plain.setType (6);
    EXPECT_EQ (plain.getType(), 6u);
    EXPECT_FLOAT_EQ (plain.cornerRadius, 9.0f);
    EXPECT_TRUE (plain.getButtonText().isEmpty());
    EXPECT_EQ (plain.getImage (0), nullptr);
    EXPECT_FALSE (plain.getClickingTogglesState());
    EXPECT_FALSE (plain.isColourSpecified (foregroundId));
}

TEST_F (ButtonFixture, TheCurrentPresetAgainDoesNothingNotEvenARepaint)
{
    CountingButton button (19u);
    button.setBounds (10, 10, 80, 24);
    TestWindow window ({ &button });
    ASSERT_GT (button.paints, 0);

    button.cornerRadius = 7.0f;
    button.setColour (foregroundId, juce::Colours::orange);
    // Lets repaints caused by the changes above finish before the counter is cleared, so that what
    // is counted next comes from setType alone.
    dorvane::test::dispatchFor (200);
    button.paints = 0;

    // Applied again in full, the preset would set the radius back to 0 and replace the orange
    // foreground.
    button.setType (19);
    dorvane::test::dispatchFor (200);
    EXPECT_EQ (button.paints, 0);
    EXPECT_FLOAT_EQ (button.cornerRadius, 7.0f);
    EXPECT_EQ (button.findColour (foregroundId), juce::Colours::orange);

    // Type 6 changes no setting but is a different type, so it does repaint. This also shows that
    // the counter works in this window.
    button.setType (6);
    dorvane::test::dispatchFor (200);
    EXPECT_GT (button.paints, 0);
}

//==============================================================================
TEST_F (ButtonFixture, ImagesByIndex)
{
    Button button;
    const auto a = filledSquare (8.0f);
    const auto b = filledSquare (12.0f);

    // Indexes 2 and 4 share one place: what is stored through either of them is read back through
    // both.
    button.setImageForState (4, a);
    ASSERT_NE (button.getImage (2), nullptr);
    EXPECT_NE (button.getImage (2), a.get()); // a copy of its own
    EXPECT_EQ (button.getImage (4), button.getImage (2));
    // The sides of 8 and 12 tell the two drawables apart after they have been copied.
    EXPECT_EQ (button.getImage (2)->getDrawableBounds(), juce::Rectangle<float> (8.0f, 8.0f));

    button.setImageForState (2, b);
    EXPECT_EQ (button.getImage (4)->getDrawableBounds(), juce::Rectangle<float> (12.0f, 12.0f));

    // Off: no off image yet, so nothing shows; on: the on image.
    EXPECT_EQ (button.getImageToShow(), nullptr);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (button.getImageToShow(), button.getImage (2));

    // Places that nothing draws, and an index out of range.
    button.setToggleState (false, juce::dontSendNotification);
    // These indexes store and return their images, yet with the button off and index 0 empty there
    // is still nothing to show.
    for (const int index : { 1, 3, 5, 6, 7 })
    {
        button.setImageForState (index, a);
        EXPECT_NE (button.getImage (index), nullptr) << index;
    }

    EXPECT_EQ (button.getImageToShow(), nullptr);
    // Indexes outside the range are ignored when storing and give null when read.
    button.setImageForState (8, a);
    button.setImageForState (-1, a);
    EXPECT_EQ (button.getImage (8), nullptr);

    // An empty drawable keeps what is stored; setImage is index 0; the copy is independent.
    auto* stored = button.getImage (2);
    // Null does not clear an image: the same stored object has to remain.
    button.setImageForState (2, nullptr);
    EXPECT_EQ (button.getImage (2), stored);

    button.setImage (a);
    ASSERT_NE (button.getImage (0), nullptr);
    EXPECT_EQ (button.getImageToShow(), button.getImage (0));
    // Recolours the source after it was stored; the button's copy has to stay black.
    a->setFill (juce::Colours::red);
    EXPECT_EQ (dynamic_cast<juce::DrawablePath*> (button.getImage (0))->getFill().colour, juce::Colours::black);

    // With the on state but no on image, the off image shows.
    Button offOnly;
    offOnly.setImage (a);
    offOnly.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (offOnly.getImageToShow(), offOnly.getImage (0));
}

TEST_F (ButtonFixture, TheSwitchStoresNoImages)
{
    Button button (17u);
    button.setImage (filledSquare());
    button.setImageForState (2, filledSquare());
    // The SVG route is refused in the same way as the two drawable setters above.
    button.setIconSvg (ButtonIcons::plus().data, ButtonIcons::plus().size);
    EXPECT_EQ (button.getImage (0), nullptr);
    EXPECT_EQ (button.getImage (2), nullptr);

    ToggleSwitch toggle;
    toggle.setImage (filledSquare());
    EXPECT_EQ (toggle.getImage (0), nullptr);
}

TEST_F (ButtonFixture, TheDisclosureShowsItsChevronByToggleState)
{
    Button button (11u);
    // Type 11 holds both chevrons from the start, and the toggle state only selects which of them
    // is shown.
    EXPECT_TRUE (dorvane::test::sameImages (renderDrawable (*button.getImageToShow()), renderIcon (ButtonIcons::chevronRight())));

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (dorvane::test::sameImages (renderDrawable (*button.getImageToShow()), renderIcon (ButtonIcons::chevronDown())));
}

TEST_F (ButtonFixture, StateChangesSwapTheStateImageColours)
{
    // Reads the colour from the button's stored copy, not from the drawable that was passed in.
    // The cast is needed because the base class has no fill.
    const auto fillOf = [] (Button& button) { return dynamic_cast<juce::DrawablePath*> (button.getImage (0))->getFill().colour; };

    // The off colour in the image becomes the on colour.
    Button button;
    auto red = filledSquare();
    red->setFill (juce::Colours::red);
    button.setImage (red);
    // The first colour is the one to look for, the second the one to put in its place.
    button.stateImageColours = { juce::Colours::red, juce::Colours::blue };
    // Going to the hover state is enough to trigger the exchange; the toggle state stays off
    // throughout.
    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (fillOf (button), juce::Colours::blue);

    // Nothing in the off colour: black is replaced instead.
    Button other;
    other.setImage (filledSquare());
    // The black square contains no red, so the search for the first colour finds nothing and the
    // fallback to black applies.
    other.stateImageColours = { juce::Colours::red, juce::Colours::green };
    other.setState (juce::Button::buttonOver);
    EXPECT_EQ (fillOf (other), juce::Colours::green);

    // Unset colours are black: the image stays black.
    Button unset;
    unset.setImage (filledSquare());
    unset.setState (juce::Button::buttonOver);
    EXPECT_EQ (fillOf (unset), juce::Colours::black);
}

TEST_F (ButtonFixture, SetPaddingRestoresTheDefaultRatio)
{
    Button button;
    button.paddingRatio = 0.3f;
    // Setting a padding also puts the ratio back to its default, here from 0.3 to 0.1, whatever
    // the padding is.
    button.setPadding (5.0f);
    EXPECT_EQ (button.getPadding(), std::optional<float> (5.0f));
    EXPECT_FLOAT_EQ (button.paddingRatio, 0.1f);

    // The ratio returns to the button's current default and not to a fixed 0.1. Clearing the
    // padding does this as well: 0.5 becomes 0.2.
    button.defaultPaddingRatio = 0.2f;
    button.paddingRatio = 0.5f;
    button.setPadding (std::nullopt);
    EXPECT_FALSE (button.getPadding().has_value());
    EXPECT_FLOAT_EQ (button.paddingRatio, 0.2f);
}

TEST_F (ButtonFixture, CornerIndicatorBounds)
{
    struct Case
    {
        int kind, width, height;
        juce::Rectangle<float> expected;
    };

    // The square has sides of 5 and stays 1 pixel off the right and bottom edges: 40 - 5 - 1 = 34
    // and 20 - 5 - 1 = 14. A side longer than the button is cut to the button's size, so a width
    // of 3 gives x = 3 - 3 - 1 = -1. Kinds other than 2 get an empty rectangle.
    const Case cases[] = {
        { 2, 40, 20, { 34.0f, 14.0f, 5.0f, 5.0f } },
        { 2, 3, 20, { -1.0f, 14.0f, 3.0f, 5.0f } },
        { 2, 10, 3, { 4.0f, -1.0f, 5.0f, 3.0f } },
        { 0, 40, 20, {} },
        { 1, 40, 20, {} },
        { 5, 40, 20, {} },
    };

    for (const auto& c : cases)
    {
        Button button;
        button.kind = c.kind;
        button.setSize (c.width, c.height);
        EXPECT_EQ (button.getCornerIndicatorBounds(), c.expected) << c.kind << " " << c.width << "x" << c.height;
        EXPECT_EQ (zq::View::Presentation::LookAndFeel::getCornerIndicatorBounds (button), c.expected);
    }
}

TEST_F (ButtonFixture, AccessibilityRoleAndTitle)
{
    Button plain, toggle;
    plain.setBounds (10, 10, 80, 24);
    plain.setButtonText ("Install");
    toggle.kind = 1;
    toggle.setBounds (10, 50, 80, 24);
    // The framework creates accessibility handlers only for components inside a native window, so
    // this has to come before the handlers are asked for.
    TestWindow window ({ &plain, &toggle });

    auto* handler = plain.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), "Install");
    // A plain button offers neither a press action nor a value to assistive tools.
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_EQ (handler->getValueInterface(), nullptr);

    // An explicit title takes precedence over the button text, and the existing handler reports it
    // without being created again.
    plain.setTitle ("Install the build");
    EXPECT_EQ (handler->getTitle(), "Install the build");

    ASSERT_NE (toggle.getAccessibilityHandler(), nullptr);
    EXPECT_EQ (toggle.getAccessibilityHandler()->getRole(), juce::AccessibilityRole::toggleButton);
}

TEST_F (ButtonFixture, TheSwitchKeepsItsSizeAndCentresItself)
{
    ToggleSwitch toggle;
    EXPECT_EQ (toggle.getType(), 17u);
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (0, 0, 26, 16));
    EXPECT_EQ (toggle.getSwitchWidth(), 26);
    EXPECT_EQ (toggle.getSwitchHeight(), 16);
    EXPECT_EQ (toggle.findColour (onFaceId), lookAndFeel.findColour (2000));

    // The requested bounds only give the area to centre in: (100 - 26) / 2 = 37 and (40 - 16) / 2
    // = 12. An odd remainder is dropped, so 27 by 17 stays at its origin, and a smaller area gives
    // a negative offset: (20 - 26) / 2 = -3.
    const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { { 0, 0, 100, 40 }, { 37, 12, 26, 16 } },
        { { 10, 20, 26, 16 }, { 10, 20, 26, 16 } },
        { { 5, 5, 27, 17 }, { 5, 5, 26, 16 } },
        { { 0, 0, 20, 10 }, { -3, -3, 26, 16 } },
    };

    for (const auto& [given, expected] : cases)
    {
        toggle.setBounds (given);
        EXPECT_EQ (toggle.getBounds(), expected) << given.toString();
    }
}

TEST_F (ButtonFixture, TheSwitchNeedsTheSharedLookAndFeel)
{
    juce::LookAndFeel_V4 other;
    juce::LookAndFeel::setDefaultLookAndFeel (&other);
    // The constructor itself throws, before there is a switch to paint.
    EXPECT_THROW (ToggleSwitch(), std::runtime_error);
    // Put back before the local look-and-feel goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

//==============================================================================
// Real clicks.

TEST_F (ButtonFixture, ClickingAPlainButtonClicksOnceWithItsModifiers)
{
    Button button (10u);
    button.setBounds (20, 20, 100, 30);
    ListenerRecord record;
    button.addListener (&record);

    std::vector<juce::ModifierKeys> reported;
    button.onClickWithModifiers = [&] (const juce::ModifierKeys& mods) { reported.push_back (mods); };

    TestWindow window ({ &button });
    TestWindow::pointAt (button, { 50, 15 });
    ASSERT_TRUE (dorvane::test::clickPointer());

    EXPECT_EQ (record.clicks, 1);
    ASSERT_EQ (reported.size(), 1u);
    // The modifiers describe the click with its button still held, although the callback has come
    // from a complete press and release.
    EXPECT_TRUE (reported.front().isLeftButtonDown());
    EXPECT_EQ (button.getLastClickModifiers(), reported.front());
    EXPECT_FALSE (button.getToggleState());
    // The record is destroyed before the button, so it has to be taken off the listener list
    // first.
    button.removeListener (&record);
}

TEST_F (ButtonFixture, ClickingAToggleFlipsItAndReportsOnce)
{
    Button button (11u);
    button.setBounds (20, 20, 30, 30);
    ListenerRecord record;
    button.addListener (&record);

    int reported = 0;
    button.onClickWithModifiers = [&] (const juce::ModifierKeys& mods) {
        ++reported;
        EXPECT_TRUE (mods.isLeftButtonDown());
        // True is expected in the first call and false in the second, so the callback has to see
        // the new state each time.
        EXPECT_TRUE (button.getToggleState() == (reported == 1)); // called after the state changed
    };

    TestWindow window ({ &button });
    TestWindow::pointAt (button, { 15, 15 });
    ASSERT_TRUE (dorvane::test::clickPointer());

    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (reported, 1);
    EXPECT_EQ (record.toggleChanges, 1);
    // The state change is the notification; the click message of the click itself is skipped,
    // so listeners hear one click (the framework's toggle notification), not two.
    EXPECT_EQ (record.clicks, 1);

    // The pointer has not moved, so this click lands on the same button and turns it off again.
    ASSERT_TRUE (dorvane::test::clickPointer());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (reported, 2);
    EXPECT_EQ (record.toggleChanges, 2);
    button.removeListener (&record);
}

TEST_F (ButtonFixture, ClickingTheSwitchFlipsIt)
{
    ToggleSwitch toggle;
    // The switch centres itself at (37, 12) with its size of 26 by 16, so the point (13, 8) used
    // below is its middle.
    toggle.setBounds (0, 0, 100, 40);
    int reported = 0;
    toggle.onClickWithModifiers = [&] (const juce::ModifierKeys&) { ++reported; };

    TestWindow window ({ &toggle });
    TestWindow::pointAt (toggle, { 13, 8 });
    ASSERT_TRUE (dorvane::test::clickPointer());
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (reported, 1);

    ASSERT_TRUE (dorvane::test::clickPointer());
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (reported, 2);
}

TEST_F (ButtonFixture, ARightPressOnAMenuButtonOpensTheMenuWithoutPressingIt)
{
    Button button (10u);
    button.kind = 2;
    button.setBounds (20, 20, 100, 30);
    ListenerRecord record;
    button.addListener (&record);
    int menus = 0, reported = 0;
    button.onMenuClick = [&] { ++menus; };
    button.onClickWithModifiers = [&] (const juce::ModifierKeys&) { ++reported; };

    TestWindow window ({ &button });
    TestWindow::pointAt (button, { 50, 15 });

    using dorvane::test::PointerButton;
    ASSERT_TRUE (dorvane::test::pressPointerButton (PointerButton::right));
    // The right button is held down at this point, yet the button shows only the hover state.
    EXPECT_EQ (button.getState(), juce::Button::buttonOver);
    TestWindow::pointAt (button, { 60, 16 }); // a drag does not press it either
    EXPECT_EQ (button.getState(), juce::Button::buttonOver);
    ASSERT_TRUE (dorvane::test::releasePointerButton (PointerButton::right));

    EXPECT_EQ (menus, 1);
    EXPECT_EQ (record.clicks, 0);
    EXPECT_EQ (reported, 0);

    // Without a menu callback the release clicks nothing either.
    button.onMenuClick = nullptr;
    ASSERT_TRUE (dorvane::test::pressPointerButton (PointerButton::right));
    ASSERT_TRUE (dorvane::test::releasePointerButton (PointerButton::right));
    EXPECT_EQ (record.clicks, 0);
    EXPECT_EQ (reported, 0);

    // A plain button clicks on the right button as the framework's buttons do.
    button.kind = 0;
    ASSERT_TRUE (dorvane::test::pressPointerButton (PointerButton::right));
    ASSERT_TRUE (dorvane::test::releasePointerButton (PointerButton::right));
    EXPECT_EQ (record.clicks, 1);
    button.removeListener (&record);
}

TEST_F (ButtonFixture, APressInTheMenuSquareCallsTheMenuNotTheClick)
{
    Button button (10u);
    button.kind = 2;
    button.setBounds (20, 20, 100, 30); // menu square (94, 24, 5, 5)
    ListenerRecord record;
    button.addListener (&record);
    int menus = 0, reported = 0;
    button.onMenuClick = [&] { ++menus; };
    button.onClickWithModifiers = [&] (const juce::ModifierKeys&) { ++reported; };

    TestWindow window ({ &button });

    struct Case
    {
        juce::Point<int> point;
        int menus, clicks;
    };

    // Inside the square, its left and top edges included; its right and bottom edges excluded.
    const Case cases[] = {
        { { 96, 26 }, 1, 0 },
        { { 94, 24 }, 1, 0 },
        { { 98, 28 }, 1, 0 },
        { { 99, 26 }, 0, 1 },
        { { 96, 29 }, 0, 1 },
        { { 50, 15 }, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.point.toString());
        // The cases share one button and one window, so the counters start from zero for each
        // point.
        menus = reported = record.clicks = 0;
        TestWindow::pointAt (button, c.point);
        ASSERT_TRUE (dorvane::test::clickPointer());
        EXPECT_EQ (menus, c.menus);
        EXPECT_EQ (record.clicks, c.clicks);
        EXPECT_EQ (reported, c.clicks);
        // After a press that opened the menu, too, the button must not stay in its pressed state.
        EXPECT_NE (button.getState(), juce::Button::buttonDown);
    }

    button.removeListener (&record);
}

TEST_F (ButtonFixture, AMenuButtonUnderThePointerShowsItsCornerTriangle)
{
    Button button;
    button.kind = 2;
    button.cornerRadius = 0.0f;
    button.setColour (faceId, juce::Colour (0xff6491c3));
    button.setBounds (20, 20, 40, 20); // menu square (34, 14, 5, 5)

    TestWindow window ({ &button });
    // A point outside the menu square: hovering anywhere on the button has to bring up the
    // triangle.
    TestWindow::pointAt (button, { 10, 10 });
    dorvane::test::dispatchFor (100);
    ASSERT_TRUE (button.isOver());
    // This render uses the button's own hover state, set by the real pointer, and not flags passed
    // in by the test.
    EXPECT_TRUE (near (at (renderButton (button), 38, 18), 0xffffffff));

    // A screen position outside the window, which starts at (200, 200), so the button loses its
    // hover state.
    dorvane::test::movePointerTo ({ 5, 5 });
    dorvane::test::dispatchFor (100);
    ASSERT_FALSE (button.isOver());
    EXPECT_TRUE (near (at (renderButton (button), 38, 18), 0xff6491c3));
}
