#pragma once

#include "ControlStyle.h"
#include "IDpi.h"
#include "StyleEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace zq::View::Presentation
{
/**
    The in-house look-and-feel every look-and-feel of the program stands on. It adds a style
    system (style kinds with a ControlStyle per control state, inherited from a base kind, merged
    field by field and cached) and wires the in-house colour scheme into the framework's colour
    table. Message thread only.
*/
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Style kinds with their entries. */
    using StyleTable = std::map<int, StyleEntry>;

    /** Resolved colours of the colour scheme: ARGB by element id. */
    using SchemeColors = std::map<int, std::uint32_t>;

    /** Colours by colour id. */
    using ColourMap = std::map<int, juce::Colour>;

    LookAndFeel();

    /** Resets the desktop's default look-and-feel first when it is this one. */
    ~LookAndFeel() override;

    /**
        The style of a kind in a state (ControlState flags); an absent or unknown kind gives the
        all-unset style. The reference stays valid as long as the look-and-feel.
    */
    [[nodiscard]] const ControlStyle& getStyle (std::optional<int> kind, int stateFlags);

    /** The font of a kind's style in a state (font id 4 when the style sets none). */
    [[nodiscard]] juce::Font getStyleFont (std::optional<int> kind, int stateFlags);

    /** The style table, built from the default table (then addStyles) on first use. */
    [[nodiscard]] StyleTable& getStyleTable();

    /** The framework's dark scheme as the colour-scheme map, then the colours initialised from it. */
    void applyBaseColourScheme();

    /** The state flags of a component: 0x401 disabled, 0x201 pressed, 0x101 under the mouse, else 0x81. */
    [[nodiscard]] static int getControlState (const juce::Component& component);

    /** getControlState with the variant bits set to the toggle state plus one. */
    [[nodiscard]] static int getButtonState (const juce::Button& button);

    /** True unless the style's text mode is set and above 1. */
    [[nodiscard]] static bool isSingleLine (const ControlStyle& style);

    /**
        The colour of a style's colour field: none or 100 gives transparent black; otherwise the
        component's colour (inherited from its parents) or, without a component, the default
        look-and-feel's, through the global colour adjustment.
    */
    [[nodiscard]] static juce::Colour resolveStyleColour (const juce::Component* component, std::optional<int> colourId);

    /** A body or text colour tinted for the state; a transparent colour takes the fallback in an active state. */
    [[nodiscard]] static juce::Colour applyStateTint (juce::Colour colour, juce::Colour fallback, int stateFlags);

    /** The colour moved away from the reference's brightness (lighter on a dark reference) by the amount. */
    [[nodiscard]] static juce::Colour blendTowardContrast (juce::Colour reference, juce::Colour colour, float amount);

    /** The base colours, then the colour scheme's resolved rules; top-level windows are told to repaint. */
    virtual void applyColorScheme();

    /** A hook without a caller, kept for derived look-and-feels. */
    virtual void reservedHook() {}

    /** Adds or replaces style kinds; called once, after the default table is copied in. Empty here. */
    virtual void addStyles (StyleTable& table);

    /** The colour scheme's resolved colours, rebuilt from its current rules at every call. */
    virtual const SchemeColors& getSchemeColors();

    /** Adds colours of a derived look-and-feel to the colour-scheme map. Empty here. */
    virtual void addColours (juce::LookAndFeel_V4::ColourScheme& scheme);

    /** The look-and-feel's own id mapping: targets 100 and 4046 to 4059 from sources 100 and 10016 to 10029. */
    virtual void getJuceColourMapping (ColourMap& output, const ColourMap& source);

    /** The font of a font id: 2 and 11 9.0 plain, 3 and 12 9.0 bold, 5 and 15 12.0 bold, 6 and 16 12.0 italic, else 12.0 plain. */
    [[nodiscard]] virtual juce::Font getStyleFontById (const Utils::IDpi& dpi, int fontId);

    /** The width of a text in the font of a font id. */
    [[nodiscard]] virtual float getStyleTextWidth (const Utils::IDpi& dpi, int fontId, const juce::String& text);

protected:
    /** Colours from addColours, the scheme's colours, the framework's standard table, the id mapping, then all applied. */
    void initialiseColours() override;

private:
    [[nodiscard]] ControlStyle resolveKind (int kind, int stateFlags, std::map<int, bool>& visited);

    StyleTable styleTable;
    bool styleTableBuilt = false;
    std::map<std::pair<int, int>, ControlStyle> styleCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace zq::View::Presentation
