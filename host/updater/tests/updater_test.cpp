/*
 * Tests the updater's check and downloadAndInstall functions, and the UpdaterService built on
 * them, against a LoopbackServer on 127.0.0.1. Key pairs are made once per suite. Each test gets a
 * fresh install tree at version 1.0.850 and a 1.0.851 archive served at /release.tar.gz. It also
 * gets a config whose single endpoint template expands to the feed path that offer() fills. Most
 * tests serve a manifest signed with signRelease, call check and then downloadAndInstall, and then
 * inspect the tree, the recorded requests and the captured log lines. The last test covers
 * compiledConfig and its environment overrides.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "minisign.hpp"
#include "support/fixtures.hpp"
#include "support/loopback_server.hpp"
#include "updater.hpp"
#include "updater_service.hpp"
#include "veltra_updater_config.hpp"

namespace veltra::updater {
namespace {
namespace fs = std::filesystem;
using namespace veltra::updater::testing;
using Type = TarEntry::Type;

class UpdaterTest : public ::testing::Test {
protected:
    // Generating a key runs an external tool, so the two pairs are made once for the whole suite
    // and held in raw pointers that TearDownTestSuite frees.
    static void SetUpTestSuite()
    {
        keys_ = new TempDir;
        ours_ = new MinisignKey(keys_->path(), "ours");
        other_ = new MinisignKey(keys_->path(), "other");
    }
    static void TearDownTestSuite()
    {
        // Both keys live inside keys_, so the folder is deleted last.
        delete other_;
        delete ours_;
        delete keys_;
    }

    void SetUp() override
    {
        install_ = tmp_.path() / "VeltraAcademy";
        // Unlike the Downloads folder in a later test, this tree carries the install marker.
        writeInstallTree(install_, {{"veltra-academy", "version 1.0.850"}});
        // The entry names start with "./", which withMarker strips before it lists them in the
        // marker.
        archive_ = makeTarGz(withMarker({{"./veltra-academy", Type::File, "version 1.0.851", "", 0755},
                                         {"./share/notes.txt", Type::File, std::string(100000, 'n')}}));
        server_.set("/release.tar.gz", {200, toString(archive_)});

        // The tests expect this template to expand to /updates/linux/x86_64/1.0.850, the path that
        // offer() serves.
        config_.endpoints = {server_.url("/updates/{{target}}/{{arch}}/{{current_version}}")};
        config_.pubkey = ours_->keyLine();
        // Log lines are collected here so that logged() can search them for expected texts.
        config_.log = [this](LogLevel, std::string_view message) { logs_.emplace_back(message); };
    }

    // Builds a feed whose linux-x86_64 entry points at the served archive. extra is inserted
    // verbatim before "platforms", so it must be empty or end with a comma.
    std::string manifest(const std::string& version, const std::string& signature,
                         const std::string& extra = R"("notes": "Corrections", "pub_date": "2026-12-01T10:00:00Z",)")
    {
        return R"({"version": ")" + version + R"(", )" + extra + R"( "platforms": {"linux-x86_64": {"url": ")" +
               server_.url("/release.tar.gz") + R"(", "signature": ")" + signature + R"("}}})";
    }

    // Replaces what the feed path returns, so calling it again within a test changes every later
    // check.
    void offer(const std::string& body, int status = 200)
    {
        server_.set("/updates/linux/x86_64/1.0.850", {status, body, "application/json"});
    }

    bool logged(const std::string& text) const
    {
        for (const auto& line : logs_) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    static inline TempDir* keys_ = nullptr;
    static inline MinisignKey* ours_ = nullptr;
    static inline MinisignKey* other_ = nullptr;
    TempDir tmp_;
    fs::path install_;
    std::vector<std::uint8_t> archive_;
    LoopbackServer server_;
    UpdaterConfig config_;
    std::vector<std::string> logs_;
};

TEST_F(UpdaterTest, CheckOffersOnlyNewerReleases)
{
    // The running version is 1.0.850. Equal versions, older versions and a pre-release of 1.0.850
    // must not be offered. These cases expect 1.0.850+1 to be offered, along with any higher
    // version, including a pre-release of a higher one.
    const std::pair<const char*, bool> cases[] = {
        {"1.0.850", false}, {"1.0.849", false},  {"1.0.850-rc.1", false}, {"0.9.999", false},
        {"1.0.851", true},  {"1.0.850+1", true}, {"1.1.0-beta", true},    {"2.0.0", true},
    };
    for (const auto& [version, offered] : cases) {
        SCOPED_TRACE(version);
        // Each case is signed for its own version, because check refuses a signature that names a
        // different version than the feed does.
        const std::string signature = ours_->signRelease(archive_, version);
        offer(manifest(version, signature));
        auto update = check(config_, "1.0.850");
        ASSERT_TRUE(update) << update.error().message;
        ASSERT_EQ(update->has_value(), offered);
        if (offered) {
            EXPECT_EQ((*update)->version, version);
            EXPECT_EQ((*update)->currentVersion, "1.0.850");
            EXPECT_EQ((*update)->body, "Corrections");
            EXPECT_EQ((*update)->date, "2026-12-01T10:00:00Z");
            EXPECT_EQ((*update)->downloadUrl, server_.url("/release.tar.gz"));
            EXPECT_EQ((*update)->signature, signature);
            // rawJson keeps the whole parsed feed, so its version field matches the case.
            EXPECT_EQ((*update)->rawJson["version"], version);
        }
    }
    // Every case hits the same feed path, so the last recorded request stands for all of them.
    auto requests = server_.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().target, "/updates/linux/x86_64/1.0.850");
    // The server lower-cases header names, so these lookups match whatever case the updater sent.
    EXPECT_EQ(requests.back().headers["accept"], "application/json");
    EXPECT_EQ(requests.back().headers["user-agent"].rfind("VeltraAcademy-updater/", 0), 0u);
}

TEST_F(UpdaterTest, NoContentMeansNoUpdateAndStopsTheSearch)
{
    // A 204 ends the search at once, so the endpoint appended after it must never be asked. This
    // differs from the failing endpoints in the next test, which fall through.
    offer("", 204);
    config_.endpoints.push_back(server_.url("/never-asked"));
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update) << update.error().message;
    EXPECT_FALSE(update->has_value());
    EXPECT_TRUE(logged("update endpoint returned 204 No Content"));
    for (const auto& request : server_.requests()) EXPECT_NE(request.target, "/never-asked");
}

TEST_F(UpdaterTest, FallsThroughBadEndpointsToTheNextOne)
{
    server_.set("/broken", {500, "oops", "text/plain"});
    server_.set("/garbage", {200, "<html>not json</html>", "text/html"});
    offer(manifest("1.0.851", ours_->signRelease(archive_, "1.0.851")));
    // The endpoints are tried in order: a 500, a 200 that is not JSON, a path with no route that
    // returns 404, and port 1, where no listener is expected. Then comes the working feed. Each
    // failure must fall through to the next endpoint.
    config_.endpoints = {server_.url("/broken"), server_.url("/garbage"), server_.url("/missing"), "http://127.0.0.1:1/refused",
                         config_.endpoints.front()};
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update) << update.error().message;
    ASSERT_TRUE(update->has_value());
    EXPECT_EQ((*update)->version, "1.0.851");
    EXPECT_TRUE(logged("update endpoint did not respond with a successful status code"));
    EXPECT_TRUE(logged("failed to deserialize update response"));
}

TEST_F(UpdaterTest, CheckFailuresCarryTheirTexts)
{
    struct Case {
        const char* what;
        std::vector<std::string> endpoints;
        std::string body;
        const char* error;
    };
    // Cases with a body are served from the one configured feed. Cases without a body replace the
    // endpoint list instead. The last case puts url at the top level: that passes the url check,
    // and then the missing signature fails it.
    const Case cases[] = {
        {"no endpoint", {}, "", "Updater does not have any endpoints set."},
        {"only failing endpoints", {server_.url("/missing")}, "", "Could not fetch a valid release JSON from the remote"},
        {"not https", {"http://feed.example/latest.json"}, "", "Could not fetch a valid release JSON from the remote"},
        {"no entry for this target",
         {},
         R"({"version": "1.0.851", "platforms": {"darwin-aarch64": {"url": "u", "signature": "s"}}})",
         "the platform `linux-x86_64` was not found on the response `platforms` object"},
        {"no url",
         {},
         R"({"version": "1.0.851", "platforms": {"linux-x86_64": {"signature": "s"}}})",
         "the `url` field was not set on the updater response"},
        {"no signature",
         {},
         R"({"version": "1.0.851", "url": "u"})",
         "the `signature` field was not set on the updater response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case copies the fixture config, so changes to its endpoints do not carry into the
        // next case.
        UpdaterConfig config = config_;
        if (!c.body.empty()) {
            offer(c.body);
        } else {
            config.endpoints = c.endpoints;
        }
        auto update = check(config, "1.0.850");
        ASSERT_FALSE(update);
        EXPECT_EQ(update.error().message, c.error);
    }
}

TEST_F(UpdaterTest, InstallsASignedReleaseAndReportsProgress)
{
    offer(manifest("1.0.851", ours_->signRelease(archive_, "1.0.851")));
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update && update->has_value());

    std::vector<DownloadEvent> events;
    auto result = downloadAndInstall(config_, **update, install_, [&](const DownloadEvent& e) { events.push_back(e); });
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.851");

    // Started must come first and carry the archive's full length, and Finished must come last.
    // Every event between them must be Progress, and their chunk lengths must add up to the
    // archive size.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
    EXPECT_EQ(events.front().contentLength, archive_.size());
    EXPECT_EQ(events.back().kind, DownloadEvent::Kind::Finished);
    std::size_t total = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, DownloadEvent::Kind::Progress);
        total += events[i].chunkLength;
    }
    EXPECT_EQ(total, archive_.size());
}

TEST_F(UpdaterTest, InstallsNothingWhenTheArchiveDoesNotMatchItsSignature)
{
    auto tampered = archive_;
    // Flipping one bit in the middle of the served archive leaves the signed feed intact, but the
    // downloaded bytes no longer match the signature.
    tampered[tampered.size() / 2] ^= 0x40;
    server_.set("/release.tar.gz", {200, toString(tampered)});
    offer(manifest("1.0.851", ours_->signRelease(archive_, "1.0.851")));
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update && update->has_value());
    auto result = downloadAndInstall(config_, **update, install_, nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "The signature verification failed");
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.850");
    // A single entry in tmp_ means the failed attempt left nothing beside the install folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp_.path()), fs::directory_iterator{}), 1);
}

// The feed's version is unsigned; the signature's trusted comment decides, before any download.
TEST_F(UpdaterTest, RefusesOffersTheirSignatureDoesNotName)
{
    struct Case {
        const char* what;
        std::string feedVersion;
        std::string signature;
        const char* error;
    };
    // The first two cases show that the feed's version is not trusted: the version in the signed
    // comment wins, and the error names both. The last case is signed by a key other than
    // config_.pubkey.
    const Case cases[] = {
        {"old release offered as new", "9.9.9", ours_->signRelease(archive_, "1.0.849"),
         "the release feed offers version 9.9.9 but its signature is for version 1.0.849"},
        {"running release offered as new", "1.0.851", ours_->signRelease(archive_, "1.0.850"),
         "the release feed offers version 1.0.851 but its signature is for version 1.0.850"},
        {"signed for another target", "1.0.851", ours_->sign(archive_, false, "VeltraAcademy 1.0.851 darwin-aarch64"),
         "the offered release is signed for darwin-aarch64, not linux-x86_64"},
        {"no release named", "1.0.851", ours_->sign(archive_), "the release signature does not name a release: \"release\""},
        {"another key", "1.0.851", other_->signRelease(archive_, "1.0.851"),
         "The signature was created with a different key than the one provided"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        offer(manifest(c.feedVersion, c.signature));
        auto update = check(config_, "1.0.850");
        ASSERT_FALSE(update);
        EXPECT_EQ(update.error().message, c.error);
    }
    // A signed release that is not newer is refused even when the offer reaches the install step.
    UpdateInfo stale{"1.0.850", "1.0.849", {}, {}, server_.url("/release.tar.gz"), ours_->signRelease(archive_, "1.0.849"), {}};
    auto result = downloadAndInstall(config_, stale, install_, nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "refusing version 1.0.849: it is not newer than the running version 1.0.850");
    // No case in this test may have fetched the archive.
    for (const auto& r : server_.requests()) EXPECT_NE(r.target, "/release.tar.gz") << "refused offers are not downloaded";
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.850");
}

TEST_F(UpdaterTest, RefusesAFolderThatIsNotAnInstallTreeBeforeDownloading)
{
    offer(manifest("1.0.851", ours_->signRelease(archive_, "1.0.851")));
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update && update->has_value());
    // This folder holds a file named like the app but has no install marker. It must be refused
    // before any download, and both files must be left as they were.
    const fs::path downloads = tmp_.path() / "Downloads";
    fs::create_directories(downloads);
    writeText(downloads / "veltra-academy", "version 1.0.850");
    writeText(downloads / "holiday.jpg", "photo");
    auto result = downloadAndInstall(config_, **update, downloads, nullptr);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find(downloads.string() + " is not a Veltra Academy install folder"), std::string::npos)
        << result.error().message;
    EXPECT_EQ(readText(downloads / "holiday.jpg"), "photo");
    EXPECT_EQ(readText(downloads / "veltra-academy"), "version 1.0.850");
    for (const auto& r : server_.requests()) EXPECT_NE(r.target, "/release.tar.gz");
}

TEST_F(UpdaterTest, DownloadFailureReportsTheStatus)
{
    // The archive route answers 404, and no progress event is expected because the download never
    // starts.
    server_.set("/release.tar.gz", {404, "gone", "text/plain"});
    offer(manifest("1.0.851", ours_->signRelease(archive_, "1.0.851")));
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update && update->has_value());
    std::vector<DownloadEvent> events;
    auto result = downloadAndInstall(config_, **update, install_, [&](const DownloadEvent& e) { events.push_back(e); });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Download request failed with status: 404");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.850");
}

TEST_F(UpdaterTest, RefusesArchivesOverPlainHttpOffLoopback)
{
    std::string body = manifest("1.0.851", ours_->signRelease(archive_, "1.0.851"));
    // Swaps the loopback base of the archive URL for a plain-http host elsewhere. check still
    // returns the offer, and the refusal comes at install time with a message that mentions https.
    body.replace(body.find(server_.url("")), server_.url("").size(), "http://cdn.example");
    offer(body);
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update && update->has_value());
    auto result = downloadAndInstall(config_, **update, install_, nullptr);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("https"), std::string::npos) << result.error().message;
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.850");
}

TEST_F(UpdaterTest, FollowsRedirectsToTheArchive)
{
    // /moved.tar.gz answers 302 with a Location pointing at /release.tar.gz. The 15 below is the
    // length of "/release.tar.gz".
    server_.set("/moved.tar.gz", {302, "", "text/plain", server_.url("/release.tar.gz")});
    std::string body = manifest("1.0.851", ours_->signRelease(archive_, "1.0.851"));
    body.replace(body.find("/release.tar.gz"), 15, "/moved.tar.gz");
    offer(body);
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update && update->has_value());
    std::vector<DownloadEvent> events;
    auto result = downloadAndInstall(config_, **update, install_, [&](const DownloadEvent& e) { events.push_back(e); });
    ASSERT_TRUE(result) << result.error().message;
    // Two requests are made, but the redirect must not produce a second Started event.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const DownloadEvent& e) { return e.kind == DownloadEvent::Kind::Started; }),
              1);
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.851");
}

TEST_F(UpdaterTest, RollsBackWhenTheNewTreeCannotMove)
{
    offer(manifest("1.0.851", ours_->signRelease(archive_, "1.0.851")));
    auto update = check(config_, "1.0.850");
    ASSERT_TRUE(update && update->has_value());
    int renames = 0;
    InstallHooks hooks;
    // Only the second rename fails, with a read-only error. The renames before and after it go
    // through normally, and the test expects version 1.0.850 to be back afterwards.
    hooks.rename = [&renames](const fs::path& from, const fs::path& to, std::error_code& ec) {
        if (++renames == 2) {
            ec = std::make_error_code(std::errc::read_only_file_system);
            return;
        }
        fs::rename(from, to, ec);
    };
    auto result = downloadAndInstall(config_, **update, install_, nullptr, hooks);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message.rfind("Failed to move the new app into place", 0), 0u);
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.850");
    EXPECT_TRUE(logged("Failed to move the new app into place"));
}

TEST_F(UpdaterTest, ServiceRecoversFromAnInstallThatThrew)
{
    offer(manifest("1.0.851", ours_->signRelease(archive_, "1.0.851")));
    int renames = 0;
    InstallHooks hooks;
    hooks.rename = [&renames](const fs::path& from, const fs::path& to, std::error_code& ec) {
        // The first rename throws instead of setting ec, so the service must turn an exception
        // into a failed result.
        if (++renames == 1) throw std::runtime_error("disk gone");
        fs::rename(from, to, ec);
    };
    UpdaterService service(config_, "1.0.850", install_, hooks);
    auto offerJson = service.check(nullptr);
    ASSERT_TRUE(offerJson) << offerJson.error().message;
    // rid is the handle check returns, and downloadAndInstall takes it to name the offer.
    const auto rid = (*offerJson)["rid"];

    auto failed = service.downloadAndInstall({{"rid", rid}}, nullptr);
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message.find("disk gone"), std::string::npos) << failed.error().message;
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.850");
    // The failed attempt does not leave the service believing an install is still running.
    auto retried = service.downloadAndInstall({{"rid", rid}}, nullptr);
    // The retry reuses the same rid, so a failed install must leave the handle usable.
    ASSERT_TRUE(retried) << retried.error().message;
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.851");
}

TEST_F(UpdaterTest, ServiceSpeaksTheBridgeShapes)
{
    // With an empty extra, the feed has no notes or pub_date, so body and date come back as null.
    offer(manifest("1.0.851", ours_->signRelease(archive_, "1.0.851"), ""));
    UpdaterService service(config_, "1.0.850", install_);

    auto offerJson = service.check(nullptr);
    ASSERT_TRUE(offerJson) << offerJson.error().message;
    ASSERT_TRUE(offerJson->is_object());
    EXPECT_TRUE((*offerJson)["rid"].is_number_unsigned());
    EXPECT_EQ((*offerJson)["currentVersion"], "1.0.850");
    EXPECT_EQ((*offerJson)["version"], "1.0.851");
    EXPECT_TRUE((*offerJson)["date"].is_null());
    EXPECT_TRUE((*offerJson)["body"].is_null());
    EXPECT_EQ((*offerJson)["rawJson"]["platforms"]["linux-x86_64"]["url"], server_.url("/release.tar.gz"));

    // An unknown number, the string "1" and an rid wider than 32 bits are each refused, and the
    // tree stays at 1.0.850.
    EXPECT_FALSE(service.downloadAndInstall({{"rid", 999}}, nullptr).ok());
    EXPECT_FALSE(service.downloadAndInstall({{"rid", "1"}}, nullptr).ok());
    // A handle beyond 32 bits is unknown, not the handle its low bits name.
    const std::uint64_t wide = (std::uint64_t{1} << 32) + (*offerJson)["rid"].get<std::uint64_t>();
    EXPECT_FALSE(service.downloadAndInstall({{"rid", wide}}, nullptr).ok());
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.850");
    // A header value containing CR LF is refused too, and this refusal does not use up the rid,
    // which the next call installs with.
    EXPECT_FALSE(service.downloadAndInstall({{"rid", (*offerJson)["rid"]}, {"headers", {{"X-A", "1\r\nX-B: 2"}}}}, nullptr).ok());

    std::vector<nlohmann::json> events;
    // Extra headers passed in the call reach the archive download, which the server records as
    // x-channel on the last request.
    auto done = service.downloadAndInstall({{"rid", (*offerJson)["rid"]}, {"headers", {{"X-Channel", "dev"}}}},
                                           [&](const nlohmann::json& e) { events.push_back(e); });
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_TRUE(done->is_null());
    EXPECT_EQ(readText(install_ / "veltra-academy"), "version 1.0.851");
    ASSERT_GE(events.size(), 3u);
    // The bridge events are JSON objects with an event name and, for Started and Progress, a data
    // object. Finished has no data.
    EXPECT_EQ(events.front(), (nlohmann::json{{"event", "Started"}, {"data", {{"contentLength", archive_.size()}}}}));
    EXPECT_EQ(events[1]["event"], "Progress");
    EXPECT_TRUE(events[1]["data"]["chunkLength"].is_number_unsigned());
    EXPECT_EQ(events.back(), (nlohmann::json{{"event", "Finished"}}));
    EXPECT_EQ(server_.requests().back().headers["x-channel"], "dev");
    // A handle is used once.
    EXPECT_FALSE(service.downloadAndInstall({{"rid", (*offerJson)["rid"]}}, nullptr).ok());

    // The page cannot ask for a downgrade.
    offer(manifest("1.0.849", ours_->signRelease(archive_, "1.0.851")));
    // allowDowngrades from the page is ignored. The feed's 1.0.849 is not newer, so the result is
    // null and not an error, even though the signature names 1.0.851.
    auto none = service.check({{"allowDowngrades", true}});
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_TRUE(none->is_null());
}

TEST(UpdaterConfigTest, CompiledSettingsAndTestOverrides)
{
    ::setenv("VELTRA_UPDATER_ENDPOINT_OVERRIDE", "http://127.0.0.1:9/feed.json", 1);
    ::setenv("VELTRA_UPDATER_PUBKEY_OVERRIDE", "RWQtestkey", 1);
    // The environment is already set, yet without overrides the compiled single endpoint and
    // compiled key must be used, and that key must decode.
    auto plain = compiledConfig(false);
    ASSERT_EQ(plain.endpoints.size(), 1u);
    EXPECT_NE(plain.endpoints.front(), "http://127.0.0.1:9/feed.json");
    EXPECT_NE(plain.pubkey, "RWQtestkey");
    EXPECT_TRUE(decodePublicKey(plain.pubkey).ok()) << "the compiled-in key must be usable";

    // These tests link the test-only library, which has the overrides.
    ASSERT_TRUE(kTestOverridesCompiledIn);
    // With overrides requested, both environment values replace the compiled settings, and the
    // endpoint list holds only the override.
    auto overridden = compiledConfig(true);
    EXPECT_EQ(overridden.endpoints, std::vector<std::string>{"http://127.0.0.1:9/feed.json"});
    EXPECT_EQ(overridden.pubkey, "RWQtestkey");
    ::unsetenv("VELTRA_UPDATER_ENDPOINT_OVERRIDE");
    ::unsetenv("VELTRA_UPDATER_PUBKEY_OVERRIDE");
}

}  // namespace
}  // namespace veltra::updater
