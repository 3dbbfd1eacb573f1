/*
 * Keeps one database row per uploaded object and moves its bytes through an ObjectStore. presign
 * checks a purpose's policy, inserts a pending row and returns a signed upload address. upload
 * verifies that address and the bytes, then marks the row ready and stores the bytes in one
 * transaction. serve returns ready bytes either publicly or against an address from read_address;
 * remove and remove_expired_uploads mark rows deleted first and drop bytes only for the rows they
 * changed.
 */
#include "objects/objects_service.hpp"

#include <charconv>

#include "core/errors.hpp"
#include "core/log.hpp"
#include "objects/content_types.hpp"

namespace veltra::objects {

namespace {

// to_record reads these columns by index, so this order and to_record must change together.
constexpr const char* kColumns =
    "id, object_key, owner_user_id, purpose, content_type, size, state, created_at, expires_at, uploaded_at";

ObjectRecord to_record(const storage::Row& r)
{
    return {r.integer(0), r.text(1), r.integer(2), r.text(3),    r.text(4),
            r.integer(5), r.text(6), r.integer(7), r.integer(8), r.optional_integer(9)};
}

// Parses the whole text as a decimal integer: "300" gives 300, while "", "12x", " 12", "+12" or a
// value beyond int64 give nothing.
std::optional<std::int64_t> to_int(std::string_view text)
{
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// Signed read addresses end on a five-minute boundary, so that the same
// object read twice in a row gets the same address and stays in the
// browser's cache.
constexpr std::int64_t kReadExpiryStep = 300;

std::string signed_query(std::int64_t expires, const std::string& signature)
{
    return "?expires=" + std::to_string(expires) + "&signature=" + signature;
}

}  // namespace

Objects::Objects(storage::Database& db, const core::Clock& clock, std::shared_ptr<ObjectStore> store,
                 std::shared_ptr<const PurposeRegistry> purposes, AddressSigner signer, std::string base_url)
    : db_(db), clock_(clock), store_(std::move(store)), purposes_(std::move(purposes)), signer_(signer),
      base_url_(std::move(base_url))
{
}

UploadAddress Objects::presign(std::int64_t owner_user_id, std::string_view purpose, std::string_view content_type,
                               std::int64_t size)
{
    const PurposePolicy* policy = purposes_->find(purpose);
    // Checks run in this order: unknown purpose, a size below 1, the normalised type against the
    // policy's list (415), then size against max_bytes (413, with the limit as {max}).
    if (!policy) throw core::validation_error({{"purpose", "validation.unknown_purpose"}});
    if (size < 1) throw core::validation_error({{"size", "validation.positive_integer"}});
    const std::string type = media_type(content_type);
    bool allowed = false;
    for (const auto& t : policy->types) allowed |= t == type;
    if (!allowed) throw core::ApiError(415, "objects.type_not_allowed");
    if (static_cast<std::uint64_t>(size) > policy->max_bytes)
        throw core::ApiError(413, "objects.too_large", {{"max", std::to_string(policy->max_bytes)}});

    UploadAddress out;
    out.key = new_object_key();
    out.content_type = type;
    const auto created = now();
    // The upload address expires upload_ttl seconds after creation, and the row stores that same
    // instant, so the signed expiry and expires_at agree.
    out.expires_at = created + policy->upload_ttl.count();
    db_.transaction([&](storage::Connection& c) {
        auto row = c.query_one(
            "INSERT INTO objects (object_key, owner_user_id, purpose, content_type, size, state, created_at, expires_at) "
            "VALUES (?, ?, ?, ?, ?, 'pending', ?, ?) RETURNING id",
            {out.key, owner_user_id, std::string(purpose), type, size, created, out.expires_at});
        out.object_id = row->integer(0);
    });
    // The signature covers only the action, key and expiry; the declared type and size are
    // enforced from the row at upload time.
    out.url = base_url_ + "/objects/upload/" + out.key +
              signed_query(out.expires_at, signer_.sign(AddressAction::upload, out.key, out.expires_at));
    return out;
}

ObjectRecord Objects::upload(std::string_view key, std::string_view expires_text, std::string_view signature,
                             std::string_view content_type_header, std::string_view bytes)
{
    // A malformed key gives 404 before any signature work. A bad or unparsable expiry or signature
    // gives 403 address_invalid, and a past expiry gives 403 address_expired.
    if (!is_object_key(key)) throw core::ApiError(404, "error.not_found");
    const auto expires = to_int(expires_text);
    if (!expires || !signer_.verify(AddressAction::upload, key, *expires, signature))
        throw core::ApiError(403, "objects.address_invalid");
    if (now() > *expires) throw core::ApiError(403, "objects.address_expired");

    std::optional<ObjectRecord> record;
    db_.read([&](storage::Connection& c) { record = find(c, key); });
    if (!record) throw core::ApiError(404, "error.not_found");
    // A ready row means the address was already used (409); a deleted row, whether expired or
    // removed, is reported as expired.
    if (record->state == "ready") throw core::ApiError(409, "objects.already_uploaded");
    if (record->state != "pending") throw core::ApiError(403, "objects.address_expired");
    const PurposePolicy* policy = purposes_->find(record->purpose);
    if (!policy) throw core::ApiError(403, "objects.address_invalid");

    // A missing Content-Type header is accepted; a present one must normalise to the type given at
    // presign.
    if (!content_type_header.empty() && media_type(content_type_header) != record->content_type)
        throw core::ApiError(415, "objects.type_mismatch");
    // Size is bounded both by the size declared at presign and by the purpose's current max_bytes;
    // {max} reports the declared size.
    if (bytes.size() > static_cast<std::uint64_t>(record->size) || bytes.size() > policy->max_bytes)
        throw core::ApiError(413, "objects.too_large", {{"max", std::to_string(record->size)}});
    const auto actual = sniff_content_type(bytes);
    // The bytes decide: a file whose leading bytes are not the declared format is refused even
    // when its header matched.
    if (!actual || *actual != record->content_type) throw core::ApiError(415, "objects.type_mismatch");

    // The state change and the bytes go together: the write lock makes a
    // second upload through the same address wait, then find it spent.
    const auto uploaded = now();
    db_.transaction([&](storage::Connection& c) {
        auto done = c.execute("UPDATE objects SET state = 'ready', size = ?, uploaded_at = ? "
                              "WHERE id = ? AND state = 'pending'",
                              {static_cast<std::int64_t>(bytes.size()), uploaded, record->id});
        // The state = 'pending' condition turns the update into a claim. A concurrent upload that
        // arrives second changes no row and gets 409, so put runs only for the first.
        if (done.changes != 1) throw core::ApiError(409, "objects.already_uploaded");
        store_->put(key, bytes);
    });
    record->state = "ready";
    record->size = static_cast<std::int64_t>(bytes.size());
    record->uploaded_at = uploaded;
    return *record;
}

core::Response Objects::serve(std::string_view key, const std::optional<std::string>& expires_text,
                              const std::optional<std::string>& signature) const
{
    if (!is_object_key(key)) throw core::ApiError(404, "error.not_found");
    std::optional<std::int64_t> expires;
    // Either query parameter makes the request a signed one, so both must then be present and
    // verify; sending only one of them gives 403.
    if (signature || expires_text) {
        expires = to_int(expires_text.value_or(""));
        if (!expires || !signature || !signer_.verify(AddressAction::read, key, *expires, *signature))
            throw core::ApiError(403, "objects.address_invalid");
        if (now() > *expires) throw core::ApiError(403, "objects.address_expired");
    }

    std::optional<ObjectRecord> record;
    db_.read([&](storage::Connection& c) { record = find(c, key); });
    // Missing, pending and deleted objects all get the same 404.
    if (!record || record->state != "ready") throw core::ApiError(404, "error.not_found");
    const PurposePolicy* policy = purposes_->find(record->purpose);
    // An object whose purpose is no longer registered is treated as private.
    const bool is_public = policy && policy->serving == Serving::public_read;
    // Without a signature only public objects are served; the answer is the
    // same 404 as for a missing key, so a private key's existence does not show.
    if (!expires && !is_public) throw core::ApiError(404, "error.not_found");

    auto bytes = store_->read(key);
    if (!bytes) {
        core::log::error("object " + std::string(key.substr(0, 6)) + "… is ready but its bytes are missing");
        throw core::ApiError(404, "error.not_found");
    }
    auto res = core::Response::raw(std::move(*bytes), record->content_type);
    res.header("X-Content-Type-Options", "nosniff");
    // Stored files are data, never a page: no scripts, no plugins, even if a
    // browser were to render one.
    res.header("Content-Security-Policy", "default-src 'none'; sandbox");
    // A signed response may be cached until its address expires. For example, expiry 4800 at now
    // 4500 gives max-age=300, and the value never goes below 0.
    if (expires) res.header("Cache-Control", "private, max-age=" + std::to_string(std::max<std::int64_t>(0, *expires - now())));
    else  // a key's bytes never change: uploads are single use
        res.header("Cache-Control", "public, max-age=31536000, immutable");
    return res;
}

std::string Objects::read_address(std::string_view purpose, std::string_view key) const
{
    // An empty key yields an empty address rather than a URL.
    if (key.empty()) return {};
    const std::string plain = base_url_ + "/objects/" + std::string(key);
    const PurposePolicy* policy = purposes_->find(purpose);
    if (policy && policy->serving == Serving::public_read) return plain;
    // Unregistered purposes fall back to a one-hour lifetime. The expiry is rounded up to the next
    // multiple of 300: now 1000 with ttl 3600 gives (4600+299)/300*300 = 4800.
    const std::int64_t ttl = policy ? policy->read_ttl.count() : 3600;
    const std::int64_t expires = (now() + ttl + kReadExpiryStep - 1) / kReadExpiryStep * kReadExpiryStep;
    return plain + signed_query(expires, signer_.sign(AddressAction::read, key, expires));
}

std::optional<ObjectRecord> Objects::find(storage::Connection& c, std::string_view key) const
{
    auto row = c.query_one(std::string("SELECT ") + kColumns + " FROM objects WHERE object_key = ?", {std::string(key)});
    if (!row) return std::nullopt;
    return to_record(*row);
}

std::optional<ObjectRecord> Objects::find(storage::Connection& c, std::int64_t id) const
{
    auto row = c.query_one(std::string("SELECT ") + kColumns + " FROM objects WHERE id = ?", {id});
    if (!row) return std::nullopt;
    return to_record(*row);
}

ObjectRecord Objects::require_ready(storage::Connection& c, std::int64_t id, std::int64_t owner_user_id, std::string_view purpose,
                                    const std::string& field) const
{
    auto record = find(c, id);
    // An absent object, one not ready, or one with another owner or purpose all give the same
    // field error, so the caller cannot tell which case it was.
    if (!record || record->state != "ready" || record->owner_user_id != owner_user_id || record->purpose != purpose)
        throw core::validation_error({{field, "validation.object_not_ready"}});
    return *record;
}

void Objects::remove(std::string_view key)
{
    // Anything not shaped like a key is ignored without error.
    if (!is_object_key(key)) return;
    std::int64_t changed = 0;
    db_.transaction([&](storage::Connection& c) {
        changed =
            c.execute("UPDATE objects SET state = 'deleted' WHERE object_key = ? AND state <> 'deleted'", {std::string(key)})
                .changes;
    });
    // Bytes are removed only when this call changed the row, so removing twice touches the store
    // once; the store call runs after the transaction returns.
    if (changed) store_->remove(key);
}

std::size_t Objects::remove_expired_uploads()
{
    std::vector<std::string> keys;
    db_.transaction([&](storage::Connection& c) {
        // Marks every pending row whose expiry has passed as deleted and collects their keys in
        // the same statement.
        for (const auto& row : c.query("UPDATE objects SET state = 'deleted' WHERE state = 'pending' AND expires_at < ? "
                                       "RETURNING object_key",
                                       {now()}))
            keys.push_back(row.text(0));
    });
    // A failed upload transaction may have left bytes behind; drop them.
    for (const auto& key : keys) store_->remove(key);
    // Returns how many rows were expired, whether or not any bytes existed for them.
    return keys.size();
}

}  // namespace veltra::objects
