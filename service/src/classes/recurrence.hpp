#pragma once
// Recurrence rules of the class timetable: which days a rule schedules and at
// what instant each class starts in the academy's time zone. The client expands
// rules the same way; testdata/recurrence-cases.json pins both.
//
// Semantics (iCalendar's RRULE without set positions or exception dates):
// - weekly rules count weeks from Monday; by_day limits a daily rule, picks the
//   weekdays of each week of a weekly one and of each month or year of a
//   monthly or yearly one;
// - a monthly (yearly) rule without by_day repeats the start's day of the month
//   (and month), skipping months (years) that lack it;
// - the start itself is an instance only when it matches the rule;
// - count is counted from the start; until is the last instant a class may
//   start (included) and wins over count;
// - interval or count below 1, or until before the start, schedule nothing;
// - every class starts at the start's wall-clock time on its own local day. A
//   time that a change to summer time skips moves forward by the change (02:30
//   becomes 03:30); a time that occurs twice is the first one.
#include <date/tz.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace veltra::classes {

enum class Frequency { daily, weekly, monthly, yearly };

// A time as a client sends it: a wall-clock time in the academy's zone, or an
// instant when the text carries "Z" or an offset.
using Moment = std::variant<date::local_seconds, date::sys_seconds>;

struct RecurrenceRule {
    Frequency frequency = Frequency::weekly;
    std::int64_t interval = 1;
    date::local_seconds start{};  // the first class's day and wall-clock time
    std::uint8_t by_day = 0;      // bit 0 Monday … bit 6 Sunday; 0: none given
    std::optional<Moment> until;  // last instant a class may start
    std::optional<std::int64_t> count;
};

struct Instance {
    date::local_days day;      // the local calendar day the rule schedules
    date::local_seconds wall;  // local wall-clock time the class starts
    date::sys_seconds start;   // the instant it starts
};

// The zone of that IANA name from the system's zone database; nullptr when unknown.
const date::time_zone* find_zone(std::string_view name);

// A wall-clock time in the zone as an instant (skipped times move forward,
// repeated ones are the first).
date::sys_seconds to_instant(date::local_seconds wall, const date::time_zone& zone);
date::sys_seconds to_instant(const Moment& moment, const date::time_zone& zone);

// "2026-03-02T19:00", "…:00", "…:00.000", with "Z", "+02:00" or "+0200" for an
// instant; nullopt when malformed or not a calendar date.
std::optional<Moment> parse_moment(std::string_view text);
// "daily", "weekly", "monthly", "yearly" in any case.
std::optional<Frequency> parse_frequency(std::string_view text);
// "MO" … "SU": the bit of that day in RecurrenceRule::by_day.
std::optional<std::uint8_t> parse_day_code(std::string_view text);

// The rule's classes starting in [from, to], both ends included, in order.
std::vector<Instance> expand(const RecurrenceRule& rule, date::sys_seconds from, date::sys_seconds to,
                             const date::time_zone& zone);

// The rule's class on that local calendar day, if it schedules one.
std::optional<Instance> instance_on(const RecurrenceRule& rule, date::local_days day, const date::time_zone& zone);

}  // namespace veltra::classes
