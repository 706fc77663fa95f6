/*
 * Builds a fixed set of widgets grouped in sections, lays them out once in wrapping rows and shows
 * them in a vertically scrolling view. The sections own the widgets, while the content component
 * only parents them, places them and paints titles and captions from their bounds. The order of
 * construction matters: the sections are built first, the content then lays them out, and only
 * then can the bubble be placed beside its label. A section or widget added afterwards would be
 * neither parented nor laid out. Snapshots are drawn from the content itself, not from the visible
 * part.
 */
#include "GalleryComponent.h"

#include <app/DorvaneApplication.h>

#include <zq/features/ActivityOverlay.h>
#include <zq/view/components/BubbleMessage.h>
#include <zq/view/components/Button.h>
#include <zq/view/components/ComboBox.h>
#include <zq/view/components/DrawableImage.h>
#include <zq/view/components/Label.h>
#include <zq/view/components/Panel.h>
#include <zq/view/components/Slider.h>
#include <zq/view/components/ToggleSwitch.h>
#include <zq/view/components/ZQLabel.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

namespace
{
// Layout and painting both work from these values, so the room left for titles and captions
// matches what is drawn there. The content width is fixed and does not follow the window.
constexpr int margin = 16;
constexpr int gap = 14;
constexpr int titleHeight = 26;
constexpr int captionHeight = 18;
constexpr int contentWidth = 980;

std::unique_ptr<juce::Component> makeLogo (int type)
{
    auto logo = std::make_unique<zq::View::Components::DrawableImage> (zq::View::Presentation::GetLookAndFeel().getLogo (type));
    // Fits the logo into the widget's bounds with its proportions kept, so the sizes given in the
    // gallery are limits and not the logo's exact size.
    logo->setPlacement (juce::RectanglePlacement::centred);
    return logo;
}
} // namespace

/** Lays the sections out in rows that wrap at the content width and paints titles and captions. */
class GalleryComponent::Content : public juce::Component
{
public:
    explicit Content (std::vector<Section>& sectionsToShow) :
        sections (sectionsToShow)
    {
        // Adding a widget as a child does not pass ownership; it stays with its section entry.
        for (auto& section : sections)
            for (auto& entry : section.entries)
                addAndMakeVisible (*entry.widget);

        // The layout runs before the content has a size, since it needs only the fixed width and
        // the entries' own sizes. Its result is the height.
        setSize (contentWidth, layOut());
    }

    void paint (juce::Graphics& g) override
    {
        const auto& sharedLookAndFeel = zq::View::Presentation::GetLookAndFeel();
        g.fillAll (sharedLookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));

        for (const auto& section : sections)
        {
            // An empty section has no first widget for titleArea() to measure from. layOut() skips
            // it too, so it takes up no room.
            if (section.entries.empty())
                continue;

            g.setColour (sharedLookAndFeel.findColour (juce::Label::textColourId));
            g.setFont (juce::Font (15.0f, juce::Font::bold));
            g.drawText (section.title, titleArea (section), juce::Justification::bottomLeft);

            g.setFont (juce::Font (11.0f));
            g.setColour (sharedLookAndFeel.findColour (juce::Label::textColourId).withAlpha (0.6f));

            // A caption starts 2 pixels under its widget and reaches half a gap (7 pixels) past
            // each side, so the areas of two neighbours 14 pixels apart meet without overlapping.
            for (const auto& entry : section.entries)
                g.drawFittedText (entry.caption, entry.widget->getBounds().withY (entry.widget->getBottom() + 2).withHeight (captionHeight).expanded (gap / 2, 0),
                                  juce::Justification::centredTop, 1);
        }
    }

private:
    juce::Rectangle<int> titleArea (const Section& section) const
    {
        // Undoes the step layOut() takes before a section's first row. With the first widget at 46
        // the title starts at 46 - 26 - 4 = 16, the top margin. Both places must use the same
        // offset.
        const auto top = section.entries.front().widget->getY() - titleHeight - 4;
        return { margin, top, contentWidth - 2 * margin, titleHeight };
    }

    // Places the widgets from left to right and returns the height needed. A row is as high as its
    // tallest widget, plus room for the captions and a gap.
    int layOut()
    {
        auto y = margin;

        for (auto& section : sections)
        {
            if (section.entries.empty())
                continue;

            y += titleHeight + 4;
            auto x = margin;
            auto rowHeight = 0;

            for (auto& entry : section.entries)
            {
                // The right edge must not pass 980 - 16 = 964. In the button section the second
                // chevron ends at 948 and fits; the next button would start at 962 and end at
                // 1006, so it moves from the row at y = 46 to one at 46 + 28 + 18 + 14 = 106. The
                // second condition keeps a widget wider than the row from leaving an empty row
                // before it.
                if (x + entry.width > contentWidth - margin && x > margin)
                {
                    x = margin;
                    y += rowHeight + captionHeight + gap;
                    rowHeight = 0;
                }

                entry.widget->setBounds (x, y, entry.width, entry.height);
                x += entry.width + gap;
                rowHeight = std::max (rowHeight, entry.height);
            }

            y += rowHeight + captionHeight + gap + 8;
        }

        return y + margin;
    }

    // Refers to the gallery's own list, which therefore has to outlive this component; the gallery
    // declares it before the content, so it is destroyed later.
    std::vector<Section>& sections;
};

GalleryComponent::GalleryComponent()
{
    // Also sets bubbleAnchor, which is needed further down.
    buildSections();
    content = std::make_unique<Content> (sections);

    juce::AttributedString message;
    const auto bubbleColour = zq::View::Presentation::GetLookAndFeel().findColour (juce::BubbleComponent::backgroundColourId);
    // The text colour is derived from the bubble's background, so it stays readable if the colour
    // scheme changes.
    message.append ("The user name or password is wrong.", juce::Font (13.0f), bubbleColour.contrasting (0.9f));
    // As a child of the content, the bubble scrolls with the label it points at and appears in
    // snapshots.
    content->addChildComponent (bubble);
    bubble.setAllowedPlacement (juce::BubbleComponent::right);
    bubble.showAt (bubbleAnchor, message, 0, false, false);

    // The false leaves ownership with the content member; the viewport must not delete it.
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    // The scroll bar's thickness is added so that the vertical bar does not cover the content. The
    // height follows the content up to 860 pixels, beyond which the view scrolls.
    setSize (contentWidth + viewport.getScrollBarThickness(), std::min (content->getHeight(), 860));
}

GalleryComponent::~GalleryComponent()
{
    // Takes the content out of the viewport before the members are destroyed.
    viewport.setViewedComponent (nullptr, false);
}

void GalleryComponent::showMessageBox (int buttonCount)
{
    // The count only decides which labels are filled in: 1 leaves the second and third empty, 2
    // adds "Remind Me" and 3 adds "Skip" as well.
    DorvaneApplication::showChoiceDialog (this, nullptr, "Update Required",
                                          "A newer build of Dorvane is required to continue. Update now?", "Update Now",
                                          buttonCount >= 2 ? "Remind Me" : "", buttonCount >= 3 ? "Skip" : "");
}

juce::Image GalleryComponent::createSnapshot()
{
    // Covers the content's full bounds, whatever the scroll position or window height.
    return content->createComponentSnapshot (content->getLocalBounds());
}

void GalleryComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void GalleryComponent::resized()
{
    viewport.setBounds (getLocalBounds());
}

GalleryComponent::Section& GalleryComponent::addSection (const juce::String& title)
{
    // The reference is good only until the next call, because the list may move its elements as it
    // grows. buildSections() therefore finishes one section before it adds another.
    return sections.emplace_back (Section { title, {} });
}

void GalleryComponent::add (Section& section, std::unique_ptr<juce::Component> widget, const juce::String& caption, int width, int height)
{
    // The section takes over the widget. The width and height are kept for the layout, which sets
    // the bounds later.
    section.entries.push_back ({ std::move (widget), caption, width, height });
}

void GalleryComponent::buildSections()
{
    using zq::View::Components::Button;

    auto& buttons = addSection ("Buttons (presets 1 to 22)");
    {
        struct Preset
        {
            unsigned type;
            const char* caption;
            int width;
            int height;
            bool toggled;
        };

        // Type 17 is left out because it is shown by the toggle switches below. Types 11 and 19
        // appear twice, off and on.
        const Preset presets[] = {
            { 1, "1 plus", 44, 28, false },
            { 2, "2 page", 44, 28, false },
            { 3, "3 folder", 44, 28, false },
            { 4, "4 trash", 44, 28, false },
            { 5, "5 cross", 44, 28, false },
            { 6, "6 plain", 90, 28, false },
            { 7, "7 OK", 90, 28, false },
            { 8, "8 Cancel", 90, 28, false },
            { 9, "9 Help", 90, 28, false },
            { 10, "10 Sign In", 110, 28, false },
            { 11, "11 chevron", 44, 28, false },
            { 11, "11 on", 44, 28, true },
            { 12, "12 left/right", 44, 28, false },
            { 13, "13 right/left", 44, 28, false },
            { 14, "14 up/down", 44, 28, false },
            { 15, "15 widen", 44, 28, false },
            { 16, "16 heighten", 44, 28, false },
            { 18, "18 more", 44, 28, false },
            { 19, "19 tab", 90, 28, false },
            { 19, "19 tab on", 90, 28, true },
            { 20, "20 close", 56, 28, false },
            { 21, "21 minimise", 56, 28, false },
            { 22, "22 maximise", 56, 28, false },
        };

        for (const auto& preset : presets)
        {
            auto button = std::make_unique<Button> (preset.type);

            // Only these two presets are given a text here: 6 shows "Plain" and both 19 entries
            // show "Builds".
            if (preset.type == 6 || preset.type == 19)
                button->setButtonText (preset.type == 6 ? "Plain" : "Builds");

            button->setToggleState (preset.toggled, juce::dontSendNotification);
            add (buttons, std::move (button), preset.caption, preset.width, preset.height);
        }

        auto disabled = std::make_unique<Button> (Button::okType);
        disabled->setEnabled (false);
        add (buttons, std::move (disabled), "7 disabled", 90, 28);

        for (const auto on : { false, true })
        {
            auto toggle = std::make_unique<zq::View::Components::ToggleSwitch>();
            toggle->setToggleState (on, juce::dontSendNotification);
            add (buttons, std::move (toggle), on ? "17 switch on" : "17 switch off", 40, 28);
        }

        auto menu = std::make_unique<Button> (Button::okType);
        // Starts from the OK preset and changes only the kind, so the entry shows the menu
        // button's look on an otherwise ordinary button.
        menu->kind = Button::menuButtonKind;
        menu->setButtonText ("Menu");
        add (buttons, std::move (menu), "menu button", 90, 28);
    }

    auto& labels = addSection ("Labels (presets 0 to 16)");
    {
        // Each label is 100 wide with a gap of 14, so eight fit in a row; the 17 presets fill two
        // rows and start a third, where the styled label follows.
        for (int style = 0; style <= 16; ++style)
        {
            auto label = std::make_unique<zq::View::Components::Label> ("Label " + juce::String (style));
            label->setStyle (style);
            add (labels, std::move (label), "preset " + juce::String (style), 100, 24);
        }

        auto styled = std::make_unique<zq::View::Components::Label> ("Styled label");
        styled->styleKind = 1000;
        add (labels, std::move (styled), "style kind 1000", 120, 24);
    }

    auto& messages = addSection ("Bubble message and activity overlay");
    {
        auto anchor = std::make_unique<zq::View::Components::Label> ("The bubble points at this label");
        anchor->setStyle (1);
        // Taken before the label is moved into its section. The move hands over ownership but
        // leaves the label where it is, so the pointer stays good for as long as the section holds
        // it.
        bubbleAnchor = anchor.get();
        add (messages, std::move (anchor), "bubble message", 220, 24);

        // Room for the bubble, which is shown beside its label once laid out.
        add (messages, std::make_unique<juce::Component>(), {}, 200, 60);

        auto overlay = std::make_unique<zq::Features::ActivityOverlay> ("Checking Orvix Updates...", juce::Colour (0xff1e1e1e));
        overlay->show();
        add (messages, std::move (overlay), "activity overlay", 260, 120);
    }

    auto& family = addSection ("Control family and panels");
    {
        auto caption = std::make_unique<zq::View::Components::ZQLabel>();
        caption->setText ("Control-family label", juce::dontSendNotification);
        add (family, std::move (caption), "control-family label", 160, 24);

        auto box = std::make_unique<zq::View::Components::ComboBox>();
        // Item ids count from 1 because 0 means "nothing selected" in a combo box; selecting id 1
        // shows the first item.
        box->addItemList ({ "Orvix", "Lumo" }, 1);
        box->setSelectedId (1, juce::dontSendNotification);
        box->setCaption ("Product");
        add (family, std::move (box), "in-house combo box", 200, 26);

        auto knob = std::make_unique<zq::View::Components::Slider>();
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The range comes before the value, since a slider limits a value to its current range.
        // Zero lies in the middle, so 0.4 shows the bipolar drawing to one side of the centre.
        knob->setRange (-1.0, 1.0);
        knob->setValue (0.4);
        knob->setBipolar (true);
        add (family, std::move (knob), "bipolar rotary", 50, 50);

        auto panel = std::make_unique<zq::View::Components::Panel>();
        panel->setColour (zq::View::Components::Panel::backgroundColourId, juce::Colour (0xff2d6cdf));
        add (family, std::move (panel), "panel", 80, 40);
    }

    auto& dialogs = addSection ("Message boxes");
    {
        for (const auto buttonCount : { 1, 2, 3 })
        {
            auto opener = std::make_unique<Button> (Button::okType);
            opener->setButtonText ("Show");
            // The button belongs to the gallery's sections and cannot outlive the captured
            // gallery. The count is captured by value because the loop variable is gone when the
            // click comes.
            opener->onClick = [this, buttonCount] { showMessageBox (buttonCount); };
            add (dialogs, std::move (opener), juce::String (buttonCount) + (buttonCount == 1 ? " button" : " buttons"), 90, 28);
        }
    }

    auto& framework = addSection ("Framework widgets");
    {
        auto editor = std::make_unique<juce::TextEditor>();
        editor->setText ("Text editor");
        add (framework, std::move (editor), "text editor", 180, 26);

        auto multiLine = std::make_unique<juce::TextEditor>();
        multiLine->setMultiLine (true);
        multiLine->setReadOnly (true);
        multiLine->setScrollbarsShown (true);
        multiLine->setText ("A read-only text in several lines, with a scroll bar when it does not fit.\n\nSecond paragraph.\nThird line.\nFourth line.\nFifth line.");
        add (framework, std::move (multiLine), "multi-line text", 220, 80);

        auto combo = std::make_unique<juce::ComboBox>();
        combo->addItemList ({ "Production", "Beta", "Early access" }, 1);
        combo->setSelectedId (1, juce::dontSendNotification);
        add (framework, std::move (combo), "combo box", 160, 26);

        auto tick = std::make_unique<juce::ToggleButton> ("Show add-ons");
        tick->setToggleState (true, juce::dontSendNotification);
        tick->setTooltip ("A tooltip");
        add (framework, std::move (tick), "tick box", 140, 26);

        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        // No range is set on the two framework sliders, so JUCE's default of 0 to 10 applies: 4.0
        // stands at 40 percent and the rotary's 6.5 at 65 percent.
        slider->setValue (4.0);
        add (framework, std::move (slider), "linear slider", 160, 26);

        auto rotary = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        rotary->setValue (6.5);
        add (framework, std::move (rotary), "rotary slider", 50, 50);

        auto scrollBar = std::make_unique<juce::ScrollBar> (false);
        scrollBar->setRangeLimits (0.0, 100.0);
        // The arguments are start and size, not start and end: the thumb covers 20 to 50 of the
        // 100. A range that filled the limits would leave nothing to scroll.
        scrollBar->setCurrentRange (20.0, 30.0);
        add (framework, std::move (scrollBar), "scroll bar", 160, 10);
    }

    auto& images = addSection ("Logos and images");
    {
        add (images, makeLogo (1), "logo 1", 120, 60);
        add (images, makeLogo (2), "logo 2", 120, 60);
        add (images, makeLogo (0), "default logo", 120, 60);

        auto title = std::make_unique<zq::View::Components::DrawableImage>();
        title->setTitleLogo();
        title->setPlacement (juce::RectanglePlacement::centred);
        add (images, std::move (title), "title wordmark", 160, 40);
    }
}
