#pragma once
#include <string>

#include "storage/database.hpp"

namespace veltra::accounts {

struct SeedReport {
    int users_created = 0;
    bool academy_created = false;
};

// The demo academy with an owner, a professor and three students. Running it
// again creates only what is missing and never changes existing passwords.
SeedReport seed_demo(storage::Database& db, const std::string& password, const std::string& now_iso);

}  // namespace veltra::accounts
