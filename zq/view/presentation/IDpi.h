#pragma once

#include <array>
#include <optional>

namespace zq::View::Utils
{
/**
    Converts sizes for a display's dots per inch; handed to painters and font lookups.
    The default object (96 dots per inch) leaves every value unchanged, and is the only one used.
*/
class IDpi
{
public:
    /** Four floats: a border (top, left, bottom, right) or a rectangle. */
    using Quad = std::array<float, 4>;

    virtual ~IDpi() = default;

    /** The dots per inch. */
    [[nodiscard]] virtual int getDpi() const = 0;

    /** A border converted; an unset border gives zero on every side. */
    [[nodiscard]] virtual Quad scaleOptionalBorder (const std::optional<Quad>& border) const = 0;

    /** A border or rectangle converted. */
    [[nodiscard]] virtual Quad scaleBorder (const Quad& border) const = 0;

    /** A length converted. */
    [[nodiscard]] virtual float scaleLength (float length) const = 0;

    /** A whole number converted. */
    [[nodiscard]] virtual int scaleInt (int value) const = 0;

    /** The process-wide default object, which changes nothing. */
    [[nodiscard]] static const IDpi& GetDefault();
};
} // namespace zq::View::Utils
