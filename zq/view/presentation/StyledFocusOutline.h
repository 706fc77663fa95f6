#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Presentation
{
class LookAndFeel;

/**
    The keyboard-focus outline of the in-house control family: a one-pixel rectangle in the
    look-and-feel's colour 2038 (opaque red when the look-and-feel has none) around the focused
    component, or around the text and icon of a check or radio control (types 8 and 9).
    Message thread only.
*/
class StyledFocusOutline : public juce::FocusOutline::OutlineWindowProperties
{
public:
    /** The colour id the outline is drawn in. */
    static constexpr int outlineColourId = 2038;

    /** Takes the outline colour from the look-and-feel, which must outlive the outline. */
    explicit StyledFocusOutline (LookAndFeel& lookAndFeel);

    /** The styled bounds of a check or radio control, else the local bounds, in screen coordinates. */
    juce::Rectangle<int> getOutlineBounds (juce::Component& focusedComponent) override;

    /** A rectangle outline of thickness 1 along the window's edges. */
    void drawOutline (juce::Graphics& g, int width, int height) override;

    /** The colour the outline is drawn in. */
    [[nodiscard]] juce::Colour getColour() const noexcept { return colour; }

private:
    LookAndFeel& lookAndFeel;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyledFocusOutline)
};
} // namespace zq::View::Presentation
