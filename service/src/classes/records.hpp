#pragma once
// Rules and classes as stored and as the endpoints answer them.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "classes/recurrence.hpp"
#include "storage/database.hpp"

namespace veltra::classes {

// The academy's zone; Europe/Paris when the stored name is unknown to the
// system's zone database. nullptr when there is no such academy.
const date::time_zone* academy_zone(storage::Connection& c, std::int64_t academy_id);

// "SELECT <every column rule_json and stored_rule read> FROM recurrence_rules r ".
extern const char* const kRuleColumns;
boost::json::object rule_json(storage::Connection& c, const storage::Row& row, const date::time_zone& zone);
// The recurrence of a row of kRuleColumns (as written, it always reads).
RecurrenceRule stored_rule(const storage::Row& row);

// "SELECT <every column class_json reads> FROM classes cl "; binds the
// requesting user's id first (his enrolment).
extern const char* const kClassColumns;
boost::json::object class_json(storage::Connection& c, const storage::Row& row);

// Texts as stored.
std::string local_text(date::local_seconds wall);     // "2026-03-02T19:00:00"
std::string instant_text(date::sys_seconds instant);  // "2026-03-02T18:00:00Z"
std::string day_codes(std::uint8_t by_day);           // "MO,WE"

}  // namespace veltra::classes
