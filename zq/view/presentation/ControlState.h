#pragma once

namespace zq::View::Presentation
{
/**
    Control-state flags: the low six bits are a variant (1 by default; toggle state plus one for
    buttons), the bits above say normal, mouse over, mouse down or disabled.
*/
namespace ControlState
{
inline constexpr int variantMask = 0x3f;
inline constexpr int normal = 0x80;
inline constexpr int mouseOver = 0x100;
inline constexpr int mouseDown = 0x200;
inline constexpr int disabled = 0x400;
inline constexpr int interactionMask = 0x700;
} // namespace ControlState
} // namespace zq::View::Presentation
