#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Utils
{
/**
    Tracks whether the mouse is over a component or any of its children (or over a modal
    component inside it). While hovered it re-checks every 100 ms, so leaving through a child,
    a popup or another window is noticed.
*/
class MouseListener : private juce::Timer
{
public:
    /** Starts tracking the component and all its nested children. */
    explicit MouseListener (juce::Component& component);

    /** Stops tracking (when the component still exists). */
    ~MouseListener() override;

    /** Whether the mouse is over the tracked tree. */
    [[nodiscard]] bool isHovered() const noexcept { return hovered; }

    /** Whether a change of hover repaints the tracked component (true at first). */
    void setRepaintOnChange (bool shouldRepaint) noexcept { repaintOnChange = shouldRepaint; }

    /** Re-checks the hover now (as the timer does). */
    void updateHover() { update (std::nullopt); }

protected:
    void timerCallback() override;

    /** Called when the mouse comes over the tracked tree. */
    virtual void hoverStarted() {}

    /** Called for every mouse move within the tracked tree. */
    virtual void mouseMoved (const juce::MouseEvent&) {}

    /** Called when the mouse has left the tracked tree. */
    virtual void hoverEnded() {}

    /** A further reason to count as hovered; false by default. */
    [[nodiscard]] virtual bool isHoveredExtra() { return false; }

private:
    /** Forwards the tracked tree's mouse events to the listener. */
    class MouseListenerProxy final : public juce::MouseListener
    {
    public:
        explicit MouseListenerProxy (Utils::MouseListener& ownerToUse) :
            owner (ownerToUse)
        {}

        void mouseEnter (const juce::MouseEvent&) override { owner.update (true); }
        void mouseExit (const juce::MouseEvent&) override { owner.update (false); }
        void mouseMove (const juce::MouseEvent& event) override { owner.mouseMoved (event); }

    private:
        Utils::MouseListener& owner;
    };

    void update (std::optional<bool> newState);
    [[nodiscard]] bool computeHovered();

    juce::Component::SafePointer<juce::Component> component;
    bool hovered = false;
    bool repaintOnChange = true;
    MouseListenerProxy proxy { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseListener)
};
} // namespace zq::View::Utils
