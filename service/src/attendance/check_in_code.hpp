#pragma once
// Check-in codes: 33 bytes written as 44 URL-safe Base64 characters.
//
//   version (1) | token id (4) | expiry, Unix seconds (4) | random (8) | MAC (16)
//
// Integers are big-endian. The MAC is a keyed BLAKE2b-128 of the first 17
// bytes under a key derived from the service's secret key, so a code can be
// refused before any database read, and a row alone cannot be turned into a
// code without the key.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/crypto.hpp"

namespace veltra::attendance {

inline constexpr std::size_t kCodeChars = 44;

struct CodeParts {
    std::uint32_t token_id = 0;
    std::uint32_t expires_at = 0;  // Unix seconds
    std::array<unsigned char, 8> random{};
};

// The MAC key for codes, derived from the service's secret key.
accounts::crypto::Key code_key(const accounts::crypto::Key& service_key);

std::array<unsigned char, 8> random_part();
std::string random_part_hex(const std::array<unsigned char, 8>& random);

std::string encode_code(const accounts::crypto::Key& key, const CodeParts& parts);

// The parts of a well-formed code whose MAC holds (compared in constant
// time); nullopt for anything else. Says nothing about expiry or the row.
std::optional<CodeParts> read_code(const accounts::crypto::Key& key, std::string_view text);

}  // namespace veltra::attendance
