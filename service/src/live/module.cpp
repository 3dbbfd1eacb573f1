/*
 * Declares the live module's two tables and, on start, builds this instance's LiveHub with a
 * fan-out chosen by the database engine, then offers it to the modules that start later.
 */
#include "live/module.hpp"

#include "core/settings.hpp"

#include "live/hub.hpp"
#include "live/in_process_fanout.hpp"
#include "live/postgres_fanout.hpp"
#include "storage/database.hpp"

namespace veltra::live {

std::vector<core::ModuleMigration> LiveModule::migrations() const
{
    // live_events holds events fetched by id by the PostgreSQL fan-out; live_topics is the row
    // that take_topic_turn in the hub inserts or increments.
    return {
        {"001_live_events",
         R"SQL(
-- Events too large for a database notification, on their way to the other
-- service instances; trimmed once every instance has read them.
CREATE TABLE live_events (
  id TEXT PRIMARY KEY,
  created_at INTEGER NOT NULL,
  topic TEXT NOT NULL,
  event TEXT NOT NULL,
  data TEXT NOT NULL
);
CREATE INDEX live_events_created_at ON live_events (created_at);
)SQL",
         {}},
        {"002_live_topics",
         R"SQL(
-- One row per topic that has been published to or joined. Publishing and
-- joining both write it, so on an engine with several writers the two take
-- turns per topic: a join's snapshot then holds exactly the events that
-- committed before it.
CREATE TABLE live_topics (
  topic TEXT PRIMARY KEY,
  version INTEGER NOT NULL
);
)SQL",
         {}},
    };
}

void LiveModule::start(core::ModuleContext& ctx)
{
    // On PostgreSQL several instances may share the database, so events go
    // through its notifications; SQLite means one instance.
    std::unique_ptr<LiveFanout> fanout;
    // Any engine name other than "postgresql" gets the in-process fan-out, which serves this
    // instance alone.
    if (ctx.db.engine() == "postgresql") fanout = std::make_unique<PostgresFanout>(ctx.db, ctx.settings.database_url);
    else fanout = std::make_unique<InProcessFanout>();
    // The hub owns the fan-out and connects it in its constructor, which for PostgreSQL starts the
    // listener thread here.
    ctx.services.provide(std::make_shared<LiveHub>(ctx.db, std::move(fanout)));
}

std::unique_ptr<core::Module> make_module() { return std::make_unique<LiveModule>(); }

}  // namespace veltra::live
