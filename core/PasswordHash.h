#pragma once
// Salted password hashes (PBKDF2-HMAC-SHA256), stored as
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr int kPasswordIterations = 600000;

// A new random salt at every call, so the same password hashes differently.
std::string HashPassword(std::string_view password, int iterations = kPasswordIterations);

// Compares in constant time; false for a stored text that is not a hash.
bool VerifyPassword(std::string_view password, std::string_view stored);

// A key of `length` bytes derived from a password with the same function.
std::vector<std::uint8_t> DeriveKeyFromPassword(std::string_view password, const std::vector<std::uint8_t>& salt,
                                                int iterations, std::size_t length);

}  // namespace core
