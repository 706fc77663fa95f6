/*
 * Turns mouse events and a 100 ms timer into one hovered flag and calls the start and end hooks
 * only when it flips. Enter events set it directly, while exits and timer ticks recompute it from
 * what lies under the pointer.
 */
#include "MouseListener.h"

namespace zq::View::Utils
{
MouseListener::MouseListener (juce::Component& componentToTrack) :
    component (&componentToTrack)
{
    componentToTrack.addMouseListener (&proxy, true);
}

MouseListener::~MouseListener()
{
    stopTimer();

    if (auto* c = component.getComponent())
        c->removeMouseListener (&proxy);
}

void MouseListener::timerCallback()
{
    update (std::nullopt);
}

bool MouseListener::computeHovered()
{
    auto* tracked = component.getComponent();

    if (tracked == nullptr)
        return false;

    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();

        // A touch source counts only while it is dragging, since a lifted finger hovers over
        // nothing.
        if (under != nullptr && (under == tracked || tracked->isParentOf (under))
            && (source.isDragging() || ! source.isTouch()))
            return true;
    }

    if (tracked->isCurrentlyBlockedByAnotherModalComponent())
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            if (modal == tracked || tracked->isParentOf (modal))
                return true;
    }

    return isHoveredExtra();
}

void MouseListener::update (std::optional<bool> newState)
{
    // Only true is taken at its word: an exit may just be a move into a child, so false is
    // recomputed like an absent value.
    const auto now = (newState.has_value() && *newState) ? true : computeHovered();

    if (now == hovered)
        return;

    hovered = now;

    if (hovered)
    {
        hoverStarted();

        if (repaintOnChange && component != nullptr)
            component->repaint();

        startTimer (100);
    }
    else
    {
        stopTimer();
        hoverEnded();

        if (repaintOnChange && component != nullptr)
            component->repaint();
    }
}
} // namespace zq::View::Utils
