/*
 * Resolves style kinds into merged, cached styles and feeds the colour scheme into JUCE's colour
 * table. A style request checks the cache, builds the style table if needed and walks the base
 * kinds. A scheme change reruns the colour initialisation, sets the resolved rules on top and then
 * notifies the windows. The two sides meet only through colour ids: styles store ids, which are
 * looked up when drawing, so a new scheme leaves cached styles valid.
 */
#include "LookAndFeel.h"

#include "ColourAdjustment.h"
#include "ComponentControlState.h"
#include "ControlState.h"
#include "DefaultStyleTable.h"
#include "themes/ColorScheme.h"

namespace zq::View::Presentation
{
LookAndFeel::LookAndFeel()
{
    setUsingNativeAlertWindows (true);
}

LookAndFeel::~LookAndFeel()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
LookAndFeel::StyleTable& LookAndFeel::getStyleTable()
{
    if (! styleTableBuilt)
    {
        styleTable = getDefaultStyleTable();
        // Set before the hook runs, so an addStyles override that calls getStyleTable gets the
        // table instead of recursing. Building on first use, not in the constructor, lets the
        // virtual call reach a derived class.
        styleTableBuilt = true;
        addStyles (styleTable);
    }

    return styleTable;
}

const ControlStyle& LookAndFeel::getStyle (std::optional<int> kind, int stateFlags)
{
    // An absent kind shares the key of kind 0. Results stay cached for the object's lifetime, so a
    // change to the style table does not affect a kind and state already requested.
    const auto key = std::make_pair (kind.value_or (0), stateFlags);

    if (const auto cached = styleCache.find (key); cached != styleCache.end())
        return cached->second;

    std::map<int, bool> visited { { key.first, true } };
    // This call must come before resolveKind, which reads the styleTable member directly and would
    // find it empty.
    const auto& table = getStyleTable();
    auto resolved = table.count (key.first) > 0 ? resolveKind (key.first, stateFlags, visited) : ControlStyle {};
    return styleCache.emplace (key, std::move (resolved)).first->second;
}

ControlStyle LookAndFeel::resolveKind (int kind, int stateFlags, std::map<int, bool>& visited)
{
    const auto found = styleTable.find (kind);

    if (found == styleTable.end())
        return {};

    const auto& entry = found->second;
    ControlStyle base;

    if (entry.baseKind.has_value())
    {
        // A kind met again on the way down ends the inheritance with an all-unset base.
        if (visited.emplace (*entry.baseKind, true).second)
            base = resolveKind (*entry.baseKind, stateFlags, visited);
    }

    // The row is chosen by exact flags, then by the variant bits alone, then row 1. For kind 1000
    // in state 0x202 (pressed, toggled on) there is no exact row, so row 2 applies. Each base kind
    // makes this choice for itself with the same flags.
    const auto& states = entry.states;
    auto row = states.find (stateFlags);

    if (row == states.end() && (stateFlags & ControlState::variantMask) != 0)
        row = states.find (stateFlags & ControlState::variantMask);

    if (row == states.end())
        row = states.find (1);

    // Fields set in the row win over the base. A kind without a usable row passes its base
    // through.
    return row != states.end() ? base.mergedWith (row->second) : base;
}

juce::Font LookAndFeel::getStyleFont (std::optional<int> kind, int stateFlags)
{
    return getStyleFontById (Utils::IDpi::GetDefault(), getStyle (kind, stateFlags).fontId.value_or (4));
}

void LookAndFeel::addStyles (StyleTable&)
{
}

//==============================================================================
juce::Font LookAndFeel::getStyleFontById (const Utils::IDpi&, int fontId)
{
    // Made at each call, never kept: a kept font would hold the embedded typeface past the
    // shared look-and-feel that registers it.
    switch (fontId)
    {
        case 2:
        case 11: return juce::Font (9.0f, juce::Font::plain);
        case 3:
        case 12: return juce::Font (9.0f, juce::Font::bold);
        case 5:
        case 15: return juce::Font (12.0f, juce::Font::bold);
        case 6:
        case 16: return juce::Font (12.0f, juce::Font::italic);
        default: return juce::Font (12.0f, juce::Font::plain);
    }
}

float LookAndFeel::getStyleTextWidth (const Utils::IDpi& dpi, int fontId, const juce::String& text)
{
    return getStyleFontById (dpi, fontId).getStringWidthFloat (text);
}

//==============================================================================
int LookAndFeel::getControlState (const juce::Component& component)
{
    return getComponentControlState (component);
}

int LookAndFeel::getButtonState (const juce::Button& button)
{
    // The old variant has to be cleared first: a pressed, toggled button goes from 0x201 to 0x202,
    // whereas a bare OR would give 0x203.
    return (getControlState (button) & ~ControlState::variantMask) | (button.getToggleState() ? 2 : 1);
}

bool LookAndFeel::isSingleLine (const ControlStyle& style)
{
    return ! (style.textMode.has_value() && *style.textMode > 1);
}

//==============================================================================
juce::Colour LookAndFeel::resolveStyleColour (const juce::Component* component, std::optional<int> colourId)
{
    // Returning here also skips the global adjustment, so "no colour" stays fully transparent.
    if (! colourId.has_value() || *colourId == Themes::ColorScheme::noColourId)
        return {};

    const auto colour = component != nullptr ? component->findColour (*colourId, true)
                                             : juce::LookAndFeel::getDefaultLookAndFeel().findColour (*colourId);
    return ColourAdjustment::getInstance().apply (colour);
}

juce::Colour LookAndFeel::applyStateTint (juce::Colour colour, juce::Colour fallback, int stateFlags)
{
    const auto active = (stateFlags & ControlState::interactionMask) != 0;

    // A transparent colour stays invisible at rest. In an active state it becomes the fallback,
    // which is then tinted like any other colour, unless the fallback is transparent as well.
    if (colour.isTransparent())
    {
        if (! active || fallback.getAlpha() == 0)
            return colour;

        colour = fallback;
    }
    else if (! active)
    {
        return colour;
    }

    // The checks run in order of priority: disabled beats pressed, and pressed beats hover.
    // Disabled sets the alpha to 0x80 whatever it was before.
    if ((stateFlags & ControlState::disabled) != 0)
        return colour.withAlpha (juce::uint8 { 0x80 });

    if ((stateFlags & ControlState::mouseDown) != 0)
        return blendTowardContrast (fallback, colour, 0.25f);

    if ((stateFlags & ControlState::mouseOver) != 0)
        return blendTowardContrast (fallback, colour, 0.1f);

    return colour;
}

juce::Colour LookAndFeel::blendTowardContrast (juce::Colour reference, juce::Colour colour, float amount)
{
    // A fully transparent reference gives no useful brightness, so the colour is judged by its
    // own. A brightness of exactly 0.5 counts as light and darkens.
    const auto ref = reference.getAlpha() != 0 ? reference : colour;
    return ref.getBrightness() < 0.5f ? colour.brighter (amount) : colour.darker (amount);
}

//==============================================================================
void LookAndFeel::applyBaseColourScheme()
{
    // setColourScheme stores the scheme and calls the (overridden) colour initialiser.
    setColourScheme (getDarkColourScheme());
}

void LookAndFeel::initialiseColours()
{
    // Taken by reference, so the edits below land in the stored scheme that the framework's
    // initialiser reads. Later steps overwrite earlier ones for the same id: addColours first,
    // then the rules, then the id mapping.
    auto& scheme = getCurrentColourScheme();
    addColours (scheme);

    for (const auto& [id, argb] : getSchemeColors())
        scheme.setUIColour (id, juce::Colour (argb));

    // The framework's standard widget colours, derived from the nine slots the rules just replaced.
    juce::LookAndFeel_V4::initialiseColours();

    ColourMap mapped;
    getJuceColourMapping (mapped, scheme.getColourMap());

    for (const auto& [id, colour] : mapped)
        scheme.setUIColour (id, colour);

    // Applied last, so the rule table's colours win over the standard table's.
    for (const auto& [id, colour] : scheme.getColourMap())
        setColour (id, colour);
}

void LookAndFeel::getJuceColourMapping (ColourMap& output, const ColourMap& source)
{
    static const std::pair<int, int> mapping[] = {
        { 100, 100 },
        { 4046, 10016 },
        { 4047, 10017 },
        { 4048, 10018 },
        { 4049, 10019 },
        { 4050, 10020 },
        { 4051, 10021 },
        { 4052, 10022 },
        { 4053, 10023 },
        { 4054, 10024 },
        { 4055, 10025 },
        { 4056, 10026 },
        { 4057, 10027 },
        { 4058, 10028 },
        { 4059, 10029 },
    };

    for (const auto& [target, from] : mapping)
    {
        const auto it = source.find (from);
        // A missing source still writes its target, as transparent black: without 10016 in the
        // source map, 4046 becomes transparent.
        output[target] = it != source.end() ? it->second : juce::Colour();
    }
}

const LookAndFeel::SchemeColors& LookAndFeel::getSchemeColors()
{
    static SchemeColors schemeColours;
    auto& scheme = Themes::ColorScheme::getInstance();
    // The static map is refilled at each call and shared by all instances, so a returned reference
    // shows the latest colours, not those at the time of the call.
    schemeColours = Themes::ColorScheme::toColorMap (scheme.getRuleMap());
    return schemeColours;
}

void LookAndFeel::addColours (juce::LookAndFeel_V4::ColourScheme&)
{
}

void LookAndFeel::applyColorScheme()
{
    // This must run first, as it sets the whole colour table again and would overwrite rule
    // colours set before it.
    applyBaseColourScheme();

    auto& scheme = Themes::ColorScheme::getInstance();

    for (auto& [id, rule] : scheme.getRuleMap())
        setColour (id, Themes::resolveRule (rule, scheme));

    auto& desktop = juce::Desktop::getInstance();

    // Counting down with a null check tolerates windows that close while being notified.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            window->sendLookAndFeelChange();
}
} // namespace zq::View::Presentation
