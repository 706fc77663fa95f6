/*
 * Turns text into padded Blowfish blocks and back. Enciphering pads first and then runs
 * applyToBlocks over the buffer; deciphering runs the same loop the other way, then checks the
 * padding and the UTF-8 before it gives out text. Deciphering overwrites the caller's block, so a
 * failure found after that step leaves it changed.
 */
#include "TextCipher.h"

namespace zq::Utils
{
namespace
{
enum class Direction
{
    encipher,
    decipher
};

void writeLittleEndian (juce::uint32 value, juce::uint8* target) noexcept
{
    // Lowest byte first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        target[i] = static_cast<juce::uint8> (value >> (8 * i));
}

void applyToBlocks (const juce::BlowFish& cipher, juce::MemoryBlock& block, Direction direction)
{
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    for (size_t offset = 0; offset + 8 <= block.getSize(); offset += 8)
    {
        auto left = juce::ByteOrder::littleEndianInt (bytes + offset);
        auto right = juce::ByteOrder::littleEndianInt (bytes + offset + 4);

        if (direction == Direction::encipher)
            cipher.encrypt (left, right);
        else
            cipher.decrypt (left, right);

        writeLittleEndian (left, bytes + offset);
        writeLittleEndian (right, bytes + offset + 4);
    }
}
} // namespace

juce::MemoryBlock encryptTextToBlock (const juce::BlowFish& cipher, const juce::String& text)
{
    const auto size = text.getNumBytesAsUTF8();
    // Never 0: 5 bytes of text get three bytes of value 3, and 8 bytes get a whole extra block of
    // eight 8s, so the last byte can always be read as the padding length.
    const auto padding = static_cast<juce::uint8> (8 - size % 8);

    juce::MemoryBlock block (text.toRawUTF8(), size);
    block.setSize (size + padding);
    std::memset (static_cast<char*> (block.getData()) + size, padding, padding);

    applyToBlocks (cipher, block, Direction::encipher);
    return block;
}

std::optional<juce::String> tryDecryptBlockToText (const juce::BlowFish& cipher, juce::MemoryBlock& block)
{
    const auto size = block.getSize();

    if (size == 0)
        return juce::String();

    if (size % 8 != 0)
        return std::nullopt;

    applyToBlocks (cipher, block, Direction::decipher);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto padding = static_cast<size_t> (bytes[size - 1]);

    if (padding < 1 || padding > 8)
        return std::nullopt;

    // The size is at least 8 here and the padding at most 8, so the subtraction cannot wrap.
    for (size_t i = size - padding; i < size; ++i)
        if (bytes[i] != padding)
            return std::nullopt;

    block.setSize (size - padding);

    const auto* text = static_cast<const char*> (block.getData());
    const auto length = static_cast<int> (block.getSize());

    if (length == 0)
        return juce::String();

    if (! juce::CharPointer_UTF8::isValidString (text, length))
        return std::nullopt;

    return juce::String::fromUTF8 (text, length);
}

juce::String decryptBlockToText (const juce::BlowFish& cipher, juce::MemoryBlock& block)
{
    return tryDecryptBlockToText (cipher, block).value_or (juce::String());
}
} // namespace zq::Utils
