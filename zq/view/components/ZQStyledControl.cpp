/*
 * Hands itself to the look-and-feel to be drawn, and repaints when its style kind changes.
 */
#include "ZQStyledControl.h"

#include "ZQControlLookAndFeelMethods.h"

namespace zq::View::Components
{
ZQStyledControl::ZQStyledControl (int controlType) :
    type (controlType)
{
}

ZQStyledControl::~ZQStyledControl() = default;

void ZQStyledControl::setStyleKind (std::optional<int> kind)
{
    ZQControlT::setStyleKind (kind);
    repaint();
}

void ZQStyledControl::paint (juce::Graphics& g)
{
    // Looked up at each paint, so no pointer is left over when the look-and-feel changes.
    if (auto* methods = dynamic_cast<ZQControlLookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawZQControl (g, *this);
}
} // namespace zq::View::Components
