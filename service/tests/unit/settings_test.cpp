/*
 * Tests how Settings::load combines command-line flags, an environment map and built-in defaults,
 * which malformed input it refuses, whether the service README names every setting, and how
 * opening the database treats the data folder's permissions. Each test passes its own flag list
 * and environment map to Settings::load.
 */
#include <gtest/gtest.h>

#include "core/settings.hpp"

using veltra::core::Settings;
using veltra::core::SettingsError;

TEST(Settings, DefaultsMatchTheDocumentedValues)
{
    // Only HOME is given, so every other field keeps its default, and the data folder is derived
    // from HOME.
    auto s = Settings::load({}, {{"HOME", "/home/u"}});
    EXPECT_EQ(s.listen_host, "127.0.0.1");
    EXPECT_EQ(s.listen_port, 8787);
    EXPECT_EQ(s.data_dir, "/home/u/.local/share/veltra-academy");
    EXPECT_EQ(s.access_token_ttl, std::chrono::minutes(15));
    EXPECT_EQ(s.demo_password, "veltra-demo");
    // Browser development origins only where make run or the tests name them.
    EXPECT_EQ(s.cors_origins, std::vector<std::string>{"veltra://localhost"});
    EXPECT_EQ(s.cookie_secure, Settings::CookieSecure::automatic);
}

TEST(Settings, XdgDataHomeWinsOverHome)
{
    // With both variables set, the data folder is built from XDG_DATA_HOME and HOME is ignored.
    auto s = Settings::load({}, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/xdg"}});
    EXPECT_EQ(s.data_dir, "/xdg/veltra-academy");
}

TEST(Settings, FlagsWinOverEnvironmentWhichWinsOverDefaults)
{
    // The flag overrides both listen host and port, while the demo password, which no flag sets
    // here, still comes from the environment.
    auto s = Settings::load(
        {"--listen", "0.0.0.0:9000", "--access-token-ttl=60"},
        {{"VELTRA_LISTEN", "127.0.0.1:7000"}, {"VELTRA_ACCESS_TOKEN_TTL", "30"}, {"VELTRA_DEMO_PASSWORD", "from-env"}});
    EXPECT_EQ(s.listen_host, "0.0.0.0");
    EXPECT_EQ(s.listen_port, 9000);
    // A bare number for the TTL is read as seconds: "60" compares equal to 60 s, not to the
    // 15-minute default.
    EXPECT_EQ(s.access_token_ttl, std::chrono::seconds(60));
    EXPECT_EQ(s.demo_password, "from-env");
}

TEST(Settings, CorsOriginsSettingReplacesTheList)
{
    // Entries are split on commas and trimmed, and the empty entry after the trailing comma is
    // dropped, so two origins remain.
    auto s = Settings::load({}, {{"VELTRA_CORS_ORIGINS", " https://a.example , https://b.example,"}});
    EXPECT_EQ(s.cors_origins, (std::vector<std::string>{"https://a.example", "https://b.example"}));
}

TEST(Settings, RejectsMalformedValues)
{
    // Each case is one flag list. It covers a listen value with no port, a port above 65535, a
    // zero thread count, a bad duration suffix, an unknown enum word, a bad secret key, an unknown
    // flag, a flag with no value and a bare word.
    const std::vector<std::vector<std::string>> cases = {
        {"--listen", "nohostport"},
        {"--listen", "127.0.0.1:70000"},
        {"--threads", "0"},
        {"--access-token-ttl", "1x"},
        {"--cookie-secure", "maybe"},
        {"--secret-key", "abcd"},
        {"--no-such-setting", "1"},
        {"--threads"},
        {"stray"},
    };
    // The streamed first element names the failing case in the test output.
    for (const auto& flags : cases) EXPECT_THROW(Settings::load(flags, {}), SettingsError) << flags[0];
}

#include <fstream>
#include <sstream>

TEST(Settings, ReadmeListsEverySetting)
{
    // The README path comes from the VELTRA_SERVICE_README macro, and the assertion stops the test
    // if that file cannot be opened.
    std::ifstream in(VELTRA_SERVICE_README);
    ASSERT_TRUE(in) << VELTRA_SERVICE_README;
    std::stringstream text;
    text << in.rdbuf();
    for (const auto& s : veltra::core::setting_catalogue()) {
        // Each setting must appear in backticks, both as its environment name and as its "--"
        // flag.
        EXPECT_NE(text.str().find("`" + s.env + "`"), std::string::npos) << s.env;
        EXPECT_NE(text.str().find("`--" + s.flag + "`"), std::string::npos) << s.flag;
    }
}

#include <sys/stat.h>

#include "app.hpp"
#include "test_support.hpp"

TEST(DataFolder, IsMadePrivateOnlyWhenTheServiceCreatesIt)
{
    veltra::test_support::TempDir root;
    // Returns only the permission bits. A failed stat is reported, and the zeroed struct then
    // yields mode 0.
    auto mode = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    auto settings = Settings::load({}, {{"HOME", root.path().string()}});

    // This folder does not exist yet, so open_database creates it along with its parent and must
    // leave it at 0700.
    settings.data_dir = root.path() / "new" / "data";
    veltra::open_database(settings);
    EXPECT_EQ(mode(settings.data_dir), 0700u);

    // A folder its owner made (and shares) keeps its mode.
    settings.data_dir = root.path() / "existing";
    // Here the folder is created first and set to 0750, and that mode must survive open_database.
    std::filesystem::create_directories(settings.data_dir);
    ::chmod(settings.data_dir.c_str(), 0750);
    veltra::open_database(settings);
    EXPECT_EQ(mode(settings.data_dir), 0750u);
}
