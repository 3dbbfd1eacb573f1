/*
 * Tests how for_file picks a media type from a path and a body. A recognised extension decides
 * even when the body looks like something else. With no extension, or an unknown one, the body is
 * sniffed for binary signatures, JSON, HTML, SVG and plain text, ending at
 * application/octet-stream.
 */
#include <gtest/gtest.h>

#include "mime.hpp"

namespace veltra::mime {
namespace {

struct MimeCase {
    const char* name;
    std::string path;
    std::string body;
    std::string expected;
};

class MimeTest : public ::testing::TestWithParam<MimeCase> {};

TEST_P(MimeTest, Chooses)
{
    const auto& c = GetParam();
    EXPECT_EQ(for_file(c.path, c.body), c.expected);
}

// A dot only in a directory name, as in /v1.2/file, is not an extension, so the body is sniffed.
// Extension matching ignores case, as /LOGO.PNG shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, MimeTest,
    ::testing::Values(MimeCase{"html", "/index.html", "", "text/html"},
                      MimeCase{"upper_case_extension", "/LOGO.PNG", "", "image/png"},
                      MimeCase{"module_script", "/assets/a.mjs", "", "text/javascript"},
                      MimeCase{"woff2", "/assets/lexend.woff2", "", "font/woff2"},
                      MimeCase{"ttf", "/fonts/Ionicons.ttf", "", "font/ttf"},
                      MimeCase{"extension_wins_over_content", "/a.css", "<!doctype html>", "text/css"},
                      MimeCase{"dot_in_directory_only", "/v1.2/file", "plain words", "text/plain"},
                      MimeCase{"sniff_png", "/x", std::string("\x89PNG\r\n\x1a\n", 8), "image/png"},
                      MimeCase{"sniff_webp", "/x", std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp"},
                      MimeCase{"sniff_woff2", "/x", "wOF2....", "font/woff2"},
                      MimeCase{"sniff_wasm_needs_magic", "/x", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
                      MimeCase{"sniff_json", "/.well-known/apple-app-site-association", "  {\"a\":1}", "application/json"},
                      MimeCase{"sniff_html", "/x", "\n<!DOCTYPE html><html>", "text/html"},
                      MimeCase{"sniff_svg", "/x", "<?xml version=\"1.0\"?><svg></svg>", "image/svg+xml"},
                      MimeCase{"sniff_text", "/x", "hello", "text/plain"},
                      MimeCase{"sniff_binary", "/x", std::string("\x01\x02\0\xff", 4), "application/octet-stream"},
                      MimeCase{"unknown_extension_sniffs", "/file.zzz", "{}", "application/json"}),
    [](const auto& info) { return std::string(info.param.name); });

// The WebAssembly signature begins with a NUL byte, so text starting with asm must fall through to
// text/plain.
TEST(MimeSniff, EmptyStringIsNotAPrefixOfEverything)
{
    // A text body must never be taken for WebAssembly or a font.
    EXPECT_EQ(sniff("asm text"), "text/plain");
}

}  // namespace
}  // namespace veltra::mime
