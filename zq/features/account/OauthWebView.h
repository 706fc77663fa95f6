#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace zq::Features::Account
{
/**
    A sign-in inside an embedded browser: it shows the accounts server's login page, keeps the
    user on the sign-in and identity-provider pages, catches the redirect to the local callback
    address and has the web-API client exchange its code for tokens itself.

    Like the browser sign-in, every run carries a fresh random "state" and PKCE S256 challenge:
    a callback counts only with the same state, and its code goes to the token endpoint with
    the verifier.

    Page filter (pageAboutToLoad), in this order:
    - "about:blank" loads;
    - an address on the callback's loopback host is handled as the callback and never loaded;
    - an https address whose host is a sign-in provider's (SignInHostPolicy::isAllowedSignInHost), or
      an address of the login page's own server (scheme, host and port), loads;
    - an address of the public web site (same scheme, host and port) containing
      "reset-password" loads;
    - anything else goes to the user's browser through the platform's launcher instead.

    The view ends its sign-in by closing the first zq::View::Dialog among its parents. Nothing
    in this program creates one. Message thread only: the code exchange blocks it for the length
    of the token request.
*/
class OauthWebView : public juce::WebBrowserComponent
{
public:
    /** What the page filter does with an address. */
    enum class PageAction
    {
        load, ///< the view shows the page
        handleCallback, ///< the local callback: its code is exchanged, the page never loads
        openInBrowser ///< the user's browser shows it instead
    };

    /** A view that sends its status with this request id; the public web site is the one of that address. */
    OauthWebView (int requestId, const juce::String& webSiteAddress);

    ~OauthWebView() override;

    /** Loads the login page with a fresh state and challenge; a callback of an earlier run no longer counts. */
    void startSignIn();

    /** The login-page address of the current run; empty before the first. */
    [[nodiscard]] const juce::String& getSignInAddress() const noexcept { return signInAddress; }

    /** The page filter's decision, without acting on it. */
    [[nodiscard]] PageAction getPageAction (const juce::String& address) const;

    /** The first parameter of this name in the address's query (decoded); empty when it has none. */
    [[nodiscard]] static juce::String getQueryParameter (const juce::String& address, const juce::String& name);

    //==============================================================================
    /** Fills the view with white before the browser draws. */
    void paint (juce::Graphics& g) override;

    /** The page filter: true lets the view load the address. */
    bool pageAboutToLoad (const juce::String& newURL) override;

    /** Nothing. */
    void pageFinishedLoading (const juce::String& url) override;

    /** Tells the user (unless already signed in) and closes the dialog; never an error page. */
    bool pageLoadHadNetworkError (const juce::String& errorInfo) override;

    /** Nothing. */
    void windowCloseRequest() override;

    /** The address opens in the user's browser instead. */
    void newWindowAttemptingToLoad (const juce::String& newURL) override;

    //==============================================================================
    /** True once this view's code exchange returned an access token. */
    [[nodiscard]] bool hasSucceeded() const noexcept { return succeeded; }

    /** Sent back with the completion status. */
    int requestId = 0;

private:
    /** Exchanges the callback's code (with the verifier) and reports the outcome. */
    void handleCallback (const juce::String& address);

    /** Ends the modal state of the first zq::View::Dialog among the parents; nothing without one. */
    void closeEnclosingDialog();

    /** The information box, placed over this view. */
    void showMessage (const juce::String& title, const juce::String& text);

    /** Opens the address in the user's browser, with a box when that cannot be done. */
    static void openInUsersBrowser (const juce::String& address);

    /** Scheme, host and port of an address, lower case; empty when it has no host. */
    [[nodiscard]] static juce::String getOrigin (const juce::String& address);

    bool succeeded = false;
    juce::String webSiteOrigin;
    juce::String signInOrigin;
    juce::String signInAddress;

    // Fresh for every run.
    juce::String expectedState;
    juce::String codeVerifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OauthWebView)
};
} // namespace zq::Features::Account
