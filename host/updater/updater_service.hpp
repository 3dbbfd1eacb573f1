// Glue between the host's command bridge and the updater: argument and result JSON of
// plugin:updater|check and plugin:updater|download_and_install.
//
//   check                 args {headers?: {name: value}, timeout?: ms}   (other members ignored)
//                         -> null | {rid, currentVersion, version, date, body, rawJson}
//   download_and_install  args {rid, headers?, timeout?} plus the progress channel, whose events
//                         are {event: "Started", data: {contentLength: number|null}},
//                         {event: "Progress", data: {chunkLength}}, {event: "Finished"}
//                         -> null; failures are Error values whose text the bridge rejects with.
//
// Thread-safe: call from worker threads; `emit` is invoked on the calling thread, so the host
// must marshal each event to the main loop before touching the web view.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "updater.hpp"

namespace veltra::updater {

nlohmann::json toJson(const DownloadEvent& event);

class UpdaterService {
public:
    UpdaterService(UpdaterConfig config, std::string currentVersion, std::filesystem::path installDir, InstallHooks hooks = {});

    Result<nlohmann::json> check(const nlohmann::json& args);
    Result<nlohmann::json> downloadAndInstall(const nlohmann::json& args, const std::function<void(const nlohmann::json&)>& emit);

private:
    // The page may only narrow what the host does: downgrades, other targets and proxies are not
    // taken from it.
    Result<UpdaterConfig> withArgs(const nlohmann::json& args) const;

    static constexpr std::size_t kMaxPendingUpdates = 16;

    UpdaterConfig config_;
    std::string currentVersion_;
    std::filesystem::path installDir_;
    InstallHooks hooks_;
    std::mutex mutex_;
    std::map<std::uint32_t, UpdateInfo> updates_;
    std::uint32_t nextRid_ = 1;
    bool installing_ = false;
};

}  // namespace veltra::updater
