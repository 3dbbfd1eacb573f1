#include "live/hub.hpp"

#include <boost/json/serialize.hpp>

#include <algorithm>

#include "live/message.hpp"
#include "storage/database.hpp"

namespace veltra::live {

struct Subscription {
    std::shared_ptr<core::LiveConnection> connection;
    std::string topic;
    bool left = false;  // under the hub's mutex
};

LiveHub::LiveHub(storage::Database& db, std::unique_ptr<LiveFanout> fanout) : db_(db), fanout_(std::move(fanout))
{
    fanout_->connect([this](const FanoutEvent& event) { deliver(event); }, [this] { drop_viewers(); });
}

LiveHub::~LiveHub() { fanout_.reset(); }

namespace {
// Publishers and joiners of one topic write the same row. With several
// writers (PostgreSQL), the later of two conflicting transactions waits, fails
// to serialise and runs again on a newer snapshot, so the order in which they
// commit is the order their reads see. On SQLite's single writer it changes
// nothing.
void take_topic_turn(storage::Connection& tx, const std::string& topic)
{
    tx.execute("INSERT INTO live_topics (topic, version) VALUES (?, 1)"
               " ON CONFLICT (topic) DO UPDATE SET version = live_topics.version + 1",
               {topic});
}
}  // namespace

void LiveHub::publish(storage::Connection& tx, const std::string& topic, const LiveMessage& message)
{
    take_topic_turn(tx, topic);
    fanout_->publish(tx, FanoutEvent{topic, message.event, boost::json::serialize(message.data)});
}

std::shared_ptr<Subscription> LiveHub::join(std::shared_ptr<core::LiveConnection> connection, const std::string& topic,
                                            const SnapshotReader& snapshot, TopicPolicy policy)
{
    auto subscription = std::make_shared<Subscription>(Subscription{std::move(connection), topic});
    subscription->connection->bound(core::SendBound{policy.max_queued, policy.overflow});
    // The write transaction keeps other writers out while the snapshot is
    // read, and at_commit attaches the viewer exactly between the events
    // that snapshot reflects and the ones it does not.
    db_.transaction([&](storage::Connection& tx) {
        take_topic_turn(tx, topic);  // first, so the snapshot below is read after the turn is ours
        auto state = snapshot(tx, topic);
        fanout_->at_commit(tx, [this, subscription, event = std::move(state.event), data = boost::json::serialize(state.data)] {
            attach(subscription, event, data);
        });
    });
    return subscription;
}

void LiveHub::attach(const std::shared_ptr<Subscription>& subscription, const std::string& event, const std::string& data_json)
{
    std::lock_guard lock(mutex_);
    if (subscription->left) return;  // closed before its place in the order came
    auto& topic = topics_[subscription->topic];
    subscription->connection->send(wire_message(event, topic.seq, data_json));
    topic.viewers.push_back(subscription);
}

void LiveHub::leave(const std::shared_ptr<Subscription>& subscription)
{
    std::lock_guard lock(mutex_);
    if (subscription->left) return;
    subscription->left = true;
    auto it = topics_.find(subscription->topic);
    if (it == topics_.end()) return;
    auto& viewers = it->second.viewers;
    viewers.erase(std::remove(viewers.begin(), viewers.end(), subscription), viewers.end());
    if (viewers.empty()) topics_.erase(it);
}

// Runs in commit order. Sending only queues on each connection, so holding
// the lock keeps every viewer's messages in sequence order without waiting
// on the network.
void LiveHub::deliver(const FanoutEvent& event)
{
    std::lock_guard lock(mutex_);
    auto it = topics_.find(event.topic);
    if (it == topics_.end()) return;
    auto& topic = it->second;
    const core::SharedText text = std::make_shared<const std::string>(wire_message(event.event, ++topic.seq, event.data_json));
    for (const auto& viewer : topic.viewers) viewer->connection->send(text);
}

// Events may have been missed: every viewer is closed and, reconnecting,
// starts again from a snapshot. Their leave() finds them gone already.
void LiveHub::drop_viewers()
{
    std::lock_guard lock(mutex_);
    for (auto& [name, topic] : topics_)
        for (const auto& viewer : topic.viewers) {
            viewer->left = true;
            viewer->connection->close_to_rejoin();
        }
    topics_.clear();
}

std::size_t LiveHub::viewers(const std::string& topic) const
{
    std::lock_guard lock(mutex_);
    auto it = topics_.find(topic);
    return it == topics_.end() ? 0 : it->second.viewers.size();
}

}  // namespace veltra::live
