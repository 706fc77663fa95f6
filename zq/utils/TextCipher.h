#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <optional>

/*
    Text to enciphered bytes and back with the framework's Blowfish: the UTF-8 bytes of the text
    padded to whole 8-byte blocks (1 to 8 bytes that each hold the padding length), each block
    enciphered on its own with its two 32-bit halves read little-endian, whatever the machine's
    byte order, so that files written on one machine read on any other.
*/
namespace zq::Utils
{
/** The text's UTF-8 bytes (no terminator), padded and enciphered. */
[[nodiscard]] juce::MemoryBlock encryptTextToBlock (const juce::BlowFish& cipher, const juce::String& text);

/**
    Deciphers the block in place and reads it as UTF-8. The block must be a whole number of
    8-byte blocks ending in valid padding (1 to 8 bytes that each hold the padding length) around
    valid UTF-8; anything else (a wrong key, a damaged file) is a failure, reported as no value, so
    a damaged block is never taken for text. An empty block gives the empty text.
*/
[[nodiscard]] std::optional<juce::String> tryDecryptBlockToText (const juce::BlowFish& cipher, juce::MemoryBlock& block);

/** tryDecryptBlockToText with a failure given as the empty text. */
[[nodiscard]] juce::String decryptBlockToText (const juce::BlowFish& cipher, juce::MemoryBlock& block);
} // namespace zq::Utils
