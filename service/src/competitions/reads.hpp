#pragma once
// What other subsystems read of competitions.
#include <cstdint>
#include <string>

#include "storage/database.hpp"

namespace veltra::competitions {

// Competitions the user is registered in, dated after `after` (exclusive; ""
// for since ever) and up to `until` (inclusive), both ISO 8601 UTC texts.
std::int64_t registered_participations(storage::Connection& c, std::int64_t user_id, const std::string& after,
                                       const std::string& until);

}  // namespace veltra::competitions
