/*
 * Drives the app in tests without a network: TestClient turns a path and body into a core::Request
 * and passes it to the router, and TestApp builds an App on settings of its own. Each TestApp
 * copies a per-binary template (empty or demo data) built once by Templates. On PostgreSQL runs it
 * also clones a database created from that template on the shared server. test_server_url decides
 * the engine for the whole run. Scratch databases are named from the process id and a counter so
 * that concurrent test processes on one server do not clash. Helpers at the end read table counts
 * and schema and insert users, academies and roles directly through a Connection.
 */
#include "support/test_client.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <random>
#include <unistd.h>

#include "accounts/users.hpp"
#include "core/time.hpp"
#include "storage/postgres_database.hpp"
#include "storage/postgres_sql.hpp"
#include "storage/sqlite_database.hpp"

namespace veltra::test_support {

namespace json = boost::json;

namespace {
// A query string's part decoded as the service's URL parser decodes it: %XX
// escapes, and "+" for a space.
std::string query_decoded(std::string_view text)
{
    // Example: "a%20b+c" becomes "a b c". A "%" not followed by two hex digits, such as a trailing
    // "%4", is copied as it is.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto hex = [&](std::size_t at) { return std::isxdigit(static_cast<unsigned char>(text[at])) != 0; };
        // i + 2 < size makes sure both hex digits exist before they are read.
        if (text[i] == '%' && i + 2 < text.size() && hex(i + 1) && hex(i + 2)) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}
}  // namespace

// Returns the first header whose name matches exactly, case included. A missing header and an
// empty value both give "".
std::string Answer::header(const std::string& name) const
{
    for (const auto& [k, v] : headers)
        if (k == name) return v;
    return {};
}

// Returns a changed copy and leaves this client as it was. in and with_cookies do the same for the
// language and the cookies.
TestClient TestClient::as(std::string bearer) const
{
    TestClient c = *this;
    c.bearer_ = std::move(bearer);
    return c;
}

TestClient TestClient::in(std::string lang) const
{
    TestClient c = *this;
    c.lang_ = std::move(lang);
    return c;
}

TestClient TestClient::with_cookies(std::map<std::string, std::string> cookies) const
{
    TestClient c = *this;
    c.cookies_ = std::move(cookies);
    return c;
}

// Logs in through a fresh client with no token, language or cookies. If the status is not 200 it
// records a failure and returns this client unchanged.
TestClient TestClient::signed_in(const std::string& email, const std::string& password) const
{
    auto answer = TestClient(*app_).post("/api/auth/login", json::object{{"login", email}, {"password", password}});
    EXPECT_EQ(answer.status, 200) << json::serialize(answer.body);
    if (answer.status != 200) return *this;
    return as(std::string(answer.data().at("access_token").as_string()));
}

// Starts a session directly in a transaction, bypassing login and passwords, and uses its access
// token as the bearer.
TestClient TestClient::as_user(std::int64_t user_id) const
{
    std::string token;
    app_->database().transaction(
        [&](storage::Connection& c) { token = app_->accounts().sessions().start(c, user_id).access_token; });
    return as(token);
}

Answer TestClient::post(const std::string& path, const json::value& body) const
{
    // A null JSON value sends an empty body instead of the text "null".
    return call(core::Method::post, path, body.is_null() ? "" : json::serialize(body));
}

Answer TestClient::put(const std::string& path, const json::value& body) const
{
    return call(core::Method::put, path, body.is_null() ? "" : json::serialize(body));
}

// Example: "/x?a=1&b" yields path "/x" and query pairs (a, 1), (b, "") and then (lang, lang_). The
// client's language is only appended when the path does not already set lang.
Answer TestClient::call(core::Method method, const std::string& path, const std::string& raw_body) const
{
    core::Request r;
    r.method = method;
    const auto q = path.find('?');
    r.path = path.substr(0, q);
    bool has_lang = false;
    if (q != std::string::npos) {
        std::string rest = path.substr(q + 1);
        while (!rest.empty()) {
            const auto amp = rest.find('&');
            const auto pair = rest.substr(0, amp);
            const auto eq = pair.find('=');
            r.query.emplace_back(query_decoded(pair.substr(0, eq)),
                                 eq == std::string::npos ? "" : query_decoded(pair.substr(eq + 1)));
            has_lang |= r.query.back().first == "lang";
            rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
        }
    }
    if (!has_lang) r.query.emplace_back("lang", lang_);
    r.raw_body = raw_body;
    r.bearer = bearer_;
    r.cookies = cookies_;
    // The router is called in-process, and only status, body and headers are kept in the Answer.
    auto res = app_->router().dispatch(r);
    return {res.status, res.body, res.headers};
}

// Returns nullopt unless VELTRA_TEST_ENGINE is "postgresql". An unset URL gives an empty string,
// which NeedsServer turns into a skip.
std::optional<std::string> test_server_url()
{
    const char* engine = std::getenv("VELTRA_TEST_ENGINE");
    if (!engine || std::string_view(engine) != "postgresql") return std::nullopt;
    const char* url = std::getenv("VELTRA_TEST_DATABASE_URL");
    return std::string(url ? url : "");
}

namespace {

// The server's maintenance database, for CREATE and DROP DATABASE. Names are
// made here (process id and a counter), never from outside text.
storage::Database& server()
{
    // Never destroyed: the templates are dropped through it at exit.
    static auto* db = storage::open_postgres(*test_server_url(), {.connections = 1}).release();
    return *db;
}

// Example: the third name made in process 1234 is "veltra_t1234_3".
std::string new_database_name()
{
    static std::atomic<int> counter{0};
    return "veltra_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

void create_database(const std::string& name, const std::string& template_name)
{
    server().read([&](storage::Connection& c) {
        // An empty template name creates a plain database. Otherwise the new database is copied
        // from the named template.
        c.script("CREATE DATABASE " + name + (template_name.empty() ? "" : " TEMPLATE " + template_name));
    });
}

// Failures are recorded as a test failure, not thrown, because this runs from destructors. WITH
// (FORCE) makes PostgreSQL end any sessions still connected.
void drop_database(const std::string& name)
{
    try {
        server().read([&](storage::Connection& c) { c.script("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"); });
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot drop test database " << name << ": " << e.what();
    }
}

const std::string& process_secret_key()
{
    // Made once per process: 64 hex characters, each drawn from std::random_device.
    static const std::string key = [] {
        std::random_device rd;
        std::string hex;
        while (hex.size() < 64) hex += "0123456789abcdef"[rd() % 16];
        return hex;
    }();
    return key;
}

core::Settings settings_in(const std::filesystem::path& dir)
{
    // HOME points into the given folder, so the defaults derived from it never touch the real home
    // directory.
    auto settings = core::Settings::load({}, {{"HOME", dir.string()}});
    settings.data_dir = dir / "data";
    settings.demo_password = kDemoPassword;
    // Instances sharing a server share a key given in the settings: one per test binary.
    if (test_server_url()) settings.secret_key_hex = process_secret_key();
    // Several instances share PostgreSQL, so the service requires the key there.
    if (test_server_url()) settings.secret_key_hex = "3c1bd8732fd7328a625cd8e6df91fd92620193b748a074f6b492858c9a20616c";
    return settings;
}

// A template: its data directory and, on PostgreSQL, its database.
struct Template {
    std::filesystem::path data_dir;
    std::string database;
};

// The templates, made once per test binary, removed at exit.
struct Templates {
    TempDir dir;
    std::map<Data, Template> made;
    std::mutex mutex;

    // Runs at static destruction, through the function-local static in templates(), and drops only
    // the templates that have a PostgreSQL database.
    ~Templates()
    {
        for (const auto& [data, t] : made)
            if (!t.database.empty()) drop_database(t.database);
    }

    // On first request for a kind of data, it builds a data folder, and on PostgreSQL a database,
    // by running an App on them once. Later calls return the same entry. References into the
    // std::map stay valid when other entries are added.
    const Template& get(Data data)
    {
        std::lock_guard lock(mutex);
        auto it = made.find(data);
        if (it != made.end()) return it->second;
        const auto root = dir.path() / (data == Data::demo ? "demo" : "empty");
        auto settings = settings_in(root);
        Template t{settings.data_dir, {}};
        if (test_server_url()) {
            t.database = new_database_name();
            create_database(t.database, "");
            settings.database_url = storage::postgres::with_database(*test_server_url(), t.database);
        }
        FakeClock clock;
        {
            App app(settings, clock);
            // The demo seed is stamped with the fake clock's current time as ISO 8601 UTC.
            if (data == Data::demo) app.seed_demo(core::iso8601_utc(core::unix_seconds(clock.now())));
        }  // closed: the write-ahead log is folded into the file, no session holds the template
        return made.emplace(data, t).first->second;
    }
};

// A PostgreSQL run with no server to run on skips, saying why.
class NeedsServer : public ::testing::Environment {
public:
    // An empty URL on a PostgreSQL run makes the whole test program skip.
    void SetUp() override
    {
        if (test_server_url() && test_server_url()->empty())
            GTEST_SKIP() << "VELTRA_TEST_ENGINE=postgresql but VELTRA_TEST_DATABASE_URL names no server: "
                            "PostgreSQL tests skipped (make test starts one with scripts/pg-sandbox)";
    }
};
// Registered during static initialisation, before any test starts.
[[maybe_unused]] auto* const needs_server = ::testing::AddGlobalTestEnvironment(new NeedsServer);

Templates& templates()
{
    static Templates t;
    return t;
}

}  // namespace

// An empty template name gives an empty new database.
ScratchDatabase::ScratchDatabase() : ScratchDatabase(std::string()) {}

ScratchDatabase::ScratchDatabase(const std::string& template_name) : name_(new_database_name())
{
    create_database(name_, template_name);
    url_ = storage::postgres::with_database(*test_server_url(), name_);
}

ScratchDatabase::~ScratchDatabase() { drop_database(name_); }

// On PostgreSQL the scratch database is handed back through scratch. The caller must destroy the
// returned Database before scratch so its connections are closed before the drop.
std::unique_ptr<storage::Database> open_test_database(const std::filesystem::path& sqlite_file, int connections,
                                                      std::unique_ptr<ScratchDatabase>& scratch)
{
    if (!test_server_url()) return storage::open_sqlite(sqlite_file, {.connections = connections});
    scratch = std::make_unique<ScratchDatabase>();
    return storage::open_postgres(scratch->url(), {.connections = connections});
}

// adjust runs before the copy, so a changed data_dir is where the template's files land.
TestApp::TestApp(Data data, const std::function<void(core::Settings&)>& adjust)
{
    auto settings = settings_in(dir_.path());
    const auto& from = templates().get(data);
    if (!from.database.empty()) {
        scratch_.reset(new ScratchDatabase(from.database));
        settings.database_url = scratch_->url();
    }
    if (adjust) adjust(settings);
    // std::filesystem::copy creates the target folder itself but not its parents.
    std::filesystem::create_directories(settings.data_dir.parent_path());
    std::filesystem::copy(from.data_dir, settings.data_dir, std::filesystem::copy_options::recursive);
    app_ = std::make_unique<App>(settings, clock);
}

// The App is reset first so its connections are closed before the scratch database is dropped.
TestApp::~TestApp()
{
    app_.reset();  // its connections closed before the database is dropped
    scratch_.reset();
}

// A missing user is recorded as a failure and returns 0.
std::int64_t TestApp::user_id(const std::string& email)
{
    std::optional<accounts::UserRecord> user;
    db().read([&](storage::Connection& c) { user = accounts::find_user_by_email(c, email); });
    EXPECT_TRUE(user) << "no user " << email;
    return user ? user->id : 0;
}

// Lists the tables through each engine's own catalogue and counts each one's rows. The table name
// is double-quoted in the COUNT query.
std::map<std::string, std::int64_t> row_counts(storage::Database& db)
{
    std::map<std::string, std::int64_t> out;
    const char* tables = db.engine() == "postgresql"
                             ? "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"
                             : "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";
    db.read([&](storage::Connection& c) {
        for (const auto& t : c.query(tables))
            out[t.text(0)] = c.query_one("SELECT COUNT(*) FROM \"" + t.text(0) + "\"")->integer(0);
    });
    return out;
}

// SQLite only: the key is type and name, such as "table users", and the value is the stored CREATE
// statement.
std::map<std::string, std::string> sqlite_schema(storage::Database& db)
{
    std::map<std::string, std::string> out;
    db.read([&](storage::Connection& c) {
        for (const auto& r : c.query("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))
            out[r.text(0) + " " + r.text(1)] = r.text(2);
    });
    return out;
}

std::int64_t insert_user(storage::Connection& c, const std::string& email, const std::string& first, const std::string& last,
                         const std::string& when, bool admin)
{
    // Creates the user through the accounts code, with a fixed "unused" string and status
    // "verified".
    return accounts::create_user(c, accounts::NewUser{email, "unused", first, last, admin, "verified", {}}, when);
}

std::int64_t insert_academy(storage::Connection& c, const std::string& name, const std::string& join_code,
                            std::optional<std::int64_t> owner, const std::string& when, bool draft)
{
    return c
        .query_one(
            "INSERT INTO academies (name, join_code, is_draft, owner_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
            {name, join_code, std::int64_t{draft ? 1 : 0}, owner ? storage::Value(*owner) : storage::Value(nullptr), when, when})
        ->integer(0);
}

void insert_role(storage::Connection& c, std::int64_t user, std::int64_t academy, const std::string& role,
                 const std::string& status, const std::string& when)
{
    // The same timestamp is used for both created_at and updated_at.
    c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
              {user, academy, role, status, when, when});
}

}  // namespace veltra::test_support
