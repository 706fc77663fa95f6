/*
 * Works out a component's state flags by testing in order of precedence, so a disabled component
 * never reads as pressed or hovered.
 */
#include "ComponentControlState.h"

#include "ControlState.h"

namespace zq::View::Presentation
{
int getComponentControlState (const juce::Component& component)
{
    if (! component.isEnabled())
        return ControlState::disabled | 1;

    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (! source.isDragging())
            continue;

        const auto* under = source.getComponentUnderMouse();

        // isParentOf looks through all levels, so a press on a grandchild counts too.
        if (under != nullptr && (under == &component || component.isParentOf (under)))
            return ControlState::mouseDown | 1;
    }

    if (component.isMouseOver (true))
        return ControlState::mouseOver | 1;

    return ControlState::normal | 1;
}
} // namespace zq::View::Presentation
