#pragma once

#include <zq/view/ZDNComponentT.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::Features::ZDNDialog
{
/**
    The content of a message box: the message as read-only, word-wrapped text, 400 pixels wide
    and as high as the text needs, with a 30-pixel margin. Message thread only.
*/
class DialogContentView : public zq::View::ZDNComponentT<juce::Component>
{
public:
    /** A view of the text, sized to it. */
    explicit DialogContentView (const juce::String& text);

    /** The text editor that shows the text. */
    [[nodiscard]] juce::TextEditor& getEditor() noexcept { return editor; }

    /** Puts the editor at the margin with its stored size. */
    void resized() override;

private:
    juce::TextEditor editor;
    int margin = 30;
    int editorWidth = 0;
    int editorHeight = 0;
    int viewWidth = 400;
    int viewHeight = 150;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogContentView)
};
} // namespace zq::Features::ZDNDialog
