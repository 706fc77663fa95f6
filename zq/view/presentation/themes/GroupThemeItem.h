#pragma once

#include "ThemeItem.h"

namespace zq::View::Presentation::Themes::Palettor
{
/** A named group of theme items; its id comes from a process-wide counter. */
class GroupThemeItem : public ThemeItem
{
public:
    GroupThemeItem (std::string groupName, std::uint64_t groupFlags = 0, std::string groupDescription = {});

    bool reset() override;
    [[nodiscard]] bool isModified() const override;

    /** Adopts a child and returns it. */
    ThemeItem& addChild (std::unique_ptr<ThemeItem> child) { return add (std::move (child)); }

    /** The id the next group will take. */
    [[nodiscard]] static int peekNextGroupId() noexcept;
};
} // namespace zq::View::Presentation::Themes::Palettor
