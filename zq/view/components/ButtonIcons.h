#pragma once

#include <cstddef>

/**
    The embedded icons of the in-house button presets: SVG texts of 1-pixel glyphs in opaque black
    on a transparent ground, so that the look-and-feel's recolouring applies to them. Each text
    lives for the whole process, as the image cache requires of the data it is keyed by.
*/
namespace zq::View::Components::ButtonIcons
{
/** An embedded SVG text and its length in bytes. */
struct Icon
{
    const char* data;
    size_t size;
};

/** Two bars crossing at the centre. */
[[nodiscard]] Icon plus();

/** A page outline with a folded top-right corner. */
[[nodiscard]] Icon document();

/** A folder outline with a tab at the top left. */
[[nodiscard]] Icon folder();

/** A trash can: lid with a handle, body with two slots. */
[[nodiscard]] Icon trash();

/** A diagonal cross. */
[[nodiscard]] Icon cross();

/** Chevrons pointing right, down, left and up. */
[[nodiscard]] Icon chevronRight();
[[nodiscard]] Icon chevronDown();
[[nodiscard]] Icon chevronLeft();
[[nodiscard]] Icon chevronUp();

/** A vertical bar with arrowheads beside it, pointing outward or inward. */
[[nodiscard]] Icon expandHorizontally();
[[nodiscard]] Icon collapseHorizontally();

/** A horizontal bar with arrowheads above and below, pointing outward or inward. */
[[nodiscard]] Icon expandVertically();
[[nodiscard]] Icon collapseVertically();

/** Three dots in a row. */
[[nodiscard]] Icon threeDots();

/** The window buttons: close (18 by 17), minimise, maximise and restore (17 by 17). */
[[nodiscard]] Icon windowClose();
[[nodiscard]] Icon windowMinimise();
[[nodiscard]] Icon windowMaximise();
[[nodiscard]] Icon windowRestore();
} // namespace zq::View::Components::ButtonIcons
