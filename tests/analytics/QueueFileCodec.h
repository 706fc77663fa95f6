#pragma once

#include <nettle/blowfish.h>

#include <algorithm>
#include <optional>
#include <string>

/*
    The queue file's format written out independently of the program: the framework's base64
    text ("<n>.<chars>", character i holding the six bits from bit 6i of the data, bits counted
    from the least significant bit of the first byte) of Blowfish blocks whose 32-bit halves
    are little-endian (nettle reads them big-endian, so they are swapped around it).
*/
namespace dorvane::test::QueueFileCodec
{
inline const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

inline void swapHalves (uint8_t* block)
{
    std::reverse (block, block + 4);
    std::reverse (block + 4, block + 8);
}

inline std::string applyBlowfish (std::string data, const std::string& key, bool encipher)
{
    blowfish_ctx context;
    blowfish_set_key (&context, key.size(), reinterpret_cast<const uint8_t*> (key.data()));

    for (size_t offset = 0; offset + 8 <= data.size(); offset += 8)
    {
        auto* block = reinterpret_cast<uint8_t*> (data.data() + offset);
        swapHalves (block);

        if (encipher)
            blowfish_encrypt (&context, 8, block, block);
        else
            blowfish_decrypt (&context, 8, block, block);

        swapHalves (block);
    }

    return data;
}

/** The plain JSON text of a file's content, or nothing when it is not in the format. */
inline std::optional<std::string> decode (const std::string& content, const std::string& key)
{
    const auto dot = content.find ('.');

    if (dot == std::string::npos || dot == 0)
        return std::nullopt;

    const auto count = std::stoul (content.substr (0, dot));
    const auto characters = content.substr (dot + 1);

    if (characters.size() != (count * 8 + 5) / 6)
        return std::nullopt;

    std::string data (count, '\0');

    for (size_t i = 0; i < characters.size(); ++i)
    {
        const auto value = alphabet.find (characters[i]);

        if (value == std::string::npos)
            return std::nullopt;

        for (size_t bit = 0; bit < 6; ++bit)
        {
            const auto position = i * 6 + bit;

            if (position < count * 8 && (value >> bit) & 1)
                data[position / 8] = static_cast<char> (data[position / 8] | (1 << (position % 8)));
        }
    }

    if (data.size() % 8 != 0)
        return std::nullopt;

    auto plain = applyBlowfish (data, key, false);
    const auto padding = static_cast<unsigned char> (plain.back());

    if (padding < 1 || padding > 8)
        return std::nullopt;

    plain.resize (plain.size() - padding);
    return plain;
}

/** The file content of a JSON text. */
inline std::string encode (const std::string& json, const std::string& key)
{
    const auto padding = 8 - json.size() % 8;
    const auto data = applyBlowfish (json + std::string (padding, static_cast<char> (padding)), key, true);
    const auto numChars = (data.size() * 8 + 5) / 6;
    std::string out = std::to_string (data.size()) + ".";

    for (size_t i = 0; i < numChars; ++i)
    {
        unsigned value = 0;

        for (size_t bit = 0; bit < 6; ++bit)
        {
            const auto position = i * 6 + bit;

            if (position < data.size() * 8 && (static_cast<unsigned char> (data[position / 8]) >> (position % 8)) & 1)
                value |= 1u << bit;
        }

        out += alphabet[value];
    }

    return out;
}
} // namespace dorvane::test::QueueFileCodec
