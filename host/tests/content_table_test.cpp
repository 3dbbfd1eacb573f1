// Serving from a small fixture table that mirrors the client's layout:
// one shell page stored under several route keys, a few assets.
#include <gtest/gtest.h>

#include "content_table.hpp"

namespace veltra::content {
namespace {

// Shell page body shared by six route keys; build() is expected to store byte-identical bodies
// once, which StoresIdenticalBodiesOnce counts.
const std::string kShell = "<!doctype html><html><body><div id=\"root\"></div></body></html>";
const std::string kSitemap = "<!doctype html><html><body>routes</body></html>";
const std::string kScript = "console.log('main');";
// Eight signature bytes followed by 32 bytes of 0x01, 40 bytes in all. It is stored under two
// keys, so one is typed by its extension and the other only by sniffing.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\x01');

// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros work only in functions
// returning void.
OwnedTable make_fixture()
{
    // Twelve keys over six distinct bodies: shell, sitemap, script, PNG bytes, JSON text and the
    // page under the UTF-8 key. They include route-group copies and a directory index.
    auto built = build({
        {"/index.html", kShell},
        {"/login.html", kShell},
        {"/(auth)/login.html", kShell},
        {"/owner/dashboard.html", kShell},
        {"/(app)/owner/dashboard.html", kShell},
        {"/owner/classes/index.html", kShell},
        {"/_sitemap.html", kSitemap},
        {"/assets/index-abc.js", kScript},
        {"/assets/logo.png", kPng},
        {"/assets/logo-no-extension", kPng},
        {"/.well-known/apple-app-site-association", "{\"applinks\":{}}"},
        {"/caf\xC3\xA9.html", "cafe page"},
    });
    EXPECT_TRUE(built) << built.error().message;
    return std::move(built).value();
}

// One serve() expectation: name becomes the generated test name, path is what is requested, and
// key and mime are what the Response must report.
struct ServeCase {
    const char* name;
    std::string path;
    std::string key;  // the entry expected to answer
    std::string mime;
};

class ServeTest : public ::testing::TestWithParam<ServeCase> {
protected:
    // The table is built once for the whole suite and only read through view(), so every parameter
    // case shares it.
    static void SetUpTestSuite() { fixture_ = new OwnedTable(make_fixture()); }
    static void TearDownTestSuite() { delete fixture_; }
    static OwnedTable* fixture_;
};
OwnedTable* ServeTest::fixture_ = nullptr;

// Checks status, key and mime, then reads the expected entry on its own and compares bytes, so a
// correct key with a wrong body still fails.
TEST_P(ServeTest, AnswersFromTheExpectedEntry)
{
    const auto& c = GetParam();
    TableData table = fixture_->view();
    Response r = serve(table, c.path);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(r.mime, c.mime);
    const Entry* e = find(table, c.key);
    ASSERT_NE(e, nullptr);
    auto body = read(table, *e);
    ASSERT_TRUE(body) << body.error().message;
    EXPECT_EQ(r.body, *body);
}

// Any path with no matching candidate ends on /index.html. "/owner/classes//" loses one trailing
// slash and is still unmatched, and "/caf%C3" decodes to a replacement character, so both get the
// shell.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ServeTest,
    ::testing::Values(
        ServeCase{"root", "/", "/index.html", "text/html"}, ServeCase{"empty", "", "/index.html", "text/html"},
        ServeCase{"no_entry_three_segments", "/no/such/route", "/index.html", "text/html"},
        ServeCase{"route_without_extension", "/login", "/login.html", "text/html"},
        ServeCase{"route_with_extension", "/login.html", "/login.html", "text/html"},
        ServeCase{"route_group", "/(auth)/login.html", "/(auth)/login.html", "text/html"},
        ServeCase{"directory_index", "/owner/classes", "/owner/classes/index.html", "text/html"},
        ServeCase{"trailing_slash", "/owner/classes/", "/owner/classes/index.html", "text/html"},
        ServeCase{"only_one_trailing_slash_dropped", "/owner/classes//", "/index.html", "text/html"},
        ServeCase{"percent_encoded_group", "/%28app%29/owner/dashboard", "/(app)/owner/dashboard.html", "text/html"},
        ServeCase{"lowercase_hex_escapes", "/%28app%29/owner/dashboard.html", "/(app)/owner/dashboard.html", "text/html"},
        ServeCase{"encoded_utf8", "/caf%C3%A9", "/caf\xC3\xA9.html", "text/html"},
        ServeCase{"invalid_utf8_becomes_replacement_and_falls_back", "/caf%C3", "/index.html", "text/html"},
        ServeCase{"script", "/assets/index-abc.js", "/assets/index-abc.js", "text/javascript"},
        ServeCase{"image", "/assets/logo.png", "/assets/logo.png", "image/png"},
        ServeCase{"sniffed_when_no_extension", "/assets/logo-no-extension", "/assets/logo-no-extension", "image/png"},
        ServeCase{"well_known_json_sniffed", "/.well-known/apple-app-site-association", "/.well-known/apple-app-site-association",
                  "application/json"},
        ServeCase{"sitemap_differs", "/_sitemap", "/_sitemap.html", "text/html"},
        ServeCase{"missing_asset_gets_shell", "/assets/missing.js", "/index.html", "text/html"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServeSameBytes, LoginVariantsReturnTheShell)
{
    OwnedTable fixture = make_fixture();
    TableData table = fixture.view();
    // All four paths resolve to keys that hold kShell, so each response body equals it byte for
    // byte.
    for (const char* path : {"/login", "/login.html", "/(auth)/login.html", "/"}) {
        EXPECT_EQ(serve(table, path).body, kShell) << path;
    }
}

TEST(BuildTable, StoresIdenticalBodiesOnce)
{
    OwnedTable fixture = make_fixture();
    // 12 keys: six share the shell page and two share the PNG bytes.
    EXPECT_EQ(fixture.keys.size(), 12u);
    // Twelve keys, minus five extra shell copies and one extra PNG copy, leaves six stored bodies.
    EXPECT_EQ(fixture.blobs.size(), 6u);
}

TEST(BuildTable, RefusalNamesTheOffendingKey)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    };
    // A repeated key is refused by name, and a bad key is refused even after a valid one. An empty
    // key yields the message with nothing after the colon.
    const Case cases[] = {
        {{{"/a", "1"}, {"/b", "2"}, {"/a", "3"}}, "content table: duplicate key /a"},
        {{{"/index.html", "1"}, {"a.html", "1"}}, "content key without a leading '/': a.html"},
        {{{"", "1"}}, "content key without a leading '/': "},
    };
    for (const auto& c : cases) {
        auto built = build(c.files);
        ASSERT_FALSE(built) << c.message;
        EXPECT_EQ(built.error().message, c.message);
    }
}

TEST(ReadBody, DamagedEntriesFailWithAReason)
{
    OwnedTable fixture = make_fixture();
    TableData table = fixture.view();
    // A blob index equal to blobs.size() is one past the last body.
    const Entry missing_blob{"/x", static_cast<std::uint32_t>(fixture.blobs.size())};
    auto r = read(table, missing_blob);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "content entry refers to a missing body");

    // An offset one byte past the end of data cannot hold any body; the table is taken from view()
    // again after the edit.
    fixture.blobs[0].offset = fixture.data.size() + 1;
    table = fixture.view();
    r = read(table, Entry{"/x", 0});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "content body lies outside the table");
}

TEST(ServeFailures, DamagedBodyGives500PlainText)
{
    OwnedTable fixture = make_fixture();
    // Corrupt every stored byte: decompression must fail, not crash or serve junk.
    for (auto& b : fixture.data) b ^= 0x5a;
    // /login resolves to a shell entry, whose stored bytes are now altered.
    Response r = serve(fixture.view(), "/login");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.mime, "text/plain");
    EXPECT_NE(r.body.find("decompress"), std::string::npos) << r.body;
}

TEST(ServeFailures, TruncatedDataGives500)
{
    OwnedTable fixture = make_fixture();
    // Halving data cuts off whatever body lies in its second half, so at least one key must fail.
    // Bodies wholly in the first half may still serve, hence only a count above zero is required.
    fixture.data.resize(fixture.data.size() / 2);
    TableData table = fixture.view();
    int failures = 0;
    for (const auto& key : fixture.keys) failures += serve(table, key).status == 500;
    EXPECT_GT(failures, 0);
}

TEST(ServeFailures, TableWithoutShellGives500)
{
    // Only /a.js exists, so /missing falls back to /index.html, which is absent: the answer is a
    // plain-text 500 with a nonempty reason.
    auto built = build({{"/a.js", "x"}});
    ASSERT_TRUE(built);
    Response r = serve(built->view(), "/missing");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.mime, "text/plain");
    EXPECT_FALSE(r.body.empty());
}

TEST(LookupCandidates, FourStepsInOrder)
{
    // The exact path, then the path with .html, then its directory index, then the shell page as
    // the last resort.
    EXPECT_EQ(lookup_candidates("/owner/dashboard"), (std::vector<std::string>{"/owner/dashboard", "/owner/dashboard.html",
                                                                               "/owner/dashboard/index.html", "/index.html"}));
}

}  // namespace
}  // namespace veltra::content
