#pragma once

#include "StyleEntry.h"

#include <map>

namespace zq::View::Presentation
{
/** The library's default style kinds, copied into each look-and-feel the first time it needs a style. */
[[nodiscard]] const std::map<int, StyleEntry>& getDefaultStyleTable();
} // namespace zq::View::Presentation
