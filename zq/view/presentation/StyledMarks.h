#pragma once

#include <cstddef>

namespace zq::View::Presentation::StyledMarks
{
/** An embedded 16 by 16 SVG mark; its one black shape is the recoloured part. */
struct Mark
{
    const char* data;
    size_t size;
};

/** The chevron pointing down (the combo-box indicator). */
[[nodiscard]] Mark chevronDown();

/** The arrow pointing down with a stem. */
[[nodiscard]] Mark arrowDown();

/** The check box: empty, ticked, and with a dash (mixed). */
[[nodiscard]] Mark checkBoxEmpty();
[[nodiscard]] Mark checkBoxTicked();
[[nodiscard]] Mark checkBoxMixed();

/** The radio button: empty and selected. */
[[nodiscard]] Mark radioEmpty();
[[nodiscard]] Mark radioSelected();
} // namespace zq::View::Presentation::StyledMarks
