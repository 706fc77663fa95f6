/*
 * Stores the palette, rules and overrides of the current scheme and answers colour lookups from
 * them. An element lookup takes the override if there is one, else the rule, whose formula is
 * resolved on first use by looking up further palette or element colours, so lookups can recurse
 * through several rules. Resolving overwrites the rule with its result, which is why lookups are
 * not const. Setters report whether something changed and, if asked, broadcast a scheme change;
 * changes announced by the settings themselves are passed on through the same broadcast.
 */
#include "ColorScheme.h"

#include "ColorOperations.h"
#include "ThemeTree.h"

namespace zq::View::Presentation::Themes
{
//==============================================================================
ColorScheme::Settings::Settings (const Settings& other) :
    Broadcaster(),
    optionA (other.optionA),
    optionB (other.optionB),
    palette (other.palette),
    rules (other.rules),
    overrides (other.overrides)
{
}

// Leaves the Broadcaster base unassigned. Assigning a whole SchemeRecord goes through here, so
// taking the defaults snapshot does not disturb the listener registered on the current settings.
ColorScheme::Settings& ColorScheme::Settings::operator= (const Settings& other)
{
    if (this != &other)
    {
        optionA = other.optionA;
        optionB = other.optionB;
        palette = other.palette;
        rules = other.rules;
        overrides = other.overrides;
    }

    return *this;
}

//==============================================================================
ColorScheme::SettingsListener::SettingsListener (ColorScheme& schemeToUse) :
    scheme (schemeToUse)
{
    // Needs scheme.current to be constructed already. This holds because settingsListener is
    // declared after current in ColorScheme; the same order destroys the listener first, so the
    // destructor can still detach from live settings.
    scheme.current.settings.addListener (this);
}

ColorScheme::SettingsListener::~SettingsListener()
{
    scheme.current.settings.detachListener (this);
}

void ColorScheme::SettingsListener::handleNotification (const zq::Utils::Notification<SettingsNotificationHint>&)
{
    scheme.sendChange();
}

//==============================================================================
ColorScheme& ColorScheme::getInstance()
{
    static ColorScheme instance;
    return instance;
}

const ColorScheme::Palette& ColorScheme::getDefaultPalette()
{
    // Built once, on the first call, and then shared by reference. The ids have gaps: 10010, for
    // example, has no entry, and looking it up yields transparent black.
    static const Palette palette = [] {
        const std::pair<int, std::uint32_t> entries[] = {
            { 10000, 0xff242424 },
            { 10001, 0xffbdbdbd },
            { 10002, 0xff3d3d3d },
            { 10003, 0xffebebeb },
            { 10004, 0xff242424 },
            { 10005, 0xffbdbdbd },
            { 10006, 0xff3d3d3d },
            { 10007, 0xffebebeb },
            { 10008, 0xff33affe },
            { 10009, 0xff14285b },
            { 10011, 0xff3d3d3d },
            { 10012, 0xff4f4f4f },
            { 10013, 0xff121212 },
            { 10014, 0xff1e1e1e },
            { 10015, 0xff3d3d3d },
            { 10030, 0xff727272 },
            { 10031, 0xff505050 },
            { 10032, 0xff353535 },
            { 10033, 0xff1e1e1e },
            { 10034, 0xff000000 },
            { 10035, 0xff5aabf8 },
            { 10036, 0xff59c071 },
            { 10037, 0xffea5655 },
            { 10038, 0xffffd618 },
            { 10039, 0xffea73ea },
            { 10053, 0xfffbfaf2 },
            { 10076, 0xff222222 },
            { 10082, 0xffa6a6a6 },
            { 10083, 0xff878787 },
            { 10085, 0xffb4b4b4 },
            { 10089, 0xffcbcbcb },
            { 10092, 0xff560d32 },
            { 10101, 0xff2b2b2b },
            { 10103, 0xff555555 },
            { 10107, 0xff2f2f2f },
            { 10108, 0xff606060 },
            { 10109, 0xffff6633 },
            { 10110, 0xffe6bd7d },
            { 10111, 0xff7c7c7c },
            { 10114, 0xff4a2525 },
            { 10115, 0xffffff77 },
            { 10120, 0xff4a4a4a },
            { 10121, 0xffeeeeee },
            { 10122, 0xff0a0a0f },
            { 10124, 0xff2c455c },
            { 10125, 0xff818181 },
            { 10126, 0xff64dcdc },
            { 10127, 0xffeadada },
            { 10128, 0xffffff20 },
            { 10130, 0xff4e5158 },
            { 10132, 0xffbdbdbd },
            { 10139, 0xff00ffff },
            { 10145, 0xffff4020 },
            { 10149, 0xff6088a5 },
            { 10159, 0xff6c6c6c },
            { 10161, 0xffd9d9d9 },
            { 10162, 0xffb4e4a9 },
            { 10163, 0xffcfb98a },
            { 10165, 0xff282524 },
            { 10166, 0xffa0a0a0 },
            { 10174, 0xff63f07b },
            { 10175, 0xffffb066 },
            { 10176, 0xff38393b },
            { 10178, 0xff333230 },
            { 10179, 0xfffe585c },
            { 10180, 0xff0078d7 },
            { 10182, 0xff262829 },
            { 10183, 0xff798084 },
            { 10184, 0xfff2a155 },
        };

        Palette result;

        for (const auto& [id, argb] : entries)
            result.emplace (id, juce::Colour (argb));

        return result;
    }();

    return palette;
}

ColorScheme::ColorScheme()
{
    resetToDefaults();
}

ColorScheme::~ColorScheme() = default;

// The order matters: buildDefaultRules reconciles the overrides with the new rules, so the palette
// and overrides are reset before it, and the snapshot comes last to include the rebuilt rules.
// optionA and optionB are not touched, so the snapshot carries their present values.
void ColorScheme::resetToDefaults()
{
    current.name.clear();
    current.settings.palette = getDefaultPalette();
    current.settings.overrides.clear();
    buildDefaultRules();
    defaults = current;
}

//==============================================================================
juce::Colour ColorScheme::getPaletteColor (int id, int op, std::optional<ColorRef> other, float amount)
{
    // Returns before the operation is applied. Otherwise operation 1 with amount 1 would turn the
    // transparent black of "no colour" into opaque black.
    if (id == noColourId)
        return {};

    const auto& palette = current.settings.palette;
    const auto it = palette.find (id);
    // An unknown id counts as transparent black, and the requested operation is still applied to
    // it.
    const auto colour = it != palette.end() ? it->second : juce::Colour();
    return applyOptionalOp (colour, op, other, amount);
}

juce::Colour ColorScheme::getElementColor (int id, int op, std::optional<ColorRef> other, float amount)
{
    if (id == noColourId)
        return {};

    const auto& overrides = current.settings.overrides;
    const auto found = overrides.find (id);
    // With an override present the rule is not consulted, so its formula stays unresolved until
    // something else needs it.
    const auto colour = found != overrides.end() ? found->second.colour : getRuleColor (id);
    return applyOptionalOp (colour, op, other, amount);
}

juce::Colour ColorScheme::getRuleColor (int id)
{
    auto& rules = current.settings.rules;
    const auto it = rules.find (id);
    // The rule is passed by reference so that resolveRule can cache its result in the map. Using
    // find keeps a lookup of an unknown id from adding an empty rule.
    return it != rules.end() ? resolveRule (it->second, *this) : juce::Colour();
}

juce::Colour ColorScheme::lookUp (const ColorRef& ref)
{
    // Closes the recursion: resolveRule calls this for each reference, and an element reference
    // leads back through getElementColor to resolveRule. Overrides of referenced elements
    // therefore feed into the rules derived from them.
    return isPaletteRef (ref) ? getPaletteColor (getRefId (ref)) : getElementColor (getRefId (ref));
}

juce::Colour ColorScheme::applyOptionalOp (juce::Colour colour, int op, const std::optional<ColorRef>& other, float amount)
{
    // Leaves before the other colour is looked up, so a plain lookup does not resolve a second
    // rule.
    if (op == 0)
        return colour;

    std::optional<juce::Colour> otherColour;

    if (other.has_value())
        otherColour = lookUp (*other);

    return applyColorOp (colour, op, otherColour, amount);
}

//==============================================================================
bool ColorScheme::setPaletteColor (int id, std::optional<juce::Colour> colour, bool notify)
{
    auto newColour = juce::Colour();

    if (colour.has_value())
    {
        newColour = *colour;
    }
    else
    {
        const auto& defaultPalette = getDefaultPalette();
        const auto it = defaultPalette.find (id);

        if (it != defaultPalette.end())
            newColour = it->second;
    }

    // A newly created entry counts as a change even when its value is transparent black; an
    // existing one must differ. Rules resolved earlier keep their cached colours here, so a new
    // palette value reaches derived elements only through formulas still unresolved or rules that
    // are rebuilt.
    auto [entry, created] = current.settings.palette.try_emplace (id, juce::Colour());

    if (! created && entry->second == newColour)
        return false;

    entry->second = newColour;

    if (notify)
        sendChange();

    return true;
}

bool ColorScheme::isPaletteColorModified (int id) const
{
    const auto& palette = current.settings.palette;
    const auto& defaultPalette = getDefaultPalette();
    const auto it = palette.find (id);
    // A missing entry reads as transparent black on both sides, so an id found in neither palette
    // counts as unmodified.
    const auto def = defaultPalette.find (id);
    const auto now = it != palette.end() ? it->second : juce::Colour();
    return now != (def != defaultPalette.end() ? def->second : juce::Colour());
}

bool ColorScheme::setElementColor (int id, std::optional<juce::Colour> colour, bool notify)
{
    auto& overrides = current.settings.overrides;
    auto changed = false;

    // An override equal to the rule's colour would be redundant, so it is removed like an empty
    // one. The comparison resolves the rule if that has not happened yet.
    if (! colour.has_value() || *colour == getRuleColor (id))
    {
        changed = overrides.erase (id) > 0;
    }
    else if (const auto it = overrides.find (id); it != overrides.end())
    {
        // Only the colour is replaced; the flags stay as recorded when the override was created.
        changed = it->second.colour != *colour;
        it->second.colour = *colour;
    }
    else
    {
        // Elements without a theme item can be overridden too; their flags are stored as 0.
        const auto* item = Palettor::findThemeItem (elementRef (id));
        overrides.emplace (id, ColorOverride { *colour, item != nullptr ? item->getFlags() : 0 });
        changed = true;
    }

    if (changed && notify)
        sendChange();

    return changed;
}

bool ColorScheme::isElementColorModified (int id) const
{
    return current.settings.overrides.count (id) > 0;
}

std::map<int, std::uint32_t> ColorScheme::toColorMap (const RuleMap& rules)
{
    std::map<int, std::uint32_t> result;

    // Copies stored values without resolving anything, so a rule whose formula is still pending
    // reports its colour field as it stands, 0 by default. The source is sorted by id, which makes
    // the end the right hint for each insertion.
    for (const auto& [id, rule] : rules)
        result.emplace_hint (result.end(), id, rule.colour);

    return result;
}

void ColorScheme::sendChange()
{
    notifyWithPriority (ThemeNotificationHint::schemeChanged);
}

//==============================================================================
juce::Colour resolveRule (ColorRule& rule, ColorScheme& scheme)
{
    if (! rule.formula.has_value())
        return juce::Colour (rule.colour);

    // Taken out first: the rule is a fixed colour (transparent black until resolved) from here
    // on, so a table whose rules reach themselves ends instead of recursing without end.
    const auto formula = std::move (*rule.formula);
    // Moving the formula out leaves the optional engaged, so it has to be reset explicitly for the
    // rule to count as fixed.
    rule.formula.reset();
    rule.colour = 0;

    auto colour = scheme.lookUp (formula.base);
    // Stored after each step, so a rule that reaches itself reads the value so far: 0 while the
    // base is looked up, the base colour during the first operation.
    rule.colour = colour.getARGB();

    for (const auto& op : formula.ops)
    {
        std::optional<juce::Colour> other;

        // hasOther must be checked because a default ColorRef is still a valid reference, to
        // palette id 0.
        if (op.hasOther)
            other = scheme.lookUp (op.other);

        // Each operation works on the previous result. A base of 0xff3d3d3d through operation 7
        // with amount 0.25 has f = 0.8, so channel 61 becomes 255 - 194 * 0.8 = 99.8, cut to 99,
        // and 0xff636363 is cached.
        colour = applyColorOp (colour, op.op, other, op.amount);
        rule.colour = colour.getARGB();
    }

    return colour;
}
} // namespace zq::View::Presentation::Themes
