#pragma once
// Tokens, hashes and the teacher's password, by libsodium.
#include <optional>
#include <string>
#include <string_view>

namespace serve {

// libsodium ready; false when it cannot be.
bool InitSecrets();
// `bytes` random bytes as lower-case hex.
std::string RandomHex(std::size_t bytes);
// `length` characters from an alphabet without look-alikes (no 0/O, 1/I).
std::string RandomCode(std::size_t length);
std::string Sha256Hex(std::string_view bytes);
// In constant time.
bool SameSecret(std::string_view a, std::string_view b);

// argon2id, salted, in libsodium's own string form; nothing when out of memory.
std::optional<std::string> HashPassword(std::string_view password);
bool PasswordMatches(const std::string& stored, std::string_view password);

}  // namespace serve
