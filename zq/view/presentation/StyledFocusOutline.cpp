/*
 * Works out where a keyboard-focus outline goes and paints it. The colour is fixed at
 * construction, while the bounds are computed afresh on each request: two control types get their
 * styled bounds, and anything else keeps its local bounds.
 */
#include "StyledFocusOutline.h"

#include "ControlType.h"
#include "LookAndFeel.h"

namespace zq::View::Presentation
{
// Asks isColourSpecified first because findColour asserts on an id that has no colour.
StyledFocusOutline::StyledFocusOutline (LookAndFeel& lookAndFeelToUse) :
    lookAndFeel (lookAndFeelToUse),
    colour (lookAndFeelToUse.isColourSpecified (outlineColourId) ? lookAndFeelToUse.findColour (outlineColourId)
                                                                 : juce::Colour (0xffff0000))
{
}

juce::Rectangle<int> StyledFocusOutline::getOutlineBounds (juce::Component& focusedComponent)
{
    auto bounds = focusedComponent.getLocalBounds();

    if (const auto* control = dynamic_cast<const Components::IZQControl*> (&focusedComponent))
    {
        if (const auto type = control->getControlType(); type == ControlType::outlinedControl || type == ControlType::markHost)
        {
            // Rounding outwards keeps fractional edges of the styled area inside the outline.
            const auto styled = lookAndFeel.getStyledControlBounds (Utils::IDpi::GetDefault(), *control, &focusedComponent)
                                    .getSmallestIntegerContainer();

            // An empty styled area would leave nothing to outline, so the local bounds stay.
            if (styled.getWidth() > 0 && styled.getHeight() > 0)
                bounds = styled;
        }
    }

    return focusedComponent.localAreaToGlobal (bounds);
}

void StyledFocusOutline::drawOutline (juce::Graphics& g, int width, int height)
{
    g.setColour (colour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)), 1.0f);
}
} // namespace zq::View::Presentation
