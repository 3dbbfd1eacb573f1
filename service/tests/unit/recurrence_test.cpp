// Recurrence rules against the case table the client runs too
// (testdata/recurrence-cases.json), plus the service's own reading of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "classes/recurrence.hpp"
#include "classes/rule_input.hpp"

namespace {

using namespace veltra::classes;

// The file is read and parsed on the first call only and kept in a function-local static. Every
// later call reuses it. A malformed file makes boost::json::parse throw on that first call.
const boost::json::object& table()
{
    static const boost::json::value parsed = [] {
        std::ifstream file(VELTRA_RECURRENCE_CASES);
        std::stringstream text;
        text << file.rdbuf();
        return boost::json::parse(text.str());
    }();
    return parsed.as_object();
}

// as_string throws if a table entry is not a JSON string, which fails the test that reads it.
std::string text(const boost::json::value& v) { return std::string(v.as_string()); }

// Wall times are printed with no zone suffix and instants with a trailing Z, matching the table's
// "local" and "utc" strings.
std::string wall_text(date::local_seconds wall) { return date::format("%FT%T", wall); }
std::string instant_text(date::sys_seconds instant) { return date::format("%FT%TZ", instant); }

// Each Case holds one table row, already read with its zone. from and to are the window converted
// to UTC instants.
struct Case {
    std::string name;
    const date::time_zone* zone = nullptr;
    RuleInput input;
    date::sys_seconds from, to;
    std::vector<std::pair<std::string, std::string>> expected;  // local, utc
};

// Each call rebuilds the cases from the cached table. A row with an unknown zone is reported as a
// failure and skipped, so the remaining rows still run.
std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const auto& entry : table().at("cases").as_array()) {
        const auto& c = entry.as_object();
        Case one;
        one.name = text(c.at("name"));
        one.zone = find_zone(c.at("zone").as_string());
        if (!one.zone) ADD_FAILURE() << one.name << ": unknown zone";
        if (!one.zone) continue;
        one.input = read_rule(c.at("rule").as_object(), *one.zone);
        const auto& window = c.at("window").as_object();
        // The window ends go through parse_moment, and the result is dereferenced without a check,
        // so the table's window strings must parse. to_instant then applies the case's zone.
        one.from = to_instant(*parse_moment(window.at("start").as_string()), *one.zone);
        one.to = to_instant(*parse_moment(window.at("end").as_string()), *one.zone);
        for (const auto& e : c.at("expected").as_array()) one.expected.emplace_back(text(e.at("local")), text(e.at("utc")));
        all.push_back(std::move(one));
    }
    return all;
}

TEST(RecurrenceCases, EveryCaseExpandsAsTheTableSays)
{
    const auto all = cases();
    // Requiring at least 20 cases keeps an empty or truncated table from passing trivially.
    ASSERT_GE(all.size(), 20u);
    for (const auto& c : all) {
        SCOPED_TRACE(c.name);
        // This is an ASSERT inside the loop, so the first case without a rule ends the whole test
        // rather than just that case.
        ASSERT_TRUE(c.input.rule.has_value());
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& instance : expand(*c.input.rule, c.from, c.to, *c.zone))
            got.emplace_back(wall_text(instance.wall), instant_text(instance.start));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(RecurrenceCases, InstanceOnNamesTheClassOfEachDayInsideTheWindow)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> by_day;  // local day → local start
        // Each expected instance is keyed by its first ten characters. For example,
        // "2026-03-02T19:00:00" is keyed as "2026-03-02".
        for (const auto& [local, utc] : c.expected) by_day[local.substr(0, 10)] = local;
        // Whole days only: the window's first and last days may be cut.
        const auto first = date::floor<date::days>(c.zone->to_local(c.from)) + date::days{1};
        const auto last = date::floor<date::days>(c.zone->to_local(c.to)) - date::days{1};
        for (auto day = first; day <= last; day += date::days{1}) {
            const auto key = date::format("%F", day);
            const auto instance = instance_on(*c.input.rule, day, *c.zone);
            const auto wanted = by_day.find(key);
            // A whole day with no expected instance must produce nothing from instance_on.
            if (wanted == by_day.end()) {
                EXPECT_FALSE(instance.has_value()) << key;
            } else {
                ASSERT_TRUE(instance.has_value()) << key;
                EXPECT_EQ(wall_text(instance->wall), wanted->second);
                // The instance's day must be the local day that was asked for.
                EXPECT_EQ(instance->day, day);
            }
        }
    }
}

TEST(RecurrenceCases, RulesThatScheduleClassesReadWithoutProblems)
{
    for (const auto& c : cases()) {
        // Cases that expand to nothing are skipped, since their rules may legitimately read with
        // problems.
        if (c.expected.empty()) continue;
        SCOPED_TRACE(c.name);
        // gtest builds the message only when the check fails, so front() is reached only when at
        // least one problem exists.
        EXPECT_TRUE(c.input.problems.empty()) << c.input.problems.front().field;
    }
}

TEST(RecurrenceCases, EveryRefusedInputNamesItsField)
{
    const auto* paris = find_zone("Europe/Paris");
    ASSERT_NE(paris, nullptr);
    for (const auto& entry : table().at("invalid").as_array()) {
        const auto& c = entry.as_object();
        SCOPED_TRACE(text(c.at("name")));
        const auto input = read_rule(c.at("rule").as_object(), *paris);
        const auto field = text(c.at("field"));
        // Any problem naming the field is enough; other problems may be present as well.
        const bool named =
            std::any_of(input.problems.begin(), input.problems.end(), [&](const RuleProblem& p) { return p.field == field; });
        EXPECT_TRUE(named) << "expected a problem on " << field;
    }
}

TEST(Recurrence, InstanceOnADayBeforeTheStartOrAfterTheCountIsNone)
{
    const auto* paris = find_zone("Europe/Paris");
    ASSERT_NE(paris, nullptr);
    RecurrenceRule rule;
    rule.frequency = Frequency::weekly;
    rule.start = std::get<date::local_seconds>(*parse_moment("2026-03-02T19:00:00"));
    rule.by_day = *parse_day_code("MO");
    // This weekly Monday rule starting 2026-03-02 with count 2 yields 03-02 and 03-09. So 02-23
    // falls before the start and 03-16 would be a third instance.
    rule.count = 2;
    using date::local_days;
    using namespace date::literals;
    EXPECT_FALSE(instance_on(rule, local_days{2026_y / 2 / 23}, *paris));
    EXPECT_TRUE(instance_on(rule, local_days{2026_y / 3 / 9}, *paris));
    EXPECT_FALSE(instance_on(rule, local_days{2026_y / 3 / 16}, *paris));
}

TEST(Recurrence, MomentsAreWallClockUnlessTheyCarryAnOffset)
{
    // A moment with no seconds reads as a wall time with seconds 00.
    const auto wall = parse_moment("2026-03-02T19:00");
    ASSERT_TRUE(wall && std::holds_alternative<date::local_seconds>(*wall));
    EXPECT_EQ(wall_text(std::get<date::local_seconds>(*wall)), "2026-03-02T19:00:00");

    // Each string is the same instant: 19:00+01:00, 20:00+0200 and 15:00-03:00 all give 18:00Z.
    // The .250 fraction is not shown in the seconds-precision text.
    for (const char* same :
         {"2026-03-02T18:00:00Z", "2026-03-02T19:00:00.250+01:00", "2026-03-02T20:00:00+0200", "2026-03-02T15:00:00-03:00"}) {
        const auto instant = parse_moment(same);
        ASSERT_TRUE(instant && std::holds_alternative<date::sys_seconds>(*instant)) << same;
        EXPECT_EQ(instant_text(std::get<date::sys_seconds>(*instant)), "2026-03-02T18:00:00Z") << same;
    }
    // Rejected inputs are empty text, a date alone, February 29 of a non-leap year, hour 24, a
    // trailing letter, a one-digit offset, an unpadded month or day, and free text.
    for (const char* bad : {"", "2026-03-02", "2026-02-29T10:00:00", "2026-03-02T24:00:00", "2026-03-02T19:00:00X",
                            "2026-03-02T19:00:00+1", "2026-3-2T19:00:00", "next week"})
        EXPECT_FALSE(parse_moment(bad)) << bad;
}

TEST(Recurrence, ZonesComeFromTheSystemDatabase)
{
    // find_zone returns nullptr both for a name the zone database lacks and for an empty name.
    EXPECT_NE(find_zone("America/Sao_Paulo"), nullptr);
    EXPECT_EQ(find_zone("Europe/Atlantis"), nullptr);
    EXPECT_EQ(find_zone(""), nullptr);
}

}  // namespace
