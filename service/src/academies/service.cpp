/*
 * Serves the academy HTTP endpoints: listing and reading academies, joining by code, creating,
 * editing and deleting academies, and validating or blocking members. Each handler reads its body
 * through BodyReader and does all database work inside one db_ read or transaction. It builds its
 * answer with academy_json or role_json inside that same transaction, so the answer reflects the
 * writes just made. Editable fields pass through read_academy_fields into an AcademyChanges list,
 * which write_changes applies one UPDATE at a time to a row that already exists. Access rules are
 * declared per route in register_routes.
 */
#include "academies/service.hpp"

#include <boost/json/array.hpp>

#include <algorithm>
#include <cctype>
#include <random>

#include "academies/membership.hpp"
#include "accounts/users.hpp"
#include "core/body_reader.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"
#include "records/academy.hpp"
#include "sports/catalogue.hpp"

namespace veltra::academies {

namespace json = boost::json;
using core::Access;
using core::BodyReader;
using core::Method;
namespace roles = core::roles;

using records::academy_from_row;
using records::academy_json;
using records::kAcademyColumns;
using records::reference_lang;

namespace {

// Keys mix snake_case and camelCase; renaming any of them changes what clients receive.
json::object role_json(std::int64_t academy_id, const Membership& m)
{
    return json::object{{"academy_id", academy_id},
                        {"role", m.role},
                        {"status", m.status},
                        {"createdAt", m.created_at},
                        {"updatedAt", m.updated_at}};
}

bool valid_email(const std::string& e)
{
    auto at = e.find('@');
    if (at == std::string::npos || at == 0 || e.find('@', at + 1) != std::string::npos) return false;
    if (e.find_first_of(" \t\r\n") != std::string::npos) return false;
    auto domain = e.substr(at + 1);
    return !domain.empty() && domain.find('.') != std::string::npos;
}

bool valid_web_address(const std::string& u)
{
    std::string lower(u);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    std::size_t rest = 0;
    if (lower.rfind("https://", 0) == 0) rest = 8;
    else if (lower.rfind("http://", 0) == 0) rest = 7;
    else return false;
    if (lower.size() <= rest || u.find_first_of(" \t\r\n") != std::string::npos) return false;
    const auto host_end = lower.find_first_of("/?#", rest);
    const auto host = lower.substr(rest, host_end == std::string::npos ? std::string::npos : host_end - rest);
    return !host.empty() && host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-:[]") == std::string::npos;
}

// At most 100 characters from a-z, 0-9 and '-'; upper case fails rather than being folded.
bool valid_slug(const std::string& s)
{
    return !s.empty() && s.size() <= 100 && s.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
}

// The editable academy columns read from a body: column name -> new value.
struct AcademyChanges {
    // Kept in body-read order. Each name is a literal from read_academy_fields and is pasted into
    // SQL by write_changes. A null Value clears the column.
    std::vector<std::pair<std::string, storage::Value>> columns;
    // nullopt leaves academy_sports untouched; an empty list removes every sport.
    std::optional<std::vector<std::int64_t>> sport_ids;
};

// Problems go onto in through add_error rather than being thrown, and callers run in.finish()
// after this and before writing. Columns are still returned when errors were added. creating makes
// name required.
AcademyChanges read_academy_fields(storage::Connection& c, BodyReader& in, bool creating)
{
    AcademyChanges out;
    // When in.has is false and the field is not required, only a field whose raw value is present
    // (the explicit null case) adds a NULL column. Otherwise the value is read through in.text,
    // and the text is returned so callers can validate it further.
    auto set_text = [&](const std::string& field, std::size_t max, bool required = false) -> std::optional<std::string> {
        if (!in.has(field) && !required) {
            if (in.raw(field)) out.columns.emplace_back(field, nullptr);  // explicit null clears
            return std::nullopt;
        }
        auto v = in.text(field, required, max);
        // Empty text becomes NULL, so a blank optional field clears its column.
        if (v) out.columns.emplace_back(field, v->empty() ? storage::Value(nullptr) : storage::Value(*v));
        return v;
    };
    // The name is required on create. On update it is required only when the body carries a name
    // key, so an absent name is left alone.
    set_text("name", 200, creating || in.raw("name"));
    set_text("description", 5000);
    set_text("address", 500);
    set_text("phone", 50);
    // Validation runs only on non-empty text; an empty email was already queued as NULL.
    if (auto e = set_text("email", 254); e && !e->empty() && !valid_email(*e)) in.add_error("email", "validation.email");
    for (const char* link : {"website", "instagram_url", "facebook_url"})
        if (auto u = set_text(link, 500); u && !u->empty() && !valid_web_address(*u)) in.add_error(link, "validation.url");
    // The size must be one of four fixed bands; anything else, such as "10-20", is an error.
    if (auto s = set_text("size", 10); s && !s->empty() && *s != "0-10" && *s != "10-50" && *s != "50-100" && *s != "100+")
        in.add_error("size", "validation.size");
    if (auto s = set_text("slug", 100); s && !s->empty() && !valid_slug(*s)) in.add_error("slug", "validation.slug");
    for (const char* flag : {"has_landing_page", "show_description", "show_info", "show_schedule", "show_team", "show_pricing"})
        if (auto b = in.boolean(flag)) out.columns.emplace_back(flag, std::int64_t{*b ? 1 : 0});
    // Both spellings feed one column. If both are sent, two updates are queued and the snake_case
    // one, applied last, wins.
    for (const char* name : {"enableCompetitionFiltering", "enable_competition_filtering"})
        if (auto b = in.boolean(name)) out.columns.emplace_back("enable_competition_filtering", std::int64_t{*b ? 1 : 0});
    out.sport_ids = in.integer_list("sportIds");
    if (out.sport_ids) {
        for (auto id : *out.sport_ids)
            if (!sports::sport_by_id(c, id)) {
                // Stops at the first unknown id, so one error is reported however many ids are
                // unknown.
                in.add_error("sportIds", "validation.unknown_sport");
                break;
            }
    }
    return out;
}

// Replaces the whole set: deletes every row for the academy, then inserts each id. ON CONFLICT DO
// NOTHING stores a repeated id only once.
void write_sports(storage::Connection& c, std::int64_t academy_id, const std::vector<std::int64_t>& ids)
{
    c.execute("DELETE FROM academy_sports WHERE academy_id = ?", {academy_id});
    for (auto id : ids)
        c.execute("INSERT INTO academy_sports (academy_id, sport_id) VALUES (?, ?) ON CONFLICT DO NOTHING", {academy_id, id});
}

void write_changes(storage::Connection& c, std::int64_t academy_id, const AcademyChanges& changes)
{
    // One UPDATE per column in list order, so a later entry for the same column overrides an
    // earlier one. The row must already exist, which both callers ensure.
    for (const auto& [column, value] : changes.columns) {
        // Column names come from the fixed list of read_academy_fields, never from the body.
        try {
            c.execute("UPDATE academies SET " + column + " = ? WHERE id = ?", {value, academy_id});
        } catch (const storage::ConstraintError&) {
            throw core::ApiError(409, "academy.slug_taken");  // the only unique editable column
        }
    }
    if (changes.sport_ids) write_sports(c, academy_id, *changes.sport_ids);
}

// sizeof minus one skips the terminating null, leaving 32 letters and digits, so codes span 32^8
// values. A clash with an existing code is retried by create_academy.
std::string random_join_code()
{
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // no 0/O, 1/I
    std::random_device rd;
    std::string code;
    for (int i = 0; i < 8; ++i) code += kAlphabet[rd() % (sizeof(kAlphabet) - 1)];
    return code;
}

// Strips surrounding whitespace and upper-cases, so " abcd2345\n" matches a stored "ABCD2345".
// All-whitespace input gives an empty string.
std::string upper_trimmed(std::string_view s)
{
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    std::string out(s.substr(b, e - b + 1));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return out;
}

}  // namespace

// Timestamps come from the injected clock_ rather than the system time, as ISO 8601 UTC text for
// the TEXT columns.
std::string AcademiesService::now_iso() const { return core::iso8601_utc(core::unix_seconds(clock_.now())); }

void AcademiesService::register_routes(core::Router& router)
{
    // Wraps a member function into a handler that captures this, so the service must outlive the
    // router's routes.
    auto h = [this](core::Response (AcademiesService::*fn)(core::Request&)) {
        return [this, fn](core::Request& r) { return (this->*fn)(r); };
    };
    const auto owner = Access::in_academy("academyId", roles::owner);
    router.add(Method::get, "/api/academies", Access::signed_in(), h(&AcademiesService::list));
    router.add(Method::post, "/api/academies", Access::admin(), h(&AcademiesService::create));
    router.add(Method::post, "/api/academies/join", Access::signed_in(), h(&AcademiesService::join));
    router.add(Method::post, "/api/academies/draft", Access::signed_in(), h(&AcademiesService::create_draft));
    // Pending and blocked members read their academy too (the waiting screens).
    router.add(Method::get, "/api/academies/{academyId}", Access::in_academy("academyId", roles::entry),
               h(&AcademiesService::get));
    router.add(Method::put, "/api/academies/{academyId}", owner, h(&AcademiesService::update));
    router.add(Method::del, "/api/academies/{academyId}", Access::admin(), h(&AcademiesService::remove));
    router.add(Method::put, "/api/academies/{academyId}/users/{userId}/validate", owner, h(&AcademiesService::validate_member));
    router.add(Method::put, "/api/academies/{academyId}/users/{userId}/block", owner, h(&AcademiesService::block_member));
}

core::Response AcademiesService::list(core::Request& r)
{
    const auto& user = r.signed_in();
    const auto lang = reference_lang(r);
    json::array out;
    db_.read([&](storage::Connection& c) {
        // Admins see every academy; other users see each academy where they hold an entry of any
        // status. Both lists are ordered by id.
        const auto rows = user.is_admin
                              ? c.query(std::string(kAcademyColumns) + "ORDER BY id")
                              : c.query(std::string(kAcademyColumns) +
                                            "WHERE id IN (SELECT academy_id FROM user_roles WHERE user_id = ?) ORDER BY id",
                                        {user.id});
        for (const auto& row : rows) out.push_back(academy_from_row(c, row, lang));
    });
    return core::Response::data(std::move(out));
}

core::Response AcademiesService::get(core::Request& r)
{
    std::optional<json::object> academy;
    db_.read([&](storage::Connection& c) { academy = academy_json(c, r.param_int("academyId"), reference_lang(r)); });
    if (!academy) throw core::ApiError(404, "error.not_found");
    return core::Response::data(std::move(*academy));
}

core::Response AcademiesService::join(core::Request& r)
{
    BodyReader in(r);
    // Required, at most 64 characters. It is trimmed and upper-cased below to match the upper-case
    // alphabet of random_join_code.
    auto raw = in.text("code", true, 64);
    in.finish();
    const auto code = upper_trimmed(*raw);
    const auto user = r.signed_in().id;
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        // is_draft = 0 is part of the match, so a draft's code reads as invalid (404).
        auto row = c.query_one("SELECT id FROM academies WHERE join_code = ? AND is_draft = 0", {code});
        if (!row) throw core::ApiError(404, "academy.join_code_invalid");
        const auto academy_id = row->integer(0);
        // Any existing entry, even blocked or pending, gives 409, so a blocked member cannot
        // rejoin to reset their status.
        if (membership(c, user, academy_id)) throw core::ApiError(409, "academy.already_member");
        const auto now = now_iso();
        // New joiners are students awaiting approval; validate_member moves them to validated.
        c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
                  "VALUES (?, ?, 'student', 'pending_for_approval', ?, ?)",
                  {user, academy_id, now, now});
        // Both dereferences have a row: the academy was found above and the role was just inserted
        // in this transaction.
        answer["academy"] = *academy_json(c, academy_id, reference_lang(r));
        answer["user_role"] = role_json(academy_id, *membership(c, user, academy_id));
    });
    return core::Response::data(std::move(answer), 201);
}

core::Response AcademiesService::create_draft(core::Request& r) { return create_academy(r, true); }
core::Response AcademiesService::create(core::Request& r) { return create_academy(r, false); }

// When draft_by_caller is set, the caller becomes the owner and the academy stays a draft.
// Otherwise owner_id and is_draft come from the body, defaulting to no owner and not a draft.
core::Response AcademiesService::create_academy(core::Request& r, bool draft_by_caller)
{
    BodyReader in(r);
    std::optional<json::object> academy;
    db_.transaction([&](storage::Connection& c) {
        auto changes = read_academy_fields(c, in, true);
        std::optional<std::int64_t> owner_id;
        bool is_draft = true;
        if (draft_by_caller) {
            owner_id = r.signed_in().id;
        } else {
            // Optional and at least 1. An unknown user is added as a field error before finish.
            owner_id = in.integer("owner_id", false, 1);
            if (owner_id && !accounts::user_exists(c, *owner_id)) in.add_error("owner_id", "validation.unknown_user");
            is_draft = in.boolean("is_draft").value_or(false);
        }
        // Runs after every field error has been added and before any write.
        in.finish();
        const auto now = now_iso();
        std::int64_t id = 0;
        // Retries with a fresh code on a constraint error such as a join_code clash, for up to six
        // tries (attempts 0 to 5), then rethrows. name starts as '' to satisfy NOT NULL, and
        // write_changes then sets the real name.
        for (int attempt = 0;; ++attempt) {
            try {
                id = c.query_one("INSERT INTO academies (name, join_code, is_draft, owner_id, created_at, updated_at) "
                                 "VALUES ('', ?, ?, ?, ?, ?) RETURNING id",
                                 {random_join_code(), std::int64_t{is_draft ? 1 : 0},
                                  owner_id ? storage::Value(*owner_id) : storage::Value(nullptr), now, now})
                         ->integer(0);
                break;
            } catch (const storage::ConstraintError&) {
                if (attempt == 5) throw;
            }
        }
        write_changes(c, id, changes);
        // The owner, if any, gets a validated owner entry in the new academy.
        if (owner_id)
            c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
                      "VALUES (?, ?, 'owner', 'validated', ?, ?) ON CONFLICT (user_id, academy_id) DO NOTHING",
                      {*owner_id, id, now, now});
        academy = academy_json(c, id, reference_lang(r));
    });
    return core::Response::data(std::move(*academy), 201);
}

core::Response AcademiesService::update(core::Request& r)
{
    BodyReader in(r);
    const auto id = r.param_int("academyId");
    std::optional<json::object> academy;
    db_.transaction([&](storage::Connection& c) {
        // The existence check comes before the body is read, so a missing academy gives 404 rather
        // than field errors.
        if (!academy_exists(c, id)) throw core::ApiError(404, "error.not_found");
        auto changes = read_academy_fields(c, in, false);
        in.finish();
        write_changes(c, id, changes);
        // Runs even when the body changes nothing, so every accepted PUT bumps updated_at.
        c.execute("UPDATE academies SET updated_at = ? WHERE id = ?", {now_iso(), id});
        academy = academy_json(c, id, reference_lang(r));
    });
    return core::Response::data(std::move(*academy));
}

core::Response AcademiesService::remove(core::Request& r)
{
    const auto id = r.param_int("academyId");
    db_.transaction([&](storage::Connection& c) {
        // The schema declares ON DELETE CASCADE for user_roles and academy_sports. changes == 0
        // means there was no such id.
        if (c.execute("DELETE FROM academies WHERE id = ?", {id}).changes == 0) throw core::ApiError(404, "error.not_found");
    });
    return core::Response::empty();
}

core::Response AcademiesService::validate_member(core::Request& r) { return set_member_status(r, "validated"); }
core::Response AcademiesService::block_member(core::Request& r) { return set_member_status(r, "blocked"); }

core::Response AcademiesService::set_member_status(core::Request& r, const std::string& status)
{
    const auto academy_id = r.param_int("academyId");
    const auto user_id = r.param_int("userId");
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        if (!academy_exists(c, academy_id)) throw core::ApiError(404, "error.not_found");
        auto m = membership(c, user_id, academy_id);
        if (!m) throw core::ApiError(404, "error.not_found");
        // owner_managed entries can be neither validated nor blocked through these routes.
        if (m->status == "owner_managed") throw core::ApiError(409, "academy.member_owner_managed");
        if (status == "blocked") {
            auto owner = c.query_one("SELECT owner_id FROM academies WHERE id = ?", {academy_id});
            // Blocking refuses both the caller and the academy's recorded owner. A NULL owner_id,
            // left after the owner's user was deleted, protects no one under the second test.
            if (user_id == r.signed_in().id || (owner && !owner->is_null(0) && owner->integer(0) == user_id))
                throw core::ApiError(409, "academy.cannot_block_owner");
        }
        // No prior status is required: a blocked member can be validated again, and validating an
        // already validated member only bumps updated_at.
        c.execute("UPDATE user_roles SET status = ?, updated_at = ? WHERE user_id = ? AND academy_id = ?",
                  {status, now_iso(), user_id, academy_id});
        answer = role_json(academy_id, *membership(c, user_id, academy_id));
    });
    return core::Response::data(std::move(answer));
}

}  // namespace veltra::academies
