#include "GalleryComponent.h"

#include <zq/view/components/DrawableImage.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

namespace
{
constexpr int margin = 16;
constexpr int gap = 14;
constexpr int titleHeight = 26;
constexpr int captionHeight = 18;
constexpr int contentWidth = 980;

std::unique_ptr<juce::Component> makeLogo (int type)
{
    auto logo = std::make_unique<zq::View::Components::DrawableImage> (zq::View::Presentation::GetLookAndFeel().getLogo (type));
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
        for (auto& section : sections)
            for (auto& entry : section.entries)
                addAndMakeVisible (*entry.widget);

        setSize (contentWidth, layOut());
    }

    void paint (juce::Graphics& g) override
    {
        const auto& sharedLookAndFeel = zq::View::Presentation::GetLookAndFeel();
        g.setFont (juce::Font (15.0f, juce::Font::bold));

        for (const auto& section : sections)
        {
            if (section.entries.empty())
                continue;

            g.setColour (sharedLookAndFeel.findColour (juce::Label::textColourId));
            g.setFont (juce::Font (15.0f, juce::Font::bold));
            g.drawText (section.title, titleArea (section), juce::Justification::bottomLeft);

            g.setFont (juce::Font (11.0f));
            g.setColour (sharedLookAndFeel.findColour (juce::Label::textColourId).withAlpha (0.6f));

            for (const auto& entry : section.entries)
                g.drawFittedText (entry.caption, entry.widget->getBounds().withY (entry.widget->getBottom() + 2).withHeight (captionHeight).expanded (gap / 2, 0),
                                  juce::Justification::centredTop, 1);
        }
    }

private:
    juce::Rectangle<int> titleArea (const Section& section) const
    {
        const auto top = section.entries.front().widget->getY() - titleHeight - 4;
        return { margin, top, contentWidth - 2 * margin, titleHeight };
    }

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

    std::vector<Section>& sections;
};

GalleryComponent::GalleryComponent()
{
    buildSections();
    content = std::make_unique<Content> (sections);
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    setSize (contentWidth + viewport.getScrollBarThickness(), std::min (content->getHeight(), 860));
}

GalleryComponent::~GalleryComponent()
{
    viewport.setViewedComponent (nullptr, false);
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
    return sections.emplace_back (Section { title, {} });
}

void GalleryComponent::add (Section& section, std::unique_ptr<juce::Component> widget, const juce::String& caption, int width, int height)
{
    section.entries.push_back ({ std::move (widget), caption, width, height });
}

void GalleryComponent::buildSections()
{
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
        slider->setValue (4.0);
        add (framework, std::move (slider), "linear slider", 160, 26);

        auto rotary = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        rotary->setValue (6.5);
        add (framework, std::move (rotary), "rotary slider", 50, 50);

        auto scrollBar = std::make_unique<juce::ScrollBar> (false);
        scrollBar->setRangeLimits (0.0, 100.0);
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
