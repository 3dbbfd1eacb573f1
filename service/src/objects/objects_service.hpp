#pragma once
// The object store's rules: one record per object (owner, purpose, type,
// size, state, times), signed single-use upload addresses, reads by public or
// signed address, and cleanup of uploads that never came.
//
// Records of other features keep an object's KEY (never an address) and turn
// it into an address with read_address() each time they answer it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.hpp"
#include "core/response.hpp"
#include "objects/address_signer.hpp"
#include "objects/object_store.hpp"
#include "objects/purposes.hpp"
#include "storage/database.hpp"

namespace veltra::objects {

struct ObjectRecord {
    std::int64_t id = 0;
    std::string key;
    std::int64_t owner_user_id = 0;
    std::string purpose;
    std::string content_type;
    std::int64_t size = 0;        // declared at presign; the actual size once ready
    std::string state;            // "pending", "ready" or "deleted"
    std::int64_t created_at = 0;  // unix seconds
    std::int64_t expires_at = 0;  // the upload address's end
    std::optional<std::int64_t> uploaded_at;
};

struct UploadAddress {
    std::int64_t object_id = 0;
    std::string key;
    std::string url;           // absolute; PUT the bytes there, without a bearer token
    std::string content_type;  // to send as Content-Type
    std::int64_t expires_at = 0;
};

class Objects {
public:
    // base_url: scheme and host the addresses start with ("https://api.example.org").
    Objects(storage::Database& db, const core::Clock& clock, std::shared_ptr<ObjectStore> store,
            std::shared_ptr<const PurposeRegistry> purposes, AddressSigner signer, std::string base_url);

    // Records a pending object of the owner and signs its upload address.
    // ApiError: 422 unknown purpose or size below 1, 415 type not allowed,
    // 413 over the purpose's cap.
    UploadAddress presign(std::int64_t owner_user_id, std::string_view purpose, std::string_view content_type, std::int64_t size);

    // The upload address's work: the signature, the address's life and single
    // use, the declared type, the size and the bytes' own type; then stores the
    // bytes and marks the record ready. ApiError: 404 unknown key, 403 bad
    // signature or expired address, 409 already used, 413, 415.
    ObjectRecord upload(std::string_view key, std::string_view expires, std::string_view signature,
                        std::string_view content_type_header, std::string_view bytes);

    // GET /objects/{key}: a ready object of a public purpose without a
    // signature, any ready object with a valid read signature.
    core::Response serve(std::string_view key, const std::optional<std::string>& expires,
                         const std::optional<std::string>& signature) const;

    // The address to hand out for a stored object of that purpose: plain for
    // public purposes, signed and expiring otherwise. No database access, so
    // it is cheap inside list answers. Empty for an empty key.
    std::string read_address(std::string_view purpose, std::string_view key) const;

    std::optional<ObjectRecord> find(storage::Connection& c, std::string_view key) const;
    std::optional<ObjectRecord> find(storage::Connection& c, std::int64_t id) const;

    // For a feature confirming an upload (a photo id sent after the PUT): the
    // object when it is ready, belongs to owner_user_id and has that purpose;
    // otherwise ApiError 422 on `field` (validation.object_not_ready).
    ObjectRecord require_ready(storage::Connection& c, std::int64_t id, std::int64_t owner_user_id, std::string_view purpose,
                               const std::string& field) const;

    // Marks the object deleted and drops its bytes. Unknown keys are ignored.
    void remove(std::string_view key);

    // Pending uploads whose address has expired: bytes (if any) dropped,
    // records marked deleted. Returns how many. Nothing runs it on a timer yet.
    std::size_t remove_expired_uploads();

    const PurposeRegistry& purposes() const { return *purposes_; }

private:
    std::int64_t now() const { return core::unix_seconds(clock_.now()); }

    storage::Database& db_;
    const core::Clock& clock_;
    std::shared_ptr<ObjectStore> store_;
    std::shared_ptr<const PurposeRegistry> purposes_;
    AddressSigner signer_;
    std::string base_url_;
};

}  // namespace veltra::objects
