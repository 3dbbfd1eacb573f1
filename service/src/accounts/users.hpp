#pragma once
// User records and the CurrentUser answer.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace veltra::accounts {

struct UserRecord {
    std::int64_t id = 0;
    std::string email;
    std::optional<std::string> password_hash;
    bool is_admin = false;
    bool mfa_enabled = false;
    std::optional<std::string> mfa_secret;          // sealed
    std::optional<std::string> mfa_pending_secret;  // sealed
    std::optional<std::int64_t> mfa_last_step;
};

struct NewUser {
    std::string email;
    std::string password_hash;
    std::string first_name;
    std::string last_name;
    bool is_admin = false;
    std::string status = "unverified";
    std::optional<std::string> belt_color;
};

std::optional<UserRecord> find_user(storage::Connection& c, std::int64_t id);
std::optional<UserRecord> find_user_by_email(storage::Connection& c, const std::string& email);
std::int64_t create_user(storage::Connection& c, const NewUser& user, const std::string& now_iso);
bool user_exists(storage::Connection& c, std::int64_t user_id);
// The belt shown for the user (a grade code); updated_at is touched when given.
void set_belt_color(storage::Connection& c, std::int64_t user_id, const std::string& belt,
                    const std::optional<std::string>& now_iso = std::nullopt);

// Membership with a validated status and one of the roles.
bool has_academy_role(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id,
                      const std::vector<std::string>& roles);
// Membership of any status with one of the roles.
bool has_academy_entry(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id,
                       const std::vector<std::string>& roles);
bool owns_an_academy(storage::Connection& c, std::int64_t user_id);

// The signed-in user as GET /api/users/me answers it; the sports of its
// academy are named in lang (see records::reference_lang).
boost::json::object current_user(storage::Connection& c, std::int64_t user_id, const std::string& lang);

// Trimmed and lower-cased, for look-ups and storage.
std::string normalize_email(std::string_view email);

}  // namespace veltra::accounts
