#include "core/settings.hpp"

#include <charconv>

extern char** environ;

namespace veltra::core {

const std::vector<SettingInfo>& setting_catalogue()
{
    static const std::vector<SettingInfo> list = {
        {"listen", "VELTRA_LISTEN", "127.0.0.1:8787", "address and port to serve on (HOST:PORT)"},
        {"data-dir", "VELTRA_DATA_DIR", "$XDG_DATA_HOME/veltra-academy", "directory of the database and the secret key"},
        {"threads", "VELTRA_THREADS", "2", "network threads"},
        {"workers", "VELTRA_WORKERS", "4", "threads running request handlers (password hashes run on the hash threads)"},
        {"cors-origins", "VELTRA_CORS_ORIGINS", "veltra://localhost",
         "comma-separated origins allowed to call with credentials (replaces the default list; make run and the tests add "
         "the browser development origins)"},
        {"max-body-bytes", "VELTRA_MAX_BODY_BYTES", "1048576", "larger request bodies are answered 413"},
        {"request-timeout", "VELTRA_REQUEST_TIMEOUT", "30",
         "seconds a connection may take to send one request, idle time included"},
        {"max-connections", "VELTRA_MAX_CONNECTIONS", "2000", "open connections the service holds at once"},
        {"max-connections-per-address", "VELTRA_MAX_CONNECTIONS_PER_ADDRESS", "128",
         "open connections one client address may hold (trusted proxies are not capped)"},
        {"header-timeout", "VELTRA_HEADER_TIMEOUT", "10", "seconds a connection may take to send a request head"},
        {"trusted-proxies", "VELTRA_TRUSTED_PROXIES", "",
         "comma-separated proxy addresses whose X-Forwarded-For header names the client"},
        {"shutdown-grace", "VELTRA_SHUTDOWN_GRACE", "10", "seconds in-flight requests get after SIGTERM"},
        {"access-token-ttl", "VELTRA_ACCESS_TOKEN_TTL", "900", "access token lifetime in seconds"},
        {"refresh-token-ttl", "VELTRA_REFRESH_TOKEN_TTL", "2592000", "sign-in (refresh token) lifetime in seconds"},
        {"mfa-challenge-ttl", "VELTRA_MFA_CHALLENGE_TTL", "300", "second-factor challenge lifetime in seconds"},
        {"login-max-attempts", "VELTRA_LOGIN_MAX_ATTEMPTS", "5", "failed passwords or codes per account before a lock"},
        {"login-lock", "VELTRA_LOGIN_LOCK", "900", "lock duration in seconds"},
        {"login-window", "VELTRA_LOGIN_WINDOW", "900", "seconds over which failures are counted"},
        {"login-address-max-attempts", "VELTRA_LOGIN_ADDRESS_MAX_ATTEMPTS", "30",
         "sign-in attempts per client address per minute"},
        {"refresh-grace", "VELTRA_REFRESH_GRACE", "10",
         "seconds in which a repeated refresh gets the same successor instead of ending the sign-in"},
        {"hash-threads", "VELTRA_HASH_THREADS", "2", "threads hashing passwords"},
        {"hash-queue", "VELTRA_HASH_QUEUE", "32",
         "password checks that may wait for a hash thread before 503 (and at most workers - 1 sign-ins wait at once)"},
        {"cookie-secure", "VELTRA_COOKIE_SECURE", "auto",
         "mark the refresh cookie Secure: auto (unless the service listens on loopback), true or false"},
        {"secret-key", "VELTRA_SECRET_KEY", "",
         "64 hex digits sealing second-factor secrets; empty: generated into <data-dir>/secret.key"},
        {"database", "VELTRA_DATABASE_URL", "",
         "postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE to use PostgreSQL; empty: <data-dir>/veltra.sqlite3"},
        {"db-connections", "VELTRA_DB_CONNECTIONS", "4", "database connections in the pool"},
        {"db-busy-timeout", "VELTRA_DB_BUSY_TIMEOUT", "5000", "milliseconds to wait for a locked database"},
        {"maintenance", "VELTRA_MAINTENANCE", "false", "GET /api/config reports maintenance"},
        {"maintenance-message", "VELTRA_MAINTENANCE_MESSAGE", "", "text shown during maintenance"},
        {"android-last-version", "VELTRA_ANDROID_LAST_VERSION", "1.0.8", "newest client version"},
        {"android-last-mandatory-version", "VELTRA_ANDROID_LAST_MANDATORY_VERSION", "1.0.0",
         "oldest client version still allowed"},
        {"maps-search-url", "VELTRA_MAPS_SEARCH_URL", "https://www.google.com/maps/search/",
         "web maps search the client opens for directions (GET /api/config passes it on); a path is on this service"},
        {"dev-maps", "VELTRA_DEV_MAPS", "false",
         "serve GET /api/dev/maps/search/, a local stand-in of the maps search (development only)"},
        {"demo-password", "VELTRA_DEMO_PASSWORD", "veltra-demo", "password of the accounts made by seed-demo"},
        {"log-level", "VELTRA_LOG_LEVEL", "info", "debug, info, warn or error"},
        {"access-log", "VELTRA_ACCESS_LOG", "true", "log one line per request (method, path, status, time)"},
        {"crash-report-max-bytes", "VELTRA_CRASH_REPORT_MAX_BYTES", "4096", "a crash report's kept size; longer ones are cut"},
        {"crash-reports-per-address", "VELTRA_CRASH_REPORTS_PER_ADDRESS", "10", "crash reports accepted per address per minute"},
        {"crash-reports-kept", "VELTRA_CRASH_REPORTS_KEPT", "500", "newest crash reports kept"},
        {"objects-backend", "VELTRA_OBJECTS_BACKEND", "local", "where uploaded files are kept: local (<data-dir>/objects/)"},
        {"objects-signing-key", "VELTRA_OBJECTS_SIGNING_KEY", "",
         "64 hex digits signing upload and read addresses; empty: derived from the secret key"},
        {"objects-base-url", "VELTRA_OBJECTS_BASE_URL", "",
         "scheme and host clients reach /objects/ addresses at; empty: http://<listen>"},
        {"max-upload-bytes", "VELTRA_MAX_UPLOAD_BYTES", "10485760", "larger bodies sent to upload addresses are answered 413"},
        {"dev-outbox", "VELTRA_DEV_OUTBOX", "false", "serve GET /api/dev/outbox, every notice to every user (development only)"},
        {"public-web-url", "VELTRA_PUBLIC_WEB_URL", "https://app.veltra-academy.example",
         "the web app's public address, which check-in code links open"},
        {"qr-expiry-leeway", "VELTRA_QR_EXPIRY_LEEWAY", "5",
         "seconds past its expiry a check-in code is still accepted (requests in flight)"},
    };
    return list;
}

namespace {

std::int64_t to_int(const std::string& name, const std::string& v, std::int64_t min, std::int64_t max)
{
    std::int64_t out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc{} || p != v.data() + v.size() || out < min || out > max)
        throw SettingsError(name + ": expected a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return out;
}

bool to_bool(const std::string& name, const std::string& v)
{
    if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
    if (v == "0" || v == "false" || v == "no" || v == "off" || v.empty()) return false;
    throw SettingsError(name + ": expected true or false");
}

std::vector<std::string> split_list(const std::string& v)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= v.size()) {
        auto end = v.find(',', start);
        if (end == std::string::npos) end = v.size();
        std::string item = v.substr(start, end - start);
        auto b = item.find_first_not_of(" \t");
        auto e = item.find_last_not_of(" \t");
        if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
        start = end + 1;
    }
    return out;
}

void apply(Settings& s, const std::string& flag, const std::string& v)
{
    constexpr std::int64_t day = 24 * 3600;
    if (flag == "listen") {
        auto colon = v.rfind(':');
        if (colon == std::string::npos || colon == 0) throw SettingsError("listen: expected HOST:PORT");
        s.listen_host = v.substr(0, colon);
        if (s.listen_host.size() > 2 && s.listen_host.front() == '[' && s.listen_host.back() == ']')
            s.listen_host = s.listen_host.substr(1, s.listen_host.size() - 2);
        s.listen_port = static_cast<std::uint16_t>(to_int(flag, v.substr(colon + 1), 0, 65535));
    } else if (flag == "data-dir") s.data_dir = v;
    else if (flag == "threads") s.threads = static_cast<int>(to_int(flag, v, 1, 256));
    else if (flag == "workers") s.workers = static_cast<int>(to_int(flag, v, 1, 256));
    else if (flag == "cors-origins") s.cors_origins = split_list(v);
    else if (flag == "max-body-bytes") s.max_body_bytes = static_cast<std::size_t>(to_int(flag, v, 1024, 1LL << 30));
    else if (flag == "request-timeout") s.request_timeout = std::chrono::seconds(to_int(flag, v, 1, day));
    else if (flag == "max-connections") s.max_connections = static_cast<int>(to_int(flag, v, 1, 1000000));
    else if (flag == "max-connections-per-address") s.max_connections_per_address = static_cast<int>(to_int(flag, v, 1, 1000000));
    else if (flag == "header-timeout") s.header_timeout = std::chrono::seconds(to_int(flag, v, 1, 3600));
    else if (flag == "trusted-proxies") s.trusted_proxies = split_list(v);
    else if (flag == "shutdown-grace") s.shutdown_grace = std::chrono::seconds(to_int(flag, v, 0, 3600));
    else if (flag == "access-token-ttl") s.access_token_ttl = std::chrono::seconds(to_int(flag, v, 1, 7 * day));
    else if (flag == "refresh-token-ttl") s.refresh_token_ttl = std::chrono::seconds(to_int(flag, v, 60, 366 * day));
    else if (flag == "mfa-challenge-ttl") s.mfa_challenge_ttl = std::chrono::seconds(to_int(flag, v, 1, day));
    else if (flag == "login-max-attempts") s.login_max_attempts = static_cast<int>(to_int(flag, v, 1, 1000));
    else if (flag == "login-lock") s.login_lock = std::chrono::seconds(to_int(flag, v, 1, 7 * day));
    else if (flag == "login-window") s.login_window = std::chrono::seconds(to_int(flag, v, 1, 7 * day));
    else if (flag == "login-address-max-attempts") s.login_address_max_attempts = static_cast<int>(to_int(flag, v, 1, 1000000));
    else if (flag == "refresh-grace") s.refresh_grace = std::chrono::seconds(to_int(flag, v, 0, 300));
    else if (flag == "hash-threads") s.hash_threads = static_cast<int>(to_int(flag, v, 1, 256));
    else if (flag == "hash-queue") s.hash_queue = static_cast<int>(to_int(flag, v, 0, 1000000));
    else if (flag == "cookie-secure") {
        if (v == "auto") s.cookie_secure = Settings::CookieSecure::automatic;
        else s.cookie_secure = to_bool(flag, v) ? Settings::CookieSecure::always : Settings::CookieSecure::never;
    } else if (flag == "secret-key") {
        if (!v.empty() && (v.size() != 64 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos))
            throw SettingsError("secret-key: expected 64 hex digits");
        s.secret_key_hex = v;
    } else if (flag == "database") {
        if (!v.empty() && v.rfind("postgresql://", 0) != 0 && v.rfind("postgres://", 0) != 0)
            throw SettingsError("database: expected a postgresql:// address, or nothing for SQLite");
        s.database_url = v;
    } else if (flag == "db-connections") s.db_connections = static_cast<int>(to_int(flag, v, 1, 64));
    else if (flag == "db-busy-timeout") s.db_busy_timeout = std::chrono::milliseconds(to_int(flag, v, 0, 600000));
    else if (flag == "maintenance") s.maintenance = to_bool(flag, v);
    else if (flag == "maintenance-message") s.maintenance_message = v;
    else if (flag == "android-last-version") s.android_last_version = v;
    else if (flag == "android-last-mandatory-version") s.android_last_mandatory_version = v;
    else if (flag == "maps-search-url") {
        // A path ("/api/dev/maps/search/") is on the service itself, wherever clients reach it.
        if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0 && (v.size() < 2 || v[0] != '/' || v[1] == '/'))
            throw SettingsError("maps-search-url: expected an http:// or https:// address, or a path on this service");
        s.maps_search_url = v;
    } else if (flag == "dev-maps") s.dev_maps = to_bool(flag, v);
    else if (flag == "demo-password") {
        if (v.empty()) throw SettingsError("demo-password: must not be empty");
        s.demo_password = v;
    } else if (flag == "log-level") s.log_level = v;
    else if (flag == "access-log") s.access_log = to_bool(flag, v);
    else if (flag == "crash-report-max-bytes") s.crash_report_max_bytes = static_cast<std::size_t>(to_int(flag, v, 256, 1 << 20));
    else if (flag == "crash-reports-per-address") s.crash_reports_per_address = static_cast<int>(to_int(flag, v, 1, 1000000));
    else if (flag == "crash-reports-kept") s.crash_reports_kept = static_cast<int>(to_int(flag, v, 1, 1000000));
    else if (flag == "objects-backend") {
        if (v != "local") throw SettingsError("objects-backend: expected local");
        s.objects_backend = v;
    } else if (flag == "objects-signing-key") {
        if (!v.empty() && (v.size() != 64 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos))
            throw SettingsError("objects-signing-key: expected 64 hex digits");
        s.objects_signing_key_hex = v;
    } else if (flag == "objects-base-url") {
        if (!v.empty() && v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
            throw SettingsError("objects-base-url: expected an http:// or https:// address");
        s.objects_base_url = v;
        while (!s.objects_base_url.empty() && s.objects_base_url.back() == '/') s.objects_base_url.pop_back();
    } else if (flag == "max-upload-bytes") s.max_upload_bytes = static_cast<std::size_t>(to_int(flag, v, 1024, 1LL << 32));
    else if (flag == "dev-outbox") s.dev_outbox = to_bool(flag, v);
    else if (flag == "public-web-url") {
        if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
            throw SettingsError("public-web-url: expected an http:// or https:// address");
        s.public_web_url = v;
        while (!s.public_web_url.empty() && s.public_web_url.back() == '/') s.public_web_url.pop_back();
    } else if (flag == "qr-expiry-leeway") s.qr_expiry_leeway = std::chrono::seconds(to_int(flag, v, 0, 60));
    else throw SettingsError("unknown setting --" + flag);
}

}  // namespace

Settings Settings::load(const std::vector<std::string>& flags, const std::map<std::string, std::string>& environment)
{
    Settings s;
    for (const auto& info : setting_catalogue()) {
        if (info.flag == "data-dir") continue;  // its default depends on the environment
        apply(s, info.flag, info.default_value);
    }
    s.data_dir = default_data_dir(environment);
    for (const auto& info : setting_catalogue()) {
        auto it = environment.find(info.env);
        if (it != environment.end()) apply(s, info.flag, it->second);
    }
    for (std::size_t i = 0; i < flags.size(); ++i) {
        const std::string& word = flags[i];
        if (word.rfind("--", 0) != 0) throw SettingsError("unexpected argument " + word);
        std::string name = word.substr(2), value;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else {
            if (i + 1 >= flags.size()) throw SettingsError("--" + name + " needs a value");
            value = flags[++i];
        }
        apply(s, name, value);
    }
    return s;
}

std::map<std::string, std::string> current_environment()
{
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string kv = *e;
        auto eq = kv.find('=');
        if (eq != std::string::npos) env.emplace(kv.substr(0, eq), kv.substr(eq + 1));
    }
    return env;
}

std::filesystem::path default_data_dir(const std::map<std::string, std::string>& environment)
{
    if (auto it = environment.find("XDG_DATA_HOME"); it != environment.end() && !it->second.empty())
        return std::filesystem::path(it->second) / "veltra-academy";
    if (auto it = environment.find("HOME"); it != environment.end() && !it->second.empty())
        return std::filesystem::path(it->second) / ".local" / "share" / "veltra-academy";
    return std::filesystem::path("veltra-data");
}

}  // namespace veltra::core
