#pragma once
// Cryptographic building blocks, all from libsodium.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra::accounts::crypto {

// Must run once before anything else here (idempotent).
void initialize();

// 256 random bits as URL-safe base64 without padding (43 characters).
std::string random_token();

// Hash under which a bearer token is stored and looked up (hex BLAKE2b-256).
std::string token_hash(std::string_view token);

// n decimal digits, uniformly drawn.
std::string random_digits(std::size_t n);

// argon2id, libsodium's encoded form with its parameters and salt.
std::string hash_password(std::string_view password);
bool verify_password(std::string_view encoded_hash, std::string_view password);

using Key = std::array<unsigned char, 32>;

Key random_key();
std::optional<Key> key_from_hex(std::string_view hex);
std::string to_hex(const unsigned char* data, std::size_t size);

// Authenticated encryption of small secrets at rest (XSalsa20-Poly1305).
std::string seal(const Key& key, std::string_view plaintext);
std::optional<std::string> open(const Key& key, std::string_view sealed_hex);

// A key for one purpose ("refresh-successor"…) derived from the service's
// key, so that one key never serves two kinds of sealed values.
Key derive_key(const Key& key, std::string_view purpose);

// Keyed hash (hex) for short values such as backup codes, which an unkeyed
// hash would not protect against guessing.
std::string keyed_hash(const Key& key, std::string_view value);

bool equal_constant_time(std::string_view a, std::string_view b);

}  // namespace veltra::accounts::crypto
