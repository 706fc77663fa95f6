#pragma once

#include <app/DorvaneApplication.h>

/**
    The main window's content: the title area, the product tabs and sign-in area, the build
    list and the download progress panel. It follows the application's build list as one of its
    listeners, and it is the one way the application reaches the views. Message thread, except
    the status entry points, which any thread may call.
*/
class MainComponent : public juce::Component, public DorvaneApplication::AppListener
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;
    using ClientId = zq::Features::UpdateManager::ClientId;

    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void onModelUpdated (const ClientId& product, const std::vector<BuildInfo>& builds) override;
    void onPeriodicRefresh() override;

    //==============================================================================
    // Status entry points: any thread; each posts its work to the message thread.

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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
