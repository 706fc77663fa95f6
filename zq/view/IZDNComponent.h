#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace zq::View
{
/**
    What every in-house component and view can do beyond its framework base: build what it needs
    once it sits under a native window.
*/
class IZDNComponent
{
public:
    /** Destroys the component's own part. */
    virtual ~IZDNComponent() = default;

    /** Builds what the component needs once it is on screen; an empty text means success, any
        other text is the reason it failed. Does nothing here. */
    [[nodiscard]] virtual juce::String initialiseComponent() { return {}; }
};

/** When on, every in-house component draws a white outline with its class name over itself (a
    debugging aid; off unless a developer turns it on). Message thread only. */
extern bool showComponentPlaceholders;

/** The class name of the component's most derived type, fully qualified (e.g. "zq::View::Components::Label"). */
[[nodiscard]] std::string getComponentClassName (const juce::Component& component);

/** The part of the component not hidden by its ancestors' bounds or by visible opaque siblings in
    front of it, in its own coordinates: the smallest rectangle enclosing what remains. */
[[nodiscard]] juce::Rectangle<int> getVisibleArea (const juce::Component& component);

/** Draws the debugging placeholder of a component: outline, diagonals and its class name. */
void paintComponentPlaceholder (juce::Graphics& g, const juce::Component& component);
} // namespace zq::View
