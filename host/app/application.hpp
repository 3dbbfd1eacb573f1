#pragma once
// The GTK / WebKitGTK layer: application, window, web view and bridge wiring.
#include <memory>
#include <string>
#include <vector>

#include "content_table.hpp"
#include "result.hpp"

namespace veltra::updater {
class UpdaterService;
}

namespace veltra::host {

struct Options {
    bool automation = false;        // allow WebKitWebDriver to drive the host
    std::string test_script;        // run this script once the page has loaded, print its result, quit
    std::vector<std::string> argv;  // as started, for a restart
};

// Everything the host needs that does not depend on GTK; built once at start.
struct AppContext {
    Options options;
    const content::TableData* content = nullptr;
    std::string bridge_token;    // per-run secret known only to the injected bridge script
    std::string api_base_url;    // run-time override of the service address, or empty
    std::string bridge_script;   // the user script with token and address filled in
    std::string content_policy;  // Content-Security-Policy of the documents the host serves
    // Where this run was started from, read once at start: an update replaces
    // that folder, and a restart starts the executable at this path (the new
    // version then). Empty when it could not be read.
    std::string install_executable;
    // The update service, or the reason updates are unavailable in this run.
    Result<std::shared_ptr<updater::UpdaterService>> updater = fail("the updater was not set up");
};

// Builds the context; fails when the embedded content has no start page.
Result<AppContext> build_context(Options options);

// Runs the GTK application until its last window closes; returns the exit status.
int run_application(const AppContext& context);

}  // namespace veltra::host
