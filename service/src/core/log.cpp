/*
 * Writes log lines to stderr as a UTC timestamp, the level name and the message, dropping any line
 * below the level set by set_level. The level is atomic, and the output is serialised by a mutex
 * so that lines from concurrent threads do not interleave.
 */
#include "core/log.hpp"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace veltra::core::log {
namespace {
std::atomic<Level> g_level{Level::info};
std::mutex g_mutex;

const char* name(Level l)
{
    switch (l) {
    case Level::debug: return "debug";
    case Level::info: return "info";
    case Level::warn: return "warn";
    case Level::error: return "error";
    }
    return "?";
}
}  // namespace

void set_level(Level level) { g_level = level; }

// Any name other than debug, warn or error, including an empty one, gives info.
Level level_from_name(std::string_view n)
{
    if (n == "debug") return Level::debug;
    if (n == "warn") return Level::warn;
    if (n == "error") return Level::error;
    return Level::info;
}

void write(Level level, std::string_view message)
{
    if (level < g_level.load()) return;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "%s %s %.*s\n", stamp, name(level), static_cast<int>(message.size()), message.data());
}

}  // namespace veltra::core::log
