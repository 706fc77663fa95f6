// The framework widgets the look-and-feel draws through its style system: labels, combo-box text
// boxes and linear sliders.

#include "ControlType.h"
#include "LookAndFeel.h"
#include "StyleKind.h"

#include <zq/view/components/ZQLabel.h>

namespace zq::View::Presentation
{
namespace
{
// Routes framework widgets either to the style system or to the base look-and-feel, depending on
// whether the widget carries a style kind. A kind above unstyled gives a widget its fonts, text
// bounds and colours; the unstyled kind still enters the styled path, which then paints nothing.
// Combo boxes and bar sliders use this: they draw their text themselves, so their inner label is
// made unstyled.
bool isStyled (const juce::Component& component)
{
    return component.styleKind.has_value() && *component.styleKind > StyleKind::unstyled;
}
} // namespace

juce::Component* LookAndFeel::getStyledLabelHost (juce::Label& label)
{
    // The combo box is asked first because its text box is unstyled and would otherwise yield no
    // style. A null result means that neither carries a usable kind.
    if (auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent()); box != nullptr && isStyled (*box))
        return box;

    return isStyled (label) ? &label : nullptr;
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (label.styleKind.has_value())
        drawStyledFrameworkLabel (g, label);
    else
        LookAndFeel_V2::drawLabel (g, label);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    if (auto* host = getStyledLabelHost (label))
    {
        // The host's own state picks the style, so text edited in a combo box has the font in
        // which the box draws it.
        const auto& style = getStyle (host->styleKind, getControlState (*host));
        return getStyleFontById (Utils::IDpi::GetDefault(), style.fontId.value_or (4));
    }

    return label.getFont();
}

juce::Rectangle<int> LookAndFeel::getLabelEditorBounds (juce::Label& label)
{
    // A combo box's inner label takes the other path and gives the editor its whole area.
    if (auto* host = getStyledLabelHost (label); host != nullptr && dynamic_cast<juce::ComboBox*> (host) == nullptr)
    {
        const auto bounds = getStyledTextBounds (Utils::IDpi::GetDefault(), ControlType::label, label.getLocalBounds().toFloat(), &label,
                                                 label.getTitle(), label.getText(), label.styleKind, getControlState (label));
        return bounds.getSmallestIntegerContainer();
    }

    return label.getLocalBounds();
}

void LookAndFeel::prepareLabelEditor (juce::Label& label, juce::TextEditor& editor)
{
    if (getStyledLabelHost (label) == nullptr)
        return;

    // The editor is already placed on the text bounds, so margins of its own would shift the text
    // when editing starts.
    editor.setIndents (0, 0);
    editor.setBorder (juce::BorderSize<int> (0));
    editor.resized();
}

juce::Label* LookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    if (! box.styleKind.has_value())
        return new juce::Label();

    auto* label = new Components::ZQLabel();
    label->setStyleKind (StyleKind::comboBoxTextBox);
    initZQComboBoxTextBox (box, *label);
    return label;
}

void LookAndFeel::initZQComboBoxTextBox (juce::ComboBox& box, juce::Label& label)
{
    if (! box.styleKind.has_value())
        return;

    // The combo box draws the text itself.
    label.setStyleKind (StyleKind::unstyled);
    // The text shown belongs to the box's painting, so a change in the label has to repaint the
    // box. The safe pointer becomes null when the box is deleted, which makes a late callback
    // harmless.
    label.onTextChange = [weakBox = juce::Component::SafePointer<juce::ComboBox> (&box)] {
        if (weakBox != nullptr)
            weakBox->repaint();
    };
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (slider.styleKind.has_value())
    {
        drawStyledLinearSlider (g, slider, juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPos);
        return;
    }

    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);

    // drawStyledLinearSlider writes the value into the bar itself; a styled label on top would
    // write it twice.
    if (slider.styleKind.has_value() && slider.getSliderStyle() == juce::Slider::LinearBar)
        label->setStyleKind (StyleKind::unstyled);

    return label;
}

juce::Slider::SliderLayout LookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = LookAndFeel_V2::getSliderLayout (slider);
    const auto style = slider.getSliderStyle();

    // The styled bar covers the whole slider, including the room the base layout sets aside.
    if (slider.styleKind == StyleKind::linearSlider && (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical))
        layout.sliderBounds = slider.getLocalBounds();

    return layout;
}
} // namespace zq::View::Presentation
