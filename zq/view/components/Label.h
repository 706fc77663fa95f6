#pragma once

#include <zq/view/ZDNComponentT.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Components
{
/**
    The text label of the in-house library: a framework label on the component base with numbered
    style presets (font, justification, text and background colours, and whether clicks pass
    through), a measure of the size its text needs, and small editing adjustments.

    It is drawn by its look-and-feel's in-house label interface (LookAndFeelMethods), so the
    look-and-feel in effect for it must be the in-house one or derived from it.
    Message thread only.
*/
class Label : public zq::View::ZDNComponentT<juce::Label>
{
public:
    /** The drawing interface of in-house labels, implemented by the in-house look-and-feel. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** Draws the whole label: styled when it has a style kind, else as an in-house label. */
        virtual void drawZQLabel (juce::Graphics& g, Label& label) = 0;
    };

    /** A label with an empty name, the given text, no border and no preset applied. */
    explicit Label (const juce::String& text = {});

    /**
        Applies a preset (0 to 16; any other value behaves as 0): font, justification, text and
        background colours, and for some presets clicks passing through. Applying the preset the
        label already has does nothing; a pass-through set by a preset is never undone.
    */
    void setStyle (int newStyle);

    /** The preset last applied by setStyle (0 at first). */
    [[nodiscard]] int getStyle() const noexcept { return style; }

    /** Whether the label shows its text in capitals (presets 12 and 15). */
    [[nodiscard]] bool showsTextInCapitals() const noexcept;

    /** The text as the label shows it: upper-cased for presets 12 and 15. */
    [[nodiscard]] juce::String getDisplayedText() const;

    /** The size the text needs in the look-and-feel's label font, borders included. */
    void getIdealSize (int& width, int& height);

    /** The width part of getIdealSize. */
    [[nodiscard]] int getIdealWidth();

    /** Makes the label painter draw the text as wrapped multi-line text from the top-left. */
    void useAlternativeTextDrawing() noexcept { alternativeTextDrawing = true; }

    /** Whether useAlternativeTextDrawing has been called. */
    [[nodiscard]] bool usesAlternativeTextDrawing() const noexcept { return alternativeTextDrawing; }

    /** Lets the label receive events while another component is modal (off at first). */
    void setAllowEventsWhileModal (bool shouldAllow) noexcept { allowEventsWhileModal = shouldAllow; }

    /** Shows the text-beam cursor over a label that can be edited by a click or a double click. */
    void mouseEnter (const juce::MouseEvent& event) override;

    /** Restores the normal cursor. */
    void mouseExit (const juce::MouseEvent& event) override;

    /** Drawn by the look-and-feel's drawZQLabel (styled with a style kind). */
    void paint (juce::Graphics& g) override;

    /** Whether the label takes events while another component is modal. */
    bool canModalEventBeSentToComponent (const juce::Component* targetComponent) override;

protected:
    /** The framework's label editor with no left or top text indent. */
    juce::TextEditor* createEditorComponent() override;

    /** The framework's notifications, then the editor takes the label's justification. */
    void editorShown (juce::TextEditor* textEditor) override;

private:
    int style = 0;
    int justification = juce::Justification::centredLeft;
    bool alternativeTextDrawing = false;
    bool allowEventsWhileModal = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Label)
};
} // namespace zq::View::Components
