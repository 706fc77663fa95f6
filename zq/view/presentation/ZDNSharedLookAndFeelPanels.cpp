// The shared look-and-feel's drawing of the in-house panels.

#include "ZDNSharedLookAndFeel.h"

namespace zq::View::Presentation
{
void ZDNSharedLookAndFeel::fillZQPanel (juce::Graphics& g, Components::Panel& panel)
{
    g.setColour (panel.findColour (Components::Panel::backgroundColourId));
    g.fillRect (panel.getLocalBounds());
}

void ZDNSharedLookAndFeel::drawZQFlowLayoutPanel (juce::Graphics&, Components::FlowLayoutPanelEx&)
{
}
} // namespace zq::View::Presentation
