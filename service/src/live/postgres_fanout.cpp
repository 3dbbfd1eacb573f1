/*
 * Carries events between service instances through PostgreSQL notifications on one channel.
 * publish() and at_commit() notify from inside the caller's transaction, so notices arrive only on
 * commit and in commit order; a thread started by connect() reads them through a PgListener,
 * passes events to the sink and runs this instance's pending join callbacks. Oversized events go
 * through live_events and are trimmed later.
 */
#include "live/postgres_fanout.hpp"

#include <sodium.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <stdexcept>

#include "core/log.hpp"
#include "live/notice.hpp"
#include "live/pg_listener.hpp"
#include "storage/database.hpp"

namespace veltra::live {

namespace {

std::string random_instance_id()
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    unsigned char bytes[8];
    randombytes_buf(bytes, sizeof bytes);
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    // Eight random bytes become 16 hex characters that prefix every notice id of this instance.
    return hex;
}

std::int64_t unix_now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Keeps markers of transactions that never committed from piling up.
constexpr std::chrono::minutes kForgetMarkersAfter{10};

}  // namespace

PostgresFanout::PostgresFanout(storage::Database& db, std::string database_url, PostgresFanoutOptions options)
    : db_(db), url_(std::move(database_url)), options_(std::move(options)), instance_(random_instance_id()),
      listener_(std::make_unique<PgListener>(url_, options_.channel))
{
    // The eventfd lets the destructor interrupt the thread's poll instead of waiting out its
    // one-second timeout.
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) throw std::runtime_error("cannot create the live listener's wake-up descriptor");
}

PostgresFanout::~PostgresFanout()
{
    // Set before the wake-up, so the thread sees it as soon as poll returns.
    stopping_ = true;
    const std::uint64_t one = 1;
    if (::write(wake_fd_, &one, sizeof one) < 0) {
        // The thread still sees stopping_ at its next time-out.
    }
    if (thread_.joinable()) thread_.join();
    ::close(wake_fd_);
}

void PostgresFanout::connect(Sink sink, Lost lost)
{
    if (sink_) throw std::logic_error("the live fan-out is already connected");
    sink_ = std::move(sink);
    lost_ = std::move(lost);
    // The thread starts only after the sink and lost callbacks are set, since run() uses both.
    thread_ = std::thread([this] { run(); });
}

std::string PostgresFanout::next_id() { return instance_ + ":" + std::to_string(++counter_); }

void PostgresFanout::publish(storage::Connection& tx, FanoutEvent event)
{
    if (!sink_) throw std::logic_error("the live fan-out is not connected");
    Notice notice{Notice::Kind::event, next_id(), std::move(event)};
    auto text = encode(notice);
    // Example: an event whose encoded notice exceeds 7800 bytes is inserted into live_events and
    // replaced by a stored notice carrying only its id and topic.
    if (text.size() > kMaxNoticeBytes) {
        tx.execute("INSERT INTO live_events (id, created_at, topic, event, data) VALUES (?, ?, ?, ?, ?)",
                   {notice.id, unix_now(), notice.event.topic, notice.event.event, notice.event.data_json});
        notice.kind = Notice::Kind::stored;
        text = encode(notice);
        if (text.size() > kMaxNoticeBytes) throw std::invalid_argument("a live topic name is too long");
    }
    // A notification sent inside a transaction is delivered only if it commits, and listeners
    // receive notifications in commit order.
    tx.query("SELECT pg_notify(?, ?)", {options_.channel, text});
}

void PostgresFanout::at_commit(storage::Connection& tx, std::function<void()> fn)
{
    const auto id = next_id();
    {
        std::lock_guard lock(pending_mutex_);
        const auto now = std::chrono::steady_clock::now();
        // Markers of transactions that rolled back never arrive, so each new join first drops
        // entries older than ten minutes.
        std::erase_if(pending_, [&](const auto& entry) { return now - entry.second.added > kForgetMarkersAfter; });
        pending_.emplace(id, Pending{std::move(fn), now});
    }
    try {
        // If the marker cannot be sent, the callback is removed so it does not linger in pending_
        // until it expires.
        tx.query("SELECT pg_notify(?, ?)", {options_.channel, encode(Notice{Notice::Kind::marker, id, {}})});
    } catch (...) {
        std::lock_guard lock(pending_mutex_);
        pending_.erase(id);
        throw;
    }
}

void PostgresFanout::run()
{
    auto last_trim = std::chrono::steady_clock::now();
    while (!stopping_) {
        try {
            if (!listener_) {
                listener_ = std::make_unique<PgListener>(url_, options_.channel);
                core::log::info("live: listener reconnected");
                // Joins made while it was away may have sent their marker to
                // nobody: serve them now and have them start again.
                drop_everyone();
            }
            // The one-second timeout bounds how late stopping_ and the trim schedule are noticed.
            for (const auto& payload : listener_->wait(std::chrono::seconds(1), wake_fd_)) receive(payload);
            if (std::chrono::steady_clock::now() - last_trim >= options_.trim_every) {
                last_trim = std::chrono::steady_clock::now();
                trim();
            }
        } catch (const ListenerLost& e) {
            connection_lost(e.what());
        } catch (const std::exception& e) {
            // Other errors, such as a failed stored-event query, are logged and the loop keeps
            // listening.
            core::log::error(std::string("live: ") + e.what());
        }
    }
}

void PostgresFanout::receive(const std::string& payload)
{
    auto notice = decode(payload);
    if (!notice) {
        core::log::warn("live: ignored a notification that is not a live notice");
        return;
    }
    switch (notice->kind) {
    // Events from every instance, this one included, reach the sink here, so local viewers are
    // served by the same path.
    case Notice::Kind::event: sink_(notice->event); break;
    case Notice::Kind::marker: run_marker(notice->id); break;
    case Notice::Kind::stored: {
        // The row is read on the listener's own connection; its notice only arrives after the
        // inserting transaction committed.
        auto rows = listener_->query("SELECT topic, event, data FROM live_events WHERE id = $1", {notice->id});
        // A row already trimmed, or NULL columns, mean the event is logged and skipped.
        if (rows.empty() || !rows[0][0] || !rows[0][1] || !rows[0][2]) {
            core::log::error("live: stored event " + notice->id + " is missing");
            break;
        }
        sink_(FanoutEvent{*rows[0][0], *rows[0][1], *rows[0][2]});
        break;
    }
    }
}

// Only this instance's markers are in pending_; another instance's are not
// found and ignored.
void PostgresFanout::run_marker(const std::string& id)
{
    std::function<void()> fn;
    {
        std::lock_guard lock(pending_mutex_);
        auto it = pending_.find(id);
        if (it == pending_.end()) return;
        fn = std::move(it->second.fn);
        pending_.erase(it);
    }
    // fn runs after the lock is released, so other threads can register markers meanwhile.
    fn();
}

// Joins still waiting for their marker are attached now, then every viewer is
// dropped: what was committed while the connection was down is unknown, so
// only a fresh snapshot is right.
void PostgresFanout::connection_lost(const std::string& why)
{
    core::log::error("live: " + why + "; viewers will reconnect");
    listener_.reset();
    drop_everyone();
    // Waits before reconnecting, unless asked to stop.
    const auto deadline = std::chrono::steady_clock::now() + options_.reconnect_delay;
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void PostgresFanout::drop_everyone()
{
    std::map<std::string, Pending> waiting;
    {
        std::lock_guard lock(pending_mutex_);
        // Swapping under the lock empties pending_ at once, so markers arriving later find nothing
        // and are ignored.
        waiting.swap(pending_);
    }
    // Each callback attaches its viewer, and lost_ then closes every viewer so each rejoins from a
    // fresh snapshot.
    for (auto& [id, pending] : waiting) pending.fn();
    if (lost_) lost_();
}

// Whichever instance gets there first trims; the others skip.
void PostgresFanout::trim()
{
    // If keep_stored.count() is 3600 and unix_now() is 10000, rows with created_at below 6400 are
    // deleted.
    const auto cutoff = unix_now() - options_.keep_stored.count();
    db_.try_exclusive("live_events_trim",
                      [&](storage::Connection& c) { c.execute("DELETE FROM live_events WHERE created_at < ?", {cutoff}); });
}

}  // namespace veltra::live
