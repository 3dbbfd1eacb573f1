#pragma once
// The fan-out of several service instances on one PostgreSQL database.
//
// publish() sends a notification inside the publishing transaction; the
// database delivers notifications when, and only when, their transaction
// commits, to every listening instance, in commit order. Each instance,
// this one included, hands events to its hub from its listener thread, so
// local and remote events share one order. An event too large for a
// notification is written to live_events in the same transaction and the
// notification names its row.
//
// at_commit() rides a marker notification through the same stream, so a
// join's snapshot lines up with the events exactly as on a single instance.
//
// When the listener's connection drops, notifications sent meanwhile are
// lost: the hub is told (Lost), closes its viewers, and they come back with a
// fresh snapshot once the listener has reconnected.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "live/fanout.hpp"

namespace veltra::storage {
class Database;
}

namespace veltra::live {

class PgListener;
struct Notice;

struct PostgresFanoutOptions {
    std::string channel = "veltra_live";
    // Stored events are read by every instance right after commit; they are
    // kept this long, then trimmed by whichever instance gets there first.
    std::chrono::seconds keep_stored{600};
    std::chrono::seconds trim_every{60};
    std::chrono::milliseconds reconnect_delay{500};
};

class PostgresFanout final : public LiveFanout {
public:
    // Opens the listener's own connection and LISTENs before returning, so
    // nothing committed after construction is missed. Throws when the
    // database cannot be reached.
    PostgresFanout(storage::Database& db, std::string database_url, PostgresFanoutOptions options = {});
    ~PostgresFanout() override;

    void connect(Sink sink, Lost lost) override;
    void publish(storage::Connection& tx, FanoutEvent event) override;
    void at_commit(storage::Connection& tx, std::function<void()> fn) override;

private:
    struct Pending {
        std::function<void()> fn;
        std::chrono::steady_clock::time_point added;
    };

    std::string next_id();
    void run();
    void receive(const std::string& payload);
    void run_marker(const std::string& id);
    void connection_lost(const std::string& why);
    void drop_everyone();
    void trim();

    storage::Database& db_;  // trims live_events
    const std::string url_;
    const PostgresFanoutOptions options_;
    const std::string instance_;  // random: tells this instance's markers from others'
    std::atomic<std::uint64_t> counter_{0};
    std::unique_ptr<PgListener> listener_;  // only the listener thread touches it once started
    Sink sink_;
    Lost lost_;
    std::mutex pending_mutex_;
    std::map<std::string, Pending> pending_;  // markers sent, by notice id
    int wake_fd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace veltra::live
