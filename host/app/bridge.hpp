#pragma once
// The command bridge: a table from command identifier to handler. Handlers
// answer asynchronously through a Reply; progress goes out on channels.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "application.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace veltra::host {

// One pending page promise. Exactly one of resolve/reject takes effect; a
// Reply dropped without an answer rejects, so the page never waits forever.
// Thread-safe: a handler may answer from a worker thread (see run_in_background);
// the answer is carried to the main loop.
class Reply {
public:
    virtual ~Reply() = default;
    virtual void resolve(const nlohmann::json& value) = 0;
    virtual void reject(const std::string& message) = 0;
};
using ReplyPtr = std::shared_ptr<Reply>;

struct CommandContext {
    const AppContext* app = nullptr;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    // Sends one event to the page-side function behind a channel id (the id
    // from bridge::channel_id(args["onEvent"])). Thread-safe and ordered;
    // events after the command's answer are dropped.
    std::function<void(std::uint32_t channel, const nlohmann::json& event)> emit;
};

using Handler = std::function<void(CommandContext& ctx, const nlohmann::json& args, ReplyPtr reply)>;

class CommandTable {
public:
    void add(std::string command, Handler handler) { handlers_[std::move(command)] = std::move(handler); }
    const Handler* find(const std::string& command) const
    {
        auto it = handlers_.find(command);
        return it == handlers_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Handler> handlers_;
};

// Runs blocking work (network, disk) off the main loop; the task answers
// through its Reply, which may be called from that thread.
void run_in_background(std::function<void()> task);

// Every command the host implements, keyed by identifier. To add a family:
// write register_<family>_commands(CommandTable&) and call it from commands().
const CommandTable& commands();

void register_app_commands(CommandTable& table);
void register_window_commands(CommandTable& table);
void register_dialog_commands(CommandTable& table);
void register_process_commands(CommandTable& table);
void register_credential_commands(CommandTable& table);
void register_updater_commands(CommandTable& table);

// Locates the running install and sets up the updater (feed and key fixed at
// build time; test overrides only for test runs). Called while the context is built.
void prepare_updater(AppContext& context);

// A user content manager carrying the bridge for one view; call attach_view
// once the view exists (the manager must be given to the view at creation).
WebKitUserContentManager* create_bridge_content_manager(const AppContext& app);
void attach_view(WebKitUserContentManager* manager, WebKitWebView* view, GtkWindow* window, const AppContext& app);

// True when a URI belongs to the host's own content (veltra://localhost).
bool is_host_origin(const char* uri);

}  // namespace veltra::host
