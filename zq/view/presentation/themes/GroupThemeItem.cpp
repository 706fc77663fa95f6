/*
 * Gives groups their ids from one atomic counter and derives a group's reset result and modified
 * state from its children, so both calls recurse through nested groups.
 */
#include "GroupThemeItem.h"

#include <atomic>

namespace zq::View::Presentation::Themes::Palettor
{
namespace
{
std::atomic<int> nextGroupId { 524457 };
} // namespace

GroupThemeItem::GroupThemeItem (std::string groupName, std::uint64_t groupFlags, std::string groupDescription) :
    ThemeItem (group, nextGroupId.fetch_add (1), std::move (groupName), std::move (groupDescription), groupFlags)
{
}

bool GroupThemeItem::reset()
{
    auto changed = false;

    for (const auto& child : getChildren())
        changed = child->reset() || changed;

    return changed;
}

bool GroupThemeItem::isModified() const
{
    for (const auto& child : getChildren())
        if (child->isModified())
            return true;

    return false;
}

int GroupThemeItem::peekNextGroupId() noexcept
{
    return nextGroupId.load();
}
} // namespace zq::View::Presentation::Themes::Palettor
