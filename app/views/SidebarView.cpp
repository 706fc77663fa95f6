#include "SidebarView.h"

#include <app/DorvaneApplication.h>
#include <zq/vqapi/ApiClient.h>

#include <algorithm>

namespace
{
constexpr int tabRadioGroup = 1;
constexpr int centredLeft = juce::Justification::centredLeft;

// The in-house button's kind for the sidebar's buttons (drawn as a plain button).
constexpr int sidebarButtonKind = 5;

// The profile picture's own colour.
constexpr int pictureColourId = 0x30000502;

// The largest square at the centre of the image: fitted into the round frame whole, a wide or
// tall picture would show as a strip across the circle.
juce::Image centreSquareOf (const juce::Image& image)
{
    if (! image.isValid() || image.getWidth() == image.getHeight())
        return image;

    const auto side = std::min (image.getWidth(), image.getHeight());
    return image.getClippedImage ({ (image.getWidth() - side) / 2, (image.getHeight() - side) / 2, side, side });
}
} // namespace

SidebarView::SidebarView()
{
    signInButton.kind = sidebarButtonKind;
    signInButton.textJustification = centredLeft;
    signInButton.repaint();
    signInButton.setColour (zq::View::Components::Button::foregroundColourId, juce::Colour (0xffc6c7c7u));
    signInButton.onClick = [this] { signInButtonClicked(); };
    addAndMakeVisible (signInButton);

    userLabel.setAlpha (0.7f);
    addAndMakeVisible (userLabel);

    profilePicture.setColour (pictureColourId, juce::Colours::white);
    profilePicture.setCornerRadius (12.0f);
    addAndMakeVisible (profilePicture);

    updateLoginStatus();
}

SidebarView::~SidebarView() = default;

bool SidebarView::isSignedIn()
{
    return zq::VQAPI::ApiClient::GetInstance()->HasCredentials();
}

void SidebarView::setClientTabs (const std::vector<int>& productIds)
{
    productList = productIds;
    updateClientTabs();
}

void SidebarView::updateClientTabs()
{
    const auto signedIn = isSignedIn();

    for (auto& tab : tabs)
        removeChildComponent (tab.get());

    tabs.clear();

    for (const auto id : productList)
    {
        const auto product = static_cast<ClientId> (id);
        auto tab = std::make_unique<ClientTabButton> (product);

        tab->setClickingTogglesState (false);
        tab->setRadioGroupId (tabRadioGroup);
        tab->setEnabled (signedIn);
        tab->setTooltip ("Show " + DorvaneApplication::getProductName (product, false) + " updates");
        tab->kind = sidebarButtonKind;
        tab->textJustification = centredLeft;
        tab->repaint();

        // Choosing another product republishes its builds, which rebuilds the tabs (this one
        // included) before setClientId returns: nothing here is touched after it.
        tab->onClick = [product] {
            if (auto* app = DorvaneApplication::getInstance(); app != nullptr && app->currentProduct != product)
                app->setClientId (product);
        };

        addAndMakeVisible (*tab);
        tabs.push_back (std::move (tab));
    }

    resized();
}

int SidebarView::getTabStatus (ClientId product)
{
    auto* app = DorvaneApplication::getInstance();

    if (app == nullptr)
        return 0;

    // A copy: the filtered list is made in the model itself.
    auto model = app->buildModel;
    auto status = static_cast<int> (model.getStatus (product));

    if (status >= static_cast<int> (VersionStatus::Installed))
    {
        // Only the free workstation, Orvix and Lumo have add-ons.
        if (product == ClientId::Qlb || product == ClientId::Orvix || product == ClientId::Lumo)
        {
            for (const auto& build : model.getFilteredBuilds (product, false, false, false))
            {
                if (build.channel != zq::Features::UpdateManager::Channel::AddOns)
                    continue;

                const auto addOn = zq::Features::UpdateManager::clientIdFromKey (build.addOnKey);
                status = std::min (status, static_cast<int> (model.getStatus (addOn)));
            }
        }
    }

    return status;
}

void SidebarView::selectClientTab (ClientId product)
{
    updateClientTabs();

    for (auto& tab : tabs)
    {
        if (tab->getProduct() == product)
            tab->setToggleState (true, juce::dontSendNotification);

        tab->setStatus (getTabStatus (tab->getProduct()));
        tab->repaint();
    }
}

void SidebarView::updateLoginStatus()
{
    const auto signedIn = isSignedIn();

    userLabel.setVisible (signedIn);
    profilePicture.setVisible (signedIn);
    userLabel.setText ("@" + juce::String::fromUTF8 (zq::VQAPI::ApiClient::GetInstance()->GetUserName().c_str()), juce::dontSendNotification);
    signInButton.setButtonText (signedIn ? "Sign Out" : "Sign In");
}

void SidebarView::setProfileImage (const juce::Image& image)
{
    profilePicture.setImage (centreSquareOf (image));
}

void SidebarView::signInButtonClicked()
{
    auto* app = DorvaneApplication::getInstance();

    if (app == nullptr)
        return;

    // The client reports a sign-out to the application, which shows the signed-out state; the
    // emptied model is published at once, before the forced checks report anything.
    if (isSignedIn())
        app->signOut();
    else
        app->requestSignIn();
}

void SidebarView::resized()
{
    const auto w = std::max (getWidth(), 0);
    auto y = 10;
    auto h = std::max (getHeight() - 20, 0);

    for (auto& tab : tabs)
    {
        const auto t = std::min (h, 24);
        tab->setBounds (0, y, w, t);
        const auto gap = std::min (h - t, 8);
        y += t + gap;
        h -= t + gap;
    }

    const auto inset = std::min (w, 4);
    const auto innerWidth = w - inset;

    const auto b = std::min (h, 24);
    signInButton.setBounds (inset, y + h - b, innerWidth, b);
    h -= b;

    // The profile row directly above the button, only once a picture is there to show.
    if (isSignedIn() && profilePicture.getDrawable() != nullptr)
    {
        const auto p = std::min (h, 24);
        const auto top = y + h - p;
        const auto j = std::min (innerWidth, 5);
        const auto pictureWidth = std::min (innerWidth - j, 24);

        profilePicture.setBounds (inset + j, top, pictureWidth, p);
        userLabel.setBounds (inset + j + pictureWidth, top, innerWidth - j - pictureWidth, p);
    }
}
