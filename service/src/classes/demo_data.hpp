#pragma once
// The demo academies' timetable: weekly rules from four weeks back (one
// finished, one counted), the coming week's classes of some of them stored
// with bookings (one canceled, one moved), two one-off classes ahead, and two
// rules in the North academy. Runs after the academies', addresses' and
// attendance's demo data, whose 40 past classes it leaves alone (they name no
// address); the demo academy's other classes meet at its addresses. A rerun
// adds nothing already there (rules are known by academy, title and days;
// one-offs by title).
#include <string>

#include "storage/database.hpp"

namespace veltra::classes {

// Returns a line for the seed's report, empty when nothing was added.
std::string seed_demo_timetable(storage::Database& db, const std::string& now_iso);

}  // namespace veltra::classes
