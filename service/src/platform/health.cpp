/*
 * Serves the health route: a trivial SELECT 1 on a read connection decides between 200 with
 * "database": "ok" and 503 with "unavailable", and the engine name is reported either way.
 */
#include "platform/health.hpp"

#include <boost/json/object.hpp>

#include <exception>
#include <string>

namespace veltra::platform {

namespace {

bool database_answers(storage::Database& db)
{
    try {
        bool answered = false;
        db.read([&](storage::Connection& c) {
            auto row = c.query_one("SELECT 1");
            // No row, or a value other than 1, counts as unavailable just as a thrown error does.
            answered = row && row->integer(0) == 1;
        });
        return answered;
    } catch (const std::exception&) {
        // Whatever went wrong stays out of the answer: it may name the server.
        return false;
    }
}

}  // namespace

void register_health_routes(core::Router& router, storage::Database& db)
{
    router.add(core::Method::get, "/api/health", core::Access::open(), [&db](core::Request&) {
        const bool ok = database_answers(db);
        return core::Response::json(
            boost::json::object{
                {"engine", std::string(db.engine())},
                {"database", ok ? "ok" : "unavailable"},
            },
            ok ? 200 : 503);
    });
}

}  // namespace veltra::platform
