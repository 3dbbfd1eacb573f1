#pragma once
// What other subsystems read of sports and grades.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "storage/database.hpp"

namespace veltra::sports {

struct Sport {
    std::int64_t id = 0;
    bool can_graduate = false;
};

std::optional<Sport> sport_by_slug(storage::Connection& c, const std::string& slug);
std::optional<Sport> sport_by_id(storage::Connection& c, std::int64_t id);
// The grade of that code in the sport, if any.
std::optional<std::int64_t> grade_by_code(storage::Connection& c, std::int64_t sport_id, const std::string& code);
bool grade_of_sport(storage::Connection& c, std::int64_t grade_id, std::int64_t sport_id);

// "SELECT <the Grade record's columns, name in lang ?> FROM grades g ": the
// caller binds the language first and adds its WHERE and ORDER BY.
extern const char* const kGradeColumns;
// A row of kGradeColumns as the Grade record.
boost::json::object grade_json(const storage::Row& row);

}  // namespace veltra::sports
