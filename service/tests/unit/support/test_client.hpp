#pragma once
// The one in-process client of the C++ tests: an App on a temporary data
// directory, and requests straight to its router.
//
//   TestApp t(Data::demo);                                   // migrated and demo-seeded
//   auto owner = t.client().signed_in("owner@demo.veltra.test");
//   auto me = owner.get("/api/users/me");                    // status + JSON
//   EXPECT_EQ(me.status, 200);
//   EXPECT_EQ(me.data().at("email"), "owner@demo.veltra.test");
//
// The database is a copy of a template migrated (and seeded) once per test
// binary, so a test's set-up does not grow with the schema: a file copy on
// SQLite, CREATE DATABASE … TEMPLATE on PostgreSQL. The engine is PostgreSQL
// when VELTRA_TEST_ENGINE=postgresql, on the server VELTRA_TEST_DATABASE_URL
// names (ctest runs the storage-dependent suites once more that way).
#include <boost/json/value.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app.hpp"
#include "test_support.hpp"

namespace veltra::test_support {

inline constexpr const char* kDemoPassword = "veltra-demo";

// The fake clock's start, 2027-01-15T08:00:00Z (a Friday), for tests that date
// their rows around it.
inline constexpr std::int64_t kNow = 1'800'000'000;

// The text of a JSON string value (throws when it is not one).
inline std::string str(const boost::json::value& v) { return std::string(v.as_string()); }

struct Answer {
    int status = 0;
    boost::json::value body;
    std::vector<std::pair<std::string, std::string>> headers;

    // {"data": …} of a success answer.
    const boost::json::value& data() const { return body.at("data"); }
    // The first header of that name, "" when absent.
    std::string header(const std::string& name) const;
};

class TestClient {
public:
    explicit TestClient(App& app) : app_(&app) {}

    // A copy sending this bearer token, language or cookies.
    TestClient as(std::string bearer) const;
    TestClient in(std::string lang) const;
    TestClient with_cookies(std::map<std::string, std::string> cookies) const;
    // A copy signed in through POST /api/auth/login (the account has no second factor).
    TestClient signed_in(const std::string& email, const std::string& password = kDemoPassword) const;
    // A copy signed in as that user through a session started directly.
    TestClient as_user(std::int64_t user_id) const;

    Answer get(const std::string& path) const { return call(core::Method::get, path); }
    Answer del(const std::string& path) const { return call(core::Method::del, path); }
    Answer post(const std::string& path, const boost::json::value& body = nullptr) const;
    Answer put(const std::string& path, const boost::json::value& body = nullptr) const;
    // path may carry a query string ("/api/x?page=2"); raw_body is sent as it is.
    Answer call(core::Method method, const std::string& path, const std::string& raw_body = "") const;

    const std::optional<std::string>& bearer() const { return bearer_; }

private:
    App* app_;
    std::optional<std::string> bearer_;
    std::string lang_ = "en";
    std::map<std::string, std::string> cookies_;
};

// Which database a test starts from.
enum class Data {
    empty,  // migrated, no rows but the reference data
    demo,   // migrated and seeded with the demo data (seed-demo)
};

// The PostgreSQL server the tests run on, or nothing when they run on SQLite.
std::optional<std::string> test_server_url();

// A fresh empty database on that server, dropped when the object goes away.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    const std::string& url() const { return url_; }

private:
    friend class TestApp;
    explicit ScratchDatabase(const std::string& template_name);
    std::string name_, url_;
};

// A scratch database of the run's engine: a fresh database on the PostgreSQL
// server when the tests run there (kept alive by `scratch`, which must outlive
// the returned database), else the SQLite file `sqlite_file`.
std::unique_ptr<storage::Database> open_test_database(const std::filesystem::path& sqlite_file, int connections,
                                                      std::unique_ptr<ScratchDatabase>& scratch);

// An App over a copy of the template database of `data`, in a fresh
// temporary directory; `adjust` changes the settings first.
class TestApp {
public:
    explicit TestApp(Data data = Data::empty, const std::function<void(core::Settings&)>& adjust = {});
    ~TestApp();

    App& app() { return *app_; }
    App* operator->() { return app_.get(); }
    storage::Database& db() { return app_->database(); }
    TestClient client() { return TestClient(*app_); }
    const std::filesystem::path& dir() const { return dir_.path(); }
    // The id of the user with that e-mail (the test fails when there is none).
    std::int64_t user_id(const std::string& email);

    FakeClock clock;

private:
    TempDir dir_;
    std::unique_ptr<ScratchDatabase> scratch_;  // on PostgreSQL
    std::unique_ptr<App> app_;
};

// Fixture rows written straight into the database, every timestamp `when`
// (ISO 8601). A verified account with an unusable password; an academy, owned
// by `owner` or by nobody; a user's role in an academy.
std::int64_t insert_user(storage::Connection& c, const std::string& email, const std::string& first, const std::string& last,
                         const std::string& when, bool admin = false);
std::int64_t insert_academy(storage::Connection& c, const std::string& name, const std::string& join_code,
                            std::optional<std::int64_t> owner, const std::string& when, bool draft = false);
void insert_role(storage::Connection& c, std::int64_t user, std::int64_t academy, const std::string& role,
                 const std::string& status, const std::string& when);

// Rows in every table of the database, by table name.
std::map<std::string, std::int64_t> row_counts(storage::Database& db);
// The schema as SQLite keeps it (SQLite only): "type name" -> its SQL text.
std::map<std::string, std::string> sqlite_schema(storage::Database& db);

}  // namespace veltra::test_support
