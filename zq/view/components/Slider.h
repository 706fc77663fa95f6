#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace zq::View::Components
{
/**
    The in-house slider: a framework slider drawn through the desktop's shared look-and-feel, with
    a default value that a double-click (or an Alt-click) returns to, a bipolar flag read by the
    rotary painters, two texts, an optional custom painter, a value label that prefixes the value
    text, arrow-key stepping and an inline editor that typing a number opens. Message thread only.
*/
class Slider : public juce::Slider, private juce::TextEditor::Listener
{
public:
    Slider();

    /** A slider with a component name. */
    explicit Slider (const juce::String& nameOfComponent);

    ~Slider() override;

    /** Stores the default value; a double-click (or an Alt-click) returns the slider to it. */
    virtual void setDefaultValue (double newDefaultValue);

    /** The value a double-click returns to (0 at first). */
    [[nodiscard]] virtual double getDefaultValue() const;

    /** Makes the value arc of a rotary slider run from the middle instead of the start. */
    virtual void setBipolar (bool shouldBeBipolar);

    /** Whether the value arc runs from the middle (false at first). */
    [[nodiscard]] virtual bool isBipolar() const;

    /** Stores both texts and refreshes the slider as for a look-and-feel change. */
    virtual void setTexts (const std::string& first, const std::string& second);

    /** The first of the two texts (empty at first). */
    [[nodiscard]] virtual const std::string& getFirstText() const;

    /** The second of the two texts (empty at first). */
    [[nodiscard]] virtual const std::string& getSecondText() const;

    /** A painter that replaces the slider's own drawing while it is enabled. */
    void setCustomPaint (std::function<void (juce::Graphics&)> painter);

    /** Switches the custom painter on or off (on at first, so setting one takes effect). */
    void setCustomPaintEnabled (bool shouldBeEnabled);

    /** The text put before the value (followed by ": ") when no text-from-value function is set. */
    void setValueLabel (const juce::String& newLabel);

    /** The value label (empty at first). */
    [[nodiscard]] const juce::String& getValueLabel() const noexcept { return valueLabel; }

    /** Whether the inline editor is showing. */
    [[nodiscard]] bool isInlineEditorShowing() const;

    /** The inline editor that covers the slider while a value is typed. */
    [[nodiscard]] juce::TextEditor& getInlineEditor() noexcept { return inlineEditor; }

    /** The text-from-value function when set; otherwise the value label and ": " (when there is one) and the value with one decimal. */
    juce::String getTextFromValue (double value) override;

    /** The custom painter when set and enabled; otherwise the shared look-and-feel's linear or rotary drawing. */
    void paint (juce::Graphics& g) override;

    void resized() override;

    /**
        Delete and Backspace do nothing; keys with Shift, Ctrl or Alt are not taken; Left and Down
        subtract the step, Up and Right add it (not taken when the step is 0); a digit, '-' or '+'
        opens the inline editor with that character.
    */
    bool keyPressed (const juce::KeyPress& key) override;

    void mouseEnter (const juce::MouseEvent& event) override;
    /** Also hides the value pop-up. */
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void showInlineEditor (const juce::String& initialText);
    void hideInlineEditor (bool applyText);

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    double defaultValue = 0.0;
    bool bipolar = false;
    std::string firstText, secondText;
    std::function<void (juce::Graphics&)> customPaint;
    bool customPaintEnabled = true;
    juce::String valueLabel;
    juce::TextEditor inlineEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};
} // namespace zq::View::Components
