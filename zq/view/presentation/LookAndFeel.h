#pragma once

#include "ControlStyle.h"
#include "IDpi.h"
#include "StyleEntry.h"
#include "StyledLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <zq/view/components/Button.h>
#include <zq/view/components/IZQControl.h>
#include <zq/view/components/Label.h>
#include <zq/view/components/ZQControlLookAndFeelMethods.h>
#include <zq/view/components/ZQTextBoxLookAndFeelMethods.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace zq::View::Components
{
class Slider;
}

namespace zq::View::Presentation
{
/**
    The in-house look-and-feel every look-and-feel of the program stands on. It adds a style
    system (style kinds with a ControlStyle per control state, inherited from a base kind, merged
    field by field and cached) and wires the in-house colour scheme into the framework's colour
    table. The in-house components reach it only through the drawing interfaces it implements
    (their LookAndFeelMethods). Message thread only.
*/
class LookAndFeel : public juce::LookAndFeel_V4, public Components::Label::LookAndFeelMethods, public Components::ZQControlLookAndFeelMethods, public Components::ZQTextBoxLookAndFeelMethods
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
    [[nodiscard]] const ControlStyle& getStyle (std::optional<int> kind, int stateFlags) override;

    /** The font of a kind's style in a state (font id 4 when the style sets none). */
    [[nodiscard]] juce::Font getStyleFont (std::optional<int> kind, int stateFlags) override;

    /** The style table, built from the default table (then addStyles) on first use. */
    [[nodiscard]] StyleTable& getStyleTable();

    /** The framework's dark scheme as the colour-scheme map, then the colours initialised from it. */
    void applyBaseColourScheme();

    /** The state flags of a component (getComponentControlState): 0x401 disabled, 0x201 pressed, 0x101 under the mouse, else 0x81. */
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

    //==============================================================================
    // The in-house label (zq::View::Components::Label), drawn in LookAndFeelLabels.cpp.

    /** A label with a style kind: drawStyledLabel; otherwise the in-house label drawing. */
    void drawZQLabel (juce::Graphics& g, Components::Label& label) override;

    /** An in-house label with a style kind: title as primary, the label's text as secondary text. */
    void drawStyledLabel (juce::Graphics& g, Components::Label& label);

    //==============================================================================
    // Framework widgets drawn through the style system (LookAndFeelFrameworkWidgets.cpp).

    /** A label with a style kind is drawn styled; others as the framework draws them. */
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    /** The style font of the label's styled host (see getStyledLabelHost), else the label's font. */
    juce::Font getLabelFont (juce::Label& label) override;

    /** Where the editor of a styled label sits: its styled text bounds; else the local bounds. */
    juce::Rectangle<int> getLabelEditorBounds (juce::Label& label) override;

    /** The editor of a styled label gets no indents and no border. */
    void prepareLabelEditor (juce::Label& label, juce::TextEditor& editor) override;

    /** A framework label; for a styled combo box one with kind 1000, set up by initZQComboBoxTextBox. */
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;

    /** A slider with a style kind: the styled linear slider; else the framework's drawing. */
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    /** The framework's text box; a styled linear-bar slider's box gets kind 1 and draws nothing itself. */
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    /** The framework's layout; kind 1005 linear bars take the whole bounds. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    /** The component whose style a label is drawn in: a styled combo box parent, the label itself, or none. */
    [[nodiscard]] static juce::Component* getStyledLabelHost (juce::Label& label);

    /** For a styled combo box: its label draws nothing (kind 1) and a text change repaints the box. */
    static void initZQComboBoxTextBox (juce::ComboBox& box, juce::Label& label);

    //==============================================================================
    // Styled painters: controls drawn entirely from a ControlStyle (LookAndFeelStyledPainters.cpp).
    using Edges = ControlStyle::Edges;

    /**
        Draws a control that carries a style kind: body, border, indicator, icon and texts.
        Kind 1 or lower draws nothing. Control type: 1 label, 2 button, 9 mark host, 11 combo box.
    */
    void drawStyledComponent (juce::Graphics& g, const Utils::IDpi& dpi, const juce::Component* component, int controlType, juce::Rectangle<float> area, juce::Colour fallback, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags, int cornerMask);

    /** A framework label with a style kind: title as primary, the label's text as secondary text. */
    void drawStyledFrameworkLabel (juce::Graphics& g, juce::Label& label);

    /** A framework combo box with a style kind: its title and the text shown. */
    void drawStyledComboBox (juce::Graphics& g, juce::ComboBox& box);

    /** Insets of a styled control, with the room of its indicator. */
    [[nodiscard]] StyleInsets computeStyleInsets (const Utils::IDpi& dpi, int controlType, const juce::Component* component, std::optional<int> kind, int stateFlags);

    /** Integer content insets of a kind (squeezed to fit a single-line text editor). */
    [[nodiscard]] ContentInsets getStyledContentBounds (std::optional<int> kind, int stateFlags, const juce::Component* component) override;

    /** The rectangle in which the secondary text starts. */
    [[nodiscard]] juce::Rectangle<float> getStyledTextBounds (const Utils::IDpi& dpi, int controlType, juce::Rectangle<float> area, const juce::Component* component, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags);

    /** Lays out a styled control's text, icon and indicator. */
    [[nodiscard]] StyledLayout computeStyledLayout (const Utils::IDpi& dpi, const juce::Component* component, int controlType, juce::Rectangle<float> area, bool hasIcon, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags);

    /** Fills the body shape (0 rounded rectangle, 1 pill, 2 circle) with corners squared by the mask. */
    void fillStyledShape (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, std::optional<int> shape, int cornerMask, juce::Colour colour, std::optional<float> cornerRadius);

    /** Draws the border of a shape, moved in by one pixel. */
    void drawStyledBorder (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, std::optional<int> shape, std::optional<Edges> borderWidths, juce::Colour colour, std::optional<float> cornerRadius);

    /** Draws one or two texts (the primary followed by two spaces) in the area. */
    void drawStyledText (juce::Graphics& g, const Utils::IDpi& dpi, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, int fontId, std::optional<int> justification, juce::Colour defaultColour, std::optional<int> textMode, std::optional<bool> truncate, std::optional<juce::Colour> primaryColour, std::optional<int> primaryJustification);

    /** Splits the area between the primary text (with two spaces) and the secondary text. */
    [[nodiscard]] static std::pair<juce::Rectangle<float>, juce::Rectangle<float>>
        computeTextRects (const juce::Font& font, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, std::optional<int> justification);

    /** Draws one text by mode: 0 plain, 1 one line with ellipsis, 2 wrapped, 3 fitted lines. */
    static void drawStyledTextRuns (juce::Graphics& g, const juce::Font& font, int textMode, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification, juce::Colour colour);

    /** A frame with explicit colours: border, background, icon and texts. */
    virtual void drawStyledFrame (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, std::optional<Edges> borderWidths, std::optional<int> justification, int fontId, juce::Colour borderColour, juce::Colour backgroundColour, juce::Colour iconColour, Edges insets, bool truncate);

    /** A control drawn from a style; colour id 100 means the style's colour. */
    virtual void drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, const ControlStyle& style, int primaryTextColourId, int iconColourId, std::optional<int> primaryJustification, int textColourId, int stateFlags);
    /** The same with the style's colours. */
    virtual void drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, const ControlStyle& style, int stateFlags);
    /** The same without a primary text. */
    virtual void drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text, juce::Rectangle<float> area, const ControlStyle& style, int stateFlags);
    /** The same in the normal state. */
    virtual void drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text, juce::Rectangle<float> area, const ControlStyle& style);
    /** The same with a style kind's style (variant 1). */
    virtual void drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text, juce::Rectangle<float> area, int kind);

    /** A styled check box: body, border and the empty, ticked (state bit 2) or mixed (bit 4) mark. */
    virtual void drawStyledCheckBox (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags);
    /** A framework toggle button drawn as a styled check box (kind 1003 unless it has one). */
    virtual void drawStyledCheckBox (juce::Graphics& g, juce::Button& button, juce::Rectangle<int> area);

    /** A styled radio button: the empty or (state bit 2) dotted circle. */
    virtual void drawStyledRadioButton (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags);
    /** A framework toggle button drawn as a styled radio button (kind 1004 unless it has one). */
    virtual void drawStyledRadioButton (juce::Graphics& g, juce::Button& button, juce::Rectangle<int> area);

    /** A knob at the proportion (0 to 1), flat or raised by the style's bevel. */
    virtual void drawStyledKnob (juce::Graphics& g, const Utils::IDpi& dpi, std::optional<int> kind, int stateFlags, juce::Rectangle<float> area, float proportion, bool bipolar, std::optional<float> startAngleDegrees, std::optional<float> endAngleDegrees, int direction);

    /** A linear slider drawn from three styles (track, value bar, marker); kind 1005 unless the slider has one. */
    void drawStyledLinearSlider (juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> area, float sliderPos);

    /** A control of the family in an area: its state, kind, icon, caption and text, drawn with the style's colours. */
    virtual void drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, const Components::IZQControl& control, juce::Rectangle<float> area);

    /** A control of the family drawn as a styled check box (kind 1003 unless it has one). */
    virtual void drawStyledCheckBox (juce::Graphics& g, const Utils::IDpi& dpi, const Components::IZQControl& control, juce::Rectangle<float> area);

    /** A control of the family drawn as a styled radio button (kind 1004 unless it has one). */
    virtual void drawStyledRadioButton (juce::Graphics& g, const Utils::IDpi& dpi, const Components::IZQControl& control, juce::Rectangle<float> area);

    /** An in-house slider drawn as a styled knob: its kind, state, value proportion, bipolar flag and rotary angles. */
    virtual void drawStyledKnob (juce::Graphics& g, const Utils::IDpi& dpi, Components::Slider& slider, juce::Rectangle<float> area);
    /** The same with the default DPI object. */
    virtual void drawStyledKnob (juce::Graphics& g, Components::Slider& slider, juce::Rectangle<float> area);

    /** The edge of an icon without an icon size, from the smaller side of the area. */
    [[nodiscard]] static float automaticIconEdge (const Utils::IDpi& dpi, juce::Rectangle<float> area);

    /** The indicator of a style, else the control type's default (1 for types 3 and 11, 3 for type 5). */
    [[nodiscard]] static int indicatorFor (const ControlStyle& style, int controlType);

    //==============================================================================
    // The in-house control family (zq::View::Components::IZQControl): its drawing, its outline
    // bounds and its keyboard-focus outline (LookAndFeelControlFamily.cpp, StyledFocusOutline.cpp).

    /** Draws a control of the family: type, area, fallback colour, icon, caption and text, kind, state and corners read from it. */
    void drawZQControl (juce::Graphics& g, const Utils::IDpi& dpi, const Components::IZQControl& control);
    /** The same with the default DPI object. */
    void drawZQControl (juce::Graphics& g, const Components::IZQControl& control) override;

    /** The part of a control that its text and icon take, widened by their margin to the right and to the area's left edge. */
    [[nodiscard]] juce::Rectangle<float> getStyledControlBounds (const Utils::IDpi& dpi, const Components::IZQControl& control, const juce::Component* component);

    /** A styled outline (colour 2038) for a control of the family or a component inside one; else the framework's. */
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component& component) override;

    /** Whether a parent of the component (not the component itself) is a control of the family. */
    [[nodiscard]] static bool hasControlAncestor (const juce::Component& component);

    //==============================================================================
    // The in-house button (zq::View::Components::Button) with a style kind (LookAndFeelButtons.cpp).

    /** Draws a styled button: control type 2, its image, title and text, toggle state as variant, connected edges as corners. */
    void drawStyledButton (juce::Graphics& g, Components::Button& button);

    /** The menu square of a menu button (kind 2) in its bottom-right corner; empty for other kinds. */
    [[nodiscard]] static juce::Rectangle<float> getCornerIndicatorBounds (const Components::Button& button);

protected:
    /** Colours from addColours, the scheme's colours, the framework's standard table, the id mapping, then all applied. */
    void initialiseColours() override;

private:
    void drawStyledDecorations (juce::Graphics& g, const Utils::IDpi& dpi, const juce::Component* component, int controlType, juce::Rectangle<float> area, juce::Colour bodyColour, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, const ControlStyle& style, int stateFlags);
    [[nodiscard]] StyledLayout computeStyledLayoutFromStyle (const Utils::IDpi& dpi, const juce::Component* component, int controlType, juce::Rectangle<float> area, bool hasIcon, const juce::String& primaryText, const juce::String& secondaryText, const ControlStyle& style);
    void drawStyledMarkControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags, bool radio);

    [[nodiscard]] ControlStyle resolveKind (int kind, int stateFlags, std::map<int, bool>& visited);

    StyleTable styleTable;
    bool styleTableBuilt = false;
    std::map<std::pair<int, int>, ControlStyle> styleCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace zq::View::Presentation
