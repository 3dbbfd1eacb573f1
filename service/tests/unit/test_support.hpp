/*
 * Test doubles for the unit tests: a clock that moves only when told, a temporary directory
 * deleted with its owner, and an authenticator that accepts no token and grants no role.
 */
#pragma once
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "core/clock.hpp"
#include "core/router.hpp"

namespace veltra::test_support {

class FakeClock final : public core::Clock {
public:
    core::TimePoint now() const override { return now_; }
    void set(std::int64_t unix_seconds) { now_ = core::TimePoint(std::chrono::seconds(unix_seconds)); }
    void advance(std::chrono::seconds s) { now_ += s; }

private:
    // The same instant as kNow, so rows dated around kNow line up with the clock's start.
    core::TimePoint now_{std::chrono::seconds(1'800'000'000)};
};

// A fresh directory removed when the object goes away.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        // Two random draws in the name keep tests that run at once from sharing a directory.
        path_ = std::filesystem::temp_directory_path() / ("veltra-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    // remove_all also deletes everything the test wrote inside.
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Knows no one: for routers whose routes under test are open.
class NoAuthenticator final : public core::Authenticator {
public:
    std::optional<core::AuthUser> authenticate(std::string_view) override { return std::nullopt; }
    // Every academy role check is denied.
    bool has_academy_role(const core::AuthUser&, std::int64_t, const std::vector<std::string>&) override { return false; }
};

}  // namespace veltra::test_support
