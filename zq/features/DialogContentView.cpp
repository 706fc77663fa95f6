/*
 * Shows a message in a read-only editor and derives the view's height from the height of the
 * wrapped text.
 */
#include <zq/features/DialogContentView.h>

namespace zq::Features::ZDNDialog
{
DialogContentView::DialogContentView (const juce::String& text)
{
    editor.setFont (juce::Font (12.0f, juce::Font::plain));
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setScrollbarsShown (false);
    editor.setLineSpacing (1.5f);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setText (text, false);

    // The editor takes the width left by the margins and the height its text needs there.
    editorWidth = viewWidth - juce::roundToInt (1.5 * margin);
    // The width comes first, because the wrapping and so the text height depend on it.
    editor.setSize (editorWidth, editor.getHeight());
    editorHeight = editor.getTextHeight();
    editor.setSize (editorWidth, editorHeight);

    viewHeight = editorHeight + 45;
    // Calls resized, which needs the editor's stored size; the 45 extra pixels are 30 above the
    // text and 15 below.
    setSize (viewWidth, viewHeight);
    addAndMakeVisible (editor);
}

void DialogContentView::resized()
{
    editor.setBounds (margin, margin, editorWidth, editorHeight);
}
} // namespace zq::Features::ZDNDialog
