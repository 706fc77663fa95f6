#include "SignInTestSupport.h"

#include <tests/support/DesktopComponents.h>
#include <zq/features/account/OauthWebView.h>
#include <zq/features/account/WebViewWrapper.h>
#include <zq/view/Dialog.h>

#include <gmock/gmock.h>

#include <optional>

using signin_test::SignInFixture;
using zq::Features::Account::OauthWebView;
using zq::Features::Account::WebViewWrapper;
using PageAction = OauthWebView::PageAction;

namespace
{
constexpr auto webSite = "https://www.vantrel.com/";

/** The sign-in view in its wrapper, in a real modal dialog on the desktop, its run started. */
class WebViewFixture : public SignInFixture
{
public:
    // Each test body therefore begins with a run already in progress.
    WebViewFixture() { openDialog(); }

    /** A new view in a new dialog, its run started. */
    void openDialog()
    {
        // From here on view() and runParameter() mean the new run; a reference taken from view()
        // earlier still means the old view.
        wrapper = std::make_shared<WebViewWrapper> (requestId, webSite);
        wrapper->setSize (480, 360);
        // A result left over from an earlier dialog would make waitForDialogResult() return at
        // once.
        dialogResult.reset();

        // The callback writes into this fixture, so it may only run while the fixture exists.
        zq::View::Dialog::showModal (static_cast<juce::Component*> (nullptr), "Sign In", wrapper, false, nullptr, [this] (int result) { dialogResult = result; });

        // This makes the state and challenge that runParameter() reads, so callbacks can only be
        // built after it.
        view().startSignIn();
    }

    ~WebViewFixture() override
    {
        // Alerts go first, as they are desktop windows of their own and do not close with the
        // dialog.
        closeAlerts();

        // Null when the test has already closed the dialog and the view no longer sits in one.
        if (auto* dialog = view().findParentComponentOfClass<zq::View::Dialog>())
            dialog->exitModalState (0);

        // JUCE delivers the modal result asynchronously, so the loop has to run while the wrapper
        // and dialogResult still exist.
        dorvane::test::dispatchFor (100);
        wrapper.reset();
        // Messages left pending by the wrapper's destruction are handled before the base fixture
        // is torn down.
        dorvane::test::dispatchFor (100);
    }

    // Reads through wrapper, so it must not be called once the destructor has reset that pointer.
    OauthWebView& view() const { return wrapper->getWebView(); }

    /** A parameter of the authorize address of the current run. */
    juce::String runParameter (const juce::String& name) const { return authorizeParameter (view().getSignInAddress(), name); }

    /** A code that the accounts server handed out for this run's challenge. */
    juce::String codeForThisRun() const
    {
        // The code is bound to the challenge of the moment. After another startSignIn() the view
        // holds a different verifier, and a code made before it no longer fits.
        return accounts->addAuthorizationCode (signin_test::userId, zq::VQAPI::kClientKeyDorvane, runParameter ("code_challenge").toStdString());
    }

    static juce::String callbackWith (const juce::String& query) { return "http://localhost:4342/callback?" + query; }

    bool waitForDialogResult() const
    {
        // False after ten seconds means the dialog is still open, and dialogResult must then not
        // be dereferenced.
        return dorvane::test::runMessageLoopUntil ([&] { return dialogResult.has_value(); }, 10000);
    }

    static juce::AlertWindow* waitForAlert()
    {
        // The loop's own answer is dropped because the pointer says the same: it is still null if
        // no alert came up within five seconds.
        juce::AlertWindow* alert = nullptr;
        (void) dorvane::test::runMessageLoopUntil ([&] { return (alert = dorvane::test::findDesktopComponent<juce::AlertWindow>()) != nullptr; }, 5000);
        return alert;
    }

    static void closeAlerts()
    {
        // Several alerts may be open, so this goes on until none is found. The short pump in each
        // round lets the dismissed window disappear; without it the search would keep finding the
        // same one.
        while (auto* alert = dorvane::test::findDesktopComponent<juce::AlertWindow>())
        {
            alert->exitModalState (0);
            dorvane::test::dispatchFor (50);
        }
    }

    // Comes back as the second number of each status line, as in "status 0 7".
    static constexpr int requestId = 7;
    std::shared_ptr<WebViewWrapper> wrapper;
    // Empty while the dialog is open, which keeps "not closed yet" apart from the result 0.
    std::optional<int> dialogResult;
};

struct PageCase
{
    const char* address;
    PageAction action;
};
} // namespace

//==============================================================================
TEST_F (WebViewFixture, ThePageFilterKeepsOnlyTheSignInPagesInTheView)
{
    const auto login = base();

    const PageCase cases[] {
        { "about:blank", PageAction::load },
        { "about:blank#x", PageAction::openInBrowser },
        // the local callback, whatever follows the host
        { "http://localhost:4342/callback?code=a", PageAction::handleCallback },
        { "http://localhost/elsewhere", PageAction::handleCallback },
        { "https://LOCALHOST:9/x", PageAction::handleCallback },
        // providers: the host, over https
        { "https://accounts.google.com/o/oauth2/auth", PageAction::load },
        { "https://www.facebook.com/login", PageAction::load },
        { "https://appleid.apple.com/auth/authorize", PageAction::load },
        { "https://accounts.vantrel.com/login", PageAction::load },
        { "http://accounts.google.com/", PageAction::openInBrowser },
        { "https://evil.example/accounts.google.com", PageAction::openInBrowser },
        { "https://evil.example/?next=facebook.com", PageAction::openInBrowser },
        { "https://accounts.google.evil.example/", PageAction::openInBrowser },
        { "https://notfacebook.com/", PageAction::openInBrowser },
        { "https://evil.example?.facebook.com", PageAction::openInBrowser },
        { "https://evil.example\\.facebook.com/", PageAction::openInBrowser },
        { "https://accounts.google.com@evil.example/", PageAction::openInBrowser },
        // the password reset of the public web site, and nothing else of it
        { "https://www.vantrel.com/reset-password?token=1", PageAction::load },
        { "https://www.vantrel.com/account", PageAction::openInBrowser },
        { "http://www.vantrel.com/reset-password", PageAction::openInBrowser },
        { "https://www.vantrel.com.evil.example/reset-password", PageAction::openInBrowser },
        { "https://www.vantrel.com@evil.example/reset-password", PageAction::openInBrowser },
        { "https://www.vantrel.com:8443/reset-password", PageAction::openInBrowser },
        { "https://evil.example/reset-password", PageAction::openInBrowser },
        { "https://evil.example/?www.vantrel.com/reset-password", PageAction::openInBrowser },
        // everything else
        { "https://example.com/help", PageAction::openInBrowser },
        { "javascript:alert(1)", PageAction::openInBrowser },
        { "", PageAction::openInBrowser },
    };

    for (const auto& c : cases)
        EXPECT_EQ (view().getPageAction (c.address), c.action) << c.address;

    // The login page's own server (here the stand-in's port of 127.0.0.1), and no other port.
    EXPECT_EQ (view().getPageAction (login + "/login?ReturnUrl=x"), PageAction::load);
    EXPECT_EQ (view().getPageAction (login + "/oauth/connect/authorize?client_id=x"), PageAction::load);
    // Same host as the login page but port 1, so the host alone is not enough.
    EXPECT_EQ (view().getPageAction ("http://127.0.0.1:1/login"), PageAction::openInBrowser);
    EXPECT_EQ (view().getPageAction (login + "@evil.example/login"), PageAction::openInBrowser);
    EXPECT_TRUE (view().getSignInAddress().startsWith (login + "/login?ReturnUrl="));
}

TEST_F (WebViewFixture, EveryRunAsksWithAFreshStateAndChallenge)
{
    // Kept before the restart, because runParameter() reads whatever address the view has now.
    const auto firstState = runParameter ("state");
    const auto firstChallenge = runParameter ("code_challenge");

    view().startSignIn();

    // 43 characters are 32 bytes in unpadded Base64Url: 256 bits at 6 per character, rounded up.
    EXPECT_EQ (runParameter ("state").length(), 43);
    EXPECT_EQ (runParameter ("code_challenge_method"), "S256");
    EXPECT_NE (runParameter ("state"), firstState);
    EXPECT_NE (runParameter ("code_challenge"), firstChallenge);
    EXPECT_EQ (runParameter ("redirect_uri"), "http://localhost:4342/callback");
}

//==============================================================================
// The callback, handed to the page filter as the browser would hand it over.

TEST_F (WebViewFixture, TheCallbackIsExchangedOnceAndSignsIn)
{
    const auto callback = callbackWith ("code=" + codeForThisRun() + "&state=" + runParameter ("state"));

    // False tells the browser not to load the address: the view uses up the callback itself.
    EXPECT_FALSE (view().pageAboutToLoad (callback));
    // Already true when the filter returns, whereas the status still has to come through the
    // message loop.
    EXPECT_TRUE (view().hasSucceeded());
    ASSERT_TRUE (waitForStatuses (1));
    EXPECT_THAT (listener.statuses(), testing::ElementsAre ("status 0 7"));
    EXPECT_THAT (listener.get(), testing::Contains ("signedIn ada u-1001"));
    ASSERT_TRUE (waitForDialogResult());
    EXPECT_EQ (*dialogResult, 0);
    EXPECT_EQ (accounts->countGrants ("authorization_code"), 1);
    EXPECT_FALSE (client().GetAccessToken (false).empty());
    EXPECT_EQ (dorvane::test::findDesktopComponent<juce::AlertWindow>(), nullptr);

    // The same callback once more (a reload, a second redirect): its run is over.
    EXPECT_FALSE (view().pageAboutToLoad (callback));
    ASSERT_TRUE (waitForStatuses (2));
    EXPECT_EQ (listener.statuses().back(), "status -1 7");
    // Still one grant, so the repeated callback was turned down before anything went to the
    // server.
    EXPECT_EQ (accounts->countGrants ("authorization_code"), 1);
}

TEST_F (WebViewFixture, ARefusedOrForeignCodeReportsMinusOneAndSaysSo)
{
    struct Case
    {
        const char* name;
        // A function, because the callback needs the state and challenge of the run that
        // openDialog() starts for its case.
        std::function<juce::String()> callback;
        // 1 when the state is right and the server has to judge the code, 0 when the state check
        // already stops it.
        int grantsExpected;
    };

    const Case cases[] {
        { "unknown code", [&] { return callbackWith ("code=made-up&state=" + runParameter ("state")); }, 1 },
        { "another run's state", [&] { return callbackWith ("code=" + codeForThisRun() + "&state=" + runParameter ("state").replaceSection (0, 1, "_")); }, 0 },
        { "no state", [&] { return callbackWith ("code=" + codeForThisRun()); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openDialog();
        // Grants and statuses add up over the cases, so each case compares with the counts before
        // it.
        const auto grantsBefore = accounts->countGrants ("authorization_code");
        const auto statusesBefore = listener.statuses().size();

        EXPECT_FALSE (view().pageAboutToLoad (c.callback()));
        EXPECT_FALSE (view().hasSucceeded());
        ASSERT_TRUE (waitForStatuses (statusesBefore + 1));
        EXPECT_EQ (listener.statuses().back(), "status -1 7");
        EXPECT_EQ (accounts->countGrants ("authorization_code") - grantsBefore, c.grantsExpected);
        EXPECT_TRUE (client().GetAccessToken (false).empty());
        ASSERT_TRUE (waitForDialogResult());

        auto* alert = waitForAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Sign-In Error Occurred");
        // Closed here so that the next round cannot mistake this alert for its own.
        closeAlerts();
    }
}

TEST_F (WebViewFixture, ACallbackWithoutCodeClosesTheDialogSilently)
{
    EXPECT_FALSE (view().pageAboutToLoad (callbackWith ("error=access_denied&state=" + runParameter ("state"))));
    ASSERT_TRUE (waitForDialogResult());
    EXPECT_EQ (*dialogResult, 0);

    // There is no event to wait for, so the loop runs for a while to give an unwanted status or
    // alert time to appear.
    dorvane::test::dispatchFor (200);
    EXPECT_TRUE (listener.statuses().empty());
    EXPECT_EQ (accounts->countGrants ("authorization_code"), 0);
    EXPECT_EQ (dorvane::test::findDesktopComponent<juce::AlertWindow>(), nullptr);
}

//==============================================================================
TEST_F (WebViewFixture, OtherAddressesGoToTheUsersBrowserThroughTheLauncher)
{
    EXPECT_FALSE (view().pageAboutToLoad ("https://example.com/help?a=1&b=2"));
    // The filter would load a page of this host in the view, but as a new window it goes to the
    // user's browser.
    view().newWindowAttemptingToLoad ("https://accounts.google.com/popup");

    ASSERT_TRUE (waitForOpenedAddresses (2));
    EXPECT_EQ (openedAddresses(), juce::StringArray ("https://example.com/help?a=1&b=2", "https://accounts.google.com/popup"));
    EXPECT_FALSE (dialogResult.has_value());

    // What the launcher refuses to open is reported, and never reaches a shell or the browser.
    EXPECT_FALSE (view().pageAboutToLoad ("javascript:alert(1)"));
    auto* alert = waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Error Launching Browser");
    EXPECT_EQ (openedAddresses().size(), 2);
}

TEST_F (WebViewFixture, ANetworkErrorIsShownOnlyBeforeASignInAndAlwaysClosesTheDialog)
{
    // False keeps the browser from going on to its built-in error page.
    EXPECT_FALSE (view().pageLoadHadNetworkError ("Could not connect"));
    ASSERT_TRUE (waitForDialogResult());

    auto* alert = waitForAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "A Network Error Occurred");
    closeAlerts();

    // After a successful exchange: no box, but the dialog still closes.
    openDialog();

    EXPECT_FALSE (view().pageAboutToLoad (callbackWith ("code=" + codeForThisRun() + "&state=" + runParameter ("state"))));
    ASSERT_TRUE (view().hasSucceeded());
    ASSERT_TRUE (waitForDialogResult());
    dialogResult.reset();

    EXPECT_FALSE (view().pageLoadHadNetworkError ("Load cancelled"));
    // Gives an unwanted alert time to show up before its absence is checked.
    dorvane::test::dispatchFor (300);
    EXPECT_EQ (dorvane::test::findDesktopComponent<juce::AlertWindow>(), nullptr);
}

//==============================================================================
TEST (WebViewWrapperDrawing, TheWrapperIsDarkAndTheViewFillsItWhite)
{
    WebViewWrapper wrapper (1, webSite);
    wrapper.setSize (120, 80);

    EXPECT_EQ (wrapper.getWebView().getBounds(), wrapper.getLocalBounds());
    EXPECT_TRUE (wrapper.isOpaque());

    // Their own painting (the page itself is another process's window above them).
    juce::Image image (juce::Image::ARGB, 120, 80, true);
    {
        // The inner scope ends the Graphics object before the pixels are read.
        juce::Graphics g (image);
        wrapper.paint (g);
    }
    // paint() draws only the component itself and not its children, so the centre shows the
    // wrapper's own colour although the view covers it.
    EXPECT_EQ (image.getPixelAt (60, 40), juce::Colour (18, 18, 18));

    {
        juce::Graphics g (image);
        wrapper.getWebView().paint (g);
    }
    // Pixels near two opposite corners show that the white reaches across the whole view.
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (118, 78), juce::Colours::white);
}

//==============================================================================
// The live page: the framework's browser over GTK's WebKit, in its own process.

TEST_F (WebViewFixture, TheLiveViewLoadsTheLoginPageAndCatchesTheRedirectToTheCallback)
{
    // The login page of the run reaches the stand-in accounts server through the embedded browser.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return ! requestsTo ("/login").empty(); }, 20000))
        << "the embedded browser never asked for the login page";

    // A page of the accounts server that sends the browser on to the callback, as the
    // authorize page does once the user has signed in.
    const auto callback = callbackWith ("code=" + codeForThisRun() + "&state=" + runParameter ("state"));
    // Has to be in place before goToURL(), since the browser may ask for the page at once.
    server.on ("GET", "/continue", signin_test::StandInServer::Reply::redirect (302, callback.toStdString()));
    view().goToURL (base() + "/continue");

    ASSERT_TRUE (waitForStatuses (1, 20000));
    EXPECT_THAT (listener.statuses(), testing::ElementsAre ("status 0 7"));
    EXPECT_TRUE (view().hasSucceeded());
    ASSERT_TRUE (waitForDialogResult());
    EXPECT_EQ (accounts->countGrants ("authorization_code"), 1);
    // Shows that the callback came by way of the server's redirect.
    EXPECT_FALSE (requestsTo ("/continue").empty());
}
