/*
 * Computes a new colour from an input colour, an operation number, an optional second colour and
 * an amount, without any shared state. applyColorOp dispatches: short operations are worked out in
 * place, while the brightness and lightness ones go to the three larger functions with a mode or
 * direction flag. Those functions split the colour into HSB or HSL, move one component and rebuild
 * it with the input's alpha byte.
 */
#include "ColorOperations.h"

#include <algorithm>
#include <cmath>

namespace zq::View::Presentation::Themes
{
namespace
{
/** Nearest integer, ties to even (the default rounding mode). */
juce::uint8 nearestByte (float value)
{
    // Rounding comes before the clamp, so the cast only sees whole numbers from 0 to 255. For
    // example, 127.5 becomes 128 and 126.5 becomes 126.
    return static_cast<juce::uint8> (std::clamp (std::nearbyint (value), 0.0f, 255.0f));
}

juce::Colour withRgb (juce::Colour colour, float r, float g, float b)
{
    // The casts do not clamp, so callers must pass channels already within 0 to 255.
    return juce::Colour::fromRGBA (static_cast<juce::uint8> (r), static_cast<juce::uint8> (g), static_cast<juce::uint8> (b), colour.getAlpha());
}

juce::Colour fromHsl (float hue, float saturation, float lightness, juce::Colour alphaSource)
{
    return juce::Colour::fromHSL (hue, saturation, lightness, 1.0f).withAlpha (alphaSource.getAlpha());
}
} // namespace

juce::Colour applyColorOp (juce::Colour c, int op, std::optional<juce::Colour> other, float x)
{
    switch (op)
    {
        case 1:
        {
            const auto alpha = x <= 0.0f ? juce::uint8 { 0 } : (x >= 1.0f ? juce::uint8 { 255 } : nearestByte (x * 255.0f));
            return c.withAlpha (alpha);
        }

        case 2:
            return c.withAlpha (nearestByte (std::min (255.0f, std::nearbyint (static_cast<float> (c.getAlpha()) * x))));

        case 3: return adjustBrightnessToward (c, other, x, 0);
        case 4: return adjustBrightnessToward (c, other, x, 1);
        case 5: return adjustBrightnessToward (c, other, x, 2);

        case 6:
        {
            // Amounts from 0 up keep f within 0 to 1 and the channels in range. Amount 1 gives f =
            // 0.5, so a channel of 201 becomes 100.5 and is cut to 100.
            const auto f = 1.0f / (x + 1.0f);
            return withRgb (c, std::trunc (c.getRed() * f), std::trunc (c.getGreen() * f), std::trunc (c.getBlue() * f));
        }

        case 7:
        {
            // Scales the distance to 255 instead of the channel: with amount 1, a channel of 100
            // becomes 255 - 155 * 0.5 = 177.5, cut to 177.
            const auto f = 1.0f / (x + 1.0f);
            const auto up = [f] (juce::uint8 channel) { return std::trunc (255.0f - (255.0f - channel) * f); };
            return withRgb (c, up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
        }

        case 8: return c.withBrightness (x);
        case 9: return other.has_value() ? c.interpolatedWith (*other, x) : c;
        case 10: return shiftLightness (c, x, false);
        case 11: return shiftLightness (c, x, true);
        case 12: return contrastByLightness (c, x, false);
        case 13: return contrastByLightness (c, x, true);
        default: return c;
    }
}

juce::Colour adjustBrightnessToward (juce::Colour c, std::optional<juce::Colour> other, float x, int mode)
{
    const auto d = std::clamp (x, 0.0f, 1.0f);
    float h = 0.0f, s = 0.0f, b = 0.0f;
    c.getHSB (h, s, b);

    std::optional<float> reference;

    if (other.has_value())
        reference = other->getBrightness();
    else if (mode == 1 || mode == 2)
        reference = b;

    auto target = b > 0.5f ? 0.0f : 1.0f;

    if (mode == 0)
    {
        if (reference.has_value())
        {
            const auto bo = *reference;
            // Moves away from the other colour's brightness. When the two are nearly equal there
            // is no side to favour, so the end further from the reference is taken.
            target = b > bo ? 1.0f : 0.0f;

            if (std::abs (b - bo) < 0.01f)
                target = bo > 0.5f ? 0.0f : 1.0f;
        }
    }
    else
    {
        // Modes 1 and 2 have a reference by now, the other colour's brightness or the colour's
        // own; mode 0 is the only one that may arrive without.
        const auto bo = *reference;
        target = mode == 1 ? 1.0f : 0.0f;
        const auto alt = target == 1.0f ? 0.0f : 1.0f;
        const auto dT = std::abs ((target - b) * d + b - bo);
        const auto dA = std::abs ((alt - b) * d + b - bo);

        // The wanted end is given up when the opposite one separates better and the move would
        // close the gap or leave it under d / 2. With mode 1, no other colour, b = 0.8 and d =
        // 0.4, dT is 0.08 and dA is 0.32, so brightness drops to 0.48.
        if (dA > dT && (std::abs (b - bo) > dT || d * 0.5f > dT))
            target = alt;
    }

    return juce::Colour (h, s * (1.0f - d * 0.5f), (target - b) * d + b, c.getAlpha());
}

juce::Colour shiftLightness (juce::Colour c, float x, bool lighten)
{
    float h = 0.0f, s = 0.0f, l = 0.0f;
    c.getHSL (h, s, l);

    auto shifted = 0.0f;

    if (lighten)
    {
        shifted = l + x;

        // Past the limit, the step turns round and its size becomes the distance to the limit, not
        // x: l = 0.7 with x = 0.3 gives 1.4 - 0.85 = 0.55. An l already above 0.85 moves up
        // instead, hence the final clamp.
        if (shifted > 0.85f)
            shifted = 2.0f * l - 0.85f;
    }
    else
    {
        shifted = l - x;

        if (shifted < 0.15f)
            shifted = 2.0f * l - 0.15f;
    }

    return fromHsl (h, s, std::clamp (shifted, 0.0f, 1.0f), c);
}

juce::Colour contrastByLightness (juce::Colour c, float x, bool preferLighter)
{
    float h = 0.0f, s = 0.0f, l = 0.0f;
    c.getHSL (h, s, l);

    const auto perceived = [&] (float lightness) { return fromHsl (h, s, lightness, c).getPerceivedBrightness(); };
    const auto p0 = c.getPerceivedBrightness();
    // The candidates lie 35% of the way from l to 0.15 and to 0.85, so hi - lo is 0.245 for any l.
    // That keeps lo below hi, as the clamp further down requires.
    const auto lo = l + (0.15f - l) * 0.35f;
    const auto hi = l + (0.85f - l) * 0.35f;
    const auto dLo = std::abs (p0 - perceived (lo));
    const auto dHi = std::abs (perceived (hi) - p0);
    const auto k = preferLighter ? 0.6f + 0.75f * p0 : 1.35f - 0.75f * p0;
    const auto t = std::pow (x, 0.75f) * std::max (dHi, dLo) * k * (1.0f + (1.15f - 1.0f) * s);

    if (t <= 0.0f)
        return c;

    // The preferred side is used if its candidate can supply the step t; otherwise the search
    // takes the other side, even if that one falls short too.
    const auto darker = preferLighter ? t > dHi : dLo >= t;
    const auto lClamped = std::clamp (l, lo, hi);
    auto a = darker ? lo : lClamped;
    auto b = darker ? lClamped : hi;
    const auto goal = std::clamp (darker ? p0 - t : p0 + t, 0.0f, 1.0f);

    // Bisection, relying on perceived brightness rising with lightness at fixed hue and
    // saturation. Twelve halvings shrink a range of at most 0.245 to about 0.00006; an unreachable
    // goal ends at the nearer end of the range.
    for (int step = 0; step < 12; ++step)
    {
        const auto m = (a + b) * 0.5f;

        if (goal > perceived (m))
            a = m;
        else
            b = m;
    }

    return fromHsl (h, s, (a + b) * 0.5f, c);
}
} // namespace zq::View::Presentation::Themes
