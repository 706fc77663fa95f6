/*
 * Carries a style's font, margins and justification over to a text editor. A new style kind,
 * look-and-feel or size leads to applyStyle, whose own setters can call resized; the applyingStyle
 * flag sends those inner calls straight to the framework's layout instead of starting over.
 */
#include "ZQTextBox.h"

#include "ZQTextBoxLookAndFeelMethods.h"

namespace zq::View::Components
{
ZQTextBox::ZQTextBox (const juce::String& nameOfComponent) :
    ZQControlT<juce::TextEditor> (nameOfComponent)
{
}

ZQTextBox::~ZQTextBox() = default;

void ZQTextBox::setStyleKind (std::optional<int> kind)
{
    ZQControlT::setStyleKind (kind);
    applyStyle();
    repaint();
}

void ZQTextBox::applyStyle()
{
    auto* styled = dynamic_cast<ZQTextBoxLookAndFeelMethods*> (&getLookAndFeel());

    if (applyingStyle || styled == nullptr || ! styleKind.has_value())
        return;

    // Setting the border lays the editor out, which comes back here.
    const juce::ScopedValueSetter<bool> guard (applyingStyle, true);

    const auto state = getControlState();
    const auto& style = styled->getStyle (styleKind, state);
    const auto font = styled->getStyleFont (styleKind, state);

    if (getFont() != font)
    {
        // setFont covers only text inserted from now on, so the text already in the box is changed
        // separately.
        setFont (font);
        applyFontToAllText (font);
    }

    setIndents (0, 0);

    const auto insets = styled->getStyledContentBounds (styleKind, state, this);
    const juce::BorderSize<int> margins (insets.top, insets.left, insets.bottom, insets.right);

    if (getBorder() != margins)
        setBorder (margins);

    // The defaults are sums of framework flags: 9 is left (1) plus top (8), 33 is left (1) plus
    // vertically centred (32).
    const juce::Justification justification (style.justification.value_or (isMultiLine() ? 9 : 33));

    if (getJustificationType() != justification)
        setJustification (justification);

    // Runs even when no setting differed, because a new size alone also needs a new layout.
    juce::TextEditor::resized();
}

void ZQTextBox::resized()
{
    if (applyingStyle)
    {
        juce::TextEditor::resized();
        return;
    }

    // The margins of a single-line box depend on its height.
    if (styleKind.has_value())
        applyStyle();
    else
        juce::TextEditor::resized();
}

void ZQTextBox::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    applyStyle();
}
} // namespace zq::View::Components
