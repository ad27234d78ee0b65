// SHA-256 through Windows' own BCrypt (a system DLL).
#include "platform/Sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

namespace {

// NTSTATUS success and informational codes are zero or positive, and error codes are negative, so
// the sign alone decides.
bool Succeeded(NTSTATUS status)
{
    return status >= 0;
}

}  // namespace

// Holds the BCrypt handles for one digest; the destructor closes the hash before the provider it
// was created from, and skips any handle that was never opened.
struct Sha256::Context {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~Context()
    {
        if (hash != nullptr)
            BCryptDestroyHash(hash);
        if (algorithm != nullptr)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

// If the provider opens but BCryptCreateHash fails, the throw still destroys m_context, whose
// destructor closes the provider.
Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    // The hash object's memory is left to BCrypt (null buffer, length 0).
    if (!Succeeded(BCryptOpenAlgorithmProvider(&m_context->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !Succeeded(BCryptCreateHash(m_context->algorithm, &m_context->hash, nullptr, 0, nullptr, 0, 0)))
        throw std::runtime_error("the system's cryptography offers no SHA-256");
}

Sha256::~Sha256() = default;

void Sha256::Update(const uint8_t* bytes, size_t length)
{
    // BCryptHashData takes at most 4 GiB at a time.
    while (length > 0) {
        // Pieces are at most 0x40000000 bytes (1 GiB), so 5 GiB of input goes in as five calls of
        // 1 GiB each, and the ULONG cast never truncates.
        const ULONG piece = length > 0x40000000 ? 0x40000000 : static_cast<ULONG>(length);
        // BCryptHashData's parameter type is non-const, hence the cast.
        if (!Succeeded(BCryptHashData(m_context->hash, const_cast<PUCHAR>(bytes), piece, 0)))
            throw std::runtime_error("the system's cryptography could not hash the data");
        // The pointer and the count advance together, so the loop ends exactly when every byte has
        // been passed in.
        bytes += piece;
        length -= piece;
    }
}

Sha256Digest Sha256::Finish()
{
    Sha256Digest digest{};
    if (!Succeeded(BCryptFinishHash(m_context->hash, digest.data(), static_cast<ULONG>(digest.size()), 0)))
        throw std::runtime_error("the system's cryptography could not finish a SHA-256 digest");
    return digest;
}
