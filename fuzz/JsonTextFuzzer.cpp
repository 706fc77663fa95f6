// Every JSON text from outside (service answers, installed-version files, the queue file once
// deciphered, the sound-bank inventory) goes through JsonText::parse.
#include "FuzzInput.h"

#include <zq/utils/JsonText.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = dorvane::fuzz::textOf (data, size);
    const auto parsed = zq::Utils::JsonText::parse (text);

    // Too deep is refused, never parsed.
    if (! zq::Utils::JsonText::isNestedAtMost (text, zq::Utils::JsonText::maximumDepth) && ! parsed.isVoid())
        __builtin_trap();

    // What was read can be written and read again.
    if (! parsed.isVoid())
        (void) zq::Utils::JsonText::parse (juce::JSON::toString (parsed, true));

    return 0;
}
