#pragma once

namespace zq::View::Presentation
{
/**
    The style kinds that the code itself names; the rest are only keys of the style table. A
    component with no kind, or with a kind of `unstyled` or lower, is not drawn by the styled
    painters.
*/
namespace StyleKind
{
inline constexpr int unstyled = 1;
inline constexpr int comboBoxTextBox = 1000; /**< the label inside a styled combo box */
inline constexpr int checkBox = 1003; /**< a check box that carries no kind of its own */
inline constexpr int radioButton = 1004; /**< a radio button that carries no kind of its own */
inline constexpr int linearSlider = 1005; /**< a linear slider that carries no kind of its own */
inline constexpr int labelEditor = 1043; /**< the editor of an in-house label */
} // namespace StyleKind
} // namespace zq::View::Presentation
