#pragma once

#include <zq/features/update/UpdateManager.h>
#include <zq/view/ZDNComponentT.h>
#include <zq/view/components/Button.h>
#include <zq/view/components/DrawableImage.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The 96-pixel strip at the top of the builds area that presents Orvix or Lumo: the product's
    background colour, its logo on the left, a large picture on the right, a one-line pitch under
    the logo and a "Learn More" button that opens the product's page in the web browser.

    Choosing either product also stores its accent colour (element 2019) in the shared
    look-and-feel's colour scheme, from which its logo takes its accent parts. Any other product
    keeps the last content on a transparent background. Message thread only.
*/
class BannerView : public zq::View::ZDNComponentT<juce::Component>
{
public:
    using ClientId = zq::Features::UpdateManager::ClientId;

    BannerView();
    ~BannerView() override;

    /** Shows the product's content (see the class comment). */
    void setProduct (const ClientId& product);

    void paint (juce::Graphics& g) override;
    void resized() override;

    [[nodiscard]] ClientId getProduct() const noexcept { return product; }
    [[nodiscard]] juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    [[nodiscard]] const juce::URL& getProductPage() const noexcept { return productPage; }
    [[nodiscard]] zq::View::Components::DrawableImage& getPicture() noexcept { return picture; }
    [[nodiscard]] zq::View::Components::DrawableImage* getLogo() const noexcept { return logo.get(); }
    [[nodiscard]] juce::Label& getPitchLabel() noexcept { return pitchLabel; }
    [[nodiscard]] zq::View::Components::Button& getLearnMoreButton() noexcept { return learnMoreButton; }

    /** The page of a product on the maker's web site ("/orvix", "/lumo"); empty for others. */
    [[nodiscard]] static juce::URL getProductPageFor (ClientId product);

private:
    struct LogoDeleter
    {
        void operator() (zq::View::Components::DrawableImage* image) const { zq::View::Components::deleteDrawableImage (image); }
    };

    void openProductPage() const;

    ClientId product = ClientId::Qlb;
    zq::View::Components::DrawableImage picture;
    juce::Colour backgroundColour;
    std::unique_ptr<zq::View::Components::DrawableImage, LogoDeleter> logo;
    juce::Label pitchLabel;
    juce::URL productPage;
    zq::View::Components::Button learnMoreButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BannerView)
};
