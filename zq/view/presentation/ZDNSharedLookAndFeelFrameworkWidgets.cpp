// The framework widgets the shared look-and-feel draws in the family's flat style: scroll bars,
// buttons and tick boxes, text editors, file rows, bubbles, popup menus and menu bars, combo
// boxes, rotary sliders, tooltips, tabs, table headers, call-out boxes and resizer bars.

#include "ZDNSharedLookAndFeel.h"

#include "ControlType.h"
#include "ImageCache.h"
#include "StyledMarks.h"

#include <platform/AlertSound.h>
#include <zq/view/components/ComboBox.h>
#include <zq/view/components/Label.h>
#include <zq/view/components/Slider.h>
#include <zq/view/components/ZQCaretComponent.h>

#include <cmath>

namespace zq::View::Presentation
{
namespace
{
//==============================================================================
// Colour arithmetic of the shared drawing (ARGB, 8 bits per channel).

/** alpha := min (255, alpha * k rounded to nearest); the colour channels kept. */
juce::Colour alphaTimes (juce::Colour colour, float k)
{
    // The clamp comes before the narrowing to 8 bits: a k above 1 could otherwise give 300, which
    // would wrap to 44 and make the colour nearly vanish. With k = 0.8, an alpha of 255 becomes
    // 204.
    const auto alpha = juce::jlimit (0, 255, juce::roundToInt ((float) colour.getAlpha() * k));
    return colour.withAlpha ((juce::uint8) alpha);
}

//==============================================================================
// Embedded marks.

/** The check tick of tick boxes: black on a transparent 16 by 16 rectangle, view box 17 by 16. */
constexpr const char checkTickSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"17\" height=\"16\" viewBox=\"0 0 17 16\">"
    "<rect width=\"16\" height=\"16\" fill=\"none\"/>"
    "<path d=\"M2.5 8.5 L6.5 12.5 L14.5 3.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" "
    "stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>";

// Yields an empty pointer when there is no image cache, so callers test the result and leave the
// mark out instead of failing. The size is that of the text alone, without a terminating zero.
std::shared_ptr<juce::Drawable> colouredMark (const char* data, size_t size, juce::Colour colour)
{
    if (auto* cache = ImageCache::getInstance())
        return cache->getColouredDrawable (data, size, colour);

    return {};
}

// Keeps derived heights, such as 0.9 of the menu font, within a range that a font can take, even
// when the source font is extremely small or large.
juce::Font withClampedHeight (juce::Font font, float height)
{
    return font.withHeight (juce::jlimit (0.1f, 10000.0f, height));
}

/** The shown name of a file row: ".plexom", then ".lua", cut off where the name ends in it. */
juce::String withoutEnding (const juce::String& name, const juce::String& ending)
{
    if (! name.toLowerCase().endsWith (ending))
        return name;

    const auto index = name.lastIndexOf (ending);
    return index >= 0 ? name.substring (0, index) : name;
}

// Shared by getTooltipBounds and drawTooltip, so the text wraps the same way when it is measured
// and when it is painted. The colour has no effect on the size, which lets the measuring call pass
// any colour.
juce::TextLayout layoutTooltip (const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centredLeft);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, font, colour);

    juce::TextLayout layout;
    // Lines wrap at 400 pixels. The huge height means that long text grows downwards and is not
    // cut here.
    layout.createLayout (string, 400.0f, 10000000.0f);
    return layout;
}
} // namespace

//==============================================================================
void ZDNSharedLookAndFeel::fillBottomLine (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The line is one pixel high and sits on the bottom edge, so an area from 0 to 30 gets it at
    // 29 to 30. An area lower than a pixel is filled at its own height, so the line does not stick
    // out above it.
    const auto height = juce::jmin (area.getHeight(), 1.0f);
    g.setColour (getCurrentColourScheme().getUIColour (3));
    g.fillRect (juce::Rectangle<float> (area.getX(), area.getBottom() - height, area.getWidth(), height));
}

// Builds the tick as a filled outline, not a stroked line, so callers use fillPath. The points
// span 24 by 19 units and are scaled with their proportions kept into a box twice as wide as high.
// For height 1 the scale is 1/19, which gives a tick about 1.26 wide, centred in the 2 by 1 box.
juce::Path ZDNSharedLookAndFeel::getTickShape (float height)
{
    juce::Path tick;
    tick.startNewSubPath (20.28f, 2.0f);
    tick.lineTo (9.0f, 13.57f);
    tick.lineTo (3.71f, 8.56f);
    tick.lineTo (0.0f, 12.27f);
    tick.lineTo (9.0f, 21.0f);
    tick.lineTo (24.0f, 5.72f);
    tick.closeSubPath();
    tick.setUsingNonZeroWinding (true);

    tick.applyTransform (tick.getTransformToScaleToFit (0.0f, 0.0f, 2.0f * height, height, true, juce::Justification::centred));
    return tick;
}

void ZDNSharedLookAndFeel::playAlertSound()
{
    platform::playAlertSound();
}

//==============================================================================
void ZDNSharedLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    const auto thumb = scrollbar.findColour (juce::ScrollBar::thumbColourId);
    // withAlpha replaces the alpha instead of multiplying it, so a translucent thumb colour in the
    // scheme still ends up at these fixed strengths: 0x80 at rest, 0xcc under the mouse.
    auto thumbColour = thumb.withAlpha ((juce::uint8) 0x80);

    if (isMouseOver || isMouseDown)
    {
        // The track is only tinted while the mouse is over or pressing the bar; at rest just the
        // thumb is painted.
        g.fillAll (thumb.withAlpha ((juce::uint8) 0x40));
        thumbColour = thumb.withAlpha ((juce::uint8) 0xcc);
    }

    // The thumb loses two pixels at each end and four across, placed one pixel in from the near
    // side. A vertical bar 8 wide thus shows a thumb 4 wide with 3 pixels free on its right. The
    // lower limit of 0 keeps thumbs shorter than 4 pixels from getting a negative size.
    const auto area = isScrollbarVertical
                          ? juce::Rectangle<int> (x + 1, thumbStartPosition + 2, juce::jmax (0, width - 4), juce::jmax (0, thumbSize - 4))
                          : juce::Rectangle<int> (thumbStartPosition + 2, y + 1, juce::jmax (0, thumbSize - 4), juce::jmax (0, height - 4));
    // Half of the short side is the corner radius below, which makes the thumb's ends fully round
    // in either direction.
    const auto thickness = isScrollbarVertical ? area.getWidth() : area.getHeight();

    g.setColour (thumbColour);
    g.fillRoundedRectangle (area.toFloat(), (float) thickness * 0.5f);
}

int ZDNSharedLookAndFeel::getDefaultScrollbarWidth()
{
    // After the insets taken in drawScrollbar this leaves a visible thumb 4 pixels thick, so the
    // two have to be changed together.
    return 8;
}

//==============================================================================
void ZDNSharedLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool)
{
    // Only the highlight changes the fill; the pressed flag is not used, so a press has no look of
    // its own here.
    g.setColour (shouldDrawButtonAsHighlighted ? backgroundColour.brighter (0.25f) : backgroundColour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 2.0f);
}

juce::Font ZDNSharedLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The button height is ignored: text stays at 12 even on tall or very low buttons.
    return { juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain };
}

void ZDNSharedLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A toggle button in a radio group, meaning a non-zero group id, is drawn round by the radio
    // routine; one without a group is a check box. Setting or clearing the group id is therefore
    // enough to change the look.
    if (button.getRadioGroupId() != 0)
        drawStyledRadioButton (g, button, button.getLocalBounds());
    else
        drawStyledCheckBox (g, button, button.getLocalBounds());
}

void ZDNSharedLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool, bool, bool)
{
    juce::Colour boxColour;
    juce::Colour tickColour;

    // Components without a style kind take the toggle button colour ids, and a disabled tick then
    // has the same colour as its box. Styled ones derive both colours from the style's text
    // colour.
    if (! component.styleKind.has_value())
    {
        boxColour = component.findColour (juce::ToggleButton::tickDisabledColourId);
        tickColour = component.isEnabled() ? component.findColour (juce::ToggleButton::tickColourId) : boxColour;
    }
    else
    {
        // The style is read with a fixed 1 and not with the component's control state, so the
        // disabled look comes only from the halved alpha below.
        const auto& style = getStyle (component.styleKind, 1);
        const auto text = resolveStyleColour (&component, style.textColourId);
        boxColour = text.withAlpha ((juce::uint8) 0x80);
        tickColour = component.isEnabled() ? text : text.withAlpha ((juce::uint8) 0x80);
    }

    g.setColour (boxColour);
    g.drawRect (juce::Rectangle<float> (x, y, w, h), 1.0f);

    if (! ticked)
        return;

    if (auto tick = colouredMark (checkTickSvg, sizeof (checkTickSvg) - 1, tickColour))
    {
        tick->replaceColour (juce::Colours::white, tickColour);
        tick->replaceColour (juce::Colours::black, tickColour);
        // The mark is inset 3 pixels on each side, so a 16 by 16 box leaves 10 by 10 for it.
        // fillDestination keeps the proportions and covers the whole target, so in a box that is
        // not square the mark can reach past the inset area along the shorter side.
        tick->drawWithin (g, { x + 3.0f, y + 3.0f, juce::jmax (0.0f, w - 6.0f), juce::jmax (0.0f, h - 6.0f) },
                          juce::RectanglePlacement::fillDestination, 1.0f);
    }
}

//==============================================================================
void ZDNSharedLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    // The radius of 4 matches the one in drawTextEditorOutline; if they differed, the fill would
    // show outside the outline at the corners or leave gaps.
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
}

void ZDNSharedLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Message-box fields sit on the box's own face.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr)
        return;

    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f, 1.0f);
}

// Returns a new object whose ownership passes to the caller, as JUCE expects of this factory
// method.
juce::CaretComponent* ZDNSharedLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new Components::ZQCaretComponent (keyFocusOwner);
}

//==============================================================================
void ZDNSharedLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&, const juce::String& filename, juce::Image*, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& display)
{
    // The endings come off in this order, one time each: "a.lua.plexom" becomes "a.lua" and then
    // "a", whereas "a.plexom.lua" only becomes "a.plexom", because the first step has already run.
    const auto name = withoutEnding (withoutEnding (filename, ".plexom"), ".lua");
    auto* tree = dynamic_cast<juce::FileTreeComponent*> (&display);
    // A file tree can carry its own colour overrides, so it is asked first. For other displays the
    // colours come from this look-and-feel, and overrides set on that component are not consulted.
    const auto colourOf = [this, tree] (int id) { return tree != nullptr ? tree->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colourOf (2032));

    g.setColour (colourOf (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                          : juce::DirectoryContentsDisplayComponent::textColourId));

    // Size and time columns appear only for files in rows wider than 450 pixels. Directories and
    // narrow rows give the whole width to the name.
    if (width > 450 && ! isDirectory)
    {
        // The columns start at 70 and 80 percent of the width. In a row of 600 the name takes 0 to
        // 420, the size 420 to 472 and the time 480 to 592, since the last two each stop 8 pixels
        // before their column ends.
        const auto a = juce::roundToInt ((float) width * 0.7f);
        const auto b = juce::roundToInt ((float) width * 0.8f);

        g.drawFittedText (name, 0, 0, a, height, juce::Justification::centredLeft, 1);
        g.drawFittedText (fileSizeDescription, a, 0, b - a - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, b, 0, width - b - 8, height, juce::Justification::centredRight, 1);
    }
    else
    {
        g.drawFittedText (name, 0, 0, width, height, juce::Justification::centredLeft, 1);
    }
}

void ZDNSharedLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour, bool isOpen, bool isMouseOver)
{
    LookAndFeel_V3::drawTreeviewPlusMinusBox (g, area, backgroundColour, isOpen, isMouseOver);
}

//==============================================================================
void ZDNSharedLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip, const juce::Rectangle<float>& body)
{
    // Moving the edges in by half a pixel keeps the one-pixel stroke inside the body: a body from
    // 0 to 100 gives a path from 0.5 to 99.5, whose stroke covers exactly 0 to 100.
    const juce::Rectangle<float> bodyArea (body.getX() + 0.5f, body.getY() + 0.5f, juce::jmax (0.0f, body.getWidth() - 1.0f),
                                           juce::jmax (0.0f, body.getHeight() - 1.0f));
    // The area given to addBubble has to contain the tip, or the path gets no arrow. The union
    // with a one-pixel square at the tip ensures this wherever the tip lies.
    const auto maximumArea = body.getUnion ({ tip.x, tip.y, 1.0f, 1.0f });
    // The arrow's base is at most a fifth of the shorter side, so a body of 60 by 40 gets 8 and
    // not 15. This keeps small bubbles from being mostly arrow.
    const auto arrowBaseWidth = juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f);

    juce::Path path;
    path.addBubble (bodyArea, maximumArea, tip, 0.0f, arrowBaseWidth);

    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (path);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

//==============================================================================
void ZDNSharedLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Filling with an explicit colour leaves the context's current colour untouched, and the
    // outline below depends on that.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    // The outline keeps the context's colour (opaque black at the start of a paint).
    g.drawRect (0, 0, width, height, 1);
}

// Separators are finished first and return early. For other items the order matters: the highlight
// lies under everything, the image or tick uses the square at the left, and textArea is then cut
// from the right for the arrow and a margin before the text and shortcut are placed in what
// remains.
void ZDNSharedLookAndFeel::drawPopupMenuItemForItem (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::PopupMenu::Item& item, bool isHighlighted)
{
    const auto textColourOfMenu = findColour (juce::PopupMenu::textColourId);
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    if (item.isSeparator)
    {
        const auto cy = y + h / 2;
        auto lineX = 5;
        auto lineY = cy;

        if (item.text.isNotEmpty())
        {
            const auto menuFont = getPopupMenuFont();
            const auto font = withClampedHeight (menuFont, menuFont.getHeight() * 0.9f).withStyle (item.textStyleFlags);

            g.setFont (font);
            g.setColour (textColourOfMenu.withAlpha ((juce::uint8) 0x80));
            g.drawText (item.text, juce::Rectangle<int> (5, y, juce::jmax (0, x + w - 5), h), juce::Justification::centredLeft, false);

            // The 10 is the left margin of 5 plus a gap of 5 after the title. A title measuring
            // 40.2 is rounded up to 41, so the line starts at 51 and does not touch the last
            // letter.
            lineX = (int) std::ceil (font.getStringWidthFloat (item.text)) + 10;
            lineY = cy + 1;
        }

        g.setColour (textColourOfMenu.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (juce::Rectangle<int> (lineX, lineY, w - lineX - 5, 1));
        return;
    }

    // The item's own image wins over the shared one. Both may be null, in which case the place is
    // free for a tick.
    const juce::Drawable* image = item.image != nullptr ? item.image.get() : item.sharedImage.get();
    // A default-constructed colour, transparent black, counts as not set, so the menu's text
    // colour is used in its place.
    const auto baseColour = item.colour != juce::Colour() ? item.colour : textColourOfMenu;
    auto textColour = baseColour;

    // Disabled items get no highlight even under the mouse; they fall to the other branch, where
    // their text is faded to half alpha.
    if (isHighlighted && item.isEnabled)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (juce::Rectangle<int> (x + 2, y + 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4)));
    }
    else
    {
        textColour = alphaTimes (baseColour, item.isEnabled ? 1.0f : 0.5f);
    }

    g.setColour (textColour);

    // The plain font is kept beside the styled one because the arrow and the shortcut are sized
    // from it; the item's style flags affect only its own text.
    const auto plainFont = getPopupMenuFont();
    const auto font = plainFont.withStyle (item.textStyleFlags);
    g.setFont (font);
    const auto fontHeight = font.getHeight();

    const auto side = juce::jmin (w, h);
    // The image is a square as high as the font, centred in the row. With a row 28 high and a font
    // of 15 the inset is 6.5 and the image 15 by 15, while the text starts at x + 28. The text
    // start does not depend on whether there is an image, so all rows line up.
    const auto inset = ((float) h - fontHeight) / 2.0f;
    const juce::Rectangle<float> imageArea ((float) x + inset, (float) y + inset,
                                            juce::jmax (0.0f, (float) side - ((float) h - fontHeight)), juce::jmax (0.0f, fontHeight));
    juce::Rectangle<int> textArea (x + side, y, w - side, h);

    if (image != nullptr)
    {
        const auto opacity = item.isEnabled ? 1.0f : 0.5f;

        // Only composite drawables have their black and white parts turned into the text colour.
        // Other kinds, such as bitmaps, are drawn in their own colours.
        if (dynamic_cast<const juce::DrawableComposite*> (image) != nullptr)
        {
            // The item's image may be shared (with other items, or a cache): recolour a copy.
            const auto copy = image->createCopy();
            copy->replaceColour (juce::Colours::black, textColourOfMenu);
            copy->replaceColour (juce::Colours::white, textColourOfMenu);
            copy->drawWithin (g, imageArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination, opacity);
        }
        else
        {
            image->drawWithin (g, imageArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination, opacity);
        }
    }
    else if (item.isTicked && ! imageArea.isEmpty())
    {
        // The height passed here does not matter, since the shape is scaled again to fit the image
        // area; only its proportions count.
        const auto tick = getTickShape (1.0f);
        g.setColour (textColourOfMenu);
        g.fillPath (tick, tick.getTransformToScaleToFit (imageArea, true));
        // The arrow and the item text are drawn with the current colour, so the item's colour has
        // to be put back after the tick.
        g.setColour (textColour);
    }

    // An item with id 0 shows the arrow even when its submenu is empty. An item that has an id of
    // its own shows it only if the submenu holds something.
    if (item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0))
    {
        // With an ascent of 12 the arrow is 7.2 high and reserves 12 pixels at the right end.
        // Taking them out of textArea keeps the text and the shortcut clear of the arrow.
        const auto arrowHeight = 0.6f * plainFont.getAscent();
        const auto arrowWidth = juce::jmin (textArea.getWidth(), (int) arrowHeight + 5);
        const auto arrowX = (float) textArea.removeFromRight (arrowWidth).getX();
        const auto cy = (float) (y + h / 2);

        juce::Path arrow;
        arrow.startNewSubPath (arrowX, cy - arrowHeight * 0.5f);
        arrow.lineTo (arrowX + arrowHeight * 0.6f, cy);
        arrow.lineTo (arrowX, cy + arrowHeight * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    textArea.removeFromRight (juce::jmin (textArea.getWidth(), 6));
    g.drawFittedText (item.text, textArea, juce::Justification::centredLeft, 1);

    if (item.shortcutKeyDescription.isNotEmpty())
    {
        // The shortcut is set slightly smaller and narrower than the item text, and shares the
        // same area, aligned to the right.
        g.setFont (withClampedHeight (plainFont, plainFont.getHeight() * 0.95f).withHorizontalScale (0.95f));
        // Without a shortcut colour of its own, the text takes the item's base colour with the
        // alpha set to 0x99, which makes it weaker than the label beside it.
        g.setColour (item.shortcutColour != juce::Colour() ? item.shortcutColour : baseColour.withAlpha ((juce::uint8) 0x99));
        g.drawText (item.shortcutKeyDescription, textArea, juce::Justification::centredRight, true);
    }
}

void ZDNSharedLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted, const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    // The options are not used; both entry points share one drawing routine so that items look the
    // same through either.
    drawPopupMenuItemForItem (g, area, item, isHighlighted);
}

void ZDNSharedLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    // A faint black wash, about 4 percent, laid over the menu background so that the header stands
    // out while the background still shows through.
    g.setColour (juce::Colour (0x0a000000));
    g.fillRect (area);

    g.setFont (getPopupMenuFont().boldened());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawText (sectionName, area.getX() + 8, area.getY(), area.getWidth() - 16, area.getHeight(),
                juce::Justification::centredLeft, false);
}

void ZDNSharedLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // idealWidth is read before it is written: the caller's value sets the extra margin, so it
    // must be initialised. The quarter has to be taken here because the text branch overwrites the
    // width.
    const auto quarter = juce::roundToInt (0.25 * idealWidth);

    if (isSeparator && text.isEmpty())
    {
        // The quarter is added here and again at the end, so an incoming width of 80 leaves as
        // 120. The height is an eleventh of the standard one, for example 2 for 22, or 11 when no
        // standard height is given.
        idealWidth += quarter;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 11 : 11;
    }
    else
    {
        auto font = getPopupMenuFont();

        // Measures with a font that fits the row: a standard height of 28 limits it to about 19.3.
        if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.45f)
            font.setHeight ((float) standardMenuItemHeight / 1.45f);

        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 28;
        // Two row heights are added to the text, which leaves the square at the left for image or
        // tick and the same again at the right. Text 100 wide in a row of 28 gives 156, and an
        // incoming width of 80 then adds 20, for 176.
        idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * idealHeight;
    }

    idealWidth += quarter;
}

int ZDNSharedLookAndFeel::getMenuWindowFlags()
{
    // Asks for no additional window style flags when a menu opens its own window.
    return 0;
}

void ZDNSharedLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent& menuBar)
{
    g.setColour (menuBar.findColour (4077));
    g.fillRect (0, 0, width, height);
}

void ZDNSharedLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    // An open menu keeps its item active after the mouse has moved away into the menu. A disabled
    // bar shows no active items at all.
    const auto active = menuBar.isEnabled() && (isMenuOpen || isMouseOverItem);

    g.fillAll (menuBar.findColour (active ? 4080 : 4078));
    g.setColour (menuBar.findColour (active ? 4081 : 4079));
    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

//==============================================================================
void ZDNSharedLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Styled boxes are drawn entirely by the style code; nothing below applies to them.
    if (box.styleKind.has_value())
    {
        drawStyledComboBox (g, box);
        return;
    }

    // Inside a property panel's choice row the corners are square, elsewhere they have a radius of
    // 4.
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 4.0f;
    const auto enabled = box.isEnabled();
    auto colour = box.findColour (juce::ComboBox::backgroundColourId);

    if (enabled)
    {
        // The argument true includes child components. The text label covers most of the box, so
        // without it the hover and press looks would be lost while the mouse is over the text.
        if (box.isMouseOver (true))
            colour = colour.darker (0.2f);

        // A press darkens the hover colour further when both apply, so the two steps add up.
        if (box.isMouseButtonDown (true))
            colour = colour.darker (0.3f);
    }

    g.setColour (colour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);

    const auto side = juce::jmin (width, 24);
    // For a box 120 wide the chevron area runs from 98 to 110, inside a column of 24 at the right.
    // Narrower boxes shrink the column, and the lower limits keep the sizes from going negative.
    const juce::Rectangle<int> chevronArea (width - side + 2, 2, juce::jmax (0, side - juce::jmin (side, 8) - 4), juce::jmax (0, height - 4));
    const auto mark = StyledMarks::chevronDown();

    if (auto chevron = colouredMark (mark.data, mark.size, box.findColour (juce::ComboBox::arrowColourId)))
        chevron->drawWithin (g, chevronArea.toFloat(), juce::RectanglePlacement::centred, enabled ? 0.7f : 0.2f);
}

juce::Label* ZDNSharedLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    // Only the in-house combo box gets the in-house label; plain JUCE boxes keep the default one.
    // In both cases the label is returned as a new object for the box to own.
    if (dynamic_cast<Components::ComboBox*> (&box) == nullptr)
        return LookAndFeel::createComboBoxTextBox (box);

    auto* label = new Components::Label();
    initZQComboBoxTextBox (box, *label);
    return label;
}

void ZDNSharedLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (! box.styleKind.has_value())
    {
        // The label ends where the chevron begins: for a box 120 wide it covers 3 to 98, and
        // drawComboBox starts the chevron area at 98. Change the two together.
        label.setBounds (3, 1, (int) ((float) box.getWidth() - 25.0f), box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
        return;
    }

    auto text = label.getText();

    // An empty box is measured with its placeholder text, so the bounds suit what
    // drawComboBoxTextWhenNothingSelected will paint.
    if (text.isEmpty())
        text = box.getTextWhenNothingSelected();

    const auto bounds = getStyledTextBounds (Utils::IDpi::GetDefault(), ControlType::comboBox, box.getLocalBounds().toFloat(), &box, box.getTitle(), text,
                                             box.styleKind, getControlState (box));
    const auto border = getLabelBorderSize (label);

    // The label draws its text inside its border, so the bounds are widened by that border to put
    // the text itself on the styled area. Rounding goes outwards to avoid clipping: 5.4 to 65.2
    // becomes 5 to 66.
    label.setBounds (bounds.withLeft (bounds.getX() - (float) border.getLeft())
                         .withRight (bounds.getRight() + (float) border.getRight())
                         .getSmallestIntegerContainer());
}

// A standard height of 0 makes getIdealPopupMenuItemSize use its own defaults, 28 for items with
// text and 11 for plain separators.
juce::PopupMenu::Options ZDNSharedLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Items take their ideal height.
    return LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label).withStandardItemHeight (0);
}

void ZDNSharedLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    const auto colour = box.findColour (0x30000300);

    if (box.styleKind.has_value())
    {
        // The placeholder is hidden during editing, as it would otherwise show behind the typed
        // text.
        if (label.isBeingEdited())
            return;

        const auto& style = getStyle (box.styleKind, getControlState (box));
        // Taking the border off again undoes the widening in positionComboBoxText, so the
        // placeholder lies where the selected text would. The label's bounds are already in the
        // box's coordinates, which is the space painted in here.
        const auto area = getLabelBorderSize (label).subtractedFrom (label.getBounds()).toFloat();
        drawStyledText (g, Utils::IDpi::GetDefault(), {}, box.getTextWhenNothingSelected(), area, style.fontId.value_or (4),
                        style.justification, colour, style.textMode, style.truncate, {}, {});
        return;
    }

    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto area = label.getBounds().withHeight (juce::jmax (0, label.getHeight() - 2));

    g.setColour (colour);
    g.setFont (font);
    // The number of lines is how many whole font heights fit, but at least one: with a font of 15,
    // an area 40 high allows two lines and one 12 high still gets one.
    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

juce::BorderSize<int> ZDNSharedLookAndFeel::getLabelBorderSize (juce::Label& label)
{
    auto border = label.getBorderSize();
    // Two pixels less at the top shift the text upwards. A top border below 2 becomes negative,
    // which is intended to work as an offset; the placeholder drawing uses the same border and so
    // stays aligned.
    border.setTop (border.getTop() - 2);
    return border;
}

//==============================================================================
void ZDNSharedLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The incoming angles are in radians. The styled knob takes degrees, while drawRotaryArc and
    // the JUCE fallback take them unchanged.
    constexpr auto degreesPerRadian = 57.295776f;
    auto* inHouse = dynamic_cast<Components::Slider*> (&slider);
    // Only the in-house slider can be bipolar; for other sliders the value arc grows from the
    // start angle.
    const auto bipolar = inHouse != nullptr && inHouse->isBipolar();

    if (slider.styleKind.has_value())
    {
        drawStyledKnob (g, Utils::IDpi::GetDefault(), slider.styleKind, getControlState (slider),
                        juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPosProportional, bipolar,
                        rotaryStartAngle * degreesPerRadian, rotaryEndAngle * degreesPerRadian, 0);
        return;
    }

    // Reached only without a style kind, so a style takes precedence over the slider's type. Plain
    // JUCE sliders without a style fall through to the V4 drawing.
    if (inHouse != nullptr)
    {
        drawRotaryArc (g, { x, y, width, height }, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, bipolar, inHouse);
        return;
    }

    LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider);
}

void ZDNSharedLookAndFeel::drawRotaryArc (juce::Graphics& g, juce::Rectangle<int> area, float proportion, float startAngle, float endAngle, bool bipolar, juce::Slider* slider)
{
    const auto radius = (float) juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    const auto centre = area.toFloat().getCentre();
    const auto diameter = juce::jmax (0.0f, 2.0f * radius - 1.0f);

    // The proportion from 0 to 1 is mapped linearly onto the angles: with a range of -2.4 to 2.4,
    // a proportion of 0.75 points to 1.2.
    const auto valueAngle = startAngle + (endAngle - startAngle) * proportion;
    auto arcFrom = startAngle;
    auto arcTo = valueAngle;

    if (bipolar)
    {
        const auto middle = startAngle + (endAngle - startAngle) / 2.0f;
        // A bipolar arc joins the middle and the value, ordered so that it runs from the smaller
        // to the larger angle. In the range -2.4 to 2.4, a proportion of 0.75 gives 0 to 1.2 and
        // 0.25 gives -1.2 to 0. At exactly 0.5 both ends meet and the arc has no length.
        arcFrom = proportion > 0.5f ? middle : valueAngle;
        arcTo = proportion > 0.5f ? valueAngle : middle;
    }

    // The slider may be null; the look-and-feel's own fill colour is then used.
    const auto arcColour = slider != nullptr ? slider->findColour (juce::Slider::rotarySliderFillColourId)
                                             : findColour (juce::Slider::rotarySliderFillColourId);
    const auto& scheme = getCurrentColourScheme();
    const auto pointerColour = scheme.getUIColour (4).brighter (0.5f);
    const auto faceColour = scheme.getUIColour (2029);

    const juce::Rectangle<float> face (centre.x - radius + 0.5f, centre.y - radius + 0.5f, diameter, diameter);
    g.setColour (faceColour.withAlpha ((juce::uint8) 0x1a));
    g.fillEllipse (face);
    g.setColour (faceColour.withAlpha ((juce::uint8) 0x40));
    g.drawEllipse (face, 1.0f);

    juce::Path arc;
    // The radius is reduced by half the stroke width of 1.5, so the outer edge of the arc ends on
    // the knob's radius and not beyond it.
    arc.addCentredArc (centre.x, centre.y, radius - 0.75f, radius - 0.75f, 0.0f, arcFrom, arcTo, true);
    g.setColour (arcColour);
    g.strokePath (arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    juce::Path pointer;
    // The pointer is built upright around the origin, because angle 0 points up, and covers the
    // outer half of the radius: -20 to -10 for a radius of 20. It must be rotated before it is
    // moved to the centre, or it would swing around the component's corner.
    pointer.addRectangle (-0.75f, -radius, 1.5f, radius / 2.0f);
    pointer.applyTransform (juce::AffineTransform::rotation (valueAngle).translated (centre.x, centre.y));
    g.setColour (pointerColour);
    g.fillPath (pointer);
}

//==============================================================================
void ZDNSharedLookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&, juce::ResizableWindow&)
{
    // One pixel is drawn whatever border size is passed in.
    g.setColour (juce::Colour (0xff00ffff));
    g.drawRect (0, 0, w, h, 1);
}

//==============================================================================
juce::Rectangle<int> ZDNSharedLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText, getDefaultFont(), juce::Colours::black);
    // The 20 and 10 are the margins drawTooltip leaves, 10 at each side and 5 above and below. If
    // they differ, the text is cut or sits off centre.
    const auto w = (int) (layout.getWidth() + 20.0f);
    const auto h = (int) (layout.getHeight() + 10.0f);

    // Moves a tip back inside the parent: at 950 in a parent 1000 long, a tip of 120 is placed at
    // 880. A tip longer than the parent starts at the parent's edge, and its size is limited in
    // the result.
    const auto place = [] (int proposed, int start, int length, int size) {
        return proposed < start ? start : juce::jmin (proposed, start + juce::jmax (0, length - size));
    };

    const auto x = place (screenPos.x, parentArea.getX(), parentArea.getWidth(), w);
    // The tip sits 15 pixels below the given position, leaving room for the mouse pointer.
    const auto y = place (screenPos.y + 15, parentArea.getY(), parentArea.getHeight(), h);
    return { x, y, juce::jmin (w, parentArea.getWidth()), juce::jmin (h, parentArea.getHeight()) };
}

void ZDNSharedLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    const auto layout = layoutTooltip (text, getDefaultFont(), findColour (juce::TooltipWindow::textColourId));
    layout.draw (g, juce::Rectangle<int> (10, 5, juce::jmax (0, width - 20), juce::jmax (0, height - 10)).toFloat());
}

//==============================================================================
void ZDNSharedLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto front = button.isFrontTab();
    auto colour = findColour (front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId);

    // Hover fades only tabs that are not in front, and a press fades any tab. Both together
    // multiply: an alpha of 255 goes to 204 and then to 163.
    if (! front && isMouseOver)
        colour = alphaTimes (colour, 0.8f);

    if (isMouseDown)
        colour = alphaTimes (colour, 0.8f);

    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    const auto text = button.getButtonText();
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);

    if (front)
    {
        // The underline follows the text but stays within 80 percent of the tab: on a tab 100
        // wide, text of 60 gives a line of 60 starting at 20, and text of 95 gives 80. A tab
        // without text is underlined across its full width.
        const auto underlineWidth = text.isEmpty() ? (float) width : juce::jmin (0.8f * (float) width, font.getStringWidthFloat (text));
        g.fillRect (juce::Rectangle<float> (((float) width - underlineWidth) / 2.0f, (float) height - 1.0f, underlineWidth, 1.0f));
    }
}

// Empty because drawTabButton already paints the text itself.
void ZDNSharedLookAndFeel::drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool, bool) {}

// Nothing is drawn here; the line along the bar comes from drawTabbedButtonBarBackground.
void ZDNSharedLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

void ZDNSharedLookAndFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar& bar, juce::Graphics& g)
{
    fillBottomLine (g, bar.getLocalBounds().toFloat());
}

//==============================================================================
void ZDNSharedLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName, int, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);

    // A press takes precedence over hover, so the two fills do not stack.
    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (alphaTimes (highlight, 0.625f));

    juce::Rectangle<int> textArea (4, 0, juce::jmax (0, width - 8), height);
    const auto forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;

    if (forwards || (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0)
    {
        juce::Path arrow;
        // The sign of the middle point decides the direction: y grows downwards, so -0.8 points up
        // for a forwards sort and 0.8 down for a backwards one. Only direction and proportions
        // matter, as the triangle is scaled later.
        arrow.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);

        const auto side = juce::jmin (textArea.getWidth(), height / 2);
        // The arrow's square is cut out of textArea, so the column name cannot run beneath it. A
        // header 24 high reserves 12 pixels, of which 8 by 8 remain for the arrow.
        const auto arrowArea = textArea.removeFromRight (side).reduced (2).toFloat();

        // In very small columns the reduced square is empty and there is nothing to scale the
        // arrow to, so it is left out.
        if (! arrowArea.isEmpty())
        {
            g.setColour (juce::Colour (0x99ffffff));
            g.fillPath (arrow, arrow.getTransformToScaleToFit (arrowArea, true));
        }
    }

    g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain));
    g.drawFittedText (columnName, textArea, juce::Justification::centredLeft, 1);
}

//==============================================================================
void ZDNSharedLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path, juce::Image& cachedImage)
{
    // The shadow is rendered only when the caller's image is null and is then kept in that image
    // for later paints, because blurring is costly. The size test is needed since an image cannot
    // be created with a width or height of zero.
    if (cachedImage.isNull() && box.getWidth() > 0 && box.getHeight() > 0)
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0xb2), 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    // Images are drawn with the opacity of the current colour, so an opaque one is set first;
    // otherwise a leftover translucent colour would fade the shadow.
    g.setColour (juce::Colours::black);

    if (! g.isClipEmpty() && cachedImage.isValid())
        g.drawImageAt (cachedImage, 0, 0);

    const auto& properties = box.getProperties();
    // A box can override its colours through its properties, stored as text that
    // Colour::fromString can read. Without the property the look-and-feel's colour is used.
    const auto colourOf = [this, &properties] (const juce::Identifier& name, int fallbackId) {
        return properties.contains (name) ? juce::Colour::fromString (properties[name].toString()) : findColour (fallbackId);
    };

    g.setColour (colourOf ("custom_bg", 0));
    // The body is filled after the shadow so that it covers the part of the shadow lying under it,
    // and the outline comes last to stay whole.
    g.fillPath (path);
    g.setColour (colourOf ("custom_outline", 3));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

//==============================================================================
void ZDNSharedLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver, bool isMouseDragging)
{
    const auto colour = findColour (2013);
    // Hover and drag look the same. The drag flag keeps the bar bright when the mouse runs ahead
    // of it during a drag.
    g.fillAll (isMouseOver || isMouseDragging ? colour.brighter (0.2f) : colour);
}
} // namespace zq::View::Presentation
