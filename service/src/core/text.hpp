#pragma once
// Small text helpers shared by the body and query readers.
#include <cstddef>
#include <string>
#include <string_view>

namespace veltra::core {

// Without leading and trailing spaces, tabs and line breaks.
std::string trim(std::string_view s);
// Characters, not bytes, of a UTF-8 text.
std::size_t utf8_length(std::string_view s);

}  // namespace veltra::core
