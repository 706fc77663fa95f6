#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace zq::View::Components
{
/**
    The properties every control of the in-house control family offers to the look-and-feel's
    styled painters: its control type, style kind and state, icons and texts by control state,
    font, justification and padding. ZQControl holds the data; ZQControlT joins it with a
    framework component, which answers the calls that depend on the component.

    Icons and texts are looked up by control state: the entry of the exact state, else that of
    its low six bits (state & 0x3f), else that of state 1, else the default (the default icon or
    an empty text). Message thread only.
*/
class IZQControl
{
public:
    virtual ~IZQControl() = default;

    /** The control type handed to the styled painters (1 for the label). */
    [[nodiscard]] virtual int getControlType() const = 0;

    /** The style kind of the control; empty for none. */
    [[nodiscard]] virtual std::optional<int> getStyleKind() const = 0;

    /** Sets the style kind of the control; empty for none. */
    virtual void setStyleKind (std::optional<int> kind) = 0;

    /** The style kind as a plain number, 0 when there is none. */
    [[nodiscard]] virtual int getStyleKindNumber() const = 0;

    /** The control-state flags the control is drawn in. */
    [[nodiscard]] virtual int getControlState() const = 0;

    /** The area the control is drawn in, in its own coordinates. */
    [[nodiscard]] virtual juce::Rectangle<float> getControlArea() const = 0;

    /** The component that shows the control; null when none does. */
    [[nodiscard]] virtual const juce::Component* getControlComponent() const = 0;

    /** Whether the control takes input. */
    [[nodiscard]] virtual bool isControlEnabled() const = 0;

    /** Where the control's icon goes when it places one itself. */
    [[nodiscard]] virtual juce::Rectangle<float> getIconArea() const = 0;

    /** The colour a transparent body falls back to in an active state. */
    [[nodiscard]] virtual juce::Colour getControlColour() const = 0;

    /** A free int property of the control. */
    [[nodiscard]] virtual int getIntProperty() const = 0;

    /** Sets the free int property. */
    virtual void setIntProperty (int value) = 0;

    /** The icon for a control state (see the lookup above); null when there is none. */
    [[nodiscard]] virtual std::shared_ptr<juce::Drawable> getIcon (int state) const = 0;

    /** Sets the icon of a control state. */
    virtual void setIconForState (int state, std::shared_ptr<juce::Drawable> icon) = 0;

    /** Sets the icon of a control state from SVG text through the image cache (the text must live as long as the process). */
    virtual void setIconForState (int state, const void* svgText, std::size_t size) = 0;

    /** Sets the icon used when no state has one. */
    virtual void setDefaultIcon (std::shared_ptr<juce::Drawable> icon) = 0;

    /** Sets the default icon from SVG text through the image cache (the text must live as long as the process). */
    virtual void setDefaultIcon (const void* svgText, std::size_t size) = 0;

    /** Sets the default icon from SVG text held by the caller. */
    virtual void setDefaultIcon (const std::string& svgText) = 0;

    /** The text for a control state (see the lookup above). */
    [[nodiscard]] virtual std::string getControlText (int state) const = 0;

    /** Sets the text of a control state. */
    virtual void setControlTextForState (int state, const std::string& text) = 0;

    /** Sets the text of state 1, the one every state falls back to. */
    virtual void setControlText (const std::string& text) = 0;

    /** The corner mask of the control's body: 1 left, 2 right, 4 top and 8 bottom edge squared. */
    [[nodiscard]] virtual int getCornerMask() const = 0;

    /** The caption for a control state, drawn before the text (see the lookup above). */
    [[nodiscard]] virtual std::string getControlCaption (int state) const = 0;

    /** Sets the caption of a control state. */
    virtual void setControlCaptionForState (int state, const std::string& caption) = 0;

    /** Sets the caption of state 1. */
    virtual void setControlCaption (const std::string& caption) = 0;

    /** The padding around the control's content. */
    [[nodiscard]] virtual juce::BorderSize<int> getControlPadding() const = 0;

    /** The font id of the control's text. */
    [[nodiscard]] virtual int getFontId() const = 0;

    /** Sets the font id of the control's text. */
    virtual void setFontId (int fontId) = 0;

    /** The justification flags of the control's text. */
    [[nodiscard]] virtual int getControlJustification() const = 0;

    /** Sets the justification flags of the control's text. */
    virtual void setControlJustification (int flags) = 0;
};
} // namespace zq::View::Components
