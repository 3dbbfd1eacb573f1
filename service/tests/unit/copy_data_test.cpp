// copy-data: the demo data copied from SQLite into a freshly migrated
// database (PostgreSQL when the tests have a server, else another SQLite
// file) answers the same read requests the same way; a target holding data
// is refused untouched.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "app.hpp"
#include "core/time.hpp"
#include "storage/postgres_sql.hpp"
#include "storage/sqlite_database.hpp"
#include "support/test_client.hpp"
#include "tools/copy_data.hpp"

using namespace veltra;
using test_support::TestClient;

namespace {

constexpr const char* kKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

core::Settings settings_in(const std::filesystem::path& dir, const std::string& database_url)
{
    auto settings = core::Settings::load({}, {{"HOME", dir.string()}});
    settings.data_dir = dir / "data";
    settings.demo_password = test_support::kDemoPassword;
    settings.secret_key_hex = kKey;  // one key, as several instances share it
    settings.database_url = database_url;
    return settings;
}

class CopyDataTest : public ::testing::Test {
protected:
    CopyDataTest()
    {
        source = std::make_unique<App>(settings_in(source_dir.path(), ""), clock);
        source->seed_demo(core::iso8601_utc(core::unix_seconds(clock.now())));
        if (test_support::test_server_url()) scratch = std::make_unique<test_support::ScratchDatabase>();
        target = std::make_unique<App>(settings_in(target_dir.path(), scratch ? scratch->url() : ""), clock);
        pristine = storage::open_sqlite(pristine_dir.path() / "pristine.sqlite3");
        migrate(*pristine, all_modules());
    }

    test_support::FakeClock clock;
    test_support::TempDir source_dir, target_dir, pristine_dir;
    std::unique_ptr<test_support::ScratchDatabase> scratch;
    std::unique_ptr<App> source, target;
    std::unique_ptr<storage::Database> pristine;
};

TEST_F(CopyDataTest, TheCopyAnswersEveryReadAsTheSourceDoes)
{
    const auto report = tools::copy_data(source->database(), target->database(), *pristine);
    ASSERT_TRUE(report.ok());
    std::int64_t rows = 0;
    for (const auto& t : report.tables) rows += t.target_rows;
    EXPECT_GT(rows, 500);  // the demo data, not only the reference rows

    std::int64_t academy = 0, path = 0;
    std::vector<std::int64_t> users;
    source->database().read([&](storage::Connection& c) {
        academy = c.query_one("SELECT MIN(id) FROM academies")->integer(0);
        path = c.query_one("SELECT MIN(id) FROM graduation_paths")->integer(0);
        for (const auto& r : c.query("SELECT id FROM users ORDER BY id")) users.push_back(r.integer(0));
    });
    const auto a = "/api/academies/" + std::to_string(academy);
    const auto p = a + "/graduation-paths/" + std::to_string(path);
    std::vector<std::pair<std::string, std::string>> reads = {
        {"owner@demo.veltra.test", "/api/users/me"},
        {"owner@demo.veltra.test", "/api/academies"},
        {"owner@demo.veltra.test", a},
        {"owner@demo.veltra.test", a + "/graduation-paths"},
        {"owner@demo.veltra.test", p},
        {"owner@demo.veltra.test", p + "/stats"},
        {"owner@demo.veltra.test", p + "/students"},
        {"owner@demo.veltra.test", a + "/graduation-paths/analytics"},
        {"owner@demo.veltra.test", "/api/sports"},
        {"owner@demo.veltra.test", "/api/sports/jjb/grades"},
        {"student2@demo.veltra.test", "/api/users/me"},
        {"student2@demo.veltra.test", "/api/academies"},
    };
    for (auto user : users) {
        reads.push_back({"owner@demo.veltra.test", "/api/users/" + std::to_string(user) + "/graduations/jjb"});
        reads.push_back({"owner@demo.veltra.test", p + "/progress/" + std::to_string(user)});
    }
    auto on_source = TestClient(*source).signed_in("owner@demo.veltra.test");
    auto on_target = TestClient(*target).signed_in("owner@demo.veltra.test");
    auto student_source = TestClient(*source).signed_in("student2@demo.veltra.test");
    auto student_target = TestClient(*target).signed_in("student2@demo.veltra.test");
    for (const auto& [who, path_read] : reads) {
        const bool owner = who == "owner@demo.veltra.test";
        const auto want = (owner ? on_source : student_source).get(path_read);
        const auto got = (owner ? on_target : student_target).get(path_read);
        EXPECT_EQ(got.status, want.status) << who << " " << path_read;
        EXPECT_EQ(boost::json::serialize(got.body), boost::json::serialize(want.body)) << who << " " << path_read;
    }

    // New rows continue after the copied ids instead of colliding with them.
    std::int64_t max_user = 0, new_user = 0;
    target->database().transaction([&](storage::Connection& c) {
        max_user = c.query_one("SELECT MAX(id) FROM users")->integer(0);
        new_user = c.query_one("INSERT INTO users (email, password_hash, first_name, last_name, created_at, updated_at) "
                               "VALUES ('new@example.test', 'x', 'N', 'U', '2027-01-01T00:00:00Z', "
                               "'2027-01-01T00:00:00Z') RETURNING id")
                       ->integer(0);
    });
    EXPECT_GT(new_user, max_user);
}

TEST_F(CopyDataTest, ATargetHoldingDataIsRefusedAndLeftAsItWas)
{
    ASSERT_TRUE(tools::copy_data(source->database(), target->database(), *pristine).ok());
    const auto tables = tools::tables_to_copy(source->database());
    auto counts = [&] {
        std::vector<std::int64_t> out;
        target->database().read([&](storage::Connection& c) {
            for (const auto& t : tables) out.push_back(c.query_one("SELECT COUNT(*) FROM \"" + t + "\"")->integer(0));
        });
        return out;
    };
    const auto before = counts();
    EXPECT_THROW(tools::copy_data(source->database(), target->database(), *pristine), tools::CopyRefused);
    EXPECT_EQ(counts(), before);
}

TEST_F(CopyDataTest, TablesComeAfterTheTablesTheirForeignKeysName)
{
    const auto tables = tools::tables_to_copy(source->database());
    auto position = [&](const std::string& t) { return std::find(tables.begin(), tables.end(), t) - tables.begin(); };
    EXPECT_EQ(std::count(tables.begin(), tables.end(), "schema_steps"), 0);
    source->database().read([&](storage::Connection& c) {
        for (const auto& table : tables)
            for (const auto& fk : c.query("SELECT \"table\" FROM pragma_foreign_key_list(?)", {table}))
                if (fk.text(0) != table) EXPECT_LT(position(fk.text(0)), position(table)) << table << " -> " << fk.text(0);
    });
}

}  // namespace
