/*
 * These tests call the shared look-and-feel's drawing and layout methods directly and compare the
 * result with expected pixels or with a second image drawn step by step. The fixture installs the
 * program's look-and-feel as the desktop default, and each test sets the colours it needs on it or
 * on a component. Painting goes through a helper that hands a Graphics for a cleared image to a
 * callback. Two kinds of check recur: exact pixels in flat areas, and the strongest pixel of an
 * area for text and thin strokes. The caret and popup menu tests also open real windows and need
 * the message loop to run.
 */
#include <tests/support/RealMouse.h>

#include <zq/view/components/ComboBox.h>
#include <zq/view/components/Label.h>
#include <zq/view/components/Slider.h>
#include <zq/view/components/ZQCaretComponent.h>
#include <zq/view/presentation/ImageCache.h>
#include <zq/view/presentation/KPXLookAndFeel.h>
#include <zq/view/presentation/StyledMarks.h>

#include <tests/support/ImageChecks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using KPX::Presentation::KPXLookAndFeel;
using zq::View::Presentation::ZDNSharedLookAndFeel;

namespace
{
/** The program's look-and-feel as the desktop default for one test, as the program installs it. */
struct SharedWidgetFixture : ::testing::Test
{
    // The colours are applied before the object becomes the default, because the install notifies
    // windows that would otherwise read unfinished colours.
    SharedWidgetFixture()
    {
        lookAndFeel = std::make_unique<KPXLookAndFeel>();
        lookAndFeel->applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    ~SharedWidgetFixture() override
    {
        // Open menus go first, as they draw with this look-and-feel. Then the desktop lets go of
        // it, and only then is it destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    // Returns the object through its base type. Calls are still virtual and reach the program's
    // overrides, so a test that wants the base version has to name the class in the call.
    ZDNSharedLookAndFeel& shared() { return *lookAndFeel; }

    // The image starts fully transparent, so a pixel with any alpha was painted by the callback.
    // Images share their pixels by reference, and the returned one therefore holds everything
    // drawn through the Graphics.
    static juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    std::unique_ptr<KPXLookAndFeel> lookAndFeel;
};

constexpr juce::uint32 red = 0xffff0000;
constexpr juce::uint32 green = 0xff00ff00;
constexpr juce::uint32 blue = 0xff0000ff;

/** Colours equal within a tolerance per channel (compositing rounds). */
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // The 8-bit channels are promoted to int before the subtraction, so a negative difference is
    // handled by abs and does not wrap.
    return std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance
           && std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    // getPixelAt answers transparent for positions outside the image. A check for a transparent
    // pixel with a wrong coordinate would therefore pass, so keep positions within the size given
    // to render.
    const auto actual = image.getPixelAt (x, y);

    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

/** The most opaque pixel in an area (the core of a glyph or stroke). */
juce::Colour strongestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Antialiasing leaves most pixels of a glyph translucent. The most opaque one comes closest to
    // the colour the text was drawn in.
    return dorvane::test::pixelWithMost (image, area, [] (juce::Colour c) { return (int) c.getAlpha(); });
}

/** The pixel with the largest red part (red times alpha) in an area. */
juce::Colour reddestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Weighting by alpha keeps a faint edge pixel, which can be pure red at almost no opacity,
    // from beating a solid one.
    return dorvane::test::pixelWithMost (image, area, [] (juce::Colour c) { return c.getRed() * c.getAlpha(); });
}

using dorvane::test::pixelWithMost;

/** The largest channel difference between two colours. */
int distance (juce::Colour a, juce::Colour b)
{
    // Returns the worst channel and not a sum, so one limit bounds all four channels.
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()),
                       std::abs (a.getAlpha() - b.getAlpha()));
}

/** The number of pixels that are not fully transparent in an area. */
int inkedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // Even an alpha of 1 counts as ink, so an expected count of zero also rules out faint
    // antialiased spill.
    return dorvane::test::countPixels (image, area, [] (juce::Colour c) { return c.getAlpha() > 0; });
}

/** The colour arithmetic of the shared drawing: each channel 255 - (255 - c) * k, truncated. */
juce::Colour lightened (juce::Colour c, float k)
{
    // A channel of 0x40 with k = 0.8 gives 255 - 191 * 0.8 = 102.2, cut to 0x66. A smaller k is
    // lighter, and 255 stays 255. The cast truncates, so rounding here would put some expected
    // values one too high.
    const auto channel = [k] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) * k); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

/** An opaque black square as an SVG drawable (a composite), for menu item images. */
std::unique_ptr<juce::Drawable> squareImage (const char* fill)
{
    // The fill is put into the SVG text as it is, so it must be a valid SVG colour such as
    // "#ff0000".
    const auto svg = juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
                                   "<rect width=\"16\" height=\"16\" fill=\"")
                     + fill + "\"/></svg>";
    // The parse result is dereferenced at once, which is fine for this fixed text but would crash
    // on a fill that breaks the markup.
    return juce::Drawable::createFromSVG (*juce::parseXML (svg));
}

/** The colour of the first filled shape in a drawable. */
juce::Colour firstFillColour (const juce::Drawable& drawable)
{
    // Searches depth first in child order. A default colour stands for "nothing found", so a
    // nested shape that is itself transparent black is passed over.
    for (auto* child : drawable.getChildren())
    {
        // Shapes are drawables too, so this test has to come before the descent into nested
        // drawables.
        if (auto* shape = dynamic_cast<juce::DrawableShape*> (child))
            return shape->getFill().colour;

        if (auto* nested = dynamic_cast<juce::Drawable*> (child))
            if (const auto c = firstFillColour (*nested); c != juce::Colour())
                return c;
    }

    return {};
}
} // namespace

//==============================================================================
TEST_F (SharedWidgetFixture, ScrollBarThumbsSitInsideTheBarAtTheirAlpha)
{
    // The same expectations serve both directions, with the rectangle turned for a horizontal bar.
    struct Row
    {
        bool vertical;
        bool mouseOver;
        juce::Rectangle<int> thumb; // the expected thumb rectangle
    };

    // Opaque, so the alpha found in the image comes from the drawing alone.
    const juce::Colour thumbColour (0xff2080c0);

    // The bar is 8 thick and the thumb is passed as start 10, size 40. It is drawn 2 shorter at
    // each end, so 10 + 2 = 12 and 40 - 4 = 36, and covers pixels 1 to 4 across the bar.
    for (const auto& row : { Row { true, false, { 1, 12, 4, 36 } }, Row { true, true, { 1, 12, 4, 36 } },
                             Row { false, false, { 12, 1, 36, 4 } }, Row { false, true, { 12, 1, 36, 4 } } })
    {
        SCOPED_TRACE (::testing::Message() << "vertical " << row.vertical << ", mouse over " << row.mouseOver);
        juce::ScrollBar bar (row.vertical);
        bar.setColour (juce::ScrollBar::thumbColourId, thumbColour);
        const auto width = row.vertical ? 8 : 100;
        const auto height = row.vertical ? 100 : 8;

        // The numbers 10 and 40 are the thumb's start and size along the bar. The last argument,
        // mouse down, stays false in all the rows.
        const auto image = render (width, height, [&] (juce::Graphics& g) { shared().drawScrollbar (g, bar, 0, 0, width, height, row.vertical, 10, 40, row.mouseOver, false); });

        // The pointer over the bar adds a faint fill at alpha 0x40 over the whole bar. Without it
        // nothing is drawn behind the thumb.
        const auto background = row.mouseOver ? thumbColour.withAlpha ((juce::uint8) 0x40) : juce::Colour();
        // Under the mouse the thumb lies on top of that fill, so the expected pixel is the thumb
        // at 0xcc composited over 0x40 and not 0xcc alone.
        const auto thumb = background.overlaidWith (thumbColour.withAlpha ((juce::uint8) (row.mouseOver ? 0xcc : 0x80)));
        const auto centre = row.thumb.getCentre();

        EXPECT_TRUE (pixelIs (image, centre.x, centre.y, thumb));
        // The thumb's full thickness, away from its rounded ends.
        EXPECT_TRUE (pixelIs (image, row.vertical ? row.thumb.getX() : centre.x, row.vertical ? centre.y : row.thumb.getY(), thumb));
        // getRight and getBottom are one past the last pixel, so the thumb's last covered pixel is
        // 1 + 4 - 1 = 4.
        EXPECT_TRUE (pixelIs (image, row.vertical ? row.thumb.getRight() - 1 : centre.x,
                              row.vertical ? centre.y : row.thumb.getBottom() - 1, thumb));
        // Outside the thumb: nothing, or the faint background under the mouse.
        EXPECT_TRUE (pixelIs (image, row.vertical ? 0 : centre.x, row.vertical ? centre.y : 0, background));
        // Pixel 5 is the first one beyond the thumb. Together with pixel 0 it pins the thickness
        // to exactly 4.
        EXPECT_TRUE (pixelIs (image, row.vertical ? row.thumb.getRight() : centre.x, row.vertical ? centre.y : row.thumb.getBottom(), background));
        // Position 80 lies on the bar but past the thumb, which ends at 12 + 36 = 48.
        EXPECT_TRUE (pixelIs (image, row.vertical ? 4 : 80, row.vertical ? 80 : 4, background));
    }

    EXPECT_EQ (shared().getDefaultScrollbarWidth(), 8);
}

TEST_F (SharedWidgetFixture, ButtonBackgroundsLightenOnlyWhenHighlighted)
{
    // The expected colour depends on the highlight flag alone. Being pressed changes nothing in
    // either case.
    struct Row
    {
        bool highlighted;
        bool down;
        juce::Colour expected;
    };

    // When highlighted each channel becomes 255 - (255 - c) * 0.8: 0x40 gives 0x66, 0x60 gives
    // 0x7f and 0x80 gives 0x99.
    const juce::Colour face (0xff406080);
    juce::TextButton button ("Press");
    button.setBounds (0, 0, 60, 24);

    for (const auto& row : { Row { false, false, face }, Row { false, true, face }, Row { true, false, juce::Colour (0xff667f99) },
                             Row { true, true, juce::Colour (0xff667f99) } })
    {
        SCOPED_TRACE (::testing::Message() << "highlighted " << row.highlighted << ", down " << row.down);
        const auto image = render (60, 24, [&] (juce::Graphics& g) { shared().drawButtonBackground (g, button, face, row.highlighted, row.down); });

        EXPECT_TRUE (pixelIs (image, 30, 12, row.expected, 0));
        // Two pixels along the top edge the fill is already solid, so the radius must be small,
        // yet the corner pixel itself is only partly covered.
        EXPECT_TRUE (pixelIs (image, 2, 0, row.expected, 0));
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255); // a rounded corner
    }

    const auto font = shared().getTextButtonFont (button, 24);
    EXPECT_EQ (font.getHeight(), 12.0f);
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
    // The font keeps the framework's placeholder name, and the look-and-feel picks the actual
    // typeface later through getTypefaceForFont.
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

TEST_F (SharedWidgetFixture, ToggleButtonsAreTheStyledCheckBoxOrRadioButton)
{
    // A group id of 0 means that the button belongs to no radio group, so it is drawn as a check
    // box. Any other id makes it a radio button.
    for (const auto radioGroup : { 0, 7 })
    {
        SCOPED_TRACE (::testing::Message() << "radio group " << radioGroup);
        juce::ToggleButton toggle ("Option");
        toggle.setBounds (0, 0, 120, 24);
        toggle.setRadioGroupId (radioGroup);
        // Ticked, so that the mark is part of the comparison. No notification is needed because
        // nothing listens.
        toggle.setToggleState (true, juce::dontSendNotification);

        const auto drawn = render (120, 24, [&] (juce::Graphics& g) { shared().drawToggleButton (g, toggle, false, false); });
        const auto styled = render (120, 24, [&] (juce::Graphics& g) {
            if (radioGroup != 0)
                shared().drawStyledRadioButton (g, toggle, toggle.getLocalBounds());
            else
                shared().drawStyledCheckBox (g, toggle, toggle.getLocalBounds());
        });
        // Draws the other sort as a counter-check, because equality with the right one would mean
        // little if both looked alike.
        const auto other = render (120, 24, [&] (juce::Graphics& g) {
            if (radioGroup != 0)
                shared().drawStyledCheckBox (g, toggle, toggle.getLocalBounds());
            else
                shared().drawStyledRadioButton (g, toggle, toggle.getLocalBounds());
        });

        // Rules out that the images match only because both are empty.
        EXPECT_GT (inkedPixels (drawn, drawn.getBounds()), 0);
        EXPECT_TRUE (dorvane::test::sameImages (drawn, styled));
        EXPECT_FALSE (dorvane::test::sameImages (drawn, other));
    }
}

TEST_F (SharedWidgetFixture, TickBoxesOutlineTheBoxAndTickInTheirColours)
{
    // Without a kind the box uses the toggle button's tick colours. With one it uses the text
    // colour of the style.
    struct Row
    {
        std::optional<int> kind;
        bool enabled;
        bool ticked;
    };

    const juce::Colour tick (0xff10c040);
    const juce::Colour disabledTick (0xff806020);

    for (const auto& row : { Row { {}, true, true }, Row { {}, false, true }, Row { {}, true, false }, Row { 1003, true, true },
                             Row { 1003, false, true } })
    {
        SCOPED_TRACE (::testing::Message() << "kind " << row.kind.value_or (-1) << ", enabled " << row.enabled << ", ticked " << row.ticked);
        juce::Component parent;
        juce::ToggleButton box;
        // The box gets a parent so that it is enabled and coloured as it would be inside a window.
        parent.addAndMakeVisible (box);
        box.setBounds (0, 0, 40, 40);
        box.setStyleKind (row.kind);
        box.setColour (juce::ToggleButton::tickColourId, tick);
        box.setColour (juce::ToggleButton::tickDisabledColourId, disabledTick);
        box.setEnabled (row.enabled);

        // Without a style the outline has the disabled tick colour in both states, and only the
        // tick itself follows the enabled flag.
        juce::Colour expectedBox = disabledTick;
        juce::Colour expectedTick = row.enabled ? tick : disabledTick;

        if (row.kind.has_value())
        {
            // State 1 is the style's off row, used for the colour even though the box may be
            // ticked.
            const auto text = ZDNSharedLookAndFeel::resolveStyleColour (&box, shared().getStyle (row.kind, 1).textColourId);
            // With a transparent text colour the expected pixels below would be empty, and the
            // checks could pass with nothing drawn.
            ASSERT_GT (text.getAlpha(), 0) << "the style's text colour";
            // The styled outline is at half alpha whether or not the box is enabled. The tick is
            // solid when enabled and drops to the same half alpha when not.
            expectedBox = text.withAlpha ((juce::uint8) 0x80);
            expectedTick = row.enabled ? text : text.withAlpha ((juce::uint8) 0x80);
        }

        // The drawing takes the enabled and ticked flags as arguments. The component only supplies
        // the colours and the style kind.
        const auto image = render (40, 40, [&] (juce::Graphics& g) { shared().drawTickBox (g, box, 4.0f, 4.0f, 32.0f, 32.0f, row.ticked, row.enabled, false, false); });

        // The 1-pixel outline along (4, 4, 32, 32).
        EXPECT_TRUE (pixelIs (image, 4, 20, expectedBox));
        // The box covers 4 to 35, since 4 + 32 = 36 is already outside. Row 35 is its last line
        // and column 36 must stay empty.
        EXPECT_TRUE (pixelIs (image, 20, 35, expectedBox));
        EXPECT_TRUE (pixelIs (image, 3, 20, {}, 0));
        EXPECT_TRUE (pixelIs (image, 36, 20, {}, 0));

        // The tick fills (7, 7, 26, 26) in the tick colour, or is absent.
        const juce::Rectangle<int> inner (5, 5, 30, 30);

        // The inner area runs from 5 to 34 and so leaves out the outline, which could otherwise be
        // taken for the strongest pixel of the tick.
        if (row.ticked)
            EXPECT_TRUE (near (strongestPixel (image, inner), expectedTick)) << strongestPixel (image, inner).toDisplayString (true);
        else
            EXPECT_EQ (inkedPixels (image, inner), 0);

        EXPECT_EQ (inkedPixels (image, { 5, 5, 2, 30 }), 0); // nothing between the outline and the tick area
    }
}

//==============================================================================
TEST_F (SharedWidgetFixture, TextEditorsAreRoundedAndOutlinedExceptInMessageBoxes)
{
    // Face and outline have different, opaque colours, so it is clear which of the two calls
    // painted a pixel.
    const juce::Colour face (0xff203040);
    const juce::Colour outline (0xffe0c000);

    // The alert window creates and owns its text editor, and the test only borrows the pointer.
    // Both editors go through the same checks.
    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor ("field", "text");
    juce::TextEditor plain;

    for (auto* editor : { &plain, alert.getTextEditor ("field") })
    {
        const auto inAlert = editor != &plain;
        SCOPED_TRACE (::testing::Message() << "in an alert window " << inAlert);
        editor->setColour (juce::TextEditor::backgroundColourId, face);
        editor->setColour (juce::TextEditor::outlineColourId, outline);
        editor->setBounds (0, 0, 100, 30);

        const auto background = render (100, 30, [&] (juce::Graphics& g) { shared().fillTextEditorBackground (g, 100, 30, *editor); });
        // The background is the same for both editors, with a rounded corner and a solid top edge.
        // Only the outline depends on where the editor sits.
        EXPECT_TRUE (pixelIs (background, 50, 15, face, 0));
        EXPECT_TRUE (pixelIs (background, 50, 0, face, 0));
        EXPECT_LT (background.getPixelAt (0, 0).getAlpha(), 128); // corner 4

        const auto outlined = render (100, 30, [&] (juce::Graphics& g) { shared().drawTextEditorOutline (g, 100, 30, *editor); });

        // Inside an alert window the outline call must leave the image untouched, even though an
        // outline colour is set.
        if (inAlert)
        {
            EXPECT_EQ (inkedPixels (outlined, outlined.getBounds()), 0);
        }
        else
        {
            // A 1-pixel stroke centred on the edge: half of it inside.
            EXPECT_TRUE (pixelIs (outlined, 50, 0, outline.withAlpha ((juce::uint8) 0x80), 3));
            EXPECT_TRUE (pixelIs (outlined, 0, 15, outline.withAlpha ((juce::uint8) 0x80), 3));
            // The outline is a stroke and no fill, so the centre stays empty.
            EXPECT_TRUE (pixelIs (outlined, 50, 15, {}, 0));
        }
    }
}

TEST_F (SharedWidgetFixture, FocusedTextEditorsShowTheInHouseCaret)
{
    juce::Component window;
    window.setBounds (100, 100, 240, 60);
    juce::TextEditor editor;
    editor.setBounds (10, 10, 200, 30);
    window.addAndMakeVisible (editor);
    // Keyboard focus needs a real window, so the editor's parent goes onto the desktop.
    window.addToDesktop (0);
    window.setVisible (true);
    // Lets the window system show the window first, as a request for focus on a window not yet on
    // screen can be lost.
    dorvane::test::dispatchFor (200);
    editor.grabKeyboardFocus();
    // Focus arrives through messages too, and the caret is looked for only after they have been
    // handled.
    dorvane::test::dispatchFor (300);

    juce::CaretComponent* caret = nullptr;
    // A std::function held in a named variable, because the lambda has to call itself through the
    // captured reference.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c) {
        // The editor keeps its caret inside nested children, so looking at the direct children
        // would not be enough. If there were several carets, the last one found would be kept.
        for (auto* child : c.getChildren())
        {
            if (auto* found = dynamic_cast<juce::CaretComponent*> (child))
                caret = found;

            find (*child);
        }
    };
    find (editor);

    ASSERT_NE (caret, nullptr);
    // The cast tells the in-house type from the framework's caret, which would also pass the
    // search above.
    EXPECT_NE (dynamic_cast<zq::View::Components::ZQCaretComponent*> (caret), nullptr);
    EXPECT_TRUE (editor.hasKeyboardFocus (true));
    EXPECT_TRUE (caret->isVisible());

    // The factory method returns a raw pointer that belongs to the caller, so it is wrapped at
    // once.
    std::unique_ptr<juce::CaretComponent> made (shared().createCaretComponent (&editor));
    EXPECT_NE (dynamic_cast<zq::View::Components::ZQCaretComponent*> (made.get()), nullptr);
}

//==============================================================================
TEST_F (SharedWidgetFixture, FileRowsHideTheProgramsEndingsAndSplitWideRows)
{
    // The thread is not started and no folder is scanned. The list and tree serve only as the
    // display component that the row drawing asks for its colours.
    juce::TimeSliceThread thread ("file rows");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);
    juce::FileTreeComponent tree (contents);

    const juce::Colour text (0xff20a0e0);
    // Set on the look-and-feel, where both the list and the tree find it unless they have a colour
    // of their own.
    shared().setColour (juce::DirectoryContentsDisplayComponent::textColourId, text);

    // The name passed in and the text that should be visible in the row.
    struct Row
    {
        const char* name;
        const char* shown;
    };

    // Endings are matched with their exact case, so "song.PLEXOM" stays whole. Both endings can go
    // from one name: "both.lua.plexom" is shown as "both".
    for (const auto& row : { Row { "song.plexom", "song" }, Row { "song.PLEXOM", "song.PLEXOM" }, Row { "script.lua", "script" },
                             Row { "both.lua.plexom", "both" }, Row { "Mixed.Plexom", "Mixed.Plexom" }, Row { "plain.txt", "plain.txt" } })
    {
        SCOPED_TRACE (row.name);
        const auto drawn = render (300, 20, [&] (juce::Graphics& g) { shared().drawFileBrowserRow (g, 300, 20, {}, row.name, nullptr, "1 KB", "today", false, false, 0, list); });
        // The expected row has the name alone across the full width. At 300 pixels the size and
        // time are passed in but must not appear.
        const auto expected = render (300, 20, [&] (juce::Graphics& g) {
            g.setColour (text);
            g.drawFittedText (row.shown, 0, 0, 300, 20, juce::Justification::centredLeft, 1);
        });
        EXPECT_TRUE (dorvane::test::sameImages (drawn, expected));
    }

    // Wide rows: name in the left 70 %, size right-aligned up to 8 pixels before 80 %, time up to 8 before the end.
    const auto wide = render (500, 20, [&] (juce::Graphics& g) { shared().drawFileBrowserRow (g, 500, 20, {}, "a", nullptr, "123 KB", "today", false, false, 0, list); });
    // For 500 pixels 80 % is 400. The size ends at 392, the gap up to 400 is empty, and the time
    // lies between 400 and 492.
    EXPECT_GT (inkedPixels (wide, { 350, 0, 42, 20 }), 0);
    EXPECT_EQ (inkedPixels (wide, { 393, 0, 7, 20 }), 0);
    EXPECT_GT (inkedPixels (wide, { 400, 0, 92, 20 }), 0);
    EXPECT_EQ (inkedPixels (wide, { 493, 0, 7, 20 }), 0);

    // Directories never show size or time.
    const auto folder = render (500, 20, [&] (juce::Graphics& g) { shared().drawFileBrowserRow (g, 500, 20, {}, "a", nullptr, "123 KB", "today", true, false, 0, list); });
    // The name is a single letter at the left, so any ink from 100 onwards would be the size or
    // the time.
    EXPECT_EQ (inkedPixels (folder, { 100, 0, 400, 20 }), 0);

    // Selected rows: colour 2032 and the highlighted text colour, from the tree when the row is a tree's.
    tree.setColour (2032, juce::Colour (green));
    // The look-and-feel gets blue while the tree has its own green. The colour in the row then
    // shows which component was asked.
    shared().setColour (2032, juce::Colour (blue));

    for (auto* display : std::initializer_list<juce::DirectoryContentsDisplayComponent*> { &list, &tree })
    {
        // The second flag marks the row as selected, and size and time are empty.
        const auto selected = render (300, 20, [&] (juce::Graphics& g) { shared().drawFileBrowserRow (g, 300, 20, {}, "a", nullptr, {}, {}, false, true, 0, *display); });
        // Sampled at 250, far to the right of the one-letter name, so the pixel is pure
        // background.
        EXPECT_TRUE (pixelIs (selected, 250, 10, juce::Colour (display == &tree ? green : blue), 0));
    }
}

TEST_F (SharedWidgetFixture, SharedBubblesAreSquareWithAnArrowAndTheProgramsAreRounded)
{
    // The base class is abstract. The two overrides are needed to create an object and play no
    // part in the drawing.
    struct Bubble : juce::BubbleComponent
    {
        void getContentSize (int& w, int& h) override { w = h = 10; }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;

    const juce::Colour face (0xff3050a0);
    const juce::Colour outline (0xffffc000);
    bubble.setColour (juce::BubbleComponent::backgroundColourId, face);
    bubble.setColour (juce::BubbleComponent::outlineColourId, outline);

    const juce::Rectangle<float> body (10.0f, 10.0f, 100.0f, 40.0f);
    // The tip is 20 pixels below the body, whose lower edge is at 50, so an arrow would cover the
    // point (60, 58).
    const juce::Point<float> tip (60.0f, 70.0f);

    // The qualified name switches off virtual dispatch. Without it the call would reach the
    // program's override and both images would be the same.
    const auto sharedBubble = render (130, 80, [&] (juce::Graphics& g) { shared().ZDNSharedLookAndFeel::drawBubble (g, bubble, tip, body); });
    EXPECT_TRUE (pixelIs (sharedBubble, 60, 30, face, 0));
    EXPECT_TRUE (pixelIs (sharedBubble, 10, 10, outline, 0)); // a square corner: the stroke along (10.5, 10.5)
    EXPECT_TRUE (pixelIs (sharedBubble, 60, 58, face, 0)); // inside the arrow toward the tip
    // At the same height as the arrow check but 40 pixels to the left: only the arrow reaches
    // below the body, not the body itself.
    EXPECT_TRUE (pixelIs (sharedBubble, 20, 58, {}, 0));

    const auto programBubble = render (130, 80, [&] (juce::Graphics& g) { shared().drawBubble (g, bubble, tip, body); });
    EXPECT_TRUE (pixelIs (programBubble, 60, 30, face, 0));
    EXPECT_LT (programBubble.getPixelAt (10, 8).getAlpha(), 255); // rounded, moved up by 2
    EXPECT_TRUE (pixelIs (programBubble, 60, 58, {}, 0)); // no arrow
}

//==============================================================================
TEST_F (SharedWidgetFixture, PopupMenuItemsFollowTheirState)
{
    const juce::Colour text (0xff10e020);
    const juce::Colour highlight (0xff402080);
    // Menu items are drawn without a component, so their colours must come from the look-and-feel.
    shared().setColour (juce::PopupMenu::textColourId, text);
    shared().setColour (juce::PopupMenu::highlightedBackgroundColourId, highlight);

    // The item's own colour is left at its default to mean "none", in which case the menu's text
    // colour applies.
    struct Row
    {
        const char* what;
        bool enabled;
        bool highlighted;
        juce::Colour colour; // the item's own colour
        juce::Colour expected; // the text's colour
        bool highlightDrawn;
    };

    // A disabled item gets half-alpha text and no highlight, even with the pointer on it. An
    // item's own colour replaces the menu's text colour.
    for (const auto& row : { Row { "plain", true, false, {}, text, false },
                             Row { "own colour", true, false, juce::Colour (red), juce::Colour (red), false },
                             Row { "disabled", false, false, {}, text.withAlpha ((juce::uint8) 0x80), false },
                             Row { "highlighted", true, true, {}, text, true },
                             Row { "highlighted disabled", false, true, {}, text.withAlpha ((juce::uint8) 0x80), false } })
    {
        SCOPED_TRACE (row.what);
        juce::PopupMenu::Item item ("Menu item text");
        // A non-zero id makes this an ordinary item. With id 0 it would be drawn with a sub-menu
        // arrow.
        item.itemID = 1;
        item.isEnabled = row.enabled;
        item.colour = row.colour;

        const auto image = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, item, row.highlighted); });

        // The text starts after the image square (24 pixels).
        const auto textArea = juce::Rectangle<int> (24, 0, 170, 24);

        // The highlight is inset by 2 on each side, so in a 200 by 24 item it covers 2 to 197 and
        // 2 to 21. It is opaque, which is why the text colour is read by alpha only in the other
        // branch.
        if (row.highlightDrawn)
        {
            EXPECT_TRUE (pixelIs (image, 2, 2, highlight, 0));
            EXPECT_TRUE (pixelIs (image, 197, 21, highlight, 0));
            EXPECT_TRUE (pixelIs (image, 1, 1, {}, 0));
            EXPECT_TRUE (pixelIs (image, 198, 22, {}, 0));
            EXPECT_GT (inkedPixels (image, textArea), 0);
        }
        else
        {
            EXPECT_TRUE (pixelIs (image, 2, 2, {}, 0));
            EXPECT_TRUE (near (strongestPixel (image, textArea), row.expected, 3)) << strongestPixel (image, textArea).toDisplayString (true);
            EXPECT_EQ (inkedPixels (image, { 0, 0, 23, 24 }), 0); // no tick, no image
        }
    }
}

TEST_F (SharedWidgetFixture, PopupMenuSeparatorsDrawTheirTitleAndLine)
{
    const juce::Colour text (0xff10e020);
    shared().setColour (juce::PopupMenu::textColourId, text);
    // An alpha of 0x4c is 76 of 255, about 30 %.
    const auto line = text.withAlpha ((juce::uint8) 0x4c);

    // The separator flag decides how the item is drawn. Its text is optional and is added further
    // down.
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;

    const auto untitled = render (200, 11, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 11 }, separator, false); });
    EXPECT_TRUE (pixelIs (untitled, 5, 5, line, 3));
    EXPECT_TRUE (pixelIs (untitled, 194, 5, line, 3));
    EXPECT_TRUE (pixelIs (untitled, 4, 5, {}, 0));
    EXPECT_TRUE (pixelIs (untitled, 195, 5, {}, 0));
    // The line is one pixel high and 5 short of each end, so 200 - 10 = 190 inked pixels. The
    // exact count also shows that no title was drawn.
    EXPECT_EQ (inkedPixels (untitled, untitled.getBounds()), 190);

    separator.text = "Section";
    const auto menuFont = shared().getPopupMenuFont();
    // The title is set at 90 % of the menu font's height, and the line's start depends on that
    // width.
    const auto titleFont = menuFont.withHeight (menuFont.getHeight() * 0.9f);
    // The title starts 5 pixels in and the line follows 5 pixels after its end, hence the 10. The
    // width is rounded up so that the line starts on a whole pixel.
    const auto lineStart = (int) std::ceil (titleFont.getStringWidthFloat ("Section")) + 10;

    const auto titled = render (200, 20, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 20 }, separator, false); });
    EXPECT_TRUE (pixelIs (titled, lineStart, 11, line, 3));
    EXPECT_TRUE (pixelIs (titled, 194, 11, line, 3));
    EXPECT_TRUE (pixelIs (titled, 195, 11, {}, 0));
    // Row 10 is the middle of the 20-pixel item and must stay empty, since the line is expected in
    // row 11.
    EXPECT_TRUE (pixelIs (titled, lineStart + 20, 10, {}, 0)); // one pixel below the middle
    // The gap between the title and the line stays clear.
    EXPECT_EQ (inkedPixels (titled, { lineStart - 4, 0, 4, 20 }), 0);
    EXPECT_EQ (inkedPixels (titled, { 0, 0, 4, 20 }), 0);
    EXPECT_GT (inkedPixels (titled, { 5, 0, lineStart - 10, 20 }), 0);
    // The title is drawn at half alpha, stronger than the line's 0x4c but weaker than an ordinary
    // item.
    EXPECT_TRUE (near (strongestPixel (titled, { 5, 0, lineStart - 10, 20 }), text.withAlpha ((juce::uint8) 0x80), 3));
}

TEST_F (SharedWidgetFixture, PopupMenuItemImagesTicksAndArrows)
{
    const juce::Colour text (0xff10e020);
    shared().setColour (juce::PopupMenu::textColourId, text);
    // The image square at the left has sides as long as the item is high. The tick and the images
    // share it.
    const juce::Rectangle<int> imageSquare (0, 0, 24, 24);
    // The last 14 pixels of the item, where the sub-menu arrow belongs.
    const juce::Rectangle<int> rightEnd (186, 0, 14, 24);

    // Ticked without an image: the tick in the menu's text colour.
    juce::PopupMenu::Item ticked ("x");
    ticked.itemID = 1;
    ticked.isTicked = true;
    const auto tick = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, ticked, false); });
    // The tick takes the menu's text colour at full strength.
    EXPECT_TRUE (near (strongestPixel (tick, imageSquare), text));

    // Ticked with an image: the image (red here), not the tick.
    ticked.image = squareImage ("#ff0000");
    const auto imaged = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, ticked, false); });
    // The middle of the square must be pure red, so the tick is neither drawn instead of the image
    // nor on top of it.
    EXPECT_TRUE (pixelIs (imaged, 12, 12, juce::Colour (red), 0));

    // A shared black image is drawn in the text colour, from a copy: the shared drawable keeps its colour.
    juce::PopupMenu::Item withShared ("x");
    withShared.itemID = 1;
    withShared.sharedImage = squareImage ("#000000");
    // Black stands for "use the text colour" in these images. The red image above kept its colour.
    const auto sharedImage = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, withShared, false); });
    EXPECT_TRUE (pixelIs (sharedImage, 12, 12, text, 0));
    // Several items may hold the same shared drawable. Recolouring it in place would change the
    // others, and it would no longer be black for the next draw.
    EXPECT_EQ (firstFillColour (*withShared.sharedImage), juce::Colours::black);

    // The image square is h - font height inset: (6, 6, 12, 12) for a 24-pixel row and the 12-pixel font.
    EXPECT_TRUE (pixelIs (sharedImage, 6, 6, text, 0));
    // The image covers 6 to 17 in both directions, so 5 and 18 are the first empty positions
    // beside it.
    EXPECT_TRUE (pixelIs (sharedImage, 17, 17, text, 0));
    EXPECT_TRUE (pixelIs (sharedImage, 5, 12, {}, 0));
    EXPECT_TRUE (pixelIs (sharedImage, 18, 12, {}, 0));

    // A disabled item's image is half opaque.
    withShared.isEnabled = false;
    const auto disabled = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, withShared, false); });
    // The image stays recoloured and is drawn at half opacity, the same fading as a disabled
    // item's text.
    EXPECT_TRUE (pixelIs (disabled, 12, 12, text.withAlpha ((juce::uint8) 0x80), 1));

    // Sub-menu arrows: an item with id 0 always has one, any other id only with a non-empty sub-menu.
    struct Row
    {
        int id;
        bool subMenuHasItems;
        bool arrow;
    };

    // The first row has a sub-menu without entries and still gets an arrow because of its id 0.
    // With id 5 the same empty sub-menu gives none.
    for (const auto& row : { Row { 0, false, true }, Row { 5, false, false }, Row { 5, true, true } })
    {
        SCOPED_TRACE (::testing::Message() << "id " << row.id << ", sub-menu items " << row.subMenuHasItems);
        juce::PopupMenu subMenu;

        if (row.subMenuHasItems)
            subMenu.addItem (9, "inner");

        juce::PopupMenu::Item parent ("x");
        parent.itemID = row.id;
        // The item always gets a sub-menu object here, so the rows differ in whether it has
        // entries and not in whether it exists.
        parent.subMenu = std::make_unique<juce::PopupMenu> (subMenu);
        const auto image = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, parent, false); });
        EXPECT_EQ (inkedPixels (image, rightEnd) > 0, row.arrow);
    }
}

TEST_F (SharedWidgetFixture, PopupMenuShortcutsAndTextStyles)
{
    const juce::Colour text (0xff10e020);
    shared().setColour (juce::PopupMenu::textColourId, text);
    // Covers the right end of the text area, which stops at 194. The item's own text is short and
    // does not reach this far.
    const juce::Rectangle<int> shortcutArea (150, 0, 44, 24);

    juce::PopupMenu::Item item ("Open");
    item.itemID = 1;
    item.shortcutKeyDescription = "Ctrl+O";

    const auto unset = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, item, false); });
    // Without a colour of its own the shortcut uses the text colour at alpha 0x99, which is 60 %.
    EXPECT_TRUE (near (strongestPixel (unset, shortcutArea), text.withAlpha ((juce::uint8) 0x99), 3));
    EXPECT_EQ (inkedPixels (unset, { 194, 0, 6, 24 }), 0); // the text area ends 6 pixels before the item's end

    item.shortcutColour = juce::Colour (blue);
    const auto coloured = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, item, false); });
    // An own shortcut colour is used as it is, without the reduction to 60 %.
    EXPECT_TRUE (near (strongestPixel (coloured, shortcutArea), juce::Colour (blue), 3));

    // The item's text style: underlined here (the embedded face has one cut, so bold looks the same).
    juce::PopupMenu::Item plain ("Styled item");
    plain.itemID = 1;
    // Taken as a copy so that the two items differ in nothing but the style flag, and any
    // difference between the images comes from the underline.
    auto bold = plain;
    bold.textStyleFlags = juce::Font::underlined;
    EXPECT_EQ (bold.textStyleFlags, juce::Font::underlined); // copied with the item

    const auto plainImage = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, plain, false); });
    const auto boldImage = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuItemForItem (g, { 0, 0, 200, 24 }, bold, false); });
    // Draws the same text by hand: it starts after the 24-pixel image square and is 170 wide,
    // ending at 194.
    const auto expectedBold = render (200, 24, [&] (juce::Graphics& g) {
        g.setColour (text);
        g.setFont (shared().getPopupMenuFont().withStyle (juce::Font::underlined));
        g.drawFittedText ("Styled item", { 24, 0, 170, 24 }, juce::Justification::centredLeft, 1);
    });
    // Shows first that the flag has a visible effect, so the equality that follows is not one
    // between two plain texts.
    EXPECT_FALSE (dorvane::test::sameImages (plainImage, boldImage));
    EXPECT_TRUE (dorvane::test::sameImages (boldImage, expectedBold));
}

TEST_F (SharedWidgetFixture, PopupMenuItemsMoveAndCopyTheirAddedMembers)
{
    // The defaults must be neutral, because items made by code that knows nothing of these members
    // have to look as before.
    juce::PopupMenu::Item fresh;
    EXPECT_EQ (fresh.textStyleFlags, 0);
    EXPECT_EQ (fresh.shortcutColour, juce::Colour());
    EXPECT_EQ (fresh.sharedImage, nullptr);

    // Item owns its sub-menu and image through unique pointers, so its copying cannot be left to
    // the compiler. Each added member has to be copied explicitly, and one left out would be lost
    // without an error.
    juce::PopupMenu::Item item ("x");
    item.textStyleFlags = juce::Font::italic;
    item.shortcutColour = juce::Colour (red);
    item.sharedImage = std::shared_ptr<juce::Drawable> (squareImage ("#000000"));

    juce::PopupMenu::Item copy (item);
    EXPECT_EQ (copy.textStyleFlags, juce::Font::italic);
    EXPECT_EQ (copy.shortcutColour, juce::Colour (red));
    // The pointer is copied and not the drawable, so the original and the copy refer to the same
    // object.
    EXPECT_EQ (copy.sharedImage, item.sharedImage);

    juce::PopupMenu::Item assigned;
    // Assignment is a separate function from copy construction and can miss a member on its own.
    assigned = item;
    EXPECT_EQ (assigned.sharedImage, item.sharedImage);
    EXPECT_EQ (assigned.textStyleFlags, juce::Font::italic);

    // Keeps the pointer before the move, since the moved-from item may not be relied on
    // afterwards.
    const auto image = item.sharedImage;
    juce::PopupMenu::Item moved (std::move (item));
    EXPECT_EQ (moved.sharedImage, image);
    EXPECT_EQ (moved.shortcutColour, juce::Colour (red));
}

TEST_F (SharedWidgetFixture, PopupMenuIdealSizes)
{
    // Rounded up, because a width cut down to whole pixels could be too small for the text.
    const auto textWidth = (int) std::ceil (shared().getPopupMenuFont().getStringWidthFloat ("Some menu text"));
    auto smallFont = shared().getPopupMenuFont();
    // The font may be at most the standard height divided by 1.45. For 14 that is about 9.66,
    // below the menu font's 12, so the text shrinks. For 20 it is about 13.8 and the font stays at
    // 12.
    smallFont.setHeight (14.0f / 1.45f);
    const auto smallTextWidth = (int) std::ceil (smallFont.getStringWidthFloat ("Some menu text"));

    // The proposed width goes in, and width and height are what must come out.
    struct Row
    {
        const char* text;
        bool separator;
        int standardHeight;
        int proposedWidth;
        int width;
        int height;
    };

    // An item is as wide as its text plus twice its height plus 20: 56 + 20 at height 28, 40 + 20
    // at 20 and 28 + 20 at 14. With a proposed width of 14 the last part shrinks to 4. A separator
    // with text is sized like an item, and one without is 120 wide.
    for (const auto& row : { Row { "", true, 0, 80, 120, 11 }, Row { "", true, 22, 80, 120, 2 },
                             Row { "Some menu text", false, 0, 80, textWidth + 56 + 20, 28 },
                             Row { "Some menu text", true, 0, 80, textWidth + 56 + 20, 28 },
                             Row { "Some menu text", false, 20, 80, textWidth + 40 + 20, 20 },
                             Row { "Some menu text", false, 14, 80, smallTextWidth + 28 + 20, 14 },
                             Row { "Some menu text", false, 0, 14, textWidth + 56 + 4, 28 } })
    {
        SCOPED_TRACE (::testing::Message() << "'" << row.text << "' separator " << row.separator << ", standard " << row.standardHeight);
        // Both variables are passed by reference. The width carries the proposal in, and each one
        // holds the result afterwards.
        int width = row.proposedWidth;
        int height = 16;
        shared().getIdealPopupMenuItemSize (row.text, row.separator, row.standardHeight, width, height);
        EXPECT_EQ (width, row.width);
        EXPECT_EQ (height, row.height);
    }

    EXPECT_EQ (shared().getMenuWindowFlags(), 0);
}

TEST_F (SharedWidgetFixture, PopupMenuBackgroundAndSectionHeaders)
{
    const juce::Colour face (0xff283848);
    shared().setColour (juce::PopupMenu::backgroundColourId, face);

    // The fill covers the whole area with a black border one pixel wide, so (1, 1) already has the
    // face colour.
    const auto background = render (100, 60, [&] (juce::Graphics& g) { shared().drawPopupMenuBackground (g, 100, 60); });
    EXPECT_TRUE (pixelIs (background, 50, 30, face, 0));
    EXPECT_TRUE (pixelIs (background, 1, 1, face, 0));
    EXPECT_TRUE (pixelIs (background, 0, 30, juce::Colours::black, 0));
    EXPECT_TRUE (pixelIs (background, 99, 59, juce::Colours::black, 0));

    const juce::Colour header (0xffe0e040);
    shared().setColour (juce::PopupMenu::headerTextColourId, header);
    const auto section = render (200, 24, [&] (juce::Graphics& g) { shared().drawPopupMenuSectionHeader (g, { 0, 2, 200, 20 }, "Header"); });
    // The header's background is black at alpha 0x0a, about 4 %. Sampled far to the right, clear
    // of the text.
    EXPECT_TRUE (pixelIs (section, 190, 12, juce::Colour (0x0a000000), 1));
    // The header's area starts at y = 2, so the row above must be untouched.
    EXPECT_TRUE (pixelIs (section, 190, 1, {}, 0));
    EXPECT_EQ (section.getPixelAt (7, 12).getAlpha(), 0x0a); // the text starts 8 pixels in
    // The same header drawn by hand in a bold menu font. The text is 184 wide, which is 200 less 8
    // at each side.
    const auto expected = render (200, 24, [&] (juce::Graphics& g) {
        g.setColour (juce::Colour (0x0a000000));
        g.fillRect (0, 2, 200, 20);
        g.setColour (header);
        g.setFont (shared().getPopupMenuFont().boldened());
        g.drawText ("Header", 8, 2, 184, 20, juce::Justification::centredLeft, false);
    });
    EXPECT_TRUE (dorvane::test::sameImages (section, expected));
}

TEST_F (SharedWidgetFixture, RealPopupMenuIsDrawnByTheSharedLookAndFeel)
{
    const juce::Colour face (0xff283848);
    const juce::Colour text (0xff10e020);
    const juce::Colour highlight (0xff804020);
    // Opaque and unlike the face, so the highlight can be told from the menu's background by one
    // pixel.
    shared().setColour (juce::PopupMenu::backgroundColourId, face);
    shared().setColour (juce::PopupMenu::textColourId, text);
    shared().setColour (juce::PopupMenu::highlightedBackgroundColourId, highlight);

    // A menu closes when no window of the program has the keyboard focus.
    juce::Component anchor;
    anchor.setBounds (200, 200, 100, 30);
    anchor.setWantsKeyboardFocus (true);
    anchor.addToDesktop (0);
    anchor.setVisible (true);
    // The window has to be on screen before it can take the focus, and the focus must have arrived
    // before the menu opens.
    dorvane::test::dispatchFor (200);
    anchor.grabKeyboardFocus();
    dorvane::test::dispatchFor (200);
    // Stops here if the focus was not given, as the menu would close at once and the later
    // failures would mislead.
    ASSERT_TRUE (anchor.hasKeyboardFocus (false));

    juce::PopupMenu menu;
    menu.addItem (1, "First item");
    menu.addSeparator();
    juce::PopupMenu::Item coloured ("Red item");
    // Ids must be non-zero to mark selectable items. The id 2 has no other meaning in this test.
    coloured.itemID = 2;
    coloured.colour = juce::Colour (red);
    menu.addItem (coloured);

    // Returns at once. The menu window appears only while messages are dispatched on the next
    // line.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor));
    dorvane::test::dispatchFor (500);

    juce::Component* window = nullptr;

    // The menu is a top-level window that the framework creates itself, so it is found as the
    // visible desktop component that is not the anchor.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &anchor && c->isShowing())
            window = c;

    ASSERT_NE (window, nullptr);
    // The menu was given no look-and-feel, so it must have picked up the desktop default.
    EXPECT_EQ (&window->getLookAndFeel(), lookAndFeel.get());

    // Two items of the ideal height 28 and a separator of 11, inside the menu's border.
    EXPECT_GE (window->getHeight(), 28 + 11 + 28);
    // Up to 16 pixels are allowed for the border above and below, so the test does not depend on
    // its exact width.
    EXPECT_LE (window->getHeight(), 28 + 11 + 28 + 16);

    const auto snapshot = window->createComponentSnapshot (window->getLocalBounds(), false);
    // The outermost column belongs to the menu's black border.
    EXPECT_TRUE (pixelIs (snapshot, 0, window->getHeight() / 2, juce::Colours::black, 0));
    // Taken 12 above the middle, as the separator line lies near the middle of the menu.
    EXPECT_TRUE (pixelIs (snapshot, window->getWidth() - 3, window->getHeight() / 2 - 12, face, 0));

    // The separator line (tc at alpha 0x4c over the face) and the red item's text.
    bool separatorFound = false;
    // The window's face is opaque, so the separator is visible only as a blend of its line over
    // the face.
    const auto lineColour = face.overlaidWith (text.withAlpha ((juce::uint8) 0x4c));

    // Looks down the middle column for the blended colour, because the line's exact row depends on
    // the border.
    for (int y = 0; y < snapshot.getHeight() && ! separatorFound; ++y)
        separatorFound = near (snapshot.getPixelAt (snapshot.getWidth() / 2, y), lineColour, 2);

    EXPECT_TRUE (separatorFound);
    // The red item is the last one, so the search covers the bottom of the menu right of the image
    // square. Subtracting green and blue favours pure red over pale or grey pixels.
    const auto reddest = pixelWithMost (snapshot, { 24, snapshot.getHeight() - 30, 60, 28 },
                                        [] (juce::Colour c) { return c.getRed() - c.getGreen() - c.getBlue(); });
    // The limits are loose because thin glyph strokes are blended with the face.
    EXPECT_GE (reddest.getRed(), 0xc0);
    EXPECT_LT (reddest.getGreen(), 0x60);

    // The pointer over the first item highlights it.
    const auto firstItem = window->getScreenPosition() + juce::Point<int> (window->getWidth() / 2, 4 + 14);
    // The target is the middle of the first item: 14 is half its height of 28, and 4 is allowed
    // for the border above. The test needs the real pointer, so it stops if that could not be
    // moved.
    ASSERT_TRUE (dorvane::test::movePointerTo (firstItem));
    dorvane::test::dispatchFor (300);
    const auto hovered = window->createComponentSnapshot (window->getLocalBounds(), false);
    // Read near the right edge, beyond the end of the text, where only the highlight is drawn.
    EXPECT_TRUE (pixelIs (hovered, window->getWidth() - 6, 4 + 14, highlight, 0));

    // The menu has to be closed before the anchor goes out of scope, and the dispatch gives its
    // window time to disappear.
    juce::PopupMenu::dismissAllActiveMenus();
    dorvane::test::dispatchFor (200);
}

TEST_F (SharedWidgetFixture, MenuBarsFollowTheMouseAndEnablement)
{
    juce::MenuBarComponent bar;
    bar.setBounds (0, 0, 200, 24);

    // Gives each of the five ids a colour of its own. For 4077 the factor is 77, so the channels
    // are 154, 231 and 77. The largest, 3 * 81 = 243, still fits in a byte and does not spill into
    // the next channel.
    for (int id = 4077; id <= 4081; ++id)
        bar.setColour (id, juce::Colour (0xff000000 | (juce::uint32) (id - 4000) * 0x020301));

    // The bar has no menu model. Only its size, colours and enabled state matter to the drawing.
    const auto background = render (200, 24, [&] (juce::Graphics& g) { shared().drawMenuBarBackground (g, 200, 24, false, bar); });
    EXPECT_TRUE (pixelIs (background, 100, 12, bar.findColour (4077), 0));

    // The last two members are colour ids and not colours, and they are looked up on the bar.
    struct Row
    {
        bool enabled;
        bool over;
        bool open;
        int face;
        int text;
    };

    // Pointer over and menu open have the same effect. A disabled bar uses the normal colours even
    // with both flags set.
    for (const auto& row : { Row { true, false, false, 4078, 4079 }, Row { true, true, false, 4080, 4081 }, Row { true, false, true, 4080, 4081 },
                             Row { false, true, true, 4078, 4079 } })
    {
        SCOPED_TRACE (::testing::Message() << "enabled " << row.enabled << ", over " << row.over << ", open " << row.open);
        bar.setEnabled (row.enabled);
        const auto image = render (80, 24, [&] (juce::Graphics& g) { shared().drawMenuBarItem (g, 80, 24, 0, "File", row.over, row.open, true, bar); });
        EXPECT_TRUE (pixelIs (image, 1, 1, bar.findColour (row.face), 0));
        const auto textColour = bar.findColour (row.text);
        // The helper picks the pixel with the highest score, so the negated distance finds the one
        // closest to the text colour. The wide tolerance allows for antialiased glyphs.
        EXPECT_TRUE (near (pixelWithMost (image, { 20, 0, 40, 24 }, [&] (juce::Colour c) { return -distance (c, textColour); }), textColour, 24));
    }
}

//==============================================================================
TEST_F (SharedWidgetFixture, ComboBoxesFillWithACornerAndAFadedChevron)
{
    const juce::Colour face (0xff304050);
    const juce::Colour arrow (0xff00ff00);

    // The property component is created once and outlives the boxes that the rows put into it.
    juce::Value value;
    juce::ChoicePropertyComponent property (value, "Choice", { "a", "b" }, { 1, 2 });

    // The parent decides about the corners and the enabled state about the strength of the arrow.
    struct Row
    {
        bool inProperty;
        bool enabled;
    };

    for (const auto& row : { Row { false, true }, Row { true, true }, Row { false, false } })
    {
        SCOPED_TRACE (::testing::Message() << "in a choice property " << row.inProperty << ", enabled " << row.enabled);
        juce::Component holder;
        juce::ComboBox box;
        (row.inProperty ? static_cast<juce::Component&> (property) : holder).addAndMakeVisible (box);
        // The box must be in its parent before it is drawn, as the drawing finds out from there
        // whether it belongs to a choice property.
        box.setBounds (0, 0, 120, 24);
        box.setColour (juce::ComboBox::backgroundColourId, face);
        box.setColour (juce::ComboBox::arrowColourId, arrow);
        box.setEnabled (row.enabled);

        // The four zeros are the button rectangle, which has no influence on the expected image.
        const auto image = render (120, 24, [&] (juce::Graphics& g) { shared().drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box); });
        EXPECT_TRUE (pixelIs (image, 40, 12, face, 0));

        // Inside a choice property the corners are square, so the fill reaches (0, 0). Elsewhere a
        // radius of 4 leaves that pixel mostly empty.
        if (row.inProperty)
            EXPECT_TRUE (pixelIs (image, 0, 0, face, 0));
        else
            EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128);

        // The chevron from the image cache in the arrow colour, centred in (98, 2, 12, 20), at 0.7 (enabled) or 0.2 opacity.
        const auto mark = zq::View::Presentation::StyledMarks::chevronDown();
        // Rebuilds the box from the cached chevron image, so any shift or other opacity in the
        // real drawing shows as a difference.
        const auto expected = render (120, 24, [&] (juce::Graphics& g) {
            g.setColour (face);
            g.fillRoundedRectangle (0.0f, 0.0f, 120.0f, 24.0f, row.inProperty ? 0.0f : 4.0f);
            zq::View::Presentation::ImageCache::getInstance()
                ->getColouredDrawable (mark.data, mark.size, arrow)
                ->drawWithin (g, { 98.0f, 2.0f, 12.0f, 20.0f }, juce::RectanglePlacement::centred, row.enabled ? 0.7f : 0.2f);
        });
        EXPECT_TRUE (dorvane::test::sameImages (image, expected));
        const auto greenest = pixelWithMost (image, { 98, 2, 12, 20 }, [] (juce::Colour c) { return c.getGreen(); });
        // Makes sure that a chevron is visible at all, because two images without one would also
        // be equal.
        EXPECT_GT (greenest.getGreen(), face.getGreen() + (row.enabled ? 0x60 : 0x10));
        const auto opacity = row.enabled ? 0.7f : 0.2f;
        // At the given opacity the green cannot rise above this. With a face green of 64 and 0.7
        // it is 64 + 134 + 1 = 199, and at 0.2 it is 64 + 39 + 1 = 104.
        EXPECT_LE (greenest.getGreen(), face.getGreen() + (int) std::ceil (opacity * (float) (255 - face.getGreen())) + 1);

        for (int y = 0; y < 24; ++y)
        {
            // The arrow's area is 12 wide from 98, so columns 97 and 110 are the first ones
            // outside and must show the face alone.
            EXPECT_TRUE (pixelIs (image, 97, y, face, 0));
            EXPECT_TRUE (pixelIs (image, 110, y, face, 0));
        }

        // The property is used again in the next row while the box is destroyed at the end of this
        // one, so the box is taken out of it first.
        holder.removeAllChildren();
        property.removeChildComponent (&box);
    }
}

TEST_F (SharedWidgetFixture, ComboBoxTextPlacementOptionsAndEmptyText)
{
    juce::ComboBox box;
    box.setBounds (0, 0, 120, 24);
    // The box keeps its text label as its first child. There is no public accessor for it on the
    // framework class, hence the cast.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);

    shared().positionComboBoxText (box, *label);
    // The label ends at 3 + 95 = 98, where the chevron's area begins, so long text cannot run
    // under the arrow. It leaves one pixel free above and below.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (3, 1, 95, 22));
    EXPECT_EQ (label->getFont(), shared().getComboBoxFont (box));

    // A standard height of 0 lets each menu item take its ideal size from the font.
    EXPECT_EQ (shared().getOptionsForComboBoxPopupMenu (box, *label).getStandardItemHeight(), 0);
    EXPECT_EQ (shared().getOptionsForComboBoxPopupMenu (box, *label).getTargetComponent(), &box);

    // A styled box puts its label over the styled text bounds, widened by the label's side borders.
    juce::ComboBox styled;
    styled.setStyleKind (1000);
    styled.setBounds (0, 0, 160, 30);
    styled.setTextWhenNothingSelected ("Pick one");
    auto* styledLabel = dynamic_cast<juce::Label*> (styled.getChildComponent (0));
    ASSERT_NE (styledLabel, nullptr);
    // The left border is 4 and the right one 6, so mixing up the sides would change the result.
    styledLabel->setBorderSize ({ 1, 4, 1, 6 });
    shared().positionComboBoxText (styled, *styledLabel);

    const auto textBounds = shared().getStyledTextBounds (zq::View::Utils::IDpi::GetDefault(), 11, { 0.0f, 0.0f, 160.0f, 30.0f }, &styled,
                                                          styled.getTitle(), "Pick one", 1000, ZDNSharedLookAndFeel::getControlState (styled));
    // The label insets its text by its border. Widening the bounds by 4 on the left and 6 on the
    // right puts the text exactly over the styled text, and the result is rounded outward to whole
    // pixels.
    EXPECT_EQ (styledLabel->getBounds(), textBounds.withLeft (textBounds.getX() - 4.0f).withRight (textBounds.getRight() + 6.0f).getSmallestIntegerContainer());

    // The text shown when nothing is selected: colour 0x30000300 of the box, in the label's area.
    box.setTextWhenNothingSelected ("Pick one");
    // Setting the colour replaces the label, so the pointer taken earlier is no longer valid and
    // is fetched again below.
    box.setColour (0x30000300, juce::Colour (blue));
    label = dynamic_cast<juce::Label*> (box.getChildComponent (0)); // a colour change makes the label again
    ASSERT_NE (label, nullptr);
    // The new label has no position yet, and the empty-text drawing uses the label's area.
    shared().positionComboBoxText (box, *label);
    const auto image = render (120, 24, [&] (juce::Graphics& g) { shared().drawComboBoxTextWhenNothingSelected (g, box, *label); });
    EXPECT_TRUE (near (strongestPixel (image, label->getBounds()), juce::Colour (blue), 3));
    // Nothing may be drawn left of the label, which starts at x = 3.
    EXPECT_EQ (inkedPixels (image, { 0, 0, 3, 24 }), 0);

    // The label border loses 2 at the top.
    juce::Label bordered;
    bordered.setBorderSize ({ 5, 6, 7, 8 });
    EXPECT_EQ (shared().getLabelBorderSize (bordered), juce::BorderSize<int> (3, 6, 7, 8));
}

//==============================================================================
TEST_F (SharedWidgetFixture, RotarySlidersWithoutStyleAreTheFrameworksAndWithStyleTheKnob)
{
    // No style kind is set on this slider, which sends the drawing to the framework's version.
    juce::Slider plain (juce::Slider::Rotary, juce::Slider::NoTextBox);
    plain.setBounds (0, 0, 60, 60);

    const auto drawn = render (60, 60, [&] (juce::Graphics& g) { shared().drawRotarySlider (g, 0, 0, 60, 60, 0.3f, -2.4f, 2.4f, plain); });
    // Names the framework class to skip the override, so this is what the framework would draw
    // with the same colours.
    const auto framework = render (60, 60, [&] (juce::Graphics& g) { shared().LookAndFeel_V4::drawRotarySlider (g, 0, 0, 60, 60, 0.3f, -2.4f, 2.4f, plain); });
    EXPECT_TRUE (dorvane::test::sameImages (drawn, framework));

    juce::Slider styled (juce::Slider::Rotary, juce::Slider::NoTextBox);
    styled.setStyleKind (1007);
    styled.setBounds (0, 0, 60, 60);
    const auto styledDrawn = render (60, 60, [&] (juce::Graphics& g) { shared().drawRotarySlider (g, 0, 0, 60, 60, 0.3f, -2.4f, 2.4f, styled); });
    // The knob takes its angles in degrees while the slider call passes radians. The factor
    // 57.295776 is 180 / pi, so 2.4 becomes about 137.5 degrees.
    const auto knob = render (60, 60, [&] (juce::Graphics& g) {
        shared().drawStyledKnob (g, zq::View::Utils::IDpi::GetDefault(), 1007, ZDNSharedLookAndFeel::getControlState (styled),
                                 { 0.0f, 0.0f, 60.0f, 60.0f }, 0.3f, false, -2.4f * 57.295776f, 2.4f * 57.295776f, 0);
    });
    EXPECT_TRUE (dorvane::test::sameImages (styledDrawn, knob));
}

TEST_F (SharedWidgetFixture, InHouseRotarySlidersDrawTheArcOrTheBipolarKnob)
{
    for (const auto bipolar : { false, true })
    {
        SCOPED_TRACE (::testing::Message() << "bipolar " << bipolar);
        // The in-house slider without a style kind gets the arc. The framework slider in the test
        // above did not, so the type of the slider matters.
        zq::View::Components::Slider slider;
        slider.setSliderStyle (juce::Slider::Rotary);
        slider.setBounds (0, 0, 60, 60);
        slider.setBipolar (bipolar);
        slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (red));

        const auto drawn = render (60, 60, [&] (juce::Graphics& g) { shared().drawRotarySlider (g, 0, 0, 60, 60, 0.3f, -2.4f, 2.4f, slider); });
        const auto arc = render (60, 60, [&] (juce::Graphics& g) { shared().drawRotaryArc (g, { 0, 0, 60, 60 }, 0.3f, -2.4f, 2.4f, bipolar, &slider); });
        // The same arc with the flag reversed, to show that the slider's setting really reached
        // the drawing.
        const auto otherArc = render (60, 60, [&] (juce::Graphics& g) { shared().drawRotaryArc (g, { 0, 0, 60, 60 }, 0.3f, -2.4f, 2.4f, ! bipolar, &slider); });
        EXPECT_TRUE (dorvane::test::sameImages (drawn, arc));
        EXPECT_FALSE (dorvane::test::sameImages (drawn, otherArc));

        // From here on the style kind wins over the arc, and the bipolar setting has to be passed
        // on to the knob as well.
        slider.setStyleKind (1007);
        const auto styled = render (60, 60, [&] (juce::Graphics& g) { shared().drawRotarySlider (g, 0, 0, 60, 60, 0.3f, -2.4f, 2.4f, slider); });
        const auto knob = render (60, 60, [&] (juce::Graphics& g) {
            shared().drawStyledKnob (g, zq::View::Utils::IDpi::GetDefault(), 1007, ZDNSharedLookAndFeel::getControlState (slider),
                                     { 0.0f, 0.0f, 60.0f, 60.0f }, 0.3f, bipolar, -2.4f * 57.295776f, 2.4f * 57.295776f, 0);
        });
        EXPECT_TRUE (dorvane::test::sameImages (styled, knob));
    }
}

TEST_F (SharedWidgetFixture, InHouseComboBoxesGetAnInHouseTextLabel)
{
    for (const auto styled : { false, true })
    {
        SCOPED_TRACE (::testing::Message() << "styled " << styled);
        zq::View::Components::ComboBox inHouse;
        // Setting the kind alone does not replace the label that the box made on construction, so
        // a change has to be sent afterwards.
        inHouse.setStyleKind (styled ? std::optional<int> (1000) : std::nullopt);
        inHouse.sendLookAndFeelChange(); // the box makes its text label again

        // Fetched only after the change was sent, as the earlier label no longer exists.
        auto* label = inHouse.getTextLabel();
        ASSERT_NE (label, nullptr);
        EXPECT_NE (dynamic_cast<zq::View::Components::Label*> (label), nullptr);
        EXPECT_TRUE (label->getText().isEmpty());
        // In a styled box the label gets kind 1, whose three colours all resolve to transparent.
        // The label then does not paint over the text that the box draws.
        EXPECT_EQ (label->styleKind, styled ? std::optional<int> (1) : std::nullopt); // a styled box draws its text itself

        // The framework's own box must keep a plain label with or without a style, since only the
        // in-house box asks for the in-house type.
        juce::ComboBox framework;
        framework.setStyleKind (styled ? std::optional<int> (1000) : std::nullopt);
        framework.sendLookAndFeelChange();
        auto* frameworkLabel = dynamic_cast<juce::Label*> (framework.getChildComponent (0));
        ASSERT_NE (frameworkLabel, nullptr);
        EXPECT_EQ (dynamic_cast<zq::View::Components::Label*> (frameworkLabel), nullptr);
    }
}

TEST_F (SharedWidgetFixture, RotaryArcsRunFromTheStartOrTheMiddleToTheValue)
{
    // A reference to the live scheme, so the two changes below take effect in the drawing at once.
    auto& scheme = shared().getCurrentColourScheme();
    scheme.setUIColour (4, juce::Colour (0xff000000));
    scheme.setUIColour (2029, juce::Colour (0xff0000ff));
    // The pointer's colour is derived from slot 4. Black with k = 2/3 gives 255 - 170 = 85, which
    // is 0x55.
    const auto pointer = lightened (juce::Colour (0xff000000), 0.6666667f);
    EXPECT_EQ (pointer, juce::Colour (0xff555555));

    juce::Slider slider;
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (red));
    // The slider has red and the look-and-feel green, so the arc's colour tells which of them was
    // asked.
    shared().setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (green));

    // The arc lies at radius 49.25 around (50, 50); angles clockwise from the top.
    const auto onArc = [] (float angle) { return juce::Point<float> (50.0f + 49.25f * std::sin (angle), 50.0f - 49.25f * std::cos (angle)).toInt(); };

    // The value angle is -2.4 + 4.8 * proportion: 0.75 gives 1.2 and 0.25 gives -1.2. A normal arc
    // runs from -2.4 to it, a bipolar one between 0 and it. So 1.1 is covered and 1.4 is free for
    // 0.75, and at 0.5 a bipolar arc is empty.
    struct Row
    {
        float proportion;
        bool bipolar;
        std::vector<float> arcAngles;
        std::vector<float> freeAngles;
    };

    // Start -2.4, end 2.4: the middle is 0.
    for (const auto& row : { Row { 0.75f, false, { -2.2f, -1.0f, 0.3f, 1.1f }, { 1.4f, 2.2f } },
                             Row { 0.75f, true, { 0.3f, 1.1f }, { -2.2f, -0.3f, 1.4f } },
                             Row { 0.25f, true, { -1.0f, -0.3f }, { -1.4f, 0.3f, 1.0f } },
                             Row { 0.5f, true, {}, { -2.2f, -0.3f, 0.3f, 2.2f } } })
    {
        SCOPED_TRACE (::testing::Message() << "proportion " << row.proportion << ", bipolar " << row.bipolar);
        const auto image = render (100, 100, [&] (juce::Graphics& g) { shared().drawRotaryArc (g, { 0, 0, 100, 100 }, row.proportion, -2.4f, 2.4f, row.bipolar, &slider); });

        for (const auto angle : row.arcAngles)
        {
            // Searches a 3 by 3 square, because the computed point is cut to whole pixels and may
            // miss the thin arc by one.
            const auto reddest = reddestPixel (image, juce::Rectangle<int> (3, 3).withCentre (onArc (angle)));
            EXPECT_GE (reddest.getRed(), 0xe0) << "angle " << angle;
            EXPECT_GE (reddest.getAlpha(), 0xc0) << "angle " << angle;
        }

        for (const auto angle : row.freeAngles)
            EXPECT_LT (reddestPixel (image, juce::Rectangle<int> (3, 3).withCentre (onArc (angle))).getRed(), 0x20) << "angle " << angle;

        // The pointer reaches from the rim a quarter of the way in at the value angle.
        const auto value = -2.4f + 4.8f * row.proportion;
        // A radius of 40 lies within the outer quarter of the 50-pixel radius, from 37.5 to the
        // rim, so the pointer is expected there.
        const auto tipOfPointer = juce::Point<float> (50.0f + 40.0f * std::sin (value), 50.0f - 40.0f * std::cos (value)).toInt();
        // The alpha is raised to full before comparing, because the pointer is antialiased and
        // only its colour matters. The tolerance also takes in what shines through from the face.
        EXPECT_TRUE (near (strongestPixel (image, juce::Rectangle<int> (3, 3).withCentre (tipOfPointer)).withAlpha (1.0f), pointer, 40));
        // A radius of 20 along the same angle is past the pointer's inner end, so only the tinted
        // face may be seen.
        const auto inside = juce::Point<float> (50.0f + 20.0f * std::sin (value), 50.0f - 20.0f * std::cos (value)).toInt();
        EXPECT_TRUE (pixelIs (image, inside.x, inside.y, juce::Colour (0xff0000ff).withAlpha ((juce::uint8) 0x1a), 1));
    }

    // The face: colour 2029 at alpha 0x1a inside, its outline at 0x40.
    const auto image = render (100, 100, [&] (juce::Graphics& g) { shared().drawRotaryArc (g, { 0, 0, 100, 100 }, 0.0f, -2.4f, 2.4f, false, nullptr); });
    EXPECT_TRUE (pixelIs (image, 50, 80, juce::Colour (0xff0000ff).withAlpha ((juce::uint8) 0x1a), 1));
    EXPECT_TRUE (pixelIs (image, 0, 0, {}, 0));

    // The right, bottom and left extremes of the circle, where the outline touches the edge of the
    // image.
    for (const auto& edge : { juce::Point<int> (99, 50), juce::Point<int> (50, 99), juce::Point<int> (0, 50) })
    {
        const auto c = image.getPixelAt (edge.x, edge.y);
        // The alpha is checked as a range, since the outline may lie partly over the face and gain
        // a little from it.
        EXPECT_TRUE (c.getBlue() == 255 && c.getRed() == 0 && c.getAlpha() >= 0x40 && c.getAlpha() <= 0x50) << c.toDisplayString (true);
    }

    // Without a slider the arc takes the look-and-feel's colour.
    const auto withoutSlider = render (100, 100, [&] (juce::Graphics& g) { shared().drawRotaryArc (g, { 0, 0, 100, 100 }, 0.75f, -2.4f, 2.4f, false, nullptr); });
    // Without a slider there is no red to find, so the green set on the look-and-feel must appear
    // at an angle inside the arc.
    EXPECT_GE (strongestPixel (withoutSlider, juce::Rectangle<int> (3, 3).withCentre (onArc (0.3f))).getGreen(), 0xe0);
    EXPECT_LT (reddestPixel (withoutSlider, juce::Rectangle<int> (3, 3).withCentre (onArc (0.3f))).getRed(), 0x20);
}

//==============================================================================
TEST_F (SharedWidgetFixture, TooltipsStayInsideTheirArea)
{
    // Measures the text in the way the tooltip is expected to lay it out. The colour plays no part
    // in the measurement.
    juce::AttributedString measured;
    measured.setJustification (juce::Justification::centredLeft);
    measured.setWordWrap (juce::AttributedString::byWord);
    measured.append ("A tooltip", shared().getDefaultFont(), juce::Colours::black);
    juce::TextLayout layout;
    // Wraps at 400 pixels with a height that is in practice unlimited.
    layout.createLayout (measured, 400.0f, 10000000.0f);
    // The text has 10 pixels of space on each side and 5 above and below, which the drawing check
    // further down uses again.
    const auto w = (int) (layout.getWidth() + 20.0f);
    const auto h = (int) (layout.getHeight() + 10.0f);

    struct Row
    {
        juce::Point<int> at;
        juce::Rectangle<int> area;
        juce::Rectangle<int> expected;
    };

    // The tooltip goes 15 below the given point and is then pushed back into the area: to 800 - w
    // at the right, 600 - h at the bottom and 50, 50 at the top left. In an area narrower than the
    // tip the width is cut to that of the area.
    for (const auto& row : { Row { { 100, 100 }, { 0, 0, 800, 600 }, { 100, 115, w, h } },
                             Row { { 795, 100 }, { 0, 0, 800, 600 }, { 800 - w, 115, w, h } },
                             Row { { 100, 595 }, { 0, 0, 800, 600 }, { 100, 600 - h, w, h } },
                             Row { { 5, 5 }, { 50, 50, 800, 600 }, { 50, 50, w, h } },
                             Row { { 120, 100 }, { 100, 0, w - 10, 600 }, { 100, 115, w - 10, h } } })
    {
        SCOPED_TRACE (::testing::Message() << "at " << row.at.toString() << " in " << row.area.toString());
        EXPECT_EQ (shared().getTooltipBounds ("A tooltip", row.at, row.area), row.expected);
    }

    // A long text wraps at 400 pixels.
    const auto longTip = juce::String::repeatedString ("word ", 200);
    // The limit is the wrapping width of 400 plus the 20 pixels of side space.
    EXPECT_LE (shared().getTooltipBounds (longTip, {}, { 0, 0, 2000, 2000 }).getWidth(), 420);

    const juce::Colour face (0xff202020);
    const juce::Colour outline (0xffc0c0c0);
    const juce::Colour text (0xff20e0a0);
    shared().setColour (juce::TooltipWindow::backgroundColourId, face);
    shared().setColour (juce::TooltipWindow::outlineColourId, outline);
    shared().setColour (juce::TooltipWindow::textColourId, text);

    // The size passed in is the one that getTooltipBounds gives for this text, so the text fits on
    // its line.
    const auto image = render (w, h, [&] (juce::Graphics& g) { shared().drawTooltip (g, "A tooltip", w, h); });
    EXPECT_TRUE (pixelIs (image, 0, 0, outline, 0));
    EXPECT_TRUE (pixelIs (image, w - 1, h / 2, outline, 0));
    EXPECT_TRUE (pixelIs (image, 1, 1, face, 0));
    // Pixel 9 is the last one before the text and must still show the face.
    EXPECT_TRUE (pixelIs (image, 9, h / 2, face, 0)); // the text starts 10 pixels in

    // The tooltip built by hand: fill, a one-pixel outline and the same layout placed at (10, 5).
    const auto expected = render (w, h, [&] (juce::Graphics& g) {
        g.setColour (face);
        g.fillRect (0, 0, w, h);
        g.setColour (outline);
        g.drawRect (0, 0, w, h, 1);
        juce::AttributedString s;
        s.setJustification (juce::Justification::centredLeft);
        s.setWordWrap (juce::AttributedString::byWord);
        s.append ("A tooltip", shared().getDefaultFont(), text);
        juce::TextLayout l;
        l.createLayout (s, 400.0f, 10000000.0f);
        l.draw (g, { 10.0f, 5.0f, (float) (w - 20), (float) (h - 10) });
    });
    EXPECT_TRUE (dorvane::test::sameImages (image, expected));
}

TEST_F (SharedWidgetFixture, TabsUnderlineTheFrontTabAndTheBarHasABottomLine)
{
    // The text colours differ for front and back tabs, and the underline uses the one for the
    // front.
    const juce::Colour front (0xff00c0ff);
    const juce::Colour other (0xffc08000);
    shared().setColour (juce::TabbedButtonBar::frontTextColourId, front);
    shared().setColour (juce::TabbedButtonBar::tabTextColourId, other);

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setBounds (0, 0, 200, 30);
    bar.addTab ("One", juce::Colours::transparentBlack, -1);
    bar.addTab ("Two", juce::Colours::transparentBlack, -1);
    // Makes the first tab the front tab, which decides which button gets an underline.
    bar.setCurrentTabIndex (0);
    auto* frontTab = bar.getTabButton (0);
    auto* backTab = bar.getTabButton (1);
    ASSERT_TRUE (frontTab != nullptr && backTab != nullptr);
    // The bar lays out its buttons by its own rules. A fixed size of 100 by 30 makes the positions
    // below predictable.
    frontTab->setSize (100, 30);
    backTab->setSize (100, 30);

    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    // The underline is as wide as the text but at most 80 pixels on this 100-pixel tab.
    const auto underline = juce::jmin (80.0f, font.getStringWidthFloat ("One"));
    // Rounded up to the first fully covered pixel, while the right end is rounded down. Partly
    // covered pixels at both ends are thereby left out of the exact checks.
    const auto left = (int) std::ceil ((100.0f - underline) / 2.0f);
    const auto right = (int) ((100.0f + underline) / 2.0f);

    const auto frontImage = render (100, 30, [&] (juce::Graphics& g) { shared().drawTabButton (*frontTab, g, false, false); });
    EXPECT_TRUE (pixelIs (frontImage, left, 29, front, 0));
    EXPECT_TRUE (pixelIs (frontImage, right - 1, 29, front, 0));
    // Two pixels before the start and one after the end, which leaves the partly covered pixels
    // unchecked.
    EXPECT_TRUE (pixelIs (frontImage, left - 2, 29, {}, 0));
    EXPECT_TRUE (pixelIs (frontImage, right + 1, 29, {}, 0));
    EXPECT_TRUE (pixelIs (frontImage, 50, 28, {}, 0));
    // The area stops above row 29, so the strongest pixel belongs to the text and not to the
    // underline.
    EXPECT_TRUE (near (strongestPixel (frontImage, { 0, 0, 100, 28 }), front));

    struct Row
    {
        bool over;
        bool down;
    };

    for (const auto& row : { Row { false, false }, Row { true, false }, Row { true, true }, Row { false, true } })
    {
        SCOPED_TRACE (::testing::Message() << "over " << row.over << ", down " << row.down);
        const auto image = render (100, 30, [&] (juce::Graphics& g) { shared().drawTabButton (*backTab, g, row.over, row.down); });
        // A tab in the background must have nothing in its bottom row, whatever the mouse does.
        EXPECT_EQ (inkedPixels (image, { 0, 29, 100, 1 }), 0);
        // Each factor is applied and rounded in turn. Pointer over gives 204, and pressed as well
        // gives 204 * 0.8 = 163.2, so 163.
        const auto alpha = juce::roundToInt (juce::roundToInt (255.0f * (row.over ? 0.8f : 1.0f)) * (row.down ? 0.8f : 1.0f));
        const auto expected = render (100, 30, [&] (juce::Graphics& g) {
            g.setColour (other.withAlpha ((juce::uint8) alpha));
            g.setFont (font);
            g.drawFittedText ("Two", 0, 0, 100, 30, juce::Justification::centred, 1);
        });
        EXPECT_TRUE (dorvane::test::sameImages (image, expected));
    }

    // The front tab's underline is pressed to alpha * 0.8 too.
    const auto pressed = render (100, 30, [&] (juce::Graphics& g) { shared().drawTabButton (*frontTab, g, true, true); });
    // Over and pressed together give 255 * 0.8 = 204 here and not 163 as on the back tab, so the
    // front tab ignores the pointer and follows only the press.
    EXPECT_TRUE (pixelIs (pressed, 50, 29, front.withAlpha ((juce::uint8) 204), 3));

    // Both calls must draw nothing, because the tab button drawing already covers the text and the
    // underline.
    EXPECT_EQ (inkedPixels (render (100, 30, [&] (juce::Graphics& g) {
                                shared().drawTabButtonText (*frontTab, g, false, false);
                                shared().drawTabAreaBehindFrontButton (bar, g, 100, 30);
                            }),
                            { 0, 0, 100, 30 }),
               0);

    // The line takes its colour from slot 3 of the scheme and not from a colour id of the bar.
    shared().getCurrentColourScheme().setUIColour (3, juce::Colour (0xff808000));
    const auto barImage = render (200, 30, [&] (juce::Graphics& g) { shared().drawTabbedButtonBarBackground (bar, g); });
    EXPECT_TRUE (pixelIs (barImage, 0, 29, juce::Colour (0xff808000), 0));
    EXPECT_TRUE (pixelIs (barImage, 199, 29, juce::Colour (0xff808000), 0));
    // All rows above the last one stay empty, so the background is the bottom line and nothing
    // else.
    EXPECT_EQ (inkedPixels (barImage, { 0, 0, 200, 29 }), 0);

    // fillBottomLine in an area less than a pixel high fills all of it.
    const auto thin = render (20, 10, [&] (juce::Graphics& g) { shared().fillBottomLine (g, { 0.0f, 4.0f, 20.0f, 0.5f }); });
    // The area is half a pixel high and covers half of row 4, which gives an alpha of 128. A full
    // one-pixel line would give 255 or spill over.
    EXPECT_EQ (thin.getPixelAt (10, 4).getAlpha(), 128);
    EXPECT_EQ (inkedPixels (thin, { 0, 0, 20, 4 }) + inkedPixels (thin, { 0, 5, 20, 5 }), 0);
}

TEST_F (SharedWidgetFixture, TableHeaderColumnsHighlightAndShowTheSortArrow)
{
    // The header has no columns. The drawing gets the name, id and size as arguments and asks the
    // component for colours only.
    juce::TableHeaderComponent header;
    const juce::Colour highlight (0xff6080a0);
    header.setColour (juce::TableHeaderComponent::highlightColourId, highlight);
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colour (green));

    // Pressed beats pointer over, as the third row shows with the full highlight.
    struct Row
    {
        bool over;
        bool down;
        juce::Colour background;
    };

    // The pointer over a column gives 0.625 of the full alpha: 255 * 0.625 is 159 when cut to a
    // whole number.
    for (const auto& row : { Row { false, false, {} }, Row { true, false, highlight.withAlpha ((juce::uint8) 159) }, Row { true, true, highlight },
                             Row { false, true, highlight } })
    {
        SCOPED_TRACE (::testing::Message() << "over " << row.over << ", down " << row.down);
        const auto image = render (100, 24, [&] (juce::Graphics& g) { shared().drawTableHeaderColumn (g, header, "Name", 1, 100, 24, row.over, row.down, 0); });
        // Both samples lie in opposite corners, clear of the text, so they show the background
        // filling the whole column.
        EXPECT_TRUE (pixelIs (image, 1, 1, row.background, 3));
        EXPECT_TRUE (pixelIs (image, 98, 22, row.background, 3));
    }

    // Sorted columns: a white triangle in the square of side 12 at the right of the text area (92 wide from 4), 2 in.
    for (const auto flags : { (int) juce::TableHeaderComponent::sortedForwards, (int) juce::TableHeaderComponent::sortedBackwards })
    {
        const auto forwards = flags == juce::TableHeaderComponent::sortedForwards;
        SCOPED_TRACE (forwards ? "forwards" : "backwards");
        // The name is empty so that all the ink comes from the arrow.
        const auto image = render (100, 24, [&] (juce::Graphics& g) { shared().drawTableHeaderColumn (g, header, "", 1, 100, 24, false, false, flags); });
        const juce::Rectangle<int> square (86, 0, 12, 24);
        EXPECT_TRUE (near (strongestPixel (image, square), juce::Colour (0x99ffffff), 2));
        EXPECT_EQ (inkedPixels (image, { 0, 0, 86, 24 }), 0);
        // The last 4 pixels are outside the text area, so the arrow has to stay left of 96.
        EXPECT_EQ (inkedPixels (image, { 96, 0, 4, 24 }), 0);

        // Wide at the base, narrow at the apex: up for forwards, down for backwards.
        int top = -1;
        int bottom = -1;

        // Finds the first and the last row with ink, which are the two ends of the triangle.
        for (int y = 0; y < 24; ++y)
            if (inkedPixels (image, { 86, y, 12, 1 }) > 0)
                bottom = y, top = top < 0 ? y : top;

        // Without any ink top would still be -1, and the widths below would be compared for a row
        // that does not exist.
        ASSERT_GE (top, 0);
        const auto topWidth = inkedPixels (image, { 86, top, 12, 1 });
        const auto bottomWidth = inkedPixels (image, { 86, bottom, 12, 1 });
        // A narrow top row means that the triangle points up, which is expected for forwards only.
        EXPECT_EQ (topWidth < bottomWidth, forwards);
    }

    const auto named = render (100, 24, [&] (juce::Graphics& g) { shared().drawTableHeaderColumn (g, header, "Name", 1, 100, 24, false, false, 0); });
    EXPECT_TRUE (near (strongestPixel (named, { 4, 0, 92, 24 }), juce::Colour (green)));
    // The text begins at x = 4, where the text area starts.
    EXPECT_EQ (inkedPixels (named, { 0, 0, 4, 24 }), 0);
}

TEST_F (SharedWidgetFixture, CallOutBoxesUseTheirCustomColoursOverAShadow)
{
    juce::Component content;
    // The box needs a content component to be constructed, and the content has to outlive it. It
    // is declared first for that reason.
    content.setSize (100, 60);
    juce::CallOutBox box (content, { 200, 200, 10, 10 }, nullptr);
    // Sets a known size, since the constructor places the box around its content by itself.
    box.setBounds (0, 0, 160, 120);

    // The outline that the box would normally compute for itself. A plain rectangle gives straight
    // edges to sample.
    juce::Path path;
    path.addRectangle (20.0f, 20.0f, 100.0f, 60.0f);

    // These are the colours used when the box has no properties of its own: 0 for the fill and 3
    // for the outline.
    shared().setColour (0, juce::Colour (0xff102030));
    shared().setColour (3, juce::Colour (0xff405060));

    struct Row
    {
        bool custom;
        juce::Colour fill;
        juce::Colour outline;
    };

    // The order matters: the properties stay on the box once set, so the row without them has to
    // come first.
    for (const auto& row : { Row { false, juce::Colour (0xff102030), juce::Colour (0xff405060) }, Row { true, juce::Colour (green), juce::Colour (red) } })
    {
        SCOPED_TRACE (::testing::Message() << "custom " << row.custom);

        if (row.custom)
        {
            // The values are strings with eight hex digits, alpha first.
            box.getProperties().set ("custom_bg", "ff00ff00");
            box.getProperties().set ("custom_outline", "ffff0000");
        }

        // A new empty image for each row, so the shadow is drawn again and not taken from the row
        // before.
        juce::Image cached;
        const auto image = render (160, 120, [&] (juce::Graphics& g) { shared().drawCallOutBoxBackground (box, g, path, cached); });
        // The call fills the image it was given with the size of the whole box, so that a caller
        // who keeps it can use it again.
        EXPECT_TRUE (cached.isValid());
        EXPECT_EQ (cached.getBounds(), juce::Rectangle<int> (0, 0, 160, 120));
        // The fill is opaque and hides the shadow beneath it, so an exact match is possible.
        EXPECT_TRUE (pixelIs (image, 70, 50, row.fill, 0));
        EXPECT_TRUE (pixelIs (image, 20, 50, row.outline, 0)); // the 2-pixel stroke along the edge
        EXPECT_TRUE (pixelIs (image, 70, 20, row.outline, 0));

        // The drop shadow below the box: black, offset down by 2.
        const auto shadow = image.getPixelAt (70, 84);
        // Row 84 is below the path's edge at 80 and outside the stroke, so only the shadow can
        // have painted it.
        EXPECT_GT (shadow.getAlpha(), 0);
        EXPECT_EQ (shadow.getRed() + shadow.getGreen() + shadow.getBlue(), 0);
        // The shadow fades out with distance and must not reach the corner.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    }
}

TEST_F (SharedWidgetFixture, ResizerBarsWindowBordersAndTheTickShape)
{
    const juce::Colour bar (0xff306090);
    shared().setColour (2013, bar);

    // Pointer over and dragging are tested apart, as each alone must lighten the bar by the same
    // amount.
    for (const auto& [over, dragging] : { std::pair { false, false }, std::pair { true, false }, std::pair { false, true } })
    {
        const auto image = render (8, 40, [&] (juce::Graphics& g) { shared().drawStretchableLayoutResizerBar (g, 8, 40, true, over, dragging); });
        EXPECT_TRUE (pixelIs (image, 4, 20, over || dragging ? lightened (bar, 0.8333333f) : bar, 0));
    }

    // Fixes the arithmetic with plain numbers: 0x30 is 48, and 255 - 207 * 0.8333333 = 82.5, cut
    // to 82 or 0x52. A mistake in the helper would otherwise go unseen, as the checks above use it
    // too.
    EXPECT_EQ (lightened (bar, 0.8333333f), juce::Colour (0xff527aa2));

    juce::DocumentWindow window ("w", juce::Colours::black, 0);
    // A border of 4 is passed in, yet only the outermost pixel is coloured, as the empty pixel at
    // (1, 1) shows.
    const auto border = render (50, 40, [&] (juce::Graphics& g) { shared().drawResizableWindowBorder (g, 50, 40, juce::BorderSize<int> (4), window); });
    EXPECT_TRUE (pixelIs (border, 0, 0, juce::Colour (0xff00ffff), 0));
    EXPECT_TRUE (pixelIs (border, 49, 39, juce::Colour (0xff00ffff), 0));
    EXPECT_TRUE (pixelIs (border, 1, 1, {}, 0));

    // The tick fits (0, 0, 2h, h), centred: 19 high and 24 wide in its own units.
    const auto tick = shared().getTickShape (19.0f);
    // A height of 19 gives a scale of 1, so the bounds are in the shape's own units. It is centred
    // in a width of 2 * 19 = 38, which puts its left edge at (38 - 24) / 2 = 7.
    const auto bounds = tick.getBounds();
    EXPECT_NEAR (bounds.getY(), 0.0f, 0.01f);
    EXPECT_NEAR (bounds.getHeight(), 19.0f, 0.01f);
    EXPECT_NEAR (bounds.getWidth(), 24.0f, 0.01f);
    EXPECT_NEAR (bounds.getX(), 7.0f, 0.01f);
    // With the even-odd rule, parts where the outline overlaps itself would become holes.
    EXPECT_TRUE (tick.isUsingNonZeroWinding());
    EXPECT_TRUE (tick.contains (7.0f + 9.0f, 17.0f)); // the tick's bottom vertex, just inside
    // At the same height but further right the tick has already risen, so the point lies outside.
    EXPECT_FALSE (tick.contains (7.0f + 20.0f, 17.0f));

    juce::TreeView tree;
    const auto box = render (20, 20, [&] (juce::Graphics& g) { shared().drawTreeviewPlusMinusBox (g, { 2.0f, 2.0f, 16.0f, 16.0f }, juce::Colours::white, true, false); });
    // The call names the older framework class on purpose, as that version and not the newer one
    // is the expected look.
    const auto version3 = render (20, 20, [&] (juce::Graphics& g) { shared().LookAndFeel_V3::drawTreeviewPlusMinusBox (g, { 2.0f, 2.0f, 16.0f, 16.0f }, juce::Colours::white, true, false); });
    EXPECT_TRUE (dorvane::test::sameImages (box, version3));
}
