/*
 * Stores notices in outbox_notices. notify inserts through the caller's connection, so the notice
 * joins the caller's transaction. list builds a filtered query with the newest rows first and runs
 * it in its own read.
 */
#include "outbox/outbox.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <stdexcept>

namespace veltra::outbox {

bool is_notice_kind(std::string_view kind)
{
    // "classes.changed" passes. ".x", "x." and "Classes" fail: the first two because of a dot at
    // an end, the last because of its upper-case letter. "a..b" passes, since only the ends are
    // checked for dots.
    return !kind.empty() && kind.size() <= 64 && kind.front() != '.' && kind.back() != '.' &&
           kind.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.") == std::string_view::npos;
}

std::int64_t DatabaseOutbox::notify(storage::Connection& c, std::int64_t recipient_user_id, std::string_view kind,
                                    const boost::json::object& payload)
{
    // The kind is checked before the insert, so a malformed kind writes nothing.
    if (!is_notice_kind(kind)) throw std::invalid_argument("malformed notice kind: " + std::string(kind));
    auto row =
        c.query_one("INSERT INTO outbox_notices (recipient_user_id, kind, payload, created_at) VALUES (?, ?, ?, ?) RETURNING id",
                    {recipient_user_id, std::string(kind), boost::json::serialize(payload), core::unix_seconds(clock_.now())});
    return row->integer(0);
}

std::vector<Notice> DatabaseOutbox::list(const NoticeQuery& q)
{
    // "WHERE 1 = 1" lets each filter append " AND ..." without tracking whether it is the first.
    std::string sql = "SELECT id, recipient_user_id, kind, payload, created_at FROM outbox_notices WHERE 1 = 1";
    std::vector<storage::Value> params;
    if (q.recipient_user_id) {
        sql += " AND recipient_user_id = ?";
        params.emplace_back(*q.recipient_user_id);
    }
    if (q.kind) {
        sql += " AND kind = ?";
        params.emplace_back(*q.kind);
    }
    // The limit is bound as a parameter like the filters, after them, so the parameter order
    // matches the placeholders.
    sql += " ORDER BY id DESC LIMIT ?";
    params.emplace_back(q.limit);

    std::vector<Notice> out;
    db_.read([&](storage::Connection& c) {
        for (const auto& row : c.query(sql, params)) {
            boost::system::error_code ec;
            // Parsing with an error code means a stored payload that is not a JSON object is
            // listed as an empty object instead of throwing.
            auto payload = boost::json::parse(row.text(3), ec);
            out.push_back({row.integer(0), row.integer(1), row.text(2),
                           !ec && payload.is_object() ? payload.as_object() : boost::json::object{}, row.integer(4)});
        }
    });
    return out;
}

}  // namespace veltra::outbox
