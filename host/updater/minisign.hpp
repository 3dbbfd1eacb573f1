// Verification of minisign signatures (Ed25519) as produced by `minisign -S`.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"

namespace veltra::updater {

struct PublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};
};

// Accepts the Base64 key line of a minisign .pub file, or the Base64 encoding of the whole
// two-line .pub file (comment line and key line).
Result<PublicKey> decodePublicKey(std::string_view base64);

// `signature` is the Base64 encoding of a complete .minisig file (untrusted comment, signature
// line, trusted comment, global signature). Both the prehashed "ED" form (Ed25519 over the
// BLAKE2b-512 hash of the data) and the legacy "Ed" form (Ed25519 over the data) are accepted;
// the key id must match and the trusted comment's global signature must verify, as minisign does.
Result<void> verifySignature(std::span<const std::uint8_t> data, std::string_view signature, std::string_view pubkey);

// The trusted comment of `signature` once its global signature verifies with `pubkey`. This needs
// no signed data, so a release's signed metadata can be checked before its archive is downloaded.
// It does not prove that any data is authentic: verifySignature() does that.
Result<std::string> verifiedTrustedComment(std::string_view signature, std::string_view pubkey);

// Exposed for tests and for tools; both return nullopt-like failure on any invalid character.
Result<std::string> base64Decode(std::string_view text);

}  // namespace veltra::updater
