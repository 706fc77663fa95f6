#pragma once

#include "ZQControlT.h"

#include <zq/view/presentation/ControlType.h>

namespace zq::View::Components
{
/**
    A button of the control family: a framework button drawn through the look-and-feel's
    drawZQControl. Its control state carries 1 + its toggle state in the variant bits, or 4
    while it is mixed, so that its icons, texts and styles follow the check state. Control type 2
    is a push button; a check or radio control takes type 8 or 9 (the keyboard-focus outline then
    hugs its mark and text). Message thread only.
*/
class ZQButtonControl : public ZQControlT<juce::Button>
{
public:
    /** Check states of setCheckState. */
    static constexpr int off = 1, on = 2, mixed = 4;

    /** A button of the given control type. */
    explicit ZQButtonControl (int controlType = Presentation::ControlType::button, const juce::String& buttonName = {});

    ~ZQButtonControl() override;

    /** The type given at construction. */
    [[nodiscard]] int getControlType() const override { return type; }

    /** The framework control state with the variant bits set to 1 + the toggle state, or 4 while mixed. */
    [[nodiscard]] int getControlState() const override;

    /** The button's connected edges (1 left, 2 right, 4 top, 8 bottom). */
    [[nodiscard]] int getCornerMask() const override { return getConnectedEdgeFlags(); }

    /** 1 off, 2 on, 4 mixed; a change sets the toggle state (on only for 2) with notification. Other values are ignored. */
    void setCheckState (int newState);

    /** The check state: 1 off, 2 on, 4 mixed. */
    [[nodiscard]] int getCheckState() const;

    /** Sets the text of state 1 and the button text. */
    void setControlText (const std::string& text) override;

    /** Leaves the mixed state; clicks on a toggling button come through here too. */
    void setToggleState (bool shouldBeOn, juce::NotificationType notification) override;

    /** Repaints in the new kind. */
    void setStyleKind (std::optional<int> kind) override;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int type = 2;
    bool isMixed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQButtonControl)
};
} // namespace zq::View::Components
