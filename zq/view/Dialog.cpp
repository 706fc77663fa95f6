/*
 * Shows caller-supplied content in a modal window, either asynchronously with a callback or in a
 * nested loop that returns the result. Both routes set the window up around its content, pass
 * through addToDesktopOver and only then enter the modal state, which leaves deletion to the
 * framework. Shared content is held by a reference beside the framework's raw content pointer, so
 * the order in which the two change matters. The overrides settle the border, frame, window style
 * and whether the close button may end the dialog.
 */
#include <zq/view/Dialog.h>

#include <zq/view/DefaultDialogWindow.h>
#include <zq/view/ZDNComponentT.h>
#include <zq/view/utils/WindowUtilities.h>

#include <utility>

namespace zq::View
{
namespace
{
/** The native window a component lives in (its own when it is on the desktop, else its top-level window's). */
void* getNativeWindowOf (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    // A component whose hierarchy is not on the desktop has no peer; the dialog then gets no
    // native parent, just as for a null component.
    if (auto* peer = component->getPeer())
        return peer->getNativeHandle();

    return nullptr;
}
} // namespace

Dialog::Dialog (const juce::String& title,
                juce::Colour backgroundColour,
                bool escapeKeyCloses,
                bool onDesktop,
                float scale) :
    juce::DialogWindow (title, backgroundColour, escapeKeyCloses, onDesktop, scale)
{
    // Focus belongs to the content, not to the window around it.
    setWantsKeyboardFocus (false);
}

Dialog::~Dialog()
{
    // The window lets go of the content before the last reference to a shared content may go.
    clearContentComponent();
}

void Dialog::showModal (Parent parent,
                        const juce::String& title,
                        std::shared_ptr<juce::Component> content,
                        bool,
                        juce::LookAndFeel* lookAndFeel,
                        const std::function<void (int)>& onClose)
{
    JUCE_ASSERT_MESSAGE_THREAD

    juce::Component* centreAround = nullptr;
    void* nativeParent = nullptr;

    // The variant's alternative decides: a component gives both a centring target and a native
    // parent, while a bare handle gives only the parent and leaves centreAround null.
    if (auto* component = std::get_if<juce::Component*> (&parent))
    {
        centreAround = *component;
        nativeParent = getNativeWindowOf (centreAround);
    }
    else
    {
        nativeParent = std::get<void*> (parent);
    }

    // The unique_ptr owns the dialog during the set-up, so an exception before release() still
    // deletes it.
    auto dialog = std::make_unique<Dialog> (title, juce::Colour (defaultBackgroundColour), true, false, 1.0f);

    // The look-and-feel is not taken over by the dialog, so the caller has to keep it alive as
    // long as the dialog uses it.
    if (lookAndFeel != nullptr && lookAndFeel != &dialog->getLookAndFeel())
        dialog->setLookAndFeel (lookAndFeel);

    dialog->setUsingNativeTitleBar (true);
    // Resizing to the content has to come before centring, which reads the dialog's width and
    // height.
    dialog->setContentShared (std::move (content), true);
    dialog->centreAroundComponent (centreAround, dialog->getWidth(), dialog->getHeight());
    dialog->setResizable (false, false);

    dialog->addToDesktopOver (nativeParent);

    // The framework deletes the dialog once its modal state has ended.
    dialog.release()->enterModalState (true,
                                       juce::ModalCallbackFunction::create ([onClose] (int result) {
                                           // Focus goes back before onClose runs, so a callback
                                           // that moves the focus or opens another dialog is not
                                           // overridden by this call. The lambda holds its own
                                           // copy of onClose because showModal has returned by
                                           // then.
                                           Utils::focusMainDocumentWindow (true);

                                           if (onClose)
                                               onClose (result);
                                       }),
                                       true);
}

void Dialog::showModal (juce::Component* parent,
                        const juce::String& title,
                        std::shared_ptr<juce::Component> content,
                        bool unused,
                        juce::LookAndFeel* lookAndFeel,
                        const std::function<void (int)>& onClose)
{
    // The index names the variant's alternative outright, and passing a Parent selects the variant
    // overload instead of calling this one again.
    showModal (Parent (std::in_place_index<0>, parent), title, std::move (content), unused, lookAndFeel, onClose);
}

void Dialog::showModal (void* nativeParent,
                        const juce::String& title,
                        std::shared_ptr<juce::Component> content,
                        bool unused,
                        juce::LookAndFeel* lookAndFeel,
                        const std::function<void (int)>& onClose)
{
    // Index 1 stores the pointer as a plain handle, so the variant overload takes the branch
    // without a centring target.
    showModal (Parent (std::in_place_index<1>, nativeParent), title, std::move (content), unused, lookAndFeel, onClose);
}

int Dialog::showModalDialog_Deprecated (void* nativeParent,
                                        const juce::String& title,
                                        juce::Component& content,
                                        bool,
                                        juce::LookAndFeel*)
{
    JUCE_ASSERT_MESSAGE_THREAD

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colour (defaultBackgroundColour);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    options.content.setNonOwned (&content);
    // Without a component to centre around, DefaultDialogWindow also uses a scale of 1.0.
    options.componentToCentreAround = nullptr;

    auto* dialog = new DefaultDialogWindow (options);
    dialog->addToDesktopOver (nativeParent);

    // Deleted by the framework when dismissed; the content stays with the caller.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([] (int) { Utils::focusMainDocumentWindow (false); }),
                             true);

    // Messages are still dispatched while this call blocks, so the caller's other handlers can run
    // in the meantime. The dialog may already be deleted when the loop returns and must not be
    // used after it.
    return dialog->runModalLoop();
}

void Dialog::setContentShared (std::shared_ptr<juce::Component> content, bool resizeToFit)
{
    // The framework's content slot holds the raw pointer; the reference keeps it alive meanwhile.
    auto previous = std::exchange (sharedContent, std::move (content));
    // The local reference in previous holds the old content until the slot has been switched;
    // without it the old component could be destroyed while the window still pointed to it.
    setContentNonOwned (sharedContent.get(), resizeToFit);
}

void Dialog::addToDesktopOver (void* nativeParent)
{
    // Dialog's own flags contain windowIsOwnedPopup, so the rule below then applies just when
    // nativeParent is null. A subclass whose flags lack that bit gets it with a parent too.
    const auto styleFlags = getDesktopWindowStyleFlags();

    // An owned pop-up stays above its owner anyway; any other dialog must not disappear behind a
    // window of this process that is kept on top.
    if ((styleFlags & juce::ComponentPeer::windowIsOwnedPopup) == 0 || nativeParent == nullptr)
        setAlwaysOnTop (Utils::isAnyVisibleWindowAlwaysOnTop());

    addToDesktop (styleFlags, nativeParent);
}

void Dialog::closeButtonPressed()
{
    // The cast succeeds only for content derived from ZDNComponentT<juce::Component>. Other
    // content, or none, gives null and the dialog closes without being asked.
    if (auto* content = dynamic_cast<ZDNComponentT<juce::Component>*> (getContentComponent()))
        if (! content->canClose())
            return;

    // This only ends the modal state; the callback with 0 and the deletion follow from the
    // arguments given to enterModalState.
    exitModalState (0);
}

void Dialog::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (dialogBackgroundColourId));
}

void Dialog::paintOverChildren (juce::Graphics& g)
{
    // A default colour is fully transparent, so under a look-and-feel not derived from
    // LookAndFeel_V4 the frame stays invisible.
    auto outline = juce::Colour();

    if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&getLookAndFeel()))
        outline = v4->getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::outline);

    g.setColour (outline);
    // The frame lies in the 1-pixel content border, so it covers none of the content although it
    // is painted after the children.
    g.drawRect (getLocalBounds(), 1);
}

bool Dialog::canModalEventBeSentToComponent (const juce::Component* targetComponent)
{
    // The framework asks this while the dialog blocks input to other components. Content placed in
    // the slot without setContentShared has no say here, and the events stay blocked.
    return sharedContent != nullptr && sharedContent->canModalEventBeSentToComponent (targetComponent);
}

int Dialog::getDesktopWindowStyleFlags() const
{
    const auto frameworkFlags = juce::DialogWindow::getDesktopWindowStyleFlags();

    // The mask clears two bits and keeps the framework's others; the bit added afterwards is the
    // one addToDesktopOver tests.
    return (frameworkFlags & ~(juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow))
           | juce::ComponentPeer::windowIsOwnedPopup;
}

juce::BorderSize<int> Dialog::getBorderThickness()
{
    return juce::BorderSize<int> (1);
}

juce::BorderSize<int> Dialog::getContentComponentBorder()
{
    // Resizing to fit adds this border to the content's size: a content of 400 by 155 gives a
    // dialog of 402 by 157.
    return juce::BorderSize<int> (1);
}

int Dialog::getHelpId()
{
    // The content need not share a base class with the dialog: the cast looks for the interface on
    // the actual object and gives null for missing content.
    if (auto* provider = dynamic_cast<Help::IHelpProvider*> (getContentComponent()))
        return provider->getHelpId();

    return 0;
}
} // namespace zq::View
