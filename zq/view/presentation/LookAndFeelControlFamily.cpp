// The look-and-feel's drawing of the in-house control family: controls read through their
// interface, the outline bounds of a control and the keyboard-focus outline.

#include "LookAndFeel.h"
#include "StyledFocusOutline.h"

#include <algorithm>

namespace zq::View::Presentation
{
// Draws a control through IZQControl alone: the state is read once, then the icon, caption and
// text are fetched for that same state and passed on to drawStyledComponent.
// getStyledControlBounds asks the control the same questions and runs the same layout, so its
// result follows the painted content. The focus-outline method covers a control and whatever sits
// inside it.
void LookAndFeel::drawZQControl (juce::Graphics& g, const Utils::IDpi& dpi, const Components::IZQControl& control)
{
    const auto state = control.getControlState();
    const auto icon = control.getIcon (state);

    drawStyledComponent (g, dpi, control.getControlComponent(), control.getControlType(), control.getControlArea(),
                         control.getControlColour(), icon.get(), juce::String::fromUTF8 (control.getControlCaption (state).c_str()),
                         juce::String::fromUTF8 (control.getControlText (state).c_str()), control.getStyleKind(), state,
                         control.getCornerMask());
}

void LookAndFeel::drawZQControl (juce::Graphics& g, const Components::IZQControl& control)
{
    drawZQControl (g, Utils::IDpi::GetDefault(), control);
}

juce::Rectangle<float> LookAndFeel::getStyledControlBounds (const Utils::IDpi& dpi, const Components::IZQControl& control, const juce::Component* component)
{
    const auto area = control.getControlArea();
    const auto state = control.getControlState();
    const auto layout = computeStyledLayout (dpi, component, control.getControlType(), area, true,
                                             juce::String::fromUTF8 (control.getControlCaption (state).c_str()),
                                             juce::String::fromUTF8 (control.getControlText (state).c_str()),
                                             control.getStyleKind(), state);

    // An empty part is left out, so an icon alone or a text alone sets the bounds. With neither,
    // the result is empty and is returned unchanged.
    auto bounds = layout.iconBounds.isEmpty()   ? layout.textBounds
                  : layout.textBounds.isEmpty() ? layout.iconBounds
                                                : layout.iconBounds.getUnion (layout.textBounds);

    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return bounds;

    // The same margin on the right as the content has on the left or above and below, and the
    // area's full height.
    const auto margin = std::max ((area.getHeight() - bounds.getHeight()) / 2.0f, bounds.getX() - area.getX());
    // For a 100 by 24 area at the origin with content from x 5 to 65 and 16 high, the margin is
    // the larger of 4 and 5, so the right edge is 70 and the result 70 by 24.
    const auto right = bounds.getRight() + margin;
    bounds.setY (area.getY());
    bounds.setHeight (area.getHeight());
    bounds.setRight (right);
    // setLeft keeps the right edge where it is, so the edge set just before survives.
    bounds.setLeft (std::min (right, area.getX()));
    return bounds;
}

std::unique_ptr<juce::FocusOutline> LookAndFeel::createFocusOutlineForComponent (juce::Component& component)
{
    // The walk starts at the component itself, so a control and a child focused inside it both get
    // the styled outline.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<Components::IZQControl*> (c) != nullptr)
            return std::make_unique<juce::FocusOutline> (std::make_unique<StyledFocusOutline> (*this));

    return LookAndFeel_V4::createFocusOutlineForComponent (component);
}

bool LookAndFeel::hasControlAncestor (const juce::Component& component)
{
    // This walk starts at the parent, so a control does not count as its own ancestor.
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (dynamic_cast<const Components::IZQControl*> (parent) != nullptr)
            return true;

    return false;
}
} // namespace zq::View::Presentation
