/*
 * Checks the text cipher against a second Blowfish implementation, nettle, so that the stored byte
 * format is pinned and not just the round trip. Text is padded to whole 8-byte blocks, and the
 * blocks are enciphered independently with their halves read as little-endian. Damaged or wrongly
 * keyed data must not yield the original text.
 */
#include <zq/utils/TextCipher.h>

#include <gtest/gtest.h>

#include <nettle/blowfish.h>

namespace
{
const std::string key = "3f2a9c1e-7b4d-4e8f-a1c2-9d0e5b6f7a81";

/** Enciphers with nettle, whose blocks are big-endian: each 32-bit half is swapped around it. */
std::string nettleEncipher (std::string bytes)
{
    blowfish_ctx context;
    blowfish_set_key (&context, key.size(), reinterpret_cast<const uint8_t*> (key.data()));

    // Bytes 1 2 3 4 5 6 7 8 go in as 4 3 2 1 8 7 6 5, and the result is swapped back the same way.
    // A tail shorter than 8 bytes would stay in plain form, so the caller has to pad first.
    for (size_t offset = 0; offset + 8 <= bytes.size(); offset += 8)
    {
        auto* block = reinterpret_cast<uint8_t*> (bytes.data() + offset);
        std::reverse (block, block + 4);
        std::reverse (block + 4, block + 8);
        blowfish_encrypt (&context, 8, block, block);
        std::reverse (block, block + 4);
        std::reverse (block + 4, block + 8);
    }

    return bytes;
}

TEST (TextCipher, BlocksArePaddedAndEncipheredLittleEndianBlockByBlock)
{
    const juce::BlowFish cipher (key.data(), static_cast<int> (key.size()));

    for (const std::string text : { "", "1234567", "12345678", "{\"events\": [ \xc3\xa4 ]}" })
    {
        const auto block = zq::Utils::encryptTextToBlock (cipher, juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        // Padding is 1 to 8 bytes, each holding the count: 7 bytes of text get one 01, while 8
        // bytes get a further block of eight 08, and so does the empty text. The count is of UTF-8
        // bytes, so the last text has 18 and gets 6.
        const auto padding = 8 - text.size() % 8;
        const auto expected = nettleEncipher (text + std::string (padding, static_cast<char> (padding)));

        ASSERT_EQ (block.getSize(), expected.size()) << text;
        EXPECT_EQ (std::string (static_cast<const char*> (block.getData()), block.getSize()), expected) << text;

        auto copy = block;
        EXPECT_EQ (zq::Utils::decryptBlockToText (cipher, copy).toStdString(), text);
    }
}

TEST (TextCipher, DataThatIsNotAWholeBlockOrNotUtf8GivesWhatThePartsAllow)
{
    const juce::BlowFish cipher (key.data(), static_cast<int> (key.size()));

    juce::MemoryBlock empty;
    EXPECT_TRUE (zq::Utils::decryptBlockToText (cipher, empty).isEmpty());

    // Not a whole number of blocks: not a queue file's data, so no text.
    juce::MemoryBlock partial ("abcde", 5);
    EXPECT_FALSE (zq::Utils::decryptBlockToText (cipher, partial).contains ("abcde"));

    // Enciphered under another key: not valid text, so nothing.
    const std::string otherKey = "00000000-0000-0000-0000-000000000000";
    const juce::BlowFish other (otherKey.data(), static_cast<int> (otherKey.size()));
    auto block = zq::Utils::encryptTextToBlock (cipher, "{\"events\": []} and more text to decipher");
    const auto wrong = zq::Utils::decryptBlockToText (other, block);
    EXPECT_FALSE (wrong.contains ("events"));
}
} // namespace
