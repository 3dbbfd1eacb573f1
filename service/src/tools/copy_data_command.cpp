/*
 * Runs the copy-data command: reads option pairs, checks that the source file exists and the
 * target is a PostgreSQL URL, opens both databases and migrates each with this build's modules. It
 * also migrates a fresh SQLite database in a temporary folder so copy_data can tell reference rows
 * written by migrations from real data. It prints per-table row counts, exits 0 only when every
 * count matches, and reports a refusal apart from other failures.
 */
#include "tools/copy_data_command.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "app.hpp"
#include "storage/postgres_database.hpp"
#include "storage/postgres_sql.hpp"
#include "storage/sqlite_database.hpp"
#include "tools/copy_data.hpp"

namespace veltra::tools {

namespace {

// A private temporary folder, removed with everything in it.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-copy-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder for the owner only;
        // pattern.data() gives the writable buffer it needs.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path, ignored);
    }
};

int usage(const char* why)
{
    std::fprintf(stderr,
                 "veltra-service copy-data: %s\nusage: veltra-service copy-data --from-data-dir DIR --to postgresql://…\n", why);
    return 2;
}

}  // namespace

int copy_data_command(const std::vector<std::string>& args)
{
    std::string from_dir, to_url;
    // Options come in pairs: a trailing "--to" with no value stops at the first check, and a
    // repeated option keeps its last value.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return usage("every option needs a value");
        if (args[i] == "--from-data-dir") from_dir = args[i + 1];
        else if (args[i] == "--to") to_url = args[i + 1];
        else return usage(("unknown option " + args[i]).c_str());
    }
    if (from_dir.empty() || to_url.empty()) return usage("both --from-data-dir and --to are needed");
    // Checked before anything is opened, so wrong arguments never touch either database.
    if (!storage::postgres::is_postgres_url(to_url)) return usage("--to must be a postgresql:// URL");
    const auto file = std::filesystem::path(from_dir) / "veltra.sqlite3";
    if (!std::filesystem::exists(file)) return usage(("no database at " + file.string()).c_str());

    try {
        auto source = storage::open_sqlite(file);
        auto target = storage::open_postgres(to_url);
        // Both sides get this build's schema, so their tables and columns agree.
        const auto modules = all_modules();
        migrate(*source, modules);
        migrate(*target, modules);
        std::printf("copying %s to %s\n", file.c_str(), storage::postgres::redact_url(to_url).c_str());
        // What the migrations alone write, to tell reference rows from data.
        ScratchDir scratch;
        // One connection is enough for sequential reads. pristine is declared after scratch, so it
        // is closed before the folder is removed.
        auto pristine = storage::open_sqlite(scratch.path / "pristine.sqlite3", {.connections = 1});
        migrate(*pristine, modules);
        const auto report = copy_data(*source, *target, *pristine);
        for (const auto& t : report.tables)
            std::printf("%-32s source %8lld  target %8lld  %s\n", t.table.c_str(), static_cast<long long>(t.source_rows),
                        static_cast<long long>(t.target_rows), t.matches() ? "ok" : "MISMATCH");
        std::printf(report.ok() ? "every table verified\n" : "row counts differ: the copy is not complete\n");
        return report.ok() ? 0 : 1;
    } catch (const CopyRefused& e) {
        std::fprintf(stderr, "veltra-service copy-data: refused: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veltra-service copy-data: %s\n", e.what());
        return 1;
    }
}

}  // namespace veltra::tools
