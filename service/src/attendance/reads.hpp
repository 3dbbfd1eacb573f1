#pragma once
// What other subsystems read of attendance.
#include <cstdint>
#include <string>

#include "storage/database.hpp"

namespace veltra::attendance {

// Classes of the academy the student attended, dated (actual date, else the
// original one) after `after` (exclusive; "" for since ever) and up to
// `until` (inclusive), both ISO 8601 UTC texts.
std::int64_t classes_attended(storage::Connection& c, std::int64_t academy_id, std::int64_t student_id, const std::string& after,
                              const std::string& until);

}  // namespace veltra::attendance
