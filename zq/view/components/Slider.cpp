/*
 * Draws the value through the shared look-and-feel or a custom painter, and takes keys in two
 * ways. An arrow key changes the value at once, while a digit or sign opens a hidden text editor
 * laid over the slider. The editor reports back through the listener callbacks, which end in
 * hideInlineEditor, where typed text becomes the value. Both ways notify synchronously, so
 * listeners of a changed value have run when setValue returns.
 */
#include "Slider.h"

#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

namespace zq::View::Components
{
namespace
{
bool isTwoOrThreeValue (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical
           || style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;
}

// A key without a text character arrives as 0 and fails the test, so function keys do not open the
// editor.
bool opensInlineEditor (juce::juce_wchar character)
{
    return juce::CharacterFunctions::isDigit (character) || character == '-' || character == '+';
}
} // namespace

Slider::Slider() :
    Slider (juce::String())
{
}

Slider::Slider (const juce::String& nameOfComponent) :
    juce::Slider (nameOfComponent)
{
    // Arrow keys and typed numbers reach the slider only while it has the keyboard focus.
    setWantsKeyboardFocus (true);
    inlineEditor.addListener (this);
    // Added as a hidden child: it takes no clicks or drawing until showInlineEditor makes it
    // visible.
    addChildComponent (inlineEditor);
}

Slider::~Slider()
{
    inlineEditor.removeListener (this);
}

void Slider::setDefaultValue (double newDefaultValue)
{
    defaultValue = newDefaultValue;
    setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
}

double Slider::getDefaultValue() const
{
    return defaultValue;
}

void Slider::setBipolar (bool shouldBeBipolar)
{
    if (bipolar != shouldBeBipolar)
    {
        bipolar = shouldBeBipolar;
        repaint();
    }
}

bool Slider::isBipolar() const
{
    return bipolar;
}

void Slider::setTexts (const std::string& first, const std::string& second)
{
    firstText = first;
    secondText = second;
    // Goes further than a repaint: lookAndFeelChanged runs too, so anything built from the texts
    // there is made again.
    sendLookAndFeelChange();
}

const std::string& Slider::getFirstText() const
{
    return firstText;
}

const std::string& Slider::getSecondText() const
{
    return secondText;
}

void Slider::setCustomPaint (std::function<void (juce::Graphics&)> painter)
{
    customPaint = std::move (painter);
    repaint();
}

void Slider::setCustomPaintEnabled (bool shouldBeEnabled)
{
    if (customPaintEnabled != shouldBeEnabled)
    {
        customPaintEnabled = shouldBeEnabled;
        repaint();
    }
}

void Slider::setValueLabel (const juce::String& newLabel)
{
    if (valueLabel != newLabel)
    {
        valueLabel = newLabel;
        // The text box keeps the string it was last given, so it must be refreshed through
        // getTextFromValue; a repaint alone would leave the old label in it.
        updateText();
        repaint();
    }
}

bool Slider::isInlineEditorShowing() const
{
    return inlineEditor.isVisible();
}

juce::String Slider::getTextFromValue (double value)
{
    if (textFromValueFunction != nullptr)
        return textFromValueFunction (value);

    // With the label "Gain", 3.14159 gives "Gain: 3.1"; without a label it gives "3.1". A
    // text-from-value function skips the label altogether.
    const auto number = juce::String::formatted ("%.1f", value);
    return valueLabel.isEmpty() ? number : valueLabel + ": " + number;
}

void Slider::paint (juce::Graphics& g)
{
    if (customPaint != nullptr && customPaintEnabled)
    {
        customPaint (g);
        return;
    }

    const auto style = getSliderStyle();

    // This style is made of the framework's child buttons, which draw themselves.
    if (style == juce::Slider::IncDecButtons)
        return;

    // The shared object is used directly, so a look-and-feel set on this slider alone does not
    // change this drawing.
    auto& shared = Presentation::GetLookAndFeel();
    const auto area = shared.getSliderLayout (*this).sliderBounds;

    if (isRotary())
    {
        const auto rotary = getRotaryParameters();
        // The rotary drawing takes the value as a proportion from 0 to 1, whereas the linear
        // drawing below takes positions in pixels.
        shared.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                 static_cast<float> (valueToProportionOfLength (getValue())),
                                 rotary.startAngleRadians, rotary.endAngleRadians, *this);
        return;
    }

    const auto position = getPositionOfValue (getValue());
    // The framework allows the minimum and maximum values to be read only in two- and three-value
    // styles; other styles pass the main position three times.
    const auto twoOrThree = isTwoOrThreeValue (style);
    shared.drawLinearSlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), position,
                             twoOrThree ? getPositionOfValue (getMinValue()) : position,
                             twoOrThree ? getPositionOfValue (getMaxValue()) : position, style, *this);
}

void Slider::resized()
{
    juce::Slider::resized();
    inlineEditor.setBounds (getLocalBounds());
}

bool Slider::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Tested before the modifiers, so these keys are consumed even with Shift, Ctrl or Alt held
    // and do not travel on to a parent.
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return true;

    const auto modifiers = key.getModifiers();

    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    const auto step = getInterval();
    const auto down = code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey;
    const auto up = code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey;

    if (down || up)
    {
        if (step == 0.0)
            return false;

        // setValue limits the result to the range, so at either end the key is still consumed but
        // the value stays. With a step of 0.5, Up takes 2.0 to 2.5.
        setValue (getValue() + (up ? step : -step), juce::sendNotificationSync);
        return true;
    }

    if (const auto character = key.getTextCharacter(); opensInlineEditor (character))
    {
        // This key press is used up here, so its character is handed over as the editor's first
        // text. For "12", the '1' comes this way and the '2' goes straight to the editor.
        showInlineEditor (juce::String::charToString (character));
        return true;
    }

    return false;
}

void Slider::mouseEnter (const juce::MouseEvent& event)
{
    juce::Slider::mouseEnter (event);
}

void Slider::mouseExit (const juce::MouseEvent& event)
{
    // The framework's exit handling drops the value pop-up.
    juce::Slider::mouseExit (event);
}

void Slider::mouseDown (const juce::MouseEvent& event)
{
    juce::Slider::mouseDown (event);
}

void Slider::mouseDrag (const juce::MouseEvent& event)
{
    juce::Slider::mouseDrag (event);
}

void Slider::mouseUp (const juce::MouseEvent& event)
{
    juce::Slider::mouseUp (event);
}

void Slider::showInlineEditor (const juce::String& initialText)
{
    inlineEditor.setBounds (getLocalBounds());
    // The false suppresses the text-change message, as this text is set by the slider.
    inlineEditor.setText (initialText, false);
    inlineEditor.moveCaretToEnd();
    inlineEditor.setVisible (true);
    inlineEditor.toFront (false);
    // Focus comes last because a component that is not visible cannot take it.
    inlineEditor.grabKeyboardFocus();
}

void Slider::hideInlineEditor (bool applyText)
{
    // Hiding the editor makes it lose focus, which calls back here with applyText true. The editor
    // is invisible by then and the call ends here; otherwise Escape would apply the text it should
    // discard.
    if (! inlineEditor.isVisible())
        return;

    // Text and focus are read before hiding, since hiding takes the focus away. A lone '-' has no
    // digit, so it closes the editor without touching the value.
    const auto text = inlineEditor.getText().trim();
    const auto hadFocus = inlineEditor.hasKeyboardFocus (true);
    inlineEditor.setVisible (false);

    // Focus returns to the slider so that arrow keys keep working, but only if the editor still
    // had it; a click elsewhere keeps its new focus.
    if (hadFocus && isShowing())
        grabKeyboardFocus();

    // A typed number becomes the value (limited to the range); anything else leaves it alone.
    if (applyText && text.containsAnyOf ("0123456789"))
        setValue (getValueFromText (text), juce::sendNotificationSync);
}

void Slider::textEditorReturnKeyPressed (juce::TextEditor&)
{
    hideInlineEditor (true);
}

void Slider::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    hideInlineEditor (false);
}

void Slider::textEditorFocusLost (juce::TextEditor&)
{
    hideInlineEditor (true);
}
} // namespace zq::View::Components
