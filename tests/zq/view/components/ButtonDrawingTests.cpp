/*
 * Checks how the shared look-and-feel paints buttons and switches, by rendering them into
 * transparent images and reading pixels back. Most tests set up a button, render its face or its
 * content separately through the fixture, and compare single pixels or the bounds of matching
 * pixels with values worked out from the geometry. The face renderer takes hover and press as
 * flags, while enabled, toggle and content states are read from the button itself and must be set
 * on it before rendering. No window is opened here.
 */
#include "ButtonTestSupport.h"

#include <zq/view/components/ToggleSwitch.h>

// The shared look-and-feel's drawing of the in-house button, rendered into images.

using dorvane::test::ButtonFixture;
using zq::View::Components::Button;
using zq::View::Components::ToggleSwitch;

namespace
{
constexpr int faceId = 0x30000600;
constexpr int onFaceId = 0x30000601;
constexpr int foregroundId = 0x30000602;
constexpr int onForegroundId = 0x30000603;
constexpr int imageId = 0x30000604;
constexpr int textId = 0x30000606;
constexpr int frameId = 0x30000608;

// Opaque, with three different channels, so a wrong factor or a swapped channel shows up in the
// comparison.
constexpr juce::uint32 faceArgb = 0xff6491c3;
constexpr juce::uint32 onFaceArgb = 0xff30a050;

/** The horizontal extent of the pixels in a row whose alpha is at least the threshold. */
juce::Range<int> rowExtent (const juce::Image& image, int y, int threshold = 255)
{
    // Searches an area one pixel high. The end of the range lies one past the last match, so
    // pixels 13 to 26 give (13, 27). A threshold of 255 accepts only wholly covered pixels, while
    // 1 finds the faintest trace.
    return dorvane::test::boundsOfPixels (image, { 0, y, image.getWidth(), 1 }, [threshold] (juce::Colour c) { return c.getAlpha() >= threshold; })
        .getHorizontalRange();
}

/** The bounds of the pixels close to a colour (alpha at least 128). */
juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour)
{
    return dorvane::test::boundsOfPixels (image, [colour] (juce::Colour pixel) {
        // The alpha limit drops faint edge pixels, and the margin of 40 per channel allows for
        // antialiasing and rounding. Red and blue differ by 255 in two channels, so one pixel
        // cannot match both.
        return pixel.getAlpha() >= 128 && std::abs (pixel.getRed() - colour.getRed()) < 40
               && std::abs (pixel.getGreen() - colour.getGreen()) < 40 && std::abs (pixel.getBlue() - colour.getBlue()) < 40;
    });
}
} // namespace

//==============================================================================
TEST_F (ButtonFixture, FaceColoursPerState)
{
    struct Case
    {
        const char* name;
        unsigned type;
        bool enabled, on, highlighted, down;
        juce::uint32 expected;
    };

    // Preset 10 with opaque faces; preset 19 keeps the look-and-feel's transparent face, so the
    // foreground (0xb2ebebeb) tints it under the mouse.
    const Case cases[] = {
        { "normal", 10, true, false, false, false, faceArgb },
        { "hover: alpha x 0.7", 10, true, false, true, false, 0xb26491c3 },
        { "pressed: darkened by 0.8333333", 10, true, false, true, true, 0xb25378a2 },
        { "pressed without hover", 10, true, false, false, true, 0xff5378a2 },
        { "disabled: alpha x 0.6", 10, false, false, false, false, 0x996491c3 },
        { "disabled ignores the mouse", 10, false, false, true, true, 0x996491c3 },
        { "on: the on face", 10, true, true, false, false, onFaceArgb },
        { "transparent face", 19, true, false, false, false, 0x00000000 },
        { "transparent face, hover: foreground x 0.15", 19, true, false, true, false, 0x1bebebeb },
        { "transparent face, pressed", 19, true, false, true, true, 0x1bc3c3c3 },
    };

    // The expected values follow from the factors in the names. Hover: 255 x 0.7 = 178, or 0xb2.
    // Pressed: red 0x64 is 100, and 100 x 0.8333333 = 83, or 0x53. Disabled: 255 x 0.6 = 153, or
    // 0x99. The transparent face under the mouse: 0xb2 x 0.15 = 26.7, which rounds to 0x1b.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Button button (c.type);
        button.setSize (60, 24);

        // Preset 19 has to keep the transparent faces it sets itself, or its rows would test the
        // wrong branch.
        if (c.type == 10)
        {
            button.setColour (faceId, juce::Colour (faceArgb));
            button.setColour (onFaceId, juce::Colour (onFaceArgb));
        }

        button.setEnabled (c.enabled);
        button.setToggleState (c.on, juce::dontSendNotification);
        // The middle of the 60 by 24 button, away from the corners and the edge.
        EXPECT_TRUE (near (at (renderBackground (button, c.highlighted, c.down), 30, 12), c.expected));
    }
}

TEST_F (ButtonFixture, ADisabledParentDisablesTheFace)
{
    juce::Component parent;
    Button button (10u);
    button.setSize (60, 24);
    button.setColour (faceId, juce::Colour (faceArgb));
    parent.addAndMakeVisible (button);
    // The button's own enabled flag stays set; Component::isEnabled also asks the parents, so the
    // face must dim to the same 0x99 as a button disabled directly.
    parent.setEnabled (false);
    EXPECT_TRUE (near (at (renderBackground (button), 30, 12), 0x996491c3));
}

TEST_F (ButtonFixture, TheFrameIsStrokedInsideTheFace)
{
    Button button;
    button.setSize (60, 24);
    button.setColour (faceId, juce::Colour (faceArgb));
    button.setColour (frameId, juce::Colours::red);
    const auto image = renderBackground (button);
    // Row 0 and column 0 are pure frame and row 1 is pure face, so the stroke is one pixel wide
    // and lies wholly inside. A stroke centred on the edge would mix frame and face in the first
    // row.
    EXPECT_TRUE (near (at (image, 30, 0), 0xffff0000));
    EXPECT_TRUE (near (at (image, 0, 12), 0xffff0000));
    EXPECT_TRUE (near (at (image, 30, 1), faceArgb));
}

TEST_F (ButtonFixture, OnlyUnconnectedCornersAreRounded)
{
    struct Case
    {
        int flags;
        bool topLeft, topRight, bottomLeft, bottomRight; // square (filled) corners
    };

    // A connected edge squares both corners it touches: ConnectedOnRight gives the top right and
    // the bottom right. Left and right together therefore square all four.
    const Case cases[] = {
        { 0, false, false, false, false },
        { juce::Button::ConnectedOnRight, false, true, false, true },
        { juce::Button::ConnectedOnLeft, true, false, true, false },
        { juce::Button::ConnectedOnTop, true, true, false, false },
        { juce::Button::ConnectedOnBottom, false, false, true, true },
        { juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.flags);
        Button button;
        button.setSize (40, 20);
        button.setColour (faceId, juce::Colour (faceArgb));
        button.setConnectedEdges (c.flags);
        const auto image = renderBackground (button);
        // A rounded corner covers only part of its outermost pixel, so a high alpha there means a
        // square corner.
        const auto square = [&] (int x, int y) { return at (image, x, y).getAlpha() >= 240; };
        EXPECT_EQ (square (0, 0), c.topLeft);
        EXPECT_EQ (square (39, 0), c.topRight);
        EXPECT_EQ (square (0, 19), c.bottomLeft);
        EXPECT_EQ (square (39, 19), c.bottomRight);
    }
}

TEST_F (ButtonFixture, TheDisclosureNeverGetsAFaceAndDimsItsImageByState)
{
    Button button (11u);
    button.setSize (24, 24);
    button.setColour (faceId, juce::Colour (faceArgb));
    // Set after the preset, because type 11 stores foreground colours of its own on the button.
    button.setColour (foregroundId, juce::Colour (0xff00c000));
    button.setImage (filledSquare());

    // The face colour is opaque, so a face drawn for one of the four flag combinations would show
    // as a non-zero alpha.
    for (const auto highlighted : { false, true })
        for (const auto down : { false, true })
            EXPECT_EQ (dorvane::test::maximumAlpha (renderBackground (button, highlighted, down)), 0) << highlighted << down;

    // 60 % opaque, fully opaque under the mouse, half opaque while pressed; the 10 pixel icon size.
    const std::pair<juce::Button::ButtonState, int> states[] = {
        { juce::Button::buttonNormal, 153 }, { juce::Button::buttonOver, 255 }, { juce::Button::buttonDown, 128 }
    };

    for (const auto& [state, alpha] : states)
    {
        // The content renderer gets no mouse flags; it takes hover and press from the button's
        // state.
        button.setState (state);
        const auto image = renderContent (button);
        EXPECT_NEAR (dorvane::test::maximumAlpha (image), alpha, 1) << state;
        // Raising the alpha to 255 compares the colour alone: the black source square has to come
        // out in the foreground colour.
        EXPECT_TRUE (near (at (image, 12, 12).withAlpha ((juce::uint8) 255), 0xff00c000));
        // The 16 pixel square is scaled down to the icon size of 10 and centred: (24 - 10) / 2 =
        // 7. The threshold is one below the expected alpha, to match the tolerance above.
        EXPECT_EQ (opaqueBounds (image, alpha - 1), juce::Rectangle<int> (7, 7, 10, 10));
    }
}

TEST_F (ButtonFixture, TheSwitchDrawsItsTrackAndKnob)
{
    ToggleSwitch toggle;
    toggle.setColour (foregroundId, juce::Colour (0xff808080));
    const auto onColour = toggle.findColour (onFaceId);
    // The pixel checks below compare the track with this colour directly and at alpha 153, which
    // needs an opaque starting colour.
    ASSERT_EQ (onColour.getAlpha(), 255);

    // On: knob of diameter 13 at x 11.5 (pixels 12 to 23 wholly white), the track in the on colour.
    toggle.setToggleState (true, juce::dontSendNotification);
    // The knob spans 11.5 to 24.5, so pixels 11 and 24 are only partly white and must fail the
    // comparison. Pixel 4 lies on the track, clear of the knob.
    auto image = renderBackground (toggle);
    EXPECT_TRUE (near (at (image, 18, 8), 0xffffffff));
    EXPECT_TRUE (near (at (image, 12, 8), 0xffffffff));
    EXPECT_TRUE (near (at (image, 23, 8), 0xffffffff));
    EXPECT_FALSE (near (at (image, 11, 8), 0xffffffff));
    EXPECT_FALSE (near (at (image, 24, 8), 0xffffffff));
    EXPECT_TRUE (near (at (image, 4, 8), onColour.getARGB()));

    // Off: knob at x 1.5, the track in the foreground at alpha 0xb2.
    toggle.setToggleState (false, juce::dontSendNotification);
    // The knob now spans 1.5 to 14.5, the mirror image within the width of 26: 26 - 13 - 1.5 =
    // 11.5 was its place when on. The track is therefore sampled on the right.
    image = renderBackground (toggle);
    EXPECT_TRUE (near (at (image, 2, 8), 0xffffffff));
    EXPECT_TRUE (near (at (image, 13, 8), 0xffffffff));
    EXPECT_FALSE (near (at (image, 1, 8), 0xffffffff));
    EXPECT_FALSE (near (at (image, 14, 8), 0xffffffff));
    EXPECT_TRUE (near (at (image, 21, 8), 0xb2808080));

    // Disabled and on: the track at alpha 0.6 x 255, the knob's white at 0x66 over it.
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setEnabled (false);
    image = renderBackground (toggle);
    EXPECT_TRUE (near (at (image, 4, 8), onColour.withAlpha ((juce::uint8) 153).getARGB()));
    // White at 0x66 is 0.4 opaque, and over a track of 0.6 it gives 0.4 + 0.6 x 0.6 = 0.76, about
    // 194 of 255. The track shows through the knob.
    EXPECT_LT (at (image, 18, 8).getAlpha(), 255);
    EXPECT_FALSE (near (at (image, 18, 8), 0xffffffff));
}

TEST_F (ButtonFixture, ADisabledButtonDimsFaceTextAndImage)
{
    // Makes a new button for each render, so no state carries over from one to the next.
    const auto render = [this] (bool enabled, const juce::String& text, bool withImage) {
        Button button;
        button.setSize (80, 24);
        button.setColour (foregroundId, juce::Colours::white);
        button.setButtonText (text);

        if (withImage)
            button.setImage (filledSquare());

        button.setEnabled (enabled);
        return renderContent (button);
    };

    // Antialiased glyphs need not reach full coverage, so the enabled text is measured first and
    // the disabled text is compared with 0.6 of that, not with a fixed alpha. The lower limit of
    // 200 makes sure there is real text to compare.
    const auto enabledText = dorvane::test::maximumAlpha (render (true, "Wm", false));
    ASSERT_GT (enabledText, 200);
    EXPECT_NEAR (dorvane::test::maximumAlpha (render (false, "Wm", false)), enabledText * 0.6, 2.0);

    // The 16 pixel image is centred on 80 by 24 and covers x 32 to 48 and y 4 to 20, so the
    // sampled pixel is wholly inside it. Images dim to 0.4 where text dims to 0.6.
    EXPECT_EQ (at (render (true, {}, true), 40, 12).getAlpha(), 255);
    EXPECT_NEAR (at (render (false, {}, true), 40, 12).getAlpha(), 102, 1); // opacity 0.4
}

TEST_F (ButtonFixture, EqualFaceAndForegroundGiveContrastingText)
{
    // Text in the colour of its own face could not be read, so a light face has to give black text
    // and a dark one white.
    for (const auto& [face, expected] : { std::pair { 0xffe0e0e0u, 0xff000000u }, std::pair { 0xff202020u, 0xffffffffu } })
    {
        Button button;
        button.setSize (80, 24);
        button.setButtonText ("Wm");
        button.setColour (faceId, juce::Colour (face));
        button.setColour (foregroundId, juce::Colour (face));

        const auto image = renderContent (button);
        // The pixel with the most alpha is the one least affected by antialiasing; made opaque, it
        // gives the text colour itself.
        const auto strongest = dorvane::test::pixelWithMost (image, image.getBounds(), [] (juce::Colour c) { return (int) c.getAlpha(); });

        EXPECT_TRUE (near (strongest.withAlpha ((juce::uint8) 255), expected)) << std::hex << face;
    }
}

TEST_F (ButtonFixture, AMenuButtonShowsItsCornerTriangleOnlyUnderTheMouse)
{
    Button button;
    button.kind = 2;
    // With a radius of 4 the rounding would cut into pixel (38, 18), whose far corner lies about
    // 4.24 from the arc's centre at (36, 16).
    button.cornerRadius = 0.0f;
    button.setSize (40, 20);
    button.setColour (faceId, juce::Colour (faceArgb));

    auto image = renderBackground (button, true, false);
    // The corner square is (34, 14, 5, 5), so (38, 18) is its last pixel. (35, 15) is inside the
    // square too, but in the half above the diagonal, which the triangle leaves free.
    EXPECT_TRUE (near (at (image, 38, 18), 0xffffffff));
    EXPECT_TRUE (near (at (image, 35, 15), 0xb26491c3)); // outside the triangle: the hovered face
    EXPECT_TRUE (near (at (image, 20, 10), 0xb26491c3));

    image = renderBackground (button, false, false);
    EXPECT_TRUE (near (at (image, 38, 18), faceArgb));

    button.setEnabled (false);
    // A disabled button still shows its triangle when the highlighted flag is passed, in opaque
    // grey and not in white.
    EXPECT_TRUE (near (at (renderBackground (button, true, false), 38, 18), 0xff808080));
}

TEST_F (ButtonFixture, MarkKindsDrawTheirVariants)
{
    // Kinds 3, 4 and 6 fill with the foreground (+ 1 when on).
    const auto render = [this] (int kind, bool on, bool highlighted) {
        Button button;
        button.kind = kind;
        button.setSize (60, 20);
        button.setColour (foregroundId, juce::Colour (0xff2060a0));
        button.setColour (onForegroundId, juce::Colour (0xffa06020));
        button.setToggleState (on, juce::dontSendNotification);
        return renderBackground (button, highlighted, false);
    };

    // 3: a filled rounded rectangle when on, its outline when off.
    EXPECT_TRUE (near (at (render (3, true, false), 30, 10), 0xffa06020));
    EXPECT_EQ (at (render (3, false, false), 30, 10).getAlpha(), 0);
    // The outline is antialiased, so only its presence is checked, while the hollow centre above
    // has to be exactly empty.
    EXPECT_GT (at (render (3, false, false), 30, 0).getAlpha(), 0);

    // 4: a thick ring at the left when on, a thin one when off; nothing beyond 16 pixels.
    auto ring = render (4, true, false);
    // Pixel (3, 10) is covered by the thick ring but lies in the hole of the thin one, whose
    // stroke is looked for at column 0.
    EXPECT_TRUE (near (at (ring, 3, 10), 0xffa06020));
    EXPECT_EQ (rowExtent (ring, 10, 1).getEnd() <= 16, true);
    EXPECT_EQ (at (render (4, false, false), 3, 10).getAlpha(), 0);
    EXPECT_GT (at (render (4, false, false), 0, 10).getAlpha(), 0);

    // 6: a one-pixel bar at the left when on; a tint under the mouse (x 0.7, then x 0.1 on, x 0.5 off).
    auto bar = render (6, true, false);
    EXPECT_TRUE (near (at (bar, 0, 10), 0xffa06020));
    // Rows 2 and 17 are empty, so the bar stops short of the top and bottom edges.
    EXPECT_EQ (at (bar, 0, 2).getAlpha(), 0);
    EXPECT_EQ (at (bar, 0, 17).getAlpha(), 0);
    EXPECT_EQ (at (bar, 5, 10).getAlpha(), 0);
    // 0.7 x 0.1 x 255 = 17.85, or 0x12, when on; 0.7 x 0.5 x 255 = 89, or 0x59, when off.
    EXPECT_TRUE (near (at (render (6, true, true), 5, 10), 0x12a06020));
    EXPECT_TRUE (near (at (render (6, false, true), 5, 10), 0x592060a0));
    EXPECT_EQ (at (render (6, false, true), 5, 2).getAlpha(), 0);
}

//==============================================================================
TEST_F (ButtonFixture, TextWithoutAnImageIsInsetUnlessCentred)
{
    Button button;
    button.setSize (120, 24);
    button.setButtonText ("Wm");
    button.setColour (foregroundId, juce::Colours::white);

    // The inset is 8 on both sides, so text starts at 8 and ends at 120 - 8 = 112. The two pixels
    // of slack are for the blank space beside the glyphs.
    button.textJustification = juce::Justification::centredLeft;
    auto left = opaqueBounds (renderContent (button), 64);
    EXPECT_GE (left.getX(), 8);
    EXPECT_LE (left.getX(), 10);

    button.textJustification = juce::Justification::centredRight;
    auto right = opaqueBounds (renderContent (button), 64);
    EXPECT_LE (right.getRight(), 112);
    EXPECT_GE (right.getRight(), 110);

    button.textJustification = juce::Justification::centred;
    auto centred = opaqueBounds (renderContent (button), 64);
    EXPECT_NEAR (centred.getCentreX(), 60, 2);
}

TEST_F (ButtonFixture, ImageAndTextSideBySideByPlacement)
{
    const juce::Font font (12.0f);
    const auto textWidth = font.getStringWidthFloat ("Install");
    // The image of 16, a gap of 4 and the text are centred as one group. A text 40 wide, for
    // example, would make a group of 60 that starts at (200 - 60) / 2 = 70.
    const auto groupX = (200.0f - (16.0f + 4.0f + textWidth)) / 2.0f;

    for (const auto placement : { 2, 0 })
    {
        SCOPED_TRACE (placement);
        Button button;
        button.setSize (200, 30);
        button.setButtonText ("Install");
        button.setImage (filledSquare());
        // Different colours for image and text let one render be split into the bounds of each.
        button.setColour (imageId, juce::Colours::red);
        button.setColour (textId, juce::Colours::blue);
        button.imagePlacement = placement;

        const auto image = renderContent (button);
        const auto icon = boundsOfColour (image, juce::Colours::red);
        const auto text = boundsOfColour (image, juce::Colours::blue);
        ASSERT_FALSE (icon.isEmpty());
        ASSERT_FALSE (text.isEmpty());
        EXPECT_EQ (icon.getHeight(), 16);
        // Centred in the height: (30 - 16) / 2 = 7.
        EXPECT_EQ (icon.getY(), 7);

        if (placement == 2)
        {
            EXPECT_NEAR (icon.getX(), groupX, 1.0);
            EXPECT_GT (text.getX(), icon.getRight());
        }
        else
        {
            // With placement 0 the image comes last, so its right edge is the end of the group and
            // the text begins where the group does.
            EXPECT_NEAR (icon.getRight(), groupX + 16.0f + 4.0f + textWidth, 1.0);
            EXPECT_LT (text.getRight(), icon.getX());
            EXPECT_NEAR (text.getX(), groupX, 2.0);
        }
    }
}

TEST_F (ButtonFixture, AGroupWiderThanNinetyPercentShowsOnlyTheImage)
{
    const auto render = [this] (int width, const juce::String& text) {
        Button button;
        button.setSize (width, 20);
        button.setButtonText (text);
        button.setImage (filledSquare());
        button.setColour (foregroundId, juce::Colours::white);
        return renderContent (button);
    };

    // Being equal to the render without a caption shows that the image is also placed as if there
    // were no text. The wide button shows that the same caption does appear when there is room.
    EXPECT_TRUE (dorvane::test::sameImages (render (40, "A long caption"), render (40, {})));
    EXPECT_FALSE (dorvane::test::sameImages (render (200, "A long caption"), render (200, {})));
}

TEST_F (ButtonFixture, VerticalLayoutPutsTheTextUnderTheImage)
{
    Button button;
    button.setSize (60, 80);
    button.horizontalContent = 0;
    // Lets the image scale with the button; a fixed icon would stay at its icon size.
    button.fixedIconSize = false;
    button.setPadding (4.0f);
    button.setButtonText ("Wm");
    button.setImage (filledSquare());
    button.setColour (imageId, juce::Colours::red);
    button.setColour (textId, juce::Colours::blue);

    const auto image = renderContent (button);
    const auto icon = boundsOfColour (image, juce::Colours::red);
    const auto text = boundsOfColour (image, juce::Colours::blue);
    ASSERT_FALSE (text.isEmpty());
    EXPECT_GT (text.getY(), icon.getBottom() - 1);
    EXPECT_GE (text.getBottom(), 75);

    // The image fills the part above the text, inset by the padding, keeping its proportions.
    EXPECT_EQ (icon.getWidth(), 52);
    EXPECT_NEAR (icon.getHeight(), 52, 1);
}

TEST_F (ButtonFixture, AFixedIconIsCentredAndShrinksToTheInsetArea)
{
    Button button;
    button.setImage (filledSquare());
    button.setColour (foregroundId, juce::Colours::white);

    button.setSize (40, 40);
    // The icon keeps its 16 pixels: (40 - 16) / 2 = 12.
    EXPECT_EQ (opaqueBounds (renderContent (button), 255), juce::Rectangle<int> (12, 12, 16, 16));

    // 20 x 20 with a padding of 4: the inset area is 12 wide.
    button.setSize (20, 20);
    button.setPadding (4.0f);
    EXPECT_EQ (opaqueBounds (renderContent (button), 255), juce::Rectangle<int> (4, 4, 12, 12));

    // There is no button text either, so nothing at all may be drawn.
    button.showImage = false;
    EXPECT_EQ (dorvane::test::maximumAlpha (renderContent (button)), 0);
}

TEST_F (ButtonFixture, WindowButtonsHaveSquareCornersAndAPaddingOfTheSmallerSide)
{
    Button button (20u);
    button.setSize (40, 24);
    button.setColour (faceId, juce::Colour (faceArgb));
    button.setColour (foregroundId, juce::Colours::white);
    EXPECT_GE (at (renderBackground (button), 0, 0).getAlpha(), 250);
    EXPECT_GE (at (renderBackground (button), 39, 23).getAlpha(), 250);

    // The drawing fills the area inset by 0.175 x 24 = 4.2 on every side, centred: 15.6 square.
    button.setImage (filledSquare());
    // The square spans 20 - 7.8 = 12.2 to 27.8 across and 4.2 to 19.8 down. Wholly covered are
    // columns 13 to 26 and rows 5 to 18, 14 of each; column 12 is partly covered and column 11 not
    // at all.
    const auto image = renderContent (button);
    EXPECT_EQ (rowExtent (image, 12), juce::Range<int> (13, 27));
    EXPECT_EQ (opaqueBounds (image, 255), juce::Rectangle<int> (13, 5, 14, 14));
    EXPECT_GT (at (image, 12, 12).getAlpha(), 0);
    EXPECT_EQ (at (image, 11, 12).getAlpha(), 0);

    // Its own cross, at the same scale.
    Button close (20u);
    close.setSize (40, 24);
    close.setColour (foregroundId, juce::Colours::white);
    // The bounds are the inset area widened to whole pixels, so even the faintest edge of the
    // cross has to stay within them.
    const auto cross = opaqueBounds (renderContent (close), 1);
    EXPECT_GE (cross.getX(), 4);
    EXPECT_LE (cross.getRight(), 36);
    EXPECT_GE (cross.getY(), 4);
    EXPECT_LE (cross.getBottom(), 20);
}

TEST_F (ButtonFixture, TheUnderlinedPresetUnderlinesItsTextWhenOn)
{
    Button button (19u);
    button.setSize (80, 20);
    button.setButtonText ("Builds");
    const auto onColour = button.findColour (onForegroundId);

    // Row 19 is the last row of the button. Without the underline not even a faint pixel may reach
    // it, so what is found there below is the line and not a descender.
    EXPECT_EQ (rowExtent (renderContent (button), 19, 1).getLength(), 0);

    button.setToggleState (true, juce::dontSendNotification);
    const auto image = renderContent (button);
    const auto line = rowExtent (image, 19, 250);
    // The line is as wide as the text, not the button, and is centred with it at 80 / 2 = 40.
    EXPECT_NEAR (line.getLength(), juce::Font (12.0f).getStringWidthFloat ("Builds"), 2.0);
    EXPECT_NEAR ((line.getStart() + line.getEnd()) / 2.0, 40.0, 1.0);
    EXPECT_TRUE (near (at (image, 40, 19), onColour.withAlpha ((juce::uint8) 255).getARGB()));
}

TEST_F (ButtonFixture, AStyledButtonIsDrawnByTheStyledPainter)
{
    Button button (10u);
    button.setSize (60, 24);
    button.setColour (faceId, juce::Colour (faceArgb));
    button.setStyleKind (dorvane::test::styledButtonKind);

    // For a styled button the face step leaves the image empty, even when hovered and pressed and
    // with an opaque face colour set; the content step draws the body.
    EXPECT_EQ (dorvane::test::maximumAlpha (renderBackground (button, true, true)), 0);

    auto image = renderContent (button);
    // Row 2 is near the top edge, clear of the caption that preset 10 brings.
    EXPECT_TRUE (near (at (image, 30, 2), dorvane::test::styledBodyArgb));
    EXPECT_LT (at (image, 0, 0).getAlpha(), 255); // rounded corners

    // The connected edges square the corners on their side.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    image = renderContent (button);
    EXPECT_EQ (at (image, 0, 0).getAlpha(), 255);
    EXPECT_LT (at (image, 59, 0).getAlpha(), 255);

    // The whole button through its paint: face nothing, the styled body everything.
    EXPECT_TRUE (dorvane::test::sameImages (renderButton (button), image));
}

TEST_F (ButtonFixture, AButtonWithAnotherLookAndFeelIsDrawnByTheSharedOne)
{
    // Declared before the button, so it outlives the button that refers to it.
    juce::LookAndFeel_V4 other;
    Button button (10u);
    button.setSize (60, 24);
    button.setColour (faceId, juce::Colour (faceArgb));
    button.setLookAndFeel (&other);
    EXPECT_TRUE (near (at (renderButton (button), 30, 2), faceArgb));

    // Without the shared look-and-feel as the desktop default there is nothing to draw it with.
    juce::LookAndFeel::setDefaultLookAndFeel (&other);
    // The button draws through the desktop default and not through its own look-and-feel, so a
    // default of another type makes painting throw.
    EXPECT_THROW (renderButton (button), std::runtime_error);
    // Put back before the local look-and-feel goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    button.setLookAndFeel (nullptr);
}
