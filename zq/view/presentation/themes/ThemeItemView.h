#pragma once

#include <juce_core/juce_core.h>

namespace zq::View::Presentation::Themes::Palettor
{
class ThemeItem;

/** The view that shows the theme tree and owns the items' context menus. Message thread only. */
class ThemeItemView
{
public:
    virtual ~ThemeItemView() = default;

    /** The item's colour is to be edited. */
    virtual void editItem (ThemeItem& item) = 0;

    /** The item is to be shown in detail. */
    virtual void showItem (ThemeItem& item) = 0;

    /** The items' colours changed: repaint. */
    virtual void refresh() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ThemeItemView)
};
} // namespace zq::View::Presentation::Themes::Palettor
