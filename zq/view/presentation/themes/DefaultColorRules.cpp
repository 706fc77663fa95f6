/*
 * Builds the colour scheme's rule map from a literal table and then applies the user's overrides
 * to it. Small helpers turn table entries into rules that hold either a finished colour or a
 * formula, meaning a palette or element reference plus a list of operations. The table becomes a
 * map with one rule per id, a first pass resolves the rules to colours, and a second pass drops
 * pointless overrides and writes the rest over the defaults. The palette, the two options and the
 * overrides are read from the scheme as it stands, so they must be in place before the build runs.
 */
#include "ColorOperations.h"
#include "ColorScheme.h"

#include <utility>
#include <vector>

// The library's default element colours: rules that derive every element colour from the palette.
// Rows are kept in table order; when an id occurs twice the earlier row is the one that counts.

namespace zq::View::Presentation::Themes
{
namespace
{
using Row = std::pair<int, ColorRule>;

// An operation with only a strength. The false tells readers of the struct that the empty
// reference beside it is a filler and not a second colour to use.
ColorOp op (int number, float amount) { return ColorOp { number, {}, false, amount }; }
// An operation that also takes a second colour, marked by the true. The reference may be to the
// palette or to an element: row 4080 passes paletteRef (10001), row 5171 passes elementRef (4018).
ColorOp op (int number, ColorRef other, float amount) { return ColorOp { number, other, true, amount }; }

// A rule without a formula: the ARGB value is the colour itself and carries no link to the
// palette. The top byte is alpha, so fixed (0x00000000) is fully transparent, while 0x80000000 is
// black at about half opacity.
ColorRule fixed (std::uint32_t argb) { return ColorRule { std::nullopt, argb }; }
// Lets rows pass a computed juce::Colour. getARGB keeps the alpha, so the colour is stored just as
// it was calculated.
ColorRule fixed (juce::Colour colour) { return fixed (colour.getARGB()); }
// A rule that starts from a palette colour. The trailing 0 only fills the colour field until the
// resolving loop in buildDefaultRules has run, so the field must not be read before that. Without
// ops the formula is the bare reference.
ColorRule palette (int id, std::vector<ColorOp> ops = {}) { return ColorRule { ColorFormula { paletteRef (id), std::move (ops) }, 0 }; }
// Like palette, but starts from another element, so rows can form chains. Row 2047 refers to 5171,
// which starts from 4037, which starts from 4017, which starts from palette colour 10002; an edit
// to row 4017 therefore reaches the other three. Element and palette ids are separate number
// spaces: row 101 is an element that takes palette colour 101. A new row must not lead back to
// itself through such references.
ColorRule element (int id, std::vector<ColorOp> ops = {}) { return ColorRule { ColorFormula { elementRef (id), std::move (ops) }, 0 }; }

// True only when all the wanted bits are set, not just one of them. For wanted 0x11, flags 0x13
// pass, but 0x01 and 0x10 do not.
bool hasFlags (std::uint64_t flags, std::uint64_t wanted) { return (flags & wanted) == wanted; }
} // namespace

// Replaces settings.rules as a whole, so colours written there by an earlier run are lost and the
// defaults are worked out again. It also edits settings.overrides: entries erased at the end are
// gone from the settings, and a later run with other options does not bring them back.
void ColorScheme::buildDefaultRules()
{
    // Has to be a reference: both the new rules and the pruned overrides are written back through
    // it.
    auto& settings = current.settings;
    // Used twice, to choose between rows in the table and to decide which overrides survive. Both
    // uses must see the same value.
    const auto optionA = settings.optionA;
    const auto optionB = settings.optionB;
    // Reads a palette colour at once, for rows that need a calculation on the colour itself. Such
    // rows end up as fixed rules, so they hold the palette as it was during this build, whereas
    // palette (id) rows keep the reference.
    const auto paletteColour = [this] (int id) { return getPaletteColor (id); };
    // Scales the brightness of rows 4475, 4478 and 4480. The value runs from 0 to 1, so row 4475
    // gets a brightness between 0.15 and 0.3; at 0.2 the three rows get 0.18, 0.33 and 0.23. Hue,
    // saturation and alpha stay those of the palette colour.
    const auto backgroundBrightness = paletteColour (10000).getPerceivedBrightness();
    // An exact comparison, so colours that are merely close count as different. When it holds,
    // rows 5095, 5129 and 5130 take palette colours 10003, 10004 and 10005; otherwise they take
    // 10002, 10002 and 10003.
    const auto surfacesAlike = paletteColour (10006).getPerceivedBrightness() == paletteColour (10002).getPerceivedBrightness();
    // Feeds rows 2036, 2038 and 2039 only. Rows 2034, 2035 and 2082 spell out the same value as
    // literals, so a new accent has to be entered there too.
    const auto accent = juce::Colour (0xff5aabf8);

    // Order matters only for ids that occur twice: 4510 takes palette colour 10006 because that
    // row precedes the one with 10002, and a row added below an existing one with its id has no
    // effect. The option rows pick their rule here, once per build. Row 4330, for instance, leads
    // through element 4020 to palette colour 10005 with optionA on, and through element 4018 to
    // palette colour 10003 with it off.
    std::vector<Row> rows {
        // Framework scheme slots, application elements, shared catalogue elements, framework
        // widget ids and in-house widget ids.
        { 0, palette (10000) },
        { 1, palette (10002) },
        { 2, palette (10000) },
        { 3, palette (10011) },
        { 4, palette (10001) },
        { 5, palette (10003) },
        { 6, palette (10002) },
        { 7, fixed (0xff747474) },
        { 8, palette (10001) },
        { 101, palette (101) },
        { 2000, palette (10008) },
        { 2001, palette (10000) },
        { 2002, palette (10001) },
        { 2003, palette (10002) },
        { 2004, palette (10003) },
        { 2005, palette (10004) },
        { 2006, palette (10005) },
        { 2007, palette (10006) },
        { 2008, palette (10007) },
        { 2009, palette (10008) },
        { 2010, palette (10009) },
        { 2013, palette (10000) },
        { 2014, palette (10001) },
        { 2015, palette (10000) },
        { 2017, element (2029) },
        { 2018, palette (10001) },
        { 2019, palette (10008) },
        { 2020, fixed (0xffffffff) },
        { 2021, palette (10003) },
        { 2022, palette (10008) },
        { 2023, palette (10002) },
        { 2024, palette (10033) },
        { 2026, element (2029, { op (1, 0.7f) }) },
        { 2028, fixed (0xff2d7fd0) },
        { 2029, fixed (0xffebebeb) },
        { 2030, element (3) },
        { 2031, element (3) },
        { 2032, fixed (0xff747474) },
        { 2033, fixed (0xffe17460) },
        { 2034, fixed (0xff5aabf8) },
        { 2035, fixed (0xff5aabf8) },
        { 2046, element (4037) },
        { 2047, element (5171) },
        { 2053, palette (10003) },
        { 2054, palette (10001) },
        { 2055, palette (10033) },
        { 2056, palette (10110) },
        { 2057, palette (10006) },
        { 2058, palette (10006) },
        { 2059, palette (10007) },
        { 2060, palette (10007) },
        { 2061, palette (10001) },
        { 2062, element (4193) },
        { 2063, element (4197) },
        { 2064, palette (10016) },
        { 2065, palette (10002, { op (6, 0.05f) }) },
        { 2066, palette (10003, { op (1, 0.2f) }) },
        { 2067, palette (10003) },
        { 2068, palette (10003, { op (1, 0.5f) }) },
        { 2069, palette (10003, { op (1, 0.2f) }) },
        { 2070, palette (10003, { op (1, 0.7f) }) },
        { 2071, palette (101) },
        { 2072, palette (10002, { op (3, 0.5f) }) },
        { 2073, palette (10003) },
        { 2074, palette (10003, { op (1, 0.7f) }) },
        { 2075, palette (10008) },
        { 2076, palette (10003, { op (1, 0.5f) }) },
        { 2077, palette (10003, { op (1, 0.1f) }) },
        { 2078, palette (10003, { op (1, 0.7f) }) },
        { 2079, palette (10003) },
        { 2080, palette (10003, { op (1, 0.5f) }) },
        { 2082, fixed (0xff5aabf8) },
        { 2083, element (2082) },
        { 2084, fixed (0xffbdbdbd) },
        { 2085, fixed (0xff949494) },
        { 2086, palette (10000) },
        { 2087, palette (10006) },
        { 2088, palette (10031) },
        { 2089, palette (10032) },
        { 2090, palette (10003) },
        { 2091, element (2084) },
        { 2092, element (2085) },
        { 2093, palette (10030) },
        { 2094, element (2082) },
        { 2095, palette (10036) },
        { 2096, palette (10037) },
        { 2097, element (2090) },
        { 2098, palette (10034) },
        { 4006, palette (10003) },
        { 4017, palette (10002, { op (6, 0.325f) }) },
        { 4018, palette (10003) },
        { 4037, element (4017, { op (6, 0.3f) }) },
        { 4060, palette (101) },
        { 4061, element (4111) },
        { 4062, palette (10008) },
        { 4063, palette (10009) },
        { 4066, palette (10008) },
        { 4067, palette (10009) },
        { 4068, palette (10002) },
        { 4069, palette (10003) },
        { 4070, palette (10008) },
        { 4071, palette (10009) },
        { 4072, palette (10000) },
        { 4073, palette (10001) },
        { 4074, palette (10009) },
        { 4075, palette (10008) },
        { 4076, palette (10000) },
        { 4077, palette (10000) },
        { 4078, element (4076) },
        { 4079, palette (10001) },
        { 4080, element (4076, { op (9, paletteRef (10001), 0.2f) }) },
        { 4081, palette (10001) },
        { 4094, palette (10001) },
        { 4095, palette (10000) },
        { 4109, palette (10003) },
        { 4110, palette (10006) },
        { 4111, palette (10007) },
        { 4193, palette (10036) },
        { 4197, palette (10037) },
        { 4343, palette (101) },
        { 4344, palette (10002) },
        { 4345, palette (10003) },
        { 4346, fixed (0xff4f4f4f) },
        { 4347, palette (10003) },
        { 4348, palette (10003) },
        { 4349, palette (10003) },
        { 5145, palette (10012) },
        { 5146, palette (10002) },
        { 5147, palette (100) },
        { 5148, palette (100) },
        { 5149, palette (10008) },
        { 5150, element (2029) },
        { 5151, palette (100) },
        { 5152, element (5146) },
        { 5153, palette (10003) },
        { 5154, palette (100) },
        { 5155, element (2029) },
        { 5156, element (2029, { op (3, 1.0f) }) },
        { 5157, palette (101) },
        { 5158, element (5146) },
        { 5159, element (5147) },
        { 5160, palette (101) },
        { 5161, palette (101) },
        { 5162, palette (10003) },
        { 5163, palette (101) },
        { 5164, palette (10000) },
        { 5165, element (5164, { op (3, 1.0f) }) },
        { 5166, palette (101) },
        { 5167, palette (10006) },
        { 5168, palette (10007) },
        { 5171, element (4037, { op (9, elementRef (4018), 0.15f) }) },
        { 0x1000102, element (4) },
        { 0x1000103, element (6) },
        { 0x1000200, palette (10002) },
        { 0x1000201, element (4) },
        { 0x1000202, element (2028) },
        { 0x1000203, element (4) },
        { 0x1000204, element (4) },
        { 0x1000205, palette (10002) },
        { 0x1000206, element (1) },
        { 0x1000207, fixed (0x00000000) },
        { 0x1000280, fixed (0x00000000) },
        { 0x1000281, element (4) },
        { 0x1000282, fixed (0x00000000) },
        { 0x1000283, element (7) },
        { 0x1000284, element (6) },
        { 0x1000285, fixed (0x00000000) },
        { 0x1000400, element (2023) },
        { 0x1000440, element (2036) },
        { 0x1000441, element (2035) },
        { 0x1000500, element (2015) },
        { 0x1000540, element (2032) },
        { 0x1000541, element (4) },
        { 0x1000542, element (6) },
        { 0x1000601, element (2002) },
        { 0x1000700, element (2001) },
        { 0x1000800, element (2002) },
        { 0x1000900, element (2004, { op (1, 0.2f) }) },
        { 0x1000a00, palette (10003) },
        { 0x1000af0, fixed (0xffffffff) },
        { 0x1000af1, fixed (0xff000000) },
        { 0x1000b00, palette (10002) },
        { 0x1000c00, palette (10012) },
        { 0x1000e00, palette (10003) },
        { 0x1001b00, fixed (0xffffffff) },
        { 0x1001c00, fixed (0xff000000) },
        { 0x1002800, element (2) },
        { 0x1002810, element (2030) },
        { 0x1002820, element (4) },
        { 0x1003200, element (2013) },
        { 0x1003220, fixed (0x00000000) },
        { 0x1003800, element (2026) },
        { 0x1003810, element (1, { op (6, 0.12f) }) },
        { 0x1003820, element (3) },
        { 0x1003830, element (1, { op (6, 0.05f) }) },
        { 0x1004000, fixed (0xffffffff) },
        { 0x1004001, fixed (0xffffffff) },
        { 0x1004010, element (4) },
        { 0x1004013, element (6) },
        { 0x1005005, fixed (0xffffffff) },
        { 0x1005006, fixed (0x80000000) },
        { 0x1005700, element (2015) },
        { 0x1005701, element (2014) },
        { 0x1005813, element (2026) },
        { 0x1005815, element (2029) },
        { 0x1006501, element (4) },
        { 0x30000000, element (2015) },
        { 0x30000001, element (2015) },
        { 0x30000100, element (2014) },
        { 0x30000101, palette (10003) },
        { 0x30000200, element (2015) },
        { 0x30000300, element (2026) },
        { 0x30000400, palette (10017, { op (1, 0.1f) }) },
        { 0x30000401, palette (10017, { op (1, 0.1f) }) },
        { 0x30000500, fixed (0x00000000) },
        { 0x30000501, element (2014) },
        { 0x30000502, fixed (0x00000000) },
        { 0x30000503, element (4) },
        { 0x30000600, palette (10017, { op (1, 0.08f) }) },
        { 0x30000601, fixed (0x00000000) },
        { 0x30000602, element (2026) },
        { 0x30000603, element (2029) },
        { 0x30000604, palette (100) },
        { 0x30000605, palette (100) },
        { 0x30000606, palette (100) },
        { 0x30000607, palette (100) },
        { 0x30000608, fixed (0x00000000) },
        { 0x30000609, fixed (0x00000000) },
        { 0x3000060a, element (2033) },
        { 0x3000060b, element (2034) },
        { 0x3000060c, element (0) },
        { 0x30000800, element (2013) },
        { 0x30000801, element (0) },
        { 0x40000000, element (2015) },
        { 0x40000001, element (4) },
        { 0x40000002, element (2000) },

        // Fixed colours made from constants.
        { 2025, fixed (applyColorOp (juce::Colours::white, 1, std::nullopt, 0.1f)) },
        { 2036, fixed (applyColorOp (accent, 1, std::nullopt, 0.2f)) },
        { 2038, fixed (applyColorOp (accent, 1, std::nullopt, 0.5f)) },
        { 2039, fixed (applyColorOp (accent, 1, std::nullopt, 0.5f)) },

        // Catalogue elements that the option rows below reach.
        { 4019, palette (10004) },
        { 4020, palette (10005) },
        { 4021, palette (10002) },
        { 4022, palette (10003) },
        { 4023, palette (10004) },
        { 4024, palette (10005) },

        // Rows that depend on the options.
        { 4011, optionA ? palette (10004) : palette (101) },
        { 5097, optionA ? palette (10004) : palette (101) },
        { 5101, optionA ? palette (10004) : palette (101) },
        { 5105, optionA ? palette (10004) : palette (101) },
        { 5113, optionA ? palette (10004) : palette (101) },
        { 5117, optionA ? palette (10004) : palette (101) },
        { 5178, optionA ? palette (10004) : palette (101) },
        { 5182, optionA ? palette (10004) : palette (101) },
        { 4064, optionA ? palette (10004) : palette (100) },
        { 4012, optionA ? palette (10005) : element (4006) },
        { 4065, optionA ? palette (10005) : element (4006) },
        { 5102, optionA ? palette (10005) : palette (10003) },
        { 5106, optionA ? palette (10005) : palette (10003) },
        { 5114, optionA ? palette (10005) : palette (10003) },
        { 5118, optionA ? palette (10005) : palette (10003) },
        { 5179, optionA ? palette (10005) : palette (10007) },
        { 5183, optionA ? palette (10005) : palette (10007) },
        { 4329, optionA ? element (4019) : palette (101) },
        { 4330, optionA ? element (4020) : element (4018) },
        { 4607, optionA ? element (4023) : palette (101) },
        { 4608, optionA ? element (4024) : element (4022) },
        { 4652, optionB ? palette (10031) : palette (10033) },

        // Rows fixed from the palette while the table is built.
        { 4152, fixed (paletteColour (10006).contrasting (1.0f)) },
        { 4896, fixed (paletteColour (10002).contrasting (0.5f)) },
        { 4475, fixed (paletteColour (10036).withBrightness (backgroundBrightness * 0.15f + 0.15f)) },
        { 4478, fixed (paletteColour (10008).withBrightness (backgroundBrightness * 0.15f + 0.3f)) },
        { 4480, fixed (paletteColour (10037).withBrightness (backgroundBrightness * 0.15f + 0.2f)) },
        { 5095, fixed (surfacesAlike ? paletteColour (10003) : paletteColour (10002)) },
        { 5129, fixed (surfacesAlike ? paletteColour (10004) : paletteColour (10002)) },
        { 5130, fixed (surfacesAlike ? paletteColour (10005) : paletteColour (10003)) },

        // Later rows of ids that occur twice: the earlier row is the one that counts.
        { 4510, palette (10006) },
        { 4510, palette (10002) },
        { 0x1000540, element (4967) },
        { 0x1000541, palette (10007) },
        { 0x1000542, palette (10007) },
        { 0x30000300, palette (10161) },
        { 0x30000500, element (2015) },
        { 0x30000502, element (0) },
        { 0x30000503, element (2026) },
        { 0x1000283, element (7) },
        { 0x1000284, element (6) },
        { 0x1000285, fixed (0x00000000) },
        { 0x1002800, element (2) },
        { 0x1002810, element (2030) },
        { 0x1002820, element (4) },
        { 0x1003820, element (3) },
    };

    // The map keeps the first row of an id (insertion leaves an existing key alone).
    settings.rules = RuleMap (rows.begin(), rows.end());

    // Resolved in id order; element references go through getElementColor, so an override of a
    // referenced element is what the referring element gets.
    for (auto& [id, rule] : settings.rules)
        resolveRule (rule, *this);

    // Must come after the resolving loop, because overrides are compared with resolved default
    // colours. The loop header has no increment, since the body either erases an entry or steps
    // past it. With no overrides the resolved defaults stand.
    for (auto it = settings.overrides.begin(); it != settings.overrides.end();)
    {
        // Looks up the default for the overridden id. The map may have no such id, which the
        // condition below tests before it reads the rule.
        const auto rule = settings.rules.find (it->first);

        // An override is dropped in three cases: optionA is off and its flags hold both bits of
        // 0x11 (background and optionA-dependent in the list in ThemeItem.h); no rule has its id;
        // or it equals the default. For example, an override of element 2032 with 0xff747474
        // matches the fixed default and goes. The missing-rule test must stay ahead of the colour
        // test, which reads through the iterator.
        if ((! optionA && hasFlags (it->second.flags, 0x11))
            || rule == settings.rules.end()
            || juce::Colour (rule->second.colour) == it->second.colour)
        {
            // Erasing invalidates the current iterator, so the loop goes on from the one that
            // erase returns, which already points at the next entry.
            it = settings.overrides.erase (it);
            continue;
        }

        // The override takes the place of the whole rule, formula included, so from here on the
        // map holds the user's colour for this id and no longer its default.
        rule->second = fixed (it->second.colour);
        ++it;
    }
}
} // namespace zq::View::Presentation::Themes
