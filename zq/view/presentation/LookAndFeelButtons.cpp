// The in-house button with a style kind, drawn through the style system.

#include "LookAndFeel.h"

#include "ControlType.h"

namespace zq::View::Presentation
{
void LookAndFeel::drawStyledButton (juce::Graphics& g, Components::Button& button)
{
    drawStyledComponent (g, Utils::IDpi::GetDefault(), &button, ControlType::button, button.getLocalBounds().toFloat(), juce::Colours::transparentBlack,
                         button.getImageToShow(), button.getTitle(), button.getButtonText(), button.styleKind,
                         getButtonState (button), button.getConnectedEdgeFlags());
}

juce::Rectangle<float> LookAndFeel::getCornerIndicatorBounds (const Components::Button& button)
{
    return button.getCornerIndicatorBounds();
}
} // namespace zq::View::Presentation
