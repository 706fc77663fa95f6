/*
 * Builds the logo and the title button, places them by fixed sizes, and passes mouse events on the
 * strip to the main window. The button's text is set once in the constructor; its width is
 * measured from that text at each layout. Clicks on the button go to the application, which runs
 * the update checks.
 */
#include "TitleView.h"

#include <app/DorvaneApplication.h>
#include <zq/view/presentation/ImageCache.h>
#include <zq/view/utils/WindowUtilities.h>

#include <DorvaneResources.h>

#include <algorithm>

namespace
{
// The application's name and version, as it reports them.
juce::String makeTitleText()
{
    if (auto* app = DorvaneApplication::getInstance())
        return app->getApplicationName() + " " + app->getApplicationVersion();

    // Used when no application object exists, so the button still has a text to measure and show.
    return "Dorvane 1.2.0.024";
}

juce::Font makeMeasuringFont()
{
    juce::Font font (12.0f);
    font.setTypefaceStyle ("Medium");
    return font;
}

std::shared_ptr<juce::Drawable> makeRefreshIcon()
{
    if (auto* cache = zq::View::Presentation::ImageCache::getInstance())
        return cache->getColouredDrawable (DorvaneResources::refresh_svg, static_cast<size_t> (DorvaneResources::refresh_svgSize));

    return {};
}
} // namespace

TitleView::TitleView() :
    measuringFont (makeMeasuringFont())
{
    logo.setTitleLogo();
    addAndMakeVisible (logo);

    titleButton.setButtonText (makeTitleText());
    titleButton.setColour (zq::View::Components::Button::faceColourId, juce::Colours::transparentBlack);
    titleButton.setColour (zq::View::Components::Button::onFaceColourId, juce::Colours::transparentBlack);
    titleButton.setImage (makeRefreshIcon());
    titleButton.setTooltip ("Check for Updates");

    // The lists keep showing the old builds until the checks publish new ones.
    titleButton.onClick = [] {
        if (auto* app = DorvaneApplication::getInstance())
            app->checkForUpdates();
    };

    addAndMakeVisible (titleButton);
}

TitleView::~TitleView() = default;

void TitleView::mouseDown (const juce::MouseEvent& e)
{
    // The window is looked up anew for each event, so the strip keeps no pointer to it; without a
    // main window the event is dropped.
    if (auto* window = zq::View::Utils::findMainDocumentWindow())
        window->handleMouseDown (e);
}

void TitleView::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* window = zq::View::Utils::findMainDocumentWindow())
        window->handleMouseDrag (e);
}

void TitleView::mouseUp (const juce::MouseEvent& e)
{
    if (auto* window = zq::View::Utils::findMainDocumentWindow())
        window->handleMouseUp (e);
}

void TitleView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* window = zq::View::Utils::findMainDocumentWindow())
        window->handleMouseDoubleClick (e);
}

void TitleView::paint (juce::Graphics&)
{
}

int TitleView::getTitleButtonWidth() const
{
    // A text 50.3 pixels wide gives 58.3, cut to 58, plus 32, so 90 pixels. The text is measured
    // with measuringFont and not with the font the button draws in, so the two have to agree.
    return static_cast<int> (measuringFont.getStringWidthFloat (titleButton.getButtonText()) + 8.0f) + 32;
}

void TitleView::resized()
{
    const auto w = std::max (getWidth(), 0);

    // 57 is half of the logo's fixed width of 114, which centres it.
    logo.setBounds (w / 2 - 57, 8, 114, 16);

    // Below the 8-pixel margins, the top 16 rows belong to the logo; the button is centred in the rest.
    const auto available = std::max (getHeight() - 16, 0);
    const auto logoRows = std::min (available, 16);
    const auto rest = available - logoRows;

    const auto b = getTitleButtonWidth();
    // At the strip's height of 56, available is 40, the logo takes 16 and rest is 24, so the
    // button's top is 0 + 8 + 16 = 24 and it ends at 48, above the lower margin. A strip narrower
    // than the button gives a negative x, so the button overhangs both sides alike.
    titleButton.setBounds ((w - b) / 2, (rest - 24) / 2 + 8 + logoRows, b, 24);
    titleButton.setPadding (2.0f);
}
