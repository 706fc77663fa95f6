#pragma once

#include "IZQLabel.h"
#include "ZQControlT.h"

#include <zq/view/presentation/ControlType.h>

namespace zq::View::Components
{
/**
    The label of the control family: a framework label with the control properties. The
    look-and-feel makes one as the text box of a combo box that has a style kind. Message thread
    only.
*/
class ZQLabel : public ZQControlT<juce::Label, IZQLabel>
{
public:
    /** A label with a component name and a text. */
    explicit ZQLabel (const juce::String& nameOfComponent = {}, const juce::String& labelText = {});

    ~ZQLabel() override;

    /** A label. */
    [[nodiscard]] int getControlType() const override { return Presentation::ControlType::label; }

protected:
    /** The framework's editor, which also takes the label's title, description and help text, in style kind StyleKind::labelEditor. */
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZQLabel)
};
} // namespace zq::View::Components
