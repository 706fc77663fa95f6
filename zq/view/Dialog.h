#pragma once

#include <zq/view/help/IHelpProvider.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <variant>

namespace zq::View
{
/**
    The library's one dialog window: every message box and form of the program is shown in it,
    with content that the caller supplies.

    showModal runs a dialog asynchronously and reports its result through a callback;
    showModalDialog_Deprecated runs a nested modal loop and returns the result. A dialog added to
    the desktop with a native parent window becomes a top-level window owned by that parent
    (juce::ComponentPeer::windowIsOwnedPopup), never a child window inside it. After every dialog
    keyboard focus goes back to the main document window. Message thread only.
*/
class Dialog : public juce::DialogWindow, public Help::IHelpProvider
{
public:
    /** The parent of a dialog: a component (may be null) or a native window handle. */
    using Parent = std::variant<juce::Component*, void*>;

    /** The in-house colour the dialog is filled with (also its window background colour id). */
    static constexpr int dialogBackgroundColourId = 0x30000000;

    /** The background every dialog is built with: the framework's light grey. */
    static constexpr juce::uint32 defaultBackgroundColour = 0xffd3d3d3;

    /** A dialog with only a close button, not yet on the desktop; it does not want keyboard focus itself. */
    Dialog (const juce::String& title,
            juce::Colour backgroundColour,
            bool escapeKeyCloses = true,
            bool onDesktop = false,
            float scale = 1.0f);

    ~Dialog() override;

    /**
        Shows the content in an asynchronous modal dialog over the parent and returns at once;
        onClose (when set) is later called on the message thread with the modal result. The
        dialog keeps the content alive while it lives and is deleted when dismissed. A component
        parent is also what the dialog is centred on; without one the dialog is centred on the
        active top-level window, else on the screen. The flag has no effect; a non-null
        look-and-feel that differs from the dialog's is given to it.
    */
    static void showModal (Parent parent,
                           const juce::String& title,
                           std::shared_ptr<juce::Component> content,
                           bool unused,
                           juce::LookAndFeel* lookAndFeel,
                           const std::function<void (int)>& onClose);

    /** showModal over a component (may be null). */
    static void showModal (juce::Component* parent,
                           const juce::String& title,
                           std::shared_ptr<juce::Component> content,
                           bool unused,
                           juce::LookAndFeel* lookAndFeel,
                           const std::function<void (int)>& onClose);

    /** showModal over a native window handle (may be null); there is nothing to centre on. */
    static void showModal (void* nativeParent,
                           const juce::String& title,
                           std::shared_ptr<juce::Component> content,
                           bool unused,
                           juce::LookAndFeel* lookAndFeel,
                           const std::function<void (int)>& onClose);

    /**
        Shows the content (neither owned nor deleted) in the library's default dialog window over
        the native parent (may be null), centred on the active top-level window or the screen,
        runs a nested modal loop and returns its result. The flag and the look-and-feel have no
        effect.
    */
    [[nodiscard]] static int showModalDialog_Deprecated (void* nativeParent,
                                                         const juce::String& title,
                                                         juce::Component& content,
                                                         bool unused,
                                                         juce::LookAndFeel* lookAndFeel);

    /** Shows a shared content (resized to fit it when asked); the dialog keeps it alive while it lives. */
    void setContentShared (std::shared_ptr<juce::Component> content, bool resizeToFit);

    /** The shared content, empty when the content is not shared. */
    [[nodiscard]] const std::shared_ptr<juce::Component>& getSharedContent() const noexcept { return sharedContent; }

    /** Ends the modal state with 0, unless the content is an in-house component that cannot close now. */
    void closeButtonPressed() override;

    /** Fills the dialog with the look-and-feel's in-house colour dialogBackgroundColourId. */
    void paint (juce::Graphics& g) override;

    /** A 1-pixel frame along the window's edges in the scheme's outline colour. */
    void paintOverChildren (juce::Graphics& g) override;

    /** Asks the shared content; false without one. */
    bool canModalEventBeSentToComponent (const juce::Component* targetComponent) override;

    /** The framework's flags without the taskbar entry and the drop shadow, as an owned pop-up. */
    int getDesktopWindowStyleFlags() const override;

    /** 1 pixel on every side. */
    juce::BorderSize<int> getBorderThickness() override;

    /** 1 pixel on every side. */
    juce::BorderSize<int> getContentComponentBorder() override;

    /** dialogBackgroundColourId instead of the framework's window background id. */
    int getBackgroundColourId() const noexcept override { return dialogBackgroundColourId; }

    /** The content's help id when the content provides one, else 0. */
    int getHelpId() override;

protected:
    /** What showModal and showModalDialog_Deprecated share before the dialog enters its modal
        state: the always-on-top rule, then onto the desktop with the native parent. */
    void addToDesktopOver (void* nativeParent);

private:
    std::shared_ptr<juce::Component> sharedContent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};
} // namespace zq::View
