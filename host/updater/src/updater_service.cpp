/*
 * Exposes the updater as operations taking and returning JSON. check runs an update check with
 * per-call overrides from withArgs. When there is an offer, it stores the UpdateInfo under a
 * numeric handle (rid) and returns that rid to the caller. downloadAndInstall later takes only the
 * rid, so the caller never supplies the url or signature. The handle table, the next rid and the
 * installing_ flag are shared state guarded by mutex_, which allows one install at a time.
 * Progress reaches the emit callback as toJson events.
 */
#include "updater_service.hpp"

#include <cstdint>

namespace veltra::updater {

nlohmann::json toJson(const DownloadEvent& event)
{
    switch (event.kind) {
    case DownloadEvent::Kind::Started:
        return {{"event", "Started"},
                {"data", {{"contentLength", event.contentLength ? nlohmann::json(*event.contentLength) : nullptr}}}};
    case DownloadEvent::Kind::Progress: return {{"event", "Progress"}, {"data", {{"chunkLength", event.chunkLength}}}};
    case DownloadEvent::Kind::Finished: break;
    }
    return {{"event", "Finished"}};
}

UpdaterService::UpdaterService(UpdaterConfig config, std::string currentVersion, std::filesystem::path installDir,
                               InstallHooks hooks)
    : config_(std::move(config)), currentVersion_(std::move(currentVersion)), installDir_(std::move(installDir)),
      hooks_(std::move(hooks))
{
}

// Each call starts from the constructor's config, so overrides never persist between calls.
Result<UpdaterConfig> UpdaterService::withArgs(const nlohmann::json& args) const
{
    UpdaterConfig config = config_;
    if (args.is_null()) return config;
    if (!args.is_object()) return fail("invalid arguments");
    if (auto headers = args.find("headers"); headers != args.end() && !headers->is_null()) {
        if (!headers->is_object()) return fail("`headers` must be an object");
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string()) return fail("header values must be strings");
            const std::string& text = value.get_ref<const std::string&>();
            // A line break would let the page inject further headers.
            if (name.find_first_of("\r\n:") != std::string::npos || text.find_first_of("\r\n") != std::string::npos) {
                return fail("invalid header");
            }
            // Headers from the arguments are appended after the configured ones.
            config.headers.emplace_back(name, text);
        }
    }
    if (auto timeout = args.find("timeout"); timeout != args.end() && !timeout->is_null()) {
        // Negative or fractional values fail is_number_unsigned. The one timeout then applies to
        // both the manifest request and the archive download.
        if (!timeout->is_number_unsigned()) return fail("`timeout` must be a number of milliseconds");
        config.timeout = std::chrono::milliseconds(timeout->get<std::uint64_t>());
        config.downloadTimeout = config.timeout;
    }
    return config;
}

Result<nlohmann::json> UpdaterService::check(const nlohmann::json& args)
{
    auto config = withArgs(args);
    if (!config) return config.error();
    auto update = updater::check(*config, currentVersion_);
    if (!update) {
        if (config->log) config->log(LogLevel::Error, update.error().message);
        return update.error();
    }
    if (!*update) return nlohmann::json(nullptr);

    const UpdateInfo& info = **update;
    nlohmann::json offer = {{"currentVersion", info.currentVersion},
                            {"version", info.version},
                            {"date", info.date ? nlohmann::json(*info.date) : nullptr},
                            {"body", info.body ? nlohmann::json(*info.body) : nullptr},
                            {"rawJson", info.rawJson}};
    std::lock_guard lock(mutex_);
    // Keeps the table bounded: when it is full, the first entry in the container's order is
    // dropped before the new one is added.
    if (updates_.size() >= kMaxPendingUpdates) updates_.erase(updates_.begin());
    // Handles are 32-bit and issued in increasing order from nextRid_.
    const std::uint32_t rid = nextRid_++;
    updates_.emplace(rid, std::move(**update));
    offer["rid"] = rid;
    return offer;
}

Result<nlohmann::json> UpdaterService::downloadAndInstall(const nlohmann::json& args,
                                                          const std::function<void(const nlohmann::json&)>& emit)
{
    if (!args.is_object() || !args.contains("rid") || !args["rid"].is_number_unsigned()) {
        return fail("`rid` is missing or not a number");
    }
    // Handles are 32-bit: a wider number names no handle (narrowing would pick another one).
    const std::uint64_t wideRid = args["rid"].get<std::uint64_t>();
    if (wideRid > UINT32_MAX) return fail("unknown update handle");
    const auto rid = static_cast<std::uint32_t>(wideRid);
    auto config = withArgs(args);
    if (!config) return config.error();

    UpdateInfo info;
    {
        std::lock_guard lock(mutex_);
        auto it = updates_.find(rid);
        if (it == updates_.end()) return fail("unknown update handle");
        if (installing_) return fail("an update is already being installed");
        installing_ = true;
        // Copied so the lock is not held through the long install, while installing_ refuses a
        // second install meanwhile.
        info = it->second;
    }
    ProgressCallback progress;
    // emit is captured by reference, which holds because progress only lives until this method
    // returns.
    if (emit) progress = [&emit](const DownloadEvent& event) { emit(toJson(event)); };
    // Whatever happens (an allocation or file-system error may throw), the service must
    // not stay marked as installing: every later attempt would be refused.
    Result<void> result;
    try {
        result = updater::downloadAndInstall(*config, info, installDir_, progress, hooks_);
    } catch (const std::exception& e) {
        result = fail(std::string("installing the update failed: ") + e.what());
        if (config->log) config->log(LogLevel::Error, result.error().message);
    }

    std::lock_guard lock(mutex_);
    installing_ = false;
    if (!result) return result.error();
    // The handle is removed only on success, so a failed install can be retried with the same rid.
    updates_.erase(rid);
    return nlohmann::json(nullptr);
}

}  // namespace veltra::updater
