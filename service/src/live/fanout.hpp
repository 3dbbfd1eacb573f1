#pragma once
// Carries committed events from the transactions that publish them to the
// hub of every service instance. The in-process carrier serves one instance;
// one that crosses instances (the database's notification channel) replaces
// it without any change to publishers or viewers.
#include <functional>
#include <string>

namespace veltra::storage {
class Connection;
}

namespace veltra::live {

// One event as it travels: its topic, its name and its data, already JSON text.
struct FanoutEvent {
    std::string topic;
    std::string event;
    std::string data_json;
};

class LiveFanout {
public:
    using Sink = std::function<void(const FanoutEvent&)>;
    // Events may have been missed (a fan-out's connection dropped): viewers
    // must start again from a fresh snapshot.
    using Lost = std::function<void()>;

    virtual ~LiveFanout() = default;
    // Where this instance receives events, one at a time, in commit order.
    // Set once, before anything is published.
    virtual void connect(Sink sink, Lost lost) = 0;
    // Inside a write transaction: hands the event to every instance's sink
    // once tx commits, in commit order; never when tx rolls back.
    virtual void publish(storage::Connection& tx, FanoutEvent event) = 0;
    // Inside a write transaction: runs fn on this instance at tx's place in
    // the delivery order, after the events of transactions that committed
    // before it and before those of later ones. Joins use it to line a
    // snapshot read in tx up with the events.
    virtual void at_commit(storage::Connection& tx, std::function<void()> fn) = 0;
};

}  // namespace veltra::live
