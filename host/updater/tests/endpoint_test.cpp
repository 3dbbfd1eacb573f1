/*
 * Tests the two URL helpers for the update feed. substituteEndpoint fills placeholders in a feed
 * URL from an EndpointVariables value, and checkTransport decides which schemes and hosts a feed
 * may be fetched from. Each test walks a table of cases, and SCOPED_TRACE names the URL of any
 * case that fails.
 */
#include <gtest/gtest.h>

#include "endpoint.hpp"

namespace veltra::updater {
namespace {

// Field order matters in this aggregate. The expected URLs below read 1.0.850 as current_version,
// linux as target, x86_64 as arch and tar.gz as bundle_type.
const EndpointVariables kVars{"1.0.850", "linux", "x86_64", "tar.gz"};

struct SubstitutionCase {
    const char* url;
    const char* expected;
};

TEST(EndpointSubstitution, ReplacesEveryVariableInBothSpellings)
{
    // The cases cover a URL with no placeholders and several placeholders in one URL. They also
    // cover percent-encoded braces in upper and lower case and a repeated placeholder. The last
    // case shows that an unknown name and single braces are left exactly as written.
    const SubstitutionCase cases[] = {
        {"https://feed.example/dev/latest.json", "https://feed.example/dev/latest.json"},
        {"https://f.example/{{target}}/{{arch}}/{{current_version}}", "https://f.example/linux/x86_64/1.0.850"},
        {"https://f.example/{{target}}-{{arch}}.{{bundle_type}}?v={{current_version}}",
         "https://f.example/linux-x86_64.tar.gz?v=1.0.850"},
        {"https://f.example/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D/%7B%7Bbundle_type%7D%7D",
         "https://f.example/linux/x86_64/1.0.850/tar.gz"},
        {"https://f.example/%7b%7btarget%7d%7d", "https://f.example/linux"},
        {"https://f.example/{{target}}/{{target}}", "https://f.example/linux/linux"},
        {"https://f.example/{{unknown}}/{target}", "https://f.example/{{unknown}}/{target}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(substituteEndpoint(c.url, kVars), c.expected);
    }
}

TEST(EndpointSubstitution, EncodesValuesSoTheyCannotReshapeTheUrl)
{
    EndpointVariables vars = kVars;
    // Written raw, '+', '/', '?' and '#' would change the path, query or fragment. Each must come
    // out percent-encoded, so the value stays one path segment.
    vars.currentVersion = "1.0.850+a/b?c#d";
    EXPECT_EQ(substituteEndpoint("https://f.example/{{current_version}}", vars), "https://f.example/1.0.850%2Ba%2Fb%3Fc%23d");
}

TEST(EndpointTransport, HttpsEverywherePlainHttpOnlyOnLoopback)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://feed.example/dev/latest.json", true},
        {"HTTPS://feed.example/x", true},
        {"http://127.0.0.1:8788/updates/linux", true},
        {"http://localhost/x", true},
        {"http://[::1]:8788/x", true},
        {"http://feed.example/latest.json", false},
        {"http://127.0.0.1.evil.example/x", false},
        {"http://127.0.0.1@evil.example/x", false},
        {"http://localhost.evil.example/x", false},
        {"ftp://feed.example/x", false},
        {"file:///etc/passwd", false},
        {"feed.example/latest.json", false},
    };
    for (const auto& [url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(checkTransport(url).ok(), allowed);
    }
}

}  // namespace
}  // namespace veltra::updater
