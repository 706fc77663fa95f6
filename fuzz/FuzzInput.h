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
/**
    The input as text only when it is valid UTF-8, else the empty text: for input that reaches
    its parser only as valid UTF-8 (addresses taken from parsed JSON, request heads checked when
    they arrive). The framework's strings trust their UTF-8.
*/
inline juce::String validTextOf (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
        return {};

    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}
} // namespace dorvane::fuzz
