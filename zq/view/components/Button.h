#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace zq::View::Components
{
/**
    The in-house push button. It carries its own images (an off and an on image, and places for
    images nothing draws), drawing parameters and callbacks, and is drawn entirely by its
    look-and-feel through Button::LookAndFeelMethods. A numbered preset (setType) turns it into
    one of the family's ready-made buttons: icon buttons, dialog buttons, chevron and arrow
    toggles, the switch, a flat coloured face and the three window buttons.

    The look-and-feel reads the button colours 0x30000600 to 0x30000609 (face, foreground, image,
    text and frame colours, each by toggle state: + 1 when on). The two callbacks and the public
    drawing parameters are set directly by the owner. Message thread only.
*/
class Button : public juce::Button
{
public:
    /** The drawing interface the button's look-and-feel must implement. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** Draws the button's face (and the switch's track and knob). */
        virtual void drawZQButtonBackground (juce::Graphics& g, Button& button, bool isHighlighted, bool isDown) = 0;

        /** Draws the button's image (may be null) and text over its face. */
        virtual void drawZQButtonContent (juce::Graphics& g, Button& button, juce::Drawable* image, const juce::String& text) = 0;
    };

    /** The button's colours; each id + 1 is the colour of the toggled-on state. */
    enum ColourIds
    {
        faceColourId = 0x30000600, /**< The face; the switch's on track is onFaceColourId. */
        onFaceColourId = 0x30000601, /**< The face when toggled on. */
        foregroundColourId = 0x30000602, /**< The default text and image colour; the face of kinds 3, 4 and 6. */
        onForegroundColourId = 0x30000603,
        imageColourId = 0x30000604, /**< The image colour; transparent black uses the foreground. */
        textColourId = 0x30000606, /**< The text colour; transparent black uses the foreground. */
        frameColourId = 0x30000608 /**< The outline of the face. */
    };

    /** The presets of the dialog buttons: "OK", "Cancel", "Help" and "Sign In". */
    static constexpr unsigned okType = 7, cancelType = 8, helpType = 9, signInType = 10;

    /** The preset of the switch (ToggleSwitch). */
    static constexpr unsigned switchType = 17;

    /** The style id a button has unless it is given another. */
    static constexpr int defaultStyleId = 503;

    /** The number of image places (setImageForState indexes 0 to 7). */
    static constexpr int numImageIndexes = 8;

    /** The image index of the off image. */
    static constexpr int offImageIndex = 0;

    /** The image index of the on image (index 4 addresses it as well). */
    static constexpr int onImageIndex = 2;

    /** The kind of a menu button: it has a menu area in its bottom-right corner. */
    static constexpr int menuButtonKind = 2;

    /** A button with an empty name; the style id is kept for the owner and not read. */
    explicit Button (int styleId = defaultStyleId);

    /** A button (style id defaultStyleId) with the preset applied. */
    explicit Button (unsigned type);

    ~Button() override;

    /** Applies a preset (1 to 22); the preset the button already has does nothing. */
    void setType (unsigned newType);

    /** The preset last applied; 0 for none. */
    [[nodiscard]] unsigned getType() const noexcept { return type; }

    /** The off image becomes a copy of the image cache's drawable of the SVG text (which must live for the process). */
    void setIconSvg (const char* svg, size_t size);

    /** The off image becomes a copy of the drawable. */
    void setImage (std::shared_ptr<juce::Drawable> drawable);

    /**
        Stores a copy of the drawable at the image index: 0 the off image, 2 and 4 the on image,
        1, 3, 5, 6 and 7 places nothing draws; other indexes are ignored. An empty drawable keeps
        the stored image. A switch stores no images.
    */
    void setImageForState (int index, std::shared_ptr<juce::Drawable> drawable);

    /** The image stored at the index (2 and 4 give the on image); null when there is none. */
    [[nodiscard]] juce::Drawable* getImage (int index) const noexcept;

    /** What the button shows: the on image when toggled on and it has one, else the off image. */
    [[nodiscard]] juce::Drawable* getImageToShow() const noexcept;

    /** Sets the inner spacing in pixels (empty: the padding ratio of the smaller side) and restores the default ratio. */
    void setPadding (std::optional<float> newPadding);

    /** The inner spacing in pixels; empty when the padding ratio applies. */
    [[nodiscard]] std::optional<float> getPadding() const noexcept { return padding; }

    /** The style id given at construction. */
    [[nodiscard]] int getStyleId() const noexcept { return styleId; }

    /** The modifier keys of the last click. */
    [[nodiscard]] juce::ModifierKeys getLastClickModifiers() const noexcept { return lastClickModifiers; }

    /** The menu square of a menu button: 5 by 5 at most, 1 pixel in from the bottom-right corner; empty for other kinds. */
    [[nodiscard]] juce::Rectangle<float> getCornerIndicatorBounds() const;

    /** True for a menu button when the event holds the right button or its press started in the menu square. */
    [[nodiscard]] bool isInMenuArea (const juce::MouseEvent& e) const;

    /** The ratio that setPadding restores. */
    float defaultPaddingRatio = 0.1f;

    /** Called after every click (toggle or click message) with its modifiers. */
    std::function<void (const juce::ModifierKeys&)> onClickWithModifiers;

    /** Called instead of a click when a menu button is released in its menu area. */
    std::function<void()> onMenuClick;

    /** 0 plain; 1 a toggle button for accessibility; 2 a menu button; 3, 4 and 6 drawing variants; others draw as 0. */
    int kind = 0;

    /** The padding as a ratio of the smaller side, used when no padding in pixels is set. */
    float paddingRatio = 0.1f;

    /** Non-zero: image and text side by side; 0: the image above the text when the button is taller than wide. */
    int horizontalContent = 1;

    /** The corner radius of the face. */
    float cornerRadius = 4.0f;

    /** True: the image is drawn at iconSize; false: it fills the button less the padding. */
    bool fixedIconSize = true;

    /** False hides the image. */
    bool showImage = true;

    /** The image's edge in pixels when fixedIconSize is set. */
    float iconSize = 16.0f;

    /** The image colour for toggle state off and on; transparent black means unset (black). */
    std::array<juce::Colour, 2> stateImageColours {};

    /** 2: the image before the text; any other value: the text first and the image after it. */
    int imagePlacement = 0;

    /** The placement of the text (framework justification flags). */
    int textJustification = juce::Justification::centred;

protected:
    /** @internal */
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** @internal */
    void buttonStateChanged() override;
    /** @internal */
    void internalClickCallback (const juce::ModifierKeys& modifiers) override;
    /** @internal */
    void mouseDown (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& e) override;
    /** @internal */
    void colourChanged() override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void applyPreset (unsigned preset);
    void applyWindowButtonSettings();
    void setIcons (const char* offSvg, size_t offSize, const char* onSvg, size_t onSize);
    [[nodiscard]] static int storageIndex (int index) noexcept;

    unsigned type = 0;
    std::array<std::unique_ptr<juce::Drawable>, numImageIndexes> images;
    std::optional<float> padding;
    int styleId = 503;
    juce::ModifierKeys lastClickModifiers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};
} // namespace zq::View::Components
