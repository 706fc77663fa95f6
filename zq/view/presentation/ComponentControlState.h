#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Presentation
{
/**
    The control-state flags of a component (see ControlState) in variant 1: disabled when it is
    not enabled, pressed while a pointer drags over it or one of its children, under the mouse
    when the mouse is over it or a child, else normal. Message thread only.
*/
[[nodiscard]] int getComponentControlState (const juce::Component& component);
} // namespace zq::View::Presentation
