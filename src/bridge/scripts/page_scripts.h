// The three scripts injected into every suite window, filled in for one window.
#pragma once

#include <string>
#include <string_view>

namespace quadrivia {

// origin: the suite's origin in its ASCII serialization ("https://host" or
// "http://host:port"), no trailing "/". Values are inserted verbatim, without escaping.
std::string connection_overlay_script(std::string_view origin);

// permission_word: "default", "granted" or "denied", the permission when the window is built.
std::string notification_polyfill_script(std::string_view origin, std::string_view permission_word);

std::string print_override_script(std::string_view origin);

}  // namespace quadrivia
