#pragma once
// The demo academy's two places: its main dojo (the primary address) and an
// annex room round the corner, both in Paris. Runs after the academies' demo
// seed; a rerun adds only a missing one (known by name).
#include <cstdint>
#include <optional>
#include <string>

#include "storage/database.hpp"

namespace veltra::addresses {

// Returns a line for the seed's report, empty when nothing was added.
std::string seed_demo_addresses(storage::Database& db, const std::string& now_iso);

// The demo academy's main dojo and annex room, once seeded.
std::optional<std::int64_t> demo_main_dojo_id(storage::Connection& c);
std::optional<std::int64_t> demo_annex_room_id(storage::Connection& c);

}  // namespace veltra::addresses
