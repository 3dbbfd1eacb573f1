/*
 * Reads rule and class rows and renders them as the JSON the routes answer with. kRuleColumns and
 * kClassColumns are SELECT prefixes whose column positions stored_rule, rule_json and class_json
 * read by number, so the prefix and its readers change together; callers append a WHERE clause,
 * and class queries bind the viewer's id first. Viewer::sees_all decides, per academy and cached
 * on the viewer, whether students come with emails and whether every attendance record or only the
 * viewer's own is listed. Rules keep wall-clock times read through the academy's zone; classes
 * keep UTC instants.
 */
#include "classes/records.hpp"

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>

#include "addresses/reads.hpp"
#include "core/time.hpp"
#include "records/academy.hpp"

namespace veltra::classes {

namespace json = boost::json;
using records::int_or_null;
using records::text_or_null;

namespace {

// Indexed by by_day bit: bit 0 is MO and bit 6 is SU.
constexpr const char* kDayCodes[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// Text that fails to parse, or parses to something other than an array, renders as an empty list.
json::array text_list(const std::string& stored)
{
    std::error_code ec;
    auto v = json::parse(stored, ec);
    return !ec && v.is_array() ? v.as_array() : json::array{};
}

// The query must take one id and return user ids in its first column.
json::array user_ids(storage::Connection& c, const char* sql, std::int64_t id)
{
    json::array out;
    for (const auto& row : c.query(sql, {id})) out.push_back(row.integer(0));
    return out;
}

// A person as class records name him: columns id, first_name, last_name,
// profile_picture_url, belt_color.
json::object person(const storage::Row& row)
{
    return json::object{{"id", row.integer(0)},
                        {"firstName", row.text(1)},
                        {"lastName", row.text(2)},
                        {"profilePictureUrl", text_or_null(row, 3)},
                        {"beltColor", text_or_null(row, 4)}};
}

// Sorted by last name then first name, with the id breaking ties between namesakes.
json::array class_assistants(storage::Connection& c, std::int64_t class_id)
{
    json::array out;
    for (const auto& row : c.query("SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, u.belt_color "
                                   "FROM class_assistants ca JOIN users u ON u.id = ca.user_id WHERE ca.class_id = ? "
                                   "ORDER BY u.last_name, u.first_name, u.id",
                                   {class_id}))
        out.push_back(person(row));
    return out;
}

// Students whose enrolment is not canceled, in enrolment order.
json::array class_students(storage::Connection& c, std::int64_t class_id, bool with_email)
{
    json::array out;
    for (const auto& row : c.query("SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, u.belt_color, u.email "
                                   "FROM student_classes sc JOIN users u ON u.id = sc.student_id "
                                   "WHERE sc.class_id = ? AND sc.status <> 'canceled' ORDER BY sc.id",
                                   {class_id})) {
        // The email key is added only for viewers who see everything; others get no email key at
        // all.
        auto student = person(row);
        if (with_email) student["email"] = row.text(5);
        out.push_back(std::move(student));
    }
    return out;
}

// Attendance records (attended or absent): all of them, or the viewer's own.
json::array attendance_records(storage::Connection& c, std::int64_t class_id, std::optional<std::int64_t> only)
{
    json::array out;
    // The student condition and its parameter are added together, so the placeholders always match
    // the parameters.
    const std::string sql = "SELECT id, student_id, status FROM student_classes WHERE class_id = ? "
                            "AND status IN ('attended', 'absent')" +
                            std::string(only ? " AND student_id = ?" : "") + " ORDER BY id";
    auto params = std::vector<storage::Value>{class_id};
    if (only) params.emplace_back(*only);
    for (const auto& row : c.query(sql, params))
        out.push_back(
            json::object{{"id", row.integer(0)}, {"student", json::object{{"id", row.integer(1)}}}, {"status", row.text(2)}});
    return out;
}

}  // namespace

// Returns null only when the academy is missing. A stored zone name that find_zone does not know
// falls back to Europe/Paris.
const date::time_zone* academy_zone(storage::Connection& c, std::int64_t academy_id)
{
    const auto row = c.query_one("SELECT time_zone FROM academies WHERE id = ?", {academy_id});
    if (!row) return nullptr;
    if (const auto* zone = find_zone(row->text(0))) return zone;
    return find_zone("Europe/Paris");
}

// Wall-clock text without an offset, the form stored for a rule's start and until.
std::string local_text(date::local_seconds wall) { return date::format("%Y-%m-%dT%H:%M:%S", wall); }

std::string instant_text(date::sys_seconds instant) { return core::iso8601_utc(instant.time_since_epoch().count()); }

// Codes are joined with commas in day order. For example, 5 (bits 0 and 2) gives "MO,WE".
std::string day_codes(std::uint8_t by_day)
{
    std::string out;
    for (int i = 0; i < 7; ++i)
        if (by_day & (1u << i)) out += (out.empty() ? "" : ",") + std::string(kDayCodes[i]);
    return out;
}

// Column positions run from 0 (id) to 19 (updated_at). The trailing space lets a WHERE clause be
// appended directly.
const char* const kRuleColumns =
    "SELECT r.id, r.academy_id, r.title, r.description, r.frequency, r.repeat_interval, r.start_date, r.by_day, "
    "r.until, r.repeat_count, r.duration_min, r.max_capacity, r.professor_id, r.address_id, r.required_materials, "
    "r.difficulty, r.need_subscription, r.sport_id, r.created_at, r.updated_at FROM recurrence_rules r ";

// An unknown frequency reads as weekly. A start stored with an offset is ignored, leaving the
// rule's default start.
RecurrenceRule stored_rule(const storage::Row& row)
{
    RecurrenceRule rule;
    rule.frequency = parse_frequency(row.text(4)).value_or(Frequency::weekly);
    rule.interval = row.integer(5);
    if (const auto start = parse_moment(row.text(6)); start && std::holds_alternative<date::local_seconds>(*start))
        rule.start = std::get<date::local_seconds>(*start);
    const auto codes = row.text(7);
    // Reads two-letter codes every three characters: "MO,WE,FR" yields codes at 0, 3 and 6, then
    // stops at 9 because 11 exceeds 8. Unknown codes set no bit.
    for (std::size_t at = 0; at + 2 <= codes.size(); at += 3)
        if (const auto bit = parse_day_code(codes.substr(at, 2))) rule.by_day |= *bit;
    if (const auto until = row.optional_text(8)) rule.until = parse_moment(*until);
    rule.count = row.optional_integer(9);
    return rule;
}

json::object rule_json(storage::Connection& c, const storage::Row& row, const date::time_zone& zone)
{
    const auto rule = stored_rule(row);
    json::array by_day;
    const auto codes = row.text(7);
    for (std::size_t at = 0; at + 2 <= codes.size(); at += 3) by_day.push_back(json::string(codes.substr(at, 2)));
    return json::object{
        {"id", row.integer(0)},
        {"academy_id", row.integer(1)},
        {"title", row.text(2)},
        {"description", text_or_null(row, 3)},
        {"frequency", row.text(4)},
        {"interval", row.integer(5)},
        // Instants in UTC, as the client sends them; the wall-clock time in the
        // academy's zone is what the rule keeps.
        {"start_date", instant_text(to_instant(rule.start, zone))},
        {"by_day", std::move(by_day)},
        {"until", rule.until ? json::value(instant_text(to_instant(*rule.until, zone))) : json::value(nullptr)},
        {"count", int_or_null(row, 9)},
        {"duration_min", int_or_null(row, 10)},
        {"max_capacity", int_or_null(row, 11)},
        {"professor_id", int_or_null(row, 12)},
        {"address_id", int_or_null(row, 13)},
        {"address", addresses::address_or_null(c, row.optional_integer(13))},
        {"required_materials", text_list(row.text(14))},
        {"difficulty", text_or_null(row, 15)},
        {"need_subscription", row.integer(16) != 0},
        {"sport_id", int_or_null(row, 17)},
        {"assistant_ids",
         user_ids(c, "SELECT user_id FROM recurrence_rule_assistants WHERE rule_id = ? ORDER BY user_id", row.integer(0))},
        {"created_at", row.text(18)},
        {"updated_at", row.text(19)},
    };
}

// Columns 0 to 20 are the class's fields. Column 21 counts enrolments that are not canceled.
// Column 22 is the status of the viewer's latest enrolment row (highest id), bound by the one
// placeholder that comes before any the WHERE adds.
const char* const kClassColumns =
    "SELECT cl.id, cl.academy_id, cl.recurrence_rule_id, cl.title, cl.description, cl.status, cl.original_date, "
    "cl.actual_date, cl.start_time, cl.end_time, cl.duration_min, cl.max_capacity, cl.professor_id, cl.sport_id, "
    "cl.address_id, cl.required_materials, cl.difficulty, cl.need_subscription, cl.cancel_reason, cl.created_at, "
    "cl.updated_at, "
    "(SELECT COUNT(*) FROM student_classes sc WHERE sc.class_id = cl.id AND sc.status <> 'canceled'), "
    "(SELECT sc.status FROM student_classes sc WHERE sc.class_id = cl.id AND sc.student_id = ? "
    " ORDER BY sc.id DESC LIMIT 1) "
    "FROM classes cl ";

// Admins see everything. Others see all only as validated owners or professors of that academy,
// and the answer is cached per academy, so rendering many of its classes queries once.
bool Viewer::sees_all(storage::Connection& c, std::int64_t academy_id) const
{
    if (admin_) return true;
    const auto found = staff_of_.find(academy_id);
    if (found != staff_of_.end()) return found->second;
    const bool staff = c.query_one("SELECT 1 FROM user_roles WHERE user_id = ? AND academy_id = ? AND status = 'validated' "
                                   "AND role IN ('owner', 'professor')",
                                   {user_id_, academy_id})
                           .has_value();
    staff_of_[academy_id] = staff;
    return staff;
}

json::object class_json(storage::Connection& c, const storage::Row& row, const Viewer& viewer)
{
    const auto id = row.integer(0);
    // Null when the viewer never enrolled. A canceled row still shows its status but counts as not
    // enrolled.
    const auto enrolment = row.optional_text(22);
    const bool sees_all = viewer.sees_all(c, row.integer(1));
    // Staff get every student with emails and all attendance records; others get students without
    // emails and only their own attendance.
    return json::object{
        {"id", row.integer(0)},
        {"academy_id", row.integer(1)},
        {"recurrence_rule_id", int_or_null(row, 2)},
        {"title", row.text(3)},
        {"description", text_or_null(row, 4)},
        {"status", row.text(5)},
        {"original_date", row.text(6)},
        {"actual_date", text_or_null(row, 7)},
        {"start_time", text_or_null(row, 8)},
        {"end_time", text_or_null(row, 9)},
        {"duration_min", int_or_null(row, 10)},
        {"max_capacity", int_or_null(row, 11)},
        {"professor_id", int_or_null(row, 12)},
        {"sport_id", int_or_null(row, 13)},
        {"address_id", int_or_null(row, 14)},
        {"address", addresses::address_or_null(c, row.optional_integer(14))},
        {"required_materials", text_list(row.text(15))},
        {"difficulty", text_or_null(row, 16)},
        {"need_subscription", row.integer(17) != 0},
        {"cancel_reason", text_or_null(row, 18)},
        {"assistant_ids",
         user_ids(c, "SELECT user_id FROM class_assistants WHERE class_id = ? ORDER BY user_id", row.integer(0))},
        {"assistants", class_assistants(c, id)},
        {"students", class_students(c, id, sees_all)},
        {"student_classes", attendance_records(c, id, sees_all ? std::nullopt : std::optional<std::int64_t>(viewer.user_id()))},
        {"participants_count", row.integer(21)},
        {"is_enrolled", enrolment && *enrolment != "canceled"},
        {"enrollment_status", enrolment ? json::value(*enrolment) : json::value(nullptr)},
        // Nobody owes a rating while classes cannot be rated.
        {"need_rating", false},
        {"created_at", row.text(19)},
        {"updated_at", row.text(20)},
    };
}

// Dereferences the row unchecked, so the class must exist, as the callers ensure by checking it
// earlier in the same transaction.
json::object load_class(storage::Connection& c, std::int64_t class_id, const Viewer& viewer)
{
    return class_json(c, *c.query_one(std::string(kClassColumns) + "WHERE cl.id = ?", {viewer.user_id(), class_id}), viewer);
}

}  // namespace veltra::classes
