/*
 * Fills the product strip from a small fixed set of contents. The constructor prepares the parts
 * that stay, and setProduct then swaps in the accent, picture, logo, pitch, page and background
 * before it repaints and lays out again. The button and the logo become children only in
 * setProduct, so a new banner shows neither. The page address is worked out when the product is
 * chosen, and the button's click opens that stored address.
 */
#include "BannerView.h"

#include <app/DorvaneApplication.h>
#include <app/KPXSettings.h>
#include <platform/Launcher.h>
#include <zq/settings/ServiceAddress.h>
#include <zq/view/presentation/ImageCache.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

#include <DorvaneResources.h>

namespace
{
constexpr int accentColourId = 2019;
constexpr int sideMargin = 28;
constexpr int pictureWidth = 302;

/** What the banner shows for one of the two products. */
struct ProductContent
{
    // Colours are ARGB as juce::Colour takes them: 0xffff8626 is fully opaque with red ff, green
    // 86 and blue 26.
    juce::uint32 accent;
    juce::uint32 background;
    const char* picture;
    int pictureSize;
    // Handed to the look-and-feel's getLogo to choose the logo.
    int logoType;
    const char* pitch;
};

// Null means the product has no content of its own, and setProduct then keeps the old content. The
// entries are static, so the returned pointer stays valid.
const ProductContent* findContent (BannerView::ClientId product)
{
    static const ProductContent orvix { 0xffff8626, 0xff501407, DorvaneResources::bannerorvix_png, DorvaneResources::bannerorvix_pngSize, 2, "The ultimate music production package for creative minds" };
    static const ProductContent lumo { 0xff33affe, 0xff14285b, DorvaneResources::bannerlumo_png, DorvaneResources::bannerlumo_pngSize, 1, "Easily turn your ideas into songs" };

    if (product == BannerView::ClientId::Orvix)
        return &orvix;

    if (product == BannerView::ClientId::Lumo)
        return &lumo;

    return nullptr;
}

juce::Colour schemeColour (int id)
{
    return zq::View::Presentation::GetLookAndFeel().getCurrentColourScheme().getUIColour (id);
}
} // namespace

BannerView::BannerView()
{
    // 1-2.
    addAndMakeVisible (picture);
    pitchLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (pitchLabel);

    // 3. "Learn More", added by setProduct.
    learnMoreButton.setButtonText ("Learn More");

    // Without the image cache the button simply shows its text.
    if (auto* cache = zq::View::Presentation::ImageCache::getInstance())
        learnMoreButton.setImage (cache->getColouredDrawable (DorvaneResources::externallink_svg, static_cast<size_t> (DorvaneResources::externallink_svgSize)));

    learnMoreButton.onClick = [this] { openProductPage(); };
    learnMoreButton.setColour (zq::View::Components::Button::faceColourId, schemeColour (2005));
    // 0x59 is 89 of 255, so the frame is drawn at about 35 percent opacity.
    learnMoreButton.setColour (zq::View::Components::Button::frameColourId, schemeColour (2029).withAlpha (static_cast<juce::uint8> (0x59)));
}

BannerView::~BannerView() = default;

juce::URL BannerView::getProductPageFor (ClientId productToShow)
{
    const char* path = productToShow == ClientId::Orvix ? "orvix" : productToShow == ClientId::Lumo ? "lumo"
                                                                                                    : nullptr;

    if (path == nullptr)
        return {};

    // The configured site wins; without an application or its settings the built-in default
    // address is used, so this also works when no application is running.
    auto* app = DorvaneApplication::getInstance();
    const auto site = app != nullptr && app->settings != nullptr
                          ? app->settings->getServiceAddress (zq::Settings::ServiceAddress::makerWebSite)
                          : zq::Settings::getDefaultServiceAddress (zq::Settings::ServiceAddress::makerWebSite);

    return juce::URL (site).getChildURL (path);
}

void BannerView::setProduct (const ClientId& newProduct)
{
    product = newProduct;
    std::unique_ptr<juce::Drawable> bannerImage;

    if (const auto* content = findContent (product))
    {
        // The accent goes into the scheme first: the new logo takes its accent parts from it.
        zq::View::Presentation::GetLookAndFeel().getCurrentColourScheme().setUIColour (accentColourId, juce::Colour (content->accent));

        if (auto* cache = zq::View::Presentation::ImageCache::getInstance())
            bannerImage = cache->getColouredDrawable (content->picture, static_cast<size_t> (content->pictureSize));

        // The old logo leaves the child list before reset() deletes it through LogoDeleter.
        if (logo != nullptr)
            removeChildComponent (logo.get());

        logo.reset (zq::View::Components::makeDrawableImage (zq::View::Presentation::GetLookAndFeel().getLogo (content->logoType)));
        pitchLabel.setText (content->pitch, juce::dontSendNotification);
        // Stored now, so a later change of the service address reaches the button only at the next
        // setProduct.
        productPage = getProductPageFor (product);
        backgroundColour = juce::Colour (content->background);
    }
    else
    {
        backgroundColour = juce::Colours::transparentBlack;
    }

    // With no new image, because of other products or a missing cache, the picture keeps its last
    // drawable.
    if (bannerImage != nullptr)
        picture.setDrawable (std::move (bannerImage));

    if (logo != nullptr)
        addAndMakeVisible (*logo);

    // Adding a component that is already a child changes nothing, so this can run on every call.
    addAndMakeVisible (learnMoreButton);

    repaint();
    // Called directly because the banner's own size has not changed, so JUCE would not lay it out,
    // and a new logo has no bounds yet.
    resized();
}

void BannerView::openProductPage() const
{
    // The page is empty until a product with content has been chosen; a click does nothing until
    // then.
    if (! productPage.isEmpty())
        (void) platform::openUrlInBrowser (productPage.toString (true));
}

void BannerView::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void BannerView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto available = juce::jmax (w - 2 * sideMargin, 0);
    const auto fullHeight = juce::jmax (h, 0);

    // The picture at the right end of the band between the margins.
    const auto pictureSpan = juce::jmin (available, pictureWidth);
    // At a width of 800 the band is 744 wide, so the picture starts at 28 + 744 - 302 = 470 and
    // ends at 772, the right margin. At a width of 200 it shrinks to the whole band of 144.
    picture.setBounds (sideMargin + available - pictureSpan, 0, pictureSpan, fullHeight);

    // The logo on the left.
    if (logo != nullptr)
    {
        const auto limit = product == ClientId::Orvix ? 200 : 187;
        logo->setBounds (sideMargin, 0, juce::jmin (available, limit), fullHeight);
    }

    // The pitch: the lower half less its top 20 pixels.
    const auto lowerHalf = juce::jmin (fullHeight, h / 2);
    // At a height of 96 the lower half is 48, so the label starts at 96 - 48 + 20 = 68 and is 28
    // high. The inner limits keep its height from going negative in a very low banner.
    pitchLabel.setBounds (22, h - lowerHalf + juce::jmin (lowerHalf, 20), juce::jmax (w - 44, 0), lowerHalf - juce::jmin (lowerHalf, 20));

    // "Learn More" over the right part of the picture.
    const auto buttonHalf = juce::jmin (h, h / 2);
    // At a height of 96 the top is 96 - 48 + 10 = 58. The button ends 12 pixels from the right
    // edge, and below a width of 112 it stays at x = 0.
    learnMoreButton.setBounds (w - juce::jmin (w, 112), h - buttonHalf + juce::jmin (buttonHalf, 10), 100, 20);
}
