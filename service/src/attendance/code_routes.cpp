// Staff's check-in codes: generate (replacing the active one), read the
// active one, deactivate.
#include <boost/json.hpp>

#include "attendance/check_in_code.hpp"
#include "attendance/service.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"

namespace veltra::attendance {

namespace json = boost::json;

namespace {

// Used when the body gives no expires_in_minutes; together with kMaxMinutes it bounds how long a
// newly generated code stays valid.
constexpr std::int64_t kDefaultMinutes = 10;
constexpr std::int64_t kMaxMinutes = 60;

// Turns the stored random part back into 8 bytes, two hex digits per byte; a string shorter than
// 16 characters leaves the remaining bytes zero, and characters beyond 16 are ignored.
std::array<unsigned char, 8> random_from_hex(const std::string& hex)
{
    std::array<unsigned char, 8> out{};
    for (std::size_t i = 0; i < out.size() && 2 * i + 1 < hex.size(); ++i)
        out[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return out;
}

// An absent field, a null value or a non-object body gives the default of 10. Only an integer from
// 1 to 60 is taken, and anything else, such as 0, 61, 2.5 or a string, is a 422 on
// expires_in_minutes.
std::int64_t minutes_of(const json::value& body)
{
    const json::value* v = body.is_object() ? body.as_object().if_contains("expires_in_minutes") : nullptr;
    if (!v || v->is_null()) return kDefaultMinutes;
    if (v->is_int64() && v->as_int64() >= 1 && v->as_int64() <= kMaxMinutes) return v->as_int64();
    throw core::validation_error({{"expires_in_minutes", "validation.qr_minutes"}});
}

}  // namespace

// Builds the code from the row's stored parts under the service's code key, so the token is
// produced again on each answer rather than read from storage. The QR link only appends that token
// to the public web address.
json::object AttendanceService::code_answer(std::int64_t token_id, std::int64_t expires_at, const std::string& random_hex,
                                            std::int64_t usage_count) const
{
    const auto code = encode_code(
        code_key_, {static_cast<std::uint32_t>(token_id), static_cast<std::uint32_t>(expires_at), random_from_hex(random_hex)});
    return {{"token_id", token_id},
            {"token", code},
            {"qr_url", settings_.public_web_url + "/validate-attendance?token=" + code},
            {"expires_at", core::iso8601_utc(expires_at)},
            {"usage_count", usage_count}};
}

core::Response AttendanceService::generate_code(core::Request& r)
{
    const auto class_id = r.param_int("classId");
    const auto minutes = minutes_of(r.body);
    const auto by = r.signed_in().id;
    json::object answer;
    // Retiring the class's previous code and inserting the new row commit together, so the class
    // does not end up with the old code retired and no new one.
    db_.transaction([&](storage::Connection& c) {
        class_open_for_marking(c, class_id);
        const auto now = now_iso();
        // The replaced code is refused from this commit on.
        c.execute("UPDATE attendance_qr_tokens SET active = 0, deactivated_at = ? WHERE class_id = ? AND active = 1",
                  {now, class_id});
        // Expiry is in Unix seconds: with the default 10 minutes and now = 1,000,000 it is
        // 1,000,600.
        const auto expires_at = now_seconds() + minutes * 60;
        const auto random = random_part_hex(random_part());
        const auto id = c.query_one("INSERT INTO attendance_qr_tokens (class_id, random_part, expires_at, created_by, "
                                    "created_at) VALUES (?, ?, ?, ?, ?) RETURNING id",
                                    {class_id, random, expires_at, by, now})
                            ->integer(0);
        answer = code_answer(id, expires_at, random, 0);
        hub_.publish(c, scan_topic(class_id), scan_count(c, class_id));
    });
    return core::Response::data(std::move(answer), 201);
}

// An expired code is not active: the display then offers a new one.
core::Response AttendanceService::active_code(core::Request& r)
{
    const auto class_id = r.param_int("classId");
    // Returned unchanged when no active, unexpired row exists; the read fills it only on a match.
    json::object answer{{"has_active_token", false}, {"token", nullptr}};
    db_.read([&](storage::Connection& c) {
        auto row = c.query_one("SELECT id, expires_at, random_part, usage_count FROM attendance_qr_tokens "
                               "WHERE class_id = ? AND active = 1 AND expires_at > ?",
                               {class_id, now_seconds()});
        if (!row) return;
        answer["has_active_token"] = true;
        answer["token"] = code_answer(row->integer(0), row->integer(1), row->text(2), row->integer(3));
    });
    return core::Response::data(std::move(answer));
}

// Stopping a code is always allowed (also on a canceled class): it only
// takes access away. Repeating it changes nothing.
core::Response AttendanceService::deactivate_code(core::Request& r)
{
    const auto class_id = r.param_int("classId");
    const auto token_id = r.param_int("tokenId");
    db_.transaction([&](storage::Connection& c) {
        // A token that belongs to another class is answered as not found, so the class in the path
        // must match the token.
        if (!c.query_one("SELECT 1 FROM attendance_qr_tokens WHERE id = ? AND class_id = ?", {token_id, class_id}))
            throw core::ApiError(404, "error.not_found");
        // The active = 1 condition leaves an already stopped token untouched, so it keeps its
        // first deactivated_at.
        c.execute("UPDATE attendance_qr_tokens SET active = 0, deactivated_at = ? WHERE id = ? AND active = 1",
                  {now_iso(), token_id});
    });
    return core::Response::empty();
}

}  // namespace veltra::attendance
