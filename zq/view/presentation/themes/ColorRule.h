#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace zq::View::Presentation::Themes
{
/**
    A reference to a colour of the scheme: alternative 0 holds a palette id, alternative 1 an
    element id. Make one with paletteRef or elementRef.
*/
using ColorRef = std::variant<int, int>;

/** A reference to a palette colour. */
[[nodiscard]] inline ColorRef paletteRef (int id) { return ColorRef { std::in_place_index<0>, id }; }

/** A reference to an element colour. */
[[nodiscard]] inline ColorRef elementRef (int id) { return ColorRef { std::in_place_index<1>, id }; }

/** True when the reference names a palette colour. */
[[nodiscard]] inline bool isPaletteRef (const ColorRef& ref) noexcept { return ref.index() == 0; }

/** The palette or element id of a reference (std::bad_variant_access when it holds none). */
[[nodiscard]] inline int getRefId (const ColorRef& ref) { return ref.index() == 0 ? std::get<0> (ref) : std::get<1> (ref); }

/** One colour operation of a formula (see applyColorOp for the operations 1 to 13). */
struct ColorOp
{
    int op = 0;
    ColorRef other {};
    bool hasOther = false;
    float amount = 0.0f;
};

/** A base colour passed through operations, in order. */
struct ColorFormula
{
    ColorRef base {};
    std::vector<ColorOp> ops;
};

/**
    The colour rule of one element: a fixed colour, or a formula that is resolved once, after
    which the rule holds the resulting colour and no formula.
*/
struct ColorRule
{
    std::optional<ColorFormula> formula;
    std::uint32_t colour = 0;
};
} // namespace zq::View::Presentation::Themes
