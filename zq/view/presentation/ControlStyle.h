#pragma once

#include <array>
#include <optional>

namespace zq::View::Presentation
{
/** The values of ControlStyle::indicator, the mark at the trailing edge; any other value draws none. */
namespace Indicator
{
inline constexpr int none = 0;
inline constexpr int chevron = 1; /**< a 12-pixel chevron */
inline constexpr int smallChevron = 2; /**< a 7-pixel chevron */
inline constexpr int cornerTriangle = 3; /**< a triangle in the bottom right corner */
inline constexpr int arrow = 4; /**< a 14-pixel arrow */
} // namespace Indicator

/**
    How a control of one style kind looks in one state: eighteen optional fields, each unset or
    holding a value. Merging copies only the fields that are set. Colour fields hold colour ids;
    id 100 (ColorScheme::noColourId) means no colour.
*/
struct ControlStyle
{
    /** Four floats: top, left, bottom, right. */
    using Edges = std::array<float, 4>;

    std::optional<int> borderColourId;
    std::optional<int> backgroundColourId;
    std::optional<int> textColourId;
    std::optional<Edges> borderWidths;
    std::optional<int> fontId;
    std::optional<int> justification;
    std::optional<int> indicator;
    std::optional<Edges> insets;
    std::optional<int> accentColourId;
    std::optional<int> shape;
    std::optional<bool> showIcon;
    std::optional<bool> truncate;
    std::optional<int> textMode;
    std::optional<int> cornerMask;
    std::optional<bool> bevel;
    std::optional<int> spare;
    std::optional<float> cornerRadius;
    std::optional<float> iconSize;

    /** This style with every field that the overlay sets taken from the overlay. */
    [[nodiscard]] ControlStyle mergedWith (const ControlStyle& overlay) const;

    /** All four insets set to one value. */
    ControlStyle& withInsets (float all);

    /** The justification (framework justification flags). */
    ControlStyle& withJustification (int flags);

    /** The small font (font id 2). */
    ControlStyle& withSmallFont();

    /** Border widths, with the border colour id 101. */
    ControlStyle& withBorder (const Edges& widths);

    bool operator== (const ControlStyle&) const = default;
};
} // namespace zq::View::Presentation
