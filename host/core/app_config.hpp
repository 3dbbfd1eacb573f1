#pragma once
// Settings compiled into the host; no configuration file is read at run time.
#include <string_view>

namespace veltra::config {

inline constexpr std::string_view kProductName = "VeltraAcademy";
inline constexpr std::string_view kVersion = "1.0.850";
inline constexpr std::string_view kIdentifier = "com.veltra.academy.desktop";
inline constexpr std::string_view kAuthor = "Veltra Academy";
inline constexpr std::string_view kDescription = "Veltra Academy, the desktop application for managing martial-arts academies";

inline constexpr std::string_view kScheme = "veltra";
inline constexpr std::string_view kOrigin = "veltra://localhost";
inline constexpr std::string_view kStartUrl = "veltra://localhost/";

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr int kInitialWidth = 1024;
inline constexpr int kInitialHeight = 768;
inline constexpr int kMinWidth = 375;
inline constexpr int kMinHeight = 667;

// Run-time override of the platform service address (development and tests).
inline constexpr std::string_view kApiBaseUrlEnv = "VELTRA_API_BASE_URL";

}  // namespace veltra::config
