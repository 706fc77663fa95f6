#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace dorvane::fuzz
{
/** The input's bytes as text the way the program reads outside text: UTF-8, cut at a NUL. */
inline juce::String textOf (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}
} // namespace dorvane::fuzz
