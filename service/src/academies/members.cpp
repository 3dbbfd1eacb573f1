/*
 * Serves one academy's member list. read_member_query validates the query string into a
 * MemberQuery, and member_filter turns that into a FROM/WHERE clause with its bound values. The
 * route runs this clause twice inside one read, once for COUNT(*) and once for the page, so the
 * total and the rows use the same filter. member_json shapes each row and depends on the fixed
 * column order of the page SELECT. Validation problems are collected and thrown together as a
 * single 422.
 */
#include "academies/members.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <array>

#include "academies/membership.hpp"
#include "core/access.hpp"
#include "core/errors.hpp"
#include "core/text.hpp"
#include "records/academy.hpp"

namespace veltra::academies {

namespace json = boost::json;
using records::text_or_null;

namespace {

// The only values the status filter accepts; any other value fails the request.
constexpr std::array<std::string_view, 4> kStatuses = {"validated", "blocked", "pending_for_approval", "owner_managed"};

// The text as a LIKE pattern matching it anywhere, its own % and _ escaped.
std::string contains_pattern(std::string_view text)
{
    // For "50%_a" the pattern is "%50\%\_a%". The backslash is escaped too because member_filter
    // declares it as the ESCAPE character.
    std::string out = "%";
    for (char ch : text) {
        if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "%";
}

// FROM and WHERE of the list with their bound values. Each filter adds its
// own condition here, so the ones still to come (gender, grades, birth years)
// are one more block each.
struct MemberFilter {
    std::string sql;
    std::vector<storage::Value> params;
};

MemberFilter member_filter(std::int64_t academy_id, const MemberQuery& q, bool postgres)
{
    // The academy id is the first bound value; each later condition appends its values in the same
    // order as its placeholders.
    MemberFilter f{"FROM user_roles ur JOIN users u ON u.id = ur.user_id WHERE ur.academy_id = ?", {academy_id}};
    if (!q.statuses.empty()) {
        f.sql += " AND ur.status IN (";
        for (std::size_t i = 0; i < q.statuses.size(); ++i) {
            // Two statuses give "IN (?, ?)", with one bound value each.
            f.sql += i ? ", ?" : "?";
            f.params.emplace_back(q.statuses[i]);
        }
        f.sql += ")";
    }
    if (q.text) {
        // Both sides go through the engine's LOWER, so they fold alike (SQLite
        // folds ASCII letters only). users.email is a NOCASE column, whose
        // PostgreSQL stand-in collation refuses LIKE: there the pattern names
        // a deterministic one.
        const std::string like =
            std::string(" LIKE LOWER(CAST(? AS TEXT))") + (postgres ? " COLLATE \"C\"" : "") + " ESCAPE '\\'";
        // The pattern is bound four times, once per LIKE, so the loop below must match the number
        // of LIKEs here. The full-name branch lets "john smi" match John Smith.
        f.sql += " AND (LOWER(u.first_name)" + like + " OR LOWER(u.last_name)" + like +
                 " OR LOWER(u.first_name || ' ' || u.last_name)" + like + " OR LOWER(u.email)" + like + ")";
        const auto pattern = contains_pattern(*q.text);
        for (int i = 0; i < 4; ++i) f.params.emplace_back(pattern);
    }
    return f;
}

// One AcademyMember. The status and role in this academy sit in user_roles
// (this academy's entry only); an owner-managed member's e-mail is not shown.
json::object member_json(const storage::Row& row, std::int64_t academy_id)
{
    // The column indices follow the page SELECT in register_member_routes: 10 is ur.role, 11 is
    // ur.status, and 12 and 13 are that role's timestamps.
    const auto status = row.text(11);
    return json::object{
        {"id", row.integer(0)},
        {"firstName", row.text(1)},
        {"lastName", row.text(2)},
        {"email", status == "owner_managed" ? json::value(nullptr) : json::value(row.text(3))},
        {"birthday", text_or_null(row, 4)},
        {"gender", text_or_null(row, 5)},
        {"beltColor", text_or_null(row, 6)},
        {"weightCategory", text_or_null(row, 7)},
        {"profilePictureUrl", text_or_null(row, 8)},
        {"is_admin", row.integer(9) != 0},
        {"role", row.text(10)},
        {"user_roles", json::array{json::object{{"academy_id", academy_id},
                                                {"role", row.text(10)},
                                                {"status", status},
                                                {"createdAt", row.text(12)},
                                                {"updatedAt", row.text(13)}}}},
    };
}

}  // namespace

MemberQuery read_member_query(const core::Request& r)
{
    MemberQuery q;
    std::vector<core::FieldError> errors;
    // A value that is not an integer, or is below 1, records an error. The fallback only lets
    // parsing go on so that every bad field is reported. An absent parameter takes the fallback
    // without an error.
    const auto positive = [&](const char* name, std::int64_t fallback) {
        std::optional<std::int64_t> v;
        try {
            v = r.query_integer(name);
        } catch (const core::ApiError&) {
            errors.push_back({name, "validation.positive_integer"});
            return fallback;
        }
        if (v && *v < 1) errors.push_back({name, "validation.positive_integer"});
        return v.value_or(fallback);
    };
    q.page = positive("page", 1);
    // limit=5000 becomes 1000. The cap is applied after validation, so limit=0 still fails.
    q.limit = std::min(positive("limit", 100), kMaxMemberPage);
    if (const auto text = r.query_value("q")) {
        auto trimmed = core::trim(*text);
        // A blank or whitespace-only q means no text filter.
        if (!trimmed.empty()) q.text = std::move(trimmed);
    }
    if (const auto list = r.query_value("status")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const auto item = core::trim(rest.substr(0, comma));
            // "validated,,blocked," yields two items: the empty pieces are skipped.
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            if (item.empty()) continue;
            // The first unknown status records one error and stops reading the list.
            if (std::find(kStatuses.begin(), kStatuses.end(), item) == kStatuses.end()) {
                errors.push_back({"status", "validation.member_status"});
                break;
            }
            // Duplicates are dropped, so the IN list has no repeated values.
            if (std::find(q.statuses.begin(), q.statuses.end(), item) == q.statuses.end()) q.statuses.push_back(item);
        }
    }
    if (!errors.empty()) throw core::validation_error(std::move(errors));
    return q;
}

void register_member_routes(core::Router& router, storage::Database& db)
{
    router.add(core::Method::get, "/api/academies/{academyId}/users", core::Access::in_academy("academyId", core::roles::members),
               [&db](core::Request& r) {
                   const auto academy_id = r.param_int("academyId");
                   const auto q = read_member_query(r);
                   const auto filter = member_filter(academy_id, q, db.engine() == "postgresql");
                   json::array members;
                   std::int64_t total = 0;
                   db.read([&](storage::Connection& c) {
                       if (!academy_exists(c, academy_id)) throw core::ApiError(404, "error.not_found");  // admins only
                       // COUNT ignores LIMIT and OFFSET, so total counts every matching member,
                       // not just this page.
                       total = c.query("SELECT COUNT(*) " + filter.sql, filter.params).at(0).integer(0);
                       auto params = filter.params;
                       params.emplace_back(q.limit);
                       // The page is 1-based: page 3 with limit 100 skips 200 rows.
                       params.emplace_back((q.page - 1) * q.limit);
                       // Ordering ends on u.id, so members with equal names keep the same order
                       // from one page to the next.
                       for (const auto& row :
                            c.query("SELECT u.id, u.first_name, u.last_name, u.email, u.birthday, u.gender, u.belt_color, "
                                    "u.weight_category, u.profile_picture_url, u.is_admin, ur.role, ur.status, ur.created_at, "
                                    "ur.updated_at " +
                                        filter.sql + " ORDER BY LOWER(u.first_name), LOWER(u.last_name), u.id LIMIT ? OFFSET ?",
                                    params))
                           members.push_back(member_json(row, academy_id));
                   });
                   // per_page reports the capped limit, not the one the request asked for.
                   return core::Response::json(
                       json::object{{"data", std::move(members)},
                                    {"meta", json::object{{"total", total}, {"page", q.page}, {"per_page", q.limit}}}});
               });
}

}  // namespace veltra::academies
