/*
 * Extends the JUCE label with numbered presets, size measuring and drawing by the look-and-feel.
 * setStyle() picks a row of a fixed table, resolves its colours at that moment and stores the
 * results as the label's own font, colours and alignment. Measuring uses the displayed text, which
 * two styles turn into capitals while getText() keeps the original. The last overrides adjust the
 * text editor when the label is edited.
 */
#include "Label.h"

#include <array>
#include <cmath>

namespace zq::View::Components
{
namespace
{
/** Where a preset's text colour comes from. */
enum class TextSource
{
    lookAndFeelText, // the look-and-feel's label text colour (black when it has none)
    lookAndFeelColour, // a colour id of the look-and-feel
    fixed, // the ARGB value
    contrastingWithBackground // the background overlaid with white (dark) or black (light) at alpha 0.9
};

/** One row of the preset table. A font height of 0 and a justification of 0 leave them unchanged. */
struct Preset
{
    float fontHeight = 0.0f;
    bool bold = false;
    int justification = 0;
    // True turns mouse clicks off; false leaves the setting as it is.
    bool passThrough = false;
    TextSource textSource = TextSource::lookAndFeelText;
    // A colour id for lookAndFeelColour, an ARGB value for fixed, unused for the other two
    // sources.
    juce::uint32 textValue = 0;
    float textAlpha = -1.0f; // negative: the colour's own alpha
    // ARGB, where 0 is fully transparent. It also decides the text colour of a
    // contrastingWithBackground row.
    juce::uint32 background = 0;
};

constexpr int justifyLeft = juce::Justification::centredLeft; // 33
constexpr int justifyCentred = juce::Justification::centred; // 36

// clang-format off
constexpr std::array<Preset, 17> presets {{
    /*  0 */ { 0.0f,   false, 0,              false, TextSource::lookAndFeelText,           0,          -1.0f, 0 },
    /*  1 */ { 11.25f, false, justifyLeft,    true,  TextSource::contrastingWithBackground, 0,          -1.0f, 0xff4d4d52 },
    /*  2 */ { 12.0f,  false, justifyCentred, false, TextSource::lookAndFeelText,           0,          0.5f,  0 },
    /*  3 */ { 12.0f,  false, justifyLeft,    false, TextSource::fixed,                     0xffffffff, -1.0f, 0xff5aabf8 },
    /*  4 */ { 12.0f,  false, justifyCentred, false, TextSource::fixed,                     0xffffd618, -1.0f, 0x33ffd618 },
    /*  5 */ { 12.0f,  false, justifyLeft,    true,  TextSource::lookAndFeelText,           0,          -1.0f, 0 },
    /*  6 */ { 22.5f,  false, justifyLeft,    true,  TextSource::fixed,                     0xffffffff, 0.7f,  0 },
    /*  7 */ { 12.0f,  false, justifyLeft,    true,  TextSource::fixed,                     0xb2ffffff, -1.0f, 0 },
    /*  8 */ { 12.0f,  false, justifyLeft,    true,  TextSource::fixed,                     0xb2ffffff, -1.0f, 0 },
    /*  9 */ { 12.0f,  false, justifyLeft,    true,  TextSource::fixed,                     0xb2ffffff, -1.0f, 0 },
    /* 10 */ { 9.5f,   false, justifyLeft,    true,  TextSource::fixed,                     0xffffffff, 0.6f,  0 },
    /* 11 */ { 12.0f,  false, justifyCentred, false, TextSource::fixed,                     0xff35e081, -1.0f, 0x3335e081 },
    /* 12 */ { 9.5f,   true,  justifyLeft,    true,  TextSource::lookAndFeelColour,         0x30000101, -1.0f, 0 },
    /* 13 */ { 0.0f,   false, justifyLeft,    true,  TextSource::lookAndFeelColour,         0x30000300, -1.0f, 0 },
    /* 14 */ { 10.0f,  false, justifyCentred, true,  TextSource::lookAndFeelText,           0,          -1.0f, 0 },
    /* 15 */ { 9.5f,   true,  justifyCentred, true,  TextSource::lookAndFeelText,           0,          -1.0f, 0 },
    /* 16 */ { 0.0f,   false, 0,              false, TextSource::lookAndFeelText,           0,          0.7f,  0 },
}};
// clang-format on

const Preset& presetFor (int style)
{
    // The style number is the row index, so rows must keep their places. Numbers outside 0 to 16
    // get row 0; the sign is tested before the cast, which would turn -1 into a huge index.
    return style >= 0 && style < (int) presets.size() ? presets[(size_t) style] : presets[0];
}

/** The colour with its alpha replaced by alpha * 255, rounded to the nearest integer, halves to even. */
juce::Colour withAlphaRoundedHalfToEven (juce::Colour colour, float alpha)
{
    // 0.5 gives 127.5 and so 128; 0.7f gives just under 178.5 and so 178. The limit keeps the cast
    // to a byte in range.
    const auto value = std::nearbyint (static_cast<double> (alpha) * 255.0);
    return colour.withAlpha (static_cast<juce::uint8> (juce::jlimit (0.0, 255.0, value)));
}

juce::Colour textColourFor (const Preset& preset, juce::LookAndFeel& lookAndFeel)
{
    auto colour = juce::Colours::black;

    switch (preset.textSource)
    {
        case TextSource::lookAndFeelText:
            // The look-and-feel is asked, not the label, because setStyle() overwrites the label's
            // own text colour and would read back the previous preset's.
            if (lookAndFeel.isColourSpecified (juce::Label::textColourId))
                colour = lookAndFeel.findColour (juce::Label::textColourId);
            break;
        case TextSource::lookAndFeelColour:
            // Not checked first: the look-and-feel has to define the id, or JUCE asserts and
            // returns black.
            colour = lookAndFeel.findColour ((int) preset.textValue);
            break;
        case TextSource::fixed:
            colour = juce::Colour (preset.textValue);
            break;
        case TextSource::contrastingWithBackground:
            // The dark grey 0xff4d4d52 of preset 1 gets white laid over it, which gives a light
            // grey with channels near 237.
            colour = juce::Colour (preset.background).contrasting (0.9f);
            break;
    }

    // An alpha of 0 counts as set. Preset 6 replaces the ff of its white with 178 (0xb2), while
    // preset 7 has b2 in its value already and keeps it.
    return preset.textAlpha >= 0.0f ? withAlphaRoundedHalfToEven (colour, preset.textAlpha) : colour;
}
} // namespace

Label::Label (const juce::String& text) :
    ZDNComponentT<juce::Label> (juce::String(), text)
{
    // JUCE labels start with a border, which would add to the ideal size.
    setBorderSize (juce::BorderSize<int> (0));
}

// The colours are copied into the label, so they do not follow a later look-and-feel change, and
// passing the current style again does nothing.
void Label::setStyle (int newStyle)
{
    if (newStyle == style)
        return;

    style = newStyle;

    auto& effectiveLookAndFeel = getLookAndFeel();
    const auto& preset = presetFor (newStyle);

    auto presetFont = getFont();

    if (preset.fontHeight > 0.0f)
        presetFont = juce::Font (preset.fontHeight, preset.bold ? juce::Font::bold : juce::Font::plain);

    if (preset.justification != 0)
        justification = preset.justification;

    if (preset.passThrough)
        setInterceptsMouseClicks (false, false);

    setColour (juce::Label::textColourId, textColourFor (preset, effectiveLookAndFeel));
    setColour (juce::Label::backgroundColourId, juce::Colour (preset.background));
    setFont (presetFont);
    // The member keeps its earlier value when the preset has 0, so presets 0 and 16 apply that
    // value again.
    setJustificationType (juce::Justification (justification));
    repaint();
}

bool Label::showsTextInCapitals() const noexcept
{
    return style == 12 || style == 15;
}

juce::String Label::getDisplayedText() const
{
    const auto text = getText();
    return showsTextInCapitals() ? text.toUpperCase() : text;
}

void Label::getIdealSize (int& width, int& height)
{
    const auto labelFont = getLookAndFeel().getLabelFont (*this);
    const auto labelBorder = getBorderSize();

    // Rounded up so that the text fits: 40.2 becomes 41.
    width = labelBorder.getLeftAndRight() + (int) std::ceil (labelFont.getStringWidthFloat (getDisplayedText()));
    // Adding 0.5 before the cast rounds to the nearest pixel: without a border, a font height of
    // 11.25 gives 11 and 22.5 gives 23.
    height = (int) (labelFont.getHeight() + 0.5f + (float) labelBorder.getTopAndBottom());
}

int Label::getIdealWidth()
{
    int width = 0;
    int height = 0;
    getIdealSize (width, height);
    return width;
}

void Label::mouseEnter (const juce::MouseEvent& event)
{
    if (isEditableOnSingleClick() || isEditableOnDoubleClick())
        setMouseCursor (juce::MouseCursor::IBeamCursor);

    juce::Label::mouseEnter (event);
}

void Label::mouseExit (const juce::MouseEvent& event)
{
    // Done without asking whether the label is editable, as that may have changed since the mouse
    // entered.
    setMouseCursor (juce::MouseCursor::NormalCursor);
    juce::Label::mouseExit (event);
}

void Label::paint (juce::Graphics& g)
{
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());

    if (methods == nullptr)
    {
        // In-house labels are drawn by the in-house look-and-feel only.
        jassertfalse;
        juce::Label::paint (g);
        return;
    }

    // Styled when the label has a style kind, else as an in-house label.
    methods->drawZQLabel (g, *this);
}

bool Label::canModalEventBeSentToComponent (const juce::Component*)
{
    // JUCE asks the modal component, which a label is while its editor is open. The answer is the
    // same for every target.
    return allowEventsWhileModal;
}

juce::TextEditor* Label::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    // A JUCE text editor has indents of its own; at 0 its text starts at the edge, in keeping with
    // the label's zero border.
    textEditor->setIndents (0, 0);
    return textEditor;
}

void Label::editorShown (juce::TextEditor* textEditor)
{
    // The listeners and the callback may delete the label or end the editing.
    const juce::Component::SafePointer<Label> self (this);
    juce::Label::editorShown (textEditor);

    // self is tested first, because after a deletion even getCurrentTextEditor() would touch a
    // dead object. textEditor is only compared by address until it is known to be the current one.
    if (self == nullptr || textEditor == nullptr || getCurrentTextEditor() != textEditor)
        return;

    textEditor->setJustification (getJustificationType());
}
} // namespace zq::View::Components
