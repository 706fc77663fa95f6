#pragma once

namespace zq::View::Presentation::Themes::Palettor
{
/** What a theme item tells its listeners. */
enum class ThemeItemNotificationHint : int
{
    /** The item's colour changed. */
    colourChanged = 0
};
} // namespace zq::View::Presentation::Themes::Palettor
