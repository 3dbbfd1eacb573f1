// A database made by the service before modules (numbered migrations 1..4 and
// the demo data, tests/fixtures/fac12c3-demo.sql) keeps working: the
// migrator counts its versions as the steps they created, applies only the
// steps that came later, and every record reads back through the API.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using test_support::TestClient;

namespace {

// The fixture loaded into <dir>/data/veltra.sqlite3; returns the data directory.
std::filesystem::path load_fixture(const std::filesystem::path& dir)
{
    std::ifstream in(std::string(VELTRA_SERVICE_FIXTURES) + "/fac12c3-demo.sql");
    std::stringstream sql;
    sql << in.rdbuf();
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((data / "veltra.sqlite3").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return data;
}

core::Settings settings_for(const std::filesystem::path& data)
{
    auto settings = core::Settings::load({}, {{"HOME", data.parent_path().string()}});
    settings.data_dir = data;
    settings.demo_password = test_support::kDemoPassword;
    return settings;
}

}  // namespace

TEST(MigrationUpgrade, ADatabaseOfTheNumberedMigrationsIsTakenOverAndReadsBack)
{
    test_support::TempDir dir;
    const auto data = load_fixture(dir.path());
    test_support::FakeClock clock;
    const auto modules = all_modules();
    const auto plan = storage::plan_steps(schema_of(modules));
    std::size_t legacy_steps = 0;
    for (const auto& v : legacy_schema_versions()) legacy_steps += v.steps.size();

    {
        App app(settings_for(data), clock);
        // Only the steps written after the numbered list ran.
        EXPECT_EQ(app.migration().applied, static_cast<int>(plan.size() - legacy_steps));
        EXPECT_EQ(app.migration().total, static_cast<int>(plan.size()));

        // Same schema as a database made today (the old version table aside).
        auto schema = test_support::sqlite_schema(app.database());
        EXPECT_EQ(schema.erase("table schema_migrations"), 1u);
        test_support::TestApp fresh;
        EXPECT_EQ(schema, test_support::sqlite_schema(fresh.db()));

        // The demo records read back through the API.
        auto owner = TestClient(app).signed_in("owner@demo.veltra.test");
        auto me = owner.get("/api/users/me");
        ASSERT_EQ(me.status, 200);
        EXPECT_EQ(me.data().at("beltColor"), "Black1");
        EXPECT_EQ(me.data().at("academy").at("name"), "Veltra Demo Academy");
        EXPECT_EQ(me.data().at("user_roles").as_array().size(), 2u);
        const auto academy = me.data().at("academy_id").as_int64();
        auto paths = owner.get("/api/academies/" + std::to_string(academy) + "/graduation-paths");
        ASSERT_EQ(paths.status, 200);
        ASSERT_EQ(paths.data().as_array().size(), 2u);
        EXPECT_EQ(paths.data().at(0).at("name"), "Blue belt promotion");
        EXPECT_EQ(paths.data().at(0).at("qualifiedStudentCount"), 1);
        auto grades = owner.in("ja").get("/api/sports/jjb/grades");
        ASSERT_EQ(grades.status, 200);
        EXPECT_EQ(grades.data().at(0).at("name"), "白帯");
        auto student = TestClient(app).signed_in("student2@demo.veltra.test");
        const auto student_id = student.get("/api/users/me").data().at("id").as_int64();
        auto history = student.get("/api/users/" + std::to_string(student_id) + "/graduations/jjb");
        ASSERT_EQ(history.status, 200);
        EXPECT_EQ(history.data().as_array().size(), 2u);  // White, then Blue

        // The demo seed finds everything there already but the academy's
        // addresses, the timetable, next week's competition, the open mat of
        // the coming hour and the class tags, which that version did not
        // have; a second run adds nothing.
        auto counts = test_support::row_counts(app.database());
        const auto lines = app.seed_demo("2027-01-15T08:00:00Z");
        ASSERT_EQ(lines.size(), 5u);
        std::set<std::string> modules;
        for (const auto& line : lines) modules.insert(line.substr(0, line.find(':')));
        EXPECT_EQ(modules, (std::set<std::string>{"addresses", "attendance", "classes", "competitions", "materials"}));
        auto seeded = test_support::row_counts(app.database());
        for (const char* timetable :
             {"academy_addresses", "recurrence_rules", "recurrence_rule_assistants", "classes", "class_assistants",
              "student_classes", "competitions", "competition_participations", "material_tags", "class_material_tags"}) {
            EXPECT_GT(seeded[timetable], counts[timetable]) << timetable;
            counts.erase(timetable);
            seeded.erase(timetable);
        }
        EXPECT_EQ(seeded, counts);
        counts = test_support::row_counts(app.database());
        EXPECT_TRUE(app.seed_demo("2027-01-20T08:00:00Z").empty());
        EXPECT_EQ(test_support::row_counts(app.database()), counts);
    }

    // A second start changes nothing.
    App again(settings_for(data), clock);
    EXPECT_EQ(again.migration().applied, 0);
    EXPECT_EQ(again.migration().total, static_cast<int>(plan.size()));
    std::vector<std::string> planned;
    for (const auto& s : plan) planned.push_back(s.name());
    auto applied = storage::applied_steps(again.database());
    std::sort(applied.begin(), applied.end());
    std::sort(planned.begin(), planned.end());
    EXPECT_EQ(applied, planned);
}
