#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane::test
{
/**
    Writes zip archives byte by byte, for tests that need archives no well-behaved tool makes:
    entries named with "..", absolute paths or backslashes, symbolic links (Unix mode in the
    external attributes), sizes in the headers that differ from the data, and deflated bodies
    that expand far beyond their size. Entries are stored as given; deflated ones carry raw
    deflate data made by the caller (deflateZeros makes such data cheaply).
*/
class ZipArchive
{
public:
    struct Entry
    {
        std::string name;
        std::string data; ///< stored bytes, or raw deflate data when deflated
        bool deflated = false;
        bool symbolicLink = false; ///< the data is the link's target
        std::uint32_t uncompressedSize = 0; ///< for deflated entries: what the headers claim
    };

    /** A stored file entry. */
    ZipArchive& addFile (std::string name, std::string data);

    /** A folder entry (its name ends with '/'). */
    ZipArchive& addFolder (std::string name);

    /** A symbolic link entry pointing at the target. */
    ZipArchive& addSymbolicLink (std::string name, std::string target);

    /** A deflated entry with raw deflate data and the uncompressed size its headers claim. */
    ZipArchive& addDeflated (std::string name, std::string deflateData, std::uint32_t claimedSize);

    /** The archive's bytes. */
    [[nodiscard]] std::string getBytes() const;

    /** Raw deflate data that expands to this many zero bytes (fixed Huffman codes, long matches). */
    [[nodiscard]] static std::string deflateZeros (std::uint64_t count);

private:
    std::vector<Entry> entries;
};
} // namespace dorvane::test
