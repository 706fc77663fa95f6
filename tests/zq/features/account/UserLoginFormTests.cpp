/*
 * Drives the password sign-in form, mostly with real pointer and key input, and checks what the
 * user sees, which requests reach the server and what the listener hears. Some tests build the
 * form directly and call signIn(); the others go through runForm, which queues a driver, starts
 * the manager's modal form and lets the driver work inside it. The form may be gone when runForm
 * returns, so drivers copy what they saw into locals of the test. The failure texts are also
 * checked on their own, from a table.
 */
#include "SignInTestSupport.h"

#include <tests/support/DesktopComponents.h>
#include <tests/support/RealKeyboard.h>
#include <tests/support/RealMouse.h>
#include <tests/support/X11Windows.h>
#include <zq/features/account/SignInManager.h>
#include <zq/features/account/UserLoginForm.h>
#include <zq/view/DefaultDialogWindow.h>
#include <zq/view/presentation/KPXLookAndFeel.h>

#include <gmock/gmock.h>

using namespace signin_test;
using zq::Features::Account::SignInManager;
using zq::Features::Account::UserLoginForm;

namespace
{
class FormFixture : public SignInFixture
{
public:
    FormFixture()
    {
        lookAndFeel = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
        lookAndFeel->applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        // The base fixture chose the browser flow, so this has to come after its constructor, as
        // it does here.
        client().loginFlow = zq::VQAPI::ApiClient::PasswordLoginFlow;
    }

    ~FormFixture() override
    {
        // Pending messages run while the look-and-feel still exists.
        dorvane::test::dispatchFor (100);
        // The default is a plain pointer to this fixture's object, so it is reset before the
        // member is destroyed.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** The form of the dialog on screen, or null. */
    static UserLoginForm* findForm()
    {
        auto* dialog = dorvane::test::findDesktopComponent<zq::View::DefaultDialogWindow>();
        return dialog != nullptr ? dynamic_cast<UserLoginForm*> (dialog->getContentComponent()) : nullptr;
    }

    static void clickOn (juce::Component& component)
    {
        // The real pointer is moved in screen coordinates, so the component has to be on screen
        // with nothing covering its centre.
        EXPECT_TRUE (dorvane::test::movePointerTo (component.getScreenBounds().getCentre()));
        EXPECT_TRUE (dorvane::test::clickPointer());
    }

    /** Clicks into the editor, empties it and types the text. */
    static void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        clickOn (editor);
        // The click has put the keyboard focus into the editor. Typed keys go to whatever has the
        // focus, so a missed click shows up in the comparison below.
        editor.clear();
        EXPECT_TRUE (dorvane::test::typeText (text));
        EXPECT_EQ (editor.getText(), text);
    }

    /** Runs the driver inside the sign-in form's modal loop, then answers the manager's result. */
    void runForm (SignInManager& manager, std::function<void (UserLoginForm&)> driver)
    {
        auto driven = false;

        // Queued before startSignIn, because that call returns only after the form has closed and
        // its modal loop is what runs this function. The captures refer to locals of runForm,
        // which is still on the stack then.
        juce::MessageManager::callAsync ([&] {
            UserLoginForm* form = nullptr;
            // A failed ASSERT leaves only this lambda, so driven stays false and the check after
            // startSignIn fails as well.
            ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return (form = findForm()) != nullptr && form->isShowing(); }, 5000));
            dorvane::test::dispatchFor (200);
            // The driver may close the form, so the reference must not be used after this call.
            driver (*form);
            driven = true;
        });

        manager.startSignIn (nullptr);
        EXPECT_TRUE (driven);
        dorvane::test::deliverPostedMessages();
    }

    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
};
} // namespace

TEST (UserLoginFormText, FailureBubbleTexts)
{
    struct Case
    {
        const char* userName;
        int status;
        int error;
        const char* message;
        const char* text;
    };

    const Case cases[] = {
        { "ada", 400, 3, "", "Unable to sign in. Check Password" },
        { "ada", 400, 4, "Locked out", "Unable to sign in. Locked out" },
        { "ada@example.com", 404, 404, "nope", "Unable to sign in. \nPlease use Vantrel user name instead of e-mail address." },
        { "@example.com", 404, 404, "", "Unable to sign in. \nVantrel user name not found. " },
        { "ada@.com", 404, 404, "", "Unable to sign in. \nVantrel user name not found. " },
        { "ada@example.", 404, 404, "", "Unable to sign in. \nVantrel user name not found. " },
        { "ada", 404, 404, "", "Unable to sign in. \nVantrel user name not found. " },
        { "ada", 0, 1, "", "Unable to sign in. " },
        { "ada", 502, 1, "", "Unable to sign in. \nError code: 502" },
        { "ada", 500, 500, "Server error", "Unable to sign in. \nError code: 500  Server error" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UserLoginForm::describeFailure (c.userName, c.status, c.error, c.message), c.text) << c.userName << " " << c.status;
}

TEST_F (FormFixture, TheFormsLayoutAndParts)
{
    UserLoginForm form ("Please sign in using your Vantrel username and password:", "ada", {});
    // A width of 330 less two margins of 20 leaves 290 for the label and the editors. The buttons
    // end at 165 + 30 = 195, which leaves the same 20 below them in a height of 215.
    form.setSize (330, 215);

    EXPECT_EQ (form.getMessageLabel().getBounds(), juce::Rectangle<int> (20, 20, 290, 40));
    EXPECT_EQ (form.getUserNameEditor().getBounds(), juce::Rectangle<int> (20, 77, 290, 24));
    EXPECT_EQ (form.getPasswordEditor().getBounds(), juce::Rectangle<int> (20, 121, 290, 24));
    EXPECT_EQ (form.getSignInButton().getY(), 165);
    EXPECT_EQ (form.getSignInButton().getHeight(), 30);
    EXPECT_EQ (form.getCancelButton().getRight(), 310);
    EXPECT_EQ (form.getSignInButton().getRight(), form.getCancelButton().getX() - 10);
    EXPECT_EQ (form.getSignInButton().getButtonText(), "Sign In");
    EXPECT_EQ (form.getCancelButton().getButtonText(), "Cancel");
    EXPECT_EQ (form.getUserNameEditor().getText(), "ada");
    EXPECT_EQ (form.getPasswordEditor().getText(), "");
    EXPECT_EQ (form.getPasswordEditor().getPasswordCharacter(), static_cast<juce::juce_wchar> ('*'));
    EXPECT_EQ (form.getUserNameEditor().getTextToShowWhenEmpty(), "Vantrel user name");
    EXPECT_EQ (form.getPasswordEditor().getTextToShowWhenEmpty(), "Password");

    // Too short entries never reach the network; three characters outside ASCII are enough.
    form.getUserNameEditor().setText ("ad");
    // The password is empty too, yet the bubble names the user name, so that entry is checked
    // first.
    form.signIn();
    EXPECT_EQ (form.getBubbleText(), "Please enter a valid user name");

    // Six bytes that decode to three characters: the user name passes, and the two-character
    // password is what gets refused.
    form.getUserNameEditor().setText (juce::String::fromUTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9"));
    form.getPasswordEditor().setText ("pw");
    form.signIn();
    EXPECT_EQ (form.getBubbleText(), "Please enter a valid password");
    EXPECT_TRUE (requestsTo ("/oauth/connect/token").empty());
}

TEST_F (FormFixture, ASignInWhoseUserLookUpFailedLeavesNoTokens)
{
    UserLoginForm form ("Sign in", userName, password);
    form.setSize (330, 215);

    // The grant succeeds, the look-up of the user id after it does not.
    accounts->scriptApiReply (StandInServer::Reply::json (503, R"({"errorCode":503,"message":"Busy"})"));
    // The form is not on the desktop here; signIn() is called directly and its outcome is read as
    // soon as it returns.
    form.signIn();

    EXPECT_EQ (form.getOverlay(), nullptr);
    EXPECT_EQ (form.getBubbleText(), "Unable to sign in. \nError code: 503  Busy");
    // The password request did reach the accounts server, so the failure belongs to the step after
    // it.
    EXPECT_EQ (accounts->countGrants ("password"), 1);
    EXPECT_TRUE (client().GetRefreshToken().empty());
    EXPECT_TRUE (client().GetAccessToken (false).empty());

    // Listener callbacks are posted rather than made inside signIn(), so they have to be delivered
    // before the events are read.
    dorvane::test::deliverPostedMessages();
    EXPECT_THAT (listener.get(), testing::Contains (std::string ("signedOut")));
    EXPECT_THAT (listener.get(), testing::Not (testing::Contains (testing::StartsWith ("signedIn"))));
}

TEST_F (FormFixture, WrongPasswordUnreachableServerAndTheRightPasswordInARow)
{
    SignInManager manager (21);
    std::vector<juce::String> bubbles;
    // No count can be -1, so a driver that stops before the first try is counted fails the check
    // below.
    int passwordGrantsAfterFirstTry = -1;
    bool overlayShown = false;

    runForm (manager, [&] (UserLoginForm& form) {
        EXPECT_EQ (form.getUserNameEditor().getText(), "");
        typeInto (form.getUserNameEditor(), "ada");
        typeInto (form.getPasswordEditor(), "wrong pass");
        EXPECT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::returnKey));
        bubbles.push_back (form.getBubbleText());
        // Refused attempts count too. The number is taken here because the later sign-in raises it
        // to 2.
        passwordGrantsAfterFirstTry = accounts->countGrants ("password");

        // The accounts server is down: nothing of the earlier answer may show.
        TestSettings unreachable;
        unreachable.getUserSettings()->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::accounts), "http://127.0.0.1:9");
        // Only the accounts address is set to a loopback port where no server is expected. The
        // client must get the fixture's settings back before the last try, or that one would fail
        // as well.
        client().configureAddresses (unreachable);
        clickOn (form.getSignInButton());
        bubbles.push_back (form.getBubbleText());
        client().configureAddresses (*settings);

        typeInto (form.getPasswordEditor(), password);
        clickOn (form.getSignInButton());
        overlayShown = form.getOverlay() != nullptr && form.getOverlay()->isShowing();

        // Pressing "Sign In" while the overlay is up does nothing.
        form.signIn();
        // The driver does not close the form itself; this gives the overlay time to finish and end
        // it.
        dorvane::test::dispatchFor (1500);
    });

    // The first text carries the server's code and message; the second has neither, since no HTTP
    // answer came.
    EXPECT_EQ (bubbles, std::vector<juce::String> ({ "Unable to sign in. \nError code: 400  The user name or password is incorrect.", "Unable to sign in. " }));
    EXPECT_EQ (passwordGrantsAfterFirstTry, 1);
    EXPECT_TRUE (overlayShown);
    // One wrong and one right password make 2. The try against the unreachable address never got
    // to this server, and a request sent from under the overlay would have made it 3.
    EXPECT_EQ (accounts->countGrants ("password"), 2);

    ASSERT_TRUE (waitForStatuses (1));
    EXPECT_EQ (listener.statuses(), std::vector<std::string> ({ "status 0 21" }));
    EXPECT_TRUE (manager.hasSucceeded());
    EXPECT_TRUE (client().HasCredentials());

    // The password went only to the token endpoint, never into the settings.
    EXPECT_FALSE (settings->getUserSettings()->getAllProperties().getAllValues().joinIntoString ("|").contains (password));
}

TEST_F (FormFixture, CancellingTheOverlayLeavesNobodySignedInAndEscapeReportsNothing)
{
    SignInManager manager (22);
    bool signedInWhileOverlay = false;
    bool formOpenAfterCancel = false;

    runForm (manager, [&] (UserLoginForm& form) {
        typeInto (form.getUserNameEditor(), userName);
        typeInto (form.getPasswordEditor(), password);
        EXPECT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::returnKey));

        auto* overlay = form.getOverlay();
        ASSERT_NE (overlay, nullptr);
        ASSERT_NE (overlay->getCancelButton(), nullptr);
        // The credentials are already held while the overlay is up, so its Cancel has to take them
        // back, not merely stop a request.
        signedInWhileOverlay = client().HasCredentials();

        clickOn (*overlay->getCancelButton());
        formOpenAfterCancel = form.getOverlay() == nullptr && findForm() == &form;
        // Leaves time for a late completion of the cancelled sign-in, which the empty status list
        // below would then contradict.
        dorvane::test::dispatchFor (1300);

        EXPECT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::escape));
    });

    EXPECT_TRUE (signedInWhileOverlay);
    EXPECT_TRUE (formOpenAfterCancel);
    EXPECT_FALSE (client().HasCredentials());
    EXPECT_TRUE (client().GetAccessToken (false).empty());
    EXPECT_THAT (listener.get(), testing::Contains (std::string ("signedOut")));
    EXPECT_TRUE (listener.statuses().empty());
    EXPECT_FALSE (manager.hasSucceeded());
}

TEST_F (FormFixture, ReturnOnCancelAndTheCloseButtonEndTheFormWithoutAStatus)
{
    for (const auto* how : { "return on cancel", "cancel click", "close button" })
    {
        // Each round has a new manager, but the events of all three gather in the one listener,
        // which is checked after the loop.
        SignInManager manager (23);

        runForm (manager, [&] (UserLoginForm& form) {
            if (juce::String (how) == "return on cancel")
            {
                // A second start while the form is up shows no second form and reports nothing.
                SignInManager other (24);
                other.startSignIn (nullptr);
                EXPECT_EQ (findForm(), &form);

                auto dialogs = 0;

                // findForm() gives at most one dialog, so a second one is only noticed by counting
                // the desktop's windows.
                for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                    dialogs += dynamic_cast<zq::View::DefaultDialogWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;

                EXPECT_EQ (dialogs, 1);

                // Return goes to the component with the focus, so Cancel must have it before the
                // key is pressed.
                form.getCancelButton().grabKeyboardFocus();
                dorvane::test::dispatchFor (100);
                EXPECT_TRUE (dorvane::test::pressKey (dorvane::test::TestKey::returnKey));
            }
            else if (juce::String (how) == "cancel click")
            {
                clickOn (form.getCancelButton());
            }
            else
            {
                auto* dialog = dorvane::test::findDesktopComponent<zq::View::DefaultDialogWindow>();
                // The close request travels through the window system, which knows the window by
                // its X11 id, here held in a pointer. The loop then has to run before the dialog
                // can react.
                EXPECT_TRUE (dorvane::test::requestClose (reinterpret_cast<unsigned long> (dialog->getWindowHandle())));
                dorvane::test::dispatchFor (300);
            }
        });

        EXPECT_EQ (findForm(), nullptr) << how;
    }

    dorvane::test::dispatchFor (200);
    EXPECT_TRUE (listener.statuses().empty());
    EXPECT_TRUE (requestsTo ("/oauth/connect/token").empty());
}
