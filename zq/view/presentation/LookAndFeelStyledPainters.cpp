// The styled painters of the look-and-feel: controls drawn entirely from a ControlStyle.

#include "ControlState.h"
#include "ControlType.h"
#include "ImageCache.h"
#include "LookAndFeel.h"
#include "StyleKind.h"
#include "StyledMarks.h"
#include "themes/ColorScheme.h"

#include <zq/view/components/ComboBox.h>
#include <zq/view/components/Slider.h>

#include <cmath>

namespace zq::View::Presentation
{
namespace
{
using Quad = Utils::IDpi::Quad;

// Paints controls from a ControlStyle chosen by style kind and state. drawStyledComponent fills
// the body, strokes the border and then leaves indicator, icon and text to drawStyledDecorations,
// which takes their places from computeStyledLayoutFromStyle. Text from the different painters
// ends in drawStyledTextRuns, mostly by way of drawStyledText, which splits its area between a
// caption and a second text. The body colour is worked out before the text colour because the text
// is tinted against it. Knobs and linear sliders have painters of their own that share only the
// style lookup and colours.
constexpr int defaultFontId = 4;
// These are juce::Justification flags: 4 centres horizontally and 32 centres vertically, together
// 36.
constexpr int defaultJustification = 36;
// Passed in place of a colour id to say that the caller overrides nothing, so the style's own
// colour is used.
constexpr int noColour = Themes::ColorScheme::noColourId;

// Gives the edge of the square the indicator needs. Zero means that no room is reserved, which
// also holds for the corner triangle: it is painted over the corner and the text does not make way
// for it.
float indicatorSize (const Utils::IDpi& dpi, int indicator)
{
    switch (indicator)
    {
        case Indicator::chevron: return dpi.scaleLength (12.0f);
        case Indicator::smallChevron: return dpi.scaleLength (7.0f);
        case Indicator::arrow: return dpi.scaleLength (14.0f);
        default: return 0.0f;
    }
}

// The four values run top, left, bottom, right, and the layout code reads them by index in that
// order. A style without insets gets 5 on each side before scaling.
Quad styleInsets (const Utils::IDpi& dpi, const ControlStyle& style)
{
    return dpi.scaleBorder (style.insets.value_or (Quad { 5.0f, 5.0f, 5.0f, 5.0f }));
}

Quad styleBorder (const Utils::IDpi& dpi, const ControlStyle& style, const juce::Component* component)
{
    // A border in a fully transparent colour takes no room either, so the content moves outwards
    // as if the style had no border at all.
    if (LookAndFeel::resolveStyleColour (component, style.borderColourId).getAlpha() == 0)
        return {};

    return dpi.scaleOptionalBorder (style.borderWidths);
}

/** Squeezes the vertical insets so that a line of the given height fits. */
void squeezeVertically (float& top, float& bottom, float height, float lineHeight)
{
    // With a height of 20 and a line of 14 there are 6 left; insets of 5 and 5 shrink to 3 and 3,
    // and 6 and 4 would shrink to 3.6 and 2.4. When the line is taller than the area, both become
    // 0.
    const auto available = juce::jmax (0.0f, height - lineHeight);

    if (top + bottom > available)
    {
        // The total is kept before top changes, because the share of bottom is measured against
        // the old sum. It is above zero here, as it exceeds an amount that is at least zero.
        const auto sum = top + bottom;
        top = top * available / sum;
        bottom = bottom * available / sum;
    }
}

std::shared_ptr<juce::Drawable> colouredMark (StyledMarks::Mark mark, juce::Colour colour)
{
    // Without a cache the result is an empty pointer. Callers either test it or hand it on as a
    // missing icon, so the control is still drawn, only without its mark.
    if (auto* cache = ImageCache::getInstance())
        return cache->getColouredDrawable (mark.data, mark.size, colour);

    return {};
}

/** Draws a copy of the icon in the colour: a shared icon is never recoloured in place. */
void drawRecolouredIcon (juce::Graphics& g, const juce::Drawable& icon, juce::Colour colour, juce::Rectangle<float> bounds, juce::RectanglePlacement placement)
{
    const std::unique_ptr<juce::Drawable> copy (icon.createCopy());
    copy->recolourTo (colour);
    copy->drawWithin (g, bounds, placement, 1.0f);
}

juce::Rectangle<float> reducedBy (juce::Rectangle<float> area, const Quad& edges)
{
    // The origin moves by the full edges even when the size runs out: 8 wide with edges of 5 and 5
    // starts 5 further right and has width 0.
    return { area.getX() + edges[1], area.getY() + edges[0],
             juce::jmax (0.0f, area.getWidth() - (edges[1] + edges[3])),
             juce::jmax (0.0f, area.getHeight() - (edges[0] + edges[2])) };
}
} // namespace

int LookAndFeel::indicatorFor (const ControlStyle& style, int controlType)
{
    // The style's own choice comes first, even when it is none, so a style can take the chevron
    // away from a combo box. The control type decides only when the style is silent.
    if (style.indicator.has_value())
        return *style.indicator;

    if (controlType == ControlType::chevronControl || controlType == ControlType::comboBox)
        return Indicator::chevron;

    return controlType == ControlType::cornerMarkControl ? Indicator::cornerTriangle : Indicator::none;
}

float LookAndFeel::automaticIconEdge (const Utils::IDpi& dpi, juce::Rectangle<float> area)
{
    // The icon's share of the shorter side falls from 90 percent at 14 to 55 percent at 20, so the
    // size has no jump at either limit. At scale 1, a side of 14 gives 12.6, 17 gives about 12.3
    // and 20 gives 11; beyond that the icon grows again with the control.
    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    const auto low = dpi.scaleLength (14.0f);
    const auto high = dpi.scaleLength (20.0f);

    if (m > high)
        return m * 0.55f;

    if (m < low)
        return m * 0.9f;

    return m * (0.9f - (m - low) / (high - low) * 0.35f);
}

void LookAndFeel::drawStyledComponent (juce::Graphics& g, const Utils::IDpi& dpi, const juce::Component* component, int controlType, juce::Rectangle<float> area, juce::Colour fallback, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags, int cornerMask)
{
    // An unstyled or missing kind paints nothing at all. Widgets whose text is drawn by their
    // parent depend on this to stay invisible.
    if (! kind.has_value() || *kind <= StyleKind::unstyled)
        return;

    const auto& style = getStyle (kind, stateFlags);
    const auto borderColour = resolveStyleColour (component, style.borderColourId);
    // The tinted colour is kept because the decorations tint the text against it.
    const auto bodyColour = applyStateTint (resolveStyleColour (component, style.backgroundColourId), fallback, stateFlags);

    // Body, border and decorations are painted in this order: the body covers the whole area, so a
    // border painted earlier would disappear under it.
    fillStyledShape (g, dpi, area, style.shape, cornerMask, bodyColour, style.cornerRadius);

    std::optional<Edges> widths;

    // The widths stay empty when the style names none, and drawStyledBorder then returns at once.
    if (style.borderWidths.has_value())
        widths = dpi.scaleOptionalBorder (style.borderWidths);

    drawStyledBorder (g, dpi, area, style.shape, widths, borderColour, style.cornerRadius);
    drawStyledDecorations (g, dpi, component, controlType, area, bodyColour, icon, primaryText, secondaryText, style, stateFlags);
}

void LookAndFeel::drawStyledDecorations (juce::Graphics& g, const Utils::IDpi& dpi, const juce::Component* component, int controlType, juce::Rectangle<float> area, juce::Colour bodyColour, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, const ControlStyle& style, int stateFlags)
{
    const auto textColour = applyStateTint (resolveStyleColour (component, style.textColourId), bodyColour, stateFlags);
    // The layout gets the same texts and style that are drawn below, and it is told of an icon
    // only when there is one, so a missing icon leaves no gap before the text.
    const auto layout = computeStyledLayoutFromStyle (dpi, component, controlType, area, icon != nullptr, primaryText, secondaryText, style);
    const auto indicator = indicatorFor (style, controlType);

    if (indicator == Indicator::chevron || indicator == Indicator::smallChevron || indicator == Indicator::arrow)
    {
        // Both chevron kinds use the same mark; only the square reserved by the layout differs,
        // and stretching to fit makes the small one smaller.
        if (auto mark = colouredMark (indicator == Indicator::arrow ? StyledMarks::arrowDown() : StyledMarks::chevronDown(), textColour))
            mark->drawWithin (g, layout.indicatorBounds, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    else if (indicator == Indicator::cornerTriangle)
    {
        const auto s = dpi.scaleLength (3.0f);
        const auto h = dpi.scaleLength (5.0f);
        const auto r = area.getRight();
        const auto b = area.getBottom();

        juce::Path triangle;
        // The right angle sits 3 in from the bottom right corner with legs of 5. For an area
        // ending at 100 and 40 at scale 1, the points are (97, 37), (97, 32) and (92, 37).
        triangle.addTriangle (r - s, b - s, r - s, b - s - h, r - s - h, b - s);

        // An absent accent and the no-colour id are treated alike: the triangle then takes the
        // tinted text colour.
        const auto accent = (style.accentColourId.has_value() && *style.accentColourId != noColour)
                                ? resolveStyleColour (nullptr, style.accentColourId)
                                : textColour;
        g.setColour (accent);
        g.fillPath (triangle);
    }

    // Empty icon bounds are how the layout says that the icon is not shown, for instance when the
    // style turns icons off.
    if (icon != nullptr && layout.iconBounds.getWidth() > 0.0f && layout.iconBounds.getHeight() > 0.0f)
        drawRecolouredIcon (g, *icon, textColour, layout.iconBounds, juce::RectanglePlacement::fillDestination);

    // Drawing uses the whole text area and lets the justification place the text. The tighter
    // textBounds of the layout serve callers that need to know where the text ends up.
    if (primaryText.isNotEmpty() || secondaryText.isNotEmpty())
        drawStyledText (g, dpi, primaryText, secondaryText, layout.textArea, style.fontId.value_or (defaultFontId),
                        style.justification, textColour, style.textMode, style.truncate, std::nullopt, std::nullopt);
}

void LookAndFeel::drawStyledFrameworkLabel (juce::Graphics& g, juce::Label& label)
{
    // The title goes in as the caption and the label's text as the second text, so a label with
    // both shows them side by side. The 0 at the end leaves the corners rounded as the style says.
    drawStyledComponent (g, Utils::IDpi::GetDefault(), &label, ControlType::label, label.getLocalBounds().toFloat(), juce::Colours::transparentBlack,
                         nullptr, label.getTitle(), label.getText(), label.styleKind, getControlState (label), 0);
}

void LookAndFeel::drawStyledComboBox (juce::Graphics& g, juce::ComboBox& box)
{
    const auto labelText = box.getText();

    // The in-house combo box shows its caption as the first text and squares the corners it asks for.
    auto* inHouse = dynamic_cast<Components::ComboBox*> (&box);
    const auto primaryText = inHouse != nullptr ? inHouse->getCaption() : box.getTitle();
    const auto cornerMask = inHouse != nullptr ? inHouse->getCornerMask() : 0;

    drawStyledComponent (g, Utils::IDpi::GetDefault(), &box, ControlType::comboBox, box.getLocalBounds().toFloat(), juce::Colours::transparentBlack,
                         nullptr, primaryText, labelText, box.styleKind, getControlState (box), cornerMask);
}

StyleInsets LookAndFeel::computeStyleInsets (const Utils::IDpi& dpi, int controlType, const juce::Component* component, std::optional<int> kind, int stateFlags)
{
    // All insets are zero for an unstyled kind, so the content keeps the full area.
    if (! kind.has_value() || *kind <= StyleKind::unstyled)
        return {};

    const auto& style = getStyle (kind, stateFlags);
    const auto insets = styleInsets (dpi, style);
    const auto border = styleBorder (dpi, style, component);

    StyleInsets result { insets[0] + border[0], insets[1] + border[1], insets[2] + border[2], insets[3] + border[3], 0.0f };
    const auto size = indicatorSize (dpi, indicatorFor (style, controlType));

    // The reserve is the indicator plus the right inset once more, as the gap between text and
    // indicator. With an inset of 5, no border and a chevron of 12 it is 17, and since the right
    // inset is also taken off, the text ends 22 before the edge.
    if (size > 0.0f)
        result.indicatorReserve = result.right + size;

    return result;
}

ContentInsets LookAndFeel::getStyledContentBounds (std::optional<int> kind, int stateFlags, const juce::Component* component)
{
    const auto insets = computeStyleInsets (Utils::IDpi::GetDefault(), ControlType::textBox, component, kind, stateFlags);
    // nearbyint follows the current rounding mode, which by default takes halves to the even
    // neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const auto round = [] (float v) { return static_cast<int> (std::nearbyint (v)); };
    ContentInsets result { round (insets.top), round (insets.left), round (insets.bottom), round (insets.right) };

    // Only a single-line editor is squeezed; one with several lines keeps its insets and can
    // scroll.
    if (auto* editor = dynamic_cast<const juce::TextEditor*> (component); editor != nullptr && ! editor->isMultiLine())
    {
        const auto font = getStyleFont (kind, stateFlags);
        // The font height is rounded up, so the line is not cut by a fraction of a pixel. An
        // editor 20 high with a font of 14.3 has 5 left for both insets; 5 and 5 become 2 and 2,
        // since the integer division drops the rest.
        const auto available = juce::jmax (0, editor->getHeight() - static_cast<int> (std::ceil (font.getHeight())));

        if (result.top + result.bottom > available)
        {
            // As in squeezeVertically, the sum must be taken before top is overwritten.
            const auto sum = result.top + result.bottom;
            result.top = result.top * available / sum;
            result.bottom = result.bottom * available / sum;
        }
    }

    return result;
}

juce::Rectangle<float> LookAndFeel::getStyledTextBounds (const Utils::IDpi& dpi, int controlType, juce::Rectangle<float> area, const juce::Component* component, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags)
{
    if (! kind.has_value() || *kind <= StyleKind::unstyled)
        return area;

    // Finds where the second text begins, which is where an editor for it has to sit: behind the
    // caption and in front of the indicator. The steps mirror those of the drawing layout, apart
    // from icons, which are not considered.
    const auto& style = getStyle (kind, stateFlags);
    auto insets = computeStyleInsets (dpi, controlType, component, kind, stateFlags);

    // The squeeze comes before the content is cut out, so a low control still offers the height of
    // a full line.
    if (isSingleLine (style))
        squeezeVertically (insets.top, insets.bottom, area.getHeight(),
                           getStyleFontById (dpi, style.fontId.value_or (defaultFontId)).getHeight());

    auto content = reducedBy (area, { insets.top, insets.left, insets.bottom, insets.right });

    // The right edge is not allowed to pass the left one, so a narrow control ends with a width of
    // zero.
    if (insets.indicatorReserve > 0.0f)
        content.setRight (juce::jmax (content.getX(), content.getRight() - insets.indicatorReserve));

    const auto rects = computeTextRects (getStyleFontById (dpi, style.fontId.value_or (defaultFontId)), primaryText, secondaryText,
                                         content, style.justification);
    // The width runs to the end of the content and not just to the end of the text, so there is
    // room to type. With content from 5 to 95 and a left-aligned caption taking 30, the result
    // starts at 35 and is 60 wide.
    const auto width = content.getRight() - rects.second.getX();

    // When the caption leaves nothing over, the whole content is used.
    if (width <= 0.0f)
        return content;

    return { rects.second.getX(), content.getY(), width, content.getHeight() };
}

StyledLayout LookAndFeel::computeStyledLayout (const Utils::IDpi& dpi, const juce::Component* component, int controlType, juce::Rectangle<float> area, bool hasIcon, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags)
{
    return computeStyledLayoutFromStyle (dpi, component, controlType, area, hasIcon, primaryText, secondaryText, getStyle (kind, stateFlags));
}

StyledLayout LookAndFeel::computeStyledLayoutFromStyle (const Utils::IDpi& dpi, const juce::Component* component, int controlType, juce::Rectangle<float> area, bool hasIcon, const juce::String& primaryText, const juce::String& secondaryText, const ControlStyle& style)
{
    // The room is handed out in order: insets and border first, then the indicator from the right,
    // then the icon, and the text gets what remains. textArea is narrowed at each step, so
    // changing the order changes the places of the parts after it.
    StyledLayout layout;
    layout.textArea = area;
    const auto hasText = primaryText.isNotEmpty() || secondaryText.isNotEmpty();

    const auto insets = styleInsets (dpi, style);
    const auto border = styleBorder (dpi, style, component);
    auto top = insets[0] + border[0];
    const auto left = insets[1] + border[1];
    auto bottom = insets[2] + border[2];
    const auto right = insets[3] + border[3];

    const auto font = getStyleFontById (dpi, style.fontId.value_or (defaultFontId));

    // The insets give way only for text. A control with just an icon keeps them as the style has
    // them.
    if (hasText && isSingleLine (style))
        squeezeVertically (top, bottom, area.getHeight(), font.getHeight());

    // Nothing is clamped here, so a control smaller than its insets gets a negative size. If such
    // a size reaches drawStyledText, no text is drawn.
    layout.textArea = { area.getX() + left, area.getY() + top, area.getWidth() - (left + right), area.getHeight() - (top + bottom) };

    const auto indicator = indicatorFor (style, controlType);

    if (const auto s = indicatorSize (dpi, indicator); s > 0.0f)
    {
        const auto& t = layout.textArea;
        // In an area of 100 by 24 with insets of 5 and no border, the text area is 5 to 95 and a
        // chevron of 12 stands at 83 to 95. The next line then ends the text at 78, one inset
        // before it.
        layout.indicatorBounds = { t.getRight() - s, t.getY() + (t.getHeight() - s) / 2.0f, s, s };
        layout.textArea.setRight (layout.indicatorBounds.getX() - insets[3]);
    }

    const auto showIcon = hasIcon && style.showIcon.value_or (true);
    auto edge = 0.0f;

    if (showIcon)
    {
        // A size given by the style is limited to the text area, while the automatic one is taken
        // from the whole area and may reach into the insets: a control 18 high gets an icon of 12
        // although insets of 5 leave only 8.
        if (style.iconSize.has_value())
            edge = juce::jmin (juce::jmin (layout.textArea.getWidth(), layout.textArea.getHeight()), dpi.scaleLength (*style.iconSize));
        else
            edge = automaticIconEdge (dpi, area);
    }

    // Keeps the horizontal flags 1 left, 2 right, 4 centred and 64 justified, and drops the
    // vertical ones, so the default 36 becomes 4. Icons are centred vertically whatever the style
    // says.
    const auto alignment = style.justification.value_or (defaultJustification) & 0x47;
    const auto gap = dpi.scaleLength (5.0f);
    auto& t = layout.textArea;

    if (showIcon && ! hasText)
    {
        // An icon without text is placed by the alignment, and every value other than left and
        // right centres it. The text bounds stay empty, which tells getStyledControlBounds to go
        // by the icon.
        const auto y = t.getY() + (t.getHeight() - edge) / 2.0f;
        const auto x = alignment == 1   ? t.getX()
                       : alignment == 2 ? t.getRight() - edge
                                        : t.getX() + (t.getWidth() - edge) / 2.0f;
        layout.iconBounds = { x, y, edge, edge };
        return layout;
    }

    // Next to text, only left and centred alignment place the icon. With other alignments its
    // bounds stay empty and it is not drawn.
    if (showIcon)
    {
        if (alignment == 1)
        {
            layout.iconBounds = { t.getX(), t.getY() + (t.getHeight() - edge) / 2.0f, edge, edge };
            const auto oldRight = t.getRight();
            // With the text area from 5 to 95, an icon of 12 and a gap of 5, the text starts at 22
            // and keeps 73. The right edge stays, so only the left side gives way.
            const auto newLeft = layout.iconBounds.getRight() + gap;
            t = { newLeft, t.getY(), juce::jmax (0.0f, oldRight - newLeft), t.getHeight() };
        }
        else if (alignment == 4)
        {
            const auto& measured = primaryText.isNotEmpty() ? primaryText : secondaryText;
            const auto width = font.getStringWidthFloat (measured);
            // Icon, gap and text are centred as one block. With an area from 5 to 95, an icon of
            // 12, a gap of 5 and a single text of 40 the block is 57 wide: the icon starts at
            // 21.5, the text at 38.5.
            const auto total = gap + edge + width;
            const auto iconWidth = juce::jmin (total, edge);
            layout.iconBounds = { t.getX() + (t.getWidth() - total) / 2.0f, t.getY() + (t.getHeight() - edge) / 2.0f, iconWidth, edge };
            const auto rest = total - iconWidth;
            const auto textWidth = juce::jmin (rest, width);
            // The text area gets one pixel more than was measured. It now fits the text tightly,
            // so the centring done while drawing does not move the text away from the icon.
            t = { layout.iconBounds.getX() + iconWidth + rest - textWidth, t.getY(), textWidth + 1.0f, t.getHeight() };
        }
    }

    if (primaryText.isNotEmpty() && secondaryText.isNotEmpty())
    {
        const auto rects = computeTextRects (font, primaryText, secondaryText, t, style.justification);

        // One of the two can be empty when the area is narrow: the caption loses its room first,
        // and then the second text alone gives the bounds.
        if (! rects.first.isEmpty() && ! rects.second.isEmpty())
            layout.textBounds = rects.first.getUnion (rects.second);
        else
            layout.textBounds = ! rects.second.isEmpty() ? rects.second : rects.first;
    }
    else if (hasText)
    {
        const auto width = font.getStringWidthFloat (primaryText.isNotEmpty() ? primaryText : secondaryText);
        // The measured width plus one pixel, but not more than the area offers. The bounds start
        // at the left and are moved below for right or centred text, so that they match where the
        // text is painted.
        const auto w = juce::jmax (0.0f, juce::jmin (t.getWidth(), width + 1.0f));
        layout.textBounds = { t.getX(), t.getY(), w, t.getHeight() };

        if (alignment == 2)
            layout.textBounds.setX (t.getRight() - w);
        else if (alignment == 4)
            layout.textBounds.setX (t.getX() + (t.getWidth() - w) / 2.0f);
    }

    return layout;
}

void LookAndFeel::fillStyledShape (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, std::optional<int> shape, int cornerMask, juce::Colour colour, std::optional<float> cornerRadius)
{
    if (colour.getAlpha() == 0)
        return;

    g.setColour (colour);

    // With all four bits set each corner is square, so a plain rectangle does and the shape is not
    // looked at.
    if (cornerMask == 15)
    {
        g.fillRect (area);
        return;
    }

    if (shape.value_or (0) == 2)
    {
        // Shape 2 is a circle on the shorter side, centred: an area of 40 by 24 gets a diameter of
        // 24 and stays bare for 8 on the left and right.
        const auto d = juce::jmin (area.getWidth(), area.getHeight());
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (area.getCentre()));
        return;
    }

    // Shape 1 rounds by half the height, which gives fully round ends. Other shapes use the
    // style's radius, or 2.5 before scaling.
    const auto r = shape.value_or (0) == 1 ? area.getHeight() / 2.0f : dpi.scaleLength (cornerRadius.value_or (2.5f));

    juce::Path path;
    // Each bit squares both corners of one side: 1 left, 2 right, 4 top, 8 bottom. A mask of 1
    // therefore squares the top left and bottom left corners, where the control joins its
    // neighbour.
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), r, r,
                              (cornerMask & 5) == 0, (cornerMask & 6) == 0, (cornerMask & 9) == 0, (cornerMask & 10) == 0);
    g.fillPath (path);
}

void LookAndFeel::drawStyledBorder (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, std::optional<int> shape, std::optional<Edges> borderWidths, juce::Colour colour, std::optional<float> cornerRadius)
{
    // The widths arrive already scaled by the caller, while the corner radius is still scaled in
    // here.
    if (! borderWidths.has_value() || colour.getAlpha() == 0)
        return;

    const auto& w = *borderWidths;

    if (w[0] + w[1] + w[2] + w[3] == 0.0f)
        return;

    // The border runs one pixel inside the area. A line is stroked half to each side of its path,
    // so on the very edge its outer half would be clipped.
    const juce::Rectangle<float> r (area.getX() + 1.0f, area.getY() + 1.0f,
                                    juce::jmax (0.0f, area.getWidth() - 2.0f), juce::jmax (0.0f, area.getHeight() - 2.0f));
    g.setColour (colour);

    switch (shape.value_or (0))
    {
        case 0:
        {
            // With a width on every side one rounded outline is drawn, and the left width counts
            // for all of it. A style with a missing side gets separate straight bars and no
            // rounding.
            if (w[0] > 0.0f && w[1] > 0.0f && w[2] > 0.0f && w[3] > 0.0f)
            {
                g.drawRoundedRectangle (r, dpi.scaleLength (cornerRadius.value_or (2.0f)), w[1]);
                return;
            }

            auto height = r.getHeight();

            if (w[0] > 0.0f)
                g.fillRect (r.getX(), r.getY(), r.getWidth(), w[0]);

            if (w[1] > 0.0f)
                g.fillRect (r.getX(), r.getY(), w[1], height);

            if (w[2] > 0.0f)
            {
                // The bar cannot be thicker than the rectangle. Its thickness is then taken off
                // the height, so the right bar ends above it and does not cover the corner a
                // second time.
                const auto b = juce::jmin (height, w[2]);
                g.fillRect (r.getX(), r.getY() + height - b, r.getWidth(), b);
                height -= b;
            }

            if (w[3] > 0.0f)
            {
                const auto rw = juce::jmin (r.getWidth(), w[3]);
                g.fillRect (r.getX() + r.getWidth() - rw, r.getY(), rw, height);
            }

            return;
        }

        case 1:
        {
            juce::Path path;
            // The outline has the same round ends as the filled shape 1, with the left width all
            // round.
            path.addRoundedRectangle (r, r.getHeight() / 2.0f);
            g.strokePath (path, juce::PathStrokeType (w[1], juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            return;
        }

        default:
            return;
    }
}

// Divides an area between a caption and the text behind it, and returns their places in that
// order. It is used for measuring, for drawing and for placing editors, so the three agree on
// where the second text starts.
std::pair<juce::Rectangle<float>, juce::Rectangle<float>>
    LookAndFeel::computeTextRects (const juce::Font& font, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, std::optional<int> justification)
{
    auto r1 = area;
    auto r2 = area;

    // With no caption both results are the full area, so the second text can use all of it.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || primaryText.isEmpty())
        return { r1, r2 };

    const auto flags = justification.value_or (defaultJustification);
    // The two spaces are the gap between the texts. drawStyledText adds the same two when it draws
    // the caption, and the two places have to stay in step.
    const auto w1 = font.getStringWidthFloat (primaryText + "  ");

    if (secondaryText.isNotEmpty())
    {
        // The second text is served first and the caption gets what is left. In an area of 100, a
        // text of 40 takes 41 and a caption of 30 fits; in an area of 60 the caption is cut to 19.
        const auto f = juce::jmin (area.getWidth(), font.getStringWidthFloat (secondaryText) + 1.0f);
        const auto gRoom = juce::jmax (0.0f, area.getWidth() - f);
        const auto h = gRoom > 0.0f ? juce::jmin (gRoom, w1) : 0.0f;
        auto x0 = area.getX();

        // The two are aligned as one block. With 71 of 100 in use it starts at 0 for left, at 29
        // for right and at 14.5 for centred; right is tested before centred.
        if ((flags & 2) != 0)
            x0 = area.getRight() - (f + h);
        else if ((flags & 4) != 0)
            x0 = area.getX() + (area.getWidth() - (f + h)) / 2.0f;

        r1 = { x0, area.getY(), juce::jmax (0.0f, h), area.getHeight() };
        r2 = { x0 + h, area.getY(), f, area.getHeight() };
        return { r1, r2 };
    }

    const auto x2 = area.getX() + juce::jmin (area.getWidth(), w1);

    // With only a caption, the second place is the rest behind it, where a text could be typed. If
    // the caption fills the area, it stays the full area.
    if (area.getRight() - x2 > 0.0f)
        r2 = { x2, area.getY(), area.getRight() - x2, area.getHeight() };

    return { r1, r2 };
}

void LookAndFeel::drawStyledTextRuns (juce::Graphics& g, const juce::Font& font, int textMode, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification, juce::Colour colour)
{
    if (text.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    g.setColour (colour);

    // The modes are 0 for one line without an ellipsis, 1 for one line fitted to the width, 2 for
    // word wrap and 3 for as many fitted lines as the height allows. Other values draw nothing.
    switch (textMode)
    {
        case 0:
            g.setFont (font);
            g.drawText (text, area, justification, false);
            return;

        case 1:
        {
            juce::GlyphArrangement glyphs;
            // One line at most and a minimum horizontal scale of 1 mean that the glyphs are not
            // squeezed; a text that is too long is shortened instead.
            glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification, 1, 1.0f);
            glyphs.draw (g);
            return;
        }

        case 2:
        {
            juce::AttributedString attributed;
            attributed.setJustification (justification);
            attributed.setWordWrap (juce::AttributedString::byWord);
            attributed.append (text, font, colour);

            juce::TextLayout layout;
            // The width limits the lines, while the height is set so large that no line is lost to
            // it. What does not fit is cut off by the clip region that drawStyledText sets.
            layout.createLayout (attributed, area.getWidth(), 10000000.0f);

            juce::Rectangle<float> lines;

            for (int i = 0; i < layout.getNumLines(); ++i)
                lines = i == 0 ? layout.getLine (i).getLineBounds() : lines.getUnion (layout.getLine (i).getLineBounds());

            // Moves the lines so that the leftmost one starts at zero, keeping their positions
            // relative to each other. The size has to be recalculated afterwards, because draw
            // uses it to place the block in the area.
            for (int i = 0; i < layout.getNumLines(); ++i)
                layout.getLine (i).lineOrigin.x -= lines.getX();

            layout.recalculateSize();
            layout.draw (g, area);
            return;
        }

        case 3:
        {
            g.setFont (font);
            // A height of 50 with a font of 15 gives 3 lines. An area lower than one line would
            // give 0, so at least one is asked for.
            const auto lines = juce::jmax (1, static_cast<int> (area.getHeight() / font.getHeight()));
            g.drawFittedText (text, area.getSmallestIntegerContainer(), justification, lines, 1.0f);
            return;
        }

        default:
            return;
    }
}

void LookAndFeel::drawStyledText (juce::Graphics& g, const Utils::IDpi& dpi, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, int fontId, std::optional<int> justification, juce::Colour defaultColour, std::optional<int> textMode, std::optional<bool> truncate, std::optional<juce::Colour> primaryColour, std::optional<int> primaryJustification)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto font = getStyleFontById (dpi, fontId);
    const juce::Justification just (justification.value_or (defaultJustification));
    // The caption may have a justification of its own; without one it shares that of the second
    // text, and the default comes last.
    const juce::Justification firstJust (primaryJustification.value_or (justification.value_or (defaultJustification)));
    // An explicit mode wins over the truncate flag, which matters only for styles that name no
    // mode.
    const auto mode = textMode.has_value() ? *textMode : (truncate.value_or (false) ? 1 : 0);
    const auto firstColour = primaryColour.value_or (defaultColour);
    const auto [r1, r2] = computeTextRects (font, primaryText, secondaryText, area, justification);

    // The clip keeps an overlong line in mode 0 from running out of the area, and the saved state
    // restores the caller's clip on return.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    if (primaryText.isNotEmpty() && secondaryText.isNotEmpty())
    {
        // The caption is drawn with the two spaces that computeTextRects measured, so it fills its
        // place exactly and a right-aligned caption keeps its distance from the second text.
        drawStyledTextRuns (g, font, mode, primaryText + "  ", r1, firstJust, firstColour);
        drawStyledTextRuns (g, font, mode, secondaryText, r2, just, defaultColour);
    }
    else if (primaryText.isNotEmpty())
    {
        drawStyledTextRuns (g, font, mode, primaryText, r1, firstJust, firstColour);
    }
    else if (secondaryText.isNotEmpty())
    {
        drawStyledTextRuns (g, font, mode, secondaryText, r2, just, defaultColour);
    }
}

void LookAndFeel::drawStyledFrame (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, std::optional<Edges> borderWidths, std::optional<int> justification, int fontId, juce::Colour borderColour, juce::Colour backgroundColour, juce::Colour iconColour, Edges insets, bool truncate)
{
    // Stops early when nothing of the frame would be visible.
    if (! g.getClipBounds().toFloat().intersects (area))
        return;

    const auto widths = dpi.scaleOptionalBorder (borderWidths);
    // The background covers only what lies inside the border widths, so it can be painted after
    // the border without hiding it.
    const auto inner = reducedBy (area, widths);

    drawStyledBorder (g, dpi, area, 0, borderWidths.has_value() ? std::optional<Edges> (widths) : std::nullopt, borderColour, std::nullopt);

    if (backgroundColour.getAlpha() != 0)
    {
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (inner, dpi.scaleLength (2.5f));
    }

    // Only the left inset is used, and it is taken as passed in, without scaling, unlike the
    // border widths above.
    const auto leftInset = insets[1];
    const auto hasText = primaryText.isNotEmpty() || secondaryText.isNotEmpty();
    // The icon takes 55 percent of the shorter side: an inner area of 100 by 20 gives 11. With
    // text it stands behind the left inset, without text it is centred.
    const auto e = juce::jmin (inner.getWidth(), inner.getHeight()) * 0.55f;
    juce::Rectangle<float> iconBounds;

    if (icon != nullptr)
    {
        iconBounds = hasText ? juce::Rectangle<float> (inner.getX() + leftInset, inner.getY() + (inner.getHeight() - e) / 2.0f, e, e)
                             : juce::Rectangle<float> (e, e).withCentre (inner.getCentre());
        drawRecolouredIcon (g, *icon, iconColour, iconBounds, juce::RectanglePlacement::stretchToFit);
    }

    juce::Rectangle<float> textArea;

    if (icon != nullptr)
    {
        // The inset is repeated between icon and text. With an inset of 5 and an icon of 11, the
        // text starts 21 from the inner edge.
        const auto x = iconBounds.getX() + e + leftInset;
        textArea = { x, inner.getY(), juce::jmax (0.0f, inner.getRight() - x), inner.getHeight() };
    }
    else
    {
        textArea = { inner.getX() + leftInset, inner.getY(), juce::jmax (0.0f, inner.getWidth() - 2.0f * leftInset), juce::jmax (0.0f, inner.getHeight()) };
    }

    // The icon's colour serves as the text colour too, and with no mode given the truncate flag
    // alone picks how the text is drawn.
    drawStyledText (g, dpi, primaryText, secondaryText, textArea, fontId, justification, iconColour, std::nullopt, truncate,
                    std::nullopt, std::nullopt);
}

void LookAndFeel::drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, const ControlStyle& style, int primaryTextColourId, int iconColourId, std::optional<int> primaryJustification, int textColourId, int stateFlags)
{
    // Colours are resolved without a component, so these painters suit callers that draw parts of
    // a larger surface and have no component for each part.
    const auto borderColour = resolveStyleColour (nullptr, style.borderColourId);
    const auto bodyColour = applyStateTint (resolveStyleColour (nullptr, style.backgroundColourId), juce::Colours::transparentBlack, stateFlags);
    // An override counts only when it differs from the no-colour id; the tint is applied either
    // way, so an overriding colour still reacts to the state.
    const auto textColour = applyStateTint (resolveStyleColour (nullptr, textColourId != noColour ? std::optional<int> (textColourId) : style.textColourId),
                                            bodyColour, stateFlags);

    if (! g.getClipBounds().toFloat().intersects (area))
        return;

    const auto widths = dpi.scaleOptionalBorder (style.borderWidths);
    const auto inner = reducedBy (area, widths);

    drawStyledBorder (g, dpi, area, style.shape, style.borderWidths.has_value() ? std::optional<Edges> (widths) : std::nullopt,
                      borderColour, std::nullopt);
    // The body fills only the inside of the border here, whereas drawStyledComponent fills the
    // whole area and strokes the border on top of it.
    fillStyledShape (g, dpi, inner, style.shape, 0, bodyColour, std::nullopt);

    // A style without insets gets a fixed margin of 2 that is not scaled.
    const auto l = style.insets.has_value() ? dpi.scaleBorder (*style.insets)[1] : 2.0f;
    const auto e = juce::jmin (inner.getWidth(), inner.getHeight()) * 0.55f;
    juce::Rectangle<float> textArea;

    if (icon != nullptr)
    {
        const juce::Rectangle<float> iconBounds (inner.getX() + l, inner.getY() + (inner.getHeight() - e) / 2.0f, e, e);
        const auto iconColour = iconColourId != noColour ? applyStateTint (resolveStyleColour (nullptr, iconColourId), bodyColour, stateFlags)
                                                         : textColour;
        drawRecolouredIcon (g, *icon, iconColour, iconBounds, juce::RectanglePlacement::stretchToFit);
        // The margin is used three times: before the icon, behind it and at the right end. For an
        // inner area of 100 by 20 and a margin of 5, the icon is at 5 to 16 and the text runs from
        // 21 to 95.
        textArea = { iconBounds.getRight() + l, inner.getY(), juce::jmax (0.0f, inner.getRight() - iconBounds.getRight() - 2.0f * l), inner.getHeight() };
    }
    else
    {
        textArea = { inner.getX() + l, inner.getY(), juce::jmax (0.0f, inner.getWidth() - 2.0f * l), inner.getHeight() };
    }

    std::optional<juce::Colour> primaryColour;

    // Left empty when there is no override, so the caption takes the same colour as the second
    // text.
    if (primaryTextColourId != noColour)
        primaryColour = applyStateTint (resolveStyleColour (nullptr, primaryTextColourId), bodyColour, stateFlags);

    drawStyledText (g, dpi, primaryText, secondaryText, textArea, style.fontId.value_or (defaultFontId), style.justification, textColour,
                    style.textMode, style.truncate, primaryColour, primaryJustification);
}

void LookAndFeel::drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& primaryText, const juce::String& secondaryText, juce::Rectangle<float> area, const ControlStyle& style, int stateFlags)
{
    // The no-colour ids switch off all three colour overrides, and the empty justification gives
    // the caption the style's own.
    drawStyledControl (g, dpi, icon, primaryText, secondaryText, area, style, noColour, noColour, std::nullopt, noColour, stateFlags);
}

void LookAndFeel::drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text, juce::Rectangle<float> area, const ControlStyle& style, int stateFlags)
{
    // A single text is passed as the second one, so the caption stays empty and the text gets the
    // full area.
    drawStyledControl (g, dpi, icon, juce::String(), text, area, style, stateFlags);
}

void LookAndFeel::drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text, juce::Rectangle<float> area, const ControlStyle& style)
{
    drawStyledControl (g, dpi, icon, text, area, style, 1);
}

void LookAndFeel::drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Drawable* icon, const juce::String& text, juce::Rectangle<float> area, int kind)
{
    // State 1 picks the style here, and the overload called passes the same 1 on for tinting, so
    // both go by one state.
    drawStyledControl (g, dpi, icon, text, area, getStyle (kind, 1));
}

// Check boxes and radio buttons share this painter and differ only in the mark. The mark is handed
// on as the icon, so the usual layout places it beside the text and leaves it centred if there is
// none.
void LookAndFeel::drawStyledMarkControl (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags, bool radio)
{
    const auto& style = getStyle (kind, stateFlags);
    const auto bodyColour = applyStateTint (resolveStyleColour (nullptr, style.backgroundColourId), juce::Colours::transparentBlack, stateFlags);
    const auto borderColour = resolveStyleColour (nullptr, style.borderColourId);
    const auto markColour = applyStateTint (resolveStyleColour (nullptr, style.textColourId), bodyColour, stateFlags);

    fillStyledShape (g, dpi, area, style.shape, style.cornerMask.value_or (0), bodyColour, std::nullopt);
    drawStyledBorder (g, dpi, area, style.shape,
                      style.borderWidths.has_value() ? std::optional<Edges> (dpi.scaleOptionalBorder (style.borderWidths)) : std::nullopt,
                      borderColour, std::nullopt);

    // For a check box bit 4 is tested before bit 2, so a state with both shows the mixed mark. A
    // radio button looks at bit 2 alone: state 6 is mixed for the one and selected for the other.
    const auto mark = radio ? ((stateFlags & 2) != 0 ? StyledMarks::radioSelected() : StyledMarks::radioEmpty())
                            : ((stateFlags & 4) != 0   ? StyledMarks::checkBoxMixed()
                               : (stateFlags & 2) != 0 ? StyledMarks::checkBoxTicked()
                                                       : StyledMarks::checkBoxEmpty());
    const auto drawable = colouredMark (mark, markColour);

    drawStyledDecorations (g, dpi, nullptr, ControlType::markHost, area, juce::Colours::transparentBlack, drawable.get(), primaryText, secondaryText,
                           style, stateFlags);
}

void LookAndFeel::drawStyledCheckBox (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags)
{
    drawStyledMarkControl (g, dpi, area, primaryText, secondaryText, kind, stateFlags, false);
}

void LookAndFeel::drawStyledCheckBox (juce::Graphics& g, juce::Button& button, juce::Rectangle<int> area)
{
    // A button without a kind is drawn with the check-box style instead of being skipped. Its text
    // goes in as the second text, with no caption.
    drawStyledCheckBox (g, Utils::IDpi::GetDefault(), area.toFloat(), {}, button.getButtonText(),
                        button.styleKind.value_or (StyleKind::checkBox), getButtonState (button));
}

void LookAndFeel::drawStyledRadioButton (juce::Graphics& g, const Utils::IDpi& dpi, juce::Rectangle<float> area, const juce::String& primaryText, const juce::String& secondaryText, std::optional<int> kind, int stateFlags)
{
    drawStyledMarkControl (g, dpi, area, primaryText, secondaryText, kind, stateFlags, true);
}

void LookAndFeel::drawStyledRadioButton (juce::Graphics& g, juce::Button& button, juce::Rectangle<int> area)
{
    drawStyledRadioButton (g, Utils::IDpi::GetDefault(), area.toFloat(), {}, button.getButtonText(),
                           button.styleKind.value_or (StyleKind::radioButton), getButtonState (button));
}

void LookAndFeel::drawStyledKnob (juce::Graphics& g, const Utils::IDpi& dpi, std::optional<int> kind, int stateFlags, juce::Rectangle<float> area, float proportion, bool bipolar, std::optional<float> startAngleDegrees, std::optional<float> endAngleDegrees, int direction)
{
    constexpr float radiansPerDegree = 0.017453292f;
    // Angles count clockwise from twelve o'clock. The defaults are 210 and 510 degrees in radians,
    // a sweep of 300 degrees that leaves a gap at the bottom. They apply unless both angles are
    // given.
    auto start = 3.6651914f;
    auto end = 8.901179f;

    if (startAngleDegrees.has_value() && endAngleDegrees.has_value())
    {
        auto a = *startAngleDegrees;
        auto b = *endAngleDegrees;

        // Equal angles would give no sweep at all, so they stand for a full turn that starts at
        // the top.
        if (a == b)
        {
            a = 0.0f;
            b = 360.0f;
        }

        // Adds or removes a turn so that the sweep follows the direction. From 210 to 150 with
        // direction 0 the difference of -60 becomes 300, ending at 510; from 150 to 210 with
        // another direction, 60 becomes -300.
        const auto k = (direction == 0 && a > b) ? 360.0f : (direction != 0 && b > a) ? -360.0f
                                                                                      : 0.0f;
        start = a * radiansPerDegree;
        end = start + (b - a + k) * radiansPerDegree;
    }

    // The proportion is used as it comes, so callers keep it between 0 and 1. With the default
    // angles 0.5 gives 360 degrees, straight up.
    const auto valueAngle = start + (end - start) * proportion;
    // A bipolar knob fills from the middle of its sweep: at 0.25 with the default angles the arc
    // lies between 360 and 285 degrees, left of the top.
    const auto arcFrom = bipolar ? (start + end) / 2.0f : start;

    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float> (m, m).withCentre (area.getCentre());
    const auto centre = square.getCentre();
    const auto& style = getStyle (kind, stateFlags);
    const auto body = resolveStyleColour (nullptr, style.backgroundColourId);
    // Without an accent the colour is transparent, so the value arc is still drawn but cannot be
    // seen.
    const auto accent = style.accentColourId.has_value() ? resolveStyleColour (nullptr, style.accentColourId) : juce::Colours::transparentBlack;
    const juce::Colour ring (0xcc121212);

    // The flat knob is complete within this branch: a ring, the value arc over it and a pointer.
    // It draws the arc in every state, whereas the bevelled one below leaves it out when disabled.
    if (! style.bevel.value_or (false))
    {
        g.setColour (ring);
        g.drawEllipse (square.reduced (dpi.scaleLength (1.0f)), dpi.scaleLength (3.0f));

        const auto arcRadius = m / 2.0f - dpi.scaleLength (1.0f);
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, arcFrom, valueAngle, true);
        g.setColour (accent);
        g.strokePath (arc, juce::PathStrokeType (dpi.scaleLength (2.0f)));

        const auto radius = m / 2.0f;
        const auto barWidth = dpi.scaleLength (2.0f);
        juce::Path pointer;
        // The pointer is built around the origin, pointing up. With a radius of 20 it runs from 20
        // to 2 above the centre, so a tenth of the radius stays free in the middle.
        pointer.addRectangle (-barWidth / 2.0f, -radius, barWidth, radius - radius / 10.0f);
        // The rotation has to come before the move, as it turns about the origin; the other way
        // round the pointer would swing about the corner of the surface. It is filled in the
        // accent colour still set from the arc.
        pointer.applyTransform (juce::AffineTransform::rotation (valueAngle).translated (centre));
        g.fillPath (pointer);
        return;
    }

    juce::Path circle;
    circle.addEllipse (square);
    // The backing is darkest at the top and has faded to its lighter value at 80 percent of the
    // height, so the body painted next seems to sit in a hollow.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xcc121212), 0.0f, square.getY(),
                                             juce::Colour (0x33121212), 0.0f, square.getY() + square.getHeight() * 0.8f, false));
    g.fillPath (circle);

    const auto inner = square.reduced (dpi.scaleLength (3.5f));
    juce::Path innerCircle;
    innerCircle.addEllipse (inner);
    // The shadow is painted before the body, which then covers the part of it that lies under the
    // knob.
    juce::DropShadow (juce::Colour (0x66121212), juce::roundToInt (dpi.scaleLength (4.0f)),
                      { 0, juce::roundToInt (dpi.scaleLength (6.0f)) })
        .drawForPath (g, innerCircle);
    g.setColour (body);
    g.fillPath (innerCircle);
    g.setColour (ring);
    g.drawEllipse (inner, 1.0f);
    // A faint sheen over the body, white at the top and black at the bottom, both about 10 percent
    // opaque so that the style's colour still shows.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x1a)), 0.0f, inner.getY(),
                                             juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x1a)), 0.0f, inner.getBottom(), false));
    g.fillPath (innerCircle);

    const auto innerRadius = inner.getWidth() / 2.0f;
    juce::Path highlight;
    // From -90 to 90 degrees, which is the upper half, one pixel inside the edge of the body.
    highlight.addCentredArc (centre.x, centre.y, innerRadius - 1.0f, innerRadius - 1.0f, 0.0f,
                             -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.strokePath (highlight, juce::PathStrokeType (dpi.scaleLength (1.0f)));

    const auto pointerColour = body.contrasting (0.9f);
    // With a knob of 40 at scale 1 the body has a radius of 16.5, so the length is 13.5 and the
    // pointer runs from 5.4 to 12.15 from the centre.
    const auto length = innerRadius - 3.0f;
    // The cosine is negated because y grows downwards, so an angle of zero points up as it does
    // for the arcs.
    const auto direction2 = juce::Point<float> (std::sin (valueAngle), -std::cos (valueAngle));
    g.setColour (pointerColour);
    g.drawLine (juce::Line<float> (centre + direction2 * (0.4f * length), centre + direction2 * (0.9f * length)), dpi.scaleLength (2.0f));

    if ((stateFlags & ControlState::disabled) == 0)
    {
        const auto arcRadius = m / 2.0f - dpi.scaleLength (1.0f);
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, arcFrom, valueAngle, true);
        g.setColour (accent);
        g.strokePath (arc, juce::PathStrokeType (dpi.scaleLength (2.0f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void LookAndFeel::drawStyledKnob (juce::Graphics& g, const Utils::IDpi& dpi, Components::Slider& slider, juce::Rectangle<float> area)
{
    // The slider keeps its angles in radians and the painter takes degrees, so they are converted
    // on the way in. Direction 0 makes the sweep run clockwise.
    const auto rotary = slider.getRotaryParameters();
    const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());

    // The value is limited to 0 to 1 here, since the painter would otherwise turn the pointer past
    // the ends of the sweep.
    drawStyledKnob (g, dpi, slider.styleKind, getControlState (slider), area, juce::jlimit (0.0f, 1.0f, proportion), slider.isBipolar(),
                    juce::radiansToDegrees (rotary.startAngleRadians), juce::radiansToDegrees (rotary.endAngleRadians), 0);
}

void LookAndFeel::drawStyledKnob (juce::Graphics& g, Components::Slider& slider, juce::Rectangle<float> area)
{
    drawStyledKnob (g, Utils::IDpi::GetDefault(), slider, area);
}

void LookAndFeel::drawStyledControl (juce::Graphics& g, const Utils::IDpi& dpi, const Components::IZQControl& control, juce::Rectangle<float> area)
{
    // One reading of the state serves the icon, both texts, the style and the tint, so they cannot
    // disagree. The icon is held in a local until the drawing is done.
    const auto state = control.getControlState();
    const auto icon = control.getIcon (state);

    drawStyledControl (g, dpi, icon.get(), juce::String::fromUTF8 (control.getControlCaption (state).c_str()),
                       juce::String::fromUTF8 (control.getControlText (state).c_str()), area, getStyle (control.getStyleKind(), state), state);
}

void LookAndFeel::drawStyledCheckBox (juce::Graphics& g, const Utils::IDpi& dpi, const Components::IZQControl& control, juce::Rectangle<float> area)
{
    const auto state = control.getControlState();
    // Only the control's text is shown, not its caption, and a control without a kind falls back
    // to the check-box style.
    drawStyledCheckBox (g, dpi, area, {}, juce::String::fromUTF8 (control.getControlText (state).c_str()), control.getStyleKind().value_or (StyleKind::checkBox), state);
}

void LookAndFeel::drawStyledRadioButton (juce::Graphics& g, const Utils::IDpi& dpi, const Components::IZQControl& control, juce::Rectangle<float> area)
{
    const auto state = control.getControlState();
    drawStyledRadioButton (g, dpi, area, {}, juce::String::fromUTF8 (control.getControlText (state).c_str()), control.getStyleKind().value_or (StyleKind::radioButton), state);
}

void LookAndFeel::drawStyledLinearSlider (juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> area, float sliderPos)
{
    const auto& dpi = Utils::IDpi::GetDefault();
    const auto kind = slider.styleKind.value_or (StyleKind::linearSlider);
    auto state = getControlState (slider);

    // While the mouse is down, only the bits in 0x580 are kept and 0x100 is set, before the styles
    // for the parts are looked up.
    if ((state & ControlState::mouseDown) != 0)
        state = (state & 0x580) | 0x100;

    // The low six bits select the part and the rest of the state stays: 0x101 becomes 0x102 for
    // the bar and 0x104 for the marker. One kind can thus style the track, the bar and the marker
    // separately.
    const auto variantState = [state] (int variant) { return (state & ~0x3f) | variant; };
    const auto track = getStyle (kind, variantState (1));
    const auto bar = getStyle (kind, variantState (2));
    const auto marker = getStyle (kind, variantState (4));

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    // The rounding comes from this clip alone, so the track, bar and marker can be filled as plain
    // rectangles and still end in round corners.
    clip.addRoundedRectangle (area, dpi.scaleLength (track.cornerRadius.value_or (2.5f)));
    g.reduceClipRegion (clip);

    g.setColour (resolveStyleColour (&slider, track.backgroundColourId));
    g.fillRect (area);

    const auto horizontal = slider.isHorizontal();
    const auto minWidth = dpi.scaleLength (2.0f);
    // The bar grows from the left, or from the bottom when vertical, up to the slider position. It
    // keeps a width of at least 2 before scaling, so a slider at its minimum still shows a sliver.
    auto barArea = horizontal ? area.withRight (juce::jmax (area.getX() + minWidth, sliderPos))
                              : area.withTop (juce::jmin (area.getBottom() - minWidth, sliderPos));
    g.setColour (resolveStyleColour (&slider, bar.backgroundColourId));
    g.fillRect (barArea);

    if (const auto markerColour = resolveStyleColour (&slider, marker.backgroundColourId); markerColour.getAlpha() != 0)
    {
        g.setColour (markerColour);
        // The marker lies inside the bar at its moving end and is as thick as the smallest bar, so
        // at the minimum it covers the bar completely.
        g.fillRect (horizontal ? juce::Rectangle<float> (barArea.getRight() - minWidth, area.getY(), minWidth, area.getHeight())
                               : juce::Rectangle<float> (area.getX(), barArea.getY(), area.getWidth(), minWidth));
    }

    const auto textArea = area.reduced (dpi.scaleLength (5.0f));
    const juce::Justification just (track.justification.value_or (defaultJustification));
    const auto font = getStyleFontById (dpi, track.fontId.value_or (defaultFontId));
    const auto valueText = slider.getTextFromValue (slider.getValue());

    const auto drawTexts = [&] (juce::Colour colour) {
        drawStyledTextRuns (g, font, 0, slider.getName(), textArea, just, colour);
        // Flipping the two lowest bits swaps left and right, so name and value share the area from
        // opposite ends: a name with 33, left and centred vertically, puts the value at 34, on the
        // right.
        drawStyledTextRuns (g, font, 0, valueText, textArea, juce::Justification (just.getFlags() ^ 3), colour);
    };

    // The texts are drawn twice: first everywhere in the track's text colour, then only over the
    // bar in the bar's. A letter at the bar's end thus changes colour in the middle. The full pass
    // has to come first, because the clip can only shrink until the saved state is restored.
    drawTexts (resolveStyleColour (&slider, track.textColourId));
    g.reduceClipRegion (barArea.getSmallestIntegerContainer());
    drawTexts (resolveStyleColour (&slider, bar.textColourId));
}
} // namespace zq::View::Presentation
