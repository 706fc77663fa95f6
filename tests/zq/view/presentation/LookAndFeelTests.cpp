/*
 * These tests cover how the look-and-feel resolves control styles, fonts and colours, how it
 * derives a control's state, and how it behaves as the desktop default. A style is looked up by
 * kind and state: the row matching the state is taken and fields it leaves unset are filled from
 * the kind's base. The colour ids in a style are then resolved through a component or the default
 * look-and-feel and tinted by state. Most checks are tables of inputs and expected values. Tests
 * that install a desktop default use a guard, as that setting outlives the test.
 */
#include <zq/view/presentation/ControlState.h>
#include <zq/view/presentation/KPXLookAndFeel.h>
#include <zq/view/presentation/LookAndFeel.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>
#include <zq/view/presentation/themes/ColorScheme.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using zq::View::Presentation::ControlStyle;
using zq::View::Presentation::LookAndFeel;
using Edges = ControlStyle::Edges;

namespace
{
// Builds a style with only its colour ids set. The other fields stay unset, and equality with a
// resolved style then also proves that nothing else was filled in.
ControlStyle style (std::optional<int> border, std::optional<int> background, std::optional<int> text)
{
    ControlStyle s;
    s.borderColourId = border;
    s.backgroundColourId = background;
    s.textColourId = text;
    return s;
}

/** Restores the desktop's default look-and-feel when the test ends. */
struct DefaultLookAndFeelGuard
{
    // Passing null sends the desktop back to the framework's own default. Declare the guard before
    // the look-and-feel it covers, so that it runs after that object is destroyed.
    ~DefaultLookAndFeelGuard() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};
} // namespace

TEST (LookAndFeelStyles, KindsResolveThroughTheirBasesAndStates)
{
    // One lookup: the kind, which may be absent, the state bits, and the complete style expected
    // after inheritance.
    struct Row
    {
        std::optional<int> kind;
        int state;
        ControlStyle expected;
    };

    // Expected style of kind 1046, which is also the starting point for 1047, 1049 and 1042 below.
    auto k1046 = style ({}, 4060, 0x1002820);
    k1046.justification = 33;
    k1046.insets = Edges { 5.0f, 0.0f, 5.0f, 0.0f };

    // Starts from 1046 and replaces three fields, so the unchanged colour ids show that unset
    // fields come from the base.
    auto k1047 = k1046;
    k1047.justification = 9;
    k1047.insets = Edges { 5.0f, 0.0f, 0.0f, 0.0f };
    k1047.textMode = 2;

    // The low bits of the state choose the row: 1 gives the off style and 2 the on style. When
    // both are set, as in 0x83, the off style is expected.
    auto k1000on = style ({}, 4062, 4063);
    k1000on.justification = 33;
    auto k1000off = style ({}, 4060, 4061);
    k1000off.justification = 33;

    // The pill styles are expected from several kinds: 1020 has both, 1058 is checked in the on
    // state and 1061 in the off state.
    auto pillOff = style (5145, 5146, 5147);
    pillOff.borderWidths = Edges { 1.0f, 1.0f, 1.0f, 1.0f };
    pillOff.shape = 1;
    auto pillOn = style (5148, 5149, 5150);
    pillOn.borderWidths = pillOff.borderWidths;
    pillOn.shape = 1;

    // A kind's own rows are alternatives, not layers: state 2 gives the state-2 row alone.
    const auto slider = style ({}, 4346, 4347);
    // Kind 1055 in the off state carries a justification and a corner radius. The on style of 1005
    // above has neither, so its colours must not be joined with fields from an off row.
    auto sliderOff = style (4343, 4344, 4345);
    sliderOff.justification = 33;
    sliderOff.cornerRadius = 4.0f;

    // A shape of 0 is a value that was set, not an absent one, so it must come through as 0.
    auto chip = style (5163, 5164, 5165);
    chip.borderWidths = Edges { 1.0f, 1.0f, 1.0f, 1.0f };
    chip.fontId = 4;
    chip.insets = Edges { 0.0f, 2.0f, 0.0f, 2.0f };
    chip.shape = 0;
    chip.cornerRadius = 3.0f;
    chip.iconSize = 12.0f;

    // Takes insets and both other colours from 1046 and adds a border whose colour id equals the
    // text's, with a width on one side only.
    auto header = k1046;
    header.borderColourId = 0x1002820;
    header.borderWidths = Edges { 0.0f, 0.0f, 1.0f, 0.0f };
    header.fontId = 5;
    header.justification = 33;

    auto k1042 = k1046;
    k1042.fontId = 5;
    k1042.justification = 36;

    // The upper state bits (0x80, 0x100, 0x200, 0x400) do not change which row is picked: 1000
    // gives the same style for 0x82 and 0x402. Unknown kind 999, an absent kind and kind 0 give an
    // empty style instead of an error.
    const Row rows[] = {
        { 1046, 0x81, k1046 },
        { 1047, 0x201, k1047 },
        { 1000, 0x82, k1000on },
        { 1000, 0x83, k1000off },
        { 1000, 0x402, k1000on },
        { 1020, 0x81, pillOff },
        { 1020, 0x102, pillOn },
        { 1058, 0x82, pillOn },
        { 1061, 0x81, pillOff },
        { 1005, 0x82, slider },
        { 1055, 0x81, sliderOff },
        { 1060, 0x82, chip },
        { 1049, 0x81, header },
        { 1042, 0x81, k1042 },
        { 1, 0x81, style (100, 100, 100) },
        { 999, 0x81, {} },
        { std::nullopt, 0x81, {} },
        { 0, 0x81, {} },
    };

    // One object serves all the rows, so later lookups run against a cache already filled by
    // earlier ones.
    LookAndFeel lf;

    for (const auto& row : rows)
    {
        const auto& got = lf.getStyle (row.kind, row.state);
        EXPECT_TRUE (got == row.expected) << "kind " << row.kind.value_or (-1) << " state 0x" << std::hex << row.state;
    }
}

TEST (LookAndFeelStyles, StylesAreCachedAndTheTableIsBuiltOnce)
{
    // Counts how often the table is built. The size check inside the hook shows that the 31
    // built-in kinds are in place before a subclass adds to or replaces them.
    struct Counting : LookAndFeel
    {
        void addStyles (StyleTable& table) override
        {
            ++calls;
            EXPECT_EQ (table.size(), 31u);
        }

        int calls = 0;
    };

    Counting lf;
    // Construction must not build the table: a virtual call from the base constructor would not
    // reach this override.
    EXPECT_EQ (lf.calls, 0);
    const auto& first = lf.getStyle (1046, 0x81);
    const auto& again = lf.getStyle (1046, 0x81);
    // Equal addresses mean that the second call returned the stored style instead of resolving it
    // again.
    EXPECT_EQ (&first, &again);
    (void) lf.getStyle (1047, 0x101);
    (void) lf.getStyleTable();
    // Neither a new kind and state nor direct access to the table may run the hook again.
    EXPECT_EQ (lf.calls, 1);
}

TEST (LookAndFeelStyles, InheritanceCyclesEnd)
{
    // Two kinds that name each other as base. Each entry holds its base kind and a list of state
    // and style pairs.
    struct Cyclic : LookAndFeel
    {
        void addStyles (StyleTable& table) override
        {
            ControlStyle a;
            a.fontId = 7;
            ControlStyle b;
            b.shape = 2;
            table[5000] = { 5001, { { 1, a } } };
            table[5001] = { 5000, { { 1, b } } };
        }
    };

    // Resolving 5000 takes font 7 from its own row and shape 2 from 5001, then must stop when 5001
    // leads back to 5000. Without that stop the lookup would not end.
    Cyclic lf;
    ControlStyle expected;
    expected.fontId = 7;
    expected.shape = 2;
    EXPECT_TRUE (lf.getStyle (5000, 0x81) == expected);
}

TEST (LookAndFeelStyles, Fonts)
{
    LookAndFeel lf;
    const auto& dpi = zq::View::Utils::IDpi::GetDefault();

    // Pairs of ids share a font, such as 2 and 11 or 5 and 15. Ids without an entry, here 99 and
    // 0, fall back to the font of id 4.
    struct Row
    {
        int id;
        float height;
        int flags;
    };

    const Row rows[] = {
        { 2, 9.0f, juce::Font::plain },
        { 11, 9.0f, juce::Font::plain },
        { 3, 9.0f, juce::Font::bold },
        { 12, 9.0f, juce::Font::bold },
        { 5, 12.0f, juce::Font::bold },
        { 15, 12.0f, juce::Font::bold },
        { 6, 12.0f, juce::Font::italic },
        { 16, 12.0f, juce::Font::italic },
        { 4, 12.0f, juce::Font::plain },
        { 99, 12.0f, juce::Font::plain },
        { 0, 12.0f, juce::Font::plain },
    };

    for (const auto& row : rows)
    {
        const auto font = lf.getStyleFontById (dpi, row.id);
        EXPECT_FLOAT_EQ (font.getHeight(), row.height) << row.id;
        EXPECT_EQ (font.getStyleFlags(), row.flags) << row.id;
    }

    EXPECT_TRUE (lf.getStyleFontById (dpi, 2) == lf.getStyleFontById (dpi, 11));
    EXPECT_TRUE (lf.getStyleFontById (dpi, 4) == lf.getStyleFontById (dpi, 99));
    // A kind's font comes from the font id in its style, and an absent kind has none and falls
    // back to id 4.
    EXPECT_TRUE (lf.getStyleFont (1044, 0x81) == lf.getStyleFontById (dpi, 2));
    EXPECT_TRUE (lf.getStyleFont (std::nullopt, 0x81) == lf.getStyleFontById (dpi, 4));
    EXPECT_FLOAT_EQ (lf.getStyleTextWidth (dpi, 5, "Sign In"), lf.getStyleFontById (dpi, 5).getStringWidthFloat ("Sign In"));
    // At 96 dpi lengths pass through unscaled, which is why the heights in the table and the 2.5
    // below can be compared directly.
    EXPECT_EQ (dpi.getDpi(), 96);
    // An absent border scales to four zeros, so callers need no check of their own.
    EXPECT_EQ (dpi.scaleOptionalBorder (std::nullopt), (zq::View::Utils::IDpi::Quad { 0.0f, 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ (dpi.scaleLength (2.5f), 2.5f);
}

TEST (LookAndFeelStyles, SingleLineUnlessTheTextModeWraps)
{
    // A style with no text mode counts as single-line, as does mode 1. Only mode 2 of the values
    // tried here wraps.
    ControlStyle s;
    EXPECT_TRUE (LookAndFeel::isSingleLine (s));
    s.textMode = 1;
    EXPECT_TRUE (LookAndFeel::isSingleLine (s));
    s.textMode = 2;
    EXPECT_FALSE (LookAndFeel::isSingleLine (s));
}

TEST (LookAndFeelColours, TheSchemeMapAnswersTransparentForAbsentIdsAndIgnoresNegativeOnes)
{
    auto scheme = juce::LookAndFeel_V4::getDarkColourScheme();
    // Copies the map, so the comparison after the negative id shows whether the scheme itself
    // changed.
    const auto before = scheme.getColourMap();
    scheme.setUIColour (-5, juce::Colours::red);
    EXPECT_EQ (scheme.getColourMap(), before);
    EXPECT_EQ (scheme.getColourMap().size(), 9u);
    // An absent id reads as transparent black, so a caller cannot tell it from a colour stored as
    // transparent.
    EXPECT_EQ (scheme.getUIColour (42).getARGB(), 0u);
    EXPECT_EQ (scheme.getUIColour (juce::LookAndFeel_V4::ColourScheme::defaultFill).getARGB(), 0xff42a2c8u);

    // An id beyond the nine standard slots is accepted and stored, unlike the negative one above.
    scheme.setUIColour (42, juce::Colours::red);
    EXPECT_EQ (scheme.getUIColour (42), juce::Colours::red);
}

TEST (LookAndFeelColours, InitialisedColoursComeFromTheRulesOverTheStandardTable)
{
    LookAndFeel lf;
    // The colours are not there after construction alone, so this call has to come before the
    // lookups below.
    lf.applyBaseColourScheme();

    // The nine slots replaced by rows 0 to 8 of the rules.
    const std::uint32_t slots[] = { 0xff242424, 0xff3d3d3d, 0xff242424, 0xff3d3d3d, 0xffbdbdbd,
                                    0xffebebeb, 0xff3d3d3d, 0xff747474, 0xffbdbdbd };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (lf.getCurrentColourScheme().getUIColour (i).getARGB(), slots[i]) << i;

    // The standard table applied to the replaced slots, for an id the rules leave alone.
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff3d3d3du);

    // An id that both tables hold, with different values: the rule wins.
    juce::LookAndFeel_V4 standard ({ slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6], slots[7], slots[8] });
    // Makes sure that the two tables really differ for this id. If they agreed, the next check
    // could not tell which of them won.
    ASSERT_NE (standard.findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (lf.findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xff3d3d3du);

    // Element and in-house ids from the rules.
    EXPECT_EQ (lf.findColour (2000).getARGB(), 0xff33affeu);
    EXPECT_EQ (lf.findColour (0x30000503).getARGB(), 0xffbdbdbdu);
    EXPECT_EQ (lf.findColour (0x3000060a).getARGB(), 0xffe17460u);

    // The id mapping: present, transparent when the source lacks the id.
    EXPECT_TRUE (lf.isColourSpecified (4050));
    EXPECT_EQ (lf.findColour (4050).getARGB(), 0u);

    // Neither table: opaque red.
    EXPECT_EQ (lf.findColour (0x7654321).getARGB(), 0xffff0000u);
    // The plain framework class answers red too, so the fallback is the same with and without this
    // look-and-feel.
    EXPECT_EQ (juce::LookAndFeel_V4().findColour (0x7654321).getARGB(), 0xffff0000u);
}

TEST (LookAndFeelColours, JuceColourMapping)
{
    LookAndFeel lf;
    // Holds the first and last ids of the mapped range and one id outside it.
    LookAndFeel::ColourMap source { { 10016, juce::Colours::red }, { 10029, juce::Colours::blue }, { 100, juce::Colours::green } };
    LookAndFeel::ColourMap output;
    lf.getJuceColourMapping (output, source);

    // The ids 10016 to 10029 map to 4046 to 4059, which makes 14 entries, and id 100 passes
    // through as the fifteenth. Entry 4050 would come from 10020, which the source lacks, so it
    // exists but is transparent.
    EXPECT_EQ (output.size(), 15u);
    EXPECT_EQ (output.at (4046), juce::Colours::red);
    EXPECT_EQ (output.at (4059), juce::Colours::blue);
    EXPECT_EQ (output.at (100), juce::Colours::green);
    EXPECT_EQ (output.at (4050).getARGB(), 0u);
}

TEST (LookAndFeelColours, SchemeColorsFollowTheCurrentRules)
{
    LookAndFeel lf;
    // No colour scheme has been applied here, so these values are read from the rules and not from
    // the look-and-feel's own colours.
    const auto& colours = lf.getSchemeColors();
    EXPECT_EQ (colours.at (2000), 0xff33affeu);
    EXPECT_EQ (colours, zq::View::Presentation::Themes::ColorScheme::toColorMap (
                            zq::View::Presentation::Themes::ColorScheme::getInstance().getRuleMap()));
}

TEST (LookAndFeelColours, StyleColoursTintsAndContrast)
{
    using zq::View::Presentation::LookAndFeel;
    // Declared before the look-and-feel, so the default is reset last, after the local object has
    // gone.
    DefaultLookAndFeelGuard guard;
    LookAndFeel lf;
    lf.applyBaseColourScheme();
    // With no component to ask, resolveStyleColour goes to the desktop default, so the object has
    // to be installed for the first checks.
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);

    // Both an absent id and id 100 give transparent, while an id known to the look-and-feel gives
    // its colour.
    EXPECT_EQ (LookAndFeel::resolveStyleColour (nullptr, std::nullopt).getARGB(), 0u);
    EXPECT_EQ (LookAndFeel::resolveStyleColour (nullptr, 100).getARGB(), 0u);
    EXPECT_EQ (LookAndFeel::resolveStyleColour (nullptr, 2000).getARGB(), 0xff33affeu);

    juce::Component parent, child;
    // The child has no colour of its own. Its lookup must find the parent's red for 2000 and fall
    // through to the look-and-feel for 2029, which neither component sets.
    parent.addChildComponent (child);
    parent.setColour (2000, juce::Colours::red);
    EXPECT_EQ (LookAndFeel::resolveStyleColour (&child, 2000), juce::Colours::red);
    EXPECT_EQ (LookAndFeel::resolveStyleColour (&child, 2029).getARGB(), 0xffebebebu);

    const auto dark = juce::Colour (0xff242424);
    const auto light = juce::Colour (0xffebebeb);
    EXPECT_EQ (LookAndFeel::blendTowardContrast (dark, dark, 0.1f).getARGB(), 0xff373737u);
    EXPECT_EQ (LookAndFeel::blendTowardContrast (light, light, 0.1f).getARGB(), 0xffd5d5d5u);
    // A transparent first colour gives the same result as passing the second colour for both, so
    // the outcome is opaque and not a tint over nothing.
    EXPECT_EQ (LookAndFeel::blendTowardContrast (juce::Colours::transparentBlack, light, 0.1f).getARGB(), 0xffd5d5d5u);

    // The fallback stands in for a colour that is transparent when the state calls for a tint.
    struct Row
    {
        std::uint32_t colour, fallback;
        int state;
        std::uint32_t expected;
    };

    // State 0x81 leaves the colour alone, even a transparent one. States 0x101 and 0x201 blend
    // with the fallback by 0.1 and 0.25, unless both colours are transparent. State 0x401 keeps
    // the colour and sets half alpha, so 0xff242424 becomes 0x80242424.
    const Row rows[] = {
        { 0xff242424, 0xffebebeb, 0x81, 0xff242424 },
        { 0x00000000, 0xffebebeb, 0x81, 0x00000000 },
        { 0x00000000, 0x00000000, 0x101, 0x00000000 },
        { 0x00000000, 0xffebebeb, 0x101, LookAndFeel::blendTowardContrast (light, light, 0.1f).getARGB() },
        { 0xff242424, 0xffebebeb, 0x101, LookAndFeel::blendTowardContrast (light, dark, 0.1f).getARGB() },
        { 0xff242424, 0xffebebeb, 0x201, LookAndFeel::blendTowardContrast (light, dark, 0.25f).getARGB() },
        { 0xff242424, 0xffebebeb, 0x401, 0x80242424 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (LookAndFeel::applyStateTint (juce::Colour (row.colour), juce::Colour (row.fallback), row.state).getARGB(), row.expected)
            << std::hex << row.colour << " state " << row.state;
}

TEST (LookAndFeelColours, ApplyColorSchemeTellsTopLevelWindows)
{
    // Counts the notifications a top-level component receives.
    struct Window : juce::Component
    {
        void lookAndFeelChanged() override { ++changes; }
        int changes = 0;
    };

    LookAndFeel lf;
    Window window;
    window.setBounds (0, 0, 50, 50);
    window.addToDesktop (0);
    // Read after the window is on the desktop, so notifications from the set-up do not count.
    const auto before = window.changes;

    lf.applyColorScheme();
    // Exactly one notification is expected, because a second would make the window redo its work
    // for nothing.
    EXPECT_EQ (window.changes, before + 1);
    EXPECT_EQ (lf.findColour (2000).getARGB(), 0xff33affeu);
    window.removeFromDesktop();
}

TEST (LookAndFeelState, ControlAndButtonStates)
{
    juce::Component parent;
    juce::ToggleButton button;
    // The button needs a parent here, because the enabled state is inherited from it.
    parent.addAndMakeVisible (button);

    EXPECT_EQ (LookAndFeel::getControlState (button), 0x81);
    EXPECT_EQ (LookAndFeel::getButtonState (button), 0x81);
    button.setToggleState (true, juce::dontSendNotification);
    // The toggle state swaps the lowest bits from 1 to 2 and leaves 0x80 in place.
    EXPECT_EQ (LookAndFeel::getButtonState (button), 0x82);

    // Disabling the parent alone is enough, because a component counts as enabled only if its
    // parents are. The 0x80 part gives way to 0x400 and the toggle bits stay, which makes 0x402
    // for a ticked button.
    parent.setEnabled (false);
    EXPECT_EQ (LookAndFeel::getControlState (button), 0x401);
    EXPECT_EQ (LookAndFeel::getButtonState (button), 0x402);
    parent.setEnabled (true);
    button.setEnabled (false);
    EXPECT_EQ (LookAndFeel::getControlState (button), 0x401);
}

TEST (LookAndFeelDefault, GetLookAndFeelAndTheDestructorResetOfTheDefault)
{
    // Covers the early exits: if an assertion or exception ends the test, the desktop does not
    // keep a pointer to a local object.
    DefaultLookAndFeelGuard guard;

    {
        // A plain LookAndFeel is not the type that GetLookAndFeel returns, so the accessor must
        // throw and not hand out a wrongly cast reference.
        LookAndFeel other;
        juce::LookAndFeel::setDefaultLookAndFeel (&other);

        try
        {
            (void) zq::View::Presentation::GetLookAndFeel();
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ (error.what(), "zq::View::Presentation::GetLookAndFeel(): Cannot cast default L&F to requested type.");
        }
    }

    // The destructor took itself out of the desktop's default.
    EXPECT_EQ (dynamic_cast<LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // Held by pointer so that the test can destroy it while it is still the default and see what
    // the desktop is left with.
    auto program = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
    program->applyBaseColourScheme();
    juce::LookAndFeel::setDefaultLookAndFeel (program.get());
    EXPECT_EQ (&zq::View::Presentation::GetLookAndFeel(), program.get());
    // (The framework has no native alert windows on Linux, so the switch set at construction
    // reads false here.)

    program.reset();
    EXPECT_EQ (dynamic_cast<LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
