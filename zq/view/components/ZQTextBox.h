#pragma once

#include "ZQControlT.h"

#include <zq/view/presentation/ControlType.h>

namespace zq::View::Components
{
/**
    A text box of the control family: a framework text editor that, with a style kind, takes its
    font, inner margins and justification from its style (justification 9, top-left, for a
    multi-line box and 33 otherwise when the style has none), uses no text indents and lays its
    text out inside the margins. Control type ControlType::textBox. Message thread only.
*/
class ZQTextBox : public ZQControlT<juce::TextEditor>
{
public:
    /** A text box with a component name. */
    explicit ZQTextBox (const juce::String& nameOfComponent = {});

    ~ZQTextBox() override;

    /** A text box. */
    [[nodiscard]] int getControlType() const override { return Presentation::ControlType::textBox; }

    /** Takes the new kind's font, margins and justification, lays the text out again and repaints. */
    void setStyleKind (std::optional<int> kind) override;

    /** Takes the style's font, margins and justification again (after a change of multi-line mode, say). */
    void applyStyle();

    void resized() override;
    void lookAndFeelChanged() override;

private:
    bool applyingStyle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQTextBox)
};
} // namespace zq::View::Components
