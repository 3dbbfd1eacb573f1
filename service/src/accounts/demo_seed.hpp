#pragma once
#include <string>

#include "storage/database.hpp"

namespace veltra::accounts {

// The demo accounts (see README "Demo data"), all verified, with the demo
// password. Running it again creates only the missing ones and never changes
// a password. Returns how many it created.
int seed_demo_accounts(storage::Database& db, const std::string& password, const std::string& now_iso);

}  // namespace veltra::accounts
