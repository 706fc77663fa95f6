/*
 * Painting finds the drawing interface by a cast on the look-and-feel in effect at that moment.
 */
#include "Panel.h"

namespace zq::View::Components
{
Panel::Panel() = default;
Panel::~Panel() = default;

void Panel::paint (juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->fillZQPanel (g, *this);
}
} // namespace zq::View::Components
