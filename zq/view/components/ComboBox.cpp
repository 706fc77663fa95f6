/*
 * Adds up to three child components beside the text of a JUCE combo box and keeps them in one row.
 * The setters create, replace or drop a child and then call resized() themselves, because the
 * box's own size has not changed and JUCE would not start a new layout. resized() hands out the
 * width from left to right, and the text takes what is left.
 */
#include "ComboBox.h"

#include "DrawableImage.h"
#include "Label.h"

#include <algorithm>

namespace zq::View::Components
{
ComboBox::ComboBox (const juce::String& nameOfComponent) :
    juce::ComboBox (nameOfComponent)
{
}

ComboBox::~ComboBox() = default;

void ComboBox::setIcon (std::unique_ptr<juce::Drawable> newIcon)
{
    // The old component is destroyed first, which also takes it out of the box's children.
    icon.reset();

    if (newIcon != nullptr)
    {
        icon = std::make_unique<DrawableImage> (std::move (newIcon));
        addItemComponent (*icon, true);
    }

    resized();
}

void ComboBox::setCaption (const juce::String& caption)
{
    if (caption.isEmpty())
    {
        captionLabel.reset();
    }
    else
    {
        // A label that is already there is reused, so a pointer from getCaptionLabel() stays valid
        // until the caption is set empty.
        if (captionLabel == nullptr)
        {
            captionLabel = std::make_unique<Label>();
            addItemComponent (*captionLabel, true);
        }

        captionLabel->setText (caption, juce::dontSendNotification);
    }

    resized();
    repaint();
}

juce::String ComboBox::getCaption() const
{
    return captionLabel != nullptr ? captionLabel->getText() : juce::String();
}

void ComboBox::setCaptionWidthFraction (float fraction)
{
    captionWidthFraction = std::clamp (fraction, 0.0f, 1.0f);
    resized();
}

void ComboBox::setSecondItem (std::unique_ptr<juce::Component> item)
{
    secondItem = std::move (item);

    if (secondItem != nullptr)
        addItemComponent (*secondItem, false);

    resized();
}

void ComboBox::setCornerMask (int mask)
{
    if (cornerMask != mask)
    {
        cornerMask = mask;
        repaint();
    }
}

// The caption is a juce::Label too, and the second item may be one, so both are skipped by
// address.
juce::Label* ComboBox::getTextLabel() const
{
    // The look-and-feel makes the text label anew at every look-and-feel change.
    for (auto* child : getChildren())
        if (auto* found = dynamic_cast<juce::Label*> (child); found != nullptr && child != captionLabel.get() && child != secondItem.get())
            return found;

    return nullptr;
}

void ComboBox::updateChildStyles()
{
    for (auto* child : getChildren())
        child->setStyleKind (styleKind);
}

void ComboBox::resized()
{
    auto* textLabel = getTextLabel();

    if (getWidth() <= 0 || getHeight() <= 0 || textLabel == nullptr)
        return;

    if (styleKind.has_value())
    {
        getLookAndFeel().positionComboBoxText (*this, *textLabel);
        return;
    }

    // The room for the items, less the arrow's 20 pixels; each item's height.
    auto room = std::max (0, getWidth() - 10);
    // Never goes below 0: a box 25 wide has 15 here, loses all of it, and every item gets width 0.
    room -= std::min (room, 20);
    const auto itemHeight = std::max (0, getHeight() - 4);
    const auto y = 2;
    auto x = 5;

    // x + room stays constant, so the right end of the row is fixed. In a box 200 by 24, room is
    // 170; an icon takes 20 and a gap of 5, which leaves x at 30 and room at 145.
    const auto place = [&] (juce::Component& item, int width) {
        item.setBounds (x, y, width, itemHeight);
        x += width;
        room -= width;

        const auto gap = std::min (5, room);
        x += gap;
        room -= gap;
    };

    if (icon != nullptr)
        place (*icon, std::min (room, itemHeight));

    if (captionLabel != nullptr)
    {
        const auto share = juce::roundToInt (captionWidthFraction * static_cast<float> (room));
        // With 145 left and a fraction of 0.4 the share is 58: a text needing 40 gets 58, one
        // needing 90 gets 90.
        place (*captionLabel, std::min (room, std::max (captionLabel->getIdealWidth(), share)));
    }

    if (secondItem != nullptr)
        place (*secondItem, std::min (room, itemHeight));

    textLabel->setBounds (x, y, room, itemHeight);
    textLabel->setVisible (room > 10);
}

void ComboBox::addItemComponent (juce::Component& item, bool passesClicks)
{
    // Clicks on the icon and the caption open the box's menu like clicks on its text.
    if (passesClicks)
        item.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (item);
}
} // namespace zq::View::Components
