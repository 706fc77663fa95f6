/*
 * Creates a dialog's bar buttons from the configured mask, measures and places them, and turns a
 * click into the dialog's result. Changes to captions, groups or the look-and-feel run through
 * layOutAgain, which lays the bar out and has an enclosing view resize itself to the width and
 * height the bar reports. The measuring methods and the two layout methods repeat the same gaps
 * and sizes, so a change to one needs the same change in the other. The bar listens to its bar
 * buttons and passes clicks and presses on to its own listeners.
 */
#include <zq/features/ButtonBar.h>

#include <zq/features/ViewWithButtonBar.h>
#include <zq/view/localization/AppLocalizer.h>
#include <zq/view/utils/SharedCommandManager.h>
#include <zq/view/utils/WindowUtilities.h>

#include <algorithm>
#include <cmath>

namespace zq::Features
{
namespace
{
constexpr int margin = 12;
constexpr int buttonHeight = 24;
// The button height with the margin above and below it: 12 + 24 + 12 = 48.
constexpr int horizontalHeight = 48;
constexpr int separatorHeight = 16;

/** The shared look-and-feel's default font as the component sees it; the framework's default size when none is in effect. */
juce::Font getSharedDefaultFont (juce::Component& component)
{
    // The component's own look-and-feel is asked first, then the application-wide default, so a
    // component with a look-and-feel that lacks these methods can still be measured in the shared
    // font.
    if (auto* methods = dynamic_cast<ButtonBar::LookAndFeelMethods*> (&component.getLookAndFeel()))
        return methods->getDefaultFont();

    if (auto* methods = dynamic_cast<ButtonBar::LookAndFeelMethods*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        return methods->getDefaultFont();

    return juce::Font (12.0f);
}

/** The faint face of a button: its own foreground colour at alpha 0.2. */
void giveFaintFace (juce::Component& component, juce::Colour foreground)
{
    // setColour stores the colour on the component, where it overrides the look-and-feel's, so it
    // does not follow a later look-and-feel change and has to be set again then.
    component.setColour (zq::View::Components::Button::faceColourId, foreground.withAlpha (0.2f));
}
} // namespace

//==============================================================================
ButtonBar::Button::Button (ButtonBar& owner) :
    zq::View::Components::Button (zq::View::Components::Button::defaultStyleId),
    bar (owner)
{
}

int ButtonBar::Button::getIdealWidth()
{
    // The text width is rounded up before the padding is added: a caption of 70.3 pixels gives 71
    // + 12 = 83, while one of 40 gives 52 and therefore the minimum of 80.
    const auto captionWidth = (int) std::ceil (getSharedDefaultFont (*this).getStringWidthFloat (getButtonText())) + 12;
    return std::max (minimumWidth, captionWidth);
}

//==============================================================================
ButtonBar::BarButton::BarButton (ButtonBar& owner, int buttonKind) :
    Button (owner),
    kind (buttonKind)
{
    applyFaceColour();
}

void ButtonBar::BarButton::lookAndFeelChanged()
{
    // The base class goes first; the stored face is then worked out afresh, because the foreground
    // colour it is mixed from may come from the look-and-feel that has just changed.
    Button::lookAndFeelChanged();
    applyFaceColour();
}

void ButtonBar::BarButton::applyFaceColour()
{
    // Cancel keeps the look-and-feel's face; the other kinds get a faint one.
    if (kind != cancelKind)
        giveFaintFace (*this, findColour (zq::View::Components::Button::foregroundColourId));
}

//==============================================================================
ButtonBar::ButtonBar (const Config& barConfig, std::unique_ptr<juce::Component> extra) :
    config (barConfig),
    extraComponent (std::move (extra))
{
    if (extraComponent != nullptr)
    {
        // The width the component arrives with becomes its preferred width, so the caller must
        // size it before handing it over.
        extraPreferredWidth = extraComponent->getWidth();
        extraCurrentWidth = extraPreferredWidth;
    }

    createButtons();

    if (extraComponent != nullptr)
        addAndMakeVisible (*extraComponent);

    if (config.helpId >= 0)
    {
        helpButton.setButtonText (zq::View::Localization::GetLocalizedString (zq::View::Localization::CommonText::help));
        // The help id doubles as the command id; the final true lets the button take its tooltip
        // from the command.
        helpButton.setCommandToTrigger (&zq::View::Utils::getSharedCommandManager(), (juce::CommandID) config.helpId, true);
        addAndMakeVisible (helpButton);
    }

    applyFaintFaces();
}

ButtonBar::~ButtonBar()
{
    for (auto& button : buttons)
        button->removeListener (this);
}

// Deletes the old buttons, so pointers from findButton or getButtons dangle afterwards, and
// captions, tooltips and modal results set on them are lost and must be set again. Groups, the
// help button and the extra component stay.
void ButtonBar::createButtons()
{
    for (auto& button : buttons)
        removeChildComponent (button.get());

    buttons.clear();

    std::vector<int> kinds;

    // Only the combinations listed give buttons; any other mask, such as denyKind alone, yields
    // none from the mask. Mask 5 (1 + 4) gives OK and Custom1, with Cancel appended below unless
    // the config rules it out.
    switch (config.buttons)
    {
        case okKind: kinds = { okKind }; break;
        case okKind | denyKind: kinds = { okKind, denyKind }; break;
        case custom1Kind: kinds = { custom1Kind }; break;
        case okKind | custom1Kind: kinds = { okKind, custom1Kind }; break;
        case custom1Kind | custom2Kind: kinds = { custom1Kind, custom2Kind }; break;
        case okKind | custom1Kind | custom2Kind: kinds = { okKind, custom1Kind, custom2Kind }; break;
        case custom1Kind | custom2Kind | custom3Kind: kinds = { custom1Kind, custom2Kind, custom3Kind }; break;
        case okKind | custom1Kind | custom2Kind | custom3Kind: kinds = { okKind, custom1Kind, custom2Kind, custom3Kind }; break;
        default: break;
    }

    if (! config.noCancelButton)
        kinds.push_back (cancelKind);

    for (const auto kind : kinds)
    {
        // The button joins the list before it gets its caption, because setCaption may lay the bar
        // out and that layout walks the list.
        auto& button = *buttons.emplace_back (std::make_unique<BarButton> (*this, kind));
        setCaption (button, getButtonCaption (kind));
        addAndMakeVisible (button);
        button.addListener (this);
        button.addMouseListener (this, false);
    }
}

void ButtonBar::setButtonText (int kind, const juce::String& caption, const juce::String& tooltip)
{
    if (auto* button = findButton (kind))
    {
        setCaption (*button, caption);

        if (tooltip.isNotEmpty())
            button->setTooltip (tooltip);
    }
}

void ButtonBar::setModalResult (int kind, int result)
{
    // A negative result removes the preset again, since buttonClicked only honours 0 and above.
    if (auto* button = findButton (kind))
        button->modalResult = result;
}

bool ButtonBar::clickButton (int kind)
{
    for (auto& button : buttons)
    {
        if (button->kind != kind || ! button->isEnabled())
            continue;

        if (auto* parent = button->getParentComponent(); parent != nullptr && ! parent->isEnabled())
            continue;

        // triggerClick posts the click, so true means that it is on its way; buttonClicked runs
        // later from the message loop, after this method has returned.
        button->triggerClick();
        return true;
    }

    return false;
}

bool ButtonBar::clickDefaultButton()
{
    return defaultButtonKind.has_value() && clickButton (*defaultButtonKind);
}

void ButtonBar::setDefaultButtonKind (std::optional<int> kind)
{
    defaultButtonKind = kind;
}

juce::String ButtonBar::getButtonCaption (int kind)
{
    switch (kind)
    {
        case cancelKind: return zq::View::Localization::GetLocalizedString (zq::View::Localization::CommonText::cancel);
        case okKind: return zq::View::Localization::GetLocalizedString (zq::View::Localization::CommonText::ok);
        case denyKind: return "Deny";
        case custom1Kind: return "Custom1";
        case custom2Kind: return "Custom2";
        case custom3Kind: return "Custom3";
        default: return {};
    }
}

int ButtonBar::getPreferredHeight() const
{
    if (! config.vertical)
        return horizontalHeight;

    const auto count = (int) buttons.size();
    auto height = 8;

    // Each button counts 24 plus a gap of 8; the gap after the second-to-last is 16, or 0 without
    // Cancel. Three buttons with Cancel make 8 + 32 + 40 + 32 = 112, which layOutVertically fills
    // exactly: buttons at 8, 40 and 80, the last ending at 104 with 8 left below.
    for (int i = 0; i < count; ++i)
        height += (i == count - 2) ? (config.noCancelButton ? 24 : 40) : 32;

    return height;
}

int ButtonBar::getMinimumWidth()
{
    if (config.vertical)
        return 0;

    // Adds up what layOutHorizontally will use. OK and Cancel at 80 each, with nothing on the
    // left, need 24 + 84 + 84 + 4 = 196.
    auto width = 2 * margin;
    const auto hasHelp = config.helpId >= 0;

    if (hasHelp)
        width += helpButton.getIdealWidth();

    if (extraComponent != nullptr)
        width += extraPreferredWidth;

    width += computeGroupsWidth (hasHelp || extraComponent != nullptr);

    bool hasCancel = false;

    for (auto& button : buttons)
    {
        width += button->getIdealWidth() + 4;
        hasCancel = hasCancel || button->kind == cancelKind;
    }

    // The gap beside Cancel is 8 instead of 4, so these 4 extra pixels stay only when there is a
    // Cancel button.
    width += 4;

    if (! hasCancel)
        width -= 4;

    return width;
}

// Takes ownership of the members, none of which may be null. A member that is not a bar-style
// button is measured by its current width, so it must have its size before it is added.
void ButtonBar::addGroup (int kind, std::vector<std::unique_ptr<juce::Component>> members)
{
    auto& group = groups.emplace_back (Group { kind, std::move (members) });

    for (auto& member : group.members)
    {
        giveFaintFace (*member, member->findColour (zq::View::Components::Button::foregroundColourId));
        addAndMakeVisible (*member);
    }

    layOutAgain();
}

ButtonBar::BarButton* ButtonBar::findButton (int kind) const
{
    for (auto& button : buttons)
        if (button->kind == kind)
            return button.get();

    return nullptr;
}

void ButtonBar::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ButtonBar::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void ButtonBar::layOutAgain()
{
    // A bar that has no size yet (while it is being built) has nothing to lay out; laying it out
    // would squeeze the extra component to nothing and lose its preferred width.
    if (! getLocalBounds().isEmpty())
        resized();

    repaint();

    // The view asks for the bar's preferred height and minimum width in turn; while the bar is
    // still being constructed it has no parent and this step does nothing.
    if (auto* view = findParentComponentOfClass<ViewWithButtonBar>())
        view->resizeToFit();
}

void ButtonBar::mouseDown (const juce::MouseEvent& event)
{
    // The bar's own mouse events arrive here too; the cast and the owner check let through only
    // presses on this bar's buttons.
    if (auto* button = dynamic_cast<BarButton*> (event.eventComponent); button != nullptr && &button->bar == this)
    {
        const auto kind = button->kind;
        const juce::Component::BailOutChecker checker (this);
        listeners.callChecked (checker, [kind] (Listener& l) { l.buttonBarButtonPressed (kind); });
    }
}

void ButtonBar::lookAndFeelChanged()
{
    // Besides the colours, the shared font may have changed and with it every ideal width, hence
    // the new layout.
    applyFaintFaces();
    layOutAgain();
}

void ButtonBar::paint (juce::Graphics& g)
{
    auto outline = juce::Colour();

    // With a look-and-feel that is not a V4 one the outline stays transparent, and the separators
    // do not show.
    if (auto* v4 = dynamic_cast<juce::LookAndFeel_V4*> (&getLookAndFeel()))
        outline = v4->getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::outline);

    if (! separators.empty())
    {
        g.setColour (outline);

        for (const auto x : separators)
            g.fillRect (juce::Rectangle<float> (x, (float) ((getHeight() - separatorHeight) / 2), 1.0f, (float) separatorHeight));
    }

    if (config.vertical && ! buttons.empty())
    {
        const auto last = buttons.back()->getBounds();
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (last.getX(), last.getY() - 10, last.getWidth(), 1);
    }
}

void ButtonBar::resized()
{
    if (config.vertical)
        layOutVertically();
    else
        layOutHorizontally();
}

void ButtonBar::childBoundsChanged (juce::Component* child)
{
    // Only a width change of the extra component in a horizontal bar matters. Growing it from 100
    // to 140 raises the minimum width by 40, so the view can make room.
    if (child == nullptr || child != extraComponent.get() || config.vertical)
        return;

    if (child->getWidth() == extraCurrentWidth)
        return;

    extraCurrentWidth = child->getWidth();
    extraPreferredWidth = extraCurrentWidth;

    // The layout resizes the extra component itself, which leads back here; without this check it
    // would start another layout from inside the running one.
    if (! inLayout)
        layOutAgain();
}

void ButtonBar::buttonClicked (juce::Button* clicked)
{
    auto* button = dynamic_cast<BarButton*> (clicked);

    if (button == nullptr || &button->bar != this)
        return;

    // A preset result ends the dialog at once, even for Deny, and the listeners are not told of
    // the click. 0 counts as a preset; -1 means none.
    if (button->modalResult >= 0)
    {
        zq::View::Utils::exitModalDialog (*this, button->modalResult);
        return;
    }

    // A listener may delete the bar (and with it the button).
    const auto kind = button->kind;
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [kind] (Listener& l) { l.buttonBarButtonClicked (kind); });

    // The checker must be asked before the bar is touched again, as a listener may have deleted
    // it.
    if (! checker.shouldBailOut() && kind != denyKind)
        zq::View::Utils::exitModalDialog (*this, kind);
}

//==============================================================================
void ButtonBar::layOutHorizontally()
{
    auto remaining = std::max (getWidth() - 2 * margin, 0);

    // Cancel goes rightmost, set apart from the others by a wider gap.
    BarButton* setApart = nullptr;

    for (auto& button : buttons)
        if (button->getButtonText() == "Cancel")
            setApart = button.get();

    std::vector<BarButton*> order;

    if (setApart != nullptr)
        order.push_back (setApart);

    for (auto& button : buttons)
        if (button.get() != setApart)
            order.push_back (button.get());

    for (auto* button : order)
    {
        const auto isSetApart = button == setApart;

        if (isSetApart && config.noCancelButton)
            continue;

        const auto width = std::min (remaining, button->getIdealWidth());
        remaining -= width;
        // The row fills from the right, and remaining is both the free width and the next button's
        // right edge. In a bar 196 wide it starts at 172: an 80-pixel Cancel lands at x = 104, the
        // gap leaves 84, and an 80-pixel OK lands at x = 16.
        button->setBounds (remaining + margin, margin, width, buttonHeight);

        const auto gap = std::min (remaining, isSetApart ? 8 : 4);
        remaining -= gap;
    }

    auto left = margin;
    const auto hasHelp = config.helpId >= 0;

    if (hasHelp)
    {
        const auto width = std::min (remaining, helpButton.getIdealWidth());
        helpButton.setBounds (margin, margin, width, std::max (getHeight() - 2 * margin, 0));
        left += width;
    }

    if (extraComponent != nullptr)
    {
        const juce::ScopedValueSetter<bool> layingOut (inLayout, true);

        // Room for the groups is set aside first, so a tight bar squeezes the extra component
        // before them.
        const auto available = std::max (remaining - computeGroupsWidth (true), 0);
        auto& extra = *extraComponent;

        if (extra.getHeight() < horizontalHeight && extraPreferredWidth < available)
        {
            if (! (extra.getWidth() == extraPreferredWidth && extra.getHeight() >= buttonHeight))
                extra.setSize (extraPreferredWidth, std::max (extra.getHeight(), buttonHeight));
        }
        else
        {
            extra.setSize (std::min (available, extraPreferredWidth), buttonHeight);
        }

        extra.setTopLeftPosition (left, margin);

        if (extra.getWidth() != extraCurrentWidth)
        {
            // The width actually given becomes the preferred one, so a squeezed component does not
            // grow back when the bar widens.
            extraCurrentWidth = extra.getWidth();
            extraPreferredWidth = extraCurrentWidth;
        }

        left += std::min (remaining, extra.getWidth());
    }

    separators.clear();
    bool first = true;
    const auto leftSidePlaced = hasHelp || extraComponent != nullptr;

    for (auto& group : groups)
    {
        if (group.members.empty())
            continue;

        // The first non-empty group needs no gap when nothing stands to its left, except kind 2,
        // which keeps its 17 pixels for the separator. computeGroupsWidth applies the same rule.
        const auto gap = (first && ! leftSidePlaced) ? (group.kind == 2 ? getGroupGap (2) : 0) : getGroupGap (group.kind);
        first = false;

        // The separator sits in the middle of the gap: with left at 100 it goes to 108.5 and the
        // group starts at 117.
        if (group.kind == 2 && gap > 0)
            separators.push_back ((float) left + (float) gap / 2.0f);

        left += gap;

        for (size_t i = 0; i < group.members.size(); ++i)
        {
            auto& member = *group.members[i];

            if (i > 0)
                left += 4;

            const auto width = std::min (remaining, getIdealWidthOf (member));
            member.setBounds (left, std::max (getHeight() - buttonHeight, 0) / 2, width, buttonHeight);
            left += width;
        }
    }
}

void ButtonBar::layOutVertically()
{
    auto rest = std::max (getHeight() - 16, 0);
    auto y = 8;
    const auto count = (int) buttons.size();

    for (int i = 0; i < count; ++i)
    {
        // When the height runs out, heights and gaps shrink to 0 instead of going negative.
        const auto height = std::min (rest, buttonHeight);
        buttons[(size_t) i]->setBounds (16, y, std::max (getWidth() - 32, 0), height);
        y += height;
        rest -= height;

        const auto gap = std::min (rest, (i == count - 2) ? (config.noCancelButton ? 0 : 16) : 8);
        y += gap;
        rest -= gap;
    }
}

void ButtonBar::applyFaintFaces()
{
    giveFaintFace (helpButton, findColour (zq::View::Components::Button::foregroundColourId));

    for (auto& group : groups)
        for (auto& member : group.members)
            giveFaintFace (*member, member->findColour (zq::View::Components::Button::foregroundColourId));
}

void ButtonBar::setCaption (BarButton& button, const juce::String& caption)
{
    // An unchanged caption leaves the width as it was, so the layout and the view's resizing are
    // skipped.
    if (button.getButtonText() == caption)
        return;

    button.setButtonText (caption);
    layOutAgain();
}

int ButtonBar::computeGroupsWidth (bool precededByLeftSide)
{
    auto width = 0;
    bool first = true;

    for (auto& group : groups)
    {
        if (group.members.empty())
            continue;

        width += (first && ! precededByLeftSide) ? (group.kind == 2 ? getGroupGap (2) : 0) : getGroupGap (group.kind);
        first = false;

        for (size_t i = 0; i < group.members.size(); ++i)
            width += getIdealWidthOf (*group.members[i]) + (i > 0 ? 4 : 0);
    }

    return width;
}

int ButtonBar::getGroupGap (int kind) noexcept
{
    switch (kind)
    {
        case 0: return 4;
        case 1: return 12;
        case 2: return 17;
        default: return 0;
    }
}

int ButtonBar::getIdealWidthOf (juce::Component& component)
{
    // Group members that are buttons of a bar know their ideal width; anything else keeps its own.
    if (auto* button = dynamic_cast<Button*> (&component))
        return button->getIdealWidth();

    return component.getWidth();
}
} // namespace zq::Features
