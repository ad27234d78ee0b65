#pragma once
// SHA-256: the fingerprint that tells a dealer the package in hand is the one
// they mean. The system's own cryptography computes it (OpenSSL's libcrypto
// on Linux, BCrypt on Windows). Streaming, so that a large file is hashed in
// pieces without holding it whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    // Throws std::runtime_error when the system offers no SHA-256.
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const uint8_t* bytes, size_t length);
    void Update(std::string_view text);
    // The digest of everything given so far. The object is spent afterwards:
    // start a new one for the next message.
    Sha256Digest Finish();

private:
    struct Context;  // the system library's hash state
    std::unique_ptr<Context> m_context;
};

Sha256Digest Sha256Of(const uint8_t* bytes, size_t length);
Sha256Digest Sha256Of(std::string_view text);

// 64 lowercase hexadecimal digits.
std::string Sha256Hex(const Sha256Digest& digest);

// The digest of a whole regular file, read in pieces; none when it cannot be
// opened, is not a regular file, or a read fails.
std::optional<Sha256Digest> Sha256OfFile(const std::string& path);
