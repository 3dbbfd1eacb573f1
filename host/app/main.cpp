// Entry point of the desktop host.
#include <glib.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "application.hpp"
#include "rollback.hpp"

namespace {

// Exit status of a start-up that could not complete (the conventional panic status).
constexpr int kPanicStatus = 101;
// The generated context is large; its builder gets a generous stack of its own.
constexpr std::size_t kContextStackBytes = 8u * 1024u * 1024u;

struct ContextJob {
    veltra::host::Options options;
    std::optional<veltra::host::AppContext> context;
    std::string failure;
};

void* build_context_thread(void* arg)
{
    auto* job = static_cast<ContextJob*>(arg);
    try {
        auto context = veltra::host::build_context(job->options);
        if (context) {
            job->context = std::move(context).value();
        } else {
            job->failure = context.error().message;
        }
    } catch (const std::exception& e) {  // nothing is expected to throw here, but nothing may escape a thread
        job->failure = e.what();
    } catch (...) {
        job->failure = "unknown error";
    }
    return nullptr;
}

veltra::host::Options parse_options(int argc, char** argv)
{
    veltra::host::Options o;
    for (int i = 0; i < argc; ++i) o.argv.emplace_back(argv[i]);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--automation") {
            o.automation = true;
        } else if (arg.rfind("--test-script=", 0) == 0) {
            o.test_script = arg.substr(std::string("--test-script=").size());
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    // After an update: record its first start, or put the previous version back (and run it)
    // when the last start of this one never came up.
    veltra::updater::resumeUpdateAtStartup(argv);
    ContextJob job;
    job.options = parse_options(argc, argv);

    pthread_attr_t attr;
    pthread_t thread;
    bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kContextStackBytes) == 0 &&
                   pthread_create(&thread, &attr, build_context_thread, &job) == 0;
    if (started) pthread_setname_np(thread, "context-builder");
    pthread_attr_destroy(&attr);
    if (!started) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        return kPanicStatus;
    }
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "the generated context panicked during creation: %s\n", job.failure.c_str());
        return kPanicStatus;
    }

    // Once the main loop runs, the window and its web view have come up: the previous version can go.
    g_idle_add_once([](gpointer) { veltra::updater::confirmUpdateAtStartup(); }, nullptr);
    const int status = veltra::host::run_application(*job.context);
    if (status < 0) {
        std::fprintf(stderr, "error while running the application\n");
        return kPanicStatus;
    }
    return status;
}
