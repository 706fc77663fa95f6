/*
 * Turns download reports into label texts and a drawn bar. setProgress fills the labels and stores
 * the fraction, resized works out where the bar lies, and paint combines the two, so a new
 * fraction needs a repaint and a new size needs a layout before it. The cancel button changes
 * nothing here itself: it asks the application.
 */
#include "ProgressView.h"

#include <app/DorvaneApplication.h>
#include <zq/view/presentation/ImageCache.h>

#include <DorvaneResources.h>

#include <algorithm>
#include <cstdio>

namespace
{
std::shared_ptr<juce::Drawable> makeCancelIcon()
{
    // Without the image cache the result is empty, and the button is given no image.
    if (auto* cache = zq::View::Presentation::ImageCache::getInstance())
        return cache->getColouredDrawable (DorvaneResources::cancel_svg, static_cast<size_t> (DorvaneResources::cancel_svgSize));

    return {};
}

/** The part of the installer's address after its last "/", or the whole address without one. */
juce::String installerNameOf (const juce::URL& address)
{
    // The address is taken without its query parameters, so a "/" inside one of them cannot be
    // mistaken for the last path separator.
    const auto text = address.toString (false);
    return text.containsChar ('/') ? text.fromLastOccurrenceOf ("/", false, false) : text;
}

juce::String formatPercent (float fraction)
{
    // Rounds to whole percent: 0.456 becomes 45.6 and shows as "46%". The percent sign goes in as
    // an argument, so the format needs no escape for it.
    char text[32] {};
    std::snprintf (text, sizeof (text), "%.0f%s", static_cast<double> (fraction) * 100.0, "%");
    return text;
}
} // namespace

ProgressView::ProgressView()
{
    headingLabel.setText ("Progress", juce::dontSendNotification);

    headingLabel.setJustificationType (juce::Justification::left);
    productLabel.setJustificationType (juce::Justification::left);
    percentLabel.setJustificationType (juce::Justification::right);

    fileLabel.setAlpha (0.45f);
    percentLabel.setAlpha (0.45f);

    cancelButton.setColour (zq::View::Components::Button::faceColourId, juce::Colours::transparentBlack);
    cancelButton.setColour (zq::View::Components::Button::onFaceColourId, juce::Colours::transparentBlack);
    cancelButton.setImage (makeCancelIcon());

    // The cancelled download reports its end as failed, which hides this panel.
    cancelButton.onClick = [] {
        if (auto* app = DorvaneApplication::getInstance())
            app->cancelDownload();
    };

    for (auto* label : { &headingLabel, &productLabel, &fileLabel, &percentLabel })
        addAndMakeVisible (label);

    addAndMakeVisible (cancelButton);
}

ProgressView::~ProgressView() = default;

void ProgressView::setProgress (const BuildInfo& build, float newFraction)
{
    productLabel.setText (DorvaneApplication::getProductName (build.productClientId, false) + " " + build.displayVersion,
                          juce::dontSendNotification);
    fileLabel.setText ("Downloading " + installerNameOf (build.downloadUrl), juce::dontSendNotification);

    // The percentage and the bar are renewed just when the fraction differs from the last one. It
    // starts at 0, so a first report of 0 leaves the percentage label blank.
    if (newFraction != fraction)
    {
        fraction = newFraction;
        percentLabel.setText (formatPercent (fraction), juce::dontSendNotification);
        repaint();
    }

    resized();
}

void ProgressView::visibilityChanged()
{
    resized();
}

void ProgressView::paint (juce::Graphics& g)
{
    if (fraction == 0.0f)
        return;

    g.setColour (juce::Colour (0x33ffffffu));
    g.fillRect (barBounds);

    // The done part starts at the track's left edge: a 366-pixel track at 0.25 gets 91.5 white
    // pixels.
    g.setColour (juce::Colours::white);
    g.fillRect (barBounds.withWidth (barBounds.getWidth() * fraction));
}

void ProgressView::resized()
{
    // 12 pixels stay free on each side. At 400 by 104, w is 376 and the rows fill the height
    // exactly: heading from 16, product from 44, bar from 68, file name from 80 to 104. A height
    // of 50 leaves the product row 6 pixels and the rows below it none.
    const auto w = std::max (getWidth() - 24, 0);
    auto remaining = getHeight();

    // Each row is taken from the top, at most as high as what is left.
    auto y = 0;
    const auto takeRow = [&] (int height) {
        const auto row = juce::Range<int>::withStartAndLength (y, std::min (height, std::max (remaining, 0)));
        y += row.getLength();
        remaining -= row.getLength();
        return row;
    };

    (void) takeRow (16);
    const auto heading = takeRow (16);
    headingLabel.setBounds (12, heading.getStart(), w, heading.getLength());

    (void) takeRow (12);
    const auto productRow = takeRow (24);
    // The cancel button is served first from a narrow row; the product label gets what is left,
    // which may be nothing.
    const auto c = std::min (w, 24);
    cancelButton.setBounds (12 + w - c, productRow.getStart(), c, productRow.getLength());
    productLabel.setBounds (12, productRow.getStart(), w - c, productRow.getLength());

    const auto barRow = takeRow (12);
    // The bar row narrowed by 5 pixels on each side, 1 pixel high about its middle.
    barBounds = { 17.0f,
                  static_cast<float> (barRow.getStart()) + static_cast<float> (std::max (barRow.getLength() - 1, 0)) / 2.0f,
                  static_cast<float> (std::max (w - 10, 0)),
                  1.0f };

    const auto fileRow = takeRow (24);
    fileLabel.setBounds (12, fileRow.getStart(), w / 2, fileRow.getLength());
    // Taking w - w / 2 rather than w / 2 gives the odd pixel to the percentage, so the two labels
    // always fill the row together.
    percentLabel.setBounds (12 + w / 2, fileRow.getStart(), w - w / 2, fileRow.getLength());
}
