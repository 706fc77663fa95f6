#pragma once

#include "LookAndFeel.h"

#include <zq/features/ButtonBar.h>
#include <zq/features/ViewWithButtonBar.h>
#include <zq/view/components/Button.h>
#include <zq/view/components/FlowLayoutPanelEx.h>
#include <zq/view/components/Panel.h>

#include <memory>

namespace zq::View::Presentation
{
/**
    The look-and-feel shared by the family's programs; each program derives its own from it.
    It is installed as the desktop's default before any window exists.

    The first live instance registers the embedded interface font as the default sans-serif
    typeface (family name "Beausite Classic") and makes the shared default font (12.0, plain);
    the last one to go releases them. Message thread only.
*/
class ZDNSharedLookAndFeel : public LookAndFeel, public Components::Button::LookAndFeelMethods, public Components::Panel::LookAndFeelMethods, public Components::FlowLayoutPanelEx::LookAndFeelMethods, public Features::ButtonBar::LookAndFeelMethods, public Features::ViewWithButtonBar::LookAndFeelMethods
{
public:
    ZDNSharedLookAndFeel();
    ~ZDNSharedLookAndFeel() override;

    /** The shared default font (the embedded face, 12.0, plain). */
    [[nodiscard]] const juce::Font& getDefaultFont() override;

    /** An owned copy of a logo (1, 2, or the default for any other type) in the scheme's colours 2017, 2018 and 2019. */
    [[nodiscard]] std::unique_ptr<juce::Drawable> getLogo (int type);

    /** The fixed colours of the shared look-and-feel (ids 0, 100, 101, 10016 to 10029). */
    void addColours (juce::LookAndFeel_V4::ColourScheme& scheme) override;

    /** The family name the embedded font is registered under while an instance lives; empty otherwise. */
    [[nodiscard]] static juce::String getSharedFamilyName();

    /** The number of live instances. */
    [[nodiscard]] static int getInstanceCount() noexcept;

    /** The embedded typeface while an instance lives. */
    [[nodiscard]] static juce::Typeface::Ptr getSharedTypeface();

    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    //==============================================================================
    // Framework widgets drawn in the shared style: scroll bars, buttons, tick boxes, text editors,
    // popup menus and menu bars, combo boxes, sliders, tooltips, tabs, table headers, bubbles and
    // call-out boxes (ZDNSharedLookAndFeelFrameworkWidgets.cpp).

    /**
        The value arc of a rotary control: a faint face, the arc from the start angle (the middle
        one when bipolar) to the value, and a pointer. Angles in radians; the slider may be null.
    */
    virtual void drawRotaryArc (juce::Graphics& g, juce::Rectangle<int> area, float proportion, float startAngle, float endAngle, bool bipolar, juce::Slider* slider);

    /** Fills the bottom line (at most one pixel high) of the area in the scheme's outline colour. */
    void fillBottomLine (juce::Graphics& g, juce::Rectangle<float> area) override;

    /** The tick polygon scaled to fit (0, 0, 2 * height, height), centred. */
    juce::Path getTickShape (float height) override;
    /** The system's alert sound. */
    void playAlertSound() override;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    /** 8 pixels. */
    int getDefaultScrollbarWidth() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** The default sans-serif face, 12.0, plain. */
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    /** A styled radio button inside a radio group, a styled check box otherwise. */
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    /** A zq::View::Components::ZQCaretComponent for the owner. */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    void drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent& display) override;
    /** The framework's version-3 box. */
    void drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour, bool isOpen, bool isMouseOver) override;

    /** A square bubble with an arrow to the tip. */
    void drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItemForItem (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::PopupMenu::Item& item, bool isHighlighted) override;
    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted, const juce::PopupMenu::Item& item, const juce::PopupMenu::Options& options) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;
    /** 0: menu windows without a drop shadow. */
    int getMenuWindowFlags() override;
    void drawMenuBarBackground (juce::Graphics& g, int width, int height, bool isMouseOverBar, juce::MenuBarComponent& menuBar) override;
    void drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent& menuBar) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    /** The label's own border with its top reduced by 2. */
    juce::BorderSize<int> getLabelBorderSize (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    void drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border, juce::ResizableWindow& window) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    /** Nothing: drawTabButton draws the text. */
    void drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
    /** Nothing. */
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar& bar, juce::Graphics& g) override;

    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName, int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;

    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path, juce::Image& cachedImage) override;

    void drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool isVerticalBar, bool isMouseOver, bool isMouseDragging) override;

    //==============================================================================
    // The in-house button (zq::View::Components::Button): its face and its image and text
    // (ZDNSharedLookAndFeelButtons.cpp).

    /** The face by kind and preset: fill, frame, menu corner, marks, and the switch's track and knob. */
    void drawZQButtonBackground (juce::Graphics& g, Components::Button& button, bool isHighlighted, bool isDown) override;

    /** The image and text laid out by the button's parameters; a styled button is drawn by drawStyledButton. */
    void drawZQButtonContent (juce::Graphics& g, Components::Button& button, juce::Drawable* image, const juce::String& text) override;

    //==============================================================================
    // The in-house panels (zq::View::Components::Panel, FlowLayoutPanelEx)
    // (ZDNSharedLookAndFeelPanels.cpp).

    /** Fills the panel's local bounds in its colour 0x30000100. */
    void fillZQPanel (juce::Graphics& g, Components::Panel& panel) override;
    /** Nothing: flow layout panels have no background of their own. */
    void drawZQFlowLayoutPanel (juce::Graphics& g, Components::FlowLayoutPanelEx& panel) override;

private:
    void registerEmbeddedFont();
    static void releaseSharedResources();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDNSharedLookAndFeel)
};

/**
    The desktop's default look-and-feel as the shared one (the desktop is created when there is
    none yet). Throws std::runtime_error when the default look-and-feel is of another class: the
    program installs its own before anything asks, and tests install it in their fixtures.
*/
ZDNSharedLookAndFeel& GetLookAndFeel();
} // namespace zq::View::Presentation
