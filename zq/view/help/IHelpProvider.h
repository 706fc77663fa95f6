#pragma once

namespace zq::View::Help
{
/** Something that can name the help topic that belongs to it (windows, views, their contents). */
class IHelpProvider
{
public:
    virtual ~IHelpProvider() = default;

    /** The id of the help topic; 0 when there is none. */
    [[nodiscard]] virtual int getHelpId() = 0;
};
} // namespace zq::View::Help
