#pragma once

namespace zq::View::Presentation
{
/**
    The control types handed to the styled painters. A type chooses the trailing indicator a
    style without one gets, and whether the focus outline follows the control's content; the
    in-house controls pass their own.
*/
namespace ControlType
{
inline constexpr int plain = 0; /**< no indicator, the outline around the whole control */
inline constexpr int label = 1;
inline constexpr int button = 2;
inline constexpr int chevronControl = 3; /**< a chevron by default, as on a combo box */
inline constexpr int cornerMarkControl = 5; /**< a corner triangle by default */
inline constexpr int outlinedControl = 8; /**< a check or radio control whose focus outline hugs its mark and text */
inline constexpr int markHost = 9; /**< the host of a check or radio mark; its focus outline hugs it too */
inline constexpr int comboBox = 11;
inline constexpr int textBox = 12;
} // namespace ControlType
} // namespace zq::View::Presentation
