#pragma once
// Plain line logging to standard error. Callers log events and identifiers,
// never request bodies, headers, tokens, codes or passwords.
#include <string_view>

namespace veltra::core::log {

enum class Level { debug, info, warn, error };

void set_level(Level level);
Level level_from_name(std::string_view name);
void write(Level level, std::string_view message);

inline void info(std::string_view m) { write(Level::info, m); }
inline void warn(std::string_view m) { write(Level::warn, m); }
inline void error(std::string_view m) { write(Level::error, m); }
inline void debug(std::string_view m) { write(Level::debug, m); }

}  // namespace veltra::core::log
