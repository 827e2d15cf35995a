#pragma once

// What the About boxes tell of this build (the version is TONALYX_VERSION_STRING).
namespace BuildInfo
{
// The day this release was built, year-month-day.
inline constexpr const char* buildDate = "2025-12-15";
}
