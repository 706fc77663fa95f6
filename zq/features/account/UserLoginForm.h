#pragma once

#include <zq/features/ActivityOverlay.h>
#include <zq/view/components/BubbleMessage.h>
#include <zq/view/components/Button.h>
#include <zq/view/components/Label.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zq::Features::Account
{
/**
    The sign-in form of the password flow: a user-name field, a password field, a message, a
    "Sign In" and a "Cancel" button, shown by the sign-in manager in a modal dialog.

    Signing in calls the web-API client's password grant synchronously; on success a busy
    overlay covers the form for a second, confirms that the client holds an access token and
    ends the dialog with 1. On failure a bubble beside the password field says what went wrong
    and the form stays open. Cancel, Escape and the window's close button end the dialog
    without 1. The password is only ever in the password field: never stored, never logged.

    Message thread only (the overlay's thread only starts its timer).
*/
class UserLoginForm : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener, public juce::KeyListener
{
public:
    /**
        The busy overlay of a sign-in that got its tokens: "Contacting Vantrel..." over a spinner
        and an optional "Cancel" button. It deletes itself after 1000 ms (ending the dialog with
        1 when the client then holds an access token) or when "Cancel" is pressed, which also
        signs the client out again: a cancelled sign-in leaves no session behind.
    */
    class OverlayComp : public juce::Component, public juce::Thread, public juce::Timer, public juce::Button::Listener
    {
    public:
        OverlayComp (UserLoginForm& form, bool withCancelButton);
        ~OverlayComp() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void run() override;
        void timerCallback() override;
        void buttonClicked (juce::Button* button) override;

        /** -1 until the timer fired; then 1 when the client held no access token, 0 when it did. */
        [[nodiscard]] int getTokenMissing() const noexcept { return tokenMissing; }

        /** The overlay's "Cancel" button; null when it has none. */
        [[nodiscard]] juce::TextButton* getCancelButton() const noexcept { return cancelButton.get(); }

    private:
        /** Hides the spinner, stops the timer and deletes this overlay. */
        void removeSelf();

        UserLoginForm& form;
        ActivityOverlay::Spinner spinner;
        int tokenMissing = -1;
        std::unique_ptr<juce::TextButton> cancelButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayComp)
    };

    UserLoginForm (const juce::String& message, const juce::String& userName, const juce::String& password);
    ~UserLoginForm() override;

    /** Checks the entries, calls the password grant, then shows the overlay or an error bubble. */
    void signIn();

    /** Shows the error bubble beside the target; it replaces the one before. */
    void showBubbleMessage (const juce::String& text, juce::Component& target);

    /** The text of the failure bubble after a failed grant, from the client's outcome. */
    [[nodiscard]] static juce::String describeFailure (const juce::String& userName, int lastStatus, int lastError, const juce::String& lastMessage);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    //==============================================================================
    // The parts, for the tests that drive the form.
    juce::TextEditor& getUserNameEditor() noexcept { return userNameEditor; }
    juce::TextEditor& getPasswordEditor() noexcept { return passwordEditor; }
    View::Components::Label& getMessageLabel() noexcept { return messageLabel; }
    View::Components::Button& getSignInButton() noexcept { return signInButton; }
    View::Components::Button& getCancelButton() noexcept { return cancelButton; }
    [[nodiscard]] View::Components::BubbleMessage* getBubble() const noexcept { return bubble.get(); }
    [[nodiscard]] juce::String getBubbleText() const { return bubbleText; }
    [[nodiscard]] OverlayComp* getOverlay() const noexcept { return overlay.getComponent(); }

private:
    juce::TextEditor userNameEditor;
    juce::TextEditor passwordEditor;
    View::Components::Label messageLabel;
    View::Components::Button signInButton { View::Components::Button::defaultStyleId };
    View::Components::Button cancelButton { View::Components::Button::defaultStyleId };
    std::unique_ptr<View::Components::BubbleMessage> bubble;
    bool overlayHasCancel = true;
    juce::Component::SafePointer<OverlayComp> overlay;
    juce::String bubbleText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserLoginForm)
};
} // namespace zq::Features::Account
