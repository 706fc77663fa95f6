#pragma once

#include "ZQControl.h"

#include <zq/view/presentation/ComponentControlState.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zq::View::Components
{
/**
    Joins a framework component type with an interface of the control family. Every operation of
    the interface is answered by the ZQControl part, except the style-kind pair, which reads and
    sets the component's own style kind, and the calls that depend on the component: its state
    (the look-and-feel's control state of the component), its area (the local bounds) and the
    component itself. Message thread only.
*/
template <typename Base, typename Interface = IZQControl>
class ZQControlT : public Base, public virtual Interface, public ZQControl
{
public:
    using Base::Base;

    /** The component's style kind. */
    [[nodiscard]] std::optional<int> getStyleKind() const override { return this->styleKind; }

    /** Sets the component's style kind (the framework's and the interface's setter alike). */
    void setStyleKind (std::optional<int> kind) override { Base::setStyleKind (kind); }

    /** The look-and-feel's control state of the component. */
    [[nodiscard]] int getControlState() const override { return Presentation::getComponentControlState (*this); }

    /** The component's local bounds. */
    [[nodiscard]] juce::Rectangle<float> getControlArea() const override { return this->getLocalBounds().toFloat(); }

    /** This component. */
    [[nodiscard]] const juce::Component* getControlComponent() const override { return this; }
};
} // namespace zq::View::Components
