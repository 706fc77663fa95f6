/*
 * Checks how the base look-and-feel picks fonts, lays out and draws framework labels, combo boxes
 * and sliders that carry an optional style kind. Each test sets a kind or leaves it empty, then
 * compares the result with the look-and-feel's styled helpers or with plain framework behaviour.
 * Styled combo boxes and linear bars give their text box kind 1, and the last test shows that such
 * a label paints nothing, which leaves the text to its owner.
 */
#include <zq/view/components/ZQLabel.h>
#include <zq/view/presentation/LookAndFeel.h>

#include <tests/support/ImageChecks.h>

#include <gtest/gtest.h>

using zq::View::Presentation::LookAndFeel;

namespace
{
/** The base look-and-feel as the desktop default for one test. */
struct WidgetFixture : ::testing::Test
{
    // The member is built before this body runs and destroyed after the destructor's body, so the
    // default pointer refers to a living object for the whole test.
    WidgetFixture() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~WidgetFixture() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    LookAndFeel lookAndFeel;
};

// Compares height, style flags and typeface name; other font properties, such as horizontal scale,
// are not looked at.
bool sameFont (const juce::Font& a, const juce::Font& b)
{
    return a.getHeight() == b.getHeight() && a.getStyleFlags() == b.getStyleFlags() && a.getTypefaceName() == b.getTypefaceName();
}
} // namespace

TEST_F (WidgetFixture, ComboBoxLabelsTakeTheBoxStyleFont)
{
    struct Row
    {
        std::optional<int> boxKind;
        bool styled;
    };

    // Having a kind and being styled are separate: a box of kind 1 gets the control family's label
    // but still uses that label's own font.
    for (const auto& row : { Row { 1000, true }, Row { 1, false }, Row { {}, false } })
    {
        juce::ComboBox box;
        // The kind has to be set before the change below, since the look-and-feel chooses the type
        // of text box at the moment it makes one.
        box.setStyleKind (row.boxKind);
        box.sendLookAndFeelChange(); // the box makes its text box again
        box.setBounds (0, 0, 120, 24);

        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        // An unusual font shows who decides: a styled box must override it, and the others must
        // hand it back unchanged.
        label->setFont (juce::Font (31.0f, juce::Font::italic));

        // A box with a style kind gets a label of the control family, others the framework's.
        EXPECT_EQ (dynamic_cast<zq::View::Components::ZQLabel*> (label) != nullptr, row.boxKind.has_value());

        if (row.styled)
        {
            EXPECT_EQ (LookAndFeel::getStyledLabelHost (*label), &box);
            EXPECT_TRUE (sameFont (lookAndFeel.getLabelFont (*label), lookAndFeel.getStyleFont (1000, LookAndFeel::getControlState (box))));
            EXPECT_EQ (label->styleKind, std::optional<int> (1)); // the box draws the text itself
        }
        else
        {
            EXPECT_EQ (LookAndFeel::getStyledLabelHost (*label), nullptr);
            EXPECT_TRUE (sameFont (lookAndFeel.getLabelFont (*label), juce::Font (31.0f, juce::Font::italic)));
        }
    }
}

TEST_F (WidgetFixture, StyledComboBoxRepaintsWhenItsTextChanges)
{
    struct CountingBox : juce::ComboBox
    {
        int paints = 0;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            juce::ComboBox::paint (g);
        }
    };

    juce::Component window;
    window.setBounds (0, 0, 200, 60);
    // The box is declared after the window, so it is destroyed first and leaves a parent that
    // still exists.
    auto box = std::make_unique<CountingBox>();
    box->setStyleKind (1000);
    box->sendLookAndFeelChange();
    box->setBounds (10, 10, 150, 24);
    box->addItem ("One", 1);
    box->addItem ("Two", 2);
    window.addAndMakeVisible (*box);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    // Lets the first paints finish, so that the count taken below isn't raised by one still
    // pending.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    auto* label = dynamic_cast<juce::Label*> (box->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    ASSERT_TRUE (label->onTextChange != nullptr);

    const auto before = box->paints;
    // The label reports its change at once, but a repaint is carried out later by the message
    // loop, which therefore has to run before the count is read.
    label->setText ("Two", juce::sendNotificationSync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_GT (box->paints, before);

    // The box's own reaction still runs: its listeners hear of the change.
    struct Heard : juce::ComboBox::Listener
    {
        int changes = 0;
        void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    } heard;
    // The listener joins after the first change and so hears just the second. That one goes back
    // to "One", because setting the same text again would notify nobody.
    box->addListener (&heard);
    label->setText ("One", juce::sendNotificationSync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (heard.changes, 1);
    // The listener is a local declared after the box and dies before it, so it is taken off the
    // list first.
    box->removeListener (&heard);
}

TEST_F (WidgetFixture, StyledLabelEditorsSitOnTheTextWithoutIndents)
{
    struct Row
    {
        std::optional<int> kind;
        bool styled;
    };

    for (const auto& row : { Row { 1046, true }, Row { {}, false } })
    {
        juce::Component window;
        window.setBounds (0, 0, 200, 60);
        juce::Label label ({}, "Edit me");
        label.setStyleKind (row.kind);
        label.setBounds (0, 0, 200, 40);
        label.setEditable (true);
        window.addAndMakeVisible (label);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);

        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);

        if (row.styled)
        {
            EXPECT_EQ (editor->getLeftIndent(), 0);
            EXPECT_EQ (editor->getTopIndent(), 0);
            EXPECT_EQ (editor->getBorder(), juce::BorderSize<int> (0));

            // The expected area comes from the look-and-feel's own text placement for the label's
            // 200 by 40 bounds, so the editor must open where the text was drawn.
            const auto expected = lookAndFeel.getStyledTextBounds (zq::View::Utils::IDpi::GetDefault(), 1, { 0.0f, 0.0f, 200.0f, 40.0f },
                                                                   &label, label.getTitle(), label.getText(), 1046,
                                                                   LookAndFeel::getControlState (label));
            // Rounding goes outwards to whole pixels, so the editor covers the text area
            // completely. The next check makes sure this isn't simply the whole label.
            EXPECT_EQ (editor->getBounds(), expected.getSmallestIntegerContainer());
            EXPECT_NE (editor->getBounds(), label.getLocalBounds());
        }
        else
        {
            // The default indent is read from a fresh editor, which avoids fixing the framework's
            // number here.
            EXPECT_EQ (editor->getLeftIndent(), juce::TextEditor().getLeftIndent());
            EXPECT_EQ (editor->getBounds(), label.getLocalBounds());
        }

        label.hideEditor (true);
    }
}

TEST_F (WidgetFixture, LinearBarSlidersOfKind1005FillTheirBounds)
{
    struct Row
    {
        std::optional<int> kind;
        juce::Slider::SliderStyle style;
        bool whole;
    };

    // Both directions of kind 1005 fill the bounds. A neighbouring kind and an empty one show that
    // the bar style alone isn't enough.
    const Row rows[] = {
        { 1005, juce::Slider::LinearBar, true },
        { 1005, juce::Slider::LinearBarVertical, true },
        { 1004, juce::Slider::LinearBar, false },
        { {}, juce::Slider::LinearBar, false },
    };

    for (const auto& row : rows)
    {
        juce::Slider slider (row.style, juce::Slider::TextBoxLeft);
        slider.setStyleKind (row.kind);
        slider.setBounds (0, 0, 150, 30);

        const auto layout = lookAndFeel.getSliderLayout (slider);
        // The qualified call skips the override and gives the framework's layout for the same
        // slider as a reference.
        const auto framework = lookAndFeel.LookAndFeel_V2::getSliderLayout (slider);

        if (row.whole)
            EXPECT_EQ (layout.sliderBounds, slider.getLocalBounds());
        else
            EXPECT_EQ (layout.sliderBounds, framework.sliderBounds);
    }

    // A styled linear bar's text box draws nothing of its own.
    juce::Slider styled (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
    styled.setStyleKind (1005);
    // The look-and-feel hands over a new label that the caller owns, hence the smart pointer.
    std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (styled));
    EXPECT_EQ (box->styleKind, std::optional<int> (1));

    juce::Slider plain (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
    std::unique_ptr<juce::Label> plainBox (lookAndFeel.createSliderTextBox (plain));
    EXPECT_FALSE (plainBox->styleKind.has_value());
}

TEST_F (WidgetFixture, LabelsWithKindOneDrawNothing)
{
    juce::Label label ({}, "Hidden");
    label.setStyleKind (1);
    // A white background would be easy to see, so an empty image can't be put down to a
    // transparent label.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    label.setBounds (0, 0, 60, 20);

    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawLabel (g, label);
    }

    // A failure stops the test here, because the same image is painted again below and leftover
    // pixels would spoil the second check.
    ASSERT_EQ (dorvane::test::countPixels (image, { 0, 0, 60, 20 }, [] (juce::Colour c) { return c.getAlpha() != 0; }), 0);

    // Without a kind the framework draws it (its background colour fills the label).
    label.setStyleKind (std::nullopt);
    {
        juce::Graphics g (image);
        lookAndFeel.drawLabel (g, label);
    }
    EXPECT_EQ (image.getPixelAt (30, 10).getARGB(), 0xffffffffu);
}
