/*
 * Checks how a colour scheme turns numeric ids into ARGB colours, and what the colour operations
 * behind its formulas compute. The scheme tests start from a default-constructed ColorScheme,
 * which already has its rules built, then change palette entries, overrides or options and read
 * colours back, mostly through the argb helper. Lookups see overrides and palette entries at once,
 * but rules built from the palette or the options keep their colours until buildDefaultRules or
 * resetToDefaults runs, so the order of change, build and lookup is what many expectations rest
 * on. SchemeListener counts the notifications that changes send. The ColorOperations tests call
 * applyColorOp directly, without a scheme.
 */
#include <zq/view/presentation/themes/ColorOperations.h>
#include <zq/view/presentation/themes/ColorScheme.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using zq::View::Presentation::Themes::applyColorOp;
using zq::View::Presentation::Themes::ColorScheme;
using zq::View::Presentation::Themes::elementRef;
using zq::View::Presentation::Themes::ThemeNotificationHint;

namespace
{
// Pairs an id with the colour a lookup must return. It serves both element ids (listedRows) and
// palette ids (PaletteLookups), which are looked up through different methods.
struct IdColour
{
    int id;
    // Packed with alpha in the top byte, so 0x335aabf8 is 0x5aabf8 at alpha 0x33, about 20
    // percent. Zero is transparent black, which is also what an unknown id gives, so a row
    // expecting zero can't tell the two apart.
    std::uint32_t argb;
};

/** Every row of the default table whose resolved colour is written out, with that colour. */
const IdColour listedRows[] = {
    { 0, 0xff242424 },
    { 1, 0xff3d3d3d },
    { 2, 0xff242424 },
    { 3, 0xff3d3d3d },
    { 4, 0xffbdbdbd },
    { 5, 0xffebebeb },
    { 6, 0xff3d3d3d },
    { 7, 0xff747474 },
    { 8, 0xffbdbdbd },
    { 101, 0x00000000 },
    { 2000, 0xff33affe },
    { 2001, 0xff242424 },
    { 2002, 0xffbdbdbd },
    { 2003, 0xff3d3d3d },
    { 2004, 0xffebebeb },
    { 2005, 0xff242424 },
    { 2006, 0xffbdbdbd },
    { 2007, 0xff3d3d3d },
    { 2008, 0xffebebeb },
    { 2009, 0xff33affe },
    { 2010, 0xff14285b },
    { 2013, 0xff242424 },
    { 2014, 0xffbdbdbd },
    { 2015, 0xff242424 },
    { 2017, 0xffebebeb },
    { 2018, 0xffbdbdbd },
    { 2019, 0xff33affe },
    { 2020, 0xffffffff },
    { 2021, 0xffebebeb },
    { 2022, 0xff33affe },
    { 2023, 0xff3d3d3d },
    { 2024, 0xff1e1e1e },
    { 2025, 0x1affffff },
    { 2026, 0xb2ebebeb },
    { 2028, 0xff2d7fd0 },
    { 2029, 0xffebebeb },
    { 2030, 0xff3d3d3d },
    { 2031, 0xff3d3d3d },
    { 2032, 0xff747474 },
    { 2033, 0xffe17460 },
    { 2034, 0xff5aabf8 },
    { 2035, 0xff5aabf8 },
    { 2036, 0x335aabf8 },
    { 2038, 0x805aabf8 },
    { 2039, 0x805aabf8 },
    { 2046, 0xff232323 },
    { 2047, 0xff404040 },
    { 2053, 0xffebebeb },
    { 2054, 0xffbdbdbd },
    { 2055, 0xff1e1e1e },
    { 2056, 0xffe6bd7d },
    { 2057, 0xff3d3d3d },
    { 2058, 0xff3d3d3d },
    { 2059, 0xffebebeb },
    { 2060, 0xffebebeb },
    { 2061, 0xffbdbdbd },
    { 2062, 0xff59c071 },
    { 2063, 0xffea5655 },
    { 2064, 0x00000000 },
    { 2065, 0xff3a3a3a },
    { 2066, 0x33ebebeb },
    { 2067, 0xffebebeb },
    { 2068, 0x80ebebeb },
    { 2069, 0x33ebebeb },
    { 2070, 0xb2ebebeb },
    { 2071, 0x00000000 },
    { 2072, 0xff9e9e9e },
    { 2073, 0xffebebeb },
    { 2074, 0xb2ebebeb },
    { 2075, 0xff33affe },
    { 2076, 0x80ebebeb },
    { 2077, 0x1aebebeb },
    { 2078, 0xb2ebebeb },
    { 2079, 0xffebebeb },
    { 2080, 0x80ebebeb },
    { 2082, 0xff5aabf8 },
    { 2083, 0xff5aabf8 },
    { 2084, 0xffbdbdbd },
    { 2085, 0xff949494 },
    { 2086, 0xff242424 },
    { 2087, 0xff3d3d3d },
    { 2088, 0xff505050 },
    { 2089, 0xff353535 },
    { 2090, 0xffebebeb },
    { 2091, 0xffbdbdbd },
    { 2092, 0xff949494 },
    { 2093, 0xff727272 },
    { 2094, 0xff5aabf8 },
    { 2095, 0xff59c071 },
    { 2096, 0xffea5655 },
    { 2097, 0xffebebeb },
    { 2098, 0xff000000 },
    { 4006, 0xffebebeb },
    { 4017, 0xff2e2e2e },
    { 4018, 0xffebebeb },
    { 4037, 0xff232323 },
    { 4060, 0x00000000 },
    { 4061, 0xffebebeb },
    { 4062, 0xff33affe },
    { 4063, 0xff14285b },
    { 4064, 0x00000000 },
    { 4065, 0xffebebeb },
    { 4066, 0xff33affe },
    { 4067, 0xff14285b },
    { 4068, 0xff3d3d3d },
    { 4069, 0xffebebeb },
    { 4070, 0xff33affe },
    { 4071, 0xff14285b },
    { 4072, 0xff242424 },
    { 4073, 0xffbdbdbd },
    { 4074, 0xff14285b },
    { 4075, 0xff33affe },
    { 4076, 0xff242424 },
    { 4077, 0xff242424 },
    { 4078, 0xff242424 },
    { 4079, 0xffbdbdbd },
    { 4080, 0xff424242 },
    { 4081, 0xffbdbdbd },
    { 4094, 0xffbdbdbd },
    { 4095, 0xff242424 },
    { 4109, 0xffebebeb },
    { 4110, 0xff3d3d3d },
    { 4111, 0xffebebeb },
    { 4193, 0xff59c071 },
    { 4197, 0xffea5655 },
    { 4343, 0x00000000 },
    { 4344, 0xff3d3d3d },
    { 4345, 0xffebebeb },
    { 4346, 0xff4f4f4f },
    { 4347, 0xffebebeb },
    { 4348, 0xffebebeb },
    { 4349, 0xffebebeb },
    { 5145, 0xff4f4f4f },
    { 5146, 0xff3d3d3d },
    { 5147, 0x00000000 },
    { 5148, 0x00000000 },
    { 5149, 0xff33affe },
    { 5150, 0xffebebeb },
    { 5151, 0x00000000 },
    { 5152, 0xff3d3d3d },
    { 5153, 0xffebebeb },
    { 5154, 0x00000000 },
    { 5155, 0xffebebeb },
    { 5156, 0xff000000 },
    { 5157, 0x00000000 },
    { 5158, 0xff3d3d3d },
    { 5159, 0x00000000 },
    { 5160, 0x00000000 },
    { 5161, 0x00000000 },
    { 5162, 0xffebebeb },
    { 5163, 0x00000000 },
    { 5164, 0xff242424 },
    { 5165, 0xffffffff },
    { 5166, 0x00000000 },
    { 5167, 0xff3d3d3d },
    { 5168, 0xffebebeb },
    { 5171, 0xff404040 },
    { 0x1000102, 0xffbdbdbd },
    { 0x1000103, 0xff3d3d3d },
    { 0x1000200, 0xff3d3d3d },
    { 0x1000201, 0xffbdbdbd },
    { 0x1000202, 0xff2d7fd0 },
    { 0x1000203, 0xffbdbdbd },
    { 0x1000204, 0xffbdbdbd },
    { 0x1000205, 0xff3d3d3d },
    { 0x1000206, 0xff3d3d3d },
    { 0x1000207, 0x00000000 },
    { 0x1000280, 0x00000000 },
    { 0x1000281, 0xffbdbdbd },
    { 0x1000282, 0x00000000 },
    { 0x1000283, 0xff747474 },
    { 0x1000284, 0xff3d3d3d },
    { 0x1000285, 0x00000000 },
    { 0x1000400, 0xff3d3d3d },
    { 0x1000440, 0x335aabf8 },
    { 0x1000441, 0xff5aabf8 },
    { 0x1000500, 0xff242424 },
    { 0x1000540, 0xff747474 },
    { 0x1000541, 0xffbdbdbd },
    { 0x1000542, 0xff3d3d3d },
    { 0x1000601, 0xffbdbdbd },
    { 0x1000700, 0xff242424 },
    { 0x1000800, 0xffbdbdbd },
    { 0x1000900, 0x33ebebeb },
    { 0x1000a00, 0xffebebeb },
    { 0x1000af0, 0xffffffff },
    { 0x1000af1, 0xff000000 },
    { 0x1000b00, 0xff3d3d3d },
    { 0x1000c00, 0xff4f4f4f },
    { 0x1000e00, 0xffebebeb },
    { 0x1001b00, 0xffffffff },
    { 0x1001c00, 0xff000000 },
    { 0x1002800, 0xff242424 },
    { 0x1002810, 0xff3d3d3d },
    { 0x1002820, 0xffbdbdbd },
    { 0x1003200, 0xff242424 },
    { 0x1003220, 0x00000000 },
    { 0x1003800, 0xb2ebebeb },
    { 0x1003810, 0xff363636 },
    { 0x1003820, 0xff3d3d3d },
    { 0x1003830, 0xff3a3a3a },
    { 0x1004000, 0xffffffff },
    { 0x1004001, 0xffffffff },
    { 0x1004010, 0xffbdbdbd },
    { 0x1004013, 0xff3d3d3d },
    { 0x1005005, 0xffffffff },
    { 0x1005006, 0x80000000 },
    { 0x1005700, 0xff242424 },
    { 0x1005701, 0xffbdbdbd },
    { 0x1005813, 0xb2ebebeb },
    { 0x1005815, 0xffebebeb },
    { 0x1006501, 0xffbdbdbd },
    { 0x30000000, 0xff242424 },
    { 0x30000001, 0xff242424 },
    { 0x30000100, 0xffbdbdbd },
    { 0x30000101, 0xffebebeb },
    { 0x30000200, 0xff242424 },
    { 0x30000300, 0xb2ebebeb },
    { 0x30000400, 0x1a000000 },
    { 0x30000401, 0x1a000000 },
    { 0x30000500, 0x00000000 },
    { 0x30000501, 0xffbdbdbd },
    { 0x30000502, 0x00000000 },
    { 0x30000503, 0xffbdbdbd },
    { 0x30000600, 0x14000000 },
    { 0x30000601, 0x00000000 },
    { 0x30000602, 0xb2ebebeb },
    { 0x30000603, 0xffebebeb },
    { 0x30000604, 0x00000000 },
    { 0x30000605, 0x00000000 },
    { 0x30000606, 0x00000000 },
    { 0x30000607, 0x00000000 },
    { 0x30000608, 0x00000000 },
    { 0x30000609, 0x00000000 },
    { 0x3000060a, 0xffe17460 },
    { 0x3000060b, 0xff5aabf8 },
    { 0x3000060c, 0xff242424 },
    { 0x30000800, 0xff242424 },
    { 0x30000801, 0xff242424 },
    { 0x40000000, 0xff242424 },
    { 0x40000001, 0xffbdbdbd },
    { 0x40000002, 0xff33affe },
    // Rows fixed from the palette while building, and ids that occur twice.
    { 4152, 0xffffffff },
    { 4896, 0xff9e9e9e },
    { 4475, 0xff142c1a },
    { 4478, 0xff103852 },
    { 4480, 0xff381514 },
    { 5095, 0xffebebeb },
    { 5129, 0xff242424 },
    { 5130, 0xffbdbdbd },
    { 4510, 0xff3d3d3d },
};

// Reads an element's final colour, overrides included, as a plain integer, so that a failed
// comparison prints numbers and expectations can be written as hex literals.
std::uint32_t argb (ColorScheme& scheme, int id)
{
    return scheme.getElementColor (id).getARGB();
}

// Counts scheme notifications. Tests compare the count right after a change, so they rely on
// delivery having finished before the changing call returns.
class SchemeListener : public zq::Utils::UIListener<ThemeNotificationHint>
{
public:
    void handleNotification (const zq::Utils::Notification<ThemeNotificationHint>& n) override
    {
        // Checked on each delivery, so a notification with another hint fails the test even where
        // the count would be right.
        EXPECT_EQ (n.hint, ThemeNotificationHint::schemeChanged);
        ++count;
    }

    // Running total since construction; it is not reset between steps, so later expectations
    // include the earlier notifications.
    int count = 0;
};
} // namespace

// Guards the whole default table against accidental change: no build is called here, so it also
// shows that the constructor leaves the rules ready for use. A deliberate change to a default
// colour needs the matching row in listedRows changed too, along with rows of elements that derive
// from it.
TEST (ColorScheme, EveryListedRowResolvesToItsColour)
{
    ColorScheme scheme;

    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports all the
    // rows that differ. The id is printed in hex, also for the rows written in decimal above.
    for (const auto& row : listedRows)
        EXPECT_EQ (argb (scheme, row.id), row.argb) << std::hex << "id 0x" << row.id;
}

// A build replaces formulas by the colours they evaluate to and leaves a default record with the
// same settings as the current one. Later comparisons with the defaults depend on the two starting
// equal.
TEST (ColorScheme, AfterABuildEveryRuleHoldsAFixedColourAndTheDefaultRecordEqualsTheCurrentOne)
{
    ColorScheme scheme;

    // A rule that still held a formula would be evaluated at lookup and could follow later palette
    // changes, which would break the rule that colours stay put until the next build.
    for (const auto& [id, rule] : scheme.getRuleMap())
        EXPECT_FALSE (rule.formula.has_value()) << id;

    const auto& now = scheme.getCurrentRecord().settings;
    const auto& saved = scheme.getDefaultRecord().settings;
    // The rules are compared as maps from id to colour value, the form toColorMap reduces them to,
    // and not as rule objects.
    EXPECT_EQ (ColorScheme::toColorMap (now.rules), ColorScheme::toColorMap (saved.rules));
    EXPECT_EQ (now.palette, saved.palette);
    EXPECT_EQ (now.overrides, saved.overrides);
    EXPECT_EQ (now.optionA, saved.optionA);
    EXPECT_EQ (now.optionB, saved.optionB);

    // Reads the same rows from the rule map instead of through getElementColor, so the stored
    // rules themselves must hold the colours. The at call throws if an id has no rule, where a
    // lookup would quietly give transparent black.
    for (const auto& row : listedRows)
        EXPECT_EQ (ColorScheme::toColorMap (now.rules).at (row.id), row.argb) << row.id;
}

// Palette ids are a separate lookup from element ids. Ids without a colour, such as 12345, give
// transparent black instead of failing.
TEST (ColorScheme, PaletteLookups)
{
    ColorScheme scheme;
    const IdColour rows[] = {
        { 10000, 0xff242424 },
        { 10008, 0xff33affe },
        { 10009, 0xff14285b },
        { 10184, 0xfff2a155 },
        { 10010, 0x00000000 },
        { 10016, 0x00000000 },
        { 100, 0x00000000 },
        { 101, 0x00000000 },
        { 12345, 0x00000000 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (scheme.getPaletteColor (row.id).getARGB(), row.argb) << row.id;

    // Pins the number of default entries, so adding or removing one has to be matched here.
    EXPECT_EQ (ColorScheme::getDefaultPalette().size(), 69u);
}

// Covers a negative id, ids outside the table and gaps within its ranges, such as 2011. Callers
// get alpha 0 for these and no error, so a mistyped id shows up only as something not drawn.
TEST (ColorScheme, UnknownAndNoColourIdsAreTransparentBlack)
{
    ColorScheme scheme;

    for (const auto id : { 100, 101, 99999, -1, 2011, 0x30000999 })
        EXPECT_EQ (argb (scheme, id), 0u) << id;

    // Id 100 ignores every table, overrides included.
    scheme.getSettings().overrides[100] = { juce::Colours::red, 0 };
    // The override above was written straight into the settings, past setElementColor, so this
    // tests the lookup itself: id 100 must be answered before the overrides are consulted.
    EXPECT_EQ (argb (scheme, 100), 0u);
}

// The options are inputs to the build, not to the lookup: setting one changes nothing in the rules
// already built.
TEST (ColorScheme, OptionRowsFollowTheOptionsAtTheNextBuild)
{
    // One combination of options with the colour that a single element must then have.
    struct Row
    {
        bool optionA, optionB;
        int id;
        std::uint32_t argb;
    };

    // Rows come in pairs that differ in one option. All but the last pair switch optionA with
    // optionB held on; for example 4065 goes from 0xffebebeb to 0xffbdbdbd. The last pair holds
    // optionA off and switches optionB, taking 4652 from 0xff505050 to 0xff1e1e1e.
    const Row rows[] = {
        { false, true, 4064, 0x00000000 },
        { true, true, 4064, 0xff242424 },
        { false, true, 4011, 0x00000000 },
        { true, true, 4011, 0xff242424 },
        { false, true, 4065, 0xffebebeb },
        { true, true, 4065, 0xffbdbdbd },
        { false, true, 5102, 0xffebebeb },
        { true, true, 5102, 0xffbdbdbd },
        { false, true, 5179, 0xffebebeb },
        { true, true, 5179, 0xffbdbdbd },
        { false, true, 4330, 0xffebebeb },
        { true, true, 4330, 0xffbdbdbd }, // E4018, then E4020
        { false, true, 4608, 0xffebebeb },
        { true, true, 4608, 0xffbdbdbd }, // E4022, then E4024
        { false, true, 4329, 0x00000000 },
        { true, true, 4329, 0xff242424 },
        { false, true, 4652, 0xff505050 },
        { false, false, 4652, 0xff1e1e1e },
    };

    for (const auto& row : rows)
    {
        // A fresh scheme for each row keeps the options and rules of one row out of the next.
        ColorScheme scheme;
        scheme.getSettings().optionA = row.optionA;
        scheme.getSettings().optionB = row.optionB;
        // Needed after both assignments: the constructor has already built the rules with the
        // default options, and without this call the lookup would still return those colours.
        scheme.buildDefaultRules();
        EXPECT_EQ (argb (scheme, row.id), row.argb) << row.id << " A " << row.optionA << " B " << row.optionB;
    }

    ColorScheme scheme;
    scheme.getSettings().optionA = true;
    scheme.buildDefaultRules();
    // Compares two elements instead of a literal, so 4330 has to keep matching 4020 even if the
    // colour behind both changes.
    EXPECT_EQ (argb (scheme, 4330), argb (scheme, 4020));
}

// Some rows choose between palette colours by comparing surfaces, and that choice is made while
// building. Changing a surface can therefore switch a row to a different palette entry, not just
// to a new shade of the same one.
TEST (ColorScheme, RowsFixedFromThePaletteFollowThePaletteAtTheNextBuild)
{
    ColorScheme scheme;
    EXPECT_EQ (argb (scheme, 5095), 0xffebebebu);

    // Surface 4 no longer as bright as surface 2: 5095, 5129 and 5130 take surface 2's colours.
    EXPECT_TRUE (scheme.setPaletteColor (10006, juce::Colour (0xff808080), false));
    // Makes the choice again with the new 10006. 5095 then goes from 0xffebebeb to 0xff3d3d3d,
    // 5129 from 0xff242424 to 0xff3d3d3d and 5130 from 0xffbdbdbd to 0xffebebeb.
    scheme.buildDefaultRules();
    EXPECT_EQ (argb (scheme, 5095), 0xff3d3d3du);
    EXPECT_EQ (argb (scheme, 5129), 0xff3d3d3du);
    EXPECT_EQ (argb (scheme, 5130), 0xffebebebu);
    // 4152 is computed from 10006 itself as its full contrast, so the expected value is derived
    // from the new colour by the same JUCE call instead of being written out.
    EXPECT_EQ (argb (scheme, 4152), juce::Colour (0xff808080).contrasting (1.0f).getARGB());
}

// setPaletteColor returns whether anything changed, and its last argument says whether listeners
// hear of it. A call that changes nothing returns false and stays silent even when notification is
// asked for.
TEST (ColorScheme, SettingPaletteColours)
{
    ColorScheme scheme;
    SchemeListener listener;
    scheme.addListener (&listener);

    // 0xff3d3d3d is already the colour of 10002, so this is no change and must not mark the entry
    // as modified.
    EXPECT_FALSE (scheme.setPaletteColor (10002, juce::Colour (0xff3d3d3d), true));
    EXPECT_EQ (listener.count, 0);
    EXPECT_FALSE (scheme.isPaletteColorModified (10002));

    EXPECT_TRUE (scheme.setPaletteColor (10002, juce::Colour (0xff000000), true));
    EXPECT_EQ (listener.count, 1);
    EXPECT_TRUE (scheme.isPaletteColorModified (10002));
    EXPECT_EQ (scheme.getPaletteColor (10002).getARGB(), 0xff000000u);

    // An empty colour means going back to the default. It counts as a change and returns true, but
    // the count stays at 1 because notification is off.
    EXPECT_TRUE (scheme.setPaletteColor (10002, std::nullopt, false));
    EXPECT_EQ (listener.count, 1);
    EXPECT_EQ (scheme.getPaletteColor (10002).getARGB(), 0xff3d3d3du);
    EXPECT_FALSE (scheme.isPaletteColorModified (10002));

    // An id the default palette lacks is created, and its default is transparent black.
    EXPECT_TRUE (scheme.setPaletteColor (10016, juce::Colours::red, false));
    EXPECT_TRUE (scheme.isPaletteColorModified (10016));
    EXPECT_TRUE (scheme.setPaletteColor (10016, std::nullopt, false));
    // Modified means different from the default, and for an id the default palette lacks that
    // default is transparent black, so removing the colour clears the mark here too.
    EXPECT_FALSE (scheme.isPaletteColorModified (10016));
}

// Palette edits alone don't repaint elements: 2000 stays 0xff33affe after 10008 turns red, and
// takes the red only from the rebuild. Code that edits the palette must build afterwards if
// elements are to follow.
TEST (ColorScheme, ResolvedRulesKeepTheirColoursUntilTheNextBuild)
{
    ColorScheme scheme;
    EXPECT_EQ (argb (scheme, 2000), 0xff33affeu);

    scheme.setPaletteColor (10008, juce::Colours::red, false);
    EXPECT_EQ (argb (scheme, 2000), 0xff33affeu);

    scheme.buildDefaultRules();
    EXPECT_EQ (argb (scheme, 2000), juce::Colours::red.getARGB());
}

// Follows one override through setting, repeating, rebuilding and removal. Unlike a palette edit,
// an override shows at the element's next lookup without a build.
TEST (ColorScheme, ElementOverrides)
{
    ColorScheme scheme;
    SchemeListener listener;
    scheme.addListener (&listener);

    // The rule's own colour is no override.
    EXPECT_FALSE (scheme.setElementColor (2000, juce::Colour (0xff33affe), true));
    EXPECT_FALSE (scheme.isElementColorModified (2000));

    EXPECT_TRUE (scheme.setElementColor (2029, juce::Colours::red, true));
    // Repeating the same override changes nothing, so it returns false and the count below stays
    // at 1.
    EXPECT_FALSE (scheme.setElementColor (2029, juce::Colours::red, true));
    EXPECT_EQ (listener.count, 1);
    EXPECT_TRUE (scheme.isElementColorModified (2029));
    EXPECT_EQ (argb (scheme, 2029), juce::Colours::red.getARGB());

    // A rebuild keeps it, and elements that refer to it get it.
    scheme.buildDefaultRules();
    EXPECT_TRUE (scheme.isElementColorModified (2029));
    // 2017 and 2026 are derived from 2029 during the build, so they turn red only after it. 2026
    // takes the colour at 70 percent alpha, and 0.7 x 255 is stored as 0xb2.
    EXPECT_EQ (argb (scheme, 2017), juce::Colours::red.getARGB());
    // The explicit uint8 picks the overload of withAlpha that takes a byte; the other one takes a
    // float from 0 to 1.
    EXPECT_EQ (argb (scheme, 2026), juce::Colours::red.withAlpha (juce::uint8 { 0xb2 }).getARGB());

    // Removed, the element shows its rule, which the rebuild fixed to the override's colour,
    // until the following rebuild.
    EXPECT_TRUE (scheme.setElementColor (2029, std::nullopt, true));
    EXPECT_FALSE (scheme.setElementColor (2029, std::nullopt, true));
    // One notification for setting and one for removing. The rebuild in between and the repeated
    // calls added none.
    EXPECT_EQ (listener.count, 2);
    EXPECT_EQ (argb (scheme, 2029), juce::Colours::red.getARGB());
    scheme.buildDefaultRules();
    EXPECT_EQ (argb (scheme, 2029), 0xffebebebu);
}

// Overrides outlive a rebuild only while they still mean something. Each block uses its own scheme
// and covers one reason to drop or keep an entry.
TEST (ColorScheme, ARebuildReconcilesTheOverrides)
{
    {
        // Equal to its element's colour after the rebuild: gone.
        ColorScheme scheme;
        // The override has to be set while 2001 is still 0xff242424. With the palette changed and
        // built first, black would already be the element's own colour and no override would be
        // stored.
        scheme.setElementColor (2001, juce::Colours::black, false);
        scheme.setPaletteColor (10000, juce::Colours::black, false);
        scheme.buildDefaultRules();
        EXPECT_FALSE (scheme.isElementColorModified (2001));
        EXPECT_EQ (argb (scheme, 2001), 0xff000000u);
    }
    {
        // An id without a row: gone.
        ColorScheme scheme;
        // An id without a row is accepted at this point; it is the next build that removes it.
        EXPECT_TRUE (scheme.setElementColor (123456, juce::Colours::red, false));
        scheme.buildDefaultRules();
        EXPECT_FALSE (scheme.isElementColorModified (123456));
    }
    // The same steps run with the option off and on, so that the option alone decides the outcome.
    for (const auto optionA : { false, true })
    {
        // A background whose default depends on optionA (item flags 0x11) stays only while the option is on.
        ColorScheme scheme;
        scheme.getSettings().optionA = optionA;
        // Brings the default of 4011 in line with the option before the override is set:
        // transparent black when off, 0xff242424 when on.
        scheme.buildDefaultRules();
        EXPECT_TRUE (scheme.setElementColor (4011, juce::Colours::red, false));
        // The override is stored with its flags even while the option is off, which gives the next
        // build what it needs to decide whether to keep it.
        EXPECT_EQ (scheme.getSettings().overrides.at (4011).flags, 0x11u);
        scheme.buildDefaultRules();
        EXPECT_EQ (scheme.isElementColorModified (4011), optionA);
        EXPECT_EQ (argb (scheme, 4011), optionA ? juce::Colours::red.getARGB() : 0u);
        // The rule map has to agree with the lookup: a kept override is written into the rule by
        // the build, and a dropped one leaves the default.
        EXPECT_EQ (ColorScheme::toColorMap (scheme.getRuleMap()).at (4011), optionA ? juce::Colours::red.getARGB() : 0u);
    }
    {
        // Elements of no theme item carry no flags.
        ColorScheme scheme;
        scheme.setElementColor (2000, juce::Colours::red, false);
        EXPECT_EQ (scheme.getSettings().overrides.at (2000).flags, 0u);
    }
}

// A reset drops palette edits and overrides but treats the options as the user's choice, and
// builds with them.
TEST (ColorScheme, ResetRestoresTheDefaultsAndKeepsTheOptions)
{
    ColorScheme scheme;
    scheme.getSettings().optionA = true;
    scheme.setPaletteColor (10008, juce::Colours::red, false);
    scheme.setElementColor (2029, juce::Colours::red, false);

    scheme.resetToDefaults();

    EXPECT_TRUE (scheme.getSettings().optionA);
    EXPECT_EQ (scheme.getPaletteColor (10008).getARGB(), 0xff33affeu);
    EXPECT_FALSE (scheme.isElementColorModified (2029));
    // No build is called in this test after optionA is set, so the option-on colour of 4064 shows
    // that the reset has rebuilt the rules itself. With the option off it would be transparent
    // black.
    EXPECT_EQ (argb (scheme, 4064), 0xff242424u);
    // The default record is taken with the kept option as well; otherwise comparing current
    // settings with the defaults would report a difference right after a reset.
    EXPECT_TRUE (scheme.getDefaultRecord().settings.optionA);
}

// The settings send notifications of their own, and the scheme passes them on to its listeners
// under its own hint. A listener on the scheme therefore doesn't need to register with the
// settings.
TEST (ColorScheme, SettingsNotificationsBecomeSchemeNotifications)
{
    ColorScheme scheme;
    SchemeListener listener;
    scheme.addListener (&listener);

    scheme.getSettings().notifyWithPriority (ColorScheme::SettingsNotificationHint::settingsChanged);
    EXPECT_EQ (listener.count, 1);
}

// Two rules that refer to each other must give transparent black instead of recursing without end.
TEST (ColorScheme, RulesThatReachThemselvesEnd)
{
    ColorScheme scheme;
    // This is the live rule map, not a copy, so formulas put in here are seen by the next lookup.
    // No build is run, which leaves them as formulas to be evaluated at that moment.
    auto& rules = scheme.getRuleMap();
    rules[900001] = { zq::View::Presentation::Themes::ColorFormula { elementRef (900002), {} }, 0 };
    rules[900002] = { zq::View::Presentation::Themes::ColorFormula { elementRef (900001), {} }, 0 };

    EXPECT_EQ (argb (scheme, 900001), 0u);
    // The loop is entered from its other end too, since the guard must not depend on which rule is
    // asked for first.
    EXPECT_EQ (argb (scheme, 900002), 0u);
}

// These overloads look a colour up and then apply an operation to it, taking the operation number,
// an optional reference to a second colour and an amount, in that order.
TEST (ColorScheme, LookupsWithAnOperation)
{
    ColorScheme scheme;
    using zq::View::Presentation::Themes::paletteRef;

    // Operation 1 sets the alpha: 0.7 x 255 is just under 178.5 and becomes 178, or 0xb2, while
    // the RGB part is kept.
    EXPECT_EQ (scheme.getPaletteColor (10003, 1, std::nullopt, 0.7f).getARGB(), 0xb2ebebebu);
    EXPECT_EQ (scheme.getElementColor (4076, 9, paletteRef (10001), 0.2f).getARGB(), 0xff424242u);
    // Operation 1 with amount 1 would make transparent black opaque, 0xff000000. The zero here
    // shows that id 100 skips the operation altogether.
    EXPECT_EQ (scheme.getElementColor (100, 1, std::nullopt, 1.0f).getARGB(), 0u);
}

// Fixes the exact result of the numbered operations, including amounts out of range, a missing
// reference colour and operation numbers that don't exist.
TEST (ColorOperations, EdgeCases)
{
    // One call of applyColorOp with its expected result.
    struct Row
    {
        std::uint32_t colour;
        int op;
        // Empty means that no reference colour is passed, which some operations treat differently
        // from having one.
        std::optional<std::uint32_t> other;
        float amount;
        std::uint32_t expected;
    };

    // Operation 1 replaces the alpha and 2 multiplies it, both limited to 0 to 255: 0x80 times 4
    // ends at 0xff. Operation 9 mixes toward the reference: from 0x24 (36) to 0xbd (189) by 0.2
    // gives 66.6, cut to 66 or 0x42. Without a reference, 9 returns its input, as do the unknown
    // numbers 0, 14 and -3. Operations 12 and 13 appear here only with amount 0, which must leave
    // the colour as it is.
    const Row rows[] = {
        { 0xffebebeb, 1, {}, 0.7f, 0xb2ebebeb },
        { 0xffffffff, 1, {}, 0.1f, 0x1affffff },
        { 0xff000000, 1, {}, 0.08f, 0x14000000 },
        { 0xff123456, 1, {}, -1.0f, 0x00123456 },
        { 0x00123456, 1, {}, 2.0f, 0xff123456 },
        { 0xff123456, 2, {}, 0.75f, 0xbf123456 },
        { 0x80123456, 2, {}, 4.0f, 0xff123456 },
        { 0xff3d3d3d, 6, {}, 0.05f, 0xff3a3a3a },
        { 0xff33affe, 7, {}, 0.25f, 0xff5bbffe },
        { 0xff3d3d3d, 3, {}, 0.5f, 0xff9e9e9e },
        { 0xffebebeb, 3, {}, 1.0f, 0xff000000 },
        { 0xff242424, 3, {}, 1.0f, 0xffffffff },
        { 0xff3d3d3d, 4, {}, 1.0f, 0xffffffff },
        // Toward black without a reference: the rule's alternative target (white) is the one
        // whose result lies farther from the colour, and it wins.
        { 0xff3d3d3d, 5, {}, 1.0f, 0xffffffff },
        { 0xff3d3d3d, 5, 0xffffffff, 1.0f, 0xff000000 },
        { 0xff3d3d3d, 10, {}, 0.5f, 0xff545454 },
        { 0xff3d3d3d, 11, {}, 0.1f, 0xff565656 },
        { 0xffebebeb, 11, {}, 0.1f, 0xfffdfdfd },
        { 0xff242424, 9, 0xffbdbdbd, 0.2f, 0xff424242 },
        { 0xff242424, 9, 0xffbdbdbd, 0.0f, 0xff242424 },
        { 0xff242424, 9, 0xffbdbdbd, 1.0f, 0xffbdbdbd },
        { 0xff242424, 9, {}, 0.5f, 0xff242424 },
        { 0xff242424, 0, {}, 0.5f, 0xff242424 },
        { 0xff242424, 14, {}, 0.5f, 0xff242424 },
        { 0xff242424, -3, {}, 0.5f, 0xff242424 },
        { 0xff242424, 12, {}, 0.0f, 0xff242424 },
        { 0xff242424, 13, {}, 0.0f, 0xff242424 },
    };

    for (const auto& row : rows)
    {
        // Stays empty unless the row names a colour. Converting a missing value to a default
        // Colour would pass transparent black as a real reference.
        std::optional<juce::Colour> other;

        if (row.other.has_value())
            other = juce::Colour (*row.other);

        EXPECT_EQ (applyColorOp (juce::Colour (row.colour), row.op, other, row.amount).getARGB(), row.expected)
            << std::hex << row.colour << " op " << std::dec << row.op << " x " << row.amount;
    }

    // op 8 keeps hue, saturation and alpha and sets the brightness.
    const auto bright = applyColorOp (juce::Colour (0x8033affe), 8, std::nullopt, 0.5f);
    EXPECT_EQ (bright.getAlpha(), 0x80);
    // The result is stored in 8-bit channels, so brightness and hue read back from it are slightly
    // rounded and are compared within 0.01.
    EXPECT_NEAR (bright.getBrightness(), 0.5f, 0.01f);
    EXPECT_NEAR (bright.getHue(), juce::Colour (0x8033affe).getHue(), 0.01f);
}

// Operations 12 and 13 are checked by property instead of by exact value: the colour must move and
// the alpha must not.
TEST (ColorOperations, ContrastByLightnessChangesTheColourAndKeepsItsAlpha)
{
    // Dark, mid, saturated and light inputs, plus a half-transparent one, without which a result
    // forced to full alpha would pass unnoticed.
    for (const auto argb : { 0xff242424u, 0xff3d3d3du, 0xff33affeu, 0xffebebebu, 0x80808080u })
    {
        const auto c = juce::Colour (argb);
        const auto darker = applyColorOp (c, 12, std::nullopt, 0.5f);
        const auto lighter = applyColorOp (c, 13, std::nullopt, 0.5f);

        EXPECT_EQ (darker.getAlpha(), c.getAlpha());
        EXPECT_EQ (lighter.getAlpha(), c.getAlpha());
        // Colour comparison includes alpha, and alpha was just shown to be equal, so a difference
        // here must lie in the red, green or blue channel.
        EXPECT_NE (darker, c) << std::hex << argb;
        EXPECT_NE (lighter, c) << std::hex << argb;
    }
}
