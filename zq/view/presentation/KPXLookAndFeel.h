#pragma once

#include "ZDNSharedLookAndFeel.h"

namespace KPX::Presentation
{
/** Dorvane's own look-and-feel, on the family's shared one: it changes only how bubbles are drawn. */
class KPXLookAndFeel : public zq::View::Presentation::ZDNSharedLookAndFeel
{
public:
    KPXLookAndFeel() = default;

    /** A rounded bubble (corner 3.0) without an arrow, in the bubble's background and outline colours. */
    void drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPXLookAndFeel)
};
} // namespace KPX::Presentation
