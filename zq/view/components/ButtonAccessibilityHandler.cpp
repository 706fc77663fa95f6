/*
 * Names the button for assistive technology, reading the text at each query: with no title set, a
 * button showing OK is announced as OK.
 */
#include "ButtonAccessibilityHandler.h"

#include "Button.h"

namespace zq::View::Components
{
ButtonAccessibilityHandler::ButtonAccessibilityHandler (Button& buttonToWrap, juce::AccessibilityRole accessibilityRole) :
    juce::AccessibilityHandler (buttonToWrap, accessibilityRole),
    button (buttonToWrap)
{
}

juce::String ButtonAccessibilityHandler::getTitle() const
{
    const auto title = button.getTitle();
    return title.isNotEmpty() ? title : button.getButtonText();
}
} // namespace zq::View::Components
