/*
 * Builds zip archives in memory from entries queued by chained add calls, written in the order
 * they were added with no check of names, duplicates or sizes. Serialising makes one pass over the
 * entries and fills two strings: local headers with their data go straight to the output, while
 * central directory records gather aside and are appended afterwards, followed by the end record.
 * A separate bit-level writer produces raw deflate data, which a caller can hand back in as the
 * body of a deflated entry.
 */
#include "ZipArchive.h"

#include <array>

namespace dorvane::test
{
namespace
{
std::uint32_t crc32 (const std::string& data)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> values {};

        for (std::uint32_t i = 0; i < 256; ++i)
        {
            auto c = i;

            // Eight shift steps work out in advance what one input byte does to the remainder, so
            // the loop over the data needs a single lookup per byte.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

            values[i] = c;
        }

        return values;
    }();

    std::uint32_t c = 0xffffffffu;

    for (const auto byte : data)
        c = table[(c ^ static_cast<unsigned char> (byte)) & 0xff] ^ (c >> 8);

    // Empty data skips the loop, so a folder entry gets 0xffffffff ^ 0xffffffff = 0.
    return c ^ 0xffffffffu;
}

// Low byte first; bits above the sixteenth are dropped, so 0x12345 goes out as 45 23.
void put16 (std::string& out, std::uint32_t value)
{
    out += static_cast<char> (value & 0xff);
    out += static_cast<char> ((value >> 8) & 0xff);
}

void put32 (std::string& out, std::uint32_t value)
{
    put16 (out, value & 0xffff);
    put16 (out, value >> 16);
}

/** Writes bits least significant first, as deflate wants them. */
class BitWriter
{
public:
    void write (std::uint32_t bits, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Bits fill the byte from the bottom: write (1, 1) and then write (1, 2) set bits 0
            // and 1 and leave bit 2 clear, which makes 3 so far.
            if (((bits >> i) & 1) != 0)
                current |= static_cast<unsigned char> (1u << used);

            if (++used == 8)
                flush();
        }
    }

    /** A Huffman code goes out most significant bit first. */
    void writeCode (std::uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            write ((code >> i) & 1, 1);
    }

    std::string finish()
    {
        // A partly filled byte goes out with its unused high bits zero; on a byte boundary nothing
        // is added.
        if (used > 0)
            flush();

        return bytes;
    }

private:
    void flush()
    {
        bytes += static_cast<char> (current);
        current = 0;
        used = 0;
    }

    std::string bytes;
    unsigned char current = 0;
    int used = 0;
};
} // namespace

ZipArchive& ZipArchive::addFile (std::string name, std::string data)
{
    entries.push_back ({ std::move (name), std::move (data), false, false, 0 });
    return *this;
}

ZipArchive& ZipArchive::addFolder (std::string name)
{
    entries.push_back ({ std::move (name), {}, false, false, 0 });
    return *this;
}

ZipArchive& ZipArchive::addSymbolicLink (std::string name, std::string target)
{
    entries.push_back ({ std::move (name), std::move (target), false, true, 0 });
    return *this;
}

ZipArchive& ZipArchive::addDeflated (std::string name, std::string deflateData, std::uint32_t claimedSize)
{
    entries.push_back ({ std::move (name), std::move (deflateData), true, false, claimedSize });
    return *this;
}

std::string ZipArchive::getBytes() const
{
    std::string out, central;

    for (const auto& entry : entries)
    {
        // Taken before the local header is appended, so the central record points at that header's
        // first byte.
        const auto offset = static_cast<std::uint32_t> (out.size());
        const auto size = static_cast<std::uint32_t> (entry.data.size());
        // Nothing here inflates data, so a deflated entry's headers carry the caller's claimed
        // size and a CRC of 0.
        const auto uncompressed = entry.deflated ? entry.uncompressedSize : size;
        const auto crc = entry.deflated ? 0u : crc32 (entry.data);
        const auto method = entry.deflated ? 8u : 0u;
        const auto nameLength = static_cast<std::uint32_t> (entry.name.size());

        put32 (out, 0x04034b50);
        put16 (out, 20);
        put16 (out, 0);
        put16 (out, method);
        put16 (out, 0);
        put16 (out, 0x21);
        put32 (out, crc);
        put32 (out, size);
        put32 (out, uncompressed);
        put16 (out, nameLength);
        put16 (out, 0);
        out += entry.name;
        out += entry.data;

        // The link flag wins over the name. Otherwise a trailing '/' alone decides, so a folder
        // added without one is written with the regular file mode.
        const auto mode = entry.symbolicLink ? 0120777u : (! entry.name.empty() && entry.name.back() == '/' ? 040755u : 0100644u);

        put32 (central, 0x02014b50);
        put16 (central, (3u << 8) | 20u); // made by Unix
        put16 (central, 20);
        put16 (central, 0);
        put16 (central, method);
        put16 (central, 0);
        put16 (central, 0x21);
        put32 (central, crc);
        put32 (central, size);
        put32 (central, uncompressed);
        put16 (central, nameLength);
        put16 (central, 0);
        put16 (central, 0);
        put16 (central, 0);
        put16 (central, 0);
        // The Unix mode sits in the upper half: 0100644 is 0x81a4, which gives 0x81a40000.
        put32 (central, mode << 16);
        put32 (central, offset);
        central += entry.name;
    }

    const auto centralOffset = static_cast<std::uint32_t> (out.size());
    out += central;

    put32 (out, 0x06054b50);
    put16 (out, 0);
    put16 (out, 0);
    put16 (out, static_cast<std::uint32_t> (entries.size()));
    put16 (out, static_cast<std::uint32_t> (entries.size()));
    put32 (out, static_cast<std::uint32_t> (central.size()));
    put32 (out, centralOffset);
    put16 (out, 0);
    return out;
}

// A count of 0 yields just the block header and the end code, 10 bits in all, which come out as
// the bytes 03 00.
std::string ZipArchive::deflateZeros (std::uint64_t count)
{
    // One fixed-Huffman block: a literal zero, then matches of length 258 at distance 1.
    BitWriter bits;
    bits.write (1, 1); // last block
    bits.write (1, 2); // fixed Huffman codes

    const auto literalZero = [&bits] { bits.writeCode (0x30, 8); }; // literal 0: 00110000

    if (count > 0)
    {
        literalZero();
        --count;
    }

    // A match at distance 1 repeats the byte before it, so the literal has to come first. Each
    // match costs 13 bits for 258 zeros; a count of 600 becomes one literal, two matches and 83
    // closing literals.
    while (count >= 258)
    {
        bits.writeCode (0xc5, 8); // length code 285 (258): 11000101
        bits.writeCode (0, 5); // distance code 0 (1)
        count -= 258;
    }

    while (count-- > 0)
        literalZero();

    bits.writeCode (0, 7); // end of block (256)
    return bits.finish();
}
} // namespace dorvane::test
