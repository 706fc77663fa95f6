#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The entry points libFuzzer calls; each target defines the second, some the first.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace dorvane::fuzz
{
/** The input's bytes as text the way the program reads outside text: UTF-8, cut at a NUL. */
inline juce::String textOf (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}
/**
    The input as text only when it is UTF-8 in its one proper form (no NUL, no overlong or cut
    short sequence), else the empty text: for input that reaches its parser only in that form
    (addresses taken from parsed JSON, request heads checked when they arrive, the program's own
    files). The framework's strings trust their UTF-8.
*/
inline juce::String validTextOf (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (std::memchr (bytes, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
        return {};

    const auto text = juce::String::fromUTF8 (bytes, static_cast<int> (size));

    // Decoded and encoded again, the proper form gives the same bytes.
    const juce::String reencoded (text.toUTF32());

    if (reencoded.getNumBytesAsUTF8() != size || std::memcmp (reencoded.toRawUTF8(), bytes, size) != 0)
        return {};

    return text;
}
} // namespace dorvane::fuzz
