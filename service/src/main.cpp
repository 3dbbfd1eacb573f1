// veltra-service: serve | migrate | seed-demo | settings
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "academies/demo_seed.hpp"
#include "accounts/demo_seed.hpp"
#include "app.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/time.hpp"
#include "http/server.hpp"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: veltra-service <command> [--setting value ...]\n"
                 "commands:\n"
                 "  serve      serve the API (--listen HOST:PORT, --data-dir DIR)\n"
                 "  migrate    apply pending database migrations (--data-dir DIR)\n"
                 "  seed-demo  create the demo academy and its accounts (--data-dir DIR)\n"
                 "  settings   list every setting, its environment variable and default\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace veltra;
    if (argc < 2) return usage();
    const std::string command = argv[1];
    const std::vector<std::string> flags(argv + 2, argv + argc);

    if (command == "settings") {
        for (const auto& s : core::setting_catalogue())
            std::printf("--%-32s %-40s default: %s\n    %s\n", s.flag.c_str(), s.env.c_str(),
                        s.default_value.empty() ? "(empty)" : s.default_value.c_str(), s.description.c_str());
        return 0;
    }
    if (command != "serve" && command != "migrate" && command != "seed-demo") return usage();

    try {
        auto settings = core::Settings::load(flags, core::current_environment());
        core::log::set_level(core::log::level_from_name(settings.log_level));
        core::SystemClock clock;
        App app(settings, clock);
        if (command == "migrate") {
            core::log::info("database at schema version " + std::to_string(app.database().schema_version()) + " in " +
                            settings.data_dir.string());
            return 0;
        }
        if (command == "seed-demo") {
            auto report = accounts::seed_demo(app.database(), settings.demo_password,
                                              core::iso8601_utc(core::unix_seconds(clock.now())));
            core::log::info("demo data: " + std::to_string(report.users_created) + " accounts created" +
                            (report.academy_created ? ", academy created" : ", academy already present"));
            auto more = academies::seed_demo_academies(app.database(), settings.demo_password,
                                                       core::iso8601_utc(core::unix_seconds(clock.now())));
            core::log::info("demo academies: " + std::to_string(more.graduations_created) + " graduations, " +
                            std::to_string(more.paths_created) + " paths, " + std::to_string(more.classes_created) +
                            " classes created" + (more.north_created ? ", second academy created" : ""));
            return 0;
        }
        http::Server server(app);
        const auto port = server.bind();
        core::log::info("serving on " + settings.listen_host + ":" + std::to_string(port) + " with data in " +
                        settings.data_dir.string());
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
