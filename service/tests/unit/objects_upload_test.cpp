// Presign, upload and read through the router, on a real SQLite database and
// a real directory, with a fake sign-in.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <boost/url/parse.hpp>

#include <fstream>

#include "core/module.hpp"
#include "core/router.hpp"
#include "core/settings.hpp"
#include "objects/module.hpp"
#include "objects/objects_service.hpp"
#include "storage/migrator.hpp"
#include "storage/sqlite_database.hpp"
#include "support/test_client.hpp"
#include "test_support.hpp"

using namespace veltra;
using namespace std::string_literals;
namespace json = boost::json;

namespace {

// Bearer "user-<id>" signs in as that user; "admin" as an administrator.
class FakeAuthenticator final : public core::Authenticator {
public:
    std::optional<core::AuthUser> authenticate(std::string_view token) override
    {
        // "admin" maps to user 99 with the admin flag; "user-7" maps to user 7. Any other token
        // yields no user, and the router treats that as not signed in.
        if (token == "admin") return core::AuthUser{99, 1, true};
        if (token.starts_with("user-")) return core::AuthUser{std::stoll(std::string(token.substr(5))), 1, false};
        return std::nullopt;
    }
    // Always false, so no access in these tests comes from academy roles.
    bool has_academy_role(const core::AuthUser&, std::int64_t, const std::vector<std::string>&) override { return false; }
};

// Each builder returns exactly n bytes: the format's signature followed by padding, so n must be
// at least the signature length (4, 8 or 9). For example, jpeg(100) is 4 signature bytes plus 96
// 'j'.
std::string jpeg(std::size_t n) { return "\xFF\xD8\xFF\xE0"s + std::string(n - 4, 'j'); }
std::string png(std::size_t n) { return "\x89PNG\r\n\x1A\n"s + std::string(n - 8, 'p'); }
std::string pdf(std::size_t n) { return "%PDF-1.7\n"s + std::string(n - 9, 'd'); }
// Carries no known signature, so sniffing finds no type whatever the declared one.
const std::string kText = "just some text, saved as photo.png\n";

// Configured as the objects base URL; every returned address starts with it, and send strips it
// again.
constexpr const char* kBase = "https://files.test";

class ObjectsUploadTest : public ::testing::Test {
protected:
    // Members are built in declaration order. dir comes before settings and db, which use its
    // path, and auth comes before router, which keeps it.
    ObjectsUploadTest()
        : settings(core::Settings::load({"--data-dir", (dir.path() / "data").string(), "--objects-signing-key",
                                         std::string(64, '7'), "--objects-base-url", kBase},
                                        {})),
          db(test_support::open_test_database(dir.path() / "db.sqlite3", 2, scratch)), router(auth),
          module(objects::make_module())
    {
        // Runs only this module's migrations, and runs them before start so its tables exist when
        // its routes and services are used.
        storage::migrate(*db, {{std::string(module->name()), module->migrations()}});
        core::ModuleContext context{*db, clock, settings, router, services};
        module->start(context);
        // services.get can find the registry only after start has run.
        auto& purposes = services.get<objects::PurposeRegistry>();
        // Avatars are public, capped at 1000 bytes, and their upload addresses last 600 seconds;
        // the expiry tests count on that 600.
        purposes.add({.name = "avatar",
                      .types = {"image/jpeg", "image/png"},
                      .max_bytes = 1000,
                      .upload_ttl = std::chrono::seconds(600),
                      .serving = objects::Serving::public_read});
        // Receipts are served only by signed addresses that last 600 seconds.
        purposes.add({.name = "receipt",
                      .types = {"application/pdf"},
                      .max_bytes = 5000,
                      .serving = objects::Serving::signed_read,
                      .read_ttl = std::chrono::seconds(600)});
        // Only the presign check differs from receipt: it admits administrators alone.
        purposes.add({.name = "staff_document",
                      .types = {"application/pdf"},
                      .max_bytes = 5000,
                      .may_presign = [](const core::Request& r) { return r.signed_in().is_admin; }});
    }

    objects::Objects& objects() { return services.get<objects::Objects>(); }

    // Builds the JSON POST and dispatches it straight to the router, with no HTTP in between. An
    // empty bearer leaves the request signed out.
    core::Response presign(const std::string& bearer, const std::string& purpose, const std::string& type, std::int64_t size)
    {
        core::Request r;
        r.method = core::Method::post;
        r.path = "/api/objects/presign";
        if (!bearer.empty()) r.bearer = bearer;
        r.raw_body = json::serialize(json::object{{"purpose", purpose}, {"contentType", type}, {"size", size}});
        return router.dispatch(r);
    }

    // The address as a client would use it: the absolute URL, nothing else.
    core::Response send(core::Method method, const std::string& url, const std::string& body = {},
                        const std::string& content_type = {})
    {
        EXPECT_TRUE(url.starts_with(kBase)) << url;
        const std::string target = url.substr(std::string(kBase).size());  // the parsed view points into it
        auto parsed = boost::urls::parse_origin_form(target);
        EXPECT_TRUE(parsed) << url;
        core::Request r;
        r.method = method;
        // Only the path, query pairs, body and content type are copied; no bearer is set, so
        // upload and read addresses must authorise themselves.
        r.path = parsed->path();
        for (auto p : parsed->params()) r.query.emplace_back(p.key, p.value);
        r.raw_body = body;
        r.content_type = content_type;
        return router.dispatch(r);
    }

    // Presigns for user 1 and returns the upload URL (failing the test otherwise).
    std::string upload_url(const std::string& purpose, const std::string& type, std::int64_t size)
    {
        auto res = presign("user-1", purpose, type, size);
        EXPECT_EQ(res.status, 201) << json::serialize(res.body);
        // Returns an empty string after the failed EXPECT, so the calling test goes on with a URL
        // that the router will refuse.
        if (res.status != 201) return {};
        return std::string(res.body.at("data").at("presignedUrl").as_string());
    }

    // Takes the last path segment before the query: ".../objects/upload/K?expires=..." gives "K".
    std::string key_of(const std::string& url)
    {
        auto path = url.substr(0, url.find('?'));
        return path.substr(path.rfind('/') + 1);
    }

    // Dereferences the lookup without a check, so the key must have a record.
    std::string state_of(const std::string& key)
    {
        std::string state;
        db->read([&](storage::Connection& c) { state = objects().find(c, key)->state; });
        return state;
    }

    // dir is declared first so it is destroyed last, after db and the objects written below it.
    test_support::TempDir dir;
    std::unique_ptr<test_support::ScratchDatabase> scratch;  // on PostgreSQL; outlives db
    test_support::FakeClock clock;
    core::Settings settings;
    FakeAuthenticator auth;
    std::unique_ptr<storage::Database> db;
    core::Router router;
    core::ServiceRegistry services;
    std::unique_ptr<core::Module> module;
};

}  // namespace

TEST_F(ObjectsUploadTest, PresignUploadAndReadByPurposeTypeAndSize)
{
    struct Case {
        const char* what;
        std::string purpose, declared;
        std::int64_t size;
        std::string bytes, header;
        int presign_status, upload_status;
    };
    // Every case presigns as user 7. Declaring 900 and sending 200 succeeds, so the declared size
    // is an upper bound. Rows with presign_status other than 201 carry no bytes and stop after the
    // presign.
    const std::vector<Case> cases = {
        {"jpeg avatar", "avatar", "image/jpeg", 500, jpeg(500), "image/jpeg", 201, 200},
        {"png avatar, type with parameters", "avatar", "image/png", 300, png(300), "Image/PNG; x=1", 201, 200},
        {"no Content-Type on the PUT", "avatar", "image/jpeg", 100, jpeg(100), "", 201, 200},
        {"smaller than declared", "avatar", "image/jpeg", 900, jpeg(200), "image/jpeg", 201, 200},
        {"pdf receipt", "receipt", "application/pdf", 4000, pdf(4000), "application/pdf", 201, 200},
        {"png bytes declared as jpeg", "avatar", "image/jpeg", 300, png(300), "image/jpeg", 201, 415},
        {"text file renamed .png", "avatar", "image/png", 300, kText, "image/png", 201, 415},
        {"PUT type differs from the presigned one", "avatar", "image/jpeg", 300, jpeg(300), "image/png", 201, 415},
        {"empty body", "avatar", "image/jpeg", 300, "", "image/jpeg", 201, 415},
        {"more bytes than declared", "avatar", "image/jpeg", 100, jpeg(500), "image/jpeg", 201, 413},
        {"over the purpose's cap", "avatar", "image/jpeg", 1001, {}, {}, 413, 0},
        {"type the purpose does not allow", "avatar", "image/gif", 100, {}, {}, 415, 0},
        {"pdf as avatar", "avatar", "application/pdf", 100, {}, {}, 415, 0},
        {"unknown purpose", "unknown", "image/jpeg", 100, {}, {}, 422, 0},
        {"size zero", "avatar", "image/jpeg", 0, {}, {}, 422, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto presigned = presign("user-7", c.purpose, c.declared, c.size);
        ASSERT_EQ(presigned.status, c.presign_status) << json::serialize(presigned.body);
        if (c.presign_status != 201) continue;
        const auto& data = presigned.body.at("data");
        const std::string url(data.at("presignedUrl").as_string());
        // The upload address lies outside /api/, and send attaches no bearer to it.
        EXPECT_TRUE(url.starts_with(kBase + "/objects/upload/"s)) << url;  // outside /api/
        EXPECT_EQ(data.at("method"), "PUT");

        auto uploaded = send(core::Method::put, url, c.bytes, c.header);  // no bearer
        ASSERT_EQ(uploaded.status, c.upload_status) << json::serialize(uploaded.body);
        const std::string key(data.at("key").as_string());
        if (c.upload_status != 200) {
            // A refused upload leaves the record pending, so the same address can still be used.
            EXPECT_EQ(state_of(key), "pending");
            continue;
        }
        // The reported size is the bytes actually received, e.g. 200 in the "smaller than
        // declared" case.
        EXPECT_EQ(uploaded.body.at("data").at("size").as_int64(), static_cast<std::int64_t>(c.bytes.size()));

        std::optional<objects::ObjectRecord> record;
        db->read([&](storage::Connection& conn) { record = objects().find(conn, key); });
        ASSERT_TRUE(record);
        EXPECT_EQ(record->state, "ready");
        EXPECT_EQ(record->owner_user_id, 7);
        EXPECT_EQ(record->purpose, c.purpose);
        // Stores the type declared at presign, not the PUT header: the "Image/PNG; x=1" case
        // records image/png.
        EXPECT_EQ(record->content_type, c.declared);

        auto read = send(core::Method::get, objects().read_address(c.purpose, key));
        ASSERT_EQ(read.status, 200);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.content_type, c.declared);
    }
}

TEST_F(ObjectsUploadTest, PresignNeedsSignInAndThePurposesAccessRule)
{
    EXPECT_EQ(presign("", "avatar", "image/jpeg", 10).status, 401);
    EXPECT_EQ(presign("user-1", "staff_document", "application/pdf", 10).status, 403);
    EXPECT_EQ(presign("admin", "staff_document", "application/pdf", 10).status, 201);
}

TEST_F(ObjectsUploadTest, UploadAddressIsSingleUseAndExpires)
{
    const auto url = upload_url("avatar", "image/jpeg", 100);
    // A refused upload does not spend the address: the client may fix its bytes.
    EXPECT_EQ(send(core::Method::put, url, png(100), "image/jpeg").status, 415);
    EXPECT_EQ(send(core::Method::put, url, jpeg(100), "image/jpeg").status, 200);
    // After one success the address is spent, and a second PUT gets 409.
    EXPECT_EQ(send(core::Method::put, url, jpeg(90), "image/jpeg").status, 409);
    // The object still holds the 100 bytes of the first successful upload, not the refused 90.
    EXPECT_EQ(send(core::Method::get, objects().read_address("avatar", key_of(url))).bytes, jpeg(100));

    const auto late = upload_url("avatar", "image/jpeg", 100);
    // 601 seconds passes the avatar's 600-second upload lifetime by one second.
    clock.advance(std::chrono::seconds(601));
    EXPECT_EQ(send(core::Method::put, late, jpeg(100), "image/jpeg").status, 403);
    EXPECT_EQ(state_of(key_of(late)), "pending");
}

TEST_F(ObjectsUploadTest, TamperedUploadAddressesAreRefused)
{
    const auto url = upload_url("avatar", "image/jpeg", 100);
    const auto other = upload_url("avatar", "image/jpeg", 100);
    // The URL is split into path and query to build bad variants. The last character is toggled
    // between '0' and '1'; the query is dropped or reduced to expires; the other upload's query is
    // grafted on; expires is moved 3600 seconds later with the old signature kept; and this query
    // is paired with the other key.
    const auto path = url.substr(0, url.find('?'));
    const auto query = url.substr(url.find('?'));
    const auto other_query = other.substr(other.find('?'));
    std::string flipped = url;
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    // Assumes expires comes first and is followed by '&'. For "?expires=1700&signature=ab" the
    // value starts 8 characters after "expires=" and runs to the '&', giving "1700".
    auto expires = query.substr(query.find("expires=") + 8, query.find('&') - query.find("expires=") - 8);
    const auto longer =
        url.substr(0, url.find("expires=") + 8) + std::to_string(std::stoll(expires) + 3600) + url.substr(url.find('&'));

    for (const auto& bad : {flipped, path, path + "?expires=" + expires, path + other_query, longer,
                            kBase + "/objects/upload/"s + key_of(other) + query}) {
        EXPECT_EQ(send(core::Method::put, bad, jpeg(100), "image/jpeg").status, 403) << bad;
    }
    // None of the refused attempts spent either address.
    EXPECT_EQ(state_of(key_of(url)), "pending");
    EXPECT_EQ(state_of(key_of(other)), "pending");
}

TEST_F(ObjectsUploadTest, PublicObjectsAreServedPlainAndPrivateOnesOnlyBySignedAddress)
{
    const auto avatar_url = upload_url("avatar", "image/jpeg", 100);
    ASSERT_EQ(send(core::Method::put, avatar_url, jpeg(100)).status, 200);
    const auto avatar = objects().read_address("avatar", key_of(avatar_url));
    // The public address has no query at all and stays the same for the object's whole life.
    EXPECT_EQ(avatar, kBase + "/objects/"s + key_of(avatar_url));  // public: a plain, lasting address

    auto res = send(core::Method::get, avatar);
    ASSERT_EQ(res.status, 200);
    // Copies the headers into a map so each can be looked up by name.
    std::map<std::string, std::string> headers(res.headers.begin(), res.headers.end());
    EXPECT_EQ(headers["X-Content-Type-Options"], "nosniff");
    EXPECT_EQ(headers["Cache-Control"], "public, max-age=31536000, immutable");
    EXPECT_NE(headers["Content-Security-Policy"].find("sandbox"), std::string::npos);

    const auto receipt_url = upload_url("receipt", "application/pdf", 100);
    ASSERT_EQ(send(core::Method::put, receipt_url, pdf(100)).status, 200);
    const auto key = key_of(receipt_url);
    const auto receipt = objects().read_address("receipt", key);
    ASSERT_NE(receipt.find("signature="), std::string::npos);

    EXPECT_EQ(send(core::Method::get, kBase + "/objects/"s + key).status, 404);  // no signature: as if absent
    res = send(core::Method::get, receipt);
    ASSERT_EQ(res.status, 200);
    EXPECT_EQ(res.bytes, pdf(100));
    headers = {res.headers.begin(), res.headers.end()};
    EXPECT_TRUE(headers["Cache-Control"].starts_with("private, max-age=")) << headers["Cache-Control"];
    EXPECT_EQ(headers["X-Content-Type-Options"], "nosniff");

    // The read signature is not an upload signature, and the reverse.
    EXPECT_EQ(send(core::Method::get, kBase + "/objects/"s + key + receipt_url.substr(receipt_url.find('?'))).status, 403);
    auto tampered = receipt;
    // Toggles the last character between 'a' and 'b', so the changed address must fail.
    tampered.back() = tampered.back() == 'a' ? 'b' : 'a';
    EXPECT_EQ(send(core::Method::get, tampered).status, 403);
    // An address with its signature removed is refused too.
    EXPECT_EQ(send(core::Method::get, receipt.substr(0, receipt.find("&signature"))).status, 403);

    clock.advance(std::chrono::seconds(600 + 300 + 1));  // past the lifetime and its rounding
    EXPECT_EQ(send(core::Method::get, receipt).status, 403);
    EXPECT_EQ(send(core::Method::get, objects().read_address("receipt", key)).status, 200);  // a fresh one works
}

TEST_F(ObjectsUploadTest, ObjectsNotUploadedOrRemovedAreNotServed)
{
    const auto pending = upload_url("receipt", "application/pdf", 100);
    // A pending object is not served, even through a freshly made address.
    EXPECT_EQ(send(core::Method::get, objects().read_address("receipt", key_of(pending))).status, 404);

    const auto url = upload_url("avatar", "image/jpeg", 100);
    ASSERT_EQ(send(core::Method::put, url, jpeg(100)).status, 200);
    const auto address = objects().read_address("avatar", key_of(url));
    ASSERT_EQ(send(core::Method::get, address).status, 200);
    // remove marks the record deleted and also removes the file; the check below uses the store's
    // two-character subdirectory.
    objects().remove(key_of(url));
    EXPECT_EQ(send(core::Method::get, address).status, 404);
    EXPECT_EQ(state_of(key_of(url)), "deleted");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "objects" / key_of(url).substr(0, 2) / key_of(url)));
}

TEST_F(ObjectsUploadTest, KeysThatTryToLeaveTheStoreFindNothing)
{
    // A file next to the store that a traversal would reach.
    std::filesystem::create_directories(dir.path() / "data");
    {
        // The 15-byte file starts with a PDF signature, so it would pass sniffing if a traversal
        // reached it.
        std::ofstream(dir.path() / "data" / "secret.txt") << "%PDF-1.7 secret";
    }
    for (const std::string path : {"/objects/..", "/objects/../secret.txt", "/objects/..%2Fsecret.txt",
                                   "/objects/%2e%2e%2f%2e%2e%2fdb.sqlite3", "/objects/upload/..%2F..%2Fsecret.txt"}) {
        for (auto method : {core::Method::get, core::Method::put}) {
            auto res = send(method, kBase + path, pdf(100), "application/pdf");
            // Either status passes, since a route may match the path but not the method.
            EXPECT_TRUE(res.status == 404 || res.status == 405) << path << " " << res.status;
            EXPECT_TRUE(res.bytes.empty()) << path;
        }
    }
    // Still 15 bytes, so no PUT overwrote the file.
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "data" / "secret.txt"), 15u);
}

TEST_F(ObjectsUploadTest, ExpiredPendingUploadsAreCleanedUpAndTheirAddressesDie)
{
    // Timeline with the 600-second upload lifetime: done is uploaded at once; abandoned is
    // presigned at t=0 and recent at t=300. At t=300 nothing has expired. At t=601 only abandoned
    // is past 600, while recent is 301 seconds old.
    const auto done = upload_url("avatar", "image/jpeg", 100);
    ASSERT_EQ(send(core::Method::put, done, jpeg(100)).status, 200);
    const auto abandoned = upload_url("avatar", "image/jpeg", 100);
    clock.advance(std::chrono::seconds(300));
    const auto recent = upload_url("avatar", "image/jpeg", 100);

    EXPECT_EQ(objects().remove_expired_uploads(), 0u);  // nothing expired yet
    clock.advance(std::chrono::seconds(301));
    EXPECT_EQ(objects().remove_expired_uploads(), 1u);
    EXPECT_EQ(state_of(key_of(abandoned)), "deleted");
    // A ready object is never counted as an expired upload.
    EXPECT_EQ(state_of(key_of(done)), "ready");
    EXPECT_EQ(state_of(key_of(recent)), "pending");
    // The cleanup left recent's address valid, so the upload still succeeds.
    EXPECT_EQ(send(core::Method::put, recent, jpeg(100)).status, 200);
}

TEST_F(ObjectsUploadTest, ConfirmingAnUploadChecksOwnerPurposeAndState)
{
    auto presigned = presign("user-1", "avatar", "image/jpeg", 100);
    const auto id = presigned.body.at("data").at("id").as_int64();
    const std::string url(presigned.body.at("data").at("presignedUrl").as_string());
    db->read([&](storage::Connection& c) {
        // require_ready takes the object id, the expected owner and purpose, and a field name. It
        // throws while the object is pending, and also for another owner, another purpose, or an
        // unknown id.
        EXPECT_THROW(objects().require_ready(c, id, 1, "avatar", "photoId"), core::ApiError);  // still pending
    });
    ASSERT_EQ(send(core::Method::put, url, jpeg(100)).status, 200);
    db->read([&](storage::Connection& c) {
        EXPECT_EQ(objects().require_ready(c, id, 1, "avatar", "photoId").key, key_of(url));
        EXPECT_THROW(objects().require_ready(c, id, 2, "avatar", "photoId"), core::ApiError);  // someone else's
        EXPECT_THROW(objects().require_ready(c, id, 1, "receipt", "photoId"), core::ApiError);
        EXPECT_THROW(objects().require_ready(c, id + 100, 1, "avatar", "photoId"), core::ApiError);
    });
}
