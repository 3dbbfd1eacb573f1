#pragma once
// Every tunable of the service. Each has a flag (--name value) and an
// environment variable (VELTRA_NAME); a flag wins over the environment,
// which wins over the default.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltra::core {

struct SettingInfo {
    std::string flag;  // "access-token-ttl"
    std::string env;   // "VELTRA_ACCESS_TOKEN_TTL"
    std::string default_value;
    std::string description;
};

// The documented list, in README order.
const std::vector<SettingInfo>& setting_catalogue();

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Settings {
    std::string listen_host = "127.0.0.1";
    std::uint16_t listen_port = 8787;
    std::filesystem::path data_dir;
    int threads = 2;
    int workers = 4;
    std::vector<std::string> cors_origins;
    std::size_t max_body_bytes = 1024 * 1024;
    std::chrono::seconds request_timeout{30};
    // One client cannot hold every connection: caps overall and per address,
    // and a short deadline for the request head.
    int max_connections = 2000;
    int max_connections_per_address = 128;
    std::chrono::seconds header_timeout{10};
    // Proxies whose X-Forwarded-For names the client; nobody else's is read.
    std::vector<std::string> trusted_proxies;
    std::chrono::seconds shutdown_grace{10};
    std::chrono::seconds access_token_ttl{15 * 60};
    std::chrono::seconds refresh_token_ttl{30 * 24 * 3600};
    std::chrono::seconds mfa_challenge_ttl{5 * 60};
    int login_max_attempts = 5;
    std::chrono::seconds login_lock{15 * 60};
    std::chrono::seconds login_window{15 * 60};
    int login_address_max_attempts = 30;  // sign-in attempts per address per minute
    std::chrono::seconds refresh_grace{10};
    int hash_threads = 2;
    int hash_queue = 32;
    // Secure on the refresh cookie: auto marks it everywhere but on loopback.
    enum class CookieSecure { automatic, always, never };
    CookieSecure cookie_secure = CookieSecure::automatic;
    std::string secret_key_hex;  // empty: kept in <data-dir>/secret.key
    std::string database_url;    // postgresql://…; empty: <data-dir>/veltra.sqlite3
    int db_connections = 4;
    std::chrono::milliseconds db_busy_timeout{5000};
    bool maintenance = false;
    std::string maintenance_message;
    std::string android_last_version = "1.0.8";
    std::string android_last_mandatory_version = "1.0.0";
    // The maps web search directions open (the client adds ?api=1&query=…;
    // a path is on this service), and the local stand-in of it that make run
    // and the end-to-end tests point there.
    std::string maps_search_url = "https://www.google.com/maps/search/";
    bool dev_maps = false;
    std::string demo_password = "veltra-demo";
    std::string log_level = "info";
    bool access_log = true;

    // The open crash-report intake.
    std::size_t crash_report_max_bytes = 4096;
    int crash_reports_per_address = 10;  // per minute
    int crash_reports_kept = 500;

    // Stored objects (uploads) and the notification outbox.
    std::string objects_backend = "local";
    std::string objects_signing_key_hex;  // empty: derived from the secret key
    std::string objects_base_url;         // empty: http://<listen>
    std::size_t max_upload_bytes = 10 * 1024 * 1024;
    bool dev_outbox = false;

    // Attendance check-in codes: the web app address their links open, and
    // how long past its expiry a code sent just before it is still taken.
    std::string public_web_url = "https://app.veltra-academy.example";
    std::chrono::seconds qr_expiry_leeway{5};

    // Reads the environment, then the flags (already split into words).
    // Unknown flags and malformed values throw SettingsError.
    static Settings load(const std::vector<std::string>& flags, const std::map<std::string, std::string>& environment);
};

std::map<std::string, std::string> current_environment();

// $XDG_DATA_HOME/veltra-academy, else ~/.local/share/veltra-academy.
std::filesystem::path default_data_dir(const std::map<std::string, std::string>& environment);

}  // namespace veltra::core
