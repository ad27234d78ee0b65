// SHA-256 through OpenSSL's libcrypto.
#include "platform/Sha256.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

struct Sha256::Context {
    EVP_MD_CTX* digest = nullptr;
    ~Context() { EVP_MD_CTX_free(digest); }
};

// m_context exists before either throw below, so a failed EVP_DigestInit_ex still runs ~Context
// and frees the context that EVP_MD_CTX_new returned.
Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    m_context->digest = EVP_MD_CTX_new();
    if (m_context->digest == nullptr)
        throw std::bad_alloc();
    // The context is set up once here, and Update and Finish both work on it, so a Sha256 digests
    // one stream from start to end.
    if (EVP_DigestInit_ex(m_context->digest, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("the system's cryptography offers no SHA-256");
}

Sha256::~Sha256() = default;

void Sha256::Update(const uint8_t* bytes, size_t length)
{
    // A digest update on a context that was set up cannot fail.
    if (length > 0)
        EVP_DigestUpdate(m_context->digest, bytes, length);
}

Sha256Digest Sha256::Finish()
{
    Sha256Digest digest{};
    unsigned int written = 0;
    // A digest shorter than the Sha256Digest array counts as a failure just like a zero return, so
    // the caller never gets a partly filled digest.
    if (EVP_DigestFinal_ex(m_context->digest, digest.data(), &written) != 1 || written != digest.size())
        throw std::runtime_error("the system's cryptography could not finish a SHA-256 digest");
    return digest;
}
