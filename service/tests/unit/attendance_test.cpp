// Marking attendance, check-in codes, students checking in and the live scan
// count, through the router on the engine the run names.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "accounts/module.hpp"
#include "app.hpp"
#include "attendance/check_in_code.hpp"
#include "core/time.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using core::Method;

namespace {

using test_support::Answer;
using test_support::kNow;
using test_support::str;

constexpr std::int64_t kMinute = 60;

// A connection that writes at once unless stalled, like a viewer who stops
// reading; its queue is the bound the route sets.
class FakeViewer final : public core::LiveConnection {
public:
    // Wraps the plain text in shared const text so that both overloads go through the same
    // queueing path under one lock.
    void send(std::string text) override { send(std::make_shared<const std::string>(std::move(text))); }
    void send(core::SharedText text) override
    {
        std::lock_guard lock(mutex_);
        // When the queue reports overflow for this push, the viewer is marked closed, as a real
        // transport would drop it; flushing below still happens as usual unless the viewer is
        // stalled.
        if (queue_.push(std::move(text)) == core::OutboundQueue::Push::overflow) closed_ = true;
        // While stalled, messages stay in queue_, so the bound the route sets decides which of
        // them survive; the slow-viewer test reads that outcome through waiting() and
        // last_waiting().
        if (!stalled_) flush();
    }
    // The live route calls this with its send bound; passing it to queue_ is what makes a stalled
    // viewer keep only what that bound allows.
    void bound(core::SendBound bound) override
    {
        std::lock_guard lock(mutex_);
        queue_.bound(bound);
    }
    void close() override
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // After stall, each send only queues its text; nothing reaches written_ until resume.
    void stall()
    {
        std::lock_guard lock(mutex_);
        stalled_ = true;
    }
    // Clears the stall and drains everything queued into written_, in queue order, while holding
    // the same lock, so no concurrent send can slip in between.
    void resume()
    {
        std::lock_guard lock(mutex_);
        stalled_ = false;
        flush();
    }
    // The messages written so far, parsed.
    std::vector<json::object> seen()
    {
        std::lock_guard lock(mutex_);
        std::vector<json::object> out;
        // Parses each written text as JSON and takes it as an object; a message that is not a JSON
        // object would throw here and fail the test.
        for (const auto& t : written_) out.push_back(json::parse(*t).as_object());
        return out;
    }

    // Waits (up to 10 s) until the messages written satisfy `done`: on
    // PostgreSQL events arrive from the listener thread after the commit.
    std::vector<json::object> seen_when(const std::function<bool(const std::vector<json::object>&)>& done)
    {
        // 1000 polls of 10 ms give the roughly 10 s ceiling; after it, one last seen() is returned
        // so the caller's assertions show what did arrive.
        for (int i = 0; i < 1000; ++i) {
            if (auto now = seen(); done(now)) return now;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen();
    }
    // Waits for at least n messages, not exactly n; callers check the size themselves to catch
    // extra messages.
    std::vector<json::object> seen_count(std::size_t n)
    {
        return seen_when([n](const auto& s) { return s.size() >= n; });
    }
    // The messages waiting while stalled.
    std::size_t waiting()
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    std::string last_waiting()
    {
        std::lock_guard lock(mutex_);
        // Drains a copy, so the real queue is not consumed while the test inspects it; this needs
        // OutboundQueue to be copyable.
        auto copy = queue_;
        // Ends holding the last queued text, or an empty string when nothing is queued.
        std::string last;
        while (!copy.empty()) last = *copy.pop();
        return last;
    }

private:
    // Callers must already hold mutex_; moves every queued text into written_, oldest first.
    void flush()
    {
        while (!queue_.empty()) written_.push_back(queue_.pop());
    }
    std::mutex mutex_;
    // queue_ holds texts sent but not yet read by the viewer; written_ holds those it has read.
    core::OutboundQueue queue_;
    std::vector<core::SharedText> written_;
    bool stalled_ = false;
    bool closed_ = false;
};

// Reads data.usageCount as a 64-bit integer; at() throws when the field is missing, which fails
// the test loudly instead of passing on a default.
std::int64_t usage_of(const json::object& message) { return message.at("data").at("usageCount").as_int64(); }

// What a client shows for a refusal: the first row of its table whose words
// the message holds, read without accents or case.
std::string fold(const std::string& text)
{
    // Accented letters are multi-byte UTF-8, so they are replaced by whole substrings before case
    // is lowered, e.g. "Expiré" becomes "expire".
    static const std::vector<std::pair<std::string, std::string>> accents = {
        {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"à", "a"}, {"â", "a"}, {"î", "i"}, {"ô", "o"}, {"û", "u"}, {"ç", "c"}};
    std::string out = text;
    // After a replacement the search resumes at the same offset; the replacement is one plain
    // ASCII letter that matches no accented entry, so the loop cannot match its own output.
    for (const auto& [from, to] : accents)
        for (auto at = out.find(from); at != std::string::npos; at = out.find(from, at)) out.replace(at, from.size(), to);
    // Goes through unsigned char because std::tolower takes values representable as unsigned char;
    // bytes above 127 would otherwise become negative.
    for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::string client_reading(const std::string& message)
{
    // Rows are tried in order and the first row with any matching word wins, so a message holding
    // both "not found" and "expired" reads as invalidOrExpired; each row pairs an English word
    // with its French form.
    static const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
        {{"not found", "introuvable"}, "invalidOrExpired"}, {{"expired", "expire"}, "expired"},
        {{"not enrolled", "inscrit"}, "notEnrolled"},       {{"already", "deja"}, "alreadyValidated"},
        {{"window", "fenetre", "temps"}, "outsideWindow"},  {{"canceled", "annulee"}, "enrollmentCanceled"},
    };
    // Folding once up front lets every listed word be written in plain lowercase ASCII.
    const auto folded = fold(message);
    for (const auto& [words, reading] : table)
        for (const auto& w : words)
            if (folded.find(w) != std::string::npos) return reading;
    // "message" means no row matched, so the client would show the raw text; any case that expects
    // a specific reading then fails.
    return "message";
}

// Shape of a class made by add_class: by default it starts 30 minutes from the test clock, lasts
// 60 minutes and is not canceled; designated initializers override one field at a time.
struct ClassSpec {
    // Negative values put the start in the past, e.g. -121 * kMinute with the 60-minute duration
    // means the class ended 61 minutes ago.
    std::int64_t starts_in = 30 * kMinute;  // from now
    std::int64_t duration_min = 60;
    std::string status = "normal";
};

class AttendanceTest : public ::testing::Test {
protected:
    // Gives each role in the access tests its own user: an academy owner, an academy professor,
    // the class's future professor and assistant, two students, an outsider owning another
    // academy, and an admin; every date is 400 days before kNow.
    AttendanceTest()
    {
        t.db().transaction([&](storage::Connection& c) {
            const auto when = core::iso8601_utc(kNow - 400 * 86400);
            auto user = [&](const std::string& email, bool admin = false) {
                // The part of the email before '@' becomes the third argument, e.g. "prof@test"
                // gives "prof".
                return test_support::insert_user(c, email, "Test", email.substr(0, email.find('@')), when, admin);
            };
            owner = user("owner@test");
            professor = user("prof@test");
            class_prof = user("classprof@test");
            assistant = user("assistant@test");
            student = user("student@test");
            student2 = user("student2@test");
            outsider = user("outsider@test");
            admin = user("admin@test", true);
            academy = test_support::insert_academy(c, "Alpha", "ALPHA1", owner, when);
            other_academy = test_support::insert_academy(c, "Bravo", "BRAVO1", outsider, when);
            test_support::insert_role(c, owner, academy, "owner", "validated", when);
            test_support::insert_role(c, professor, academy, "professor", "validated", when);
            // class_prof and assistant are only students of the academy, so any staff rights they
            // have come from being named on a class in add_class; this separates class roles from
            // academy roles.
            test_support::insert_role(c, class_prof, academy, "student", "validated", when);
            test_support::insert_role(c, assistant, academy, "student", "validated", when);
            test_support::insert_role(c, student, academy, "student", "validated", when);
            test_support::insert_role(c, student2, academy, "student", "validated", when);
            // outsider is validated only in other_academy, which gives the "owner elsewhere"
            // column of the access table.
            test_support::insert_role(c, outsider, other_academy, "owner", "validated", when);
        });
    }

    // Reads the test clock, which moves only when a test sets or advances it, so derived times can
    // be compared exactly.
    std::int64_t now() const { return core::unix_seconds(t.clock.now()); }

    // A class of the academy taught by class_prof with assistant, student and
    // student2 booked.
    std::int64_t add_class(const ClassSpec& spec = {})
    {
        std::int64_t id = 0;
        t.db().transaction([&](storage::Connection& c) {
            const auto stamp = core::iso8601_utc(now());
            // The start is offset from the test clock, e.g. starts_in = 61 * kMinute puts it 3660
            // s ahead; RETURNING id hands back the new class's id.
            id = c.query_one("INSERT INTO classes (academy_id, title, status, original_date, duration_min, professor_id, "
                             "created_at, updated_at) VALUES (?, 'Open mat', ?, ?, ?, ?, ?, ?) RETURNING id",
                             {academy, spec.status, core::iso8601_utc(now() + spec.starts_in), spec.duration_min, class_prof,
                              stamp, stamp})
                     ->integer(0);
            // This row is what gives assistant staff rights on this one class.
            c.execute("INSERT INTO class_assistants (class_id, user_id) VALUES (?, ?)", {id, assistant});
            // Both students start as 'booked'; marking and checking in change this row's status
            // rather than insert a new one.
            for (auto who : {student, student2})
                c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                          "VALUES (?, ?, 'booked', ?, ?)",
                          {id, who, stamp, stamp});
        });
        return id;
    }

    // An empty status deletes the booking; any other value overwrites it, which lets tests stage
    // canceled, absent or already-attended rows.
    void set_row(std::int64_t class_id, std::int64_t user, const std::string& status)
    {
        t.db().transaction([&](storage::Connection& c) {
            if (status.empty()) c.execute("DELETE FROM student_classes WHERE class_id = ? AND student_id = ?", {class_id, user});
            else
                c.execute("UPDATE student_classes SET status = ? WHERE class_id = ? AND student_id = ?",
                          {status, class_id, user});
        });
    }

    void set_class_status(std::int64_t class_id, const std::string& status)
    {
        t.db().transaction([&](storage::Connection& c) {
            c.execute("UPDATE classes SET status = ? WHERE id = ?", {status, class_id});
        });
    }

    // Returns an empty string when there is no booking row, which tests use to show a refusal
    // inserted nothing.
    std::string row_status(std::int64_t class_id, std::int64_t user)
    {
        std::string out;
        t.db().read([&](storage::Connection& c) {
            if (auto row =
                    c.query_one("SELECT status FROM student_classes WHERE class_id = ? AND student_id = ?", {class_id, user}))
                out = row->text(0);
        });
        return out;
    }

    // Returns the first column of the first row; at(0) throws when the query returns no rows, so
    // it suits aggregates and lookups of rows that exist.
    std::int64_t count(const std::string& sql, std::vector<storage::Value> params = {})
    {
        std::int64_t n = 0;
        t.db().read([&](storage::Connection& c) { n = c.query(sql, params).at(0).integer(0); });
        return n;
    }

    // The number of check-ins accepted on that code row; refusals must leave it unchanged.
    std::int64_t usage_count(std::int64_t token_id)
    {
        return count("SELECT usage_count FROM attendance_qr_tokens WHERE id = ?", {token_id});
    }

    Answer as(std::int64_t user, Method m, const std::string& path, const json::value& body = nullptr,
              const std::string& lang = "en")
    {
        // User id 0 sends no credentials, which gives the 401 column of the access tests.
        auto client = user ? t.client().as_user(user) : t.client();
        // A null body goes out as empty text, not "null", so "no body" and "empty object" are
        // separate cases.
        return client.in(lang).call(m, path, body.is_null() ? "" : json::serialize(body));
    }

    static std::string path(std::int64_t class_id, const std::string& tail = "")
    {
        return "/api/classes/" + std::to_string(class_id) + tail;
    }

    // A fresh code for the class, generated by its owner.
    json::object generate(std::int64_t class_id, json::value body = json::object{})
    {
        // Generated as the owner so that access is never why it fails; on a failure the mismatch
        // is recorded and an empty object comes back, so a later at() throws instead of reading
        // stale data.
        auto a = as(owner, Method::post, path(class_id, "/attendance/qr-token"), body);
        EXPECT_EQ(a.status, 201) << json::serialize(a.body);
        return a.status == 201 ? a.data().as_object() : json::object{};
    }

    Answer validate(std::int64_t user, const std::string& code, const std::string& lang = "en")
    {
        return as(user, Method::post, "/api/classes/attendance/validate", json::object{{"token", code}}, lang);
    }

    // A code signed with the service's key for a row written here: what only
    // a holder of the key could make.
    std::string signed_code(std::int64_t token_id, std::int64_t expires_at, const std::array<unsigned char, 8>& random)
    {
        // Derives the code key from the app's configured secret, so codes built here carry a
        // signature the service will accept.
        const auto key = attendance::code_key(accounts::load_secret_key(t->settings()));
        // CodeParts holds the token id and expiry as 32-bit values, hence the narrowing casts.
        return attendance::encode_code(key,
                                       {static_cast<std::uint32_t>(token_id), static_cast<std::uint32_t>(expires_at), random});
    }

    // An active code row for the class, expiring at that time, and its code.
    std::string insert_code(std::int64_t class_id, std::int64_t expires_at)
    {
        // The same random bytes go into the row, as hex, and into the signed code; a code is tied
        // to its row through them.
        const auto random = attendance::random_part();
        std::int64_t id = 0;
        t.db().transaction([&](storage::Connection& c) {
            // Deactivates every earlier code of the class first, so the class keeps a single
            // active code, as generating through the route does.
            c.execute("UPDATE attendance_qr_tokens SET active = 0 WHERE class_id = ?", {class_id});
            id = c.query_one("INSERT INTO attendance_qr_tokens (class_id, random_part, expires_at, created_at) "
                             "VALUES (?, ?, ?, '2027-01-15T08:00:00Z') RETURNING id",
                             {class_id, attendance::random_part_hex(random), expires_at})
                     ->integer(0);
        });
        // The code is signed for the new row's id and the same expiry stored on it.
        return signed_code(id, expires_at, random);
    }

    // Opens the class's live channel as the user (0: without a token); the
    // upgrade's status, 101 when accepted.
    struct Socket {
        int status = 0;
        // Each Socket gets its own viewer; the handler receives it as a shared pointer, so it may
        // keep it after open_socket returns.
        std::shared_ptr<FakeViewer> viewer = std::make_shared<FakeViewer>();
        core::LiveCallbacks callbacks;
    };
    Socket open_socket(std::int64_t user, std::int64_t class_id, bool stalled = false)
    {
        Socket s;
        core::Request request;
        request.path = path(class_id, "/attendance/ws");
        // Takes the bearer token the test client uses for that user; with user 0 no bearer is set.
        if (user) request.bearer = *t.client().as_user(user).bearer();
        try {
            // resolve_live throws ApiError for a missing class or a refused caller, and that
            // status is recorded; reaching the handler counts as an accepted upgrade, 101.
            const auto& handler = t->router().resolve_live(request);
            // Stalling before the handler runs keeps even the first snapshot message in the queue.
            if (stalled) s.viewer->stall();
            // The callbacks include on_close, which tests call to detach the viewer before the
            // next step.
            s.callbacks = handler(request, s.viewer);
            s.status = 101;
        } catch (const core::ApiError& e) {
            s.status = e.status();
        }
        return s;
    }

    static std::string code_of(const Answer& a)
    {
        // Returns an empty string when the body has no code, so a success compares equal to an
        // empty expected code.
        return a.body.is_object() && a.body.as_object().contains("code") ? str(a.body.at("code")) : "";
    }

    // Collects the keys of the errors object, e.g. {"attendance.2.status"}; comparing them as a
    // set ignores their order.
    static std::set<std::string> error_fields(const Answer& a)
    {
        std::set<std::string> out;
        if (a.body.is_object() && a.body.as_object().contains("errors"))
            for (const auto& [k, v] : a.body.at("errors").as_object()) out.insert(std::string(k));
        return out;
    }

    test_support::TestApp t;
    std::int64_t owner = 0, professor = 0, class_prof = 0, assistant = 0, student = 0, student2 = 0, outsider = 0, admin = 0;
    std::int64_t academy = 0, other_academy = 0;
};

// Runs the code functions with a random key, without the app.
TEST(CheckInCode, RoundTripsAndRefusesEveryAlteredCharacterAndOtherKeys)
{
    const auto key = attendance::code_key(accounts::crypto::random_key());
    // The three parts: a token id, an expiry in unix seconds and eight random bytes.
    const attendance::CodeParts parts{123456, 1'800'000'600, {1, 2, 3, 4, 5, 6, 7, 8}};
    const auto code = attendance::encode_code(key, parts);
    // 44 characters, all from the URL-safe base64 alphabet with no padding, as the next check
    // requires.
    ASSERT_EQ(code.size(), 44u);
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
    const auto back = attendance::read_code(key, code);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->token_id, parts.token_id);
    EXPECT_EQ(back->expires_at, parts.expires_at);
    EXPECT_EQ(back->random, parts.random);

    // Every position is set to five different alphabet characters; each such change must make the
    // code unreadable under the same key.
    for (std::size_t i = 0; i < code.size(); ++i)
        for (char other : {'A', 'z', '0', '-', '_'}) {
            // Skipping the original character makes each try a real change.
            if (code[i] == other) continue;
            auto altered = code;
            altered[i] = other;
            EXPECT_FALSE(attendance::read_code(key, altered)) << "position " << i << " as " << other;
        }
    // The untouched code under a freshly drawn key must also be refused.
    EXPECT_FALSE(attendance::read_code(attendance::code_key(accounts::crypto::random_key()), code)) << "another key";
    // One character short, one extra, '=' padding, '+' from the standard base64 alphabet and the
    // empty string must all be refused.
    for (const std::string bad :
         {code.substr(0, 43), code + "A", code.substr(0, 43) + "=", code.substr(0, 43) + "+", std::string()})
        EXPECT_FALSE(attendance::read_code(key, bad)) << bad;
}

// For each route, eight callers and the status each must get; every call works on a class made for
// it.
TEST_F(AttendanceTest, EveryRouteAnswersEachRoleAsItsAccessRuleSays)
{
    // Each row's expected statuses line up, index by index, with callers below.
    struct Row {
        std::string name;
        Method method;
        std::function<std::string()> path;  // builds a fresh class (and code) for each call
        std::function<json::value()> body;
        // none, enrolled student, owner elsewhere, class professor, class assistant, academy professor, owner, admin
        std::array<int, 8> expected;
    };
    std::int64_t cls = 0;
    std::string code;
    std::int64_t token_id = 0;
    // Returns a path builder; every call makes a new class and code, so one caller's writes, such
    // as a deactivation or a check-in, never affect the next caller.
    const auto fresh = [&](const std::string& tail) {
        // cls, code and token_id are captured by reference, so a body lambda called afterwards
        // sees the class and code of the latest path() call.
        return [&, tail] {
            cls = add_class();
            auto token = generate(cls);
            code = str(token.at("token"));
            token_id = token.at("token_id").as_int64();
            std::string p = tail;
            // {s} becomes the student's id and {t} the id of the code just made; the search
            // restarts at 0 since a replacement holds no placeholder.
            for (auto at = p.find("{s}"); at != std::string::npos; at = p.find("{s}")) p.replace(at, 3, std::to_string(student));
            for (auto at = p.find("{t}"); at != std::string::npos; at = p.find("{t}")) p.replace(at, 3, std::to_string(token_id));
            return path(cls, p);
        };
    };
    const auto none = [] { return json::value(nullptr); };
    // Besides the staff routes, the table covers a missing class, which is 404 for every signed-in
    // caller, and check-in, which only the booked student passes.
    const std::vector<Row> rows = {
        {"mark one",
         Method::post,
         fresh("/students/{s}/attendance"),
         [] {
             return json::value(json::object{{"status", "attended"}});
         },
         {401, 403, 403, 200, 200, 200, 200, 200}},
        {"mark many",
         Method::post,
         fresh("/attendance/bulk"),
         [&] {
             return json::value(
                 json::object{{"attendance", json::array{json::object{{"studentId", student}, {"status", "absent"}}}}});
         },
         {401, 403, 403, 200, 200, 200, 200, 200}},
        {"class attendance", Method::get, fresh("/attendance"), none, {401, 403, 403, 200, 200, 200, 200, 200}},
        {"generate code",
         Method::post,
         fresh("/attendance/qr-token"),
         [] { return json::value(json::object{}); },
         {401, 403, 403, 201, 201, 201, 201, 201}},
        {"active code", Method::get, fresh("/attendance/qr-token"), none, {401, 403, 403, 200, 200, 200, 200, 200}},
        {"deactivate code", Method::del, fresh("/attendance/qr-token/{t}"), none, {401, 403, 403, 204, 204, 204, 204, 204}},
        {"staff route of a missing class",
         Method::get,
         [] { return std::string("/api/classes/999999/attendance"); },
         none,
         {401, 404, 404, 404, 404, 404, 404, 404}},
        // Any signed-in user may try; only a booked student is taken.
        {"check in",
         Method::post,
         [&] {
             // Check-in makes a class and a code only for their side effects; the route itself
             // names no class.
             fresh("")();
             return std::string("/api/classes/attendance/validate");
         },
         [&] {
             return json::value(json::object{{"token", code}});
         },
         {401, 200, 403, 403, 403, 403, 403, 403}},
    };
    // The eight callers in the order of the expected columns; 0 is the caller without a token.
    const std::array<std::int64_t, 8> callers = {0, student, outsider, class_prof, assistant, professor, owner, admin};
    for (const auto& row : rows)
        for (std::size_t i = 0; i < callers.size(); ++i) {
            // path() is called before body(), so check-in's body carries the code of the class
            // made for this call.
            const auto p = row.path();
            auto a = as(callers[i], row.method, p, row.body());
            EXPECT_EQ(a.status, row.expected[i]) << row.name << " as caller " << i << ": " << json::serialize(a.body);
        }

    // The socket upgrade follows the same rule.
    const std::array<int, 8> socket_expected = {401, 403, 403, 101, 101, 101, 101, 101};
    // Each caller opens the live channel on a new class and must get the same answers as the staff
    // routes, with 101 for an accepted upgrade.
    for (std::size_t i = 0; i < callers.size(); ++i) {
        auto s = open_socket(callers[i], add_class());
        EXPECT_EQ(s.status, socket_expected[i]) << "socket as caller " << i;
        // on_close is set only for accepted upgrades; calling it detaches the viewer before the
        // next caller.
        if (s.callbacks.on_close) s.callbacks.on_close();
    }
    // An unknown class is 404 even for the owner and the admin.
    EXPECT_EQ(open_socket(owner, 999999).status, 404);
    EXPECT_EQ(open_socket(admin, 999999).status, 404);

    // A class professor or assistant who is no longer a validated member is refused.
    t.db().transaction([&](storage::Connection& c) {
        // Blocks both users' academy roles; a class made afterwards still names them as its
        // professor and assistant, yet both are refused.
        c.execute("UPDATE user_roles SET status = 'blocked' WHERE user_id IN (?, ?)", {class_prof, assistant});
    });
    const auto later = add_class();
    EXPECT_EQ(as(class_prof, Method::get, path(later, "/attendance")).status, 403);
    EXPECT_EQ(open_socket(assistant, later).status, 403);
}

// The three write routes share one rule: marking opens 60 minutes before the start and does not
// close afterwards, and a canceled class is refused.
TEST_F(AttendanceTest, WritesNeedAClassNotCanceledWhoseMarkingHasOpened)
{
    struct Case {
        const char* name;
        ClassSpec spec;
        int status;
        const char* code;
    };
    // At 61 minutes before the start the write is refused, at 60 and 59 it is accepted, and three
    // days past the start it is still accepted.
    const std::vector<Case> cases = {
        {"61 minutes before the start", {.starts_in = 61 * kMinute}, 409, "attendance_not_open"},
        {"60 minutes before", {.starts_in = 60 * kMinute}, 0, ""},
        {"59 minutes before", {.starts_in = 59 * kMinute}, 0, ""},
        {"long after the end", {.starts_in = -3 * 24 * 3600}, 0, ""},
        {"a canceled class", {.status = "canceled"}, 409, "class_canceled"},
    };
    for (const auto& c : cases) {
        // A class for each route, so that one write never changes what another route sees.
        const auto one = add_class(c.spec);
        const auto many = add_class(c.spec);
        const auto coded = add_class(c.spec);
        auto a = as(professor, Method::post, path(one, "/students/" + std::to_string(student) + "/attendance"),
                    json::object{{"status", "attended"}});
        auto b = as(professor, Method::post, path(many, "/attendance/bulk"),
                    json::object{{"attendance", json::array{json::object{{"studentId", student}, {"status", "absent"}}}}});
        auto g = as(professor, Method::post, path(coded, "/attendance/qr-token"), json::object{});
        // A status of 0 in a case means accepted, which is 200 for marking and 201 for code
        // generation.
        EXPECT_EQ(a.status, c.status ? c.status : 200) << c.name << ": " << json::serialize(a.body);
        EXPECT_EQ(b.status, c.status ? c.status : 200) << c.name << ": " << json::serialize(b.body);
        EXPECT_EQ(g.status, c.status ? c.status : 201) << c.name << ": " << json::serialize(g.body);
        for (const auto* answer : {&a, &b, &g}) EXPECT_EQ(code_of(*answer), c.code) << c.name;
        // A refused mark leaves the booking 'booked'; an accepted one stores the status sent.
        EXPECT_EQ(row_status(one, student), c.status ? "booked" : "attended") << c.name;
        EXPECT_EQ(row_status(many, student), c.status ? "booked" : "absent") << c.name;
        // A refused generation writes no code row.
        EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_qr_tokens WHERE class_id = ?", {coded}), c.status ? 0 : 1) << c.name;
    }
    // Reading stays open on a canceled class.
    const auto canceled = add_class({.status = "canceled"});
    // Reading a canceled class's records is still allowed.
    EXPECT_EQ(as(professor, Method::get, path(canceled, "/attendance")).status, 200);
}

TEST_F(AttendanceTest, MarkingOneStudentRecordsWhoMarkedAndHow)
{
    // The class's own professor marks, through the class role.
    const auto id = add_class();
    const auto mark = [&](std::int64_t who, const json::value& body) {
        return as(class_prof, Method::post, path(id, "/students/" + std::to_string(who) + "/attendance"), body);
    };
    auto a = mark(student, json::object{{"status", "absent"}});
    ASSERT_EQ(a.status, 200) << json::serialize(a.body);
    EXPECT_EQ(str(a.data().at("status")), "absent");
    EXPECT_EQ(a.data().at("student").at("id").as_int64(), student);
    // marked_by is the caller's id and marked_via "manual" for a single mark.
    EXPECT_EQ(a.data().at("marked_by").as_int64(), class_prof);
    EXPECT_EQ(str(a.data().at("marked_via")), "manual");
    // Then the other status, by hand.
    EXPECT_EQ(str(mark(student, json::object{{"status", "attended"}}).data().at("status")), "attended");
    EXPECT_EQ(row_status(id, student), "attended");

    struct Refusal {
        const char* name;
        std::int64_t who;
        json::value body;
        std::set<std::string> fields;
    };
    // student2's booking is canceled, so marking them must be refused.
    set_row(id, student2, "canceled");
    // Each refusal is 422 with the named field; "booked" is the unmarked state and cannot be sent
    // as a status.
    const std::vector<Refusal> refusals = {
        {"an unknown status", student, json::object{{"status", "present"}}, {"status"}},
        {"no status", student, json::object{}, {"status"}},
        {"\"not marked\" cannot be written back", student, json::object{{"status", "booked"}}, {"status"}},
        {"a student who left", student2, json::object{{"status", "attended"}}, {"studentId"}},
        {"a member never booked", assistant, json::object{{"status", "attended"}}, {"studentId"}},
    };
    // After all refusals, student keeps "attended", student2 stays canceled and assistant still
    // has no row.
    for (const auto& r : refusals) {
        auto answer = mark(r.who, r.body);
        EXPECT_EQ(answer.status, 422) << r.name;
        EXPECT_EQ(error_fields(answer), r.fields) << r.name;
    }
    EXPECT_EQ(row_status(id, student), "attended");
    EXPECT_EQ(row_status(id, student2), "canceled");
    EXPECT_EQ(row_status(id, assistant), "");

    // The class's records: marked students only.
    auto list = as(owner, Method::get, path(id, "/attendance"));
    // Only student has a marked status, so the list holds that one record.
    ASSERT_EQ(list.status, 200);
    ASSERT_EQ(list.data().as_array().size(), 1u);
    EXPECT_EQ(list.data().as_array()[0].at("student").at("id").as_int64(), student);
}

TEST_F(AttendanceTest, ABulkSaveIsAllOrNothingAndNamesEachRefusedRow)
{
    // Builds three booked students for all-or-nothing checks.
    const auto id = add_class();
    // A third user booked on the class, so a valid list can name three rows.
    const auto extra = [&] {
        std::int64_t u = 0;
        t.db().transaction([&](storage::Connection& c) {
            u = test_support::insert_user(c, "third@test", "T", "T", "2026-01-01T00:00:00Z");
            c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                      "VALUES (?, ?, 'booked', '2027-01-01T00:00:00Z', '2027-01-01T00:00:00Z')",
                      {id, u});
        });
        return u;
    }();
    // row builds one list entry from a student id and a status.
    const auto row = [](std::int64_t who, const char* status) { return json::object{{"studentId", who}, {"status", status}}; };
    const auto bulk = [&](json::array list) {
        return as(professor, Method::post, path(id, "/attendance/bulk"), json::object{{"attendance", std::move(list)}});
    };

    struct Case {
        const char* name;
        json::value body;
        std::set<std::string> fields;
    };
    // Error keys use zero-based row indices, e.g. "late" in the third entry gives
    // "attendance.2.status".
    const std::vector<Case> cases = {
        {"an empty list", json::object{{"attendance", json::array{}}}, {"attendance"}},
        {"no list", json::object{}, {"attendance"}},
        {"row 2 with an unknown status",
         json::object{{"attendance", json::array{row(student, "attended"), row(student2, "attended"), row(extra, "late")}}},
         {"attendance.2.status"}},
        {"row 1 not enrolled, row 2 twice",
         json::object{{"attendance", json::array{row(student, "attended"), row(assistant, "attended"), row(student, "absent")}}},
         {"attendance.1.studentId", "attendance.2.studentId"}},
        {"row 0 without a student id",
         json::object{{"attendance", json::array{json::object{{"status", "absent"}}}}},
         {"attendance.0.studentId"}},
    };
    // Every case is refused as a whole.
    for (const auto& c : cases) {
        auto a = as(professor, Method::post, path(id, "/attendance/bulk"), c.body);
        EXPECT_EQ(a.status, 422) << c.name << ": " << json::serialize(a.body);
        EXPECT_EQ(error_fields(a), c.fields) << c.name;
        // After each refused list all three bookings are still 'booked', so no valid entry was
        // written.
        for (auto who : {student, student2, extra}) EXPECT_EQ(row_status(id, who), "booked") << c.name << ": written anyway";
    }

    // All present, then one absent: one call.
    auto saved = bulk(json::array{row(student, "attended"), row(student2, "absent"), row(extra, "attended")});
    // One call writes all three rows.
    ASSERT_EQ(saved.status, 200) << json::serialize(saved.body);
    // updated counts the rows written: 3.
    EXPECT_EQ(saved.data().at("updated").as_int64(), 3);
    EXPECT_EQ(row_status(id, student), "attended");
    EXPECT_EQ(row_status(id, student2), "absent");
    EXPECT_EQ(row_status(id, extra), "attended");
    // Each of the three rows records 'bulk' as how it was marked and the professor as who marked
    // it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_classes WHERE class_id = ? AND marked_via = 'bulk' AND marked_by = ?",
                    {id, professor}),
              3);
}

// Covers a code's lifetime, its active state and what replacing or deleting it does.
TEST_F(AttendanceTest, ACodeLivesForItsMinutesAndOneClassHasOneActiveCode)
{
    struct Minutes {
        json::value body;
        int status;
        std::int64_t lifetime;  // seconds, when accepted
    };
    // The lifetime defaults to 10 minutes when absent or when there is no body; integers 1 to 60
    // are accepted; 0, 61, negatives, strings and fractions are refused on expires_in_minutes.
    const std::vector<Minutes> cases = {
        {json::object{}, 201, 10 * kMinute},
        {nullptr, 201, 10 * kMinute},
        {json::object{{"expires_in_minutes", 1}}, 201, kMinute},
        {json::object{{"expires_in_minutes", 60}}, 201, 60 * kMinute},
        {json::object{{"expires_in_minutes", 0}}, 422, 0},
        {json::object{{"expires_in_minutes", 61}}, 422, 0},
        {json::object{{"expires_in_minutes", -5}}, 422, 0},
        {json::object{{"expires_in_minutes", "10"}}, 422, 0},
        {json::object{{"expires_in_minutes", 1.5}}, 422, 0},
    };
    for (const auto& c : cases) {
        const auto id = add_class();
        // Generated by the class assistant, so the assistant's class rights are exercised too.
        auto a = as(assistant, Method::post, path(id, "/attendance/qr-token"), c.body);
        EXPECT_EQ(a.status, c.status) << json::serialize(c.body);
        if (c.status != 201) {
            EXPECT_EQ(error_fields(a), std::set<std::string>{"expires_in_minutes"}) << json::serialize(c.body);
            continue;
        }
        // The clock does not move during the call, so expires_at is exactly the current time plus
        // the lifetime.
        EXPECT_EQ(str(a.data().at("expires_at")), core::iso8601_utc(now() + c.lifetime)) << json::serialize(c.body);
    }

    const auto id = add_class();
    auto state = [&]() -> json::value { return as(professor, Method::get, path(id, "/attendance/qr-token")).data(); };
    // A new class has no active code.
    EXPECT_FALSE(state().at("has_active_token").as_bool());
    const auto first = generate(id);
    const auto code = str(first.at("token"));
    EXPECT_EQ(code.size(), 44u);
    // The link is the public web URL followed by validate-attendance?token= and the code.
    EXPECT_EQ(str(first.at("qr_url")), "https://app.veltra-academy.example/validate-attendance?token=" + code);
    EXPECT_EQ(first.at("usage_count").as_int64(), 0);
    EXPECT_TRUE(state().at("has_active_token").as_bool());
    // The active-code view returns the same object as the generation answer.
    EXPECT_EQ(state().at("token"), json::value(first));

    // Regenerating replaces it; the old code is refused at once.
    const auto second = generate(id);
    // A regenerated code differs from the old one.
    EXPECT_NE(str(second.at("token")), code);
    // Exactly one active row remains after regenerating.
    EXPECT_EQ(count("SELECT COUNT(*) FROM attendance_qr_tokens WHERE class_id = ? AND active = 1", {id}), 1);
    EXPECT_EQ(state().at("token").at("token_id"), second.at("token_id"));
    // A replaced code is refused as not found (404), not as expired.
    EXPECT_EQ(validate(student, code).status, 404);

    // Another class's path does not reach the code.
    const auto other = add_class();
    const auto token_path = "/attendance/qr-token/" + std::to_string(second.at("token_id").as_int64());
    // The wrong class gives 404 and the code stays active.
    EXPECT_EQ(as(owner, Method::del, path(other, token_path)).status, 404);
    EXPECT_TRUE(state().at("has_active_token").as_bool());
    EXPECT_EQ(as(owner, Method::del, path(id, token_path)).status, 204);
    EXPECT_FALSE(state().at("has_active_token").as_bool());
    EXPECT_EQ(validate(student, str(second.at("token"))).status, 404);

    // Past its expiry a code is no longer the active one.
    generate(id, json::object{{"expires_in_minutes", 1}});
    // The code lives 60 s; 61 s later it is past its expiry.
    t.clock.advance(std::chrono::seconds(61));
    // The active-code view then reports no active code.
    EXPECT_FALSE(state().at("has_active_token").as_bool());
}

// Expiry is judged by the service clock, with a leeway.
TEST_F(AttendanceTest, ExpiryIsDecidedByTheServiceClockWithItsLeeway)
{
    struct Case {
        std::int64_t after_expiry;  // seconds
        int status;
    };
    // Each code expires 60 s after it is made; a check-in at 5 s past expiry is accepted and at 6
    // s refused.
    const std::vector<Case> cases = {{-1, 200}, {0, 200}, {5, 200}, {6, 409}, {600, 409}};
    for (const auto& c : cases) {
        // Resets the clock for each case, so each code is made at kNow and expires at kNow + 60.
        t.clock.set(kNow);
        const auto id = add_class();
        const auto token = generate(id, json::object{{"expires_in_minutes", 1}});
        // Moves the clock to expiry plus the case's offset, e.g. +6 gives kNow + 66.
        t.clock.set(kNow + kMinute + c.after_expiry);
        auto a = validate(student, str(token.at("token")));
        EXPECT_EQ(a.status, c.status) << c.after_expiry << " s after: " << json::serialize(a.body);
        EXPECT_EQ(row_status(id, student), c.status == 200 ? "attended" : "booked") << c.after_expiry;
        // An accepted check-in counts one scan; a refusal counts none.
        EXPECT_EQ(usage_count(token.at("token_id").as_int64()), c.status == 200 ? 1 : 0) << c.after_expiry;
        if (c.status == 409) EXPECT_EQ(code_of(a), "qr_token_expired");
    }
}

// The leeway comes from settings, checked with an app built with a leeway of 0.
TEST(AttendanceLeeway, IsASetting)
{
    // An app with no seed data, zero leeway and its own public web URL.
    test_support::TestApp t(test_support::Data::empty, [](core::Settings& s) {
        s.qr_expiry_leeway = std::chrono::seconds(0);
        s.public_web_url = "https://web.example.test";
    });
    // Too far from the fixture to share it: the setting needs an app of its own.
    std::int64_t academy = 0, prof = 0, learner = 0, cls = 0;
    // Builds just enough data: an owner, a booked learner and a class starting at kNow.
    t.db().transaction([&](storage::Connection& c) {
        prof = test_support::insert_user(c, "p@test", "P", "P", "2026-01-01T00:00:00Z");
        learner = test_support::insert_user(c, "l@test", "L", "L", "2026-01-01T00:00:00Z");
        academy = test_support::insert_academy(c, "A", "AAAAAA", prof, "2026-01-01T00:00:00Z");
        test_support::insert_role(c, prof, academy, "owner", "validated", "2026-01-01T00:00:00Z");
        test_support::insert_role(c, learner, academy, "student", "validated", "2026-01-01T00:00:00Z");
        // This class sets no professor or status, so it relies on the table's defaults.
        cls = c.query_one("INSERT INTO classes (academy_id, title, original_date, duration_min, created_at, updated_at) "
                          "VALUES (?, 'C', ?, 60, 'x', 'x') RETURNING id",
                          {academy, core::iso8601_utc(kNow)})
                  ->integer(0);
        c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                  "VALUES (?, ?, 'booked', 'x', 'x')",
                  {cls, learner});
    });
    // A code with a one-minute lifetime.
    auto token = t.client().as_user(prof).post("/api/classes/" + std::to_string(cls) + "/attendance/qr-token",
                                               json::object{{"expires_in_minutes", 1}});
    ASSERT_EQ(token.status, 201);
    // rfind with position 0 tests a prefix: the link must begin with the configured URL.
    EXPECT_EQ(str(token.data().at("qr_url")).rfind("https://web.example.test/validate-attendance?token=", 0), 0u);
    // 61 s is 1 s past expiry; within the default 5 s leeway this would pass, so 409 shows the
    // zero setting is used.
    t.clock.advance(std::chrono::seconds(61));
    auto a =
        t.client().as_user(learner).post("/api/classes/attendance/validate", json::object{{"token", token.data().at("token")}});
    // With no leeway, 1 s past expiry is refused.
    EXPECT_EQ(a.status, 409);
}

// Each refusal carries its code name and a message a client can read the same way in English and
// in French.
TEST_F(AttendanceTest, RefusalsCarryAStableCodeAndWordsClientsRecognise)
{
    struct Case {
        const char* name;
        std::function<std::string(std::int64_t cls)> code;  // makes the situation, returns the code sent
        std::int64_t caller;
        int status;
        const char* code_name;
        const char* reading;  // what a client shows, in English and in French
    };
    // Makes a real active code for the class.
    const auto generated = [&](std::int64_t cls) { return str(generate(cls).at("token")); };
    // Each case stages a situation on a new class and returns the code to send.
    const std::vector<Case> cases = {
        {"random characters", [](std::int64_t) { return std::string(44, 'A'); }, student, 404, "qr_token_not_found",
         "invalidOrExpired"},
        {"too short", [&](std::int64_t cls) { return generated(cls).substr(0, 43); }, student, 404, "qr_token_not_found",
         "invalidOrExpired"},
        {"signed, for no row", [&](std::int64_t) { return signed_code(987654, now() + 600, {}); }, student, 404,
         "qr_token_not_found", "invalidOrExpired"},
        {"replaced",
         [&](std::int64_t cls) {
             // The first code is replaced by a second and then sent, giving not found.
             auto old = generated(cls);
             generated(cls);
             return old;
         },
         student, 404, "qr_token_not_found", "invalidOrExpired"},
        {"deactivated",
         [&](std::int64_t cls) {
             auto token = generate(cls);
             // Deleting the code by its id makes it unknown, the same as never existing.
             as(owner, Method::del, path(cls, "/attendance/qr-token/" + std::to_string(token.at("token_id").as_int64())));
             return str(token.at("token"));
         },
         student, 404, "qr_token_not_found", "invalidOrExpired"},
        {"expired", [&](std::int64_t cls) { return insert_code(cls, now() - 60); }, student, 409, "qr_token_expired", "expired"},
        {"not enrolled", generated, outsider, 403, "not_enrolled", "notEnrolled"},
        {"never booked in this academy's class", generated, professor, 403, "not_enrolled", "notEnrolled"},
        {"enrolment canceled",
         [&](std::int64_t cls) {
             // A canceled booking is refused with its own code, not as "not enrolled".
             set_row(cls, student, "canceled");
             return generated(cls);
         },
         student, 409, "enrollment_canceled", "enrollmentCanceled"},
        {"already validated",
         [&](std::int64_t cls) {
             set_row(cls, student, "attended");
             return generated(cls);
         },
         student, 409, "already_validated", "alreadyValidated"},
        {"more than an hour before the start",
         [&](std::int64_t) { return insert_code(add_class({.starts_in = 61 * kMinute}), now() + 600); }, student, 409,
         "outside_window", "outsideWindow"},
        {"more than an hour after the end",
         [&](std::int64_t) { return insert_code(add_class({.starts_in = -121 * kMinute}), now() + 600); }, student, 409,
         "outside_window", "outsideWindow"},
        {"the class canceled after the code was shown",
         [&](std::int64_t cls) {
             auto code = generated(cls);
             // The class is canceled after its code was made, so the check-in reaches the class's
             // own status.
             set_class_status(cls, "canceled");
             return code;
         },
         student, 409, "class_canceled", "enrollmentCanceled"},
    };
    // For every case the same code is sent with the English and then the French language.
    for (const auto& c : cases) {
        const auto cls = add_class();
        const auto code = c.code(cls);
        // Totals across all classes, taken before, to show the refusal wrote nothing anywhere.
        const auto before_rows = count("SELECT COUNT(*) FROM student_classes WHERE status = 'attended'");
        const auto before_scans = count("SELECT COALESCE(SUM(usage_count), 0) FROM attendance_qr_tokens");
        // Sent twice, once per language; since a refusal writes nothing, both calls meet the same
        // state.
        auto en = validate(c.caller, code, "en");
        auto fr = validate(c.caller, code, "fr");
        for (const auto* a : {&en, &fr}) {
            EXPECT_EQ(a->status, c.status) << c.name << ": " << json::serialize(a->body);
            EXPECT_EQ(code_of(*a), c.code_name) << c.name;
            EXPECT_EQ(client_reading(str(a->body.at("message"))), c.reading) << c.name << ": " << json::serialize(a->body);
        }
        // The two messages differ, so the text really follows the language asked for.
        EXPECT_NE(str(en.body.at("message")), str(fr.body.at("message"))) << c.name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM student_classes WHERE status = 'attended'"), before_rows) << c.name;
        EXPECT_EQ(count("SELECT COALESCE(SUM(usage_count), 0) FROM attendance_qr_tokens"), before_scans) << c.name;
    }
    // The edges of the window are inside it.
    for (const auto starts_in : {60 * kMinute, -120 * kMinute}) {
        // The edges: a start exactly 60 minutes ahead, and a class that ended exactly 60 minutes
        // ago (start -120 minutes, 60 minutes long).
        const auto cls = add_class({.starts_in = starts_in});
        // Both edge cases must be accepted.
        EXPECT_EQ(validate(student, insert_code(cls, now() + 600)).status, 200) << starts_in;
    }
    // A missing token is a form error.
    auto missing = as(student, Method::post, "/api/classes/attendance/validate", json::object{});
    // A body with no token is a form error on "token", not a lookup failure.
    EXPECT_EQ(missing.status, 422);
    EXPECT_EQ(error_fields(missing), std::set<std::string>{"token"});
}

// Every single-character change to a served code is refused as not found and changes nothing.
TEST_F(AttendanceTest, EveryAlteredCharacterOfAServedCodeIsRefusedAndWritesNothing)
{
    const auto cls = add_class();
    const auto token = generate(cls);
    const auto code = str(token.at("token"));
    // Covers each of the 44 positions.
    for (std::size_t i = 0; i < code.size(); ++i) {
        auto altered = code;
        // Swapping between 'B' and 'C' always changes the character and keeps it within the code's
        // alphabet.
        altered[i] = code[i] == 'B' ? 'C' : 'B';
        auto a = validate(student, altered);
        EXPECT_EQ(a.status, 404) << "position " << i;
    }
    // None of the 44 altered codes changed the booking or the scan count.
    EXPECT_EQ(row_status(cls, student), "booked");
    EXPECT_EQ(usage_count(token.at("token_id").as_int64()), 0);
    // The untouched code still works afterwards.
    auto ok = validate(student, code);
    ASSERT_EQ(ok.status, 200) << json::serialize(ok.body);
    EXPECT_EQ(ok.data().at("class_id").as_int64(), cls);
    EXPECT_EQ(str(ok.data().at("class_title")), "Open mat");
    EXPECT_EQ(str(ok.data().at("message")), "Attendance validated successfully!");
    // A check-in is recorded as marked by the student themself, via 'qr'.
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_classes WHERE class_id = ? AND student_id = ? AND marked_via = 'qr' "
                    "AND marked_by = ?",
                    {cls, student, student}),
              1);
}

// A student already marked absent can still check in.
TEST_F(AttendanceTest, ACheckInMarkedAbsentTurnsAttended)
{
    const auto cls = add_class();
    // The booking is staged as absent before the check-in.
    set_row(cls, student, "absent");
    // The check-in turns absent into attended.
    EXPECT_EQ(validate(student, str(generate(cls).at("token"))).status, 200);
    EXPECT_EQ(row_status(cls, student), "attended");
}

// Twenty concurrent check-ins by one student: one is taken, one scan counted, one event published.
TEST_F(AttendanceTest, TwentyParallelCheckInsOfOneStudentCountAndPublishOnce)
{
    const auto cls = add_class();
    const auto token = generate(cls);
    const auto code = str(token.at("token"));
    // The owner watches live from before the check-ins.
    auto socket = open_socket(owner, cls);
    ASSERT_EQ(socket.status, 101);
    // All twenty threads share one signed-in client for the student.
    const auto client = t.client().as_user(student);

    // Any answer other than success or already_validated counts as other.
    std::atomic<int> accepted{0}, already{0}, other{0};
    std::vector<std::thread> threads;
    // Twenty threads each post the same code.
    for (int i = 0; i < 20; ++i)
        threads.emplace_back([&] {
            // Each thread posts the same code for the same student.
            auto a = client.post("/api/classes/attendance/validate", json::object{{"token", code}});
            if (a.status == 200) ++accepted;
            else if (a.status == 409 && code_of(a) == "already_validated") ++already;
            else ++other;
        });
    for (auto& th : threads) th.join();
    // Exactly one succeeds; the other 19 are already_validated.
    EXPECT_EQ(accepted.load(), 1);
    EXPECT_EQ(already.load(), 19);
    EXPECT_EQ(other.load(), 0);
    // The scan count rises by one, not twenty.
    EXPECT_EQ(usage_count(token.at("token_id").as_int64()), 1);
    // Another student's check-in comes after any event of the twenty.
    ASSERT_EQ(validate(student2, code).status, 200);
    // Waits until a message carries count 2, i.e. after student2's check-in.
    const auto seen = socket.viewer->seen_when([](const auto& s) { return !s.empty() && usage_of(s.back()) == 2; });
    // Exactly three messages: the snapshot, one for each accepted check-in; a duplicate from the
    // refused nineteen would make more.
    ASSERT_EQ(seen.size(), 3u) << "the snapshot and one event each";
    // The first event after the snapshot carries count 1.
    EXPECT_EQ(usage_of(seen[1]), 1);
    // Detaches the viewer before the test ends.
    socket.callbacks.on_close();
}

// A live viewer hears each check-in in order, and one that reconnects starts from the current
// count.
TEST_F(AttendanceTest, AViewerHearsEachCheckInAndAReconnectedOneStartsFromTheCurrentCount)
{
    const auto cls = add_class();
    const auto token = generate(cls);
    const auto code = str(token.at("token"));
    const auto token_id = token.at("token_id").as_int64();

    // The class assistant watches.
    auto socket = open_socket(assistant, cls);
    ASSERT_EQ(socket.status, 101);
    // The clock moves between steps, so each event's lastScanAt is the time of that scan.
    t.clock.advance(std::chrono::seconds(2));
    ASSERT_EQ(validate(student, code).status, 200);
    t.clock.advance(std::chrono::seconds(3));
    ASSERT_EQ(validate(student2, code).status, 200);

    // Expects the snapshot and two events.
    auto seen = socket.viewer->seen_count(3);
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(str(seen[i].at("event")), "qr_scan_count_updated");
        EXPECT_EQ(seen[i].at("data").at("classId").as_int64(), cls);
        EXPECT_EQ(seen[i].at("data").at("tokenId").as_int64(), token_id);
        EXPECT_EQ(usage_of(seen[i]), static_cast<std::int64_t>(i));
        // Each message's seq is one more than the one before, starting from the snapshot's.
        EXPECT_EQ(seen[i].at("seq").as_int64(), seen[0].at("seq").as_int64() + static_cast<std::int64_t>(i));
    }
    // No scan yet at the snapshot, so lastScanAt is empty.
    EXPECT_EQ(str(seen[0].at("data").at("lastScanAt")), "");
    // The third message is stamped with the time of the second check-in, after the clock advances
    // of 2 s and 3 s.
    EXPECT_EQ(str(seen[2].at("data").at("lastScanAt")), "2027-01-15T08:00:05.000Z");

    // Cut: check-ins meanwhile are not heard; on reconnecting the first
    // message is the current count.
    socket.callbacks.on_close();
    // The viewer is closed by now; resetting the booking lets the student check in again, bringing
    // the code's count to 3.
    set_row(cls, student, "booked");
    ASSERT_EQ(validate(student, code).status, 200);
    // The closed viewer got nothing new.
    EXPECT_EQ(socket.viewer->seen().size(), 3u);
    auto again = open_socket(assistant, cls);
    ASSERT_EQ(again.status, 101);
    // The reconnected viewer's first message is the snapshot.
    auto first = again.viewer->seen_count(1);
    ASSERT_EQ(first.size(), 1u);
    // The snapshot already holds count 3, including the check-in made while disconnected.
    EXPECT_EQ(usage_of(first[0]), 3);

    // A new code starts the count again.
    generate(cls);
    // The new code's event carries count 0.
    auto renewed = again.viewer->seen_count(2);
    ASSERT_EQ(renewed.size(), 2u);
    EXPECT_EQ(usage_of(renewed.back()), 0);
    // Detaches the reconnected viewer.
    again.callbacks.on_close();
}

// A stalled viewer keeps only the newest count; a viewer reading normally gets every message.
TEST_F(AttendanceTest, ASlowViewerKeepsOnlyTheLatestCount)
{
    // Five extra booked students on one class with one code.
    const auto cls = add_class();
    const auto code = str(generate(cls).at("token"));
    // The five extra students check in one after another.
    std::vector<std::int64_t> students;
    t.db().transaction([&](storage::Connection& c) {
        for (int i = 0; i < 5; ++i) {
            const auto u = test_support::insert_user(c, "late" + std::to_string(i) + "@test", "L", "L", "2026-01-01T00:00:00Z");
            c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                      "VALUES (?, ?, 'booked', 'x', 'x')",
                      {cls, u});
            students.push_back(u);
        }
    });
    // Stalled from the start, so the snapshot and all five events queue up.
    auto slow = open_socket(owner, cls, /*stalled=*/true);
    // A second viewer reads everything at once.
    auto fast = open_socket(owner, cls);
    // Five check-ins, counts 1 to 5.
    for (auto u : students) ASSERT_EQ(validate(u, code).status, 200);
    // The fast viewer receives the snapshot plus five events, six messages.
    EXPECT_EQ(fast.viewer->seen_count(6).size(), 6u);
    // Events arrive asynchronously, so this polls for up to about 10 s until the last queued
    // message carries count 5.
    for (int i = 0; i < 1000 && slow.viewer->last_waiting().find("\"usageCount\":5") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Only one message waits: the newest.
    EXPECT_EQ(slow.viewer->waiting(), 1u);
    // Resuming writes out what was kept.
    slow.viewer->resume();
    const auto seen = slow.viewer->seen();
    ASSERT_EQ(seen.size(), 1u);
    // The one message the slow viewer read carries count 5.
    EXPECT_EQ(usage_of(seen[0]), 5);
    slow.callbacks.on_close();
    fast.callbacks.on_close();
}

}  // namespace
