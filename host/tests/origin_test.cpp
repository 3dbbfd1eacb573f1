/*
 * Tests is_host_content, which decides whether a URI names the host's own content. Only the custom
 * scheme followed by exactly localhost passes, with or without a path, query or fragment. A port,
 * user info, a longer host, another scheme, a single slash after the colon, an empty string and a
 * bare scheme are refused.
 */
#include <gtest/gtest.h>

#include "origin.hpp"

namespace veltra::origin {
namespace {

struct Case {
    const char* uri;
    bool own;
};

class HostContent : public ::testing::TestWithParam<Case> {};

TEST_P(HostContent, Decides) { EXPECT_EQ(is_host_content(GetParam().uri), GetParam().own) << GetParam().uri; }

INSTANTIATE_TEST_SUITE_P(Cases, HostContent,
                         ::testing::Values(Case{"veltra://localhost/", true}, Case{"veltra://localhost", true},
                                           Case{"veltra://localhost/(app)/owner/dashboard?tab=1#top", true},
                                           Case{"veltra://localhost?x", true}, Case{"veltra://localhost#x", true},
                                           Case{"veltra://localhost.evil.example/", false},
                                           Case{"veltra://localhost:8080/", false},
                                           Case{"veltra://localhost@evil.example/", false}, Case{"veltra://evil.example/", false},
                                           Case{"veltra://other/", false}, Case{"veltra:/localhost/", false},
                                           Case{"https://localhost/", false}, Case{"http://veltra://localhost/", false},
                                           Case{"about:blank", false}, Case{"", false}, Case{"veltra://", false}));

}  // namespace
}  // namespace veltra::origin
