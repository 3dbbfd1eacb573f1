#pragma once
// Signatures of object addresses: HMAC-SHA-256 over what the address allows
// (the action, the object key, the expiry time), so a changed key, action
// or time no longer matches. Signatures travel in the query string, which the
// access log never writes.
#include <cstdint>
#include <string>
#include <string_view>

#include "accounts/crypto.hpp"

namespace veltra::core {
struct Settings;
}

namespace veltra::objects {

enum class AddressAction { upload, read };

class AddressSigner {
public:
    explicit AddressSigner(const accounts::crypto::Key& key) : key_(key) {}

    // 64 hex digits.
    std::string sign(AddressAction action, std::string_view object_key, std::int64_t expires_at) const;
    // Constant-time comparison; says nothing about expiry.
    bool verify(AddressAction action, std::string_view object_key, std::int64_t expires_at, std::string_view signature) const;

private:
    accounts::crypto::Key key_;
};

// The objects-signing-key setting when set; otherwise a key derived from the
// service's secret key (never the secret key itself, so a leaked signing key
// opens no sealed secret).
accounts::crypto::Key address_signing_key(const core::Settings& settings, const accounts::crypto::Key& service_secret_key);

}  // namespace veltra::objects
