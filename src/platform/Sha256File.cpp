// What every SHA-256 user needs beside the hash itself: one-shot digests,
// the hexadecimal form and a whole file's digest.
#include "platform/Sha256.h"

#include <vector>

#include "platform/RegularFile.h"

namespace {

// Files are read in pieces of this size.
constexpr size_t kFilePiece = 64 * 1024;

}  // namespace

void Sha256::Update(std::string_view text)
{
    Update(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

Sha256Digest Sha256Of(const uint8_t* bytes, size_t length)
{
    Sha256 hash;
    hash.Update(bytes, length);
    return hash.Finish();
}

Sha256Digest Sha256Of(std::string_view text)
{
    Sha256 hash;
    hash.Update(text);
    return hash.Finish();
}

std::string Sha256Hex(const Sha256Digest& digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::optional<Sha256Digest> Sha256OfFile(const std::string& path)
{
    RegularFile file(path);
    if (!file.IsOpen())
        return std::nullopt;
    Sha256 hash;
    std::vector<uint8_t> piece(kFilePiece);
    for (;;) {
        const ssize_t got = file.Read(piece.data(), piece.size());
        if (got < 0)
            return std::nullopt;
        hash.Update(piece.data(), static_cast<size_t>(got));
        if (static_cast<size_t>(got) < piece.size())
            return hash.Finish();
    }
}
