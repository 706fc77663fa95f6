#pragma once

#include "ZQControlT.h"

#include <zq/view/presentation/ControlType.h>

namespace zq::View::Components
{
/**
    A plain control of the family that shows its icon, caption and text in its style kind: it
    paints itself through the look-and-feel's drawZQControl with the default DPI object, and
    draws nothing without a style kind (or with kind 1). Message thread only.
*/
class ZQStyledControl : public ZQControlT<juce::Component>
{
public:
    /** A control of the given control type (0: no type of its own). */
    explicit ZQStyledControl (int controlType = Presentation::ControlType::plain);

    ~ZQStyledControl() override;

    /** The type given at construction. */
    [[nodiscard]] int getControlType() const override { return type; }

    /** Repaints in the new kind. */
    void setStyleKind (std::optional<int> kind) override;

    void paint (juce::Graphics& g) override;

private:
    int type = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQStyledControl)
};
} // namespace zq::View::Components
