/*
 * Wraps libsodium for random tokens, digests and password hashes. InitSecrets has to succeed
 * before the others are used.
 */
#include "serve/secrets.h"

#include <sodium.h>

#include <vector>

namespace serve {

bool InitSecrets() { return sodium_init() >= 0; }

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    // sodium_bin2hex ends its output with a NUL, so the buffer has one byte more than the digits,
    // dropped again below.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    hex.pop_back();
    return hex;
}

std::string RandomCode(std::size_t length) {
    constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    // randombytes_uniform draws without modulo bias. The alphabet has 32 characters, so each adds
    // 5 bits: a code of 8 has 40.
    for (std::size_t i = 0; i < length; ++i)
        code += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
    return code;
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool SameSecret(std::string_view a, std::string_view b) {
    // sodium_memcmp takes one length for both, so the sizes have to agree first; only the contents
    // are compared in constant time.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The stored string carries its salt and cost limits, so PasswordMatches needs nothing else.
std::optional<std::string> HashPassword(std::string_view password) {
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(stored);
}

bool PasswordMatches(const std::string& stored, std::string_view password) {
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

}  // namespace serve
