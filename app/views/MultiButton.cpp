/*
 * Draws the in-house button first and the translucent progress bar second, so the button's text
 * and icon stay visible through it.
 */
#include "MultiButton.h"

void MultiButton::paint (juce::Graphics& g)
{
    zq::View::Components::Button::paint (g);

    if (progress != 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x4c)));
        g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (getWidth()) * progress, static_cast<float> (getHeight())), cornerRadius);
    }
}
