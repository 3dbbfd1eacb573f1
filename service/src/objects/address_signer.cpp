/*
 * Signs and checks object addresses with libsodium's HMAC-SHA-256 under a single key. That key is
 * the configured hex key when one is set, otherwise a key hashed from the service secret. verify
 * simply signs again and compares, so both sides must build the message the same way.
 */
#include "objects/address_signer.hpp"

#include <sodium.h>

#include <stdexcept>

#include "core/settings.hpp"

namespace veltra::objects {

std::string AddressSigner::sign(AddressAction action, std::string_view object_key, std::int64_t expires_at) const
{
    // The message joins the action word, the object key and the decimal expiry with newlines; the
    // resulting MAC is returned as hex.
    const std::string message = std::string(action == AddressAction::upload ? "upload" : "read") + "\n" +
                                std::string(object_key) + "\n" + std::to_string(expires_at);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(message.data()), message.size(), key_.data());
    return accounts::crypto::to_hex(mac, sizeof mac);
}

bool AddressSigner::verify(AddressAction action, std::string_view object_key, std::int64_t expires_at,
                           std::string_view signature) const
{
    return accounts::crypto::equal_constant_time(sign(action, object_key, expires_at), signature);
}

accounts::crypto::Key address_signing_key(const core::Settings& settings, const accounts::crypto::Key& service_secret_key)
{
    if (!settings.objects_signing_key_hex.empty()) {
        auto key = accounts::crypto::key_from_hex(settings.objects_signing_key_hex);
        if (!key) throw std::runtime_error("the objects signing key setting is not 64 hex digits");
        return *key;
    }
    // Keyed BLAKE2b (crypto_generichash) of a fixed context string, keyed by the service secret,
    // with output sized to Key.
    static constexpr std::string_view context = "veltra object address signing v1";
    accounts::crypto::Key derived{};
    crypto_generichash(derived.data(), derived.size(), reinterpret_cast<const unsigned char*>(context.data()), context.size(),
                       service_secret_key.data(), service_secret_key.size());
    return derived;
}

}  // namespace veltra::objects
