#include "support/test_client.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <mutex>

#include "accounts/users.hpp"
#include "core/time.hpp"

namespace veltra::test_support {

namespace json = boost::json;

std::string Answer::header(const std::string& name) const
{
    for (const auto& [k, v] : headers)
        if (k == name) return v;
    return {};
}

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

TestClient TestClient::signed_in(const std::string& email, const std::string& password) const
{
    auto answer = TestClient(*app_).post("/api/auth/login", json::object{{"login", email}, {"password", password}});
    EXPECT_EQ(answer.status, 200) << json::serialize(answer.body);
    if (answer.status != 200) return *this;
    return as(std::string(answer.data().at("access_token").as_string()));
}

TestClient TestClient::as_user(std::int64_t user_id) const
{
    std::string token;
    app_->database().transaction(
        [&](storage::Connection& c) { token = app_->accounts().sessions().start(c, user_id).access_token; });
    return as(token);
}

Answer TestClient::post(const std::string& path, const json::value& body) const
{
    return call(core::Method::post, path, body.is_null() ? "" : json::serialize(body));
}

Answer TestClient::put(const std::string& path, const json::value& body) const
{
    return call(core::Method::put, path, body.is_null() ? "" : json::serialize(body));
}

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
            r.query.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
            has_lang |= r.query.back().first == "lang";
            rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
        }
    }
    if (!has_lang) r.query.emplace_back("lang", lang_);
    r.raw_body = raw_body;
    r.bearer = bearer_;
    r.cookies = cookies_;
    auto res = app_->router().dispatch(r);
    return {res.status, res.body, res.headers};
}

namespace {

core::Settings settings_in(const std::filesystem::path& dir)
{
    auto settings = core::Settings::load({}, {{"HOME", dir.string()}});
    settings.data_dir = dir / "data";
    settings.demo_password = kDemoPassword;
    return settings;
}

// The template data directories, made once per test binary, removed at exit.
struct Templates {
    TempDir dir;
    std::map<Data, std::filesystem::path> made;
    std::mutex mutex;

    const std::filesystem::path& get(Data data)
    {
        std::lock_guard lock(mutex);
        auto it = made.find(data);
        if (it != made.end()) return it->second;
        const auto root = dir.path() / (data == Data::demo ? "demo" : "empty");
        auto settings = settings_in(root);
        FakeClock clock;
        {
            App app(settings, clock);
            if (data == Data::demo) app.seed_demo(core::iso8601_utc(core::unix_seconds(clock.now())));
        }  // closed: the write-ahead log is folded into the file
        return made.emplace(data, settings.data_dir).first->second;
    }
};

Templates& templates()
{
    static Templates t;
    return t;
}

}  // namespace

TestApp::TestApp(Data data, const std::function<void(core::Settings&)>& adjust)
{
    auto settings = settings_in(dir_.path());
    if (adjust) adjust(settings);
    const auto& from = templates().get(data);
    std::filesystem::create_directories(settings.data_dir.parent_path());
    std::filesystem::copy(from, settings.data_dir, std::filesystem::copy_options::recursive);
    app_ = std::make_unique<App>(settings, clock);
}

std::int64_t TestApp::user_id(const std::string& email)
{
    std::optional<accounts::UserRecord> user;
    db().read([&](storage::Connection& c) { user = accounts::find_user_by_email(c, email); });
    EXPECT_TRUE(user) << "no user " << email;
    return user ? user->id : 0;
}

std::map<std::string, std::int64_t> row_counts(storage::Database& db)
{
    std::map<std::string, std::int64_t> out;
    db.read([&](storage::Connection& c) {
        for (const auto& t : c.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
            out[t.text(0)] = c.query_one("SELECT COUNT(*) FROM \"" + t.text(0) + "\"")->integer(0);
    });
    return out;
}

std::map<std::string, std::string> sqlite_schema(storage::Database& db)
{
    std::map<std::string, std::string> out;
    db.read([&](storage::Connection& c) {
        for (const auto& r : c.query("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))
            out[r.text(0) + " " + r.text(1)] = r.text(2);
    });
    return out;
}

}  // namespace veltra::test_support
