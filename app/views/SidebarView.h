#pragma once

#include "ClientTabButton.h"

#include <zq/features/update/UpdateManager.h>
#include <zq/view/ZDNComponentT.h>
#include <zq/view/components/Button.h>
#include <zq/view/components/DrawableImage.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The left column of the main window: one tab per product that has builds, stacked from the
    top, and at the bottom the sign-in button with, while a user is signed in, that user's
    picture and name. A tab click makes its product current; the sign-in button signs the user
    out, or starts the sign-in when nobody is signed in.

    Signed in means the web-API client holds a refresh token and a user id; the client reads
    those under its token lock, since its workers change them. Message thread only.
*/
class SidebarView : public zq::View::ZDNComponentT<juce::Component>
{
public:
    using ClientId = zq::Features::UpdateManager::ClientId;

    SidebarView();
    ~SidebarView() override;

    /** Stores the products that get a tab, in display order, and rebuilds the tabs. */
    void setClientTabs (const std::vector<int>& productIds);

    /** Replaces every tab by a fresh one per product (off, status 0) and lays the sidebar out. */
    void updateClientTabs();

    /** Rebuilds the tabs, marks the product's tab and gives every tab its product's status. */
    void selectClientTab (ClientId product);

    /** Shows the sign-in state: the user's name and picture, the button's text. */
    void updateLoginStatus();

    /** Shows the image as the user's picture (placed at the following layout). A picture that
        is not square shows its centre square, so that it fills the round frame. */
    void setProfileImage (const juce::Image& image);

    /** The tabs from the top, then from the bottom the sign-in button and the profile row. */
    void resized() override;

    [[nodiscard]] zq::View::Components::Button& getSignInButton() noexcept { return signInButton; }
    [[nodiscard]] juce::Label& getUserLabel() noexcept { return userLabel; }
    [[nodiscard]] zq::View::Components::DrawableImage& getProfilePicture() noexcept { return profilePicture; }
    [[nodiscard]] const std::vector<std::unique_ptr<ClientTabButton>>& getTabs() const noexcept { return tabs; }

private:
    [[nodiscard]] static bool isSignedIn();
    [[nodiscard]] static int getTabStatus (ClientId product);
    void signInButtonClicked();

    zq::View::Components::Button signInButton;
    juce::Label userLabel;
    zq::View::Components::DrawableImage profilePicture;
    std::vector<std::unique_ptr<ClientTabButton>> tabs;
    std::vector<int> productList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidebarView)
};
