/*
 * Builds labels and bubble messages, renders them into transparent images or puts them in real
 * windows, and checks fonts, flags, bounds and exact pixels. The fixture installs a look-and-feel
 * with known colours as the desktop default before each test and removes it afterwards. Its render
 * helpers turn a paint function or a component into an image, which the pixel checks then search.
 * Tests that need a pointer, an editor or a timer put the component in a desktop window and run
 * real events through it. Where a picture can't be given as a few numbers, the test paints a
 * reference by another route and compares the whole images.
 */
#include <zq/view/components/BubbleMessage.h>
#include <zq/view/components/Label.h>
#include <zq/view/presentation/KPXLookAndFeel.h>

#include <tests/support/RealMouse.h>

#include <tests/support/ImageChecks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

// The in-house label (presets, measuring, drawing, editing) and the bubble message, with the
// program's look-and-feel installed and real windows under Xvfb.

using zq::View::Components::BubbleMessage;
using zq::View::Components::Label;

namespace
{
// The three colours differ from one another, so a value read back tells which colour id it came
// from, even when a preset changes its alpha: 0x80102030 is this colour at alpha 0x80.
constexpr juce::uint32 lookAndFeelText = 0xff102030;
constexpr juce::uint32 labelColour = 0xff405060; // the look-and-feel's 0x30000101
constexpr juce::uint32 comboBoxText = 0xff708090; // the look-and-feel's 0x30000300

/** The program's look-and-feel as the desktop default, with known label colours. */
struct LabelFixture : ::testing::Test
{
    LabelFixture()
    {
        lookAndFeel = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
        // The scheme goes in before the three colours below, so that they are written last and
        // hold whatever the scheme puts under those ids.
        lookAndFeel->applyBaseColourScheme();
        lookAndFeel->setColour (juce::Label::textColourId, juce::Colour (lookAndFeelText));
        lookAndFeel->setColour (0x30000101, juce::Colour (labelColour));
        lookAndFeel->setColour (0x30000300, juce::Colour (comboBoxText));
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    ~LabelFixture() override
    {
        // The desktop doesn't own its default look-and-feel, so the pointer is cleared while the
        // object still exists and the object is freed after that.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    static juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& painter)
    {
        // The image starts fully transparent, so a pixel with alpha above 0 has been painted. The
        // ink and alpha checks depend on this.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        painter (g);
        return image;
    }

    static juce::Image render (juce::Component& component)
    {
        // This paints the component with its children from its own top-left corner, and needs no
        // window. Passing false keeps the component's own alpha in effect.
        return render (component.getWidth(), component.getHeight(), [&component] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
    }

    static juce::uint32 at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

    /** Whether some pixel of the image (or of one row range) is exactly this colour. */
    static bool contains (const juce::Image& image, juce::uint32 argb, int fromRow = 0, int toRow = -1)
    {
        // The end row is exclusive and a negative one stands for the bottom of the image. Matching
        // is exact, so a blended edge pixel of a glyph doesn't count and the text needs some fully
        // covered pixels.
        toRow = toRow < 0 ? image.getHeight() : toRow;

        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (at (image, x, y) == argb)
                    return true;

        return false;
    }

    static bool hasInk (const juce::Image& image, int fromRow, int toRow)
    {
        // The rectangle takes a height, not an end row: rows 6 to 10 become y 6 with height 4.
        return dorvane::test::countPixels (image, { 0, fromRow, image.getWidth(), toRow - fromRow }, [] (juce::Colour c) { return c.getAlpha() != 0; }) > 0;
    }

    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
};

/** A window on the desktop for components to sit in. */
struct HostWindow
{
    // Callers declare the host before the components they add to it. Those are then destroyed
    // first and detach from a window that still exists.
    explicit HostWindow (int width = 400, int height = 300)
    {
        window.setBounds (100, 100, width, height);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~HostWindow() { window.removeFromDesktop(); }

    juce::Component window;
};
} // namespace

//==============================================================================
TEST_F (LabelFixture, PresetsSetFontJustificationClicksAndColours)
{
    // A font height of 0 means the label's font stays (here 17 italic); justification 33 is
    // what a preset without one copies in on a new label.
    struct Row
    {
        int style;
        float fontHeight;
        bool bold;
        int justification;
        // True when the preset lets clicks fall through the label to what lies behind it.
        bool passThrough;
        juce::uint32 text;
        juce::uint32 background;
    };

    // Justification flags are sums: 33 is left (1) plus vertically centred (32), and 36 is
    // horizontally centred (4) plus 32. Some colours are derived: preset 2 takes the
    // look-and-feel's text colour at alpha 0x80, and preset 4 fills with its own text colour at
    // alpha 0x33.
    const Row rows[] = {
        { 1, 11.25f, false, 33, true, 0xffededee, 0xff4d4d52 },
        { 2, 12.0f, false, 36, false, 0x80102030, 0 },
        { 3, 12.0f, false, 33, false, 0xffffffff, 0xff5aabf8 },
        { 4, 12.0f, false, 36, false, 0xffffd618, 0x33ffd618 },
        { 5, 12.0f, false, 33, true, lookAndFeelText, 0 },
        { 6, 22.5f, false, 33, true, 0xb2ffffff, 0 },
        { 7, 12.0f, false, 33, true, 0xb2ffffff, 0 },
        { 8, 12.0f, false, 33, true, 0xb2ffffff, 0 },
        { 9, 12.0f, false, 33, true, 0xb2ffffff, 0 },
        { 10, 9.5f, false, 33, true, 0x99ffffff, 0 },
        { 11, 12.0f, false, 36, false, 0xff35e081, 0x3335e081 },
        { 12, 9.5f, true, 33, true, labelColour, 0 },
        { 13, 0.0f, false, 33, true, comboBoxText, 0 },
        { 14, 10.0f, false, 36, true, lookAndFeelText, 0 },
        { 15, 9.5f, true, 36, true, lookAndFeelText, 0 },
        { 16, 0.0f, false, 33, false, 0xb2102030, 0 },
        { 99, 0.0f, false, 33, false, lookAndFeelText, 0 }, // any other value behaves as 0
    };

    // Height and slant both differ from what the presets set, so a preset that replaces the font
    // can't be mistaken for one that keeps it.
    const juce::Font givenFont (17.0f, juce::Font::italic);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.style);
        // Each row needs a new label, because the click setting of one preset survives the next
        // one. The font goes in before the preset, which may overwrite it.
        Label label ("Text");
        label.setFont (givenFont);
        label.setStyle (row.style);

        EXPECT_EQ (label.getStyle(), row.style);

        if (row.fontHeight > 0.0f)
        {
            EXPECT_EQ (label.getFont().getHeight(), row.fontHeight);
            EXPECT_EQ (label.getFont().isBold(), row.bold);
            EXPECT_FALSE (label.getFont().isItalic());
            EXPECT_EQ (label.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        }
        else
        {
            EXPECT_EQ (label.getFont(), givenFont);
        }

        EXPECT_EQ (label.getJustificationType().getFlags(), row.justification);
        bool clicks = false;
        bool childClicks = false;
        label.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_EQ (clicks, ! row.passThrough);

        // The flag for children is checked for pass-through presets alone; the other rows leave
        // its value open.
        if (row.passThrough)
        {
            EXPECT_FALSE (childClicks);
        }
        // findColour falls back to the look-and-feel when the label has no colour of its own, so
        // this is the colour in effect, whether or not the preset stored one.
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), row.text);
        EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getARGB(), row.background);
    }
}

TEST_F (LabelFixture, NewLabelHasNoBorderAndNoPreset)
{
    Label label ("Text");

    EXPECT_EQ (label.getStyle(), 0);
    // The constructor's argument is the text; the component name stays empty.
    EXPECT_EQ (label.getName(), "");
    EXPECT_EQ (label.getText(), "Text");
    EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0));
    EXPECT_EQ (label.getJustificationType().getFlags(), 33);
    EXPECT_FALSE (label.usesAlternativeTextDrawing());

    // Applying the current preset, 0, changes nothing.
    label.setStyle (0);
    // With neither colour stored on the label, both keep following the look-and-feel.
    EXPECT_FALSE (label.isColourSpecified (juce::Label::textColourId));
    EXPECT_FALSE (label.isColourSpecified (juce::Label::backgroundColourId));
    EXPECT_EQ (label.getFont().getHeight(), 15.0f);
}

TEST_F (LabelFixture, ReapplyingAPresetDoesNothingEvenAfterTheLookAndFeelChanged)
{
    Label label ("Text");
    label.setStyle (2);
    ASSERT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0x80102030u);

    KPX::Presentation::KPXLookAndFeel other;
    other.setColour (juce::Label::textColourId, juce::Colours::red);
    label.setLookAndFeel (&other);
    // The number equals the current preset, so the colour copied the first time stays. Reading the
    // look-and-feel again would have given red at alpha 0x80.
    label.setStyle (2);
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0x80102030u);

    // Another preset reads the new look-and-feel.
    label.setStyle (5);
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xffff0000u);
    // The second look-and-feel was declared after the label and is destroyed before it, so the
    // label has to let go of it here.
    label.setLookAndFeel (nullptr);
}

TEST_F (LabelFixture, PassThroughIsNotUndoneByALaterPreset)
{
    Label label ("Text");
    label.setStyle (1);
    // Preset 3 on a new label takes clicks, as the table above shows. Here the flags set by preset
    // 1 remain, so the result depends on the order in which presets were applied.
    label.setStyle (3);

    // Both start as true, so the false results below must have been written by the call.
    bool allowsClicks = true;
    bool allowsClicksOnChildren = true;
    label.getInterceptsMouseClicks (allowsClicks, allowsClicksOnChildren);
    EXPECT_FALSE (allowsClicks);
    EXPECT_FALSE (allowsClicksOnChildren);
    // The second preset did take effect; just the click flags were left as they were.
    EXPECT_EQ (label.findColour (juce::Label::backgroundColourId).getARGB(), 0xff5aabf8u);
}

TEST_F (LabelFixture, IdealSizeMeasuresTheShownTextWithBorders)
{
    struct Row
    {
        int style;
        // Presets 12 and 15 show the text in capitals and are measured that way, while preset 3
        // keeps it as typed.
        juce::String measured;
    };

    for (const auto& row : { Row { 12, "SIGN IN" }, Row { 15, "SIGN IN" }, Row { 3, "Sign in" } })
    {
        SCOPED_TRACE (row.style);
        Label label ("Sign in");
        label.setStyle (row.style);
        // The order is top, left, bottom, right, so the sides add 2 + 4 = 6 to the width and top
        // and bottom add 1 + 3 = 4 to the height. Four different values expose a mix-up of sides.
        label.setBorderSize (juce::BorderSize<int> (1, 2, 3, 4));

        const auto font = lookAndFeel->getLabelFont (label);
        int width = 0;
        int height = 0;
        label.getIdealSize (width, height);

        EXPECT_EQ (label.getDisplayedText(), row.measured);
        // The text width is rounded up before the borders are added, so a fraction of a pixel
        // still gets a whole one.
        EXPECT_EQ (width, 2 + 4 + (int) std::ceil (font.getStringWidthFloat (row.measured)));
        // Adding 0.5 and then cutting off the fraction rounds the height to the nearest pixel: a
        // font of 9.5 gives 14.0 and so 14, a font of 12 gives 16.5 and so 16.
        EXPECT_EQ (height, (int) (font.getHeight() + 0.5f + 4.0f));
        EXPECT_EQ (label.getIdealWidth(), width);
    }

    // Capitals are wider than the text as typed.
    Label lower ("Sign in");
    Label upper ("Sign in");
    upper.setStyle (12);
    // Both labels now share one font, which leaves the capitals as the cause of any difference in
    // width.
    lower.setFont (upper.getFont());
    EXPECT_GT (upper.getIdealWidth(), lower.getIdealWidth());
}

//==============================================================================
TEST_F (LabelFixture, StyleOneDrawsItsColoursAndRoundedBody)
{
    // The straight stems of the letter H give pixels that the text covers completely, which the
    // exact colour match below needs.
    Label label ("HHHH");
    label.setStyle (1);
    label.setBounds (0, 0, 120, 24);

    const auto image = render (label);

    EXPECT_EQ (at (image, 110, 12), 0xff4d4d52u); // body right of the text
    EXPECT_EQ (at (image, 60, 1), 0xff4d4d52u); // inside the top edge
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0x80); // rounded corner (radius 4)
    // The end row is exclusive: the text colour must occur in rows 6 to 17 and be absent from rows
    // 0 to 4. Together the two checks rule out text drawn at the top.
    EXPECT_TRUE (contains (image, 0xffededeeu, 6, 18)); // the text, left and centred vertically
    EXPECT_FALSE (contains (image, 0xffededeeu, 0, 5));
}

TEST_F (LabelFixture, DisabledLabelsDrawTheirTextAtHalfAlpha)
{
    struct Row
    {
        const char* name;
        bool labelEnabled;
        bool parentEnabled;
        int alpha;
    };

    // A component counts as disabled when its parent is, so the last row must look the same as the
    // label's own flag being off.
    for (const auto& row : { Row { "enabled", true, true, 0xff }, Row { "own flag", false, true, 0x80 }, Row { "parent", true, false, 0x80 } })
    {
        SCOPED_TRACE (row.name);
        juce::Component parent;
        Label label ("HHHH");
        // Large bold letters are sure to have pixels at full coverage, so the highest alpha in the
        // image is that of the text colour itself and not of a blended edge.
        label.setFont (juce::Font (30.0f, juce::Font::bold));
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        // Body and outline are made transparent, since either would otherwise supply the highest
        // alpha.
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label.setBounds (0, 0, 120, 40);
        parent.setBounds (0, 0, 120, 40);
        parent.addAndMakeVisible (label);
        label.setEnabled (row.labelEnabled);
        parent.setEnabled (row.parentEnabled);

        const auto image = render (label);
        EXPECT_EQ (dorvane::test::maximumAlpha (image), row.alpha);
        // Black survives premultiplied storage without rounding, so an exact match works at alpha
        // 0x80 too.
        EXPECT_TRUE (contains (image, juce::Colours::black.withAlpha ((juce::uint8) row.alpha).getARGB()));
    }
}

TEST_F (LabelFixture, ColoursComeFromTheLabelNotItsParents)
{
    juce::Component parent;
    parent.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    Label label;
    label.setBounds (0, 0, 40, 20);
    parent.addAndMakeVisible (label);

    // The look-and-feel's label background (not the parent's red) fills the label.
    const auto expected = lookAndFeel->findColour (juce::Label::backgroundColourId).getARGB();
    // The sample is the centre of a 40 by 20 label with no text, clear of glyphs and rounded
    // corners.
    EXPECT_EQ (at (render (label), 20, 10), expected);

    label.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    EXPECT_EQ (at (render (label), 20, 10), 0xff0000ffu);
}

TEST_F (LabelFixture, AlternativeDrawingWrapsFromTheTopLeftAndDrawsNothingForAnEmptyText)
{
    const auto prepare = [] (Label& label, const juce::String& text) {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (14.0f));
        label.setJustificationType (juce::Justification::topLeft);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff203040));
        label.setColour (juce::Label::outlineColourId, juce::Colour (0xffc08000));
        // A width of 70 is too narrow for the long text on one line, and a height of 100 leaves
        // room for several lines.
        label.setBounds (0, 0, 70, 100);
    };

    // An empty text: only the body and the outline.
    Label empty;
    prepare (empty, {});
    empty.useAlternativeTextDrawing();
    // The outline is drawn after the body because the two overlap along the edge; the other order
    // would give different edge pixels and the images wouldn't match.
    const auto reference = render (70, 100, [] (juce::Graphics& g) {
        g.setColour (juce::Colour (0xff203040));
        g.fillRoundedRectangle (0.0f, 0.0f, 70.0f, 100.0f, 4.0f);
        g.setColour (juce::Colour (0xffc08000));
        g.drawRoundedRectangle (0.0f, 0.0f, 70.0f, 100.0f, 4.0f, 1.0f);
    });
    EXPECT_TRUE (dorvane::test::sameImages (render (empty), reference));

    // A long text wraps to several lines; the plain drawing keeps to one line.
    const juce::String text ("one two three four five six");
    Label wrapped;
    prepare (wrapped, text);
    wrapped.useAlternativeTextDrawing();
    Label plain;
    prepare (plain, text);

    // Brightness is the largest channel: the outline colour has 0xc0 of 0xff, about 0.75, which is
    // above the limit, so four columns on either side are left out. The body has about 0.25 and
    // white text 1.0.
    const auto withText = [] (const juce::Image& image, int fromRow, int toRow) {
        return dorvane::test::countPixels (image, { 4, fromRow, image.getWidth() - 8, toRow - fromRow }, [] (juce::Colour c) { return c.getBrightness() > 0.6f; }) > 0;
    };

    const auto wrappedImage = render (wrapped);
    const auto plainImage = render (plain);
    EXPECT_TRUE (withText (wrappedImage, 1, 17));
    // Two lines of height 14 end near row 28, so text from row 34 on proves at least a third line.
    EXPECT_TRUE (withText (wrappedImage, 34, 95));
    EXPECT_TRUE (withText (plainImage, 1, 17));
    EXPECT_FALSE (withText (plainImage, 20, 95));
}

TEST_F (LabelFixture, StyleFiveAddsAnOutlineInTheTextColour)
{
    // Preset 7 serves as the counterexample: it gets the same colours and must show no outline.
    for (const auto style : { 5, 7 })
    {
        SCOPED_TRACE (style);
        Label label;
        label.setStyle (style);
        // Colours are set after the preset, which copies its own and would overwrite them. With
        // the normal outline transparent and no text, red near the edge can come just from the
        // outline that the preset adds.
        label.setColour (juce::Label::textColourId, juce::Colours::red);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label.setBounds (0, 0, 60, 20);

        // One row inside the top edge the line may cover the pixel partly, so the check asks for
        // some red and no green instead of an exact colour.
        const auto pixel = render (label).getPixelAt (30, 1);
        EXPECT_EQ (pixel.getAlpha() > 0 && pixel.getRed() > 0 && pixel.getGreen() == 0, style == 5);
    }
}

TEST_F (LabelFixture, LabelsWithAStyleKindAreDrawnStyled)
{
    // Kind 1000 as a framework label draws it; kind 1 draws nothing at all.
    for (const auto kind : { 1000, 1 })
    {
        SCOPED_TRACE (kind);
        Label label ("Styled");
        // The framework label below gets no such background, so matching images also show that
        // styled drawing ignores this white.
        label.setColour (juce::Label::backgroundColourId, juce::Colours::white);
        label.setStyleKind (kind);
        label.setBounds (0, 0, 80, 24);

        juce::Label framework ({}, "Styled");
        framework.setStyleKind (kind);
        framework.setBounds (0, 0, 80, 24);
        const auto reference = render (80, 24, [&] (juce::Graphics& g) { lookAndFeel->drawStyledFrameworkLabel (g, framework); });

        const auto image = render (label);
        EXPECT_TRUE (dorvane::test::sameImages (image, reference));
        // Two empty images would match as well. This check makes kind 1000 leave something visible
        // and kind 1 nothing.
        EXPECT_EQ (dorvane::test::maximumAlpha (image) == 0, kind == 1);
    }
}

//==============================================================================
TEST_F (LabelFixture, EditorHasNoIndentsAndTakesTheJustification)
{
    HostWindow host;
    Label label ("Edit me");
    label.setEditable (true);
    label.setJustificationType (juce::Justification::centred);
    label.setBounds (10, 10, 200, 30);
    host.window.addAndMakeVisible (label);
    // The name was empty on a new label, but reads as the class name once the label is editable
    // and sits in a window.
    EXPECT_EQ (label.getName(), "zq::View::Components::Label");

    int shown = 0;
    label.onEditorShow = [&shown] { ++shown; };
    // The editor exists from this call until hideEditor, so it is fetched afterwards and not kept.
    // The callback must be in place before the call to be counted.
    label.showEditor();

    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (editor->getLeftIndent(), 0);
    EXPECT_EQ (editor->getTopIndent(), 0);
    EXPECT_EQ (editor->getJustificationType().getFlags(), juce::Justification::centred);
    // Passing true discards the editor's contents, so closing it leaves the label's text alone.
    label.hideEditor (true);
}

TEST_F (LabelFixture, EventsWhileModalOnlyWhenAllowed)
{
    Label label;
    // The argument is the component an event was meant for. With null there, the answer has to
    // come from the flag alone.
    EXPECT_FALSE (label.canModalEventBeSentToComponent (nullptr));
    label.setAllowEventsWhileModal (true);
    EXPECT_TRUE (label.canModalEventBeSentToComponent (nullptr));
}

TEST_F (LabelFixture, EditableLabelsShowTheTextBeamUnderThePointer)
{
    struct Row
    {
        const char* name;
        bool singleClick;
        bool doubleClick;
        bool beam;
    };

    for (const auto& row : { Row { "single click", true, false, true }, Row { "double click", false, true, true },
                             Row { "not editable", false, false, false } })
    {
        SCOPED_TRACE (row.name);
        HostWindow host;
        Label label ("Point at me");
        label.setEditable (row.singleClick, row.doubleClick);
        label.setBounds (50, 50, 200, 40);
        host.window.addAndMakeVisible (label);

        // The pointer first rests on the host at (10, 10), outside the label that starts at (50,
        // 50). The next move then really enters the label, whatever position the previous row left
        // behind.
        ASSERT_TRUE (dorvane::test::movePointerTo (host.window.localPointToGlobal (juce::Point<int> (10, 10))));
        ASSERT_TRUE (dorvane::test::movePointerTo (label.localPointToGlobal (juce::Point<int> (100, 20))));
        EXPECT_EQ (label.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::IBeamCursor), row.beam);

        ASSERT_TRUE (dorvane::test::movePointerTo (host.window.localPointToGlobal (juce::Point<int> (10, 10))));
        // Leaving the label restores the normal cursor, so the beam isn't a lasting property of an
        // editable label.
        EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }
}

//==============================================================================
namespace
{
// Font and colour travel inside the attributed string, which is how the bubble tests choose the
// colour they look for.
juce::AttributedString message (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.append (text, juce::Font (14.0f), colour);
    return attributed;
}
} // namespace

TEST_F (LabelFixture, BubbleMessageDrawsItsLayoutInsetByLineCount)
{
    struct Row
    {
        const char* text;
        int lines;
        // The first row of the text. The height has 14 spare pixels in both cases, so one line
        // sits 6 from the top and 8 from the bottom, while two lines have 7 on either side.
        int top;
    };

    for (const auto& row : { Row { "Wrong password", 1, 6 }, Row { "Wrong password.\nTry again.", 2, 7 } })
    {
        SCOPED_TRACE (row.text);
        HostWindow host;
        juce::Component target;
        target.setBounds (150, 200, 100, 30);
        host.window.addAndMakeVisible (target);

        BubbleMessage bubble;
        // The bubble is added hidden, so being visible later is the work of showAt.
        host.window.addChildComponent (bubble);
        const auto attributed = message (row.text, juce::Colours::lime);
        bubble.showAt (&target, attributed, 0);

        EXPECT_TRUE (bubble.isVisible());
        ASSERT_EQ (bubble.getTextLayout().getNumLines(), row.lines);

        juce::TextLayout layout;
        // The layout is built a second time from the same string with a widest line of 256. The
        // sizes agree as long as the bubble uses that limit and balances its lines the same way.
        layout.createLayoutWithBalancedLineLengths (attributed, 256.0f);
        int width = 0;
        int height = 0;
        bubble.getContentSize (width, height);
        // The 20 is the 10 pixel inset on the left and on the right; the fraction of the sum is
        // cut off, not rounded.
        EXPECT_EQ (width, (int) (20.0f + layout.getWidth()));
        EXPECT_EQ (height, (int) (14.0f + layout.getHeight()));

        // The content is the layout at (10, top), in its own colours.
        const auto drawn = render (width, height, [&] (juce::Graphics& g) { bubble.paintContent (g, width, height); });
        const auto expected = render (width, height, [&] (juce::Graphics& g) {
            layout.draw (g, juce::Rectangle<float> (10.0f, (float) row.top, (float) width - 20.0f, (float) height - 14.0f));
        });
        EXPECT_TRUE (dorvane::test::sameImages (drawn, expected));
        // The text must start within four rows of the inset and not above it, so two equally empty
        // images can't pass.
        EXPECT_TRUE (hasInk (drawn, row.top, row.top + 4));
        EXPECT_FALSE (hasInk (drawn, 0, row.top));

        // On screen: the bubble as the look-and-feel draws it, with the green text inside.
        const auto snapshot = bubble.createComponentSnapshot (bubble.getLocalBounds());
        // Lime is 0xff00ff00, and the exact match needs at least one pixel fully covered by the
        // text.
        EXPECT_GT (dorvane::test::countPixels (snapshot, [] (juce::Colour c) { return c.getARGB() == 0xff00ff00u; }), 0);
    }
}

TEST_F (LabelFixture, BubbleMessageGoesWhenItsTimeIsUpAndCanDeleteItself)
{
    HostWindow host;
    juce::Component target;
    target.setBounds (150, 200, 100, 30);
    host.window.addAndMakeVisible (target);

    BubbleMessage kept;
    host.window.addChildComponent (kept);
    kept.showAt (&target, message ("Saved", juce::Colours::white), 100);

    // This bubble deletes itself, so it has to come from the heap and the test never deletes it.
    // After the message loop has run the raw pointer may dangle, and the safe pointer, which turns
    // null on deletion, is asked instead.
    auto* owned = new BubbleMessage();
    host.window.addChildComponent (owned);
    const juce::Component::SafePointer<juce::Component> watch (owned);
    // This overload points at a rectangle in place of a component. The last two arguments ask for
    // removal on a click and for deletion after use.
    owned->showAt (juce::Rectangle<int> (150, 200, 100, 30), message ("Saved", juce::Colours::white), 100, true, true);
    ASSERT_TRUE (kept.isVisible());
    ASSERT_TRUE (owned->isVisible());

    (void) dorvane::test::runMessageLoopUntil ([&] { return ! kept.isVisible() && watch == nullptr; }, 5000);

    // The loop above gives up after 5000 ms and its result is dropped, because these two checks
    // tell which of the bubbles failed to go.
    EXPECT_FALSE (kept.isVisible());
    EXPECT_EQ (watch, nullptr);
}

TEST_F (LabelFixture, BubbleMessageGoesAtAClickUnlessItIgnoresClicks)
{
    for (const auto removeWhenClicked : { true, false })
    {
        SCOPED_TRACE (removeWhenClicked);
        HostWindow host;
        juce::Component target;
        target.setBounds (150, 200, 100, 30);
        host.window.addAndMakeVisible (target);

        BubbleMessage bubble;
        host.window.addChildComponent (bubble);
        // The time of 0 sets no limit, so a bubble that disappears does so because of the click.
        bubble.showAt (&target, message ("Click away", juce::Colours::white), 0, removeWhenClicked);

        // The click lands at (20, 20) on the host, far from the target at (150, 200), so a click
        // outside the bubble has to count too.
        ASSERT_TRUE (dorvane::test::movePointerTo (host.window.localPointToGlobal (juce::Point<int> (20, 20))));
        ASSERT_TRUE (dorvane::test::clickPointer());
        // The bubble can react just while messages are dispatched. The wait also gives a bubble
        // that should stay the same chance to vanish wrongly.
        dorvane::test::dispatchFor (300);

        EXPECT_EQ (bubble.isVisible(), ! removeWhenClicked);
    }
}
