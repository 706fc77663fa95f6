/*
 * Runs one authorization-code sign-in inside an embedded browser. Starting it creates the state
 * and verifier, remembers the login page's origin and loads that page. From then on the browser
 * asks about each address before loading it, and the page filter either lets it load, takes it as
 * the callback or hands it to the user's own browser. The callback uses up the state and verifier,
 * has the shared API client exchange the code, sends the status with the request id and closes the
 * surrounding dialog.
 */
#include "OauthWebView.h"

#include "SignInManager.h"

#include <platform/Launcher.h>
#include <zq/features/download/SignInHostPolicy.h>
#include <zq/view/Dialog.h>
#include <zq/vqapi/ApiClient.h>

namespace zq::Features::Account
{
namespace
{
VQAPI::ApiClient& client()
{
    return *VQAPI::ApiClient::GetInstance();
}

const juce::String kSignInErrorTitle ("Sign-In Error Occurred");
const juce::String kSignInErrorText ("Could not authorize this account. Please try to sign in later with a different account or credentials.");

void showInformation (juce::Component* associatedComponent, const juce::String& title, const juce::String& text)
{
    // Returns at once while the box stays open. The null callback means that nothing waits for the
    // user's answer.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::InfoIcon)
                                      .withTitle (title)
                                      .withMessage (text)
                                      .withButton ("OK")
                                      .withAssociatedComponent (associatedComponent),
                                  nullptr);
}
} // namespace

//==============================================================================
OauthWebView::OauthWebView (int newRequestId, const juce::String& webSiteAddress) :
    juce::WebBrowserComponent (juce::WebBrowserComponent::Options()),
    requestId (newRequestId),
    webSiteOrigin (getOrigin (webSiteAddress))
{
}

OauthWebView::~OauthWebView() = default;

void OauthWebView::startSignIn()
{
    succeeded = false;
    expectedState = SignInManager::makeRandomToken();
    codeVerifier = SignInManager::makeRandomToken();

    signInAddress = SignInManager::buildSignInUrl (expectedState, SignInManager::makeCodeChallenge (codeVerifier)).toString (true);
    // Set before the page is requested, because the page filter compares addresses with this
    // origin and would otherwise send the login page to the user's browser.
    signInOrigin = getOrigin (signInAddress);
    goToURL (signInAddress);
}

OauthWebView::PageAction OauthWebView::getPageAction (const juce::String& address) const
{
    if (address == "about:blank")
        return PageAction::load;

    // An empty host must not count as a match, or an address that yields none would be taken for
    // the callback whenever the redirect address yielded none either. Port and path play no part
    // in this comparison.
    const auto host = Download::SignInHostPolicy::getAddressHost (address);

    if (host.isNotEmpty() && host == Download::SignInHostPolicy::getAddressHost (VQAPI::ApiClient::getRedirectUri()))
        return PageAction::handleCallback;

    // An address without a usable origin gives an empty string here, and so may a web site that
    // was never set. The checks for an empty origin below keep two such blanks from matching each
    // other.
    const auto origin = getOrigin (address);

    if (Download::SignInHostPolicy::isAllowedSignInHost (address) || (origin.isNotEmpty() && origin == signInOrigin))
        return PageAction::load;

    // The origin has to match as well as the text, since "reset-password" could appear in the path
    // or query of an address on a foreign server.
    if (origin.isNotEmpty() && origin == webSiteOrigin && address.contains ("reset-password"))
        return PageAction::load;

    return PageAction::openInBrowser;
}

juce::String OauthWebView::getQueryParameter (const juce::String& address, const juce::String& name)
{
    const juce::URL url (address);
    // Names and values are parallel arrays, so the index of the first matching name also finds its
    // value. A missing name gives -1, which must not reach the values array.
    const auto index = url.getParameterNames().indexOf (name);
    return index < 0 ? juce::String() : url.getParameterValues()[index];
}

juce::String OauthWebView::getOrigin (const juce::String& address)
{
    const auto host = Download::SignInHostPolicy::getAddressHost (address);

    if (host.isEmpty())
        return {};

    // The host is sound, so the authority is the host with at most a port after it.
    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    auto authority = address.fromFirstOccurrenceOf ("://", false, false);
    const auto authorityEnd = authority.indexOfAnyOf ("/\\?#");

    if (authorityEnd >= 0)
        authority = authority.substring (0, authorityEnd);

    const auto port = authority.fromFirstOccurrenceOf (":", false, false);

    if (! port.containsOnly ("0123456789"))
        return {};

    return scheme + "://" + host + ":" + port;
}

//==============================================================================
void OauthWebView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

bool OauthWebView::pageAboutToLoad (const juce::String& newURL)
{
    switch (getPageAction (newURL))
    {
        case PageAction::load:
            return true;

        case PageAction::handleCallback:
            handleCallback (newURL);
            return false;

        case PageAction::openInBrowser:
            openInUsersBrowser (newURL);
            return false;
    }

    return false;
}

void OauthWebView::pageFinishedLoading (const juce::String&)
{
}

bool OauthWebView::pageLoadHadNetworkError (const juce::String& errorInfo)
{
    // After a successful exchange a late network error is not worth a message; the dialog is
    // closed either way.
    if (! succeeded)
        showMessage ("A Network Error Occurred", errorInfo + "\n\nPlease try again later.");

    closeEnclosingDialog();
    return false;
}

void OauthWebView::windowCloseRequest()
{
}

void OauthWebView::newWindowAttemptingToLoad (const juce::String& newURL)
{
    openInUsersBrowser (newURL);
}

//==============================================================================
void OauthWebView::handleCallback (const juce::String& address)
{
    const auto code = getQueryParameter (address, "code");

    if (code.isEmpty())
    {
        closeEnclosingDialog();
        return;
    }

    // One callback per run: the state and the verifier go with it.
    const auto stateMatches = SignInManager::statesMatch (expectedState, getQueryParameter (address, "state"));
    // Copied before the member is cleared, because the exchange below still needs it.
    const auto verifier = codeVerifier;
    expectedState.clear();
    codeVerifier.clear();

    // A code that this run did not ask for (another run's, or one that a page made up) is
    // never exchanged: it could sign the user in to someone else's account.
    succeeded = stateMatches && ! client().RequestAccessTokenWithAuthorizationCode (code.toStdString(), verifier.toStdString()).empty();

    // Listeners get 0 for success and -1 for any failure, whether the state did not match or the
    // exchange returned no token.
    client().SetAuthCompletionStatus (succeeded ? 0 : -1, requestId);
    closeEnclosingDialog();

    if (! succeeded)
        showMessage (kSignInErrorTitle, kSignInErrorText);
}

void OauthWebView::closeEnclosingDialog()
{
    if (auto* dialog = findParentComponentOfClass<View::Dialog>())
        dialog->closeButtonPressed();
}

void OauthWebView::showMessage (const juce::String& title, const juce::String& text)
{
    showInformation (this, title, text);
}

void OauthWebView::openInUsersBrowser (const juce::String& address)
{
    if (platform::openUrlInBrowser (address))
        return;

    showInformation (nullptr,
                     "Error Launching Browser",
                     "You must have a web browser installed on your computer and be connected to the internet in order to access the help document.");
}
} // namespace zq::Features::Account
