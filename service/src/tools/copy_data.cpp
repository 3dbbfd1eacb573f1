#include "tools/copy_data.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace veltra::tools {

namespace {

// Table and column names come from the source's catalogue, never from input;
// they are still checked and quoted, since they are spliced into SQL text.
std::string quoted(const std::string& name)
{
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
    if (!plain) throw CopyRefused("unexpected table or column name in the source: " + name);
    return "\"" + name + "\"";
}

// The migrator's own records: each database keeps its own.
bool is_bookkeeping(const std::string& table) { return table == "schema_steps" || table == "schema_migrations"; }

std::vector<std::string> columns_of(storage::Connection& source, const std::string& table)
{
    std::vector<std::string> out;
    for (const auto& r : source.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table})) out.push_back(r.text(0));
    return out;
}

std::string select_all(const std::string& table, const std::vector<std::string>& columns)
{
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + quoted(columns[i]);
    return sql + " FROM " + quoted(table);
}

// On the source, each value comes with its storage class, so it is copied as
// what it is: an integer as an integer, a real with all its digits.
std::string select_typed(const std::string& table, const std::vector<std::string>& columns)
{
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", typeof(" : "typeof(") + quoted(columns[i]) + "), " + quoted(columns[i]);
    return sql + " FROM " + quoted(table) + " ORDER BY rowid";
}

std::vector<storage::Value> typed_values(const storage::Row& row)
{
    std::vector<storage::Value> out;
    for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
        const auto type = row.text(i);
        if (type == "null") out.emplace_back(nullptr);
        else if (type == "integer") out.emplace_back(row.integer(i + 1));
        else if (type == "real") out.emplace_back(row.real(i + 1));
        else out.emplace_back(row.text(i + 1));
    }
    return out;
}

std::string insert_into(const std::string& table, const std::vector<std::string>& columns)
{
    std::string names, marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + quoted(columns[i]);
        marks += i ? ", ?" : "?";
    }
    return "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")";
}

std::int64_t count_rows(storage::Connection& c, const std::string& table)
{
    return c.query_one("SELECT COUNT(*) FROM " + quoted(table))->integer(0);
}

// A row as comparable text: engines may return a number as an integer, a
// real or text, so values are compared in one text form.
std::string key_of(const std::vector<storage::Value>& values)
{
    std::string key;
    for (const auto& v : values) {
        if (std::holds_alternative<std::nullptr_t>(v)) {
            key += "N;";
            continue;
        }
        std::string text;
        if (auto i = std::get_if<std::int64_t>(&v)) text = std::to_string(*i);
        else if (auto d = std::get_if<double>(&v)) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.17g", *d);
            text = buffer;
        } else text = std::get<std::string>(v);
        key += std::to_string(text.size()) + ":" + text + ";";
    }
    return key;
}

// A target row read back without storage classes, as text.
std::vector<storage::Value> plain_values(const storage::Row& row)
{
    std::vector<storage::Value> out;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row.is_null(i)) out.emplace_back(nullptr);
        else out.emplace_back(row.text(i));
    }
    return out;
}

// Identity columns of a PostgreSQL table: their sequences must move past the
// copied ids, or the next insert would reuse one.
std::vector<std::string> identity_columns(storage::Connection& target, const std::string& table)
{
    std::vector<std::string> out;
    for (const auto& r : target.query("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                      "current_schema() AND table_name = ? AND (is_identity = 'YES' OR column_default "
                                      "LIKE 'nextval(%')",
                                      {table}))
        out.push_back(r.text(0));
    return out;
}

void reset_sequences(storage::Connection& target, const std::string& table)
{
    for (const auto& column : identity_columns(target, table))
        target.query("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(" + quoted(column) + ") FROM " +
                         quoted(table) + "), 0) + 1, false)",
                     {quoted(table), column});
}

}  // namespace

bool CopyReport::ok() const
{
    return std::all_of(tables.begin(), tables.end(), [](const TableCount& t) { return t.matches(); });
}

std::vector<std::string> tables_to_copy(storage::Database& source)
{
    if (source.engine() != "sqlite") throw CopyRefused("the source must be a SQLite database");
    std::vector<std::string> names;
    std::map<std::string, std::set<std::string>> needs;
    source.read([&](storage::Connection& c) {
        for (const auto& r : c.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                     "ORDER BY rowid"))
            if (!is_bookkeeping(r.text(0))) names.push_back(r.text(0));
        for (const auto& name : names)
            for (const auto& fk : c.query("SELECT \"table\" FROM pragma_foreign_key_list(?)", {name}))
                if (fk.text(0) != name && std::find(names.begin(), names.end(), fk.text(0)) != names.end())
                    needs[name].insert(fk.text(0));
    });
    // Creation order, changed only where a foreign key needs it. A table that
    // references itself keeps its rows in rowid order, parents first.
    std::vector<std::string> ordered;
    std::set<std::string> placed;
    while (ordered.size() < names.size()) {
        const auto before = ordered.size();
        for (const auto& name : names) {
            const auto& deps = needs[name];
            if (placed.count(name) || !std::all_of(deps.begin(), deps.end(), [&](const auto& d) { return placed.count(d) > 0; }))
                continue;
            ordered.push_back(name);
            placed.insert(name);
        }
        if (ordered.size() == before) throw CopyRefused("the source's foreign keys form a cycle");
    }
    return ordered;
}

CopyReport copy_data(storage::Database& source, storage::Database& target, storage::Database& pristine)
{
    const auto tables = tables_to_copy(source);
    const bool postgres = target.engine() == "postgresql";

    // The target may hold only what the migrations wrote (reference data),
    // which a freshly migrated database shows; those rows are not copied again.
    std::map<std::string, std::set<std::string>> present;
    target.read([&](storage::Connection& t) {
        pristine.read([&](storage::Connection& p) {
            for (const auto& table : tables) {
                if (!t.has_table(table))
                    throw CopyRefused("the target has no table " + table + ": migrate it with this build first");
                if (count_rows(t, table) == 0) continue;
                const auto columns = columns_of(p, table);
                std::set<std::string> migrated;
                for (const auto& row : p.query(select_typed(table, columns))) migrated.insert(key_of(typed_values(row)));
                for (const auto& row : t.query(select_all(table, columns))) {
                    auto key = key_of(plain_values(row));
                    if (!migrated.count(key)) throw CopyRefused("the target already holds data (table " + table + ")");
                    present[table].insert(std::move(key));
                }
            }
        });
    });

    for (const auto& table : tables) {
        std::vector<std::string> columns;
        std::vector<storage::Row> rows;
        source.read([&](storage::Connection& s) {
            columns = columns_of(s, table);
            rows = s.query(select_typed(table, columns));
        });
        const auto insert = insert_into(table, columns);
        const auto& skip = present[table];
        target.transaction([&](storage::Connection& t) {
            for (const auto& row : rows) {
                auto values = typed_values(row);
                if (!skip.count(key_of(values))) t.execute(insert, values);
            }
            if (postgres) reset_sequences(t, table);
        });
    }

    CopyReport report;
    source.read([&](storage::Connection& s) {
        target.read([&](storage::Connection& t) {
            for (const auto& table : tables) report.tables.push_back({table, count_rows(s, table), count_rows(t, table)});
        });
    });
    return report;
}

}  // namespace veltra::tools
