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

// Where the service serves stored files when that is not the service's own
// address (its objects-base-url setting): the page loads images from it and
// uploads to it, so the content policy lists it beside the service.
inline constexpr std::string_view kObjectsUrlEnv = "VELTRA_OBJECTS_URL";

// The service address the client calls without the override: the client
// build's own default, which the content policy must let the page reach.
// CMake sets it from VELTRA_SERVICE_URL (by default VITE_API_BASE_URL, as the
// client build reads it).
#ifndef VELTRA_DEFAULT_SERVICE_URL
#define VELTRA_DEFAULT_SERVICE_URL "http://127.0.0.1:8787"
#endif
inline constexpr std::string_view kDefaultApiBaseUrl = VELTRA_DEFAULT_SERVICE_URL;

}  // namespace veltra::config
