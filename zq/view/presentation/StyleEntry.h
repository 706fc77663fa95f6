#pragma once

#include "ControlStyle.h"

#include <map>
#include <optional>

namespace zq::View::Presentation
{
/** One style kind of the style table: an optional base kind and a style per state variant. */
struct StyleEntry
{
    std::optional<int> baseKind;
    std::map<int, ControlStyle> states;
};
} // namespace zq::View::Presentation
