#pragma once
// Rules and classes as stored and as the endpoints answer them.
#include <boost/json/object.hpp>

#include <cstdint>
#include <map>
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

// Who reads a class. His own enrolment gives the viewer's fields; the staff of
// the class's academy and administrators also see the students' e-mails and
// everyone's attendance records, other members only their own record.
class Viewer {
public:
    Viewer(std::int64_t user_id, bool admin) : user_id_(user_id), admin_(admin) {}

    std::int64_t user_id() const { return user_id_; }
    bool sees_all(storage::Connection& c, std::int64_t academy_id) const;

private:
    std::int64_t user_id_;
    bool admin_;
    mutable std::map<std::int64_t, bool> staff_of_;  // academy -> validated owner or professor
};

// "SELECT <every column class_json reads> FROM classes cl "; binds the
// requesting user's id first (his enrolment).
extern const char* const kClassColumns;
boost::json::object class_json(storage::Connection& c, const storage::Row& row, const Viewer& viewer);
// One class as the viewer sees it (the class exists).
boost::json::object load_class(storage::Connection& c, std::int64_t class_id, const Viewer& viewer);

// Texts as stored.
std::string local_text(date::local_seconds wall);     // "2026-03-02T19:00:00"
std::string instant_text(date::sys_seconds instant);  // "2026-03-02T18:00:00Z"
std::string day_codes(std::uint8_t by_day);           // "MO,WE"

}  // namespace veltra::classes
