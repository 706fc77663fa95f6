/*
 * Draws bubbles as a plain rounded box, leaving the tip position unused.
 */
#include "KPXLookAndFeel.h"

namespace KPX::Presentation
{
void KPXLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&, const juce::Rectangle<float>& body)
{
    juce::Path path;
    // The box grows upwards only: a body from y 10 with height 20 is drawn from 8 to 30.
    path.addRoundedRectangle (body.getX(), body.getY() - 2.0f, body.getWidth(), body.getHeight() + 2.0f, 3.0f);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (path);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace KPX::Presentation
