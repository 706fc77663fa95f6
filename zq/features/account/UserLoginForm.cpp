/*
 * Runs the user-name and password form: it checks the entries, logs in through the shared API
 * client and ends the modal dialog with 1 for a confirmed sign-in or -1 for a cancelled one. After
 * a successful login signIn covers the form with a modal overlay, which waits a second, checks
 * that an access token is there and then closes itself and the dialog. A failed login leaves the
 * form open with a bubble that explains why. Until the overlay has confirmed, the session counts
 * as provisional: cancelling the overlay or destroying the form under it signs the client out
 * again.
 */
#include "UserLoginForm.h"

#include <zq/view/presentation/ZDNSharedLookAndFeel.h>
#include <zq/view/utils/WindowUtilities.h>
#include <zq/vqapi/ApiClient.h>

#include <stdexcept>

namespace zq::Features::Account
{
namespace
{
constexpr int formBackgroundColourId = 2015;
// Counted in characters and applied to both entries: "ab" is refused before any request, "abc"
// goes to the service.
constexpr int minimumEntryLength = 3;
constexpr int bubbleShowMs = 3000;

VQAPI::ApiClient& client()
{
    return *VQAPI::ApiClient::GetInstance();
}

/** The first "@" is not the first character, the last "." lies more than one character after it, and the name does not end with ".". */
bool looksLikeEmailAddress (const juce::String& name)
{
    const auto at = name.indexOfChar ('@');
    const auto dot = name.lastIndexOfChar ('.');
    return at > 0 && dot > at + 1 && ! name.endsWithChar ('.');
}

int buttonWidthFor (const juce::String& caption)
{
    // Rounding up and adding 2 keeps a fraction of a pixel from cutting the caption: a width of
    // 71.2 becomes 72 + 2 = 74.
    const juce::Font font (30.0f);
    return static_cast<int> (std::ceil (font.getStringWidthFloat (caption))) + 2;
}
} // namespace

//==============================================================================
UserLoginForm::OverlayComp::OverlayComp (UserLoginForm& owner, bool withCancelButton) :
    juce::Thread ({}),
    form (owner)
{
    addAndMakeVisible (spinner);
    spinner.startTimer (100);

    if (withCancelButton)
    {
        cancelButton = std::make_unique<juce::TextButton> ("Cancel");
        addAndMakeVisible (*cancelButton);
        cancelButton->addListener (this);
    }

    // Comes last, so that the spinner and the optional button exist before the thread can set the
    // confirmation going.
    startThread();
}

UserLoginForm::OverlayComp::~OverlayComp()
{
    // The thread goes first because run() starts the timer: stopping the timer before the thread
    // has ended could leave it started again on an object being destroyed.
    stopThread (10000);
    stopTimer();

    if (cancelButton != nullptr)
        cancelButton->removeListener (this);

    cancelButton.reset();
}

void UserLoginForm::OverlayComp::run()
{
    // The thread's only work: the confirmation comes one second later, on the message thread.
    startTimer (1000);
}

void UserLoginForm::OverlayComp::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The cast picks the overload that takes 0 to 255 rather than a 0 to 1 float; 247 lets the
    // form shine through faintly.
    g.fillAll (juce::Colours::white.withAlpha (static_cast<juce::uint8> (247)));
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (15.0f));
    g.drawFittedText ("Contacting " + juce::String ("Vantrel") + "...",
                      juce::Rectangle<int> (20, 0, juce::jmax (0, width - 40), juce::jmin (height, juce::roundToInt (height * 0.6))),
                      juce::Justification::centred, 5);
}

void UserLoginForm::OverlayComp::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // In a 400 by 200 overlay the spinner lands at x 180, y 100, and the Cancel button at x 100, y
    // 200 - 50 + 6 = 156, 200 wide and 38 high. The jmin and jmax calls keep sizes from going
    // negative in a very small form.
    spinner.setBounds ((width - 40) / 2, juce::roundToInt (height * 0.5), 40, 40);

    if (cancelButton != nullptr)
    {
        const auto band = juce::jmin (height, 50);
        cancelButton->setBounds (width / 4, height - band + 6, juce::jmax (0, width - 2 * (width / 4)), juce::jmax (0, band - 12));
    }
}

void UserLoginForm::OverlayComp::timerCallback()
{
    // Without a token the overlay disappears and the form stays open for another try; the dialog
    // ends only when one is there.
    tokenMissing = client().GetAccessToken (false).empty() ? 1 : 0;
    const auto confirmed = tokenMissing == 0;
    // removeSelf deletes this object, so what is needed afterwards is copied into locals first; no
    // member may be read past that call. The overlay also has to leave its modal state before the
    // dialog beneath it is ended.
    auto& owner = form;

    removeSelf();

    if (confirmed)
        View::Utils::exitModalDialog (owner, 1);
}

void UserLoginForm::OverlayComp::buttonClicked (juce::Button* button)
{
    if (button != cancelButton.get())
        return;

    // The user called the sign-in off: the tokens that just arrived must not sign them in
    // behind the form's back.
    client().SignOut();
    removeSelf();
}

// The overlay must have been created with new, and callers must not touch it after this returns.
// Stopping the timer here also makes the confirmation a single event, as a JUCE timer repeats
// until stopped.
void UserLoginForm::OverlayComp::removeSelf()
{
    spinner.setVisible (false);
    spinner.stopTimer();
    stopTimer();
    exitModalState (0);
    delete this;
}

//==============================================================================
UserLoginForm::UserLoginForm (const juce::String& message, const juce::String& userName, const juce::String& password)
{
    passwordEditor.setPasswordCharacter ('*');
    signInButton.setType (View::Components::Button::signInType);
    cancelButton.setType (View::Components::Button::cancelType);

    // The message may need two lines of the label's 40 pixels.
    messageLabel.useAlternativeTextDrawing();
    messageLabel.setText (message, juce::dontSendNotification);
    setOpaque (true);
    setAlwaysOnTop (true);

    userNameEditor.setText (userName, false);
    passwordEditor.setText (password, false);
    passwordEditor.setInputRestrictions (64);
    userNameEditor.setInputRestrictions (512);

    const auto placeholderColour = findColour (juce::TextEditor::textColourId).withAlpha (static_cast<juce::uint8> (128));
    userNameEditor.setTextToShowWhenEmpty ("Vantrel user name", placeholderColour);
    passwordEditor.setTextToShowWhenEmpty ("Password", placeholderColour);

    addAndMakeVisible (messageLabel);
    addAndMakeVisible (userNameEditor);
    addAndMakeVisible (passwordEditor);
    addAndMakeVisible (signInButton);
    addAndMakeVisible (cancelButton);

    // An editor that consumed Return and Escape would keep them from keyPressed, where the form
    // signs in or cancels.
    for (auto* editor : { &userNameEditor, &passwordEditor })
    {
        editor->setEscapeAndReturnKeysConsumed (false);
        editor->setReturnKeyStartsNewLine (false);
        editor->setMultiLine (false);
    }

    signInButton.addListener (this);
    cancelButton.addListener (this);
    // The form listens to its own keys; the destructor takes the registration back.
    addKeyListener (this);
}

UserLoginForm::~UserLoginForm()
{
    removeKeyListener (this);
    signInButton.removeListener (this);
    cancelButton.removeListener (this);
    bubble.reset();

    // An overlay still up (the dialog was closed under it) goes with the form, and so does the
    // session it had not confirmed yet: the form ends without a sign-in.
    if (auto* remaining = overlay.getComponent())
    {
        // A JUCE parent does not delete its children, so this has to be done by hand. It also
        // stops the overlay's thread and timer, so no later tick can reach the form through the
        // overlay's reference.
        delete remaining;
        client().SignOut();
    }
}

//==============================================================================
void UserLoginForm::paint (juce::Graphics& g)
{
    auto background = juce::Colours::transparentBlack;

    try
    {
        // Looked up at each paint rather than stored, so a changed colour scheme shows at the next
        // repaint.
        const auto& colours = View::Presentation::GetLookAndFeel().getCurrentColourScheme().getColourMap();

        if (const auto found = colours.find (formBackgroundColourId); found != colours.end())
            background = found->second;
    }
    catch (const std::runtime_error&)
    {
        // Another default look-and-feel has no colour scheme of ours: the fallback stays.
    }

    g.fillAll (background);
}

void UserLoginForm::resized()
{
    // Rows are cut off from the bottom up, so the message gets what remains, at most 40 pixels. A
    // form 240 high has its buttons at 190 to 220, the password at 146 to 170, the user name at
    // 102 to 126 and the message at 20 to 60.
    auto inner = juce::Rectangle<int> (20, 20, juce::jmax (0, getWidth() - 40), juce::jmax (0, getHeight() - 40));

    auto row = inner.removeFromBottom (30);

    // Cancel is cut off first and so sits rightmost; when it is hidden, the sign-in button moves
    // to the right edge.
    if (cancelButton.isVisible())
    {
        cancelButton.setBounds (row.removeFromRight (buttonWidthFor (cancelButton.getButtonText())));
        row.removeFromRight (10);
    }

    signInButton.setBounds (row.removeFromRight (buttonWidthFor (signInButton.getButtonText())));

    inner.removeFromBottom (20);
    passwordEditor.setBounds (inner.removeFromBottom (24));
    inner.removeFromBottom (20);
    userNameEditor.setBounds (inner.removeFromBottom (24));
    inner.removeFromBottom (8);
    messageLabel.setBounds (inner.withHeight (juce::jmin (40, inner.getHeight())));

    if (auto* current = overlay.getComponent())
        current->setBounds (getLocalBounds());
}

//==============================================================================
void UserLoginForm::signIn()
{
    // A login is already waiting for confirmation, so another click or Return must not start a
    // second one.
    if (overlay != nullptr)
        return;

    const auto userName = userNameEditor.getText();

    if (userName.length() < minimumEntryLength)
    {
        showBubbleMessage ("Please enter a valid user name", userNameEditor);
        return;
    }

    const auto password = passwordEditor.getText();

    if (password.length() < minimumEntryLength)
    {
        showBubbleMessage ("Please enter a valid password", passwordEditor);
        return;
    }

    // The outcome is read from the client right after this call, so the form stays blocked until
    // Login returns.
    client().Login (userName.toStdString(), password.toStdString());

    if (client().HasCredentials())
    {
        auto* newOverlay = new OverlayComp (*this, overlayHasCancel);
        // Must be set before resized(), which gives the overlay its bounds through this pointer.
        overlay = newOverlay;
        addAndMakeVisible (newOverlay);
        resized();
        // The last argument tells JUCE not to delete the overlay when its modal state ends,
        // because removeSelf does that itself. The first tick comes on the message thread, so it
        // cannot arrive before this method has returned.
        newOverlay->enterModalState (true, nullptr, false);
        return;
    }

    // Read before anything else talks to the service: the outcome is that of the grant.
    const auto text = describeFailure (userName, client().getLastStatus(), client().getLastError(), client().getLastMessage());

    // Tokens without a user (the look-up after the grant failed) are no sign-in.
    if (! client().GetRefreshToken().empty() || ! client().GetAccessToken (false).empty())
        client().SignOut();

    showBubbleMessage (text, passwordEditor);
}

juce::String UserLoginForm::describeFailure (const juce::String& userName, int lastStatus, int lastError, const juce::String& lastMessage)
{
    juce::String text ("Unable to sign in. ");

    // The order decides: errors 3 and 4 win over a 404 status. Status 500 without a message gives
    // "Error code: 500", status 503 with "busy" gives "Error code: 503  busy", and status 0
    // without a message leaves just the opening sentence.
    if (lastError == 3 || lastError == 4)
        text << (lastMessage.isNotEmpty() ? lastMessage : juce::String ("Check Password"));
    else if (lastStatus == 404)
        text << (looksLikeEmailAddress (userName) ? "\nPlease use Vantrel user name instead of e-mail address." : "\nVantrel user name not found. ");
    else if (lastMessage.isEmpty())
        text << (lastStatus > 0 ? "\nError code: " + juce::String (lastStatus) : juce::String());
    else
        text << "\nError code: " << lastStatus << "  " << lastMessage;

    return text;
}

void UserLoginForm::showBubbleMessage (const juce::String& text, juce::Component& target)
{
    // The pointer owns the bubble, so a new message deletes the one still showing.
    bubble = std::make_unique<View::Components::BubbleMessage>();
    bubble->setAlwaysOnTop (true);
    bubble->setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::black);
    addChildComponent (*bubble);

    juce::AttributedString attributed;
    attributed.append (text, juce::Font (16.0f), juce::Colour (0xffffffff));
    bubbleText = text;

    // The target's bounds are relative to its parent, so they are converted into the form's
    // coordinates before the bubble is placed.
    bubble->showAt (getLocalArea (target.getParentComponent(), target.getBounds()), attributed, bubbleShowMs, true, false);
}

//==============================================================================
void UserLoginForm::buttonClicked (juce::Button* button)
{
    if (button == &signInButton)
        signIn();
    else if (button == &cancelButton)
        View::Utils::exitModalDialog (*this, -1);
}

bool UserLoginForm::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();

    // Returning false leaves the key unhandled, so combinations with Shift, Ctrl or Alt pass on to
    // other handlers.
    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // Return on the focused Cancel button cancels; anywhere else in the form it signs in.
        if (cancelButton.hasKeyboardFocus (false))
            View::Utils::exitModalDialog (*this, -1);
        else
            signIn();

        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        View::Utils::exitModalDialog (*this, -1);
        return true;
    }

    return false;
}
} // namespace zq::Features::Account
