#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zq::View::Components
{
class DrawableImage;
class Label;

/**
    The in-house combo box: a framework combo box that can show, left of its text, an icon, a
    caption label and a second item. Without a style kind it lays them out in a row: from
    (5, 2), each as high as the box less 4, the icon and the second item square, the caption as
    wide as its text needs or a set fraction of the room, each followed by a gap of up to 5
    pixels, and the text in what remains (shown only when that is more than 10 pixels), leaving
    20 pixels for the arrow. With a style kind the look-and-feel places the text.
    Message thread only.
*/
class ComboBox : public juce::ComboBox
{
public:
    /** A combo box with a component name. */
    explicit ComboBox (const juce::String& nameOfComponent = {});

    ~ComboBox() override;

    /** Shows an icon before the text; null removes it. */
    void setIcon (std::unique_ptr<juce::Drawable> icon);

    /** The icon's component, or null. */
    [[nodiscard]] DrawableImage* getIcon() const noexcept { return icon.get(); }

    /** Shows a caption before the text; an empty text removes it. */
    void setCaption (const juce::String& caption);

    /** The caption (empty without one). */
    [[nodiscard]] juce::String getCaption() const;

    /** The caption's label, or null. */
    [[nodiscard]] Label* getCaptionLabel() const noexcept { return captionLabel.get(); }

    /** The least part of the room the caption takes, even when its text needs less (0 at first). */
    void setCaptionWidthFraction (float fraction);

    /** Shows a further item after the caption, owned by the box (it keeps its own clicks); null removes it. */
    void setSecondItem (std::unique_ptr<juce::Component> item);

    /** The second item, or null. */
    [[nodiscard]] juce::Component* getSecondItem() const noexcept { return secondItem.get(); }

    /** The corners the styled body squares: 1 left, 2 right, 4 top, 8 bottom (0 at first). */
    void setCornerMask (int mask);
    [[nodiscard]] int getCornerMask() const noexcept { return cornerMask; }

    /** The label that shows the box's text (made by the look-and-feel). */
    [[nodiscard]] juce::Label* getTextLabel() const;

    /** Gives every child the combo box's style kind. */
    void updateChildStyles();

    void resized() override;

private:
    void addItemComponent (juce::Component& item, bool passesClicks);

    std::unique_ptr<DrawableImage> icon;
    std::unique_ptr<Label> captionLabel;
    std::unique_ptr<juce::Component> secondItem;
    float captionWidthFraction = 0.0f;
    int cornerMask = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBox)
};
} // namespace zq::View::Components
