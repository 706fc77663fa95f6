#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Components
{
class Button;

/**
    The accessibility handler of the in-house button: a button, or a toggle button for kind 1,
    without accessibility actions, titled by the component's title or else the button text.
*/
class ButtonAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    /** Wraps the button in the given role; the button outlives its handler. */
    ButtonAccessibilityHandler (Button& buttonToWrap, juce::AccessibilityRole accessibilityRole);

    /** The component's title, or the button text when the title is empty. */
    [[nodiscard]] juce::String getTitle() const override;

private:
    Button& button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonAccessibilityHandler)
};
} // namespace zq::View::Components
