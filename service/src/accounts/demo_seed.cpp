#include "accounts/demo_seed.hpp"

#include <optional>

#include "accounts/crypto.hpp"
#include "accounts/users.hpp"

namespace veltra::accounts {

namespace {
struct DemoPerson {
    const char* email;
    const char* first;
    const char* last;
    const char* belt;  // nullptr: none
};

// The demo academy's members (their roles come with the academies' demo
// data), the second academy's owner and a newcomer who belongs nowhere.
constexpr DemoPerson kPeople[] = {
    {"owner@demo.veltra.test", "Olivia", "Owner", "black"},     {"professor@demo.veltra.test", "Paulo", "Professor", "brown"},
    {"student1@demo.veltra.test", "Sofia", "Student", "white"}, {"student2@demo.veltra.test", "Samuel", "Student", "blue"},
    {"student3@demo.veltra.test", "Sara", "Student", "purple"}, {"owner2@demo.veltra.test", "Nora", "North", nullptr},
    {"newcomer@demo.veltra.test", "Nico", "Newcomer", nullptr},
};
}  // namespace

int seed_demo_accounts(storage::Database& db, const std::string& password, const std::string& now_iso)
{
    // Hashing is slow: only when an account is missing.
    bool missing = false;
    db.read([&](storage::Connection& c) {
        for (const auto& p : kPeople) missing |= !find_user_by_email(c, p.email);
    });
    if (!missing) return 0;
    const std::string hash = crypto::hash_password(password);
    int created = 0;
    db.transaction([&](storage::Connection& c) {
        for (const auto& p : kPeople) {
            if (find_user_by_email(c, p.email)) continue;
            create_user(c,
                        NewUser{p.email, hash, p.first, p.last, false, "verified",
                                p.belt ? std::optional<std::string>(p.belt) : std::nullopt},
                        now_iso);
            ++created;
        }
    });
    return created;
}

}  // namespace veltra::accounts
