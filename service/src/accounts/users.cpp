/*
 * Reads and writes user rows and academy memberships on the caller's connection. Lookups share one
 * column list, which to_record turns into a UserRecord, and they match e-mail addresses after
 * normalize_email. Role checks read the user_roles row for a user and an academy. current_user
 * builds the signed-in user's JSON with every membership and the first academy's record.
 */
#include "accounts/users.hpp"

#include <boost/json/array.hpp>

#include <cctype>

#include "records/academy.hpp"

namespace veltra::accounts {

using records::text_or_null;

namespace {
// The trailing space lets a WHERE clause be appended directly. to_record reads these columns by
// position, so the two must change together.
constexpr const char* kUserColumns =
    "SELECT id, email, password_hash, is_admin, mfa_enabled, mfa_secret, mfa_pending_secret, mfa_last_step FROM users ";

UserRecord to_record(const storage::Row& r)
{
    UserRecord u;
    u.id = r.integer(0);
    u.email = r.text(1);
    u.password_hash = r.optional_text(2);
    u.is_admin = r.integer(3) != 0;
    u.mfa_enabled = r.integer(4) != 0;
    u.mfa_secret = r.optional_text(5);
    u.mfa_pending_secret = r.optional_text(6);
    u.mfa_last_step = r.optional_integer(7);
    return u;
}
}  // namespace

std::string normalize_email(std::string_view email)
{
    auto b = email.find_first_not_of(" \t\r\n");
    auto e = email.find_last_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    std::string out(email.substr(b, e - b + 1));
    for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::optional<UserRecord> find_user(storage::Connection& c, std::int64_t id)
{
    auto row = c.query_one(std::string(kUserColumns) + "WHERE id = ?", {id});
    if (!row) return std::nullopt;
    return to_record(*row);
}

std::optional<UserRecord> find_user_by_email(storage::Connection& c, const std::string& email)
{
    // The email column is COLLATE NOCASE as well, so case never decides a match; normalizing also
    // trims surrounding whitespace.
    auto row = c.query_one(std::string(kUserColumns) + "WHERE email = ?", {normalize_email(email)});
    if (!row) return std::nullopt;
    return to_record(*row);
}

std::int64_t create_user(storage::Connection& c, const NewUser& u, const std::string& now_iso)
{
    auto row =
        c.query_one("INSERT INTO users (email, password_hash, first_name, last_name, is_admin, status, belt_color, created_at, "
                    "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                    {normalize_email(u.email), u.password_hash, u.first_name, u.last_name, std::int64_t{u.is_admin ? 1 : 0},
                     u.status, u.belt_color ? storage::Value(*u.belt_color) : storage::Value(nullptr), now_iso, now_iso});
    return row->integer(0);
}

bool user_exists(storage::Connection& c, std::int64_t user_id)
{
    return c.query_one("SELECT 1 FROM users WHERE id = ?", {user_id}).has_value();
}

void set_belt_color(storage::Connection& c, std::int64_t user_id, const std::string& belt,
                    const std::optional<std::string>& now_iso)
{
    // Without now_iso, updated_at keeps its old value.
    if (now_iso) c.execute("UPDATE users SET belt_color = ?, updated_at = ? WHERE id = ?", {belt, *now_iso, user_id});
    else c.execute("UPDATE users SET belt_color = ? WHERE id = ?", {belt, user_id});
}

namespace {
bool holds_role(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id, const std::vector<std::string>& roles,
                bool validated_only)
{
    auto row = c.query_one("SELECT role, status FROM user_roles WHERE user_id = ? AND academy_id = ?", {user_id, academy_id});
    // has_academy_role passes true here, so the status must be exactly "validated";
    // has_academy_entry accepts any status. An empty roles list matches nothing.
    if (!row || (validated_only && row->text(1) != "validated")) return false;
    const auto role = row->text(0);
    for (const auto& r : roles)
        if (r == role) return true;
    return false;
}
}  // namespace

bool has_academy_role(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id,
                      const std::vector<std::string>& roles)
{
    return holds_role(c, user_id, academy_id, roles, true);
}

bool has_academy_entry(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id,
                       const std::vector<std::string>& roles)
{
    return holds_role(c, user_id, academy_id, roles, false);
}

bool owns_an_academy(storage::Connection& c, std::int64_t user_id)
{
    return c.query_one("SELECT 1 FROM user_roles WHERE user_id = ? AND role = 'owner' LIMIT 1", {user_id}).has_value();
}

boost::json::object current_user(storage::Connection& c, std::int64_t user_id, const std::string& lang)
{
    auto u =
        c.query_one("SELECT id, email, first_name, last_name, is_admin, status, belt_color, weight_category, gender, birthday, "
                    "phone_number, profile_picture_url, mfa_enabled, created_at, updated_at FROM users WHERE id = ?",
                    {user_id});
    // An unknown user yields an empty object rather than an error.
    if (!u) return {};
    boost::json::object out;
    out["id"] = u->integer(0);
    out["email"] = u->text(1);
    out["firstName"] = u->text(2);
    out["lastName"] = u->text(3);
    out["is_admin"] = u->integer(4) != 0;
    out["status"] = u->text(5);
    out["beltColor"] = text_or_null(*u, 6);
    out["weightCategory"] = text_or_null(*u, 7);
    out["gender"] = text_or_null(*u, 8);
    out["birthday"] = text_or_null(*u, 9);
    out["phoneNumber"] = text_or_null(*u, 10);
    out["profilePictureUrl"] = text_or_null(*u, 11);
    out["mfa_enabled"] = u->integer(12) != 0;
    out["createdAt"] = u->text(13);
    out["updatedAt"] = u->text(14);

    boost::json::array roles;
    std::optional<std::int64_t> first_academy;
    // Rows are ordered by created_at, then by id, so the first row is the earliest membership and
    // a tie falls to the lower id.
    for (const auto& r : c.query("SELECT academy_id, role, status, created_at, updated_at FROM user_roles "
                                 "WHERE user_id = ? ORDER BY created_at, id",
                                 {user_id})) {
        if (!first_academy) first_academy = r.integer(0);
        roles.push_back(boost::json::object{{"academy_id", r.integer(0)},
                                            {"role", r.text(1)},
                                            {"status", r.text(2)},
                                            {"createdAt", r.text(3)},
                                            {"updatedAt", r.text(4)}});
    }
    out["user_roles"] = std::move(roles);
    // The first academy the user joined, as the very record the academy
    // endpoints answer: the client keeps it as the active academy and
    // compares it with theirs field by field.
    if (first_academy) {
        // When academy_json gives nothing, both academy_id and academy are left out, though
        // user_roles still lists the membership.
        if (auto academy = records::academy_json(c, *first_academy, lang)) {
            out["academy_id"] = *first_academy;
            out["academy"] = std::move(*academy);
        }
    }
    return out;
}

}  // namespace veltra::accounts
