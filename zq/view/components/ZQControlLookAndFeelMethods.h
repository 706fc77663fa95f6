#pragma once

#include "IZQControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Components
{
/**
    What the controls of the family that paint themselves (ZQButtonControl, ZQStyledControl) need
    of their look-and-feel: drawing a control from its type, area, icon, texts, kind and state.
    The in-house look-and-feel implements it; under any other look-and-feel these controls draw
    nothing.
*/
class ZQControlLookAndFeelMethods
{
public:
    virtual ~ZQControlLookAndFeelMethods() = default;

    /** Draws the control with the default DPI object. */
    virtual void drawZQControl (juce::Graphics& g, const IZQControl& control) = 0;
};
} // namespace zq::View::Components
