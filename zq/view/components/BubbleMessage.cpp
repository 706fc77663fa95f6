#include "BubbleMessage.h"

namespace zq::View::Components
{
namespace
{
// The framework's bubble sizes its content as the message plus these margins.
constexpr int marginX = 20;
constexpr int marginY = 14;
} // namespace

BubbleMessage::BubbleMessage() :
    juce::BubbleMessageComponent (fadeOutLengthMs)
{
}

void BubbleMessage::paintContent (juce::Graphics& g, int width, int height)
{
    const auto& layout = getTextLayout();
    const auto top = layout.getNumLines() == 1 ? 6 : 7;
    layout.draw (g, juce::Rectangle<int> (marginX / 2, top, width - marginX, height - marginY).toFloat());
}
} // namespace zq::View::Components
