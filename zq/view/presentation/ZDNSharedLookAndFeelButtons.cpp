// The in-house button's drawing by the shared look-and-feel: its face and its content.

#include "ZDNSharedLookAndFeel.h"

#include <zq/view/components/Button.h>

#include <cmath>

namespace zq::View::Presentation
{
namespace
{
// Presets drawn specially.
constexpr unsigned disclosureType = 11;
constexpr unsigned firstChevronType = 11;
constexpr unsigned lastChevronType = 16;
constexpr unsigned underlinedType = 19;

// Scales alpha, not brightness: an opaque colour of alpha 255 drops to 153 on a disabled button.
constexpr float disabledFactor = 0.6f;
constexpr float pressedDarkening = 0.2f; // each channel times 1 / 1.2
constexpr float imageGap = 4.0f;

// Scales the existing alpha and rounds it, so 128 at 0.6 becomes 77. Only the upper end is
// clamped, so the factor must not be negative.
juce::Colour alphaTimes (juce::Colour colour, float factor)
{
    const auto alpha = juce::jmin (255L, std::lround ((float) colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) alpha);
}

/** A colour id the look-and-feel fills with transparent black counts as unset. */
bool isSet (juce::Colour colour)
{
    return colour.getARGB() != 0;
}

// Added to a base colour id, this picks the on colour, which sits one id above the off colour.
int toggleOffset (const Components::Button& button)
{
    return button.getToggleState() ? 1 : 0;
}

// Both drawing methods rely on this test: the background picks the foreground as its fill, and the
// content leaves room at the left for the mark. A new mark kind has to be added here to get both.
bool drawsMark (int kind)
{
    return kind == 3 || kind == 4;
}

/** The image's opacity: by enablement, or for the chevron toggles by the button's state. */
float imageOpacity (const Components::Button& button)
{
    // Types 11, 12, 15 and 16 follow the mouse state and ignore enablement. Types 13 and 14 take
    // the default branch, although the background treats 11 to 16 alike.
    switch (button.getType())
    {
        case 11:
        case 12:
        case 15:
        case 16:
            switch (button.getState())
            {
                case juce::Button::buttonOver: return 1.0f;
                case juce::Button::buttonDown: return 0.5f;
                case juce::Button::buttonNormal:
                default: return 0.6f;
            }

        default: return button.isEnabled() ? 1.0f : 0.4f;
    }
}

// Fills with the colour the caller has already set on the graphics context, then strokes the frame
// in its own colour. The fill must come first, or it would cover the inner part of the frame.
void fillFace (juce::Graphics& g, const Components::Button& button, juce::Colour frame, float cornerSize)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();

    // A corner is rounded unless the button is connected on one of its two sides.
    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();
    const auto addFaceShape = [&] (juce::Path& path, juce::Rectangle<float> area) {
        // For a button connected only on its left, both left corners become square and both right
        // ones stay round, so neighbours meet without a gap.
        path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, cornerSize,
                                  ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    };

    juce::Path face;
    addFaceShape (face, { 0.0f, 0.0f, width, height });
    g.fillPath (face);

    if (frame.getAlpha() == 0)
        return;

    juce::Path outline;
    // Inset by half a pixel, the one-pixel stroke falls wholly inside the button. The clamp keeps
    // the size from going negative on a button less than a pixel wide or high.
    addFaceShape (outline, { 0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f) });
    g.setColour (frame);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

// Paints the track, its border and then the knob, in that order, so that the knob and its shadow
// lie on top.
void drawSwitch (juce::Graphics& g, const Components::Button& button, juce::Colour track, bool enabled)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    const auto corner = height / 2.0f;

    g.setColour (track);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, corner);
    // withAlpha replaces the track's alpha instead of scaling it, so the border has the same
    // strength when the switch is off or disabled.
    g.setColour (track.withAlpha ((juce::uint8) 0x33));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f), corner, 1.0f);

    const auto knobSize = height - 3.0f;
    // The knob keeps 1.5 pixels clear on either end. In a 40 by 20 switch it is 17 wide and sits
    // at 1.5 when off and at 40 - 17 - 1.5 = 21.5 when on.
    const auto knobX = button.getToggleState() ? width - knobSize - 1.5f : 1.5f;
    juce::Path knob;
    knob.addEllipse (knobX, 1.5f, knobSize, knobSize);

    // Drawn before the knob, which then covers the middle and leaves just a soft rim.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x80), 2, {}).drawForPath (g, knob);
    g.setColour (enabled ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.fillPath (knob);
}
} // namespace

//==============================================================================
void ZDNSharedLookAndFeel::drawZQButtonBackground (juce::Graphics& g, Components::Button& button, bool isHighlighted, bool isDown)
{
    // A styled button is drawn whole by its content call.
    if (button.styleKind.has_value())
        return;

    // From here the fill colour is built in steps whose order matters: base colour, disabled fade,
    // switch override, hover, press, and last the chevron override. Each step works on the result
    // of the one before it or replaces it.
    const auto on = toggleOffset (button);
    const auto type = button.getType();
    const auto kind = button.kind;
    const auto face = button.findColour (Components::Button::faceColourId + on);
    const auto frame = button.findColour (Components::Button::frameColourId + on);
    const auto enabled = button.isEnabled();
    const auto factor = enabled ? 1.0f : disabledFactor;
    const auto hover = isHighlighted && type != disclosureType;
    const auto isSwitch = type == Components::Button::switchType;
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();

    // The mark kinds fill with the foreground; others with the face when it shows at all.
    const auto markKind = drawsMark (kind) || kind == 6;
    auto colour = markKind ? button.findColour (Components::Button::foregroundColourId + on) : face;
    // Despite the name, any alpha above zero counts. The hover step uses this to choose between
    // fading the fill and tinting from the foreground.
    const auto faceIsOpaque = markKind || face.getAlpha() != 0;

    if (! enabled && colour.getAlpha() != 0)
        colour = alphaTimes (colour, factor);

    if (isSwitch)
    {
        // Replaces whatever was computed above, including the disabled fade. An on switch gets
        // alpha 255, or 153 when disabled; an off switch gets 0xb2 either way.
        colour = button.findColour (on != 0 ? Components::Button::onFaceColourId : Components::Button::foregroundColourId);
        colour = colour.withAlpha ((juce::uint8) (on != 0 ? (int) std::lround (factor * 255.0f) : 0xb2));
    }

    // A visible fill fades to 0.7 of its alpha, for example from 200 to 140. An invisible face has
    // nothing to fade, so the foreground shows at 0.15 of its alpha, 38 out of 255.
    if (enabled && hover)
        colour = faceIsOpaque ? alphaTimes (colour, 0.7f) : alphaTimes (button.findColour (Components::Button::foregroundColourId), 0.15f);

    // Follows the hover step, so a pressed button under the mouse is both faded and darkened.
    if (enabled && isDown)
        colour = colour.darker (pressedDarkening);

    // Has to stay after the hover and press steps, which would otherwise give these types a
    // visible fill again. A frame colour can still be stroked by fillFace.
    if (type >= firstChevronType && type <= lastChevronType)
        colour = juce::Colours::transparentBlack;

    g.setColour (colour);
    const auto cornerSize = isSwitch ? height / 2.0f : button.cornerRadius;

    switch (kind)
    {
        case Components::Button::menuButtonKind:
        {
            g.fillRoundedRectangle (0.0f, 0.0f, width, height, cornerSize);

            if (hover)
            {
                const auto square = button.getCornerIndicatorBounds();
                juce::Path triangle;
                // These three corners cover the lower right half of the square, so the triangle
                // points into the button's corner.
                triangle.addTriangle (square.getBottomLeft(), square.getTopRight(), square.getBottomRight());
                g.setColour (enabled ? juce::Colours::white : juce::Colour (0xff808080));
                g.fillPath (triangle);
            }

            break;
        }

        case 3:
            // On is a filled box and off is only its outline, both in the same colour.
            if (on != 0)
                g.fillRoundedRectangle (0.0f, 0.0f, width, height, 2.0f);
            else
                g.drawRoundedRectangle (0.0f, 0.0f, width, height, 2.0f, 1.0f);

            break;

        case 4:
        {
            // A circle at the left, vertically centred.
            const auto side = juce::jmin (width, 16.0f);
            // Centres a 16-pixel circle: in a button 30 high it runs from 7 to 23.
            const auto top = height / 2.0f - 8.0f;

            // The on state is a thick ring, not a disc: a diameter of 11 with a stroke of 5
            // reaches from 0 to 16 and leaves a hole 6 wide. The off state has the same outer size
            // with a stroke of 1.
            if (on != 0)
                g.drawEllipse (2.5f, top + 2.5f, juce::jmax (0.0f, side - 5.0f), 11.0f, 5.0f);
            else
                g.drawEllipse (0.5f, top + 0.5f, juce::jmax (0.0f, side - 1.0f), 15.0f, 1.0f);

            break;
        }

        case 6:
            // A tinted strip under the mouse, and a one-pixel bar at the left when on.
            if (hover)
            {
                // On an enabled button the colour has already taken the 0.7 hover factor, so the
                // strip ends up at about 0.07 of the foreground's alpha when on and 0.35 when off.
                g.setColour (alphaTimes (colour, on != 0 ? 0.1f : 0.5f));
                g.fillRect (juce::Rectangle<float> (1.0f, 3.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 6.0f)));
            }

            if (on != 0)
            {
                // Sets full alpha so that the bar doesn't fade with hover or disabling.
                g.setColour (colour.withAlpha ((juce::uint8) 0xff));
                g.fillRect (juce::Rectangle<int> (0, 3, juce::jmin (button.getWidth(), 1), juce::jmax (0, button.getHeight() - 6)));
            }

            break;

        default:
            // A switch is skipped here because drawSwitch paints its track and knob after this
            // statement.
            if (! isSwitch)
                fillFace (g, button, frame, cornerSize);

            break;
    }

    if (isSwitch)
        drawSwitch (g, button, colour, enabled);
}

// Chooses the colours, picks one of four layouts (text alone, image alone, stacked, side by side),
// then draws the image, the text and an optional underline. The button must be passed with the
// same state the background saw, or the mark and the space kept for it won't match.
void ZDNSharedLookAndFeel::drawZQButtonContent (juce::Graphics& g, Components::Button& button, juce::Drawable* image, const juce::String& text)
{
    if (button.styleKind.has_value())
    {
        drawStyledButton (g, button);
        return;
    }

    const auto on = toggleOffset (button);
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    // An explicit padding wins; otherwise the margin is a share of the shorter side, so a 40 by 24
    // button with a ratio of 0.25 gets 6.
    const auto margin = button.getPadding().value_or (juce::jmin (width, height) * button.paddingRatio);
    // Image above text needs a button strictly taller than wide; a square one is laid out side by
    // side.
    const auto vertical = height > width && button.horizontalContent == 0;
    const auto factor = button.isEnabled() ? 1.0f : disabledFactor;

    // A foreground equal to the face would vanish: black or white, whichever contrasts.
    auto foreground = button.findColour (Components::Button::foregroundColourId + on);
    const auto face = button.findColour (Components::Button::faceColourId + on);

    // A fully transparent face is left out since the foreground can't vanish against it. The
    // comparison is exact, alpha included, so nearly equal colours are not replaced.
    if (! face.isTransparent() && face == foreground)
        foreground = face.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;

    // Kinds 3 and 4 keep their left part for the mark the background draws.
    const auto contentX = drawsMark (button.kind) ? juce::jmin (width, 20.0f) : 0.0f;
    const juce::Rectangle<float> content (contentX, 0.0f, width - contentX, height);

    const auto ownTextColour = button.findColour (Components::Button::textColourId + on);
    // The fallback is the foreground after the contrast correction, so text without a colour of
    // its own benefits from it too.
    const auto textColour = isSet (ownTextColour) ? ownTextColour : foreground;
    const juce::Font font (12.0f);

    const auto layOutText = [&] (int justification) {
        juce::AttributedString attributed;
        attributed.setText (text);
        attributed.setFont (font);
        attributed.setJustification (justification);
        attributed.setColour (alphaTimes (textColour, factor));

        juce::TextLayout layout;
        // Wraps at the content width, which makes the layout's height that of the wrapped text;
        // the stacked arrangement depends on it.
        layout.createLayout (attributed, content.getWidth());
        return layout;
    };

    const auto hasText = text.isNotEmpty();
    const auto hasImage = image != nullptr && button.showImage;
    auto layout = layOutText (button.textJustification);
    auto drawText = hasText;
    juce::Rectangle<float> textArea, imageArea;

    const auto placeImageAlone = [&] {
        const auto inset = content.reduced (margin);

        if (! button.fixedIconSize)
            return inset;

        // A fixed icon shrinks to fit but never grows: size 24 in an inset of 16 by 20 gives a
        // side of 16.
        const auto side = juce::jmin (button.iconSize, inset.getWidth(), inset.getHeight());
        return juce::Rectangle<float> (side, side).withCentre (content.getCentre());
    };

    if (hasText && ! hasImage)
    {
        // Only exactly centred text may use the full width. Other alignments keep 8 pixels on both
        // sides, so a content width of 100 leaves 84.
        const auto inset = button.textJustification == juce::Justification::centred ? 0.0f : 8.0f;
        textArea = { content.getX() + inset, 0.0f, juce::jmax (0.0f, content.getWidth() - 2.0f * inset), height };
    }
    else if (hasImage && ! hasText)
    {
        imageArea = placeImageAlone();
    }
    else if (hasImage && vertical)
    {
        // Text is served first and takes the bottom; the image gets the rest. With height 60, text
        // 14 and margin 4, the image is 60 - 14 - 8 = 38 high.
        const auto textHeight = juce::jmin (height, layout.getHeight());
        textArea = { content.getX(), height - textHeight, content.getWidth(), textHeight };
        imageArea = { content.getX() + margin, margin, juce::jmax (0.0f, content.getWidth() - 2.0f * margin),
                      juce::jmax (0.0f, height - textHeight - 2.0f * margin) };
    }
    else if (hasImage)
    {
        // Image and text side by side, centred as one group; too wide a group keeps only the image.
        const auto edge = button.fixedIconSize ? button.iconSize : height;
        const auto textWidth = font.getStringWidthFloat (text);
        const auto groupWidth = edge + imageGap + textWidth;

        // With an edge of 24 and text 50 wide the group is 24 + 4 + 50 = 78. A button 90 wide
        // allows 81 and shows both; one 86 wide allows 77.4 and drops the text.
        if (groupWidth > 0.9f * width)
        {
            drawText = false;
            imageArea = placeImageAlone();
        }
        else
        {
            const auto groupX = (width - groupWidth) / 2.0f;
            const auto imageFirst = button.imagePlacement == 2;
            // For that group in a button 90 wide, groupX is 6: image first puts the image at 6 and
            // the text at 34, otherwise the text is at 6 and the image at 60.
            const auto boxX = imageFirst ? groupX : groupX + groupWidth - edge;
            textArea = { imageFirst ? groupX + edge + imageGap : groupX, 0.0f, textWidth, height };
            // Laid out again because the alignment now depends on the image's side and not on the
            // button's setting.
            layout = layOutText (imageFirst ? juce::Justification::centred : juce::Justification::centredRight);

            // A fixed icon is centred at its full size without the margin; otherwise the margin is
            // taken off a column as high as the button.
            imageArea = button.fixedIconSize ? juce::Rectangle<float> (boxX, (height - edge) / 2.0f, edge, edge)
                                             : juce::Rectangle<float> (boxX, 0.0f, edge, height).reduced (margin);
        }
    }

    // The colour an underline takes: the image's when one is drawn, else the text's.
    auto lastColour = hasText ? textColour : foreground;

    if (hasImage)
    {
        const auto ownImageColour = button.findColour (Components::Button::imageColourId + on);
        // Without an image colour of its own, the image follows the text's own colour, but only
        // when there is text to match.
        const auto imageColour = isSet (ownImageColour)               ? ownImageColour
                                 : (hasText && isSet (ownTextColour)) ? ownTextColour
                                                                      : foreground;

        // Limits the rounded clip to this block, so the text drawn afterwards isn't cut by it.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (content, button.cornerRadius);
        g.reduceClipRegion (clip);

        // The button's own copy keeps the colour.
        image->recolourTo (imageColour);
        // Enablement shows through opacity here and not through the colour: a disabled image is
        // drawn at 0.4 by default, while text uses 0.6.
        image->drawWithin (g, imageArea, juce::RectanglePlacement::centred, imageOpacity (button));
        lastColour = imageColour;
    }

    // Leaves for empty text and for text dropped for lack of room, which also skips the underline.
    if (! drawText)
        return;

    layout.draw (g, textArea);

    if (button.getType() == underlinedType && on != 0)
    {
        // The line lies along the bottom of the text area, for instance from 23 to 24 in an area
        // 24 high, and gets thinner only if the area is less than a pixel high.
        const auto lineHeight = juce::jmin (textArea.getHeight(), 1.0f);
        const auto lineWidth = layout.getWidth();
        g.setColour (lastColour.withAlpha ((juce::uint8) std::lround (factor * 255.0f)));
        g.fillRect (juce::Rectangle<float> (textArea.getCentreX() - lineWidth / 2.0f, textArea.getBottom() - lineHeight, lineWidth, lineHeight));
    }
}
} // namespace zq::View::Presentation
