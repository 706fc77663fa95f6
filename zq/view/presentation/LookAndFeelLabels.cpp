// The in-house label's drawing: styled through the style system when it carries a style kind,
// otherwise a rounded body with its text and outline.

#include "LookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace zq::View::Presentation
{
namespace
{
/** The colour with its alpha multiplied by the factor, rounded, at most 255. */
juce::Colour withAlphaScaled (juce::Colour colour, float factor)
{
    const auto alpha = std::lround (static_cast<double> (colour.getAlpha()) * static_cast<double> (factor));
    return colour.withAlpha (static_cast<juce::uint8> (juce::jlimit (0L, 255L, alpha)));
}

/** The in-house label without a style kind. Colours are the label's own, never its parents'. */
void drawPlainLabel (juce::Graphics& g, Components::Label& label)
{
    const auto editing = label.isBeingEdited();
    const auto backgroundColour = label.findColour (editing ? juce::Label::backgroundWhenEditingColourId : juce::Label::backgroundColourId, false);
    const auto textColour = label.findColour (editing ? juce::Label::textWhenEditingColourId : juce::Label::textColourId, false);
    const auto bounds = label.getLocalBounds().toFloat();
    constexpr auto cornerRadius = 4.0f;

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (bounds, cornerRadius);

    if (! editing)
    {
        // isEnabled is false when the label's own flag is off or any parent is disabled.
        const auto alphaFactor = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = label.getFont();
        const auto border = label.getBorderSize();
        const auto textArea = border.subtractedFrom (label.getLocalBounds());
        const auto text = label.getDisplayedText();
        const auto justification = label.getJustificationType();

        g.setColour (withAlphaScaled (textColour, alphaFactor));
        g.setFont (font);

        if (label.usesAlternativeTextDrawing())
        {
            // Draws nothing for an empty text or a start right of the clip region.
            g.drawMultiLineText (text, border.getLeft(), (int) font.getHeight(), textArea.getWidth(), justification, 2.0f);
        }
        else
        {
            g.drawText (text, textArea, justification, true);
        }

        g.setColour (withAlphaScaled (label.findColour (juce::Label::outlineColourId, false), alphaFactor));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId, false));
    }

    g.drawRoundedRectangle (bounds, cornerRadius, 1.0f);

    if (label.getStyle() == 5)
    {
        g.setColour (textColour);
        g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, std::max (0.0f, bounds.getWidth() - 1.0f), std::max (0.0f, bounds.getHeight() - 1.0f)),
                    1.0f);
    }
}
} // namespace

void LookAndFeel::drawZQLabel (juce::Graphics& g, Components::Label& label)
{
    if (label.styleKind.has_value())
        drawStyledLabel (g, label);
    else
        drawPlainLabel (g, label);
}

void LookAndFeel::drawStyledLabel (juce::Graphics& g, Components::Label& label)
{
    drawStyledFrameworkLabel (g, label);
}
} // namespace zq::View::Presentation
