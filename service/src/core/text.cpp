/*
 * Plain string helpers: trimming ASCII whitespace and counting UTF-8 characters.
 */
#include "core/text.hpp"

namespace veltra::core {

std::string trim(std::string_view s)
{
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::size_t utf8_length(std::string_view s)
{
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, so only lead bytes are counted: "é" (C3 A9) gives
    // 1. Invalid UTF-8 is not rejected.
    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
    return n;
}

}  // namespace veltra::core
