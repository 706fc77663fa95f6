/*
 * Stacks an optional title header, the content and the button bar into one dialog view. Sizes flow
 * both ways: resizeToFit derives the view's size from the content and the bar, and resized hands
 * the resulting space back to them. The bar calls resizeToFit when its layout changes, and so does
 * the view when it becomes visible. The children are added in initialiseComponent, which must run
 * before anything can show.
 */
#include <zq/features/ViewWithButtonBar.h>

#include <algorithm>

namespace zq::Features
{
namespace
{
constexpr int viewBackgroundColourId = 0x30000000;
constexpr int viewPanelColourId = 0x30000001;
} // namespace

ViewWithButtonBar::ViewWithButtonBar (const ButtonBar::Config& config,
                                      std::unique_ptr<juce::Component> contentToShow,
                                      std::unique_ptr<juce::Component> extra,
                                      const juce::String& titleText) :
    bar (config, std::move (extra)),
    content (std::move (contentToShow)),
    title (titleText),
    showTitle (config.showTitle)
{
    // The view takes the keyboard focus of its dialog, so that Return reaches it first; Return
    // answers the dialog with OK when there is one.
    setWantsKeyboardFocus (true);

    // The bar has created its buttons in its own constructor, so the lookup works here.
    if (bar.findButton (ButtonBar::okKind) != nullptr)
        bar.setDefaultButtonKind (ButtonBar::okKind);
}

ViewWithButtonBar::~ViewWithButtonBar()
{
    // The content is owned here, not by the child list: let go of it before it is deleted.
    if (content != nullptr)
        removeChildComponent (content.get());
}

void ViewWithButtonBar::setButtonText (int kind, const juce::String& caption, const juce::String& tooltip)
{
    bar.setButtonText (kind, caption, tooltip);
}

void ViewWithButtonBar::setModalResult (int kind, int result)
{
    bar.setModalResult (kind, result);
}

void ViewWithButtonBar::resizeToFit()
{
    const auto headerHeight = getHeaderHeight();
    const auto contentWidth = content != nullptr ? content->getWidth() : 0;
    const auto contentHeight = content != nullptr ? content->getHeight() : 0;
    const auto barHeight = bar.getPreferredHeight();

    // Content 400 x 200 without a header, over a horizontal bar, gives a width of at least 424 and
    // a height of 200 + 24 + 48 = 272. At that size resized gives the content its 200 pixels back,
    // so repeated calls do not make the view grow.
    const auto width = std::max (contentWidth + 24, bar.getMinimumWidth());
    const auto height = headerHeight + contentHeight + 24 + barHeight;

    headerArea = { 0, 0, width, headerHeight };
    barArea = { 0, headerHeight + contentHeight + 24, width, barHeight };
    // Comes last, since it triggers resized; the areas stored above are what paint uses.
    setSize (width, height);
}

juce::String ViewWithButtonBar::initialiseComponent()
{
    if (content != nullptr)
        addAndMakeVisible (*content);

    addAndMakeVisible (bar);

    if (showTitle)
    {
        titleLabel.setText (title, juce::dontSendNotification);
        titleLabel.setStyle (6);
        header.addAndMakeVisible (titleLabel);
        addAndMakeVisible (header);
    }

    return {};
}

int ViewWithButtonBar::getHelpId()
{
    if (auto* provider = dynamic_cast<zq::View::Help::IHelpProvider*> (content.get()))
        return provider->getHelpId();

    return 0;
}

void ViewWithButtonBar::visibilityChanged()
{
    if (isVisible())
        resizeToFit();
}

void ViewWithButtonBar::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    g.fillAll (lf.findColour (viewBackgroundColourId));

    g.setColour (lf.findColour (viewPanelColourId));
    g.fillRect (0, headerArea.getBottom() + 1, getWidth(), barArea.getY() - 2);

    if (showTitle)
        g.fillRect (headerArea);

    g.fillRect (barArea);

    // The strip is the top pixel row of the bar area.
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&lf))
        methods->fillBottomLine (g, barArea.withHeight (std::min (barArea.getHeight(), 1)).toFloat());
}

bool ViewWithButtonBar::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    // Return counts as handled only if a default button was there to click; otherwise false lets
    // the key travel on to the parent components.
    if (key.getKeyCode() == juce::KeyPress::returnKey
        && ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown()))
        return bar.clickDefaultButton();

    return false;
}

void ViewWithButtonBar::resized()
{
    const auto width = getWidth();
    const auto headerHeight = std::min (getHeight(), getHeaderHeight());

    if (width > 0 && headerHeight > 0)
    {
        header.setBounds (0, 0, width, headerHeight);
        titleLabel.setBounds (10, headerHeight / 2 - 20, width / 2, 40);
    }

    // In a view that is too low the header is served first, then the bar, and the content gets
    // what is left, down to 0.
    const auto barHeight = std::min (getHeight() - headerHeight, bar.getPreferredHeight());
    bar.setBounds (0, getHeight() - barHeight, width, barHeight);

    if (content != nullptr)
        content->setBounds (12,
                            headerHeight + 12,
                            std::max (width - 24, 0),
                            std::max (getHeight() - headerHeight - barHeight - 24, 0));
}
} // namespace zq::Features
