// The reserved paths of the page bridge and the limits on notification texts. The injected
// scripts send to these paths and the navigation filter serves them.
#pragma once

#include <cstddef>
#include <string_view>

namespace quadrivia {

inline constexpr std::string_view PRINT_PATH = "/.quadrivia-guscio/stampa";
inline constexpr std::string_view NOTIFY_PATH = "/.quadrivia-guscio/notifica";
inline constexpr std::string_view PERMISSION_PATH = "/.quadrivia-guscio/notifiche-permesso";
inline constexpr std::size_t MAX_TITLE_CHARS = 120;
inline constexpr std::size_t MAX_BODY_CHARS = 300;

}  // namespace quadrivia
