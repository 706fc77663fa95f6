#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zq::View::Presentation
{
/** Where the parts of a styled control go (computeStyledLayout). */
struct StyledLayout
{
    /** The content left for the text after insets, indicator and icon. */
    juce::Rectangle<float> textArea;
    /** Where the icon is drawn (empty without one). */
    juce::Rectangle<float> iconBounds;
    /** The rectangle the text occupies. */
    juce::Rectangle<float> textBounds;
    /** The trailing indicator. */
    juce::Rectangle<float> indicatorBounds;
};

/** The insets of a styled control (computeStyleInsets). */
struct StyleInsets
{
    float top = 0.0f, left = 0.0f, bottom = 0.0f, right = 0.0f;
    /** The room kept at the right for the indicator. */
    float indicatorReserve = 0.0f;
};

/** Integer content insets (getStyledContentBounds). */
struct ContentInsets
{
    int top = 0, left = 0, bottom = 0, right = 0;
};
} // namespace zq::View::Presentation
