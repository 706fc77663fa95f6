/*
 * Checks how LookAndFeel paints and lays out styled controls by rendering into small off-screen
 * images and comparing pixels, or by comparing computed rectangles and insets. PainterLookAndFeel
 * registers a few style kinds with known colours and insets, and PainterFixture makes it the JUCE
 * default while a test runs. Tests paint through the fixture's helpers, so they start from a fully
 * transparent image where untouched pixels read as 0. Expected numbers are worked out from the
 * registered insets, border widths and colours, so changing a style in addStyles changes what
 * several tests must expect.
 */
#include <zq/view/components/Slider.h>
#include <zq/view/components/ZQStyledControl.h>
#include <zq/view/presentation/ControlState.h>
#include <zq/view/presentation/ImageCache.h>
#include <zq/view/presentation/LookAndFeel.h>

#include <tests/support/ImageChecks.h>

#include <gtest/gtest.h>

using zq::View::Presentation::ControlStyle;
using zq::View::Presentation::LookAndFeel;
using Edges = ControlStyle::Edges;

namespace
{
constexpr int bodyId = 0x40001001;
constexpr int borderId = 0x40001002;
constexpr int textId = 0x40001003;
constexpr int clearBorderId = 0x40001004;

// The tests tell these three apart by channel: red is 0x20 in the body and 0xff in the border, and
// only the text colour exceeds 0.8 brightness, as the body's strongest channel is 0x80, about 0.5.
constexpr juce::uint32 bodyArgb = 0xff204080;
constexpr juce::uint32 borderArgb = 0xffff8000;
constexpr juce::uint32 textArgb = 0xffffffff;

// Test kinds: 2001 body only; 2002 body with a full border; 2003 body with a bottom line;
// 2004 a border of transparent colour; 2005 pill; 2006 circle; 2007 body with an icon size.
class PainterLookAndFeel : public LookAndFeel
{
public:
    PainterLookAndFeel()
    {
        setColour (bodyId, juce::Colour (bodyArgb));
        setColour (borderId, juce::Colour (borderArgb));
        setColour (textId, juce::Colour (textArgb));
        setColour (clearBorderId, juce::Colours::transparentBlack);
    }

    void addStyles (StyleTable& table) override
    {
        // Only state slot 1 is filled. Drawing with other states, as BodyColourPerState does,
        // still expects colours derived from this one entry.
        const auto add = [&table] (int kind, ControlStyle style) { table[kind].states[1] = style; };

        ControlStyle plain;
        plain.backgroundColourId = bodyId;
        plain.textColourId = textId;
        // The order is top, left, bottom, right. The four values differ so that a swapped side
        // shows up in the inset and layout checks. The styles below start as copies and keep these
        // insets unless they replace them.
        plain.insets = Edges { 2.0f, 3.0f, 4.0f, 6.0f };
        add (2001, plain);

        auto bordered = plain;
        bordered.borderColourId = borderId;
        bordered.borderWidths = Edges { 1.0f, 1.0f, 1.0f, 1.0f };
        add (2002, bordered);

        auto bottomLine = bordered;
        // The constructor registers no colour under id 100. The border test relies on no body
        // being painted for this kind, so that the pixels around the line stay 0.
        bottomLine.backgroundColourId = 100;
        bottomLine.borderWidths = Edges { 0.0f, 0.0f, 1.0f, 0.0f };
        add (2003, bottomLine);

        auto clearBorder = bordered;
        clearBorder.borderColourId = clearBorderId;
        // Deliberately wide: if a transparent border were counted, the top inset would come out as
        // 5 instead of 2.
        clearBorder.borderWidths = Edges { 3.0f, 3.0f, 3.0f, 3.0f };
        add (2004, clearBorder);

        auto pill = plain;
        pill.shape = 1;
        add (2005, pill);

        auto circle = plain;
        circle.shape = 2;
        add (2006, circle);

        auto centred = plain;
        // With no insets, the whole area is available to the icon and text, so the centring test
        // can compute from the full width of 100.
        centred.insets = Edges { 0.0f, 0.0f, 0.0f, 0.0f };
        centred.justification = 36;
        add (2007, centred);
    }
};

/** Installs the test look-and-feel as the desktop default for one test. */
struct PainterFixture : ::testing::Test
{
    // The default is a plain pointer to a member of this fixture. The member is built before this
    // body runs, and the destructor body resets the default before the member is destroyed, so the
    // pointer does not outlive its target.
    PainterFixture() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~PainterFixture() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // The last Image argument clears the pixels, which is what lets tests read 0 as "nothing was
    // drawn here".
    juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& painter)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        painter (g);
        return image;
    }

    // Draws component type 2 with no icon over the full image. The defaults give state 0x81, no
    // squared corners and no text, so a test passes only what it varies.
    juce::Image paintKind (std::optional<int> kind, int width, int height, int state = 0x81, int cornerMask = 0, const juce::String& text = {})
    {
        return paint (width, height, [&] (juce::Graphics& g) {
            lookAndFeel.drawStyledComponent (g, dpi, nullptr, 2, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                                             juce::Colours::transparentBlack, nullptr, {}, text, kind, state, cornerMask);
        });
    }

    static juce::uint32 at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

    PainterLookAndFeel lookAndFeel;
    const zq::View::Utils::IDpi& dpi = zq::View::Utils::IDpi::GetDefault();
};
} // namespace

TEST_F (PainterFixture, KindOneOrNoneDrawsNothing)
{
    for (std::optional<int> kind : { std::optional<int>(), std::optional<int> (0), std::optional<int> (1) })
        EXPECT_TRUE (dorvane::test::isBlank (paintKind (kind, 40, 20, 0x81, 0, "Text"))) << kind.value_or (-1);

    // Counter-check: a registered kind does paint with the same helper, so the blank results above
    // come from the kind and not from the setup.
    EXPECT_FALSE (dorvane::test::isBlank (paintKind (2001, 40, 20)));
}

TEST_F (PainterFixture, BodyColourPerState)
{
    struct Row
    {
        int state;
        juce::uint32 expected;
    };

    const auto body = juce::Colour (bodyArgb);
    // The blended rows call blendTowardContrast with the same transparent backdrop that paintKind
    // passes. They therefore pin the amounts, 0.1 for 0x101 and 0.25 for 0x201, and the colour
    // blended from, but not the arithmetic of the blend itself.
    const Row rows[] = {
        { 0x81, bodyArgb },
        { 0x401, body.withAlpha (static_cast<juce::uint8> (0x80)).getARGB() }, // disabled: alpha exactly 0x80
        { 0x101, LookAndFeel::blendTowardContrast (juce::Colours::transparentBlack, body, 0.1f).getARGB() },
        { 0x201, LookAndFeel::blendTowardContrast (juce::Colours::transparentBlack, body, 0.25f).getARGB() },
    };

    for (const auto& row : rows)
    {
        const auto image = paintKind (2001, 40, 20, row.state);
        // The centre pixel is clear of the rounded corners, so its alpha is that of the fill
        // alone.
        const auto pixel = image.getPixelAt (20, 10);
        const auto expected = juce::Colour (row.expected);
        EXPECT_EQ (pixel.getAlpha(), expected.getAlpha()) << std::hex << row.state;
        // Alpha must match exactly, but colour channels may be off by one: JUCE's ARGB images
        // store premultiplied channels, and converting back loses precision at partial alpha.
        EXPECT_NEAR (pixel.getRed(), expected.getRed(), 1) << std::hex << row.state;
        EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 1) << std::hex << row.state;
        EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), 1) << std::hex << row.state;
    }
}

TEST_F (PainterFixture, CornerMasksSquareTheirCorners)
{
    struct Row
    {
        int mask;
        bool topLeft, topRight, bottomLeft, bottomRight; // corner pixel filled
    };

    // Bit 1 squares both left corners, bit 2 both right and bit 4 both top. Bits add up: mask 3 is
    // left plus right, so all four corners are square.
    const Row rows[] = {
        { 0, false, false, false, false },
        { 1, true, false, true, false },
        { 2, false, true, false, true },
        { 4, true, true, false, false },
        { 3, true, true, true, true },
        { 15, true, true, true, true },
    };

    for (const auto& row : rows)
    {
        // A square corner covers its corner pixel (the right column's coverage is a hair below full).
        const auto image = paintKind (2001, 40, 20, 0x81, row.mask);
        const auto filled = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() >= 0xf0; };
        EXPECT_EQ (filled (0, 0), row.topLeft) << row.mask;
        EXPECT_EQ (filled (39, 0), row.topRight) << row.mask;
        EXPECT_EQ (filled (0, 19), row.bottomLeft) << row.mask;
        EXPECT_EQ (filled (39, 19), row.bottomRight) << row.mask;
    }

    // Mask 15 gives a plain rectangle even for a pill or a circle.
    for (int kind : { 2005, 2006 })
    {
        EXPECT_EQ (at (paintKind (kind, 40, 20, 0x81, 15), 0, 0), bodyArgb) << kind;
        EXPECT_NE (at (paintKind (kind, 40, 20, 0x81, 0), 0, 0), bodyArgb) << kind;
    }

    // The circle: diameter 20 centred in 40 by 20.
    const auto circle = paintKind (2006, 40, 20);
    // The circle spans x from 10 to 30, so 20 lies inside it while 5 and 34 fall outside.
    EXPECT_EQ (at (circle, 20, 10), bodyArgb);
    EXPECT_EQ (at (circle, 5, 10), 0u);
    EXPECT_EQ (at (circle, 34, 10), 0u);
}

TEST_F (PainterFixture, BordersMoveInByOnePixel)
{
    // Widths 0/0/1/0: one line along the bottom of the rectangle moved in by one.
    const auto line = paintKind (2003, 40, 20);
    // Moving 40 by 20 in by one leaves x 1 to 39 and y 1 to 19. The lowest pixel row inside is
    // therefore 18 and the first column is 1, while row 19 and column 0 must stay empty.
    EXPECT_EQ (at (line, 20, 18), borderArgb);
    EXPECT_EQ (at (line, 20, 19), 0u);
    EXPECT_EQ (at (line, 0, 18), 0u);
    EXPECT_EQ (at (line, 1, 18), borderArgb);
    EXPECT_EQ (at (line, 20, 10), 0u);

    // Widths 1/1/1/1: a 1-pixel stroke centred on the rectangle moved in by one (y = 1), over the body.
    const auto framed = paintKind (2002, 40, 20);
    const auto onEdge = framed.getPixelAt (20, 1);
    // The stroke covers y 0.5 to 1.5, so it fills only half of pixel row 1. Red is then a mix of
    // border and body, about (255 + 32) / 2 = 143, which is above 0x80 (128) but far from the full
    // border colour.
    EXPECT_GT (onEdge.getRed(), 0x80);
    EXPECT_EQ (at (framed, 20, 3), bodyArgb);
    EXPECT_EQ (at (framed, 20, 10), bodyArgb);
    EXPECT_GT (framed.getPixelAt (1, 10).getRed(), 0x80);
}

TEST_F (PainterFixture, TransparentBorderAddsNoInsets)
{
    // The 3-pixel border widths of this kind must not appear here: the result is the bare insets,
    // because the border colour is transparent.
    const auto clear = lookAndFeel.computeStyleInsets (dpi, 2, nullptr, 2004, 0x81);
    EXPECT_EQ (clear.top, 2.0f);
    EXPECT_EQ (clear.left, 3.0f);
    EXPECT_EQ (clear.bottom, 4.0f);
    EXPECT_EQ (clear.right, 6.0f);
    EXPECT_EQ (clear.indicatorReserve, 0.0f);

    const auto framed = lookAndFeel.computeStyleInsets (dpi, 2, nullptr, 2002, 0x81);
    // A visible border adds its width to the inset on its side: 2 + 1 at the top and 6 + 1 at the
    // right.
    EXPECT_EQ (framed.top, 3.0f);
    EXPECT_EQ (framed.right, 7.0f);

    // A combo box (type 11) reserves room for its chevron: the right inset plus 12.
    EXPECT_EQ (lookAndFeel.computeStyleInsets (dpi, 11, nullptr, 2001, 0x81).indicatorReserve, 18.0f);
    // Kind 1 draws nothing, so it takes up no room either.
    EXPECT_EQ (lookAndFeel.computeStyleInsets (dpi, 2, nullptr, 1, 0x81).top, 0.0f);

    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 40.0f);
    const auto layout = lookAndFeel.computeStyledLayout (dpi, nullptr, 2, area, false, {}, "x", 2004, 0x81);
    // The insets 2, 3, 4, 6 taken from 100 by 40 leave a width of 100 - 3 - 6 = 91 and a height of
    // 40 - 2 - 4 = 34, starting at (3, 2).
    EXPECT_EQ (layout.textArea, juce::Rectangle<float> (3.0f, 2.0f, 91.0f, 34.0f));

    // Despite the method's name, the result holds four edge insets, not a rectangle. Each is the
    // style's inset plus the 1-pixel border.
    const auto contentInsets = lookAndFeel.getStyledContentBounds (2002, 0x81, nullptr);
    EXPECT_EQ (contentInsets.top, 3);
    EXPECT_EQ (contentInsets.left, 4);
    EXPECT_EQ (contentInsets.bottom, 5);
    EXPECT_EQ (contentInsets.right, 7);
}

TEST_F (PainterFixture, AutomaticIconEdges)
{
    struct Row
    {
        float side, edge;
    };

    // The area is 100 wide, so the varied height is the shorter side. The edge is 0.9 of it at 12
    // and 14, and 0.55 of it at 20 and 40. At 18 it is 12, matching neither factor (16.2 or 9.9).
    // The edge does not grow steadily: 14 gives 12.6, but 20 gives 11.
    for (const auto& row : { Row { 12.0f, 10.8f }, Row { 40.0f, 22.0f }, Row { 18.0f, 12.0f }, Row { 14.0f, 12.6f }, Row { 20.0f, 11.0f } })
        EXPECT_NEAR (LookAndFeel::automaticIconEdge (dpi, { 0.0f, 0.0f, 100.0f, row.side }), row.edge, 1.0e-4f) << row.side;
}

TEST_F (PainterFixture, CentredIconAndTextFormOneBlock)
{
    const auto font = lookAndFeel.getStyleFontById (dpi, 4);
    juce::String text ("M");

    // Grows the text to the longest run of M that stays within 30, measured with the real font, so
    // the test does not depend on a particular font's widths. Icon, gap and text then take at most
    // about 57 of the 100 available.
    while (font.getStringWidthFloat (text + "M") <= 30.0f)
        text << "M";

    const auto t = font.getStringWidthFloat (text);
    juce::DrawableRectangle icon;
    const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 40.0f);
    const auto layout = lookAndFeel.computeStyledLayout (dpi, nullptr, 2, area, true, {}, text, 2007, 0x81);

    const auto e = 40.0f * 0.55f;
    // The block is icon, a gap of 5 and text. For a text 30 wide the total is 5 + 22 + 30 = 57, so
    // the icon starts at 21.5, ends at 43.5 and the text starts at 48.5. The extra 1 in the text
    // area's width is not part of the centred total.
    const auto total = 5.0f + e + t;
    EXPECT_NEAR (layout.iconBounds.getX(), (100.0f - total) / 2.0f, 1.0e-3f);
    EXPECT_NEAR (layout.iconBounds.getWidth(), e, 1.0e-3f);
    EXPECT_NEAR (layout.textArea.getWidth(), t + 1.0f, 1.0e-3f);
    EXPECT_NEAR (layout.textArea.getX(), layout.iconBounds.getRight() + 5.0f, 1.0e-3f);
}

TEST_F (PainterFixture, TextRectsOfTwoTexts)
{
    const auto font = lookAndFeel.getStyleFontById (dpi, 4);
    const juce::Rectangle<float> area (10.0f, 0.0f, 200.0f, 20.0f);

    const auto [first, second] = LookAndFeel::computeTextRects (font, "Name", "Value", area, 1);
    // The two trailing spaces are intentional: the first rectangle includes a two-space gap, and
    // the second begins right where it ends.
    const auto w1 = font.getStringWidthFloat ("Name  ");
    EXPECT_NEAR (first.getWidth(), w1, 1.0e-3f);
    EXPECT_NEAR (second.getX(), 10.0f + w1, 1.0e-3f);
    EXPECT_NEAR (second.getWidth(), font.getStringWidthFloat ("Value") + 1.0f, 1.0e-3f);

    // No wider than the secondary text + 1: the primary text gets no room.
    const auto narrow = juce::Rectangle<float> (0.0f, 0.0f, font.getStringWidthFloat ("Value") + 1.0f, 20.0f);
    const auto [none, all] = LookAndFeel::computeTextRects (font, "Name", "Value", narrow, 1);
    EXPECT_EQ (none.getWidth(), 0.0f);
    EXPECT_EQ (all, narrow);

    // Right justification puts the block at the right edge.
    const auto [rightFirst, rightSecond] = LookAndFeel::computeTextRects (font, "Name", "Value", area, 2);
    // The area ends at x = 210. The second text must end there and the first must end where the
    // second starts, so the pair moves as one block without changing order.
    EXPECT_NEAR (rightSecond.getRight(), area.getRight(), 1.0e-3f);
    EXPECT_NEAR (rightFirst.getRight(), rightSecond.getX(), 1.0e-3f);
}

TEST_F (PainterFixture, TextIsDrawnInTheTextColourInsideTheArea)
{
    const auto image = paintKind (2001, 120, 30, 0x81, 0, "HHHH");
    // Only text pixels can pass this threshold, as the body's brightness is about 0.5.
    EXPECT_GT (dorvane::test::countPixels (image, { 0, 0, 120, 30 }, [] (juce::Colour c) { return c.getBrightness() > 0.8f; }), 10);

    // Text mode 3 in a rectangle lower than one line still draws a line.
    const auto low = paint (100, 6, [&] (juce::Graphics& g) {
        LookAndFeel::drawStyledTextRuns (g, lookAndFeel.getStyleFontById (dpi, 4), 3, "HHHH", { 0.0f, 0.0f, 100.0f, 6.0f },
                                         juce::Justification::centredLeft, juce::Colours::white);
    });
    EXPECT_FALSE (dorvane::test::isBlank (low));
}

TEST_F (PainterFixture, CheckBoxAndRadioMarksFollowTheState)
{
    struct Row
    {
        bool radio;
        int state;
        bool marked; // a tick, dash or dot besides the outline
    };

    const auto brightPixels = [] (const juce::Image& image) {
        return dorvane::test::countPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.8f; });
    };

    std::optional<int> emptyCheckBox, emptyRadio;

    // Order matters: the unmarked row of each control type must come before its marked rows,
    // because it stores the count they are compared with. Without it, value_or (0) would reduce
    // the check to "more than 5 pixels", which the outline alone satisfies.
    const Row rows[] = {
        { false, 0x81, false },
        { false, 0x82, true },
        { false, 0x84, true },
        { true, 0x81, false },
        { true, 0x82, true },
    };

    for (const auto& row : rows)
    {
        const auto image = paint (32, 32, [&] (juce::Graphics& g) {
            const juce::Rectangle<float> area (0.0f, 0.0f, 32.0f, 32.0f);

            if (row.radio)
                lookAndFeel.drawStyledRadioButton (g, dpi, area, {}, {}, 2001, row.state);
            else
                lookAndFeel.drawStyledCheckBox (g, dpi, area, {}, {}, 2001, row.state);
        });

        // The mark is recoloured to the text colour (white) over the body.
        const auto count = brightPixels (image);
        // Holds for unmarked controls too, since the outline is also drawn in the bright text
        // colour.
        EXPECT_GT (count, 10);
        auto& empty = row.radio ? emptyRadio : emptyCheckBox;

        if (! row.marked)
            empty = count;
        else
            EXPECT_GT (count, empty.value_or (0) + 5) << row.radio << " " << std::hex << row.state;
    }
}

TEST_F (PainterFixture, FlatKnobDrawsItsArcAndPointer)
{
    auto& table = lookAndFeel.getStyleTable();
    ControlStyle knob;
    knob.backgroundColourId = bodyId;
    knob.accentColourId = borderId;
    // Adds a kind after the look-and-feel has been built. The entry lives in this fixture's own
    // table, so it does not reach other tests.
    table[2010].states[1] = knob;

    const auto image = paint (40, 40, [&] (juce::Graphics& g) {
        lookAndFeel.drawStyledKnob (g, dpi, 2010, 0x81, { 0.0f, 0.0f, 40.0f, 40.0f }, 0.5f, false, std::nullopt, std::nullopt, 0);
    });

    // At half the default range the pointer points straight up.
    const auto pointer = image.getPixelAt (20, 8);
    // High red means the accent colour (0xff) and not the body (0x20).
    EXPECT_GT (pointer.getRed(), 0xc0);
    // This pixel is 10 below the centre. It must stay untouched, which shows that the pointer
    // extends to one side only and that nothing fills the knob's lower middle.
    EXPECT_EQ (image.getPixelAt (20, 30).getAlpha(), 0);
}

TEST_F (PainterFixture, IconsAreDrawnInTheTextColourWithoutChangingTheSharedIcon)
{
    static constexpr const char squareSvg[] =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
        "<rect x=\"0\" y=\"0\" width=\"16\" height=\"16\" fill=\"#000000\"/></svg>";

    auto* cache = zq::View::Presentation::ImageCache::getInstance();
    ASSERT_NE (cache, nullptr);
    // The size passed includes the string's terminating null, because sizeof counts the whole
    // array.
    const auto shared = cache->getDrawable (squareSvg, sizeof (squareSvg));
    ASSERT_NE (shared, nullptr);

    const auto image = paint (40, 40, [&] (juce::Graphics& g) {
        lookAndFeel.drawStyledComponent (g, dpi, nullptr, 2, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::transparentBlack,
                                         shared.get(), {}, {}, 2001, 0x81, 0);
    });

    // Icon alone: edge 40 * 0.55 = 22, centred in the text area (3, 2, 31, 34).
    EXPECT_EQ (at (image, 18, 19), textArgb);
    EXPECT_EQ (at (image, 1, 19), bodyArgb);
    EXPECT_EQ (shared->currentColour, juce::Colour (0xff000000));

    // Drawing the shared icon again proves that it still renders black, beyond its stored colour
    // being unchanged. A recolouring that leaked into the cached drawable would show up for every
    // other user of it.
    juce::Image check (juce::Image::ARGB, 16, 16, true);
    {
        juce::Graphics g (check);
        shared->draw (g, 1.0f);
    }
    EXPECT_EQ (at (check, 8, 8), 0xff000000u);
}

TEST_F (PainterFixture, ControlFormsDrawWhatTheFullFormsDrawWithTheControlsValues)
{
    zq::View::Components::ZQStyledControl control;
    control.setBounds (0, 0, 60, 24);
    control.setStyleKind (2002);
    control.setControlText ("Text");
    control.setControlCaption ("Caption");
    // Read once the control is set up, so the full forms receive the same state that the control
    // forms obtain from the control.
    const auto state = control.getControlState();
    const juce::Rectangle<float> area (0.0f, 0.0f, 60.0f, 24.0f);

    zq::View::Components::Slider slider;
    slider.setRange (0.0, 10.0);
    slider.setValue (2.5);
    slider.styleKind = 2001;
    // The slider takes its angles in radians, while the full knob form below takes the same angles
    // in degrees, 200 and 480. Likewise, the value 2.5 in the range 0 to 10 becomes the proportion
    // 0.25.
    slider.setRotaryParameters (juce::degreesToRadians (200.0f), juce::degreesToRadians (480.0f), true);

    struct Row
    {
        const char* name;
        std::function<void (juce::Graphics&)> controlForm;
        std::function<void (juce::Graphics&)> fullForm;
    };

    // Each pair must use equal inputs. The caption goes only into the full form of the plain
    // control; the check box and radio button forms take just the text.
    const Row rows[] = {
        { "control", [&] (juce::Graphics& g) { lookAndFeel.drawStyledControl (g, dpi, control, area); },
          [&] (juce::Graphics& g) { lookAndFeel.drawStyledControl (g, dpi, nullptr, "Caption", "Text", area, lookAndFeel.getStyle (2002, state), state); } },
        { "check box", [&] (juce::Graphics& g) { lookAndFeel.drawStyledCheckBox (g, dpi, control, area); },
          [&] (juce::Graphics& g) { lookAndFeel.drawStyledCheckBox (g, dpi, area, {}, "Text", 2002, state); } },
        { "radio button", [&] (juce::Graphics& g) { lookAndFeel.drawStyledRadioButton (g, dpi, control, area); },
          [&] (juce::Graphics& g) { lookAndFeel.drawStyledRadioButton (g, dpi, area, {}, "Text", 2002, state); } },
        { "knob", [&] (juce::Graphics& g) { lookAndFeel.drawStyledKnob (g, slider, area); },
          [&] (juce::Graphics& g) { lookAndFeel.drawStyledKnob (g, dpi, 2001, LookAndFeel::getControlState (slider), area, 0.25f, false, 200.0f, 480.0f, 0); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto drawn = paint (60, 24, row.controlForm);
        const auto expected = paint (60, 24, row.fullForm);
        // Two blank images would compare as equal, so the control form must first be shown to draw
        // something.
        ASSERT_FALSE (dorvane::test::isBlank (drawn));
        EXPECT_TRUE (dorvane::test::sameImages (drawn, expected));
    }
}
