/*
 * Seeds a demo academy's timetable: weekly recurrence rules, one-off classes some weeks ahead, and
 * classes dated from today, with their bookings, assistants and addresses. seed_demo_timetable
 * opens one transaction and builds a Seeder, which resolves the clock, sport and demo users once.
 * It then runs the rule, one-off and day-class tables through it, in that order, before attaching
 * addresses. Rules are skipped when their academy, title and days already exist, and one-offs when
 * their title does, so a rerun creates nothing and reports an empty string. Times are built as
 * local times in the academy's zone and stored as instants, except a rule's start.
 */
#include "classes/demo_data.hpp"

#include <vector>

#include "academies/demo_seed.hpp"
#include "accounts/users.hpp"
#include "addresses/demo_seed.hpp"
#include "classes/materialise.hpp"
#include "classes/records.hpp"
#include "core/dates.hpp"
#include "sports/catalogue.hpp"

namespace veltra::classes {

namespace {

using namespace std::chrono;

// One bit per ISO weekday: Monday (ISO 1) is bit 0 and Sunday (ISO 7) is bit 6, the shift add_rule
// uses. MO | WE | FR is 1 + 4 + 16 = 21.
enum Day : std::uint8_t { MO = 1, TU = 2, WE = 4, TH = 8, FR = 16, SA = 32, SU = 64 };

// What happens to the first stored class of a rule.
enum class First { kept, canceled, moved };

// One weekly rule of the seed. demo_rules fills these positionally, so the field order here is the
// order of every initializer.
struct DemoRule {
    bool north;  // the North academy's, taught by its owner; else the demo academy's
    const char* title;
    const char* description;
    std::uint8_t days;
    int hour, minute, duration;
    int capacity;  // 0: none
    const char* difficulty;
    const char* materials;  // JSON list
    int weeks_back;         // the rule starts on the first of its days from the Monday that many weeks back
    int ended_days_ago;     // > 0: until the end of that local day (a finished rule)
    int count;              // > 0: that many classes
    bool store_week;        // the coming seven days' classes are stored
    std::vector<const char*> booked;
    First first;
    bool need_subscription = false;
    const char* assistant = nullptr;  // besides owner@
};

// Built once on first use. The students are referenced by email and resolved at seeding, so a
// booking of a missing user is skipped.
const std::vector<DemoRule>& demo_rules()
{
    static const char* const s1 = "student1@demo.veltra.test";
    static const char* const s2 = "student2@demo.veltra.test";
    static const char* const s3 = "student3@demo.veltra.test";
    // Reading the first entry: Monday, Wednesday and Friday at 19:00 for 60 minutes, with no
    // capacity, starting four weeks back and never ending. The coming week's classes are stored,
    // all three students are booked, and the first stored class is moved.
    static const std::vector<DemoRule> rules = {
        {false,
         "Fundamentals",
         "Positions, escapes and the basic submissions.",
         MO | WE | FR,
         19,
         0,
         60,
         0,
         "beginner",
         R"(["Gi"])",
         4,
         0,
         0,
         true,
         {s1, s2, s3},
         First::moved},
        {false,
         "Advanced",
         "Long drilling rounds and specific sparring.",
         TU | TH,
         19,
         0,
         90,
         0,
         "advanced",
         R"(["Gi"])",
         4,
         0,
         0,
         true,
         {s1, s3},
         First::canceled},
        {false,
         "No-gi",
         "Grappling without the gi.",
         WE,
         20,
         30,
         60,
         0,
         "intermediate",
         R"(["Rash guard", "Shorts"])",
         4,
         0,
         0,
         true,
         {s2},
         First::kept},
        {false,
         "No-gi",
         "Lunchtime grappling without the gi.",
         FR,
         12,
         15,
         60,
         0,
         "intermediate",
         R"(["Rash guard", "Shorts"])",
         4,
         0,
         0,
         false,
         {},
         First::kept},
        {false,
         "Kids",
         "Games, falls and first techniques for children.",
         TU | TH,
         17,
         30,
         45,
         20,
         "beginner",
         R"(["Gi"])",
         4,
         0,
         0,
         true,
         {},
         First::kept},
        {false,
         "Open mat",
         "Free rolling, all levels welcome.",
         SA,
         11,
         0,
         120,
         0,
         "all_levels",
         "[]",
         4,
         0,
         0,
         true,
         {s1, s2, s3},
         First::kept},
        {false,
         "Morning drills",
         "An early session that ran until two weeks ago.",
         TU | TH,
         7,
         0,
         60,
         0,
         "intermediate",
         R"(["Gi"])",
         10,
         14,
         0,
         false,
         {},
         First::kept},
        {false,
         "Competition prep",
         "Eight Saturdays of preparation for the spring open.",
         SA,
         15,
         0,
         90,
         0,
         "advanced",
         "[]",
         3,
         0,
         8,
         false,
         {},
         First::kept},
        {true,
         "Fundamentals",
         "Basics for every level.",
         MO | TH,
         18,
         30,
         60,
         0,
         "beginner",
         R"(["Gi"])",
         4,
         0,
         0,
         false,
         {},
         First::kept},
        {true, "Open mat", "Sunday rolling.", SU, 10, 0, 90, 0, "all_levels", "[]", 4, 0, 0, false, {}, First::kept},
        // Members join it only with a subscription that includes it.
        {false,
         "Competition team",
         "Hard rounds for the academy's competitors.",
         TH,
         20,
         30,
         60,
         12,
         "advanced",
         R"(["Gi", "Mouth guard"])",
         2,
         0,
         0,
         false,
         {},
         First::kept,
         true},
        // student3 assists the professor here.
        {false,
         "Beginners' corner",
         "A calm first hour for new members.",
         SU,
         10,
         0,
         60,
         0,
         "beginner",
         R"(["Gi"])",
         2,
         0,
         0,
         false,
         {},
         First::kept,
         false,
         s3},
    };
    return rules;
}

// Example: the guest seminar has weeks_ahead 2 and weekday 5. It falls on the Saturday two weeks
// after this week's Monday, at 14:00 for 180 minutes, capped at 30.
struct OneOff {
    const char* title;
    const char* description;
    int weeks_ahead;  // from this week's Monday
    int weekday;      // 0 Monday … 6 Sunday
    int hour, minute, duration, capacity;
    const char* difficulty;
    std::vector<const char*> booked;
};

const std::vector<OneOff>& one_offs()
{
    static const std::vector<OneOff> classes = {
        {"Guest seminar: leg locks",
         "Three hours with a visiting black belt.",
         2,
         5,
         14,
         0,
         180,
         30,
         "advanced",
         {"student1@demo.veltra.test", "student2@demo.veltra.test"}},
        {"Holiday open mat", "The academy stays open on the holiday: come and roll.", 3, 2, 10, 0, 120, 0, "all_levels", {}},
    };
    return classes;
}

// Classes dated from today (the academy's local day of the seeding): a full
// one, one running past midnight, and three that overlap.
struct DayClass {
    const char* title;
    const char* description;
    int days_ahead;
    int hour, minute, duration, capacity;
    const char* difficulty;
    std::vector<const char*> booked;
};

// The first class has capacity 2 with two booked, so it is full. The second runs 23:00 plus 90
// minutes, ending 00:30 the next day. The last three share a day: 12:00–13:30, 12:30–13:30 and
// 13:00–13:45.
const std::vector<DayClass>& day_classes()
{
    static const std::vector<DayClass> classes = {
        {"Small-group privates",
         "Two places, booked.",
         2,
         18,
         0,
         60,
         2,
         "intermediate",
         {"student2@demo.veltra.test", "student3@demo.veltra.test"}},
        {"Late-night open mat", "Rolling from 23:00 until half past midnight.", 3, 23, 0, 90, 0, "all_levels", {}},
        {"Takedowns", "Wrestling entries and finishes.", 4, 12, 0, 90, 0, "intermediate", {}},
        {"Guard retention", "Frames, hip escapes and recovering the guard.", 4, 12, 30, 60, 0, "beginner", {}},
        {"Mobility", "Hips, shoulders and neck.", 4, 13, 0, 45, 0, "all_levels", {}},
    };
    return classes;
}

// Zero maps to NULL, so a capacity or count of 0 stores no limit.
storage::Value opt_int(int v) { return v ? storage::Value(std::int64_t{v}) : storage::Value(nullptr); }

// NULL when the demo user does not exist, so a rule or class can be seeded without a professor.
storage::Value user_or_null(storage::Connection& c, const char* email)
{
    const auto user = accounts::find_user_by_email(c, email);
    return user ? storage::Value(user->id) : storage::Value(nullptr);
}

// Unknown emails are skipped. ON CONFLICT leaves an existing booking as it was, so booking twice
// adds no second row.
void book(storage::Connection& c, std::int64_t class_id, const std::vector<const char*>& emails, const std::string& now_iso)
{
    for (const auto* email : emails)
        if (const auto student = accounts::find_user_by_email(c, email))
            c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                      "VALUES (?, ?, 'booked', ?, ?) ON CONFLICT (class_id, student_id) DO NOTHING",
                      {class_id, student->id, now_iso, now_iso});
}

// The Monday of the week holding `day`.
date::local_days monday_of(date::local_days day) { return day - days{date::weekday(day).iso_encoding() - 1}; }

class Seeder {
public:
    Seeder(storage::Connection& c, const std::string& now_iso, std::int64_t demo, std::optional<std::int64_t> north)
        : c_(c), now_iso_(now_iso), demo_(demo), north_(north)
    {
        // An unparseable now_iso falls back to the Unix epoch rather than failing.
        now_ = date::sys_seconds{seconds{core::parse_iso8601(now_iso).value_or(0)}};
        if (const auto jjb = sports::sport_by_slug(c, "jjb")) sport_ = jjb->id;
        professor_ = user_or_null(c, "professor@demo.veltra.test");
        north_owner_ = user_or_null(c, "owner2@demo.veltra.test");
        // The demo owner becomes an assistant of every demo-academy rule and one-off class, but
        // not of the north academy's.
        if (const auto owner = accounts::find_user_by_email(c, "owner@demo.veltra.test")) assistant_ = owner->id;
    }

    void add_rule(const DemoRule& d)
    {
        // North rules are dropped when that academy does not exist.
        if (d.north && !north_) return;
        const auto academy = d.north ? *north_ : demo_;
        const auto* zone = academy_zone(c_, academy);
        const auto codes = day_codes(d.days);
        // The rerun guard keys on academy, title and days. The two No-gi rules differ in days (WE
        // and FR), and the two Fundamentals in academy, so all four are seeded.
        if (c_.query_one("SELECT 1 FROM recurrence_rules WHERE academy_id = ? AND title = ? AND by_day = ?",
                         {academy, std::string(d.title), codes}))
            return;
        // This week's Monday in the academy's local calendar, not UTC, so weeks_back counts local
        // weeks.
        const auto this_monday = monday_of(date::floor<days>(zone->to_local(now_)));
        auto first_day = this_monday - weeks{d.weeks_back};
        while (!(d.days & (1u << (date::weekday(first_day).iso_encoding() - 1)))) first_day += days{1};
        // The start stays a local time (stored through local_text), while until below is converted
        // to an instant.
        const auto start = date::local_seconds{first_day} + hours{d.hour} + minutes{d.minute};
        storage::Value until = nullptr;
        if (d.ended_days_ago) {
            // A finished rule runs until 23:59:59 local time on the day ended_days_ago before
            // today; for Morning drills that is 14 days back.
            const auto last_day = date::floor<days>(zone->to_local(now_)) - days{d.ended_days_ago};
            until = instant_text(to_instant(date::local_seconds{last_day} + hours{23} + minutes{59} + seconds{59}, *zone));
        }
        const auto rule_id =
            c_.query_one("INSERT INTO recurrence_rules (academy_id, title, description, frequency, repeat_interval, start_date, "
                         "by_day, until, repeat_count, duration_min, max_capacity, professor_id, required_materials, "
                         "difficulty, need_subscription, sport_id, created_at, updated_at) "
                         "VALUES (?, ?, ?, 'weekly', 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                         {academy, std::string(d.title), std::string(d.description), local_text(start), codes, until,
                          opt_int(d.count), std::int64_t{d.duration}, opt_int(d.capacity), d.north ? north_owner_ : professor_,
                          std::string(d.materials), std::string(d.difficulty), std::int64_t{d.need_subscription},
                          sport_ ? storage::Value(*sport_) : storage::Value(nullptr), now_iso_, now_iso_})
                ->integer(0);
        ++rules_;
        if (!d.north && assistant_)
            c_.execute("INSERT INTO recurrence_rule_assistants (rule_id, user_id) VALUES (?, ?)", {rule_id, *assistant_});
        if (d.assistant)
            if (const auto extra = accounts::find_user_by_email(c_, d.assistant))
                c_.execute("INSERT INTO recurrence_rule_assistants (rule_id, user_id) VALUES (?, ?)", {rule_id, extra->id});
        // Only rules flagged store_week get stored classes now; the others have none stored until
        // materialising runs.
        if (d.store_week) store_week(d, rule_id, *zone);
    }

    void add_one_off(const OneOff& o)
    {
        const auto* zone = academy_zone(c_, demo_);
        // From this week's local Monday, weeks_ahead weeks on, then weekday days into that week.
        const auto day = monday_of(date::floor<days>(zone->to_local(now_))) + weeks{o.weeks_ahead} + days{o.weekday};
        add_class(o.title, o.description, day, o.hour, o.minute, o.duration, o.capacity, o.difficulty, o.booked);
    }

    void add_day_class(const DayClass& d)
    {
        const auto* zone = academy_zone(c_, demo_);
        // Counted from today's local date, so these classes follow the day of the first run. A
        // rerun skips them by title and keeps those first dates.
        const auto day = date::floor<days>(zone->to_local(now_)) + days{d.days_ahead};
        add_class(d.title, d.description, day, d.hour, d.minute, d.duration, d.capacity, d.difficulty, d.booked);
    }

    // A one-off class, known by its title: a rerun adds nothing.
    void add_class(const char* title, const char* description, date::local_days day, int hour, int minute, int duration,
                   int capacity, const char* difficulty, const std::vector<const char*>& booked)
    {
        // One-offs are known by title among the demo academy's classes without a rule, so a rule's
        // class of the same title does not block one.
        if (c_.query_one("SELECT 1 FROM classes WHERE academy_id = ? AND title = ? AND recurrence_rule_id IS NULL",
                         {demo_, std::string(title)}))
            return;
        const auto* zone = academy_zone(c_, demo_);
        // original_date and start_time both hold the start instant; the end is the start plus the
        // duration.
        const auto start = to_instant(date::local_seconds{day} + hours{hour} + minutes{minute}, *zone);
        const auto class_id =
            c_.query_one("INSERT INTO classes (academy_id, title, description, status, original_date, start_time, end_time, "
                         "duration_min, max_capacity, professor_id, sport_id, difficulty, created_at, updated_at) "
                         "VALUES (?, ?, ?, 'normal', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                         {demo_, std::string(title), std::string(description), instant_text(start), instant_text(start),
                          instant_text(start + minutes{duration}), std::int64_t{duration}, opt_int(capacity), professor_,
                          sport_ ? storage::Value(*sport_) : storage::Value(nullptr), std::string(difficulty), now_iso_,
                          now_iso_})
                ->integer(0);
        ++classes_;
        if (assistant_) c_.execute("INSERT INTO class_assistants (class_id, user_id) VALUES (?, ?)", {class_id, *assistant_});
        book(c_, class_id, booked, now_iso_);
    }

    // The demo academy's rules and one-off classes meet at its main dojo, the
    // kids in the annex room, the holiday open mat nowhere named; a rule's
    // stored classes take its address. Only while none of the academy's rules
    // has an address yet (a timetable seeded before there were addresses),
    // so that a rerun leaves the academy's own choices alone.
    void attach_addresses()
    {
        // Both demo addresses must exist, or nothing is attached.
        const auto main = addresses::demo_main_dojo_id(c_);
        const auto annex = addresses::demo_annex_room_id(c_);
        if (!main || !annex) return;
        // Any addressed rule in the demo academy means addresses were set before, by a rerun or by
        // the academy, so nothing is overwritten.
        if (c_.query_one("SELECT 1 FROM recurrence_rules WHERE academy_id = ? AND address_id IS NOT NULL", {demo_})) return;
        const auto place_of = [&](std::string_view title) -> std::optional<std::int64_t> {
            if (title == "Kids") return annex;
            if (title == "Holiday open mat") return std::nullopt;
            return main;
        };
        for (const auto& d : demo_rules()) {
            const auto place = place_of(d.title);
            if (d.north || !place) continue;
            // Rules are matched on the same academy, title and days that add_rule uses to skip
            // duplicates.
            const std::vector<storage::Value> rule = {demo_, std::string(d.title), day_codes(d.days)};
            c_.execute("UPDATE recurrence_rules SET address_id = ? WHERE academy_id = ? AND title = ? AND by_day = ?",
                       {*place, rule[0], rule[1], rule[2]});
            // Only the rule's classes with no address yet are filled in, so a class given its own
            // address keeps it.
            c_.execute("UPDATE classes SET address_id = ? WHERE address_id IS NULL AND recurrence_rule_id IN "
                       "(SELECT id FROM recurrence_rules WHERE academy_id = ? AND title = ? AND by_day = ?)",
                       {*place, rule[0], rule[1], rule[2]});
        }
        std::vector<const char*> titles;
        for (const auto& o : one_offs()) titles.push_back(o.title);
        for (const auto& d : day_classes()) titles.push_back(d.title);
        // The holiday open mat gets no place and stays without an address; every other one-off and
        // day class takes the main dojo.
        for (const auto* title : titles)
            if (const auto place = place_of(title))
                c_.execute("UPDATE classes SET address_id = ? WHERE academy_id = ? AND title = ? AND recurrence_rule_id IS NULL "
                           "AND address_id IS NULL",
                           {*place, demo_, std::string(title)});
    }

    std::string report() const
    {
        // Empty when this run created nothing, which a rerun with everything present yields.
        if (!rules_ && !classes_) return "";
        return std::to_string(rules_) + " recurrence rules, " + std::to_string(classes_) + " timetable classes created";
    }

private:
    // The rule's classes of the coming seven days, stored as materialising
    // stores them, with the rule's bookings; the first one canceled or moved.
    void store_week(const DemoRule& d, std::int64_t rule_id, const date::time_zone& zone)
    {
        // The rule is read back through the stored-rule columns, so expanding and storing see it
        // exactly as materialising would.
        const auto row = c_.query_one(std::string(kRuleColumns) + "WHERE r.id = ?", {rule_id});
        bool first = true;
        for (const auto& instance : expand(stored_rule(*row), now_, now_ + days{7}, zone)) {
            const auto stored = store_instance(c_, *row, instance, now_iso_);
            // Instances that already exist are skipped before first is cleared. The canceled or
            // moved treatment therefore goes to the first class this run created.
            if (!stored.created) continue;
            ++classes_;
            book(c_, stored.class_id, d.booked, now_iso_);
            // The first canceled class gets a reason, and the first moved one is set to one hour
            // after its instance start.
            if (first && d.first == First::canceled)
                c_.execute("UPDATE classes SET status = 'canceled', cancel_reason = ? WHERE id = ?",
                           {std::string("Mat maintenance"), stored.class_id});
            if (first && d.first == First::moved)
                c_.execute("UPDATE classes SET status = 'moved', actual_date = ? WHERE id = ?",
                           {instant_text(instance.start + hours{1}), stored.class_id});
            first = false;
        }
    }

    storage::Connection& c_;
    const std::string& now_iso_;
    std::int64_t demo_;
    std::optional<std::int64_t> north_;
    date::sys_seconds now_;
    std::optional<std::int64_t> sport_;
    storage::Value professor_ = nullptr, north_owner_ = nullptr;
    std::optional<std::int64_t> assistant_;
    // Counted for report(): rules inserted, and classes created by rules or by one-offs.
    int rules_ = 0, classes_ = 0;
};

}  // namespace

std::string seed_demo_timetable(storage::Database& db, const std::string& now_iso)
{
    std::string report;
    // Everything is one transaction; with no demo academy the lambda returns before seeding and
    // the report stays empty.
    db.transaction([&](storage::Connection& c) {
        const auto demo = academies::demo_academy_id(c);
        if (!demo) return;
        // The north academy is optional; without it the Seeder skips the north rules.
        Seeder seeder(c, now_iso, *demo, academies::north_academy_id(c));
        for (const auto& rule : demo_rules()) seeder.add_rule(rule);
        for (const auto& one_off : one_offs()) seeder.add_one_off(one_off);
        for (const auto& day_class : day_classes()) seeder.add_day_class(day_class);
        // Runs after all inserts so the classes created in this run also get their addresses.
        seeder.attach_addresses();
        report = seeder.report();
    });
    return report;
}

}  // namespace veltra::classes
