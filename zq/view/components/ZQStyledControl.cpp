#include "ZQStyledControl.h"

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
    if (auto* styled = dynamic_cast<Presentation::LookAndFeel*> (&getLookAndFeel()))
        styled->drawZQControl (g, *this);
}
} // namespace zq::View::Components
