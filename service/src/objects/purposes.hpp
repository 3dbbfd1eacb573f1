#pragma once
// What an upload is for decides what it may be. Each feature that stores
// files registers one policy per purpose when it starts:
//
//   auto& purposes = context.services.get<objects::PurposeRegistry>();
//   purposes.add({.name = "profile_photo", .types = {"image/jpeg"},
//                 .max_bytes = 2 * 1024 * 1024, .serving = objects::Serving::public_read});
//
// The registry is filled while modules start and only read afterwards.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/request.hpp"

namespace veltra::objects {

enum class Serving {
    public_read,  // GET /objects/{key} for anyone, cached for long
    signed_read,  // only through a signed, expiring read address
};

// Who may ask POST /api/objects/presign for an address of this purpose; the
// request carries the signed-in user and the JSON body (extra fields such as
// an academy id are the purpose's to read).
using UploadAccess = std::function<bool(const core::Request&)>;

struct PurposePolicy {
    std::string name;                          // [a-z0-9_], at most 64 characters
    std::vector<std::string> types;            // allowed, checked by the bytes (content_types.hpp)
    std::size_t max_bytes = 0;                 // larger uploads: 413
    std::chrono::seconds upload_ttl{15 * 60};  // lifetime of the (single-use) upload address
    Serving serving = Serving::signed_read;
    std::chrono::seconds read_ttl{60 * 60};  // lifetime of signed read addresses
    UploadAccess may_presign = {};           // empty: any signed-in user

    // For purposes whose uploads start from the feature's own endpoint
    // (which calls Objects::presign after its own access rule).
    static UploadAccess own_endpoint_only()
    {
        return [](const core::Request&) { return false; };
    }
};

class PurposeRegistry {
public:
    // Throws std::logic_error for a duplicate or malformed policy (a type the
    // service cannot check, no size cap, a zero lifetime).
    void add(PurposePolicy policy);
    const PurposePolicy* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, PurposePolicy, std::less<>> policies_;
};

}  // namespace veltra::objects
