#pragma once

namespace zq::View::Presentation::Themes
{
/** What the colour scheme tells its listeners. */
enum class ThemeNotificationHint : int
{
    /** A palette colour, an element override or the settings changed. */
    schemeChanged = 2
};
} // namespace zq::View::Presentation::Themes
