#pragma once

#include <app/DorvaneApplication.h>
#include <zq/features/ActivityOverlay.h>
#include <zq/view/ZDNComponentT.h>

#include <memory>

class BuildsViewContainer;
class ProgressView;
class SidebarView;
class TitleView;

/**
    The main window's content: the title area, the product tabs and sign-in area, the build
    list and the download progress panel, under a busy overlay. It follows the application's
    build list as one of its listeners, and it is the one way the application reaches the views.
    Message thread, except the status entry points, which any thread may call.
*/
class MainComponent : public zq::View::ZDNComponentT<juce::Component>, public DorvaneApplication::AppListener
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;
    using ClientId = zq::Features::UpdateManager::ClientId;

    MainComponent();
    ~MainComponent() override;

    /** A press and drag on the background moves the main window. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The dark background and the 1-pixel separators between the areas. */
    void paint (juce::Graphics& g) override;

    /** Title at the top, progress panel (while shown) at the bottom, sidebar and builds between. */
    void resized() override;

    /** Builds the four areas, takes its first size and joins the application's listeners. */
    [[nodiscard]] juce::String initialiseComponent() override;

    void onModelUpdated (const ClientId& product, const std::vector<BuildInfo>& builds) override;
    void onPeriodicRefresh() override;

    //==============================================================================
    // Status entry points: any thread; each posts its work to the message thread, where it is
    // dropped when this component is gone by then.

    /** Shows the sign-in state; prompts for a sign-in when asked and the user is signed out. */
    void setLoginStatus (bool signedIn, bool sessionExpired, bool prompt);

    /** Shows or clears the offline state. */
    void setInternetStatus (bool online);

    /** Shows the busy overlay with the text ("Getting updates..." when empty), or hides it. */
    void showActivitySpinner (bool show, const juce::String& text);

    //==============================================================================
    /** Shows the sign-in message box at once. */
    void showSignInDialog (bool sessionExpired);

    /** Routes a download report to the build's row and the progress panel (phase 0, 1 or 2). */
    void updateDownloadProgress (const BuildInfo& build, int phase, float fraction, bool failed);

    /** Hands the signed-in user's picture to the sidebar. */
    void setProfileImage (const juce::Image& image);

    /** Hands the products that get a tab to the sidebar. */
    void setClientTabs (const std::vector<int>& productIds);

    //==============================================================================
    /** The areas; null before initialiseComponent. */
    [[nodiscard]] BuildsViewContainer* getBuildsView() const noexcept { return buildsView.get(); }
    [[nodiscard]] TitleView* getTitleView() const noexcept { return titleView.get(); }
    [[nodiscard]] SidebarView* getSidebar() const noexcept { return sidebar.get(); }
    [[nodiscard]] ProgressView* getProgressView() const noexcept { return progressView.get(); }

    /** The busy overlay over everything. */
    [[nodiscard]] zq::Features::ActivityOverlay& getOverlay() noexcept { return overlay; }

    /** The tooltip window that shows every view's tooltips. */
    [[nodiscard]] juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }

private:
    std::unique_ptr<BuildsViewContainer> buildsView;
    std::unique_ptr<TitleView> titleView;
    std::unique_ptr<SidebarView> sidebar;
    std::unique_ptr<ProgressView> progressView;
    zq::Features::ActivityOverlay overlay { {}, juce::Colour (0x80000000u) };
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    // Made here, on the message thread, so that other threads only ever copy it.
    const juce::Component::SafePointer<MainComponent> safeThis { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
