// veltra-service: serve | migrate | seed-demo | settings
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/time.hpp"
#include "http/server.hpp"
#include "tools/copy_data_command.hpp"

namespace {

// Prints the command list to stderr and returns exit status 2, the same status main uses for a bad
// setting.
int usage()
{
    std::fprintf(stderr, "usage: veltra-service <command> [--setting value ...]\n"
                         "commands:\n"
                         "  serve      serve the API (--listen HOST:PORT, --data-dir DIR)\n"
                         "  migrate    apply pending database migrations (--data-dir DIR, --database URL)\n"
                         "  seed-demo  create the demo academy and its accounts (--data-dir DIR)\n"
                         "  settings   list every setting, its environment variable and default\n"
                         "  copy-data  copy a SQLite data directory into an empty PostgreSQL database\n"
                         "             (--from-data-dir DIR --to postgresql://...)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace veltra;
    // Flags are everything after the command word; with no command at all, the usage text is the
    // answer.
    if (argc < 2) return usage();
    const std::string command = argv[1];
    const std::vector<std::string> flags(argv + 2, argv + argc);

    // settings and copy-data are handled before main loads any settings or builds App, so neither
    // depends on that startup path.
    if (command == "settings") {
        for (const auto& s : core::setting_catalogue())
            std::printf("--%-32s %-40s default: %s\n    %s\n", s.flag.c_str(), s.env.c_str(),
                        s.default_value.empty() ? "(empty)" : s.default_value.c_str(), s.description.c_str());
        return 0;
    }
    if (command == "copy-data") return tools::copy_data_command(flags);
    // Any other unrecognised command word falls back to the usage text.
    if (command != "serve" && command != "migrate" && command != "seed-demo") return usage();

    try {
        auto settings = core::Settings::load(flags, core::current_environment());
        // The log level is applied before App is constructed, so whatever App logs while starting
        // already honours it.
        core::log::set_level(core::log::level_from_name(settings.log_level));
        core::SystemClock clock;
        App app(settings, clock);
        // migrate only reports the counts that app.migration() holds once App exists, together
        // with the database description, and exits with 0.
        if (command == "migrate") {
            core::log::info("database schema: " + std::to_string(app.migration().applied) + " steps applied, " +
                            std::to_string(app.migration().total) + " in all, " + database_description(settings));
            return 0;
        }
        if (command == "seed-demo") {
            const auto lines = app.seed_demo(core::iso8601_utc(core::unix_seconds(clock.now())));
            for (const auto& line : lines) core::log::info("demo data: " + line);
            // An empty list from seed_demo means no module added anything.
            if (lines.empty()) core::log::info("demo data: already present");
            return 0;
        }
        http::Server server(app);
        // The logged port is the one bind() returns, not the one read from settings.
        const auto port = server.bind();
        core::log::info("serving on " + settings.listen_host + ":" + std::to_string(port) + " with data in " +
                        settings.data_dir.string() + ", " + database_description(settings));
        server.run(true);
        return 0;
    } catch (const core::SettingsError& e) {
        std::fprintf(stderr, "veltra-service: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        core::log::error(std::string("fatal: ") + e.what());
        return 1;
    }
}
