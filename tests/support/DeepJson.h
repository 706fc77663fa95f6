#pragma once

#include <string>

namespace dorvane::test
{
/**
    JSON text of arrays nested the given number of levels deep around an object member: at
    100,000 levels (200 KB) far beyond what a parser that recurses once per level survives.
*/
inline std::string deeplyNestedJson (int levels = 100000)
{
    return R"({"a":)" + std::string (static_cast<size_t> (levels), '[') + std::string (static_cast<size_t> (levels), ']') + "}";
}
} // namespace dorvane::test
