/*
 * Makes a label whose in-place editor takes over the label's descriptive texts and has a style
 * kind of its own.
 */
#include "ZQLabel.h"

#include <zq/view/presentation/StyleKind.h>

namespace zq::View::Components
{
ZQLabel::ZQLabel (const juce::String& nameOfComponent, const juce::String& labelText) :
    ZQControlT<juce::Label, IZQLabel> (nameOfComponent, labelText)
{
}

ZQLabel::~ZQLabel() = default;

juce::TextEditor* ZQLabel::createEditorComponent()
{
    auto* newEditor = juce::Label::createEditorComponent();
    // Copied once, when the editor is made: later changes to the label do not reach an open
    // editor.
    newEditor->setTitle (getTitle());
    newEditor->setDescription (getDescription());
    newEditor->setHelpText (getHelpText());
    newEditor->setStyleKind (Presentation::StyleKind::labelEditor);
    return newEditor;
}
} // namespace zq::View::Components
