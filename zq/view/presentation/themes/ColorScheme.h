#pragma once

#include "ColorRule.h"
#include "ThemeNotificationHint.h"

#include <zq/utils/Broadcaster.h>
#include <zq/utils/UIListener.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace zq::View::Presentation::Themes
{
/**
    The process-wide source of the in-house colours: a palette of base colours (ids 10000 and up)
    and element colours derived from it by rules, with optional per-element overrides.

    Colour ids: 0 to 8 the framework look-and-feel's scheme slots; 100 no colour (always
    transparent black); 2000 to 2098 application elements; 4001 to 5234 elements of the shared
    catalogue; 10000 to 10184 palette colours; 0x01000000 to 0x0100ffff the framework's widget
    colours; 0x30000000 and up, 0x40000000 and up the in-house widgets.

    Message thread only; lookups resolve and cache rules, so they are not safe to run concurrently.
*/
class ColorScheme : public zq::Utils::Broadcaster<ThemeNotificationHint>
{
public:
    /** What the scheme's settings tell their listeners (nothing sends one in this program). */
    enum class SettingsNotificationHint : int
    {
        settingsChanged = 0
    };

    /** An element colour set by hand, with the flags of its theme item when it was set. */
    struct ColorOverride
    {
        juce::Colour colour;
        std::uint64_t flags = 0;

        bool operator== (const ColorOverride&) const = default;
    };

    /** The colour id that stands for no colour: it always resolves to transparent black. */
    static constexpr int noColourId = 100;

    using Palette = std::unordered_map<int, juce::Colour>;
    using RuleMap = std::map<int, ColorRule>;
    using OverrideMap = std::unordered_map<int, ColorOverride>;

    /** The options, palette, rules and overrides of one scheme. */
    class Settings : public zq::Utils::Broadcaster<SettingsNotificationHint>
    {
    public:
        Settings() = default;
        Settings (const Settings& other);

        /** Copies every field (the listeners stay where they are). */
        Settings& operator= (const Settings& other);

        /** Selects 21 rows of the default rules, and keeps the overrides of optionA-dependent backgrounds. */
        bool optionA = false;
        /** Selects the row of element 4652. */
        bool optionB = true;
        Palette palette;
        RuleMap rules;
        OverrideMap overrides;
    };

    /** A named scheme. */
    struct SchemeRecord
    {
        std::wstring name;
        Settings settings;
    };

    /** The process-wide scheme, built with its defaults on first use. */
    static ColorScheme& getInstance();

    /** The palette a reset starts from (ARGB by palette id). */
    [[nodiscard]] static const Palette& getDefaultPalette();

    /** A scheme with the default palette and rules (the instance is the one the program uses). */
    ColorScheme();
    ~ColorScheme() override;

    /** Back to the default palette and rules, without overrides; the options stay. */
    void resetToDefaults();

    /** Rebuilds the current rules from the default table and reconciles the overrides with them. */
    void buildDefaultRules();

    /** The colour of a palette id, optionally passed through one colour operation. */
    [[nodiscard]] juce::Colour getPaletteColor (int id, int op = 0, std::optional<ColorRef> other = {}, float amount = 0.0f);

    /** The colour of an element id (override, else rule), optionally passed through one colour operation. */
    [[nodiscard]] juce::Colour getElementColor (int id, int op = 0, std::optional<ColorRef> other = {}, float amount = 0.0f);

    /** Sets a palette colour (empty: its default); true when the value changed. */
    bool setPaletteColor (int id, std::optional<juce::Colour> colour, bool notify);

    /** True when the palette colour differs from its default. */
    [[nodiscard]] bool isPaletteColorModified (int id) const;

    /** Sets or removes an element override (empty, or the rule's own colour, removes); true on a change. */
    bool setElementColor (int id, std::optional<juce::Colour> colour, bool notify);

    /** True when the element has an override. */
    [[nodiscard]] bool isElementColorModified (int id) const;

    /** The current record's settings. */
    [[nodiscard]] Settings& getSettings() noexcept { return current.settings; }

    /** The current rules. */
    [[nodiscard]] RuleMap& getRuleMap() noexcept { return current.settings.rules; }

    /** The current palette. */
    [[nodiscard]] const Palette& getPalette() const noexcept { return current.settings.palette; }

    /** The current record. */
    [[nodiscard]] const SchemeRecord& getCurrentRecord() const noexcept { return current; }

    /** The snapshot taken at the last reset. */
    [[nodiscard]] const SchemeRecord& getDefaultRecord() const noexcept { return defaults; }

    /** Each rule's stored colour (ARGB) by element id, in id order. */
    [[nodiscard]] static std::map<int, std::uint32_t> toColorMap (const RuleMap& rules);

private:
    /** Hears the current settings and passes their changes on as a scheme change. */
    class SettingsListener : public zq::Utils::UIListener<SettingsNotificationHint>
    {
    public:
        explicit SettingsListener (ColorScheme& schemeToUse);
        ~SettingsListener() override;

        void handleNotification (const zq::Utils::Notification<SettingsNotificationHint>&) override;

    private:
        ColorScheme& scheme;
    };

    [[nodiscard]] juce::Colour lookUp (const ColorRef& ref);
    [[nodiscard]] juce::Colour applyOptionalOp (juce::Colour colour, int op, const std::optional<ColorRef>& other, float amount);
    [[nodiscard]] juce::Colour getRuleColor (int id);
    void sendChange();

    friend juce::Colour resolveRule (ColorRule& rule, ColorScheme& scheme);

    SchemeRecord current;
    SchemeRecord defaults;
    SettingsListener settingsListener { *this };

    JUCE_DECLARE_NON_COPYABLE (ColorScheme)
};

/** The colour of a rule: a fixed rule's colour, or its formula resolved once and cached. */
juce::Colour resolveRule (ColorRule& rule, ColorScheme& scheme);
} // namespace zq::View::Presentation::Themes
