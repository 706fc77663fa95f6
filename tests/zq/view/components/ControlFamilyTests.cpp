/*
 * Checks a family of GUI controls (buttons, labels, text and combo boxes, sliders, layout panels,
 * focus outlines) by comparing their stored values, child bounds and painted pixels with fixed
 * expectations. FamilyFixture installs a look-and-feel with known colours and three small styles
 * as the default, so components created in a test draw with it and an exact pixel colour tells who
 * painted. Tests without the fixture cover plain data and layout. Where keyboard focus, screen
 * positions or the real pointer matter, a DesktopWindow hosts the component and dispatchFor runs
 * between an action and the check of its delayed effects.
 */
#include <tests/support/RealMouse.h>

#include <zq/view/components/ComboBox.h>
#include <zq/view/components/DrawableImage.h>
#include <zq/view/components/FlowLayoutPanelEx.h>
#include <zq/view/components/Label.h>
#include <zq/view/components/Panel.h>
#include <zq/view/components/Slider.h>
#include <zq/view/components/StretchPanel.h>
#include <zq/view/components/ZQButtonControl.h>
#include <zq/view/components/ZQControl.h>
#include <zq/view/components/ZQControlLookAndFeelMethods.h>
#include <zq/view/components/ZQLabel.h>
#include <zq/view/components/ZQStyledControl.h>
#include <zq/view/components/ZQTextBox.h>
#include <zq/view/components/ZQTextBoxLookAndFeelMethods.h>
#include <zq/view/presentation/StyledFocusOutline.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

#include <tests/support/ImageChecks.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace zq::View::Components;
using zq::View::Presentation::ControlStyle;
using zq::View::Presentation::StyledFocusOutline;
using zq::View::Presentation::ZDNSharedLookAndFeel;

namespace
{
// Ids and colours for the test styles. The colours are opaque and differ from each other, so a
// pixel read back from a transparent image equals one of them exactly and names the layer that
// drew it.
constexpr int bodyId = 0x40002001;
constexpr int textId = 0x40002002;
constexpr juce::uint32 bodyArgb = 0xff204080;
constexpr juce::uint32 textArgb = 0xffffffff;
constexpr juce::uint32 outlineArgb = 0xff00c040;
constexpr juce::uint32 panelArgb = 0xff336699;

// Test kinds: 2101 body and text without insets, left-justified; 2102 the same with insets
// 2/6/2/3; 2103 insets 3/4/5/6 in font 5 without a justification of its own.
class FamilyLookAndFeel : public ZDNSharedLookAndFeel
{
public:
    /** Sets the test colours; after the colour scheme, which sets its own. */
    void setTestColours()
    {
        // The first two ids are looked up through the styles added in addStyles; the outline and
        // panel ids are the ones the components themselves read.
        setColour (bodyId, juce::Colour (bodyArgb));
        setColour (textId, juce::Colour (textArgb));
        setColour (StyledFocusOutline::outlineColourId, juce::Colour (outlineArgb));
        setColour (Panel::backgroundColourId, juce::Colour (panelArgb));
    }

    // Fills entry 1 of each kind's states. The controls ask with a full state such as 0x81, whose
    // low bits hold that 1, so these entries answer for a normal, enabled control.
    void addStyles (StyleTable& table) override
    {
        ControlStyle plain;
        plain.backgroundColourId = bodyId;
        plain.textColourId = textId;
        // The edges run top, left, bottom, right. Explicit zeros make the body reach the
        // component's border, which the pixel checks near the edges depend on.
        plain.insets = ControlStyle::Edges { 0.0f, 0.0f, 0.0f, 0.0f };
        plain.justification = 33;
        table[2101].states[1] = plain;

        // A copy of plain, so colours and justification stay equal and a different result between
        // 2101 and 2102 can come from the insets alone.
        auto inset = plain;
        inset.insets = ControlStyle::Edges { 2.0f, 6.0f, 2.0f, 3.0f };
        table[2102].states[1] = inset;

        // The justification stays unset on purpose of the text box test, which expects 33 or 9
        // here depending on whether the box has one line or several. Four different inset values
        // make swapped edges show up.
        ControlStyle textBox;
        textBox.insets = ControlStyle::Edges { 3.0f, 4.0f, 5.0f, 6.0f };
        textBox.fontId = 5;
        table[2103].states[1] = textBox;
    }
};

/** The test look-and-feel as the desktop default for one test. */
struct FamilyFixture : ::testing::Test
{
    // Runs before each test body, so components created there find this look-and-feel as the
    // default without a setLookAndFeel call.
    FamilyFixture()
    {
        lookAndFeel.applyBaseColourScheme();
        lookAndFeel.setTestColours();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    // The destructor body runs before the members are destroyed, so the desktop drops its default
    // while lookAndFeel still exists. Components local to a test body are gone by then.
    ~FamilyFixture() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // Paints the component and its children into a new image of the component's size, without a
    // window. The image starts fully transparent, so an untouched pixel has alpha 0 and a
    // component that draws nothing leaves a blank image. Bounds have to be set first, since they
    // give the image its size.
    static juce::Image render (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        return image;
    }

    // Returns the pixel as a plain number, so that a failed comparison prints values that can be
    // matched with the constants above.
    static juce::uint32 at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

    // Belongs to the fixture, so it outlives the components a test body creates.
    FamilyLookAndFeel lookAndFeel;
};

/** A top-level component on the desktop for tests that need a real window. */
struct DesktopWindow
{
    // The bounds are in screen coordinates, and style flags of 0 ask for a bare window without a
    // title bar. The short dispatch lets the window system show the window before a test asks for
    // focus or moves the pointer.
    explicit DesktopWindow (juce::Rectangle<int> bounds)
    {
        window.setBounds (bounds);
        window.addToDesktop (0);
        window.setVisible (true);
        dorvane::test::dispatchFor (50);
    }

    // Takes the native window away while the component is still whole; the member itself is
    // destroyed afterwards.
    ~DesktopWindow() { window.removeFromDesktop(); }

    juce::Component window;
};

// Builds a new 16 by 16 square at each call. Two icons look the same but are different objects,
// which lets the lookup test tell them apart by pointer.
std::shared_ptr<juce::Drawable> makeIcon()
{
    auto icon = std::make_shared<juce::DrawablePath>();
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 16.0f, 16.0f);
    icon->setPath (square);
    return icon;
}
} // namespace

//==============================================================================
TEST (ControlData, Defaults)
{
    // A control that stands alone, with no component behind it. Its state 0x81 combines variant 1
    // in the low bits with 0x80, the same value an enabled component reports; a disabled one shows
    // 0x400 in place of 0x80.
    const ZQControl control;

    EXPECT_EQ (control.getControlType(), 0);
    EXPECT_EQ (control.getStyleKindNumber(), 0);
    EXPECT_EQ (control.getControlState(), 0x81);
    EXPECT_TRUE (control.getControlArea().isEmpty());
    EXPECT_EQ (control.getControlComponent(), nullptr);
    EXPECT_TRUE (control.isControlEnabled());
    EXPECT_TRUE (control.getIconArea().isEmpty());
    EXPECT_EQ (control.getControlColour(), juce::Colours::transparentBlack);
    EXPECT_EQ (control.getIcon (1), nullptr);
    EXPECT_EQ (control.getControlText (1), "");
    EXPECT_EQ (control.getControlCaption (1), "");
    EXPECT_EQ (control.getCornerMask(), 0);
    EXPECT_EQ (control.getControlPadding(), juce::BorderSize<int>());
}

// Without a joined component the values are held by the control itself. The label test further
// down covers the other case, where the style kind lives in the component.
TEST (ControlData, KeepsItsOwnValues)
{
    ZQControl control;
    control.setStyleKind (1042);
    control.setIntProperty (7);
    control.setFontId (5);
    control.setControlJustification (9);

    EXPECT_EQ (control.getStyleKind(), 1042);
    EXPECT_EQ (control.getStyleKindNumber(), 1042);
    EXPECT_EQ (control.getIntProperty(), 7);
    EXPECT_EQ (control.getFontId(), 5);
    EXPECT_EQ (control.getControlJustification(), 9);
}

// Shows the order in which a text, caption or icon is searched: the exact state, then the variant
// in its low six bits, then state 1, and for icons the default last. A caption found nowhere comes
// back empty.
TEST (ControlData, LookupByControlState)
{
    ZQControl control;
    const auto stateOneIcon = makeIcon();
    const auto variantTwoIcon = makeIcon();
    const auto hoverTwoIcon = makeIcon();
    const auto defaultIcon = makeIcon();

    // Stores the text for state 1, the entry that other states fall back to. No caption is given
    // for state 1, so states without a caption of their own expect an empty one.
    control.setControlText ("one");
    control.setControlTextForState (2, "two");
    control.setControlTextForState (0x102, "hover two");
    control.setControlCaptionForState (4, "mixed");
    control.setIconForState (2, variantTwoIcon);
    control.setIconForState (0x102, hoverTwoIcon);
    control.setDefaultIcon (defaultIcon);

    struct Row
    {
        int state;
        const char* text;
        const char* caption;
        const juce::Drawable* icon;
    };

    // Masking with 0x3f gives the variant: 0x202 becomes 2 and finds "two", 0x84 becomes 4 and has
    // a caption but no text, and 0x90 becomes 0x10, for which nothing is stored. The two rows with
    // variant 4 and 0x10 therefore end at the text of state 1 and the default icon.
    const Row rows[] = {
        { 0x102, "hover two", "", hoverTwoIcon.get() }, // exact
        { 0x202, "two", "", variantTwoIcon.get() }, // low six bits
        { 0x84, "one", "mixed", defaultIcon.get() }, // state 1 for the text, exact variant for the caption
        { 0x181, "one", "", defaultIcon.get() }, // state 1, no icon of state 1: the default
        { 0x90, "one", "", defaultIcon.get() },
    };

    for (const auto& row : rows)
    {
        // The state is streamed in hexadecimal, so a failure names the row in the notation of the
        // table.
        EXPECT_EQ (control.getControlText (row.state), row.text) << std::hex << row.state;
        EXPECT_EQ (control.getControlCaption (row.state), row.caption) << std::hex << row.state;
        EXPECT_EQ (control.getIcon (row.state).get(), row.icon) << std::hex << row.state;
    }

    // Added after the loop because the rows above need state 1 without an icon to reach the
    // default. The same state 0x181 now finds this icon first.
    control.setIconForState (1, stateOneIcon);
    EXPECT_EQ (control.getIcon (0x181).get(), stateOneIcon.get()) << "state 1 before the default";
}

TEST (ControlData, IconsFromSvgText)
{
    // An array rather than a pointer, so sizeof gives the length of the text; the 1 taken off
    // below is the terminating zero, which is not part of the SVG.
    static const char svg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>)";

    ZQControl control;
    control.setIconForState (2, svg, sizeof (svg) - 1);
    control.setDefaultIcon (std::string (svg));

    // State 2 has its own icon, while state 1 has none and is answered by the default. Both come
    // from the same text, so the pointers differ because each call makes its own drawable.
    ASSERT_NE (control.getIcon (2), nullptr);
    ASSERT_NE (control.getIcon (1), nullptr);
    EXPECT_NE (control.getIcon (2), control.getIcon (1));
    EXPECT_EQ (control.getIcon (2)->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 16.0f, 16.0f));

    control.setDefaultIcon (svg, sizeof (svg) - 1);
    EXPECT_NE (control.getIcon (1), nullptr);
}

//==============================================================================
TEST_F (FamilyFixture, JoinedControlUsesTheComponentsStyleKindAndState)
{
    ZQLabel label;
    // The calls go through the interface and the results are read from the component, and the
    // other way round. Both must see one shared value, not two copies.
    label.setBounds (0, 0, 80, 20);
    IZQControl& control = label;

    EXPECT_EQ (control.getControlType(), 1);
    // A kind that was not set is an empty optional here, whereas getStyleKindNumber gives 0 for a
    // control without one.
    EXPECT_FALSE (control.getStyleKind().has_value());

    control.setStyleKind (1000);
    EXPECT_EQ (label.styleKind, 1000) << "the component's own kind";
    label.setStyleKind (1001);
    EXPECT_EQ (control.getStyleKind(), 1001);
    EXPECT_EQ (control.getStyleKindNumber(), 1001);

    EXPECT_EQ (control.getControlComponent(), &label);
    EXPECT_EQ (control.getControlArea(), juce::Rectangle<float> (0.0f, 0.0f, 80.0f, 20.0f));
    EXPECT_EQ (control.getControlState(), 0x81);
    label.setEnabled (false);
    // Disabling swaps 0x80 for 0x400 and leaves variant 1 in the low bits: 0x81 becomes 0x401.
    EXPECT_EQ (control.getControlState(), 0x401);
}

TEST_F (FamilyFixture, LabelEditorTakesTheLabelsTextsInKind1043)
{
    // The texts are set before the editor is opened, because the editor is created by showEditor
    // and takes them over from the label.
    ZQLabel label ("name", "text");
    label.setTitle ("Title");
    label.setDescription ("Description");
    label.setHelpText ("Help");
    label.setBounds (0, 0, 100, 20);
    DesktopWindow desktop ({ 100, 400, 120, 40 });
    desktop.window.addAndMakeVisible (label);

    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    // A fatal assertion, since the lines below use the pointer.
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->styleKind, 1043);
    EXPECT_EQ (editor->getTitle(), "Title");
    EXPECT_EQ (editor->getDescription(), "Description");
    EXPECT_EQ (editor->getHelpText(), "Help");
    // True discards what the editor holds. Closing it here ends the editing before the label and
    // its window are destroyed.
    label.hideEditor (true);
}

TEST_F (FamilyFixture, ButtonControlStateFollowsItsCheckState)
{
    // The argument is the control type; type 9 is used for the buttons with a check state in these
    // tests, while a button made without an argument reports type 2.
    ZQButtonControl button (9);
    int stateChanges = 0;
    button.onStateChange = [&stateChanges] { ++stateChanges; };

    struct Row
    {
        int set;
        int checkState;
        bool toggled;
        int variant;
    };

    // The rows run in order on one button, so each starts from the state the previous one left.
    // The variant equals the check state, and the toggle state is true for 2 alone, so mixed (4)
    // reads as not toggled.
    const Row rows[] = {
        { 2, 2, true, 2 },
        { 4, 4, false, 4 },
        { 1, 1, false, 1 },
        { 3, 1, false, 1 }, // not a check state: ignored
        { 2, 2, true, 2 },
    };

    for (const auto& row : rows)
    {
        button.setCheckState (row.set);
        EXPECT_EQ (button.getCheckState(), row.checkState) << row.set;
        EXPECT_EQ (button.getToggleState(), row.toggled) << row.set;
        EXPECT_EQ (button.getControlState(), 0x80 | row.variant) << row.set;
    }

    // Five rows give three notices: off to on, on to mixed, and off to on again. Going from 4 to 1
    // keeps the toggle state false and 3 is ignored, so neither notifies. The count is read before
    // the click below, which may add notices of its own.
    EXPECT_EQ (stateChanges, 3) << "toggle changes notified: on, off (to mixed), on";

    // Starts from mixed, where the toggle state is false, so the click turns it to true and the
    // check state to 2.
    button.setCheckState (4);
    button.setClickingTogglesState (true);
    button.triggerClick();
    // triggerClick only posts a message; the click happens when the message loop runs.
    dorvane::test::dispatchFor (20);
    EXPECT_EQ (button.getCheckState(), 2) << "a click leaves the mixed state";

    button.setEnabled (false);
    // Check state 2 survives disabling: 0x400 with variant 2.
    EXPECT_EQ (button.getControlState(), 0x402);
}

TEST_F (FamilyFixture, ButtonControlTextAndCorners)
{
    ZQButtonControl button;
    EXPECT_EQ (button.getControlType(), 2);

    // The button text and the control text of state 1 are one value, so setting either has to show
    // in the other. Texts for other states stay in the control.
    button.setControlText ("Apply");
    EXPECT_EQ (button.getButtonText(), "Apply");
    EXPECT_EQ (button.getControlText (0x81), "Apply");

    button.setControlTextForState (2, "On");
    EXPECT_EQ (button.getButtonText(), "Apply") << "only the text of state 1 is the button text";

    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom);
    // The mask carries the framework's edge flags unchanged: left is 1 and bottom is 8, together
    // 9.
    EXPECT_EQ (button.getCornerMask(), 1 | 8);
}

TEST_F (FamilyFixture, StyledControlPaintsThroughDrawZQControl)
{
    ZQStyledControl control;
    // Bounds come before the first render, which takes the image size from them.
    control.setBounds (0, 0, 60, 20);
    EXPECT_TRUE (dorvane::test::isBlank (render (control))) << "no style kind";

    control.setStyleKind (1);
    // Kind 1 is set but draws as blank as no kind at all, so a blank control does not prove that
    // its kind is missing.
    EXPECT_TRUE (dorvane::test::isBlank (render (control))) << "kind 1 hides the styled drawing";

    control.setStyleKind (2101);
    const auto image = render (control);
    // One point near the top edge and one near the lower right corner. With zero insets and no
    // text yet, both have to be plain body colour.
    EXPECT_EQ (at (image, 30, 1), bodyArgb);
    EXPECT_EQ (at (image, 58, 18), bodyArgb);

    // Text of the control's state in the style's text colour, from the left.
    control.setControlText ("WWWW");
    const auto withText = render (control);
    bool foundText = false;

    // Looks for one pixel in pure text colour, since smoothed glyph edges are blends of text and
    // body and match neither. The wide letters make a fully covered pixel likely, and the search
    // stops at the first hit.
    for (int x = 0; x < 40 && ! foundText; ++x)
        for (int y = 0; y < 20 && ! foundText; ++y)
            foundText = at (withText, x, y) == textArgb;

    EXPECT_TRUE (foundText);
    EXPECT_EQ (at (withText, 58, 10), bodyArgb) << "left-justified: the right end stays body";
}

TEST_F (FamilyFixture, StyledControlBoundsHugIconAndText)
{
    ZQStyledControl control;
    control.setBounds (0, 0, 120, 20);
    control.setControlText ("Check");
    // The text width depends on the installed fonts, so it is measured at run time and the
    // expected right edge is built from it.
    const auto textWidth = lookAndFeel.getStyleTextWidth (zq::View::Utils::IDpi::GetDefault(), 4, "Check");
    const auto& dpi = zq::View::Utils::IDpi::GetDefault();

    // The icon (edge 11 for a side of 20) sits at the left inset, the text 5 pixels after it, as
    // high as the content; the margin is the larger of the content's left and vertical margins.
    struct Row
    {
        int kind;
        float iconX;
        float contentHeight;
    };

    // With w as the text width, kind 2101 gives 0 + 11 + 5 + w + 1 = w + 17 and a margin of 0.
    // Kind 2102 has a content height of 20 - 2 - 2 = 16, so the margin is the larger of 2 and 6,
    // and the right edge is w + 23 + 6 = w + 29.
    for (const auto row : { Row { 2101, 0.0f, 20.0f }, Row { 2102, 6.0f, 16.0f } })
    {
        control.setStyleKind (row.kind);
        const auto unionRight = row.iconX + 11.0f + 5.0f + textWidth + 1.0f;
        // For 2102 the margin of 6 is larger than the 2 pixels above and below the content. Top
        // and height are still expected as 0 and 20, so the result stays within the control's own
        // height.
        const auto margin = std::max ((20.0f - row.contentHeight) / 2.0f, row.iconX);

        const auto bounds = lookAndFeel.getStyledControlBounds (dpi, control, &control);
        EXPECT_FLOAT_EQ (bounds.getX(), 0.0f) << row.kind;
        EXPECT_FLOAT_EQ (bounds.getY(), 0.0f) << row.kind;
        EXPECT_FLOAT_EQ (bounds.getHeight(), 20.0f) << row.kind;
        EXPECT_NEAR (bounds.getRight(), unionRight + margin, 0.01f) << row.kind;
    }
}

TEST_F (FamilyFixture, TextBoxTakesFontMarginsAndJustificationFromItsStyle)
{
    ZQTextBox box;
    box.setBounds (0, 0, 120, 40);
    // Indents other than zero beforehand, so that the zeros expected below show that the style
    // resets them and leaves the spacing to the border.
    box.setIndents (4, 3);
    EXPECT_EQ (box.getControlType(), 12);

    box.setStyleKind (2103);
    EXPECT_EQ (box.getBorder(), juce::BorderSize<int> (3, 4, 5, 6));
    EXPECT_EQ (box.getLeftIndent(), 0);
    EXPECT_EQ (box.getTopIndent(), 0);
    EXPECT_EQ (box.getFont(), lookAndFeel.getStyleFont (2103, 0x81));
    // 33 is left (1) with vertically centred (32), the fallback for one line; 9 below is left (1)
    // with top (8), the fallback for several lines.
    EXPECT_EQ (box.getJustificationType().getFlags(), 33) << "single line without a style justification";

    box.setMultiLine (true);
    // Applies the style again after the switch to several lines, since the fallback justification
    // depends on the line mode.
    box.applyStyle();
    EXPECT_EQ (box.getJustificationType().getFlags(), 9) << "multi-line without a style justification";

    box.setStyleKind (2101);
    EXPECT_EQ (box.getBorder(), juce::BorderSize<int> (0));
    // The box still has several lines, so 33 can't be the fallback of 9: a justification in the
    // style wins over the line mode.
    EXPECT_EQ (box.getJustificationType().getFlags(), 33) << "the style's own";

    // A single-line box lower than its text and margins squeezes the vertical margins.
    ZQTextBox low;
    low.setBounds (0, 0, 120, 16);
    low.setStyleKind (2103);
    // The height left after the text is shared in the ratio of the margins 3 and 5, rounded down.
    // If the font were 12 high, 4 pixels would remain, giving 12 / 8 = 1 at the top and 20 / 8 = 2
    // at the bottom. With 8 or more left the full margins would fit and nothing would be squeezed.
    const auto available = 16 - static_cast<int> (std::ceil (lookAndFeel.getStyleFont (2103, 0x81).getHeight()));
    EXPECT_EQ (low.getBorder().getTop(), 3 * available / 8);
    EXPECT_EQ (low.getBorder().getBottom(), 5 * available / 8);
}

namespace
{
/** Not the in-house look-and-feel: the framework's, with only the family's drawing interfaces. */
class InterfaceOnlyLookAndFeel : public juce::LookAndFeel_V4, public Label::LookAndFeelMethods, public ZQControlLookAndFeelMethods, public ZQTextBoxLookAndFeelMethods
{
public:
    // Records the call instead of painting, so the test can compare who asked for drawing and in
    // which order.
    void drawZQLabel (juce::Graphics&, Label& label) override { drawnLabels.push_back (&label); }
    void drawZQControl (juce::Graphics&, const IZQControl& control) override { drawnControls.push_back (&control); }
    // Gives the same style whatever kind and state are asked for. It returns a reference, so the
    // style has to be a member that outlives the call.
    const ControlStyle& getStyle (std::optional<int>, int) override { return style; }
    // An unusual height that shows the font came from here.
    juce::Font getStyleFont (std::optional<int>, int) override { return juce::Font (17.0f); }

    zq::View::Presentation::ContentInsets getStyledContentBounds (std::optional<int>, int, const juce::Component*) override
    {
        // Top, left, bottom, right, all different so that a mix-up of edges is noticed.
        return { 1, 2, 3, 4 };
    }

    ControlStyle style;
    std::vector<const Label*> drawnLabels;
    std::vector<const IZQControl*> drawnControls;
};
} // namespace

TEST_F (FamilyFixture, ControlsNeedOnlyTheDrawingInterfacesOfTheirLookAndFeel)
{
    // Declared before the components, so it is destroyed after them.
    InterfaceOnlyLookAndFeel methods;

    ZQStyledControl styled;
    ZQButtonControl button;
    Label label ("Text");

    // The three have different types, so the list needs the common base spelled out; a bare braced
    // list could not deduce one.
    for (auto* component : std::initializer_list<juce::Component*> { &styled, &button, &label })
    {
        component->setBounds (0, 0, 60, 20);
        component->setLookAndFeel (&methods);
        render (*component);
    }

    // Each component asked exactly once, in the order of rendering. The styled control has no
    // style kind here and still calls drawZQControl, so leaving such a control blank is up to the
    // look-and-feel.
    EXPECT_EQ (methods.drawnControls, (std::vector<const IZQControl*> { &styled, &button }));
    EXPECT_EQ (methods.drawnLabels, (std::vector<const Label*> { &label }));

    ZQTextBox box;
    box.setBounds (0, 0, 120, 40);
    box.setLookAndFeel (&methods);
    // The fixture's table gives kind 2101 a border of 0, so the 1, 2, 3, 4 expected here can only
    // come from the look-and-feel set on the box itself.
    box.setStyleKind (2101);
    EXPECT_EQ (box.getBorder(), juce::BorderSize<int> (1, 2, 3, 4));
    EXPECT_EQ (box.getFont().getHeight(), 17.0f);
    EXPECT_EQ (box.getJustificationType().getFlags(), 33) << "a style without a justification of its own";

    // Detaches the look-and-feel before the locals go away; JUCE asserts when one is destroyed
    // while components still refer to it.
    for (auto* component : std::initializer_list<juce::Component*> { &styled, &button, &label, &box })
        component->setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (FamilyFixture, SliderTextFromValue)
{
    Slider slider;

    struct Row
    {
        const char* label;
        double value;
        const char* expected;
    };

    // One decimal place, with the label and a colon in front when the label isn't empty. 0.25 is
    // an exact tie in binary and is expected as 0.2, so a change to rounding halves up would fail
    // here. -1.06 goes to the nearer -1.1 and 7.04 to 7.0.
    const Row rows[] = {
        { "", 0.25, "0.2" },
        { "", 3.0, "3.0" },
        { "", -1.06, "-1.1" },
        { "Gain", 7.04, "Gain: 7.0" },
    };

    for (const auto& row : rows)
    {
        slider.setValueLabel (row.label);
        EXPECT_EQ (slider.getTextFromValue (row.value), row.expected) << row.value;
    }

    // The label is still "Gain" from the last row, yet the result has no prefix: the function
    // replaces the whole text, label included.
    slider.textFromValueFunction = [] (double v) { return "v=" + juce::String (v, 2); };
    EXPECT_EQ (slider.getTextFromValue (1.5), "v=1.50") << "the framework's function first";
}

TEST_F (FamilyFixture, SliderKeepsItsPropertiesAndTexts)
{
    Slider slider;
    EXPECT_EQ (slider.getDefaultValue(), 0.0);
    EXPECT_FALSE (slider.isBipolar());

    // Also sets the framework's double-click return value, which the last two checks read back.
    slider.setDefaultValue (2.5);
    slider.setBipolar (true);
    slider.setTexts ("first", "second");

    EXPECT_EQ (slider.getDefaultValue(), 2.5);
    EXPECT_TRUE (slider.isBipolar());
    EXPECT_EQ (slider.getFirstText(), "first");
    EXPECT_EQ (slider.getSecondText(), "second");
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 2.5);
}

TEST_F (FamilyFixture, SliderKeys)
{
    // Keys are passed straight to keyPressed, so no window or focus is needed.
    Slider slider;
    slider.setRange (0.0, 10.0, 0.5);
    slider.setValue (5.0);

    struct Row
    {
        juce::KeyPress key;
        bool handled;
        double value;
    };

    // The rows build on each other with a step of 0.5: 5.0, 4.5, 4.0, 4.5, 5.0. Arrows with a
    // modifier are left to others. Delete and backspace are reported as handled although the value
    // stays, with shift as well, so they don't travel on to a parent.
    const Row rows[] = {
        { juce::KeyPress (juce::KeyPress::leftKey), true, 4.5 },
        { juce::KeyPress (juce::KeyPress::downKey), true, 4.0 },
        { juce::KeyPress (juce::KeyPress::upKey), true, 4.5 },
        { juce::KeyPress (juce::KeyPress::rightKey), true, 5.0 },
        { juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), false, 5.0 },
        { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0), false, 5.0 },
        { juce::KeyPress (juce::KeyPress::deleteKey), true, 5.0 },
        { juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::shiftModifier, 0), true, 5.0 },
        { juce::KeyPress ('a', {}, 'a'), false, 5.0 },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (slider.keyPressed (row.key), row.handled) << row.key.getTextDescription();
        EXPECT_EQ (slider.getValue(), row.value) << row.key.getTextDescription();
    }

    // None of these keys may open the editor; digits and signs do that in the next test.
    EXPECT_FALSE (slider.isInlineEditorShowing());

    Slider stepless;
    // An interval of 0 means a continuous range, which has no step for an arrow key to move by.
    stepless.setRange (0.0, 1.0, 0.0);
    EXPECT_FALSE (stepless.keyPressed (juce::KeyPress (juce::KeyPress::upKey))) << "no step: not handled";
}

TEST_F (FamilyFixture, SliderInlineEditor)
{
    // A real window, because a component can take the keyboard focus only while it is showing on
    // the desktop.
    DesktopWindow desktop ({ 100, 100, 200, 60 });
    Slider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // Without the framework's own text box the inline editor is the one place to type a value.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 10.0, 0.5);
    slider.setBounds (10, 10, 180, 40);
    desktop.window.addAndMakeVisible (slider);

    // Each of these characters opens the editor and becomes its first text, so the key that opened
    // it isn't lost. The next round needs the editor closed again, which Escape does.
    for (const auto character : { '7', '-', '+' })
    {
        ASSERT_TRUE (slider.keyPressed (juce::KeyPress (character, {}, character))) << character;
        EXPECT_TRUE (slider.isInlineEditorShowing());
        EXPECT_EQ (slider.getInlineEditor().getText(), juce::String::charToString (character));
        EXPECT_EQ (slider.getInlineEditor().getBounds(), slider.getLocalBounds()) << "covers the slider";
        slider.getInlineEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        // Gives the hiding time to take effect before it is checked.
        dorvane::test::dispatchFor (30);
        EXPECT_FALSE (slider.isInlineEditorShowing()) << "Escape hides it";
    }

    EXPECT_EQ (slider.getValue(), 0.0) << "Escape keeps the value";

    ASSERT_TRUE (slider.keyPressed (juce::KeyPress ('6', {}, '6')));
    EXPECT_TRUE (slider.getInlineEditor().hasKeyboardFocus (false));
    // The text goes in at the caret, behind the 6 that opened the editor, which makes 6.5. That
    // lies on the step of 0.5, so the range leaves it as typed.
    slider.getInlineEditor().insertTextAtCaret (".5");
    slider.getInlineEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dorvane::test::dispatchFor (30);
    EXPECT_FALSE (slider.isInlineEditorShowing()) << "Return hides it";
    EXPECT_EQ (slider.getValue(), 6.5) << "Return takes the typed value";

    EXPECT_TRUE (slider.hasKeyboardFocus (false)) << "the slider takes the keys again";

    // A second component that accepts the focus, needed to take it away from the inline editor.
    juce::TextEditor elsewhere;
    elsewhere.setBounds (0, 0, 10, 10);
    desktop.window.addAndMakeVisible (elsewhere);
    ASSERT_TRUE (slider.keyPressed (juce::KeyPress ('2', {}, '2')));
    elsewhere.grabKeyboardFocus();
    dorvane::test::dispatchFor (30);
    EXPECT_FALSE (slider.isInlineEditorShowing()) << "losing the focus hides it";
    // Losing the focus takes the typed value like Return does; Escape is the way to drop it.
    EXPECT_EQ (slider.getValue(), 2.0);
}

TEST_F (FamilyFixture, SliderCustomPaint)
{
    Slider slider;
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setBounds (0, 0, 60, 20);
    // A colour the look-and-feel's drawing is not expected to use, so the pixel in the middle
    // tells which of the two painted.
    slider.setCustomPaint ([] (juce::Graphics& g) { g.fillAll (juce::Colour (0xffff00ff)); });

    EXPECT_EQ (at (render (slider), 30, 10), 0xffff00ffu);

    slider.setCustomPaintEnabled (false);
    EXPECT_NE (at (render (slider), 30, 10), 0xffff00ffu) << "the shared look-and-feel draws it";

    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);
    // Calls paint directly, as render would also draw the child buttons of this style. Custom
    // painting is still off here, so the blank image is the result of the slider's own drawing.
    slider.paint (g);
    EXPECT_TRUE (dorvane::test::isBlank (image)) << "increment-and-decrement style draws nothing itself";
}

TEST_F (FamilyFixture, SliderDoubleClickReturnsToTheDefault)
{
    DesktopWindow desktop ({ 300, 300, 240, 60 });
    Slider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A continuous range, so the clicked value isn't rounded to a step and can't meet 8.0 or 2.0
    // that way.
    slider.setRange (0.0, 10.0, 0.0);
    slider.setValue (8.0);
    slider.setDefaultValue (2.0);
    slider.setBounds (20, 10, 200, 40);
    desktop.window.addAndMakeVisible (slider);
    dorvane::test::dispatchFor (50);

    // 150 of 200 pixels is about three quarters along, so the click lands somewhere near 7.5,
    // clear of both the start value 8 and the default 2. The exact value depends on the track's
    // margins and isn't checked.
    ASSERT_TRUE (dorvane::test::movePointerTo (slider.localPointToGlobal (juce::Point<int> (150, 20))));
    ASSERT_TRUE (dorvane::test::clickPointer());
    EXPECT_NE (slider.getValue(), 8.0) << "a click moves the value to the pointer";
    EXPECT_NE (slider.getValue(), 2.0);

    // Follows at once and at the same spot, because the framework joins two clicks to a
    // double-click by time and distance. A wait or a move in between would make it another single
    // click.
    ASSERT_TRUE (dorvane::test::clickPointer());
    EXPECT_EQ (slider.getValue(), 2.0) << "the double-click returns to the default";
}

//==============================================================================
namespace
{
// One child of a stretch panel. Mode 0 keeps the child's length and mode 1 stretches it; empty
// limits mean no limit.
struct ChildSpec
{
    int mode;
    int size; // along the axis
    std::optional<int> minimum, maximum;
};

// One layout with its expected result. The expected panel size is separate from the given bounds,
// because a panel whose children are all fixed takes their length unless a size owner is set.
struct StretchCase
{
    const char* name;
    int orientation;
    int gap;
    juce::Rectangle<int> panelBounds;
    bool ownedSize;
    std::vector<ChildSpec> children;
    std::vector<juce::Rectangle<int>> expectedBounds;
    juce::Point<int> expectedPanelSize;
};
} // namespace

TEST (StretchPanelLayout, Table)
{
    // A gap lies before each child and after the last. First case: 200 - 4 * 4 - 30 = 154 pixels
    // to share, 77 each; the maximum holds one child at 40, so the other gets 114. Row with a
    // minimum: 100 - 3 * 2 = 94, 47 each; the minimum takes 60 and leaves 34. Last case: the gaps
    // and the fixed child need 60 of 40 pixels, so the stretch child gets 0 and is placed at 10 +
    // 30 + 10 = 50, past the panel's end.
    const StretchCase cases[] = {
        { "column shares the room, a maximum gives its rest away", StretchPanel::column, 4, { 0, 0, 100, 200 }, false, { { 0, 30, {}, {} }, { 1, 0, {}, {} }, { 1, 0, {}, 40 } }, { { 0, 4, 100, 30 }, { 0, 38, 100, 114 }, { 0, 156, 100, 40 } }, { 100, 200 } },
        { "column of fixed children takes their length", StretchPanel::column, 5, { 0, 0, 80, 300 }, false, { { 0, 20, {}, {} }, { 0, 30, {}, {} } }, { { 0, 5, 80, 20 }, { 0, 30, 80, 30 } }, { 80, 65 } },
        { "a size owner keeps the panel's size", StretchPanel::column, 5, { 0, 0, 80, 300 }, true, { { 0, 20, {}, {} }, { 0, 30, {}, {} } }, { { 0, 5, 80, 20 }, { 0, 30, 80, 30 } }, { 80, 300 } },
        { "row with a minimum", StretchPanel::row, 2, { 0, 0, 100, 30 }, false, { { 1, 0, 60, {} }, { 1, 0, {}, {} } }, { { 2, 0, 60, 30 }, { 64, 0, 34, 30 } }, { 100, 30 } },
        { "row of a fixed and a stretch child", StretchPanel::row, 2, { 0, 0, 100, 30 }, false, { { 0, 10, {}, {} }, { 1, 5, {}, {} } }, { { 2, 0, 10, 30 }, { 14, 0, 84, 30 } }, { 100, 30 } },
        { "no room: stretch children get nothing", StretchPanel::column, 10, { 0, 0, 50, 40 }, true, { { 0, 30, {}, {} }, { 1, 0, {}, {} } }, { { 0, 10, 50, 30 }, { 0, 50, 50, 0 } }, { 50, 40 } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        StretchPanel panel;
        juce::Component owner;
        std::vector<std::unique_ptr<juce::Component>> children;

        panel.setOrientation (testCase.orientation);
        panel.setGap (testCase.gap);

        // With an owner set the panel keeps the size it is given; without one, two fixed children
        // of 20 and 30 with gaps of 5 pull it to 5 + 20 + 5 + 30 + 5 = 65.
        if (testCase.ownedSize)
            panel.setSizeOwner (&owner);

        for (const auto& childCase : testCase.children)
        {
            auto child = std::make_unique<juce::Component>();
            // The size across the axis is 10 and differs from the panel's, so the expected full
            // width or height proves that the panel sets it.
            child->setSize (testCase.orientation == StretchPanel::row ? childCase.size : 10,
                            testCase.orientation == StretchPanel::row ? 10 : childCase.size);

            // The limits that count lie along the axis, so a row reads the widths and a column the
            // heights.
            auto& minimum = testCase.orientation == StretchPanel::row ? child->minimumWidth : child->minimumHeight;
            auto& maximum = testCase.orientation == StretchPanel::row ? child->maximumWidth : child->maximumHeight;
            minimum = childCase.minimum;
            maximum = childCase.maximum;

            panel.addAndMakeVisible (*child);
            panel.setSizingMode (*child, childCase.mode);
            children.push_back (std::move (child));
        }

        // Comes after the children, limits and modes are in place, so this layout sees the
        // complete set-up. The panel may change its own size during it, which is why the size is
        // read back afterwards.
        panel.setBounds (testCase.panelBounds);

        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ (children[i]->getBounds(), testCase.expectedBounds[i]) << "child " << i;

        EXPECT_EQ (panel.getWidth(), testCase.expectedPanelSize.x);
        EXPECT_EQ (panel.getHeight(), testCase.expectedPanelSize.y);
    }
}

TEST (StretchPanelLayout, ModesOfChildrenThatAreGoneDoNotCount)
{
    StretchPanel panel;
    // Makes the panel its own size owner, so it stays 100 high whatever its children need.
    panel.setSizeOwner (&panel);
    panel.setBounds (0, 0, 50, 100);

    auto child = std::make_unique<juce::Component>();
    panel.addAndMakeVisible (*child);
    panel.setSizingMode (*child, StretchPanel::stretch);
    EXPECT_EQ (panel.getSizingMode (*child), StretchPanel::stretch);
    // No further setBounds was called: setting the mode lays out the panel at once. The full 100
    // also shows that the gap is 0 unless set.
    EXPECT_EQ (child->getHeight(), 100);

    // The child is destroyed without being removed from the panel first. A component the panel has
    // no mode for then reads as keepSize.
    child.reset();
    juce::Component newcomer;
    EXPECT_EQ (panel.getSizingMode (newcomer), StretchPanel::keepSize);
}

TEST (FlowLayoutPanel, ColumnAndRow)
{
    struct Case
    {
        int orientation;
        juce::Point<int> spacing;
        juce::Rectangle<int> panelBounds;
        std::vector<juce::Rectangle<int>> expected;
        juce::Point<int> panelSize;
    };

    // Margins top 2, left 3, bottom 4, right 5; item padding (1, 2).
    const Case cases[] = {
        { FlowLayoutPanelEx::column, { 0, 6 }, { 0, 0, 100, 300 }, { { 4, 4, 89, 10 }, { 4, 24, 89, 20 } }, { 100, 52 } },
        { FlowLayoutPanelEx::row, { 7, 0 }, { 0, 0, 300, 50 }, { { 4, 4, 10, 42 }, { 23, 4, 20, 42 } }, { 52, 50 } },
    };

    for (const auto& testCase : cases)
    {
        FlowLayoutPanelEx panel;
        panel.setOrientation (testCase.orientation);
        panel.setMargins (juce::BorderSize<int> (2, 3, 4, 5));
        panel.setItemPadding ({ 1, 2 });
        panel.setSpacing (testCase.spacing);

        juce::Component first, second;
        first.setSize (10, 10);
        second.setSize (20, 20);
        panel.addAndMakeVisible (first);
        panel.addAndMakeVisible (second);
        // Lays out the children and then fits the panel's length to them, so the 300 given along
        // the axis does not survive while the size across it does.
        panel.setBounds (testCase.panelBounds);

        EXPECT_EQ (first.getBounds(), testCase.expected[0]) << testCase.orientation;
        EXPECT_EQ (second.getBounds(), testCase.expected[1]) << testCase.orientation;
        EXPECT_EQ (panel.getWidth(), testCase.panelSize.x) << testCase.orientation;
        EXPECT_EQ (panel.getHeight(), testCase.panelSize.y) << testCase.orientation;
    }
}

//==============================================================================
TEST_F (FamilyFixture, PanelFillsInItsColourAndFlowPanelDrawsNothing)
{
    // No colour is set on the panel yet, so the first image uses the one the fixture gave the
    // look-and-feel. Two opposite corners and the middle show that the fill covers the full
    // bounds.
    Panel panel;
    panel.setBounds (0, 0, 20, 10);
    const auto image = render (panel);

    for (const auto& point : { juce::Point<int> (0, 0), juce::Point<int> (19, 9), juce::Point<int> (10, 5) })
        EXPECT_EQ (at (image, point.x, point.y), panelArgb);

    panel.setColour (Panel::backgroundColourId, juce::Colour (0xff112233));
    EXPECT_EQ (at (render (panel), 10, 5), 0xff112233u) << "the panel's own colour first";

    FlowLayoutPanelEx flow;
    flow.setMargins (juce::BorderSize<int> (2));
    flow.setBounds (0, 0, 20, 10);
    // The height was given as 10 and shrinks to 6 for a column without children. It has to be
    // known to be above zero, or the blank image below would say nothing.
    ASSERT_EQ (flow.getHeight(), 2 + 2 + 2) << "an empty column is its margins high";
    EXPECT_TRUE (dorvane::test::isBlank (render (flow)));
}

//==============================================================================
TEST_F (FamilyFixture, FocusOutlineColourAndDrawing)
{
    StyledFocusOutline outline (lookAndFeel);
    EXPECT_EQ (outline.getColour().getARGB(), outlineArgb);

    // The inner scope ends the Graphics object before pixels are read, so its drawing is finished
    // by then.
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    {
        juce::Graphics g (image);
        outline.drawOutline (g, 30, 20);
    }

    // The four corners and the middle of two sides lie in the outermost pixel row or column; right
    // and bottom are one less than the size.
    for (const auto& point : { juce::Point<int> (0, 0), juce::Point<int> (29, 0), juce::Point<int> (0, 19),
                               juce::Point<int> (29, 19), juce::Point<int> (15, 0), juce::Point<int> (0, 10) })
        EXPECT_EQ (at (image, point.x, point.y), outlineArgb) << point.toString();

    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "one pixel thick";
    EXPECT_EQ (image.getPixelAt (15, 10).getAlpha(), 0);
}

TEST_F (FamilyFixture, FocusOutlineOfAMissingColourIsRed)
{
    // A look-and-feel whose colour table lacks 2038, whatever the scheme gives.
    struct WithoutOutlineColour : public zq::View::Presentation::LookAndFeel
    {
        // Replaces the scheme's table with an empty one. It is static because the function returns
        // a reference.
        const SchemeColors& getSchemeColors() override
        {
            static const SchemeColors none;
            return none;
        }
    };

    WithoutOutlineColour bare;
    bare.applyBaseColourScheme();
    // The precondition of this test: if the colour were set after all, the red fallback would not
    // be reached.
    ASSERT_FALSE (bare.isColourSpecified (StyledFocusOutline::outlineColourId));
    EXPECT_EQ (StyledFocusOutline (bare).getColour().getARGB(), 0xffff0000u);
}

TEST_F (FamilyFixture, FocusOutlineBoundsByControlType)
{
    DesktopWindow desktop ({ 200, 150, 200, 80 });
    // Both buttons get the same size, kind and text below, so the different outline bounds can
    // come from the control type alone.
    ZQButtonControl check (9), push (2);
    desktop.window.addAndMakeVisible (check);
    desktop.window.addAndMakeVisible (push);
    check.setBounds (10, 10, 150, 20);
    push.setBounds (10, 40, 150, 20);

    // The casts give the two addresses the common interface type that the loop calls.
    for (auto* control : { static_cast<IZQControl*> (&check), static_cast<IZQControl*> (&push) })
    {
        control->setStyleKind (2101);
        control->setControlText ("Check");
    }

    StyledFocusOutline outline (lookAndFeel);
    // Rounded outwards to whole pixels, since an outline window can only have integer bounds.
    const auto styled = lookAndFeel.getStyledControlBounds (zq::View::Utils::IDpi::GetDefault(), check, &check)
                            .getSmallestIntegerContainer();
    ASSERT_GT (styled.getWidth(), 0);
    // Has to be narrower than the button's 150, otherwise the styled and the local bounds would
    // agree and the checks below could not tell them apart.
    EXPECT_LT (styled.getWidth(), 150);

    // Outline bounds are in screen coordinates, so the styled area is converted from the button's
    // own.
    EXPECT_EQ (outline.getOutlineBounds (check), check.localAreaToGlobal (styled)) << "type 9: the styled bounds";
    EXPECT_EQ (outline.getOutlineBounds (push), push.getScreenBounds()) << "type 2: the local bounds";

    juce::Component plain;
    plain.setBounds (10, 60, 50, 10);
    desktop.window.addAndMakeVisible (plain);
    EXPECT_EQ (outline.getOutlineBounds (plain), plain.getScreenBounds()) << "not a control: the local bounds";
}

TEST_F (FamilyFixture, FocusedControlShowsTheStyledOutline)
{
    DesktopWindow desktop ({ 400, 150, 220, 120 });
    ZQButtonControl check (9);
    check.setStyleKind (2101);
    check.setControlText ("Check");
    check.setBounds (20, 20, 160, 24);
    check.setWantsKeyboardFocus (true);
    // Both this and the wish for keyboard focus are needed: the outline appears for a component
    // that asks for one and holds the focus.
    check.setHasFocusOutline (true);
    desktop.window.addAndMakeVisible (check);

    check.grabKeyboardFocus();
    // The focus change and the outline that follows it arrive through the message loop.
    dorvane::test::dispatchFor (100);
    ASSERT_TRUE (check.hasKeyboardFocus (false));
    // Fatal, because the next line takes the second child as the outline.
    ASSERT_EQ (desktop.window.getNumChildComponents(), 2) << "the outline sits beside the control";

    auto* outlineWindow = desktop.window.getChildComponent (1);
    const auto styled = lookAndFeel.getStyledControlBounds (zq::View::Utils::IDpi::GetDefault(), check, &check)
                            .getSmallestIntegerContainer();
    // The outline is a sibling of the control, so its bounds are in the window's coordinates: the
    // styled area moved by the control's position.
    EXPECT_EQ (outlineWindow->getBounds(), styled + check.getPosition());

    // Taken of the window and not of the control, as the outline is outside the control's own
    // drawing.
    const auto snapshot = desktop.window.createComponentSnapshot (desktop.window.getLocalBounds(), true, 1.0f);
    const auto box = outlineWindow->getBounds();
    EXPECT_EQ (at (snapshot, box.getX(), box.getCentreY()), outlineArgb);
    // getRight and getBottom lie one past the last pixel, hence the 1 taken off.
    EXPECT_EQ (at (snapshot, box.getRight() - 1, box.getCentreY()), outlineArgb);
    EXPECT_EQ (at (snapshot, box.getCentreX(), box.getY()), outlineArgb);
    EXPECT_EQ (at (snapshot, box.getCentreX(), box.getBottom() - 1), outlineArgb);
}

TEST_F (FamilyFixture, ChildOfAControlGetsTheStyledOutline)
{
    ZQStyledControl control;
    juce::Component inner, outside;
    // Added without being shown; it becomes visible once the window is there.
    control.addChildComponent (inner);

    // The search starts at the parent, so a control is not its own ancestor and a component
    // without a parent has none.
    EXPECT_TRUE (zq::View::Presentation::LookAndFeel::hasControlAncestor (inner));
    EXPECT_FALSE (zq::View::Presentation::LookAndFeel::hasControlAncestor (control)) << "itself does not count";
    EXPECT_FALSE (zq::View::Presentation::LookAndFeel::hasControlAncestor (outside));

    auto outline = lookAndFeel.createFocusOutlineForComponent (inner);
    ASSERT_NE (outline, nullptr);

    // The framework's outline is yellow; the styled one draws in colour 2038. The outline window
    // draws through its properties, seen here by following a component.
    DesktopWindow desktop ({ 600, 150, 120, 60 });
    control.setBounds (10, 10, 100, 40);
    inner.setBounds (10, 10, 60, 20);
    inner.setVisible (true);
    desktop.window.addAndMakeVisible (control);
    outline->setOwner (&inner);
    // The outline window has joined inner inside the control, beside it.
    ASSERT_EQ (control.getNumChildComponents(), 2);

    const auto snapshot = desktop.window.createComponentSnapshot (desktop.window.getLocalBounds(), true, 1.0f);
    // inner starts at 10 + 10 = 20 in the window and reaches from y 20 to 40, so this point is the
    // middle of the outline's left edge.
    EXPECT_EQ (at (snapshot, 20, 30), outlineArgb);

    auto framework = lookAndFeel.createFocusOutlineForComponent (outside);
    ASSERT_NE (framework, nullptr);
    outside.setBounds (10, 10, 60, 20);
    // Lies at the control's position but was added later and so sits above it. Neither paints
    // anything itself, which leaves the outline as the source of the pixel checked below.
    desktop.window.addAndMakeVisible (outside);
    framework->setOwner (&outside);
    const auto second = desktop.window.createComponentSnapshot (desktop.window.getLocalBounds(), true, 1.0f);
    EXPECT_GT (second.getPixelAt (10, 20).getAlpha(), 0) << "the framework's outline";
    EXPECT_NE (at (second, 10, 20), outlineArgb);
    // Both outlines let go of their components while those still exist.
    framework->setOwner (nullptr);
    outline->setOwner (nullptr);
}

//==============================================================================
TEST_F (FamilyFixture, ComboBoxLaysOutItsItems)
{
    ComboBox box;
    // The box takes sole ownership of its icon, while makeIcon returns a shared one, so a copy is
    // handed over.
    box.setIcon (std::unique_ptr<juce::Drawable> (makeIcon()->createCopy()));
    box.setCaption ("Size");
    box.setSecondItem (std::make_unique<juce::Component>());
    ASSERT_NE (box.getTextLabel(), nullptr);
    // The ideal width depends on the font, so the positions behind the caption are computed from
    // it.
    const auto captionWidth = box.getCaptionLabel()->getIdealWidth();

    box.setBounds (0, 0, 200, 24);
    // Items are 24 - 2 * 2 = 20 high, the first starts at 5 and 5 pixels separate them: the icon
    // ends at 25 and the caption starts at 30.
    EXPECT_EQ (box.getIcon()->getBounds(), juce::Rectangle<int> (5, 2, 20, 20));
    EXPECT_EQ (box.getCaptionLabel()->getBounds(), juce::Rectangle<int> (30, 2, captionWidth, 20));
    const auto secondX = 30 + captionWidth + 5;
    EXPECT_EQ (box.getSecondItem()->getBounds(), juce::Rectangle<int> (secondX, 2, 20, 20));
    const auto textX = secondX + 25;
    // The width makes the text end at x 175 wherever it starts, which keeps 25 pixels free at the
    // right.
    EXPECT_EQ (box.getTextLabel()->getBounds(), juce::Rectangle<int> (textX, 2, 170 - (textX - 5), 20));
    EXPECT_TRUE (box.getTextLabel()->isVisible());

    box.setCaptionWidthFraction (0.5f);
    // The 145 are the 170 pixels usable in a box of 200 less 25 for the icon and its gap. The
    // fraction can widen the caption but doesn't push it below its ideal width.
    EXPECT_EQ (box.getCaptionLabel()->getWidth(), std::max (captionWidth, juce::roundToInt (0.5f * 145.0f)))
        << "half of the 145 pixels left";

    // 60 - 30 = 30 pixels are usable here and the icon with its gap takes 25, so the caption is
    // cut to 5 and nothing is left for the second item or the text.
    box.setBounds (0, 0, 60, 24);
    EXPECT_EQ (box.getIcon()->getBounds(), juce::Rectangle<int> (5, 2, 20, 20));
    EXPECT_EQ (box.getCaptionLabel()->getBounds(), juce::Rectangle<int> (30, 2, 5, 20)) << "what remains";
    EXPECT_EQ (box.getSecondItem()->getWidth(), 0);
    EXPECT_FALSE (box.getTextLabel()->isVisible()) << "10 pixels or less hide the text";
}

TEST_F (FamilyFixture, StyledComboBoxLetsTheLookAndFeelPlaceItsText)
{
    ComboBox box;
    box.setStyleKind (1000);
    box.setBounds (0, 0, 160, 24);
    box.resized();

    juce::Label probe;
    // The look-and-feel places a separate label for the same box, which gives the expected bounds
    // without repeating its numbers here.
    lookAndFeel.positionComboBoxText (box, probe);
    EXPECT_EQ (box.getTextLabel()->getBounds(), probe.getBounds());

    box.setCaption ("Caption");
    // Called after the caption is set, so that the caption's label is among the children that
    // receive the box's kind.
    box.updateChildStyles();

    for (auto* child : box.getChildren())
        EXPECT_EQ (child->styleKind, 1000);

    box.setCornerMask (3);
    EXPECT_EQ (box.getCornerMask(), 3);
}
