// SPDX-License-Identifier: MIT
#pragma once

// The program's version: shown in the window title and the About window,
// compared by the update check. The build sets it on the application object.
namespace fpp {
inline constexpr const char* version = "2.1.1";
inline constexpr const char* organisation = "Teskor";
inline constexpr const char* app_name = "Roror Uzezazezud";
} // namespace fpp
